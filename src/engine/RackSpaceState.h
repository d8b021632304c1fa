#pragma once

#include "base/NamedGroupsOfItems.h"
#include "engine/CachedObjectManager.h"
#include "engine/MidiAssignmentTables.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class EngineContext;
class IOAudioProcessor;
class PanelWidget;
class RackPanelView;
class RackSpacePreset;
class VantorButton;

/**
    What a rackspace holds besides its graph: its fixed blocks (the audio input and
    output blocks and the "OMNI" MIDI In block), its variations and which one is
    current, its panel view of widgets with their link and radio groups, its MIDI
    assignment tables and the handle cache of its blocks.

    Threads: the message thread, except the reads of a switch (which may run on a
    MIDI input thread) and of the audio thread (the fixed audio blocks).
*/
class RackSpaceState
{
public:
    /** The rackspace's engine context and how to find its graph, for the handle cache. */
    RackSpaceState (EngineContext& context, std::function<juce::AudioProcessorGraph*()> findGraph);
    ~RackSpaceState();

    //==============================================================================
    // Fixed blocks (set once while the rackspace is built)
    IOAudioProcessor* getAudioInputBlock() const noexcept     { return audioInputBlock; }
    IOAudioProcessor* getAudioOutputBlock() const noexcept    { return audioOutputBlock; }
    juce::uint32 getAudioInputNodeId() const noexcept         { return audioInputNodeId; }
    juce::uint32 getAudioOutputNodeId() const noexcept        { return audioOutputNodeId; }
    juce::uint32 getOmniMidiInNodeId() const noexcept         { return omniMidiInNodeId; }

    void setAudioInputBlock (IOAudioProcessor* block, juce::uint32 nodeId) noexcept    { audioInputBlock = block; audioInputNodeId = nodeId; }
    void setAudioOutputBlock (IOAudioProcessor* block, juce::uint32 nodeId) noexcept   { audioOutputBlock = block; audioOutputNodeId = nodeId; }
    void setOmniMidiInNodeId (juce::uint32 nodeId) noexcept   { omniMidiInNodeId = nodeId; }

    //==============================================================================
    // Variations
    juce::OwnedArray<RackSpacePreset>& getVariations() noexcept               { return variations; }
    const juce::OwnedArray<RackSpacePreset>& getVariations() const noexcept   { return variations; }

    /** The index of the current variation. */
    int getActivePreset() const noexcept        { return activePreset; }
    void setActivePreset (int index) noexcept   { activePreset = index; }

    //==============================================================================
    // Panels and widgets
    /** The panel view of the widgets; null when the program runs without widgets. */
    RackPanelView* getPanelView() const noexcept   { return panelView.get(); }
    void setPanelView (std::unique_ptr<RackPanelView> view);

    NamedGroupsOfItems<juce::String, PanelWidget*, int>& getWidgetGroups() noexcept   { return widgetGroups; }
    NamedGroupsOfItems<int, VantorButton*, int>& getRadioGroups() noexcept            { return radioGroups; }

    //==============================================================================
    // MIDI assignments and the handle cache
    MidiAssignmentTable& getMidiAssignments() noexcept               { return midiAssignments; }
    const MidiAssignmentTable& getMidiAssignments() const noexcept   { return midiAssignments; }
    ConsumedEventTable& getConsumedMidiEvents() noexcept             { return consumedMidiEvents; }
    CachedObjectManager& getCachedObjects() noexcept                 { return cachedObjects; }
    const CachedObjectManager& getCachedObjects() const noexcept     { return cachedObjects; }

private:
    juce::OwnedArray<RackSpacePreset> variations;
    int activePreset = 0;

    std::unique_ptr<RackPanelView> panelView;
    NamedGroupsOfItems<juce::String, PanelWidget*, int> widgetGroups;
    NamedGroupsOfItems<int, VantorButton*, int> radioGroups;

    MidiAssignmentTable midiAssignments;
    ConsumedEventTable consumedMidiEvents;
    CachedObjectManager cachedObjects;

    IOAudioProcessor* audioInputBlock = nullptr;
    IOAudioProcessor* audioOutputBlock = nullptr;
    juce::uint32 audioInputNodeId = 0, audioOutputNodeId = 0;
    juce::uint32 omniMidiInNodeId = 0;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceState)
};
