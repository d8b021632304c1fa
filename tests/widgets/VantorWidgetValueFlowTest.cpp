// A widget's value on a real rackspace with a real plug-in (the three-band equaliser):
// binding and pseudo-parameters, writes through the scale curve, the plug-in's echo
// held off for 150 ms, catch, the relative controller modes, link groups that settle,
// reflected MIDI, and a widget driven from MIDI and OSC threads at once.
#include "EqualiserRack.h"
#include "RecordingWidgetHost.h"
#include "../ui/UiTestSupport.h"
#include "engine/RackSpaceState.h"
#include "engine/GlobalRackspace.h"
#include "midicontrol/PluginParamListenerManager.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct WidgetValueFlow : ::testing::Test
    {
        kvtest::EngineTestEnvironment env;
        kvtest::RecordingWidgetHost host;
        GlobalRackspace global { env.context() };
        kvtest::EqualiserRack r { env };

        void SetUp() override
        {
            ASSERT_GT (r.eqId, 0u);
            ASSERT_GE (r.eq().getParameters().size(), 4);
        }
    };
}

TEST_F (WidgetValueFlow, BindingAPseudoParameterOrNoneRegistersNoListener)
{
    auto& w = r.addWidget();
    w.setMappedNode (r.eqId);
    w.setMappedParameter (VantorWidget::bypassParameter);
    EXPECT_EQ (w.getMappedParameter(), VantorWidget::bypassParameter);
    EXPECT_TRUE (w.getMappedParameterName().startsWith ("Bypass Plugin ")) << w.getMappedParameterName();

    auto* manager = dynamic_cast<PluginParamListenerManager*> (r.rack.getParameterListeners());
    ASSERT_NE (manager, nullptr);
    EXPECT_EQ (manager->getListener ((int) r.eqId), nullptr) << "a pseudo-parameter has no parameter listener";

    w.setMappedParameter (1);
    EXPECT_NE (manager->getListener ((int) r.eqId), nullptr);
    EXPECT_EQ (w.getCaption(), r.parameter (1).getName (64)) << "the caption follows the parameter";

    w.setMappedParameter (VantorWidget::noParameter);
    EXPECT_EQ (w.getMappedParameter(), -1);
    EXPECT_EQ (manager->getListener ((int) r.eqId), nullptr) << "the last binding takes the listener away";
}

TEST_F (WidgetValueFlow, TheBypassWidgetSwitchesAtTheMiddleOfTheCurveAndTheInputBlockIsNeverBypassed)
{
    auto& w = r.addWidget();
    w.setMappedNode (r.eqId);
    w.setMappedParameter (VantorWidget::bypassParameter);

    const std::vector<std::pair<float, bool>> cases { { 0.5f, false }, { 0.51f, true }, { 0.0f, false }, { 1.0f, true } };
    for (auto [value, bypassed] : cases)
    {
        w.setValue (value);
        EXPECT_EQ (r.rack.isPluginBypassed (r.eqId), bypassed) << value;
        EXPECT_EQ (w.binding().getParameterValue(), bypassed ? 1.0f : 0.0f) << value;
    }

    auto& input = r.addWidget();
    input.setMappedNode (r.rack.getState().getAudioInputNodeId());
    input.setMappedParameter (VantorWidget::bypassParameter);
    EXPECT_EQ (input.binding().getParameterValue(), 0.0f);
}

TEST_F (WidgetValueFlow, AValueIsWrittenThroughTheCurveAndThePlugInsEchoIsHeldOff)
{
    auto& w = r.addWidget (0);
    w.valueState().getScaleEditor().setOutputRange (0.0, 50.0);
    w.valueState().getScaleEditor().adjustToOutputRange();

    w.setValue (0.8f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.8f) << "the widget keeps its own value";
    EXPECT_NEAR (r.parameter (0).getValue(), 0.4f, 1.0e-4f) << "the parameter gets the curve's output";

    // The plug-in reports another value at once: an echo inside the throttle window.
    r.parameter (0).setValueNotifyingHost (0.1f);
    r.settle();
    EXPECT_FLOAT_EQ (w.currentValue(), 0.8f);

    // Once the window is over, a report moves the widget through the inverse curve,
    // and the next one passes as well.
    w.valueState().getModel().setLastSelfSetTime (juce::Time::getMillisecondCounter() - 200);
    r.parameter (0).setValueNotifyingHost (0.25f);
    r.settle();
    EXPECT_NEAR (w.currentValue(), 0.5f, 0.002f);
    EXPECT_EQ (w.valueState().getModel().getLastSelfSetTime(), 0u);
    r.parameter (0).setValueNotifyingHost (0.05f);
    r.settle();
    EXPECT_NEAR (w.currentValue(), 0.1f, 0.002f);
}

