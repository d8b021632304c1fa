/*
 * Draws the rows of a two-level tree and turns clicks on them into switches of rackspace or
 * variation. Outside chooser mode a selection switches and a double click opens a properties
 * dialog; in chooser mode a selection only moves the marking within the tree. Rows look up the
 * gig, the rackspace and the tree again at each use and give up when one they need is missing.
 * Switches and dialogs are posted to the message loop with copies of the row's indexes, because
 * the row itself may be deleted before they run.
 */
#include "inspectors/BaseRackSpaceTreeItem.h"

#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/StatusMessages.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/RackSpaceTreeNumbers.h"
#include "inspectors/RackSpacesTreeView.h"
#include "inspectors/RackspaceListCommands.h"
#include "inspectors/RacksAndVariations.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/MarkedRowLook.h"

namespace
{
int rowHeightOption (EngineContext& context, const char* key)
{
    // The clamp keeps rows usable whatever the option holds: a stored 5 gives 12 pixels and a
    // stored 100 gives 48.
    return juce::jlimit (12, 48, context.getIntOption (key));
}

bool zeroBased (EngineContext& context)   { return context.getBoolOption (OptionKeys::zeroBasedPC); }

const juce::Colour highlightGreen (0xff006400);

juce::Colour separatorColour()   { return juce::Colour (0xff555555).darker (0.4f); }

juce::Colour loadStateColour (int state)
{
    switch (state)
    {
        case 1:  return juce::Colour (0xff8b0000);
        case 2:
        case 3:  return juce::Colour (0xffffff00);
        default: return juce::Colour (0xff8fbc8f);
    }
}

/** The current song while the setlist view shows, else null. */
Song* songInSetlistMode (EngineContext& context)
{
    if (! context.isSetlistMode())
        return nullptr;

    auto* setlists = SetlistCollection::of (context);
    return setlists != nullptr ? setlists->getCurrentSong() : nullptr;
}

/** In setlist mode, the current part of the current song takes the rackspace and
    variation that were chosen. */
void assignToCurrentSongPart (EngineContext& context, int rackspace, int variation)
{
    // A locked song keeps its parts as they are, and a song without a current part stores nothing.
    if (auto* song = songInSetlistMode (context); song != nullptr && ! song->locked)
        if (auto* part = song->getCurrentSongPart())
            part->setRackspaceAndVariation (rackspace, variation, false);
}

/** Runs an action on the message loop, once the click that asked for it has been
    handled: the action may rebuild the tree and so delete the row that was clicked. */
void afterThisClick (std::function<void()> action)
{
    juce::MessageManager::callAsync (std::move (action));
}
} // namespace

//==============================================================================
RackSpace* BaseRackSpaceTreeItem::getRackspace() const
{
    // The index is resolved anew on each call, so the row answers for whatever rackspace has that
    // index now, not for the one it was built from.
    auto* g = context.findGig();
    return g != nullptr ? g->getRackspace (rackspaceIndex) : nullptr;
}

RackSpacesTreeView* BaseRackSpaceTreeItem::getTree() const
{
    // The cast gives null while the row has no owner view, so callers test the result before use.
    return dynamic_cast<RackSpacesTreeView*> (getOwnerView());
}

bool BaseRackSpaceTreeItem::refusedByLockedSong()
{
    auto* song = songInSetlistMode (context);

    // Outside setlist mode song is null, so a lock can refuse a choice only while the setlist view
    // shows.
    if (song == nullptr || ! song->locked)
        return false;

    if (auto* tree = getTree())
        showTransientLabel (lockedNotice, tree, juce::Colour (0xffff0000).withAlpha ((juce::uint8) 0x7f),
                            juce::Colour (0xffffffff), 1500, 18.0f);

    // The announcement reaches the views later, on the message loop, so this row is
    // still there to be deselected.
    context.broadcast (NotificationNames::rackSpaceSwitched);
    // This calls itemSelectionChanged (false) on the same row from within its own selection
    // handler. Both row classes return early on a deselection outside chooser mode, so the nested
    // call ends there and starts no switch.
    setSelected (false, false, juce::sendNotification);
    repaintItem();
    return true;
}

