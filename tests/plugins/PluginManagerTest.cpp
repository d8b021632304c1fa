// The plug-in manager's "Manage..." menu: the performer's keywords exported to a file,
// imported from one and cleared, and files that are not keyword files.

#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManagerComponent.h"
#include "MessagePump.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Counts the callbacks it receives. JUCE's sendChangeMessage delivers later, on the message
// thread, and may merge several messages into one callback, so the tests ask whether the count is
// zero or above zero and do not rely on an exact number.
struct ChangeCounter : juce::ChangeListener
{
    int changes = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++changes; }
};

// A list of three plug-ins, their keywords in the KnownPluginSettings singleton, and a manager
// working on the list. The singleton outlives each test, so it is cleared both before and after.
// One plug-in has ASCII keywords, one non-ASCII and one none, so lost, garbled or invented
// keywords all show up in keywords().
struct PluginManagerKeywords : ::testing::Test
{
    kvtest::TempFolder folder;
    juce::AudioPluginFormatManager formats;
    juce::KnownPluginList list;
    std::unique_ptr<PluginManager> manager;
    ChangeCounter counter;

    // Non-ASCII keywords: a violin, umlauts and a CJK word.
    const juce::String strings { juce::CharPointer_UTF8 ("Streicher gr\xc3\xb6\xc3\x9f" "er \xe5\xbc\xa6 \xf0\x9f\x8e\xbb") };

    void SetUp() override
    {
        KnownPluginSettings::getInstance().clear();
        add ("Kars", 1, "bass lead");
        add ("MVerb", 2, strings);
        add ("3BandEQ", 3, "");
        manager = std::make_unique<PluginManager> (formats, list, folder / "RecentlyCrashedPluginsList", nullptr);
        // The three addType calls leave a change message pending. It is delivered here, before the
        // counter is attached; otherwise it could arrive later and be counted as a change made by
        // the test.
        kvtest::pump();
        list.addChangeListener (&counter);
    }

    void TearDown() override
    {
        // Members are destroyed in reverse order, so the counter goes before the list. It has to
        // be detached here, or the list would be left holding a pointer to a dead listener.
        list.removeChangeListener (&counter);
        manager.reset();
        KnownPluginSettings::getInstance().clear();
    }

    // Registers one plug-in in both places. The JUCE list keeps plain PluginDescription objects,
    // which have no keywords field, so the keywords must also go to KnownPluginSettings.
    void add (const juce::String& name, int uid, const juce::String& keywords)
    {
        KVPluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = "VST";
        d.fileOrIdentifier = "/usr/lib/vst/" + name + ".so";
        d.uniqueId = d.deprecatedUid = uid;
        d.userKeywords = keywords;
        list.addType (d);
        KnownPluginSettings::getInstance().setSettings (d);
    }

    juce::StringArray keywords() const
    {
        juce::StringArray result;
        for (auto& d : KnownPluginSettings::getInstance().getDescriptions (list))
            result.add (d.name + ":" + d.userKeywords);
        // The case-sensitive sort makes the result independent of the list's order, so expected
        // values can be written out: the digit in "3BandEQ" comes before "Kars", and that before
        // "MVerb".
        result.sort (false);
        return result;
    }
};
}

