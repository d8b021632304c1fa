// The application as its own process on a private JACK server with the dummy backend,
// showing a gig's panels with a widget of every kind bound to parameters of Debian's
// 3BandEQ and MVerb. The performer drags knobs up and clicks a button with the mouse
// (xdotool on the X server the test runs under); the plug-ins' parameters follow, read
// back over OSC ("/GetParam" to the block's handle, liblo's oscsend and oscdump), the
// widgets bound to the same parameters follow them, and the gig saved with Ctrl+S keeps
// the widgets, their bindings and their new values.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "base/MidiEventIdentity.h"

#include "KorvaneShowOnJack.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
constexpr int lowParameter = 0, midParameter = 1, highParameter = 2, verbParameter = 0, learnedController = 30;
constexpr const char* jackInput = "JACK MIDI In 1";

/** A saved widget: its kind, binding and value. */
struct SavedWidget
{
    int type = -1;
    juce::String nodeId, paramIndex, id;
    double value = -1.0;

    bool isBound() const   { return nodeId.isNotEmpty() && nodeId != "0"; }
};

struct WidgetPanelProcess : public kvtest::KorvaneShowOnJack
{
    WidgetPanelProcess() : KorvaneShowOnJack ("Panel Show") {}

    /** One rackspace with the equaliser (handle "eq") and the reverb (handle "verb"),
        both with OSC on, and three 1U panels. The right half of each holds a widget
        bound to a band of the equaliser: a knob (low band), a latching button (mid
        band) and a slider (high band, learned from a controller). The left halves hold
        a knob, a label and a group bound to the reverb's first parameter, and a meter
        showing the low band. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        auto addBlock = [&] (const char* file, const char* handle) -> juce::uint32
        {
            const int id = rack->addPlugin (kvtest::vstDescription (file));
            EXPECT_GT (id, 0) << file;
            EXPECT_TRUE (rack->blockNames().setNodeHandleName ((juce::uint32) id, handle));
            rack->blockNames().setNodeOSCEnabled ((juce::uint32) id, handle, true);
            return (juce::uint32) id;
        };
        const auto eq = addBlock ("/usr/lib/vst/3BandEQ-vst.so", "eq");
        const auto verb = addBlock ("/usr/lib/vst/MVerb-vst.so", "verb");
        ASSERT_FALSE (HasFailure());

        auto& view = *dynamic_cast<RackView*> (rack->getState().getPanelView());
        view.deleteAllPanels();
        for (int i = 0; i < 3; ++i)
            view.addPanel (10, 0);

        // x and width in parts of the panel's width.
        auto place = [&] (int panel, int type, double x, double width, juce::uint32 node, int parameter) -> VantorWidget*
        {
            auto* w = view.getPanel (panel)->addWidget (VantorWidget::createWidget (rack, type, 0, false));
            w->placement().setRelativeX (x);
            w->placement().setRelativeY (0.5);
            w->placement().setRelativeWidth (width);
            w->placement().setRelativeHeight (0.95);
            w->setMappedNode (node);
            w->setMappedParameter (parameter);
            w->setValue (0.0f);
            return w;
        };
        place (0, VantorWidget::knob, 0.75, 0.5, eq, lowParameter);
        place (0, VantorWidget::knob, 0.25, 0.5, verb, verbParameter);
        place (1, VantorWidget::button, 0.75, 0.5, eq, midParameter);
        place (1, VantorWidget::label, 0.125, 0.25, verb, verbParameter);
        place (1, VantorWidget::group, 0.375, 0.25, verb, verbParameter);

        // A slider learned from controller 30 on channel 1 of the JACK MIDI input.
        auto* slider = place (2, VantorWidget::slider, 0.75, 0.5, eq, highParameter);
        const auto controller = juce::MidiMessage::controllerEvent (1, learnedController, 0);
        slider->assignMidiMessage (controller, getMidiEventIdentity (jackInput, controller), jackInput, 0,
                                   &rack->getState().getMidiAssignments(), &rack->getState().getConsumedMidiEvents(), false);
        place (2, VantorWidget::meter, 0.25, 0.5, eq, lowParameter);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    /** Writes the show and starts the program on it. */
    std::unique_ptr<kvtest::KorvaneProcess> startShow()
    {
        writeShow();
        return HasFailure() ? nullptr : start ({ "-nosave" });
    }

    static void xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    }

    /** Drags with the left button from the point 120 pixels up, in ten steps. */
    static void dragUp (int x, int y)
    {
        xdotool ({ "mousemove", juce::String (x), juce::String (y), "mousedown", "1" });
        for (int step = 1; step <= 10; ++step)
            xdotool ({ "mousemove", juce::String (x), juce::String (y - step * 12) });
        xdotool ({ "mouseup", "1" });
    }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** The saved gig's panels, each with its widgets in their order. */
    std::vector<std::vector<SavedWidget>> savedPanels()
    {
        std::vector<std::vector<SavedWidget>> panels;
        const auto saved = juce::parseXML (gig);
        if (saved == nullptr)
            return panels;
        for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
            for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                {
                    auto& widgets = panels.emplace_back();
                    for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                        widgets.push_back ({ widget->getIntAttribute ("type", -1), widget->getStringAttribute ("nodeId"),
                                             widget->getStringAttribute ("paramIndex"), widget->getStringAttribute ("id"),
                                             widget->getDoubleAttribute ("widgetValue", -1.0) });
                }
        return panels;
    }
};
} // namespace

