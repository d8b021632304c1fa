#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pluginwindows/WiringViewButtonPanel.h"

#include <vector>

/**
    The main window's table of application commands: every menu entry and keyboard
    shortcut of the main window is one of these 110 commands.

    A command identifier is 0x30000 + n. Each command has a short name (shown in
    menus), a description, the category "General", up to two default key presses and
    a rule that says when it is active. The rules read a snapshot of the state words
    (StateWords) taken when the command manager asks, so a menu or a key press always
    sees the state of that moment.

    Key presses shared by two commands (Ctrl+Shift+N, Ctrl+N, Ctrl+Backspace,
    Ctrl+Shift+Backspace, Ctrl+Shift+D, Ctrl+Shift+F, Ctrl+D) belong to commands of
    which at most one is active at a time: in setlist mode they act on songs and song
    parts, outside it on rackspaces, variations and the editors.

    This class only describes the commands; MainWindow performs them (see
    MainWindowCommandTargets for where other subsystems plug their actions in).

    Threads: message thread (the table itself is immutable and may be read anywhere).
*/
class MainWindowCommands
{
public:
    /** The command identifiers, named after their short names. */
    enum ID : int
    {
        openGig                     = 0x30000,
        saveGig                     = 0x30001,
        saveGigAs                   = 0x30002,
        importRackspace             = 0x30003,
        exportRackspace             = 0x30004,
        exportAllRackspaces         = 0x30005,
        newEmptyGig                 = 0x30006,
        newGigFromTemplate          = 0x30007,
        logWindow                   = 0x30008,
        rackspaceScriptEditor       = 0x30009,
        globalRackspaceScriptEditor = 0x3000a,
        songScriptEditor            = 0x3000b,
        scriptHelper                = 0x3000c,
        saveScriptToFile            = 0x3000d,
        openScriptFromFile          = 0x3000e,
        createNewInstance           = 0x3000f,
        pluginManager               = 0x30010,
        insertPlugin                = 0x30011,
        audioSetup                  = 0x30012,
        generalOptions              = 0x30013,
        oscSetup                    = 0x30014,
        globalMidiOptions           = 0x30015,
        displayOptions              = 0x30016,
        midiPortsOptions            = 0x30017,
        recordingOptions            = 0x30018,
        setlistOptions              = 0x30019,
        exportAllOptions            = 0x3001a,
        importAllOptions            = 0x3001b,
        recompileAllScripts         = 0x3001c,
        closeActivePluginWindow     = 0x3001d,
        closeWindow                 = 0x3001e,
        newSetlist                  = 0x3001f,
        removeSetlist               = 0x30020,
        duplicateSetlist            = 0x30021,
        renameSetlist               = 0x30022,
        newSong                     = 0x30023,
        duplicateSong               = 0x30024,
        removeSong                  = 0x30025,
        songProperties              = 0x30026,
        findSong                    = 0x30027,
        addSongsToSetlist           = 0x30028,
        newSongPart                 = 0x30029,
        duplicateSongPart           = 0x3002a,
        removeSongPart              = 0x3002b,
        songPartProperties          = 0x3002c,
        setlistView                 = 0x3002d,
        sortSongsByProgramChange    = 0x3002e,
        sortSongsByName             = 0x3002f,
        resetSongProgramChangesFirstPart = 0x30030,
        resetSongProgramChangesAllParts  = 0x30031,
        resetSongProgramChangesNewBank   = 0x30032,
        clearSongProgramChanges     = 0x30033,
        syncProgramChangesWithAllSongs = 0x30034,
        songLyricsChords            = 0x30035,
        loadLyricsChords            = 0x30036,
        saveLyricsChords            = 0x30037,
        lockUnlockSong              = 0x30038,
        importChordProFiles         = 0x30039,
        importSongs                 = 0x3003a,
        exportSelectedSong          = 0x3003b,
        exportAllSetlistSongs       = 0x3003c,
        closeAllPluginWindows       = 0x3003d,
        pushSongPartChanges         = 0x3003e,
        bulkResetSongParts          = 0x3003f,
        scriptingOptions            = 0x30040,
        extensionsOptions           = 0x30041,
        locationsOptions            = 0x30042,
        tapTempoOptions             = 0x30043,
        showHint                    = 0x30044,
        newRackspace                = 0x30046,
        deleteRackspace             = 0x30047,
        rackspaceProperties         = 0x30048,
        quickJump                   = 0x30049,
        newVariation                = 0x3004a,
        deleteVariation             = 0x3004b,
        variationProperties         = 0x3004c,
        resetSongPartsToVariation   = 0x3004d,
        sortRackspacesByProgramChange = 0x3004e,
        createSetlistFromRackspaces = 0x3004f,
        resetProgramChangesFirstVariation = 0x30050,
        resetProgramChangesAllVariations  = 0x30051,
        resetProgramChangesNewBank  = 0x30052,
        clearProgramChanges         = 0x30053,
        duplicateRackspace          = 0x30054,
        sortRackspacesByName        = 0x30055,
        cycleViews                  = 0x30056,
        toggleFullScreen            = 0x30057,
        panelsView                  = 0x30058,
        wiringView                  = 0x30059,
        tunerView                   = 0x3005a,
        showHideGlobalRackspace     = 0x3005b,
        toggleWidgetEditMode        = 0x3005c,
        copy                        = 0x3005d,
        paste                       = 0x3005e,
        duplicate                   = 0x3005f,
        selectAll                   = 0x30060,
        undo                        = 0x30061,
        // The wiring view's zoom strip triggers these four by the numbers it owns.
        zoomIn                      = WiringViewButtonPanel::zoomInCommand,
        zoomOut                     = WiringViewButtonPanel::zoomOutCommand,
        zoomToFit                   = WiringViewButtonPanel::zoomToSeeAllCommand,
        fitBlocksToView             = WiringViewButtonPanel::fitBlocksCommand,
        globalMidiMonitor           = 0x30066,
        rigManager                  = 0x30067,
        midiAssignments             = 0x30068,
        pluginsInUse                = 0x30069,
        openContentFolders          = 0x3006a,
        gigScriptEditor             = 0x3006b,
        measureDeviceLatency        = 0x3006c,
        createGigFromSetlist        = 0x3006d,
        reloadThirdPartyLibraries   = 0x3006e
    };

