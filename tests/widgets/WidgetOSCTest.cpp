// A widget over OSC with the real OSC server of this process: liblo's oscdump is the
// remote client of the options (and the directed target), a loopback peer plays the
// control surface. Handles made unique, the value and caption messages (once per value,
// inverted when asked), the directed message's types behind their option, the widget
// commands, the caption's tokens, and the panel state a switch sends, in its order.
#include "widgets/ParameterValueText.h"
#include "EqualiserRack.h"
#include "engine/RackSpaceState.h"
#include "../osc/OSCTestPeer.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/GlobalRackspace.h"
#include "osc/OSCServer.h"
#include "osc/RackSpaceOSCManager.h"

#include "MessagePump.h"
#include "OscDump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

/** An engine with a "Globals" bus, the OSC server on loopback and oscdump as its client. */
struct WidgetOSC : ::testing::Test
{
    /** The "Globals" bus on the engine's broadcaster, there before any rackspace (as in
        the application: panel views subscribe when they are made). */
    struct GlobalsBus
    {
        explicit GlobalsBus (kvtest::EngineTestEnvironment& e) : env (e)
        {
            KorvaneNotificationSystem::setGlobalsBroadcaster (&env.broadcaster);
            env.broadcaster.addActionListener (&bus);
            KorvaneNotificationSystem::setGlobalsBus (&bus);
        }

        ~GlobalsBus()
        {
            KorvaneNotificationSystem::setGlobalsBus (nullptr);
            env.broadcaster.removeActionListener (&bus);
            KorvaneNotificationSystem::setGlobalsBroadcaster (nullptr);
        }

        kvtest::EngineTestEnvironment& env;
        KorvaneNotificationSystem bus { "Globals" };
    };

    kvtest::EngineTestEnvironment env;
    GlobalsBus globals { env };
    kvtest::OscDump client;
    int port = kvtest::OSCTestPeer().getPort();
    kvtest::EqualiserRack r { env };

    WidgetOSC()
    {
        client.wait = [] (int ms) { pump (ms); };
        env.options.setValue (OptionKeys::OSCEnabled, true);
        env.options.setValue (OptionKeys::OSCRackspaceListeningPort, port);
        env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
        env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
        RuntimeFlags::oscEnabled = true;
        RuntimeFlags::widgetDirectOSCAllowed = false;
        RuntimeFlags::oscEnableTxRackspacesAndSongs = false;
        OSCServer::getInstance (env.context())->applySettings();

        // The equaliser's rackspace became the current one: its panel state is not
        // what these tests listen for.
        pump (50);
        client.next (600);
    }

    ~WidgetOSC() override
    {
        OSCServer::deleteInstance();
        RuntimeFlags::oscEnabled = false;
        RuntimeFlags::widgetDirectOSCAllowed = false;
        RuntimeFlags::oscEnableTxRackspacesAndSongs = false;
    }

    /** A widget of the equaliser's rackspace with a handle and OSC on. */
    VantorWidget& handled (const juce::String& handle, int parameterIndex = -1)
    {
        auto& w = r.addWidget (parameterIndex);
        EXPECT_TRUE (w.binding().setHandle (handle));
        EXPECT_TRUE (w.binding().setOSCEnabled (true));
        return w;
    }

    /** The messages the client heard, joined with "|". */
    juce::String heard (int waitMs = 3000)   { return client.nextMessages (waitMs).joinIntoString ("|"); }
};
} // namespace

