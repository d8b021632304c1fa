// The MIDI channel constrainer: which channels pass and where they go, the 32 silencing
// messages after each change, OMNI and remapping, values outside 0 ... 1, the deferred
// bypass, its state, and its editor (with screenshots).
#include "internalplugins/MidiChannelRemapperEditor.h"
#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    using C = MidiChannelRemapperProcessor;

    // Sends the messages through one processBlock call and returns what the block left in the same
    // buffer. All sit at sample 1, where a MidiBuffer keeps the order of insertion, so results
    // compare in the order sent. A call with no messages still counts as a block and uses up a
    // waiting burst.
    std::vector<std::vector<int>> run (C& block, std::vector<juce::MidiMessage> messages)
    {
        juce::AudioBuffer<float> audio (0, 64);
        juce::MidiBuffer midi;
        for (auto& m : messages)
            midi.addEvent (m, 1);

        block.processBlock (audio, midi);
        std::vector<std::vector<int>> out;
        for (const auto metadata : midi)
            out.emplace_back (metadata.data, metadata.data + metadata.numBytes);
        return out;
    }

    /** Channels 1 ... 16: a note-on on each, and a clock. */
    std::vector<juce::MidiMessage> everyChannel()
    {
        std::vector<juce::MidiMessage> m;
        for (int ch = 1; ch <= 16; ++ch)
            m.push_back (juce::MidiMessage::noteOn (ch, 60, (juce::uint8) 100));
        // The clock has no channel, which shows whether system messages get past the channel
        // filter.
        m.push_back (juce::MidiMessage (0xf8));
        return m;
    }

    /** The 1-based channels of the channel messages that came out (0 for a system message). */
    std::vector<int> channelsOf (const std::vector<std::vector<int>>& out)
    {
        // The low four bits of a status byte hold the channel from 0, so 0x99 gives 10. From 0xf0
        // upwards those bits name the system message instead, hence the 0 for 0xf8.
        std::vector<int> channels;
        for (auto& e : out)
            channels.push_back (e[0] >= 0xf0 ? 0 : (e[0] & 0x0f) + 1);
        return channels;
    }

    // True only for the exact burst: for each channel in turn CC 123 (all notes off), then CC 120
    // (all sound off), both with value 0. Channel 10, for example, must fill entries 18 and 19
    // with { 0xb9, 123, 0 } and { 0xb9, 120, 0 }. The size is checked first because the loop
    // indexes up to entry 31.
    bool isSilencingBurst (const std::vector<std::vector<int>>& out)
    {
        if (out.size() != 32)
            return false;

        for (int ch = 0; ch < 16; ++ch)
            if (out[(size_t) ch * 2] != std::vector<int> { 0xb0 | ch, 123, 0 } || out[(size_t) ch * 2 + 1] != std::vector<int> { 0xb0 | ch, 120, 0 })
                return false;

        return true;
    }

    // The normalised parameter value of a 1-based channel: 1 gives 0, 3 gives 2/15 and 16 gives 1.
    float channelValue (int channel)   { return (float) (channel - 1) / 15.0f; }
}

TEST (MidiChannelConstrainer, ByDefaultOnlyChannelOnePassesUnchangedWithSystemMessages)
{
    C block;
    block.prepareToPlay (48000.0, 64);
    EXPECT_EQ (block.getName(), "MIDI Channel Constrainer");
    EXPECT_EQ (block.getParameters().size(), 5);
    EXPECT_EQ (block.getParameters()[0]->getName (100), "InputChannel");
    EXPECT_EQ (block.getParameters()[4]->getName (100), "OmniMode");
    // Of 17 messages two remain. No parameter was changed before, so the first block filters at
    // once and sends no burst.
    EXPECT_EQ (channelsOf (run (block, everyChannel())), (std::vector<int> { 1, 0 }));
    EXPECT_EQ (block.getParameters()[0]->getCurrentValueAsText(), "1");
    EXPECT_EQ (block.getParameters()[2]->getCurrentValueAsText(), "Pass");
    EXPECT_EQ (block.getParameters()[3]->getCurrentValueAsText(), "No");
    EXPECT_EQ (block.getParameters()[4]->getCurrentValueAsText(), "Off");

    juce::PluginDescription d;
    block.fillInPluginDescription (d);
    EXPECT_EQ (d.fileOrIdentifier, "424252");
    EXPECT_EQ (d.uniqueId, 424252);
    EXPECT_EQ (d.category, "MIDI Utility");
}

