/*
 * Checks the built-in blocks and the format that describes, creates and lists them. Two tests work
 * on processors directly: preset files on disk that appear as programs, and the flags and hooks a
 * block has by default. The others go through InternalPluginFormat, from a fixed table read by
 * index, to creation out of a PluginDescription, to a menu that joins table entries with the
 * current MIDI ports. Menu entries are fed back into createInternalBlock, so whatever getAllTypes
 * lists must be something creation understands. Each test sets up its EngineTestEnvironment first,
 * so the blocks are destroyed before it.
 */
#include "EngineTestEnvironment.h"
#include "base/AppProperties.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPluginFormat.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/CommentProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "mididevice/KVAudioDeviceManager.h"

#include "InjectedMidiBackend.h"

#include <gtest/gtest.h>

namespace
{
    // A documents folder of its own for one test: the presets live below it.
    struct PresetFolder
    {
        PresetFolder()
        {
            // createTempFile only picks an unused name; the folder itself has to be made in the
            // next step.
            root = juce::File::createTempFile ("documents");
            root.createDirectory();
            getAppProperties().setDefaultDocumentsFolder (root.getFullPathName());
        }

        // The setting is reached through a global accessor and would outlive this object, so it is
        // cleared before the folder it names is deleted.
        ~PresetFolder()
        {
            getAppProperties().setDefaultDocumentsFolder ({});
            root.deleteRecursively();
        }

        // Gives the block's own preset folder, which lies below root only while this object
        // exists. It is created here, missing parents included, because the tests write files
        // straight into it.
        juce::File folderFor (InternalPlugin& block) const
        {
            auto f = block.getUserPresetFolder();
            f.createDirectory();
            return f;
        }

        juce::File root;
    };

    // Wraps a processor state as the preset loader expects it: a KVP_PRESET element whose
    // PROCESSORSTATE child holds the bytes as text. MemoryBlock has its own base64 form with the
    // size in front, so a standard encoder would not do. The ASSERT leaves only this helper when
    // writing fails; the calling test carries on.
    void writePreset (const juce::File& file, const juce::MemoryBlock& state)
    {
        juce::XmlElement xml ("KVP_PRESET");
        xml.createNewChildElement ("PROCESSORSTATE")->addTextElement (state.toBase64Encoding());
        ASSERT_TRUE (xml.writeTo (file));
    }
}

// The same mixer goes from one program to four once files are written, so the list has to follow
// the folder and not be fixed at construction.
TEST (InternalPlugin, OffersItsUserPresetsAsPrograms)
{
    kvtest::EngineTestEnvironment env;
    PresetFolder presets;
    // The argument is a variant number, not a channel count: variant 2 is the mixer called "Audio
    // Mixer (4ch)".
    AudioMixerProcessor mixer (2);

    // Without presets there is still one program, the placeholder at index 0, so presets start at
    // index 1.
    EXPECT_EQ (mixer.getNumPrograms(), 1);
    EXPECT_EQ (mixer.getProgramName (0), "---");

    const auto folder = presets.folderFor (mixer);
    EXPECT_EQ (folder, presets.root.getChildFile ("Presets/Korvane/Audio Mixer (4ch)"));

    // The state is captured at 0.25 and the parameter then moved to 1.0. A later 1.0 therefore
    // shows that nothing was loaded, and a later 0.25 can only come from a preset.
    juce::MemoryBlock quiet;
    mixer.getParameters()[0]->setValueNotifyingHost (0.25f);
    mixer.getStateInformation (quiet);
    mixer.getParameters()[0]->setValueNotifyingHost (1.0f);

    // Written as b, A, x.y but expected as A, b, x.y: the order comes from the names, not from
    // creation. Only the last extension is cut off, so "x.y.kvp_VST" becomes "x.y".
    writePreset (folder.getChildFile ("b.kvp_Internal"), quiet);
    writePreset (folder.getChildFile ("A.kvp_Internal"), quiet);
    writePreset (folder.getChildFile ("x.y.kvp_VST"), quiet);
    // None of these may be listed: a file without a preset extension, a folder, and a preset one
    // level deeper. That leaves the placeholder plus three files, 4 programs.
    folder.getChildFile ("c").replaceWithText ("no preset");
    folder.getChildFile ("sub").createDirectory();
    folder.getChildFile ("sub").getChildFile ("d.kvp_Internal").replaceWithText ("deeper");

    EXPECT_EQ (mixer.getNumPrograms(), 4);
    EXPECT_EQ (mixer.getProgramName (1), "A");
    EXPECT_EQ (mixer.getProgramName (2), "b");
    EXPECT_EQ (mixer.getProgramName (3), "x.y");
    // An index past the end gives an empty name.
    EXPECT_EQ (mixer.getProgramName (9), "");
    EXPECT_EQ (mixer.getCurrentProgram(), 0);

    // 0 and indexes outside the list change nothing; a name loads its preset.
    mixer.setCurrentProgram (0);
    mixer.setCurrentProgram (5);
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 1.0f);

    // Index 1 is "A", which holds the 0.25 state. Loading it does not move the current program,
    // which still reads 0 afterwards.
    mixer.setCurrentProgram (1);
    EXPECT_FLOAT_EQ (mixer.getParameters()[0]->getValue(), 0.25f);
    EXPECT_EQ (mixer.getCurrentProgram(), 0);
}

