/*
 * Shows the gig's rackspaces with their variations as a two-level tree and lets rows be reordered
 * by dragging. Each refresh deletes the rows and builds them again from the gig, so row pointers
 * don't outlive it; the filter, the scroll position and the old selection's identifier are carried
 * across instead. Bus notifications and drops lead back to that refresh. Chooser mode starts on
 * the first shown row and handles keys, while the normal mode follows the gig's current variation
 * and accepts drops. During a drag, dropTargetItem links hit testing, the insertion line and the
 * auto-scroll timer.
 */
#include "inspectors/RackSpacesTreeView.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/BaseRackSpaceTreeItem.h"
#include "inspectors/RackSpaceTreeNumbers.h"
#include "inspectors/RacksAndVariations.h"
#include "mididevice/KVAudioDeviceManager.h"

namespace
{
// A stack of three rack units, drawn faintly in an empty list.
const char* const emptyTreeSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 42 36\">"
    "<rect x=\"2\" y=\"2\" width=\"38\" height=\"9\" rx=\"2\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2\"/>"
    "<rect x=\"2\" y=\"14\" width=\"38\" height=\"9\" rx=\"2\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2\"/>"
    "<rect x=\"2\" y=\"26\" width=\"38\" height=\"8\" rx=\"2\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"2\"/>"
    "<circle cx=\"8\" cy=\"6.5\" r=\"1.5\" fill=\"#ffffff\"/><circle cx=\"8\" cy=\"18.5\" r=\"1.5\" fill=\"#ffffff\"/>"
    "<circle cx=\"8\" cy=\"30\" r=\"1.5\" fill=\"#ffffff\"/></svg>";

// True when any device is accepted or at least one is listed. A device manager of another type
// also gives true.
bool readProgramChangesAccepted (EngineContext& context)
{
    // Written on the message thread only (options and device changes), so this read
    // on the message thread needs no lock.
    if (auto* manager = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return manager->acceptAnyProgramChange || ! manager->allowedProgramChangeDevices.isEmpty();

    return true;
}
} // namespace

GigManager* RackSpacesTreeView::gig() const
{
    return context.findGig();
}

// Creates no rows; the tree stays empty until refreshTree runs, either by a direct call or through
// a notification.
RackSpacesTreeView::RackSpacesTreeView (EngineContext& engineContext, bool chooser)
    : juce::TreeView ("Rack Spaces Tree"), chooserMode (chooser), context (engineContext)
{
    getViewport()->setScrollBarThickness (6);
    setColour (juce::TreeView::selectedItemBackgroundColourId, juce::Colours::transparentBlack);
    setRootItem (&rootItem);
    setRootItemVisible (false);
    setMultiSelectEnabled (false);
    setOpenCloseButtonsVisible (false);
    setDefaultOpenness (false);

    // If the picture can't be parsed the pointer stays null, and paint leaves the empty list
    // plain.
    if (auto xml = parseXmlText (emptyTreeSvg))
        emptyTreePicture = juce::Drawable::createFromSVG (*xml);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // Reusing currentFilter keeps the list narrowed when the gig changes while a filter is
        // typed. The load state alone doesn't alter the rows, so it needs only a repaint.
        bus->subscribe (NotificationNames::rackSpaceModified, this, [this] { refreshTree (currentFilter); });
        bus->subscribe (NotificationNames::presetChanged, this, [this] { refreshTree (currentFilter); });
        bus->subscribe (NotificationNames::rackspaceLoadStateChanged, this, [this] { repaint(); });
    }
}

RackSpacesTreeView::~RackSpacesTreeView()
{
    // The callbacks capture this, so they go first; none may start a refresh during the teardown.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    stopTimer();
    dropTargetItem = nullptr;
    rootItem.clearSubItems();
    // A TreeView doesn't own its root, so it is detached here, before the base class is destroyed.
    setRootItem (nullptr);
}

