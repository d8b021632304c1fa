/*
 * Runs OSC over UDP in both directions. The receive thread checks the sender, decodes the datagram
 * and runs receive-thread handlers, then passes the messages through the inbound queue to the
 * message thread, which drains them in batches and runs its own handlers. Outgoing messages enter
 * a locked queue, or go straight to the socket when asked for immediately, while the audio thread
 * pushes fixed records into a queue of its own; the sender thread empties both. Client address and
 * sender policy sit behind settingsLock.
 */
#include "osc/OSCServer.h"

#include "base/AppProperties.h"
#include "base/AudioThreadMark.h"
#include "base/DialogService.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "osc/OSCPacketDecoder.h"
#include "scripthost/GigScript.h"

#include <arpa/inet.h>
#include <cerrno>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

namespace
{
std::atomic<OSCServer*> instance { nullptr };

/** The text of a datagram's source address. */
juce::String addressText (const sockaddr_storage& from)
{
    char text[INET6_ADDRSTRLEN] {};
    if (from.ss_family == AF_INET6)
        inet_ntop (AF_INET6, &reinterpret_cast<const sockaddr_in6&> (from).sin6_addr, text, sizeof (text));
    else if (from.ss_family == AF_INET)
        inet_ntop (AF_INET, &reinterpret_cast<const sockaddr_in&> (from).sin_addr, text, sizeof (text));
    return OSCSenderPolicy::normalise (text);
}

// Runs on the sender thread, so the allocations a juce::OSCMessage needs stay off the audio
// thread. The address pattern constructor throws on a malformed address; transmitRecord catches
// that.
juce::OSCMessage messageOf (const OSCRealtimeRecord& record)
{
    juce::OSCMessage m { juce::OSCAddressPattern (juce::String::fromUTF8 (record.address)) };
    for (int i = 0; i < record.numArguments; ++i)
    {
        const auto& a = record.arguments[(size_t) i];
        if (a.type == 'f')
            m.addFloat32 (a.f);
        else
            m.addInt32 (a.i);
    }
    return m;
}
} // namespace

//==============================================================================
/** The receive thread: one UDP socket on every interface (IPv6 with IPv4 mapped, or
    IPv4 alone where IPv6 is missing). */
class OSCServer::Receiver : public juce::Thread
{
public:
    explicit Receiver (OSCServer& s) : juce::Thread ("OSC"), server (s) {}

    ~Receiver() override
    {
        stop();
    }

    bool bindTo (int port)
    {
        // Checked before the cast to 16 bits, which would turn 65537 into port 1.
        if (port <= 0 || port > 65535)
            return false;

        fd = socket (AF_INET6, SOCK_DGRAM, 0);
        if (fd >= 0)
        {
            int off = 0;
            // With V6ONLY off the one socket also receives IPv4; such senders show up as
            // "::ffff:a.b.c.d", which addressText turns back into plain IPv4.
            setsockopt (fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof (off));
            sockaddr_in6 a {};
            a.sin6_family = AF_INET6;
            a.sin6_addr = in6addr_any;
            a.sin6_port = htons ((uint16_t) port);
            if (bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0)
                return true;
            // errno is read before close, which may change it. A port in use ends the attempt,
            // while any other bind failure goes on to the IPv4 socket below.
            const bool inUse = errno == EADDRINUSE;
            close (fd);
            fd = -1;
            if (inUse)
                return false;
        }

        fd = socket (AF_INET, SOCK_DGRAM, 0);
        if (fd < 0)
            return false;
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl (INADDR_ANY);
        a.sin_port = htons ((uint16_t) port);
        if (bind (fd, reinterpret_cast<sockaddr*> (&a), sizeof (a)) == 0)
            return true;
        close (fd);
        fd = -1;
        return false;
    }

    // The thread has to end before the socket is closed, since run polls fd; its poll gives up
    // after 100 ms, well inside the 2000 ms allowed here. A second call finds fd at -1, so the
    // destructor may follow an explicit stop.
    void stop()
    {
        signalThreadShouldExit();
        stopThread (2000);
        if (fd >= 0)
        {
            close (fd);
            fd = -1;
        }
    }

