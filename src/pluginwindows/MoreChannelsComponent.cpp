/*
 * Draws a strip that reacts to the mouse and passes a press on to the block that contains it. The
 * hovered flag drives the drawing and is changed through setHovered, which also repaints; entering
 * and leaving additionally show and hide the canvas's bubble.
 */
#include "pluginwindows/MoreChannelsComponent.h"

#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/PluginComponent.h"
#include "ui/VantorLookAndFeel.h"

MoreChannelsComponent::MoreChannelsComponent (GraphEditorPanel* owner, juce::uint32 id)
    : BaseGraphPanelComponent (owner), nodeId (id)
{
    setName ("moreChannels");
    bubbleText.setText ("This plugin has more audio channels. Click to adjust visibility.");
    bubbleText.setColour (findColour (juce::TooltipWindow::textColourId));
}

MoreChannelsComponent::~MoreChannelsComponent() = default;

void MoreChannelsComponent::paint (juce::Graphics& g)
{
    if (auto* lf = VantorLookAndFeel::getDefault())
        lf->drawMoreChannelsButton (g, *this, hovered);
}

void MoreChannelsComponent::setHovered (bool h)
{
    hovered = h;
    repaint();
}

// Releasing the button clears the highlight even with the pointer still over the strip; the next
// movement brings it back here.
void MoreChannelsComponent::mouseMove (const juce::MouseEvent&)
{
    setHovered (true);
}

void MoreChannelsComponent::mouseEnter (const juce::MouseEvent&)
{
    if (canvas != nullptr)
        canvas->showBubbleFor (this, juce::BubbleComponent::left | juce::BubbleComponent::right);

    setHovered (true);
}

void MoreChannelsComponent::mouseExit (const juce::MouseEvent&)
{
    if (canvas != nullptr)
        canvas->hideBubble();

    setHovered (false);
}

// Does nothing when the parent is not a PluginComponent.
void MoreChannelsComponent::mouseDown (const juce::MouseEvent&)
{
    // The question may rebuild the block's pins, and this strip with them.
    if (auto* block = dynamic_cast<PluginComponent*> (getParentComponent()))
        block->changeVisiblePins();
}

void MoreChannelsComponent::mouseUp (const juce::MouseEvent&)
{
    setHovered (false);
}
