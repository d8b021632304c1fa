#pragma once

#include "plugins/KVPluginDescription.h"
#include "plugins/PluginListScanner.h"
#include "plugins/VantorPluginScanner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <set>

/**
    The plug-in manager, owned by Globals: keeps the known plug-in list in step with
    the plug-in files on the computer. A scan walks every format of the format
    manager in turn ("VST", "VST3", "Internal"), lists the candidate files in the
    folders chosen for the format ("lastPluginScanPath_" + format name, else the
    format's defaults) and examines every file that is new or changed out of process
    (PluginListScanner, VantorPluginScanner).

    The performer's keywords are kept across a scan: they are collected before it
    (before the list is cleared for "Rescan All Plugins") and given back afterwards.
    When a scan started by scanForNewPlugins outside the scan menu ends,
    "MSG_PLUGIN_SCAN_FINISHED" is sent through the Globals broadcaster.

    Threads: message thread, except the scan loop, which runs on a thread of its own
    owned by the scan object; every window update, the next format's preparation and
    the finishing step are posted back with copies of what they show. The scan thread
    is stopped and joined (its scan program killed) before a scan object is deleted.
*/
class PluginManagerWindow;
class PluginScanProgressWindow;

class PluginManager
{
public:
    /** Progress of a scan: 0 to 1 and the text to show. */
    using ProgressCallback = std::function<void (float, const juce::String&)>;

    PluginManager (juce::AudioPluginFormatManager& formats, juce::KnownPluginList& knownPlugins,
                   const juce::File& crashProtectionFile, juce::PropertiesFile* optionsFile);
    ~PluginManager();

    /** The file that lists plug-ins that crashed while being scanned. */
    const juce::File& getCrashProtectionFile() const noexcept   { return crashProtectionFile; }

    /** Starts a scan of all formats for new or updated plug-ins. With a progress
        callback it is the start-up scan (called on the message thread). */
    void scanForNewPlugins (ProgressCallback progress);

    /** The scan menu: 1 new or updated, 2 failed ones again, 3 all again (asks twice). */
    void scanMenuItemChosen (int result);

    /** Clears the failed list and the descriptions (keeping the performer's keywords)
        and scans everything again; the confirmation is the caller's. */
    void rescanAll();

    /** "Clear List": asks twice, then empties the failed list and the descriptions. */
    void clearListAfterAsking();

    //==============================================================================
    // The performer's keywords, as the "Manage..." menu exports, imports and clears them.

    /** Writes the keywords of every description as a user keywords file, whole or not at all. */
    juce::Result exportUserKeywordsTo (const juce::File& file) const;

    /** Gives every description named in a user keywords file the file's keywords (the
        others keep theirs) and notifies the list's listeners, so that the list is
        saved. A file that cannot be read, is not UTF-8 text or has no valid line
        changes nothing and says why. */
    juce::Result importUserKeywordsFrom (const juce::File& file);

    /** Empties the keywords of every description and notifies the list's listeners. */
    void clearAllUserKeywords();

    /** The menu entries: a file chooser in the global options folder ("*.userkeywords");
        a failure is shown in a warning box. True when a file was written or read. */
    bool exportUserKeywords();
    bool importUserKeywords();

    /** Asks, then clears every description's keywords. */
    void clearUserKeywords();

    /** "Set VST Folders For Scanning..." and "Set VST3 Folders For Scanning...": the
        folder dialog of the format with that name (any case), shown without waiting;
        OK hands the folders to applyScanFolders. Nothing happens for an unknown format. */
    void chooseScanFolders (const juce::String& formatName);

    /** The folder dialog while it is shown, else null. */
    juce::AlertWindow* getFolderDialog() const noexcept          { return folderDialog.get(); }

    /** Stores the folders to scan for the format, after asking about each folder that
        holds other files than plug-ins ("No" leaves that folder out). No scan starts. */
    void applyScanFolders (const juce::String& formatName, juce::FileSearchPath folders);

    /** The progress window of a scan started without a progress callback, while it runs. */
    juce::AlertWindow* getProgressWindow() const noexcept;

    /** The text the progress window shows. */
    juce::String getProgressText() const;

    /** Inserts a plug-in into the rackspace being edited and shows it in the wiring
        view (set by the application; a double click in the table calls it). */
    std::function<void (const KVPluginDescription&)> onInsertPlugin;

    /** Removes every description whose plug-in no longer exists. */
    void removeMissingPlugins();

