/*
 * Checks how songs compile their scripts and which callbacks a selection queues, in order with the
 * gig script, the extension hooks, the bus and the remote client. Songs get a script by compiling
 * in place or by a round trip through XML. The environment's journal records queued callbacks, so
 * the selection tests clear it, select a song or part and compare the list. Whatever a test
 * attaches to the environment has to be detached before it is destroyed.
 */
#include "../engine/EngineTestEnvironment.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/ExtensionEvents.h"
#include "scripthost/GigScript.h"
#include "scripthost/ScriptHostServices.h"
#include "setlist/SetlistCollection.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** Enabled MIDI inputs and the aliases the current rig gives them. */
struct RigInputs : public ScriptHostServices
{
    juce::StringArray inputs;
    std::map<juce::String, juce::String> aliases;

    KorvaneNotificationSystem* getNotificationBus() override         { return nullptr; }
    KVScriptManager* getCurrentRackspaceScriptOwner() override        { return nullptr; }
    KVAudioDeviceManager* getDeviceManager() override                 { return nullptr; }
    juce::StringArray getMidiInputNames() override                    { return inputs; }
    void resetKeyActions() override                                   {}
    void addKeyAction (const juce::String&, std::function<void()>, const juce::String&) override {}

    // An input missing from the map, such as "Loopback" below, has the empty string for its alias.
    juce::String getRigAliasForMidiDevice (const juce::String& device) override
    {
        const auto found = aliases.find (device);
        return found != aliases.end() ? found->second : juce::String();
    }
};

struct SongScript : public ::testing::Test
{
    SongScript()
    {
        // New songs take their parts from this option, so it has to be set before a song is added:
        // Intro is part 0 and Verse part 1 in the tests below.
        env.options.setValue ("defaultParts", "Intro,Verse");

        for (int i = 0; i < 2; ++i)
            env.gig->addNewRackspace ("R" + juce::String (i), true);

        env.gig->switchToRackspace (0, 0, false, nullptr);

        env.attachGigParts (&collection, nullptr);
        ScriptHostServices::setInstance (&rig);
    }

    ~SongScript() override
    {
        // The body runs before the members go, so neither the host services pointer nor the
        // environment is left pointing to a destroyed rig or collection.
        ScriptHostServices::setInstance (nullptr);
        env.attachGigParts (nullptr, nullptr);
        env.context().state().scriptingDisabled = false;
    }

    Setlist& all()   { return *collection.getAllSongsList(); }

    /** A song of that name in "All Songs" with the script, compiled; null when the
        script does not compile. */
    Song* songWithScript (const juce::String& name, const juce::String& script)
    {
        auto* song = all().addNewSong (name);
        song->setScriptText (script);
        KVScriptManager::CompileResult result;
        if (song->compile (result, true).succeeded())
            return song;

        // Marks the test as failed with the compiler's message; callers still have to check for
        // null before they use the song.
        ADD_FAILURE() << result.message;
        return nullptr;
    }

    /** A song read from a "SONG" element carrying the script. */
    std::unique_ptr<Song> readSong (const juce::String& name, const juce::String& script)
    {
        // The source song is written out uncompiled, so callbacks found in the result come from
        // compiling during the read. The caller owns the result.
        Song original (&collection, name);
        original.setScriptText (script);
        return Song::restoreFromXml (&collection, *original.createXml(), false, nullptr);
    }

    kvtest::EngineTestEnvironment env;
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    RigInputs rig;
};

// Empty bodies are enough, since the journal shows which callbacks were queued and not what they
// do. The last test also compares this text character by character.
const juce::String allCallbacks = "On Activate\nEnd\n"
                                  "On Deactivate\nEnd\n"
                                  "On Songpart(oldPart : Integer, newPart : Integer)\nEnd\n";
} // namespace

TEST_F (SongScript, CallbacksAreFoundOrMinusOne)
{
    auto* plain = songWithScript ("Plain", "var x : Integer\n");
    ASSERT_NE (plain, nullptr);
    EXPECT_EQ ((int) plain->activateCallback, -1);
    EXPECT_EQ ((int) plain->deactivateCallback, -1);
    EXPECT_EQ ((int) plain->songPartCallback, -1);
    EXPECT_TRUE (plain->getMidiEventCallbackAliases().isEmpty());

    auto* full = songWithScript ("Full", allCallbacks);
    ASSERT_NE (full, nullptr);
    // 0 is a valid callback index, so the check is for at least 0.
    EXPECT_GE ((int) full->activateCallback, 0);
    EXPECT_GE ((int) full->deactivateCallback, 0);
    EXPECT_GE ((int) full->songPartCallback, 0);
    EXPECT_EQ (full->getScriptOwnerKind(), ScriptOwnerKind::song);
    EXPECT_EQ (full->getOwningRackSpace(), env.gig->getCurrentRackspace());

    // Stopped, the song forgets them.
    full->stopScript (true);
    EXPECT_EQ ((int) full->songPartCallback, -1);
}

