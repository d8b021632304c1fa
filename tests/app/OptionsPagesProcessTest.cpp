// The options window's OSC, Global MIDI Mappings and Tap Tempo pages in the running
// application on a private JACK server, driven with the keyboard and the mouse as a
// performer would: OSC switched on in its page answers "/GetCurrentBPM" once the window
// closes (not while it is open) and again after a restart; a global action learned from
// a controller over JACK MIDI switches rackspaces, also after a restart; a tap tempo
// algorithm chosen on its page measures taps sent over JACK MIDI, also after a restart;
// the outputs chosen on the recording page are recorded, also after a restart; with
// no folder chosen, a recording lands in the folder the recording page shows.

#include "../engine/GigFileBuilder.h"
#include "../osc/OSCTestPeer.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "OscDump.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct OptionsPagesProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    kvtest::OscDump client;
    int port = kvtest::OSCTestPeer().getPort();
    const juce::String title { "Options Show" };
    juce::File gig = folder.get().getChildFile (title + ".gig");

    OptionsPagesProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    juce::File optionsFile() const   { return home.getOptionsFolder().getChildFile ("Korvane.settings"); }
    juce::File logFile() const       { return home.getLogFolder().getChildFile ("Korvane.log"); }

    void writeOptions (bool oscEnabled, const juce::String& extra = {})
    {
        home.getOptionsFolder().createDirectory();
        optionsFile().replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                                       "<VALUE name=\"OSCEnabled\" val=\"" + juce::String (oscEnabled ? 1 : 0) + "\"/>"
                                       "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (port) + "\"/>"
                                       "<VALUE name=\"OSCRemoteClientIPAddress\" val=\"127.0.0.1\"/>"
                                       "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"" + juce::String (client.getPort()) + "\"/>"
                                       + extra + "</PROPERTIES>\n");
    }

    bool writeGig()
    {
        kvtest::GigFileBuilder builder;
        for (auto* name : { "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight" })
            builder.addRackspace (name);
        juce::String problem;
        return builder.save (gig, problem);
    }

    /** The rackspace the saved gig is on. */
    int activeRackspace() const
    {
        return kvtest::savedActiveRackspaceAndVariation (gig).upToFirstOccurrenceOf ("/", false, false).getIntValue();
    }

    std::unique_ptr<kvtest::KorvaneProcess> start()
    {
        auto app = std::make_unique<kvtest::KorvaneProcess> (juce::StringArray { gig.getFullPathName(), "-nosave" }, env);
        const auto problem = kvtest::waitForStartup (*app, logFile(), title);
        if (problem.isNotEmpty())
        {
            ADD_FAILURE() << problem;
            return nullptr;
        }
        client.next (1500);   // what the program sends as it starts
        return app;
    }

    void quit (kvtest::KorvaneProcess& app)
    {
        EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
        EXPECT_TRUE (app.waitForExit (30000));
    }

    int optionsWindows (const kvtest::KorvaneProcess& app) const
    {
        return kvtest::countWindows (app, "Options");
    }

    /** Ctrl+, in the main window until the options window is on the screen (General page). */
    bool openOptions (kvtest::KorvaneProcess& app)
    {
        return kvtest::waitUntil ([&]
        {
            if (optionsWindows (app) == 1)
                return true;
            kvtest::windowTool ({ "key", title, "ctrl+comma", juce::String (app.getPid()) });
            return kvtest::holdsWithin ([&] { return optionsWindows (app) == 1; }, 3000);
        }) && kvtest::windowTool ({ "wait", "Options", "5000", juce::String (app.getPid()) }).exitCode == 0;
    }

    /** A click at a point of the options window (its content: the button strip on top,
        the page from y 64). */
    void clickOptions (kvtest::KorvaneProcess& app, int x, int y)
    {
        kvtest::windowTool ({ "click", "Options", juce::String (x), juce::String (y), juce::String (app.getPid()) });
        juce::Thread::sleep (300);
    }

    /** The page button of an index in the strip (the first ten are in view unscrolled). */
    void showPage (kvtest::KorvaneProcess& app, int index)
    {
        clickOptions (app, 5 + 68 * index + 32, 29);
    }

    bool closeOptions (kvtest::KorvaneProcess& app)
    {
        return kvtest::waitUntil ([&]
        {
            if (optionsWindows (app) == 0)
                return true;
            kvtest::windowTool ({ "key", "Options", "Escape", juce::String (app.getPid()) });
            return kvtest::holdsWithin ([&] { return optionsWindows (app) == 0; }, 3000);
        });
    }

    void send (const juce::StringArray& addressAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << result.output;
    }

    /** The tempo as the program answers "/GetCurrentBPM" (empty: no answer). The answer
        is the last such line: notices the program sent before the question (its state
        sent again as the receiver reconnects) come first. */
    juce::String askTempo (int waitMs = 3000)
    {
        send ({ "/GetCurrentBPM" });
        juce::String answer;
        for (auto& line : client.nextMessages (waitMs))
            if (line.startsWith ("/CurrentBPM"))
                answer = line;
        return answer;
    }

    static ProcessLauncher::Result jackMidi (const juce::StringArray& args)
    {
        return kvtest::runTool ("kvjackmidi", args, 30000);
    }

    juce::String storedOption (const juce::String& key) const
    {
        if (auto xml = juce::parseXML (optionsFile()))
            for (auto* v : xml->getChildIterator())
                if (v->getStringAttribute ("name") == key)
                    return v->getStringAttribute ("val");
        return "<none>";
    }

    bool saveGig (kvtest::KorvaneProcess& app)   { return kvtest::saveGigWithKeys (gig, title, app); }
};
} // namespace

