// The application as its own process on a private JACK server (dummy backend, four
// playback ports) playing a gig with the Audio File Player: a looping lane on outputs 1
// and 2, and the player's MIDI click playing Debian's Kars drum on outputs 3 and 4. The
// performer starts the player and the recorder over OSC (liblo's oscsend); the
// recordings are read back from the record folder. Recording into a folder that cannot
// be made is reported, and quitting while recording leaves complete files.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"

#include "KorvaneShowOnJack.h"
#include "RecordedFrames.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::String recordSettings (const juce::File& folder)
{
    // Outputs 1 and 2 as one stereo file, 3 and 4 each on its own; both inputs alone.
    return "<VALUE name=\"recordFolder\" val=\"" + folder.getFullPathName() + "\"/>"
           "<VALUE name=\"recordChannelsOut\" val=\"1111\"/>"
           "<VALUE name=\"recordStereoOut\" val=\"0001\"/>"
           "<VALUE name=\"recordChannels\" val=\"11\"/>"
           "<VALUE name=\"recordStereo\" val=\"0\"/>"
           "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>";
}

int xdotool (const juce::StringArray& args)
{
    juce::StringArray all { "xdotool" };
    all.addArray (args);
    return ProcessLauncher::run (all, 10000).exitCode;
}

/** The pointer comes to rest there before the next press, as a hand's does (the pause
    paces the hand; the X server hands the program its moves and clicks in order). */
void moveTo (juce::Point<int> p)
{
    xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
    juce::Thread::sleep (150);
}

/** Where the player and Kars lie on the wiring view's canvas (pixels at zoom 1). */
const juce::Point<int> playerAt { 260, 200 }, karsAt { 260, 380 };

kvtest::TempFolder& recordRoot()
{
    static kvtest::TempFolder folder;
    return folder;
}

struct AudioFilePlayerProcess : public kvtest::KorvaneShowOnJack
{
    AudioFilePlayerProcess() : KorvaneShowOnJack ("Loop Show", recordSettings (recordRoot().get()), 4)
    {
        // MVerb in the insert menu: a block inserted at a click shows where the canvas lies.
        kvtest::writeKnownPlugins (home.getOptionsFolder().getChildFile ("Korvane.settings"), { "/usr/lib/vst/MVerb-vst.so" });
    }

    /** One rackspace: the player (handle "player") with a 2 s stereo loop in lane 1 and
        click generation on, its audio to outputs 1 and 2 and its MIDI into Kars, whose
        output goes to outputs 3 and 4. */
    void writeShow()
    {
        const auto loop = folder.get().getChildFile ("loop.wav");
        juce::WavAudioFormat wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (loop.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> sound (2, 96000);

            for (int i = 0; i < sound.getNumSamples(); ++i)
            {
                sound.setSample (0, i, 0.5f * std::sin ((float) i * 0.0577f));
                sound.setSample (1, i, 0.25f * std::sin ((float) i * 0.0577f));
            }

            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
        }

        // Built on a device of four outputs as the JACK server has: the rackspace's
        // output block gets four channels, so Kars can be wired to 3 and 4.
        kvtest::GigFileBuilder builder (4);
        auto* rack = builder.addRackspace ("Loops");
        const auto player = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Audio File Player"));
        const auto kars = (juce::uint32) rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/Kars-vst.so"));
        ASSERT_GT (player, 0u);
        ASSERT_GT (kars, 0u);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (player, "player"));
        rack->blockNames().setNodeOSCEnabled (player, "player", true);

        auto* p = dynamic_cast<AudioFilePlayerAudioProcessor*> (rack->getProcessorForNode (player));
        ASSERT_NE (p, nullptr);
        ASSERT_TRUE (p->loadLaneFile (0, loop.getFullPathName(), loop));
        p->setParameter (AudioFilePlayerAudioProcessor::clickParameter, 1.0f);

