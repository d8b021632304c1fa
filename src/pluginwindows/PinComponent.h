#pragma once

#include "pluginwindows/BaseGraphPanelComponent.h"

/**
    One pin of a block on the wiring canvas: an audio channel or the MIDI port
    (channel 4096), on the input row (top) or the output row (bottom). A drag from a
    pin draws a new connection; releasing it over a pin that can take it connects.

    Threads: message thread.
*/
class PinComponent : public BaseGraphPanelComponent
{
public:
    PinComponent (GraphEditorPanel* owner, juce::uint32 nodeId, int channel, bool isInput, bool isVirtual,
                  const juce::String& label);
    ~PinComponent() override;

    juce::uint32 getNodeId() const noexcept   { return nodeId; }
    int getChannel() const noexcept           { return channel; }
    bool isInputPin() const noexcept          { return input; }
    bool isHighlighted() const noexcept       { return highlighted; }
    void setHighlighted (bool h)              { highlighted = h; repaint(); }

    /** The pin's name as its bubble shows it. */
    juce::String getLabel() const             { return bubbleText.getText(); }

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::uint32 nodeId;
    int channel;
    bool input, isVirtual;
    bool hovered = false, highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PinComponent)
};
