// The Scriptlet block: MIDI offered to its script by status byte, MIDI out of the
// block now and later, its script-declared parameters and its saved state.
#include "internalplugins/ScriptletProcessor.h"
#include "midi/MyMidiMessageCollector.h"
#include "engine/RackSpace.h"
#include "TestEngineContext.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace kvtest;

namespace
{
    // Feeds MIDI through the block one audio block at a time and compares what comes out as hex
    // text. Scripts answer through the callback scheduler, so a reply may leave in a later block
    // than its cause; helpers keep running blocks and the message loop until output arrives or a
    // time limit passes. Tests of delayed messages replace the collector's clock with this
    // variable, so time moves only when a test advances it. Other tests cover parameter slots,
    // saved state, compiles during access from other threads, and script objects that hold notes.
    double manualNowMs = 1000.0;
    double manualClock() { return manualNowMs; }

    /** The manual clock while it lives. */
    struct ManualClock
    {
        // Each use starts again at 1000 ms, so due times don't depend on which tests ran before.
        ManualClock()   { manualNowMs = 1000.0; MyMidiMessageCollector::setClock (&manualClock); }
        // Passing null takes the manual clock out, so later tests don't read a time that stands
        // still.
        ~ManualClock()  { MyMidiMessageCollector::setClock (nullptr); }
        void advance (double ms)  { manualNowMs += ms; }
    };

    /** A block prepared at 48 kHz with 64-sample blocks, its script compiled and started. */
    struct Block
    {
        // Without a source nothing is compiled, which leaves a prepared block with no script,
        // ready for loading a state or testing a failed compile.
        explicit Block (const juce::String& source = {})
        {
            block.prepareToPlay (48000.0, 64);

            if (source.isNotEmpty())
                compile (source);
        }

        void compile (const juce::String& source)
        {
            block.setSource (source);
            KVScriptManager::CompileResult result;
            block.compile (result, true);
            // A failed ASSERT returns from this helper only; the calling test goes on.
            ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;
        }

        /** One audio block with the messages as input; the output as text. */
        juce::String run (std::vector<juce::MidiMessage> input = {})
        {
            juce::AudioBuffer<float> audio (1, 64);
            juce::MidiBuffer midi;
            int position = 0;

            // Each message gets its own sample position, 0, 1, 2 and so on, which keeps the input
            // in the order given.
            for (auto& m : input)
                midi.addEvent (m, position++);

            // The same buffer carries the input in and the output back, so what it holds after
            // this call is what left the block.
            block.processBlock (audio, midi);

            juce::StringArray events;

            // The bytes are joined without spaces: a note-on for note 60 at velocity 100 on
            // channel 1 reads "903c64".
            for (const auto metadata : midi)
                events.add (juce::String::toHexString (metadata.data, metadata.numBytes, 0));

            return events.joinIntoString (" | ");
        }

        /** Runs blocks (and the message loop) until one has output. */
        juce::String runUntilOutput()
        {
            // Each round overwrites the text, so the result is the first block that has output, or
            // an empty string after five seconds.
            juce::String out;
            pumpUntil ([&] { out = run(); return out.isNotEmpty(); }, 5000);
            return out;
        }

        ScriptletProcessor block;
    };

    juce::MidiMessage note (int number, int velocity = 100)     { return juce::MidiMessage::noteOn (1, number, (juce::uint8) velocity); }

    // NoteEvent receives note-ons and note-offs alike, so both come back an octave higher.
    const char* transposer = "On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, 12))\nEnd\n";

    juce::MemoryBlock stateOf (ScriptletProcessor& b)
    {
        juce::MemoryBlock data;
        b.getStateInformation (data);
        return data;
    }

    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& data)
    {
        return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
    }

    // Lets a test write a state by hand and load it in the same binary form the block saves.
    juce::MemoryBlock binaryOf (const juce::XmlElement& xml)
    {
        juce::MemoryBlock data;
        juce::AudioProcessor::copyXmlToBinary (xml, data);
        return data;
    }
}