//==============================================================================
void RackSpacesTreeView::refreshTree (const juce::String& nameFilter)
{
    currentFilter = nameFilter;
    const auto viewPosition = getViewport()->getViewPosition();
    auto* previousSelection = getSelectedItem (0);
    // The identifier is copied because clearSubItems deletes the selected row. After that,
    // previousSelection is only compared with null.
    const juce::String previousSelectionId = previousSelection != nullptr ? previousSelection->getItemIdentifierString() : juce::String();

    // The target is one of the rows about to be deleted, and a timer tick or paint would otherwise
    // use it afterwards.
    dropTargetItem = nullptr;
    rootItem.clearSubItems();
    programChangesAccepted = readProgramChangesAccepted (context);

    auto* g = gig();

    if (g != nullptr)
    {
        const auto& numbering = g->getProgramChangeMap();
        const int current = g->getCurrentRackspaceIndex();

        for (int i = 0; i < g->getNumRackspaces(); ++i)
        {
            auto* rackspace = g->getRackspace (i);

            if (rackspace == nullptr)
                continue;

            if (nameFilter.isNotEmpty() && ! rackspace->getName().containsIgnoreCase (nameFilter))
                continue;

            // The row keeps the gig's index, not its place in the tree. If the filter matches
            // rackspaces 1 and 3, they stand at places 0 and 1 but still act on 1 and 3.
            auto* row = new RackSpaceTreeViewItem (context, i);
            rootItem.addSubItem (row);

            // The row was added just above, so a count of 1 means it is the first one the filter
            // let through.
            const bool chosen = chooserMode ? rootItem.getNumSubItems() == 1 : i == current;

            if (chosen)
            {
                row->setSelected (true, true, juce::dontSendNotification);
                row->setOpen (true);
            }

            const auto entries = numbering.getEntriesOfRackspace (i);

            for (int j = 0; j < rackspace->variations().getNumVariations(); ++j)
            {
                int program = -1, bank = 0;
                RackSpaceTreeNumbers::findVariationNumber (entries, j, program, bank);
                auto* variationRow = new PresetTreeViewItem (context, i, j, program, bank);
                row->addSubItem (variationRow);

                // Selecting a variation deselects its rackspace row, which leaves one selected
                // row. A rackspace without variations keeps its own row selected, and the quick
                // selector doesn't take that as a choice.
                const bool select = chooserMode ? (chosen && j == 0) : (i == current && j == rackspace->variations().getCurrentVariationIndex());

                if (select)
                    variationRow->setSelected (true, true, juce::dontSendNotification);
            }
        }
    }

    rootItem.treeHasChanged();
    // Restored only once the new rows exist, since the emptied tree has no height to scroll in.
    getViewport()->setViewPosition (viewPosition);

    auto* selected = getSelectedItem (0);

    // Scrolls only when another row is selected than before, so a refresh for a mere rename
    // doesn't make the list jump.
    if (selected != nullptr && (previousSelection == nullptr || selected->getItemIdentifierString() != previousSelectionId))
    {
        if (auto* parent = selected->getParentItem(); parent != nullptr && parent != &rootItem)
        {
            // Tries to show the whole group: its rackspace row, then its last variation. The
            // selected row comes last, so it wins when the group is taller than the view.
            scrollToKeepItemVisible (parent);

            if (parent->getNumSubItems() > 0)
                scrollToKeepItemVisible (parent->getSubItem (parent->getNumSubItems() - 1));
        }

        scrollToKeepItemVisible (selected);
    }

    repaint();
}

//==============================================================================
void RackSpacesTreeView::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() && ! context.isSetlistMode())
        if (auto* pane = findParentComponentOfClass<RacksAndVariations>())
            pane->showMoreMenu (nullptr);
}