TEST_F (WidgetOSC, HandlesAreMadeUniqueAndTheAddressesFollowThem)
{
    auto& first = r.addWidget();
    auto& second = r.addWidget();
    EXPECT_EQ (first.binding().getOSCNameAddress(), "/Undefined") << "no handle yet";
    EXPECT_TRUE (first.binding().setOSCEnabled (true)) << "without a handle nothing changes";
    EXPECT_FALSE (first.binding().isOSCEnabled());

    EXPECT_TRUE (first.binding().setHandle ("knob"));
    EXPECT_TRUE (second.binding().setHandle ("  knob "));
    EXPECT_EQ (first.binding().getHandle(), "knob");
    EXPECT_EQ (second.binding().getHandle(), "knob_1");
    EXPECT_FALSE (first.binding().setHandle ("knob")) << "the same handle changes nothing";

    ASSERT_TRUE (first.binding().setOSCEnabled (true));
    EXPECT_EQ (first.binding().getOSCValueAddress(), "/knob/SetValue");
    EXPECT_EQ (first.binding().getOSCNameAddress(), "/knobName") << "no slash between the handle and Name";
    using Table = OSCAddressHandler::Table;
    for (auto* command : { "/SetValue", "/SetResetValue", "/Reset" })
        EXPECT_TRUE (r.rack.getOSCTable().hasHandler (Table::realtime, juce::String ("/knob") + command)) << command;
    for (auto* command : { "/GetResetValue", "/SetCaption", "/SetHideOnPresentation", "/GetValue", "/GetCaption" })
        EXPECT_TRUE (r.rack.getOSCTable().hasHandler (Table::messageThread, juce::String ("/knob") + command)) << command;

    // A new handle takes the commands along; switching OSC off removes them.
    EXPECT_TRUE (first.binding().setHandle ("level"));
    EXPECT_FALSE (r.rack.getOSCTable().hasHandler (Table::realtime, "/knob/SetValue"));
    EXPECT_TRUE (r.rack.getOSCTable().hasHandler (Table::realtime, "/level/SetValue"));
    EXPECT_EQ (first.binding().getOSCNameAddress(), "/levelName");
    EXPECT_TRUE (first.binding().setOSCEnabled (false));
    EXPECT_FALSE (r.rack.getOSCTable().hasHandler (Table::realtime, "/level/SetValue"));
    EXPECT_EQ (first.binding().getOSCValueAddress(), "");

    // A handle a script already answers under, or one no OSC address can carry, keeps
    // OSC off.
    r.rack.getOSCTable().addMessageThreadHandler ("/taken/Something", [] (const juce::OSCMessage&) {});
    EXPECT_TRUE (second.binding().setHandle ("taken"));
    EXPECT_FALSE (second.binding().setOSCEnabled (true));
    EXPECT_FALSE (second.binding().isOSCEnabled());
    EXPECT_TRUE (second.binding().setHandle ("two words"));
    EXPECT_FALSE (second.binding().setOSCEnabled (true));
    EXPECT_EQ (second.binding().getOSCValueAddress(), "");

    // In the global rackspace the addresses carry its prefix.
    GlobalRackspace global (env.context());
    auto* panel = kvtest::panelsOf (global).getPanel (0);
    ASSERT_NE (panel, nullptr);
    auto* g = panel->addWidget (std::make_unique<VantorWidget> (&global, VantorWidget::knob, 0));
    EXPECT_TRUE (g->binding().setHandle ("knob1"));
    EXPECT_TRUE (g->binding().setOSCEnabled (true));
    EXPECT_EQ (g->binding().getOSCValueAddress(), "/GlobalRackspace/knob1/SetValue");
    EXPECT_EQ (g->binding().getOSCNameAddress(), "/GlobalRackspace/knob1Name");
}

TEST_F (WidgetOSC, EachNewValueGoesOutOnceWithItsCaptionAndInvertedWhenAsked)
{
    auto& w = handled ("knob1", 0);
    w.setCaption ("Low");
    r.settle();
    client.next (500);

    w.setValue (0.25f);
    EXPECT_EQ (heard(), "/knob1/SetValue f 0.250000|/knob1Name s \"Low\"");
    w.setValue (0.25f);
    r.settle();
    EXPECT_TRUE (client.next (600).empty()) << "the same value is not sent again";

    w.valueState().getModel().setOSCInverted (true);
    w.setValue (0.3f);
    EXPECT_EQ (heard(), "/knob1/SetValue f 0.700000|/knob1Name s \"Low\"");
    juce::OSCBundle state;
    w.binding().getOSCStatePacket (state);
    ASSERT_EQ (state.size(), 2);
    EXPECT_FLOAT_EQ (state[0].getMessage()[0].getFloat32(), 0.3f) << "the state packet is not inverted";

    // The widget's value from the control surface: inverted on the way in, and sent back
    // inverted as the value the surface shows.
    kvtest::OSCTestPeer surface;
    auto* m = lo_message_new();
    lo_message_add_float (m, 0.6f);
    ASSERT_TRUE (surface.send (port, "/knob1/SetValue", m));
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (w.currentValue() - 0.4f) < 1.0e-6f; })) << w.currentValue();
    EXPECT_EQ (heard(), "/knob1/SetValue f 0.600000|/knob1Name s \"Low\"");
    EXPECT_NEAR (r.parameter (0).getValue(), 0.4f, 1.0e-6f) << "the bound parameter follows";

    // Nothing while OSC is off.
    RuntimeFlags::oscEnabled = false;
    w.setValue (0.9f);
    r.settle();
    EXPECT_TRUE (client.next (600).empty());
}

