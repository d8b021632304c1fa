/*
 * Checks exporting and importing of the options file on a real file, with live objects that read
 * it. An Instance opens its own settings file and binds a store, an engine context, a plug-in
 * list, rigs and OSC targets to it; the tests change values through the store, export or import,
 * then compare the file's bytes with what those objects hold. An import can replace the open
 * options object, so the tests fetch it again through the store afterwards. The refusals and
 * failed copies at the end check that the previous options stay on disk and in use.
 */
#include "app/OptionsExportImport.h"
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"
#include "engine/EngineContext.h"
#include "TestEngineContext.h"
#include "midicontrol/RigManager.h"
#include "osc/OSCTargetManager.h"
#include "plugins/KnownPluginSettings.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace
{
juce::MemoryBlock bytesOf (const juce::File& f)
{
    juce::MemoryBlock b;
    f.loadFileAsData (b);
    return b;
}

juce::PluginDescription plugin (const juce::String& name, int uid)
{
    juce::PluginDescription d;
    d.name = name;
    d.pluginFormatName = "VST";
    d.fileOrIdentifier = "/usr/lib/vst/" + name + ".so";
    d.uniqueId = uid;
    return d;
}

/** An options file of a named instance of its own, with a store, a plug-in list, rigs
    and OSC targets over it, as the running application has them. */
struct Instance
{
    // The order matters: the storage parameters decide which file is opened, and the store and the
    // engine context can refer to it only after that. Both plug-ins are added before the list is
    // stored, so the file on disk starts with two entries.
    Instance()
    {
        files.setStorageParameters (KVApplicationProperties::createStorageParameters ("OptionsTest"));
        store.setPropertiesFile (files.getUserSettings());
        engine.context().setOptions (*files.getUserSettings());
        plugins.addType (plugin ("Kars", 1));
        plugins.addType (plugin ("MVerb", 2));

        // As Globals keeps it: the list is stored with the options.
        options().setValue (OptionKeys::pluginList, KnownPluginSettings::getInstance().createListXml (plugins).get());
        options().saveIfNeeded();
    }

    // The store lets go of the file before it is closed. The settings file and its backup are
    // deleted because each instance uses the same name, "OptionsTest": leftovers would give the
    // next test old values, or a backup where it expects none.
    ~Instance()
    {
        store.setPropertiesFile (nullptr);
        files.closeFiles();
        files.getSettingsFile().deleteFile();
        files.getSettingsFile().getSiblingFile (files.getSettingsFile().getFileName() + ".backup").deleteFile();
    }

    // Asks the store at each call, so it follows an import to the options object then open. A
    // reference kept from before an import may not be the current one.
    KVOptionsFile& options()   { return *store.getPropertiesFile(); }
    juce::File file() const    { return files.getSettingsFile(); }
    OptionsImportTargets targets()   { return { files, store, &plugins, &rigs, &oscTargets, &engine.context() }; }

    kvtest::TestEngineContext engine;   // the engine reading the options
    KVApplicationProperties files;
    AppProperties store { nullptr, {} };
    juce::KnownPluginList plugins;
    RigManager rigs;
    OSCTargetManager oscTargets;
};
} // namespace

