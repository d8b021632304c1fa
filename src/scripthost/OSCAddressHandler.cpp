/*
 * Answers address lookups from an immutable snapshot of one map and makes edits on a copy of it.
 * The adding and removing methods pass a lambda to change, which publishes the copy only when the
 * lambda returns true, while lookups call load and take no write lock. Both threads' handlers of
 * an address share one map entry, which is erased when a removal leaves neither.
 */
#include "scripthost/OSCAddressHandler.h"

OSCAddressHandler::OSCAddressHandler()
    : routes (std::make_shared<const Routes>())
{
}

OSCAddressHandler::~OSCAddressHandler()
{
    // A resolution still held elsewhere must not run a handler of a table that is gone.
    load()->superseded.store (true, std::memory_order_release);
}

OSCAddressHandler::Snapshot OSCAddressHandler::load() const
{
    return std::atomic_load (&routes);
}

// The edit returns whether it altered the copy; on false the copy is dropped, so resolutions
// already made stay current. It runs with writeLock held and must not call change again.
void OSCAddressHandler::change (const std::function<bool (Map&)>& edit)
{
    // Taken before the old map is read: two writers copying the same map would otherwise lose one
    // of the edits.
    const std::lock_guard<std::mutex> l (writeLock);
    const auto old = std::atomic_load (&routes);
    auto copy = std::make_shared<Routes>();
    copy->byAddress = old->byAddress;

    if (edit (copy->byAddress))
    {
        // The new table goes in before the old one is flagged, so a reader that sees the flag and
        // resolves again cannot get the old table once more.
        std::atomic_store (&routes, Snapshot (std::move (copy)));
        old->superseded.store (true, std::memory_order_release);
    }
}

OSCAddressHandler::Handler& OSCAddressHandler::handlerOf (Route& route, Table table) noexcept
{
    return table == Table::realtime ? route.onReceiveThread : route.onMessageThread;
}

const OSCAddressHandler::Handler& OSCAddressHandler::handlerOf (const Route& route, Table table) noexcept
{
    return table == Table::realtime ? route.onReceiveThread : route.onMessageThread;
}

int& OSCAddressHandler::tagOf (Route& route, Table table) noexcept
{
    return table == Table::realtime ? route.receiveThreadTag : route.messageThreadTag;
}

int OSCAddressHandler::tagOf (const Route& route, Table table) noexcept
{
    return table == Table::realtime ? route.receiveThreadTag : route.messageThreadTag;
}

namespace
{
/** Stores the handler in the route of the address unless that thread has one. */
bool addTo (std::map<juce::String, OSCAddressHandler::Route>& m, const juce::String& address,
            ActionCallback::Handler& handler, int tag, bool onReceiveThread)
{
    // A new address gets an entry with null handlers here, so a refusal below always concerns an
    // entry that already existed.
    auto& route = m[address];
    auto& slot = onReceiveThread ? route.onReceiveThread : route.onMessageThread;
    if (slot != nullptr)
        return false;

    slot = std::move (handler);
    (onReceiveThread ? route.receiveThreadTag : route.messageThreadTag) = tag;
    return true;
}
} // namespace

void OSCAddressHandler::addRealtimeHandler (const juce::String& address, Handler handler, int tag)
{
    change ([&] (Map& m) { return addTo (m, address, handler, tag, true); });
}

void OSCAddressHandler::addMessageThreadHandler (const juce::String& address, Handler handler)
{
    change ([&] (Map& m) { return addTo (m, address, handler, -1, false); });
}

OSCAddressHandler::Resolution OSCAddressHandler::resolve (const juce::String& address) const
{
    Resolution r;
    // Holding the snapshot keeps the map entry that route points to alive, even after a later
    // change.
    r.routes = load();
    const auto found = r.routes->byAddress.find (address);
    if (found != r.routes->byAddress.end())
        r.route = &found->second;
    return r;
}

OSCAddressHandler::Handler OSCAddressHandler::handleRealtimeMessage (const juce::String& address)
{
    const auto r = resolve (address);
    // The handler is copied out, because r gives up its hold on the snapshot on return.
    return r.route != nullptr ? r.route->onReceiveThread : Handler();
}

OSCAddressHandler::Handler OSCAddressHandler::handleMessage (const juce::String& address)
{
    const auto r = resolve (address);
    return r.route != nullptr ? r.route->onMessageThread : Handler();
}

