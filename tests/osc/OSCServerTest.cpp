// The OSC server in this process on loopback: real UDP datagrams from peers with
// chosen source addresses, replies caught by a peer standing in for the remote client.

#include "OSCPacketDecoderCorpus.h"
#include "OSCTestPeer.h"

#include "base/AudioThreadMark.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "TestEngineContext.h"
#include "osc/OSCServer.h"
#include "ui/MultiFieldQueryDialog.h"

#include "MessagePump.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace
{
/** Records what is written to the log. */
struct CapturingLogger : public juce::Logger
{
    // Runs on whichever thread writes to the log, the receive thread included, so the line is
    // appended under the mutex.
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> sl (lock);
        lines.add (message);
    }

    // Counts lines, not occurrences: a line that holds the text twice adds one. The match is
    // case-sensitive and may fall anywhere in the line, so a prefix such as "127.0.1." counts the
    // lines for a whole group of hosts.
    int count (const juce::String& text)
    {
        const std::lock_guard<std::mutex> sl (lock);
        int n = 0;
        for (auto& l : lines)
            n += l.contains (text) ? 1 : 0;
        return n;
    }

    std::mutex lock;
    juce::StringArray lines;
};

// The probe is destroyed on return, so it no longer holds the port when the server comes to bind
// it.
int freePort()
{
    kvtest::OSCTestPeer probe;
    return probe.getPort();
}

// The order of the members matters. JUCE must be up before the engine and outlive it, options
// refers into engine, and the constructor body reads port and client.getPort(). The server itself
// is a singleton, not a member; the destructor deletes it by hand.
struct OSCServerOnLoopback : public ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    kvtest::TestEngineContext engine;
    // Tests write the settings here; the server takes them up at the next applySettings().
    juce::PropertySet& options = engine.options;
    kvtest::OSCTestPeer client;   // the remote client
    int port = freePort();
    CapturingLogger logger;

    // Guards received, which handlers append to from two threads. It is not recursive, so it must
    // not be held while the message loop runs.
    std::mutex lock;
    juce::StringArray received;   // "R:" receive thread, "M:" message thread

    OSCServerOnLoopback()
    {
        // Installed before the first call to server(), which creates the singleton, so that its
        // first log lines are caught too.
        juce::Logger::setCurrentLogger (&logger);
        options.setValue (OptionKeys::OSCEnabled, true);
        options.setValue (OptionKeys::OSCRackspaceListeningPort, port);
        options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
        options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
        // Comes after all four options are set, because it starts listening with what they hold at
        // this moment.
        server()->applySettings();

        // Builds a handler that turns a message into one line: prefix, address, then the arguments
        // separated by blanks. An int32 of 2 sent to "/B" becomes "R:/B 2" or "M:/B 2", depending
        // on the table the handler was put in.
        auto record = [this] (const char* prefix)
        {
            return [this, prefix] (const juce::OSCMessage& m)
            {
                juce::String line (prefix);
                line << m.getAddressPattern().toString();
                // Whatever is neither int32 nor float32 is read as a string, so tests may send
                // these addresses only those three types.
                for (auto& a : m)
                    line << " " << (a.isInt32() ? juce::String (a.getInt32()) : a.isFloat32() ? juce::String (a.getFloat32()) : a.getString());
                const std::lock_guard<std::mutex> sl (lock);
                received.add (line);
            };
        };
        // Each address gets a handler of both kinds, so a message that is served fully leaves two
        // lines. That is why tests wait for twice as many lines as they send messages.
        for (auto* address : { "/Ping", "/A", "/B", "/C", "/D" })
        {
            server()->getHandlers().addRealtimeHandler (address, record ("R:"));
            server()->getHandlers().addMessageThreadHandler (address, record ("M:"));
        }
        // A message-thread command that answers.
        server()->getHandlers().addMessageThreadHandler ("/Ask", [] (const juce::OSCMessage&)
        {
            // Nothing is added to received here, so a test of "/Ask" has to pump for a fixed time
            // instead of waiting for lines.
            juce::OSCMessage reply ("/Answer");
            reply.addInt32 (42);
            // Without an explicit destination the reply goes to the address and port in the
            // options, which are those of client, not to the peer that asked.
            OSCServer::getInstanceIfExists()->sendMessage (reply);
        });
    }

    ~OSCServerOnLoopback() override
    {
        // The handlers capture this and the server may still log while it stops, so it goes first,
        // while the members and the logger are in place.
        OSCServer::deleteInstance();
        // JUCE keeps only a raw pointer to the logger, so it is cleared before the member is
        // destroyed.
        juce::Logger::setCurrentLogger (nullptr);
    }

    OSCServer* server()   { return OSCServer::getInstance (engine.context()); }

    // Message-thread handlers run only while this dispatches, so "M:" lines appear during a pump
    // and at no other time. Call it on the test's own thread, which is the message thread.
    void pump (int ms = 150)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
    }

    // Returns a copy of all lines once there are at least count of them, or what there is at the
    // timeout. It never fails by itself; the caller compares the result. The count covers the
    // whole test, not just new lines. Asking for one line more than expected makes it wait out the
    // timeout, which shows that nothing further comes.
    juce::StringArray waitForLines (int count, int timeoutMs = 3000)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        for (;;)
        {
            // Pumps before taking the lock: the handlers that run in this turn lock the same mutex
            // and would deadlock if it were held here.
            pump (20);
            const std::lock_guard<std::mutex> sl (lock);
            if (received.size() >= count || juce::Time::getMillisecondCounter() > deadline)
                return received;
        }
    }
};
} // namespace

