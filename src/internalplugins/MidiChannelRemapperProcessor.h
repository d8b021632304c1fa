#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <atomic>

/**
    The MIDI Channel Constrainer block: lets through the channel messages of one input
    channel (or, in OMNI mode, of every channel), optionally moved to another output
    channel, or blocks all MIDI. System messages always pass unless everything is
    blocked. Whenever the channels, OMNI or "block all" change, the next block sends
    all-notes-off and all-sound-off on the 16 channels (32 messages) in place of its
    input, so nothing hangs on the channel that was left.

    Parameters: 0 "InputChannel" and 1 "OutputChannel" ((channel - 1) / 15), 2 "BlockAll",
    3 "RemapChannel", 4 "OmniMode". Channel values outside 0 ... 1 are taken as the
    nearest channel (1 or 16); values that are not numbers change nothing. While
    remapping is off the output channel follows the input channel; OMNI keeps
    remapping on.

    A bypass is finished after the block's own next processing block, which sends the
    same 32 silencing messages in place of its input: a timer of the message thread,
    which runs only while a bypass is on its way, then suspends the block (the audio
    thread never suspends it, posts nothing and takes no lock for it). A block that is
    not played within 100 ms has nothing sounding and is suspended all the same.

    State: PLUGINSTATE with the five parameters' values.

    Threads: processBlock on the audio thread reads the settings without a lock (atomics);
    parameters are set from the message, MIDI, OSC and script threads; the editor's
    refresh is posted to the message thread.
*/
class MidiChannelRemapperProcessor : public InternalBlockProcessor,
                                     private BlockParameter::Owner,
                                     private juce::Timer
{
public:
    MidiChannelRemapperProcessor();
    ~MidiChannelRemapperProcessor() override;

    enum Parameter { inputChannelParameter, outputChannelParameter, blockAllParameter, remapChannelParameter, omniModeParameter, numParameters };

    /** Writes a parameter as a host would, and tells the listeners. */
    void setParameterValue (int index, float value);
    float getParameterValue (int index) const   { return getParameterValueAt (index); }

    int getInputChannel() const noexcept    { return inputChannel.load(); }
    int getOutputChannel() const noexcept   { return outputChannel.load(); }
    bool isBlockingAll() const noexcept     { return blockAll.load(); }
    bool isRemapping() const noexcept       { return remapChannel.load(); }
    bool isOmni() const noexcept            { return omniMode.load(); }

    /** Silences the 16 channels in the next block, then the message thread suspends the
        block; until then MIDI passes through it as through a bypassed block. */
    bool deferBypass() override;

    //==============================================================================
    const juce::String getName() const override   { return "MIDI Channel Constrainer"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override;
    juce::String getParameterTextAt (int index) const override;

    void tell (int index, float value);
    void postEditorUpdate();
    void addSilencingMessages (juce::MidiBuffer& midi);
    void timerCallback() override;
    void writeState (juce::XmlElement& state) const override;
    void readState (const juce::XmlElement& state) override;

    std::atomic<int> inputChannel { 1 }, outputChannel { 1 };
    std::atomic<bool> blockAll { false }, remapChannel { false }, omniMode { false };
    bool restoringState = false;
    std::atomic<bool> notesOffPending { false };
    std::atomic<bool> pendingBypass { false };    // a bypass asked for, for the next block
    std::atomic<bool> bypassSilenced { false };   // its block has silenced; the message thread suspends
    std::atomic<int> bypassWaits { 0 };            // timer ticks since the bypass was asked for
    juce::MidiBuffer output;   // the audio thread's: sized once, filled and swapped each block

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiChannelRemapperProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChannelRemapperProcessor)
};