TEST (ScriptletProcessor, PassTakeAndBlockByStatusByte)
{
    // The scheduler is declared before the blocks in these tests, so it is destroyed after them
    // and is there for as long as a script can use it.
    ScriptCallbackScheduler scheduler;

    struct Case
    {
        const char* script;
        bool blocking;
        juce::MidiMessage input;
        const char* expected;
    };

    // The callback is empty, so a note-on it takes disappears, and an empty output tells a taken
    // message from one passed through.
    const char* noteScript = "On NoteOnEvent(m : NoteOnMessage)\nEnd\n";
    const Case cases[] =
    {
        { "",         false, note (60),                                    "903c64" },
        { "",         true,  note (60),                                    "" },
        { noteScript, false, note (60),                                    "" },
        { noteScript, false, juce::MidiMessage::noteOff (1, 60),           "803c00" },   // no note-off callback
        { noteScript, false, juce::MidiMessage::controllerEvent (2, 7, 9), "b10709" },
        { noteScript, false, juce::MidiMessage::midiClock(),               "f8" },
        { noteScript, false, juce::MidiMessage (0xfe),                     "fe" },
        { noteScript, true,  juce::MidiMessage::controllerEvent (2, 7, 9), "" },
        { noteScript, true,  juce::MidiMessage::midiClock(),               "" },
        { noteScript, true,  note (61),                                    "" },
    };

    for (auto& c : cases)
    {
        // Each case gets a fresh block, so no script or switch setting carries over; the empty
        // script means that nothing is compiled.
        Block b (c.script);
        b.block.blockUnhandledEvents = c.blocking;
        EXPECT_EQ (b.run ({ c.input }), c.expected) << c.script << " blocking " << c.blocking << " " << c.input.getDescription();
    }

    // A script that fails to compile leaves routing off: MIDI passes (or is blocked).
    Block failed;
    // The assignment lacks its right side. The block's own compile() is called because the helper
    // would report the failure as a test error.
    failed.block.setSource ("var x : Integer\nx = \n");
    KVScriptManager::CompileResult result;
    failed.block.compile (result, true);
    EXPECT_EQ (result.status, CompileStatus::failed);
    EXPECT_FALSE (failed.block.isRoutingEnabled());
    EXPECT_EQ (failed.run ({ note (60) }), "903c64");
    failed.block.blockUnhandledEvents = true;
    EXPECT_EQ (failed.run ({ note (60) }), "");
}

TEST (ScriptletProcessor, TakenNotesComeBackTransformed)
{
    ScriptCallbackScheduler scheduler;
    Block b (transposer);

    // The taken note leaves nothing in its own block; the script's note comes out of a
    // later one, a controller passes at once.
    EXPECT_EQ (b.run ({ note (60), juce::MidiMessage::controllerEvent (1, 1, 5) }), "b00105");
    // Note 60 plus 12 is 72, hex 48, and the velocity stays at 100, hex 64.
    EXPECT_EQ (b.runUntilOutput(), "904864");

    // The note-off is taken as well and returns as a note-off for 72, so the transposed note
    // doesn't hang.
    EXPECT_EQ (b.run ({ juce::MidiMessage::noteOff (1, 60) }), "");
    EXPECT_EQ (b.runUntilOutput(), "804800");
}

