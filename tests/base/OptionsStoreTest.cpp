/*
 * Checks the options store against a real settings file, which a shared fixture places in a
 * temporary folder. The tests either set values through the store and inspect the file, or write
 * the file by hand, open it and ask the getters what they make of it. The fixture keeps the
 * properties file and the store as separate objects, the store working on the file through a raw
 * pointer, so open() has to be called before either is used. Calling it again stands for a
 * restart, since both objects are rebuilt from what is on disk.
 */
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"
#include "base/PlatformFolders.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

namespace
{
// Members are destroyed in reverse order: the store goes before the properties file it points to,
// and both go before the temporary folder that holds the file. Keep this declaration order when
// adding members.
struct OptionsStore : public ::testing::Test
{
    kvtest::TempFolder temp;
    // Not const, because a test may point it at another path before open() reads it.
    juce::File file = temp / "Korvane.settings";
    std::unique_ptr<KVOptionsFile> optionsFile;
    std::unique_ptr<AppProperties> store;

    // Nothing is loaded until this runs, so a test can first prepare the file. The delay is how
    // long a direct write may stay in memory before the timer saves it; the default is long enough
    // that tests which run no message loop see only explicit saves.
    void open (int saveDelayMs = 3000)
    {
        // The store goes first because it holds a raw pointer to the properties file. The old
        // properties file is then released before make_unique builds the new one; without the
        // reset two objects would briefly exist for the same path.
        store.reset();
        optionsFile.reset();
        auto options = KVApplicationProperties::createStorageParameters ("settings");
        options.millisecondsBeforeSaving = saveDelayMs;
        optionsFile = std::make_unique<KVOptionsFile> (file, options);
        store = std::make_unique<AppProperties> (optionsFile.get(), temp.get());
    }

    void writeFile (const juce::String& text)
    {
        // A fatal assertion in a helper leaves only the helper, so the calling test records the
        // failure but carries on.
        ASSERT_TRUE (file.replaceWithText (text));
    }

    // Goes around the setters, so values they would clamp or reject can still reach the getters.
    void storeRaw (const juce::String& key, const juce::String& value)
    {
        // Key and value are pasted in without XML escaping, so callers must not pass quotes,
        // ampersands or angle brackets.
        writeFile ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"" + key + "\" val=\"" + value + "\"/>\n</PROPERTIES>\n");
        open();
    }

    // Parses what is on disk, independently of the store's memory. The result is null when the
    // file is missing or is not well-formed XML.
    std::unique_ptr<juce::XmlElement> readDocument() const
    {
        return juce::XmlDocument::parse (file);
    }
};

// Every getter of the store with its key, so that its default can be compared with the catalogue.
struct GetterCase
{
    const char* key;
    // Gives the getter's result as text, so getters of different types fit in one table.
    std::function<juce::String (const AppProperties&)> get;
};

// These overloads bring results to the form the defaults are compared in: true is "1", 7 is "7"
// and 0.5 is "0.5". A getter returning const char* would pick the bool overload, since that
// conversion ranks above building a juce::String.
juce::String text (bool b)            { return b ? "1" : "0"; }
juce::String text (int i)             { return juce::String (i); }
// One decimal place, so a default of 0.25 could not be compared exactly here.
juce::String text (double d)          { return juce::String (d, 1); }
juce::String text (juce::String s)    { return s; }

// Key and getter are passed separately because their spellings need not match, as with
// UseDialpadEditor and getUseDialpadEditor. The lambda captures nothing, so an entry can outlive
// the call that builds it.
#define GETTER(key, getter) GetterCase { OptionKeys::key, [] (const AppProperties& p) { return text (p.getter()); } }

