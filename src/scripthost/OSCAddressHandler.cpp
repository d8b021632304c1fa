#include "scripthost/OSCAddressHandler.h"

OSCAddressHandler::OSCAddressHandler()
    : realtimeTable (std::make_shared<const Map>()),
      messageThreadTable (std::make_shared<const Map>())
{
}

OSCAddressHandler::~OSCAddressHandler() = default;

OSCAddressHandler::Snapshot OSCAddressHandler::load (Table table) const
{
    return std::atomic_load (table == Table::realtime ? &realtimeTable : &messageThreadTable);
}

void OSCAddressHandler::change (Table table, const std::function<bool (Map&)>& edit)
{
    const std::lock_guard<std::mutex> l (writeLock);
    auto& slot = (table == Table::realtime ? realtimeTable : messageThreadTable);
    auto copy = std::make_shared<Map> (*std::atomic_load (&slot));

    if (edit (*copy))
        std::atomic_store (&slot, Snapshot (std::move (copy)));
}

OSCAddressHandler::Handler OSCAddressHandler::find (Table table, const juce::String& address) const
{
    const auto snapshot = load (table);
    const auto found = snapshot->find (address);
    return found != snapshot->end() ? found->second.handler : Handler();
}

void OSCAddressHandler::addRealtimeHandler (const juce::String& address, Handler handler, int tag)
{
    change (Table::realtime, [&] (Map& m) { return m.emplace (address, Entry { std::move (handler), tag }).second; });
}

void OSCAddressHandler::addMessageThreadHandler (const juce::String& address, Handler handler)
{
    change (Table::messageThread, [&] (Map& m) { return m.emplace (address, Entry { std::move (handler), -1 }).second; });
}

OSCAddressHandler::Handler OSCAddressHandler::handleRealtimeMessage (const juce::String& address)
{
    return find (Table::realtime, address);
}

OSCAddressHandler::Handler OSCAddressHandler::handleMessage (const juce::String& address)
{
    return find (Table::messageThread, address);
}

bool OSCAddressHandler::removeOSCHandlerWithTag (Table table, int tag)
{
    bool removed = false;

    change (table, [&] (Map& m)
    {
        for (auto i = m.begin(); i != m.end(); ++i)
        {
            if (i->second.tag == tag)
            {
                m.erase (i);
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

    change (table, [&] (Map& m)
    {
        for (auto i = m.begin(); i != m.end();)
        {
            if (i->second.tag == tag)
            {
                i = m.erase (i);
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

    for (auto table : { Table::realtime, Table::messageThread })
    {
        change (table, [&] (Map& m)
        {
            bool any = false;

            for (auto i = m.begin(); i != m.end();)
            {
                if (i->first.startsWith (prefix))
                {
                    i = m.erase (i);
                    any = true;
                }
                else
                {
                    ++i;
                }
            }

            return any;
        });
    }
}

bool OSCAddressHandler::isHandleInUse (const juce::String& handle) const
{
    if (handle.isEmpty())
        return false;

    const auto prefix = "/" + handle + "/";

    for (auto table : { Table::realtime, Table::messageThread })
    {
        const auto snapshot = load (table);

        for (auto& entry : *snapshot)
            if (entry.first.startsWith (prefix))
                return true;
    }

    return false;
}

bool OSCAddressHandler::hasHandler (Table table, const juce::String& address) const
{
    const auto snapshot = load (table);
    return snapshot->find (address) != snapshot->end();
}

int OSCAddressHandler::getTag (Table table, const juce::String& address) const
{
    const auto snapshot = load (table);
    const auto found = snapshot->find (address);
    return found != snapshot->end() ? found->second.tag : -1;
}

int OSCAddressHandler::getNumHandlers (Table table) const
{
    return (int) load (table)->size();
}

juce::StringArray OSCAddressHandler::getAddresses (Table table) const
{
    juce::StringArray addresses;

    for (auto& entry : *load (table))
        addresses.add (entry.first);

    return addresses;
}

void OSCAddressHandler::clearAllHandlers()
{
    for (auto table : { Table::realtime, Table::messageThread })
        change (table, [] (Map& m) { const bool any = ! m.empty(); m.clear(); return any; });
}
