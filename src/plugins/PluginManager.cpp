/*
 * Brings the known plug-in list up to date by examining plug-in files one format at a time, and
 * carries keywords and result counts across a scan. scanForNewPlugins creates a Scanner; its
 * startPluginScanThread prepares a format on the message thread, and its run works the queue on
 * the scan thread, then posts the call for the next format. After the last format, finish leads to
 * scanFinished, which gives the keywords back, deletes the Scanner and reports what was found. The
 * two threads hand over the queue and format index without a lock, because the message thread
 * joins the scan thread before it touches them. Dropped files, folder choices and keyword files
 * are handled on the message thread without a Scanner.
 */
#include "plugins/PluginManager.h"

#include "base/KVOptionsFile.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "plugins/CrashedPluginsFile.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManagerWindow.h"
#include "plugins/PluginScanProgressWindow.h"
#include "ui/MessageBoxes.h"

#include <cstdlib>
#include <utility>

// Static, so it covers the whole process and not one manager. scanForNewPlugins sets it;
// scanFinished clears it, or the destructor when a manager goes away in mid-scan.
std::atomic<bool> PluginManager::pluginScanInProgress { false };

//==============================================================================
/*
    One scan: prepares each format on the message thread and works its queue on a
    thread of its own. Deleted on the message thread only, after its thread is joined.
*/
class PluginManager::Scanner : private juce::Thread
{
public:
    Scanner (PluginManager& o, ProgressCallback callback)
        : juce::Thread ("plug-in scan"),
          owner (o),
          progressCallback (std::move (callback)),
          listScanner (o.knownPlugins, o.scanClient, o.crashProtectionFile)
    {
        owner.scanClient.allowExaminations();
    }

    ~Scanner() override
    {
        // The order matters. stopThread (-1) waits without a time limit, so the examination the
        // thread may be blocked in has to be aborted first. The client belongs to the manager and
        // also serves examineDroppedPaths, so it is opened again once the thread has gone.
        owner.scanClient.abortExaminations();
        stopThread (-1);
        owner.scanClient.allowExaminations();
        // Callbacks posted by the loop may still be queued. From here on their weak references
        // read as null, so they do nothing when they are delivered.
        masterReference.clear();
    }

    /** Prepares the format at the current index and starts the thread on its queue. */
    void startPluginScanThread()
    {
        // This join must come before format and queue are replaced, as run reads both, and before
        // formatIndex is read, as run writes it. It also leaves the thread free to be started
        // again below.
        stopThread (-1);   // the previous format's loop has ended (it posted this call)

        if (formatIndex >= owner.formats.getNumFormats())
        {
            // finish ends in the deletion of this object, so no member may be touched between it
            // and the return.
            finish();
            return;
        }

        format = owner.formats.getFormat (formatIndex);
        // The defaults decide whether a format is searched by folder at all. When they are empty
        // the saved folders are not consulted, the queue stays empty, and run goes straight on to
        // the next format.
        auto folders = getDefaultScanFolders (*format);
        if (folders.getNumPaths() > 0 && owner.optionsFile != nullptr)
            folders = getLastPluginScanPath (owner.optionsFile, *format);

        queue = folders.getNumPaths() > 0 ? listScanner.prepareQueue (*format, folders) : juce::StringArray();

        // A scan of the menu shows its progress in a window of its own.
        if (! progressCallback && progressWindow == nullptr)
        {
            // Created for the first format only; later formats find it set and go on using the
            // same window until finish closes it.
            progressWindow = std::make_unique<juce::AlertWindow> (juce::translate ("Scanning for new or updated plugins..."),
                                                                  juce::translate ("\n\nPlease be patient - this may take a while..."),
                                                                  juce::MessageBoxIconType::NoIcon);
            progressWindow->setComponentID ("wndScanProgress");
            progressWindow->addProgressBarComponent (progress);
            progressWindow->enterModalState();
        }

        if (owner.optionsFile != nullptr)
        {
            // Stores the folders this scan really uses, so a format's defaults become its saved
            // folders on the first scan. Later scans read the saved value and no longer follow a
            // change in the defaults.
            setLastPluginScanPath (owner.optionsFile, *format, folders);
            saveOptionsFile (*owner.optionsFile);
        }

        startThread();
    }

