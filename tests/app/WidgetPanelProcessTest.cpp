// The application as its own process on a private JACK server with the dummy backend,
// showing a gig's panels: a knob and a button bound to parameters of Debian's 3BandEQ.
// The performer drags the knob up and clicks the button with the mouse (xdotool on the
// X server the test runs under); the equaliser's parameters follow, read back over OSC
// ("/GetParam" to the block's handle, liblo's oscsend and oscdump), and the gig saved
// with Ctrl+S keeps the widgets and their new values.

#include "../engine/GigFileBuilder.h"
#include "../osc/OSCTestPeer.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "base/MidiEventIdentity.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "MessagePump.h"
#include "OscDump.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
constexpr int lowParameter = 0, midParameter = 1, highParameter = 2, learnedController = 30;
constexpr const char* jackInput = "JACK MIDI In 1";
const juce::String title ("Panel Show");

struct WidgetPanelProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    kvtest::OscDump client;
    int port = kvtest::OSCTestPeer().getPort();
    juce::File gig = folder.get().getChildFile (title + ".gig");

    WidgetPanelProcess()
    {
        env.set ("KV_DIALOG_ANSWER", "0");
        home.getOptionsFolder().createDirectory();
        home.getOptionsFolder().getChildFile ("Korvane.settings")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                              "<VALUE name=\"OSCEnabled\" val=\"1\"/>"
                              "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (port) + "\"/>"
                              "<VALUE name=\"OSCRemoteClientIPAddress\" val=\"127.0.0.1\"/>"
                              "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"" + juce::String (client.getPort()) + "\"/>"
                              "</PROPERTIES>\n");
    }

    /** One rackspace with the equaliser (handle "eq", OSC on) and three 1U panels: a
        knob across the first bound to the low band, a latching button across the
        second bound to the mid band, a slider across the third bound to the high band
        and learned from a controller. */
    void writeShow()
    {
        kvtest::GigFileBuilder builder;
        auto* rack = builder.addRackspace ("Panels");
        const int id = rack->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        ASSERT_GT (id, 0);
        const auto eq = (juce::uint32) id;
        ASSERT_TRUE (rack->setNodeHandleName (eq, "eq"));
        rack->setNodeOSCEnabled (eq, "eq", true);

        auto& view = *dynamic_cast<RackView*> (rack->rackView.get());
        view.deleteAllPanels();

        auto place = [&] (int type, int style, int parameter) -> VantorWidget*
        {
            auto* panel = view.addPanel (10, 0);
            auto* w = panel->addWidget (VantorWidget::createWidget (rack, type, style, false));
            w->relativeX = 0.5;
            w->relativeY = 0.5;
            w->relativeWidth = 1.0;
            w->relativeHeight = 0.95;
            w->setMappedNode (eq);
            w->setMappedParameter (parameter);
            w->setValue (0.0f);
            return w;
        };
        place (VantorWidget::knob, 0, lowParameter);
        place (VantorWidget::button, 0, midParameter);

        // A slider learned from controller 30 on channel 1 of the JACK MIDI input.
        auto* slider = place (VantorWidget::slider, 0, highParameter);
        const auto controller = juce::MidiMessage::controllerEvent (1, learnedController, 0);
        slider->assignMidiMessage (controller, getMidiEventIdentity (jackInput, controller), jackInput, 0,
                                   &rack->midiAssignments, &rack->consumedMidiEvents, false);

        builder.placeBlocksAsTheWiringViewDoes();
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    void send (const juce::StringArray& addressTypesAndValues)
    {
        juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port) };
        args.addArray (addressTypesAndValues);
        const auto result = ProcessLauncher::run (args, 10000);
        EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;
    }

    /** The equaliser's parameter as the application reports it over OSC (-1: no answer). */
    float parameter (int index)
    {
        client.next (100, 100);   // what came before the question
        send ({ "/eq/GetParam", "i", juce::String (index) });

        for (auto& line : client.nextMessages (3000))
            if (line.startsWith ("/eq/GetParam"))
                return juce::StringArray::fromTokens (line, " ", "\"").strings.getLast().getFloatValue();

        return -1.0f;
    }

    static void xdotool (const juce::StringArray& args)
    {
        juce::StringArray command { "xdotool" };
        command.addArray (args);
        ProcessLauncher::run (command, 10000);
    }

    /** Ctrl+S until the gig file changes. */
    bool save (const kvtest::KorvaneProcess& app)   { return kvtest::saveGigWithKeys (gig, title, app); }

    int key (const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }

    /** The saved gig's panels, each as its widgets' "type:nodeId:id". */
    std::vector<juce::StringArray> savedPanels()
    {
        std::vector<juce::StringArray> panels;
        const auto saved = juce::parseXML (gig);
        if (saved == nullptr)
            return panels;
        for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
            for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
                for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                {
                    juce::StringArray widgets;
                    for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                        widgets.add (widget->getStringAttribute ("type") + ":" + widget->getStringAttribute ("nodeId") + ":"
                                     + widget->getStringAttribute ("id"));
                    panels.push_back (widgets);
                }
        return panels;
    }
};
} // namespace

