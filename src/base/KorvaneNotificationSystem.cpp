#include "base/KorvaneNotificationSystem.h"

#include "base/LifecycleTrace.h"

#include <atomic>

namespace
{
    std::atomic<juce::ActionBroadcaster*> globalsBroadcaster { nullptr };
    std::atomic<KorvaneNotificationSystem*> globalsBus { nullptr };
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

    for (auto* d = runningDeliveries; d != nullptr; d = d->outer)
        d->busDeleted = true;

    LifecycleTrace::deleted ("KorvaneNotificationSystem");
}

void KorvaneNotificationSystem::subscribe (const juce::String& messageName, void* owner, std::function<void()> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (callback != nullptr);

    if (callback == nullptr)
        return;

    table[messageName].push_back ({ owner, std::make_shared<std::function<void()>> (std::move (callback)) });
}

void KorvaneNotificationSystem::unsubscribeAll (void* owner)
{
    JUCE_ASSERT_MESSAGE_THREAD

    for (auto& entry : table)
    {
        auto& list = entry.second;

        for (size_t i = list.size(); i-- > 0;)
        {
            if (list[i].owner != owner)
                continue;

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

    while (delivery.next < delivery.list->size())
    {
        // Holding a reference keeps the callback alive even if its subscription is
        // removed while it runs.
        auto callback = (*delivery.list)[delivery.next].callback;
        ++delivery.next;

        (*callback)();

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