        ASSERT_TRUE (rack->addConnection (player, 0, rack->getState().getAudioOutputNodeId(), 0));
        ASSERT_TRUE (rack->addConnection (player, 1, rack->getState().getAudioOutputNodeId(), 1));
        ASSERT_TRUE (rack->addConnection (player, RackSpace::midiChannelIndex, kars, RackSpace::midiChannelIndex));
        ASSERT_TRUE (rack->addConnection (kars, 0, rack->getState().getAudioOutputNodeId(), 2));
        ASSERT_TRUE (rack->addConnection (kars, 0, rack->getState().getAudioOutputNodeId(), 3));

        for (auto [id, at] : { std::pair { player, playerAt }, std::pair { kars, karsAt } })
        {
            if (auto* node = rack->getGraph()->getNodeForId (RackSpace::NodeID (id)))
            {
                node->properties.set ("x", at.x / 4096.0);
                node->properties.set ("y", at.y / 4096.0);
            }
        }

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    std::unique_ptr<kvtest::KorvaneProcess> startShow()
    {
        writeShow();
        return HasFailure() ? nullptr : start ({ "-nosave" });
    }

    /** oscsend's form: the type tags as one word ("if"), then the values. */
    void send (const juce::String& address, const juce::StringArray& typesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), address };
        args.addArray (typesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }


    /** Opens the player's editor with a double-click in the wiring view and presses
        its play button, as a performer would; the editor stays open. */
    void openEditorAndPlay (const kvtest::KorvaneProcess& app)
    {
        const auto pid = juce::String (app.getPid());
        const auto window = kvtest::windowGeometry (title, app);
        ASSERT_FALSE (window.isEmpty());

        // The wiring view; MVerb inserted from the right-click menu (its maker is the
        // last entry) and saved: it is centred at the click, so the canvas lies there
        // minus its place.
        ASSERT_EQ (kvtest::windowTool ({ "key", title, "ctrl+t", pid }).exitCode, 0);
        kvtest::waitUntil ([&] { return kvtest::logOfProcess (logFile(), app).contains ("View: wiring"); });
        const juce::Point<int> insertAt (window.getX() + window.getWidth() * 60 / 100, window.getY() + window.getHeight() * 35 / 100);
        moveTo (insertAt);
        xdotool ({ "click", "3" });

        // A menu's window is named "menu"; Right opens the maker's sub-menu.
        auto menus = [&] { return kvtest::countWindows (app, "menu"); };
        kvtest::waitUntil ([&] { return menus() > 0; });
        for (auto k : { "Up", "Right", "Return" })
        {
            const int open = menus();
            xdotool ({ "key", k });
            if (juce::String (k) == "Right")
                kvtest::waitUntil ([&] { return menus() > open; });
        }

        kvtest::waitUntil ([&] { return save (app) && gig.loadFileAsString().containsIgnoreCase ("MVerb"); });
        ASSERT_TRUE (save (app));
        juce::Point<double> mverb { -1.0, -1.0 };

        if (auto xml = juce::parseXML (gig))
            if (auto* rack = xml->getChildByName ("RACKSPACE"))
                for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
                    if (p->toString().containsIgnoreCase ("MVerb"))
                        mverb = { p->getDoubleAttribute ("prop_dbl_x"), p->getDoubleAttribute ("prop_dbl_y") };

        ASSERT_GE (mverb.x, 0.0) << "MVerb was not inserted";
        const auto origin = insertAt - juce::Point<int> (juce::roundToInt (mverb.x * 4096), juce::roundToInt (mverb.y * 4096));

        moveTo (origin + playerAt);
        xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
        ASSERT_EQ (kvtest::windowTool ({ "wait", editorTitle, juce::String (kvtest::failureLimitMs), pid }).exitCode, 0) << "no editor window after the double-click";
        kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", editorTitle, pid }).output.trim().getIntValue() > 0; });

        // The editor lies below the window's 48-pixel strip; with click generation on
        // it is 800 wide and its play button sits right of the position box.
        const auto editor = kvtest::windowGeometry (editorTitle, app);
        EXPECT_GE (editor.getWidth(), 800);
        EXPECT_GE (editor.getHeight(), 600);
        moveTo ({ editor.getX() + 400 - 128 + 258 + 21, editor.getBottom() - 600 + 19 });
        xdotool ({ "click", "1" });
        // Playing, the block reports its position over OSC without a pause: the
        // recordings show that it plays.
        kvtest::waitUntil ([&] { return parameter ("player", AudioFilePlayerAudioProcessor::playStopParameter) == 1.0f; });
    }

    const juce::String editorTitle { "* : Audio File Player" };

    void record (bool on)   { send ("/RecordInputs", { "i", on ? "1" : "0" }); }

    /** Starts the recorder, waits (up to the one limit) until the program says it
        records, and lets it record for that long: the recording's length, which the test
        chooses, not a wait on the program. (The frames written are not waited for here: the
        recorder keeps about five seconds of audio in memory before it writes any, and
        two recordings that long would not both fit in one minute on a busy machine.) */
    void recordFor (double seconds)
    {
        record (true);
        ASSERT_TRUE (waitForRecordStatus (true)) << "the recorder did not start\n" << log();
        kvtest::pump (juce::roundToInt (seconds * 1000.0));
    }

    /** Starts the recorder and waits (up to the one limit) until the stereo output file
        of the newest recording holds that many seconds: a recording as long as the test
        needs however late a busy machine runs the server's cycles, measured in the frames
        the program wrote (the recorder keeps about five seconds in memory before it
        writes any, so the recording is at least that long). */
    void recordUntilWritten (double seconds)
    {
        record (true);
        ASSERT_TRUE (waitForRecordStatus (true)) << "the recorder did not start\n" << log();
        const auto frames = (juce::int64) (seconds * 48000.0);
        juce::int64 written = 0;
        EXPECT_TRUE (kvtest::waitUntil ([&]
        {
            const auto folders = recordings();
            if (! folders.isEmpty())
                for (auto& f : folders.getLast().findChildFiles (juce::File::findFiles, false, "O_*"))
                    if (f.getFileName().contains ("-"))
                        written = kvtest::recordedFramesSoFar (f);
            return written >= frames;
        })) << "the recording holds " << written << " frames";
    }

    /** Stops the recorder and waits (up to the one limit) until the program says it
        records no more and has closed the newest recording's files. */
    void stopRecording()
    {
        record (false);
        ASSERT_TRUE (waitForRecordStatus (false)) << "the recorder did not stop\n" << log();
        EXPECT_TRUE (kvtest::waitUntil ([&]
        {
            const auto folders = recordings();
            if (folders.isEmpty())
                return false;
            for (auto& f : folders.getLast().findChildFiles (juce::File::findFiles, false))
                if (! kvtest::recordingClosed (f))
                    return false;
            return true;
        })) << "the recording's files were not closed";
    }

    /** The recording folders of the show, oldest first. */
    juce::Array<juce::File> recordings() const
    {
        auto found = recordRoot().get().getChildFile (title).findChildFiles (juce::File::findDirectories, false);
        std::sort (found.begin(), found.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName().length() < b.getFileName().length()
                                                                                                   || (a.getFileName().length() == b.getFileName().length() && a.getFileName() < b.getFileName()); });
        return found;
    }

    static juce::StringArray namesIn (const juce::File& folder)
    {
        juce::StringArray names;
        for (auto& f : folder.findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());
        names.sort (false);
        return names;
    }

    struct Sound { juce::int64 frames = 0; int channels = 0; float peak = 0.0f; };

    static Sound read (const juce::File& file)
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

        if (reader == nullptr)
            return {};

        Sound s { reader->lengthInSamples, (int) reader->numChannels, 0.0f };
        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) juce::jmin ((juce::int64) 48000 * 30, reader->lengthInSamples));
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
        s.peak = buffer.getMagnitude (0, buffer.getNumSamples());
        return s;
    }

    /** Waits until every "O_" file of a folder holds audio (the recorder writes from its own thread). */
    static void waitForFiles (const juce::File& folder)
    {
        kvtest::pumpUntil ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles, "O_*") >= 3; }, 10000);
    }
};
} // namespace