TEST (ScriptletProcessor, ScheduledMessagesLeaveInTheBlockTheyFallDue)
{
    ScriptCallbackScheduler scheduler;
    // Declared before the block, so the manual clock is still in place when the block is
    // destroyed.
    ManualClock clock;
    Block b (transposer);

    // Within one block (1.33 ms at 64 samples): the collector, out of the next block.
    EXPECT_TRUE (b.block.scheduleMidiMessage (note (50), 1.0));
    // A delay of 1.0 ms is shorter than the 1.33 ms block, so the message skips the queue and the
    // count stays 0.
    EXPECT_EQ (b.block.getNumScheduledMessages(), 0);
    EXPECT_EQ (b.run(), "903264");

    // Later: the queue, out of the first block at or after its due time.
    EXPECT_TRUE (b.block.scheduleMidiMessage (note (51), 2000.0));
    EXPECT_EQ (b.block.getNumScheduledMessages(), 1);
    // The message was scheduled at 1000 and is due at 3000. At 2999.5 nothing leaves yet, although
    // a block of 1.33 ms starting there would reach past 3000.
    clock.advance (1999.5);
    EXPECT_EQ (b.run(), "");
    clock.advance (0.5);
    EXPECT_EQ (b.run(), "903364");
    // A message that has been sent is gone from the queue, so the next block is empty.
    EXPECT_EQ (b.run(), "");

    // A recompile drops what was waiting.
    b.block.scheduleMidiMessage (note (52), 2000.0);
    b.compile (transposer);
    EXPECT_EQ (b.block.getNumScheduledMessages(), 0);
    // The dropped message was due at 5000 and the clock now reads 6000, so it would have come out
    // had it survived the compile.
    clock.advance (3000.0);
    EXPECT_EQ (b.run(), "");

    // The queue is capped: the message past the capacity is dropped, not waited for.
    for (int i = 0; i < ScriptletProcessor::scheduledCapacity; ++i)
        ASSERT_TRUE (b.block.scheduleMidiMessage (note (53), 5000.0));

    // A full queue answers with false and keeps its count, so the caller learns at once that the
    // message was not accepted.
    EXPECT_FALSE (b.block.scheduleMidiMessage (note (54), 5000.0));
    EXPECT_EQ (b.block.getNumScheduledMessages(), ScriptletProcessor::scheduledCapacity);
}

TEST (ScriptletProcessor, ScriptSendsNotesNowAndLater)
{
    ScriptCallbackScheduler scheduler;
    Block b ("On NoteOnEvent(m : NoteOnMessage)\n"
             "    PlayNote(GetNoteNumber(m) + 1, 300, 0, -5, 0)\n"
             "    SendLater(MakeNoteMessage(1, 1), -3.0)\n"
             "End\n");

    // Velocity 300 is its low byte 44, channel 0 is channel 1, a negative start is now,
    // a duration below 1 is 1 ms, a negative delay is none.
    b.run ({ note (60) });
    juce::StringArray events;
    pumpUntil ([&]
    {
        // One block can hold several events, so its text is cut at the bars; trimming and removing
        // empty pieces leaves one entry per message.
        events.addTokens (b.run(), "|", {});
        events.trim();
        events.removeEmptyStrings();
        // Three messages are expected: the start and the end of the played note, and the one from
        // SendLater.
        return events.size() >= 3;
    }, 5000);

    ASSERT_EQ (events.size(), 3) << events.joinIntoString (" ").toStdString();
    // Only its presence is checked, as its place among the other two is left open.
    EXPECT_TRUE (events.contains ("900101"));
    // Note 61 is hex 3d and 300 - 256 = 44 is hex 2c. The end of the note is a note-on with
    // velocity 0, and it has to come after the start.
    EXPECT_LT (events.indexOf ("903d2c"), events.indexOf ("903d00"));
}

