// Exporting and importing rackspaces in the running program as a performer does it:
// "Export All Rackspaces..." from the File menu into a folder named in the program's
// own folder chooser, again into the same folder (the "File exists" question, then
// "Overwrite all"), "Export Selected Rackspace..." (Ctrl+Shift+E) of one, each file
// imported back with "Import Rackspace..." (Ctrl+Shift+I), and an export into a folder
// that cannot be written. The program shows its boxes and choosers on screen (no
// automatic answers); the files it writes and the gig it saves with Ctrl+S are the truth.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "PointerAndKeys.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
/** What must come back from a rackspace file, told apart from its name and uid: its
    blocks by handle, its wires and widget bindings by the handles of their blocks, its
    variations by name. */
struct RackspaceContent
{
    juce::StringArray blocks, wires, bindings, variations;

    bool operator== (const RackspaceContent& other) const
    {
        return blocks == other.blocks && wires == other.wires && bindings == other.bindings
            && variations == other.variations;
    }

    static RackspaceContent of (const juce::XmlElement& rackspace)
    {
        RackspaceContent content;
        std::map<int, juce::String> handles;

        for (auto* p : rackspace.getChildWithTagNameIterator ("PROCESSOR"))
        {
            const auto handle = p->getStringAttribute ("prop_str_nodeHandleName");
            handles[p->getIntAttribute ("id")] = handle;
            content.blocks.add (handle);
        }

        // The audio input and output blocks are not PROCESSOR elements: named by their id.
        auto name = [&] (int id) { return handles.count (id) != 0 ? handles[id] : "#" + juce::String (id); };

        for (auto* c : rackspace.getChildWithTagNameIterator ("CONNECTION"))
            content.wires.add (name (c->getIntAttribute ("srcID")) + ":" + c->getStringAttribute ("srcChannel") + ">"
                               + name (c->getIntAttribute ("dstID")) + ":" + c->getStringAttribute ("dstChannel"));

        for (auto* view : rackspace.getChildWithTagNameIterator ("RACKVIEW"))
            for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                for (auto* w : unit->getChildWithTagNameIterator ("WIDGET"))
                    if (w->hasAttribute ("nodeId"))
                        content.bindings.add (name (w->getIntAttribute ("nodeId")) + "/" + w->getStringAttribute ("paramIndex"));

        for (auto* preset : rackspace.getChildWithTagNameIterator ("PRESET"))
            content.variations.add (preset->getStringAttribute ("name"));

        content.blocks.sort (false);
        content.wires.sort (false);
        content.bindings.sort (false);
        return content;
    }

    std::string describe() const
    {
        return ("blocks " + blocks.joinIntoString (",") + "; wires " + wires.joinIntoString (",") + "; bindings "
                + bindings.joinIntoString (",") + "; variations " + variations.joinIntoString (",")).toStdString();
    }
};

struct RackspaceExportProcess : public kvtest::KorvaneShowOnJack
{
    RackspaceExportProcess() : KorvaneShowOnJack ("Export Show") {}

