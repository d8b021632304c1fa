// Editing widgets in the running program as a performer does it with the mouse and the
// keys (xdotool and kvxwin on the X server the test runs under): edit mode (Ctrl+E), the
// edit menu, undo (Ctrl+Z and the Edit menu), drags into another panel, drops from the
// widget palette with a drop count, the rubber band and the panel's editing keys, and a
// click on a label outside edit mode. After each step the gig is saved (Ctrl+S) and read
// back: the saved file, not the program's memory, says what the edits left. Each flow
// ends with the gig reopened and saved again to the same bytes.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
constexpr int midParameter = 1;

/** A widget as the saved gig holds it: its panel (top to bottom from 0), kind, style,
    id and its place in the panel's usable area (centre and size as parts of it). */
struct SavedWidget
{
    int panel = -1, type = -1, style = -1;
    juce::String id, nodeId;
    double x = 0, y = 0, width = 0, height = 0, value = -1;

    bool isBound() const   { return nodeId.isNotEmpty() && nodeId != "0"; }
};

struct WidgetEditingProcess : public kvtest::KorvaneShowOnJack
{
    WidgetEditingProcess() : KorvaneShowOnJack ("Editing Show") {}

    /** One rackspace with the equaliser (handle "eq", OSC on) and two 1U panels: the
        first holds a knob bound to the low band on its left half and an unbound knob on
        its right half, the second a button in its middle. Panels of further sizes
        (10 to 13), each with the widgets that fill puts there, come below them. */
    void writeShow (std::vector<int> morePanels = {},
                    std::function<void (RackSpace&, RackView&, juce::uint32 eq)> fill = {})
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Editing");
        const auto eq = (juce::uint32) rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        ASSERT_GT (eq, 0u);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (eq, "eq"));
        rack->blockNames().setNodeOSCEnabled (eq, "eq", true);

        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        panelSizes = { 10, 10 };
        panelSizes.insert (panelSizes.end(), morePanels.begin(), morePanels.end());
        for (auto size : panelSizes)
            view.addPanel (size, 0);

        place (*rack, view, 0, VantorWidget::knob, 0.25, 0.5, 0.1, 0.8, eq);
        place (*rack, view, 0, VantorWidget::knob, 0.75, 0.5, 0.1, 0.8, 0);
        place (*rack, view, 1, VantorWidget::button, 0.5, 0.5, 0.1, 0.8, 0);

        if (fill)
            fill (*rack, view, eq);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** A widget of the kind in the panel; bound to the node's first parameter unless
        node is 0. x, y: its centre, width, height: its size, as parts of the usable area. */
    static VantorWidget* place (RackSpace& rack, RackView& view, int panel, int type, double x, double y,
                                double width, double height, juce::uint32 node, int parameter = 0)
    {
        auto* w = view.getPanel (panel)->addWidget (VantorWidget::createWidget (&rack, type, 0, false));
        w->placement().setRelativeX (x);
        w->placement().setRelativeY (y);
        w->placement().setRelativeWidth (width);
        w->placement().setRelativeHeight (height);
        if (node != 0)
        {
            w->setMappedNode (node);
            w->setMappedParameter (parameter);
        }
        return w;
    }

    static void xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    }

    /** The pointer comes to rest there before the next press, as a hand's does: the
        pause paces the hand (the program's hover and drag handling see a pointer that
        stays), it waits for nothing of the program's. */
    static void moveTo (juce::Point<int> p)
    {
        xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
        juce::Thread::sleep (150);
    }

    /** Moves the pointer there in steps, as a hand does (the mouse button may be held);
        the pauses between the steps pace the hand. */
    static void glide (juce::Point<int> from, juce::Point<int> to, int steps = 12)
    {
        for (int i = 1; i <= steps; ++i)
        {
            const auto p = from + (to - from) * i / steps;
            xdotool ({ "mousemove", juce::String (p.x), juce::String (p.y) });
            juce::Thread::sleep (50);
        }
    }

    /** A key for an open menu or the focused window (the X server hands the program its
        keys and clicks in the order they were made). */
    static void menuKey (const juce::String& k)
    {
        xdotool ({ "key", k });
    }

    /** Waits until the program shows a menu (its window is named "menu"), or with shown
        false until it shows none any more. */
    static bool waitForMenu (const kvtest::KorvaneProcess& app, bool shown = true)
    {
        return kvtest::waitUntil ([&]
        {
            const int menus = kvtest::countWindows (app, "menu");
            return shown ? menus > 0 : menus == 0;
        });
    }

    /** Saves until the saved gig shows what the last step should have left (the program
        may still be carrying it out), at most 15 seconds; false when a save failed. */
    bool saveWhen (const kvtest::KorvaneProcess& app, const std::function<bool()>& edited)
    {
        bool saved = false;
        kvtest::waitUntil ([&] { saved = save (app); return ! saved || edited(); });
        return saved;
    }

    /** The saved widgets of a panel differ from these (a step changed them). */
    std::function<bool()> panelChangedFrom (int panel, const std::vector<SavedWidget>& before) const
    {
        return [this, panel, before]
        {
            const auto now = savedInPanel (panel);
            if (now.size() != before.size())
                return true;
            for (size_t i = 0; i < now.size(); ++i)
                if (now[i].x != before[i].x || now[i].y != before[i].y || now[i].width != before[i].width
                    || now[i].height != before[i].height || now[i].style != before[i].style)
                    return true;
            return false;
        };
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** Where things are on the screen, from the main window's place: the panel view
        fills the right pane (right of the split at 300 and its 4-pixel bar) under the
        menu bar (24), the top bar (56), the name strip (28) and the tabs' outline (1); in edit mode the
        add-panel strip (41) comes first. A panel is a sixth (1U), a quarter, a third or
        half (4U) of the view's width high. The palette's rows (32 high) start under its
        category box, in the left pane under the top bar. */
    struct Screen
    {
        juce::Rectangle<int> window;
        std::vector<int> sizes;
        bool editMode = true;
        static constexpr int menuBar = 24;

        int viewX() const         { return window.getX() + 304; }
        int viewWidth() const     { return window.getWidth() - 304 - 2; }
        int usableWidth() const   { return viewWidth() - 2 * VantorWidget::panelMarginX; }

        juce::Rectangle<int> panel (int index) const
        {
            int y = window.getY() + menuBar + 56 + 29 + (editMode ? 41 : 0);
            for (int i = 0; i < index; ++i)
                y += RackView::getPanelHeight (sizes[(size_t) i], viewWidth());
            return { viewX(), y, viewWidth(), RackView::getPanelHeight (sizes[(size_t) index], viewWidth()) };
        }

        /** A point of a panel's usable area, as parts of it. */
        juce::Point<int> in (int index, double x, double y) const
        {
            const auto p = panel (index);
            return { p.getX() + VantorWidget::panelMarginX + juce::roundToInt (x * usableWidth()),
                     p.getY() + VantorWidget::panelMarginY + juce::roundToInt (y * (p.getHeight() - 2 * VantorWidget::panelMarginY)) };
        }

        juce::Point<int> paletteRow (int row) const   { return { window.getX() + 100, window.getY() + menuBar + 57 + 32 + 16 + 32 * row }; }
        juce::Point<int> categoryBox() const          { return { window.getX() + 150, window.getY() + menuBar + 57 + 12 }; }

        /** A saved widget's centre and size in pixels of its panel. */
        juce::Rectangle<double> pixels (const SavedWidget& w) const
        {
            const auto p = panel (w.panel);
            const double uw = usableWidth(), uh = p.getHeight() - 2 * VantorWidget::panelMarginY;
            return { w.x * uw + VantorWidget::panelMarginX, w.y * uh + VantorWidget::panelMarginY, w.width * uw, w.height * uh };
        }
    };

    Screen screen (const kvtest::KorvaneProcess& app, bool editMode = true) const
    {
        return { kvtest::windowGeometry (title, app), panelSizes, editMode };
    }

    /** Starts the program on the gig, saves once (keys reach the window after that) and
        turns edit mode on when asked. */
    std::unique_ptr<kvtest::KorvaneProcess> startEditing (bool editMode = true)
    {
        auto app = start ({ "-nosave" });
        if (app == nullptr)
            return nullptr;
        EXPECT_FALSE (kvtest::windowGeometry (title, *app).isEmpty());
        EXPECT_TRUE (save (*app));
        if (editMode)
        {
            EXPECT_EQ (key ("ctrl+e", *app), 0);
            // The panels move right for the palette when edit mode comes on, and the
            // toolbar's Edit button turns red with it: wait for that, as a slow start
            // can take longer than any fixed pause. The splash screen stays on top, over
            // the middle of the window, for three seconds after start-up: presses meant
            // for the panels there would land on it, so wait until it has gone too.
            const auto editButton = kvtest::windowGeometry (title, *app).getPosition() + juce::Point<int> (154, 52);
            EXPECT_TRUE (kvtest::waitUntil ([&]
            {
                const auto c = displayPixel (editButton);
                return c.getRed() > c.getGreen() + 30;
            })) << "edit mode did not show";
            EXPECT_TRUE (kvtest::waitUntil ([&]
            {
                return kvtest::windowTool ({ "shown", "Korvane", juce::String (app->getPid()) }).output.trim() == "0";
            })) << "the splash screen stayed";
        }
        return app;
    }

    /** One pixel of the display, read off the X server. */
    static juce::Colour displayPixel (juce::Point<int> p)
    {
        const auto r = ProcessLauncher::run ({ "import", "-window", "root", "-crop",
                                               "1x1+" + juce::String (p.x) + "+" + juce::String (p.y), "-depth", "8", "txt:-" }, 20000);
        // The last line reads like "0,0: (90,38,38)  #5A2626  srgb(90,38,38)".
        const auto hex = r.output.fromLastOccurrenceOf ("#", false, false).substring (0, 6);
        return juce::Colour (0xff000000u | (juce::uint32) hex.getHexValue32());
    }

    /** Drags the palette's row onto the point with the button held; the digits are
        typed once the drag runs (each sets the drop count, the same again turns the
        direction). A picture named shotWhileHovering is taken over the drop point. */
    void dropFromPalette (const Screen& s, int row, juce::Point<int> to, const juce::StringArray& digits = {},
                          const juce::String& shotWhileHovering = {})
    {
        const auto from = s.paletteRow (row);
        moveTo (from);
        xdotool ({ "mousedown", "1" });
        juce::Thread::sleep (200);   // a hand's press before it moves
        const auto started = from + juce::Point<int> (40, 0);
        glide (from, started, 4);

        for (auto& d : digits)
            menuKey (d);

        if (! digits.isEmpty())
            kvtest::rootScreenshot ("widget-editing-process-drop-count-" + digits.joinIntoString (""));

        glide (started, to, 16);
        release (shotWhileHovering);
    }

    /** The held button goes up where the pointer is, after a picture when one is named
        (the pointer rests over the drop point first, as a hand's does). */
    static void release (const juce::String& shot)
    {
        juce::Thread::sleep (350);
        if (shot.isNotEmpty())
            kvtest::rootScreenshot (shot);
        xdotool ({ "mouseup", "1" });
    }

    /** The palette's category, chosen in its box by the keys of its menu (the box lists
        "<All Widgets>", "Buttons", "Decorations", "Knobs", "Labels", "Meters", "Organ
        Drawbars", "Pedals", "Sliders"; its menu opens on the current one). */
    void chooseCategory (const kvtest::KorvaneProcess& app, const Screen& s, int index)
    {
        moveTo (s.categoryBox());
        xdotool ({ "click", "1" });
        EXPECT_TRUE (waitForMenu (app)) << "the category box's menu did not open";
        for (int i = category; i < index; ++i)
            menuKey ("Down");
        for (int i = index; i < category; ++i)
            menuKey ("Up");
        menuKey ("Return");
        EXPECT_TRUE (waitForMenu (app, false)) << "the category box's menu stayed open";
        category = index;
    }

    int category = 0;

    /** A rubber band across the panel, from near its top left corner (inside the rails)
        to near its bottom right one, with a picture while the button is held. */
    void rubberBand (const Screen& s, int panel, const juce::String& shot = {})
    {
        const auto p = s.panel (panel);
        const juce::Point<int> from (p.getX() + RackUnit::railWidth + 6, p.getY() + 3);
        const juce::Point<int> to (p.getRight() - RackUnit::railWidth - 6, p.getBottom() - 3);
        moveTo (from);
        xdotool ({ "mousedown", "1" });
        juce::Thread::sleep (150);   // a hand's press before it moves
        glide (from, to, 16);
        release (shot);
    }

    /** The saved gig's widgets, panel by panel, each panel's in child order. */
    std::vector<SavedWidget> savedWidgets() const
    {
        std::vector<SavedWidget> widgets;
        if (auto saved = juce::parseXML (gig))
            for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                {
                    int panel = 0;
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                    {
                        for (auto* e : unit->getChildWithTagNameIterator ("WIDGET"))
                        {
                            SavedWidget w;
                            w.panel = panel;
                            w.type = e->getIntAttribute ("type");
                            w.style = e->getIntAttribute ("style");
                            w.id = e->getStringAttribute ("id");
                            w.nodeId = e->getStringAttribute ("nodeId");
                            w.x = e->getDoubleAttribute ("x");
                            w.y = e->getDoubleAttribute ("y");
                            w.width = e->getDoubleAttribute ("width");
                            w.height = e->getDoubleAttribute ("height");
                            w.value = e->getDoubleAttribute ("widgetValue", -1.0);
                            widgets.push_back (w);
                        }
                        ++panel;
                    }
                }
        return widgets;
    }

    /** The saved widgets of one panel, left to right. */
    std::vector<SavedWidget> savedInPanel (int panel) const
    {
        std::vector<SavedWidget> in;
        for (auto& w : savedWidgets())
            if (w.panel == panel)
                in.push_back (w);
        std::stable_sort (in.begin(), in.end(), [] (auto& a, auto& b) { return a.x < b.x; });
        return in;
    }

    /** The saved gig's panels, each with its widgets in their order: "bound" and "free"
        for knobs, "button" for the button (the program numbers widgets anew when it
        loads a gig or moves one into another panel, so ids do not say which is which). */
    std::vector<juce::StringArray> savedPanels() const
    {
        std::vector<juce::StringArray> panels (panelSizes.size());
        for (auto& w : savedWidgets())
            if (w.panel >= 0 && w.panel < (int) panels.size())
                panels[(size_t) w.panel].add (w.type == VantorWidget::button ? "button" : w.isBound() ? "bound" : "free");
        return panels;
    }

    /** Saves, quits, starts the program again on the saved gig and saves it once more:
        the second file has the same bytes as the first. */
    void expectTheGigReopensToTheSameBytes (std::unique_ptr<kvtest::KorvaneProcess>& app)
    {
        ASSERT_TRUE (save (*app));
        const auto before = gig.loadFileAsString();
        quit (*app);
        app.reset();

        // As it was started: with boxes answered automatically, or on the screen.
        app = env.containsKey ("KV_DIALOG_ANSWER") ? start ({ "-nosave" }) : startAnsweringTheNotice ({ "-nosave" });
        ASSERT_NE (app, nullptr);
        ASSERT_TRUE (save (*app));
        EXPECT_EQ (gig.loadFileAsString(), before) << "the reopened gig saves to other bytes";
        quit (*app);
    }

    std::vector<int> panelSizes;
};
} // namespace

