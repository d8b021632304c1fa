// Pointing MIDI In and MIDI Out blocks at other devices: captions keep the performer's
// words and show the new device (a MIDI In block's as the current rig names it), a
// MIDI Out block takes only a listed output or "OSC", and the operations by device and
// by caption find their blocks ignoring letter case.

#include "EngineTestEnvironment.h"
#include "engine/RackSpace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
struct MidiBlockDevices : public ::testing::Test
{
    MidiBlockDevices()
    {
        aliases = { { "USB Keys", "Keys" }, { "USB Pads", "Pads" } };
        outputs = { "Synth", "Lights" };
        env.engine.midiPorts.everyOutputListed = false;
    }

    juce::uint32 add (const juce::String& kind, const juce::String& device, const juce::String& caption = {})
    {
        auto d = kvtest::internalDescription (kind);
        d.name = kind + " (" + device + ")";
        d.descriptiveName = device;
        const auto id = (juce::uint32) r.addPlugin (d);
        if (caption.isNotEmpty())
            r.blockNames().setNodeName (node (id), caption);
        return id;
    }

    RackSpace::Node* node (juce::uint32 id)   { return r.getGraph()->getNodeForId (RackSpace::NodeID (id)); }
    juce::String caption (juce::uint32 id)    { return r.blockNames().getNodeName (node (id)); }
    juce::String device (juce::uint32 id)
    {
        return dynamic_cast<MidiDeviceBlock*> (node (id)->getProcessor())->getMidiDeviceName();
    }

    kvtest::EngineTestEnvironment env;
    std::map<juce::String, juce::String>& aliases = env.engine.midiPorts.aliases;
    juce::StringArray& outputs = env.engine.midiPorts.listedOutputs;
    RackSpace r { env.context(), "Devices" };
};
} // namespace

TEST_F (MidiBlockDevices, CaptionsKeepTheUsersWordsAndShowTheNewDevice)
{
    struct Case
    {
        const char* kind;
        const char* from;
        const char* caption;
        const char* to;
        const char* device;      // the device afterwards
        const char* captionAfter;
    };

    const Case cases[] = {
        // A MIDI In block shows the rig's alias of its device, before and after.
        { "MIDI In", "USB Keys", "Lead Keys", "USB Pads", "USB Pads", "Lead Pads" },
        { "MIDI In", "USB Keys", "MIDI In (Keys)", "USB Pads", "USB Pads", "MIDI In (Pads)" },
        { "MIDI In", "USB Keys", "Lead", "USB Pads", "USB Pads", "Lead" },            // the device is not in the caption
        { "MIDI In", "Other", "Other Lead", "USB Keys", "USB Keys", "Keys Lead" },      // no alias: the device's own name
        { "MIDI In", "USB Keys", "Keys and Keys", "Plain", "Plain", "Plain and Plain" },
        // A MIDI Out block: device names as they are.
        { "MIDI Out", "Synth", "MIDI Out (Synth)", "Lights", "Lights", "MIDI Out (Lights)" },
        { "MIDI Out", "Synth", "Bass Synth", "Lights", "Lights", "Bass Lights" },
        { "MIDI Out", "Synth", "Bass Synth", "OSC", "OSC", "Bass OSC" },
        // Not listed: neither the device nor the caption changes.
        { "MIDI Out", "Synth", "Bass Synth", "Unplugged", "Synth", "Bass Synth" },
        { "MIDI Out", "Synth", "MIDI Out (Synth)", "Unplugged", "Synth", "MIDI Out (Synth)" },
    };

    for (auto& c : cases)
    {
        const auto id = add (c.kind, c.from, c.caption);
        r.midiBlocks().setMidiBlockDevice (id, c.to);
        EXPECT_EQ (device (id), c.device) << c.kind << " " << c.caption << " -> " << c.to;
        EXPECT_EQ (caption (id), c.captionAfter) << c.kind << " " << c.caption << " -> " << c.to;
        r.removePlugin (id, true);
    }
}

TEST_F (MidiBlockDevices, AMidiOutBlockSwitchedToOscIsSavedAsAnOscBlock)
{
    const auto id = add ("MIDI Out", "Synth", "MIDI Out (Synth)");
    r.midiBlocks().setMidiBlockDevice (id, "OSC");
    EXPECT_EQ (caption (id), "MIDI Out (OSC)");

    auto* block = dynamic_cast<MIDIMessageSender*> (node (id)->getProcessor());
    ASSERT_NE (block, nullptr);
    EXPECT_TRUE (block->isOSCBlock());

    juce::PluginDescription d;
    block->fillInPluginDescription (d);
    EXPECT_EQ (d.descriptiveName, "OSC") << "the saved block opens again as an OSC block";

    // And back to a device.
    r.midiBlocks().setMidiBlockDevice (id, "Lights");
    EXPECT_FALSE (block->isOSCBlock());
    EXPECT_EQ (caption (id), "MIDI Out (Lights)");
}

TEST_F (MidiBlockDevices, ReplacingByDeviceAndByCaptionIgnoresLetterCase)
{
    const auto in1 = add ("MIDI In", "USB Keys", "Upper");
    const auto in2 = add ("MIDI In", "usb keys", "Lower");
    const auto in3 = add ("MIDI In", "USB Pads", "Drums");
    const auto out1 = add ("MIDI Out", "Synth", "Upper Synth");
    const auto out2 = add ("MIDI Out", "SYNTH", "Bass");

    r.midiBlocks().replaceMidiDevice ("usb KEYS", "USB Pads");
    EXPECT_EQ (device (in1), "USB Pads");
    EXPECT_EQ (device (in2), "USB Pads");
    EXPECT_EQ (device (in3), "USB Pads");

    r.midiBlocks().replaceMidiDevice ("synth", "Lights");
    EXPECT_EQ (device (out1), "Lights");
    EXPECT_EQ (device (out2), "Lights");
    EXPECT_EQ (caption (out1), "Upper Lights");

    // By caption: a prefix, letter case ignored, of the block kind asked for only.
    r.midiBlocks().setMidiInDeviceForBlocksNamed ("up", "Other");
    EXPECT_EQ (device (in1), "Other");
    EXPECT_EQ (device (in2), "USB Pads");
    EXPECT_EQ (device (out1), "Lights") << "a MIDI Out block is not a MIDI In block";

    r.midiBlocks().setMidiOutDeviceForBlocksNamed ("BASS", "Synth");
    EXPECT_EQ (device (out2), "Synth");
    EXPECT_EQ (device (out1), "Lights");
}

TEST_F (MidiBlockDevices, ARigChangeRenamesOnlyDefaultCaptions)
{
    aliases.clear();
    const auto plain = add ("MIDI In", "USB Keys");
    const auto named = add ("MIDI In", "USB Keys", "My Keys");
    ASSERT_EQ (caption (plain), "MIDI In (USB Keys)");

    aliases["USB Keys"] = "Upper";
    r.midiBlocks().refreshMidiInBlockNames();
    EXPECT_EQ (caption (plain), "MIDI In (Upper)");
    EXPECT_EQ (caption (named), "My Keys");
    EXPECT_EQ (device (plain), "USB Keys");
}
