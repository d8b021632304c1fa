#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The close, minimise and maximise buttons of the system's document windows: a
    coloured disc whose symbol shows only while the mouse is over it. Made by
    VantorLookAndFeel::createDocumentWindowButton.

    Threads: message thread.
*/
class VantorLookAndFeel_DocumentWindowButton : public juce::Button
{
public:
    VantorLookAndFeel_DocumentWindowButton (const juce::String& name, juce::Colour colour,
                                            const juce::Path& normalShape, const juce::Path& toggledShape);
    ~VantorLookAndFeel_DocumentWindowButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

    const juce::Colour colour;
    const juce::Path normalShape, toggledShape;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorLookAndFeel_DocumentWindowButton)
};
