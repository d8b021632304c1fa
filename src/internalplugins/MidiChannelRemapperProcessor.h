#pragma once

#include "engine/InternalBlockPlaceholder.h"

#include <atomic>

/**
    The MIDI Channel Constrainer block.

    This is the minimal form that the utility plug-ins will replace: MIDI passes
    through; a bypass is finished in the block's own next processing block, which first
    sends all-notes-off and all-sound-off on the 16 channels when asked to.

    Threads: processBlock on the audio thread; the flags are set under the block's
    processing lock.
*/
class MidiChannelRemapperProcessor : public InternalBlockPlaceholder,
                                     private juce::AsyncUpdater
{
public:
    MidiChannelRemapperProcessor();
    ~MidiChannelRemapperProcessor() override;

    std::atomic<bool> pendingBypass { false };
    std::atomic<bool> pendingAllNotesOff { false };

    /** Finishes a bypass at the end of its next block, with all notes off. */
    bool deferBypass() override;

    /** Its MIDI goes only into the graph. */
    bool mayRestWhenFaded() const noexcept override   { return true; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalBlockPlaceholder::processBlock;

private:
    void handleAsyncUpdate() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelRemapperProcessor)
};