TEST (MidiChannelConstrainer, AChangeSilencesSixteenChannelsInPlaceOfTheNextBlock)
{
    C block;
    // The setter only marks the change; the burst comes out of the next processBlock, which is why
    // the tests below run a block after each change.
    block.setParameterValue (C::inputChannelParameter, channelValue (3));

    const auto burst = run (block, everyChannel());
    EXPECT_TRUE (isSilencingBurst (burst)) << "32 messages, channel 1 first, CC123 then CC120; its own events dropped";
    EXPECT_EQ (channelsOf (run (block, everyChannel())), (std::vector<int> { 3, 0 })) << "then only channel 3, on 3";
    // With remapping off the output channel follows the input channel.
    EXPECT_EQ (block.getOutputChannel(), 3);

    // Setting the same value again is no change: no burst.
    block.setParameterValue (C::inputChannelParameter, channelValue (3));
    EXPECT_EQ (channelsOf (run (block, everyChannel())), (std::vector<int> { 3, 0 }));

    // Remapping alone moves nothing here (the output already is channel 3): no burst.
    block.setParameterValue (C::remapChannelParameter, 1.0f);
    EXPECT_EQ (channelsOf (run (block, everyChannel())), (std::vector<int> { 3, 0 }));

    // Block all: one burst, then nothing at all.
    block.setParameterValue (C::blockAllParameter, 1.0f);
    EXPECT_TRUE (isSilencingBurst (run (block, everyChannel())));
    // Blocking all stops the clock too, unlike the channel filter, which lets system messages
    // through.
    EXPECT_TRUE (run (block, everyChannel()).empty());
    EXPECT_EQ (block.getParameters()[2]->getCurrentValueAsText(), "Blocked");
}

TEST (MidiChannelConstrainer, RemapAndOmniMoveChannelsAndKeepTheirRules)
{
    C block;
    // Remapping has to be on first, since the output channel cannot be set while it is off. The
    // two changes before the next block share a single burst.
    block.setParameterValue (C::remapChannelParameter, 1.0f);
    block.setParameterValue (C::outputChannelParameter, channelValue (10));
    EXPECT_TRUE (isSilencingBurst (run (block, everyChannel())));
    const auto out = run (block, everyChannel());
    EXPECT_EQ (channelsOf (out), (std::vector<int> { 10, 0 }));
    // Only the channel bits change: 0x99 is a note-on for channel 10, with the note and velocity
    // as sent.
    EXPECT_EQ (out[0], (std::vector<int> { 0x99, 60, 100 }));

    // OMNI: every channel passes, merged onto the output channel; remapping cannot go off.
    block.setParameterValue (C::omniModeParameter, 1.0f);
    // An empty block takes the burst that OMNI caused, so the next run shows the merged events.
    run (block, {});
    // Sixteen notes, each now on channel 10, and the 0 of the clock at the end.
    auto merged = std::vector<int> (16, 10);
    merged.push_back (0);
    EXPECT_EQ (channelsOf (run (block, everyChannel())), merged);
    block.setParameterValue (C::remapChannelParameter, 0.0f);
    EXPECT_TRUE (block.isRemapping());
    EXPECT_FLOAT_EQ (block.getParameterValue (C::remapChannelParameter), 1.0f);

    // Choosing an input channel ends OMNI; remapping stays on.
    block.setParameterValue (C::inputChannelParameter, channelValue (5));
    EXPECT_FALSE (block.isOmni());
    EXPECT_TRUE (block.isRemapping());
    run (block, {});
    // The earlier output channel 10 survives the end of OMNI, while only input channel 5 passes.
    EXPECT_EQ (channelsOf (run (block, everyChannel())), (std::vector<int> { 10, 0 }));

    // Remapping off: the output follows the input again.
    block.setParameterValue (C::remapChannelParameter, 0.0f);
    EXPECT_EQ (block.getOutputChannel(), 5);
    block.setParameterValue (C::outputChannelParameter, channelValue (2));
    EXPECT_EQ (block.getOutputChannel(), 5) << "the output channel cannot be set while remapping is off";
}