TEST_F (PluginManagerKeywords, ExportClearAndImportRoundTripThroughTheMenu)
{
    PluginManagerComponent content (*manager);
    const auto file = folder / "mine.userkeywords";
    const auto before = keywords();

    {
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (file); });
        content.manageMenuItemChosen (9);
        // A fatal check, because front() on an empty container is undefined behaviour.
        ASSERT_EQ (1u, chooser.getRequests().size());
        const auto& request = chooser.getRequests().front();
        EXPECT_EQ (juce::String ("Export plugin user keywords"), request.title);
        EXPECT_EQ (juce::String ("*.userkeywords"), request.patterns);
        EXPECT_EQ (FileChooserService::Mode::saveFile, request.mode);
        EXPECT_TRUE (request.warnAboutOverwriting);
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Each line is name, format and id run together, then "=" and the keywords: "Kars", "VST" and
    // 1 give "KarsVST1=bass lead". 3BandEQ has no keywords and gets no line. The raw bytes are
    // compared, so the UTF-8 encoding and the CR LF ends are checked too.
    EXPECT_EQ (juce::String ("KarsVST1=bass lead\r\nMVerbVST2=") + strings + "\r\n",
               juce::String::fromUTF8 ((const char*) bytes.getData(), (int) bytes.getSize()));

    // Clearing asks first; Cancel keeps everything.
    {
        // The number is the handler's answer to the question: 1 acts as Cancel here, while 0
        // confirms in the next block.
        DialogService::ScopedHandler boxes (1);
        content.manageMenuItemChosen (11);
        ASSERT_EQ (1u, boxes.getRequests().size());
        EXPECT_EQ (juce::String ("Are you sure?"), boxes.getRequests()[0].title);
        EXPECT_EQ (juce::String ("Are you sure you want to clear all user keywords?"), boxes.getRequests()[0].message);
        EXPECT_EQ (DialogService::Icon::question, boxes.getRequests()[0].icon);
    }
    EXPECT_EQ (before, keywords());

    {
        DialogService::ScopedHandler boxes (0);
        content.manageMenuItemChosen (11);
    }
    // All three plug-ins are still listed; clearing empties their keywords and removes no entry.
    EXPECT_EQ (juce::StringArray ({ "3BandEQ:", "Kars:", "MVerb:" }), keywords());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return counter.changes > 0; }));   // the list is saved

    // A plug-in the file does not name keeps what it has.
    auto eq = KnownPluginSettings::getInstance().describe (*list.getTypeForFile ("/usr/lib/vst/3BandEQ.so"));
    eq.userKeywords = "tone";
    KnownPluginSettings::getInstance().setSettings (eq);
    // Clearing has already raised the counter. Without this reset the wait after the import would
    // succeed at once and prove nothing about the import.
    counter.changes = 0;

    {
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request& r)
        {
            EXPECT_EQ (FileChooserService::Mode::openFile, r.mode);
            return std::optional<juce::File> (file);
        });
        // A successful import shows no box. The handler is installed so that an unexpected one is
        // recorded and fails the check below.
        DialogService::ScopedHandler boxes (0);
        content.manageMenuItemChosen (10);
        EXPECT_TRUE (boxes.getRequests().empty());
    }
    EXPECT_EQ (juce::StringArray (juce::String ("3BandEQ:tone"), juce::String ("Kars:bass lead"), "MVerb:" + strings), keywords());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return counter.changes > 0; }));

    // The list's XML carries the keywords through a save and a reopen.
    const auto xml = KnownPluginSettings::getInstance().createListXml (list);
    juce::KnownPluginList reopened;
    KnownPluginSettings::getInstance().recreateListFromXml (reopened, *xml);
    // Comparing the whole XML text covers every attribute and the order of the entries, not just
    // the keywords looked at next.
    EXPECT_EQ (xml->toString(), KnownPluginSettings::getInstance().createListXml (reopened)->toString());
    EXPECT_EQ (strings, KnownPluginSettings::getInstance().describe (*reopened.getTypeForFile ("/usr/lib/vst/MVerb.so")).userKeywords);
    EXPECT_EQ (list.getTypes()[0].name, reopened.getTypes()[0].name);   // in the same order

    // A cancelled chooser does nothing at all.
    {
        FileChooserService::ScopedHandler chooser ([] (const FileChooserService::Request&) { return std::optional<juce::File>(); });
        DialogService::ScopedHandler boxes (0);
        // False is also what a failed import returns, so the empty list of boxes is what tells a
        // cancelled chooser from an error.
        EXPECT_FALSE (manager->importUserKeywords());
        EXPECT_FALSE (manager->exportUserKeywords());
        EXPECT_TRUE (boxes.getRequests().empty());
    }
}

TEST_F (PluginManagerKeywords, AFileThatIsNoKeywordsFileChangesNothingAndSaysWhy)
{
    const auto before = keywords();
    const auto huge = folder / "huge.userkeywords";
    {
        juce::FileOutputStream out (huge);
        // Seeking first makes a file of 16 MiB plus one byte (16777217 bytes) without writing its
        // contents. The enclosing block closes the stream before the file is imported.
        out.setPosition (16 * 1024 * 1024);
        out.write ("x", 1);
    }

    // Four values of bytes are instructions, not contents: "/" makes a folder, "" an empty file,
    // "-" creates nothing and "+" uses the huge file made above. The NUL case passes its length,
    // 14, because a plain literal would end at the NUL. The Latin-1 literal is split so that the
    // "e" is not read as part of the hex escape.
    const struct { const char* name; std::string bytes; const char* reason; } cases[] =
    {
        { "latin1.userkeywords",   "KarsVST1=Gr\xf6\xdf" "e\r\n",            "not UTF-8" },
        { "nul.userkeywords",      std::string ("KarsVST1=a\0b\r\n", 14),    "not UTF-8" },
        { "noequals.userkeywords", "KarsVST1 pad\r\nMVerbVST2=a=b\r\n\r\n", "no user keywords" },
        { "empty.userkeywords",    "",                                       "no user keywords" },
        { "missing.userkeywords",  "-",                                      "No such file" },
        { "folder.userkeywords",   "/",                                      "folder" },
        { "huge.userkeywords",     "+",                                      "too large" },
    };

    for (auto& c : cases)
    {
        const auto file = folder / c.name;
        if (c.bytes == "/")
            file.createDirectory();
        else if (c.bytes.empty())
            file.create();
        else if (c.bytes != "-" && c.bytes != "+")
            file.replaceWithData (c.bytes.data(), c.bytes.size());

        // Both handlers are made anew for each case, so exactly one box per file can be expected.
        FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (file); });
        DialogService::ScopedHandler boxes (0);
        EXPECT_FALSE (manager->importUserKeywords()) << c.name;
        ASSERT_EQ (1u, boxes.getRequests().size()) << c.name;
        const auto& box = boxes.getRequests()[0];
        EXPECT_EQ (juce::String ("User keywords not imported"), box.title) << c.name;
        EXPECT_TRUE (box.message.containsIgnoreCase (c.reason)) << c.name << ": " << box.message;
        // The message has to name the file by its full path as well as give the reason.
        EXPECT_TRUE (box.message.contains (file.getFullPathName())) << c.name;
        EXPECT_EQ (before, keywords()) << c.name;
    }

    // Change messages arrive asynchronously. Read straight after the imports, a count of 0 might
    // only mean that nothing had been delivered yet.
    kvtest::pump (50);
    EXPECT_EQ (0, counter.changes);

    // A file that cannot be written: said so, and no file left half-written.
    const auto target = folder / "folder.userkeywords";
    // The target is the folder created by the "/" case in the loop above, so it exists and cannot
    // be opened as a file to write.
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (target); });
    DialogService::ScopedHandler boxes (0);
    EXPECT_FALSE (manager->exportUserKeywords());
    ASSERT_EQ (1u, boxes.getRequests().size());
    EXPECT_EQ (juce::String ("User keywords not exported"), boxes.getRequests()[0].title);
    EXPECT_TRUE (target.isDirectory());
}

