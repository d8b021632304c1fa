// Rackspaces written to "*.rackspace" files and read back into a gig: the folder and
// file choosers, the overwrite question with "Overwrite all", failures reported one by
// one, and an exported rackspace imported again with its blocks, wiring and variations.

#include "EngineTestEnvironment.h"
#include "TempFolder.h"
#include "VstDescription.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackspaceFileExport.h"

#include <gtest/gtest.h>

namespace
{
    const char* eqFile = "/usr/lib/vst/3BandEQ-vst.so";

    juce::String bytesOf (const juce::File& f)
    {
        return f.loadFileAsString();
    }

    /** Keeps the options' export folder as it was before the test. */
    struct ExportFolderKept
    {
        ExportFolderKept() : saved (getAppProperties().getRackspaceExportFolder()) {}
        ~ExportFolderKept()   { getAppProperties().setRackspaceExportFolder (saved); }
        juce::String saved;
    };

    /** A gig of rackspaces with the given names, a folder to write into, and the
        options' export folder given back at the end. */
    struct ExportStage
    {
        explicit ExportStage (const juce::StringArray& names = {})
        {
            for (const auto& name : names)
                gig.addNewRackspace (name, false);
        }

        kvtest::EngineTestEnvironment env;
        GigManager& gig { *env.gig };
        kvtest::TempFolder folder;
        const ExportFolderKept kept;
    };

    /** A chooser answered with one file (or cancelled with an empty one). */
    FileChooserService::Handler answerWith (const juce::File& f)
    {
        return [f] (const FileChooserService::Request&) -> std::optional<juce::File>
        {
            if (f == juce::File())
                return std::nullopt;
            return f;
        };
    }

    /** The overwrite question answered with OK or Cancel, "Overwrite all" ticked or not. */
    DialogService::Handler answerOverwrite (int button, bool all)
    {
        return [button, all] (DialogService::Request& r)
        {
            if (auto* box = r.findField (DialogService::Field::Kind::checkbox))
                box->state = all;
            return button;
        };
    }
}

TEST (RackspaceFileExport, SavingAllAsksBeforeEachExistingFileUntilOverwriteAllOrCancel)
{
    // "Pad?" loses its "?" in a file name: it meets the file "Pad" was written to.
    ExportStage stage ({ "Keys", "Pad", "Pad?" });
    auto& gig = stage.gig;
    const auto& folder = stage.folder;
    const auto keys = folder / "Keys.rackspace", pad = folder / "Pad.rackspace";

    {
        FileChooserService::ScopedHandler chooser (answerWith (folder.get()));
        DialogService::ScopedHandler boxes (answerOverwrite (0, false));
        EXPECT_EQ (RackspaceFileExport::exportAll (gig), 3);

        ASSERT_EQ (chooser.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].title, "Please select a folder to save all rackspaces.");
        EXPECT_EQ (chooser.getRequests()[0].mode, FileChooserService::Mode::openFolder);

        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "File exists");
        EXPECT_EQ (boxes.getRequests()[0].message, "The file 'Pad.rackspace' already exists.\nDo you want to overwrite it?");
    }

    EXPECT_TRUE (keys.existsAsFile());
    EXPECT_TRUE (bytesOf (pad).contains ("Pad?"));   // the third one overwrote it
    EXPECT_EQ (folder.get().getNumberOfChildFiles (juce::File::findFiles), 2);
    EXPECT_EQ (juce::File (getAppProperties().getRackspaceExportFolder()), folder.get());

    // Cancel at the first existing file: neither it nor any later one is written.
    gig.getRackspace (0)->variations().getList().add (new RackSpacePreset (gig.getRackspace (0), "Bridge"));
    const auto keysBefore = bytesOf (keys), padBefore = bytesOf (pad);

    {
        FileChooserService::ScopedHandler chooser (answerWith (folder.get()));
        DialogService::ScopedHandler boxes (answerOverwrite (1, false));
        EXPECT_EQ (RackspaceFileExport::exportAll (gig), 0);
        EXPECT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].initialLocation, folder.get());
    }

    EXPECT_EQ (bytesOf (keys), keysBefore);
    EXPECT_EQ (bytesOf (pad), padBefore);

    // OK with "Overwrite all" ticked at the first: every file is written, no more questions.
    {
        FileChooserService::ScopedHandler chooser (answerWith (folder.get()));
        DialogService::ScopedHandler boxes (answerOverwrite (0, true));
        EXPECT_EQ (RackspaceFileExport::exportAll (gig), 3);
        EXPECT_EQ (boxes.getRequests().size(), 1u);
    }

    EXPECT_TRUE (bytesOf (keys).contains ("Bridge"));

    // A cancelled folder chooser writes nothing and asks nothing.
    {
        FileChooserService::ScopedHandler chooser (answerWith ({}));
        DialogService::ScopedHandler boxes;
        EXPECT_EQ (RackspaceFileExport::exportAll (gig), 0);
        EXPECT_TRUE (boxes.getRequests().empty());
    }
}