void RackSpacesTreeView::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TreeView::backgroundColourId));

    if (rootItem.getNumSubItems() == 0)
    {
        if (getWidth() > 32 && emptyTreePicture != nullptr)
        {
            const juce::Rectangle<float> square ((float) (getWidth() / 2 - 16), (float) (getHeight() / 2 - 16), 32.0f, 32.0f);
            emptyTreePicture->drawWithin (g, square, juce::RectanglePlacement::centred, 0.1f);
        }

        return;
    }

    auto* dragged = getSelectedItem (0);

    if (dropTargetItem != nullptr && dragged != nullptr && dragged != dropTargetItem)
    {
        // The target's indented area with its open sub-rows, relative to the tree.
        const auto area = dropTargetItem->getItemPosition (true);
        // The dropped row takes the target's index, so it lands before the target when coming from
        // below and after it when coming from above. For an area from y 40 to 60 the line starts
        // at 42 or 58.
        const bool draggedBelow = dragged->getRowNumberInTree() > dropTargetItem->getRowNumberInTree();
        const int y = draggedBelow ? area.getY() + 2 : area.getBottom() - 2;
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0xbf));
        g.fillRect (area.getX(), y, area.getWidth(), dropLineThickness);
    }
}

bool RackSpacesTreeView::keyPressed (const juce::KeyPress& key)
{
    // Outside chooser mode the TreeView's own key navigation is off as well, because the base
    // class isn't called.
    if (! chooserMode)
        return false;

    const bool plain = ! key.getModifiers().isAnyModifierKeyDown();

    if (plain && key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Ends the dialog whichever row is selected; the dialog's owner checks the selection
        // afterwards.
        if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
            dialog->exitModalState (1);

        return true;
    }

    if (plain && key.getKeyCode() == juce::KeyPress::upKey)
    {
        auto* selected = getSelectedItem (0);
        auto* parent = selected != nullptr ? selected->getParentItem() : nullptr;

        // On a rackspace's first variation the row above is the rackspace itself, so Up skips it
        // and goes to the last variation of the rackspace before. From the first variation of
        // rackspace 1 it opens rackspace 0, selects its last variation and closes 1. On the top
        // rackspace the key is used up and the selection stays.
        if (parent != nullptr && parent != &rootItem && parent->getSubItem (0) == selected)
        {
            const int index = parent->getIndexInParent();

            if (index > 0)
            {
                auto* previous = rootItem.getSubItem (index - 1);
                previous->setOpen (true);

                if (previous->getNumSubItems() > 0)
                    previous->getSubItem (previous->getNumSubItems() - 1)->setSelected (true, true, juce::sendNotification);

                parent->setOpen (false);
            }

            return true;
        }
    }

    return juce::TreeView::keyPressed (key);
}

//==============================================================================
bool RackSpacesTreeView::updateDropTarget (const SourceDetails& details)
{
    // Recomputed from nothing on each call, so a target left over from an earlier position can't
    // survive. The dragged row is taken to be the selected one, which works because only one row
    // can be selected.
    dropTargetItem = nullptr;

    if (chooserMode || context.isSetlistMode())
        return false;

    if (details.sourceComponent.get() == this)
    {
        lastDragPosition = details.localPosition;
        auto* under = getItemAt (details.localPosition.y);
        auto* dragged = getSelectedItem (0);
        const auto description = details.description.toString();

        // Rackspaces drop on rackspaces, and variations only on variations of the same rackspace.
        // Over empty space the item is null, both casts fail and there is no target.
        if (description == "RACKSPACE" && dynamic_cast<RackSpaceTreeViewItem*> (under) != nullptr)
            dropTargetItem = under;
        else if (description == "PRESET" && dynamic_cast<PresetTreeViewItem*> (under) != nullptr
                 && dynamic_cast<PresetTreeViewItem*> (dragged) != nullptr
                 && under->getParentItem() == dragged->getParentItem())
            dropTargetItem = under;
    }

    // Started without looking at the target, since the first tick stops by itself when there is
    // none.
    startTimer (autoScrollIntervalMs);
    return dropTargetItem != nullptr;
}

bool RackSpacesTreeView::isInterestedInDragSource (const SourceDetails& details)
{
    const bool interested = updateDropTarget (details);
    repaint();
    return interested;
}