// A new getter is checked against its default only once it has a line here; nothing collects them
// automatically.
const std::vector<GetterCase>& getterCases()
{
    // Built on the first call and kept until the program ends, which is why a reference can be
    // returned.
    static const std::vector<GetterCase> cases {
        GETTER (autoLoadLastGIG, getAutoLoadLastGIG), GETTER (openTemplateDialog, getOpenTemplateDialog),
        GETTER (scanPluginsOnStart, getScanPluginsOnStart), GETTER (autoUpdate, getAutoUpdate),
        GETTER (openMode, getOpenMode), GETTER (switchToLastRackspace, getSwitchToLastRackspace),
        GETTER (noCrashRep, getNoCrashRep), GETTER (startupVol, getStartupVol), GETTER (noPrompts, getNoPrompts),
        GETTER (fullScreen, getFullScreen), GETTER (hippyMode, getHippyMode),
        GETTER (disableAllTooktips, getDisableAllTooltips), GETTER (tooltipDelay, getTooltipDelay),
        GETTER (showPluginInfoOnMouseOver, getShowPluginInfoOnMouseOver), GETTER (showParameterNumbers, getShowParameterNumbers),
        GETTER (allowNonSystemFonts, getAllowNonSystemFonts), GETTER (UseDialpadEditor, getUseDialpadEditor),
        GETTER (maxChannelsDisplay, getMaxChannelsDisplay), GETTER (alwaysShowWidgetGroup, getAlwaysShowWidgetGroup),
        GETTER (alwaysShowLockedWidgets, getAlwaysShowLockedWidgets),
        GETTER (excludeLabelWidgetsFromLockIndication, getExcludeLabelWidgetsFromLockIndication),
        GETTER (rackspaceTreeHeight, getRackspaceTreeHeight), GETTER (variationTreeHeight, getVariationTreeHeight),
        GETTER (songTreeHeight, getSongTreeHeight), GETTER (songPartTreeHeight, getSongPartTreeHeight),
        GETTER (keepPluginWinOnTop, getKeepPluginWinOnTop), GETTER (closePluginsAutomatically, getClosePluginsAutomatically),
        GETTER (autoOpenPluginUI, getAutoOpenPluginUI), GETTER (dynamicLoading, getDynamicLoading),
        GETTER (dynamicMaxRackspaces, getDynamicMaxRackspaces), GETTER (autoAssignPC, getAutoAssignPC),
        GETTER (zeroBasedPC, getZeroBasedPC), GETTER (setlistAlwaysMidi, getSetlistAlwaysMidi),
        GETTER (OSCEnabled, getOSCEnabled), GETTER (OSCEnableTxRackspacesAndSongs, getOSCEnableTxRackspacesAndSongs),
        GETTER (OSCEnableRxRackspacesAndSongs, getOSCEnableRxRackspacesAndSongs),
        GETTER (OSCRackspaceListeningPort, getOSCRackspaceListeningPort),
        GETTER (OSCRemoteClientIPAddress, getOSCRemoteClientIPAddress),
        GETTER (OSCRemoteClientListeningPort, getOSCRemoteClientListeningPort),
        GETTER (OSCRemoteClientIsLemur, getOSCRemoteClientIsLemur), GETTER (OSCRemoteTargetName, getOSCRemoteTargetName),
        GETTER (MidiInOSCPatchbayAllowed, getMidiInOSCPatchbayAllowed), GETTER (WidgetDirectOSCAllowed, getWidgetDirectOSCAllowed),
        GETTER (songPartsPerRow, getSongPartsPerRow), GETTER (songPartRows, getSongPartRows),
        GETTER (songPartsInverted, getSongPartsInverted), GETTER (songPartSwitchingOnly, getSongPartSwitchingOnly),
        GETTER (defaultParts, getDefaultParts), GETTER (songMidiOutDev, getSongMidiOutDev), GETTER (songMidiOutCh, getSongMidiOutCh),
        GETTER (cpStayOnTop, getCpStayOnTop), GETTER (cpAutoFitImg, getCpAutoFitImg),
        GETTER (recordBitDepth, getRecordBitDepth), GETTER (recordMIDI, getRecordMIDI),
        GETTER (metronomeActive, getMetronomeActive), GETTER (metronomeVolume, getMetronomeVolume),
        GETTER (metronomeBeatFile, getMetronomeBeatFile), GETTER (metronomeAccentFile, getMetronomeAccentFile),
        GETTER (syncStartStopLink, getSyncStartStopLink),
    };
    return cases;
}
#undef GETTER
} // namespace

