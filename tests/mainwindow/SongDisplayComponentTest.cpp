// The setlist view over a real setlist collection and gig engine: the grid follows
// its options, the view follows the collection's current song through the Globals
// bus, and its buttons select songs and parts.

#include "../engine/EngineTestEnvironment.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/GigManager.h"
#include "mainwindow/SongDisplayComponent.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/DefaultLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

struct SetlistView : public ::testing::Test
{
    kvtest::EngineTestEnvironment env { 48000.0, 256, 2, 2 };
    KorvaneNotificationSystem bus { "Globals" };
    SetlistCollection collection { env.context(), "Song", "Setlist" };
    int findSongCalls = 0;

    SetlistView()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        env.broadcaster.addActionListener (&bus);
        env.options.setValue ("defaultParts", "Intro,Verse,Chorus");
        for (auto name : { "Keys", "Pads", "Lead" })
            env.gig->addNewRackspace (name, true);
        env.gig->switchToRackspace (0, 0, false, nullptr);
        useSetlists (&collection);
    }

    ~SetlistView() override
    {
        useSetlists (nullptr);
        setSetlistMode (false);
        env.broadcaster.removeActionListener (&bus);
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** The gig's setlists (null: none). */
    void useSetlists (GigSetlists* setlists)
    {
        env.attachGigParts (setlists, nullptr);
    }

    /** Setlist mode, as the setlist switching sets it. */
    void setSetlistMode (bool on)
    {
        env.context().setSetlistMode (on);
    }

    std::unique_ptr<SongDisplayComponent> makeView()
    {
        auto view = std::make_unique<SongDisplayComponent> (env.context(), &bus, [this] { ++findSongCalls; });
        view->setSize (1200, 300);
        return view;
    }

    /** A song of the given parts, part i on rackspace i % 3. */
    Song* addSong (const juce::String& name, const juce::StringArray& parts)
    {
        env.options.setValue (OptionKeys::defaultParts, parts.joinIntoString (","));
        auto* song = collection.getAllSongsList()->addNewSong (name);
        EXPECT_EQ (song->getNumParts(), parts.size()) << name;
        for (int i = 0; i < song->getNumParts(); ++i)
        {
            song->getPart (i)->rackspaceIndex = i % 3;
            song->getPart (i)->variationIndex = 0;
        }
        return song;
    }

    /** Texts of the part buttons in grid order: "number name", "-" for an empty one, "*" marking the lit one. */
    static juce::String grid (const SongDisplayComponent& view)
    {
        juce::StringArray cells;
        for (auto* b : view.getPartButtons())
            cells.add (b->getPartIndex() < 0 ? juce::String ("-") : (b->isSelected() ? "*" : "") + b->getNumberText() + " " + b->getNameText());
        return cells.joinIntoString ("|");
    }

    /** A click on the part button at that grid position (its button covers it). */
    static void clickPartButton (SongDisplayComponent& view, int position)
    {
        for (auto* c : view.getPartButtons()[position]->getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (c))
                b->triggerClick();
    }

    static juce::Component* child (juce::Component& view, const juce::String& name)
    {
        for (auto* c : view.getChildren())
            if (c->getName() == name || c->getComponentID() == name)
                return c;
        return nullptr;
    }

    DefaultLookAndFeel lookAndFeel;
};
} // namespace

