// The tuner of the running application on a private JACK server: a control surface
// shows the tuner ("/TunerView/SetValue" 1), another process (tools/kvjackprobe) plays
// a 440 Hz sine into the program's inputs, and the tuner view shows A while the note
// and its offset stream to the surface every 100 ms; a program change sent into the
// program's JACK MIDI input (tools/kvjackmidi) ends tuner mode and the rackspace it
// selects is heard.

#include "../engine/GigFileBuilder.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "KorvaneShowOnJack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct TunerOnJack : public kvtest::KorvaneShowOnJack
{
    TunerOnJack() : KorvaneShowOnJack ("Tuner Show") {}

    /** "Quiet" (current; nothing wired) and "Through" (inputs 1 and 2 to outputs 1 and
        2), which program 7 selects. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("Quiet");
        auto* through = builder.addRackspace ("Through");

        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (through->addConnection (through->getState().getAudioInputNodeId(), ch, through->getState().getAudioOutputNodeId(), ch));

        builder.gig().assignProgramChange (1, 0, 7, 0, true);
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** "Through" (inputs 1 and 2 to outputs 1 and 2) alone, the rackspace the gig opens on. */
    void writeThroughShow()
    {
        kvtest::GigFileBuilder builder;
        auto* through = builder.addRackspace ("Through");
        for (int ch = 0; ch < 2; ++ch)
            ASSERT_TRUE (through->addConnection (through->getState().getAudioInputNodeId(), ch, through->getState().getAudioOutputNodeId(), ch));
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void send (const juce::String& address, const juce::StringArray& typesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), address };
        args.addArray (typesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** Sends the message the given number of times at once, as one surface's button
        sending its value twice does: liblo's oscsendfile sends lines of one time tag back
        to back, so they reach the program before it has handled the first. */
    void sendAtOnce (const juce::String& addressTypesAndValues, int times)
    {
        // Now as an OSC time tag: seconds since 1900 and a binary fraction, in hex.
        const auto ms = juce::Time::currentTimeMillis();
        const auto seconds = (juce::uint32) (ms / 1000 + 2208988800LL);
        const auto fraction = (juce::uint32) ((double) (ms % 1000) / 1000.0 * 4294967296.0);
        const auto tag = juce::String::toHexString ((juce::int64) seconds).paddedLeft ('0', 8) + "."
                         + juce::String::toHexString ((juce::int64) fraction).paddedLeft ('0', 8);

        juce::String lines;
        for (int i = 0; i < times; ++i)
            lines << tag << " " << addressTypesAndValues << "\n";
        const auto file = folder.get().getChildFile ("at-once.txt");
        ASSERT_TRUE (file.replaceWithText (lines));

        const auto result = ProcessLauncher::run ({ "oscsendfile", "127.0.0.1", juce::String (port), file.getFullPathName() }, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    }

    /** The messages the surface receives within the time, up to the first that contains
        the text (all of them when none does). */
    juce::StringArray receiveUntil (const juce::String& text, int timeoutMs = kvtest::failureLimitMs)
    {
        juce::StringArray seen;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (juce::Time::getMillisecondCounter() < deadline)
        {
            for (auto& line : client.nextMessages (200, 300))
            {
                seen.add (line);
                if (line.contains (text))
                    return seen;
            }
        }

        return seen;
    }

    /** The loudest output sample while a -6 dBFS 440 Hz sine plays into the inputs
        for the time (-1 when the probe could not measure). */
    static double playAndListen (int milliseconds)
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", juce::String (milliseconds), "10000" }, milliseconds + 20000);
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }
};
}

TEST_F (TunerOnJack, ASineShowsItsNoteAndStreamsItAndAProgramChangeEndsTunerMode)
{
    writeShow();
    ASSERT_FALSE (HasFailure());

    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    send ("/TunerView/SetValue", { "f", "1" });
    const auto shown = receiveUntil ("/TunerView/SetValue f 1");
    ASSERT_TRUE (shown.joinIntoString ("|").contains ("/TunerView/SetValue f 1")) << shown.joinIntoString ("\n");

    // Silence first: the surface hears "-" and the middle of the scale.
    const auto silent = receiveUntil ("/TunerCentsOffset/SetValue", 5000);
    EXPECT_TRUE (silent.joinIntoString ("|").contains ("/TunerNoteName s \"-\"")) << silent.joinIntoString ("\n");

    // The sine: A, in tune (0.5 is the middle of the scale), nothing of the rackspaces heard.
    double peakWhileTuning = -1.0;
    std::thread probe ([&peakWhileTuning] { peakWhileTuning = playAndListen (4000); });
    const auto heard = receiveUntil ("/TunerNoteName s \"A\"");
    // The needle eases towards the note over its last readings: the surface hears the
    // middle of the scale once it has settled.
    const auto offsets = receiveUntil ("/TunerCentsOffset/SetValue f 0.5", 5000);
    kvtest::rootScreenshot ("tuner-on-jack-a440");
    probe.join();

    EXPECT_TRUE (heard.joinIntoString ("|").contains ("/TunerNoteName s \"A\"")) << heard.joinIntoString ("\n");
    EXPECT_TRUE (offsets.joinIntoString ("|").contains ("/TunerCentsOffset/SetValue f 0.5")) << offsets.joinIntoString ("\n");
    EXPECT_GE (peakWhileTuning, 0.0) << "the probe did not measure";
    EXPECT_LT (peakWhileTuning, 0.01) << "the rackspaces are off the air while the tuner listens";

    // Program 7 on channel 1: tuner mode ends, "Through" plays the sine.
    const auto sent = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", "c007" }, 30000);
    ASSERT_EQ (sent.exitCode, 0) << sent.output;
    const auto ended = receiveUntil ("/TunerView/SetValue f 0");
    EXPECT_TRUE (ended.joinIntoString ("|").contains ("/TunerView/SetValue f 0")) << ended.joinIntoString ("\n");

    double peak = -1.0;
    kvtest::waitUntil ([&] { peak = playAndListen (400); return peak > 0.4 && peak < 0.6; });
    EXPECT_TRUE (peak > 0.4 && peak < 0.6) << "the rackspace of program 7 is not heard: peak " << peak;

    // Off: the stream has stopped.
    for (auto& line : client.nextMessages (800, 1500))
        EXPECT_FALSE (line.contains ("/TunerNoteName")) << line;

    quit (*app);
    if (HasFailure())
        std::cerr << "log of the program:\n" << log() << "\n";
}