// The catalogue has to spell its defaults as text() does: a bool listed as "true" would fail
// against "1", even if the getter returned true.
TEST_F (OptionsStore, WithoutAFileEveryGetterGivesTheCataloguedDefaultAndNothingIsWritten)
{
    open();

    for (auto& c : getterCases())
    {
        auto* info = OptionKeys::findInfo (c.key);
        // These two checks are fatal because the lines after them dereference info and build a
        // string from its default.
        ASSERT_NE (info, nullptr) << c.key << " is not in the catalogue";
        ASSERT_NE (info->defaultValue, nullptr) << c.key;
        EXPECT_EQ (c.get (*store), juce::String (info->defaultValue)) << c.key;
    }

    EXPECT_EQ (store->restrictMoveToVariations, false);
    // Having nothing to save counts as success, and must not create an empty file either.
    EXPECT_TRUE (store->saveSettingsIfNeeded());
    EXPECT_FALSE (file.exists()) << "getters never write";
}

TEST_F (OptionsStore, ASetterThatChangesAValueWritesThePropertiesFileAtOnce)
{
    open();
    // No message loop runs in this test, so the delayed save cannot be what puts the file on disk;
    // the setter has to write it itself.
    store->setHippyMode (true);

    ASSERT_TRUE (file.existsAsFile()) << "on disk when the setter returns";
    auto doc = readDocument();
    ASSERT_NE (doc, nullptr);
    EXPECT_EQ (doc->getTagName(), "PROPERTIES");
    auto* value = doc->getChildByAttribute ("name", "hippyMode");
    ASSERT_NE (value, nullptr);
    EXPECT_EQ (value->getTagName(), "VALUE");
    EXPECT_EQ (value->getStringAttribute ("val"), "1");

    // An XML value is stored as a child element of its VALUE element and read back whole.
    juce::XmlElement rigs ("RIG_SETUP");
    rigs.createNewChildElement ("RIG")->setAttribute ("name", "Stage left");
    // This goes straight to the properties file and not through a setter, so it stays in memory
    // until the explicit save below.
    store->getPropertiesFile()->setValue (OptionKeys::rig_setup, &rigs);
    ASSERT_TRUE (store->saveSettingsIfNeeded());

    doc = readDocument();
    auto* rigValue = doc->getChildByAttribute ("name", "rig_setup");
    ASSERT_NE (rigValue, nullptr);
    // The two forms exclude each other here: plain text sits in the val attribute, XML sits in a
    // child element with no val.
    EXPECT_FALSE (rigValue->hasAttribute ("val"));
    ASSERT_NE (rigValue->getChildByName ("RIG_SETUP"), nullptr);

    // Reopening drops the in-memory values, so the checks below depend on what was saved.
    open();
    EXPECT_TRUE (store->getHippyMode());
    auto back = store->getPropertiesFile()->getXmlValue (OptionKeys::rig_setup);
    ASSERT_NE (back, nullptr);
    // Passing false means attribute order counts too, so the element must come back with its
    // attributes in the same sequence.
    EXPECT_TRUE (back->isEquivalentTo (&rigs, false));
}

TEST_F (OptionsStore, SettingTheStoredValueAgainDoesNotTouchTheFile)
{
    open();
    store->setOSCRemoteClientListeningPort (54400);
    const auto before = file.loadFileAsString();
    // Moving the file's time back an hour makes any rewrite visible, even on a file system with
    // coarse timestamps. Without it, two writes in quick succession could carry the same time.
    const auto past = juce::Time::getCurrentTime() - juce::RelativeTime::hours (1);
    ASSERT_TRUE (file.setLastModificationTime (past));

    store->setOSCRemoteClientListeningPort (54400);
    EXPECT_FALSE (store->getPropertiesFile()->needsToBeSaved());
    // Compared in whole seconds, because the file system may not keep the milliseconds that were
    // set.
    EXPECT_EQ (file.getLastModificationTime().toMilliseconds() / 1000, past.toMilliseconds() / 1000);

    // The counterpart: a value that differs by one must reach the disk, which shows that the check
    // above can detect a write.
    store->setOSCRemoteClientListeningPort (54401);
    EXPECT_NE (file.loadFileAsString(), before);
    EXPECT_GT (file.getLastModificationTime(), past);
}

