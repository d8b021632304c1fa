// MIDI from the device layer's inputs reaching the gig script's per-device callbacks
// (queued on the script callback thread) and the MIDI In blocks, through the
// injected MIDI backend and a real Globals on a private JACK server.
#include "GlobalsOnJack.h"

#include "midi/MIDIMessageReceiver.h"
#include "midicontrol/RigManager.h"
#include "script/compiler/BSCodeGenerator.h"
#include "scripthost/DevelopmentScriptHost.h"
#include "script/compiler/ScriptDevelopmentPrelude.h"
#include "scripthost/GigScript.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <mutex>
#include <thread>

using namespace kvtest;

namespace
{
/** The lines scripts print, each with the name of the thread that printed it. */
struct PrintedLines : ScriptRuntimeLog::Listener
{
    PrintedLines()    { ScriptRuntimeLog::addListener (this); }
    ~PrintedLines() override   { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool) override
    {
        auto* thread = juce::Thread::getCurrentThread();
        const std::lock_guard<std::mutex> l (lock);
        lines.add (text.fromLastOccurrenceOf ("- ", false, false).trim());
        threads.addIfNotAlreadyThere (thread != nullptr ? thread->getThreadName() : juce::String ("(not a juce thread)"));
    }

    /** Waits until every job queued on the script thread so far has run. */
    static bool drainScriptThread()
    {
        auto done = std::make_shared<juce::WaitableEvent>();
        scheduleScriptCallback ([done] { done->signal(); });
        return done->wait (10000);
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> l (lock);
        auto result = lines;
        lines.clear();
        return result;
    }

    std::mutex lock;
    juce::StringArray lines, threads;
};

/** What the device layer passes on after the gig script (all inputs). */
struct PassedOn : KVMidiInputCallback
{
    void handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage& m) override
    {
        const std::lock_guard<std::mutex> l (lock);
        messages.add (device + " " + juce::String::toHexString (m.getRawData(), m.getRawDataSize()));
    }

    juce::StringArray take()
    {
        const std::lock_guard<std::mutex> l (lock);
        auto result = messages;
        messages.clear();
        return result;
    }

    std::mutex lock;
    juce::StringArray messages;
};

/** A rig setup whose current rig calls "Keys" kbd and "Pads" pads. */
std::unique_ptr<juce::XmlElement> rigSetup()
{
    return juce::parseXML (R"(<RIG_SETUP rigmanagerversion="2" currentRig="0">
        <DEVICE uid="1" data="kbd"/><DEVICE uid="2" data="pads"/>
        <RIG name="Default"><DEVICE>
          <RIG_ITEM type="0" nameUid="1" midiDevice="Keys"/>
          <RIG_ITEM type="0" nameUid="2" midiDevice="Pads"/>
        </DEVICE><CONTROL/><MIDIOUTLIST/></RIG></RIG_SETUP>)");
}

/** Sends the messages from the named input on a thread of its own, as a MIDI input
    thread would. */
void sendFromInputThread (InjectedMidiBackend& midi, const juce::String& input, std::vector<juce::MidiMessage> messages)
{
    std::thread sender ([&] {
        for (auto& m : messages)
            EXPECT_TRUE (midi.sendFromInput (input, m));
    });
    sender.join();
}

juce::MidiMessage sysex (std::initializer_list<juce::uint8> body)
{
    std::vector<juce::uint8> bytes (body);
    return juce::MidiMessage::createSysExMessage (bytes.data(), (int) bytes.size());
}
}

struct MidiInputRouting : GlobalsOnJack
{
    /** Loads a gig script compiled from the source into the running gig script and
        binds its per-device tables. */
    void loadGigScript (const juce::String& source)
    {
        DevelopmentScriptHost compiler (ScriptOwnerKind::gigScript);
        const auto result = compiler.compile (source);
        ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

        auto* gig = getGigScript();
        ASSERT_NE (gig, nullptr);
        ScriptDevelopmentPrelude::registerSystemFunctions (gig->getRuntimeEngine());
        gig->getRuntimeEngine().loadProgram (*result.program);
        gig->bindEventSources();
    }
};

