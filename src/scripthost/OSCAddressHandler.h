#pragma once

#include "scripthost/ActionCallback.h"
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

/**
    One OSC resolution table: OSC address to what answers it, a route holding the
    handler that runs on the OSC receive thread and the one that runs on the message
    thread (either may be missing). A rackspace owns one (RackSpace::getOSCTable) that its
    application, widget and block commands, its MIDI In blocks' OSC input and its
    script's OSC callbacks register in; the gig script, a development script host and the
    OSC server own their own.

    The address is resolved once when the command registers: resolve hands the server
    the whole route of an address in one lookup, and the server decides from it on the
    receive thread which handlers run, there and later on the message thread.

    Per thread the first registration of an address wins until it is removed. Lookups
    are exact and case-sensitive. "Table" names the handlers of one thread (the
    receive-thread handlers are also called real-time handlers).

    Threads: lookups from any thread, at any time, also while another thread changes
    the table: the table is an immutable snapshot that a change replaces as a whole
    (copied, changed, then swapped in, the old one marked superseded), so a reader never
    waits for a writer beyond the moment of taking the snapshot, and a handler it got
    stays valid while it runs even when its entry is removed meanwhile. Changes are
    serialised among themselves (a leaf lock) and normally made on the message thread.
*/
class OSCAddressHandler : public ActionCallback
{
public:
    /** The handlers of one thread. */
    enum class Table { realtime, messageThread };

    /** What one address resolves to. */
    struct Route
    {
        Handler onReceiveThread;
        int receiveThreadTag = -1;
        Handler onMessageThread;
        int messageThreadTag = -1;
    };

    /** The table as one snapshot. */
    struct Routes
    {
        std::map<juce::String, Route> byAddress;
        mutable std::atomic<bool> superseded { false };   ///< a change replaced it, or the table is gone
    };

    /** An address resolved against one snapshot: the route (null when the address has
        none) stays valid while the resolution is held. */
    struct Resolution
    {
        std::shared_ptr<const Routes> routes;
        const Route* route = nullptr;

        /** False once the table changed (or went) after the resolution was made: its
            handlers may then reach what is gone, and the address is resolved again. */
        bool isCurrent() const noexcept   { return routes != nullptr && ! routes->superseded.load (std::memory_order_acquire); }
    };

    OSCAddressHandler();
    ~OSCAddressHandler() override;

    /** Stores the handler with the tag as the address's receive-thread handler, unless
        it has one already (then the handler is dropped). */
    void addRealtimeHandler (const juce::String& address, Handler handler, int tag = -1);

    /** The same for the message-thread handler, with the tag -1. */
    void addMessageThreadHandler (const juce::String& address, Handler handler);

    /** The route of the address in the current snapshot, in one lookup. Any thread. */
    Resolution resolve (const juce::String& address) const;

    Handler handleRealtimeMessage (const juce::String& address) override;
    Handler handleMessage (const juce::String& address) override;

    /** Removes the first handler of the thread (in address order) that carries the
        tag; false when none does. */
    bool removeOSCHandlerWithTag (Table table, int tag);

    /** Removes every handler of the thread that carries the tag; returns how many. */
    int removeAllOSCHandlersWithTag (Table table, int tag);

    /** With a non-empty name, removes every route whose address starts with "/" +
        name + "/". */
    void removeHandlersUnderPrefix (const juce::String& name);

    /** False for an empty handle; otherwise whether an address of the table starts
        with "/" + handle + "/". */
    bool isHandleInUse (const juce::String& handle) const;

    /** Whether the address has a handler of the thread. */
    bool hasHandler (Table table, const juce::String& address) const;

    /** The tag stored with the address's handler of the thread, or -1 when it has none. */
    int getTag (Table table, const juce::String& address) const;

    /** The number of addresses with a handler of the thread. */
    int getNumHandlers (Table table) const;

    /** The addresses with a handler of the thread, in sorted order. */
    juce::StringArray getAddresses (Table table) const;

    /** Empties the table. */
    void clearAllHandlers();

private:
    using Map = std::map<juce::String, Route>;
    using Snapshot = std::shared_ptr<const Routes>;

    Snapshot load() const;
    void change (const std::function<bool (Map&)>& edit);

    static Handler& handlerOf (Route& route, Table table) noexcept;
    static const Handler& handlerOf (const Route& route, Table table) noexcept;
    static int& tagOf (Route& route, Table table) noexcept;
    static int tagOf (const Route& route, Table table) noexcept;

    Snapshot routes;
    std::mutex writeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCAddressHandler)
};