    /** Three rackspaces, each a Debian plug-in wired between the audio blocks (the synth
        also from the MIDI In block), a knob bound to one of its parameters and a second
        variation. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;

        struct Rack { const char* name; const char* file; const char* handle; int parameter; const char* variation; };
        const Rack racks[] { { "Keys", "/usr/lib/vst/Kars-vst.so", "synth", 1, "Solo" },
                             { "Tone", "/usr/lib/vst/3BandEQ-vst.so", "tone", 3, "Verse" },
                             { "Room", "/usr/lib/vst/MVerb-vst.so", "room", 0, "Bridge" } };

        for (auto& r : racks)
        {
            auto* rack = builder.addRackspace (r.name);
            const auto id = (juce::uint32) rack->addPlugin (kvtest::vstDescription (r.file));
            ASSERT_GT (id, 0u) << r.file;
            ASSERT_TRUE (rack->blockNames().setNodeHandleName (id, r.handle));

            for (int c = 0; c < 2; ++c)
            {
                if (rack->getProcessorForNode (id)->getTotalNumInputChannels() > c)
                    rack->addConnection (rack->getState().getAudioInputNodeId(), c, id, c);
                rack->addConnection (id, c, rack->getState().getAudioOutputNodeId(), c);
            }
            if (rack->getProcessorForNode (id)->acceptsMidi())
                rack->addConnection (rack->getState().getOmniMidiInNodeId(), juce::AudioProcessorGraph::midiChannelIndex,
                                     id, juce::AudioProcessorGraph::midiChannelIndex);

            auto* view = dynamic_cast<RackView*> (rack->getState().getPanelView());
            ASSERT_NE (view, nullptr);
            auto* knob = view->addPanel (10, 0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
            knob->placement().setRelativeX (0.5);
            knob->placement().setRelativeY (0.5);
            knob->placement().setRelativeWidth (0.1);
            knob->placement().setRelativeHeight (0.5);
            knob->setMappedNode (id);
            knob->setMappedParameter (r.parameter);

            ASSERT_GE (rack->variations().addVariation (r.variation), 1);
        }

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** The saved gig's rackspaces by their order. */
    std::vector<std::unique_ptr<juce::XmlElement>> savedRackspaces() const
    {
        std::vector<std::unique_ptr<juce::XmlElement>> found;
        if (auto saved = juce::parseXML (gig))
            for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
                found.push_back (std::make_unique<juce::XmlElement> (*rack));
        return found;
    }

    /** Waits for a window of the program titled so; true when it showed. */
    bool waitForWindow (const kvtest::KorvaneProcess& app, const juce::String& name, int timeoutMs = 10000)
    {
        return kvtest::windowTool ({ "wait", name, juce::String (timeoutMs), juce::String (app.getPid()) }).exitCode == 0;
    }

    /** Types keys into the program's window titled name and waits until it has gone. */
    bool answer (const kvtest::KorvaneProcess& app, const juce::String& name, const juce::String& keys)
    {
        kvtest::windowTool ({ "key", name, keys, juce::String (app.getPid()) });
        return kvtest::waitUntil ([&] { return kvtest::countWindows (app, name) == 0; });
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** Types a path into the chooser titled name (a click into its file box, 62 pixels
        above the chooser's bottom edge) and presses Return: a folder is opened, a file's
        folder opened with its name kept in the box. */
    void typePath (const kvtest::KorvaneProcess& app, const juce::String& name, const juce::String& path)
    {
        waitUntilShown (app, name);
        const auto chooser = kvtest::windowGeometry (name, app);
        kvtest::clickAt ({ chooser.getCentreX(), chooser.getBottom() - 62 });
        kvtest::typeKey ("ctrl+a");
        kvtest::typeText (path);
        kvtest::typeKey ("Return");
    }

    /** Waits until a window of the program titled name is on the screen, not only made. */
    static bool waitUntilShown (const kvtest::KorvaneProcess& app, const juce::String& name)
    {
        return kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", name, juce::String (app.getPid()) }).output.trim().getIntValue() > 0; });
    }

    /** A file typed into the chooser and chosen (Return again in the file box). */
    void chooseFile (const kvtest::KorvaneProcess& app, const juce::String& name, const juce::File& file)
    {
        typePath (app, name, file.getFullPathName());
        kvtest::typeKey ("Return");
    }

    /** The folder chooser's "Open" button (Return in the file box would only open the
        folder shown), right of "Cancel" at the chooser's bottom edge. */
    void clickOpen (const kvtest::KorvaneProcess& app)
    {
        waitUntilShown (app, folderChooser);
        const auto chooser = kvtest::windowGeometry (folderChooser, app);
        kvtest::clickAt ({ chooser.getRight() - 53, chooser.getBottom() - 24 });
    }

    /** The folder typed into the folder chooser and chosen. */
    void chooseFolder (const kvtest::KorvaneProcess& app, const juce::File& target)
    {
        typePath (app, folderChooser, target.getFullPathName() + "/");
        clickOpen (app);
    }

    /** Clicks "OK" of the "File exists" question (left of its middle, at the bottom; Return
        would go to the "Overwrite all" box when it has the keyboard focus). */
    void clickOk (const kvtest::KorvaneProcess& app)
    {
        const auto box = kvtest::windowGeometry ("File exists", app);
        kvtest::clickAt ({ box.getCentreX() - 41, box.getBottom() - 22 });
    }

    /** File > "Export All Rackspaces...": a click on "File" in the menu bar, then down
        the menu with the arrow keys (they pass over greyed entries) to its eighth entry
        (New, Open..., Open Recent, Save, Save As..., Import Rackspace..., Export Selected
        Rackspace..., Export All Rackspaces...); tried again until the folder chooser shows. */
    bool exportAllThroughTheMenu (const kvtest::KorvaneProcess& app, int entriesFromTheTop, const juce::String& picture = {})
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            kvtest::windowTool ({ "click", title, "16", "10", juce::String (app.getPid()) });
            kvtest::holdsWithin ([&] { return kvtest::countWindows (app, "menu") > 0; }, 4000);   // a menu's window is named so
            for (int i = 0; i < entriesFromTheTop; ++i)
                kvtest::typeKey ("Down");
            if (picture.isNotEmpty())
                kvtest::rootScreenshot (picture);
            kvtest::typeKey ("Return");
            if (waitForWindow (app, folderChooser, 4000))
                return true;
            kvtest::typeKey ("Escape");
        }
        return false;
    }

