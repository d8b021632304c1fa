#pragma once

#include "osc/OSCInboundQueue.h"
#include "osc/OSCRealtimeQueue.h"
#include "osc/OSCRefusedSenderLog.h"
#include "osc/OSCSenderPolicy.h"
#include "scripthost/OSCAddressHandler.h"

#include <juce_osc/juce_osc.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <semaphore.h>

class EngineContext;

/**
    The one OSC endpoint of the process: receives UDP datagrams on the listening port
    ("OSCRackspaceListeningPort", every interface, IPv4 and IPv6) and sends everything
    the system has to say over OSC, normally to the remote client
    ("OSCRemoteClientIPAddress":"OSCRemoteClientListeningPort"), never back to a sender
    as such. Nothing is received while "OSCEnabled" is off, and nothing leaves while it
    is off or while the server is suspended (a gig file being read or written).

    Receiving. The receive thread "OSC" reads each datagram and serves it only when its
    sender passes the OSCSenderPolicy; a refused host is logged once, a few hosts at
    most (OSCRefusedSenderLog), with a count of the rest when listening stops. A
    malformed datagram is dropped and counted (undecodable). Each of the datagram's
    messages (bundles walked depth first, time tags ignored, see OSCPacketDecoder) is
    dispatched once. Its address was resolved when the commands registered: every
    rackspace, the gig script and the server own one resolution table (an
    OSCAddressHandler, whose routes hold an address's receive-thread and message-thread
    handler). On the receive thread the address is looked up once in each table, in
    this order, and the receive-thread handlers of the routes run:
      1. the current rackspace's;
      2. the global rackspace's: when there is a global rackspace, whether it had a
         handler alone decides step 3 (else the current rackspace's answer does);
      3. when nothing handled it, the server's own (getHandlers);
      4. the gig script's, always.
    The message then goes with its routes to the message thread (OSCInboundQueue, at most
    maxInboundMessages; more are dropped and counted), which runs the message-thread
    handlers of the routes by steps 1 to 3, at most inboundBatchPerTurn messages per
    turn of the message loop, without a lookup, unless the gig, its current or global
    rackspace, or one of the three tables changed since: then the address is resolved
    there afresh. One posted call starts the drain; while messages remain after a turn
    a timer takes the next batch, so a flood leaves the message loop free to paint,
    answer the performer and switch rackspaces in between.
    Lookups are exact and case-sensitive. The receive thread holds
    RackSpace::getOSCDispatchLock (shared) while it resolves a message and runs its
    handlers, so a rackspace is never destroyed under a running handler.

    Sending. sendMessage, sendBundle and sendBundleToRemoteClient may be called from any
    thread but the audio thread; they copy the message into a bounded queue that the
    send thread "OSCTxQueue" empties on one kept socket, testing again that OSC is on
    and not suspended when the entry leaves. The audio thread uses pushRealtime (or
    pushParameterFeedback): a fixed record into a preallocated lock-free queue; a full
    queue drops and counts. While records keep coming the send thread polls the queue
    every millisecond, so a push makes no system call; only the first push after a quiet
    spell wakes the sleeping thread with a semaphore post. The socket
    layer refuses to run on a thread the audio callback hub has marked.

    Threads: getInstance, deleteInstance, applySettings, connect, disconnect,
    checkListening and setSuspended on the message thread; senders from any thread as
    above; the resolution tables any thread (see OSCAddressHandler).
    Locks: the settings lock (remote client, sender policy), the queue lock and the inbound
    queue's lock are leaves;
    the socket lock is held only around one write to the socket.
*/
class OSCServer : private juce::Timer
{
public:
    /** The server, created (with its "OSCTxQueue" thread, settings applied) on first
        call. It serves the engine context handed over (options, the gig's rackspaces and
        gig script); a server that exists already is handed this context. */
    static OSCServer* getInstance (EngineContext& context);

    /** The server when it exists, without creating it. */
    static OSCServer* getInstanceIfExists() noexcept;

    /** Disconnects and deletes the server; entries still queued are dropped. */
    static void deleteInstance();

    /** The engine context the server serves. */
    EngineContext& getContext() const noexcept   { return *context.load(); }

    /** Reads the OSC options, disconnects, and connects again when on and not suspended. */
    void applySettings();

    /** Binds the listening port and starts the receive thread; true when listening. */
    bool connect();

    /** Stops receiving; true while still connected (it never fails here). */
    bool disconnect();

    /** True when OSC is off or listening; otherwise reports the failure in a box,
        switches OSC off and stores "OSCEnabled" as false. */
    bool checkListening();

    /** While suspended (a gig file being read or written) nothing is sent, nothing
        received is handled and the receiver is not connected again; clearing it
        connects when OSC is on. */
    void setSuspended (bool shouldBeSuspended);