TEST_F (WidgetEditingProcess, RemoveFromTheEditMenuUndoDragIntoAnotherPanelAndDelete)
{
    writeShow();
    ASSERT_FALSE (HasFailure());
    auto app = startEditing();
    ASSERT_NE (app, nullptr);
    const auto s = screen (*app);
    const int panelHeight = s.panel (0).getHeight();
    const auto boundKnob = s.in (0, 0.25, 0.5), freeKnob = s.in (0, 0.75, 0.5);
    kvtest::rootScreenshot ("widget-editing-process-edit-mode");

    // Right click on the unbound knob: its edit menu; "Remove" is seven entries up from
    // the bottom (the four stacking entries, "Operations", "Map to plugin").
    moveTo (freeKnob);
    xdotool ({ "click", "3" });
    ASSERT_TRUE (waitForMenu (*app)) << "no edit menu";
    kvtest::rootScreenshot ("widget-editing-process-edit-menu");
    for (int i = 0; i < 7; ++i)
        menuKey ("Up");
    menuKey ("Return");
    EXPECT_TRUE (waitForMenu (*app, false)) << "the edit menu stayed open";

    ASSERT_TRUE (app->isRunning()) << "the program ended after Remove\nlog:\n" << kvtest::logOfProcess (logFile(), *app)
                                   << "\nstderr:\n" << app->getStderr();
    const auto beforeRemove = savedInPanel (0);
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (0, beforeRemove)));
    kvtest::rootScreenshot ("widget-editing-process-removed");
    auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "bound") << "the unbound knob is gone";

    // Undo brings it back with its id.
    const auto beforeUndo = savedInPanel (0);
    ASSERT_EQ (key ("ctrl+z", *app), 0);
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (0, beforeUndo)));
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "bound,free");

    // The bound knob dragged down into the second panel.
    const auto beforeDrag = savedInPanel (1);
    moveTo (boundKnob);
    xdotool ({ "mousedown", "1" });
    juce::Thread::sleep (150);   // a hand's press before it moves
    for (int step = 1; step <= 10; ++step)
    {
        xdotool ({ "mousemove", juce::String (boundKnob.x + step * 5), juce::String (boundKnob.y + step * panelHeight / 10) });
        juce::Thread::sleep (60);   // the pace of a hand's drag
    }
    xdotool ({ "mouseup", "1" });
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (1, beforeDrag)));
    kvtest::rootScreenshot ("widget-editing-process-dragged");
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[0].joinIntoString (","), "free");
    EXPECT_EQ (panels[1].joinIntoString (","), "button,bound") << "on top of the button";

    // It is still selected: Delete removes it.
    const auto beforeDelete = savedInPanel (1);
    ASSERT_EQ (key ("Delete", *app), 0);
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (1, beforeDelete)));
    ASSERT_TRUE (app->isRunning());
    panels = savedPanels();
    ASSERT_EQ (panels.size(), 2u);
    EXPECT_EQ (panels[1].joinIntoString (","), "button");

    quit (*app);
}

