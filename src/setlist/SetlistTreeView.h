#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EngineContext;
class Setlist;
class SetlistCollection;
class Song;

/**
    The song list of the setlist panel: the songs of the current setlist, each with its
    song parts below it, the program-change numbers that select them (with banks), the
    current song and part marked. Rows select songs and parts, a double click opens the
    song or song part properties, a right click in setlist mode asks for the panel's
    menu (onMenuRequested), and songs and parts are reordered by dragging them within
    the tree.

    Rows refer to the model by index only and look their song and part up each time;
    every change of the setlists, songs or parts rebuilds them.

    Threads: message thread. Model edits hold the setlist lock (ModelLock).
*/
class SetlistTreeView : public juce::TreeView,
                        private juce::Timer
{
public:
    /** Shows the setlists attached to the context's gig. */
    explicit SetlistTreeView (EngineContext& context);
    ~SetlistTreeView() override;

    EngineContext& getContext() const noexcept   { return context; }

    /** Rebuilds every row from the current setlist; scrollToEnd shows the last song. */
    void rebuild (bool scrollToEnd);

    /** Opens the current song's row only and selects the current part's row. */
    void syncSelection();

    /** Scrolls so that the selected part row, its song row and the next song's row show. */
    void revealSelectedPart();

    /** What a right click in setlist mode does (the panel's menu at the mouse). */
    std::function<void()> onMenuRequested;

    /** Asked by the rows on a right click: in setlist mode, the panel's menu. */
    void requestMenu();

    /** The current setlist of the context's collection, or null. */
    Setlist* currentSetlist() const;
    SetlistCollection* collection() const;

    /** Whether the system takes program changes from any device ("acceptAnyPCMessages"
        or a listed device): when not, the numbers are drawn faint. */
    bool programChangesAccepted() const;

    /** The number shown in a song row: the first assignment's program (with "*" when
        the song has more than one), "-" when another song's program change takes the
        song's index, else the index; and the bank of the first assignment (0: none). */
    static juce::String songNumberText (const Setlist& setlist, int songIndex, bool zeroBased, int& bank);

    // Drag and drop within the tree.
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** The row a dragged song or part would be dropped on (null: none). */
    juce::TreeViewItem* getDropTarget() const noexcept   { return dropTargetItem; }

    static constexpr int autoScrollIntervalMs = 100;
    static constexpr int insertLineThickness = 2;

    class RootItem : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override   { return true; }
    };

private:
    EngineContext& context;
    juce::TreeViewItem* dropTargetItem = nullptr;
    juce::Point<int> lastDragPosition;

    bool updateDropTarget (const SourceDetails&);
    bool autoScrollDuringDrag();
    void timerCallback() override;
    void subscribeToNotifications();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistTreeView)
};
