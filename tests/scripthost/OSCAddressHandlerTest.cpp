// The OSC address tables: exact lookups, the first registration winning, removal by
// tag and by prefix, and lookups on other threads while the tables change.
#include "scripthost/OSCAddressHandler.h"
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using Table = OSCAddressHandler::Table;

namespace
{
    // The returned handler holds out by reference and name by value, so the string has to outlive
    // every call, while the name may be a temporary. Which text ends up in the string tells which
    // registration ran.
    ActionCallback::Handler handlerNamed (juce::String& out, const juce::String& name)
    {
        return [&out, name] (const juce::OSCMessage&) { out = name; };
    }
}

TEST (OSCAddressHandler, ExactLookupsAndFirstRegistrationWins)
{
    OSCAddressHandler h;
    juce::String hit;

    h.addRealtimeHandler ("/a", handlerNamed (hit, "first"), 7);
    // The second registration of an address is dropped whole, tag included: the call below gives
    // "first" and the tag stays 7, not 8.
    h.addRealtimeHandler ("/a", handlerNamed (hit, "second"), 8);
    h.addMessageThreadHandler ("/m", handlerNamed (hit, "message"));

    auto f = h.handleRealtimeMessage ("/a");
    ASSERT_TRUE (f != nullptr);
    f (juce::OSCMessage ("/a"));
    EXPECT_EQ (hit, "first");
    EXPECT_EQ (h.getTag (Table::realtime, "/a"), 7);

    EXPECT_TRUE (h.handleRealtimeMessage ("/A") == nullptr);       // case-sensitive
    EXPECT_TRUE (h.handleRealtimeMessage ("/never") == nullptr);
    EXPECT_TRUE (h.handleMessage ("/a") == nullptr);               // the tables are apart
    EXPECT_TRUE (h.handleRealtimeMessage ("/m") == nullptr);
    EXPECT_TRUE (h.handleMessage ("/m") != nullptr);
    // An address added without a tag reads back as -1.
    EXPECT_EQ (h.getTag (Table::messageThread, "/m"), -1);
}

TEST (OSCAddressHandler, RemovalByTagAndByPrefix)
{
    OSCAddressHandler h;
    juce::String hit;

    h.addRealtimeHandler ("/s/1", handlerNamed (hit, "1"), 5);
    h.addRealtimeHandler ("/s/2", handlerNamed (hit, "2"), 5);
    h.addRealtimeHandler ("/other", handlerNamed (hit, "o"), 6);

    // Each call removes one entry with the tag and returns whether it found one. Two entries carry
    // tag 5, so the calls give true, true, false, and "/other" is the one entry left.
    EXPECT_FALSE (h.removeOSCHandlerWithTag (Table::realtime, 99));
    EXPECT_TRUE (h.removeOSCHandlerWithTag (Table::realtime, 5));
    EXPECT_TRUE (h.removeOSCHandlerWithTag (Table::realtime, 5));
    EXPECT_FALSE (h.removeOSCHandlerWithTag (Table::realtime, 5));
    EXPECT_EQ (h.getNumHandlers (Table::realtime), 1);

    h.addRealtimeHandler ("/Knob/SetValue", handlerNamed (hit, "k"));
    h.addRealtimeHandler ("/Knob2/SetValue", handlerNamed (hit, "k2"));
    h.addRealtimeHandler ("/KnobX", handlerNamed (hit, "kx"));
    h.addMessageThreadHandler ("/Knob/GetValue", handlerNamed (hit, "km"));

    // An empty prefix removes nothing rather than matching every address: "/other" and the three
    // added above still make 4.
    h.removeHandlersUnderPrefix ({});
    EXPECT_EQ (h.getNumHandlers (Table::realtime), 4);

    // The prefix is given without its slash and has to equal the whole first part of the address.
    // "/Knob/..." goes from both tables, while "/Knob2/SetValue" and "/KnobX" merely begin with
    // the same letters and stay.
    h.removeHandlersUnderPrefix ("Knob");
    EXPECT_FALSE (h.hasHandler (Table::realtime, "/Knob/SetValue"));
    EXPECT_FALSE (h.hasHandler (Table::messageThread, "/Knob/GetValue"));
    EXPECT_TRUE (h.hasHandler (Table::realtime, "/Knob2/SetValue"));
    EXPECT_TRUE (h.hasHandler (Table::realtime, "/KnobX"));
}

