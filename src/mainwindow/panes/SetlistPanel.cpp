/*
 * Builds the setlist pane (setlist chooser, song list, lock strip, collapsible rackspace list and
 * loading bar) and carries out the editing of setlists, songs and song parts. Work arrives through
 * widget callbacks, through command targets registered by the constructor and cleared by the
 * destructor, and through the popup menu, whose own items end in performMenuResult. Edits go to
 * the SetlistCollection found through the engine context, and bus notifications lead back to
 * refreshSetlistList and updateLockDisplay, which redraw from the model without notifying.
 * Handlers that ask the performer something look the model up again afterwards, because setlists
 * and songs can change or go while a dialog is open.
 */
#include "mainwindow/panes/SetlistPanel.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "inspectors/PredictiveLoadingProgress.h"
#include "mainwindow/MainWindowCommands.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "setlist/SongPartPropertiesDialog.h"
#include "setlist/SongPropertiesDialog.h"
#include "ui/CommandMenuItem.h"
#include "ui/MessageBoxes.h"
#include "ui/PaneIcons.h"
#include "ui/VantorLookAndFeel.h"

namespace
{
using C = MainWindowCommands;


// Gives null when the context has no setlists or they are of another type, so a caller tests the
// result before using it.
SetlistCollection* collection (EngineContext& context)
{
    return dynamic_cast<SetlistCollection*> (context.findSetlists());
}

// The alpha replaces the opaque one of the base colour: 0x40 is 64 of 255, so about a quarter of
// the accent shows over what lies behind.
juce::Colour accentWithAlpha (juce::uint8 alpha)   { return juce::Colour (0xffd2691e).withAlpha (alpha); }

// Icons of our own, drawn on a 32 x 32 grid.
const char* const openLockSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/>"
    "<path d=\"M11 15 V10 A6 6 0 0 1 23 10\" fill=\"none\" stroke=\"#e0e0e0\" stroke-width=\"3\"/>"
    "<rect x=\"7\" y=\"15\" width=\"18\" height=\"13\" rx=\"2\" fill=\"#e0e0e0\"/></svg>";
// Used while the lock button is toggled on; here both legs of the shackle reach the body, where
// the open lock has one leg ending in the air.
const char* const closedLockSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/>"
    "<path d=\"M10 15 V11 A6 6 0 0 1 22 11 V15\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"3\"/>"
    "<rect x=\"7\" y=\"15\" width=\"18\" height=\"13\" rx=\"2\" fill=\"#ffffff\"/></svg>";


const char* const allSongsError = "You cannot delete the 'All Songs' list!";
// Both the name a new song starts with and the mark that it was not named: createNewSong refuses a
// song that still carries it.
const char* const newSongName = "<new song>";

/** The shared "Are you sure?" question; true on OK. */
bool areYouSure (const juce::String& message)
{
    // The result is the index of the button pressed, so 0 is "OK" and anything else counts as a
    // no.
    return DialogService::show ({ DialogService::Icon::question, "Are you sure?", message, { "OK", "Cancel" } }) == 0;
}

/** The name prompt of a new, copied or renamed setlist. */
bool askSetlistName (juce::String& name, bool acceptUnchanged)
{
    return askForText ("Setlist Name", "Please enter a name for your setlist", name, acceptUnchanged);
}

/** The current setlist when it is one of the performer's own; otherwise (it is "All
    Songs", or there is none) null after the error box. */
Setlist* ownCurrentSetlist (SetlistCollection* c, const char* allSongsRefusal)
{
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;

    if (setlist == nullptr || setlist->isAllSongsList())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error", allSongsRefusal);
        return nullptr;
    }

    return setlist;
}

// Must hold the same ids that registerCommands sets. The destructor clears targets by this list,
// so an id left out would keep a target that refers to the engine context after the panel is gone.
const int panelCommands[] = {
    C::newSetlist, C::removeSetlist, C::duplicateSetlist, C::renameSetlist, C::newSong, C::duplicateSong, C::removeSong,
    C::songProperties, C::newSongPart, C::duplicateSongPart, C::removeSongPart, C::songPartProperties, C::lockUnlockSong
};
} // namespace