TEST_F (OptionsStore, StoredTextIsReadAsTheGettersType)
{
    struct Case { const char* key; const char* stored; std::function<juce::String (const AppProperties&)> get; const char* expected; };
    // Values follow the rules for reading integers from text. "2" is non-zero and so true, while
    // "yes" has no leading digits, reads as 0 and is false. " 900ms" skips the space and stops at
    // the letter, giving 900. "fast" gives 0: text that is present but unreadable does not bring
    // back the default.
    const Case cases[] = {
        { OptionKeys::hippyMode, "2", [] (const AppProperties& p) { return text (p.getHippyMode()); }, "1" },
        { OptionKeys::hippyMode, "yes", [] (const AppProperties& p) { return text (p.getHippyMode()); }, "0" },
        { OptionKeys::autoLoadLastGIG, "0", [] (const AppProperties& p) { return text (p.getAutoLoadLastGIG()); }, "0" },
        { OptionKeys::tooltipDelay, " 900ms", [] (const AppProperties& p) { return text (p.getTooltipDelay()); }, "900" },
        { OptionKeys::tooltipDelay, "fast", [] (const AppProperties& p) { return text (p.getTooltipDelay()); }, "0" },
        { OptionKeys::startupVol, "0.5", [] (const AppProperties& p) { return text (p.getStartupVol()); }, "0.5" },
        // Keys are case-sensitive: this is not the OSC switch.
        { "oscenabled", "1", [] (const AppProperties& p) { return text (p.getOSCEnabled()); }, "0" },
    };

    for (auto& c : cases)
    {
        // Each case replaces the whole file and reopens it, so no key from an earlier case is left
        // over.
        storeRaw (c.key, c.stored);
        EXPECT_EQ (c.get (*store), juce::String (c.expected)) << c.key << " stored as \"" << c.stored << "\"";
    }
}

// Two kinds of rule appear here. Open mode is clamped to the nearest end of 1 to 4, so 9 gives 4
// and -3 gives 1. The others replace an unacceptable value with a fixed one: 9 and 2 parts per row
// both give 5, though 9 is closer to the accepted 8.
TEST_F (OptionsStore, GettersApplyTheirRangeRules)
{
    struct Case { const char* key; const char* stored; std::function<juce::String (const AppProperties&)> get; const char* expected; };
    auto openMode = [] (const AppProperties& p) { return text (p.getOpenMode()); };
    auto maxChannels = [] (const AppProperties& p) { return text (p.getMaxChannelsDisplay()); };
    auto perRow = [] (const AppProperties& p) { return text (p.getSongPartsPerRow()); };
    auto rows = [] (const AppProperties& p) { return text (p.getSongPartRows()); };
    auto channel = [] (const AppProperties& p) { return text (p.getSongMidiOutCh()); };
    auto parts = [] (const AppProperties& p) { return text (p.getDefaultParts()); };

    // Zero is treated differently from key to key: it is a valid number of song part rows and
    // stays 0, but as a MIDI channel it becomes 1. A default parts text made up only of spaces
    // counts as empty.
    const Case cases[] = {
        { OptionKeys::openMode, "0", openMode, "1" },        { OptionKeys::openMode, "-3", openMode, "1" },
        { OptionKeys::openMode, "9", openMode, "4" },        { OptionKeys::openMode, "3", openMode, "3" },
        { OptionKeys::maxChannelsDisplay, "1", maxChannels, "32" }, { OptionKeys::maxChannelsDisplay, "100", maxChannels, "100" },
        { OptionKeys::songPartsPerRow, "9", perRow, "5" },   { OptionKeys::songPartsPerRow, "2", perRow, "5" },
        { OptionKeys::songPartsPerRow, "8", perRow, "8" },
        { OptionKeys::songPartRows, "0", rows, "0" },        { OptionKeys::songPartRows, "4", rows, "1" },
        { OptionKeys::songPartRows, "-1", rows, "1" },
        { OptionKeys::songMidiOutCh, "0", channel, "1" },    { OptionKeys::songMidiOutCh, "17", channel, "1" },
        { OptionKeys::songMidiOutCh, "16", channel, "16" },
        { OptionKeys::defaultParts, "   ", parts, "Part 1" }, { OptionKeys::defaultParts, "", parts, "Part 1" },
        { OptionKeys::defaultParts, "A,B", parts, "A,B" },
    };

    for (auto& c : cases)
    {
        storeRaw (c.key, c.stored);
        EXPECT_EQ (c.get (*store), juce::String (c.expected)) << c.key << " stored as \"" << c.stored << "\"";
    }
}