TEST (RackspaceFileExport, EveryRackspaceThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten)
{
    ExportStage stage ({ "Blocked", "Free", "Blocked too" });
    auto& gig = stage.gig;
    const auto& folder = stage.folder;

    // A folder where a rackspace's file would go cannot be written over.
    (folder / "Blocked.rackspace").createDirectory();
    (folder / "Blocked too.rackspace").createDirectory();

    FileChooserService::ScopedHandler chooser (answerWith (folder.get()));
    DialogService::ScopedHandler boxes (answerOverwrite (0, true));
    EXPECT_EQ (RackspaceFileExport::exportAll (gig), 1);
    stage.env.deliverMessages();

    EXPECT_TRUE ((folder / "Free.rackspace").existsAsFile());
    juce::StringArray reported;

    for (const auto& r : boxes.getRequests())
        if (r.title == "Rackspace not saved")
            reported.add (r.message.upToFirstOccurrenceOf ("\n", false, false));

    EXPECT_EQ (reported, juce::StringArray ({ "The rackspace Blocked was not saved", "The rackspace Blocked too was not saved" }));

    // The single export of one that cannot be written: reported, and the rackspace keeps
    // the file it had (it does not name a file that was never written).
    auto* blocked = gig.getRackspace (0);
    const auto kept = folder / "Free.rackspace";
    blocked->setFile (kept);
    FileChooserService::ScopedHandler single (answerWith (folder / "Blocked.rackspace"));
    DialogService::ScopedHandler box;
    EXPECT_FALSE (RackspaceFileExport::exportOne (blocked));
    stage.env.deliverMessages();
    ASSERT_EQ (box.getRequests().size(), 1u);
    EXPECT_EQ (box.getRequests()[0].title, "Rackspace not saved");
    EXPECT_EQ (blocked->getFile(), kept);
}

TEST (RackspaceFileExport, AnExportedRackspaceImportsBackWithItsBlocksWiringAndVariations)
{
    ExportStage stage;
    auto& gig = stage.gig;
    const auto& folder = stage.folder;
    kvtest::TempFolder elsewhere;
    getAppProperties().setRackspaceExportFolder (folder.get().getFullPathName());

    gig.addNewRackspace ("Keys", false);
    auto* keys = gig.getRackspace (0);
    const auto eq = (juce::uint32) keys->addPlugin (kvtest::vstDescription (eqFile));
    ASSERT_GT (eq, 0u);
    keys->addConnection (keys->getState().getAudioInputNodeId(), 0, eq, 0);
    keys->addConnection (eq, 0, keys->getState().getAudioOutputNodeId(), 0);
    keys->addConnection (eq, 1, keys->getState().getAudioOutputNodeId(), 1);
    keys->blockNames().setNodeHandleName (eq, "tone");
    keys->getProcessorForNode (eq)->getParameters()[0]->setValueNotifyingHost (0.25f);
    keys->variations().addVariation ("Verse");
    const int connections = keys->getGraph()->getConnections().size();
    const int nodes = keys->getGraph()->getNumNodes();

    // One rackspace, saved where the performer says; the chooser starts in the export
    // folder with the rackspace's file name.
    const auto file = elsewhere / "My keys.rackspace";
    {
        FileChooserService::ScopedHandler chooser (answerWith (file));
        EXPECT_TRUE (RackspaceFileExport::exportOne (keys));
        ASSERT_EQ (chooser.getRequests().size(), 1u);
        EXPECT_EQ (chooser.getRequests()[0].mode, FileChooserService::Mode::saveFile);
        EXPECT_TRUE (chooser.getRequests()[0].warnAboutOverwriting);
        EXPECT_EQ (chooser.getRequests()[0].initialLocation, folder / "Keys.rackspace");
    }

    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (keys->getFile(), file);
    EXPECT_EQ (juce::File (getAppProperties().getRackspaceExportFolder()), elsewhere.get());

    // Read back as a new rackspace of the gig.
    DialogService::ScopedHandler boxes;
    const int index = gig.importRackspaceFiles (file.getFullPathName());
    ASSERT_EQ (index, 1);
    EXPECT_TRUE (boxes.getRequests().empty());
    auto* copy = gig.getRackspace (index);
    EXPECT_NE (copy->getUid(), keys->getUid());
    EXPECT_TRUE (copy->getName().startsWith ("Keys"));
    EXPECT_EQ (copy->getGraph()->getNumNodes(), nodes);
    EXPECT_EQ (copy->getGraph()->getConnections().size(), connections);
    EXPECT_EQ (copy->variations().getList().size(), 2);
    EXPECT_EQ (copy->variations().getList()[1]->name, "Verse");

    const auto copiedEq = copy->getNodeIdByHandleName ("tone");
    ASSERT_GT (copiedEq, 0u);
    EXPECT_NEAR (copy->getProcessorForNode (copiedEq)->getParameters()[0]->getValue(), 0.25f, 1.0e-4f);

    // A cancelled chooser writes nothing and leaves the rackspace's file as it was.
    FileChooserService::ScopedHandler cancel (answerWith ({}));
    EXPECT_FALSE (RackspaceFileExport::exportOne (copy));
    EXPECT_FALSE (RackspaceFileExport::exportOne (nullptr));
}