TEST_F (WidgetOSC, TheWidgetCommandsAnswerTheSurface)
{
    auto& w = handled ("fader");
    w.setCaption ("Fader");
    kvtest::OSCTestPeer surface;
    auto sendFloat = [&] (const char* address, float v)
    {
        auto* m = lo_message_new();
        lo_message_add_float (m, v);
        EXPECT_TRUE (surface.send (port, address, m));
    };
    auto sendInt = [&] (const char* address, int v)
    {
        auto* m = lo_message_new();
        lo_message_add_int32 (m, v);
        EXPECT_TRUE (surface.send (port, address, m));
    };
    auto sendNone = [&] (const char* address)   { EXPECT_TRUE (surface.send (port, address, lo_message_new())); };

    // The value's state goes out when the message thread takes the value over.
    sendInt ("/fader/SetValue", 1);
    ASSERT_TRUE (pumpUntil ([&] { return w.currentValue() == 1.0f; }));
    EXPECT_EQ (heard(), "/fader/SetValue f 1.000000|/faderName s \"Fader\"");
    sendFloat ("/fader/SetValue", 1.5f);   // outside 0..1: ignored
    sendFloat ("/fader/SetResetValue", 0.25f);
    sendNone ("/fader/GetResetValue");
    sendNone ("/fader/GetValue");
    EXPECT_EQ (heard(), "/fader/GetResetValue f 0.250000|/fader/GetValue f 1.000000");

    sendFloat ("/fader/Reset", 0.0f);      // an argument: nothing
    sendNone ("/fader/GetValue");
    EXPECT_EQ (heard(), "/fader/GetValue f 1.000000");
    sendNone ("/fader/Reset");
    ASSERT_TRUE (pumpUntil ([&] { return w.currentValue() == 0.25f; }));
    EXPECT_EQ (heard(), "/fader/SetValue f 0.250000|/faderName s \"Fader\"");

    auto* caption = lo_message_new();
    lo_message_add_string (caption, "New [rackspace]");
    ASSERT_TRUE (surface.send (port, "/fader/SetCaption", caption));
    sendNone ("/fader/GetCaption");
    EXPECT_EQ (heard(), "/fader/GetCaption s \"New Widgets\"");
    EXPECT_EQ (w.getCaptionLabel().getText(), "New Widgets");

    const std::vector<std::pair<float, bool>> hides { { 0.4f, false }, { 0.5f, true }, { 0.0f, false } };
    for (auto [v, hidden] : hides)
    {
        sendFloat ("/fader/SetHideOnPresentation", v);
        ASSERT_TRUE (pumpUntil ([&, hidden = hidden] { return w.look().isHiddenInPresentation() == hidden; })) << v;
    }
}

TEST_F (WidgetOSC, DirectedMessagesCarryTheirTypeOnlyWhileAllowed)
{
    kvtest::OscDump target;
    target.wait = client.wait;
    auto& w = r.addWidget();   // no handle: directed OSC goes out all the same
    w.binding().setDirectedOSCEnabled (true);
    w.binding().setDirectedOSCAddressPattern ("/synth/cutoff");
    w.binding().setDirectedOSCAddressPattern ("not an address");   // ignored
    w.binding().setDirectedOSCIPAddress ("127.0.0.1");
    w.binding().setDirectedOSCPort (target.getPort());
    EXPECT_EQ (w.binding().getDirectedOSCAddressPattern(), "/synth/cutoff");

    w.setValue (0.5f);
    EXPECT_TRUE (target.next (600).empty()) << "\"WidgetDirectOSCAllowed\" is off by default";
    RuntimeFlags::widgetDirectOSCAllowed = true;

    using Type = DirectOscRules::Type;
    struct Case { Type type; float value; const char* sent; };
    const std::vector<Case> cases {
        { Type::defaultType, 0.25f, "/synth/cutoff f 0.250000" },
        { Type::floatType,   0.75f, "/synth/cutoff f 0.500000" },    // -1 + 2 x 0.75
        { Type::integerType, 0.5f,  "/synth/cutoff i 64" },          // 63.5 away from zero
        { Type::integerType, 0.502f, "" },                           // 63.754 rounds to 64 again
        { Type::integerType, 0.51f, "/synth/cutoff i 65" },
        { Type::stringType,  0.49f, "/synth/cutoff s \"Off\"" },
        { Type::stringType,  0.5f,  "/synth/cutoff s \"On\"" },
        { Type::stringType,  0.6f,  "" },                            // still "On"
    };
    w.binding().getDirectedOSC().minDouble = -1.0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.value);
        w.binding().getDirectedOSC().type = c.type;
        w.setValue (c.value);
        EXPECT_EQ (target.nextMessages (c.sent[0] != 0 ? 3000 : 600).joinIntoString ("|"), c.sent);
    }

    w.binding().getDirectedOSC().strings = { "Only" };
    w.setValue (0.1f);
    EXPECT_TRUE (target.next (600).empty()) << "a one-entry list sends nothing";

    // Inversion applies to the directed message too; a bad IP address switches it off.
    w.binding().getDirectedOSC().type = Type::defaultType;
    w.valueState().getModel().setOSCInverted (true);
    w.setValue (0.25f);
    EXPECT_EQ (target.nextMessages().joinIntoString ("|"), "/synth/cutoff f 0.750000");
    w.binding().setDirectedOSCIPAddress ("300.1.1.1");
    EXPECT_FALSE (w.binding().isDirectedOSCEnabled());
    EXPECT_TRUE (client.next (300).empty()) << "a widget without a handle sends no state";
}