TEST (OptionsExportImport, ExportAndImportRoundTripWithTheSameBytesAndTheRunningPluginList)
{
    Instance instance;
    kvtest::TempFolder folder;

    instance.options().setValue ("tooltipDelay", 900);
    juce::XmlElement rigs ("RIG_SETUP");
    rigs.createNewChildElement ("RIG")->setAttribute ("name", "Stage");
    instance.options().setValue (OptionKeys::rig_setup, &rigs);
    auto targets = juce::parseXML ("<OSC_TARGET_DEFINITION_LIST><OSC_TARGET_DEFINITION index=\"0\" target=\"Lights\" address=\"10.0.0.2\" port=\"9000\"/></OSC_TARGET_DEFINITION_LIST>");
    instance.options().setValue (OptionKeys::OSC_TARGET_DEFINITION_LIST, targets.get());

    // The export holds the pending changes: it saves first.
    const auto exported = folder / "mine.kvsettings";
    ASSERT_TRUE (exportOptionsFile (instance.files, exported).wasOk());
    // Compared after the export, so the file already holds the change the export saved.
    EXPECT_EQ (bytesOf (exported), bytesOf (instance.file()));
    EXPECT_EQ (juce::parseXML (exported)->getChildByAttribute ("name", "tooltipDelay")->getStringAttribute ("val"), "900");

    // Change things, then import the export.
    instance.options().setValue ("tooltipDelay", 100);
    // With the rigs gone from the options and none loaded into the rig manager, "Stage" can come
    // back only from the imported file.
    instance.options().removeValue (OptionKeys::rig_setup);
    // The running list now has three plug-ins while the exported file lists two, which shows below
    // which of them an import keeps.
    instance.plugins.addType (plugin ("Nekobi", 3));
    ASSERT_TRUE (importOptionsFile (instance.targets(), exported).wasOk());

    auto* after = &instance.options();
    EXPECT_EQ (&instance.engine.context().getOptions(), after) << "so does the engine";
    EXPECT_EQ (after->getIntValue ("tooltipDelay"), 900);
    EXPECT_EQ (instance.plugins.getNumTypes(), 3) << "the running instance's plug-in list stays";
    // The imported file brought a list of two; finding three here means the running list was
    // written back into the options.
    auto list = after->getXmlValue (OptionKeys::pluginList);
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getNumChildElements(), 3);
    EXPECT_EQ (instance.rigs.createXml()->getChildElement (0)->getStringAttribute ("name"), "Stage");
    EXPECT_EQ (instance.oscTargets.getTargetNames(), juce::StringArray ({ "Lights" }));

    // The previous options were kept beside the file.
    const auto backup = instance.file().getSiblingFile (instance.file().getFileName() + ".backup");
    ASSERT_TRUE (backup.existsAsFile());
    // The test never saves the 100 itself, so its presence in the backup shows that the pending
    // change reached the disk before the import replaced the file.
    EXPECT_EQ (juce::parseXML (backup)->getChildByAttribute ("name", "tooltipDelay")->getStringAttribute ("val"), "100");

    // Exporting again gives the options file's bytes.
    ASSERT_TRUE (exportOptionsFile (instance.files, folder / "again.kvsettings").wasOk());
    EXPECT_EQ (bytesOf (folder / "again.kvsettings"), bytesOf (instance.file()));
}

TEST (OptionsExportImport, ImportingTheOptionsFileItselfReappliesWithoutCopying)
{
    Instance instance;
    juce::XmlElement rigs ("RIG_SETUP");
    rigs.createNewChildElement ("RIG")->setAttribute ("name", "Home");
    instance.options().setValue (OptionKeys::rig_setup, &rigs);
    instance.options().saveIfNeeded();

    // Source and destination are the same file. The rig was only stored, never given to the rig
    // manager, so "Home" showing up there proves the values were applied, and the absent backup
    // that no replacement took place.
    ASSERT_TRUE (importOptionsFile (instance.targets(), instance.file()).wasOk());
    EXPECT_EQ (instance.rigs.createXml()->getChildElement (0)->getStringAttribute ("name"), "Home");
    EXPECT_FALSE (instance.file().getSiblingFile (instance.file().getFileName() + ".backup").exists());
    EXPECT_EQ (instance.plugins.getNumTypes(), 2);
}

TEST (OptionsExportImport, AFileWithoutRigsLeavesTheRigsInMemory)
{
    Instance instance;
    kvtest::TempFolder folder;
    juce::XmlElement rigs ("RIG_SETUP");
    rigs.createNewChildElement ("RIG")->setAttribute ("name", "Kept");
    // The rig goes into the manager alone, not into the options, so nothing on disk could restore
    // it if a missing rig entry were taken as an empty setup.
    instance.rigs.restoreFromXml (rigs);

    const auto plain = folder / "plain.kvsettings";
    plain.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"tooltipDelay\" val=\"5\"/></PROPERTIES>\n");

    ASSERT_TRUE (importOptionsFile (instance.targets(), plain).wasOk());
    EXPECT_EQ (instance.rigs.createXml()->getChildElement (0)->getStringAttribute ("name"), "Kept");
    EXPECT_EQ (instance.options().getIntValue ("tooltipDelay"), 5);
}