TEST_F (OptionsStore, SettersApplyTheirClampsAndChecks)
{
    open();
    // Reads the raw stored text, so a getter's own range rule cannot hide what the setter wrote.
    auto stored = [this] (const char* key) { return store->getPropertiesFile()->getValue (key); };

    store->setTooltipDelay (100);          EXPECT_EQ (stored (OptionKeys::tooltipDelay), "400");
    store->setTooltipDelay (9000);         EXPECT_EQ (stored (OptionKeys::tooltipDelay), "4000");
    // The setter clamps to 2, whereas the getter turns a stored 1 into 32. The two rules are
    // separate, and changing one does not change the other.
    store->setMaxChannelsDisplay (1);      EXPECT_EQ (stored (OptionKeys::maxChannelsDisplay), "2");
    store->setMaxChannelsDisplay (1000);   EXPECT_EQ (stored (OptionKeys::maxChannelsDisplay), "256");

    // Tree heights are refused, not clamped: 60 and 11 leave their keys absent, while 30 is stored
    // as given.
    store->setSongTreeHeight (60);         EXPECT_FALSE (store->getPropertiesFile()->containsKey (OptionKeys::songTreeHeight));
    store->setSongTreeHeight (30);         EXPECT_EQ (stored (OptionKeys::songTreeHeight), "30");
    store->setRackspaceTreeHeight (11);    EXPECT_FALSE (store->getPropertiesFile()->containsKey (OptionKeys::rackspaceTreeHeight));

    // Channel 17 is outside 1 to 16 and is stored as 1, but the switch passed in the same call
    // still takes effect.
    store->setSongSelectToProgramChange (true, 17);
    EXPECT_EQ (stored (OptionKeys::songSelectToProgramChange), "1");
    EXPECT_EQ (stored (OptionKeys::songSelectToProgramChangeMidiChannel), "1");

    // One call has to keep two keys in step.
    store->setAlwaysShowWidgetAndRadioGroup (true);
    EXPECT_EQ (stored (OptionKeys::alwaysShowWidgetGroup), "1");
    EXPECT_EQ (stored (OptionKeys::alwaysShowRadioGroup), "1");

    store->setRestrictMoveToVariations (true);
    // The public member must follow the setter straight away, without a reopen.
    EXPECT_TRUE (store->restrictMoveToVariations);
    open();
    EXPECT_TRUE (store->restrictMoveToVariations) << "the cached flag is read when the store is built";
}