TEST_F (SongScript, SelectingTheSongAndItsPartsQueuesItsCallbacksAndTheGigScripts)
{
    GigScript gigScript;
    gigScript.setSource ("On Song(oldSong : Integer, newSong : Integer)\nEnd\n"
                         "On Songpart(oldPart : Integer, newPart : Integer)\nEnd\n");
    ASSERT_TRUE (gigScript.compile());
    env.attachGigParts (&collection, &gigScript);

    // Quiet becomes song 0 and Loud song 1; the numbers in the expected lists rely on this.
    ASSERT_NE (songWithScript ("Quiet", "var x : Integer\n"), nullptr);
    auto* loud = songWithScript ("Loud", allCallbacks);
    ASSERT_NE (loud, nullptr);
    ASSERT_TRUE (all().selectSong (0, 0));
    env.journal.clear();

    ASSERT_TRUE (all().selectSong (1, 0));
    // The numbers are the old and the new index. The gig script comes ahead of the song's own for
    // the part event, which is queued even though the part index stays 0.
    EXPECT_EQ (env.journal.getQueued(),
               juce::StringArray ({ "Gig: $song 0 1", "Loud: $activate", "Gig: $songpart 0 0", "Loud: $songpart 0 0" }));

    env.journal.clear();
    ASSERT_TRUE (all().selectSong (1, 1));
    EXPECT_EQ (env.journal.getQueued(), juce::StringArray ({ "Gig: $songpart 0 1", "Loud: $songpart 0 1" }))
        << "the same song again: no song callbacks";

    // The song without callbacks: only the gig script hears of it.
    env.journal.clear();
    ASSERT_TRUE (all().selectSong (0, 1));
    // Loud was left on part 1, yet the old part is 0: it is counted within Quiet, the newly
    // selected song. Loud's On Deactivate does not appear among the queued callbacks.
    EXPECT_EQ (env.journal.getQueued(), juce::StringArray ({ "Gig: $song 1 0", "Gig: $songpart 0 1" }));

    // Nothing while the collection loads.
    env.journal.clear();
    collection.setLoading (true);
    // The part really changes here, from 1 to 0, so the empty journal is due to loading.
    loud->selectPart (0);
    collection.setLoading (false);
    EXPECT_TRUE (env.journal.getQueued().isEmpty()) << env.journal.getQueued().joinIntoString ("\n");

    // The gig script is a local and goes before the fixture's destructor runs, so it is detached
    // here.
    env.attachGigParts (&collection, nullptr);
}