TEST_F (WidgetEditingProcess, PaletteDropsOfOneThreeAndNineWidgetsAndADropThatRestylesAKnob)
{
    writeShow ({ 11 });   // an empty 2U panel for the drawbars
    ASSERT_FALSE (HasFailure());
    auto app = startEditing();
    ASSERT_NE (app, nullptr);
    const auto s = screen (*app);
    constexpr int greenKnobRow = 5, greyKnobRow = 6;   // rows of "<All Widgets>"

    // One grey knob (no digit typed) left of the button.
    dropFromPalette (s, greyKnobRow, s.in (1, 0.15, 0.5));
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (1, savedInPanel (1))));
    auto second = savedInPanel (1);
    ASSERT_EQ (second.size(), 2u) << "the button and one new knob";
    EXPECT_EQ (second[0].type, VantorWidget::knob);
    EXPECT_EQ (second[0].style, 2);
    // Centred on the pointer at its natural size, then scaled with the panel (by about 1.2).
    EXPECT_NEAR (s.pixels (second[0]).getX(), s.in (1, 0.15, 0.5).x - s.panel (1).getX(), 15.0) << "where it was dropped";

    // Three green knobs ("3" typed while dragging) right of the button, in a row.
    dropFromPalette (s, greenKnobRow, s.in (1, 0.7, 0.5), { "3" });
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (1, savedInPanel (1))));
    second = savedInPanel (1);
    ASSERT_EQ (second.size(), 5u);
    std::vector<SavedWidget> green;
    for (auto& w : second)
        if (w.type == VantorWidget::knob && w.style == 1)
            green.push_back (w);
    ASSERT_EQ (green.size(), 3u);
    for (size_t i = 1; i < green.size(); ++i)
    {
        const auto a = s.pixels (green[i - 1]), b = s.pixels (green[i]);
        EXPECT_NEAR (b.getX() - b.getWidth() / 2 - (a.getX() + a.getWidth() / 2), 2.0, 1.0) << "2 pixels apart";
        EXPECT_NEAR (a.getY(), b.getY(), 0.5) << "one row";
    }

    // Nine drawbars ("9") into the 2U panel: the organ's set, left to right.
    chooseCategory (*app, s, 6);
    kvtest::rootScreenshot ("widget-editing-process-drawbar-category");
    dropFromPalette (s, 0, s.in (2, 0.2, 0.5), { "9" });
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (2, savedInPanel (2))));
    std::vector<int> styles;
    for (auto& w : savedInPanel (2))
        styles.push_back (w.style);
    EXPECT_EQ (styles, (std::vector<int> { 11, 11, 12, 12, 10, 12, 10, 10, 12 }));
    kvtest::rootScreenshot ("widget-editing-process-dropped");

    // One green knob onto the middle half of the unbound blue knob (a little below its
    // centre, so that the dragged row's picture leaves the word readable): "REPLACE"
    // shows while hovering, and the knob turns green instead of a new one coming.
    chooseCategory (*app, s, 0);
    const auto knobMiddle = s.in (0, 0.75, 0.5) + juce::Point<int> (0, s.panel (0).getHeight() / 7);
    dropFromPalette (s, greenKnobRow, knobMiddle, {}, "widget-editing-process-drop-replace");
    ASSERT_TRUE (saveWhen (*app, panelChangedFrom (0, savedInPanel (0))));
    const auto first = savedInPanel (0);
    ASSERT_EQ (first.size(), 2u) << "restyled, not added";
    EXPECT_EQ (first[0].style, 0) << "the bound knob keeps its style";
    EXPECT_EQ (first[1].style, 1) << "the unbound knob is green now";

    expectTheGigReopensToTheSameBytes (app);
}