TEST_F (OSCServerOnLoopback, DispatchesOnTheReceiveThreadThenTheMessageThreadAndRepliesOnlyToTheRemoteClient)
{
    ASSERT_TRUE (server()->isConnected());
    // A separate peer from client, so that a reply to the configured remote client can be told
    // from a reply to the datagram's source.
    kvtest::OSCTestPeer sender;

    ASSERT_TRUE (sender.send (port, "/Ping", lo_message_new()));
    const auto lines = waitForLines (2);
    EXPECT_EQ (lines, juce::StringArray ({ "R:/Ping", "M:/Ping" }));

    ASSERT_TRUE (sender.send (port, "/Ask", lo_message_new()));
    pump (100);
    const auto reply = client.receive();
    ASSERT_EQ (reply.size(), 1u);
    EXPECT_EQ (reply[0].getAddressPattern().toString(), "/Answer");
    EXPECT_EQ (reply[0][0].getInt32(), 42);
    EXPECT_TRUE (sender.receive (300).empty()) << "the sender as such gets nothing";

    // Exact, case-sensitive lookups; a wildcard is taken literally.
    ASSERT_TRUE (sender.send (port, "/ping", lo_message_new()));
    ASSERT_TRUE (sender.send (port, "/P*", lo_message_new()));
    pump (200);
    // The two lines are those of the first "/Ping". Asking for a third keeps the loop running for
    // the full 300 ms, in which a wrong match would show.
    EXPECT_EQ (waitForLines (3, 300).size(), 2);
}

TEST_F (OSCServerOnLoopback, TheMessageThreadRunsWhatTheTableHoldsWhenTheMessageComesToIt)
{
    // The receive thread resolves the address once and hands the route on with the
    // message; here its own receive-thread handler replaces the message-thread handler
    // before the message thread's turn. The replaced handler must never run.
    auto& table = server()->getHandlers();
    table.addMessageThreadHandler ("/Swap/It", [this] (const juce::OSCMessage&)
    {
        const std::lock_guard<std::mutex> sl (lock);
        received.add ("M:old");
    });
    table.addRealtimeHandler ("/Swap/It", [&table, this] (const juce::OSCMessage&)
    {
        {
            const std::lock_guard<std::mutex> sl (lock);
            received.add ("R:swap");
        }
        // The prefix has no leading slash, yet covers "/Swap/It". It takes out this receive-thread
        // handler along with the old message-thread one, which is why the second message leaves no
        // "R:" line.
        table.removeHandlersUnderPrefix ("Swap");
        table.addMessageThreadHandler ("/Swap/It", [this] (const juce::OSCMessage&)
        {
            const std::lock_guard<std::mutex> sl (lock);
            received.add ("M:new");
        });
    });

    kvtest::OSCTestPeer sender;
    ASSERT_TRUE (sender.send (port, "/Swap/It", lo_message_new()));
    EXPECT_EQ (waitForLines (2).joinIntoString ("|"), "R:swap|M:new");

    // The next one finds the new route alone, resolved and run once.
    ASSERT_TRUE (sender.send (port, "/Swap/It", lo_message_new()));
    EXPECT_EQ (waitForLines (3).joinIntoString ("|"), "R:swap|M:new|M:new");
    // Gives a second, unwanted run of the handler time to show before the lines are counted.
    pump (100);
    const std::lock_guard<std::mutex> sl (lock);
    EXPECT_EQ (received.size(), 3);
}

