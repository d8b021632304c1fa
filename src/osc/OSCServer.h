#pragma once

#include <juce_core/juce_core.h>

/**
    The OSC server: receives on "OSCRackspaceListeningPort" and sends queued messages
    from its "OSCTxQueue" thread. A singleton created on first use.

    This is the minimal form that the OSC subsystem will replace: it runs the sending
    thread (with nothing to send) and opens no socket.

    Threads: getInstance and disconnect on the message thread.
*/
class OSCServer
{
public:
    /** The server, created (with its "OSCTxQueue" thread) on first call. */
    static OSCServer* getInstance();

    /** The server when it exists, without creating it. */
    static OSCServer* getInstanceIfExists() noexcept;

    /** Disconnects and deletes the server. */
    static void deleteInstance();

    /** Stops receiving and sending; true when it was connected. */
    bool disconnect();

    /** True while connected. */
    bool isConnected() const noexcept   { return connected; }

private:
    OSCServer();
    ~OSCServer();

    class SendQueue : public juce::Thread
    {
    public:
        SendQueue() : juce::Thread ("OSCTxQueue") {}
        void run() override;
    };

    SendQueue sendQueue;
    bool connected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCServer)
};