TEST_F (OptionsPagesProcess, OSCSwitchedOnInItsPageAnswersOnceTheWindowClosesAndAfterARestart)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (false);
    ASSERT_TRUE (writeGig());

    {
        auto app = start();
        ASSERT_NE (app, nullptr);
        EXPECT_TRUE (askTempo (1500).isEmpty()) << "OSC is off";

        // Ctrl+, opens Options; the OSC button shows its page, where a click turns the
        // "Enable OSC" switch on (the page's first line: the switch at 24, 46).
        ASSERT_TRUE (openOptions (*app));
        showPage (*app, 7);
        clickOptions (*app, 24 + 20, 64 + 46 + 11);
        kvtest::rootScreenshot ("options-process-osc-enabled");

        // Nothing is received while the window is open, and nothing is stored yet.
        EXPECT_TRUE (askTempo (1500).isEmpty()) << "the receiver is disconnected while Options is open";
        EXPECT_EQ (storedOption ("OSCEnabled"), "0");

        // Escape closes the window: the setting is stored and the server listens.
        ASSERT_TRUE (closeOptions (*app));
        EXPECT_EQ (askTempo(), "/CurrentBPM f 120.000000");
        EXPECT_TRUE (kvtest::waitUntil ([&] { return storedOption ("OSCEnabled") == "1"; }));
        quit (*app);
    }

    // Back after a restart.
    auto app = start();
    ASSERT_NE (app, nullptr);
    EXPECT_EQ (askTempo(), "/CurrentBPM f 120.000000");
    quit (*app);
}