TEST (InternalPlugin, HasItsFlagsAndHookDefaults)
{
    kvtest::EngineTestEnvironment env;
    CommentProcessor comment;
    IOAudioProcessor out (env.context(), IOAudioProcessor::audioOutput, nullptr);
    GlobalRackspace::LocalGlobalInterAudioMIDIProcessor toGlobal (-1, true, true);

    EXPECT_FALSE (comment.bypassable);   // a note has nothing to bypass
    EXPECT_TRUE (AudioMixerProcessor (2).bypassable);
    EXPECT_FALSE (out.bypassable);
    EXPECT_FALSE (toGlobal.bypassable);
    // The block was created on its own and never added to a rackspace, so it has no owner.
    EXPECT_EQ (comment.owningRackSpace, nullptr);
    EXPECT_FALSE (comment.registerOSCHandlers ("x"));
    EXPECT_TRUE (comment.supportsUserPresets());
    EXPECT_FALSE (comment.supportsSoundDesigner());
    EXPECT_FALSE (comment.resetBlockState (true));
}

//==============================================================================
TEST (InternalPluginFormat, DescribesEveryKindOfBlock)
{
    kvtest::EngineTestEnvironment env;
    InternalPluginFormat format;

    EXPECT_EQ (format.getName(), "Internal");
    // 26 is the last index with an entry; the first one past it and a negative one both give null.
    EXPECT_EQ (format.getDescription (27), nullptr);
    EXPECT_EQ (format.getDescription (-1), nullptr);

    // The identifier and the unique id are separate columns because they can differ: row 12 has
    // "4245519" and 4245628. Neither is unique either, since both gain rows share 4242 in both
    // columns, so only the name tells those apart.
    struct Row { int index; const char* name; const char* descriptive; const char* category; const char* id; int uid; int ins, outs; };
    const Row rows[] = {
        { 2,  "MIDI In", "", "MIDI IN Processor", "424242", 424242, 0, 0 },
        { 3,  "Gain Control (mono)", "Gain", "Gain Control", "4242", 4242, 1, 1 },
        { 5,  "Gain and Balance Control (mono to stereo)", "Gain", "Gain Control", "4242", 4242, 1, 2 },
        { 10, "System Actions", "System Actions", "System and Miscellaneous", "4245628", 4245628, 0, 1 },
        { 12, "Auto Sampler Recorder", "AutoSampleRecorderPlugin", "System and Miscellaneous", "4245519", 4245628, 2, 2 },
        { 16, "Audio File Player", "Audio File Player", "Media Player", "424270", 424270, 0, 8 },
        { 22, "Audio Mixer (32ch)", "Audio Mixer", "Audio Mixer", "424210", 4242, 32, 32 },
        { 23, "To Global Rackspace", "To Global Rackspace", "Global", "10104242", 10104242, 4, 0 },
        { 24, "From Global Rackspace", "From Global Rackspace", "Global", "1010970", 1010970, 0, 4 },
        { 26, "Streaming Audio File Player", "Streaming Audio Fie Player", "Media Player", "424362", 424251, 0, 1 },
    };

    for (const auto& row : rows)
    {
        // Puts the row's name into each failure message, as the checks below are the same for all
        // rows.
        SCOPED_TRACE (row.name);
        const auto* d = format.getDescription (row.index);
        // Has to end the test on null, because the following checks dereference the pointer.
        ASSERT_NE (d, nullptr);
        EXPECT_EQ (d->name, row.name);
        EXPECT_EQ (d->descriptiveName, row.descriptive);
        EXPECT_EQ (d->category, row.category);
        EXPECT_EQ (d->fileOrIdentifier, row.id);
        EXPECT_EQ (d->uniqueId, row.uid);
        EXPECT_EQ (d->numInputChannels, row.ins);
        EXPECT_EQ (d->numOutputChannels, row.outs);
        EXPECT_EQ (d->pluginFormatName, "Internal");
        EXPECT_EQ (d->version, "1.0");
    }

    EXPECT_TRUE (format.getDescription (16)->isInstrument);
    EXPECT_EQ (format.getDescription (0)->name, "Audio Input");
    // The audio input entry takes its unique id from the hash of its name, so renaming it would
    // change the id.
    EXPECT_EQ (format.getDescription (0)->uniqueId, juce::String ("Audio Input").hashCode());
    EXPECT_EQ (format.getDescription (1)->category, "I/O devices");
}

