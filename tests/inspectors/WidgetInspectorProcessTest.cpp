// The application as its own process on a private JACK server with the dummy backend:
// in panel edit mode the performer selects an unbound knob, chooses Debian's 3BandEQ in
// the widget inspector's block combo and its first parameter in the parameter list, then
// leaves edit mode and drags the knob. The equaliser's parameter follows (read back over
// OSC with liblo's oscsend and oscdump); the saved gig keeps the binding and saves again
// to the same bytes after a restart. A second knob, with a direct OSC message prepared,
// has direct OSC switched on on the Advanced page and learns a controller sent into the
// application's JACK MIDI input on the MIDI page; dragged, it sends its message to
// another oscdump. "Learn Parameter" opens the equaliser's own editor, and the slider
// dragged there binds the knob to it. A block picked with the mouse in the Plugin box
// hands the keyboard to the parameter search: a name typed right after it filters the list.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "widgets/KVVisualScaleEditor.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "../app/KorvaneShowOnJack.h"
#include "../app/PointerAndKeys.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
struct WidgetInspectorProcess : public kvtest::KorvaneShowOnJack
{
    WidgetInspectorProcess() : KorvaneShowOnJack ("Inspector Show", "<VALUE name=\"bottomCollapsed\" val=\"1\"/>") {}

    /** Replaces the rackspace's panels with one 1U panel holding a knob across it, at 0. */
    static VantorWidget* addOnlyPanelWithOneKnob (RackSpace* rack)
    {
        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        auto* w = view.addPanel (10, 0)->addWidget (VantorWidget::createWidget (rack, VantorWidget::knob, 0, false));
        w->placement().setRelativeX (0.5);
        w->placement().setRelativeY (0.5);
        w->placement().setRelativeWidth (1.0);
        w->placement().setRelativeHeight (0.95);
        w->setValue (0.0f);
        return w;
    }

    /** One rackspace with the equaliser (handle "eq", OSC on) and one 1U panel with a
        knob across it, bound to nothing. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        const int id = rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        ASSERT_GT (id, 0);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName ((juce::uint32) id, "eq"));
        rack->blockNames().setNodeOSCEnabled ((juce::uint32) id, "eq", true);

        addOnlyPanelWithOneKnob (rack);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void click (const kvtest::KorvaneProcess& app, int x, int y)
    {
        kvtest::windowTool ({ "click", title, juce::String (x), juce::String (y), juce::String (app.getPid()) });
    }

    bool key (const kvtest::KorvaneProcess& app, const juce::String& keys, const std::function<bool()>& until)
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) });
            if (kvtest::pumpUntil (until, 4000))
                return true;
        }
        return false;
    }

    /** Where the widget inspector lies on the screen (generously: the lowest part of the
        panel view, below which only the collapsed bottom strip comes). */
    static juce::Rectangle<int> inspectorArea (juce::Rectangle<int> window)
    {
        return { window.getX() + 305, window.getBottom() - 320, window.getWidth() - 306, 320 };
    }

    /** Does the input; when the run asks for screenshots, waits until the area of the
        display shows what it did and takes the picture. */
    static void inputThenPicture (juce::Rectangle<int> area, const std::function<void()>& input, const juce::String& picture)
    {
        if (! kvtest::screenshotsWanted())
        {
            input();
            return;
        }
        const auto before = kvtest::displayFingerprint (area);
        input();
        EXPECT_TRUE (kvtest::waitForDisplayChange (area, before)) << "the display did not change for the picture " << picture;
        kvtest::rootScreenshot (picture);
    }

    /** The saved knob is bound to a block (its parameter may not be chosen yet). */
    bool savedWithABlock() const
    {
        const auto binding = savedBinding();
        return binding.isNotEmpty() && ! binding.startsWith ("0/");
    }

    /** "nodeId/paramIndex" of the saved knob. */
    juce::String savedBinding() const
    {
        if (auto xml = juce::parseXML (gig))
            for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                        for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                            return widget->getStringAttribute ("nodeId", "0") + "/" + widget->getStringAttribute ("paramIndex", "-1");
        return {};
    }