    juce::String describe (const kvtest::KorvaneProcess& app) const
    {
        return "\nwindows: " + kvtest::windowTool ({ "title", "*", juce::String (app.getPid()) }).output
             + "\nstderr:\n" + app.getStderr() + "\nlog:\n" + kvtest::logOfProcess (logFile(), app);
    }

    static bool allNewerThan (const juce::Array<juce::File>& files, juce::Time time)
    {
        for (auto& f : files)
            if (! f.existsAsFile() || f.getLastModificationTime() <= time)
                return false;
        return true;
    }

    /** Writes the show, starts the program on it with real boxes and saves the gig once;
        the saved rackspaces and their contents go to originals and contents. */
    std::unique_ptr<kvtest::KorvaneProcess> startShow()
    {
        writeShow();
        if (HasFailure())
            return nullptr;
        auto app = startAnsweringTheNotice();
        if (app == nullptr)
            return nullptr;
        EXPECT_TRUE (save (*app)) << describe (*app);

        originals = savedRackspaces();
        EXPECT_EQ (originals.size(), 3u);
        if (originals.size() != 3u)
            return nullptr;
        for (auto& r : originals)
            contents.push_back (RackspaceContent::of (*r));
        EXPECT_TRUE (contents[0].blocks.contains ("synth")) << contents[0].describe();
        EXPECT_GE (contents[0].wires.size(), 2) << contents[0].describe();
        EXPECT_EQ (contents[0].bindings.size(), 1) << contents[0].describe();
        EXPECT_EQ (contents[0].variations.size(), 2) << contents[0].describe();
        return HasFailure() ? nullptr : std::move (app);
    }

    /** File > "Export All Rackspaces..." into a new folder named in the folder chooser;
        the three files it writes (Keys, Tone, Room), checked against the saved gig. */
    juce::Array<juce::File> exportAllInto (const kvtest::KorvaneProcess& app, const juce::File& out, const juce::String& picture = {})
    {
        EXPECT_TRUE (out.createDirectory());
        if (! exportAllThroughTheMenu (app, exportEntryOnTheMenu.getIntValue(), picture.isEmpty() ? picture : picture + "-file-menu"))
        {
            ADD_FAILURE() << "no folder chooser" << describe (app);
            return {};
        }
        waitUntilShown (app, folderChooser);
        if (picture.isNotEmpty())
            kvtest::rootScreenshot (picture + "-folder-chooser");
        chooseFolder (app, out);

        const juce::Array<juce::File> files { out.getChildFile ("Keys.rackspace"), out.getChildFile ("Tone.rackspace"),
                                              out.getChildFile ("Room.rackspace") };
        for (auto& f : files)
            if (! kvtest::waitForFileText (f, "</RACKSPACE>"))
            {
                ADD_FAILURE() << f.getFileName() << describe (app);
                return {};
            }
        EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 3) << "one file per rackspace, not the global one";

