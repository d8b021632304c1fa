// A VST3 plug-in hosted end to end, as a performer meets it: the project's own gain
// (KVTestGain.vst3, made with JUCE's plug-in client) lies in the ~/.vst3 folder of a
// fresh home. The application, on a private JACK server and display, finds it in its
// first scan; the gig's rackspace plays the JACK input through it. In panel edit mode
// the performer selects a knob and binds it with "Learn Parameter" by moving the slider
// in the plug-in's own editor; outside edit mode, dragging the knob moves the gain,
// read back over OSC and heard at the outputs. A second instance inserted from the
// wiring view's menu opens its editor, where its slider is set. Ctrl+S saves; after a
// restart the knob, the gain heard and both plug-ins' states are as they were.

#include "../engine/GigFileBuilder.h"
#include "base/DocumentNames.h"
#include "engine/RackSpaceState.h"
#include "engine/StateCompression.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace
{
constexpr const char* pluginName = "KV Test Gain";

const juce::File builtBundle = juce::File (kvtest::toolsDir()).getSiblingFile ("testplugins").getChildFile ("KVTestGain.vst3");

/** The gain a saved block state holds, -1 when it holds none: the host's state of a
    VST3 plug-in is XML whose "IComponent" text carries the plug-in's own state, here
    the plug-in's parameter tree as XML. */
double gainInState (const juce::String& text)
{
    juce::MemoryBlock bytes;
    juce::String problem;
    if (! decodeStoredState (text, true, bytes, problem))
        return -1.0;
    const auto host = juce::AudioProcessor::getXmlFromBinary (bytes.getData(), (int) bytes.getSize());
    juce::MemoryBlock component;
    if (host == nullptr || ! component.fromBase64Encoding (host->getChildElementAllSubText ("IComponent", {})))
        return -1.0;
    // Binary around the text (a length with zero bytes in it): searched as bytes.
    const std::string own (static_cast<const char*> (component.getData()), component.getSize());
    const std::string key ("id=\"gain\" value=\"");
    const auto at = own.find (key);
    return at == std::string::npos ? -1.0 : std::atof (own.c_str() + at + key.size());
}

/** The saved gig's VST3 blocks: their ids and state texts, in file order. */
struct SavedBlock
{
    int id = 0;
    juce::String state;
};

struct Vst3HostingProcess : public kvtest::KorvaneShowOnJack
{
    Vst3HostingProcess() : KorvaneShowOnJack ("Gain Show", "<VALUE name=\"bottomCollapsed\" val=\"1\"/>")
    {
        env.set ("VST_PATH", "");   // no VST2 folders: the VST3 defaults (~/.vst3 among them) stay
    }

    juce::File installedBundle() const   { return home.getHome().getChildFile (".vst3").getChildFile ("KVTestGain.vst3"); }

    /** One rackspace "Gain": the JACK input through the gain (handle "gain", OSC on)
        to the output, and one 1U panel with a knob across it, bound to nothing. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Gain");

        juce::VST3PluginFormat vst3;
        juce::OwnedArray<juce::PluginDescription> found;
        vst3.findAllTypesForFile (found, installedBundle().getFullPathName());
        ASSERT_EQ (found.size(), 1);
        const int id = rack->addPlugin (*found[0]);
        ASSERT_GT (id, 0);
        const auto block = (juce::uint32) id;
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (block, "gain"));
        rack->blockNames().setNodeOSCEnabled (block, "gain", true);
        for (int ch = 0; ch < 2; ++ch)
        {
            ASSERT_TRUE (rack->addConnection (rack->getState().getAudioInputNodeId(), ch, block, ch));
            ASSERT_TRUE (rack->addConnection (block, ch, rack->getState().getAudioOutputNodeId(), ch));
        }

        auto& view = kvtest::panelsOf (*rack);
        view.deleteAllPanels();
        auto* knob = view.addPanel (10, 0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
        knob->placement().setRelativeX (0.5);
        knob->placement().setRelativeY (0.5);
        knob->placement().setRelativeWidth (1.0);
        knob->placement().setRelativeHeight (0.95);
        knob->setValue (0.0f);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    juce::String pid (const kvtest::KorvaneProcess& app) const   { return juce::String (app.getPid()); }

    void click (const kvtest::KorvaneProcess& app, int x, int y)
    {
        kvtest::windowTool ({ "click", title, juce::String (x), juce::String (y), pid (app) });
    }

    bool key (const kvtest::KorvaneProcess& app, const juce::String& keys, const std::function<bool()>& until)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            kvtest::windowTool ({ "key", title, keys, pid (app) });
            if (kvtest::pumpUntil (until, 4000))
                return true;
        }
        return false;
    }

    static void xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    }

    /** Presses the left button at (x, fromY), moves to toY in steps and lets go. */
    static void dragVertically (int x, int fromY, int toY)
    {
        xdotool ({ "mousemove", juce::String (x), juce::String (fromY), "mousedown", "1" });
        for (int step = 1; step <= 8; ++step)
            xdotool ({ "mousemove", juce::String (x), juce::String (fromY + (toY - fromY) * step / 8) });
        xdotool ({ "mouseup", "1" });
    }

    /** The peak the program's outputs give for the -6 dBFS sine kvjackprobe plays into
        its inputs; -1 when it could not measure. */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "400", "10000" }, 20000);
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }

    /** "nodeId/paramIndex" of the saved knob. */
    juce::String savedBinding() const
    {
        if (auto xml = juce::parseXML (gig))
            if (auto* rack = xml->getChildByName (DocumentNames::rackspace))
                for (auto* view : rack->getChildWithTagNameIterator (DocumentNames::rackView))
                    for (auto* unit : view->getChildWithTagNameIterator (DocumentNames::panel))
                        for (auto* widget : unit->getChildWithTagNameIterator (DocumentNames::widget))
                            return widget->getStringAttribute ("nodeId", "0") + "/" + widget->getStringAttribute ("paramIndex", "-1");
        return {};
    }

    /** The saved gig's blocks holding the plug-in, in file order. */
    std::vector<SavedBlock> savedBlocks() const
    {
        std::vector<SavedBlock> blocks;
        if (auto xml = juce::parseXML (gig))
            if (auto* rack = xml->getChildByName (DocumentNames::rackspace))
                for (auto* p : rack->getChildWithTagNameIterator (DocumentNames::block))
                    if (auto* plugin = p->getChildByName (DocumentNames::plugin); plugin != nullptr && plugin->getStringAttribute ("format") == "VST3")
                        blocks.push_back ({ p->getIntAttribute ("id"),
                                            (p->getChildElementAllSubText (DocumentNames::blockState, {})
                                             + p->getChildElementAllSubText (DocumentNames::blockStateCompressed, {})).trim() });
        return blocks;
    }

    /** The known plug-in list the program saved in its options. */
    std::unique_ptr<juce::XmlElement> savedPluginList() const
    {
        auto options = juce::XmlDocument::parse (home.getOptionsFolder().getChildFile ("Korvane.settings"));
        if (options == nullptr)
            return {};
        if (auto* value = options->getChildByAttribute ("name", "pluginList"))
            if (auto* list = value->getChildElement (0))
                return std::make_unique<juce::XmlElement> (*list);
        return {};
    }

    int editors (const kvtest::KorvaneProcess& app) const
    {
        return kvtest::windowTool ({ "shown", juce::String ("*") + pluginName + "*", pid (app) }).output.trim().getIntValue();
    }
};
} // namespace

