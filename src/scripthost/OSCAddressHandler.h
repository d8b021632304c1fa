#pragma once

#include "scripthost/ActionCallback.h"
#include <map>
#include <memory>
#include <mutex>

/**
    Two tables from OSC address to handler: one read on the OSC receive thread
    (real-time handlers) and one read on the message thread. Script hosts register
    their scripts' OSC callbacks here, rackspaces their widget and block commands.

    The first registration of an address wins until it is removed. Lookups are exact
    and case-sensitive.

    Threads: lookups from any thread, at any time, also while another thread changes
    the tables: each table is an immutable snapshot that a change replaces as a whole
    (copied, changed, then swapped in), so a reader never waits for a writer beyond the
    moment of taking the snapshot, and a handler it got stays valid while it runs even
    when its entry is removed meanwhile. Changes are serialised among themselves and
    normally made on the message thread.
*/
class OSCAddressHandler : public ActionCallback
{
public:
    /** The two tables. */
    enum class Table { realtime, messageThread };

    OSCAddressHandler();
    ~OSCAddressHandler() override;

    /** Stores the handler with the tag, unless the real-time table already has the
        address (then the handler is dropped). */
    void addRealtimeHandler (const juce::String& address, Handler handler, int tag = -1);

    /** The same for the message-thread table, with the tag -1. */
    void addMessageThreadHandler (const juce::String& address, Handler handler);

    Handler handleRealtimeMessage (const juce::String& address) override;
    Handler handleMessage (const juce::String& address) override;

    /** Removes one entry of the table that carries the tag; false when none does. */
    bool removeOSCHandlerWithTag (Table table, int tag);

    /** Removes every entry of the table that carries the tag; returns how many. */
    int removeAllOSCHandlersWithTag (Table table, int tag);

    /** With a non-empty name, removes every entry whose address starts with "/" +
        name + "/", from the real-time table and then from the message-thread table. */
    void removeHandlersUnderPrefix (const juce::String& name);

    /** False for an empty handle; otherwise whether an address of either table starts
        with "/" + handle + "/". */
    bool isHandleInUse (const juce::String& handle) const;

    /** Whether the table holds the address. */
    bool hasHandler (Table table, const juce::String& address) const;

    /** The tag stored with the address, or -1 when it is not there. */
    int getTag (Table table, const juce::String& address) const;

    /** The number of entries of the table. */
    int getNumHandlers (Table table) const;

    /** The addresses of the table, in sorted order. */
    juce::StringArray getAddresses (Table table) const;

    /** Empties both tables. */
    void clearAllHandlers();

private:
    struct Entry
    {
        Handler handler;
        int tag = -1;
    };

    using Map = std::map<juce::String, Entry>;
    using Snapshot = std::shared_ptr<const Map>;

    Snapshot load (Table) const;
    void change (Table, const std::function<bool (Map&)>& edit);
    Handler find (Table, const juce::String& address) const;

    Snapshot realtimeTable, messageThreadTable;
    std::mutex writeLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OSCAddressHandler)
};