// Until the performer chooses folders, a scan looks where Linux distributions install
// plug-ins: the "lxvst" folders beside "vst" for VST2 and the standard VST3 folders.
// VST_PATH, when set (even empty), names the VST2 folders exactly; chosen folders are kept.
TEST (PluginManagerFolders, DefaultsFollowLinuxConventionsAndStoredFoldersAreKept)
{
    // The value is copied because the setenv and unsetenv calls below may invalidate the pointer
    // from getenv. After that the pointer is used only to tell "not set" from "set but empty". The
    // checks here are all non-fatal, so the restoring at the end is reached even when one fails.
    const char* saved = std::getenv ("VST_PATH");
    const std::string savedValue = saved != nullptr ? saved : "";
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    juce::VSTPluginFormat vst;
    juce::VST3PluginFormat vst3;

    unsetenv ("VST_PATH");
    const auto vstDefaults = PluginManager::getDefaultScanFolders (vst);
    // Tests for membership only, so the defaults may hold further folders and in any order.
    const auto holds = [] (const juce::FileSearchPath& path, const juce::File& folder)
    {
        for (int i = 0; i < path.getNumPaths(); ++i)
            if (path[i] == folder)
                return true;
        return false;
    };

    for (auto folder : { juce::File ("/usr/lib/lxvst"), juce::File ("/usr/local/lib/lxvst"), home.getChildFile (".lxvst"),
                         juce::File ("/usr/lib/vst") })
        EXPECT_TRUE (holds (vstDefaults, folder)) << folder.getFullPathName() << " not in " << vstDefaults.toString();

    const auto vst3Defaults = PluginManager::getDefaultScanFolders (vst3);
    for (auto folder : { juce::File ("/usr/lib/vst3"), juce::File ("/usr/local/lib/vst3"), home.getChildFile (".vst3") })
        EXPECT_TRUE (holds (vst3Defaults, folder)) << folder.getFullPathName() << " not in " << vst3Defaults.toString();

    // An empty VST_PATH differs from an unset one: it gives no folders at all instead of the
    // defaults.
    setenv ("VST_PATH", "", 1);
    EXPECT_EQ (0, PluginManager::getDefaultScanFolders (vst).getNumPaths());
    // The exact text shows that no default folder is added to the one named.
    setenv ("VST_PATH", "/opt/vst", 1);
    EXPECT_EQ (juce::String ("/opt/vst"), PluginManager::getDefaultScanFolders (vst).toString());

    // What the performer stored stays as stored.
    unsetenv ("VST_PATH");
    kvtest::TempFolder folder;
    juce::PropertiesFile::Options options;
    options.applicationName = "folders";
    juce::PropertiesFile optionsFile (folder / "folders.settings", options);
    // Nothing is stored yet, so the lookup falls back to the defaults. VST_PATH must be unset
    // again here, as it was when vstDefaults was taken, for the two to match.
    EXPECT_EQ (vstDefaults.toString(), PluginManager::getLastPluginScanPath (&optionsFile, vst).toString());
    // The stored folder is itself one of the defaults. Getting it back alone shows that the others
    // are not merged in.
    PluginManager::setLastPluginScanPath (&optionsFile, vst, juce::FileSearchPath ("/usr/lib/vst"));
    EXPECT_EQ (juce::String ("/usr/lib/vst"), PluginManager::getLastPluginScanPath (&optionsFile, vst).toString());

    // VST_PATH is unset at this point, so only a value that existed before the test has to be put
    // back.
    if (saved != nullptr)
        setenv ("VST_PATH", savedValue.c_str(), 1);
}
