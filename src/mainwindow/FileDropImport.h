#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EngineContext;
class FileDropIndicator;
class MainPanel;
class MainWindow;
class MainWindowHost;

/**
    Files dragged from the desktop onto the main window: the main panel hands its
    drop-target calls here.

    Kinds, by the end of the path: ".gig" (exact case, and only as the one file
    dragged), ".rackspace" and ".kvsong" (exact case), ".kvfav" and the four plug-in
    preset endings (any case). A drop of one gig file opens that gig after the save
    question; otherwise the first of these that applies is done: rackspace files are
    imported as new rackspaces under a progress window, song files are imported into
    the current setlist (setlist mode comes on), favourites and presets become blocks
    in the wiring view at the drop point. Files that cannot be taken (damaged, too
    large, too deep, a pipe or device) are listed with the reason in an "Import
    issues" box.

    While files are dragged over the panel an overlay (FileDropIndicator, at most one)
    says what a drop would do.

    Refused altogether while a file chooser or a blocking modal box is open, while a
    gig loads and while a main-window command runs (an import of ours runs the message
    loop: a second drop, or a load, must not change the gig under it). A drop runs as a
    main-window command, so closing and quitting wait for its end.

    Threads: message thread.
*/
class FileDropImport
{
public:
    /** The counts of the dropped files by kind; each file counts once, for the first
        kind it matches (rackspace, song, favourite, then preset). */
    struct Counts
    {
        int rackspaces = 0, songs = 0, favorites = 0, presets = 0;

        bool operator== (const Counts& o) const
        {
            return rackspaces == o.rackspaces && songs == o.songs && favorites == o.favorites && presets == o.presets;
        }
    };

    static Counts classifyDroppedFiles (const juce::StringArray& files);

    /** Exactly one file, ending in ".gig". */
    static bool isSingleGigFile (const juce::StringArray& files);

    /** Whether a drag of these files is taken (refusals aside): one gig file; with the
        global rackspace selected, favourites or presets and no rackspace or song file;
        otherwise any file of a known kind. */
    static bool accepts (const juce::StringArray& files, bool globalRackspaceSelected);

    /** What the overlay says for these files (empty: no overlay). */
    static juce::String getIndicatorText (const juce::StringArray& files);

    /** The overlay's fill: 0xff555555 darkened by 0.4, at alpha 0xbf. */
    static juce::Colour getIndicatorColour();

    /** window may be null (a panel on its own): the drop then runs without the
        command gate and a gig file is not opened. */
    FileDropImport (MainPanel& panel, MainWindowHost& host, MainWindow* window);
    ~FileDropImport();

    // The main panel's drop-target calls (x and y in the panel's coordinates).
    bool isInterestedInFileDrag (const juce::StringArray& files);
    void fileDragEnter (const juce::StringArray& files);
    void fileDragExit();
    void filesDropped (const juce::StringArray& files, int x, int y);

    /** True while drops are refused (see the class comment). */
    bool isRefused() const;

    /** The overlay shown now, or null. */
    FileDropIndicator* getIndicator() const noexcept   { return indicator.get(); }

private:
    void dropFiles (const juce::StringArray& files, int x, int y);
    void openGig (const juce::File& file);
    void importRackspaces (const juce::StringArray& files);
    void importSongs (const juce::StringArray& files);
    void insertBlocks (const juce::StringArray& files, int x, int y);

    MainPanel& panel;
    MainWindowHost& host;
    EngineContext& context;   // the host's
    MainWindow* window;
    std::unique_ptr<FileDropIndicator> indicator;

    JUCE_DECLARE_NON_COPYABLE (FileDropImport)
};