TEST_F (TunerOnJack, TunerModeAsSoonAsTheGigIsOpenLeavesNoRackspaceOnTheAir)
{
    writeThroughShow();
    ASSERT_FALSE (HasFailure());

    // A control surface asks for the tuner from the moment the program starts, until it
    // is told the tuner shows.
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    std::atomic<bool> shown { false };
    std::thread surface ([&]
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (! shown.load() && juce::Time::getMillisecondCounter() < deadline)
        {
            ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/TunerView/SetValue", "f", "1" }, 10000);
            juce::Thread::sleep (20);
        }
    });
    const auto seen = receiveUntil ("/TunerView/SetValue f 1");
    shown = true;
    surface.join();
    ASSERT_TRUE (seen.joinIntoString ("|").contains ("/TunerView/SetValue f 1")) << seen.joinIntoString ("\n") << "\n" << log();

    const double peak = playAndListen (3000);
    EXPECT_GE (peak, 0.0) << "the probe did not measure";
    EXPECT_LT (peak, 0.01) << "a rackspace is heard while the tuner listens\n" << log();

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (TunerOnJack, ASurfaceThatSendsItsValueTwiceAtOnceGetsTheModeItAsksFor)
{
    writeThroughShow();
    ASSERT_FALSE (HasFailure());

    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    // Asked on twice: on, and it stays on (the look after it is bounded: a mode that
    // flips back comes at once).
    sendAtOnce ("/TunerView/SetValue f 1.0", 2);
    const auto shown = receiveUntil ("/TunerView/SetValue f 1");
    ASSERT_TRUE (shown.joinIntoString ("|").contains ("/TunerView/SetValue f 1")) << shown.joinIntoString ("\n");
    for (auto& line : client.nextMessages (800, 1500))
        EXPECT_FALSE (line.contains ("/TunerView/SetValue")) << "the second request changed the mode again: " << line;
    const double tuning = playAndListen (1000);
    EXPECT_GE (tuning, 0.0) << "the probe did not measure";
    EXPECT_LT (tuning, 0.01) << "a rackspace is heard while the tuner listens\n" << log();

    // Asked off twice: off, it stays off, and the rackspace plays again.
    sendAtOnce ("/TunerView/SetValue f 0.0", 2);
    const auto hidden = receiveUntil ("/TunerView/SetValue f 0");
    ASSERT_TRUE (hidden.joinIntoString ("|").contains ("/TunerView/SetValue f 0")) << hidden.joinIntoString ("\n");
    for (auto& line : client.nextMessages (800, 1500))
        EXPECT_FALSE (line.contains ("/TunerView/SetValue")) << "the second request changed the mode again: " << line;
    double peak = -1.0;
    kvtest::waitUntil ([&] { peak = playAndListen (400); return peak > 0.4 && peak < 0.6; });
    EXPECT_TRUE (peak > 0.4 && peak < 0.6) << "the rackspace is not heard after tuner mode: peak " << peak;

    quit (*app);
    if (HasFailure())
        std::cerr << "log of the program:\n" << log() << "\n";
}

TEST_F (TunerOnJack, AnAudioRestartWhileTuningLeavesTheRackspacesOffTheAir)
{
    writeThroughShow();
    ASSERT_FALSE (HasFailure());

    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    send ("/TunerView/SetValue", { "f", "1" });
    const auto shown = receiveUntil ("/TunerView/SetValue f 1", 10000);
    ASSERT_TRUE (shown.joinIntoString ("|").contains ("/TunerView/SetValue f 1")) << shown.joinIntoString ("\n");
    double peak = playAndListen (1000);
    ASSERT_GE (peak, 0.0) << "the probe did not measure";
    ASSERT_LT (peak, 0.01) << "a rackspace is heard while the tuner listens\n" << log();

    // Panic twice within half a second restarts the audio system; the tuner still listens
    // and neither rackspace comes back on the air.
    const auto restarted = [&] { return log().contains ("Audio system restarted"); };
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        send ("/Panic", {});
        send ("/Panic", {});
        return kvtest::holdsWithin (restarted, 5000);
    })) << log();

    peak = playAndListen (2000);
    EXPECT_GE (peak, 0.0) << "the probe did not measure";
    EXPECT_LT (peak, 0.01) << "a rackspace is heard while the tuner listens after the restart\n" << log();
    for (auto& line : client.nextMessages (300, 600))
        EXPECT_FALSE (line.contains ("/TunerView/SetValue f 0")) << "tuner mode ended";

    quit (*app);
    if (HasFailure())
        std::cerr << "log of the program:\n" << log() << "\n";
}