        for (size_t i = 0; i < 3; ++i)
        {
            const auto written = juce::parseXML (files[(int) i]);
            EXPECT_NE (written, nullptr) << files[(int) i].getFileName();
            if (written == nullptr)
                return {};
            EXPECT_TRUE (written->hasTagName ("RACKSPACE"));
            EXPECT_EQ (written->getStringAttribute ("name"), originals[i]->getStringAttribute ("name"));
            EXPECT_EQ (RackspaceContent::of (*written), contents[i]) << RackspaceContent::of (*written).describe();
        }
        return files;
    }

    std::vector<std::unique_ptr<juce::XmlElement>> originals;
    std::vector<RackspaceContent> contents;

    const juce::String folderChooser = "Please select a folder to save all rackspaces.";
    const juce::String exportEntryOnTheMenu = "8";
};
} // namespace

// Every rackspace exported through the File menu into a folder: one file each, a
// rackspace file each. Exported again into the same folder, the first existing file
// asks "File exists" (OK), the second too ("Overwrite all" ticked, OK), and the third
// is overwritten without a question. An export into a folder that cannot be written
// reports every rackspace in a box "Rackspace not saved" and writes nothing.
TEST_F (RackspaceExportProcess, RackspacesExportedThroughTheMenuAskBeforeOverwritingAndReportAFolderThatRefuses)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);

    // Into a new folder, named in the folder chooser.
    const auto out = folder.get().getChildFile ("exported");
    const auto files = exportAllInto (*app, out, "rackspace-export-process");
    ASSERT_EQ (files.size(), 3);

    // Again into the same folder: the chooser starts there now.
    const auto before = juce::Time (2020, 0, 1, 0, 0);
    for (auto& f : files)
        f.setLastModificationTime (before);

    ASSERT_TRUE (exportAllThroughTheMenu (*app, exportEntryOnTheMenu.getIntValue())) << describe (*app);
    clickOpen (*app);   // the folder shown

    ASSERT_TRUE (waitForWindow (*app, "File exists")) << describe (*app);
    waitUntilShown (*app, "File exists");
    kvtest::rootScreenshot ("rackspace-export-process-file-exists");
    clickOk (*app);   // "Overwrite all" left off
    ASSERT_TRUE (kvtest::waitUntil ([&] { return files[0].getLastModificationTime() > before; }));

    ASSERT_TRUE (waitForWindow (*app, "File exists")) << "the second file asks too" << describe (*app);
    EXPECT_EQ (files[1].getLastModificationTime(), before) << "nothing overwritten before its question";
    EXPECT_EQ (files[2].getLastModificationTime(), before);
    {
        // The "Overwrite all" box sits under the message.
        const auto box = kvtest::windowGeometry ("File exists", *app);
        kvtest::clickAt ({ box.getX() + 40, box.getBottom() - 68 });
        kvtest::rootScreenshot ("rackspace-export-process-overwrite-all");
    }
    clickOk (*app);
    ASSERT_TRUE (kvtest::waitUntil ([&] { return allNewerThan (files, before); }))
        << "every file rewritten" << describe (*app);
    // A question for the third file would have come before it was written.
    EXPECT_EQ (kvtest::countWindows (*app, "File exists"), 0) << "\"Overwrite all\" answers the third";
    EXPECT_EQ (out.getNumberOfChildFiles (juce::File::findFiles), 3);

    // A folder the program cannot write into (where the test may write anywhere, as
    // root, a read-only file system): each rackspace reported in its own box.
    const auto closed = folder.get().getChildFile ("closed");
    closed.createDirectory();
    closed.setReadOnly (true);
    const bool folderRefuses = closed.getChildFile ("probe").create().failed();
    const auto refused = folderRefuses ? closed : juce::File ("/sys");

    ASSERT_TRUE (exportAllThroughTheMenu (*app, exportEntryOnTheMenu.getIntValue())) << describe (*app);
    chooseFolder (*app, refused);

    // The export posts every box before the first shows: once the third is answered, a
    // save with Ctrl+S (a key the program takes after everything posted before it, and
    // one a box still open would hold) shows that no box is left to come.
    const auto pid = juce::String (app->getPid());
    int reports = 0;
    while (reports < 3 && waitForWindow (*app, "Rackspace not saved"))
    {
        if (reports == 0)
            kvtest::rootScreenshot ("rackspace-export-process-not-saved");
        // The boxes come one after another under the same title: each answered once,
        // the next looked for once the answered one has gone.
        const auto answered = kvtest::windowTool ({ "ids", "Rackspace not saved", pid }).output.trim().upToFirstOccurrenceOf (" ", false, false);
        kvtest::windowTool ({ "key", "Rackspace not saved", "Return", pid });
        // A bounded look: the next box may come in the window of the answered one (its
        // id stays, and nothing on the screen tells the two apart), which the next turn
        // of the loop then answers.
        kvtest::holdsWithin ([&]
        {
            return ! juce::StringArray::fromTokens (kvtest::windowTool ({ "ids", "Rackspace not saved", pid }).output, " \n", {}).contains (answered);
        }, 10000);
        ++reports;
    }
    EXPECT_EQ (reports, 3) << "one box per rackspace that could not be written" << describe (*app);
    closed.setReadOnly (false);
    ASSERT_TRUE (app->isRunning()) << describe (*app);
    ASSERT_TRUE (save (*app)) << describe (*app);
    EXPECT_EQ (kvtest::countWindows (*app, "Rackspace not saved"), 0) << "a box more than rackspaces";
    EXPECT_FALSE (refused.getChildFile ("Keys.rackspace").exists());
    quit (*app);
}

