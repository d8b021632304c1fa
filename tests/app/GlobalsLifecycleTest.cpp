/*
 * Starts and stops the whole application object against a private JACK server and checks what is
 * built, in which order, and what is left afterwards. Each test sets its options first, calls
 * start(), then looks at the services through their global getters. The fixture's destructor shuts
 * Globals down and resets the process-wide state, so that the next test can start again.
 * Notifications are delivered only while the message loop runs, so tests pump it or use
 * sendAndSettle before reading a counter.
 */
#include "app/Globals.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/RuntimeFlags.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "setlist/SetlistCollection.h"

#include "JackServer.h"
#include "TempFolder.h"
#include "WaitLimit.h"

#include <gtest/gtest.h>

namespace
{
// Globals on a private JACK server, with an options file of the test's own and no
// message box allowed unless the test says so.
struct GlobalsRun : public ::testing::Test
{
    // Declared first and so destroyed last: the server, the folder and the options file are still
    // there while the destructor body shuts Globals down.
    kvtest::JackServer jack;
    kvtest::TempFolder temp;
    KVOptionsFile options { temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings") };
    std::function<int (const DialogService::Request&)> answer = [] (const DialogService::Request& r)
    {
        ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    };
    // Calls through answer each time a box is due, so a test can assign a new answer after the
    // handler is installed.
    DialogService::ScopedHandler dialogs { [this] (const DialogService::Request& r) { return answer (r); } };

    GlobalsRun()
    {
        getAppProperties().setPropertiesFile (&options);
    }

    ~GlobalsRun() override
    {
        // A test may have shut Globals down itself, or never have started it, so this asks for the
        // instance without creating one.
        if (Globals::getInstanceIfExists() != nullptr)
            Globals::shutdown();
        // After a shut-down getInstance() returns null; without this reset the next test could not
        // start.
        Globals::resetAfterShutdownForTesting();
        // The properties object outlives the fixture, so it has to let go of options before that
        // member is destroyed.
        getAppProperties().detachFrom (&options);

        auto& store = getAppProperties();
        // Reading a customisation file changes these fields, and they would otherwise carry over
        // into later tests.
        store.customisationLoaded = false;
        store.allowAutoUpdate = store.allowStartupScan = store.allowPluginManagement = true;
        store.hidePluginManager = false;
    }

    // Null when there is no audio device to start on (Globals would end the process).
    Globals* start()
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << "no JACK server: " << jack.getError();
            return nullptr;
        }
        auto* g = Globals::getInstance();
        g->initialise();
        return g;
    }