TEST_F (OptionsPagesProcess, AGlobalActionLearnedFromAControllerSwitchesRackspacesAlsoAfterARestart)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (true);
    ASSERT_TRUE (writeGig());
    const juce::StringArray controller { "--to", "KorvaneMIDI:in_1", "b0147f" };   // not momentary: each value acts

    {
        auto app = start();
        ASSERT_NE (app, nullptr);

        // The Global MIDI page; a click on its last row ("Next Rackspace/Song") selects
        // it, "Learn MIDI for selected item" starts the learn, the controller moves.
        // Closing ends the learn and stores the assignment. The learn shows no sign the
        // test can wait for: on a busy machine the controller may come before the clicks
        // were taken, and then nothing is learned (or acted on), so it is done again.
        bool stored = false;
        for (int attempt = 0; attempt < 4 && ! stored; ++attempt)
        {
            ASSERT_TRUE (openOptions (*app));
            showPage (*app, 3);
            const int listTop = 64 + 44 + 32;
            clickOptions (*app, 120, listTop + 9 * 22 + 11);
            clickOptions (*app, 16 + 110, 64 + 44 + 12);
            const auto learned = jackMidi (controller);
            ASSERT_EQ (learned.exitCode, 0) << learned.output;
            kvtest::rootScreenshot ("options-process-global-midi-learned");
            ASSERT_TRUE (closeOptions (*app));
            stored = kvtest::waitUntil ([&] { return storedOption ("rackspaceNext").containsIgnoreCase ("Controller 20"); });
        }
        EXPECT_TRUE (stored) << storedOption ("rackspaceNext");

        // The learned event acts while it is learned (the learn target hears each event
        // it learns), so each attempt may have moved the gig on already: the controller
        // now switches to the rackspace after the one the gig is on.
        ASSERT_TRUE (saveGig (*app));
        const auto learnedOn = activeRackspace();
        ASSERT_EQ (jackMidi (controller).exitCode, 0);
        ASSERT_TRUE (saveGig (*app));
        EXPECT_EQ (activeRackspace(), learnedOn + 1) << kvtest::savedActiveRackspaceAndVariation (gig);
        quit (*app);
    }

    // After a restart the assignment is back: the next rackspace again.
    const auto reopenedOn = activeRackspace();
    auto app = start();
    ASSERT_NE (app, nullptr);
    ASSERT_EQ (jackMidi (controller).exitCode, 0);
    ASSERT_TRUE (saveGig (*app));
    EXPECT_EQ (activeRackspace(), reopenedOn + 1) << kvtest::savedActiveRackspaceAndVariation (gig);
    quit (*app);
}

TEST_F (OptionsPagesProcess, TheTapTempoAlgorithmChosenOnItsPageMeasuresTapsFromAControllerAlsoAfterARestart)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (true);
    ASSERT_TRUE (writeGig());

    auto app = start();
    ASSERT_NE (app, nullptr);
    ASSERT_TRUE (openOptions (*app));

    // "Tap Tempo" (the fourth row of the Global MIDI page) learns controller 21.
    showPage (*app, 3);
    clickOptions (*app, 120, 64 + 44 + 32 + 3 * 22 + 11);
    clickOptions (*app, 16 + 110, 64 + 44 + 12);
    ASSERT_EQ (jackMidi ({ "--to", "KorvaneMIDI:in_1", "b0157f" }).exitCode, 0);

    // The strip's scroll bar brings the last buttons into view; "Tap Tempo" shows its
    // page (leaving the Global MIDI page ends the learn), where "Instant" is the second line.
    clickOptions (*app, 670, 61);
    clickOptions (*app, 5 + 68 * 11 - (68 * 12 - 680) + 32, 29);
    clickOptions (*app, 24 + 20, 64 + 88 + 34 + 11);
    kvtest::rootScreenshot ("options-process-tap-tempo");
    ASSERT_TRUE (closeOptions (*app));
    EXPECT_TRUE (kvtest::waitUntil ([&] { return storedOption ("tapTempoAlgorithm") == "1"; }))
        << storedOption ("tapTempoAlgorithm");
    EXPECT_TRUE (storedOption ("tapTempoMidi").containsIgnoreCase ("Controller 21")) << storedOption ("tapTempoMidi");

    // Taps 400 ms apart: "Instant" takes the last interval, 150 bpm. The sender puts
    // each tap at its own frame of the server's time and the program stamps it with that
    // frame, so the interval holds however loaded the machine is; the tolerance is the
    // server's clock against the system's (8 bpm is 20 ms).
    constexpr double tapTolerance = 8.0;
    const auto tapped = jackMidi ({ "--to", "KorvaneMIDI:in_1", "--gap", "400", "b0157f", "b0157f", "b0157f", "b0157f" });
    ASSERT_EQ (tapped.exitCode, 0) << tapped.output;
    const auto tempo = askTempo();
    ASSERT_TRUE (tempo.startsWith ("/CurrentBPM f ")) << tempo;
    EXPECT_NEAR (tempo.fromLastOccurrenceOf (" ", false, false).getDoubleValue(), 150.0, tapTolerance) << tempo;
    quit (*app);

    // After a restart "Instant" is still the detector, and taps over MIDI still set the
    // tempo. (Slow taps from one sender and fast ones from the next do not tell the
    // detectors apart: whether the interval between the two senders is taken or starts
    // a new series depends on how long the second one takes to connect.) Each tap is
    // announced as it is taken, so the tempo is asked until it comes.
    app = start();
    ASSERT_NE (app, nullptr);
    EXPECT_EQ (storedOption ("tapTempoAlgorithm"), "1");
    ASSERT_EQ (jackMidi ({ "--to", "KorvaneMIDI:in_1", "--gap", "400", "b0157f", "b0157f", "b0157f", "b0157f" }).exitCode, 0);
    juce::String restarted;
    EXPECT_TRUE (kvtest::waitUntil ([&]
    {
        restarted = askTempo();
        return restarted.startsWith ("/CurrentBPM f ")
            && std::abs (restarted.fromLastOccurrenceOf (" ", false, false).getDoubleValue() - 150.0) <= tapTolerance;
    })) << restarted;
    quit (*app);
}