TEST_F (Vst3HostingProcess, ScannedLearnedDraggedInsertedSavedAndRestored)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    ASSERT_TRUE (builtBundle.isDirectory()) << builtBundle.getFullPathName();
    ASSERT_TRUE (installedBundle().getParentDirectory().createDirectory());
    ASSERT_TRUE (builtBundle.copyDirectoryTo (installedBundle()));
    writeShow();
    ASSERT_FALSE (HasFailure());

    double learnedGain = 0.0, heardBefore = 0.0;
    juce::String insertedState;
    double insertedGain = -1.0;
    {
        auto app = start();
        ASSERT_NE (app, nullptr);

        // The first scan of this home found the bundle in ~/.vst3.
        std::unique_ptr<juce::XmlElement> list;
        kvtest::waitUntil ([&] { list = savedPluginList(); return list != nullptr && list->getChildByAttribute ("name", pluginName) != nullptr; });
        ASSERT_NE (list, nullptr) << log();
        auto* known = list->getChildByAttribute ("name", pluginName);
        ASSERT_NE (known, nullptr) << list->toString();
        EXPECT_EQ (known->getStringAttribute ("format"), "VST3");
        EXPECT_EQ (known->getStringAttribute ("file"), installedBundle().getFullPathName());
        EXPECT_EQ (known->getStringAttribute ("manufacturer"), "Korvane Tests");

        // The gig plays: the gain's default (0.5) halves the probe's -6 dBFS sine.
        EXPECT_NEAR (parameter ("gain", 0), 0.5f, 0.01f);
        EXPECT_NEAR (outputPeak(), 0.25, 0.03);

        // Edit mode; the knob selected; "Learn Parameter" opens the plug-in's editor.
        const auto window = kvtest::windowGeometry (title, *app);
        ASSERT_FALSE (window.isEmpty());
        const int viewX = 305, viewWidth = window.getWidth() - 306;
        const int panelHeight = viewWidth / 6;
        const int inspectorY = window.getHeight() - 24 - 1 - 250;
        const int inspectorRight = viewX + viewWidth;
        const int knobX = viewX + viewWidth / 2, knobY = 24 + 56 + 29 + 40 + panelHeight / 2;   // in the window
        const int knobOnScreenX = window.getX() + knobX, knobOnScreenY = window.getY() + knobY;

        ASSERT_TRUE (key (*app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
        // The clicks reach the program in the order they were made, and the knob's selects
        // it and fills the inspector at once: the combo's click comes after it.
        click (*app, knobX, knobY);
        // The block combo lists "(no plugin)", then the blocks by name: "Audio In",
        // "Audio Out", then the gain. Its menu opens on a later turn than the click, and
        // the choice is taken on a later turn than the Return: the saved gig shows it
        // before "Learn Parameter" is pressed.
        click (*app, inspectorRight - 185, inspectorY + 60);
        ASSERT_TRUE (kvtest::waitUntil ([&] { return shownMenus (*app) > 0; })) << "the block combo did not open\n" << log();
        for (int i = 0; i < 3; ++i)
        {
            kvtest::windowTool ({ "type", "Down" });
            juce::Thread::sleep (200);   // a menu takes each key in its own turn
        }
        kvtest::windowTool ({ "type", "Return" });
        ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "menu") == 0; })) << "the block combo stayed open";
        ASSERT_TRUE (saveWhen (*app, [&] { return savedBinding().isNotEmpty() && ! savedBinding().startsWith ("0/"); }));
        kvtest::rootScreenshot ("vst3-hosting-knob-selected");
        click (*app, inspectorRight - 54, inspectorY + 250 - 13);
        ASSERT_TRUE (kvtest::waitUntil ([&] { return editors (*app) > 0; })) << "Learn Parameter did not open the plug-in's editor";
        const auto editorTitle = kvtest::windowTool ({ "title", juce::String ("*") + pluginName + "*", pid (*app) }).output.trim();
        EXPECT_EQ (editorTitle, juce::String ("Gain : ") + pluginName);
        kvtest::rootScreenshot ("vst3-hosting-learn-parameter-editor");

        // The editor's slider (below the window's 48-pixel strip: 100..200 across,
        // 40..230 down in the editor) is dragged until the knob is bound to it.
        int drag = 0;
        kvtest::waitUntil ([&]
        {
            const auto editor = kvtest::windowGeometry (editorTitle, *app);
            if (editor.isEmpty())
                return false;
            const int from = editor.getY() + 48 + 200 - (drag++ % 2) * 30;
            dragVertically (editor.getX() + 150, from, from - 60);
            return save (*app) && savedBinding().endsWith ("/0") && ! savedBinding().startsWith ("0/");
        });
        ASSERT_TRUE (savedBinding().endsWith ("/0") && ! savedBinding().startsWith ("0/")) << savedBinding();
        kvtest::rootScreenshot ("vst3-hosting-learned");
        kvtest::windowTool ({ "close", editorTitle, pid (*app) });
        ASSERT_TRUE (kvtest::waitUntil ([&] { return editors (*app) == 0; }));

        // Outside edit mode the knob drives the gain: down to silence, then up.
        ASSERT_TRUE (key (*app, "ctrl+e", [&] { return log().contains ("Panel edit mode off"); })) << log();
        float gain = -1.0f;
        kvtest::waitUntil ([&]
        {
            dragVertically (knobOnScreenX, knobOnScreenY, knobOnScreenY + 200);
            return (gain = parameter ("gain", 0)) >= 0.0f && gain < 0.02f;
        });
        EXPECT_LT (gain, 0.02f) << "dragging the knob down turns the gain down";
        EXPECT_LT (outputPeak(), 0.02);
        kvtest::waitUntil ([&]
        {
            dragVertically (knobOnScreenX, knobOnScreenY, knobOnScreenY - 60);
            return (gain = parameter ("gain", 0)) > 0.2f;
        });
        // The drag's last steps may come after the value over 0.2 was read: the save's key
        // reaches the program after them (the X server keeps their order), so once the gig
        // is saved the gain read is the drag's last.
        ASSERT_TRUE (save (*app));
        learnedGain = parameter ("gain", 0);
        EXPECT_GT (learnedGain, 0.2) << "dragging the knob up turns the gain up";
        kvtest::waitUntil ([&] { return std::abs ((heardBefore = outputPeak()) - 0.5 * learnedGain) < 0.05; });
        EXPECT_NEAR (heardBefore, 0.5 * learnedGain, 0.05) << "the output follows the gain";

        // A second instance from the wiring view's menu (its maker is the last entry):
        // its editor opens by itself; its slider is set near the top.
        ASSERT_TRUE (key (*app, "ctrl+t", [&] { return log().contains ("View: wiring"); })) << log();
        const juce::Point<int> insertAt (window.getX() + window.getWidth() * 55 / 100, window.getY() + window.getHeight() * 60 / 100);
        xdotool ({ "mousemove", juce::String (insertAt.x), juce::String (insertAt.y) });
        juce::Thread::sleep (150);   // the pointer at rest before the click, as a hand's
        xdotool ({ "click", "3" });
        ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "menu") > 0; }));
        xdotool ({ "key", "Up" });
        xdotool ({ "key", "Right" });
        kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "menu") > 1; });
        xdotool ({ "key", "Return" });
        ASSERT_TRUE (kvtest::waitUntil ([&] { return editors (*app) == 1; })) << "inserting did not open the editor";
        const auto insertedTitle = kvtest::windowTool ({ "title", juce::String ("*") + pluginName + "*", pid (*app) }).output.trim();
        EXPECT_TRUE (insertedTitle.startsWith ("Gain : ")) << insertedTitle;
        kvtest::waitUntil ([&] { return ! kvtest::windowGeometry (insertedTitle, *app).isEmpty(); });
        juce::Thread::sleep (800);   // the window takes its place once it shows
        const auto inserted = kvtest::windowGeometry (insertedTitle, *app);
        xdotool ({ "mousemove", juce::String (inserted.getX() + 150), juce::String (inserted.getY() + 48 + 70), "click", "1" });
        // The plug-in's editor takes the click in its own way: saved until the inserted
        // instance's state shows a gain changed from its default.
        ASSERT_TRUE (saveWhen (*app, [&]
        {
            const auto saved = savedBlocks();
            const auto gain = saved.size() == 2u ? gainInState (saved[1].state) : -1.0;
            return gain >= 0.0 && std::abs (gain - 0.5) > 1.0e-3;   // (0.5: the default)
        }));
        kvtest::rootScreenshot ("vst3-hosting-inserted-editor");
        const auto blocks = savedBlocks();
        ASSERT_EQ (blocks.size(), 2u) << gig.loadFileAsString().substring (0, 3000);
        insertedState = blocks[1].state;
        insertedGain = gainInState (insertedState);
        EXPECT_GT (insertedGain, 0.6) << "the click near the top of its slider raised the inserted instance's gain";
        EXPECT_NE (blocks[0].state, blocks[1].state) << "the two instances' gains differ";
        quit (*app);
    }

    // Reopened: the knob's binding, the gain heard and both states are as saved.
    const auto binding = savedBinding();
    {
        auto app = start();
        ASSERT_NE (app, nullptr);
        EXPECT_NEAR (parameter ("gain", 0), learnedGain, 0.01);
        // Right after the start the plug-in may still be on its way in (once in a few
        // runs on a busy machine the first probe heard the input unchanged): the level
        // is read once the output has settled, as after the drag above.
        double heardAfter = -1.0;
        kvtest::waitUntil ([&] { return std::abs ((heardAfter = outputPeak()) - heardBefore) < 0.03; });
        EXPECT_NEAR (heardAfter, heardBefore, 0.03);
        ASSERT_TRUE (save (*app));
        quit (*app);
    }
    EXPECT_EQ (savedBinding(), binding);
    const auto secondSave = savedBlocks();
    ASSERT_EQ (secondSave.size(), 2u);
    // (The first block's gain comes back from its knob too, as a value rounded on its
    // way: its state is checked by the gain read back above.)
    EXPECT_EQ (secondSave[1].state, insertedState) << "the inserted instance's state came back from the gig";
    EXPECT_NEAR (gainInState (secondSave[1].state), insertedGain, 1.0e-6);
}