namespace
{
/** Clears the thread's handler of the route at i; erases the route once it has none. */
std::map<juce::String, OSCAddressHandler::Route>::iterator
    clearHandler (std::map<juce::String, OSCAddressHandler::Route>& m,
                  std::map<juce::String, OSCAddressHandler::Route>::iterator i, bool onReceiveThread)
{
    auto& route = i->second;
    if (onReceiveThread)
    {
        route.onReceiveThread = nullptr;
        route.receiveThreadTag = -1;
    }
    else
    {
        route.onMessageThread = nullptr;
        route.messageThreadTag = -1;
    }

    // The entry must stay while the other thread still has a handler in it. Either way the
    // iterator after this one is returned, so a caller can go on looping after an erase.
    if (route.onReceiveThread == nullptr && route.onMessageThread == nullptr)
        return m.erase (i);
    return std::next (i);
}
} // namespace

bool OSCAddressHandler::removeOSCHandlerWithTag (Table table, int tag)
{
    bool removed = false;

    change ([&] (Map& m)
    {
        for (auto i = m.begin(); i != m.end(); ++i)
        {
            // The null test matters for tag -1, which a missing handler also has: without it, a
            // route with only a message-thread handler would match a search for real-time tag -1.
            if (handlerOf (i->second, table) != nullptr && tagOf (i->second, table) == tag)
            {
                clearHandler (m, i, table == Table::realtime);
                removed = true;
                return true;
            }
        }

        return false;
    });

    return removed;
}

int OSCAddressHandler::removeAllOSCHandlersWithTag (Table table, int tag)
{
    int removed = 0;

    change ([&] (Map& m)
    {
        // No increment here, since clearHandler may erase the entry and already returns the next
        // one.
        for (auto i = m.begin(); i != m.end();)
        {
            if (handlerOf (i->second, table) != nullptr && tagOf (i->second, table) == tag)
            {
                i = clearHandler (m, i, table == Table::realtime);
                ++removed;
            }
            else
            {
                ++i;
            }
        }

        return removed > 0;
    });

    return removed;
}

void OSCAddressHandler::removeHandlersUnderPrefix (const juce::String& name)
{
    if (name.isEmpty())
        return;

    const auto prefix = "/" + name + "/";

    change ([&] (Map& m)
    {
        bool any = false;

        // Addresses sharing a prefix are adjacent in the sorted map, so the loop can stop at the
        // first mismatch. For "Syn" the prefix is "/Syn/": "/Syn/a" and "/Syn/b" go, and
        // "/Synth/a" ends the loop.
        for (auto i = m.lower_bound (prefix); i != m.end() && i->first.startsWith (prefix);)
        {
            i = m.erase (i);
            any = true;
        }

        return any;
    });
}

bool OSCAddressHandler::isHandleInUse (const juce::String& handle) const
{
    if (handle.isEmpty())
        return false;

    const auto prefix = "/" + handle + "/";
    const auto snapshot = load();
    // The first address not sorted before the prefix decides: if it does not start with the
    // prefix, no later one can.
    const auto i = snapshot->byAddress.lower_bound (prefix);
    return i != snapshot->byAddress.end() && i->first.startsWith (prefix);
}

bool OSCAddressHandler::hasHandler (Table table, const juce::String& address) const
{
    const auto r = resolve (address);
    return r.route != nullptr && handlerOf (*r.route, table) != nullptr;
}

int OSCAddressHandler::getTag (Table table, const juce::String& address) const
{
    const auto r = resolve (address);
    // A handler stored with tag -1 gives the same result as no handler; hasHandler tells them
    // apart.
    return r.route != nullptr && handlerOf (*r.route, table) != nullptr ? tagOf (*r.route, table) : -1;
}

int OSCAddressHandler::getNumHandlers (Table table) const
{
    int n = 0;
    for (auto& entry : load()->byAddress)
        if (handlerOf (entry.second, table) != nullptr)
            ++n;
    return n;
}

juce::StringArray OSCAddressHandler::getAddresses (Table table) const
{
    juce::StringArray addresses;

    for (auto& entry : load()->byAddress)
        if (handlerOf (entry.second, table) != nullptr)
            addresses.add (entry.first);

    return addresses;
}

void OSCAddressHandler::clearAllHandlers()
{
    // An already empty table reports no change, so its snapshot is not superseded.
    change ([] (Map& m) { const bool any = ! m.empty(); m.clear(); return any; });
}