SetlistPanel::SetlistPanel (EngineContext& engineContext)
    : context (engineContext),
      loadingBar (juce::Colour (0xff006400), juce::Colour (0xff8b0000), juce::Colour (0xfff5f5f5))
{
    setName ("setlistPanel");

    rackspaces.setName ("pnlRackSpaces");
    addAndMakeVisible (rackspaces);

    songs.setName ("pnlSongs");
    // Becomes null when the panel is deleted, so a callback that runs late finds that out instead
    // of using a dead panel.
    juce::Component::SafePointer<SetlistPanel> self (this);
    // No anchor component here, so showMenu opens the menu at the mouse position.
    songs.onMenuRequested = [self] { if (self != nullptr) self->showMenu (nullptr); };
    addAndMakeVisible (songs);

    cbSetlists.setEditableText (false);
    cbSetlists.setJustificationType (juce::Justification::centredLeft);
    cbSetlists.setTextWhenNothingSelected ({});
    cbSetlists.setTextWhenNoChoicesAvailable ("(no choices)");
    cbSetlists.setWantsKeyboardFocus (false);
    cbSetlists.addListener (this);
    addAndMakeVisible (cbSetlists);

    caption.setFont (juce::Font (15.0f, juce::Font::plain));
    caption.setJustificationType (juce::Justification::centredRight);
    caption.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    caption.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    // Set once and not touched by resized: the caption ends at x = 64, where the chooser begins.
    caption.setBounds (8, 8, 56, 24);
    addAndMakeVisible (caption);

    lblLocked.setFont (juce::Font (12.0f, juce::Font::plain));
    lblLocked.setJustificationType (juce::Justification::centred);
    lblLocked.setColour (juce::Label::backgroundColourId, accentWithAlpha (0x40));
    lblLocked.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    lblLocked.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (lblLocked);

    btnMenu.setTooltip ("More...");
    btnMenu.setButtonText ({});
    btnMenu.setImage (PaneIcons::fromSvg (PaneIcons::moreSvg).release());
    btnMenu.imageSizeReduction = 2;
    btnMenu.addListener (this);
    addAndMakeVisible (btnMenu);

    btnLock.setTooltip ("Lock or unlock rackspace selection.\nShift-click to apply to all songs.");
    btnLock.setButtonText ({});
    btnLock.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight
                               | juce::Button::ConnectedOnTop | juce::Button::ConnectedOnBottom);
    // The toggle state has already flipped when buttonClicked runs, so toggleLock reads the song's
    // own flag and updateLockDisplay then brings the button in line with it.
    btnLock.setClickingTogglesState (true);
    btnLock.setColour (juce::TextButton::buttonColourId, accentWithAlpha (0x40));
    btnLock.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffd2691e));
    btnLock.setImage (PaneIcons::fromSvg (openLockSvg).release());
    btnLock.imageWhenOn = PaneIcons::fromSvg (closedLockSvg);
    btnLock.imageSizeReduction = 2;
    btnLock.addListener (this);
    addAndMakeVisible (btnLock);

    btnShowHideRackspaces.setTooltip ("Show/Hide rackspace list");
    btnShowHideRackspaces.addListener (this);
    addAndMakeVisible (btnShowHideRackspaces);

    // The panel has no parent yet, so this is normally the default look and feel. Without a valid
    // image, paint falls back to a flat colour.
    if (auto* look = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        backgroundImage = look->getBackgroundImage();

    refreshSetlistList();

    // Same key that toggleRackspaceList writes, so the list comes back as it was left. It has to
    // be read before setSize, because resized lays out by it.
    rackspacesMinimized = context.getBoolOption (OptionKeys::setlistRackspacesMinimized);
    if (rackspacesMinimized)
        btnShowHideRackspaces.setDirection (0.75f);

    loadingBar.setTooltip ("Predictive loading status");
    addChildComponent (loadingBar);
    setPredictiveLoadingProgress (1.0);
    // Comes before setSize as well, since resized keeps room for the bar only while it is visible.
    loadingBar.setVisible (context.getBoolOption (OptionKeys::dynamicLoading));

    setSize (600, 400);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // The subscriptions are keyed by this, which lets the destructor drop them with one
        // unsubscribeAll call.
        bus->subscribe (NotificationNames::setlistChanged, this, [self] { if (self != nullptr) self->refreshSetlistList(); });
        bus->subscribe (NotificationNames::songOrPartSwitched, this, [self] { if (self != nullptr) self->updateLockDisplay(); });
        bus->subscribe (NotificationNames::songChanged, this, [self] { if (self != nullptr) self->updateLockDisplay(); });
    }

    songs.rebuild (false);
    updateLockDisplay();
    registerCommands();
}