TEST_F (OptionsPagesProcess, OutputsSelectedOnTheRecordingPageAreRecordedAlsoAfterARestart)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    const auto recordings = folder.get().getChildFile ("Recordings");
    ASSERT_TRUE (recordings.createDirectory());
    writeOptions (false, "<VALUE name=\"recordChannels\" val=\"0\"/>"
                         "<VALUE name=\"recordFolder\" val=\"" + recordings.getFullPathName() + "\"/>");
    ASSERT_TRUE (writeGig());

    auto app = start();
    ASSERT_NE (app, nullptr);

    // The Recording page: "Select all" of the outputs (its button at the page's right).
    ASSERT_TRUE (openOptions (*app));
    showPage (*app, 5);
    clickOptions (*app, 680 - 24 - 40, 64 + 134 + 12);
    kvtest::rootScreenshot ("options-process-recording-outputs");
    ASSERT_TRUE (closeOptions (*app));
    EXPECT_EQ (storedOption ("recordChannelsOut"), "11");

    // The record button (the bottom strip's left end) starts a recording ("Start Now"
    // in the dialog before it), pressed again two seconds later it stops.
    auto pid = juce::String (app->getPid());
    auto pressRecordUntil = [&] (const juce::String& line)
    {
        return kvtest::waitUntil ([&]
        {
            if (kvtest::logOfProcess (logFile(), *app).contains (line))
                return true;
            const auto geometry = kvtest::windowGeometry (title, *app);
            kvtest::windowTool ({ "click", title, "14", juce::String (geometry.getHeight() - 24 + 13), pid });
            return kvtest::holdsWithin ([&] { return kvtest::logOfProcess (logFile(), *app).contains (line); }, 5000);
        });
    };
    ASSERT_TRUE (pressRecordUntil ("Recording started in ")) << kvtest::logOfProcess (logFile(), *app);
    // Two seconds of both outputs written (16-bit samples at 48 kHz): the server of a busy
    // machine runs fewer cycles than the clock's, so the time alone would record less.
    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        juce::Array<juce::File> written;
        recordings.findChildFiles (written, juce::File::findFiles, true, "O_*.wav");
        juce::int64 bytes = 0;
        for (auto& file : written)
            bytes += file.getSize();
        return bytes > 2 * 48000 * 2 * 2 + 4096;
    })) << "the recording did not grow to two seconds";
    ASSERT_TRUE (pressRecordUntil ("Recording stopped"));
    quit (*app);

    juce::Array<juce::File> outputs, inputs;
    recordings.findChildFiles (outputs, juce::File::findFiles, true, "O_*.wav");
    recordings.findChildFiles (inputs, juce::File::findFiles, true, "I_*.wav");
    EXPECT_TRUE (inputs.isEmpty()) << "no input was selected";
    ASSERT_FALSE (outputs.isEmpty()) << "the outputs are recorded";

    // Both outputs, two seconds each.
    juce::WavAudioFormat wav;
    unsigned int channels = 0;
    for (auto& file : outputs)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        channels += reader->numChannels;
        EXPECT_EQ (reader->bitsPerSample, 16u);
        EXPECT_GT ((double) reader->lengthInSamples / reader->sampleRate, 1.5);
    }
    EXPECT_EQ (channels, 2u);

    // After a restart the choice is back: a recording made without opening the page
    // holds both outputs again.
    const auto before = outputs.size();
    app = start();
    ASSERT_NE (app, nullptr);
    pid = juce::String (app->getPid());
    EXPECT_EQ (storedOption ("recordChannelsOut"), "11");
    ASSERT_TRUE (pressRecordUntil ("Recording started in ")) << kvtest::logOfProcess (logFile(), *app);
    juce::Thread::sleep (500);
    ASSERT_TRUE (pressRecordUntil ("Recording stopped"));
    quit (*app);

    juce::Array<juce::File> all;
    recordings.findChildFiles (all, juce::File::findFiles, true, "O_*.wav");
    unsigned int again = 0;
    for (auto& file : all)
    {
        if (outputs.contains (file))
            continue;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (new juce::FileInputStream (file), true));
        ASSERT_NE (reader, nullptr) << file.getFullPathName();
        again += reader->numChannels;
    }
    EXPECT_GT (all.size(), before);
    EXPECT_EQ (again, 2u);
}