TEST_F (SongScript, SelectionTellsExtensionsThenScriptsThenTheBusAndTheRemoteClient)
{
    // One log in call order: the script callbacks queued so far are copied in before
    // each extension hook and each "/SelectSongPart", so their places show.
    juce::StringArray log;
    // Number of journal entries already copied. It carries on across log.clear(), so the journal
    // must not be cleared after the first mark unless this is reset too.
    int journalled = 0;
    auto mark = [&] (const juce::String& what)
    {
        const auto queued = env.journal.getQueued();
        for (; journalled < queued.size(); ++journalled)
            log.add (queued[journalled]);
        if (what.isNotEmpty())
            log.add (what);
    };

    struct Extensions : public ExtensionEvents
    {
        // A local struct cannot capture the test's variables, so it gets the lambda and the gig as
        // members. The copied lambda still refers to the same log and counter.
        std::function<void (const juce::String&)> mark;
        GigManager* gig = nullptr;
        void rackspaceActivated (RackSpace&) override            {}
        void variationChanged (RackSpace&, int, int) override    {}
        void songChanged (int o, int n) override      { mark ("ext song " + juce::String (o) + " " + juce::String (n)); }
        void songPartChanged (int o, int n) override
        {
            // The part is active before the extensions hear of it.
            mark ("ext part " + juce::String (o) + " " + juce::String (n) + " on R" + juce::String (gig->getCurrentRackspaceIndex()));
        }
    } extensions;
    extensions.mark = mark;
    extensions.gig = env.gig.get();

    GigScript gigScript;
    gigScript.setSource ("On Song(oldSong : Integer, newSong : Integer)\nEnd\n"
                         "On Songpart(oldPart : Integer, newPart : Integer)\nEnd\n");
    ASSERT_TRUE (gigScript.compile());

    auto* first = songWithScript ("First", "var x : Integer\n");
    auto* second = songWithScript ("Second", allCallbacks);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    // The second part lives on rackspace 1 while rackspace 0 is current, so "on R1" in the log
    // proves that the switch came before the hook.
    second->getPart (1)->rackspaceIndex = 1;
    second->getPart (1)->variationIndex = 0;
    ASSERT_TRUE (all().selectSong (0, 0));

    env.context().setSetlistMode (true);   // parts switch rackspaces only in setlist mode
    env.attachGigParts (&collection, &gigScript);
    env.context().state().extensionEvents = &extensions;
    collection.setPartSelectedSender ([&] (int part) { mark ("/SelectSongPart " + juce::String (part)); });

    // Declared after the extensions, the gig script and the log, so it is destroyed first and
    // takes back the pointers while these still exist.
    struct Restore   // also when an assertion ends the test early
    {
        SetlistCollection& collection;
        kvtest::EngineTestEnvironment& env;
        ~Restore()
        {
            collection.setPartSelectedSender (nullptr);
            env.context().state().extensionEvents = nullptr;
            env.attachGigParts (&collection, nullptr);
            env.context().setSetlistMode (false);
        }
    } restore { collection, env };
    // Messages still pending from the setup are delivered first and then dropped, or they would
    // add to the counts below.
    env.deliverMessages();
    env.messages.clear();
    env.journal.clear();

    ASSERT_TRUE (all().selectSong (1, 1));
    mark ({});
    EXPECT_EQ (log, juce::StringArray ({ "ext song 0 1", "Gig: $song 0 1", "Second: $activate",
                                         "ext part 0 1 on R1", "Gig: $songpart 0 1", "Second: $songpart 0 1",
                                         "/SelectSongPart 1" }))
        << log.joinIntoString ("\n");
    // The bus message is counted after delivery; a change of both song and part gives one, not
    // two.
    env.deliverMessages();
    EXPECT_EQ (env.messages.count (NotificationNames::songOrPartSwitched), 1);

    // The same part again: hooks, scripts and the bus, but no "/SelectSongPart".
    log.clear();
    env.messages.clear();
    ASSERT_TRUE (second->selectPart (1));
    mark ({});
    EXPECT_EQ (log, juce::StringArray ({ "ext part 1 1 on R1", "Gig: $songpart 1 1", "Second: $songpart 1 1" }))
        << log.joinIntoString ("\n");
    env.deliverMessages();
    EXPECT_EQ (env.messages.count (NotificationNames::songOrPartSwitched), 1);

    // While the collection loads a part selection only stores its index.
    log.clear();
    env.messages.clear();
    collection.setLoading (true);
    ASSERT_TRUE (second->selectPart (0));
    collection.setLoading (false);
    mark ({});
    EXPECT_TRUE (log.isEmpty()) << log.joinIntoString ("\n");
    EXPECT_EQ (second->getCurrentPartIndex(), 0);
    // Part 0 is stored, but the gig stays on rackspace 1, where part 1 had put it.
    EXPECT_EQ (env.gig->getCurrentRackspaceIndex(), 1);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count (NotificationNames::songOrPartSwitched), 0);
}

TEST_F (SongScript, AnAliasWithoutCallbacksKeepsNoEntry)
{
    // Two aliased inputs and one without an alias; the script has no MIDI callbacks
    // (the compiler takes device callbacks in gig scripts and scriptlets only).
    rig.inputs = { "USB Keys", "USB Pads", "Loopback" };
    rig.aliases = { { "USB Keys", "Keys" }, { "USB Pads", "Pads" } };

    auto* song = songWithScript ("Midi", allCallbacks);
    ASSERT_NE (song, nullptr);
    // No entry at all for "Keys": the lookup gives null and not an empty list.
    EXPECT_TRUE (song->getMidiEventCallbackAliases().isEmpty());
    EXPECT_EQ (song->getMidiEventCallbacks ("Keys"), nullptr);
}

TEST_F (SongScript, ASongReadFromItsElementCompilesItsScriptAndReportsErrorsAfterwards)
{
    // Compiled while read, the text saved as it was.
    auto good = readSong ("Good", allCallbacks);
    EXPECT_GE ((int) good->songPartCallback, 0);
    EXPECT_EQ (good->createXml()->getChildByName ("SCRIPT_CONTENT")->getAllSubText(), allCallbacks);

    // An error: the box comes once the message loop runs, and the song keeps its text.
    DialogService::ScopedHandler boxes (0);
    auto bad = readSong ("Bad", "On Songpart(a : Integer)\nEnd\n");
    EXPECT_TRUE (boxes.getRequests().empty()) << "no box while the song is read";
    // Lets the message loop run for 50 ms so that the posted box appears; the handler created
    // above has to outlive this call to record it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Script error in song: Bad");
    EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("The script associated with this song has errors and cannot be compiled."));
    EXPECT_EQ ((int) bad->songPartCallback, -1);
    EXPECT_EQ (bad->getScriptText(), "On Songpart(a : Integer)\nEnd\n");

    // The option silences the box; with scripts off for this run nothing compiles.
    env.options.setValue (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading, true);
    readSong ("Bad again", "On Songpart(a : Integer)\nEnd\n");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (boxes.getRequests().size(), 1u);

    env.context().state().scriptingDisabled = true;
    auto off = readSong ("Off", allCallbacks);
    // The same script compiled at the start of this test, so -1 shows that compiling was skipped,
    // while the text is kept.
    EXPECT_EQ ((int) off->songPartCallback, -1);
    EXPECT_EQ (off->getScriptText(), allCallbacks);
}