TEST (InternalPluginFormat, CreatesBlocksByNameAndTheInterRackspaceBlocksByIdentifier)
{
    kvtest::EngineTestEnvironment env;
    InternalPluginFormat format;

    // Fills in only the fields given, so each call shows how little creation needs. The caller
    // owns the returned block.
    auto create = [&] (const juce::String& name, const juce::String& descriptive = {}, const juce::String& id = {})
    {
        juce::PluginDescription d;
        d.name = name;
        d.descriptiveName = descriptive;
        d.fileOrIdentifier = id;
        d.pluginFormatName = "Internal";
        return format.createInternalBlock (d, 48000.0, 512);
    };

    auto osc = create ("MIDI In (OSC)", "OSC");
    ASSERT_NE (dynamic_cast<MIDIMessageReceiver*> (osc.get()), nullptr);
    EXPECT_EQ (dynamic_cast<MIDIMessageReceiver*> (osc.get())->getMidiInputDevice(), "OSC");

    auto mixer = create ("Audio Mixer (4ch)");
    ASSERT_NE (dynamic_cast<AudioMixerProcessor*> (mixer.get()), nullptr);
    EXPECT_EQ (dynamic_cast<AudioMixerProcessor*> (mixer.get())->getVariant(), 2);

    // "Audio Mixer" is a descriptive name in the table, not a block name; without the channel
    // suffix there is no variant to choose and the result is null.
    EXPECT_EQ (create ("Audio Mixer"), nullptr);
    EXPECT_EQ (create ("Nothing at all"), nullptr);

    // No block is called "Renamed", so the identifier alone must lead to the "From Global
    // Rackspace" block, the receiving side.
    auto receiver = create ("Renamed", {}, "1010970");
    auto* inter = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (receiver.get());
    ASSERT_NE (inter, nullptr);
    EXPECT_FALSE (inter->isSender());

    auto out = create ("MIDI Out (Synth)", "Synth");
    ASSERT_NE (dynamic_cast<MIDIMessageSender*> (out.get()), nullptr);
    EXPECT_EQ (dynamic_cast<MIDIMessageSender*> (out.get())->getMidiOutputDevice(), "Synth");

    auto gain = create ("Gain and Balance Control (mono to stereo)");
    ASSERT_NE (dynamic_cast<GainControlAudioProcessor*> (gain.get()), nullptr);
    // The variant number is the processor's own and not the table index, which is 5 for this
    // block.
    EXPECT_EQ (dynamic_cast<GainControlAudioProcessor*> (gain.get())->getVariant(), 1);

    // Through the format manager the failure carries the format's message.
    juce::String error;
    juce::PluginDescription unknown;
    unknown.name = "Unknown";
    // The manager picks the format by this name. Without it the error would be the manager's own
    // and not the one expected below.
    unknown.pluginFormatName = "Internal";
    EXPECT_EQ (env.formatManager.createPluginInstance (unknown, 48000.0, 512, error), nullptr);
    EXPECT_EQ (error, "Error creating internal plugin.");
}

