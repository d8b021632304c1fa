/*
 * Turns the current setlist into a two-level tree of song rows and part rows, and turns drags on
 * those rows back into moves in the model. Notifications drive it: changes to songs, parts or
 * setlists go through rebuild, which deletes and recreates the rows, while a mere switch of song
 * or part goes through syncSelection, which reuses them. Because rows are deleted so freely,
 * dropTargetItem, the one row pointer kept between calls, is cleared before they go. During a
 * drag, updateDropTarget picks the target row, paintOverChildren draws the insert line from it,
 * and a short timer scrolls the view near the edges.
 */
#include "setlist/SetlistTreeView.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/BaseSetlistTreeItem.h"
#include "setlist/Song.h"

namespace
{
const juce::Colour noSongsColour (0xff808080);
const juce::Colour insertLineColour (0xfff5f5f5);
} // namespace

SetlistTreeView::SetlistTreeView (EngineContext& engineContext) : context (engineContext)
{
    setName ("Setlist Tree");
    // The drag, paint and scroll code looks only at getSelectedItem (0), so at most one row may be
    // selected.
    setMultiSelectEnabled (false);
    setRootItem (new RootItem());
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    // Songs start closed; rebuild and syncSelection open the current one.
    setDefaultOpenness (false);
    getViewport()->setScrollBarThickness (6);
    // A fully transparent colour switches off the tree's own fill behind the selected row.
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colour (0x00000000));
    subscribeToNotifications();
}

// The tree view does not own its root item, so the root is deleted here, while the view the rows
// refer to still exists. Notifications and the timer are stopped first, so that neither works on a
// tree that is being taken down.
SetlistTreeView::~SetlistTreeView()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    stopTimer();
    dropTargetItem = nullptr;
    deleteRootItem();
}

void SetlistTreeView::subscribeToNotifications()
{
    auto* bus = KorvaneNotificationSystem::getGlobalsBus();
    if (bus == nullptr)
        return;

    // The callbacks hold a SafePointer, which becomes null when the component is deleted, so a
    // late call does nothing.
    juce::Component::SafePointer<SetlistTreeView> self (this);
    // Builds the two rebuild callbacks, one that keeps the scroll position and one that goes to
    // the last song. The rebuild happens as soon as the callback is run.
    auto rebuildLater = [self] (bool toEnd) { return [self, toEnd] { if (self != nullptr) self->rebuild (toEnd); }; };

    bus->subscribe (NotificationNames::songChanged, this, rebuildLater (false));
    bus->subscribe (NotificationNames::songPartChanged, this, rebuildLater (false));
    bus->subscribe (NotificationNames::setlistChanged, this, rebuildLater (false));
    bus->subscribe (NotificationNames::scrollSetlistDown, this, rebuildLater (true));
    // A switch changes no rows, so the selection is moved without a rebuild.
    bus->subscribe (NotificationNames::songOrPartSwitched, this, [self] { if (self != nullptr) self->syncSelection(); });
    bus->subscribe (NotificationNames::rackspaceLoadStateChanged, this, [self] { if (self != nullptr) self->repaint(); });
}

SetlistCollection* SetlistTreeView::collection() const
{
    return SetlistCollection::of (context);
}

Setlist* SetlistTreeView::currentSetlist() const
{
    auto* c = collection();
    return c != nullptr ? c->getCurrentSetlist() : nullptr;
}