// Ctrl+Shift+E exports the current rackspace alone. Each file exported, imported back
// with Ctrl+Shift+I, becomes a new rackspace with the blocks, wires, widget bindings and
// variations of the one it came from (the gig saved with Ctrl+S shows it).
TEST_F (RackspaceExportProcess, RackspacesExportedAllOrAloneImportBackAsTheyWere)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);
    const auto files = exportAllInto (*app, folder.get().getChildFile ("exported"));
    ASSERT_EQ (files.size(), 3);

    // The current rackspace alone, under a name of the performer's choosing elsewhere.
    const auto single = folder.get().getChildFile ("single");
    ASSERT_TRUE (single.createDirectory());
    const auto keysAlone = single.getChildFile ("Keys alone.rackspace");
    ASSERT_EQ (key ("ctrl+shift+e", *app), 0);
    ASSERT_TRUE (waitForWindow (*app, "Please specify a file name for this rackspace")) << describe (*app);
    chooseFile (*app, "Please specify a file name for this rackspace", keysAlone);
    ASSERT_TRUE (kvtest::waitForFileText (keysAlone, "</RACKSPACE>")) << describe (*app);
    {
        const auto written = juce::parseXML (keysAlone);
        ASSERT_NE (written, nullptr);
        EXPECT_EQ (RackspaceContent::of (*written), contents[0]) << RackspaceContent::of (*written).describe();
    }
    EXPECT_EQ (single.getNumberOfChildFiles (juce::File::findFiles), 1);

    // Imported back, one file at a time: each becomes a new rackspace at the end.
    const juce::Array<juce::File> imports { files[0], files[1], files[2], keysAlone };
    for (auto& f : imports)
    {
        ASSERT_EQ (key ("ctrl+shift+i", *app), 0);
        ASSERT_TRUE (waitForWindow (*app, "Select rackspace file to import")) << describe (*app);
        chooseFile (*app, "Select rackspace file to import", f);
        ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Select rackspace file to import") == 0; }));
        const auto imported = 3 + (size_t) imports.indexOf (f) + 1;
        // (The first Ctrl+S after the chooser closed is often not taken: tried every second.)
        kvtest::waitUntil ([&] { return save (*app, 1000) && savedRackspaces().size() >= imported; });
    }

    ASSERT_TRUE (save (*app));
    const auto after = savedRackspaces();
    ASSERT_EQ (after.size(), 7u) << gig.loadFileAsString();
    const size_t sources[] { 0, 1, 2, 0 };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (imports[(int) i].getFileName().toStdString());
        const auto& copy = *after[3 + i];
        const auto& original = *originals[sources[i]];
        EXPECT_TRUE (copy.getStringAttribute ("name").startsWith (original.getStringAttribute ("name")));
        EXPECT_NE (copy.getStringAttribute ("uid"), original.getStringAttribute ("uid"));
        EXPECT_EQ (RackspaceContent::of (copy), contents[sources[i]]) << RackspaceContent::of (copy).describe();
    }
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (RackspaceContent::of (*after[i]), contents[i]) << "the rackspaces exported are as they were";

    quit (*app);
}