    void run() override
    {
        // Larger than any UDP payload, whose 16-bit length field stays below 65536, so recvfrom
        // cuts no datagram short.
        std::vector<char> buffer (65536);

        while (! threadShouldExit())
        {
            pollfd p { fd, POLLIN, 0 };
            const int ready = poll (&p, 1, 100);
            if (ready <= 0 || (p.revents & POLLIN) == 0)
                continue;

            sockaddr_storage from {};
            socklen_t fromLength = sizeof (from);
            const auto n = recvfrom (fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*> (&from), &fromLength);
            if (n > 0)
                server.receivedDatagram (buffer.data(), (size_t) n, addressText (from));
        }
    }

private:
    OSCServer& server;
    int fd = -1;
};

//==============================================================================
/** The send thread "OSCTxQueue": writes the audio thread's records first, then one
    queued entry at a time; sleeps on a semaphore (at most 450 ms) when both are empty. */
class OSCServer::Sender : public juce::Thread
{
public:
    explicit Sender (OSCServer& s) : juce::Thread ("OSCTxQueue"), server (s) {}

    // The exit flag is set before the wake-up, so a sleeping thread finds it as soon as its wait
    // returns instead of after up to 450 ms.
    ~Sender() override
    {
        signalThreadShouldExit();
        server.wakeSender();
        stopThread (1000);
    }

    void run() override
    {
        // While records keep coming from the audio thread the sender polls for them
        // every millisecond, so that pushing them never wakes it (a system call on the
        // audio thread); once they stop for a while it sleeps until woken.
        constexpr juce::uint32 pollWhileRecordsCameWithinMs = 250;
        juce::uint32 lastRecordAt = 0;
        bool recordsFlowing = false;

        while (! threadShouldExit())
        {
            bool worked = false;

            OSCRealtimeRecord record;
            // Drained completely before a queued entry is looked at; since one entry at most
            // follows per pass, fresh records do not wait for the whole queue.
            while (server.realtimeQueue.pop (record))
            {
                server.transmitRecord (record);
                worked = recordsFlowing = true;
                lastRecordAt = juce::Time::getMillisecondCounter();
            }

            Entry entry;
            if (server.takeEntry (entry))
            {
                server.transmit (entry);
                worked = true;
            }

            if (worked)
                continue;

            // Unsigned subtraction stays right when the 32-bit millisecond counter wraps: from
            // 4294967290 to 4 gives 10.
            if (recordsFlowing && juce::Time::getMillisecondCounter() - lastRecordAt > pollWhileRecordsCameWithinMs)
                recordsFlowing = false;

            if (recordsFlowing)
            {
                // Waits on the semaphore rather than plain sleeping, so an entry put in by enqueue
                // still ends the wait early.
                waitForWakeUp (1);
                continue;
            }

            // Asleep: a push wakes the sender. The flag is set before the queue is
            // looked at once more, and a push looks at the flag after its record is
            // in, so one of the two always sees the other.
            server.senderAsleep.store (true);
            std::atomic_thread_fence (std::memory_order_seq_cst);
            // Only realtimeQueue needs this second look: enqueue leaves the semaphore raised
            // whatever the flag says, so an entry added after takeEntry ends the wait at once.
            if (server.realtimeQueue.isEmpty())
                waitForWakeUp (450);
            server.senderAsleep.store (false);
        }
    }

private:
    // sem_timedwait takes an absolute time, so retrying after an interrupting signal does not
    // lengthen the wait.
    void waitForWakeUp (int ms)
    {
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        until.tv_nsec += ms * 1000000L;
        // Nanoseconds must stay below one second or the call fails with EINVAL: 700000000 plus 450
        // ms gives 1150000000, carried over as one second and 150000000.
        if (until.tv_nsec >= 1000000000L)
        {
            until.tv_sec += until.tv_nsec / 1000000000L;
            until.tv_nsec %= 1000000000L;
        }
        while (sem_timedwait (&server.wakeUp, &until) != 0 && errno == EINTR) {}
    }