// The device manager's current settings decide when it is a KVAudioDeviceManager; with another
// kind of manager the stored options are read instead. In both cases one accepted device is
// enough.
bool SetlistTreeView::programChangesAccepted() const
{
    if (auto* manager = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return manager->acceptAnyProgramChange || ! manager->allowedProgramChangeDevices.isEmpty();

    return context.getBoolOption (OptionKeys::acceptAnyPCMessages)
        || context.getStringOption (OptionKeys::acceptPCFrom).isNotEmpty();
}

// The assignment map goes from song index to a list of pairs of part index and combined program
// and bank value. If song 4 has two entries and the first holds program 9 in bank 2, the one-based
// text is "*10" and bank becomes 2; with a single entry it is "10". Without entries the same song
// shows "5", or "-" when 4 is a key in the program-change map.
juce::String SetlistTreeView::songNumberText (const Setlist& setlist, int songIndex, bool zeroBased, int& bank)
{
    const int z = zeroBased ? 0 : 1;
    // Callers always get a defined bank, also on the paths that find no assignment.
    bank = 0;

    const auto& assignments = setlist.getPartAssignmentMap();
    const auto found = assignments.find (songIndex);

    if (found != assignments.end() && ! found->second.empty())
    {
        const int value = found->second.front().second;
        bank = Setlist::bankOf (value);
        return (found->second.size() > 1 ? "*" : "") + juce::String (Setlist::programOf (value) + z);
    }

    // Another song's program change takes the number this song would answer to.
    if (setlist.getProgramChangeMap().count (songIndex) > 0)
        return "-";

    return juce::String (songIndex + z);
}

//==============================================================================
void SetlistTreeView::rebuild (bool scrollToEnd)
{
    auto* c = collection();
    // Scroll position and selection are noted before the rows go. The selection is kept as an
    // identifier string because the item pointer is dead after clearSubItems.
    const auto scrollPosition = getViewport()->getViewPosition();
    auto* rememberedSelection = getSelectedItem (0);
    const juce::String rememberedId = rememberedSelection != nullptr ? rememberedSelection->getItemIdentifierString() : juce::String();

    auto* root = getRootItem();
    // clearSubItems deletes the rows, so the drop target must not point at one of them any more.
    dropTargetItem = nullptr;
    root->clearSubItems();

    if (c != nullptr)
    {
        // The lock is held while songs, parts and assignments are read, so that the indices given
        // to the rows all belong to one state of the model.
        const SetlistCollection::ModelLock lock (*c);

        if (auto* setlist = c->getCurrentSetlist())
        {
            const int currentSong = setlist->getCurrentSongIndex();
            const auto& assignments = setlist->getPartAssignmentMap();

            for (int s = 0; s < setlist->getNumSongs(); ++s)
            {
                auto* song = setlist->getSong (s);
                auto* songItem = new SongTreeViewItem (*this, s, 50, 50);
                // The row joins the tree before it is selected, since deselecting the others
                // starts from the top-level item the row belongs to.
                root->addSubItem (songItem);

                if (s == currentSong)
                {
                    songItem->setSelected (true, true, juce::dontSendNotification);
                    songItem->setOpen (true);
                }

                // A song without assignments has no entry here, and its parts then keep program -1
                // and bank 0.
                const auto list = assignments.find (s);

                for (int j = 0; j < song->getNumParts(); ++j)
                {
                    int program = -1, bank = 0;

                    if (list != assignments.end())
                    {
                        for (auto& entry : list->second)
                        {
                            // The list need not hold an entry for each part, so it is searched by
                            // part index; the first match counts.
                            if (entry.first == j)
                            {
                                program = Setlist::programOf (entry.second);
                                bank = Setlist::bankOf (entry.second);
                                break;
                            }
                        }
                    }

                    auto* partItem = new SongPartTreeViewItem (*this, s, j, program, bank, 40, 50);
                    songItem->addSubItem (partItem);

                    // Selecting the part deselects its song row, so the song row stays selected
                    // only if no part matches the current index.
                    if (s == currentSong && j == song->getCurrentPartIndex())
                        partItem->setSelected (true, true, juce::dontSendNotification);
                }
            }
        }
    }

    root->treeHasChanged();
    dropTargetItem = nullptr;

    if (scrollToEnd)
    {
        // An empty setlist has no last row to scroll to.
        if (root->getNumSubItems() > 0)
            scrollToKeepItemVisible (root->getSubItem (root->getNumSubItems() - 1));
    }
    else
    {
        // The old position is restored first, and the view moves on only if a different row is now
        // selected. An edit that leaves the selection where it was therefore does not make the
        // list jump.
        getViewport()->setViewPosition (scrollPosition);
        auto* selected = getSelectedItem (0);

        if (selected != nullptr && selected->getItemIdentifierString() != rememberedId)
            revealSelectedPart();
    }

    repaint();
}

// Works on the rows of the last rebuild, so the model's indices are checked against the row counts
// before use. If the current song has no row yet, the tree stays as it is.
void SetlistTreeView::syncSelection()
{
    auto* setlist = currentSetlist();
    if (setlist == nullptr)
        return;

    const int current = setlist->getCurrentSongIndex();
    auto* root = getRootItem();

    if (current < 0 || current >= root->getNumSubItems())
        return;

    // Opens one song and closes the rest: with song 2 of five current, rows 0, 1, 3 and 4 end up
    // closed. Rows already in the right state are not touched.
    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* item = root->getSubItem (i);
        if (item->isOpen() != (i == current))
            item->setOpen (i == current);
    }

    auto* songItem = root->getSubItem (current);

    // The song row is selected first, as the fallback for a song without a usable current part.
    if (getSelectedItem (0) != songItem)
    {
        songItem->setSelected (true, true, juce::dontSendNotification);
        songItem->repaintItem();
    }

    auto* song = setlist->getSong (current);
    const int part = song != nullptr ? song->getCurrentPartIndex() : -1;

    // The range check covers both a missing song, where part is -1, and a part that has no row
    // yet.
    if (auto* partItem = juce::isPositiveAndBelow (part, songItem->getNumSubItems()) ? songItem->getSubItem (part) : nullptr)
    {
        partItem->setSelected (true, true, juce::dontSendNotification);
        partItem->repaintItem();
    }

    revealSelectedPart();
    repaint();
}