SetlistPanel::~SetlistPanel()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    for (int id : panelCommands)
        MainWindowCommandTargets::set (id, nullptr);

    // updatePredictiveLoadingStatus may have handed out this panel and its loading bar, and the
    // members are destroyed right after this body, so following has to end here.
    PredictiveLoadingProgress::stopFollowing (context);
}

// Registers two kinds of target: member functions and song removal go through the guarded panel
// pointer, while the others need just the engine context and find the current song when they are
// invoked.
void SetlistPanel::registerCommands()
{
    using T = MainWindowCommandTargets;
    juce::Component::SafePointer<SetlistPanel> self (this);
    // A member cannot be captured by name. This local reference lets the lambdas capture the
    // engine context itself without capturing this.
    auto& context = this->context;
    // Wraps a member function so that the command does nothing once the panel is deleted.
    auto on = [self] (void (SetlistPanel::*fn)()) { return [self, fn] { if (self != nullptr) (self.getComponent()->*fn)(); }; };

    T::set (C::newSetlist, on (&SetlistPanel::addSetlist));
    T::set (C::removeSetlist, on (&SetlistPanel::removeSetlist));
    T::set (C::duplicateSetlist, on (&SetlistPanel::duplicateSetlist));
    T::set (C::renameSetlist, on (&SetlistPanel::renameSetlist));
    T::set (C::newSong, on (&SetlistPanel::createNewSong));
    T::set (C::newSongPart, on (&SetlistPanel::addSongPart));
    T::set (C::removeSongPart, on (&SetlistPanel::removeSongPart));

    T::set (C::removeSong, [self, &context]
    {
        // Passing false does not rule out a permanent removal: removeSong still makes it one when
        // "All Songs" is the current setlist.
        if (auto* c = collection (context); c != nullptr && self != nullptr)
            self->removeSong (c->getCurrentSong(), false);
    });

    T::set (C::lockUnlockSong, [&context]
    {
        if (auto* c = collection (context))
            if (auto* song = c->getCurrentSong())
                song->setLocked (! song->locked);
    });

    T::set (C::songProperties, [&context]
    {
        if (auto* c = collection (context))
            showSongPropertiesDialog (c->getCurrentSong(), false);
    });

    T::set (C::songPartProperties, [&context]
    {
        if (auto* c = collection (context))
            if (auto* song = c->getCurrentSong())
                showSongPartPropertiesDialog (song->getCurrentSongPart());
    });

    T::set (C::duplicateSongPart, [&context]
    {
        auto* c = collection (context);
        if (c == nullptr || ! context.isSetlistMode())
            return;

        // Held from reading the current song until the new selection, so that the checks, the copy
        // and the selection concern the same song.
        const SetlistCollection::ModelLock lock (*c);
        auto* setlist = c->getCurrentSetlist();
        auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;

        if (song == nullptr || song->getCurrentSongPart() == nullptr)
            return;

        song->duplicateCurrentPart();
        c->broadcast (NotificationNames::songChanged);
        // The song index stays the same; the call passes on whichever part is current after the
        // copy.
        setlist->selectSong (setlist->getCurrentSongIndex(), song->getCurrentPartIndex());
    });

    T::set (C::duplicateSong, [&context]
    {
        auto* c = collection (context);
        auto* song = c != nullptr ? c->getCurrentSong() : nullptr;
        if (song == nullptr)
            return;

        // The suggestion is made unique up front, and the prompt is told to accept it unchanged.
        // No model lock is held while the prompt is open.
        juce::String name = c->makeUniqueSongName (song->getName());
        if (! askForText ("Song Name", "Please enter a name for the new song:", name, true))
            return;

        const SetlistCollection::ModelLock lock (*c);
        // The prompt may have outlived the song. Comparing addresses does not touch the object, so
        // song is used again only once it is known to be still current.
        if (c->getCurrentSong() != song)
            return;

        auto copy = song->createDuplicate (name);
        if (auto* setlist = c->getCurrentSetlist())
            setlist->adoptSong (std::move (copy), false);
    });
}