TEST_F (AudioFilePlayerProcess, OpenedFromTheWiringViewItPlaysItsLanesAndKarsToTheOutputsAndTwoRecordingsInOneMinuteAreBothKept)
{
    recordRoot().get().deleteRecursively();
    recordRoot().get().createDirectory();
    auto app = startShow();
    ASSERT_NE (app, nullptr);

    openEditorAndPlay (*app);
    ASSERT_FALSE (HasFailure());
    if (kvtest::screenshotsWanted())
    {
        juce::Thread::sleep (1000);   // the lanes drawn as they play: a picture of them taken a second into it
        kvtest::rootScreenshot ("audiofileplayer-process-editor-playing");
    }

    // Both recordings within one minute of the clock: late in a minute, the next one is waited for.
    if (juce::Time::getCurrentTime().getSeconds() > 48)
        kvtest::waitUntil ([] { return juce::Time::getCurrentTime().getSeconds() <= 48; });

    recordFor (2.5);
    stopRecording();

    // A second recording at once: a folder of its own, the first one untouched.
    auto folders = recordings();
    ASSERT_EQ (folders.size(), 1) << log();
    const auto first = folders[0];
    waitForFiles (first);
    const auto names = namesIn (first);
    ASSERT_EQ (names.size(), 5) << names.joinIntoString (", ");
    std::map<juce::String, juce::int64> sizes;
    for (auto& name : names)
        sizes[name] = first.getChildFile (name).getSize();

    recordFor (1.5);
    stopRecording();
    folders = recordings();
    ASSERT_EQ (folders.size(), 2) << log();
    EXPECT_TRUE (folders[1].getFileName().startsWith (first.getFileName())) << folders[1].getFullPathName();
    waitForFiles (folders[1]);
    EXPECT_EQ (namesIn (folders[1]), names);

    for (auto& name : names)
        EXPECT_EQ (first.getChildFile (name).getSize(), sizes[name]) << name;

    // Names per the options: outputs 1 and 2 in one file with "-", 3 and 4 alone; the
    // loop is heard on the pair, left louder than right, and the drum on 3 and 4.
    juce::StringArray outputs;
    for (auto& name : names)
        if (name.startsWith ("O_"))
            outputs.add (name);

    ASSERT_EQ (outputs.size(), 3) << names.joinIntoString (", ");
    const auto pair = outputs[0];
    EXPECT_TRUE (pair.contains ("-")) << pair;
    EXPECT_FALSE (outputs[1].contains ("-")) << outputs[1];
    EXPECT_FALSE (outputs[2].contains ("-")) << outputs[2];

    for (const auto& folder : { first, folders[1] })
    {
        const auto loop = read (folder.getChildFile (pair));
        EXPECT_EQ (loop.channels, 2);
        EXPECT_GT (loop.frames, 48000 / 2);
        EXPECT_GT (loop.peak, 0.2f) << folder.getFullPathName();

        for (int i = 1; i <= 2; ++i)
        {
            const auto drum = read (folder.getChildFile (outputs[i]));
            EXPECT_EQ (drum.channels, 1);
            EXPECT_GT (drum.peak, 0.01f) << outputs[i];
        }
    }

    quit (*app);
}