TEST (ScriptletProcessor, ParameterKindsAndTheirValues)
{
    ScriptCallbackScheduler scheduler;
    // The callback for "r" adds one "x" to the info message at each run, so the length of the
    // message counts the runs.
    Block b ("var r : Subrange Parameter 1..5 = 1\n"
             "var d : Discrete Parameter \"A\", \"B\", \"C\" = \"A\"\n"
             "var c : Parameter = 0.0\n"
             "var runs : String\n"
             "On ParameterValueChanged Matching r\n"
             "    runs = runs + \"x\"\n"
             "    SetInfoMessage(runs)\n"
             "End\n");
    auto& p = b.block;
    ASSERT_EQ (p.getNumParameters(), 3);
    EXPECT_EQ (p.getParameterName (1), "d");

    // Before the first run the message is empty and counts as 0; any other text also gives 0, so
    // it can't be mistaken for a count.
    auto changes = [&] { return p.getInfoMessage().containsOnly ("x") ? p.getInfoMessage().length() : 0; };

    // In the range 1..5 the value 0.5 stands for 4 x 0.5 + 1 = 3.
    p.setParameter (0, 0.5f);
    EXPECT_EQ (p.getParameterText (0), "3");
    ASSERT_TRUE (pumpUntil ([&] { return changes() == 1; })) << p.getInfoMessage();
    p.setParameter (0, 0.55f);    // still 3: no change, no callback
    // 4 x 0.55 + 1 = 3.2 rounds to the same 3, so the stored value stays at 0.5 and is not
    // replaced by 0.55.
    EXPECT_EQ (p.getParameter (0), 0.5f);
    p.setParameter (0, 0.65f);    // round (4 x 0.65 + 1) = 4
    EXPECT_EQ (p.getParameterText (0), "4");
    ASSERT_TRUE (pumpUntil ([&] { return changes() == 2; }));
    EXPECT_EQ (changes(), 2);

    // Takes the script's own number and stores its place in the range: (5 - 1) / 4 = 1.0.
    EXPECT_TRUE (p.setSubRangeParameterValue (0, 5));
    EXPECT_EQ (p.getParameter (0), 1.0f);
    EXPECT_FALSE (p.setSubRangeParameterValue (1, 5));   // not a range

    // With three choices the middle one sits at 1 / 2, so 0.5 selects "B".
    p.setParameter (1, 0.5f);
    EXPECT_EQ (p.getParameterText (1), "B");
    // Starts at a value that no choice can have, so the checks show that the call wrote a result.
    double normalised = -1.0;
    EXPECT_TRUE (p.getDiscreteParameterValue (1, "C", normalised));
    EXPECT_EQ (normalised, 1.0);
    // An unknown choice still returns true and yields 0.0, the place of the first choice; false
    // means that the slot is not a discrete one, as slot 0 below.
    EXPECT_TRUE (p.getDiscreteParameterValue (1, "D", normalised));
    EXPECT_EQ (normalised, 0.0);
    EXPECT_FALSE (p.getDiscreteParameterValue (0, "A", normalised));

    // The host's 1.5 is kept as 1.0; the listeners hear what was set.
    struct Heard : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override  { values.add (v); }
        void parameterGestureChanged (int, bool) override {}
        juce::Array<float> values;
    } heard;

    p.getParameters()[2]->addListener (&heard);
    p.setParameter (2, 1.5f);
    EXPECT_EQ (p.getParameter (2), 1.0f);
    // The listener receives the 1.5 that was passed in, although the slot stores 1.0.
    EXPECT_EQ (heard.values, juce::Array<float> ({ 1.5f }));
    // The listener lives on the stack, so it has to be removed before the test ends.
    p.getParameters()[2]->removeListener (&heard);

    // Outside the slots nothing changes and nobody hears of it.
    p.getParameters()[7]->addListener (&heard);
    // The host's parameter list has an entry 7, but the script declares only slots 0 to 2, so the
    // value has nowhere to go.
    p.setParameter (7, 0.3f);
    EXPECT_EQ (p.getParameter (7), 0.0f);
    EXPECT_EQ (p.getParameterName (7), "(noname)");
    EXPECT_EQ (p.getParameterText (7), "");
    // The one entry is still the 1.5 from before, so the call on slot 7 was not reported.
    EXPECT_EQ (heard.values.size(), 1);
    p.getParameters()[7]->removeListener (&heard);

    // The override replaces the text whatever the value is, until an empty text brings the value's
    // own text back.
    p.setParameterTextOverride (2, "loud");
    p.setParameter (2, 0.25f);
    EXPECT_EQ (p.getParameterText (2), "loud");
    p.setParameterTextOverride (2, {});
    EXPECT_EQ (p.getParameterText (2), "0.25");
}