TEST_F (WidgetOSC, CaptionTokensAndTheTemporaryValue)
{
    auto& unbound = r.addWidget();
    auto& bound = r.addWidget (1);
    auto& bypass = r.addWidget();
    bypass.setMappedNode (r.eqId);
    bypass.setMappedParameter (VantorWidget::bypassParameter);
    r.rack.variations().renameVariation (0, "Verse");

    struct Case { VantorWidget* widget; const char* caption; bool includesAttribute; juce::String shown; };
    const std::vector<Case> cases {
        { &unbound, "[value] of [rackspace]", false, "[value] of Widgets" },
        { &unbound, "[variation]: [rackspace]", false, "Verse: Widgets" },
        { &bound,   "Mid [value]", false, "Mid " + r.parameter (1).getCurrentValueAsText() },
        { &bound,   "ignored", true, r.parameter (1).getCurrentValueAsText() },
        { &bypass,  "[value]", false, "Processing" },
        { &unbound, "[[rackspace]]", false, "[Widgets]" },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        c.widget->look().setCaptionIncludesAttribute (c.includesAttribute);
        c.widget->setCaption (c.caption, true);
        EXPECT_EQ (c.widget->getCaptionLabel().getText(), c.shown);
        EXPECT_EQ (c.widget->getCaption(), c.caption);
    }
    bound.look().setCaptionIncludesAttribute (false);

    r.rack.setPluginBypassed (r.eqId, true);
    EXPECT_EQ (bypass.binding().getParameterValueText(), "Bypassed");

    // After a value change the caption shows the value for a second, then the caption.
    bound.setCaption ("Mid", true);
    bound.setValue (0.5f);
    r.settle();
    // (the plug-in's own text, with the plug-in's unit while it is turned)
    EXPECT_EQ (bound.getCaptionLabel().getText(), ParameterValueText::format (r.parameter (1).getCurrentValueAsText(), r.parameter (1).getLabel()));
    EXPECT_TRUE (pumpUntil ([&] { return bound.getCaptionLabel().getText() == "Mid"; }));

    // A variation's value shows no temporary value.
    bound.applyStoredValue (0.25f);
    r.settle();
    EXPECT_EQ (bound.getCaptionLabel().getText(), "Mid");
}