TEST_F (OptionsStore, DirectWritesAreSavedByTheFilesTimer)
{
    // A short delay keeps the test quick, as it has to wait for the timer to fire.
    open (100);
    store->getPropertiesFile()->setValue (OptionKeys::recentVantorFiles, "a.gig");
    EXPECT_FALSE (file.exists()) << "a direct write waits for the timer";

    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // JUCE delivers timer callbacks through the message loop, so sleeping here would wait in vain.
    // The loop runs in 20 ms slices and gives up after five seconds, leaving the assertion below
    // to report the failure.
    while (! file.exists() && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (file.loadFileAsString().contains ("a.gig"));
}

TEST_F (OptionsStore, AFailedSaveIsLoggedKeptAsChangedAndRetried)
{
    // The options folder cannot be created where a plain file is in the way.
    auto blocker = temp / "blocked";
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    // Has to be changed before open(), which hands the path to the properties file.
    file = blocker.getChildFile ("Korvane.settings");
    open();

    // Created before the setter, because the setter's own save is the first to fail and its
    // message has to be captured.
    kvtest::CapturingLogger log;
    store->setHippyMode (true);

    // A second attempt while the obstacle is still there. The value must remain marked as changed,
    // or the later retry would have nothing to write.
    EXPECT_FALSE (store->saveSettingsIfNeeded());
    EXPECT_TRUE (store->getPropertiesFile()->needsToBeSaved());
    EXPECT_TRUE (store->getPropertiesFile()->getLastSaveError().isNotEmpty());
    EXPECT_TRUE (log.contains ("Options were not saved")) << log.getLines().joinIntoString ("\n");

    ASSERT_TRUE (blocker.deleteFile());
    // No value is set again here, so what gets written is the change kept from the failed save.
    // The save also has to create the missing parent folder.
    EXPECT_TRUE (store->saveSettingsIfNeeded());
    EXPECT_TRUE (file.existsAsFile());
    // A successful save clears the old error text.
    EXPECT_TRUE (store->getPropertiesFile()->getLastSaveError().isEmpty());
}

TEST_F (OptionsStore, AnUnreadableFileGivesDefaultsAndIsKeptAside)
{
    // The last one nests 100,000 levels deep: read by the properties parser, which
    // recurses once per level, it would overflow the stack before the crash reporter
    // is even installed.
    const juce::String deep = "<PROPERTIES><VALUE name=\"hippyMode\" val=\"1\"/><VALUE name=\"x\">"
                              + juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000)
                              + "</VALUE></PROPERTIES>";

    // Four ways to be unreadable: cut off before its closing tags, not XML at all, well-formed
    // with the wrong root element, and nested too deeply. The first and last contain hippyMode set
    // to 1, yet the getter must give false, so nothing is salvaged from a rejected file.
    for (const juce::String& contents : { juce::String ("<PROPERTIES><VALUE name=\"hippyMode\" val=\"1\">"),
                                         juce::String ("\x01\x02 binary junk"), juce::String ("<OTHER/>"), deep })
    {
        file.deleteFile();
        // The new extension replaces ".settings", giving Korvane.settings.corrupt. Removing it
        // ensures that the copy checked below comes from this round and not the one before.
        file.withFileExtension (".settings.corrupt").deleteFile();
        writeFile (contents);
        open();

        // Only the first 80 characters are printed, since the nested document would flood the log.
        EXPECT_FALSE (store->getHippyMode()) << contents.substring (0, 80);
        EXPECT_TRUE (optionsFile->wasCorrupt()) << contents.substring (0, 80);
        // The copy must hold the original text unchanged, so the user's data can still be
        // recovered by hand.
        EXPECT_EQ (optionsFile->getCorruptCopy().loadFileAsString(), contents);

        // True differs from the default in effect after the rejection, so the setter really has
        // something to save.
        store->setHippyMode (true);
        open();
        EXPECT_TRUE (store->getHippyMode()) << "the next save replaces it with a readable file";
    }
}

TEST_F (OptionsStore, ClearingNumberedKeysRemovesEveryNumberGapsIncluded)
{
    open();
    auto* f = store->getPropertiesFile();
    f->setValue ("thirdPartyEnabledLibraryindex_0", "a.so");
    // Number 1 is left out on purpose: a loop that counts up and stops at the first absent key
    // would leave 2 and 10 behind.
    f->setValue ("thirdPartyEnabledLibraryindex_2", "c.so");
    f->setValue ("thirdPartyEnabledLibraryindex_10", "k.so");
    // Neither of these may be removed: one has the right prefix but no number after it, the other
    // has a number but belongs to a different prefix.
    f->setValue ("thirdPartyEnabledLibraryindex_x", "kept: not a number");
    f->setValue ("thirdPartyExistsLibraryindex_0", "kept: another list");

    store->clearEnabledExtensionLibraries();

    EXPECT_EQ (f->getAllProperties().getAllKeys().joinIntoString (","),
               "thirdPartyEnabledLibraryindex_x,thirdPartyExistsLibraryindex_0");
    // The keys were added by direct writes and are still unsaved at that point, so a clean state
    // here means that clearing also saves.
    EXPECT_FALSE (f->needsToBeSaved());
}