TEST (ScriptletProcessor, StateRoundTripIsByteIdentical)
{
    ScriptCallbackScheduler scheduler;
    const juce::String script ("var level : Parameter = 0.0\n"
                               "var steps : Subrange Parameter 1..5 = 1\n"
                               "var mode : Discrete Parameter \"A\", \"B\", \"C\" = \"A\" Tooltip \"the mode\"\n"
                               "On NoteEvent(m : NoteMessage)\n    SendNow(WithTranspose(m, 12))\nEnd\n");
    Block a (script);
    // The values differ from the defaults in the script, so a restore that only compiled the
    // script would not pass.
    a.block.setParameter (0, 0.3f);
    a.block.setParameter (1, 0.75f);
    a.block.setParameter (2, 1.0f);
    a.block.blockUnhandledEvents = true;
    // The spaces around 12 show that variable values are saved and loaded without trimming.
    a.block.setUserVariables ({ { "Key", "C minor" }, { "Amount", " 12 " } });
    const auto saved = stateOf (a.block);

    auto xml = xmlOf (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("PLUGINSTATE"));
    EXPECT_EQ (xml->getStringAttribute ("BlockUnhandledEvents"), "1");
    EXPECT_EQ (xml->getStringAttribute ("ParamName2"), "mode");
    EXPECT_EQ (xml->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), script);
    EXPECT_EQ (xml->getChildByName ("SCRIPT_USER_VARIABLES")->getStringAttribute ("Amount"), " 12 ");

    Block b;
    b.block.setStateInformation (saved.getData(), (int) saved.getSize());
    // Polls until the restored values are there, because the checks below each read the block just
    // once.
    ASSERT_TRUE (pumpUntil ([&] { return b.block.getParameter (2) == 1.0f && b.block.getParameter (0) == 0.3f; }));
    // The stored 0.75 gives 4 x 0.75 + 1 = 4 in the range 1..5.
    EXPECT_EQ (b.block.getParameterText (1), "4");
    EXPECT_EQ (b.block.getUserVariableValue ("Key"), "C minor");
    // Names are case-sensitive, and one that isn't found gives an empty string.
    EXPECT_EQ (b.block.getUserVariableValue ("key"), "");
    EXPECT_TRUE (b.block.blockUnhandledEvents.load());
    // The bytes are compared as a whole, so the order of the attributes and the way numbers are
    // written must survive loading too.
    EXPECT_EQ (stateOf (b.block), saved);

    // The restored script runs.
    EXPECT_EQ (b.run ({ note (40) }), "");
    // Note 40 plus 12 is 52, hex 34.
    EXPECT_EQ (b.runUntilOutput(), "903464");
}

TEST (ScriptletProcessor, SavedSlotsWaitAsPendingUntilDeclared)
{
    ScriptCallbackScheduler scheduler;
    juce::XmlElement state ("PLUGINSTATE");
    state.setAttribute ("BlockUnhandledEvents", 0);

    // Four slots are saved with the values 0, 0.25, 0.5 and 0.75, while the script below declares
    // only the first two.
    for (int i = 0; i < 4; ++i)
    {
        state.setAttribute ("ParamNum" + juce::String (i), 0.25 * i);
        state.setAttribute ("ParamName" + juce::String (i), "p" + juce::String (i));
    }

    state.createNewChildElement ("SCRIPT_CONTENT")->addTextElement ("var p0 : Parameter = 0.0\nvar p1 : Parameter = 0.0\n");
    state.createNewChildElement ("SCRIPT_USER_VARIABLES");
    const auto saved = binaryOf (state);

    Block b;
    b.block.setStateInformation (saved.getData(), (int) saved.getSize());
    // The script's default for "p1" is 0.0, so 0.25 can only be the saved value, applied after the
    // compile.
    ASSERT_TRUE (pumpUntil ([&] { return b.block.getParameter (1) == 0.25f; }));
    // Two declared parameters and two pending ones are counted together.
    EXPECT_EQ (b.block.getNumParameters(), 4);
    EXPECT_EQ (b.block.getParameterName (2), "p2");
    EXPECT_EQ (b.block.getParameterText (2), "-pending-");
    EXPECT_EQ (b.block.getParameterText (3), "-pending-");
    // A pending slot has no kind to turn its value into text, but it keeps the number.
    EXPECT_EQ (b.block.getParameter (3), 0.75f);

    // Pending slots are saved again with name and value, so loading and saving under a script that
    // doesn't declare them loses nothing.
    const auto again = xmlOf (stateOf (b.block));
    EXPECT_EQ (again->getStringAttribute ("ParamName3"), "p3");
    EXPECT_EQ (again->getDoubleAttribute ("ParamNum3"), 0.75);
}