TEST_F (OSCServerOnLoopback, AFloodNeverHoldsTheMessageLoopAndLosesNothingUncounted)
{
    // Two tablets send as fast as they can while the message loop takes short turns. A
    // turn of the loop must end however fast datagrams come (a hang here is the fault),
    // and every message the receive thread handled reaches the message thread in the
    // order of arrival or is counted as dropped.
    std::atomic<bool> stop { false };
    auto flood = [&] (int sender)
    {
        // Created inside the thread, so each tablet has a socket of its own.
        kvtest::OSCTestPeer tablet;
        for (int i = 0; ! stop.load(); ++i)
        {
            auto* m = lo_message_new();
            // The value carries both sender and sequence: 20000017 is message 17 of sender 2, and
            // dividing by 10000000 gives the sender back. This holds while a sender stays below
            // ten million messages.
            lo_message_add_int32 (m, sender * 10000000 + i);
            tablet.send (port, "/A", m);
        }
    };
    std::thread first (flood, 1), second (flood, 2);

    int turns = 0;
    for (; turns < 300; ++turns)
        pump (1);
    // Both threads use stop and port by reference, so they are joined before the test goes on.
    // After that no new datagrams are sent and the two counts can settle.
    stop = true;
    first.join();
    second.join();

    juce::int64 onReceiveThread = 0, onMessageThread = 0;
    bool ordered = true;

    // The loop drains what the receive thread queued before the flood stopped; on a
    // busy machine that takes longer than one short turn, so it runs until every
    // message is delivered or counted (or a generous limit passes).
    const auto delivered = [&]
    {
        // Each call counts again from the start of received, so the totals reflect one consistent
        // view taken under the lock.
        onReceiveThread = onMessageThread = 0;
        ordered = true;
        const std::lock_guard<std::mutex> sl (lock);
        // Indexed by sender number, 1 or 2; slot 0 stays unused. Starting at -1 lets the first
        // value of each sender pass the comparison.
        int last[3] = { -1, -1, -1 };
        for (auto& line : received)
        {
            if (line.startsWith ("R:"))
            {
                ++onReceiveThread;
                continue;
            }
            ++onMessageThread;
            const int value = line.fromLastOccurrenceOf (" ", false, false).getIntValue();
            // Order is checked for each sender by itself, since the two floods interleave freely.
            // A gap is allowed, because messages may be dropped, but a repeat or a step back is
            // not.
            auto& previous = last[value / 10000000];
            ordered = ordered && value > previous;
            previous = value;
        }
        // The balance that must come out: with 5000 lines from the receive thread and 800 counted
        // as dropped, the message thread must have 4200.
        return onMessageThread + server()->getCounters().droppedInbound == onReceiveThread;
    };

    // The lock is released when delivered() returns, so the handlers can take it during the pump.
    // The totals checked below are those of the last call.
    for (const auto deadline = juce::Time::getMillisecondCounter() + 20000;
         ! delivered() && juce::Time::getMillisecondCounter() < deadline;)
        pump (50);

    EXPECT_EQ (turns, 300);
    EXPECT_GT (onReceiveThread, 0);
    EXPECT_TRUE (ordered);
    EXPECT_EQ (onMessageThread + server()->getCounters().droppedInbound, onReceiveThread);
}

TEST_F (OSCServerOnLoopback, WalksBundlesDepthFirstWhateverTheirTimeTags)
{
    kvtest::OSCTestPeer sender;

    lo_timetag later;
    lo_timetag_now (&later);
    later.sec += 3600;   // an hour ahead: still dispatched at once

    auto* inner = lo_bundle_new (later);
    auto* b = lo_message_new();
    lo_message_add_int32 (b, 2);
    lo_bundle_add_message (inner, "/B", b);
    auto* c = lo_message_new();
    lo_message_add_string (c, "three");
    lo_bundle_add_message (inner, "/C", c);

    auto* outer = lo_bundle_new (later);
    auto* a = lo_message_new();
    lo_message_add_float (a, 1.5f);
    lo_bundle_add_message (outer, "/A", a);
    // Placed between "/A" and "/D" so that the order tells: depth first gives A, B, C, D, while
    // level by level would give A, D, B, C.
    lo_bundle_add_bundle (outer, inner);
    lo_bundle_add_message (outer, "/D", lo_message_new());

    size_t size = 0;
    // Given no buffer, liblo allocates one with malloc and stores its length in size, so the
    // caller releases it with free().
    void* bytes = lo_bundle_serialise (outer, nullptr, &size);
    ASSERT_TRUE (sender.sendBytes (port, bytes, size));
    free (bytes);
    // Frees the nested bundle and the messages of both as well, so a, b, c and inner must not be
    // freed separately.
    lo_bundle_free_recursive (outer);

    // Four messages with two lines each. The expected order has the whole bundle through the
    // receive thread before the message thread handles its first message.
    const auto lines = waitForLines (8);
    EXPECT_EQ (lines, juce::StringArray ({ "R:/A 1.5", "R:/B 2", "R:/C three", "R:/D",
                                           "M:/A 1.5", "M:/B 2", "M:/C three", "M:/D" }));
}