//==============================================================================
void SetlistPanel::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
    {
        g.setTiledImageFill (backgroundImage, 0, 0, 1.0f);
        g.fillAll();
    }
    else
    {
        g.fillAll (juce::Colour (0xff2a2a2a));
    }

    // Tints the band from y = 4 to 40 behind the chooser and the menu button, which occupy 8 to
    // 32. Alpha 0x39 lets about 22 percent of the accent through.
    g.setColour (juce::Colour (0x39d2691e));
    g.fillRect (0, 4, getWidth(), 36);
}

// Lays out from the top down, then corrects for the minimized state. At 600 x 400 with the list
// open, half is 200: songs take 48 to 248, the lock strip 257 to 281, and the list starts at 289
// with a height of 111. Minimized without a loading bar, the strip moves to 372 and the songs grow
// to a height of 322, ending 2 pixels above it.
void SetlistPanel::resized()
{
    const int w = getWidth(), h = getHeight();
    // Exact halves round to the even number in the default rounding mode: a height of 401 gives
    // 200, 403 gives 202.
    const int half = (int) std::nearbyint (h * 0.5);

    // The right edge falls at w - 38, which leaves 7 pixels before the menu button at w - 31.
    cbSetlists.setBounds (64, 8, w - 102, 24);
    btnMenu.setBounds (w - 31, 8, 24, 24);
    songs.setBounds (0, 48, w, half);
    lblLocked.setBounds (0, half + 57, w - 24, 24);
    btnLock.setBounds (w - 24, half + 57, 24, 24);
    // Lies on top of the lock label, which it can do because it was added later. The offset of 9
    // pixels into the strip is repeated in the minimized branch.
    btnShowHideRackspaces.setBounds (4, half + 66, 16, 8);

    juce::Rectangle<int> list;

    if (! rackspacesMinimized)
    {
        // Below a height of about 178 nothing is left under the strip, and jmax keeps the height
        // from going negative.
        list = { 0, half + 89, w, juce::jmax (0, h - (half + 89)) };
    }
    else
    {
        // When minimized, the list area is exactly as high as the loading bar, or zero without
        // one, so the rackspace list is squeezed to no height rather than hidden.
        const int d = loadingBar.isVisible() ? progressBarHeight : 0;
        list = { 0, h - d, w, d };
        const int captionY = (h - d) - 24 - 4;
        lblLocked.setTopLeftPosition (0, captionY);
        btnLock.setTopLeftPosition (w - 24, captionY);
        btnShowHideRackspaces.setTopLeftPosition (4, captionY + 9);
        songs.setBounds (0, 48, w, juce::jmax (0, captionY - 48 - 2));
    }

    if (loadingBar.isVisible())
    {
        // Takes the bar's strip off the list area, at most what is there. The second call keeps
        // that position but restores the full bar height when the area was shorter.
        loadingBar.setBounds (list.removeFromBottom (juce::jmin (progressBarHeight, list.getHeight())));
        loadingBar.setBounds (loadingBar.getX(), loadingBar.getY(), list.getWidth(), progressBarHeight);
    }

    rackspaces.setBounds (list);
}