    OSCServer& server;
};

//==============================================================================
OSCServer* OSCServer::getInstance (EngineContext& contextToServe)
{
    if (auto* s = instance.load())
    {
        // An existing server keeps its threads and settings and is only pointed at the new
        // context; applySettings is not run for it here.
        s->context = &contextToServe;
        return s;
    }
    auto* s = new OSCServer (contextToServe);
    // Published before applySettings can open the port, so a drain posted for the very first
    // datagram finds the instance.
    instance = s;
    s->sender->startThread();
    s->applySettings();
    return s;
}

OSCServer* OSCServer::getInstanceIfExists() noexcept
{
    return instance.load();
}

void OSCServer::deleteInstance()
{
    // Emptied first, so a drain already posted to the message loop finds null and does nothing.
    // disconnect then stops the receive thread and logs the refused-host summary, which the
    // destructor alone would not do.
    if (auto* s = instance.exchange (nullptr))
    {
        s->disconnect();
        delete s;
    }
}

OSCServer::OSCServer (EngineContext& contextToServe)
    : context (&contextToServe)
{
    LifecycleTrace::created ("OSCServer");
    // Needed before the Sender exists, as its thread waits on it and its destructor posts it. Both
    // thread objects are only built here; getInstance starts the sender and connect the receiver.
    sem_init (&wakeUp, 0, 0);
    sendSocket.connect ("127.0.0.1", 9);   // binds the kept socket to a port the system chooses
    receiver = std::make_unique<Receiver> (*this);
    sender = std::make_unique<Sender> (*this);
}

OSCServer::~OSCServer()
{
    stopTimer();
    // The sender's destructor wakes its thread through the semaphore, so the semaphore is
    // destroyed only after both thread objects are gone. The inbound queue and the handlers are
    // cleared after the receiver, which uses them.
    sender.reset();
    receiver.reset();
    inbound.clear();
    handlers.clearAllHandlers();
    sem_destroy (&wakeUp);
    LifecycleTrace::deleted ("OSCServer");
}

//==============================================================================
void OSCServer::applySettings()
{
    auto& engine = getContext();
    const bool on = engine.getBoolOption (OptionKeys::OSCEnabled);
    const int port = engine.getIntOption (OptionKeys::OSCRackspaceListeningPort);
    const auto clientAddress = engine.getStringOption (OptionKeys::OSCRemoteClientIPAddress).trim();
    const int clientPort = engine.getIntOption (OptionKeys::OSCRemoteClientListeningPort);

    // Absent and blank differ: without the option the policy gets null and falls back to the
    // client's address, while a blank one gives an empty list, so only this machine is served.
    std::optional<juce::String> allowed;
    if (auto& options = engine.getOptions(); options.containsKey (OptionKeys::OSCAllowedSenders))
        allowed = options.getValue (OptionKeys::OSCAllowedSenders);

    {
        // The receive thread may still be running on the old settings and copies the policy under
        // this lock, so all three values change together.
        const std::lock_guard<std::mutex> sl (settingsLock);
        remoteClientAddress = clientAddress;
        remoteClientPort = clientPort;
        senderPolicy = OSCSenderPolicy (allowed ? &*allowed : nullptr, clientAddress);
    }
    enabled = on;
    listeningPort = port;

    disconnect();
    if (! suspended.load() && enabled.load())
        connect();
}

bool OSCServer::connect()
{
    if (connected.load())
        return true;

    // A failed bind leaves this receiver without a running thread and connected false, which
    // checkListening takes as the failure to report. The log is reset before the thread starts,
    // since from then on it belongs to that thread.
    receiver = std::make_unique<Receiver> (*this);
    refusedSenderLog.reset();

    if (! receiver->bindTo (listeningPort.load()))
        return false;

    receiver->startThread();
    connected = true;
    return true;
}

