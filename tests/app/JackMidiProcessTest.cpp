// MIDI into and out of the running application on a private JACK server (dummy
// backend), as another program on the machine would send and receive it: a JACK MIDI
// client of our own (tools/kvjackmidi) plays notes into the application's JACK MIDI
// input, which the synthesizer of the first rackspace plays; a program change selects
// the second rackspace, whose MIDI Out block sends its activation messages and then
// passes the notes on, re-channelled, to the application's JACK MIDI output, where the
// same tool listens.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "base/ProcessLauncher.h"
#include "midi/MIDIMessageSender.h"

#include "JackLateCycles.h"
#include "JackServer.h"
#include "KorvaneProcess.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <future>

namespace
{
/** "Synth": the omni MIDI In block plays Kars into the audio outputs (the audio inputs
    go nowhere). "Out": the omni MIDI In block feeds a MIDI Out block on "JACK MIDI Out 1"
    on channel 2 that selects bank 2/3 and program 5 when the rackspace activates. */
bool writeShow (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    auto* synthRack = builder.addRackspace ("Synth");
    const int synth = synthRack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
    if (synth < 0)
    {
        problem = "cannot load Kars";
        return false;
    }
    synthRack->addConnection (synthRack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, (juce::uint32) synth,
                              RackSpace::midiChannelIndex);
    for (int ch = 0; ch < 2; ++ch)
        synthRack->addConnection ((juce::uint32) synth, ch, synthRack->getState().getAudioOutputNodeId(), ch);

    auto* outRack = builder.addRackspace ("Out");
    auto description = kvtest::internalDescription ("MIDI Out");
    description.name = "MIDI Out (JACK MIDI Out 1)";
    description.descriptiveName = "JACK MIDI Out 1";
    const int out = outRack->addPlugin (description);
    auto* block = dynamic_cast<MIDIMessageSender*> (outRack->getProcessorForNode ((juce::uint32) out));
    if (block == nullptr)
    {
        problem = "no MIDI Out block";
        return false;
    }
    block->channelNumber = 2;
    block->mapAllToChannel = true;
    block->sendBank = block->sendPC = true;
    block->bankMSB = 2;
    block->bankLSB = 3;
    block->pcToSend = 5;
    outRack->addConnection (outRack->getState().getOmniMidiInNodeId(), RackSpace::midiChannelIndex, (juce::uint32) out,
                            RackSpace::midiChannelIndex);

    return builder.save (file, problem);
}

juce::StringArray linesOf (const juce::String& text)
{
    auto lines = juce::StringArray::fromLines (text.trim());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

struct JackMidiProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    JackMidiProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    static ProcessLauncher::Result jackMidi (const juce::StringArray& args, int timeoutMs = 30000)
    {
        return kvtest::runTool ("kvjackmidi", args, timeoutMs);
    }

    /** The loudest sample of the application's outputs over 300 ms (-1: not measured). */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "300", "10000" });
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }
};

