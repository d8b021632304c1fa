// The rules by which a scan changes the known plug-in list, with a scan program
// written as a shell script that describes a file by its name ("good*"), describes
// nothing ("bad*") or counts how often it runs.

#include "base/DialogService.h"
#include "plugins/CrashedPluginsFile.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginListScanner.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginManagerComponent.h"
#include "plugins/FailedPluginsList.h"
#include "plugins/PluginScanProgressWindow.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Gives each test its own folder, list, scan program and scanner. Members are built in the order
// they are declared: folder has to come first because the paths derive from it, and list, client
// and crashFile must stand before the scanner that is built from them.
struct PluginListRules : ::testing::Test
{
    kvtest::TempFolder folder;
    juce::File plugins = folder / "vst";
    // The scan script adds one line per run here, which is what runCount counts.
    juce::File runs = folder / "runs";
    juce::File crashFile = folder / "RecentlyCrashedPluginsList";
    juce::KnownPluginList list;
    VantorPluginScanner client;
    juce::VSTPluginFormat format;
    PluginListScanner scanner { list, client, crashFile };

    void SetUp() override
    {
        // The settings are one object for the whole process, so they are cleared before and after
        // each test; otherwise keywords or switches set by one test would show up in the next.
        KnownPluginSettings::getInstance().clear();
        plugins.createDirectory();
        const auto program = folder / "vnplscn";
        // Describes "good*" files with the uid and delayed-loading flag written in them.
        program.replaceWithText ("#!/bin/bash\n"
                                 "echo \"$4\" >> '" + runs.getFullPathName() + "'\n"
                                 "[ -e '" + crashFile.getFullPathName() + "' ] && cp '" + crashFile.getFullPathName() + "' \"$4.pedal\"\n"
                                 "case \"$(basename \"$4\")\" in good*) ;; crash*) echo 'loading the editor'; kill -SEGV $$;; *) exit 1;; esac\n"
                                 "read uid delayed < \"$4\"\n"
                                 "t=$(printf %x $(( $(stat -c %Y \"$4\") * 1000 )))\n"
                                 "echo \"<?xml version=\\\"1.0\\\"?><DESCRIPTIONS><PLUGIN name=\\\"$(basename \"$4\")\\\" format=\\\"VST\\\""
                                 " category=\\\"Effect\\\" file=\\\"$4\\\" uid=\\\"$uid\\\" fileTime=\\\"$t\\\""
                                 " useDelayedLoading=\\\"$delayed\\\" numInputs=\\\"2\\\" numOutputs=\\\"2\\\"/></DESCRIPTIONS>\"\n"
                                 "echo vnplscn_true\n", false, false, "\n");
        // Writing the text does not make the file executable, and without that it could not be
        // started.
        program.setExecutePermission (true);
        client.setProgram (program);
        client.setTemporaryFolder (folder.get());
        client.setFallbackWaitMs (0);
    }

    void TearDown() override   { KnownPluginSettings::getInstance().clear(); }

    juce::String plugin (const juce::String& name, const juce::String& uid = "1a", int delayed = 0)
    {
        const auto file = plugins.getChildFile (name);
        file.replaceWithText (uid + " " + juce::String (delayed) + "\n", false, false, "\n");
        return file.getFullPathName();
    }

    // Trimming drops the last line end, which would otherwise count as one more, empty line. A log
    // that does not exist yet counts as 0 runs.
    int runCount() const   { return juce::StringArray::fromLines (runs.loadFileAsString().trim()).size() * (runs.existsAsFile() ? 1 : 0); }

    using R = PluginListScanner::FileResult;
};
}