bool OSCServer::disconnect()
{
    if (! connected.load())
        return false;

    receiver->stop();
    connected = false;

    // The receive thread has stopped: the log of refused hosts is this thread's now.
    const auto summary = refusedSenderLog.takeSummary();
    if (summary.isNotEmpty())
        juce::Logger::writeToLog (summary);
    return false;
}

bool OSCServer::checkListening()
{
    if (! enabled.load() || connected.load())
        return true;

    showListeningFailure (listeningPort.load());
    disconnect();
    enabled = false;

    if (auto* properties = AppProperties::getInstanceIfCreated())
        properties->setOSCEnabled (false);
    else
        getContext().getOptions().setValue (OptionKeys::OSCEnabled, false);
    return false;
}

void OSCServer::showListeningFailure (int port)
{
    juce::Logger::writeToLog ("OSC: port " + juce::String (port) + " could not be opened; OSC switched off");
    DialogService::showMessage (DialogService::Icon::warning,
                                "OSC Listening Failure: port number " + juce::String (port),
                                "Korvane could not open your selected port and will not be able to respond to OSC messages.\n\n"
                                "The most likely reason for this failure is because some other application (possibly even a "
                                "second instance of Korvane) is already listening on that port.\n\n\n"
                                "Possible solutions:\n"
                                "   1) Close the other application if you don't need it.\n"
                                "   2) Change the listening port number in this Korvane instance.");
}

void OSCServer::setSuspended (bool shouldBeSuspended)
{
    // Suspending leaves the socket open; receivedDatagram and the sending side test the flag and
    // discard. Resuming calls connect, which returns at once when the port is already open and
    // opens it if applySettings left it closed meanwhile.
    suspended = shouldBeSuspended;
    if (! shouldBeSuspended && enabled.load())
        connect();
}

juce::String OSCServer::getRemoteClientAddress() const
{
    const std::lock_guard<std::mutex> sl (settingsLock);
    return remoteClientAddress;
}

int OSCServer::getRemoteClientPort() const
{
    const std::lock_guard<std::mutex> sl (settingsLock);
    return remoteClientPort;
}

OSCSenderPolicy OSCServer::getSenderPolicy() const
{
    const std::lock_guard<std::mutex> sl (settingsLock);
    return senderPolicy;
}

OSCServer::Counters OSCServer::getCounters() const noexcept
{
    // Each counter is loaded by itself, so values taken while the threads run need not belong to
    // one moment. undecodable covers received messages the decoder dropped as well as realtime
    // records that could not be made into a message.
    Counters c;
    c.sent = sentCount.load();
    c.droppedQueueFull = droppedQueueFull.load();
    c.droppedRealtime = realtimeQueue.getNumDropped();
    c.refusedOnAudioThread = refusedOnAudioThread.load();
    c.refusedSenders = refusedSenders.load();
    c.undecodable = undecodable.load();
    c.ignoredWhileSuspended = ignoredWhileSuspended.load();
    c.realtimeWakeUps = realtimeWakeUps.load();
    c.droppedInbound = inbound.getNumDropped();
    return c;
}

//==============================================================================
// Receiving
//==============================================================================
void OSCServer::receivedDatagram (const char* data, size_t size, const juce::String& senderAddress)
{
    if (! getSenderPolicy().isAllowed (senderAddress))
    {
        ++refusedSenders;
        const auto line = refusedSenderLog.noteRefused (senderAddress);
        if (line.isNotEmpty())
            juce::Logger::writeToLog (line);
        return;
    }

    // While a gig file is read or written the rackspaces are being rebuilt or walked:
    // nothing is handled, here or when the message loop runs during the load.
    if (suspended.load())
    {
        ++ignoredWhileSuspended;
        return;
    }

    std::vector<juce::OSCMessage> messages;
    undecodable += OSCPacketDecoder::decode (data, size, messages);
    if (messages.empty())
        return;

    std::vector<OSCInboundMessage> resolved;
    resolved.reserve (messages.size());
    for (auto& m : messages)
    {
        resolved.emplace_back (std::move (m));
        dispatchOnReceiveThread (resolved.back());
    }

    bool startedDropping = false;
    const bool mustDrain = inbound.push (std::move (resolved), startedDropping);
    if (startedDropping)
        juce::Logger::writeToLog ("OSC: incoming messages dropped, more arrive than can be handled");

    if (mustDrain)
        juce::MessageManager::callAsync ([]
        {
            // The server is looked up again when the callback runs, because it may have been
            // deleted while the call was waiting.
            if (auto* s = OSCServer::getInstanceIfExists())
                s->drainInbound();
        });
}

