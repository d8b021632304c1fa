// The tuner rackspace: its detector hears the chosen input, or the loudest of all
// inputs, and the tuner view's mode takes the performer's rackspaces off the air
// while it listens.
#include "../engine/EngineTestEnvironment.h"
#include "engine/RackSpaceState.h"
#include "base/NotificationNames.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/TunerRackSpace.h"
#include "internalplugins/TunerView.h"
#include "../osc/OSCTestPeer.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "osc/OSCServer.h"

#include "MessagePump.h"
#include "OscDump.h"

#include <gtest/gtest.h>

namespace
{
    /** The detector's input: its output is wired to output 1 of the device, so the test
        hears what it hears. Inputs 1..4 play 0.1, 0.2, 0.6 and 0.3. */
    float detectorHears (kvtest::EngineTestEnvironment& env, TunerRackSpace& tuner)
    {
        // The result of addConnection is dropped on purpose of the flow: a test calls this helper
        // twice, and the second call goes on to measure whether or not the wire is new.
        tuner.addConnection (tuner.tunerNodeId, 0, tuner.getState().getAudioOutputNodeId(), 0);
        env.device().inputGenerator = [] (int c, float* d, int n)
        {
            // Each input holds a constant level of its own, so the level at the output tells which
            // input came through: 0.2 is the second input, 0.6 the third, and all four summed
            // would be 1.2. The modulo keeps the index inside the table for any further channel.
            const float levels[] = { 0.1f, 0.2f, 0.6f, 0.3f };
            juce::FloatVectorOperations::fill (d, levels[c % 4], n);
        };

        // Ten blocks pass before the measurement, so a change of wiring or of the loudest input
        // has time to settle. What the earlier blocks held is not looked at.
        for (int i = 0; i < 10; ++i)
            env.process (512);

        // The peak of output 1 over the last block; with constant inputs this equals the level
        // that reached the detector.
        return env.device().getLastOutput().getMagnitude (0, 0, 512);
    }

    // Lists the connected inputs counted from 0, separated by commas, so channel 2 of the view
    // appears here as "1". No connection gives an empty string.
    juce::String inputsOf (const TunerRackSpace& tuner)
    {
        juce::StringArray s;
        for (auto i : tuner.getConnectedInputs())
            s.add (juce::String (i));
        return s.joinIntoString (",");
    }
}

TEST (TunerRackSpace, OneInputFeedsTheDetectorAloneAndAutoDetectHearsOnlyTheLoudest)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 4, 2);
    TunerRackSpace tuner (env.context());
    ASSERT_NE (tuner.pitchDetector, nullptr);
    EXPECT_FALSE (tuner.pitchDetector->getShowOctaveNumbers());
    EXPECT_TRUE (tuner.isTunerRackspace());
    EXPECT_FALSE (tuner.isGlobalOrBackgroundRackspace());
    EXPECT_EQ (tuner.getScriptOwner().getScriptOwnerKindName(), "Tuner");
    EXPECT_EQ (inputsOf (tuner), "") << "nothing is connected until the view chooses";

    tuner.activate (true);

    // connectInputChannel counts from 1, while the connections count from 0: 2 becomes input 1,
    // which plays 0.2.
    tuner.connectInputChannel (2);
    EXPECT_EQ (inputsOf (tuner), "1");
    EXPECT_FALSE (tuner.getState().getAudioInputBlock()->loudestChannelOnly.load());
    EXPECT_NEAR (detectorHears (env, tuner), 0.2f, 1.0e-5f);

    // Channel 0 means auto detect: all four inputs are wired and loudestChannelOnly is switched
    // on, which is what keeps the detector from getting their sum.
    tuner.connectInputChannel (0);
    EXPECT_EQ (inputsOf (tuner), "0,1,2,3");
    EXPECT_TRUE (tuner.getState().getAudioInputBlock()->loudestChannelOnly.load());
    EXPECT_NEAR (detectorHears (env, tuner), 0.6f, 1.0e-5f) << "the loudest input alone, not the sum";

    // Channels beyond the active inputs, and negative ones, change nothing.
    for (int channel : { 5, -1 })
    {
        tuner.connectInputChannel (channel);
        EXPECT_EQ (inputsOf (tuner), "0,1,2,3") << channel;
        EXPECT_TRUE (tuner.getState().getAudioInputBlock()->loudestChannelOnly.load()) << channel;
    }

    // The highest valid channel with four inputs, just below the rejected 5. It also shows that a
    // single choice replaces the auto detect wiring instead of adding to it.
    tuner.connectInputChannel (4);
    EXPECT_EQ (inputsOf (tuner), "3");
    tuner.deactivate (true, false);
}