void RackSpacesTreeView::itemDragEnter (const SourceDetails&)
{
    repaint();
}

void RackSpacesTreeView::itemDragMove (const SourceDetails& details)
{
    updateDropTarget (details);
    repaint();
}

void RackSpacesTreeView::itemDragExit (const SourceDetails&)
{
    // Also ends auto-scrolling, because the next timer tick finds no target.
    dropTargetItem = nullptr;
    repaint();
}

void RackSpacesTreeView::itemDropped (const SourceDetails& details)
{
    if (chooserMode || context.isSetlistMode() || details.sourceComponent.get() != this)
        return;

    // Works the target out again for the exact drop position, which may differ from the last drag
    // move.
    updateDropTarget (details);
    dropOnto (getSelectedItem (0), dropTargetItem);
    dropTargetItem = nullptr;
    repaint();
}

// Returns true only if the order changed. Rows with different parents are refused, so a variation
// can't move into another rackspace.
bool RackSpacesTreeView::dropOnto (juce::TreeViewItem* draggedItem, juce::TreeViewItem* target)
{
    auto* g = gig();

    if (g == nullptr || draggedItem == nullptr || target == nullptr || draggedItem->getParentItem() != target->getParentItem())
        return false;

    auto* draggedRackspace = dynamic_cast<RackSpaceTreeViewItem*> (draggedItem);
    auto* targetRackspace = dynamic_cast<RackSpaceTreeViewItem*> (target);

    if (draggedRackspace != nullptr && targetRackspace != nullptr)
    {
        // Both indexes are copied before the refresh deletes the rows they come from.
        const int from = draggedRackspace->rackspaceIndex, to = targetRackspace->rackspaceIndex;
        g->moveRackspace (from, to, false);
        // Clears the filter, so the moved row is shown among all the others.
        refreshTree ({});
        return from != to;
    }

    auto* draggedVariation = dynamic_cast<PresetTreeViewItem*> (draggedItem);
    auto* targetVariation = dynamic_cast<PresetTreeViewItem*> (target);

    if (draggedVariation == nullptr || targetVariation == nullptr)
        return false;

    bool moved = false;

    if (auto* rackspace = g->getRackspace (draggedVariation->rackspaceIndex))
    {
        const int from = draggedVariation->variationIndex, to = targetVariation->variationIndex;
        // The numbering is touched only after the move has succeeded, with the same two indexes,
        // so program changes stay with their variations.
        if (from != to && rackspace->variations().moveVariation (from, to))
        {
            g->moveVariationProgramChanges (rackspace, from, to);
            rackspace->changed();
            moved = true;
        }
    }

    refreshTree ({});
    return moved;
}

//==============================================================================
void RackSpacesTreeView::timerCallback()
{
    // Each tick is a single shot: the timer starts again only if the step scrolled, and otherwise
    // waits for the next drag move.
    stopTimer();

    if (autoScrollStep())
        startTimer (autoScrollIntervalMs);
}

bool RackSpacesTreeView::autoScrollStep()
{
    if (dropTargetItem == nullptr)
        return false;

    const int y = getMouseXYRelative().y;
    const int rowHeight = dropTargetItem->getItemHeight();

    // Scrolling happens only within one row height of either edge: with rows of 20 in a view of
    // 300, for y below 20 or above 280.
    if (y >= rowHeight && y <= getHeight() - rowHeight)
        return false;

    // The mouse may be outside the view, so y is limited to it. The inner jmax keeps the range
    // valid when the height is 0.
    auto* under = getItemAt (juce::jlimit (0, juce::jmax (0, getHeight() - 1), y));

    if (under == nullptr)
        return false;

    // Aims one row past the one under the mouse: with row 12 at the top it brings 11 into view.
    // Beyond the first or last row no item is found, and the scrolling ends.
    const int row = under->getRowNumberInTree() + (y < rowHeight ? -1 : 1);

    if (auto* next = getItemOnRow (row))
    {
        scrollToKeepItemVisible (next);
        return true;
    }

    return false;
}