TEST (OptionsExportImport, BadFilesAreRefusedAndChangeNothing)
{
    Instance instance;
    kvtest::TempFolder folder;
    instance.options().setValue ("tooltipDelay", 700);
    instance.options().saveIfNeeded();
    // Taken after saving, so no pending change is left that an import attempt could write, and a
    // difference in the bytes would come from the attempt itself.
    const auto before = bytesOf (instance.file());

    const auto write = [&] (const char* name, const juce::String& text)
    {
        (folder / name).replaceWithText (text);
        return folder / name;
    };

    struct Case { juce::File file; const char* reason; };
    // The cases are an empty file, text that is no XML, well-formed XML with another root, the
    // right root cut off halfway, a path with nothing there, and a folder, which counts as no
    // file.
    const Case cases[] = {
        { write ("empty.kvsettings", {}), "is empty" },
        { write ("text.kvsettings", "tooltipDelay=5"), "is not a Korvane options file" },
        { write ("gig.kvsettings", "<VANTOR/>"), "is not a Korvane options file" },
        { write ("cut.kvsettings", "<PROPERTIES><VALUE name=\"a\""), "is not a Korvane options file" },
        { folder / "missing.kvsettings", "There is no file" },
        { folder.get(), "There is no file" },
    };

    for (auto& c : cases)
    {
        // Remembered before the attempt: the same address afterwards is the sign that the options
        // were not closed and reopened on the way to the refusal.
        auto* open = &instance.options();
        const auto result = importOptionsFile (instance.targets(), c.file);
        EXPECT_TRUE (result.failed()) << c.file.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().contains (c.reason)) << result.getErrorMessage();
        // The check on its own gives the same wording as the import.
        EXPECT_EQ (checkOptionsImportFile (c.file).getErrorMessage(), result.getErrorMessage());
        EXPECT_EQ (&instance.options(), open) << "nothing was closed";
        EXPECT_EQ (bytesOf (instance.file()), before);
        EXPECT_EQ (instance.plugins.getNumTypes(), 2);
    }
}

namespace
{
/** Files written meanwhile may not grow beyond the size (this holds for root too). */
struct FileSizeLimit
{
    // The limit holds for the whole process, not for one file, so an instance should live just as
    // long as the write it is meant to stop.
    explicit FileSizeLimit (rlim_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &previous);
        // A write beyond the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // lets the write return an error that the code under test can report.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        // Lowers the soft limit alone; with the hard limit untouched, a process without privileges
        // may raise it again in the destructor.
        limited.rlim_cur = bytes;
        ::setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &previous);
        // Restored after the limit, so the default handling is never back while the small limit
        // still holds.
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};
} // namespace

TEST (OptionsExportImport, AFailedCopyIsReportedAndTheOptionsStayUsable)
{
    Instance instance;
    kvtest::TempFolder folder;
    instance.options().setValue ("tooltipDelay", 700);

    // The parent folder does not exist, so the copy has nowhere to go. The save comes before it,
    // which is why 700 is in the options file although the export fails.
    const auto exported = exportOptionsFile (instance.files, folder / "missing folder/x.kvsettings");
    EXPECT_TRUE (exported.failed()) << "not \"Saved\"";
    EXPECT_EQ (juce::parseXML (instance.file())->getChildByAttribute ("name", "tooltipDelay")->getStringAttribute ("val"), "700")
        << "the pending change was saved all the same";

    // An import whose copy cannot be written: the previous file stays and is reopened.
    const auto large = folder / "large.kvsettings";
    large.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"tooltipDelay\" val=\"5\"/>"
                           "<VALUE name=\"padding\" val=\"" + juce::String::repeatedString ("x", 20000) + "\"/></PROPERTIES>\n");
    const auto before = bytesOf (instance.file());
    // Keeps the sizes apart: the current file, under 8000 bytes, can still be written and backed
    // up within the limit of 10000, while the import, with 20000 characters of padding, cannot.
    ASSERT_LT (before.getSize(), 8000u);

    // Declared outside the block so that the result outlives the limit, which must be lifted
    // before the checks and the clean-up.
    juce::Result imported = juce::Result::ok();
    {
        FileSizeLimit limit (10000);
        imported = importOptionsFile (instance.targets(), large);
    }

    EXPECT_TRUE (imported.failed());
    EXPECT_TRUE (imported.getErrorMessage().contains ("Could not write")) << imported.getErrorMessage();
    EXPECT_EQ (bytesOf (instance.file()), before);
    EXPECT_EQ (instance.options().getIntValue ("tooltipDelay"), 700) << "the previous options were reopened";
    EXPECT_EQ (instance.plugins.getNumTypes(), 2) << "and the plug-in list rebuilt";
    // The engine has to be given the reopened options too, or it would keep referring to the
    // object closed for the import.
    EXPECT_EQ (&instance.engine.context().getOptions(), &instance.options());
}