TEST_F (PluginListRules, FailedFilesAreUpToDateUntilExaminedAgain)
{
    const auto bad = plugin ("bad.so");
    EXPECT_EQ (R::failed, scanner.examineFile (format, bad));
    EXPECT_TRUE (list.getBlacklistedFiles().contains (bad));

    // A plain scan skips it; examining it again takes it off the failed list first.
    EXPECT_TRUE (scanner.isUpToDate (format, bad));
    // Asking again without the third argument runs nothing, as the count of 1 shows.
    EXPECT_EQ (R::upToDate, scanner.examineFile (format, bad));
    EXPECT_EQ (1, runCount());

    const auto good = plugin ("good.so");
    list.addToBlacklist (good);
    // The true asks for an examination even though the file is on the failed list.
    EXPECT_EQ (R::described, scanner.examineFile (format, good, true));
    EXPECT_FALSE (list.getBlacklistedFiles().contains (good));
    EXPECT_EQ (1, list.getNumTypes());

    // Described and unchanged: up to date, no program runs.
    EXPECT_EQ (R::upToDate, scanner.examineFile (format, good));
    // One run for the bad file and one for the good one; the calls answered with upToDate added
    // none.
    EXPECT_EQ (2, runCount());
}

TEST_F (PluginListRules, ADescriptionWithTheSameFileAndIdReplacesTheOldOneWhole)
{
    const auto first = plugin ("good-a.so", "1a");
    const auto second = plugin ("good-b.so", "2b");
    ASSERT_EQ (R::described, scanner.examineFile (format, first));
    ASSERT_EQ (R::described, scanner.examineFile (format, second));
    EXPECT_EQ (second, list.getTypes()[0].fileOrIdentifier);   // new ones go in at the top

    // Entry 1 is good-a, pushed down by good-b. It gets values the script never writes, so that a
    // record replaced whole can be told from one merged with the old settings.
    auto record = KnownPluginSettings::getInstance().describe (list.getTypes()[1]);
    record.isEnabled = false;
    record.userKeywords = "pad";
    KnownPluginSettings::getInstance().setSettings (record);

    // The file changes: it is examined again; its record is replaced with the
    // program's settings (enabled, its delayed-loading flag, no keywords).
    plugin ("good-a.so", "1a", 1);
    // The script records whole seconds, so a rewrite within the same second could look unchanged.
    // Five seconds ahead is sure to differ.
    plugins.getChildFile ("good-a.so").setLastModificationTime (juce::Time::getCurrentTime() + juce::RelativeTime::seconds (5));
    EXPECT_FALSE (scanner.isUpToDate (format, first));
    ASSERT_EQ (R::described, scanner.examineFile (format, first));
    ASSERT_EQ (2, list.getNumTypes());
    EXPECT_EQ (first, list.getTypes()[1].fileOrIdentifier);   // replaced in place
    const auto replaced = KnownPluginSettings::getInstance().describe (list.getTypes()[1]);
    EXPECT_TRUE (replaced.isEnabled);
    EXPECT_TRUE (replaced.useDelayedLoading);
    EXPECT_TRUE (replaced.userKeywords.isEmpty());

    // Another unique id in the same file is another plug-in.
    plugin ("good-a.so", "3c");
    ASSERT_EQ (R::described, scanner.examineFile (format, first, true));
    // good-a with 1a, good-a with 3c and good-b with 2b: the old entry of the file stays beside
    // the new one.
    EXPECT_EQ (3, list.getNumTypes());
}