TEST_F (WidgetPanelProcess, KnobsDraggedAndAButtonClickedMoveTheirParametersAndEveryKindFollows)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);

    EXPECT_NEAR (parameter ("eq", lowParameter), 0.0f, 0.01f) << "the knob's value reached its parameter on loading";
    EXPECT_NEAR (parameter ("eq", midParameter), 0.0f, 0.01f);
    EXPECT_NEAR (parameter ("verb", verbParameter), 0.0f, 0.01f);

    const auto window = kvtest::windowGeometry (title, *app);
    ASSERT_FALSE (window.isEmpty());

    // The panel view fills the right pane (right of the split at 300 and its 4-pixel
    // bar) under the top bar (56), the name strip (28) and the tabs' outline (1); its
    // first 1U panel is a sixth of the view's width high, the second follows. A point
    // 100 pixels in from the right edge is on the right halves' widgets, one a quarter
    // of the view in from its left edge on the left halves' ones.
    const int viewWidth = window.getWidth() - 304 - 2;
    const int panelHeight = viewWidth / 6;
    const int x = window.getRight() - 100;
    const int leftX = window.getX() + 304 + viewWidth / 4;
    const int knobY = window.getY() + 56 + 29 + panelHeight / 2;
    const int buttonY = knobY + panelHeight;
    kvtest::rootScreenshot ("panel-process-before");

    dragUp (x, knobY);
    float low = 0.0f;
    kvtest::pumpUntil ([&] { return (low = parameter ("eq", lowParameter)) > 0.2f; }, 10000);
    EXPECT_GT (low, 0.2f) << "dragging the knob up raises the low band";

    dragUp (leftX, knobY);
    float verb = 0.0f;
    kvtest::pumpUntil ([&] { return (verb = parameter ("verb", verbParameter)) > 0.2f; }, 10000);
    EXPECT_GT (verb, 0.2f) << "dragging the reverb's knob up raises its first parameter";

    xdotool ({ "mousemove", juce::String (x), juce::String (buttonY), "click", "1" });
    float mid = 0.0f;
    kvtest::pumpUntil ([&] { return (mid = parameter ("eq", midParameter)) > 0.9f; }, 10000);
    EXPECT_NEAR (mid, 1.0f, 0.01f) << "clicking the latching button switches the mid band fully on";

    // The meter, the label and the group take their blocks' values when they next poll
    // them: saved until the saved followers show the values of the knobs they follow
    // (the picture shows them too).
    ASSERT_TRUE (saveWhen (*app, [&]
    {
        const auto p = savedPanels();
        return p.size() == 3 && p[0].size() == 2 && p[1].size() == 3 && p[2].size() == 2
            && std::abs (p[2][1].value - p[0][0].value) < 0.02
            && std::abs (p[1][1].value - p[0][1].value) < 0.02 && std::abs (p[1][2].value - p[0][1].value) < 0.02;
    }));
    kvtest::rootScreenshot ("panel-process-after");

    // The drags' last steps may arrive after the first value over 0.2 was read.
    low = parameter ("eq", lowParameter);
    verb = parameter ("verb", verbParameter);

    const auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 3u);
    ASSERT_EQ (panels[0].size(), 2u);
    ASSERT_EQ (panels[1].size(), 3u);
    ASSERT_EQ (panels[2].size(), 2u);

    // Kind, parameter and value of every widget, in panel order.
    const auto& eqKnob = panels[0][0];
    const auto& verbKnob = panels[0][1];
    struct Expected { const SavedWidget& widget; int type; int parameter; double value; };
    const Expected expected[] {
        { eqKnob, VantorWidget::knob, lowParameter, low },
        { verbKnob, VantorWidget::knob, verbParameter, verb },
        { panels[1][0], VantorWidget::button, midParameter, 1.0 },
        { panels[1][1], VantorWidget::label, verbParameter, verbKnob.value },
        { panels[1][2], VantorWidget::group, verbParameter, verbKnob.value },
        { panels[2][0], VantorWidget::slider, highParameter, 0.0 },
        { panels[2][1], VantorWidget::meter, lowParameter, eqKnob.value },
    };
    for (auto& e : expected)
    {
        SCOPED_TRACE ("widget " + e.widget.id.toStdString() + " of type " + std::to_string (e.type));
        EXPECT_EQ (e.widget.type, e.type);
        EXPECT_TRUE (e.widget.isBound());
        EXPECT_EQ (e.widget.paramIndex, juce::String (e.parameter));
        EXPECT_NEAR (e.widget.value, e.value, 0.02);
    }
    EXPECT_NE (eqKnob.nodeId, verbKnob.nodeId);
    EXPECT_EQ (panels[1][1].nodeId, verbKnob.nodeId);
    EXPECT_EQ (panels[2][1].nodeId, eqKnob.nodeId);

    quit (*app);
}

