// The application as its own process on a private JACK server with the dummy backend,
// playing a gig of twelve rackspaces of Debian's 3BandEQ and MVerb with predictive
// loading on and at most three rackspaces loaded. A probe plays a sine into the
// program's inputs and listens to its outputs block by block while switches over OSC
// (on the program's OSC thread) land on neighbours that are already loaded and on far
// rackspaces that are not. Every switch must end on the target's own sound: an
// equaliser rackspace at its own output level, a reverb rackspace sounding, and the
// target's plug-in answering for its block ("/fx/GetParam" with the value that
// rackspace stored), never its silent placeholder.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace
{
constexpr int numRackspaces = 12;

bool isEqualiser (int rackspace)   { return rackspace % 2 == 0; }

/** The equalisers' master gains, 3 dB apart, so that each one's output level names it. */
float masterDecibels (int rackspace)   { return -18.0f + 3.0f * (float) (rackspace / 2); }

/** The parameter whose stored value tells the rackspaces apart: the equaliser's master
    gain (-24..24 dB), the reverb's first one. */
int identityParameter (int rackspace)   { return isEqualiser (rackspace) ? 3 : 0; }

float storedValue (int rackspace)
{
    return isEqualiser (rackspace) ? (masterDecibels (rackspace) + 24.0f) / 48.0f
                                   : 0.05f + 0.07f * (float) rackspace;
}

/** The probe's sine (0.5) through the equaliser at its master gain. */
float expectedPeak (int rackspace)   { return 0.5f * std::pow (10.0f, masterDecibels (rackspace) / 20.0f); }

constexpr float silence = 0.005f;

/** True when a block's peak is the target's sound: an equaliser's level within a
    fifth (neighbouring levels are 41 % apart), or any sound from a reverb. */
bool soundsLike (int rackspace, float peak)
{
    if (isEqualiser (rackspace))
        return std::abs (peak - expectedPeak (rackspace)) < 0.2f * expectedPeak (rackspace);

    return peak > 0.02f;
}

struct PredictiveLoadingProcess : public kvtest::KorvaneShowOnJack
{
    PredictiveLoadingProcess()
        : KorvaneShowOnJack ("Predictive Show",
                             "<VALUE name=\"dynamicLoading\" val=\"1\"/>"
                             "<VALUE name=\"dynamicMaxRackspaces\" val=\"3\"/>")
    {}

    /** Twelve rackspaces, each with one plug-in (handle "fx", OSC on) wired between
        the audio blocks, its identifying parameter at a value of its own. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;

        for (int i = 0; i < numRackspaces; ++i)
        {
            auto* rack = builder.addRackspace ("Song " + juce::String (i + 1));
            const auto* file = isEqualiser (i) ? "/usr/lib/vst/3BandEQ-vst.so" : "/usr/lib/vst/MVerb-vst.so";
            const auto id = (juce::uint32) rack->addPlugin (kvtest::vstDescription (file));
            ASSERT_GT (id, 0u) << file;
            ASSERT_TRUE (rack->blockNames().setNodeHandleName (id, "fx"));
            rack->blockNames().setNodeOSCEnabled (id, "fx", true);
            rack->getProcessorForNode (id)->getParameters()[identityParameter (i)]->setValueNotifyingHost (storedValue (i));

            for (int c = 0; c < 2; ++c)
            {
                rack->addConnection (rack->getState().getAudioInputNodeId(), c, id, c);
                rack->addConnection (id, c, rack->getState().getAudioOutputNodeId(), c);
            }
        }

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void switchTo (int rackspace)
    {
        const juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), "/Korvane/SwitchToRackSpace",
                                       "i", juce::String (rackspace) };
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    }

    /** True when the current rackspace's block comes to answer with the rackspace's value
        (up to the one limit). Asked again every second: a placeholder has no parameter
        to answer with, and a question it got is not answered once the block is loaded. */
    bool answers (int rackspace)
    {
        return kvtest::waitUntil ([&]
        {
            const auto value = askForParameter ("fx", identityParameter (rackspace), 1000);
            return value.has_value() && std::abs (*value - storedValue (rackspace)) < 0.01f;
        });
    }

    /** The peak of every block the probe heard from the program's outputs while the
        action ran (started once the probe listens); empty when it could not measure.
        The JACK server of the tests runs without real-time priority, so a busy machine
        can make it miss cycles: the blocks around an xrun it reported (the report comes
        late, from another thread) are left out, as their silence is the server's, and
        counted in setAside. */
    std::vector<float> listenAround (int milliseconds, const std::function<void()>& action, int& setAside)
    {
        const auto file = folder.get().getChildFile ("blocks.txt");
        const auto listening = folder.get().getChildFile ("blocks.txt.listening");
        file.deleteFile();
        listening.deleteFile();
        ProcessLauncher::Result result;

        std::thread probe ([&]
        {
            result = kvtest::runTool ("kvjackprobe", { "Korvane", juce::String (milliseconds), "10000",
                                                       file.getFullPathName() }, milliseconds + 20000);
        });

        // The probe joins, connects and then listens: the action comes once it does.
        EXPECT_TRUE (kvtest::waitUntil ([&] { return listening.existsAsFile(); })) << "the probe did not start listening";
        action();
        probe.join();

        EXPECT_EQ (result.exitCode, 0) << result.output;
        std::vector<float> heard;
        std::vector<bool> afterXrun;

        for (auto& line : juce::StringArray::fromLines (file.loadFileAsString()))
        {
            if (line.isNotEmpty())
            {
                heard.push_back (line.getFloatValue());
                afterXrun.push_back (line.endsWith (" xrun"));
            }
        }

        // From 50 ms before the block that heard of the xrun to 10 ms after it.
        const auto n = (int) heard.size();
        const int before = juce::jmax (2, n * 50 / juce::jmax (1, milliseconds));
        const int after = juce::jmax (2, n * 10 / juce::jmax (1, milliseconds));
        std::vector<bool> leftOut ((size_t) n, false);

        for (int i = 0; i < n; ++i)
            if (afterXrun[(size_t) i])
                for (int k = juce::jmax (0, i - before); k <= juce::jmin (n - 1, i + after); ++k)
                    leftOut[(size_t) k] = true;

        std::vector<float> peaks;
        setAside = 0;

        for (int i = 0; i < n; ++i)
        {
            if (leftOut[(size_t) i])
                ++setAside;
            else
                peaks.push_back (heard[(size_t) i]);
        }

        return peaks;
    }
};

/** True when the silent blocks, if any, follow one another: one gap, no silence once
    the sound came back. */
bool silenceIsOneGap (const std::vector<float>& peaks)
{
    int first = -1, last = -1, count = 0;

    for (int i = 0; i < (int) peaks.size(); ++i)
    {
        if (peaks[(size_t) i] < silence)
        {
            first = first < 0 ? i : first;
            last = i;
            ++count;
        }
    }

    return count == 0 || last - first + 1 == count;
}
/** The silent stretches as "first-last" block numbers, for a failure's message. */
std::string silentRuns (const std::vector<float>& peaks)
{
    std::string runs;

    for (size_t i = 0; i < peaks.size(); ++i)
    {
        if (peaks[i] >= silence)
            continue;

        auto end = i;
        while (end + 1 < peaks.size() && peaks[end + 1] < silence)
            ++end;

        runs += std::to_string (i) + "-" + std::to_string (end) + " ";
        i = end;
    }

    return runs;
}
} // namespace