TEST_F (WidgetValueFlow, AControllerOnAMidiThreadWritesThroughTheFinishedCurveNeverTheOneBeingDrawn)
{
    auto& w = r.addWidget (0);
    auto& curve = w.valueState().getScaleEditor();
    curve.setOutputRange (0.0, 50.0);
    curve.adjustToOutputRange();

    // A controller value from a thread of its own, as a MIDI input delivers it.
    auto controllerOnMidiThread = [&w] (float x) { std::thread ([&w, x] { w.handleMidiControlValue (x); }).join(); };

    // The performer starts drawing the curve flat at 0 and has not let go yet: the
    // editor holds the drawing, the controller still goes through the finished curve.
    const auto xFor = [] (int index) { return 24.0f + ((float) index + 0.5f) * 432.0f / 1000.0f; };
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    curve.mouseDown (uitest::mouseAt (curve, { xFor (0), 276.0f }, left));
    curve.mouseDrag (uitest::mouseAt (curve, { xFor (1000), 276.0f }, left));
    ASSERT_EQ (curve.getPoint (800), 0.0) << "the editor shows the drawing";

    controllerOnMidiThread (0.8f);
    EXPECT_NEAR (r.parameter (0).getValue(), 0.4f, 1.0e-4f) << "the half-drawn curve must not reach the parameter";

    // Letting go finishes the curve: the next controller value goes through it.
    curve.mouseUp (uitest::mouseAt (curve, { xFor (1000), 276.0f }));
    controllerOnMidiThread (0.6f);
    EXPECT_NEAR (r.parameter (0).getValue(), 0.0f, 1.0e-4f);
    r.settle();
}

TEST_F (WidgetValueFlow, TheCurveChangesOnTheMessageThreadWhileAMidiThreadWritesThroughIt)
{
    auto& w = r.addWidget (0);
    w.valueState().getScaleEditor().setOutputRange (0.0, 50.0);
    w.valueState().getScaleEditor().adjustToOutputRange();

    // Each written parameter value is the output of the curve before or after one of
    // the message thread's reversals, never anything else.
    std::atomic<bool> done { false };
    std::atomic<int> strays { 0 };
    std::thread midi ([&]
    {
        for (int i = 0; i < 2000; ++i)
        {
            const auto c = i % 128;
            w.handleMidiControlValue ((float) c / 127.0f);

            const auto index = std::round ((double) ((float) c / 127.0f) * 1000.0);
            const auto straight = index * 0.05 / 100.0, reversed = (1000.0 - index) * 0.05 / 100.0;
            const auto p = (double) r.parameter (0).getValue();

            if (std::abs (p - straight) > 1.0e-4 && std::abs (p - reversed) > 1.0e-4)
                ++strays;
        }
        done = true;
    });

    int reversals = 0;
    while (! done.load() || reversals < 10)
    {
        w.valueState().getScaleEditor().reverseCurve();
        ++reversals;
        r.settle();
    }
    midi.join();
    r.settle();

    EXPECT_EQ (strays.load(), 0);
    EXPECT_GE (reversals, 10);
}

TEST_F (WidgetValueFlow, CatchIgnoresTheControllerUntilItReachesTheWidget)
{
    auto& w = r.addWidget();
    w.valueState().getModel().setMoveBehaviour (1);

    // A first value close enough catches at once.
    w.setValue (0.5f);
    w.handleMidiControlValue (0.55f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.55f);

    // A first value far away is ignored, and so is everything on its side.
    w.setValue (0.5f);
    for (float x : { 0.2f, 0.3f, 0.49f })
    {
        w.handleMidiControlValue (x);
        EXPECT_FLOAT_EQ (w.currentValue(), 0.5f) << x;
    }
    w.handleMidiControlValue (0.6f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.6f) << "crossing the value catches";
    w.handleMidiControlValue (0.3f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.3f) << "a caught widget follows";

    // Jump follows at once; any other behaviour ignores the controller.
    w.valueState().getModel().setMoveBehaviour (0);
    w.handleMidiControlValue (0.9f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.9f);
    w.valueState().getModel().setMoveBehaviour (2);
    w.handleMidiControlValue (0.1f);
    EXPECT_FLOAT_EQ (w.currentValue(), 0.9f);
}

