#pragma once

#include "pluginwindows/BaseGraphPanelComponent.h"

/**
    The strip on the right edge of a block that shows fewer audio pins than its
    plug-in has channels. Hovering it explains it in the canvas bubble; a click asks
    for the block's visible pins (PluginComponent::changeVisiblePins).

    Threads: message thread.
*/
class MoreChannelsComponent : public BaseGraphPanelComponent
{
public:
    /** The strip's width at the block's right edge. */
    static constexpr int stripWidth = 16;

    MoreChannelsComponent (GraphEditorPanel* owner, juce::uint32 nodeId);
    ~MoreChannelsComponent() override;

    juce::uint32 getNodeId() const noexcept   { return nodeId; }

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    juce::uint32 nodeId;
    bool hovered = false;

    void setHovered (bool);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MoreChannelsComponent)
};