// Scrolls in order of rising importance, since each call may undo part of the one before. When not
// everything fits, the selected part, which comes last, is the row sure to be in view. Does
// nothing when a song row is selected.
void SetlistTreeView::revealSelectedPart()
{
    auto* part = dynamic_cast<SongPartTreeViewItem*> (getSelectedItem (0));
    if (part == nullptr)
        return;

    auto* songItem = part->getParentItem();
    auto* root = getRootItem();
    const int songRow = songItem != nullptr ? songItem->getIndexInParent() : -1;

    // The last song has no row after it.
    if (songRow + 1 < root->getNumSubItems())
        scrollToKeepItemVisible (root->getSubItem (songRow + 1));

    if (songItem != nullptr)
    {
        scrollToKeepItemVisible (songItem);
        // The song's last part is brought in too, so that the whole open song shows if there is
        // room.
        if (songItem->getNumSubItems() > 0)
            scrollToKeepItemVisible (songItem->getSubItem (songItem->getNumSubItems() - 1));
    }

    scrollToKeepItemVisible (part);
}

void SetlistTreeView::requestMenu()
{
    if (context.isSetlistMode() && onMenuRequested != nullptr)
        onMenuRequested();
}

//==============================================================================
void SetlistTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));

    if (getRootItem() == nullptr || getRootItem()->getNumSubItems() == 0)
    {
        // The text is centred in the upper half only: in a view 400 high its middle is at 100.
        g.setColour (noSongsColour);
        g.setFont (13.0f);
        g.drawText ("No Songs", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

// Draws the line that shows where the dragged row would land. The selected row stands for the
// dragged one, so nothing is drawn while it is over itself or over a row of the other kind.
void SetlistTreeView::paintOverChildren (juce::Graphics& g)
{
    auto* selected = getSelectedItem (0);

    if (dropTargetItem == nullptr || selected == nullptr || selected == dropTargetItem)
        return;

    const bool bothSongs = dynamic_cast<SongTreeViewItem*> (selected) != nullptr && dynamic_cast<SongTreeViewItem*> (dropTargetItem) != nullptr;
    const bool bothParts = dynamic_cast<SongPartTreeViewItem*> (selected) != nullptr && dynamic_cast<SongPartTreeViewItem*> (dropTargetItem) != nullptr;

    if (! bothSongs && ! bothParts)
        return;

    // Positions relative to the visible tree area take the scrolling into account, as the line is
    // painted on the view and not on its content.
    const auto target = dropTargetItem->getItemPosition (true);
    const auto dragged = selected->getItemPosition (true);

    // Below the target when dragged downwards: the row with its open sub-rows.
    int totalHeight = dropTargetItem->getItemHeight();
    if (dropTargetItem->isOpen())
        for (int i = 0; i < dropTargetItem->getNumSubItems(); ++i)
            totalHeight += dropTargetItem->getSubItem (i)->getItemHeight();

    // Dragging upwards puts the line at the target's top edge, dragging downwards at the bottom of
    // its block. With a target at y 100, a row height of 50 and two open sub-rows of 40, the line
    // is at 102 or at 228.
    const int lineY = dragged.getY() > target.getY() ? target.getY() + 2 : target.getY() + totalHeight - 2;

    g.setColour (insertLineColour.withAlpha ((juce::uint8) 0xbf));
    g.fillRect (target.getX(), lineY, getViewport()->getMaximumVisibleWidth() - target.getX(), insertLineThickness);
}

void SetlistTreeView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        requestMenu();
}

//==============================================================================
bool SetlistTreeView::updateDropTarget (const SourceDetails& details)
{
    // The target is found afresh on each call, so a position without a valid row leaves it null.
    dropTargetItem = nullptr;
    lastDragPosition = details.localPosition;

    // Drags that start in another component never get a target here.
    if (details.sourceComponent.get() == this)
    {
        auto* under = getItemAt (details.localPosition.y);
        const auto description = details.description.toString();

        if (description == "SONG")
        {
            dropTargetItem = under;
        }
        else if (description == "SONGPART")
        {
            auto* selected = dynamic_cast<SongPartTreeViewItem*> (getSelectedItem (0));
            auto* target = dynamic_cast<SongPartTreeViewItem*> (under);

            // A part may be dropped only among the parts of its own song; over a song row or
            // another song's part there is no target.
            if (selected != nullptr && target != nullptr && target->songIndex == selected->songIndex)
                dropTargetItem = target;
        }
    }

    // Each move restarts the interval, so scrolling begins once the mouse has rested for that
    // long.
    startTimer (autoScrollIntervalMs);
    repaint();
    return dropTargetItem != nullptr;
}

bool SetlistTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    // The drag container asks this while it looks for a target, so the question also updates the
    // drop row and the timer.
    return updateDropTarget (details);
}

