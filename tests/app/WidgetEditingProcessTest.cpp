// Editing widgets in the running program as a performer does it with the mouse and the
// keys (xdotool on the X server the test runs under): edit mode (Ctrl+E), a right click
// on a knob and "Remove" from its edit menu, undo (Ctrl+Z), a knob dragged into the
// panel below, and Delete. After each step the gig is saved (Ctrl+S) and read back:
// the program is still there, and the panels hold what the edits left.

#include "../engine/GigFileBuilder.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
struct WidgetEditingProcess : public kvtest::KorvaneShowOnJack
{
    WidgetEditingProcess() : KorvaneShowOnJack ("Editing Show") {}

    /** One rackspace with the equaliser and two 1U panels: the first holds a knob bound
        to the low band on its left half and an unbound knob on its right half, the
        second a button in its middle. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Editing");
        const auto eq = (juce::uint32) rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        ASSERT_GT (eq, 0u);

        auto& view = *dynamic_cast<RackView*> (rack->rackView.get());
        view.deleteAllPanels();
        view.addPanel (10, 0);
        view.addPanel (10, 0);

        auto place = [&] (int panel, int type, double x, juce::uint32 node) -> VantorWidget*
        {
            auto* w = view.getPanel (panel)->addWidget (VantorWidget::createWidget (rack, type, 0, false));
            w->relativeX = x;
            w->relativeY = 0.5;
            w->relativeWidth = 0.1;
            w->relativeHeight = 0.8;
            if (node != 0)
            {
                w->setMappedNode (node);
                w->setMappedParameter (0);
            }
            return w;
        };
        place (0, VantorWidget::knob, 0.25, eq);
        place (0, VantorWidget::knob, 0.75, 0);
        place (1, VantorWidget::button, 0.5, 0);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    static void xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    }

    static void moveTo (juce::Point<int> p)
    {
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        juce::Thread::sleep (150);
    }

    /** A key for an open menu: it goes to the window with the focus. */
    static void menuKey (const juce::String& k)
    {
        xdotool ({ "key", k });
        juce::Thread::sleep (250);
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** The saved gig's panels, each with its widgets in their order: "bound" and "free"
        for the two knobs, "button" for the button (the program numbers widgets anew when
        it loads a gig or moves one into another panel, so ids do not say which is which). */
    std::vector<juce::StringArray> savedPanels()
    {
        std::vector<juce::StringArray> panels;
        if (auto saved = juce::parseXML (gig))
            for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                    {
                        auto& ids = panels.emplace_back();
                        for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                            ids.add (widget->getIntAttribute ("type") == VantorWidget::button ? "button"
                                     : widget->getIntAttribute ("nodeId") != 0               ? "bound"
                                                                                            : "free");
                    }
        return panels;
    }
};
} // namespace

TEST_F (WidgetEditingProcess, RemoveFromTheEditMenuUndoDragIntoAnotherPanelAndDelete)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = start ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    const auto window = kvtest::windowGeometry (title, *app);
    ASSERT_FALSE (window.isEmpty());

    // Keys reach the window once a save went through; then edit mode.
    ASSERT_TRUE (save (*app));
    ASSERT_EQ (key ("ctrl+e", *app), 0);
    juce::Thread::sleep (1000);

    // The panel view fills the right pane (right of the split at 300 and its 4-pixel bar)
    // under the top bar (56), the name strip (28) and the tabs' outline (1); in edit mode
    // the add-panel strip (41) comes first. A 1U panel is a sixth of the view's width
    // high; the knobs are centred at a quarter and three quarters of the usable width.
    const int viewX = window.getX() + 304;
    const int viewWidth = window.getWidth() - 304 - 2;
    const int panelHeight = viewWidth / 6;
    const int firstPanelY = window.getY() + 56 + 29 + 41;
    const int usableWidth = viewWidth - 2 * VantorWidget::panelMarginX;
    const juce::Point<int> boundKnob (viewX + VantorWidget::panelMarginX + usableWidth / 4, firstPanelY + panelHeight / 2);
    const juce::Point<int> freeKnob (viewX + VantorWidget::panelMarginX + usableWidth * 3 / 4, firstPanelY + panelHeight / 2);
    kvtest::rootScreenshot ("widget-editing-process-edit-mode");

    // Right click on the unbound knob: its edit menu; "Remove" is seven entries up from
    // the bottom (the four stacking entries, "Operations", "Map to plugin").
    moveTo (freeKnob);
    xdotool ({ "click", "3" });
    juce::Thread::sleep (700);
    kvtest::rootScreenshot ("widget-editing-process-edit-menu");
    for (int i = 0; i < 7; ++i)
        menuKey ("Up");
    menuKey ("Return");
    juce::Thread::sleep (1000);
    kvtest::rootScreenshot ("widget-editing-process-removed");

    ASSERT_TRUE (app->isRunning()) << "the program ended after Remove\nlog:\n" << kvtest::logOfProcess (logFile(), *app)
                                   << "\nstderr:\n" << app->getStderr();
    ASSERT_TRUE (save (*app));
    auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "bound") << "the unbound knob is gone";

    // Undo brings it back with its id.
    ASSERT_EQ (key ("ctrl+z", *app), 0);
    juce::Thread::sleep (500);
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "bound,free");

    // The bound knob dragged down into the second panel.
    moveTo (boundKnob);
    xdotool ({ "mousedown", "1" });
    juce::Thread::sleep (150);
    for (int step = 1; step <= 10; ++step)
    {
        xdotool ({ "mousemove", juce::String (boundKnob.x + step * 5), juce::String (boundKnob.y + step * panelHeight / 10) });
        juce::Thread::sleep (60);
    }
    xdotool ({ "mouseup", "1" });
    juce::Thread::sleep (500);
    kvtest::rootScreenshot ("widget-editing-process-dragged");
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "free");
    EXPECT_EQ (panels[1].joinIntoString (","), "button,bound") << "on top of the button";

    // It is still selected: Delete removes it.
    ASSERT_EQ (key ("Delete", *app), 0);
    juce::Thread::sleep (500);
    ASSERT_TRUE (app->isRunning());
    ASSERT_TRUE (save (*app));
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[1].joinIntoString (","), "button");

    quit (*app);
}