TEST_F (OptionsStore, GlobalActionKeysAndClearing)
{
    // The table takes both ends of the song part run, 15 for songPart1 and 38 for songPart24,
    // which is the action number less 14. Numbers just outside 0 to 38 give an empty key.
    const std::pair<int, const char*> keys[] = { { 0, "variationMidiDown" }, { 1, "variationMidiUp" }, { 7, "variationDirectAccess" },
                                                 { 9, "rackspaceNext" }, { 14, "takeSnapshotMidi" }, { 15, "songPart1" },
                                                 { 38, "songPart24" }, { 39, "" }, { -1, "" } };
    for (auto& k : keys)
        EXPECT_EQ (getGlobalActionKey (k.first), juce::String (k.second)) << k.first;

    EXPECT_EQ (AppProperties::getGlobalActionOrder().size(), 39u);
    // Position and action number are different things: the third place in the order holds action
    // 7. Use the order for listing and the number for looking up a key.
    EXPECT_EQ (AppProperties::getGlobalActionOrder()[2], 7);

    open();
    // Only this one key exists beforehand; the clear must reset it and create the companion keys
    // itself.
    store->getPropertiesFile()->setValue ("tunerMidi", "MIDI In : Controller 7, Channel 1");
    store->clearGlobalActionMidiAssignment (2);
    store->clearGlobalActionMidiAssignment (39); // no key: nothing

    auto* f = store->getPropertiesFile();
    // The fallback "x" tells a key stored as empty text from a key that is absent, which would
    // return "x".
    EXPECT_EQ (f->getValue ("tunerMidi", "x"), "");
    EXPECT_EQ (f->getValue ("tunerMidiDevice", "x"), "");
    EXPECT_EQ (f->getValue ("tunerMidiData", "x"), "");
    EXPECT_EQ (f->getValue ("tunerMidiMomentary", "x"), "");
    EXPECT_EQ (f->getValue ("tunerMidiAlias"), "0");
    EXPECT_EQ (f->getValue ("tunerMidiShortMidiMessage"), "63472");
    // Six keys are exactly those checked above, so clearing action 39 added nothing.
    EXPECT_EQ (f->getAllProperties().size(), 6);
}

// All four strings are 256 characters long; the last reaches that by repeating the pair "01" 128
// times.
TEST_F (OptionsStore, RecordingChannelDefaults)
{
    open();
    EXPECT_EQ (store->defaultRecordChannels, juce::String::repeatedString ("1", 256));
    EXPECT_EQ (store->defaultRecordStereo, juce::String::repeatedString ("0", 256));
    EXPECT_EQ (store->defaultRecordChannelsOut, juce::String::repeatedString ("0", 256));
    EXPECT_EQ (store->defaultRecordStereoOut, juce::String::repeatedString ("01", 128));
}