    // Tells a start-up scan from a menu scan; isStartupScan relies on it.
    bool hasProgressCallback() const noexcept   { return progressCallback != nullptr; }

    // Filled by scanForNewPlugins before the thread starts and applied in scanFinished, which has
    // to do so before it deletes this object.
    PluginKeywordMap savedKeywords;
    std::unique_ptr<juce::AlertWindow> progressWindow;
    juce::String progressText;

private:
    // Takes one format's queue from start to end. It calls no window directly: texts and fractions
    // are copied into callbacks for the message thread, and each callback checks its weak
    // reference before use.
    void run() override
    {
        const auto formatLabel = format->getName() + " plugins";
        const auto total = queue.size();
        juce::WeakReference<Scanner> weak (this);

        for (int i = 0; i < total && ! threadShouldExit(); ++i)
        {
            const auto file = queue[i];
            auto name = format->getNameOfPluginFromIdentifier (file);
            // An empty name marks a file that is already up to date. The message then names no
            // plug-in, and examining becomes false, so such a file does not open the start-up
            // window. The file is still passed to examineFile below.
            if (listScanner.isUpToDate (*format, file))
                name = {};

            // Counts files begun, not finished, and starts again with each format: four files give
            // 0, 0.25, 0.5 and 0.75. An empty queue never gets here, so there is no division by
            // zero.
            const auto fraction = (float) i / (float) total;
            if (! progressCallback)
            {
                const auto message = juce::translate ("Testing " + formatLabel + ":\n") + name
                                     + "\n\n" + juce::translate ("Please be patient - this may take a while...");
                juce::MessageManager::callAsync ([weak, fraction, message]
                {
                    if (weak != nullptr && weak->progressWindow != nullptr)
                    {
                        weak->progress = fraction;
                        weak->progressText = message;
                        weak->progressWindow->setMessage (message);
                    }
                });
            }
            else
            {
                auto message = juce::translate ("Scanning for plugins...") + "\n";
                if (name.isNotEmpty())
                    message << "Testing " << formatLabel << ": " << name;
                // A copy for the lambda to own, since the lambda runs later on another thread.
                auto callback = progressCallback;
                const bool examining = name.isNotEmpty();
                juce::MessageManager::callAsync ([weak, callback, fraction, message, examining]
                {
                    if (weak != nullptr)
                    {
                        callback (fraction, message);
                        weak->owner.startupProgress (fraction, message, examining);
                    }
                });
            }

            // Blocks this thread until the file has been dealt with. A missing scan program does
            // not end the loop, so every further file could report it again; missingReported
            // limits that to one message and keeps its value from one format to the next.
            if (listScanner.examineFile (*format, file) == PluginListScanner::FileResult::programMissing && ! missingReported)
            {
                missingReported = true;
                juce::MessageManager::callAsync ([weak]
                {
                    if (weak != nullptr)
                        weak->owner.reportProgramMissing();
                });
            }
        }

        // A stopped loop posts nothing, so no further format is started while the destructor waits
        // for this thread.
        if (threadShouldExit())
            return;

        // Written on the scan thread without a lock. The posted call joins this thread before it
        // reads the index.
        ++formatIndex;
        // The next format cannot be started from here, because startPluginScanThread joins this
        // thread and a thread cannot wait for its own end.
        juce::MessageManager::callAsync ([weak]
        {
            if (weak != nullptr)
                weak->startPluginScanThread();
        });
    }

    // Runs on the message thread with the scan thread already joined. Plug-ins that have gone are
    // removed first, so the keywords and counts in scanFinished work on the final list.
    void finish()
    {
        owner.removeMissingPlugins();
        if (progressWindow != nullptr)
        {
            progressWindow->exitModalState (0);
            progressWindow->setVisible (false);
        }
        owner.scanFinished();   // deletes this object
    }

    PluginManager& owner;
    ProgressCallback progressCallback;
    // Used by both threads, but in turn: prepareQueue runs while the scan thread is stopped,
    // isUpToDate and examineFile while it runs.
    PluginListScanner listScanner;
    juce::AudioPluginFormat* format = nullptr;
    juce::StringArray queue;
    int formatIndex = 0;
    bool missingReported = false;
    double progress = 0.0;   // shown by the progress window; written on the message thread

