#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

/**
    A button that shows a colour swatch under its caption and, when pressed, opens a
    colour selector in a call-out box. Each colour the user picks is stored in colour
    (forced opaque when the selector shows no alpha channel) and announced to the
    button's change listeners.

    Threads: message thread.
*/
class KVColorButton : public juce::TextButton,
                      public juce::ChangeListener,
                      public juce::ChangeBroadcaster
{
public:
    explicit KVColorButton (const juce::String& componentName);
    ~KVColorButton() override;

    void paintButton (juce::Graphics&, bool isMouseOver, bool isButtonDown) override;
    void clicked() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The selector shown by the last press while it is open (null otherwise). */
    juce::ColourSelector* getOpenSelector() const noexcept    { return openSelector.getComponent(); }

    /** The swatch's rectangle for the given text-button font height. */
    juce::Rectangle<int> getSwatchArea (int fontHeight) const;

    /** Where the caption is drawn: the strip above the swatch. */
    juce::Rectangle<int> getCaptionArea (int fontHeight) const;

    juce::Colour colour { 0xff000000 };     ///< the colour chosen
    int selectorOptions = 15;               ///< juce::ColourSelector option bits

private:
    juce::Component::SafePointer<juce::ColourSelector> openSelector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVColorButton)
};