// The player's handle over OSC, as a performer's controller sends it: Play/Stop starts
// and stops the block, and the playhead moves while it plays.
TEST_F (AudioFilePlayerProcess, PlayStopOverOSCStartsAndStopsTheBlock)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);

    // The answers come over UDP from a busy program: each is asked again until it holds.
    auto reads = [this] (int index, std::function<bool (float)> holds)
    {
        float last = -1.0f;
        const bool held = kvtest::pumpUntil ([&] { last = parameter ("player", index); return holds (last); }, 15000);
        return held ? juce::String ("held") : "last read " + juce::String (last);
    };

    EXPECT_EQ (reads (AudioFilePlayerAudioProcessor::playStopParameter, [] (float v) { return v == 0.0f; }), "held");

    send ("/player/SetParam", { "if", "0", "1" });
    EXPECT_EQ (reads (AudioFilePlayerAudioProcessor::playStopParameter, [] (float v) { return v == 1.0f; }), "held") << log();
    EXPECT_EQ (reads (AudioFilePlayerAudioProcessor::playheadParameter, [] (float v) { return v > 0.0f; }), "held");

    send ("/player/SetParam", { "if", "0", "0" });
    EXPECT_EQ (reads (AudioFilePlayerAudioProcessor::playStopParameter, [] (float v) { return v == 0.0f; }), "held");
    quit (*app);
}