TEST_F (PluginListRules, TheCrashFileNamesTheFileBeingExaminedAndFailsItAfterACrash)
{
    const auto good = plugin ("good.so");
    ASSERT_EQ (R::described, scanner.examineFile (format, good));
    // The copy was made while the script ran, so it shows the crash file in the middle of an
    // examination: the examined file and nothing else.
    EXPECT_EQ (juce::StringArray (good), CrashedPluginsFile::read (juce::File (good + ".pedal")));
    EXPECT_FALSE (crashFile.exists());   // removed again when nothing else is listed

    // Written whole: UTF-16 with a byte-order mark, lines separated by CR LF.
    const juce::String odd (juce::CharPointer_UTF8 ("/plug ins/\xc3\xa9t\xc3\xa9.so"));
    ASSERT_TRUE (CrashedPluginsFile::write (crashFile, { "/a.so", odd }).wasOk());
    juce::MemoryBlock bytes;
    crashFile.loadFileAsData (bytes);
    const juce::String expected = juce::String ("/a.so\r\n") + odd;
    // Two bytes for the mark and two for each character: 7 for the first line with its CR LF and
    // 16 for the second make 23, so 48 bytes. No line end follows the last line.
    ASSERT_EQ (2 + 2 * (size_t) expected.length(), bytes.getSize());
    // FF FE is the mark of little-endian UTF-16.
    EXPECT_EQ (0xff, (juce::uint8) bytes[0]);
    EXPECT_EQ (0xfe, (juce::uint8) bytes[1]);
    // Reading starts behind the mark, and the length is passed because the file's bytes carry no
    // terminating zero.
    EXPECT_EQ (expected, juce::String (juce::CharPointer_UTF16 ((const juce::CharPointer_UTF16::CharType*) ((const char*) bytes.getData() + 2)),
                                       (size_t) expected.length()));

    // A crash of the application left a file listed: a format's queue puts it on the
    // failed list, first in line, and skips it as up to date.
    const auto crashed = plugin ("bad-crashed.so");
    const auto other = plugin ("good-other.so");
    // Written by hand to look like an examination that never came to its end.
    ASSERT_TRUE (CrashedPluginsFile::write (crashFile, { crashed }).wasOk());
    const auto queue = scanner.prepareQueue (format, juce::FileSearchPath (plugins.getFullPathName()));
    ASSERT_TRUE (queue.contains (other));
    // It leads the queue although the folder holds other plug-in files as well.
    EXPECT_EQ (crashed, queue[0]);
    EXPECT_TRUE (list.getBlacklistedFiles().contains (crashed));
    EXPECT_EQ (R::upToDate, scanner.examineFile (format, crashed));

    // The manager does the same once when it is created, and deletes the file.
    juce::KnownPluginList fresh;
    juce::AudioPluginFormatManager formats;
    // The crash file still lists the plug-in after prepareQueue; it is this call that reads it
    // into the fresh list and deletes it.
    PluginListScanner::blacklistCrashedFiles (fresh, crashFile);
    EXPECT_TRUE (fresh.getBlacklistedFiles().contains (crashed));
    EXPECT_FALSE (crashFile.exists());

    // A damaged file reads as what it holds readably, never as a crash.
    crashFile.replaceWithData ("\xff\xfe\x00", 3);
    EXPECT_NO_THROW (CrashedPluginsFile::read (crashFile));
}

TEST_F (PluginListRules, AMissingScanProgramFailsNoPlugin)
{
    client.setProgram (folder / "missing/vnplscn");
    const auto good = plugin ("good.so");
    // A missing program gets a result of its own, apart from failed: it says nothing about the
    // plug-in, so neither the failed list nor the crash file may name the file afterwards.
    EXPECT_EQ (R::programMissing, scanner.examineFile (format, good));
    EXPECT_TRUE (list.getBlacklistedFiles().isEmpty());
    EXPECT_EQ (0, list.getNumTypes());
    EXPECT_FALSE (crashFile.exists());
}

TEST (PluginScanFolders, FoldersThatHoldOtherFilesAreNamed)
{
    using F = juce::File;
    const auto home = F::getSpecialLocation (F::userHomeDirectory);
    // The rule holds for the folders themselves and those above home, not for everything below
    // them: home is refused while .vst inside it is accepted, and /usr/lib/vst passes although "/"
    // does not.
    const struct { F folder; bool nonPlugin; } cases[] =
    {
        { F ("/"), true },
        { home, true },
        { home.getParentDirectory(), true },   // holds the home folder
        { F::getSpecialLocation (F::tempDirectory), true },
        { F::getSpecialLocation (F::userDocumentsDirectory), true },
        { F ("/usr/lib/vst"), false },
        { home.getChildFile (".vst"), false },
        { home.getChildFile ("plugins/vst3"), false },
    };
    for (auto& c : cases)
        EXPECT_EQ (c.nonPlugin, PluginManager::isNonPluginFolder (c.folder)) << c.folder.getFullPathName();
}

