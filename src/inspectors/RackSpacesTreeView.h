#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class GigManager;

/**
    The gig's rackspaces in list order, each with its variations as sub-rows: the
    performer's way of seeing and switching rackspaces and variations with the mouse.

    In normal mode (the rackspace list pane) selecting a row switches the gig: a
    rackspace row through the GigManager's switch (the rackspace keeps its variation), a
    variation row through its rackspace (which then changes its variation even when it
    is not current). A right click opens the pane's More menu, a double click the
    rackspace's or variation's properties, and rows are reordered by dragging them onto
    one another (a variation only within its rackspace). In chooser mode (a picker) the
    rows only record a choice.

    Rows keep indexes and numbers captured when the tree was built, never pointers: the
    whole tree is built again on "MSG_RACK_SPACE_MODIFIED" and "MSG_PRESET_CHANGED" (a
    switch made anywhere, by MIDI, OSC or keys, ends in one of them), and only repainted
    on "MSG_RACKSPACE_LOAD_STATE_CHANGED". The rows paint their own highlight, which
    follows the gig's current rackspace and variation.

    Threads: message thread. Reads the rackspace list through the GigManager (under its
    list lock) and a rackspace's load state under the rackspace's own lock; holds no
    lock of its own.
*/
class RackSpacesTreeView : public juce::TreeView,   // also a file and item drop target
                           private juce::Timer
{
public:
    RackSpacesTreeView (EngineContext& context, bool chooserMode);
    ~RackSpacesTreeView() override;

    /** Builds every row again; rows of rackspaces whose name does not contain the filter
        (ignoring case) are left out. The filter is kept for the rebuilds that follow
        changes of the gig. */
    void refreshTree (const juce::String& nameFilter);

    /** The root (hidden) of the rows. */
    class RootItem : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override   { return true; }
    };

    const bool chooserMode;

    /** Set by the setlist view while the current song is locked; rows that are not
        highlighted are then drawn faint. */
    bool selectionLocked = false;

    /** Whether the gig accepts program changes at all (read at each build): when not,
        the numbers are drawn faint. */
    bool programChangesAccepted = true;

    static constexpr int autoScrollIntervalMs = 100;
    static constexpr int dropLineThickness = 2;

    /** The row a drag would drop on, null when none. */
    juce::TreeViewItem* getDropTargetItem() const noexcept   { return dropTargetItem; }

    /** The gig the rows show (null without one). */
    GigManager* gig() const;

    EngineContext& getContext() const noexcept   { return context; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;

    bool isInterestedInFileDrag (const juce::StringArray&) override   { return false; }
    void filesDropped (const juce::StringArray&, int, int) override  {}

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    /** The same drop as itemDropped, of the dragged (first selected) row on the target
        row; false when the rules refuse it. Also used by tests. */
    bool dropOnto (juce::TreeViewItem* dragged, juce::TreeViewItem* target);

private:
    EngineContext& context;

    void timerCallback() override;
    bool updateDropTarget (const SourceDetails&);
    bool autoScrollStep();

    RootItem rootItem;
    juce::String currentFilter;
    std::unique_ptr<juce::Drawable> emptyTreePicture;
    juce::TreeViewItem* dropTargetItem = nullptr;
    juce::Point<int> lastDragPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpacesTreeView)
};