TEST_F (OSCServerOnLoopback, ServesOtherHostsOnlyWhenAllowedAndLogsARefusedHostOnce)
{
    // Both addresses belong to this machine but differ as source addresses, and only the first is
    // the remote client's in the options.
    kvtest::OSCTestPeer local ("127.0.0.1"), other ("127.0.0.2");
    ASSERT_TRUE (other.isBound());

    struct Case { const char* allowed; bool served; };
    const Case cases[] = {
        { nullptr, false },                     // default: the remote client's address only
        { "10.0.0.7, 127.0.0.2", true },
        { "*", true },
        { "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.allowed == nullptr ? "(unset)" : c.allowed);
        // A null entry removes the option, which is not the same as storing an empty text, though
        // both leave only the remote client's address served.
        if (c.allowed == nullptr)
            options.removeValue (OptionKeys::OSCAllowedSenders);
        else
            options.setValue (OptionKeys::OSCAllowedSenders, c.allowed);
        server()->applySettings();
        {
            // Cleared after the new settings are applied, so that lines of the previous case do
            // not count for this one.
            const std::lock_guard<std::mutex> sl (lock);
            received.clear();
        }

        // Two datagrams from the same host, so that a refusal logged per datagram would give two
        // lines instead of one. The local peer sends last: once its lines are in, the server has
        // been past these two.
        ASSERT_TRUE (other.send (port, "/A", lo_message_new()));
        ASSERT_TRUE (other.send (port, "/A", lo_message_new()));
        ASSERT_TRUE (local.send (port, "/B", lo_message_new()));
        // Served, the three messages leave six lines; refused, only the two of "/B" remain.
        const auto lines = waitForLines (c.served ? 6 : 2, 1500);
        EXPECT_EQ (lines.contains ("R:/A"), c.served);
        EXPECT_TRUE (lines.contains ("R:/B")) << "this machine is always served";
        EXPECT_TRUE (lines.contains ("M:/B"));
        // The last case expects a line again although the first had already named this host, so
        // applying settings must let a host be named anew.
        EXPECT_EQ (logger.count ("127.0.0.2"), c.served ? 0 : 1) << logger.lines.joinIntoString ("\n");
        logger.lines.clear();
    }
}

TEST_F (OSCServerOnLoopback, MalformedDatagramsAreDroppedAndCountedAndTheServerStillAnswers)
{
    // The first is the 24-byte message whose address is no UTF-8; the bundles among
    // them hold well-formed messages to "/A" before their fault, which must not run.
    kvtest::OSCTestPeer sender;
    juce::int64 dropped = 0;
    for (const auto& c : kvtest::OSCPacketDecoderCorpus::malformed())
    {
        ASSERT_TRUE (sender.sendBytes (port, c.bytes.data(), c.bytes.size())) << c.name;
        // Each corpus entry says by how much it raises the undecodable counter; the sum is
        // compared at the end.
        dropped += c.dropped;
    }

    // Sent after the malformed ones, so its two lines show both that the receive thread still runs
    // and that it has been through everything before.
    ASSERT_TRUE (sender.send (port, "/Ping", lo_message_new()));
    EXPECT_EQ (waitForLines (2), juce::StringArray ({ "R:/Ping", "M:/Ping" }));
    pump (100);
    EXPECT_EQ (waitForLines (3, 200).size(), 2);
    EXPECT_EQ (server()->getCounters().undecodable, dropped);
}

TEST_F (OSCServerOnLoopback, RefusedHostsAreNamedUpToACapAndTheRestCountedOnce)
{
    // Every address of 127.0.0.0/8 is this machine's: forty hosts that are not allowed
    // each send twice. The log names the first few, says once that it stops naming
    // them, and counts the rest's datagrams when listening stops.
    constexpr int hosts = 40;
    std::vector<std::unique_ptr<kvtest::OSCTestPeer>> strangers;
    for (int i = 1; i <= hosts; ++i)
    {
        strangers.push_back (std::make_unique<kvtest::OSCTestPeer> (("127.0.1." + juce::String (i)).toRawUTF8()));
        ASSERT_TRUE (strangers.back()->isBound());
    }

    // Every host sends once before any sends again, so the second round meets only hosts the
    // server has already refused.
    for (int round = 0; round < 2; ++round)
        for (auto& stranger : strangers)
            ASSERT_TRUE (stranger->send (port, "/A", lo_message_new()));

    // Sleeps instead of pumping: refusals are counted without the message loop. Forty hosts
    // sending twice must bring the counter to 80.
    for (auto deadline = juce::Time::getMillisecondCounter() + 3000;
         server()->getCounters().refusedSenders < 2 * hosts && juce::Time::getMillisecondCounter() < deadline;)
        juce::Thread::sleep (5);
    ASSERT_EQ (server()->getCounters().refusedSenders, 2 * hosts);

    constexpr int named = (int) OSCRefusedSenderLog::maxNamedHosts;
    EXPECT_EQ (logger.count ("127.0.1."), named) << logger.lines.joinIntoString ("\n");
    EXPECT_EQ (logger.count ("without a line each"), 1);
    // One line for each named host plus the single notice that no more will be named.
    EXPECT_EQ (logger.count ("OSC: "), named + 1);

    // Switching off stops the listening, and that is when the summary line is written.
    options.setValue (OptionKeys::OSCEnabled, false);
    server()->applySettings();
    // The named hosts' second datagrams are not part of this number. With a cap of 8, for example,
    // 32 hosts would be left and the line would say 64.
    EXPECT_EQ (logger.count ("OSC: ignored " + juce::String (2 * (hosts - named)) + " more datagrams from hosts not listed"), 1)
        << logger.lines.joinIntoString ("\n");
    EXPECT_EQ (logger.count ("OSC: "), named + 2);
    EXPECT_TRUE (waitForLines (1, 200).isEmpty());
}

TEST_F (OSCServerOnLoopback, SendsNothingWhileOffOrSuspendedAndDropsWhatWasQueued)
{
    server()->setSuspended (true);
    // Discarded, not held back: after the resume only "/AfterResume" reaches the client.
    server()->sendMessage (juce::OSCMessage ("/WhileSuspended"));
    server()->setSuspended (false);
    server()->sendMessage (juce::OSCMessage ("/AfterResume"));
    auto got = client.receiveAll();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].getAddressPattern().toString(), "/AfterResume");

    // Entries still queued when OSC is switched off do not leave.
    for (int i = 0; i < 200; ++i)
        server()->sendMessage (juce::OSCMessage ("/Flood"));
    options.setValue (OptionKeys::OSCEnabled, false);
    server()->applySettings();
    // Takes in whatever left before the switch. How many that is depends on timing, so the number
    // is not checked; it only must not be mistaken for "/WhileOff" below.
    client.receiveAll();
    EXPECT_FALSE (server()->isConnected());
    server()->sendMessage (juce::OSCMessage ("/WhileOff"));
    EXPECT_TRUE (client.receiveAll().empty());

    kvtest::OSCTestPeer sender;
    ASSERT_TRUE (sender.send (port, "/Ping", lo_message_new()));
    EXPECT_TRUE (waitForLines (1, 400).isEmpty()) << "nothing is received while off";
}

