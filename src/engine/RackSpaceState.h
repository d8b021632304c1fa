#pragma once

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
    What a rackspace holds besides its graph, its variations and its widget groups: its fixed blocks (the
    audio input and output blocks and the "OMNI" MIDI In block), its panel view of
    widgets, its MIDI assignment tables and the handle cache of its blocks.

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
    // Panels and widgets
    /** The panel view of the widgets; null when the program runs without widgets. */
    RackPanelView* getPanelView() const noexcept   { return panelView.get(); }
    void setPanelView (std::unique_ptr<RackPanelView> view);


    //==============================================================================
    // MIDI assignments and the handle cache
    MidiAssignmentTable& getMidiAssignments() noexcept               { return midiAssignments; }
    const MidiAssignmentTable& getMidiAssignments() const noexcept   { return midiAssignments; }
    ConsumedEventTable& getConsumedMidiEvents() noexcept             { return consumedMidiEvents; }
    CachedObjectManager& getCachedObjects() noexcept                 { return cachedObjects; }
    const CachedObjectManager& getCachedObjects() const noexcept     { return cachedObjects; }

private:
    std::unique_ptr<RackPanelView> panelView;

    MidiAssignmentTable midiAssignments;
    ConsumedEventTable consumedMidiEvents;
    CachedObjectManager cachedObjects;

    IOAudioProcessor* audioInputBlock = nullptr;
    IOAudioProcessor* audioOutputBlock = nullptr;
    juce::uint32 audioInputNodeId = 0, audioOutputNodeId = 0;
    juce::uint32 omniMidiInNodeId = 0;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceState)
};
