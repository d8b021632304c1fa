/*
 * Keeps lists of callbacks by message name and runs a name's list when the broadcaster delivers
 * that name. Lists are created on first subscription and stay in the table even when emptied, so
 * pointers to them remain valid for the life of the bus. Each delivery keeps a cursor on the
 * stack, linked into runningDeliveries, which unsubscribeAll adjusts and the destructor flags. The
 * broadcaster and Globals bus pointers are process-wide atomics that own nothing.
 */
#include "base/KorvaneNotificationSystem.h"

#include "base/LifecycleTrace.h"

#include <atomic>

namespace
{
    std::atomic<juce::ActionBroadcaster*> globalsBroadcaster { nullptr };
    std::atomic<KorvaneNotificationSystem*> globalsBus { nullptr };
    std::atomic<size_t> nextNameIndex { 0 };
}

KorvaneNotificationSystem::KorvaneNotificationSystem (const juce::String& busName)
    : name (busName)
{
    LifecycleTrace::created ("KorvaneNotificationSystem");
}

KorvaneNotificationSystem::~KorvaneNotificationSystem()
{
    if (auto* broadcaster = getGlobalsBroadcaster())
        broadcaster->removeActionListener (this);

    // Deliveries can be nested, when a callback causes another one, so the whole chain is told to
    // stop.
    for (auto* d = runningDeliveries; d != nullptr; d = d->outer)
        d->busDeleted = true;

    LifecycleTrace::deleted ("KorvaneNotificationSystem");
}

// Each Name object takes its own index, even for a text used before; such duplicates still reach
// the same list through the table.
KorvaneNotificationSystem::Name::Name (const juce::String& messageName)
    : text (messageName), index (nextNameIndex.fetch_add (1))
{
}

void KorvaneNotificationSystem::subscribe (const juce::String& messageName, void* owner, std::function<void()> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (callback != nullptr);

    if (callback == nullptr)
        return;

    append (table[messageName], owner, std::move (callback));
}

void KorvaneNotificationSystem::subscribe (const Name& messageName, void* owner, std::function<void()> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (callback != nullptr);

    if (callback == nullptr)
        return;

    // An index of 5 with two entries present grows the vector to six, with null in the new places
    // until each name is first used on this bus.
    if (messageName.index >= listsByName.size())
        listsByName.resize (messageName.index + 1, nullptr);

    auto*& list = listsByName[messageName.index];

    if (list == nullptr)
        list = &table[messageName.text];

    append (*list, owner, std::move (callback));
}

void KorvaneNotificationSystem::append (SubscriptionList& list, void* owner, std::function<void()> callback)
{
    list.push_back ({ owner, std::make_shared<std::function<void()>> (std::move (callback)) });
}

void KorvaneNotificationSystem::unsubscribeAll (void* owner)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& entry : table)
    {
        auto& list = entry.second;

        // Walks backwards so that an erase does not shift entries still to be checked.
        for (size_t i = list.size(); i-- > 0;)
        {
            if (list[i].owner != owner)
                continue;

            // With next at 3, removing position 1 moves the cursor to 2, where the former entry 3
            // now lies. Removing position 3 leaves the cursor alone, and that entry simply does
            // not run.
            list.erase (list.begin() + (std::ptrdiff_t) i);

            // A delivery of this list that has already passed position i now finds
            // its next subscription one place earlier.
            for (auto* d = runningDeliveries; d != nullptr; d = d->outer)
                if (d->list == &list && i < d->next)
                    --d->next;
        }
    }
}

void KorvaneNotificationSystem::actionListenerCallback (const juce::String& messageName)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto found = table.find (messageName);
    if (found == table.end())
        return;

    Delivery delivery { &found->second, 0, false, runningDeliveries };
    runningDeliveries = &delivery;

    // The size is read again on each pass, because callbacks may add or remove entries.
    while (delivery.next < delivery.list->size())
    {
        // Holding a reference keeps the callback alive even if its subscription is
        // removed while it runs.
        auto callback = (*delivery.list)[delivery.next].callback;
        // Advancing before the call lets a callback that removes itself count as already passed,
        // so the cursor steps back and the following entry is not skipped.
        ++delivery.next;

        (*callback)();

        // The members are gone by now, so runningDeliveries must not be restored; the flag is
        // readable because it lives on this stack.
        if (delivery.busDeleted)
            return;
    }

    runningDeliveries = delivery.outer;
}

bool KorvaneNotificationSystem::hasMessageName (const juce::String& messageName) const
{
    return table.find (messageName) != table.end();
}

int KorvaneNotificationSystem::getNumSubscriptions (const juce::String& messageName) const
{
    auto found = table.find (messageName);
    return found == table.end() ? 0 : (int) found->second.size();
}

juce::ActionBroadcaster* KorvaneNotificationSystem::getGlobalsBroadcaster() noexcept
{
    return globalsBroadcaster.load();
}

void KorvaneNotificationSystem::setGlobalsBroadcaster (juce::ActionBroadcaster* broadcaster) noexcept
{
    globalsBroadcaster = broadcaster;
}

KorvaneNotificationSystem* KorvaneNotificationSystem::getGlobalsBus() noexcept
{
    return globalsBus.load();
}

void KorvaneNotificationSystem::setGlobalsBus (KorvaneNotificationSystem* bus) noexcept
{
    globalsBus = bus;
}