TEST_F (PluginListRules, RescanAllKeepsThePerformersKeywords)
{
    const auto lead = plugin ("good-lead.so", "1a");
    const auto pad = plugin ("good-pad.so", "2b");

    juce::PropertiesFile::Options options;
    options.applicationName = "scanoptions";
    options.folderName = folder.get().getFullPathName();
    options.filenameSuffix = ".settings";
    juce::PropertiesFile optionsFile (folder / "scanoptions.settings", options);

    juce::AudioPluginFormatManager formats;
    // The format manager takes ownership of the format.
    formats.addFormat (new juce::VSTPluginFormat());
    PluginManager manager (formats, list, crashFile, &optionsFile);
    // The manager has a scan client of its own, so the fixture's script has to be set on it as
    // well.
    manager.getScanClient().setProgram (client.getProgram());
    manager.getScanClient().setTemporaryFolder (folder.get());
    manager.getScanClient().setFallbackWaitMs (0);
    // Points the scan at the test's own folder; the counts below rely on nothing else being found.
    PluginManager::setLastPluginScanPath (&optionsFile, *formats.getFormat (0), juce::FileSearchPath (plugins.getFullPathName()));

    // Starts nothing itself: a scan must have been started before. The ASSERT leaves only the
    // lambda, so after a time-out the failure is recorded and the test goes on.
    const auto scanAndWait = [&]
    {
        ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! manager.isScanning(); }));
    };

    manager.scanMenuItemChosen (1);
    scanAndWait();
    ASSERT_EQ (2, list.getNumTypes());

    auto descriptions = KnownPluginSettings::getInstance().getDescriptions (list);
    // One keyword lies outside ASCII. Its literal is split because the "c" that follows is a hex
    // digit and would be read as part of the escape.
    for (auto& d : descriptions)
        d.userKeywords = d.fileOrIdentifier == lead ? "solo" : juce::String (juce::CharPointer_UTF8 ("fl\xc3\xa4" "che"));
    KnownPluginSettings::getInstance().applyDescriptions (descriptions);
    const auto runsBefore = runCount();

    // Both questions answered with OK: every file is examined again, the keywords stay.
    {
        // Answers every question with 0, which is OK; the handler is in place only within this
        // scope.
        DialogService::ScopedHandler boxes (0);
        manager.scanMenuItemChosen (3);
        EXPECT_EQ (2u, boxes.getRequests().size());
    }
    scanAndWait();
    // Both files ran again although neither had changed, which a plain scan would have skipped.
    EXPECT_EQ (runsBefore + 2, runCount());
    ASSERT_EQ (2, list.getNumTypes());
    for (auto& d : KnownPluginSettings::getInstance().getDescriptions (list))
        EXPECT_EQ (d.fileOrIdentifier == lead ? juce::String ("solo") : juce::String (juce::CharPointer_UTF8 ("fl\xc3\xa4" "che")), d.userKeywords);

    // The second question answered with Cancel: nothing is scanned.
    {
        // The second question is known by its wording and gets 1, Cancel; the first still gets 0,
        // so the second is reached.
        DialogService::ScopedHandler boxes ([] (DialogService::Request& r) { return r.message.contains ("really, really") ? 1 : 0; });
        manager.scanMenuItemChosen (3);
    }
    EXPECT_FALSE (manager.isScanning());
    EXPECT_EQ (runsBefore + 2, runCount());
    // The second plug-in is needed only as a file; its path is not read.
    juce::ignoreUnused (pad);
}

