// The MIDI device functions run in scripts: the device lists, sending straight out of
// an output, injection into the input road of a device (through the device layer with
// an injected backend), and program changes from scripts with the bank they set.
#include "ScriptOwnerHarness.h"
#include "../../engine/EngineTestEnvironment.h"
#include "scriptsystem/ScriptMidiDevices.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "InjectedMidiBackend.h"
#include "MessagePump.h"
#include "../../engine/RackSpaceScriptFixture.h"

#include <gtest/gtest.h>

using namespace kvtest;

namespace
{
    // Group size 0 leaves out the spaces between bytes, so B1 07 63 reads "b10763".
    juce::String hexOf (const juce::MidiMessage& m)
    {
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
    }

    /** The application's MIDI devices, standing in for them while the test runs. */
    struct Devices : ScriptMidiDevices
    {
        // Registers itself for as long as it lives. The destructor puts null back, so no pointer
        // to a dead object remains and later tests start without devices.
        Devices()    { ScriptMidiDevices::install (this); }
        ~Devices() override   { ScriptMidiDevices::install (nullptr); }

        juce::StringArray getInputNames() override    { return { "Keys", "Pads" }; }
        juce::StringArray getOutputNames() override   { return { "Synth" }; }

        bool sendNow (const juce::String& name, const juce::MidiMessage& m) override
        {
            // The match is exact, including case. Returning false is what leads to the script
            // log's line about a device that does not exist.
            if (name != "Synth")
                return false;

            // Only accepted messages are recorded, so a test can also tell that a refused one was
            // not sent.
            sent.add (name + ":" + hexOf (m));
            return true;
        }

        juce::StringArray sent;
    };

    // Listens at the far end of the device layer and notes each message with the device name it
    // arrived under.
    struct Heard : KVMidiInputCallback
    {
        void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& m) override
        {
            messages.add (deviceName + ":" + hexOf (m));
        }

        juce::StringArray messages;
    };

    /** The lines a body printed or logged, the compiler's warnings left out; the owner
        reaches the engine through the context given (null: none). */
    juce::String linesOf (ScriptOwnerKind kind, const juce::String& body, const juce::String& declarations = {},
                          EngineContext* engine = nullptr)
    {
        // Created before the owner, so it also catches lines logged during compilation, and
        // destroyed after it.
        ScriptLogCapture capture;
        TestScriptOwner owner (kind, "Owner");
        // The engine has to be in place before compiling, because the body sits in the
        // Initialization block and may need it as soon as that runs.
        if (engine != nullptr)
            owner.useEngineContext (*engine);
        const auto result = owner.compileSource (declarations + "\nInitialization\n" + body + "\nEnd\n");
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed
        // compilation is reported here and the lines are still collected.
        EXPECT_EQ (result.status, CompileStatus::succeeded) << result.message;
        // Script callbacks and queued messages must be worked off before the log is read, or late
        // lines would be missing.
        drainScriptCallbacks();
        pump (20);
        juce::StringArray lines;

        for (auto& line : capture.getLines())
            if (! line.contains (" - Warning in "))
                lines.add (line);

        // One joined string lets a single comparison check the text, number and order of the
        // lines.
        return lines.joinIntoString ("|");
    }
}

TEST (MidiDeviceFunctions, DeviceListsAndSendingOut)
{
    EngineTestEnvironment env;
    Devices devices;

    // Indexes count from zero, so 1 is "Pads"; -1 and 2 lie outside the list and give an empty
    // name rather than an error. Names are compared with case, so "keys" is not found.
    EXPECT_EQ (linesOf (ScriptOwnerKind::song,
                        "Print(IntToString(GetMidiInDeviceCount()) + \" \" + GetMidiInDeviceName(1) + \" [\" + GetMidiInDeviceName(-1) + \"] [\" + GetMidiInDeviceName(2) + \"]\")\n"
                        "Print(BoolToString(MidiInDeviceExists(\"Keys\")) + \" \" + BoolToString(MidiInDeviceExists(\"keys\")))\n"
                        "Print(IntToString(GetMidiOutDeviceCount()) + \" \" + GetMidiOutDeviceName(0) + \" [\" + GetMidiOutDeviceName(1) + \"] \""
                        " + BoolToString(MidiOutDeviceExists(\"Synth\")) + \" \" + BoolToString(MidiOutDeviceExists(\"SYNTH\")))"),
               "2 Pads [] []|true false|1 Synth [] true false");

    // Channel 2 goes out as the low nibble 1 and 99 as hex 63, which makes b10763. The empty
    // device name is treated like an unknown one, so its log line ends right after the colon.
    EXPECT_EQ (linesOf (ScriptOwnerKind::gigScript,
                        "SendNowToMidiOutDevice(\"Synth\", MakeControlChangeMessageEx(7, 99, 2))\n"
                        "SM_CreateSysexFromString(sm, \"F0 43 10 F7\") SendSysexNowToMidiOutDevice(\"Synth\", sm)\n"
                        "SendNowToMidiOutDevice(\"\", MakeNoteMessage(60, 1)) SendSysexNowToMidiOutDevice(\"Gone\", sm)\n"
                        "Print(\"went on\")", "var sm : SysexMessage"),
               "Owner (GigScript) - MidiOut device does not exist: |Owner (GigScript) - MidiOut device does not exist: Gone|went on");

    EXPECT_EQ (devices.sent.joinIntoString (" "), "Synth:b10763 Synth:f04310f7");
}