TEST_F (JackMidiProcess, NotesAreHeardAProgramChangeSwitchesAndTheMidiOutBlockSendsToJack)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Jack Midi Show.gig");
    juce::String problem;
    ASSERT_TRUE (writeShow (gig, problem)) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), "Jack Midi Show");
    ASSERT_TRUE (started.isEmpty()) << started;

    // Nothing plays before a note: the audio inputs are not wired to the outputs.
    const double quiet = outputPeak();
    ASSERT_GE (quiet, 0.0) << "the probe found no audio ports of the application";
    EXPECT_LT (quiet, 0.001);

    // Notes, plucked every 100 ms for four seconds, are heard while they play.
    juce::StringArray notes { "--to", "KorvaneMIDI:in_1", "--gap", "50" };
    for (int i = 0; i < 40; ++i)
        notes.addArray ({ "903c64", "803c00" });
    auto playing = std::async (std::launch::async, [notes] { return jackMidi (notes); });

    double loudest = 0.0;
    const auto deadline = juce::Time::getMillisecondCounter() + 4000;
    while (loudest < 0.01 && juce::Time::getMillisecondCounter() < deadline)
        loudest = juce::jmax (loudest, outputPeak());
    const auto played = playing.get();
    ASSERT_EQ (played.exitCode, 0) << played.output;
    RecordProperty ("synthPeak", juce::String (loudest, 4).toStdString());
    EXPECT_GT (loudest, 0.01) << "the notes sent into JACK MIDI In 1 are not heard";

    // Program change 2 on channel 1 selects the second rackspace (no rackspace has numbers
    // of its own): its MIDI Out block selects bank and program on its channel, then the
    // notes reach the JACK MIDI output on channel 2. The note is sent once the switch's
    // first three messages have come out (a loaded machine can take longer to switch
    // than any fixed gap).
    // JACK drops what a client writes in a cycle the server runs late: when the switch's
    // messages did not come and the server reported a late cycle meanwhile, the program is
    // switched back to the first rackspace (leaving the second resets channel 2, ending
    // with the pitch wheel's centre, which is waited for so that none of it reaches the
    // next try's listener) and to the second again, up to the one limit.
    const kvtest::JackLateCycles late;
    ASSERT_TRUE (late.isWatching());
    const auto sendsTheSwitch = [] (const juce::String& output)
    {
        auto lines = linesOf (output);
        lines.removeString ("b17b00");
        return lines.joinIntoString (" ").startsWith ("b10002 b12003 c105");
    };
    ProcessLauncher::Result switched;
    for (const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;;)
    {
        const int lateBefore = late.get();
        switched = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1",
                               "--expect", "3", "--listen", "15000", "c001" });
        ASSERT_EQ (switched.exitCode, 0) << switched.output;
        if (sendsTheSwitch (switched.output) || late.get() == lateBefore || juce::Time::getMillisecondCounter() > deadline)
            break;

        RecordProperty ("switchedAgainAfterALateCycle", "yes");
        const auto back = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1",
                                      "--until", "e10040", "--listen", "15000", "c000" });
        ASSERT_EQ (back.exitCode, 0) << back.output;
    }
    // JACK drops what a client writes in a cycle it is late for (a loaded machine, tests
    // side by side): a note that went missing that way is played again, at most twice more.
    ProcessLauncher::Result result;
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        result = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1",
                             "--gap", "300", "--listen", "1500", "903c64", "803c00" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        if (linesOf (result.output).contains ("913c64") && linesOf (result.output).contains ("813c00"))
            break;
    }

    // The MIDI In block of the rackspace that activates sends All Notes Off on each
    // channel, which the MIDI Out block moves to its own channel too.
    auto lines = linesOf (switched.output + "\n" + result.output);
    const auto all = lines.joinIntoString (" ");
    lines.removeString ("b17b00");
    EXPECT_EQ (lines.joinIntoString (" "), "b10002 b12003 c105 913c64 813c00") << all;
    EXPECT_TRUE (all.startsWith ("b10002 b12003 c105 ")) << all
        << "\nlog:\n" << kvtest::logOfProcess (home.getLogFolder().getChildFile ("Korvane.log"), app).getLastCharacters (3000);

    EXPECT_EQ (kvtest::windowTool ({ "close", "Jack Midi Show", juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
}

TEST_F (JackMidiProcess, TheGlobalMonitorListsIncomingMidiAndCopiesItToTheClipboard)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Jack Midi Show.gig");
    juce::String problem;
    ASSERT_TRUE (writeShow (gig, problem)) << problem;

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), "Jack Midi Show");
    ASSERT_TRUE (started.isEmpty()) << started;

    // Ctrl+M shows the monitor; a note, a controller and a system exclusive message sent
    // into JACK MIDI are listed.
    const auto pid = juce::String (app.getPid());
    const juce::String monitor = "Global MIDI Monitor";
    ASSERT_EQ (kvtest::windowTool ({ "key", "Jack Midi Show", "ctrl+m", pid }).exitCode, 0);
    ASSERT_EQ (kvtest::windowTool ({ "wait", monitor, juce::String (kvtest::failureLimitMs), pid }).exitCode, 0);

    auto send = [&]
    {
        const auto sent = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--gap", "100", "903c64", "b00740", "f07e7f0601f7" });
        EXPECT_EQ (sent.exitCode, 0) << sent.output;
    };

    send();

    // The monitor is in front of the program's other windows (the script log window
    // among them), also without a window manager: its first row, below the columns'
    // headings (24 px high), takes the click.
    const auto words = juce::StringArray::fromTokens (kvtest::windowTool ({ "geometry", monitor, pid }).output.trim(), " ", {});
    ASSERT_EQ (words.size(), 4);
    const int headingsHeight = 24;
    const juce::Point<int> firstRow (words[0].getIntValue() + 40, words[1].getIntValue() + headingsHeight + 14);
    kvtest::rootScreenshot ("midi-monitor-process");

    // A double click on a row with Shift copies every row (again until the rows wanted
    // have arrived and the clipboard holds them).
    juce::String copied;
    juce::StringArray lines;

    auto copyUntil = [&] (int rows, int timeoutMs)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (lines.size() < rows && juce::Time::getMillisecondCounter() < deadline)
        {
            ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (firstRow.x), juce::String (firstRow.y) }, 10000);
            ProcessLauncher::run ({ "xdotool", "keydown", "shift", "click", "--repeat", "2", "--delay", "80", "1", "keyup", "shift" }, 10000);
            copied = ProcessLauncher::run ({ "xclip", "-o", "-selection", "clipboard" }, 10000).output;
            lines = linesOf (copied);
        }
    };

    int wanted = 3;
    copyUntil (wanted, 10000);

    // JACK drops what a client writes in a cycle it is late for (a loaded machine, tests
    // side by side): when a message went missing, the three are sent again, at most twice
    // more, and the last three rows are theirs.
    for (int attempt = 0; attempt < 2 && lines.size() < wanted; ++attempt)
    {
        wanted = lines.size() + 3;
        send();
        copyUntil (wanted, 10000);
    }

    ASSERT_GE (lines.size(), 3) << copied;
    const int last = lines.size() - 3;
    EXPECT_TRUE (lines[last].startsWith ("Note on")) << copied;
    EXPECT_TRUE (lines[last + 1].startsWith ("Controller")) << copied;
    EXPECT_EQ (lines[last + 2], "f0 7e 7f 06 01 f7") << "a system exclusive message copies as its description";

    EXPECT_EQ (kvtest::windowTool ({ "close", "Jack Midi Show", pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}