TEST (ScriptletProcessor, AScriptFailingOnLoadKeepsItsSource)
{
    ScriptCallbackScheduler scheduler;
    const juce::String broken ("var x : Integer\nx = \n");
    juce::XmlElement state ("PLUGINSTATE");
    state.setAttribute ("BlockUnhandledEvents", 1);
    state.setAttribute ("ParamNum0", 0.5);
    state.setAttribute ("ParamName0", "level");
    state.createNewChildElement ("SCRIPT_CONTENT")->addTextElement (broken);
    state.createNewChildElement ("SCRIPT_USER_VARIABLES")->setAttribute ("Key", "D");
    const auto saved = binaryOf (state);

    // The option decides only whether a box appears; the checks after the if hold for both
    // settings.
    for (bool ignoreErrors : { false, true })
    {
        // Loaded into a rackspace, whose context holds the options.
        kvtest::TestEngineContext engine;
        engine.options.setValue (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading, ignoreErrors);
        RackSpace rack (engine.context(), "Loaded");

        DialogService::ScopedHandler boxes;
        Block b;
        // The block finds the options through its rackspace, so the owner has to be set before the
        // state is loaded.
        b.block.setOwningRackSpace (&rack);
        b.block.setStateInformation (saved.getData(), (int) saved.getSize());
        pump (50);

        if (ignoreErrors)
        {
            EXPECT_TRUE (boxes.getRequests().empty());
        }
        else
        {
            ASSERT_EQ (boxes.getRequests().size(), 1u);
            EXPECT_EQ (boxes.getRequests()[0].title, "Script error in plugin: Scriptlet");
            EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("The script associated with this Scriptlet has errors and cannot be compiled.\n\n"
                                                                    "After the gigfile has finished loading, please review the script for this Scriptlet.\n\n"));
        }

        EXPECT_FALSE (b.block.isRoutingEnabled());
        // Unlike the pending slots after a successful compile, the saved slot is dropped when the
        // script fails, and so it is missing from the state saved below.
        EXPECT_EQ (b.block.getNumParameters(), 0);
        EXPECT_EQ (b.run ({ note (60) }), "");   // blocking stays on

        const auto again = xmlOf (stateOf (b.block));
        // The source is saved as it was, so the user can still open and correct it.
        EXPECT_EQ (again->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), broken);
        EXPECT_FALSE (again->hasAttribute ("ParamNum0"));
        EXPECT_FALSE (again->hasAttribute ("ParamName0"));
        EXPECT_EQ (again->getChildByName ("SCRIPT_USER_VARIABLES")->getStringAttribute ("Key"), "D");
        // The block lets go of the rackspace while both still exist; they are destroyed at the end
        // of each round.
        b.block.setOwningRackSpace (nullptr);
    }
}

TEST (ScriptletProcessor, ParametersSetOnOtherThreadsWhileCompilesReplaceTheSlots)
{
    ScriptCallbackScheduler scheduler;
    Block b ("var a : Parameter = 0.0\nvar r : Subrange Parameter 0..9 = 0\nvar d : Discrete Parameter \"x\", \"y\" = \"x\"\n");
    // Atomic because the main thread writes it while the three workers read it.
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < 3; ++t)
    {
        threads.emplace_back ([&, t]
        {
            for (int i = 0; ! stop.load(); ++i)
            {
                // The index runs over 0 to 3 and is shifted by the thread's number. At most three
                // slots are declared, and at times just one, so the workers also hit slots that
                // don't exist at that moment.
                const auto index = (i + t) % 4;
                b.block.setParameter (index, (float) (i % 10) / 10.0f);
                (void) b.block.getParameterText (index);
                (void) b.block.getParameterName (index);
                (void) b.block.getParameter (index);
            }
        });
    }

    // Odd rounds compile the three-parameter script and even rounds the single one. The last round
    // is 39, so three parameters remain for the final check.
    for (int i = 0; i < 40; ++i)
        b.compile (i % 2 == 0 ? "var only : Parameter = 0.0\n"
                              : "var a : Parameter = 0.0\nvar r : Subrange Parameter 0..9 = 0\nvar d : Discrete Parameter \"x\", \"y\" = \"x\"\n");

    // The workers loop until this is set, so it must come before the joins, and the joins before
    // the block is destroyed. A failed compile returns only from the helper, so this line is still
    // reached.
    stop = true;

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (b.block.getNumParameters(), 3);
}