TEST_F (WidgetPanelProcess, AKnobDraggedAndAButtonClickedMoveTheirParameters)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto log = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, log, title, 60000);
    ASSERT_TRUE (started.isEmpty()) << started << "\nlog:\n" << kvtest::logOfProcess (log, app);
    client.next (1500);

    EXPECT_NEAR (parameter (lowParameter), 0.0f, 0.01f) << "the knob's value reached its parameter on loading";
    EXPECT_NEAR (parameter (midParameter), 0.0f, 0.01f);

    const auto window = kvtest::windowGeometry (title, app);
    ASSERT_FALSE (window.isEmpty());

    // The panel view fills the right pane (right of the split at 300 and its 4-pixel
    // bar) under the top bar (56), the name strip (28) and the tabs' outline (1); its
    // first 1U panel is a sixth of the view's width high, the second follows. The
    // widgets span the panels' usable width, so a point 100 pixels in from the right
    // edge is on them.
    const int viewWidth = window.getWidth() - 304 - 2;
    const int panelHeight = viewWidth / 6;
    const int x = window.getRight() - 100;
    const int knobY = window.getY() + 56 + 29 + panelHeight / 2;
    const int buttonY = knobY + panelHeight;
    kvtest::rootScreenshot ("panel-process-before");

    xdotool ({ "mousemove", juce::String (x), juce::String (knobY), "mousedown", "1" });
    for (int step = 1; step <= 10; ++step)
        xdotool ({ "mousemove", juce::String (x), juce::String (knobY - step * 12) });
    xdotool ({ "mouseup", "1" });

    float low = 0.0f;
    kvtest::pumpUntil ([&] { return (low = parameter (lowParameter)) > 0.2f; }, 10000);
    EXPECT_GT (low, 0.2f) << "dragging the knob up raises the low band";

    xdotool ({ "mousemove", juce::String (x), juce::String (buttonY), "click", "1" });
    float mid = 0.0f;
    kvtest::pumpUntil ([&] { return (mid = parameter (midParameter)) > 0.9f; }, 10000);
    EXPECT_NEAR (mid, 1.0f, 0.01f) << "clicking the latching button switches the mid band fully on";
    kvtest::rootScreenshot ("panel-process-after");

    ASSERT_TRUE (save (app));
    const auto saved = juce::parseXML (gig);
    ASSERT_NE (saved, nullptr);
    juce::StringArray values;
    for (auto* rack : saved->getChildWithTagNameIterator ("RACKSPACE"))
        for (auto* view : rack->getChildWithTagNameIterator ("RACKVIEW"))
            for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
                for (auto* widget : unit->getChildWithTagNameIterator ("WIDGET"))
                    values.add (widget->getStringAttribute ("type") + ":" + widget->getStringAttribute ("widgetValue"));
    ASSERT_EQ (values.size(), 3) << values.joinIntoString (" ");
    EXPECT_TRUE (values[0].startsWith ("0:") && values[0].fromFirstOccurrenceOf (":", false, false).getDoubleValue() > 0.2)
        << values[0];
    EXPECT_EQ (values[1], "3:1.0");

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