TEST (MidiDeviceFunctions, InjectedMessagesTakeTheInputRoadOfTheirDevice)
{
    EngineTestEnvironment env;
    auto backend = std::make_shared<InjectedMidiBackend>();
    backend->setInputDevices ({ "Keys", "Pads" });
    KVAudioDeviceManager devices;
    devices.setMidiBackend (backend);
    // Only "Keys" is opened. "Pads" exists in the backend but stays closed, which makes it a
    // different case from the unknown "Nowhere".
    devices.setMidiInputEnabled ("Keys", true);
    Heard heard;
    // The listener is declared after the device manager and so is destroyed first; it must be
    // removed again before the test ends.
    devices.addMidiInputDeviceCallback ({}, &heard);

    // The owner's engine injects into these devices.
    TestEngineContext::Pieces pieces;
    // The engine holds a plain pointer to the local device manager, so it is declared later and
    // goes away earlier.
    pieces.deviceManager = &devices;
    TestEngineContext engine (pieces);

    const auto lines = linesOf (ScriptOwnerKind::rackspace,
                                "InjectMidiEvent(\"Keys\", MakeNoteMessageEx(60, 100, 3))\n"
                                "InjectMidiEvent(\"Keys\", MakeMidiMessage1(0xFE))\n"
                                "SM_CreateSysexFromString(sm, \"F0 7D 01 F7\") InjectSysexEvent(\"Keys\", sm)\n"
                                "InjectMidiEvent(\"Pads\", MakeNoteMessage(61, 1))\n"
                                "InjectSysexEvent(\"Nowhere\", sm)\n"
                                "Print(\"went on\")", "var sm : SysexMessage", &engine.context());

    devices.removeMidiInputDeviceCallback ({}, &heard);

    // Active sensing is dropped; a closed or unknown input is logged, nothing raised.
    EXPECT_EQ (heard.messages.joinIntoString (" "), "Keys:923c64 Keys:f07d01f7");
    // The closed "Pads" and the unknown "Nowhere" get the same wording, and the script reaches its
    // last line after both.
    EXPECT_EQ (lines, "Physical MidiIn Device not found: Pads|Physical MidiIn Device not found: Nowhere|went on");
}

TEST (MidiDeviceFunctions, ProgramChangesSwitchAndSetTheBank)
{
    EngineTestEnvironment env;
    auto& gig = *env.gig;

    // The gig lives in the environment, so the rackspaces and the current bank carry over between
    // the scripts below, although each script has a new owner.
    for (auto name : { "One", "Two", "Three" })
        gig.addNewRackspace (name, true);

    // Stops here if the count is wrong, since the next call addresses the third rackspace by index
    // 2.
    ASSERT_EQ (gig.getNumRackspaces(), 3);
    gig.assignProgramChange (2, 0, 5, 300, true);

    // Bank 300 is MSB 2 and LSB 44; program 5 of bank 300 is the third rackspace.
    linesOf (ScriptOwnerKind::gigScript, "SwitchToProgramNumber(5, 300)", {}, &env.context());
    EXPECT_EQ (gig.getCurrentBank(), 300);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 2);

    // Selector 0 reads the program, 1 the bank's MSB and 2 its LSB; an unknown selector such as 7
    // answers with the program.
    EXPECT_EQ (linesOf (ScriptOwnerKind::gigScript,
                        "Print(IntToString(GetCurrentProgramChangeOrBankNumber(0)) + \" \" + IntToString(GetCurrentProgramChangeOrBankNumber(1)) + \" \""
                        " + IntToString(GetCurrentProgramChangeOrBankNumber(2)) + \" \" + IntToString(GetCurrentProgramChangeOrBankNumber(7)))", {}, &env.context()),
               "5 2 44 5");

    // A negative bank keeps the bank; MSB -1 changes only the LSB.
    linesOf (ScriptOwnerKind::gigScript, "SwitchToProgramNumber(9, -1)", {}, &env.context());
    EXPECT_EQ (gig.getCurrentBank(), 300);
    linesOf (ScriptOwnerKind::gigScript, "SwitchToProgramNumberEx(9, -1, 5)", {}, &env.context());
    // The MSB 2 stays from bank 300 and the LSB 44 becomes 5, which gives bank 261.
    EXPECT_EQ (gig.getCurrentBank(), 2 * 128 + 5);

    // Bank 0, an unnumbered position: the first rackspace, which has no number.
    linesOf (ScriptOwnerKind::gigScript, "SwitchToProgramNumberEx(0, 0, 0)", {}, &env.context());
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 0);
    // A rackspace without a number answers -1, which cannot be confused with a real MSB of 0.
    EXPECT_EQ (linesOf (ScriptOwnerKind::gigScript, "Print(IntToString(GetCurrentProgramChangeOrBankNumber(1)))", {}, &env.context()), "-1");
}

TEST (MidiDeviceFunctions, WithoutTheApplicationsDevicesTheScriptLogSaysSo)
{
    EngineTestEnvironment env;
    // Taken from the class instead of being spelled out, so that rewording the message does not
    // break the test.
    const auto missing = ScriptMidiDevices::getMissingMessage();

    // No Devices object exists here. Each call logs the message anew, and the count's line comes
    // before the printed 0 because the argument is evaluated before Print runs. Neither call stops
    // the script.
    EXPECT_EQ (linesOf (ScriptOwnerKind::gigScript,
                        "Print(IntToString(GetMidiOutDeviceCount()))\n"
                        "SendNowToMidiOutDevice(\"Synth\", MakeNoteMessage(60, 1))\n"
                        "Print(\"went on\")"),
               missing + "|0|" + missing + "|went on");
}
