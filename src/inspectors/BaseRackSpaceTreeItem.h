#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class RackSpace;
class RackSpacesTreeView;

/**
    The rows of the rackspace list: a rackspace row (RackSpaceTreeViewItem) holds a
    variation row (PresetTreeViewItem) per variation. A row holds indexes and the
    numbers captured when the tree was built, never a pointer into the gig; a row whose
    rackspace has gone paints nothing until the next build.

    Threads: message thread.
*/
class BaseRackSpaceTreeItem : public juce::TreeViewItem
{
public:
    BaseRackSpaceTreeItem (EngineContext& engineContext, int rackspaceIndexToUse)
        : context (engineContext), rackspaceIndex (rackspaceIndexToUse) {}

    bool mightContainSubItems() override   { return true; }
    bool canBeSelected() const override    { return true; }
    void itemClicked (const juce::MouseEvent&) override;

    /** The rackspace at the row's index, null when there is none now. */
    RackSpace* getRackspace() const;

    /** The tree that shows the row, null before it is added. */
    RackSpacesTreeView* getTree() const;

    /** The text laid over the tree when a locked song refuses a choice. */
    static constexpr const char* lockedNotice = "RACKSPACE SELECTION\nLOCKED";

    EngineContext& context;
    const int rackspaceIndex;

protected:
    /** In setlist mode with the current song locked: shows the locked notice over the
        tree, announces the real current rackspace again and deselects this row; true
        then (the choice is refused). */
    bool refusedByLockedSong();
};

/** A rackspace row. */
class RackSpaceTreeViewItem : public BaseRackSpaceTreeItem
{
public:
    using BaseRackSpaceTreeItem::BaseRackSpaceTreeItem;

    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override   { return "RACKSPACE"; }

    /** Whether the row is drawn highlighted: the current rackspace (a picker: a chosen
        variation below it). */
    bool isHighlighted() const;

    static constexpr int numberColumnWidth = 30;
    static constexpr int bankColumnWidth = 50;
};

/** A variation ("preset") row. */
class PresetTreeViewItem : public BaseRackSpaceTreeItem
{
public:
    PresetTreeViewItem (EngineContext& engineContext, int rackspaceIndexToUse, int variationIndexToUse, int program, int bank)
        : BaseRackSpaceTreeItem (engineContext, rackspaceIndexToUse), variationIndex (variationIndexToUse),
          programNumber (program), bankNumber (bank) {}

    int getItemHeight() const override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;
    void itemSelectionChanged (bool isNowSelected) override;
    juce::var getDragSourceDescription() override   { return "PRESET"; }

    /** The current variation of the current rackspace (a picker: the selected row). */
    bool isHighlighted() const;

    const int variationIndex;
    const int programNumber;   ///< program 0..127 of the permanent number, -1 for none
    const int bankNumber;      ///< MSB x 128 + LSB of it, 0 for none

    static constexpr int numberColumnWidth = 40;
    static constexpr int bankColumnWidth = 50;
};