TEST_F (PluginListRules, AScanFromTheMenuShowsItsProgressInAWindow)
{
    plugin ("good-slow.so", "5e");
    const auto slow = folder / "slow-vnplscn";
    // Waits a second before it hands over to the real script, so the window can be observed while
    // a file is examined. "$@" passes the arguments on unchanged, so the file is still the fourth.
    slow.replaceWithText ("#!/bin/bash\nsleep 1\nexec '" + client.getProgram().getFullPathName() + "' \"$@\"\n", false, false, "\n");
    slow.setExecutePermission (true);

    juce::PropertiesFile::Options options;
    options.applicationName = "progress";
    juce::PropertiesFile optionsFile (folder / "progress.settings", options);
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VSTPluginFormat());
    PluginManager manager (formats, list, crashFile, &optionsFile);
    manager.getScanClient().setProgram (slow);
    manager.getScanClient().setTemporaryFolder (folder.get());
    manager.getScanClient().setFallbackWaitMs (0);
    PluginManager::setLastPluginScanPath (&optionsFile, *formats.getFormat (0), juce::FileSearchPath (plugins.getFullPathName()));

    manager.scanMenuItemChosen (1);
    // The window is there as soon as the call returns, before any messages are pumped.
    ASSERT_NE (nullptr, manager.getProgressWindow());
    EXPECT_TRUE (manager.getProgressWindow()->isCurrentlyModal());
    EXPECT_EQ (manager.getProgressWindow()->getName(), "Scanning for new or updated plugins...");
    // The window is checked on every round because it goes away when the scan ends.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return manager.getProgressWindow() != nullptr
                                                  && manager.getProgressText().contains ("good-slow"); }, 10000));
    EXPECT_TRUE (manager.getProgressText().startsWith ("Testing VST plugins:\n" + plugins.getChildFile ("good-slow.so").getFullPathName() + "\n\n")) << manager.getProgressText();
    EXPECT_TRUE (manager.getProgressText().endsWith ("Please be patient - this may take a while..."));
    kvtest::saveScreenshot (*manager.getProgressWindow(), "plugin_manager_scan_progress");

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! manager.isScanning(); }));
    EXPECT_EQ (nullptr, manager.getProgressWindow());
    EXPECT_EQ (1, list.getNumTypes());
}

TEST_F (PluginListRules, FilesDroppedOnTheManagerAreExaminedAtOnce)
{
    const auto dropped = plugin ("good-dropped.so", "6f");
    const auto broken = plugin ("bad-dropped.so");
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VSTPluginFormat());
    PluginManager manager (formats, list, crashFile, nullptr);
    manager.getScanClient().setProgram (client.getProgram());
    manager.getScanClient().setTemporaryFolder (folder.get());
    manager.getScanClient().setFallbackWaitMs (0);
    PluginManagerComponent content (manager);

    EXPECT_TRUE (content.isInterestedInFileDrag ({ dropped }));
    // The results are checked straight after the call, without pumping messages: the files must
    // have been examined by the time it returns.
    content.filesDropped ({ dropped, broken }, 10, 10);
    ASSERT_EQ (1, list.getNumTypes());
    EXPECT_EQ (dropped, list.getTypes()[0].fileOrIdentifier);
    EXPECT_TRUE (list.getBlacklistedFiles().contains (broken));
    // One row for the described plug-in and one for the failed file.
    EXPECT_EQ (2, content.getNumVisibleRows());

    // A folder: every plug-in file in it; one already listed and unchanged is not run
    // again, a failed one is examined again.
    const auto runsBefore = runCount();
    plugin ("good-second.so", "7a");
    content.filesDropped ({ plugins.getFullPathName() }, 10, 10);
    EXPECT_EQ (2, list.getNumTypes());
    // The two runs are good-second, which is new, and the broken file, tried again; good-dropped
    // is unchanged and skipped.
    EXPECT_EQ (runsBefore + 2, runCount());
    // It failed a second time, so it is back on the list.
    EXPECT_TRUE (list.getBlacklistedFiles().contains (broken));
}