void BaseRackSpaceTreeItem::itemClicked (const juce::MouseEvent& e)
{
    auto* tree = getTree();
    auto* g = context.findGig();

    if (tree == nullptr || tree->chooserMode)
        return;

    // Selecting the row of the active rackspace switches nothing in itemSelectionChanged(), so
    // while the global rackspace is selected these announcements are made on the click itself.
    if (g != nullptr && g->globalRackspaceSelected)
    {
        context.broadcast (NotificationNames::rackSpaceModified);
        context.broadcast (NotificationNames::rackSpaceSwitched);
    }

    if (e.mods.isRightButtonDown() && ! context.isSetlistMode())
    {
        // The pane may be closed before the posted action runs; the safe pointer is null then, as
        // it is when the tree has no such parent, and the action does nothing.
        juce::Component::SafePointer<RacksAndVariations> pane (tree->findParentComponentOfClass<RacksAndVariations>());
        afterThisClick ([pane] { if (pane != nullptr) pane->showMoreMenu (nullptr); });
    }
}

//==============================================================================
int RackSpaceTreeViewItem::getItemHeight() const
{
    return rowHeightOption (context, OptionKeys::rackspaceTreeHeight);
}

bool RackSpaceTreeViewItem::isHighlighted() const
{
    auto* tree = getTree();

    // In chooser mode a rackspace row is lit on behalf of its selected variation. Otherwise the
    // highlight follows the gig's current rackspace and not the tree's selection, so it is right
    // after a switch made elsewhere too.
    if (tree != nullptr && tree->chooserMode)
    {
        for (int i = 0; i < getNumSubItems(); ++i)
            if (getSubItem (i)->isSelected())
                return true;

        return false;
    }

    auto* g = context.findGig();
    return g != nullptr && g->getCurrentRackspaceIndex() == rackspaceIndex;
}

void RackSpaceTreeViewItem::paintItem (juce::Graphics& g, int w, int h)
{
    auto* rackspace = getRackspace();
    auto* tree = getTree();
    auto* gig = context.findGig();

    if (rackspace == nullptr || tree == nullptr || gig == nullptr)
        return;

    const bool highlighted = isHighlighted();
    // While the selection is locked, the rows that cannot be chosen fade and the highlighted one
    // keeps its full strength.
    const bool faint = tree->selectionLocked && ! highlighted;
    // The share of the row height used for the font: a row of 30 pixels gets 19.2, or 21 when
    // highlighted.
    float factor = 0.64f;

    if (highlighted)
    {
        MarkedRowLook::draw (g, highlightGreen, w, h);
        factor = 0.7f;
    }
    else if (context.getBoolOption (OptionKeys::dynamicLoading))
    {
        // The load state shows as a 4-pixel bar at either edge, and only on rows that are not
        // highlighted, as the highlight takes this branch's place.
        g.setColour (loadStateColour (rackspace->loading().getLoadState()).withAlpha ((juce::uint8) 0x59));
        g.fillRect (0, 0, 4, h);
        g.fillRect (w - 4, 0, 4, h);
    }

    const auto separator = separatorColour();
    g.setColour (faint ? separator.withAlpha ((juce::uint8) 0x33) : separator);
    g.fillRect (0, 0, w, 2);

    auto text = tree->findColour (juce::ListBox::textColourId);
    text = text.withMultipliedAlpha (highlighted ? 1.0f : 0.6f);

    // withAlpha() replaces the alpha where withMultipliedAlpha() above scales it, so a faint row
    // ends at 0x33 (a fifth) whatever the theme's text colour had. The order matters: scaling
    // afterwards would fade it further.
    if (faint)
        text = text.withAlpha ((juce::uint8) 0x33);

    const auto number = RackSpaceTreeNumbers::forRackspace (gig->getProgramChangeMap(), rackspaceIndex, zeroBased (context));
    const juce::Font nameFont ((float) h * factor);

    if (number.bank != 0)
    {
        g.setColour (text);
        g.setFont (12.0f);
        g.drawText (RackSpaceTreeNumbers::bankText (number.bank), w - bankColumnWidth - 2, 2, bankColumnWidth, h,
                    juce::Justification::topRight, true);
    }

    // Set only after the bank text, which leaves the 12-point font in the graphics context.
    g.setFont (nameFont);
    // The number column widens with the row, as the font does: 30 pixels at a height of 24, 54 at
    // 48 and 18 at 12.
    const int numberRight = numberColumnWidth + h - 24;
    g.setColour (tree->programChangesAccepted ? text : text.withAlpha ((juce::uint8) 0x33));
    g.drawText (number.number, 0, 0, numberRight, h, juce::Justification::centredRight, true);

    g.setColour (text);
    g.drawText (rackspace->getName(), numberRight + 8, 0, w - numberRight, h, juce::Justification::centredLeft, true);
}

void RackSpaceTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* tree = getTree();

    if (tree == nullptr || tree->chooserMode || context.isSetlistMode())
        return;

    juce::Component::SafePointer<RacksAndVariations> pane (tree->findParentComponentOfClass<RacksAndVariations>());
    auto* rackspace = getRackspace();

    if (pane == nullptr || rackspace == nullptr)
        return;

    // The dialog runs its own loop: it is opened once this click is over.
    const int index = rackspaceIndex;
    // The lambda captures the index and the engine context but not this, since the row may be gone
    // by then. The rackspace is looked up again for the same reason: it may have been removed
    // since the click.
    afterThisClick ([pane, index, &engine = context]
    {
        auto* g = engine.findGig();

        if (pane != nullptr && g != nullptr)
            if (auto* r = g->getRackspace (index))
                RackspaceListCommands::showRackspacePropertiesDialog (engine, pane, r);
    });
}

void RackSpaceTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    if (tree->chooserMode)
    {
        // Choosing a rackspace in a picker means choosing its first variation. The call deselects
        // the other rows, this one included, which comes back here with false and only repaints;
        // the variation's own handler then opens this row.
        if (isNowSelected && getNumSubItems() > 0)
            getSubItem (0)->setSelected (true, true, juce::sendNotification);

        repaintItem();
        return;
    }

    auto* rackspace = getRackspace();

    // Deselections and the rackspace that is already active need no switch, so selecting the
    // active row again has no effect.
    if (rackspace == nullptr || rackspace->isActive() || ! isNowSelected)
        return;

    if (refusedByLockedSong())
        return;

    // The switch is made after the click: it announces itself, and the tree is built
    // again from that announcement.
    const int index = rackspaceIndex;
    afterThisClick ([index, &engine = context]
    {
        if (auto* g = engine.findGig())
        {
            g->switchToRackspace (index, -1, true, nullptr);

            // Read after the switch, so the song part is given the variation that the rackspace
            // has then, not the one it had at the click.
            if (auto* r = g->getRackspace (index))
                assignToCurrentSongPart (engine, index, r->variations().getCurrentVariationIndex());
        }
    });
}

//==============================================================================
int PresetTreeViewItem::getItemHeight() const
{
    return rowHeightOption (context, OptionKeys::variationTreeHeight);
}

bool PresetTreeViewItem::isHighlighted() const
{
    auto* tree = getTree();

    if (tree != nullptr && tree->chooserMode)
        return isSelected();

    auto* g = context.findGig();
    auto* rackspace = getRackspace();
    // Both indexes must match: with rackspace 2 current, the row for variation 1 of rackspace 3
    // stays plain even if that is rackspace 3's own current variation.
    return g != nullptr && rackspace != nullptr && g->getCurrentRackspaceIndex() == rackspaceIndex
           && rackspace->variations().getCurrentVariationIndex() == variationIndex;
}