TEST (OSCAddressHandler, OneLookupResolvesBothThreadsUntilTheTableChanges)
{
    juce::String hit;
    // Held by pointer so that the table can be destroyed halfway through the test while earlier
    // resolutions are still in use.
    auto h = std::make_unique<OSCAddressHandler>();
    h->addRealtimeHandler ("/k/SetValue", handlerNamed (hit, "receive"), 3);
    h->addMessageThreadHandler ("/k/SetValue", handlerNamed (hit, "message"));

    // One route holds both threads' handlers; removing one thread's keeps the other.
    auto r = h->resolve ("/k/SetValue");
    ASSERT_NE (r.route, nullptr);
    ASSERT_TRUE (r.route->onReceiveThread != nullptr && r.route->onMessageThread != nullptr);
    EXPECT_EQ (r.route->receiveThreadTag, 3);
    EXPECT_TRUE (r.isCurrent());
    EXPECT_EQ (h->resolve ("/k/GetValue").route, nullptr);

    // The removal leaves the route in r as it was, so its receive handler can still be called
    // below. Only a new question to the table shows that the handler is gone.
    EXPECT_TRUE (h->removeOSCHandlerWithTag (Table::realtime, 3));
    EXPECT_FALSE (r.isCurrent()) << "a change supersedes what was resolved before it";
    r.route->onReceiveThread (juce::OSCMessage ("/k/SetValue"));
    EXPECT_EQ (hit, "receive") << "a held route stays valid";
    EXPECT_FALSE (h->hasHandler (Table::realtime, "/k/SetValue"));
    EXPECT_TRUE (h->hasHandler (Table::messageThread, "/k/SetValue"));
    EXPECT_EQ (h->getNumHandlers (Table::realtime), 0);
    // The message thread's handler alone is enough to keep the handle in use.
    EXPECT_TRUE (h->isHandleInUse ("k"));

    // A change that changes nothing leaves the resolution current.
    auto again = h->resolve ("/k/SetValue");
    // The address already has a message thread handler, so this one is ignored, and no address
    // lies under "other". Neither call alters the table.
    h->addMessageThreadHandler ("/k/SetValue", handlerNamed (hit, "second"));
    h->removeHandlersUnderPrefix ("other");
    EXPECT_TRUE (again.isCurrent());

    // A table that goes supersedes its last snapshot.
    h.reset();
    // The table no longer exists here, so the resolution has to answer from what it holds itself.
    EXPECT_FALSE (again.isCurrent());
    again.route->onMessageThread (juce::OSCMessage ("/k/SetValue"));
    EXPECT_EQ (hit, "message");
}

TEST (OSCAddressHandler, HandleInUse)
{
    OSCAddressHandler h;
    juce::String hit;
    h.addMessageThreadHandler ("/Fader/SetValue", handlerNamed (hit, "f"));

    // A handle counts as in use only when it equals the whole first part of a registered address.
    // An empty handle, the beginning "Fad" and the later part "SetValue" do not.
    EXPECT_FALSE (h.isHandleInUse ({}));
    EXPECT_TRUE (h.isHandleInUse ("Fader"));
    EXPECT_FALSE (h.isHandleInUse ("Fad"));
    EXPECT_FALSE (h.isHandleInUse ("SetValue"));
}

TEST (OSCAddressHandler, LookupsWhileTheTablesChange)
{
    OSCAddressHandler h;
    std::atomic<bool> stop { false };
    std::atomic<int> calls { 0 }, misses { 0 };

    // Tag 1 and an address outside "churn" keep this entry clear of both kinds of removal below,
    // so a miss could only come from a lookup disturbed by a change.
    h.addRealtimeHandler ("/stable", [&calls] (const juce::OSCMessage&) { ++calls; }, 1);

    std::vector<std::thread> readers;

    for (int r = 0; r < 3; ++r)
    {
        readers.emplace_back ([&]
        {
            const juce::OSCMessage message ("/stable");

            while (! stop)
            {
                if (auto f = h.handleRealtimeMessage ("/stable"))
                    f (message);
                else
                    ++misses;

                // This address comes and goes, so finding nothing is normal and is not counted.
                // When a handler is found, the writer may remove the address before the call, and
                // the handler must still work.
                if (auto g = h.handleRealtimeMessage ("/churn/3"))
                    g (message);
            }
        });
    }

    // The writer adds and removes many addresses, by tag and by prefix, while the
    // readers look up; the stable entry must always be found.
    for (int round = 0; round < 300; ++round)
    {
        for (int i = 0; i < 10; ++i)
            h.addRealtimeHandler ("/churn/" + juce::String (i), [] (const juce::OSCMessage&) {}, 2);

        // Even rounds clear the ten addresses by tag with a single call, odd rounds by prefix.
        // Either way none is left, so the next round adds them anew instead of meeting duplicates,
        // and the final count is 1.
        if (round % 2 == 0)
            h.removeAllOSCHandlersWithTag (Table::realtime, 2);
        else
            h.removeHandlersUnderPrefix ("churn");
    }

    // On a busy machine the readers may start late: let them have a turn.
    for (int wait = 0; calls.load() == 0 && wait < 2000; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    // Set before joining, since the readers loop until they see it.
    stop = true;

    for (auto& t : readers)
        t.join();

    EXPECT_EQ (misses.load(), 0);
    EXPECT_GT (calls.load(), 0);
    EXPECT_EQ (h.getNumHandlers (Table::realtime), 1);
}
