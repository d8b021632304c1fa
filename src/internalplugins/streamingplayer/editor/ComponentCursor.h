#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ComponentWavFormOverlay;

/**
    The play cursor on the big waveform: an orange head with a red line down to the
    bottom. Dragged sideways while the player is stopped it moves the play position
    (the overlay does the moving; the cursor only reports the drag).

    Threads: message thread.
*/
class ComponentCursor : public juce::Component
{
public:
    explicit ComponentCursor (ComponentWavFormOverlay& overlay);
    ~ComponentCursor() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

private:
    ComponentWavFormOverlay& overlay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComponentCursor)
};