TEST (ScriptletProcessor, DeclarationsMapValuesToTheirSteps)
{
    using K = ScriptletProcessorParameter::Kind;
    // The numbers are the first and last value of a range, and "falling" runs downwards. "twins"
    // has two choices with the same text and "one" has a single choice, the edge cases of the step
    // arithmetic.
    const ScriptletProcessorParameter range (K::subRange, "r", {}, 1, 5), falling (K::subRange, "f", {}, 10, 2),
                                      choices (K::discrete, "d", {}, 0, 0, { "A", "B", "C" }), twins (K::discrete, "t", {}, 0, 0, { "x", "x" }),
                                      one (K::discrete, "o", {}, 0, 0, { "Only" }), direct (K::direct, "c", {}),
                                      pending (K::nameOnly, "p", {});

    struct Case { const ScriptletProcessorParameter& p; double value; const char* text; };
    // Ranges count from their first value: 4 x 0.65 + 1 = 3.6 rounds to 4, and "falling" goes from
    // 10 at 0.0 to 2 at 1.0. Direct values are written with at most six decimals here and without
    // trailing zeros.
    const Case cases[] =
    {
        { range, 0.5, "3" }, { range, 0.65, "4" }, { range, 0.0, "1" },
        { falling, 0.0, "10" }, { falling, 1.0, "2" },
        { choices, 0.5, "B" }, { choices, 1.0, "C" }, { one, 0.8, "Only" }, { one, 0.0, "Only" },
        { direct, 0.5, "0.5" }, { direct, 1.0 / 3.0, "0.333333" }, { direct, 1.0, "1" },
        { pending, 0.75, "-pending-" },
    };

    for (auto& c : cases)
        EXPECT_EQ (c.p.getValueText (c.value), c.text) << c.p.name << " " << c.value;

    EXPECT_EQ (range.getNumSteps(), 5);
    // Both ends count, so 10 down to 2 makes nine steps.
    EXPECT_EQ (falling.getNumSteps(), 9);
    EXPECT_EQ (choices.getNumSteps(), 3);
    // A continuous parameter answers -1, which keeps it apart from a pending one with 0 steps.
    EXPECT_EQ (direct.getNumSteps(), -1);
    EXPECT_EQ (pending.getNumSteps(), 0);

    EXPECT_FALSE (range.valueDiffers (0.55, 0.5));         // both 3
    EXPECT_TRUE (range.valueDiffers (0.65, 0.5));
    EXPECT_FALSE (twins.valueDiffers (1.0, 0.0));          // the same text
    // A single choice has index 0 and no span to divide by, so its value is 0.0.
    EXPECT_EQ (one.normalisedValueOfChoice ("Only"), 0.0);
    EXPECT_EQ (choices.normalisedValueOfChoice ("C"), 1.0);
    // Choices are matched with their case, and one that isn't found falls back to 0.0.
    EXPECT_EQ (choices.normalisedValueOfChoice ("c"), 0.0);
    // NaN is unequal to every number, so it counts as a change.
    EXPECT_TRUE (direct.valueDiffers (std::nan (""), 0.5));
}

TEST (ScriptletProcessor, AParameterCallbackCountsInAnIntegerGlobal)
{
    // What one callback writes to a global the next callback reads. An integer the
    // script never set reads -1 (unwritten script memory), so such a counter is one
    // behind an initialised one.
    ScriptCallbackScheduler scheduler;
    Block b ("var r : Subrange Parameter 1..5 = 1\n"
             "var counted : Integer = 0\n"
             "var unset : Integer\n"
             "On ParameterValueChanged Matching r\n"
             "    counted = counted + 1\n"
             "    unset = unset + 1\n"
             "End\n"
             "On NoteEvent(m : NoteMessage)\n"
             "    SetInfoMessage(IntToString(counted) + \" \" + IntToString(unset))\n"
             "End\n");
    auto& p = b.block;
    int n = 0;

    // The steps are 2, 3, 4, 5 and 1, starting from 1. Each value lands on a step other than the
    // one before; otherwise no callback would run and the count would stop.
    for (float value : { 0.25f, 0.5f, 0.75f, 1.0f, 0.0f })
    {
        p.setParameter (0, value);
        ++n;
        // After the first change the message is "1 0", since -1 + 1 = 0, and after the fifth it is
        // "5 4".
        const auto expected = juce::String (n) + " " + juce::String (n - 1);
        // The note makes the script report its counters without changing them, so sending it again
        // in each round does no harm to the count.
        ASSERT_TRUE (pumpUntil ([&] { b.run ({ note (60) }); return p.getInfoMessage() == expected; }))
            << "after " << n << " changes: " << p.getInfoMessage();
    }
}