    static constexpr int firstID = 0x30000;
    static constexpr int lastID = 0x3006e;

    /** What the rules of the table read, as of one moment. */
    struct StateWords
    {
        bool rackspace = false;            ///< the GigManager's current rackspace exists
        bool globalSelected = false;       ///< the left pane's global-rackspace toggle is on
        bool gigHasGlobalRackspace = false;
        bool setlistMode = false;          ///< the setlist view is the active mode
        bool setlist = false;              ///< the setlist collection has a current setlist
        bool setlistIsAllSongs = false;    ///< ... and it is the first list, "All Songs"
        int setlistSongCount = 0;          ///< the current setlist's number of songs
        bool song = false;                 ///< the current setlist has a current song
        bool songPartHasSnapshot = false;  ///< the current song's current part exists and holds a snapshot
        int rackspaceCount = 0;
        bool scriptEditor = false;         ///< an open script editor belongs to the current script context
        bool lyricsWindow = false;         ///< the lyrics and chords window exists and is visible
        bool editMode = false;             ///< the right pane's widget edit mode is on
        bool wiringShowing = false;        ///< the setlist view is hidden and the right pane shows the wiring
        bool pluginManagerHidden = false;  ///< the customisation file hides the plug-in manager
        bool extensionReload = false;      ///< an extension loader offers to reload the libraries
    };

    /** One row of the table. */
    struct Entry
    {
        int id;
        const char* name;
        const char* description;
        std::vector<juce::KeyPress> keys;
        bool (*isActive) (const StateWords&);
    };

    /** The 110 rows in the order getAllCommands lists them. */
    static const std::vector<Entry>& getTable();

    /** The row of an identifier, or null. */
    static const Entry* find (int commandID);

    /** The 110 identifiers in table order. */
    static void getAllCommands (juce::Array<juce::CommandID>& commands);

    /** The name a command has in that state (some follow the global-rackspace toggle
        or the customisation file). */
    static juce::String getName (int commandID, const StateWords& state);

    /** True when the command is enabled in that state. */
    static bool isActive (int commandID, const StateWords& state);

    /** The default key presses of a command in that state. */
    static juce::Array<juce::KeyPress> getKeys (int commandID, const StateWords& state);

    /** Fills the information of a command (name, description, category "General",
        keys, active flag); false (and nothing filled) for an identifier not in the
        table. */
    static bool fillInfo (int commandID, const StateWords& state, juce::ApplicationCommandInfo& info);

    /** True for an identifier in 0x30000..0x3006e. */
    static bool isInRange (int commandID) noexcept   { return commandID >= firstID && commandID <= lastID; }
};