// The start-up scan of a performer's first start: its window stands in front of the
// main window while files are examined, it ends with what was found, the manager's
// table is sorted as its header says, and "| 2 failed" opens the failed files with the
// reason each failed. A start with nothing new shows no window.
TEST_F (PluginListRules, AStartupScanShowsItsProgressInFrontAndEndsWithWhatItFound)
{
    // The uid is taken from the hash of the name, so each file gets its own without a table of
    // numbers.
    for (auto* name : { "good-zither.so", "good-alto.so", "good-Mellow.so" })
        plugin (name, juce::String::toHexString (juce::String (name).hashCode()).substring (0, 6));
    const auto bad = plugin ("bad-empty.so");
    const auto crashing = plugin ("crash-editor.so");
    const auto slow = folder / "slow-vnplscn";
    // The short wait on each file keeps the scan going long enough to catch its window and text.
    slow.replaceWithText ("#!/bin/bash\nsleep 0.3\nexec '" + client.getProgram().getFullPathName() + "' \"$@\"\n", false, false, "\n");
    slow.setExecutePermission (true);

    juce::PropertiesFile::Options options;
    options.applicationName = "startup";
    juce::PropertiesFile optionsFile (folder / "startup.settings", options);
    juce::AudioPluginFormatManager formats;
    formats.addFormat (new juce::VSTPluginFormat());
    PluginManager manager (formats, list, crashFile, &optionsFile);
    manager.getScanClient().setProgram (slow);
    manager.getScanClient().setTemporaryFolder (folder.get());
    manager.getScanClient().setFallbackWaitMs (0);
    PluginManager::setLastPluginScanPath (&optionsFile, *formats.getFormat (0), juce::FileSearchPath (plugins.getFullPathName()));

    // The main window, already on the screen.
    juce::DocumentWindow main ("Main", juce::Colours::black, 0);
    main.setBounds (100, 100, 900, 600);
    main.setVisible (true);
    // Has to be on the desktop before the scan starts, because the position and order of the scan
    // window are compared with it.
    main.addToDesktop();
    PluginManagerComponent table (manager);
    table.setSize (900, 300);
    juce::DocumentWindow tableWindow ("Plugin Manager", juce::Colours::black, 0);
    // The window does not own the table, which is a local declared before it and therefore
    // outlives it.
    tableWindow.setContentNonOwned (&table, true);
    tableWindow.setTopLeftPosition (120, 120);

    manager.setStartupScanWindowOver (&main);
    juce::StringArray messages;
    manager.scanForNewPlugins ([&] (float, const juce::String& m) { messages.add (m); });
    EXPECT_EQ (nullptr, manager.getProgressWindow()) << "no modal window at start-up";

    // Unlike the modal window of a menu scan, this one is waited for while messages are pumped.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return manager.getStartupScanWindow() != nullptr; }));
    auto* window = manager.getStartupScanWindow();
    EXPECT_TRUE (window->isOnDesktop() && window->isVisible());
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (main.getScreenBounds().contains (window->getScreenBounds().getCentre()));
    // The desktop keeps its windows from back to front, so a higher index lies nearer the front. A
    // window that is not on the desktop gives -1 and fails the comparison below.
    const auto desktopOrder = [] (juce::Component* c)
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (juce::Desktop::getInstance().getComponent (i) == c)
                return i;
        return -1;
    };
    EXPECT_GT (desktopOrder (window), desktopOrder (&main)) << "put on the desktop after the main window";
    EXPECT_FALSE (main.isCurrentlyBlockedByAnotherModalComponent());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return window->getText().contains ("Testing VST plugins: "); }));
    kvtest::saveScreenshot (*window, "plugin_scan_startup_progress");

    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! manager.isScanning(); }));
    // The same window stays open after the scan and turns to the result, rather than closing by
    // itself.
    ASSERT_EQ (window, manager.getStartupScanWindow());
    EXPECT_TRUE (window->hasFinished());
    // Three "good" files are described; bad-empty and crash-editor fail.
    EXPECT_EQ (juce::String ("3 new plug-ins, 2 failed"), manager.getLastScanResult());
    EXPECT_TRUE (window->getText().contains ("3 new plug-ins, 2 failed")) << window->getText();
    kvtest::saveScreenshot (*window, "plugin_scan_startup_result");

    // The reasons: a file that holds nothing, and a crash with its signal and last words.
    const auto emptyReason = KnownPluginSettings::getInstance().getFailureReason (bad);
    const auto crashReason = KnownPluginSettings::getInstance().getFailureReason (crashing);
    EXPECT_TRUE (emptyReason.contains ("holds no plug-in")) << emptyReason;
    // A segmentation fault is signal 11 on Linux, and the quoted words are what the script printed
    // just before it killed itself.
    EXPECT_TRUE (crashReason.contains ("crashed") && crashReason.contains ("signal 11") && crashReason.contains ("loading the editor"))
        << crashReason;
    // ... written with the list and read back.
    const auto xml = KnownPluginSettings::getInstance().createListXml (list);
    juce::KnownPluginList reread;
    KnownPluginSettings::getInstance().recreateListFromXml (reread, *xml);
    EXPECT_EQ (crashReason, KnownPluginSettings::getInstance().getFailureReason (crashing));

    // New plug-ins go in at the top of the list; the table still follows its header
    // (name, ascending, in natural order without regard to case).
    kvtest::pump (50);
    juce::StringArray rows;
    for (int r = 0; r < table.getNumVisibleRows(); ++r)
    {
        // Entries count through the plug-ins first and then the failed files, so an index from
        // getNumTypes() upwards stands for a failed one.
        const auto entry = table.getEntryForRow (r);
        rows.add (entry < list.getNumTypes() ? list.getTypes()[entry].name : juce::String ("failed"));
    }
    // In plain character order the capital M would put Mellow before alto. Failed files come after
    // the plug-ins.
    EXPECT_EQ (juce::StringArray ({ "good-alto.so", "good-Mellow.so", "good-zither.so", "failed", "failed" }), rows);
    // The false asks for descending order, which brings zither to the top.
    table.getTable().getHeader().setSortColumnId (PluginManagerComponent::nameColumn, false);
    kvtest::pump (50);
    EXPECT_EQ (juce::String ("good-zither.so"), list.getTypes()[table.getEntryForRow (0)].name);

    // "| 2 failed" opens the failed files with their reasons.
    EXPECT_EQ (juce::String ("| 2 failed"), table.getFailedLabel().getText());
    // Mouse events are sent through the native window, which exists only once the component is on
    // the desktop.
    tableWindow.addToDesktop();
    tableWindow.setVisible (true);
    kvtest::pump (50);
    auto* peer = tableWindow.getPeer();
    ASSERT_NE (nullptr, peer);
    // The event needs a position relative to the window, so the centre of the label is converted
    // from the label's own coordinates.
    const auto at = tableWindow.getLocalPoint (&table.getFailedLabel(), table.getFailedLabel().getLocalBounds().getCentre()).toFloat();
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, 0.0f, now);
    // No buttons held means release; together with the press 50 ms earlier this makes a click.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {}, juce::MouseInputSource::defaultPressure, 0.0f, now + 50);
    ASSERT_NE (nullptr, table.getFailedListWindow());
    auto* failedList = dynamic_cast<FailedPluginsList*> (dynamic_cast<juce::DialogWindow*> (table.getFailedListWindow())->getContentComponent());
    ASSERT_NE (nullptr, failedList);
    ASSERT_EQ (2u, failedList->getEntries().size());
    for (int row = 0; row < 2; ++row)
    {
        const auto file = failedList->getCellText (row, 1);
        // Column 1 holds the file and column 2 its reason. The reason is looked up by the file
        // found in the row, so the test does not depend on the order of the rows.
        EXPECT_EQ (KnownPluginSettings::getInstance().getFailureReason (file), failedList->getCellText (row, 2)) << file;
        EXPECT_TRUE (file == bad || file == crashing) << file;
    }
    kvtest::pump (100);
    kvtest::saveScreenshot (*table.getFailedListWindow(), "plugin_manager_failed_list");

    // The window goes with OK.
    window->closeButtonPressed();
    // Once this holds, the window pointer must not be used any more.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return manager.getStartupScanWindow() == nullptr; }));

    // The next start finds nothing new: no window, and it says so.
    manager.scanForNewPlugins ([] (float, const juce::String&) {});
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return ! manager.isScanning(); }));
    // The two failed files bring up no window either: they count as up to date until they are
    // examined again on request.
    EXPECT_EQ (nullptr, manager.getStartupScanWindow());
    EXPECT_EQ (juce::String ("No new plug-ins"), manager.getLastScanResult());
}