TEST (InternalPluginFormat, ListsTheBlockMenuWithMidiEntriesForOmniAndOsc)
{
    kvtest::EngineTestEnvironment env;
    InternalPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    types.add (new juce::PluginDescription());   // replaced, not appended to
    format.getAllTypes (types, env.context());

    // 22 fixed entries (0 to 21), the OMNI input and the two OSC entries make 25. Device ports can
    // add more, hence a lower bound.
    ASSERT_GE (types.size(), 25);
    EXPECT_EQ (types[0]->name, "Gain and Balance Control");
    EXPECT_EQ (types[3]->name, "Audio Mixer (4ch)");
    EXPECT_EQ (types[21]->name, "Streaming Audio File Player");
    EXPECT_EQ (types[22]->name, "MIDI In (OMNI)");
    EXPECT_EQ (types[22]->descriptiveName, "OMNI");

    // Counted from the end, because the number of device ports listed before the OSC pair varies.
    auto* oscIn = types[types.size() - 2];
    auto* oscOut = types[types.size() - 1];
    EXPECT_EQ (oscIn->name, "MIDI In (OSC)");
    EXPECT_EQ (oscOut->name, "MIDI Out (OSC)");
    EXPECT_EQ (oscOut->category, "MIDI OUT Processor");

    // Every entry of the menu can be created.
    for (auto* d : types)
        EXPECT_NE (format.createInternalBlock (*d, 48000.0, 512), nullptr) << d->name;
}

TEST (InternalPluginFormat, OffersABlockForEveryMidiPortTheDeviceLayerLists)
{
    // Ports the MIDI service does not list (JACK's, the local port) are offered like
    // its own, and a disabled output is not offered; every entry makes a block of its
    // device, also when the service listed no output when the format was built.
    kvtest::EngineTestEnvironment env;
    auto midi = std::make_shared<kvtest::InjectedMidiBackend>();
    midi->setInputDevices ({ "Keys" });
    midi->setOutputDevices ({ "Synth", "Lights" });
    // Declared before the engine, which is given its plain address, so that it is destroyed after
    // it.
    KVAudioDeviceManager devices;
    devices.setMidiBackend (midi);

    kvtest::TestEngineContext::Pieces pieces;
    pieces.deviceManager = &devices;
    kvtest::TestEngineContext engine (pieces);
    engine.midiPorts.disabledOutputs.add ("Lights");

    InternalPluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.getAllTypes (types, engine.context());

    juce::StringArray midiEntries;
    for (auto* d : types)
        if (d->name.startsWith ("MIDI In") || d->name.startsWith ("MIDI Out"))
            midiEntries.add (d->name + " / " + d->descriptiveName);

    // The order counts too: OMNI, the inputs, the outputs, then the OSC pair. "Lights" is absent
    // because it is disabled, and the local port is present although the backend lists only
    // "Keys".
    EXPECT_EQ (midiEntries, juce::StringArray ({ "MIDI In (OMNI) / OMNI", "MIDI In (Keys) / Keys",
                                                 "MIDI In (Local KV Port) / Local KV Port", "MIDI Out (Synth) / Synth",
                                                 "MIDI In (OSC) / OSC", "MIDI Out (OSC) / OSC" }));

    for (auto* d : types)
    {
        auto block = format.createInternalBlock (*d, 48000.0, 512);
        ASSERT_NE (block, nullptr) << d->name;
        // For blocks that are not MIDI blocks both casts give null, and only their creation is
        // checked.
        if (auto* out = dynamic_cast<MIDIMessageSender*> (block.get()))
            EXPECT_EQ (out->getMidiOutputDevice(), d->descriptiveName);
        if (auto* in = dynamic_cast<MIDIMessageReceiver*> (block.get()))
            EXPECT_EQ (in->getMidiInputDevice(), d->descriptiveName);
    }
}