TEST_F (MidiInputRouting, GigScriptDeviceCallbacksRunOnTheScriptThreadAndConsumeTheirMessages)
{
    midi->setInputDevices ({ "Keys", "Pads", "Drums" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    g->getRigManager()->restoreFromXml (*rigSetup());

    PassedOn passed;
    g->getDeviceManager().addMidiInputDeviceCallback ({}, &passed);

    loadGigScript ("var kbd : MidiInDevice\nvar pads : MidiInDevice\n"
                   "On NoteOnEvent(n : NoteMessage) Matching [60..72] From kbd\n Print(\"kbd range\")\nEnd\n"
                   "On NoteOnEvent(n : NoteMessage) From kbd\n Print(\"kbd on\")\nEnd\n"
                   "On NoteOffEvent(n : NoteMessage) From kbd\n Print(\"kbd off\")\nEnd\n"
                   "On ControlChangeEvent(c : ControlChangeMessage) Matching 1, 7, 64 From kbd\n Print(\"kbd cc\")\nEnd\n"
                   "On SysexEvent(s : SysexMessage) From pads\n Print(\"pads sysex\")\nEnd\n"
                   "On MidiEvent(m : MidiMessage) From pads\n Print(\"pads midi\")\nEnd\n");

    // Only aliased devices with callbacks get a table; "Drums" has no alias.
    {
        const juce::ScopedLock sl (g->getDeviceManager().getMidiCallbackLock());
        EXPECT_NE (g->getDeviceManager().findOpenMidiInput ("Keys")->scriptCallbacks, nullptr);
        EXPECT_NE (g->getDeviceManager().findOpenMidiInput ("Pads")->scriptCallbacks, nullptr);
        EXPECT_EQ (g->getDeviceManager().findOpenMidiInput ("Drums")->scriptCallbacks, nullptr);
    }

    PrintedLines printed;

    // consumedByDeviceLayer: the device layer itself takes the message (MIDI clock
    // feeds the clock follower and goes no further), so neither a script nor the
    // registered callbacks see it.
    struct Case { const char* input; juce::MidiMessage message; const char* printedLine; bool consumedByDeviceLayer = false; };
    const std::vector<Case> cases {
        { "Keys",  juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100),   "kbd range" },
        { "Keys",  juce::MidiMessage::noteOn (16, 72, (juce::uint8) 1),    "kbd range" },   // any channel, range end
        { "Keys",  juce::MidiMessage::noteOn (1, 59, (juce::uint8) 100),   "kbd on" },
        { "Keys",  juce::MidiMessage::noteOn (3, 64, (juce::uint8) 0),     "kbd off" },      // velocity 0 is a note off
        { "Keys",  juce::MidiMessage::controllerEvent (1, 7, 90),          "kbd cc" },
        { "Keys",  juce::MidiMessage::controllerEvent (2, 64, 127),        "kbd cc" },
        { "Keys",  juce::MidiMessage::controllerEvent (1, 2, 33),          nullptr },        // not in the list: passed on
        { "Keys",  juce::MidiMessage::pitchWheel (1, 9000),                nullptr },        // no callback, no fallback
        { "Pads",  sysex ({ 0x7d, 0x01, 0x02 }),                           "pads sysex" },
        { "Pads",  juce::MidiMessage::programChange (5, 12),               "pads midi" },    // the fallback
        { "Pads",  juce::MidiMessage::midiClock(),                         nullptr, true },  // never to the fallback, nor further
        { "Drums", juce::MidiMessage::noteOn (10, 36, (juce::uint8) 100),  nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " " + juce::String::toHexString (c.message.getRawData(), c.message.getRawDataSize()));
        sendFromInputThread (*midi, c.input, { c.message });
        ASSERT_TRUE (PrintedLines::drainScriptThread());

        EXPECT_EQ (printed.take().joinIntoString ("|"), c.printedLine != nullptr ? c.printedLine : "");

        // A message a callback took goes no further; the others reach the device
        // layer's own processing.
        const auto expectedPassed = (c.printedLine != nullptr || c.consumedByDeviceLayer) ? juce::String()
                                                             : juce::String (c.input) + " " + juce::String::toHexString (c.message.getRawData(), c.message.getRawDataSize());
        EXPECT_EQ (passed.take().joinIntoString ("|"), expectedPassed);
    }

    EXPECT_EQ (printed.threads.joinIntoString (","), "KVScriptRT");

    // Controller values are tracked only for what the gig script declined.
    {
        const juce::ScopedLock sl (g->getDeviceManager().getMidiCallbackLock());
        auto& tracker = g->getDeviceManager().findOpenMidiInput ("Keys")->lastMessages;
        EXPECT_EQ (tracker.getValue (2, 0), 33);
        EXPECT_EQ (tracker.getValue (7, 0), 255);
        EXPECT_EQ (tracker.getValue (64, 1), 255);
    }

    // Released tables: every message is passed on again.
    getGigScript()->releaseEventSources();
    sendFromInputThread (*midi, "Keys", { juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100) });
    ASSERT_TRUE (PrintedLines::drainScriptThread());
    EXPECT_TRUE (printed.take().isEmpty());
    EXPECT_EQ (passed.take().size(), 1);

    g->getDeviceManager().removeMidiInputDeviceCallback ({}, &passed);
}