TEST (MidiChannelConstrainer, ValuesOutsideTheRangeAreTheNearestChannel)
{
    struct Case { float value; int channel; };
    // A value is scaled by 15 and rounded before 1 is added: 0.5 gives 7.5, then 8, then channel
    // 9. Values outside the range end at channel 1 or 16.
    const Case cases[] = { { -1.0f, 1 }, { -0.01f, 1 }, { 0.0f, 1 }, { 1.0f, 16 }, { 1.5f, 16 }, { 100.0f, 16 }, { 0.5f, 9 } };

    for (auto& c : cases)
    {
        // A new block for each case, so no channel or pending burst carries over from the one
        // before.
        C block;
        block.setParameterValue (C::inputChannelParameter, c.value);
        EXPECT_EQ (block.getInputChannel(), c.channel) << c.value;
        // Takes the burst where the value moved the channel; where it stays at 1 there is none,
        // and the empty block does no harm.
        run (block, {});
        const auto out = run (block, everyChannel());
        // One note and the clock. Asserted before out[0] is read.
        ASSERT_EQ (out.size(), 2u) << c.value;
        EXPECT_EQ ((out[0][0] & 0x0f) + 1, c.channel) << "the status byte keeps a valid channel";
    }

    C block;
    // NaN fails every comparison, so an ordinary range limit would let it through; it has to end
    // as channel 1.
    block.setParameterValue (C::inputChannelParameter, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ (block.getInputChannel(), 1);
}

TEST (MidiChannelConstrainer, StateRestoresOmniAndRemappingWithoutABurst)
{
    C block;
    // The order matters: the output channel needs remapping on, and OMNI comes last because
    // choosing an input channel would end it.
    block.setParameterValue (C::inputChannelParameter, channelValue (3));
    block.setParameterValue (C::remapChannelParameter, 1.0f);
    block.setParameterValue (C::outputChannelParameter, channelValue (7));
    block.setParameterValue (C::omniModeParameter, 1.0f);

    juce::MemoryBlock state;
    block.getStateInformation (state);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PLUGINSTATE");
    // The state holds normalised values, not channel numbers: channel 3 is stored as 2/15.
    EXPECT_NEAR (xml->getDoubleAttribute ("InputChannel"), 2.0 / 15.0, 1e-6);
    EXPECT_NEAR (xml->getDoubleAttribute ("OutputChannel"), 6.0 / 15.0, 1e-6);
    EXPECT_EQ (xml->getDoubleAttribute ("OmniMode"), 1.0);

    C copy;
    copy.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (copy.isOmni());
    EXPECT_TRUE (copy.isRemapping());
    EXPECT_EQ (copy.getInputChannel(), 3);
    EXPECT_EQ (copy.getOutputChannel(), 7);
    // The very first block after restoring already carries the note, moved from 12 to 7; a burst
    // would have replaced it with 32 messages.
    EXPECT_EQ (channelsOf (run (copy, { juce::MidiMessage::noteOn (12, 1, (juce::uint8) 1) })), (std::vector<int> { 7 }))
        << "restoring is no change to silence";

    // Foreign or broken state changes nothing.
    const char junk[] = "not a state";
    copy.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_TRUE (copy.isOmni());
}

TEST (MidiChannelConstrainer, ADeferredBypassSilencesThenTheMessageThreadSuspends)
{
    C block;
    run (block, {});
    // Only asks for the bypass. The next block sends the burst, and the suspension follows later
    // from the message loop.
    EXPECT_TRUE (block.deferBypass());
    EXPECT_TRUE (isSilencingBurst (run (block, everyChannel())));
    EXPECT_FALSE (block.isSuspended()) << "the audio thread never suspends the block";

    // Until the message thread suspends it, MIDI passes as through a bypassed block.
    EXPECT_EQ (run (block, everyChannel()).size(), everyChannel().size());
    EXPECT_TRUE (pumpUntil ([&] { return block.isSuspended(); }));
}

TEST (MidiChannelConstrainerEditor, ShowsAndSetsTheChannelsAndFollowsTheBlock)
{
    C block;
    std::unique_ptr<juce::AudioProcessorEditor> editor (block.createEditorIfNeeded());
    auto* e = dynamic_cast<MidiChannelRemapperEditor*> (editor.get());
    ASSERT_NE (e, nullptr);
    EXPECT_EQ (e->getWidth(), 420);
    EXPECT_EQ (e->getHeight(), 160);
    // In both boxes the item id of a channel is its number; OMNI has an id of its own.
    EXPECT_EQ (e->getInputChannelBox().getSelectedId(), 1);
    EXPECT_FALSE (e->getOutputChannelBox().isEnabled());
    EXPECT_FALSE (e->getOutputChannelLabel().isEnabled());
    saveScreenshot (*e, "midi-constrainer-editor-default");

    // Choosing OMNI enables the output channel; the input box shows "OMNI".
    e->getInputChannelBox().setSelectedId (MidiChannelRemapperEditor::omniItemId, juce::sendNotificationSync);
    pump (50);
    EXPECT_TRUE (block.isOmni());
    EXPECT_TRUE (e->getOutputChannelBox().isEnabled());
    EXPECT_TRUE (e->getOutputChannelLabel().isEnabled());
    EXPECT_EQ (e->getInputChannelBox().getText(), "OMNI");
    EXPECT_TRUE (e->getRemapToggle().getToggleState());

    // Unticking remapping in OMNI mode: remapping stays on and the box is ticked again.
    e->getRemapToggle().triggerClick();
    pump (50);
    EXPECT_TRUE (block.isRemapping());
    EXPECT_TRUE (e->getRemapToggle().getToggleState());

    // Sent synchronously, so the block can be checked without pumping first.
    e->getOutputChannelBox().setSelectedId (10, juce::sendNotificationSync);
    EXPECT_EQ (block.getOutputChannel(), 10);
    e->getBlockToggle().triggerClick();
    pump (50);
    EXPECT_TRUE (block.isBlockingAll());
    saveScreenshot (*e, "midi-constrainer-editor-omni-blocked");

    // A widget moving a parameter updates the open editor.
    block.getParameters()[C::inputChannelParameter]->setValueNotifyingHost (channelValue (4));
    pump (50);
    EXPECT_EQ (e->getInputChannelBox().getSelectedId(), 4);

    // A change after the editor is gone must still reach the block, and the pump gives any late
    // update the chance to run without an editor.
    editor.reset();
    block.getParameters()[C::inputChannelParameter]->setValueNotifyingHost (channelValue (6));
    pump (20);
    EXPECT_EQ (block.getInputChannel(), 6);
}