TEST_F (WidgetOSC, ASwitchSendsThePanelStateInOrderAndAVariationSwitchOnlyItsName)
{
    auto& a = handled ("a1");
    handled ("a2").setValue (0.5f);
    r.addWidget().setValue (0.75f);   // no handle: nothing
    a.setCaption ("First");
    a.setValue (0.25f);
    r.rack.variations().renameVariation (0, "Verse");
    const int chorus = r.rack.variations().addVariation ("Chorus");
    const int other = env.gig->addNewRackspace ("Other", true);
    const int widgets = env.gig->getRackspaceIndex (&r.rack);
    ASSERT_TRUE (env.gig->switchToRackspace (other, 0, true, nullptr));
    env.deliverMessages();
    client.next (600);

    ASSERT_TRUE (env.gig->switchToRackspace (widgets, 0, true, nullptr));
    env.deliverMessages();
    const auto name = "/RackspaceName s \"Widgets : Verse\"|/RackspaceIndex i " + juce::String (widgets);
    const auto bpm = juce::String::formatted ("/CurrentBPM f %f", env.gig->getCurrentTempo());
    // The activation's own value messages come first (the widgets forgot what they sent);
    // then the panel state. The variation the switch takes sends no name part of its own.
    const auto switched = heard();
    EXPECT_EQ (switched.fromFirstOccurrenceOf ("/ClearAll", true, false),
               "/ClearAll|" + name + "|/CurrentGlobalTranspose i 0|" + bpm
                   + "|/a1/SetValue f 0.250000|/a1Name s \"First\"|/a2/SetValue f 0.500000|/a2Name s \"\"");
    EXPECT_FALSE (switched.upToFirstOccurrenceOf ("/ClearAll", false, false).contains ("/RackspaceName")) << switched;

    RuntimeFlags::oscEnableTxRackspacesAndSongs = true;
    ASSERT_TRUE (env.gig->switchToRackspace (widgets, chorus, true, nullptr));
    env.deliverMessages();
    const auto variationPart = heard();
    EXPECT_TRUE (variationPart.startsWith ("/RackspaceName s \"Widgets : Chorus\"|/RackspaceIndex i " + juce::String (widgets)
                                           + "|/Korvane/SwitchToRackSpace si \"Widgets\" " + juce::String (chorus)))
        << variationPart;
    EXPECT_FALSE (variationPart.contains ("/ClearAll")) << variationPart;
    EXPECT_EQ (variationPart.indexOf ("/RackspaceName"), variationPart.lastIndexOf ("/RackspaceName"))
        << "the rackspace and the gig both announce the variation; the client hears it once";
    EXPECT_FALSE (variationPart.contains ("/a1/SetValue")) << variationPart;

    // "/Refresh" sends the widget lists with their states, then the panel state.
    kvtest::OSCTestPeer surface;
    ASSERT_TRUE (surface.send (port, "/Refresh", lo_message_new()));
    const auto refresh = heard();
    EXPECT_TRUE (refresh.startsWith ("/WidgetListStart|/Widget/a1 s \"Knob\"|/a1/SetValue f 0.250000|/a1Name s \"First\"|"
                                     "/Widget/a2 s \"Knob\"|/a2/SetValue f 0.500000|/a2Name s \"\"|/WidgetListEnd|/ClearAll"))
        << refresh;

    // Nothing for a rackspace that is not active, nor while OSC is off.
    dynamic_cast<RackView&> (*env.gig->getRackspace (other)->getState().getPanelView()).sendOSCPanelState (false);
    RuntimeFlags::oscEnabled = false;
    ASSERT_TRUE (env.gig->switchToRackspace (widgets, 0, true, nullptr));
    env.deliverMessages();
    EXPECT_TRUE (client.next (600).empty());
}

TEST_F (WidgetOSC, AWidgetDeletedWhileItsValuesArriveIsNeverReached)
{
    // The control surface sends to "/gone/SetValue" without pause while the message
    // thread makes and deletes widgets of that handle: every value reaches a live
    // widget or none (the sanitized builds catch a use after free).
    ASSERT_TRUE (env.gig->switchToRackspace (env.gig->getRackspaceIndex (&r.rack), 0, true, nullptr));
    std::atomic<bool> sending { true };
    std::thread surface ([&]
    {
        kvtest::OSCTestPeer peer;
        for (int i = 0; sending.load(); ++i)
        {
            auto* m = lo_message_new();
            lo_message_add_float (m, (float) (i % 100) / 100.0f);
            peer.send (port, "/gone/SetValue", m);
            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }
    });

    auto* panel = kvtest::panelsOf (r.rack).getPanel (0);
    int reached = 0;
    for (int round = 0; round < 60; ++round)
    {
        auto* w = panel->addWidget (std::make_unique<VantorWidget> (&r.rack, VantorWidget::knob, 0));
        w->binding().setHandle ("gone");
        w->binding().setOSCEnabled (true);
        pump (5);
        reached += w->currentValue() > 0.0f ? 1 : 0;
        panel->deleteWidget (w);
    }
    sending = false;
    surface.join();
    EXPECT_GT (reached, 0) << "the values reached the live widgets";
}