//==============================================================================
void SetlistPanel::comboBoxChanged (juce::ComboBox* box)
{
    // Item ids are the setlist index plus one, since a combo box uses 0 for no selection: id 1 is
    // setlist 0, "All Songs". The id, not the row, carries the index, so sorted names still select
    // the right setlist.
    if (box == &cbSetlists)
        if (auto* c = collection (context))
            c->selectSetlist (cbSetlists.getSelectedId() - 1);
}

void SetlistPanel::buttonClicked (juce::Button* button)
{
    if (button == &btnMenu)
        showMenu (&btnMenu);
    else if (button == &btnLock)
        toggleLock (juce::ModifierKeys::getCurrentModifiers().isShiftDown());
    else if (button == &btnShowHideRackspaces)
        toggleRackspaceList();
}

void SetlistPanel::toggleLock (bool allSongs)
{
    auto* c = collection (context);
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;
    auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;

    if (song == nullptr)
    {
        // The click has flipped the button although there is no song to lock; this sets it back to
        // unlocked.
        updateLockDisplay();
        return;
    }

    // Read once before anything changes, because the loop below reaches the current song too and
    // would otherwise change its own criterion midway.
    const bool wasLocked = song->locked;

    if (! allSongs)
    {
        song->setLocked (! wasLocked);
    }
    else
    {
        // The songs follow the current one instead of each flipping. With the current song
        // unlocked and another already locked, the locked one is skipped and the rest become
        // locked, so they end up alike.
        for (int i = 0; i < setlist->getNumSongs(); ++i)
            if (auto* s = setlist->getSong (i); s != nullptr && s->locked == wasLocked)
                s->setLocked (! wasLocked);

        if (setlist->getNumSongs() > 0)
            showStatusError (juce::String ("All songs ") + (wasLocked ? "unlocked" : "locked"));
    }

    updateLockDisplay();
}

void SetlistPanel::toggleRackspaceList()
{
    rackspacesMinimized = ! rackspacesMinimized;
    btnShowHideRackspaces.setDirection (rackspacesMinimized ? 0.75f : 0.25f);

    // Without a properties store the choice still applies, but it lasts only as long as this
    // panel.
    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        store->getPropertiesFile()->setValue (OptionKeys::setlistRackspacesMinimized, rackspacesMinimized);
        store->getPropertiesFile()->saveIfNeeded();
    }

    // The panel's own size has not changed, so the layout must be asked for directly.
    resized();
}

void SetlistPanel::refreshSetlistList()
{
    // Clearing and reselecting are silent; otherwise comboBoxChanged would run and select a
    // setlist in the model merely because the chooser was refilled.
    cbSetlists.clear (juce::dontSendNotification);
    auto* c = collection (context);
    if (c == nullptr)
        return;

    for (auto& [name, id] : c->getChooserEntries (sortSetlistNames))
        cbSetlists.addItem (name, id);

    // Matches the index-plus-one ids that comboBoxChanged decodes. With no current setlist the
    // chooser stays blank.
    if (c->getCurrentSetlist() != nullptr)
        cbSetlists.setSelectedId (c->getCurrentSetlistIndex() + 1, juce::dontSendNotification);
}

void SetlistPanel::updateLockDisplay()
{
    auto* c = collection (context);
    auto* song = c != nullptr ? c->getCurrentSong() : nullptr;
    // No current song counts as unlocked.
    const bool locked = song != nullptr && song->locked;

    if (rackspaces.selectionLocked != locked)
    {
        rackspaces.selectionLocked = locked;
        rackspaces.repaint();
    }

    lblLocked.setColour (juce::Label::backgroundColourId, accentWithAlpha (locked ? 0x60 : 0x30));
    btnLock.setVisible (true);
    // Must stay silent: a notification would arrive in buttonClicked as a click, and toggleLock
    // would flip the song's lock again.
    btnLock.setToggleState (locked, juce::dontSendNotification);
}

void SetlistPanel::setPredictiveLoadingProgress (double fraction)
{
    PredictiveLoadingProgress::show (loadingBar, fraction);
}