TEST_F (OptionsStore, TheDocumentsFolderFallsBackToKorvaneInTheUsersDocuments)
{
    open();
    const auto fallback = PlatformFolders::getUserDocumentsFolder().getChildFile ("Korvane");
    // Starts without the fallback folder, so finding it later shows that asking for the documents
    // folder created it.
    fallback.deleteRecursively();

    auto existing = temp / "My Music";
    existing.createDirectory();

    // The spaces come after the slashes, so whitespace has to be trimmed before separators are
    // stripped; in the other order the slashes would stay. The space inside "My Music" must
    // survive.
    store->setDefaultDocumentsFolder ("  " + existing.getFullPathName() + "//  ");
    EXPECT_EQ (store->getDefaultDocumentsFolder(), existing.getFullPathName()) << "trimmed, without trailing separators";

    store->setDefaultDocumentsFolder (existing.getFullPathName() + "///");
    // Looks at the stored text and not the getter, which shows that the setter already removes the
    // separators.
    EXPECT_EQ (store->getPropertiesFile()->getValue (OptionKeys::DefaultDocumentsFolder), existing.getFullPathName());

    auto aFile = temp / "file.txt";
    aFile.replaceWithText ("x");
    // A path to a plain file, a path to nothing and an empty text all count as no usable folder.
    // They are written directly, so the setter has no say in them.
    for (auto stored : { aFile.getFullPathName(), (temp / "missing").getFullPathName(), juce::String() })
    {
        store->getPropertiesFile()->setValue (OptionKeys::DefaultDocumentsFolder, stored);
        EXPECT_EQ (store->getDefaultDocumentsFolder(), fallback.getFullPathName()) << stored;
        EXPECT_TRUE (fallback.isDirectory());
        // The getter must leave the setting as it found it, even when it answers with a different
        // folder.
        EXPECT_EQ (store->getPropertiesFile()->getValue (OptionKeys::DefaultDocumentsFolder), stored) << "the fallback is not stored";
    }
}

// An options file as earlier builds wrote it through these setters
// (tests/base/fixtures): written now, and read and written again, it keeps every byte.
TEST_F (OptionsStore, TheSettersWriteTheFileEarlierBuildsWroteAndItsReadingKeepsEveryByte)
{
    // The fixture is looked up from the source folder, so the test does not depend on the
    // directory it is started from.
    const auto expectedFile = juce::File (kvtest::sourceDir()).getChildFile ("tests/base/fixtures/Korvane.settings");
    // Raw bytes are compared, so line endings, indentation and the order of entries count as well
    // as the values. A change to any of these in the writer fails here.
    juce::MemoryBlock expected;
    ASSERT_TRUE (expectedFile.loadFileAsData (expected));

    open();
    store->setAutoUpdate (false);
    store->setSwitchToLastRackspace (false);
    store->setHippyMode (true);
    store->setTooltipDelay (1500);
    store->setMaxChannelsDisplay (48);
    store->setAlwaysShowWidgetAndRadioGroup (true);
    store->setRackspaceTreeHeight (30);
    store->setSongTreeHeight (20);
    store->setProgramBankNumber (300);
    store->setAcceptAnyPCMessages (false);
    store->setSongSelectToProgramChange (true, 5);
    store->setOSCEnabled (true);
    store->setOSCRemoteClientIPAddress ("192.168.1.20");
    store->setMetronomeBeatFile ("beat.wav");
    store->setDecentSamplerPresetFilename ("preset");
    store->setRecordStereoPair (2, true, true);
    store->removeAllowedPCDevice ("Keys");
    store->saveSettingsIfNeeded();

    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, expected) << "written now";

    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (expectedFile.copyFileTo (file));
    open();
    EXPECT_EQ (optionsFile->getIntValue (OptionKeys::ProgramBankNumber), 300);
    EXPECT_EQ (store->getOSCRemoteClientIPAddress(), "192.168.1.20");
    // With the file gone, the save has to produce it anew even though no value has changed;
    // otherwise the comparison would only see the copied fixture again.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (optionsFile->save());

    juce::MemoryBlock again;
    ASSERT_TRUE (file.loadFileAsData (again));
    EXPECT_EQ (again, expected) << "read and written again";
}

// Needs no fixture, because it only works out paths. The name passed in becomes the extension
// after "Korvane.", so "Stage" gives Korvane.Stage beside Korvane.settings.
TEST (OptionsFileLocation, InstancesShareTheOptionsFolder)
{
    const auto folder = PlatformFolders::getOptionsFolder();
    EXPECT_EQ (KVApplicationProperties::getFileFor (KVApplicationProperties::createStorageParameters ("settings")),
               folder.getChildFile ("Korvane.settings"));
    EXPECT_EQ (KVApplicationProperties::getFileFor (KVApplicationProperties::createStorageParameters ("Stage")),
               folder.getChildFile ("Korvane.Stage"));
    EXPECT_TRUE (folder.isAChildOf (PlatformFolders::getHomeFolder())) << "tests run with a temporary home";
}