TEST_F (OSCServerOnLoopback, HandlesNothingWhileSuspendedNotEvenWhatArrivedJustBefore)
{
    kvtest::OSCTestPeer sender;
    // Reads the lines without running the message loop. waitForLines() would pump and so let the
    // message-thread half run before the server is suspended.
    auto receiveThreadLines = [this]
    {
        const std::lock_guard<std::mutex> sl (lock);
        return received;
    };

    // Arrived before the suspension: its receive-thread half ran, its message-thread
    // half, posted, finds the server suspended when the message loop runs (a gig load
    // runs the loop between its rackspaces).
    ASSERT_TRUE (sender.send (port, "/A", lo_message_new()));
    for (auto deadline = juce::Time::getMillisecondCounter() + 3000;
         receiveThreadLines().isEmpty() && juce::Time::getMillisecondCounter() < deadline;)
        juce::Thread::sleep (5);
    server()->setSuspended (true);
    // Asks for two lines so that the loop runs the full 300 ms, in which the posted half of "/A"
    // gets its turn and must leave nothing.
    EXPECT_EQ (waitForLines (2, 300), juce::StringArray ({ "R:/A" }));

    // Arriving while suspended: nothing at all.
    ASSERT_TRUE (sender.send (port, "/B", lo_message_new()));
    EXPECT_EQ (waitForLines (2, 400), juce::StringArray ({ "R:/A" }));
    // One for the message-thread half of "/A", one for the "/B" that came during the suspension.
    EXPECT_EQ (server()->getCounters().ignoredWhileSuspended, 2);

    server()->setSuspended (false);
    ASSERT_TRUE (sender.send (port, "/C", lo_message_new()));
    // No "M:/A" turns up after the resume: the half skipped during the suspension is gone for
    // good.
    EXPECT_EQ (waitForLines (3), juce::StringArray ({ "R:/A", "R:/C", "M:/C" }));
}