TEST_F (WidgetValueFlow, RelativeModesStepFromTheCurrentValue)
{
    struct Case { int mode; int controller; double expected; };
    const double step = 1.0 / 127.0;
    const Case cases[] = {
        { 0, 127, 1.0 },
        { 1, 65, 0.5 + step }, { 1, 63, 0.5 - step },
        { 2, 1, 0.5 - step },  { 2, 65, 0.5 + step },
        { 3, 1, 0.5 + step },  { 3, 65, 0.5 - step },
        { 4, 127, 0.5 - step }, { 4, 1, 0.5 + step },
        { 4, 64, 1.0 },        { 2, 64, 0.0 },          // clamped to 0..1
    };

    auto& w = r.addWidget();
    for (const auto& c : cases)
    {
        w.setValue (0.5f);
        w.valueState().getModel().setRelativeMode (c.mode);
        w.handleMidiControlValue ((float) c.controller / 127.0f);
        EXPECT_NEAR (w.currentValue(), c.expected, 1.0e-6) << "mode " << c.mode << " controller " << c.controller;
    }

    // A bound widget writes its parameter; an inverted one takes 1 - x.
    auto& bound = r.addWidget (2);
    bound.valueState().getModel().setMidiInverted (true);
    bound.handleMidiControlValue (0.25f);
    EXPECT_FLOAT_EQ (bound.currentValue(), 0.75f);
    EXPECT_NEAR (r.parameter (2).getValue(), 0.75f, 1.0e-4f);
}

TEST_F (WidgetValueFlow, ALinkGroupOnFourParametersSettlesWithEverySuppressCountBackAtZero)
{
    std::vector<VantorWidget*> members;
    for (int i = 0; i < 4; ++i)
    {
        members.push_back (&r.addWidget (i));
        ASSERT_EQ (members.back()->valueState().setLinkGroup ("A"), 0);
    }

    auto& outsider = r.addWidget (0);
    EXPECT_EQ (outsider.valueState().setLinkGroup ("A"), -1) << "a member is bound to the same parameter";
    EXPECT_EQ (members[0]->valueState().setLinkGroup ("A"), -2) << "the group it is in";
    EXPECT_EQ (members[0]->valueState().setLinkGroup (""), -2);

    auto check = [&] (float expected, const char* what)
    {
        r.settle();
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ (members[(size_t) i]->currentValue(), expected) << what << " widget " << i;
            EXPECT_NEAR (r.parameter (i).getValue(), expected, 1.0e-4f) << what << " parameter " << i;
            EXPECT_EQ (members[(size_t) i]->valueState().getLinkSuppressCount(), 0) << what << " widget " << i;
        }
    };

    members[2]->setValue (0.7f);
    check (0.7f, "set");

    members[1]->handleMidiControlValue (0.2f);
    check (0.2f, "controller");

    // A value from another thread (as OSC sends it) is set on the message thread.
    std::thread ([&] { members[3]->setValue (0.9f); }).join();
    check (0.9f, "other thread");

    // Leaving the group stops the propagation.
    members[0]->valueState().leaveLinkGroup();
    members[1]->setValue (0.3f);
    r.settle();
    EXPECT_FLOAT_EQ (members[0]->currentValue(), 0.9f);
    EXPECT_FLOAT_EQ (members[3]->currentValue(), 0.3f);
}