TEST_F (MidiInputRouting, ClosingAnInputDeletesItsTableAndReopeningStartsClean)
{
    midi->setInputDevices ({ "Keys" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    g->getRigManager()->restoreFromXml (*rigSetup());
    loadGigScript ("var kbd : MidiInDevice\nOn NoteEvent(n : NoteMessage) From kbd\n Print(\"note\")\nEnd\n");

    g->getDeviceManager().setMidiInputEnabled ("Keys", false);
    EXPECT_EQ (g->getDeviceManager().findOpenMidiInput ("Keys"), nullptr);
    EXPECT_FALSE (midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));

    g->getDeviceManager().setMidiInputEnabled ("Keys", true);
    auto* input = g->getDeviceManager().findOpenMidiInput ("Keys");
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (input->scriptCallbacks, nullptr);
    EXPECT_EQ (input->lastMessages.getValue (0, 0), 255);

    // Binding again attaches a fresh table.
    getGigScript()->bindEventSources();
    PrintedLines printed;
    sendFromInputThread (*midi, "Keys", { juce::MidiMessage::noteOff (1, 60) });
    ASSERT_TRUE (PrintedLines::drainScriptThread());
    EXPECT_EQ (printed.take().joinIntoString ("|"), "note");
}

TEST_F (MidiInputRouting, MidiInBlocksGetWhatTheirBlockingAndScriptCallbacksLeave)
{
    midi->setInputDevices ({ "Keys", "Pads" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    DevelopmentScriptHost rackspaceScript (ScriptOwnerKind::rackspace);
    const auto result = rackspaceScript.compile ("var kbd : MidiInBlock\n"
                                                 "On ControlChangeEvent(c : ControlChangeMessage) Matching 1 From kbd\n Print(\"mod wheel\")\nEnd\n"
                                                 "On SysexEvent(s : SysexMessage) From kbd\n Print(\"sysex\")\nEnd\n"
                                                 "On ProgramChangeEvent(p : ProgramChangeMessage) From kbd\n Print(\"program\")\nEnd\n");
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    MIDIMessageReceiver keys ("Keys", &g->getEngineContext()), omni ("OMNI", &g->getEngineContext());   // outside any rackspace
    keys.prepareToPlay (48000.0, 48000);
    omni.prepareToPlay (48000.0, 48000);
    keys.getScriptCallbacks().runtimeEngine = &rackspaceScript.getRuntimeEngine();
    keys.getScriptCallbacks().rebuild ("kbd");
    keys.blockNoteOn = true;
    keys.blockSustain = true;
    keys.blockSysex = omni.blockSysex = false;   // system exclusive is blocked by default

    // Not registered until its rackspace is active.
    // One long block takes everything collected so far: the collector drops what is
    // older than 32 blocks, which a loaded machine can make of a short block.
    auto output = [] (MIDIMessageReceiver& block)
    {
        juce::AudioBuffer<float> audio (2, 48000);
        juce::MidiBuffer buffer;
        block.processBlock (audio, buffer);
        juce::StringArray texts;
        for (const auto m : buffer)
            texts.add (juce::String::toHexString (m.data, m.numBytes));
        return texts.joinIntoString ("|");
    };

    sendFromInputThread (*midi, "Keys", { juce::MidiMessage::noteOff (1, 60) });
    EXPECT_EQ (output (keys), "");

    keys.rackspaceActivated();
    omni.rackspaceActivated();
    PrintedLines printed;

    sendFromInputThread (*midi, "Keys", { juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),   // blocked
                                          juce::MidiMessage::noteOn (1, 61, (juce::uint8) 0),     // a note off never held: dropped
                                          juce::MidiMessage::controllerEvent (1, 64, 127),        // blocked
                                          juce::MidiMessage::controllerEvent (1, 1, 50),          // to the script
                                          juce::MidiMessage::controllerEvent (1, 2, 51),          // passes
                                          sysex ({ 0x7d, 0x05 }),                                 // to the script
                                          juce::MidiMessage::programChange (1, 3) });             // to the script, never blocked;
                                                                                                  // unused ones are not passed on
    sendFromInputThread (*midi, "Pads", { juce::MidiMessage::noteOn (2, 40, (juce::uint8) 90) });
    ASSERT_TRUE (PrintedLines::drainScriptThread());

    EXPECT_EQ (output (keys), "b0 02 33");
    EXPECT_EQ (output (omni), "90 3c 64|b0 40 7f|b0 01 32|b0 02 33|f0 7d 05 f7|91 28 5a");
    EXPECT_EQ (printed.take().joinIntoString ("|"), "mod wheel|sysex|program");
    EXPECT_EQ (printed.threads.joinIntoString (","), "KVScriptRT");

    // A deactivated rackspace's block hears nothing.
    keys.resetBlockState (false);
    EXPECT_EQ (output (keys), "e0 00 40") << "its used channel's pitch bend centred";
    sendFromInputThread (*midi, "Keys", { juce::MidiMessage::controllerEvent (1, 2, 52) });
    EXPECT_EQ (output (keys), "");
    EXPECT_EQ (output (omni), "b0 02 34");
}