void OSCServer::drainInbound()
{
    const bool more = inbound.takeBatch (inboundBatch, inboundBatchPerTurn);

    // Suspension can begin after a message was queued, so it is tested again here. This adds one
    // per message, while receivedDatagram adds one per datagram.
    if (isSuspended())
        ignoredWhileSuspended += (juce::int64) inboundBatch.size();
    else
        for (auto& m : inboundBatch)
            dispatchOnMessageThread (m);

    inboundBatch.clear();

    // The rest waits for the next turn of the loop: a timer, so that whatever else is
    // posted (a repaint, a switch, the performer's click) runs in between.
    if (more)
    {
        if (! isTimerRunning())
            startTimer (1);
    }
    else
    {
        stopTimer();
    }
}

void OSCServer::timerCallback()
{
    drainInbound();
}

namespace
{
using Resolution = OSCAddressHandler::Resolution;

const ActionCallback::Handler* receiveThreadHandler (const Resolution& r) noexcept
{
    return r.route != nullptr && r.route->onReceiveThread != nullptr ? &r.route->onReceiveThread : nullptr;
}

const ActionCallback::Handler* messageThreadHandler (const Resolution& r) noexcept
{
    return r.route != nullptr && r.route->onMessageThread != nullptr ? &r.route->onMessageThread : nullptr;
}

/** The rackspace as a message may reach it: null while it is being destroyed. */
template <typename Rack>
Rack* reachable (Rack* rackspace) noexcept
{
    return rackspace != nullptr && ! rackspace->isBeingDestroyed() ? rackspace : nullptr;
}
} // namespace

// Each table is looked up once, on the receive thread, just before its receive-thread
// handler would run (a handler that runs first may change what the next table holds);
// the routes found travel with the message to the message thread.
void OSCServer::dispatchOnReceiveThread (OSCInboundMessage& in)
{
    const auto address = in.message.getAddressPattern().toString();
    auto& engine = getContext();
    bool handled = false;

    // Held for reading through the lookups and the handlers, so whoever takes this lock for
    // writing waits until the whole dispatch is over.
    const juce::ScopedReadLock guard (RackSpace::getOSCDispatchLock());

    if (auto* gig = engine.findGig())
    {
        // gig, current and global are remembered along with the routes, so dispatchOnMessageThread
        // can tell whether those still apply.
        in.gig = gig;

        if (auto* current = reachable (gig->getCurrentRackspace (false)))
        {
            in.current = current;
            in.atCurrent = current->getOSCTable().resolve (address);
            if (auto* handler = receiveThreadHandler (in.atCurrent))
            {
                handled = true;
                (*handler) (in.message);
            }
        }

        if (auto* global = reachable (gig->getGlobalRackspace()))
        {
            in.global = global;
            in.atGlobal = global->getOSCTable().resolve (address);
            auto* handler = receiveThreadHandler (in.atGlobal);
            handled = handler != nullptr;
            if (handler != nullptr)
                (*handler) (in.message);
        }
    }

    // Resolved even when a rackspace handled the message, because the message thread decides anew
    // and may need this route; only the call below depends on handled.
    in.atServer = handlers.resolve (address);
    if (! handled)
        if (auto* handler = receiveThreadHandler (in.atServer))
            (*handler) (in.message);

    // The gig script hears every message on the receive thread, handled or not.
    if (auto* script = engine.findGigScript())
    {
        const auto atScript = script->getOSCTable().resolve (address);
        if (auto* handler = receiveThreadHandler (atScript))
            (*handler) (in.message);
    }
}