void PresetTreeViewItem::paintItem (juce::Graphics& g, int w, int h)
{
    auto* rackspace = getRackspace();
    auto* tree = getTree();

    if (rackspace == nullptr || tree == nullptr)
        return;

    const bool highlighted = isHighlighted();
    const bool faint = tree->selectionLocked && ! highlighted;

    if (highlighted)
    {
        g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0xbf));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
        g.fillRect (0, 0, w, h);
    }

    auto text = tree->findColour (juce::ListBox::textColourId).brighter (0.4f);
    text = text.withMultipliedAlpha (highlighted ? 1.0f : 0.6f);

    if (faint)
        text = text.withAlpha ((juce::uint8) 0x33);

    const juce::Font nameFont (0.65f * (float) h);
    g.setFont (nameFont);
    // With a height of 24 the name starts at 40 and the number is right-aligned to end at 30,
    // which leaves a gap of 10 pixels.
    const int nameLeft = numberColumnWidth + h - 24;

    // A variation without a permanent number leaves the column blank, yet its name starts at the
    // same place, so names line up.
    if (programNumber != -1)
    {
        const auto number = RackSpaceTreeNumbers::forVariation (programNumber, bankNumber, zeroBased (context));
        g.setColour (tree->programChangesAccepted ? text : text.withAlpha ((juce::uint8) 0x33));
        g.drawText (number.number, 0, 0, nameLeft - 10, h, juce::Justification::centredRight, true);

        if (bankNumber > 0)
        {
            g.setFont (12.0f);
            g.drawText (RackSpaceTreeNumbers::bankText (bankNumber), w - bankColumnWidth - 2, 2, bankColumnWidth, h,
                        juce::Justification::topRight, true);
            // The name below needs its own font back after the small bank text.
            g.setFont (nameFont);
        }
    }

    // The variation may have been removed since the tree was built; the name is asked for only
    // while the index is valid, and the row is otherwise drawn without text.
    const auto name = juce::isPositiveAndBelow (variationIndex, rackspace->variations().getNumVariations())
                          ? rackspace->variations().getVariationName (variationIndex) : juce::String();
    g.setColour (text);
    g.drawText (name, nameLeft, 0, w - nameLeft, h, juce::Justification::centredLeft, true);
}

void PresetTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    if (tree->chooserMode)
    {
        // The first click of the pair has already selected this row, so the dialog can close at
        // once; 1 becomes the result of its modal state.
        if (auto* dialog = tree->findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (1);

        return;
    }

    if (context.isSetlistMode())
        return;

    juce::Component::SafePointer<RacksAndVariations> pane (tree->findParentComponentOfClass<RacksAndVariations>());

    if (pane == nullptr)
        return;

    const int r = rackspaceIndex, v = variationIndex;
    afterThisClick ([pane, r, v, &engine = context]
    {
        if (pane != nullptr)
            RackspaceListCommands::showVariationPropertiesDialog (engine, pane, r, v);
    });
}

void PresetTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    auto* tree = getTree();

    if (tree == nullptr)
        return;

    auto* rackspace = getRackspace();

    // Here the parent row opens and closes with the selection: moving from a variation of one
    // rackspace to one of another closes the first and opens the second. The parent is repainted
    // because its highlight depends on its children's selection.
    if (tree->chooserMode || rackspace == nullptr)
    {
        if (auto* parent = getParentItem())
        {
            parent->setOpen (isNowSelected);
            parent->repaintItem();
        }

        repaintItem();
        return;
    }

    if (! isNowSelected || rackspace->variations().getCurrentVariationIndex() == variationIndex)
        return;

    if (refusedByLockedSong())
        return;

    // The mode is read at the click and decides how the switch is made, even if it changes before
    // the action runs. assignToCurrentSongPart() checks the mode again, so nothing is stored in a
    // song once setlist mode has been left.
    const bool setlistMode = context.isSetlistMode();
    const int r = rackspaceIndex, v = variationIndex;
    afterThisClick ([r, v, setlistMode, &engine = context]
    {
        if (auto* g = engine.findGig())
            if (auto* target = g->getRackspace (r))
                if (juce::isPositiveAndBelow (v, target->variations().getNumVariations()))
                {
                    target->variations().switchToVariation (v, ! setlistMode, false, nullptr);

                    if (setlistMode)
                        assignToCurrentSongPart (engine, r, v);
                }
    });
}