TEST_F (OptionsPagesProcess, WithNoFolderChosenARecordingLandsInTheFolderTheRecordingPageShows)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeOptions (false, "<VALUE name=\"recordChannels\" val=\"0\"/><VALUE name=\"recordChannelsOut\" val=\"11\"/>");
    ASSERT_TRUE (writeGig());

    // What the page shows (and "Show" opens) on a fresh home: "Recordings" in the
    // documents folder.
    const auto shown = home.getDocumentsFolder().getChildFile ("Korvane").getChildFile ("Recordings");

    auto app = start();
    ASSERT_NE (app, nullptr);
    ASSERT_TRUE (openOptions (*app));
    showPage (*app, 5);
    kvtest::rootScreenshot ("options-process-recording-default-folder");
    ASSERT_TRUE (closeOptions (*app));
    EXPECT_EQ (storedOption ("recordFolder"), "<none>") << "nothing was chosen";

    const auto pid = juce::String (app->getPid());
    auto pressRecordUntil = [&] (const juce::String& line)
    {
        return kvtest::waitUntil ([&]
        {
            if (kvtest::logOfProcess (logFile(), *app).contains (line))
                return true;
            const auto geometry = kvtest::windowGeometry (title, *app);
            kvtest::windowTool ({ "click", title, "14", juce::String (geometry.getHeight() - 24 + 13), pid });
            return kvtest::holdsWithin ([&] { return kvtest::logOfProcess (logFile(), *app).contains (line); }, 5000);
        });
    };
    ASSERT_TRUE (pressRecordUntil ("Recording started in ")) << kvtest::logOfProcess (logFile(), *app);
    const auto log = kvtest::logOfProcess (logFile(), *app);
    const auto folderLine = log.fromLastOccurrenceOf ("Recording started in ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    EXPECT_TRUE (juce::File (folderLine).isAChildOf (shown.getChildFile (title))) << folderLine;

    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        juce::Array<juce::File> written;
        shown.findChildFiles (written, juce::File::findFiles, true, "O_*.wav");
        return ! written.isEmpty() && written.getFirst().getSize() > 8192;
    })) << "nothing recorded under " << shown.getFullPathName() << "\n" << log;
    ASSERT_TRUE (pressRecordUntil ("Recording stopped"));
    quit (*app);

    // Nothing went anywhere else in the home.
    juce::Array<juce::File> everywhere;
    home.getHome().findChildFiles (everywhere, juce::File::findFiles, true, "O_*.wav");
    for (auto& file : everywhere)
        EXPECT_TRUE (file.isAChildOf (shown)) << file.getFullPathName();
    EXPECT_FALSE (everywhere.isEmpty());
}