void OSCServer::dispatchOnMessageThread (OSCInboundMessage& in)
{
    auto& engine = getContext();
    auto* gig = engine.findGig();
    RackSpace* current = gig != nullptr ? reachable (gig->getCurrentRackspace (false)) : nullptr;
    RackSpace* global = gig != nullptr ? reachable (gig->getGlobalRackspace()) : nullptr;

    // A switch, a new gig or a changed table since the receive thread resolved the
    // address: the routes it found may be gone, so the address is resolved afresh.
    const bool asResolved = gig == in.gig && current == in.current && global == in.global
                            && (current == nullptr || in.atCurrent.isCurrent())
                            && (global == nullptr || in.atGlobal.isCurrent())
                            && in.atServer.isCurrent();
    // After a switch from rackspace A to B in between, current differs from in.current and all
    // three tables are looked up again, not just the changed one.
    if (! asResolved)
    {
        const auto address = in.message.getAddressPattern().toString();
        in.atCurrent = current != nullptr ? current->getOSCTable().resolve (address) : Resolution();
        in.atGlobal = global != nullptr ? global->getOSCTable().resolve (address) : Resolution();
        in.atServer = handlers.resolve (address);
    }

    // Starts afresh: whether a receive-thread handler took the message has no bearing here.
    bool handled = false;

    if (current != nullptr)
        if (auto* handler = messageThreadHandler (in.atCurrent))
        {
            handled = true;
            (*handler) (in.message);
        }

    if (global != nullptr)
    {
        auto* handler = messageThreadHandler (in.atGlobal);
        handled = handler != nullptr;
        if (handler != nullptr)
            (*handler) (in.message);
    }

    if (! handled)
        if (auto* handler = messageThreadHandler (in.atServer))
            (*handler) (in.message);
}

//==============================================================================
// Sending
//==============================================================================
bool OSCServer::resolveDestination (juce::String& host, int& port) const
{
    if (suspended.load() || ! enabled.load())
        return false;

    if (host.isEmpty() || port < 0)
    {
        const std::lock_guard<std::mutex> sl (settingsLock);
        if (host.isEmpty())
            host = remoteClientAddress;
        if (port < 0)
            port = remoteClientPort;
    }
    return host.isNotEmpty() && port > 0 && port <= 65535;
}

void OSCServer::sendMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately)
{
    Entry e;
    // kind tells transmit which member to send: 1 for message, 2 for bundle.
    e.kind = 1;
    e.message = message;
    send (std::move (e), host, port, immediately);
}

void OSCServer::sendBundle (const juce::OSCBundle& bundle, const juce::String& host, int port, bool immediately)
{
    Entry e;
    e.kind = 2;
    e.bundle = bundle;
    send (std::move (e), host, port, immediately);
}

// Never from the audio thread (counted there instead); an entry without a valid
// destination is dropped.
void OSCServer::send (Entry&& e, const juce::String& host, int port, bool immediately)
{
    if (AudioThreadMark::isAudioThread())
    {
        ++refusedOnAudioThread;
        return;
    }

    e.host = host;
    e.port = port;
    // Settled now rather than when sent, so a queued entry keeps its destination if the client's
    // address changes later.
    if (! resolveDestination (e.host, e.port))
        return;

    // An immediate entry goes out on the calling thread and can overtake entries still queued.
    if (immediately)
        transmit (e);
    else
        enqueue (std::move (e));
}

void OSCServer::sendBundleToRemoteClient (const juce::OSCBundle& bundle)
{
    sendBundle (bundle, {}, -1, false);
}

void OSCServer::enqueue (Entry&& entry)
{
    {
        const std::lock_guard<std::mutex> sl (queueLock);
        // When the queue is full the newcomer is dropped and the older entries stay.
        if (queue.size() >= maxQueuedEntries)
        {
            ++droppedQueueFull;
            return;
        }
        queue.push_back (std::move (entry));
    }
    wakeSender();
}