void SetlistPanel::updatePredictiveLoadingStatus (bool registerForProgress)
{
    // Reads the option again, as it may have changed since construction; the layout call at the
    // end then gives or takes back the bar's room.
    loadingBar.setVisible (context.getBoolOption (OptionKeys::dynamicLoading));

    if (registerForProgress)
        PredictiveLoadingProgress::follow (context, *this, loadingBar);

    resized();
}

//==============================================================================
juce::PopupMenu SetlistPanel::buildMenu()
{
    auto* c = collection (context);
    auto* commands = commandManager;
    juce::PopupMenu menu;

    auto addCommand = [&menu, commands] (int id, const char* text)   { CommandMenuItem::add (menu, commands, id, text); };

    Song* song = nullptr;
    // Kept as a member because performMenuResult turns an item id back into a name through it. It
    // has to match the menu built last.
    addToSetlistNames.clear();

    if (c != nullptr)
    {
        const SetlistCollection::ModelLock lock (*c);
        song = c->getCurrentSong();

        // Starts at 1 to leave out "All Songs" and skips the current setlist, so positions here
        // are not setlist indices. With A, B and C at 1 to 3 and B current, the names are A and C,
        // and the second item means C.
        for (int i = 1; i < c->getNumSetlists(); ++i)
            if (i != c->getCurrentSetlistIndex())
                addToSetlistNames.add (c->getSetlist (i)->getName());
    }

    menu.addSectionHeader ("Setlists");
    addCommand (C::newSetlist, "Add New Setlist...");
    addCommand (C::removeSetlist, "Remove Selected Setlist...");
    addCommand (C::duplicateSetlist, "Duplicate Selected Setlist...");
    addCommand (C::renameSetlist, "Rename Selected Setlist...");
    addCommand (C::addSongsToSetlist, "Add Song(s) to Setlist...");
    addCommand (C::exportAllSetlistSongs, "Export All Setlist Songs...");
    addCommand (C::createGigFromSetlist, "Create Gig From Setlist...");
    menu.addSeparator();
    menu.addSectionHeader ("Songs");
    addCommand (C::findSong, "Find Song...");
    addCommand (C::newSong, "Create New Song...");
    addCommand (C::duplicateSong, "Duplicate Selected Song...");
    addCommand (C::importSongs, "Import Song(s)...");
    addCommand (C::exportSelectedSong, "Export Selected Song...");
    addCommand (C::removeSong, "Remove Selected Song...");
    // This item and those of the submenu below are not commands; their ids come back from showMenu
    // and are handled by performMenuResult.
    menu.addItem (removePermanentlyItem, "Remove Selected Song Permanently...", song != nullptr);
    addCommand (C::lockUnlockSong, "Lock/Unlock Selected Song");
    addCommand (C::quickJump, "Quick Assign Rackspace/Variation...");
    addCommand (C::songProperties, "Song Properties...");

    juce::PopupMenu addTo;
    for (int k = 0; k < addToSetlistNames.size(); ++k)
        addTo.addItem (firstAddToSetlistItem + k, addToSetlistNames[k], true);
    menu.addSubMenu ("Add This Song To Setlist", addTo, song != nullptr && addTo.getNumItems() > 0);

    menu.addSeparator();
    menu.addSectionHeader ("Song Parts");
    addCommand (C::newSongPart, "Add New Song Part...");
    addCommand (C::duplicateSongPart, "Duplicate Selected Song Part");
    addCommand (C::removeSongPart, "Remove Selected Song Part...");
    addCommand (C::pushSongPartChanges, "Push Song Part Changes to Rackspace...");
    addCommand (C::bulkResetSongParts, "Bulk Reset to Different Rackspace/Variation...");
    addCommand (C::songPartProperties, "Song Part Properties...");
    return menu;
}

void SetlistPanel::showMenu (juce::Component* anchor)
{
    auto menu = buildMenu();
    auto options = juce::PopupMenu::Options();
    // Without an anchor the target is an empty rectangle at the mouse, so the menu opens there.
    options = anchor != nullptr ? options.withTargetComponent (anchor)
                                : options.withTargetScreenArea (juce::Rectangle<int> {}.withPosition (juce::Desktop::getMousePosition()));

    juce::Component::SafePointer<SetlistPanel> self (this);
    // Blocks until the menu closes and gives 0 when nothing was chosen. The panel can be deleted
    // in the meantime, hence the check before the result is used.
    const int result = menu.showMenu (options);

    if (self != nullptr)
        performMenuResult (result);
}