TEST_F (WidgetValueFlow, ReflectedMidiMirrorsTheValueOnceAndBendsOverFourteenBits)
{
    std::vector<juce::MidiMessage> sent;
    auto takeSent = [&]
    {
        for (auto& [output, m] : host.sent)
        {
            EXPECT_EQ (output, "Out 1");
            sent.push_back (m);
        }
        host.sent.clear();
    };

    auto& w = r.addWidget();
    w.learnedMessage = juce::MidiMessage::pitchWheel (3, 0);
    w.binding().setReflectedMidiOutput ("Out 1");
    w.binding().setReflectingMidi (true);

    w.setValue (1.0f);
    w.setValue (0.5f);
    takeSent();
    ASSERT_EQ (sent.size(), 2u);
    EXPECT_EQ (sent[0].getRawData()[1], 0x7f);
    EXPECT_EQ (sent[0].getRawData()[2], 0x7f);
    EXPECT_EQ (sent[1].getRawData()[1], 0x7f);
    EXPECT_EQ (sent[1].getRawData()[2], 0x3f);

    // An inverted controller widget set twice to the same value sends once.
    sent.clear();
    w.learnedMessage = juce::MidiMessage::controllerEvent (1, 7, 0);
    w.valueState().getModel().setMidiInverted (true);
    w.setValue (0.25f);
    w.setValue (0.25f);
    takeSent();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isControllerOfType (7));
    EXPECT_EQ (sent[0].getControllerValue(), 95);
}

TEST_F (WidgetValueFlow, MidiAndOscThreadsDriveLinkedWidgetsWhileTheMessageThreadDelivers)
{
    std::vector<VantorWidget*> members;
    for (int i = 0; i < 3; ++i)
    {
        members.push_back (&r.addWidget (i));
        ASSERT_EQ (members.back()->valueState().setLinkGroup ("B"), 0);
    }
    auto& unlinked = r.addWidget (3);

    std::atomic<bool> stop { false };
    std::thread midi ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            members[0]->handleMidiControlValue ((float) (i % 128) / 127.0f);
            unlinked.handleMidiControlValue ((float) (i % 100) / 100.0f);
            std::this_thread::yield();
        }
    });
    std::thread osc ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            members[1]->setValue ((float) (i % 50) / 50.0f);
            unlinked.setValue ((float) (i % 10) / 10.0f);
            std::this_thread::yield();
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 500;
    while (juce::Time::getMillisecondCounter() < end)
    {
        r.settle();
        members[2]->setValue (0.5f);
    }

    stop = true;
    midi.join();
    osc.join();
    r.settle();   // what the threads handed over before they stopped

    members[2]->setValue (0.4f);
    r.settle();
    for (auto* m : members)
    {
        EXPECT_FLOAT_EQ (m->currentValue(), 0.4f);
        EXPECT_EQ (m->valueState().getLinkSuppressCount(), 0);
    }
}

TEST (VantorWidgetBase, TypeNamesAndGeometryInsideThePanel)
{
    EXPECT_EQ (VantorWidget::getTypeName (0), "Knob");
    EXPECT_EQ (VantorWidget::getTypeName (5), "Group");
    EXPECT_EQ (VantorWidget::getTypeName (6), "Unknown");

    kvtest::EngineTestEnvironment env;
    GlobalRackspace global { env.context() };
    kvtest::EqualiserRack r (env);
    auto& panel = *kvtest::panelsOf (r.rack).getPanel (0);
    panel.setSize (1230, 200);

    // Wider than the usable width: placed at the margin and shrunk.
    auto& wide = r.addWidget();
    wide.setBounds (10, 10, 1200, 50);
    EXPECT_EQ (wide.getBounds(), juce::Rectangle<int> (45, 10, 1140, 50));

    auto& w = r.addWidget();
    w.setBounds (600, 190, 100, 50);
    EXPECT_EQ (w.getBounds(), juce::Rectangle<int> (600, 146, 100, 50)) << "kept above the bottom margin";
    w.placement().storeRelativePosition();
    w.placement().storeRelativeSize();
    EXPECT_NEAR (w.placement().getRelativeX(), (650.0 - 45.0) / 1140.0, 1.0e-9);
    EXPECT_NEAR (w.placement().getRelativeWidth(), 100.0 / 1140.0, 1.0e-9);

    w.placement().setLastPosition (w.getPosition());
    EXPECT_EQ (w.placement().limitMoveDelta ({ -1000, 1000 }), juce::Point<int> (45 - 600, 0));

    // Edit mode shows a widget hidden in presentation view.
    w.look().markHiddenInPresentation (true);
    w.setEditMode (false);
    EXPECT_FALSE (w.isVisible());
    w.setEditMode (true);
    EXPECT_TRUE (w.isVisible());
}