TEST_F (SetlistView, TheGridFollowsItsOptions)
{
    struct Case { juce::var perRow, rows; bool inverted; int expectedPerRow, expectedRows; };
    const Case cases[] = {
        { 2, 1, false, 5, 1 },   { 9, 1, false, 5, 1 },   { 8, 1, false, 8, 1 },   { 3, 1, false, 3, 1 },
        { 5, 0, false, 5, 0 },   { 5, 4, false, 5, 1 },   { 5, -1, false, 5, 1 },  { 5, 3, false, 5, 3 },
        { 5, 2, true, 5, 2 },
    };

    // A song of fifteen parts fills every grid of the table.
    juce::StringArray fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen.add ("P" + juce::String (i));
    addSong ("Long", fifteen);
    collection.getAllSongsList()->selectSong (0, 0);

    for (const auto& c : cases)
    {
        env.options.setValue (OptionKeys::songPartsPerRow, c.perRow);
        env.options.setValue (OptionKeys::songPartRows, c.rows);
        env.options.setValue (OptionKeys::songPartsInverted, c.inverted);
        auto view = makeView();
        const auto what = c.perRow.toString() + " per row, " + c.rows.toString() + " rows";
        EXPECT_EQ (view->getPartsPerRow(), c.expectedPerRow) << what;
        EXPECT_EQ (view->getNumRows(), c.expectedRows) << what;
        EXPECT_EQ (view->getPartButtons().size(), c.expectedPerRow * c.expectedRows) << what;

        // Every button sits in its row's column; the rows stack downwards, inverted
        // with the first parts at the bottom.
        const auto& buttons = view->getPartButtons();
        for (int i = 0; i < buttons.size(); ++i)
        {
            EXPECT_EQ (buttons[i]->getPartIndex(), i) << what;
            const int row = i / c.expectedPerRow;
            const int shownRow = c.inverted ? c.expectedRows - 1 - row : row;
            EXPECT_EQ (buttons[i]->getParentComponent()->getY(), 88 + shownRow * 66) << what << ", button " << i;
        }
        if (c.expectedPerRow == 5 && c.expectedRows >= 1)
        {
            EXPECT_EQ (buttons[1]->getX(), (int) ((1184 - 8) / 5.0 + 2)) << what;
        }
    }
}

TEST_F (SetlistView, ItShowsTheCurrentSongAndFollowsIt)
{
    env.options.setValue (OptionKeys::songPartsPerRow, 5);
    env.options.setValue (OptionKeys::songPartRows, 2);
    auto view = makeView();
    auto* song = child (*view, "lblSongName");
    ASSERT_NE (song, nullptr);

    // No song: "---" everywhere and nothing lit.
    EXPECT_EQ (dynamic_cast<juce::Label*> (song)->getText(), "---");
    EXPECT_EQ (dynamic_cast<juce::Button*> (child (*view, "btnNextSong"))->getButtonText(), "---");
    EXPECT_EQ (grid (*view), "-|-|-|-|-|-|-|-|-|-");
    kvtest::saveScreenshot (*view, "setlist-view-no-song");

    juce::StringArray twelve;
    for (int i = 1; i <= 12; ++i)
        twelve.add ("Part " + juce::String (i));
    addSong ("Opener", { "Intro", "Verse" });
    addSong ("Long One", twelve);
    addSong ("Closer", { "Solo" });
    collection.getAllSongsList()->selectSong (1, 8);
    pump (40);

    // Twelve parts in ten cells: the first ten, the ninth lit as "09", the tenth "10".
    EXPECT_EQ (dynamic_cast<juce::Label*> (song)->getText(), "Long One");
    EXPECT_EQ (grid (*view), "01 Part 1|02 Part 2|03 Part 3|04 Part 4|05 Part 5|06 Part 6|07 Part 7|08 Part 8|*09 Part 9|10 Part 10");
    auto* next = dynamic_cast<juce::Button*> (child (*view, "btnNextSong"));
    auto* previous = dynamic_cast<juce::Button*> (child (*view, "btnPrevSong"));
    ASSERT_NE (next, nullptr);
    ASSERT_NE (previous, nullptr);
    EXPECT_EQ (next->getX(), 1200 - 169);
    EXPECT_EQ (previous->getX(), 8);

    // A part chosen elsewhere is lit here; a song with fewer parts empties the rest.
    collection.getAllSongsList()->getCurrentSong()->selectPart (2);
    pump (40);
    EXPECT_TRUE (grid (*view).startsWith ("01 Part 1|02 Part 2|*03 Part 3|04")) << grid (*view);
    collection.getAllSongsList()->selectSong (0, 1);
    pump (40);
    EXPECT_EQ (grid (*view), "01 Intro|*02 Verse|-|-|-|-|-|-|-|-");
    EXPECT_EQ (previous->getButtonText(), "---");
    EXPECT_EQ (next->getButtonText(), "Long One");
}