    JUCE_DECLARE_WEAK_REFERENCEABLE (Scanner)
    JUCE_DECLARE_NON_COPYABLE (Scanner)
};

//==============================================================================
PluginManager::PluginManager (juce::AudioPluginFormatManager& f, juce::KnownPluginList& k,
                              const juce::File& crashFile, juce::PropertiesFile* options)
    : formats (f), knownPlugins (k), crashProtectionFile (crashFile), optionsFile (options)
{
    // A file that took the application down while it was examined is failed from now on.
    PluginListScanner::blacklistCrashedFiles (knownPlugins, crashProtectionFile);
    LifecycleTrace::created ("PluginManager");
}

PluginManager::~PluginManager()
{
    // Goes first, because ending the scan joins its thread, which works on the list, the client
    // and the windows of this manager.
    currentScan.reset();
    startupWindow.reset();
    // The dialog holds only a plain pointer to the folder list, so it has to go before the list.
    // Left to the members' own destruction, the list would go first, as it is declared later.
    folderDialog.reset();
    folderList.reset();
    window.reset();
    // A scan cut short by this destructor never reaches scanFinished, and the static flag would
    // otherwise stay true for the rest of the process.
    if (pluginScanInProgress)
        pluginScanInProgress = false;
    LifecycleTrace::deleted ("PluginManager");
}

// Remembers which types and failed files are listed now, for scanFinished to compare with. The
// flag tells scanForNewPlugins that the snapshot has been taken and must not be replaced.
void PluginManager::takeListBeforeScan()
{
    typesBeforeScan.clear();
    failedBeforeScan.clear();
    for (auto& type : knownPlugins.getTypes())
        typesBeforeScan.insert (type.createIdentifierString());
    for (auto& file : knownPlugins.getBlacklistedFiles())
        failedBeforeScan.insert (file);
    listBeforeScanTaken = true;
}

// The failed part is added even when nothing new was found: 0 and 2 give "No new plug-ins, 2
// failed", while 1 and 0 give "1 new plug-in".
juce::String PluginManager::describeScanResult (int newPlugins, int failedFiles)
{
    auto text = newPlugins == 0 ? juce::translate ("No new plug-ins")
              : juce::String (newPlugins) + " " + juce::translate (newPlugins == 1 ? "new plug-in" : "new plug-ins");
    if (failedFiles > 0)
        text << ", " << failedFiles << " " << juce::translate ("failed");
    return text;
}

// Called from the callbacks the scan loop posts. The window is opened by the first file that needs
// examining; once open, it follows up-to-date files too. If the component it should stand over has
// been deleted, the SafePointer is null and no window appears.
void PluginManager::startupProgress (float fraction, const juce::String& message, bool examining)
{
    if (startupWindow == nullptr && examining && startupWindowOver != nullptr)
    {
        startupWindow = std::make_unique<PluginScanProgressWindow> (startupWindowOver.getComponent());
        juce::WeakReference<PluginManager> weak (this);
        // The callback belongs to the window it dismisses, so deleting the window at once would
        // destroy the function while it is running. The weak reference covers a manager deleted
        // before the posted call arrives.
        startupWindow->onDismiss = [weak]
        {
            // Not from inside the window's own call.
            juce::MessageManager::callAsync ([weak]
            {
                if (weak != nullptr)
                    weak->startupWindow.reset();
            });
        };
    }

    if (startupWindow != nullptr)
        startupWindow->setProgress (message, fraction);
}

void PluginManager::scanForNewPlugins (ProgressCallback progress)
{
    // "Rescan All" takes the list before it clears it.
    if (! listBeforeScanTaken)
        takeListBeforeScan();
    listBeforeScanTaken = false;

    // A separate step, since the assignment below would build the new Scanner before deleting the
    // old one. Both use the same client, and the old one's destructor aborts its examinations.
    currentScan.reset();
    currentScan = std::make_unique<Scanner> (*this, std::move (progress));
    pluginScanInProgress = true;

    collectPluginUserKeywords (KnownPluginSettings::getInstance().getDescriptions (knownPlugins), currentScan->savedKeywords);
    // Adds what rescanAll put aside. emplace leaves a key that is already there, so keywords still
    // in the list win over those put aside.
    for (auto& [key, words] : keywordsToKeep)
        currentScan->savedKeywords.emplace (key, words);
    keywordsToKeep.clear();

    // Has to stay last: without any format the scan finishes inside this call, and currentScan is
    // null when it returns.
    currentScan->startPluginScanThread();
}

