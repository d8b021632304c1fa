#pragma once

#include "app/Globals.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "base/KorvaneNotificationSystem.h"

#include "InjectedMidiBackend.h"
#include "JackServer.h"
#include "TempFolder.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace kvtest
{

/** Counts deliveries of one notification on the "Globals" bus while it exists. */
struct GlobalsBusCounter
{
    explicit GlobalsBusCounter (const juce::String& name)
    {
        getGlobalsNotificationSystem()->subscribe (name, this, [this] { ++count; });
    }

    ~GlobalsBusCounter()
    {
        if (auto* bus = getGlobalsNotificationSystem())
            bus->unsubscribeAll (this);
    }

    int count = 0;
};

/**
    Globals started on a private JACK server with an options file of the test's own,
    MIDI ports from an InjectedMidiBackend, and no message box allowed unless the test
    answers it (set `answer`). Shut down and reset for the next test afterwards.
*/
struct GlobalsOnJack : public ::testing::Test
{
    JackServer jack;
    TempFolder temp;
    KVOptionsFile options { temp / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings") };
    std::shared_ptr<InjectedMidiBackend> midi = std::make_shared<InjectedMidiBackend>();

    std::function<int (const DialogService::Request&)> answer = [] (const DialogService::Request& r)
    {
        ADD_FAILURE() << "unexpected box: " << r.title << ": " << r.message;
        return 0;
    };
    DialogService::ScopedHandler dialogs { [this] (const DialogService::Request& r) { return answer (r); } };

    GlobalsOnJack()
    {
        getAppProperties().setPropertiesFile (&options);
    }

    ~GlobalsOnJack() override
    {
        if (Globals::getInstanceIfExists() != nullptr)
            Globals::shutdown();
        Globals::resetAfterShutdownForTesting();
        getAppProperties().detachFrom (&options);
        pump (20);
    }

    /** Whether the JACK server's MIDI ports are listed beside the injected ones. */
    bool offerJackMidiPorts = true;

    /** Starts Globals with the injected MIDI ports; null without a JACK server. */
    Globals* start()
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << "no JACK server: " << jack.getError();
            return nullptr;
        }

        auto* g = Globals::getInstance();
        g->getDeviceManager().setMidiBackend (midi);
        g->getDeviceManager().setJackMidiPortsOffered (offerJackMidiPorts);
        g->initialise();
        return g;
    }

    static void pump (int ms = 20)                  { kvtest::pump (ms); }

    /** Runs the message loop until the condition holds (false after the time-out). */
    template <typename Condition>
    static bool pumpUntil (Condition condition, int timeoutMs = kvtest::failureLimitMs)   { return kvtest::pumpUntil (condition, timeoutMs); }

    /** Runs the message loop until everything posted before this call has run. */
    static void settle()
    {
        auto done = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([done] { *done = true; });
        pumpUntil ([done] { return *done; });
    }
};

} // namespace kvtest