TEST (TunerRackSpace, TunerModeSilencesTheRackspacesAndBringsThemBackWithoutChangingTheGig)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 4, 2);
    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (2);
    gig.switchToRackspace (gig.addNewRackspace ("Piano", true), -1, true, nullptr);
    // Creating and switching rackspaces may mark the gig as changed, so the flag is cleared here;
    // the check near the end then sees what the tuner alone did.
    gig.setChangedFlag (false);
    auto& piano = *gig.getCurrentRackspace (false);
    auto& global = *gig.getGlobalRackspace();
    ASSERT_TRUE (piano.isActive() && global.isActive());

    TunerView view (env.context());
    bool announced = false;
    view.onTunerModeChanged = [&announced] (bool on) { announced = on; };
    // Delivers and forgets what the setup posted, so that the count of rackSpaceSwitched below
    // starts at zero.
    env.deliverMessages();
    env.messages.clear();

    view.setTunerMode (true);
    auto& tuner = view.getTunerRackSpace();
    EXPECT_TRUE (view.isTunerMode());
    EXPECT_TRUE (announced);
    EXPECT_TRUE (tuner.isActive());
    EXPECT_FALSE (piano.isActive());
    EXPECT_FALSE (global.isActive());
    EXPECT_EQ (view.getInputSelector().getNumItems(), 5) << "Auto detect channel and four inputs";
    EXPECT_EQ (view.getInputSelector().getText(), "Auto detect channel");
    EXPECT_EQ (inputsOf (tuner), "0,1,2,3");

    // Item 0 is auto detect, so item 3 is channel 3, which is input 2 when counted from 0. The
    // synchronous notification runs the selector's listeners inside this call, and the wiring can
    // be checked straight after it.
    view.getInputSelector().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (view.getInputSelector().getText(), "Use channel 3");
    EXPECT_EQ (inputsOf (tuner), "2");

    view.setTunerMode (true);   // already on: nothing happens
    EXPECT_TRUE (tuner.isActive());

    // Any key leaves tuner mode.
    EXPECT_TRUE (view.keyPressed (juce::KeyPress ('a')));
    env.deliverMessages();
    EXPECT_FALSE (view.isTunerMode());
    EXPECT_FALSE (announced);
    EXPECT_FALSE (tuner.isActive());
    EXPECT_TRUE (piano.isActive());
    EXPECT_TRUE (global.isActive());
    // One count for the whole round trip through tuner mode: entering and leaving together
    // announce a single switch.
    EXPECT_EQ (env.messages.count (NotificationNames::rackSpaceSwitched), 1);
    EXPECT_FALSE (gig.hasChangedSinceSaved()) << "the tuner's wiring is no edit of the gig";

    // Cleared again, so that a second notification from a repeated switching off would show as 1
    // rather than be lost in the earlier count.
    env.messages.clear();
    view.setTunerMode (false);
    env.deliverMessages();
    EXPECT_EQ (env.messages.count (NotificationNames::rackSpaceSwitched), 0) << "already off";

    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}

TEST (TunerRackSpace, AControlSurfaceHearsEachChangeOfTunerModeOnce)
{
    kvtest::EngineTestEnvironment env (48000.0, 512, 2, 2);
    kvtest::OscDump client;
    // The client runs the message loop while it waits, so messages that are sent from the message
    // thread can go out in the meantime.
    client.wait = [] (int ms) { kvtest::pump (ms); };
    env.options.setValue (OptionKeys::OSCEnabled, true);
    // The peer is a temporary that ends with this statement; just its port number is kept for the
    // server to listen on.
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, kvtest::OSCTestPeer().getPort());
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    RuntimeFlags::oscEnabled = true;
    OSCServer::getInstance (env.context())->applySettings();
    // Throws away whatever the server sends when it starts, so the comparison below sees the
    // view's messages alone.
    client.nextMessages (600);

    {
        // The view lives in an inner scope so that it is destroyed before the server instance is
        // deleted.
        TunerView view (env.context());
        view.setTunerMode (true);
        view.setTunerMode (true);
        view.setTunerMode (false);
        view.setTunerMode (false);
        // Four calls but two messages: the repeated on and the repeated off send nothing.
        EXPECT_EQ (client.nextMessages().joinIntoString ("|"), "/TunerView/SetValue f 1.000000|/TunerView/SetValue f 0.000000");
    }

    OSCServer::deleteInstance();
    // The flag is static and would otherwise stay on for tests that run later in the same process.
    RuntimeFlags::oscEnabled = false;
}