void SetlistPanel::performMenuResult (int result)
{
    auto* c = collection (context);

    if (result >= firstAddToSetlistItem && result <= 10005 && c != nullptr)
    {
        const auto name = addToSetlistNames[result - firstAddToSetlistItem];
        const SetlistCollection::ModelLock lock (*c);
        // Looked up by name because the setlists may have changed while the menu was open; if the
        // name is gone, nothing is added. The song added is the one current now, not when the menu
        // was built.
        auto* target = c->findSetlistByName (name);
        auto* song = c->getCurrentSong();

        if (target != nullptr && song != nullptr)
        {
            target->addSong (song, true);
            c->markGigChanged();
        }
    }
    else if (result == removePermanentlyItem && c != nullptr)
    {
        removeSong (c->getCurrentSong(), true);
    }

    btnMenu.repaint();
}

//==============================================================================
void SetlistPanel::removeSong (Song* song, bool permanently)
{
    auto* c = collection (context);
    if (song == nullptr || c == nullptr)
        return;

    // Index 0 is "All Songs". Removing a song there takes it out of every setlist, so it gets the
    // stronger question even when the plain command was used.
    const bool permanent = permanently || c->getCurrentSetlistIndex() == 0;

    if (! areYouSure (permanent ? "Are you sure you want to permanently delete this song from all setlists?"
                                : "Are you sure you want to remove this song from this setlist?"))
        return;

    const SetlistCollection::ModelLock lock (*c);
    auto* list = permanent ? c->getAllSongsList() : c->getCurrentSetlist();

    // The song may have gone while the question was open.
    if (list != nullptr && list->indexOfSong (song) >= 0)
    {
        list->removeSongAt (list->indexOfSong (song));
        c->markGigChanged();
    }
}

void SetlistPanel::createNewSong()
{
    auto* c = collection (context);
    if (c == nullptr || c->getCurrentSetlist() == nullptr)
        return;

    Song* song = nullptr;
    {
        // The song joins the setlist before the dialog opens, so the dialog edits the real object.
        // The inner scope releases the lock before the performer starts typing.
        const SetlistCollection::ModelLock lock (*c);
        song = c->getCurrentSetlist()->addNewSong (newSongName);
    }

    const bool confirmed = showSongPropertiesDialog (song, true);

    const SetlistCollection::ModelLock lock (*c);
    auto* all = c->getAllSongsList();
    // The song may have been removed during the dialog. Searching for its address comes first; its
    // name is read only if it is still listed.
    if (all == nullptr || all->indexOfSong (song) < 0)
        return;

    const auto name = song->getName();
    // A name of nothing but spaces fails, and so does the untouched placeholder.
    const bool valid = name.trim().isNotEmpty() && name != newSongName;

    if (confirmed && valid)
    {
        c->markGigChanged();
        return;
    }

    if (confirmed)
        DialogService::showMessage (DialogService::Icon::warning, "Missing name", "Please enter a valid name for your new song");

    // Reached after a cancel or an unusable name; it takes back the song added above. The gig is
    // marked as changed only on the successful path.
    if (all->indexOfSong (song) >= 0)
        all->removeSongAt (all->indexOfSong (song));
}

void SetlistPanel::addSongPart()
{
    auto* c = collection (context);
    // Tested before the prompt so that no name is asked for when there is no song to take the
    // part.
    if (c == nullptr || c->getCurrentSong() == nullptr)
        return;

    juce::String name ("<new song part>");
    if (! askForText ("Song Part Name", "Please enter a name for your song part", name, false))
        return;

    const SetlistCollection::ModelLock lock (*c);
    auto* setlist = c->getCurrentSetlist();
    // Fetched afresh after the prompt: the part goes to the song that is current now, even if
    // another was current when the prompt opened.
    auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;
    if (song == nullptr)
        return;

    song->addPart (name);
    c->markGigChanged();
    c->broadcast (NotificationNames::songChanged);
    setlist->selectSong (setlist->getCurrentSongIndex(), song->getCurrentPartIndex());
}