TEST_F (AudioFilePlayerProcess, AFolderThatCannotBeMadeIsReportedAndQuittingWhileRecordingCompletesTheFiles)
{
    recordRoot().get().deleteRecursively();
    recordRoot().get().createDirectory();
    auto app = startShow();
    ASSERT_NE (app, nullptr);
    openEditorAndPlay (*app);
    ASSERT_FALSE (HasFailure());

    // The record folder in a place where no folder can be made.
    const auto blocked = recordRoot().get().getChildFile (title);
    ASSERT_TRUE (blocked.replaceWithText ("a file where the show's folder would go"));
    record (true);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return log().contains ("Recording did not start completely: Could not create the folder"); }))
        << log();
    ASSERT_TRUE (blocked.deleteFile());

    // Quitting in the middle of a recording (once its files hold a second and a half).
    recordUntilWritten (1.5);
    quit (*app);

    const auto folders = recordings();
    ASSERT_EQ (folders.size(), 1) << log();

    for (auto& name : namesIn (folders[0]))
    {
        const auto sound = read (folders[0].getChildFile (name));
        EXPECT_GT (sound.frames, 48000 / 2) << name;

        if (name.startsWith ("O_") && name.contains ("-"))
        {
            EXPECT_GT (sound.peak, 0.2f) << name;
        }
    }
}


TEST_F (AudioFilePlayerProcess, MidiIntoThePlayerComesOutOfItWithItsClicks)
{
    // The JACK MIDI input through the rackspace's OMNI MIDI In block into the player, the
    // player's MIDI into a MIDI Out block on the JACK MIDI output; the player stands still.
    {
        kvtest::GigFileBuilder builder (4);
        auto* rack = builder.addRackspace ("Loops");
        const auto player = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Audio File Player"));
        auto out = kvtest::internalDescription ("MIDI Out");
        out.name = "MIDI Out (JACK MIDI Out 1)";
        out.descriptiveName = "JACK MIDI Out 1";
        const auto sender = (juce::uint32) rack->addPlugin (out);
        ASSERT_GT (player, 0u);
        ASSERT_GT (sender, 0u);
        constexpr int midi = RackSpace::midiChannelIndex;
        ASSERT_TRUE (rack->addConnection (rack->getState().getOmniMidiInNodeId(), midi, player, midi));
        ASSERT_TRUE (rack->addConnection (player, midi, sender, midi));
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);

    const auto heard = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--from", "KorvaneMIDI:out_1", "--timeout", "20000",
                                                       "--expect", "3", "--listen", "10000", "903c64", "b00740", "803c00" }, 40000);
    EXPECT_EQ (heard.exitCode, 0) << heard.output;
    for (auto* message : { "903c64", "b00740" })
        EXPECT_TRUE (heard.output.contains (message)) << message << " did not come out of the player:\n" << heard.output << "\n" << log();
    EXPECT_TRUE (heard.output.contains ("803c") || heard.output.contains ("903c00")) << "no release:\n" << heard.output;

    quit (*app);
}
