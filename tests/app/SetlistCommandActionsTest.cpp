// The setlist commands of the main window run in the test process as the menus run
// them: the application object is started on a private JACK server, its gig gets
// rackspaces and songs, and each command goes through the application's command
// manager to the main window, whose command target reaches the setlist actions.
// The questions they ask are answered as a performer would, fields and all.

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/PlatformFolders.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommands.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"

#include "GlobalsOnJack.h"
#include "JackServer.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using C = MainWindowCommands;

struct SetlistCommandActions : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TempFolder temp;
    std::unique_ptr<TheVantorApplication> app;

    /** Answers the boxes: the test's own answer for the numbering questions, OK for
        start-up's notice about plug-ins; any other box fails the test. */
    std::function<int (DialogService::Request&)> answer;
    std::vector<juce::String> titles;
    DialogService::ScopedHandler dialogs { [this] (DialogService::Request& r)
    {
        titles.push_back (r.title);
        if (r.title == "No plugins found")
            return 0;
        if (answer != nullptr)
            return answer (r);
        ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    } };

    SetlistCommandActions()
    {
        PlatformFolders::getOptionsFolder().deleteRecursively();
    }

    ~SetlistCommandActions() override
    {
        if (app != nullptr)
        {
            app->prepareForQuit();
            app->shutdown();
            app.reset();
        }
        Globals::resetAfterShutdownForTesting();
        if (auto* globals = Globals::getInstanceIfExists()) globals->setSetlistMode (false);
    }

    /** The application with a gig of three rackspaces ("Pads" with two variations,
        "Bass" with one, "Lead" with three) and the songs "Zulu", "Alpha" and "Mike" in
        "All Songs", numbered Zulu 3, Mike 1 in bank 1, Alpha none. */
    bool start()
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << "no JACK server: " << jack.getError();
            return false;
        }

        const auto gigFile = temp / "Empty.gig";
        gigFile.replaceWithText ("<VANTOR/>");
        app = std::make_unique<TheVantorApplication>();
        app->initialise (gigFile.getFullPathName().quoted());

        if (! kvtest::pumpUntil ([this] { auto* w = app->getMainWindow(); return w != nullptr && w->isStartupComplete(); }))
            return false;

        auto& g = gig();
        while (g.getNumRackspaces() < 3)
            g.addNewRackspace ({}, true);
        const char* names[] = { "Pads", "Bass", "Lead" };
        for (int i = 0; i < 3; ++i)
            g.getRackspace (i)->setName (names[i]);
        g.getRackspace (0)->variations().addVariation ("Soft");
        g.getRackspace (2)->variations().addVariation ("Solo");
        g.getRackspace (2)->variations().addVariation ("Fills");

        auto& all = *setlists().getAllSongsList();
        for (auto* name : { "Zulu", "Alpha", "Mike" })
            all.addNewSong (name);
        all.setProgramChange (0, 0, 3, 0, true);
        all.setProgramChange (2, 0, 1, 1, true);

        // The setlist commands are offered in the setlist view.
        return invoke (C::setlistView) && Globals::getInstance()->getEngineContext().isSetlistMode();
    }

    GigManager& gig()                 { return *getGigManager(); }
    SetlistCollection& setlists()     { return *SetlistCollection::of (Globals::getInstance()->getEngineContext()); }
    Setlist& allSongs()               { return *setlists().getAllSongsList(); }

    /** Invokes the command as a menu entry does. */
    bool invoke (int commandID)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (commandID);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        return app->getCommandManager().invoke (info, false);
    }

    juce::StringArray songNames (const Setlist& s)
    {
        juce::StringArray names;
        for (int i = 0; i < s.getNumSongs(); ++i)
            names.add (s.getSong (i)->getName());
        return names;
    }

    /** "song:part=program/bank" for every assigned part, in song order. */
    juce::String assignments (const Setlist& s)
    {
        juce::StringArray out;
        for (int i = 0; i < s.getNumSongs(); ++i)
            for (int p = 0; p < s.getSong (i)->getNumParts(); ++p)
                if (const int v = s.getProgramChangeForSongPart (i, p); v >= 0)
                    out.add (s.getSong (i)->getName() + ":" + juce::String (p) + "=" + juce::String (Setlist::programOf (v))
                             + "/" + juce::String (Setlist::bankOf (v)));
        return out.joinIntoString (" ");
    }
};
} // namespace

TEST_F (SetlistCommandActions, TheSortsReorderTheSongsWithTheirNumbers)
{
    ASSERT_TRUE (start());
    kvtest::GlobalsBusCounter changes (NotificationNames::setlistChanged);
    gig().setChangedFlag (false);

    EXPECT_TRUE (invoke (C::sortSongsByName));
    EXPECT_EQ (songNames (allSongs()), juce::StringArray ({ "Alpha", "Mike", "Zulu" }));
    EXPECT_EQ (assignments (allSongs()), "Mike:0=1/1 Zulu:0=3/0") << "the numbers go with their songs";
    EXPECT_TRUE (gig().hasChangedSinceSaved());

    EXPECT_TRUE (invoke (C::sortSongsByProgramChange));
    EXPECT_EQ (songNames (allSongs()), juce::StringArray ({ "Zulu", "Mike", "Alpha" })) << "3 in bank 0, then 1 in bank 1, then none";
    EXPECT_EQ (assignments (allSongs()), "Zulu:0=3/0 Mike:0=1/1");
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return changes.count >= 2; }));
}