    /** Examines one file or folder the performer dropped, at once, on the message
        thread (a folder: every candidate file of every format in it). A failed file is
        examined again; a listed, unchanged one is not. */
    void examineDroppedPaths (const juce::StringArray& paths);

    /** Shows the "Plugin Manager" window (created on first use) and brings it to the front. */
    void showWindow();

    /** The window, when it has been shown. */
    PluginManagerWindow* getWindow() const noexcept       { return window.get(); }

    /** True while this manager's scan runs. */
    bool isScanning() const noexcept                            { return currentScan != nullptr; }

    /** True while the start-up scan (the one with a progress callback) runs: it
        shows no window of its own and the application stays usable meanwhile. */
    bool isStartupScan() const noexcept;

    /** True from the start of any scan until it has finished (commands are ignored). */
    static bool isScanInProgress() noexcept                     { return pluginScanInProgress.load(); }

    /** Set false when the scan menu starts a scan: only the start-up scan announces
        its end. */
    bool announceScanFinished = true;

    /** Receives short texts for the status line and the log (a scan program that
        cannot start is reported once per scan). */
    std::function<void (const juce::String&)> onStatusMessage;

    /** Called on the message thread whenever a scan has ended. */
    std::function<void()> onScanFinished;

    /** With a window given, the start-up scan shows its progress in a "Plugin Scan"
        window in front of it as soon as a file is examined (a start with nothing new
        shows nothing), and what it found once it has ended. */
    void setStartupScanWindowOver (juce::Component* window)     { startupWindowOver = window; }

    /** The start-up scan's window while it is shown, else null. */
    PluginScanProgressWindow* getStartupScanWindow() const noexcept   { return startupWindow.get(); }

    /** What the last scan found, as its window and the status line show it, e.g.
        "4 new plug-ins, 1 failed"; empty before the first scan. */
    const juce::String& getLastScanResult() const noexcept     { return lastScanResult; }

    /** "No new plug-ins", "1 new plug-in", "4 new plug-ins", each followed by
        ", 1 failed" when files failed in the scan. */
    static juce::String describeScanResult (int newPlugins, int failedFiles);

    /** The client that runs the scan program (its program and limits can be set). */
    VantorPluginScanner& getScanClient() noexcept               { return scanClient; }

    juce::KnownPluginList& getKnownPlugins() noexcept           { return knownPlugins; }
    juce::AudioPluginFormatManager& getFormats() noexcept       { return formats; }

    /** The folders saved for the format, or its default folders. */
    static juce::FileSearchPath getLastPluginScanPath (juce::PropertiesFile* properties, juce::AudioPluginFormat& format);
    /** The folders a format is scanned in until the performer chooses others: the
        format's own, and for VST2 also the "lxvst" folders of Linux distributions. */
    static juce::FileSearchPath getDefaultScanFolders (juce::AudioPluginFormat& format);
    static void setLastPluginScanPath (juce::PropertiesFile* properties, juce::AudioPluginFormat& format,
                                       const juce::FileSearchPath& folders);

    /** True for a file-system root or a folder that is or holds the programs, home,
        documents, desktop, temporary, music, videos or pictures folder. */
    static bool isNonPluginFolder (const juce::File& folder);

private:
    class Scanner;
    friend class Scanner;

    void scanFinished();
    void reportProgramMissing();
    void takeListBeforeScan();
    void startupProgress (float fraction, const juce::String& message, bool examining);

    juce::AudioPluginFormatManager& formats;
    juce::KnownPluginList& knownPlugins;
    juce::File crashProtectionFile;
    juce::PropertiesFile* optionsFile;
    VantorPluginScanner scanClient;
    std::unique_ptr<Scanner> currentScan;
    std::unique_ptr<PluginManagerWindow> window;
    std::unique_ptr<juce::AlertWindow> folderDialog;
    std::unique_ptr<juce::FileSearchPathListComponent> folderList;
    PluginKeywordMap keywordsToKeep;
    std::unique_ptr<PluginScanProgressWindow> startupWindow;
    juce::Component::SafePointer<juce::Component> startupWindowOver;
    std::set<juce::String> typesBeforeScan, failedBeforeScan;   // to tell what a scan found
    bool listBeforeScanTaken = false;
    juce::String lastScanResult;

    static std::atomic<bool> pluginScanInProgress;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginManager)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManager)
};