TEST_F (PredictiveLoadingProcess, EverySwitchEndsOnTheTargetsOwnSoundAndAneighbourSwitchHasNoGap)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    ASSERT_TRUE (answers (0)) << "the gig opens on its first rackspace";

    // A neighbour is loaded before the switch; a far rackspace plays its silent
    // placeholders until the message thread has loaded it, right after the switch.
    struct Step { int target; bool neighbour; };

    // Predictive loading settles a second after a switch and then one step at a time;
    // the program logs the step that finds nothing left to do.
    const juce::String settled ("Predictive loading settled");
    int settledBefore = -1;

    for (auto step : { Step { 1, true }, Step { 2, true }, Step { 9, false }, Step { 8, true },
                       Step { 3, false }, Step { 11, false }, Step { 0, false } })
    {
        if (settledBefore >= 0)
        {
            ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::occurrences (kvtest::logOfProcess (logFile(), *app), settled) > settledBefore; })) << "predictive loading did not settle after the switch";
        }

        // Two and a half seconds around each switch: a far target's gap is a few blocks
        // (its load takes tens of milliseconds), so the recording ends with seconds of
        // the target's own sound either way.
        int setAside = 0;
        const auto peaks = listenAround (2500, [&]
        {
            settledBefore = kvtest::occurrences (kvtest::logOfProcess (logFile(), *app), settled);
            switchTo (step.target);
        }, setAside);
        const auto where = "rackspace " + juce::String (step.target).toStdString()
                         + " (" + std::to_string (setAside) + " blocks left out around the server's xruns)";
        RecordProperty ("blocksLeftOutForXrunsSwitchingTo" + juce::String (step.target).toStdString(), setAside);
        ASSERT_GT (peaks.size(), 100u) << where;

        // The end of the recording is the target's own sound, every block of it: its last
        // half second (the server's blocks of 256 frames at 48 kHz).
        const auto blocksPerHalfSecond = juce::jmin ((size_t) (48000 / 256 / 2), peaks.size() / 2);
        for (auto i = peaks.size() - blocksPerHalfSecond; i < peaks.size(); ++i)
            ASSERT_TRUE (soundsLike (step.target, peaks[i])) << where << ": block " << i << " peaks at " << peaks[i];

        const auto silentBlocks = std::count_if (peaks.begin(), peaks.end(), [] (float p) { return p < silence; });
        RecordProperty ("silentBlocksSwitchingTo" + juce::String (step.target).toStdString(), (int) silentBlocks);

        if (step.neighbour)
            EXPECT_EQ (silentBlocks, 0) << where << ": a loaded neighbour takes over without a gap; silent blocks of "
                                        << peaks.size() << ": " << silentRuns (peaks);
        else
            EXPECT_TRUE (silenceIsOneGap (peaks)) << where << ": silence after the target was loaded; silent blocks of "
                                                  << peaks.size() << ": " << silentRuns (peaks);

        EXPECT_TRUE (answers (step.target)) << where;
    }

    EXPECT_FALSE (log().contains ("crash")) << log();
    quit (*app);
}
