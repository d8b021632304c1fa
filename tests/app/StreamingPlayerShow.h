#pragma once

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"

#include "KorvaneShowOnJack.h"
#include "PointerAndKeys.h"

#include <gtest/gtest.h>

#include <functional>

namespace kvtest
{

/**
    The application on a private JACK server with a gig whose rackspace "Tracks" holds a
    Streaming Audio File Player (handle "player") wired to the outputs; the rackspace's
    script opens the player's editor on the OSC message "/open". Two 4-second stereo
    WAV files lie beside the gig. The editor lies below its window's 48-pixel strip:
    the waveform on top (1000 pixels for the whole track), the track list's rows (30
    high) under the tab bar from y 265.
*/
struct StreamingPlayerShow : public KorvaneShowOnJack
{
    explicit StreamingPlayerShow (const juce::String& title = "Track Show", const juce::String& extraSettings = {})
        : KorvaneShowOnJack (title, "<VALUE name=\"autoOpenPluginUI\" val=\"0\"/>" + extraSettings) {}

    /** Writes the files and the gig; more (rackspaces, blocks, the player's tracks and
        markers) may be added to the builder before it is saved. */
    void writeShow (const std::function<void (GigFileBuilder&, RackSpace& tracks, StreamingAudioFilePlayerProcessor& player)>& more = {})
    {
        for (auto& f : { first, second })
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (f.createOutputStream().release(), 48000.0, 2, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> sound (2, 48000 * 4);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < sound.getNumSamples(); ++i)
                    sound.setSample (c, i, 0.3f * (float) std::sin (i * 0.05));
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples()));
        }

        GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Tracks");
        const auto block = (juce::uint32) rack->addPlugin (internalDescription ("Streaming Audio File Player"));
        ASSERT_GT (block, 0u);
        ASSERT_TRUE (rack->setNodeHandleName (block, "player"));
        rack->setNodeKVScriptEnabled (block, true);
        rack->setNodeOSCEnabled (block, "player", true);     // its parameters can be asked for over OSC
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (rack->addConnection (block, c, rack->getState().getAudioOutputNodeId(), c));
        rack->getScriptOwner().setSource ("var player : PluginBlock\n"
                         "On OSCMessageReceived(r : OSCMessage) Matching \"/open\"\n"
                         "  OpenPlugin(player)\n"
                         "End\n");

        if (more)
        {
            auto* player = dynamic_cast<StreamingAudioFilePlayerProcessor*> (rack->getProcessorForNode (block));
            ASSERT_NE (player, nullptr);
            more (builder, *rack, *player);
            ASSERT_FALSE (::testing::Test::HasFatalFailure());
        }

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** The player's state in the saved gig (null when it is not there). */
    std::unique_ptr<juce::XmlElement> savedPlayerState() const
    {
        auto xml = juce::parseXML (gig);
        if (xml == nullptr)
            return nullptr;
        for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
            for (auto* p : rack->getChildWithTagNameIterator ("PROCESSOR"))
            {
                if (! p->toString().contains ("Streaming Audio File Player"))
                    continue;
                for (auto* element : p->getChildIterator())
                    if (element->getTagName().startsWith ("PROCESSORSTATE"))
                    {
                        juce::MemoryBlock data;
                        juce::String why;
                        if (decodeStoredState (element->getAllSubText().trim(), true, data, why))
                            return juce::AudioProcessor::getXmlFromBinary (data.getData(), (int) data.getSize());
                    }
            }
        return nullptr;
    }

    /** "path:markers" of each saved track, in order. */
    juce::StringArray savedTracks() const
    {
        juce::StringArray tracks;
        if (auto state = savedPlayerState())
            if (auto* list = state->getChildByName ("TrackList"))
                for (auto* track : list->getChildWithTagNameIterator ("Track"))
                    tracks.add (track->getStringAttribute ("pathToTrack") + ":" + track->getStringAttribute ("markerCount"));
        return tracks;
    }

    /** The player's saved state as text (empty when it is not there). */
    juce::String savedPlayerText() const
    {
        auto state = savedPlayerState();
        return state != nullptr ? state->toString() : juce::String();
    }

    /** Asks the rackspace's script to open the editor and waits until its window is on
        the screen (a window that only exists takes no drop, click or key yet). */
    bool openEditor (const KorvaneProcess& app)
    {
        // "/open" is sent again while no editor window exists: the script may not yet be
        // listening when the first one comes right after start-up.
        return waitUntil ([&]
        {
            ProcessLauncher::run ({ "oscsend", "127.0.0.1", juce::String (port), "/open" }, 10000);
            return windowTool ({ "wait", editorTitle, "2000", juce::String (app.getPid()) }).exitCode == 0;
        }) && waitUntil ([&] { return shownWindows (app, editorTitle) > 0; });
    }

    /** How many windows of the process the name pattern matches on the screen (mapped). */
    static int shownWindows (const KorvaneProcess& app, const juce::String& name)
    {
        return windowTool ({ "shown", name, juce::String (app.getPid()) }).output.trim().getIntValue();
    }

    /** A count the player reports as a parameter (the current track's markers), read
        over OSC; -1 when no answer came. */
    int playerCount (int parameterIndex)
    {
        const auto value = parameter ("player", parameterIndex);
        return value < 0.0f ? -1 : juce::roundToInt (value * 1000.0f);
    }

    /** Whether the player's cursor stands at that share of the loaded track (0 its
        start, 1 its end), give or take five pixels of the 1000-pixel waveform. */
    bool cursorAt (double share)
    {
        return std::abs (parameter ("player", StreamingAudioFilePlayerProcessor::positionParameter) - share) <= 0.005;
    }

    /** Clicks the waveform at x (of 1000) until the cursor stands there, which also
        shows that a track is loaded (without one a click places no cursor): a click that
        comes while the freshly opened editor's window does not yet take the pointer is
        lost (seen with the track list's buttons under load), and one more click at the
        same place puts the cursor at the same place. */
    bool placeCursor (juce::Rectangle<int> editor, int x)
    {
        return retryUntil ([&] { return cursorAt (x / 1000.0); }, [&] { clickAt (inEditor (editor, x, 150)); }, 3000);
    }

    /** Types a key into the editor that adds a marker at the cursor ("m" a trigger, "l" a
        loop's end) and waits until the current track holds that many markers. */
    bool addMarkerWithKey (const KorvaneProcess& app, const char* key, int markersAfter)
    {
        windowTool ({ "key", editorTitle, key, juce::String (app.getPid()) });
        return waitUntil ([&] { return playerCount (StreamingAudioFilePlayerProcessor::numberOfMarkersParameter) == markersAfter; });
    }

    /** Drops the two files on the track list and double-clicks the first row to load
        it; the editor's window's place on the screen. */
    juce::Rectangle<int> dropAndLoad (const KorvaneProcess& app)
    {
        const auto pid = juce::String (app.getPid());
        const auto dropped = runTool ("kvxwin", { "xdnd-drop", editorTitle, "300", juce::String (top + 400), pid,
                                                  first.getFullPathName(), second.getFullPathName() });
        EXPECT_EQ (dropped.exitCode, 0) << dropped.output;
        const auto editor = windowGeometry (editorTitle, app);
        EXPECT_FALSE (editor.isEmpty());
        loadFirstTrack (editor);
        return editor;
    }

    /** Double-clicks the first row of the track list to load it. Nothing to wait for
        before: the drop's files reach the list on the program's message loop before the
        click does (the drop tool returns once the program took the drop, the click comes
        after). What the click does is awaited by the step that needs it: the cursor
        placed on the track's waveform (see placeCursor) shows a track is loaded. */
    static void loadFirstTrack (juce::Rectangle<int> editor)
    {
        doubleClickAt (editor.getPosition() + juce::Point<int> (150, top + 265 + 30 + 15));
    }

    /** Double-clicks at a point of the screen (with Shift held when asked). */
    static void doubleClickAt (juce::Point<int> p, bool shift = false)
    {
        pointerTo (p);
        if (shift)
            xdotool ({ "keydown", "shift" });
        xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" });
        if (shift)
            xdotool ({ "keyup", "shift" });
    }

    /** A point of the editor (x, y below its strip) on the screen. */
    static juce::Point<int> inEditor (juce::Rectangle<int> editor, int x, int y)
    {
        return editor.getPosition() + juce::Point<int> (x, top + y);
    }

    /** The flag of a marker at that many seconds into a shown 4-second track. */
    static juce::Point<int> flagAt (juce::Rectangle<int> editor, double seconds)
    {
        return inEditor (editor, juce::roundToInt (seconds * 250.0), 50 + 170);
    }

    /** Opens the action tool of the marker whose flag is there; its window's place. */
    juce::Rectangle<int> openTool (const KorvaneProcess& app, juce::Point<int> flag)
    {
        doubleClickAt (flag);
        kindShown = 0;
        toolOf = &app;
        // On the screen, not only made: the clicks that follow go to it.
        if (! waitUntil ([&] { return shownWindows (app, toolTitle) > 0; }))
            return {};
        return windowGeometry (toolTitle, app);
    }

    /** Inserts a kind into the tool from its list, the kinds in name order ("Display
        Message" is 1): its menu taken with the arrow keys from the kind it shows (the
        one chosen last, none in a tool just opened). The kind shown again inserts
        nothing: a row's duplicate button does that. */
    void insertKind (juce::Rectangle<int> tool, int kind)
    {
        clickAt (tool.getPosition() + juce::Point<int> (90, 68));
        juce::StringArray keys;
        for (int i = kindShown; i < kind; ++i)
            keys.add ("Down");
        for (int i = kind; i < kindShown; ++i)
            keys.add ("Up");
        keys.add ("Return");
        kindShown = kind;
        chooseInTool (keys);
    }

    /** The keys into the list the last click opened in the open tool, once its menu is on
        the screen, and a wait until the menu has closed (see chooseInMenu). */
    void chooseInTool (const juce::StringArray& keys)
    {
        if (toolOf == nullptr)
            ADD_FAILURE() << "no action tool was opened";
        else
            chooseInMenu (*toolOf, keys);
    }

    /** Picks an item of a list in the tool: a click opens it, the arrow keys move
        (Down from nothing chosen reaches the first item) and Return takes it. */
    void pickFromList (juce::Point<int> list, int presses, const char* key = "Down")
    {
        clickAt (list);
        juce::StringArray keys;
        for (int i = 0; i < presses; ++i)
            keys.add (key);
        keys.add ("Return");
        chooseInTool (keys);
    }

    /** Types a number into a dial-pad field of the tool: a click opens its keypad, the
        digits replace what it shows, Return applies, a click beside the keypad closes it. */
    static bool typeIntoField (const KorvaneProcess& app, juce::Rectangle<int> tool, juce::Point<int> field, const juce::String& number)
    {
        clickAt (tool.getPosition() + field);
        // Typed once the keypad holds the keyboard: before, the digits would reach the tool.
        if (! waitUntil ([&] { return windowTool ({ "focused", "Keypad", juce::String (app.getPid()) }).exitCode == 0; }))
        {
            rootGrab ("streaming-player-keypad-did-not-open");
            ADD_FAILURE() << "no keypad opened on the field at " << field.toString();
            return false;
        }
        typeText (number);
        typeKey ("Return");
        // The click after the keys needs no pause: the X server hands the program the
        // keys and the click in the order they were made.
        clickAt (tool.getPosition() + juce::Point<int> (600, 110));    // beside the keypad: it closes
        const bool closed = waitUntil ([&] { return countWindows (app, "Keypad") == 0; });
        if (! closed)
        {
            rootGrab ("streaming-player-keypad-did-not-close");
            ADD_FAILURE() << "the keypad of the field at " << field.toString() << " stayed open";
        }
        return closed;
    }

    /** Saves the tool's rows (its Save button) and waits for it to close. */
    bool saveTool (const KorvaneProcess& app, juce::Rectangle<int> tool)
    {
        clickAt (tool.getPosition() + juce::Point<int> (tool.getWidth() - 45, 68));
        const bool closed = waitUntil ([&] { return countWindows (app, toolTitle) == 0; });
        if (closed)
            toolOf = nullptr;
        return closed;
    }

    /** Cancels the tool (its Cancel button) and waits for it to close. */
    bool cancelTool (const KorvaneProcess& app, juce::Rectangle<int> tool)
    {
        clickAt (tool.getPosition() + juce::Point<int> (tool.getWidth() - 124, 68));
        const bool closed = waitUntil ([&] { return countWindows (app, toolTitle) == 0; });
        if (closed)
            toolOf = nullptr;
        return closed;
    }

    /** Plays the loaded track from its start with the transport's Play button. */
    void playFromTheStart (const KorvaneProcess& app, juce::Rectangle<int> editor)
    {
        // The clicks go to the screen where the editor was: again, where it is now, while
        // the player does not play (a loaded machine was seen to leave it stopped).
        EXPECT_TRUE (retryUntil ([&] { return parameter ("player", StreamingAudioFilePlayerProcessor::playParameter) >= 0.5f; }, [&]
        {
            const auto now = windowGeometry (editorTitle, app);
            const auto at = now.isEmpty() ? editor : now;
            clickAt (inEditor (at, 4, 150));      // the cursor to the start
            // Play only from there: a bounded look, the retry clicks again when it is lost.
            if (! holdsWithin ([&] { return cursorAt (0.004); }, 3000))
                return;
            clickAt (inEditor (at, 1000 - 330 + 135, 265 + 70));
        }, 3000)) << logOfProcess (logFile(), app);
    }

    static constexpr int top = 48;    // the editor lies below its window's 48-pixel strip

    /** Where a control of the first row of the action tool lies: its place in the
        row's controls (x, y, width, height of the layout) to the middle of it in the
        window (rows start 130 down; the controls 64 in and 1 down). */
    static juce::Point<int> inRow (int x, int y, int w, int h, int row = 0)
    {
        return { 64 + x + w / 2, 130 + row * 120 + 1 + y + h / 2 };
    }

    int kindShown = 0;    ///< the kind the open tool's list shows
    const KorvaneProcess* toolOf = nullptr;    ///< the process whose action tool is open
    juce::File first = folder.get().getChildFile ("Opening.wav");
    juce::File second = folder.get().getChildFile ("Encore.wav");
    const juce::String editorTitle { "Tracks : Streaming*" };
    const juce::String toolTitle { "Timeline Actions Tool*" };
};

} // namespace kvtest