    /** The saved knob's attribute (empty: no knob). */
    juce::String savedAttribute (const char* name) const
    {
        if (auto xml = juce::parseXML (gig))
            for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                        for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                            return widget->getStringAttribute (name);
        return {};
    }
};
} // namespace

TEST_F (WidgetInspectorProcess, AKnobBoundInTheInspectorMovesItsPluginParameter)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    const auto started = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title);
    ASSERT_TRUE (started.isEmpty()) << started << "\nwindows: " << kvtest::windowTool ({ "title", "*", juce::String (app.getPid()) }).output
                                    << "\nlog: " << log();
    client.next (1500);

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());

    // Window coordinates: the menu bar (24), the top bar (56), the right pane's name
    // strip (28) and the tabs' outline (1) above the panel view, which starts right of
    // the split (300 and its 4-pixel bar). In edit mode the add-panel strip (40) comes
    // first, and the widget inspector fills the lowest 250 pixels of the view, which ends
    // above the collapsed bottom strip (24) and the tabs' outline.
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int knobX = viewX + viewWidth - 100;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;
    const int inspectorRight = viewX + viewWidth;

    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    // The X server hands the program its clicks and keys in the order they were made, and
    // a click on a widget selects it and fills the inspector at once: what comes later
    // waits only for the block combo's menu (which opens on a later turn of the program's
    // message loop) and for the saved gig to show the choice.
    inputThenPicture (inspectorArea (window), [&] { click (app, knobX, 24 + 56 + 29 + 40 + panelHeight / 2); }, "inspector-process-selected");

    // The block combo: the equaliser ("3BandEQ", digits first) comes right after "(no plugin)".
    click (app, inspectorRight - 185, inspectorY + 60);
    ASSERT_TRUE (chooseInMenu (app, { "Down", "Return" })) << log();
    ASSERT_TRUE (saveWhen (app, [&] { return savedWithABlock(); }));
    kvtest::rootScreenshot ("inspector-process-block-chosen");

    // The parameter list: two pseudo rows (22 pixels each), then the low band.
    inputThenPicture (inspectorArea (window), [&] { click (app, inspectorRight - 185, inspectorY + 104 + 2 * 22 + 11); },
                      "inspector-process-parameter-chosen");

    ASSERT_TRUE (saveWhen (app, [&] { return savedBinding().endsWith ("/0"); }));
    const auto binding = savedBinding();
    EXPECT_TRUE (binding.endsWith ("/0") && ! binding.startsWith ("0/")) << binding;

    // Out of edit mode the knob dragged up raises the low band.
    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode off"); }));
    const int knobY = 24 + 56 + 29 + panelHeight / 2;
    const auto screenX = juce::String (window.getX() + knobX);
    auto screenY = [&] (int y) { return juce::String (window.getY() + y - 24); };
    ProcessLauncher::run ({ "xdotool", "mousemove", screenX, screenY (knobY), "mousedown", "1" }, 10000);
    for (int step = 1; step <= 10; ++step)
        ProcessLauncher::run ({ "xdotool", "mousemove", screenX, screenY (knobY - step * 12) }, 10000);
    ProcessLauncher::run ({ "xdotool", "mouseup", "1" }, 10000);

    float low = 0.0f;
    kvtest::pumpUntil ([&] { return (low = parameter ("eq", 0)) > 0.2f; }, 10000);
    EXPECT_GT (low, 0.2f) << "the knob bound in the inspector moves the low band";

    ASSERT_TRUE (save (app));
    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));

    // Opened and saved again: the same bytes.
    const auto saved = gig.loadFileAsString();
    {
        kvtest::KorvaneProcess again ({ gig.getFullPathName() }, env);
        ASSERT_TRUE (kvtest::waitForStartup (again, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty());
        ASSERT_TRUE (save (again));
        EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (again.getPid()) }).exitCode, 0);
        EXPECT_TRUE (again.waitForExit (30000));
    }
    EXPECT_EQ (gig.loadFileAsString(), saved);
}