// In edit mode (Ctrl+E) the performer selects the first panel's widgets (Ctrl+A), copies
// them (Ctrl+C: the text on the X clipboard, as another program reads it), pastes them
// (Ctrl+V) and duplicates the pasted one (Ctrl+D, which leaves the clipboard as it was).
// The saved gig has the copies in the first panel, unbound and with ids of their own.
TEST_F (WidgetPanelProcess, WidgetsCopiedPastedAndDuplicatedWithTheKeysInEditMode)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto log = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, log, title, 60000);
    ASSERT_TRUE (started.isEmpty()) << started << "\nlog:\n" << kvtest::logOfProcess (log, app);

    // Keys reach the window once a save went through (a key typed before the window
    // has the focus goes nowhere); then edit mode, and Select all and Copy until the
    // copy is on the clipboard.
    ASSERT_TRUE (save (app));
    ASSERT_EQ (key ("ctrl+e", app), 0);
    juce::String copied;
    kvtest::waitUntil ([&]
    {
        key ("ctrl+a", app);
        key ("ctrl+c", app);
        copied = kvtest::readClipboard();
        return copied.contains ("ROZIDAVEDAR");
    }, 20000);
    ASSERT_TRUE (copied.contains ("ROZIDAVEDAR")) << "clipboard: " << copied;
    const auto root = juce::parseXML (copied);
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getNumChildElements(), 1) << "the first panel's knob";
    EXPECT_FALSE (copied.contains ("nodeId=")) << copied;

    ASSERT_EQ (key ("ctrl+v", app), 0);
    ASSERT_EQ (key ("ctrl+d", app), 0);
    kvtest::waitUntil ([&] { return kvtest::readClipboard() == copied; }, 5000);
    juce::Thread::sleep (500);
    EXPECT_EQ (kvtest::readClipboard(), copied) << "Duplicate puts the clipboard's text back";
    kvtest::rootScreenshot ("panel-process-pasted-in-edit-mode");

    ASSERT_TRUE (save (app));
    const auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 3u);
    ASSERT_EQ (panels[0].size(), 3) << panels[0].joinIntoString (" ");
    EXPECT_EQ (panels[1].size(), 1) << "the second panel is untouched";
    EXPECT_TRUE (panels[0][0].startsWith ("0:") && ! panels[0][0].startsWith ("0:0:")) << "the original stays bound: " << panels[0][0];
    juce::StringArray ids;
    for (int i = 1; i < 3; ++i)
    {
        EXPECT_TRUE (panels[0][i].startsWith ("0:0:")) << "a copy is a knob and unbound: " << panels[0][i];
        ids.addIfNotAlreadyThere (panels[0][i].fromLastOccurrenceOf (":", false, false));
    }
    ids.addIfNotAlreadyThere (panels[0][0].fromLastOccurrenceOf (":", false, false));
    EXPECT_EQ (ids.size(), 3) << "every widget has its own id";

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}

// A controller from another program (tools/kvjackmidi into the program's JACK MIDI
// input) moves the slider learned from it, and the slider its parameter.
TEST_F (WidgetPanelProcess, ALearnedControllerMovesItsWidgetAndParameter)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    writeShow();
    ASSERT_FALSE (HasFailure());

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto log = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, log, title, 60000);
    ASSERT_TRUE (started.isEmpty()) << started << "\nlog:\n" << kvtest::logOfProcess (log, app);
    client.next (1500);
    EXPECT_NEAR (parameter (highParameter), 0.0f, 0.01f);

    auto sendController = [] (int value)
    {
        const auto message = juce::String::toHexString (0xb0) + juce::String::toHexString (learnedController).paddedLeft ('0', 2)
                           + juce::String::toHexString (value).paddedLeft ('0', 2);
        const auto result = kvtest::runTool ("kvjackmidi", { "--to", "KorvaneMIDI:in_1", "--timeout", "20000", message }, 30000);
        EXPECT_EQ (result.exitCode, 0) << result.output;
    };

    float high = 0.0f;
    sendController (127);
    kvtest::pumpUntil ([&] { return (high = parameter (highParameter)) > 0.99f; }, 10000);
    EXPECT_NEAR (high, 1.0f, 0.01f) << "controller 30 at 127 puts the high band fully up";

    sendController (0);
    kvtest::pumpUntil ([&] { return (high = parameter (highParameter)) < 0.01f; }, 10000);
    EXPECT_NEAR (high, 0.0f, 0.01f);

    ASSERT_TRUE (save (app));
    const auto panels = savedPanels();
    ASSERT_EQ (panels.size(), 3u);
    EXPECT_TRUE (gig.loadFileAsString().contains ("midiDevice=\"" + juce::String (jackInput) + "\"")) << "the learned input is kept";

    EXPECT_EQ (kvtest::windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
}