TEST_F (OSCServerOnLoopback, ExplicitDestinationsAndTheAudioThreadPush)
{
    kvtest::OSCTestPeer elsewhere;
    juce::OSCMessage m ("/There");
    m.addString ("x");
    server()->sendMessage (m, "127.0.0.1", elsewhere.getPort());
    auto got = elsewhere.receive();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0][0].getString(), "x");
    EXPECT_TRUE (client.receive (200).empty());

    std::thread audio ([]
    {
        // Marks this thread as an audio thread while it is in scope. Under the mark sendMessage()
        // is refused and counted, while pushParameterFeedback() is accepted.
        const AudioThreadMark::Scope mark;
        OSCServer::getInstanceIfExists()->sendMessage (juce::OSCMessage ("/Refused"));
        EXPECT_TRUE (OSCServer::getInstanceIfExists()->pushParameterFeedback ("synth", 3, 0.5f));
    });
    audio.join();

    // The single message is the feedback: "synth" goes into the address, then come the index 3 as
    // int32 and the value 0.5 as float32.
    got = client.receiveAll();
    ASSERT_EQ (got.size(), 1u);
    EXPECT_EQ (got[0].getAddressPattern().toString(), "/synth/SetParam");
    ASSERT_EQ (got[0].size(), 2);
    EXPECT_EQ (got[0][0].getInt32(), 3);
    EXPECT_FLOAT_EQ (got[0][1].getFloat32(), 0.5f);
    EXPECT_EQ (server()->getCounters().refusedOnAudioThread, 1);
}

TEST_F (OSCServerOnLoopback, ATakenPortIsReportedAndSwitchesOSCOff)
{
    kvtest::OSCTestPeer holder;   // another program on the port
    options.setValue (OptionKeys::OSCRackspaceListeningPort, holder.getPort());
    // Failing to bind only leaves the server unconnected here; the box and the switching off come
    // with checkListening().
    server()->applySettings();
    EXPECT_FALSE (server()->isConnected());

    // Answers each box with button 0 and records the request, so no window opens.
    DialogService::ScopedHandler boxes (0);
    EXPECT_FALSE (server()->checkListening());
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "OSC Listening Failure: port number " + juce::String (holder.getPort()));
    EXPECT_TRUE (boxes.getRequests()[0].message.startsWith ("Korvane could not open your selected port"));
    EXPECT_FALSE (server()->isEnabled());
    EXPECT_FALSE (options.getBoolValue (OptionKeys::OSCEnabled, true));
    EXPECT_TRUE (server()->checkListening()) << "off: nothing more to report";
}

TEST_F (OSCServerOnLoopback, TheListeningFailureBoxOnScreen)
{
    kvtest::OSCTestPeer holder;
    options.setValue (OptionKeys::OSCRackspaceListeningPort, holder.getPort());
    server()->applySettings();

    uitest::SystemLook look;
    MultiFieldQueryDialog::installAsDialogPresenter();
    bool shown = false;
    // Set up before checkListening(), which does not return until the box has been closed from in
    // here.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        kvtest::pump (50);
        kvtest::saveScreenshot (modal, "osc-listening-failure");
        uitest::findButton (modal, "OK")->triggerClick();
        shown = true;
        return true;
    });

    EXPECT_FALSE (server()->checkListening());
    EXPECT_TRUE (shown);
    EXPECT_FALSE (server()->isEnabled());
    // The presenter is global, so it is taken out again for the tests that follow.
    DialogService::setPresenter (nullptr);
}