    bool isSuspended() const noexcept   { return suspended.load(); }
    bool isEnabled() const noexcept     { return enabled.load(); }
    bool isConnected() const noexcept   { return connected.load(); }
    int getListeningPort() const noexcept   { return listeningPort.load(); }
    juce::String getRemoteClientAddress() const;
    int getRemoteClientPort() const;
    OSCSenderPolicy getSenderPolicy() const;

    /** Queues a message; an empty host means the remote client, a negative port its port.
        With immediately true it is written at once on the caller's thread. */
    void sendMessage (const juce::OSCMessage& message, const juce::String& host = {}, int port = -1, bool immediately = false);

    /** The same for a bundle. */
    void sendBundle (const juce::OSCBundle& bundle, const juce::String& host = {}, int port = -1, bool immediately = false);

    /** Queues the bundle for the remote client. */
    void sendBundleToRemoteClient (const juce::OSCBundle& bundle);

    /** From the audio thread (or any): queues the record without allocating or locking;
        false when OSC is off, suspended or the queue is full. */
    bool pushRealtime (const OSCRealtimeRecord& record) noexcept;

    /** Parameter feedback of a block: "/" + handle + "/SetParam" with the index and the
        value, to the remote client. Never allocates; false when it was not queued. */
    bool pushParameterFeedback (const char* handle, int parameterIndex, float value) noexcept;

    /** The server's own resolution table, whose handlers run when no rackspace handled
        a message. */
    OSCAddressHandler& getHandlers() noexcept   { return handlers; }

    struct Counters
    {
        juce::int64 sent = 0;              ///< messages and bundles written to the socket
        juce::int64 droppedQueueFull = 0;  ///< queued entries refused: the queue was full
        juce::int64 droppedRealtime = 0;   ///< realtime records refused: the queue was full
        juce::int64 refusedOnAudioThread = 0;  ///< sends attempted on the audio thread
        juce::int64 refusedSenders = 0;    ///< datagrams from hosts not allowed
        juce::int64 undecodable = 0;       ///< messages dropped undecoded: malformed datagrams, unusable messages
        juce::int64 ignoredWhileSuspended = 0; ///< datagrams and messages not handled: a gig file was read or written
        juce::int64 realtimeWakeUps = 0;   ///< realtime pushes that had to wake the sleeping sender
        juce::int64 droppedInbound = 0;    ///< received messages refused: the message thread had too many waiting
    };
    Counters getCounters() const noexcept;

    /** Entries the send queue holds at most; more are dropped and counted. */
    static constexpr size_t maxQueuedEntries = 8192;

    /** Received messages waiting for the message thread at most; more are dropped and counted. */
    static constexpr size_t maxInboundMessages = 8192;

    /** Received messages the message thread dispatches in one turn of its loop. */
    static constexpr size_t inboundBatchPerTurn = 64;

private:
    explicit OSCServer (EngineContext&);

    std::atomic<EngineContext*> context;
    ~OSCServer() override;

    struct Entry
    {
        int kind = 0;   ///< 1 message, 2 bundle
        juce::OSCMessage message { "/Null" };
        juce::OSCBundle bundle;
        juce::String host;
        int port = -1;
    };

    class Receiver;
    class Sender;

    bool resolveDestination (juce::String& host, int& port) const;
    void send (Entry&& entry, const juce::String& host, int port, bool immediately);
    void enqueue (Entry&& entry);
    bool takeEntry (Entry& entry);
    void transmit (const Entry& entry);
    void transmitRecord (const OSCRealtimeRecord& record);
    void wakeSender() noexcept;
    void receivedDatagram (const char* data, size_t size, const juce::String& senderAddress);
    void drainInbound();
    void dispatchOnReceiveThread (OSCInboundMessage&);
    void dispatchOnMessageThread (OSCInboundMessage&);
    void timerCallback() override;
    void showListeningFailure (int port);

    OSCAddressHandler handlers;

    std::atomic<bool> suspended { false }, enabled { false }, connected { false };
    std::atomic<int> listeningPort { -1 };

    mutable std::mutex settingsLock;
    juce::String remoteClientAddress;
    int remoteClientPort = -1;
    OSCSenderPolicy senderPolicy;

    std::mutex queueLock;
    std::deque<Entry> queue;
    OSCRealtimeQueue realtimeQueue;
    sem_t wakeUp;
    std::atomic<bool> senderAsleep { false };

    std::mutex socketLock;
    juce::OSCSender sendSocket;

    OSCRefusedSenderLog refusedSenderLog;   // receive thread while it runs
    OSCInboundQueue inbound { maxInboundMessages };
    std::vector<OSCInboundMessage> inboundBatch;    // message thread only

    std::atomic<juce::int64> sentCount { 0 }, droppedQueueFull { 0 }, refusedOnAudioThread { 0 },
                             refusedSenders { 0 }, undecodable { 0 }, ignoredWhileSuspended { 0 },
                             realtimeWakeUps { 0 };

    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<Sender> sender;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCServer)
};