void SetlistTreeView::itemDragEnter (const SourceDetails&)
{
    // The drop row has already been set by isInterestedInDragSource.
    repaint();
}

void SetlistTreeView::itemDragMove (const SourceDetails& details)
{
    updateDropTarget (details);
}

void SetlistTreeView::itemDragExit (const SourceDetails&)
{
    dropTargetItem = nullptr;
    stopTimer();
    repaint();
}

void SetlistTreeView::itemDropped (const SourceDetails& details)
{
    stopTimer();

    // The target is worked out again from the drop position. This also restarts the timer, which
    // is why it is stopped a second time below.
    if (details.sourceComponent.get() == this)
        updateDropTarget (details);

    auto* target = dropTargetItem;
    auto* selected = getSelectedItem (0);
    auto* c = collection();
    stopTimer();

    if (details.sourceComponent.get() == this && target != nullptr && selected != nullptr && c != nullptr)
    {
        auto* songFrom = dynamic_cast<SongTreeViewItem*> (selected);
        auto* songTo = dynamic_cast<SongTreeViewItem*> (target);
        auto* partFrom = dynamic_cast<SongPartTreeViewItem*> (selected);
        auto* partTo = dynamic_cast<SongPartTreeViewItem*> (target);

        if (songFrom != nullptr && songTo != nullptr)
        {
            // The indices are copied now because rebuild deletes both rows.
            const int from = songFrom->songIndex, to = songTo->songIndex;
            {
                // The inner block releases the lock before the rows are rebuilt; rebuild takes it
                // again for its own reading.
                const SetlistCollection::ModelLock lock (*c);
                if (auto* setlist = c->getCurrentSetlist())
                    setlist->moveSong (from, to, false);
            }
            c->markGigChanged();
            dropTargetItem = nullptr;
            rebuild (false);
        }
        else if (partFrom != nullptr && partTo != nullptr && partFrom->songIndex == partTo->songIndex)
        {
            const int from = partFrom->partIndex, to = partTo->partIndex;
            {
                const SetlistCollection::ModelLock lock (*c);
                auto* song = partFrom->getSong();

                // The rows may be older than the model, so both indices are checked against the
                // song's present part count under the lock.
                if (song != nullptr && from != to && juce::isPositiveAndBelow (from, song->getNumParts())
                    && juce::isPositiveAndBelow (to, song->getNumParts()))
                {
                    song->movePart (from, to);
                    c->markGigChanged();
                }
            }
            dropTargetItem = nullptr;
            rebuild (false);
        }
    }

    dropTargetItem = nullptr;
    repaint();
}

// Moves the view by about one row when the mouse is within a row's height of the top or bottom
// edge. The result tells the timer whether anything moved, so scrolling ends by itself at the end
// of the list.
bool SetlistTreeView::autoScrollDuringDrag()
{
    if (dropTargetItem == nullptr)
        return false;

    const int rowHeight = dropTargetItem->getItemHeight();
    auto* under = getItemAt (lastDragPosition.y);
    if (under == nullptr)
        return false;

    auto* viewport = getViewport();
    const auto before = viewport->getViewPosition();

    if (lastDragPosition.y < rowHeight)
    {
        const int top = under->getItemPosition (false).getY();
        // With a view at 200, a row top of 200 and a row height of 50, the view goes to 150. The
        // inner limit prevents a jump downwards, the outer one a negative position.
        viewport->setViewPosition (before.x, juce::jmax (0, juce::jmin (before.y, top - rowHeight)));
    }
    else if (lastDragPosition.y > getHeight() - rowHeight)
    {
        const int bottom = under->getItemPosition (false).getBottom();
        const int wanted = bottom + rowHeight - viewport->getViewHeight();
        // With a row bottom of 600, a row height of 50 and a view 400 high, the view goes to 250,
        // and never back up from where it is.
        viewport->setViewPosition (before.x, juce::jmax (before.y, wanted));
    }
    else
    {
        return false;
    }

    return viewport->getViewPosition() != before;
}

void SetlistTreeView::timerCallback()
{
    // The timer works as a single shot that is armed again only while scrolling makes progress.
    stopTimer();

    if (autoScrollDuringDrag())
        startTimer (autoScrollIntervalMs);
}