bool OSCServer::takeEntry (Entry& entry)
{
    const std::lock_guard<std::mutex> sl (queueLock);
    if (queue.empty())
        return false;
    // Moved out so that transmit runs without queueLock and a slow send does not hold up enqueue.
    entry = std::move (queue.front());
    queue.pop_front();
    return true;
}

void OSCServer::wakeSender() noexcept
{
    int value = 0;
    // One pending post is enough, since the sender goes through both queues after taking it. Two
    // callers that both read 0 post twice, which costs one extra pass.
    if (sem_getvalue (&wakeUp, &value) == 0 && value > 0)
        return;
    sem_post (&wakeUp);
}

void OSCServer::transmit (const Entry& entry)
{
    // The socket layer never runs on the audio thread.
    if (AudioThreadMark::isAudioThread())
    {
        ++refusedOnAudioThread;
        return;
    }

    // Entries queued before OSC was switched off or suspended are dropped here.
    if (suspended.load() || ! enabled.load())
        return;

    // Immediate sends from other threads share sendSocket with the sender thread, so sends are
    // made one at a time.
    const std::lock_guard<std::mutex> sl (socketLock);
    try
    {
        const bool ok = entry.kind == 1 ? sendSocket.sendToIPAddress (entry.host, entry.port, entry.message)
                                        : sendSocket.sendToIPAddress (entry.host, entry.port, entry.bundle);
        // A send that fails or throws is neither counted nor retried; the entry is gone.
        if (ok)
            ++sentCount;
    }
    catch (const juce::OSCException&)
    {
    }
}

void OSCServer::transmitRecord (const OSCRealtimeRecord& record)
{
    Entry e;
    e.kind = 1;
    try
    {
        e.message = messageOf (record);
    }
    catch (const juce::OSCException&)
    {
        ++undecodable;
        return;
    }
    e.host = juce::String::fromUTF8 (record.host);
    e.port = record.port;
    if (resolveDestination (e.host, e.port))
        transmit (e);
}

bool OSCServer::pushRealtime (const OSCRealtimeRecord& record) noexcept
{
    if (suspended.load() || ! enabled.load())
        return false;
    if (! realtimeQueue.push (record))
        return false;

    // Only a sleeping sender is woken (see Sender::run); otherwise it polls.
    std::atomic_thread_fence (std::memory_order_seq_cst);
    // exchange clears the flag, so a burst of pushes posts once while the sender is waking; the
    // relaxed load keeps the case of a polling sender to a plain read.
    if (senderAsleep.load (std::memory_order_relaxed) && senderAsleep.exchange (false))
    {
        ++realtimeWakeUps;
        sem_post (&wakeUp);
    }
    return true;
}

bool OSCServer::pushParameterFeedback (const char* handle, int parameterIndex, float value) noexcept
{
    if (handle == nullptr || handle[0] == 0 || suspended.load() || ! enabled.load())
        return false;

    OSCRealtimeRecord record;
    constexpr char suffix[] = "/SetParam";
    const auto handleLength = std::strlen (handle);
    // sizeof (suffix) is 10 with its NUL, so a handle may have up to 117 characters: slash, handle
    // and suffix then take 1 + 117 + 10 = 128 bytes, exactly the address array.
    if (handleLength + sizeof (suffix) > (size_t) OSCRealtimeRecord::maxAddressLength)
        return false;

    record.address[0] = '/';
    std::memcpy (record.address + 1, handle, handleLength);
    std::memcpy (record.address + 1 + handleLength, suffix, sizeof (suffix));
    record.addInt (parameterIndex);
    record.addFloat (value);
    // Handle "Gain", index 3 and value 0.5 go out as "/Gain/SetParam" with int 3 and float 0.5;
    // host and port keep their defaults, so resolveDestination picks the remote client.
    return pushRealtime (record);
}