TEST_F (SetlistView, ButtonsSelectSongsAndPartsAndTheSongNameFindsASong)
{
    auto* opener = addSong ("Opener", { "Intro", "Verse", "Chorus" });
    addSong ("Closer", { "Solo", "Outro" });
    auto& all = *collection.getAllSongsList();
    all.selectSong (0, 0);
    setSetlistMode (true);
    auto view = makeView();
    pump (40);

    // A click on the third part button selects the part and switches its rackspace.
    clickPartButton (*view, 2);
    pump (60);
    EXPECT_EQ (opener->getCurrentPartIndex(), 2);
    EXPECT_TRUE (pumpUntil ([&] { return env.gig->getCurrentRackspaceIndex() == 2; }));
    EXPECT_TRUE (view->getPartButtons()[2]->isSelected());

    // An empty cell does nothing.
    clickPartButton (*view, 4);
    pump (40);
    EXPECT_EQ (opener->getCurrentPartIndex(), 2);

    // Previous on the first song and next on the last do nothing; between them they move.
    auto* previous = dynamic_cast<juce::Button*> (child (*view, "btnPrevSong"));
    auto* next = dynamic_cast<juce::Button*> (child (*view, "btnNextSong"));
    ASSERT_NE (previous, nullptr);
    ASSERT_NE (next, nullptr);
    previous->triggerClick();
    pump (40);
    EXPECT_EQ (all.getCurrentSongIndex(), 0);
    next->triggerClick();
    pump (40);
    EXPECT_EQ (all.getCurrentSongIndex(), 1);
    EXPECT_EQ (all.getCurrentSong()->getCurrentPartIndex(), 0);
    next->triggerClick();
    pump (40);
    EXPECT_EQ (all.getCurrentSongIndex(), 1);
    previous->triggerClick();
    pump (40);
    EXPECT_EQ (all.getCurrentSongIndex(), 0);

    // The song name opens the finder.
    auto* name = child (*view, "lblSongName");
    ASSERT_NE (name, nullptr);
    const auto centre = name->getLocalBounds().getCentre().toFloat();
    name->mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 1.0f, 0, 0, 0, 0,
                                     name, name, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (findSongCalls, 1);
}

TEST_F (SetlistView, TheTransposeLabelShowsTheSongsTranspose)
{
    addSong ("Opener", { "Intro", "Verse" });
    collection.getAllSongsList()->selectSong (0, 0);
    auto view = makeView();
    auto* label = dynamic_cast<juce::Label*> (child (*view, "lblSongTranspose"));
    ASSERT_NE (label, nullptr);

    struct Case { int transpose; bool visible; const char* text; juce::uint32 colour; const char* picture; };
    const Case cases[] = {
        { 2, true, "+2", 0xff008000, "setlist-view-transpose-plus-2" },
        { -3, true, "-3", 0xffff0000, "setlist-view-transpose-minus-3" },
        { 0, false, nullptr, 0, nullptr },
    };

    // Outside setlist mode the label is left alone.
    collection.getAllSongsList()->getCurrentSong()->transpose = 5;
    view->updateTransposeLabel();
    EXPECT_FALSE (label->isVisible());

    setSetlistMode (true);
    for (const auto& c : cases)
    {
        collection.getAllSongsList()->getCurrentSong()->transpose = c.transpose;
        env.broadcaster.sendActionMessage (NotificationNames::globalTransposeChanged);
        pump (40);
        EXPECT_EQ (label->isVisible(), c.visible) << c.transpose;
        if (c.visible)
        {
            EXPECT_EQ (label->getText(), c.text);
            EXPECT_EQ (label->findColour (juce::Label::textColourId).getARGB(), c.colour);
            kvtest::saveScreenshot (*view, c.picture);
        }
    }
}

TEST_F (SetlistView, ARebuildMessageReadsTheOptionsAgain)
{
    addSong ("Opener", { "Intro", "Verse" });
    collection.getAllSongsList()->selectSong (0, 0);
    auto view = makeView();
    int layouts = 0;
    view->onLayoutChanged = [&] { ++layouts; };
    kvtest::saveScreenshot (*view, "setlist-view-one-row");

    // Options changed between rebuilds have no effect until the message arrives.
    env.options.setValue (OptionKeys::songPartRows, 2);
    env.options.setValue (OptionKeys::songPartsInverted, true);
    EXPECT_EQ (view->getNumRows(), 1);
    env.broadcaster.sendActionMessage (NotificationNames::rebuildSongPartPanels);
    EXPECT_TRUE (pumpUntil ([&] { return view->getNumRows() == 2; }));
    EXPECT_EQ (layouts, 1);
    EXPECT_EQ (grid (*view), "*01 Intro|02 Verse|-|-|-|-|-|-|-|-");
    view->setSize (1200, view->getNeededHeight());
    kvtest::saveScreenshot (*view, "setlist-view-two-rows-inverted");
}