TEST_F (WidgetInspectorProcess, DirectOscSwitchedOnInTheInspectorReachesOscdumpAndAJackControllerIsLearned)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // The knob's direct message is prepared in the file, switched off; the option allows it.
    kvtest::OscDump direct;
    home.getOptionsFolder().getChildFile ("Korvane.settings")
        .replaceWithText (home.getOptionsFolder().getChildFile ("Korvane.settings").loadFileAsString()
                              .replace ("</PROPERTIES>", "<VALUE name=\"WidgetDirectOSCAllowed\" val=\"1\"/></PROPERTIES>"));
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        auto* w = addOnlyPanelWithOneKnob (rack);
        w->binding().setDirectedOSCAddressPattern ("/fader/one");
        w->binding().setDirectedOSCIPAddress ("127.0.0.1");
        w->binding().setDirectedOSCPort (direct.getPort());
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    const auto started = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title);
    ASSERT_TRUE (started.isEmpty()) << started << "\nlog: " << log();

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int knobX = viewX + viewWidth - 100;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;
    const int pageY = inspectorY + 56;

    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    // The clicks reach the program in the order they were made, and each is carried out
    // at once (a widget selected, a page shown, a box ticked): only what comes another
    // way, the controller through JACK, waits for the page to show what it needs.
    click (app, knobX, 24 + 56 + 29 + 40 + panelHeight / 2);

    // The Advanced page's "Enable Widget Direct OSC".
    click (app, viewX + 276, inspectorY + 38);
    inputThenPicture (inspectorArea (window), [&] { click (app, viewX + 38, pageY + 181); }, "inspector-process-direct-osc-on");

    // The MIDI page's "Learn", a controller into JACK MIDI In 1, "Learn" again. The
    // controller does not come through the X server: it is sent once the page shows the
    // button pressed (the program listens), and "Learn" is pressed again once the page
    // shows what it learned.
    const juce::Rectangle<int> page (window.getX() + viewX, window.getY() + pageY - 30, 420, 150);
    auto shown = kvtest::displayFingerprint (page);
    click (app, viewX + 116, inspectorY + 38);
    ASSERT_TRUE (kvtest::waitForDisplayChange (page, shown)) << "the MIDI page did not show";
    shown = kvtest::displayFingerprint (page);
    click (app, viewX + 24, pageY + 15);
    ASSERT_TRUE (kvtest::waitForDisplayChange (page, shown)) << "\"Learn\" did not show that it listens";
    shown = kvtest::displayFingerprint (page);
    const auto sent = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", "--gap", "300", "b01540", "b01541" }, 30000);
    EXPECT_EQ (sent.exitCode, 0) << sent.output;
    EXPECT_TRUE (kvtest::waitForDisplayChange (page, shown)) << "the MIDI page did not show the learned controller";
    kvtest::rootScreenshot ("inspector-process-midi-learned");
    click (app, viewX + 24, pageY + 15);

    ASSERT_TRUE (saveWhen (app, [&] { return savedAttribute ("midiSource").contains ("Controller 21"); }));
    EXPECT_EQ (savedAttribute ("enableDirectedOSC"), "1");
    EXPECT_TRUE (savedAttribute ("midiSource").contains ("Controller 21")) << savedAttribute ("midiSource");
    EXPECT_EQ (savedAttribute ("midiDevice"), "JACK MIDI In 1");

    // Out of edit mode the knob dragged up sends its value to its own address.
    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode off"); }));
    direct.next (100, 100);
    const int knobY = 24 + 56 + 29 + panelHeight / 2;
    const auto screenX = juce::String (window.getX() + knobX);
    auto screenY = [&] (int y) { return juce::String (window.getY() + y - 24); };
    ProcessLauncher::run ({ "xdotool", "mousemove", screenX, screenY (knobY), "mousedown", "1" }, 10000);
    for (int step = 1; step <= 10; ++step)
        ProcessLauncher::run ({ "xdotool", "mousemove", screenX, screenY (knobY - step * 12) }, 10000);
    ProcessLauncher::run ({ "xdotool", "mouseup", "1" }, 10000);

    juce::StringArray lines;
    kvtest::pumpUntil ([&]
    {
        lines.addArray (direct.nextMessages (1000));
        return lines.joinIntoString ("\n").contains ("/fader/one");
    }, 10000);
    EXPECT_TRUE (lines.joinIntoString ("\n").contains ("/fader/one")) << lines.joinIntoString ("\n");

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WidgetInspectorProcess, LearnParameterBindsTheControlMovedInThePluginEditor)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty()) << log();

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;
    const int inspectorRight = viewX + viewWidth;

    // The knob selected (at once, before the next click) and given the equaliser in the
    // block combo, which the program takes on a later turn than the menu's key: the
    // saved gig shows it before "Learn Parameter" is pressed.
    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    click (app, viewX + viewWidth - 100, 24 + 56 + 29 + 40 + panelHeight / 2);
    click (app, inspectorRight - 185, inspectorY + 60);
    ASSERT_TRUE (chooseInMenu (app, { "Down", "Return" })) << log();
    ASSERT_TRUE (saveWhen (app, [&] { return savedWithABlock(); }));

    click (app, inspectorRight - 54, inspectorY + 250 - 13);
    const auto pid = juce::String (app.getPid());
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowTool ({ "count", "*3BandEQ*", pid }).output.trim().getIntValue() > 0; }))
        << "Learn Parameter did not open the equaliser's editor";

    // The editor's window exists before it shows at its place: its geometry is read
    // again for every drag.
    const auto editorTitle = kvtest::windowTool ({ "title", "*3BandEQ*", pid }).output.trim();
    kvtest::rootScreenshot ("inspector-process-learn-parameter-on");

    // The equaliser's editor window: its "Mid" slider is dragged up (again, should the
    // editor not have been at its place or listening yet), until the saved knob is bound.
    // The program asks for its new window to come to the front, which a window manager
    // does; the test's screen has none, and under load the editor was found below the
    // main window, where every drag went to the main window: it is raised first, as a
    // performer's click on it would.
    int drag = 0;
    juce::String lastGeometry;
    const bool learned = kvtest::waitUntil ([&]
    {
        kvtest::windowTool ({ "raise", editorTitle, pid });
        lastGeometry = kvtest::windowTool ({ "geometry", editorTitle, pid }).output.trim();
        const auto words = juce::StringArray::fromTokens (lastGeometry, " ", {});
        if (words.size() != 4)
            return false;
        const int sliderX = words[0].getIntValue() + 145;
        const int from = words[1].getIntValue() + 184 + (drag++ % 2) * 24;   // from the same place the slider can go no further
        ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (sliderX), juce::String (from), "mousedown", "1" }, 10000);
        for (int step = 1; step <= 6; ++step)
            ProcessLauncher::run ({ "xdotool", "mousemove", juce::String (sliderX), juce::String (from - step * 8) }, 10000);
        ProcessLauncher::run ({ "xdotool", "mouseup", "1" }, 10000);
        return save (app) && savedBinding().endsWith ("/1");
    });
    kvtest::rootScreenshot ("inspector-process-learn-parameter-learned");

    // Should the drags not be learned: where the editor was, what windows were open and
    // what the application logged, to tell a drag that missed from one not learned.
    EXPECT_TRUE (learned) << drag << " drags; the editor \"" << editorTitle << "\" at " << lastGeometry
                          << "\nwindows shown, the lowest first: " << kvtest::windowTool ({ "stack", "*", pid }).output << "\nlog: " << log();

    ASSERT_TRUE (save (app));
    const auto binding = savedBinding();
    EXPECT_TRUE (binding.endsWith ("/1") && ! binding.startsWith ("0/")) << binding << " (the mid band is parameter 1)";

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WidgetInspectorProcess, TypingRightAfterTheBlockIsPickedWithTheMouseSearchesTheParameters)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty()) << log();

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;
    const int inspectorRight = viewX + viewWidth;

    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    click (app, viewX + viewWidth - 100, 24 + 56 + 29 + 40 + panelHeight / 2);
    kvtest::pump (1000);

    // The Plugin box opened with the mouse, the equaliser (right after "(no plugin)")
    // clicked in its list, then the performer types at once, without a click in between.
    click (app, inspectorRight - 185, inspectorY + 60);
    kvtest::pump (800);
    kvtest::rootScreenshot ("inspector-process-plugin-box-open");
    click (app, inspectorRight - 185, inspectorY + 72 + 24 + 14);
    kvtest::pump (800);
    kvtest::typeText ("master");
    kvtest::pump (800);
    kvtest::rootScreenshot ("inspector-process-parameter-search-typed");

    // The search leaves the master level (parameter 3) as the list's first row: the
    // click there binds the knob to it.
    click (app, inspectorRight - 185, inspectorY + 104 + 11);
    kvtest::pump (500);

    ASSERT_TRUE (save (app));
    const auto binding = savedBinding();
    EXPECT_TRUE (binding.endsWith ("/3") && ! binding.startsWith ("0/"))
        << binding << " (the master level is parameter 3: the typed search did not reach the field)"
        << "\nwindows: " << kvtest::windowTool ({ "title", "*", juce::String (app.getPid()) }).output << "\nlog: " << log();

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WidgetInspectorProcess, TheCurveDesignerOpensFromTheScaleButtonSavesItsPointsAndCancelChangesNothing)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty()) << log();
    const auto pid = juce::String (app.getPid());

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;

    // The clicks (the knob selected, the "Value" page shown, each at once) reach the
    // program before the save's key.
    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    click (app, viewX + viewWidth - 100, 24 + 56 + 29 + 40 + panelHeight / 2);
    click (app, viewX + 196, inspectorY + 38);   // the "Value" page
    ASSERT_TRUE (save (app));
    const auto before = gig.loadFileAsString();

    const auto windowCount = [&] (const char* name) { return kvtest::windowTool ({ "count", name, pid }).output.trim().getIntValue(); };

    // The Value page's scale button shows the curve in a call-out; its "EXP" opens the designer.
    const auto openDesigner = [&]
    {
        click (app, viewX + 158 + 52, inspectorY + 56 + 29);
        // The call-out's window exists before it shows at its size: its geometry is read then.
        if (! kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", "Scale curve", pid }).output.trim().getIntValue() > 0; }))
            return false;
        const auto box = kvtest::windowGeometry ("Scale curve", app);
        const int left = (box.getWidth() - 480) / 2, top = (box.getHeight() - 300) / 2;
        kvtest::windowTool ({ "click", "Scale curve", juce::String (left + 284), juce::String (top + 288), pid });
        return kvtest::windowTool ({ "wait", "Curve Designer", juce::String (kvtest::failureLimitMs), pid }).exitCode == 0;
    };
    // (A pacing between the designer's clicks, as a hand's, not a wait on what they do:
    // the points saved below show that. A wait until the designer shows a new row after
    // "Add New Point" ran out on the first designer opened, and is not used here.)
    const auto clickDesigner = [&] (int x, int y)
    {
        kvtest::windowTool ({ "click", "Curve Designer", juce::String (x), juce::String (y), pid });
        kvtest::pump (300);
    };
    const auto closeWith = [&] (const char* name, const char* keys)
    {
        for (int attempt = 0; attempt < 5 && windowCount (name) > 0; ++attempt)
        {
            kvtest::windowTool ({ "key", name, keys, pid });
            kvtest::pumpUntil ([&] { return windowCount (name) == 0; }, 3000);
        }
        return windowCount (name) == 0;
    };

    // Cancelled with Escape after two points were added: the gig saves to the same bytes.
    ASSERT_TRUE (openDesigner()) << log();
    clickDesigner (70, 66);   // "Add New Point"
    clickDesigner (70, 66);
    kvtest::rootScreenshot ("curve-designer-process-three-rows");
    ASSERT_TRUE (closeWith ("Curve Designer", "Escape"));
    ASSERT_TRUE (closeWith ("Scale curve", "Escape"));
    ASSERT_TRUE (save (app));
    EXPECT_EQ (gig.loadFileAsString(), before) << "Escape leaves the curve and its point list as they were";

    // Saved with one point added: the widget's curve stores both points.
    ASSERT_TRUE (openDesigner()) << log();
    clickDesigner (70, 66);
    clickDesigner (620 - 78 + 35, 66);   // "Save"
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return windowCount ("Curve Designer") == 0; }));
    ASSERT_TRUE (closeWith ("Scale curve", "Escape"));
    ASSERT_TRUE (save (app));

    juce::StringArray points;
    if (auto xml = juce::parseXML (gig))
        for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
            for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                    for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                        if (auto* curve = widget->getChildByName ("KVSCALE"))
                            if (auto* list = curve->getChildByName ("UserCurvePointList"))
                                for (auto* e : list->getChildWithTagNameIterator ("UserCurveElement"))
                                    points.add (e->getStringAttribute ("knobX") + "/" + e->getStringAttribute ("knobY"));
    EXPECT_EQ (points.joinIntoString (" "), "0.5/0.75 0.5/0.75");

    EXPECT_EQ (kvtest::windowTool ({ "close", title, pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WidgetInspectorProcess, AShiftClickOnAKnobOpensWidgetActionsAndInvertCurveReachesTheSavedCurve)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty()) << log();

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const auto screenX = juce::String (window.getX() + viewX + viewWidth - 100);
    const auto screenY = juce::String (window.getY() + 56 + 29 + panelHeight / 2);

    // The saved knob's curve (null: none saved).
    const auto savedCurve = [&]
    {
        std::unique_ptr<juce::XmlElement> curve;
        if (auto xml = juce::parseXML (gig))
            for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                    for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                        for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                            if (auto* scale = widget->getChildByName ("KVSCALE"))
                                curve = std::make_unique<juce::XmlElement> (*scale);
        return curve;
    };
    const auto inverted = [&]
    {
        KVVisualScaleEditor saved (0.0, 100.0, 0.0, {});
        const auto curve = savedCurve();
        return curve != nullptr && saved.restoreFromXml (*curve, false).wasOk() && saved.getPoint (0) > 50.0;
    };

    // Outside edit mode: Shift and a click on the knob; the fourth entry is "Invert Curve",
    // chosen with the keys once the menu shows. The program carries the entry out on a
    // later turn of its message loop than the menu's Return (and than a Ctrl+S that came
    // with it, which would save the curve as it was): saved until the file shows it.
    ProcessLauncher::run ({ "xdotool", "mousemove", screenX, screenY, "keydown", "shift", "click", "1", "keyup", "shift" }, 10000);
    ASSERT_TRUE (chooseInMenu (app, { "Down", "Down", "Down", "Down", "Return" }, "widget-actions-process-menu")) << log();

    ASSERT_TRUE (saveWhen (app, inverted));
    const auto curve = savedCurve();
    ASSERT_NE (curve, nullptr);
    KVVisualScaleEditor saved (0.0, 100.0, 0.0, {});
    ASSERT_TRUE (saved.restoreFromXml (*curve, false).wasOk());
    EXPECT_NEAR (saved.getPoint (0), 100.0, 1.0e-9) << "the curve was inverted";
    EXPECT_NEAR (saved.getPoint (1000), 0.0, 1.0e-9);

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

TEST_F (WidgetInspectorProcess, LearnParameterDoesNotCatchThePositionThatAPlayingAudioFilePlayerReports)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    // One rackspace with an Audio File Player (handle "player", a 2 s loop in lane 1) and
    // the knob across its only panel, bound to nothing.
    {
        const auto loop = folder.get().getChildFile ("loop.wav");
        juce::WavAudioFormat wav;
        {
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (loop.createOutputStream().release(), 48000.0, 1, 16, {}, 0));
            ASSERT_NE (writer, nullptr);
            juce::AudioBuffer<float> sound (1, 96000);
            for (int i = 0; i < sound.getNumSamples(); ++i)
                sound.setSample (0, i, 0.5f * std::sin ((float) i * 0.0577f));
            writer->writeFromAudioSampleBuffer (sound, 0, sound.getNumSamples());
        }

        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        const auto id = (juce::uint32) rack->addPlugin (kvtest::internalDescription ("Audio File Player"));
        ASSERT_GT (id, 0u);
        ASSERT_TRUE (rack->blockNames().setNodeHandleName (id, "player"));
        rack->blockNames().setNodeOSCEnabled (id, "player", true);
        auto* player = dynamic_cast<AudioFilePlayerAudioProcessor*> (rack->getProcessorForNode (id));
        ASSERT_NE (player, nullptr);
        ASSERT_TRUE (player->loadLaneFile (0, loop.getFullPathName(), loop));
        addOnlyPanelWithOneKnob (rack);
        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    kvtest::KorvaneProcess app ({ gig.getFullPathName() }, env);
    ASSERT_TRUE (kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), title).isEmpty()) << log();
    client.next (1500);
    const auto pid = juce::String (app.getPid());

    // The player plays (its position moves and is reported every quarter second).
    const juce::StringArray play { "oscsend", "127.0.0.1", juce::String (port), "/player/SetParam", "if", "0", "1" };
    ASSERT_EQ (ProcessLauncher::run (play, 10000).exitCode, 0);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return parameter ("player", AudioFilePlayerAudioProcessor::playheadParameter) > 0.0f; }))
        << "the player does not play\n" << log();

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());
    const int viewX = 305, viewWidth = window.getWidth() - 306;
    const int panelHeight = viewWidth / 6;
    const int inspectorY = window.getHeight() - 24 - 1 - 250;
    const int inspectorRight = viewX + viewWidth;

    // The knob selected in edit mode and given the player in the block combo.
    // (The knob's click is carried out before the combo's; the combo's choice on a later
    // turn than its menu's key: the saved gig shows it.)
    ASSERT_TRUE (key (app, "ctrl+e", [&] { return log().contains ("Panel edit mode on"); })) << log();
    click (app, viewX + viewWidth - 100, 24 + 56 + 29 + 40 + panelHeight / 2);
    click (app, inspectorRight - 185, inspectorY + 60);
    ASSERT_TRUE (chooseInMenu (app, { "Down", "Return" })) << log();
    ASSERT_TRUE (saveWhen (app, [&] { return savedWithABlock(); }));
    const auto chosen = savedBinding();
    ASSERT_FALSE (chosen.startsWith ("0/")) << chosen << ": the player was not chosen";

    // "Learn Parameter" opens the player's editor; while it listens, nobody touches the
    // player, which plays on: the knob stays as it was.
    click (app, inspectorRight - 54, inspectorY + 250 - 13);
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowTool ({ "shown", "* : Audio File Player", pid }).output.trim().getIntValue() > 0; }))
        << "Learn Parameter did not open the player's editor";
    kvtest::pump (2000);   // a negative check: the positions the player reports in these 2 s must not be learned
    kvtest::rootScreenshot ("inspector-process-learn-parameter-with-a-playing-player");
    ASSERT_TRUE (save (app));
    EXPECT_EQ (savedBinding(), chosen) << "the player's position, moving by itself, was learned";
    EXPECT_GT (parameter ("player", AudioFilePlayerAudioProcessor::playheadParameter), 0.0f) << "the player still plays";

    EXPECT_EQ (kvtest::windowTool ({ "close", title, pid }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}