TEST_F (WidgetEditingProcess, ARubberBandSelectionTheEditingKeysDeleteAndUndo)
{
    // Three unbound knobs of three sizes at three heights in a 2U panel.
    writeShow ({ 11 }, [] (RackSpace& rack, RackView& view, juce::uint32)
    {
        place (rack, view, 2, VantorWidget::knob, 0.15, 0.40, 0.08, 0.50, 0);
        place (rack, view, 2, VantorWidget::knob, 0.35, 0.60, 0.10, 0.60, 0);
        place (rack, view, 2, VantorWidget::knob, 0.70, 0.50, 0.06, 0.40, 0);
    });
    ASSERT_FALSE (HasFailure());
    auto app = startEditing();
    ASSERT_NE (app, nullptr);
    const auto s = screen (*app);

    // The knobs in pixels of their panel, left to right, after saving.
    auto knobs = [&]
    {
        std::vector<juce::Rectangle<double>> r;
        EXPECT_TRUE (save (*app));
        for (auto& w : savedInPanel (2))
            r.push_back (s.pixels (w));
        return r;
    };
    const auto original = savedInPanel (2);
    ASSERT_EQ (original.size(), 3u);

    rubberBand (s, 2, "widget-editing-process-rubber-band");

    // "=": the size of the first selected (the leftmost: the band reached it first).
    ASSERT_EQ (key ("equal", *app), 0);
    auto k = knobs();
    ASSERT_EQ (k.size(), 3u);
    for (auto& r : k)
    {
        EXPECT_NEAR (r.getWidth(), k[0].getWidth(), 0.5);
        EXPECT_NEAR (r.getHeight(), k[0].getHeight(), 0.5);
    }

    // "t": the tops in line with the first; "d": the middle one half-way between the others.
    ASSERT_EQ (key ("t", *app), 0);
    ASSERT_EQ (key ("d", *app), 0);
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    EXPECT_NEAR (k[1].getY(), k[0].getY(), 0.5);
    EXPECT_NEAR (k[2].getY(), k[0].getY(), 0.5);
    EXPECT_NEAR (k[1].getX(), (k[0].getX() + k[2].getX()) / 2, 1.0);

    // "f": 5 % more room between them; the first stays where it is.
    const auto beforeSpacing = k;
    ASSERT_EQ (key ("f", *app), 0);
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    EXPECT_NEAR (k[0].getX(), beforeSpacing[0].getX(), 0.5);
    EXPECT_GT (k[1].getX() - k[0].getX(), beforeSpacing[1].getX() - beforeSpacing[0].getX() + 5.0);
    EXPECT_NEAR (k[2].getX() - k[0].getX(), 2 * (k[1].getX() - k[0].getX()), 1.5) << "evenly along the line";

    // Arrows: 1 pixel, 10 with Shift.
    const auto beforeArrows = k;
    ASSERT_EQ (key ("Right", *app), 0);
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    const auto afterRight = k;
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (k[i].getX() - beforeArrows[i].getX(), 1.0, 0.01) << i;
    ASSERT_EQ (key ("shift+Down", *app), 0);
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (k[i].getY() - afterRight[i].getY(), 10.0, 0.01) << i;
    const auto edited = savedInPanel (2);

    // Delete, and Ctrl+Z brings the three back where they were.
    ASSERT_EQ (key ("Delete", *app), 0);
    saveWhen (*app, panelChangedFrom (2, savedInPanel (2)));
    EXPECT_TRUE (knobs().empty());
    ASSERT_EQ (key ("ctrl+z", *app), 0);
    saveWhen (*app, panelChangedFrom (2, savedInPanel (2)));
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (k[i], s.pixels (edited[i])) << i;

    // Backspace deletes too; "Undo" in the Edit menu brings them back.
    rubberBand (s, 2);
    ASSERT_EQ (key ("BackSpace", *app), 0);
    saveWhen (*app, panelChangedFrom (2, savedInPanel (2)));
    EXPECT_TRUE (knobs().empty());
    moveTo ({ s.window.getX() + 67, s.window.getY() + 11 });   // "Edit" in the menu bar
    xdotool ({ "click", "1" });
    EXPECT_TRUE (waitForMenu (*app)) << "the Edit menu did not open";
    kvtest::rootScreenshot ("widget-editing-process-edit-menu-undo");
    // The hand travels down the menu to "Undo", the 15th entry, before it clicks: a menu
    // takes no release in the first quarter second after it opens (the release of the
    // click that opened it must not pick an entry), and a pointer jumped there at once
    // can click inside that time when no screenshot is taken in between.
    glide ({ s.window.getX() + 67, s.window.getY() + 11 }, { s.window.getX() + 100, s.window.getY() + 385 });
    juce::Thread::sleep (150);
    xdotool ({ "click", "1" });
    EXPECT_TRUE (waitForMenu (*app, false)) << "the Edit menu stayed open";
    saveWhen (*app, panelChangedFrom (2, savedInPanel (2)));
    k = knobs();
    ASSERT_EQ (k.size(), 3u);

    // The geometry steps taken with the deletions changed nothing: the next Ctrl+Z passes
    // over them and takes back the 10-pixel move; four more take back the arrow, the
    // spacing, the distribution and the alignment; the last the size.
    ASSERT_EQ (key ("ctrl+z", *app), 0);
    saveWhen (*app, panelChangedFrom (2, savedInPanel (2)));
    k = knobs();
    ASSERT_EQ (k.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (k[i].getY(), afterRight[i].getY(), 0.01) << i;
    for (int i = 0; i < 5; ++i)
    {
        const auto beforeUndo = savedInPanel (2);
        ASSERT_EQ (key ("ctrl+z", *app), 0);
        saveWhen (*app, panelChangedFrom (2, beforeUndo));
    }
    ASSERT_TRUE (save (*app));
    const auto restored = savedInPanel (2);
    ASSERT_EQ (restored.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_DOUBLE_EQ (restored[i].x, original[i].x);
        EXPECT_DOUBLE_EQ (restored[i].y, original[i].y);
        EXPECT_DOUBLE_EQ (restored[i].width, original[i].width);
        EXPECT_DOUBLE_EQ (restored[i].height, original[i].height);
    }

    expectTheGigReopensToTheSameBytes (app);
}

TEST_F (WidgetEditingProcess, AClickOnALabelSetsItsParameterOrWarnsThatItIsNotMapped)
{
    // A 1U panel with two unlocked labels: one bound to the equaliser's mid band, one not.
    writeShow ({ 10 }, [] (RackSpace& rack, RackView& view, juce::uint32 eq)
    {
        place (rack, view, 2, VantorWidget::label, 0.3, 0.5, 0.15, 0.3, eq, midParameter)->setIgnoresMouse (false);
        place (rack, view, 2, VantorWidget::label, 0.7, 0.5, 0.15, 0.3, 0)->setIgnoresMouse (false);
    });
    ASSERT_FALSE (HasFailure());

    // Real boxes on the screen, answered with the keys.
    auto app = startAnsweringTheNotice ({ "-nosave" });
    ASSERT_NE (app, nullptr);
    ASSERT_TRUE (save (*app));
    const auto s = screen (*app, false);
    const auto pid = juce::String (app->getPid());
    const auto boundLabel = s.in (2, 0.3, 0.5), freeLabel = s.in (2, 0.7, 0.5);
    auto shows = [&] (const char* window) { return kvtest::windowTool ({ "wait", window, juce::String (kvtest::failureLimitMs), pid }).exitCode == 0; };
    auto onScreen = [&] (const char* window)
    {
        return kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", window, pid }).output.trim().getIntValue() > 0; });
    };
    auto closeWith = [&] (const char* window, const char* keys)
    {
        kvtest::waitUntil ([&]
        {
            if (kvtest::countWindows (*app, window) == 0)
                return true;
            kvtest::windowTool ({ "key", window, keys, pid });
            return kvtest::holdsWithin ([&] { return kvtest::countWindows (*app, window) == 0; }, 1000);
        });
        return kvtest::countWindows (*app, window) == 0;
    };
    EXPECT_NEAR (parameter ("eq", midParameter), 0.5f, 0.01f);

    // The unbound label: the warning.
    moveTo (freeLabel);
    xdotool ({ "click", "1" });
    ASSERT_TRUE (shows ("Label not mapped")) << kvtest::windowTool ({ "title", "*", pid }).output;
    kvtest::rootScreenshot ("widget-editing-process-label-not-mapped");
    ASSERT_TRUE (closeWith ("Label not mapped", "Return"));

    // The bound label: its value entry shows the parameter (50.0); a click on it opens the
    // keypad, 80 and Return set the parameter to 0.8.
    moveTo (boundLabel);
    xdotool ({ "click", "1" });
    ASSERT_TRUE (shows ("Set value")) << kvtest::windowTool ({ "title", "*", pid }).output;
    EXPECT_TRUE (onScreen ("Set value"));
    kvtest::rootScreenshot ("widget-editing-process-label-value-entry");
    const auto entry = kvtest::windowGeometry ("Set value", *app);
    ASSERT_FALSE (entry.isEmpty());
    kvtest::windowTool ({ "click", "Set value", juce::String (entry.getWidth() / 2), juce::String (entry.getHeight() / 2), pid });
    ASSERT_TRUE (shows ("Keypad"));
    EXPECT_TRUE (onScreen ("Keypad")) << "the keypad is not on the screen to take the keys";
    for (auto* k : { "8", "0", "Return" })
        kvtest::windowTool ({ "key", "Keypad", k, pid });
    kvtest::waitUntil ([&] { return std::abs (parameter ("eq", midParameter) - 0.8f) < 0.01f; });
    kvtest::rootScreenshot ("widget-editing-process-label-keypad");
    EXPECT_NEAR (parameter ("eq", midParameter), 0.8f, 0.01f) << "the entered 80 reached the mid band";

    ASSERT_TRUE (closeWith ("Keypad", "Escape"));
    ASSERT_TRUE (closeWith ("Set value", "Escape"));
    ASSERT_TRUE (save (*app));
    const auto labels = savedInPanel (2);
    ASSERT_EQ (labels.size(), 2u);
    EXPECT_NEAR (labels[0].value, 0.8, 0.01) << "the bound label follows its parameter";

    expectTheGigReopensToTheSameBytes (app);
}