bool PluginManager::isStartupScan() const noexcept
{
    return currentScan != nullptr && currentScan->hasProgressCallback();
}

void PluginManager::showWindow()
{
    if (window == nullptr)
        window = std::make_unique<PluginManagerWindow> (*this);
    window->setVisible (true);
    window->toFront (true);
}

// Runs inside Scanner::finish. The keywords go back first, while the Scanner that holds them
// exists; the scan state is cleared next, so the handlers called below see isScanning as false and
// may start another scan.
void PluginManager::scanFinished()
{
    if (currentScan != nullptr && ! currentScan->savedKeywords.empty())
    {
        auto descriptions = KnownPluginSettings::getInstance().getDescriptions (knownPlugins);
        applyPluginUserKeywords (descriptions, currentScan->savedKeywords);
        KnownPluginSettings::getInstance().applyDescriptions (descriptions);
        knownPlugins.sendChangeMessage();
    }

    currentScan.reset();
    pluginScanInProgress = false;

    // What the scan found: the types and failed files that were not listed before it.
    int newTypes = 0, newFailed = 0;
    // Counts only additions. With A and B listed before and B and C now, the result is 1: C is
    // new, and the loss of A is not reported.
    for (auto& type : knownPlugins.getTypes())
        newTypes += typesBeforeScan.count (type.createIdentifierString()) == 0 ? 1 : 0;
    for (auto& file : knownPlugins.getBlacklistedFiles())
        newFailed += failedBeforeScan.count (file) == 0 ? 1 : 0;
    typesBeforeScan.clear();
    failedBeforeScan.clear();
    lastScanResult = describeScanResult (newTypes, newFailed);
    juce::Logger::writeToLog ("Plug-in scan finished: " + lastScanResult);
    if (onStatusMessage)
        onStatusMessage (juce::translate ("Plugin scan finished: ") + lastScanResult);
    if (startupWindow != nullptr)
        startupWindow->showResult (lastScanResult);

    if (window != nullptr)
    {
        window->getContent().setScanResult (lastScanResult);
        window->getContent().refresh();
    }

    if (onScanFinished)
        onScanFinished();

    // Menu scans and rescanAll clear this flag before they start, which keeps their end from being
    // broadcast. onScanFinished above is called for them as well.
    if (announceScanFinished)
        if (auto* broadcaster = KorvaneNotificationSystem::getGlobalsBroadcaster())
            broadcaster->sendActionMessage (NotificationNames::pluginScanFinished);
}

void PluginManager::reportProgramMissing()
{
    // The status text starts with an 11-character prefix, "###" and eight more characters. The log
    // line drops it with substring (11), so the two numbers have to change together.
    const auto text = "###ff600000" + juce::translate ("The plug-in scan program could not be started: ")
                      + scanClient.getProgram().getFullPathName();
    juce::Logger::writeToLog (text.substring (11));
    if (onStatusMessage)
        onStatusMessage (text);
}

void PluginManager::scanMenuItemChosen (int result)
{
    const auto scan = [this]
    {
        announceScanFinished = false;
        scanForNewPlugins ({});
    };

    // Other values do nothing, among them the 0 that a JUCE menu returns when it is dismissed.
    switch (result)
    {
        case 1:
            scan();
            break;

        case 2:
            // Cleared before the scan takes its snapshot, so files that fail again count as
            // failures of this scan: three that fail again give "3 failed". After rescanAll the
            // same three would not be counted, because its snapshot comes before the clearing.
            knownPlugins.clearBlacklistedFiles();
            scan();
            break;

        case 3:
            // The second question is asked only after OK to the first, and both must be accepted.
            if (showOkCancelBox (juce::translate ("Do you really want to rescan all your plugins?"),
                                 "Are you sure?", "OK", "Cancel", false)
                && showOkCancelBox (juce::translate ("Are you really, really, really sure? This will attempt to revalidate every single plugin again."),
                                    "Are you sure?", "OK", "Cancel", false))
                rescanAll();
            break;

        default:
            break;
    }
}

