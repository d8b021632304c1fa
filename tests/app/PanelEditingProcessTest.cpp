// Editing panels in the running program as a performer does it (xdotool on the X server
// the test runs under, tools/kvxwin for the program's boxes and choosers): the panel
// menu in edit mode converts, removes, saves and loads panels, and every kind of edit
// makes quitting ask about saving. The program shows its boxes on screen (no automatic
// answers); the gig it saves with Ctrl+S is the truth.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "PointerAndKeys.h"

#include <gtest/gtest.h>

namespace
{
/** A panel of the saved gig: its size, style and widgets. */
struct SavedPanel
{
    int size = 0, style = 0;
    juce::String colour;
    struct Widget { int type = -1, style = -1; double x = -1.0; };
    std::vector<Widget> widgets;
};

struct PanelEditingProcess : public kvtest::KorvaneShowOnJack
{
    PanelEditingProcess() : KorvaneShowOnJack ("Panel Editing Show") {}

    /** One rackspace with two panels: a 2U one holding two knobs of the first style at
        a quarter and three quarters of its width, and a 1U one holding a button in its
        middle. Between the knobs the first panel is bare. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        view.addPanel (11, 0);
        view.addPanel (10, 0);

        auto place = [&] (int panel, int type, double x)
        {
            auto* w = view.getPanel (panel)->addWidget (VantorWidget::createWidget (rack, type, 0, false));
            w->placement().setRelativeX (x);
            w->placement().setRelativeY (0.5);
            w->placement().setRelativeWidth (0.1);
            w->placement().setRelativeHeight (0.5);
        };
        place (0, VantorWidget::knob, 0.25);
        place (0, VantorWidget::knob, 0.75);
        place (1, VantorWidget::button, 0.5);

        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** Starts the program on the show with its boxes on screen, saves once (keys reach
        the window after that) and turns edit mode on. */
    std::unique_ptr<kvtest::KorvaneProcess> startEditing()
    {
        writeShow();
        if (HasFailure())
            return nullptr;

        auto app = startAnsweringTheNotice();
        if (app == nullptr)
            return nullptr;

        window = kvtest::windowGeometry (title, *app);
        EXPECT_FALSE (window.isEmpty());
        EXPECT_TRUE (save (*app));
        EXPECT_EQ (key ("ctrl+e", *app), 0);
        // The toolbar's Edit button turns red with edit mode; the splash screen, over the
        // middle of the window for three seconds after start-up, must have gone before
        // the panels are clicked.
        const auto editButton = window.getPosition() + juce::Point<int> (154, 52);
        EXPECT_TRUE (kvtest::waitUntil ([&]
        {
            const auto c = kvtest::displayPixel (editButton);
            return c.getRed() > c.getGreen() + 30;
        })) << "edit mode did not show";
        EXPECT_TRUE (kvtest::waitUntil ([&]
        {
            return kvtest::windowTool ({ "shown", "Korvane", juce::String (app->getPid()) }).output.trim() == "0";
        })) << "the splash screen stayed";
        return app;
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    // The panel view fills the right pane (right of the split at 300 and its 4-pixel
    // bar) under the top bar (56), the name strip (28) and the tabs' outline (1); in
    // edit mode the add-panel strip comes first. Panels are stacked by their sizes.
    int viewX() const       { return window.getX() + 304; }
    int viewWidth() const   { return window.getWidth() - 304 - 2; }

    /** A bare spot of the panel at index in a stack of panels of these sizes: half-way
        down, 38 % across (between the knobs, left of the button). */
    juce::Point<int> bareSpot (const std::vector<int>& sizes, size_t index) const
    {
        int y = window.getY() + 56 + 29 + RackView::addPanelHeight + 1;
        for (size_t i = 0; i < index; ++i)
            y += RackView::getPanelHeight (sizes[i], viewWidth());
        return { viewX() + viewWidth() * 38 / 100, y + RackView::getPanelHeight (sizes[index], viewWidth()) / 2 };
    }

    /** Right-clicks a panel and chooses the entry that many steps up from the menu's
        bottom (disabled entries are passed over); then, for a sub-menu, opens it and
        chooses its entry that many steps up from its bottom. */
    void choosePanelMenuEntry (const kvtest::KorvaneProcess& app, juce::Point<int> panel, int stepsUp, int subMenuStepsUp = 0,
                               const juce::String& picture = {})
    {
        // A menu's window is named "menu".
        auto menus = [&] { return kvtest::countWindows (app, "menu"); };
        kvtest::clickAt (panel, 3);
        EXPECT_TRUE (kvtest::waitUntil ([&] { return menus() > 0; })) << "no panel menu";
        if (picture.isNotEmpty())
            kvtest::rootScreenshot (picture);
        for (int i = 0; i < stepsUp; ++i)
            kvtest::typeKey ("Up");
        if (subMenuStepsUp > 0)
        {
            const int open = menus();
            kvtest::typeKey ("Right");   // opens it on its first entry
            EXPECT_TRUE (kvtest::waitUntil ([&] { return menus() > open; })) << "no sub-menu";
            for (int i = 0; i < subMenuStepsUp; ++i)
                kvtest::typeKey ("Up");
        }
        kvtest::typeKey ("Return");
        EXPECT_TRUE (kvtest::waitUntil ([&] { return menus() == 0; })) << "the panel menu stayed open";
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

    /** Types a file name into the chooser titled name (a click into its "file:" box,
        62 pixels above the chooser's bottom edge) and presses Return. */
    void typeIntoChooser (const kvtest::KorvaneProcess& app, const juce::String& name, const juce::String& text)
    {
        kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", name, juce::String (app.getPid()) }).output.trim().getIntValue() > 0; });
        const auto chooser = kvtest::windowGeometry (name, app);
        kvtest::clickAt ({ chooser.getCentreX(), chooser.getBottom() - 62 });
        kvtest::typeText (text);
        kvtest::typeKey ("Return");
    }

    /** The saved gig's panels in their order. */
    std::vector<SavedPanel> savedPanels() const
    {
        std::vector<SavedPanel> panels;
        if (auto saved = juce::parseXML (gig))
            for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                        panels.push_back (readPanel (*unit));
        return panels;
    }

    static SavedPanel readPanel (const juce::XmlElement& unit)
    {
        SavedPanel p { unit.getIntAttribute ("size"), unit.getIntAttribute ("style"), unit.getStringAttribute ("color"), {} };
        for (auto* w : unit.getChildWithTagNameIterator ("WIDGET"))
            p.widgets.push_back ({ w->getIntAttribute ("type", -1), w->getIntAttribute ("style", -1), w->getDoubleAttribute ("x", -1.0) });
        return p;
    }

    static std::vector<int> sizesOf (const std::vector<SavedPanel>& panels)
    {
        std::vector<int> sizes;
        for (auto& p : panels)
            sizes.push_back (p.size);
        return sizes;
    }

    juce::String describe (const kvtest::KorvaneProcess& app) const
    {
        return "\nwindows: " + kvtest::windowTool ({ "title", "*", juce::String (app.getPid()) }).output
             + "\nstderr:\n" + app.getStderr() + "\nlog:\n" + kvtest::logOfProcess (logFile(), app);
    }

    juce::Rectangle<int> window;
};
} // namespace

// The panel menu of the first panel converts it (a smaller size asks first: Cancel keeps
// it, OK shrinks it; a larger size asks nothing), saves it as a panel file through the
// chooser and loads that file as a new panel from the second panel's menu; the second
// panel is removed after its question. A save into a folder that cannot be written and
// a load of a file that is no panel are reported. After each step the saved gig shows
// the panels as the step left them, and the program started again on it saves the
// same bytes.
TEST_F (PanelEditingProcess, PanelsConvertedSavedLoadedAndRemovedThroughThePanelMenu)
{
    auto app = startEditing();
    ASSERT_NE (app, nullptr);
    ASSERT_FALSE (HasFailure());

    // The pointer below the panels, where no tooltip covers the picture.
    kvtest::pointerTo (bareSpot ({ 11, 10 }, 1) + juce::Point<int> (0, RackView::getPanelHeight (10, viewWidth())));
    kvtest::rootScreenshot ("panel-editing-process-strip-and-placeholder");

    auto panels = savedPanels();
    ASSERT_EQ (sizesOf (panels), (std::vector<int> { 11, 10 }));

    // 2U to 1U asks; Cancel (Escape) keeps the size. From the menu's bottom: "Convert to
    // 4U panel", "... 3U ...", (its own size is disabled), "... 1U ...".
    choosePanelMenuEntry (*app, bareSpot ({ 11, 10 }, 0), 3, 0, "panel-editing-process-panel-menu");
    ASSERT_TRUE (waitForWindow (*app, "Panel resize")) << describe (*app);
    kvtest::rootScreenshot ("panel-editing-process-resize-question");
    ASSERT_TRUE (answer (*app, "Panel resize", "Escape"));
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (sizesOf (savedPanels()), (std::vector<int> { 11, 10 })) << "Cancel keeps the panel's size";

    // Again, answered OK (Return): a 1U panel with both knobs where they were.
    choosePanelMenuEntry (*app, bareSpot ({ 11, 10 }, 0), 3);
    ASSERT_TRUE (waitForWindow (*app, "Panel resize")) << describe (*app);
    ASSERT_TRUE (answer (*app, "Panel resize", "Return"));
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (sizesOf (panels), (std::vector<int> { 10, 10 }));
    ASSERT_EQ (panels[0].widgets.size(), 2u);
    EXPECT_NEAR (panels[0].widgets[0].x, 0.25, 0.01);
    EXPECT_NEAR (panels[0].widgets[1].x, 0.75, 0.01);

    // 1U to 4U (the bottom entry) asks nothing.
    choosePanelMenuEntry (*app, bareSpot ({ 10, 10 }, 0), 1);
    // A question would come before the save below: the program carries out its menu's
    // choice and then the command of the save's keys, in that order.
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (kvtest::countWindows (*app, "Panel resize"), 0) << "growing a panel needs no confirmation";
    ASSERT_EQ (sizesOf (savedPanels()), (std::vector<int> { 13, 10 }));

    // "Save panel..." (fifth from the bottom of the first panel's menu, "Move UP" being
    // disabled): the chooser starts in the Panels folder, the name typed and Return.
    const auto panelFile = home.getDocumentsFolder().getChildFile ("Korvane/Panels/two-knobs.kvpanel");
    choosePanelMenuEntry (*app, bareSpot ({ 13, 10 }, 0), 5);
    ASSERT_TRUE (waitForWindow (*app, "Save as panel template")) << describe (*app);
    kvtest::rootScreenshot ("panel-editing-process-save-chooser");
    typeIntoChooser (*app, "Save as panel template", panelFile.getFileName());
    ASSERT_TRUE (kvtest::waitForFileText (panelFile, "</RACKUNIT>")) << describe (*app);
    {
        const auto written = juce::parseXML (panelFile);
        ASSERT_NE (written, nullptr);
        const auto p = readPanel (*written);
        EXPECT_EQ (p.size, 13);
        EXPECT_EQ (p.widgets.size(), 2u);
    }

    // "Load panel..." from the second panel's "Add new panel" sub-menu (sixth from the
    // bottom: its own size and "Move DOWN" are disabled; the sub-menu's last entry):
    // the file becomes a third panel, 4U with the two knobs.
    choosePanelMenuEntry (*app, bareSpot ({ 13, 10 }, 1), 6, 1);
    ASSERT_TRUE (waitForWindow (*app, "Load panel")) << describe (*app);
    typeIntoChooser (*app, "Load panel", panelFile.getFileName());
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Load panel") == 0; }));
    kvtest::waitUntil ([&] { return save (*app) && savedPanels().size() == 3; });
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (sizesOf (panels), (std::vector<int> { 13, 10, 13 })) << describe (*app);
    EXPECT_EQ (panels[2].widgets.size(), 2u);
    EXPECT_EQ (panels[1].widgets.size(), 1u);

    // "Remove this panel..." of the middle panel (eighth from the bottom): No keeps it,
    // Yes removes it with its button.
    choosePanelMenuEntry (*app, bareSpot ({ 13, 10, 13 }, 1), 8);
    ASSERT_TRUE (waitForWindow (*app, "Remove this panel?")) << describe (*app);
    kvtest::rootScreenshot ("panel-editing-process-remove-question");
    ASSERT_TRUE (answer (*app, "Remove this panel?", "Escape"));
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (sizesOf (savedPanels()), (std::vector<int> { 13, 10, 13 })) << "No keeps the panel";

    choosePanelMenuEntry (*app, bareSpot ({ 13, 10, 13 }, 1), 8);
    ASSERT_TRUE (waitForWindow (*app, "Remove this panel?")) << describe (*app);
    ASSERT_TRUE (answer (*app, "Remove this panel?", "Return"));
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (sizesOf (panels), (std::vector<int> { 13, 13 }));
    EXPECT_EQ (panels[0].widgets.size() + panels[1].widgets.size(), 4u) << "only the button went";

    // A save the file system refuses is reported: a folder that cannot be written, or,
    // where the test may write anywhere (root), a read-only file system.
    const auto closed = folder.get().getChildFile ("closed");
    closed.createDirectory();
    closed.setReadOnly (true);
    const bool folderRefuses = closed.getChildFile ("probe").create().failed();
    const auto refused = (folderRefuses ? closed : juce::File ("/sys")).getChildFile ("refused.kvpanel");

    choosePanelMenuEntry (*app, bareSpot ({ 13, 13 }, 0), 5);
    ASSERT_TRUE (waitForWindow (*app, "Save as panel template")) << describe (*app);
    typeIntoChooser (*app, "Save as panel template", refused.getFullPathName());   // goes to the folder, the name stays
    kvtest::typeKey ("Return");
    ASSERT_TRUE (waitForWindow (*app, "Save panel")) << "the failed write is reported" << describe (*app);
    kvtest::rootScreenshot ("panel-editing-process-save-failed");
    ASSERT_TRUE (answer (*app, "Save panel", "Return"));
    EXPECT_FALSE (refused.exists());
    closed.setReadOnly (false);
    ASSERT_TRUE (app->isRunning()) << describe (*app);

    // A panel file that is not one: "Load panel..." reports it and leaves no panel.
    const auto broken = panelFile.getSiblingFile ("broken.kvpanel");
    ASSERT_TRUE (broken.replaceWithText ("<RACKUNIT size=\"13\"><WIDGET type="));
    choosePanelMenuEntry (*app, bareSpot ({ 13, 13 }, 0), 6, 1);
    ASSERT_TRUE (waitForWindow (*app, "Load panel")) << describe (*app);
    typeIntoChooser (*app, "Load panel", broken.getFileName());
    ASSERT_TRUE (waitForWindow (*app, "File open error")) << describe (*app);
    kvtest::rootScreenshot ("panel-editing-process-load-failed");
    ASSERT_TRUE (answer (*app, "File open error", "Return"));
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (sizesOf (savedPanels()), (std::vector<int> { 13, 13 })) << "the panel made for it is gone";

    // The gig the edits left reopens as it was: saved again, the same bytes.
    ASSERT_TRUE (save (*app));
    const auto edited = gig.loadFileAsString();
    quit (*app);
    app = startAnsweringTheNotice();
    ASSERT_NE (app, nullptr);
    ASSERT_TRUE (save (*app));
    EXPECT_EQ (gig.loadFileAsString(), edited) << describe (*app);
    EXPECT_EQ (sizesOf (savedPanels()), (std::vector<int> { 13, 13 }));
    quit (*app);
}

// Every kind of edit leaves the gig changed: quitting (Ctrl+Q or the window's close
// button, in turn) asks whether to save it, Cancel keeps the program running, and the
// gig saved afterwards holds the edit. Once saved, quitting asks nothing.
TEST_F (PanelEditingProcess, EveryKindOfEditMakesQuittingAskAboutSaving)
{
    auto app = startEditing();
    ASSERT_NE (app, nullptr);
    ASSERT_FALSE (HasFailure());

    // The knobs of the 2U panel, centred at a quarter and three quarters of its usable width.
    const int usableWidth = viewWidth() - 2 * VantorWidget::panelMarginX;
    const int knobY = bareSpot ({ 11, 10 }, 0).y;
    const juce::Point<int> firstKnob (viewX() + VantorWidget::panelMarginX + usableWidth / 4, knobY);
    const juce::Point<int> secondKnob (viewX() + VantorWidget::panelMarginX + usableWidth * 3 / 4, knobY);

    // The palette's "Green Knob" (its seventh entry) and the panel inspector's texture
    // buttons: two rows of six under "Panel Properties", 72 pixels apart.
    const juce::Point<int> greenKnobEntry (window.getX() + 100, window.getY() + 287);
    const juce::Point<int> seventhTexture (window.getX() + 399, window.getBottom() - 145);

    struct Edit
    {
        const char* name;
        std::function<void()> perform;
        std::function<bool (const std::vector<SavedPanel>&)> saved;
    };
    const Edit edits[] {
        { "a widget moved with the mouse",
          [&] { kvtest::dragFromTo (secondKnob, secondKnob - juce::Point<int> (80, 0)); },
          [] (const std::vector<SavedPanel>& p) { return p.size() == 2 && p[0].widgets.size() == 2 && p[0].widgets[1].x < 0.72; } },
        { "a palette entry dropped on a widget of its kind",
          [&] { kvtest::dragFromTo (greenKnobEntry, firstKnob); },
          [] (const std::vector<SavedPanel>& p) { return p.size() == 2 && p[0].widgets.size() == 2 && p[0].widgets[0].style != 0; } },
        { "a texture chosen in the panel inspector",
          [&]
          {
              // The panel's inspector comes where the widget's was: the texture button
              // is clicked once it shows there.
              const auto before = kvtest::displayPixel (seventhTexture);
              kvtest::clickAt (bareSpot ({ 11, 10 }, 0));
              kvtest::waitUntil ([&] { return kvtest::displayPixel (seventhTexture) != before; });
              kvtest::clickAt (seventhTexture);
          },
          [] (const std::vector<SavedPanel>& p) { return p.size() == 2 && p[0].style != 0; } },
        { "a panel converted to 4U",
          [&] { choosePanelMenuEntry (*app, bareSpot ({ 11, 10 }, 0), 1); },
          [] (const std::vector<SavedPanel>& p) { return p.size() == 2 && p[0].size == 13; } },
    };

    int n = 0;
    for (auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        // The program carries out the edit before the command of the quitting keys.
        edit.perform();
        kvtest::rootScreenshot ("panel-editing-process-edit-" + juce::String (n));

        if (n % 2 == 0)
            EXPECT_EQ (key ("ctrl+q", *app), 0);
        else
            EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app->getPid()) }).exitCode, 0);

        ASSERT_TRUE (waitForWindow (*app, "Closing...")) << describe (*app);
        if (n == 0)
            kvtest::rootScreenshot ("panel-editing-process-quit-question");
        ASSERT_TRUE (answer (*app, "Closing...", "Escape"));   // Cancel
        ASSERT_TRUE (app->isRunning()) << describe (*app);

        ASSERT_TRUE (save (*app));
        EXPECT_TRUE (edit.saved (savedPanels())) << gig.loadFileAsString();
        ++n;
    }

    // Saved: the window's close button ends the program without a question.
    quit (*app);
    EXPECT_EQ (kvtest::countWindows (*app, "Closing..."), 0);
}
