/*
 * Draws one pin and passes mouse events on it to the canvas, which shows the bubble and runs the
 * connector drag. The pin keeps no drag state: the press tells the canvas which end is fixed, and
 * later drag and release events are simply forwarded.
 */
#include "pluginwindows/PinComponent.h"

#include "pluginwindows/GraphEditorPanel.h"
#include "ui/VantorLookAndFeel.h"

PinComponent::PinComponent (GraphEditorPanel* owner, juce::uint32 id, int ch, bool isInput, bool virtualPin,
                            const juce::String& label)
    : BaseGraphPanelComponent (owner), nodeId (id), channel (ch), input (isInput), isVirtual (virtualPin)
{
    bubbleText.setText (label + (isVirtual ? " (Virtual)" : ""));
    setName (bubbleText.getText());
    // The fallback of 16 matches the one PluginComponent uses to lay pins out.
    const int size = VantorLookAndFeel::getDefault() != nullptr ? VantorLookAndFeel::getDefault()->pinSize : 16;
    setSize (size, size);
}

PinComponent::~PinComponent()
{
    // The highlighted pin is a static pointer, which would dangle if a pin were destroyed while
    // highlighted.
    if (GraphEditorPanel::highlightedPin == this)
        GraphEditorPanel::highlightedPin = nullptr;
}

void PinComponent::paint (juce::Graphics& g)
{
    PinLook look;
    look.width = getWidth();
    look.height = getHeight();
    look.channel = channel;
    look.isInput = input;
    look.isVirtualChannel = isVirtual;

    if (auto* lf = VantorLookAndFeel::getDefault())
        lf->drawPin (g, look, hovered || highlighted);
    else
        g.fillEllipse (getLocalBounds().toFloat().reduced (2.0f));
}

void PinComponent::mouseEnter (const juce::MouseEvent&)
{
    // Input pins sit on the top edge and output pins on the bottom, so the bubble opens away from
    // the block.
    if (canvas != nullptr)
        canvas->showBubbleFor (this, input ? juce::BubbleComponent::above : juce::BubbleComponent::below);

    hovered = true;
    repaint();
}

void PinComponent::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();

    if (canvas != nullptr)
        canvas->hideBubble();
}

void PinComponent::mouseDown (const juce::MouseEvent& e)
{
    if (canvas == nullptr)
        return;

    // Node id 0 stands for the loose end. An input pin is the destination, so its source is left
    // open; an output pin is the reverse.
    if (input)
        canvas->beginConnectorDrag (0, channel, nodeId, channel, e);
    else
        canvas->beginConnectorDrag (nodeId, channel, 0, channel, e);
}

void PinComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (canvas != nullptr)
        canvas->dragConnector (e);
}

void PinComponent::mouseUp (const juce::MouseEvent& e)
{
    if (canvas != nullptr)
        canvas->endDraggingConnector (e);
}