void SetlistPanel::removeSongPart()
{
    auto* c = collection (context);
    auto* song = c != nullptr ? c->getCurrentSong() : nullptr;
    if (song == nullptr)
        return;

    // A song keeps at least one part, so the last one is refused before the question is asked.
    if (song->getNumParts() < 2)
    {
        DialogService::showMessage (DialogService::Icon::warning, "Removal not possible", "There must always be at least one song part.");
        return;
    }

    if (! areYouSure ("Are you sure you want to remove this song part?"))
        return;

    const SetlistCollection::ModelLock lock (*c);
    // Here the song must still be the one the question was about. If it is not, or if no part was
    // removed, the gig stays unmarked and nothing is broadcast.
    if (c->getCurrentSong() == song && song->removeCurrentPart())
    {
        c->markGigChanged();
        c->broadcast (NotificationNames::songChanged);
    }
}

void SetlistPanel::addSetlist()
{
    auto* c = collection (context);
    if (c == nullptr)
        return;

    juce::String name ("<new setlist>");
    if (! askSetlistName (name, false))
        return;

    c->addSetlist (name);
}

void SetlistPanel::removeSetlist()
{
    auto* c = collection (context);
    // Goes by what the chooser shows. "All Songs" gives 0 and an empty selection gives -1, and
    // both are refused below.
    const int index = cbSetlists.getSelectedId() - 1;

    if (index <= 0)
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error", allSongsError);
        return;
    }

    if (c == nullptr || ! areYouSure ("Are you sure you want to remove the current setlist?"))
        return;

    const SetlistCollection::ModelLock lock (*c);
    const int current = c->getCurrentSetlistIndex();

    // Checked under the lock because the number of setlists may have shrunk while the question was
    // open.
    if (index >= c->getNumSetlists() || ! c->removeSetlist (index))
        return;

    // Keeps the same setlist selected where possible. Of setlists 0 to 3, removing 1 while 3 is
    // current selects 2, the same setlist one place down; removing 3 while 1 is current stays at
    // 1. Removing the current one selects its successor, or the new last one: removing current 3
    // selects 2.
    int next = current;
    if (index < current)
        next = juce::jmax (current - 1, 0);
    else if (index == current)
        next = juce::jmin (index, c->getNumSetlists() - 1);

    c->selectSetlist (next);
}

void SetlistPanel::duplicateSetlist()
{
    auto* c = collection (context);
    auto* setlist = ownCurrentSetlist (c, "You cannot duplicate the 'All Songs' list!");
    if (setlist == nullptr)
        return;

    juce::String name = setlist->getName() + " Copy";
    if (! askSetlistName (name, true))
        return;

    // The prompt may have outlived the setlist or the selection; the copy is made only if the same
    // setlist is still current.
    if (c->getCurrentSetlist() == setlist)
        c->duplicateSetlist (setlist, name);
}

void SetlistPanel::renameSetlist()
{
    auto* c = collection (context);
    auto* setlist = ownCurrentSetlist (c, "You cannot rename the 'All Songs' list!");
    if (setlist == nullptr)
        return;

    juce::String name = setlist->getName();
    if (! askSetlistName (name, false))
        return;

    {
        const SetlistCollection::ModelLock lock (*c);
        if (c->getCurrentSetlist() != setlist)
            return;
        // The entered name is made unique here, so the stored name can differ from what was typed.
        setlist->setName (c->makeUniqueSetlistName (name));
    }

    // Done after the lock's scope has ended. The broadcast brings the new name into the chooser
    // through refreshSetlistList; while a gig is loading, neither the broadcast nor the change
    // mark is made.
    if (! c->isLoading())
    {
        c->broadcast (NotificationNames::setlistChanged);
        c->markGigChanged();
    }
}