TEST_F (SetlistCommandActions, TheResetsNumberTheSongsFromTheAnswersAndACancelKeepsThem)
{
    ASSERT_TRUE (start());
    const int parts = allSongs().getSong (0)->getNumParts();
    ASSERT_GE (parts, 2) << "songs start with the default parts";

    auto every = [&] (int program, int bank)
    {
        juce::StringArray out;
        for (auto* name : { "Zulu", "Alpha", "Mike" })
            for (int p = 0; p < parts; ++p, ++program)
                out.add (juce::String (name) + ":" + juce::String (p) + "=" + juce::String (program) + "/" + juce::String (bank));
        return out.joinIntoString (" ");
    };

    struct Case
    {
        const char* what;
        int command;
        juce::StringArray typed;   ///< the fields as the performer fills them in
        int button;                ///< 0 OK, 1 Cancel
        juce::String expected;     ///< empty: as before
    };

    const Case cases[] = {
        // Program 5 counts from 1: the first song gets 4 (raw) in bank 2 * 128 + 3.
        { "first parts", C::resetSongProgramChangesFirstPart, { "5", "2", "3" }, 0, "Zulu:0=4/259 Alpha:0=5/259 Mike:0=6/259" },
        { "cancelled", C::resetSongProgramChangesFirstPart, { "9", "0", "0" }, 1, {} },
        { "out of range", C::resetSongProgramChangesAllParts, { "200", "0", "0" }, 0, {} },
        { "every part", C::resetSongProgramChangesAllParts, { "1", "0", "1" }, 0, every (0, 1) },
        { "a bank per song", C::resetSongProgramChangesNewBank, { "127", "127" }, 0, {} },
        { "a bank per song", C::resetSongProgramChangesNewBank, { "0", "7" }, 0, {} },
    };

    for (auto& c : cases)
    {
        const auto before = assignments (allSongs());
        int questions = 0;
        answer = [&] (DialogService::Request& r)
        {
            if (r.title == "Invalid values")
                return 0;
            ++questions;
            EXPECT_EQ (r.title, "Reset Program Change numbers?") << c.what;
            EXPECT_EQ ((int) r.fields.size(), c.typed.size()) << c.what;
            for (int i = 0; i < juce::jmin ((int) r.fields.size(), c.typed.size()); ++i)
                r.fields[(size_t) i].text = c.typed[i];
            return c.button;
        };

        EXPECT_TRUE (invoke (c.command)) << c.what;
        EXPECT_EQ (questions, 1) << c.what;

        if (c.command == C::resetSongProgramChangesNewBank)
        {
            // Each song a bank of its own from the first one typed, its parts from 0;
            // the last bank there is is 16383 (MSB and LSB 127): later songs get none.
            const int first = c.typed[0].getIntValue() * 128 + c.typed[1].getIntValue();
            for (int s = 0; s < 3; ++s)
                for (int p = 0; p < parts; ++p)
                    EXPECT_EQ (allSongs().getProgramChangeForSongPart (s, p), first + s <= 16383 ? Setlist::combine (p, first + s) : -1)
                        << c.what << " song " << s << " part " << p;
        }
        else
        {
            EXPECT_EQ (assignments (allSongs()), c.expected.isEmpty() ? before : c.expected) << c.what;
        }
    }

    EXPECT_NE (std::find (titles.begin(), titles.end(), "Invalid values"), titles.end()) << "a program of 200 is refused with a warning";
}

TEST_F (SetlistCommandActions, CreateSetlistFromRackspacesMakesASongPerRackspaceAndAPartPerVariation)
{
    ASSERT_TRUE (start());
    const int setlistsBefore = setlists().getNumSetlists();

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_TRUE (invoke (C::createSetlistFromRackspaces));
        ASSERT_EQ (setlists().getNumSetlists(), setlistsBefore + round + 1);

        auto* made = setlists().getSetlist (setlists().getCurrentSetlistIndex());
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (made, setlists().getSetlist (setlists().getNumSetlists() - 1)) << "the new setlist is selected";
        if (round == 0)
        {
            EXPECT_EQ (made->getName(), "New setlist");
            EXPECT_EQ (songNames (*made), juce::StringArray ({ "Pads", "Bass", "Lead" }));
        }
        else
        {
            // Names are unique across the gig: the second setlist and its songs get new ones.
            EXPECT_TRUE (made->getName().startsWith ("New setlist") && made->getName() != "New setlist") << made->getName();
            ASSERT_EQ (made->getNumSongs(), 3);
            EXPECT_TRUE (made->getSong (0)->getName().startsWith ("Pads") && made->getSong (0)->getName() != "Pads");
        }

        const int variations[] = { 2, 1, 3 };
        for (int r = 0; r < 3; ++r)
        {
            auto* song = made->getSong (r);
            ASSERT_EQ (song->getNumParts(), variations[r]) << song->getName();
            for (int v = 0; v < variations[r]; ++v)
            {
                EXPECT_EQ (song->getPart (v)->rackspaceIndex, r);
                EXPECT_EQ (song->getPart (v)->variationIndex, v);
                EXPECT_EQ (song->getPart (v)->getName(), gig().getRackspace (r)->variations().getVariationName (v));
            }
        }
    }

    EXPECT_EQ (songNames (allSongs()).size(), 3 + 2 * 3) << "the new songs are in All Songs too";
}