void PluginManager::rescanAll()
{
    // The performer's keywords outlive the cleared list.
    keywordsToKeep.clear();
    collectPluginUserKeywords (KnownPluginSettings::getInstance().getDescriptions (knownPlugins), keywordsToKeep);

    takeListBeforeScan();
    knownPlugins.clearBlacklistedFiles();
    knownPlugins.clear();
    announceScanFinished = false;
    scanForNewPlugins ({});
}

juce::AlertWindow* PluginManager::getProgressWindow() const noexcept
{
    return currentScan != nullptr ? currentScan->progressWindow.get() : nullptr;
}

juce::String PluginManager::getProgressText() const
{
    return currentScan != nullptr ? currentScan->progressText : juce::String();
}

void PluginManager::chooseScanFolders (const juce::String& formatName)
{
    juce::AudioPluginFormat* format = nullptr;
    for (int i = 0; i < formats.getNumFormats(); ++i)
        if (formats.getFormat (i)->getName().equalsIgnoreCase (formatName))
            format = formats.getFormat (i);

    if (format == nullptr)
        return;

    folderList = std::make_unique<juce::FileSearchPathListComponent>();
    folderList->setPath (getLastPluginScanPath (optionsFile, *format));
    folderList->setSize (500, 300);

    folderDialog = std::make_unique<juce::AlertWindow> (juce::translate ("Select Folders To Scan..."), juce::String(),
                                                        juce::MessageBoxIconType::NoIcon);
    folderDialog->setComponentID ("wndScanFolders");
    // The dialog does not take ownership of the list component, so folderList must live as long as
    // the dialog shows it.
    folderDialog->addCustomComponent (folderList.get());
    folderDialog->addButton (juce::translate ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    folderDialog->addButton (juce::translate ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::WeakReference<PluginManager> weak (this);
    const auto name = format->getName();
    // Returns at once; the lambda runs when the dialog is dismissed. It carries the format's name,
    // and applyScanFolders looks the format up again instead of relying on a pointer kept while
    // the dialog was open.
    folderDialog->enterModalState (true, juce::ModalCallbackFunction::create ([weak, name] (int result)
    {
        if (weak == nullptr)
            return;
        // Read now, since the posted step deletes the component before it uses the folders.
        const auto folders = weak->folderList->getPath();
        // Posted so that the dialog is not deleted from within its own modal callback. The manager
        // may go away in between, hence the second check. Cancel closes the dialog in the same way
        // but stores nothing.
        juce::MessageManager::callAsync ([weak, name, folders, result]
        {
            if (weak == nullptr)
                return;
            weak->folderDialog.reset();
            weak->folderList.reset();
            if (result == 1)
                weak->applyScanFolders (name, folders);
        });
    }));
}

void PluginManager::applyScanFolders (const juce::String& formatName, juce::FileSearchPath folders)
{
    // Goes backwards because remove (i) shifts the later entries down. Of three folders, removing
    // index 1 moves only the last one, which has already been dealt with.
    for (int i = folders.getNumPaths(); --i >= 0;)
    {
        const auto folder = folders[i];
        if (! isNonPluginFolder (folder))
            continue;

        // The name is put in after translation, so a translated sentence can have its "XYZ"
        // wherever its grammar needs it.
        const auto question = juce::translate ("You have selected folders that contain non-plugin files. Scanning such folders may take a very long time and is not recommended.")
                              + "\r\n\r\n" + juce::translate ("Are you sure you want to scan the folder \"XYZ\"?").replace ("XYZ", folder.getFullPathName());
        // 0 stands for the first button, "Yes"; any other result leaves the folder out.
        if (DialogService::show ({ DialogService::Icon::question, "Are you sure?", question, { "Yes", "No" } }) != 0)
            folders.remove (i);
    }

    for (int i = 0; i < formats.getNumFormats(); ++i)
    {
        if (formats.getFormat (i)->getName().equalsIgnoreCase (formatName))
        {
            setLastPluginScanPath (optionsFile, *formats.getFormat (i), folders);
            if (optionsFile != nullptr)
                saveOptionsFile (*optionsFile);
        }
    }
}

void PluginManager::clearListAfterAsking()
{
    // Cancel at either question leaves the list as it is. Unlike rescanAll, nothing puts the
    // keywords aside before the list is emptied.
    if (! showOkCancelBox (juce::translate ("Do you really want to remove all your plugins from the plugin manager?"),
                           "Are you sure?", "OK", "Cancel", false)
        || ! showOkCancelBox (juce::translate ("Are you really, really, really sure? You will need to revalidate every single plugin again."),
                              "Are you sure?", "OK", "Cancel", false))
        return;

    knownPlugins.clearBlacklistedFiles();
    knownPlugins.clear();
}

//==============================================================================
juce::Result PluginManager::exportUserKeywordsTo (const juce::File& file) const
{
    return writeUserKeywordsFile (file, KnownPluginSettings::getInstance().getDescriptions (knownPlugins));
}

juce::Result PluginManager::importUserKeywordsFrom (const juce::File& file)
{
    PluginKeywordMap map;
    // The file is read into a map of its own first, so a failure returns before any description
    // has been touched.
    const auto result = loadUserKeywordsFile (file, map);

    if (result.failed())
        return result;

    auto descriptions = KnownPluginSettings::getInstance().getDescriptions (knownPlugins);
    applyPluginUserKeywords (descriptions, map);
    KnownPluginSettings::getInstance().applyDescriptions (descriptions);
    knownPlugins.sendChangeMessage();
    return result;
}

void PluginManager::clearAllUserKeywords()
{
    // Works on a local list of descriptions, which takes effect through applyDescriptions. The
    // change message comes last, so listeners see the cleared keywords.
    auto descriptions = KnownPluginSettings::getInstance().getDescriptions (knownPlugins);
    clearPluginUserKeywords (descriptions);
    KnownPluginSettings::getInstance().applyDescriptions (descriptions);
    knownPlugins.sendChangeMessage();
}

namespace
{
    juce::File chooseUserKeywordsFile (FileChooserService::Mode mode, const juce::String& title)
    {
        return FileChooserService::choose ({ mode, title, juce::File (getGlobalOptionsFolder()), "*.userkeywords", true, true });
    }
}

bool PluginManager::exportUserKeywords()
{
    const auto file = chooseUserKeywordsFile (FileChooserService::Mode::saveFile, juce::translate ("Export plugin user keywords"));

    // An empty File is taken as a cancelled chooser: the result is false and no warning is shown.
    if (file == juce::File())
        return false;

    const auto result = exportUserKeywordsTo (file);

    if (result.failed())
    {
        DialogService::showMessage (DialogService::Icon::warning, juce::translate ("User keywords not exported"), result.getErrorMessage());
        return false;
    }

    return true;
}

bool PluginManager::importUserKeywords()
{
    const auto file = chooseUserKeywordsFile (FileChooserService::Mode::openFile, juce::translate ("Import plugin user keywords"));

    if (file == juce::File())
        return false;

    const auto result = importUserKeywordsFrom (file);

    if (result.failed())
    {
        DialogService::showMessage (DialogService::Icon::warning, juce::translate ("User keywords not imported"),
                                    result.getErrorMessage() + "\n\n" + juce::translate ("No keywords were changed."));
        return false;
    }

    return true;
}

void PluginManager::clearUserKeywords()
{
    if (showOkCancelBox (juce::translate ("Are you sure you want to clear all user keywords?"), "Are you sure?", "OK", "Cancel", false))
        clearAllUserKeywords();
}

void PluginManager::removeMissingPlugins()
{
    // Loops over its own copy, so removing from knownPlugins does not disturb the indices. A type
    // whose format name matches no registered format is kept, because there is nothing to ask
    // whether it still exists.
    const auto types = knownPlugins.getTypes();
    for (int i = types.size(); --i >= 0;)
        for (int f = 0; f < formats.getNumFormats(); ++f)
            if (auto* format = formats.getFormat (f); format->getName() == types.getReference (i).pluginFormatName)
                if (! format->doesPluginStillExist (types.getReference (i)))
                    knownPlugins.removeType (types.getReference (i));
}

// Uses the manager's own client and crash file, as a scan does, but without a thread: the call
// returns after the last file has been examined. A missing scan program is reported once per call,
// however many files were dropped.
void PluginManager::examineDroppedPaths (const juce::StringArray& paths)
{
    PluginListScanner listScanner (knownPlugins, scanClient, crashProtectionFile);
    bool missingReported = false;

    const auto examine = [&] (juce::AudioPluginFormat& format, const juce::String& file)
    {
        // A failed file is examined again; one listed and unchanged is not.
        if (knownPlugins.getBlacklistedFiles().contains (file))
            knownPlugins.removeFromBlacklist (file);

        if (listScanner.examineFile (format, file) == PluginListScanner::FileResult::programMissing && ! missingReported)
        {
            missingReported = true;
            reportProgramMissing();
        }
    };

    for (auto& path : paths)
    {
        // The absolute path test comes first because juce::File expects a full path, and a dropped
        // text need not be one.
        if (juce::File::isAbsolutePath (path) && juce::File (path).isDirectory())
        {
            // Every candidate file of every format in the folder.
            for (int i = 0; i < formats.getNumFormats(); ++i)
                for (auto& file : formats.getFormat (i)->searchPathsForPlugins (juce::FileSearchPath (path), true, false))
                    examine (*formats.getFormat (i), file);
            continue;
        }

        // A file goes to the first format that takes it.
        for (int i = 0; i < formats.getNumFormats(); ++i)
        {
            // The order of the format manager decides when several formats would accept the path;
            // the break keeps it from being examined twice. A path no format accepts is ignored.
            if (formats.getFormat (i)->fileMightContainThisPluginType (path))
            {
                examine (*formats.getFormat (i), path);
                break;
            }
        }
    }
}

//==============================================================================
juce::FileSearchPath PluginManager::getLastPluginScanPath (juce::PropertiesFile* properties, juce::AudioPluginFormat& format)
{
    // One key per format, for example the prefix followed by "VST3". A key saved with an empty
    // value still counts as present, so a performer who removed all folders gets an empty path and
    // not the defaults.
    const auto key = juce::String (OptionKeys::lastPluginScanPath_) + format.getName();
    if (properties != nullptr && properties->containsKey (key))
        return juce::FileSearchPath (properties->getValue (key));
    return getDefaultScanFolders (format);
}

juce::FileSearchPath PluginManager::getDefaultScanFolders (juce::AudioPluginFormat& format)
{
    // The folders added below are not checked for existence, and one the format already lists is
    // not added twice.
    auto folders = format.getDefaultLocationsToSearch();

    // Linux distributions install native VST2 plug-ins in "lxvst" folders beside (or
    // instead of) "vst"; VST_PATH, when set (even empty), names the folders exactly.
    if (format.getName() == "VST" && std::getenv ("VST_PATH") == nullptr)
        for (auto* folder : { "/usr/lib/lxvst", "/usr/local/lib/lxvst", "~/.lxvst" })
            folders.addIfNotAlreadyThere (juce::File (folder));

    return folders;
}

void PluginManager::setLastPluginScanPath (juce::PropertiesFile* properties, juce::AudioPluginFormat& format,
                                           const juce::FileSearchPath& folders)
{
    // Changes the value in the properties object only; the callers in this class follow it with
    // saveOptionsFile. Without properties nothing is stored.
    if (properties != nullptr)
        properties->setValue (juce::String (OptionKeys::lastPluginScanPath_) + format.getName(), folders.toString());
}

bool PluginManager::isNonPluginFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // Roots need a test of their own. A root's path already ends in a separator, so "/" would
    // become "//" in the prefix test below and match nothing.
    juce::Array<juce::File> roots;
    juce::File::findFileSystemRoots (roots);
    for (auto& root : roots)
        if (path.equalsIgnoreCase (root.getFullPathName()))
            return true;

    using F = juce::File;
    for (auto kind : { F::globalApplicationsDirectory, F::userHomeDirectory, F::userDocumentsDirectory,
                       F::userDesktopDirectory, F::tempDirectory, F::userMusicDirectory, F::userMoviesDirectory,
                       F::userPicturesDirectory })
    {
        const auto system = F::getSpecialLocation (kind).getFullPathName();
        // True for the system folder itself and for the folders above it. With the home folder
        // "/home/user", "/home" matches because "/home/" is a prefix, "/home/us" does not because
        // of the added separator, and a folder inside home such as "/home/user/.vst" is accepted
        // without a question.
        if (system.equalsIgnoreCase (path) || system.startsWithIgnoreCase (path + F::getSeparatorString()))
            return true;
    }
    return false;
}