    static void pump (int ms = 50)   { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

    // Sends the notification, then a marker after it, and runs the message loop until
    // the marker has been delivered: everything sent before it has been delivered too.
    void sendAndSettle (const juce::String& name)
    {
        auto* bus = getGlobalsNotificationSystem();
        int settled = 0;
        // The address of the local counter serves as the subscriber's key, and the lambda refers
        // to the same local.
        bus->subscribe ("MSG_TEST_SETTLED", &settled, [&settled] { ++settled; });
        getActionBroadcaster()->sendActionMessage (name);
        getActionBroadcaster()->sendActionMessage ("MSG_TEST_SETTLED");

        // The limit turns a marker that is never delivered into a failed check instead of an
        // endless loop.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (settled == 0 && juce::Time::getMillisecondCounter() < deadline)
            pump (10);

        // Needed before returning: a later marker would otherwise write to a counter that no
        // longer exists.
        bus->unsubscribeAll (&settled);
        EXPECT_EQ (settled, 1) << "the message loop did not deliver " << name;
    }
};

// True when every expected line appears in the recorded lines, in that order.
::testing::AssertionResult appearsInOrder (const juce::StringArray& lines, const juce::StringArray& expected)
{
    int at = 0;
    for (auto& e : expected)
    {
        // Skips lines that are not expected, so the trace may hold more than the list.
        while (at < lines.size() && lines[at] != e)
            ++at;
        if (at == lines.size())
            return ::testing::AssertionFailure() << "\"" << e << "\" missing or out of order in:\n" << lines.joinIntoString (" ");
        // Steps past the match, so a name listed three times needs three separate lines in the
        // trace.
        ++at;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (GlobalsRun, StartUpAndShutDownBuildAndTearDownInOrder)
{
    // Does by hand what start() does, because the recorder has to be placed between getInstance()
    // and initialise().
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    auto* g = Globals::getInstance();
    ASSERT_NE (g, nullptr);

    LifecycleTrace::Recorder trace;
    g->initialise();

    EXPECT_TRUE (appearsInOrder (trace.getLines(), {
        "+KorvaneNotificationSystem", "+KVSplashScreen", "+MIDIMonitorWindow", "=audio device opened",
        "=MIDI ports opened", "+RigManager", "+InternalPluginFormat", "+VantorPluginScanner",
        "+ActivityIndicatorComponent", "+ActivityIndicatorComponent", "+ActivityIndicatorComponent", "+VantorKnob",
        "+PluginManager", "+GigScript", "+KVTimers", "+ScriptCallbackScheduler", "+MarkerActionRegistry",
        "+GigManager", "+BackgroundRackspace", "+GlobalRackspace", "+RackSpace", "+TapTempoDetector",
        "+SetlistCollection", "+Setlist", "+TunerView", "+OSCServer", "+OSCUtils" }));

    // What start-up leaves running.
    EXPECT_FALSE (g->getEngineContext().state().initialising.load());
    ASSERT_NE (g->getDeviceManager().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (g->getDeviceManager().getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (g->getFormatManager().getNumFormats(), 3);
    EXPECT_EQ (g->getFormatManager().getFormat (2)->getName(), "Internal");
    ASSERT_NE (getScriptCallbackScheduler(), nullptr);
    EXPECT_TRUE (getScriptCallbackScheduler()->isThreadRunning());
    EXPECT_EQ (getScriptCallbackScheduler()->getThreadName(), "KVScriptRT");
    ASSERT_NE (getGigManager(), nullptr);
    EXPECT_EQ (getGigManager()->getNumRackspaces(), 1);
    EXPECT_EQ (getGigManager()->getRackspace (0)->getName(), "First Rack Space");
    EXPECT_FALSE (getGigManager()->hasChangedSinceSaved());
    EXPECT_EQ (getSetlistCollection()->getSetlist (0)->getName(), "All Songs");
    EXPECT_TRUE (getGlobalsNotificationSystem()->hasMessageName ("MSG_UNDO_UNSUPPORTED"));

    // A notification sent just before shut-down is never delivered.
    int late = 0;
    getGlobalsNotificationSystem()->subscribe ("MSG_LATE", &late, [&late] { ++late; });
    // Queued but not delivered, as the message loop does not run before the shut-down. The pump
    // afterwards gives it the chance to arrive wrongly.
    getActionBroadcaster()->sendActionMessage ("MSG_LATE");

    // Drops the start-up lines, so that the next list is matched against the tear-down only.
    trace.clear();
    Globals::shutdown();
    pump (200);

    EXPECT_EQ (late, 0);
    // The order is not simply the start-up reversed: KVTimers and GigScript go first although
    // GigManager was built after them, and the notification system, built first, goes only after
    // the OSC parts. Three parts are still there when Globals reports its own end.
    EXPECT_TRUE (appearsInOrder (trace.getLines(), {
        "-KVTimers", "-GigScript", "-TapTempoDetector", "-RackSpace", "-TunerView", "-SetlistCollection",
        "-BackgroundRackspace", "-GlobalRackspace", "-GigManager", "-MarkerActionRegistry", "-ScriptCallbackScheduler",
        "-OSCUtils", "-OSCServer", "=rig manager window closed", "-KorvaneNotificationSystem",
        "-ActivityIndicatorComponent", "-ActivityIndicatorComponent", "-ActivityIndicatorComponent",
        "-MIDIMonitorWindow", "-PluginManager", "-VantorKnob", "-RigManager", "-Globals",
        "-VantorPluginScanner", "-MIDIControlListener", "-InternalPluginFormat" }));

    // Nothing builds a new, empty Globals after shut-down.
    EXPECT_TRUE (Globals::hasShutDown());
    EXPECT_TRUE (Globals::isShuttingDown());
    // Code that runs late gets null from this and from the getters below, and must be ready for
    // it.
    EXPECT_EQ (Globals::getInstance(), nullptr);
    EXPECT_EQ (getActionBroadcaster(), nullptr);
    EXPECT_EQ (getAudioDeviceManager(), nullptr);
    EXPECT_EQ (getKnownPluginList(), nullptr);
    EXPECT_EQ (getMasterTrimKnob(), nullptr);
    // The cast to void* lets pointers of different types share one list.
    for (void* service : { (void*) getGigManager(), (void*) getGigScript(), (void*) getKVTimers(), (void*) getSetlistCollection(),
                           (void*) getTunerView(), (void*) getGlobalsNotificationSystem(), (void*) getScriptCallbackScheduler(),
                           (void*) getMarkerActionRegistry(), (void*) getOSCNotificationSender() })
        EXPECT_EQ (service, nullptr);
}

TEST_F (GlobalsRun, WithACustomisationFileNoFirstRackspaceIsMade)
{
    AppProperties::getCustomisationFile (temp.get()).replaceWithText ("<KVSBO kvsbon=\"Club\"/>");
    // Must happen before start(), because start-up decides then whether to make a first rackspace.
    getAppProperties().readCustomisationFile (AppProperties::getCustomisationFile (temp.get()));
    ASSERT_TRUE (getAppProperties().customisationLoaded);

    ASSERT_NE (start(), nullptr);
    EXPECT_EQ (getGigManager()->getNumRackspaces(), 0);
}

TEST_F (GlobalsRun, ARackspaceBusHearsNotificationsOnlyWhileActive)
{
    ASSERT_NE (start(), nullptr);
    RackSpace rackspace (Globals::getInstance()->getEngineContext(), "Strings");
    EXPECT_EQ (rackspace.getNotificationSystem().getName(), "Rackspace:Strings");

    int heard = 0;
    rackspace.getNotificationSystem().subscribe ("MSG_PLUGIN_BYPASS_CHANGED", &heard, [&heard] { ++heard; });

    // Returns once a marker sent later has arrived, so a count of 0 means the message was
    // withheld, not that it is still on its way.
    sendAndSettle ("MSG_PLUGIN_BYPASS_CHANGED");
    EXPECT_EQ (heard, 0);

    rackspace.activate (true);
    sendAndSettle ("MSG_PLUGIN_BYPASS_CHANGED");
    EXPECT_EQ (heard, 1);

    rackspace.deactivate (true, false);
    sendAndSettle ("MSG_PLUGIN_BYPASS_CHANGED");
    EXPECT_EQ (heard, 1);
}

TEST_F (GlobalsRun, OptionSettersReachTheRunningServices)
{
    auto* started = start();
    ASSERT_NE (started, nullptr);
    auto& g = *started;
    auto& store = getAppProperties();

    // The bank number is split into two 7-bit halves: 300 = 2 * 128 + 44.
    store.setProgramBankNumber (300);
    EXPECT_EQ (getGigManager()->getCurrentBank(), 300) << "MSB 2 and LSB 44";
    EXPECT_EQ (RuntimeFlags::programBankNumber.load(), 300);

    store.setAcceptAnyPCMessages (false);
    EXPECT_FALSE (g.getDeviceManager().acceptAnyProgramChange);
    // The channel is passed as 0 and arrives as 1; juce::MidiMessage numbers channels from 1.
    store.setSongSelectToProgramChange (true, 0);
    EXPECT_TRUE (g.getDeviceManager().songSelectToProgramChange);
    EXPECT_EQ (g.getDeviceManager().songSelectChannel, 1);

    store.setOSCEnabled (true);
    EXPECT_TRUE (RuntimeFlags::oscEnabled.load());
    // Puts back a runtime flag that the fixture's destructor does not reset.
    store.setOSCEnabled (false);

    int changed = 0;
    getGlobalsNotificationSystem()->subscribe ("MSG_SETLIST_CHANGED", &changed, [&changed] { ++changed; });
    store.setSongTreeHeight (30);
    store.setSongTreeHeight (30); // stored already: nothing written, but the message goes out
    store.setSongTreeHeight (60); // out of range: nothing at all
    // The name has no subscriber here; the call only waits until the messages sent by the setters
    // have been delivered.
    sendAndSettle ("MSG_NOTHING");
    EXPECT_EQ (changed, 2);
    EXPECT_EQ (store.getSongTreeHeight(), 30);
}

TEST_F (GlobalsRun, AMissingSavedDeviceAsksAndContinuesWithTheDefault)
{
    // Stored before start(), since the saved device is looked up while Globals initialises.
    options.setValue (OptionKeys::audioDeviceState,
                      "<?xml version=\"1.0\"?><DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"Gone Interface\" audioInputDeviceName=\"Gone Interface\"/>");

    std::vector<DialogService::Request> asked;
    // The result is an index into the buttons, { "Quit", "Continue" }, so 1 goes on and 0 would
    // quit.
    answer = [&asked] (const DialogService::Request& r) { asked.push_back (r); return 1; }; // "Continue"

    auto* started = start();
    ASSERT_NE (started, nullptr);
    auto& g = *started;
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_EQ (asked[0].title, "Audio Interface not found");
    EXPECT_TRUE (asked[0].message.startsWith ("The audio interface (Gone Interface) could not be found or has no output channels.\n"));
    EXPECT_EQ (asked[0].buttons, juce::StringArray ({ "Quit", "Continue" }));
    ASSERT_NE (g.getDeviceManager().getCurrentAudioDevice(), nullptr);
    // An open device is not enough: the complaint was also about missing outputs, so the default
    // must have at least one active.
    EXPECT_GT (g.getDeviceManager().getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 0);
}
