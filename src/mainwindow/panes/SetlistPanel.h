#pragma once

#include "inspectors/RackSpacesTreeView.h"
#include "mainwindow/KVArrowButton.h"
#include "setlist/SetlistTreeView.h"
#include "ui/KVButton.h"
#include "ui/KVSimpleProgressBar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Song;

/**
    The "Setlist" page of the left pane: a chooser of the current setlist, the tree of
    its songs and parts, the rackspace list the parts take their sound from (which can
    be collapsed), a lock button for the current song's rackspace selection and the
    "More..." menu of setlist, song and song-part operations.

    The panel owns no model data: every change goes through the setlist collection,
    setlists, songs and parts, and the panel follows them through the "Globals" bus.
    While it exists it performs the main window's setlist, song and song-part commands
    (add, remove, duplicate, rename, properties, lock).

    Threads: message thread. Model edits hold the setlist lock (ModelLock), never while
    a box or dialog is open.
*/
class SetlistPanel : public juce::Component,
                     public juce::DragAndDropContainer,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener
{
public:
    explicit SetlistPanel (EngineContext& context);
    ~SetlistPanel() override;

    /** The menu of the "More..." button, built for the current state. */
    juce::PopupMenu buildMenu();

    /** Shows the menu at the anchor (or at the mouse) and performs the panel's own items. */
    void showMenu (juce::Component* anchor);

    /** What a menu result of the panel's own items does (commands run themselves). */
    void performMenuResult (int result);

    void refreshSetlistList();
    void updateLockDisplay();
    void setPredictiveLoadingProgress (double fraction);
    void updatePredictiveLoadingStatus (bool registerForProgress);

    // The panel's operations (the main window's commands call them).
    void removeSong (Song* song, bool permanently);
    void createNewSong();
    void addSongPart();
    void removeSongPart();
    void addSetlist();
    void removeSetlist();
    void duplicateSetlist();
    void renameSetlist();

    /** The lock button's click: the current song, or with Shift every song of the setlist. */
    void toggleLock (bool allSongs);

    /** The collapse arrow's click. */
    void toggleRackspaceList();

    void paint (juce::Graphics&) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    /** Menu ids of the panel's own items. */
    static constexpr int removePermanentlyItem = 5;
    static constexpr int firstAddToSetlistItem = 6;

private:
    EngineContext& context;   // declared before the views that take it

public:
    RackSpacesTreeView rackspaces { context, false };
    SetlistTreeView songs { context };
    juce::ComboBox cbSetlists { "cbSetlists" };
    juce::Label caption { "new label", "Setlist:" };
    juce::Label lblLocked { "lblLocked", "RACKSPACE SELECTION" };
    KVButton btnMenu { "btnMenu" };
    KVButton btnLock { "btnLock" };
    KVArrowButton btnShowHideRackspaces { "btnShowHideRackspaces", 0.25f, juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x7f) };
    KVSimpleProgressBar loadingBar;

    juce::ApplicationCommandManager* commandManager = nullptr;

    bool sortSetlistNames = true;
    bool rackspacesMinimized = false;
    static constexpr int progressBarHeight = 24;

private:
    juce::Image backgroundImage;
    juce::StringArray addToSetlistNames;

    void registerCommands();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SetlistPanel)
};