// In edit mode (Ctrl+E) the performer selects the first panel's widgets (Ctrl+A), copies
// them (Ctrl+C: the text on the X clipboard, as another program reads it), pastes them
// (Ctrl+V) and duplicates the pasted ones (Ctrl+D, which leaves the clipboard as it was).
// The saved gig has the copies in the first panel, unbound and with ids of their own.
TEST_F (WidgetPanelProcess, WidgetsCopiedPastedAndDuplicatedWithTheKeysInEditMode)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);

    // Keys reach the window once a save went through (a key typed before the window
    // has the focus goes nowhere); then edit mode, and Select all and Copy until the
    // copy is on the clipboard.
    ASSERT_TRUE (save (*app));
    ASSERT_EQ (key ("ctrl+e", *app), 0);
    // (Until both knobs are on it: on a loaded machine a copy can come before the
    // select-all has reached the second.)
    juce::String copied;
    kvtest::waitUntil ([&]
    {
        key ("ctrl+a", *app);
        key ("ctrl+c", *app);
        copied = kvtest::readClipboard();
        const auto copy = juce::parseXML (copied);
        return copied.contains ("ROZIDAVEDAR") && copy != nullptr && copy->getNumChildElements() == 2;
    });
    ASSERT_TRUE (copied.contains ("ROZIDAVEDAR")) << "clipboard: " << copied;
    const auto root = juce::parseXML (copied);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 2) << "the first panel's knobs";
    EXPECT_FALSE (copied.contains ("nodeId=")) << copied;

    ASSERT_EQ (key ("ctrl+v", *app), 0);
    ASSERT_EQ (key ("ctrl+d", *app), 0);
    kvtest::waitUntil ([&] { return kvtest::readClipboard() == copied; });
    juce::Thread::sleep (500);
    EXPECT_EQ (kvtest::readClipboard(), copied) << "Duplicate puts the clipboard's text back";
    kvtest::rootScreenshot ("panel-process-pasted-in-edit-mode");

    ASSERT_TRUE (save (*app));
    const auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 3u);
    ASSERT_EQ (panels[0].size(), 6u) << "two knobs, two pasted, two duplicated";
    EXPECT_EQ (panels[1].size(), 3u) << "the second panel is untouched";
    juce::StringArray ids;
    for (size_t i = 0; i < panels[0].size(); ++i)
    {
        const auto& w = panels[0][i];
        EXPECT_EQ (w.type, VantorWidget::knob);
        EXPECT_EQ (w.isBound(), i < 2) << "the originals stay bound, the copies are unbound: widget " << w.id;
        ids.addIfNotAlreadyThere (w.id);
    }
    EXPECT_EQ (ids.size(), 6) << "every widget has its own id";

    quit (*app);
}

// A controller from another program (tools/kvjackmidi into the program's JACK MIDI
// input) moves the slider learned from it, and the slider its parameter.
TEST_F (WidgetPanelProcess, ALearnedControllerMovesItsWidgetAndParameter)
{
    auto app = startShow();
    ASSERT_NE (app, nullptr);
    EXPECT_NEAR (parameter ("eq", highParameter), 0.0f, 0.01f);

    auto sendController = [] (int value)
    {
        const auto message = juce::String::toHexString (0xb0) + juce::String::toHexString (learnedController).paddedLeft ('0', 2)
                           + juce::String::toHexString (value).paddedLeft ('0', 2);
        const auto result = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", message }, 30000);
        EXPECT_EQ (result.exitCode, 0) << result.output;
    };

    // A JACK cycle that runs late on a loaded machine can drop a message of a client that
    // joined late (the sender here): one that went missing that way is sent again, at
    // most twice more.
    float high = 0.0f;
    auto moveTo = [&] (int value, std::function<bool (float)> reached)
    {
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            sendController (value);

            if (kvtest::pumpUntil ([&] { return reached (high = parameter ("eq", highParameter)); }, 10000))
                return;
        }
    };

    moveTo (127, [] (float v) { return v > 0.99f; });
    EXPECT_NEAR (high, 1.0f, 0.01f) << "controller 30 at 127 puts the high band fully up";

    moveTo (0, [] (float v) { return v < 0.01f; });
    EXPECT_NEAR (high, 0.0f, 0.01f);

    ASSERT_TRUE (save (*app));
    EXPECT_EQ (savedPanels().size(), 3u);
    EXPECT_TRUE (gig.loadFileAsString().contains ("midiDevice=\"" + juce::String (jackInput) + "\"")) << "the learned input is kept";

    quit (*app);
}