namespace
{
    /** Runs blocks with the input first until the output holds that many messages. */
    juce::StringArray outputOf (Block& b, std::vector<juce::MidiMessage> input, int count)
    {
        juce::StringArray out;
        // The input goes into the first block only; the blocks after it run empty and collect what
        // the script sends later.
        out.addTokens (b.run (std::move (input)), "|", {});

        pumpUntil ([&]
        {
            out.addTokens (b.run(), "|", {});
            out.trim();
            out.removeEmptyStrings();
            // The whole block is kept even if it holds more than was asked for, so surplus
            // messages make the caller's comparison fail. After the time limit the list is
            // returned as it stands.
            return out.size() >= count;
        }, 5000);

        return out;
    }

    const char* sustainerScript = "var sus : AutoSustainer\n"
                                  "On NoteEvent(m : NoteMessage)\n    AutoSustainer_Play(sus, m)\nEnd\n";
}

TEST (ScriptletProcessor, AnAutoSustainerPlaysOutOfTheBlockUntilTheNextChord)
{
    ScriptCallbackScheduler scheduler;
    // Held by pointer so that the test can destroy the block at a chosen moment, while the
    // scheduler is still there.
    auto b = std::make_unique<Block> (sustainerScript);

    EXPECT_EQ (outputOf (*b, { note (60) }, 1), juce::StringArray { "903c64" });
    // The old note 60 is released once, as a note-on with velocity 0, and that release comes
    // before the new note 64, hex 40.
    EXPECT_EQ (outputOf (*b, { juce::MidiMessage::noteOff (1, 60), note (64) }, 2), (juce::StringArray { "903c00", "904064" }));

    // A new script ends the old program: what it sustained is released.
    b->compile (transposer);
    // No input is needed: the release of note 64 comes from ending the old program, and the new
    // script sends nothing by itself.
    EXPECT_EQ (outputOf (*b, {}, 1), juce::StringArray { "904000" });

    // A block that goes while its sustainer holds a note: the sustainer goes after the
    // block's parts and sends nothing to them.
    b->compile (sustainerScript);
    EXPECT_EQ (outputOf (*b, { note (67) }, 1), juce::StringArray { "904364" });
    // No output can be read any more; the test passes if the block and its sustainer can be taken
    // down while note 67 is held.
    b.reset();
}

TEST (ScriptletProcessor, TrackersReleaseOutOfTheBlock)
{
    ScriptCallbackScheduler scheduler;
    // Note 0 serves as the command to release. The second tracker gets each note one higher and on
    // channel 3, so its releases can be told from those of the first.
    Block b ("var nt : NoteTracker\nvar mt : MultiChannelNoteTracker\n"
             "On NoteOnEvent(m : NoteOnMessage)\n"
             "    If GetNoteNumber(m) == 0 Then\n"
             "        NoteTracker_StopAllPendingNotes(nt)\n"
             "        MultiChannelNoteTracker_StopAllPendingNotes(mt)\n"
             "    Else\n"
             "        NoteTracker_GotNoteOn(nt, GetNoteNumber(m))\n"
             "        MultiChannelNoteTracker_GotNoteOn(mt, GetNoteNumber(m) + 1, 3)\n"
             "    End\n"
             "End\n");

    // Note 60 came twice and is released twice, so the trackers count repeats. The first tracker's
    // notes 3c, 3c and 3e come before 3d, 3d and 3f on channel 3 (status 92), in the order of the
    // script's calls.
    EXPECT_EQ (outputOf (b, { note (60), note (60), note (62), note (0) }, 6),
               (juce::StringArray { "903c00", "903c00", "903e00", "923d00", "923d00", "923f00" }));
    // Released notes are forgotten: the next release holds only what came since.
    EXPECT_EQ (outputOf (b, { note (70), note (0) }, 2), (juce::StringArray { "904600", "924700" }));
}
