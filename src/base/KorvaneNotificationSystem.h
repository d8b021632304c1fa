#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

/**
    A bus of named events without arguments.

    Senders never call a bus: they send a name through the Globals action broadcaster
    (getActionBroadcaster()->sendActionMessage (NotificationNames::rackSpaceSwitched)) from any
    thread. JUCE posts the name to every bus registered with the broadcaster, and each
    bus then calls, on the message thread, the callbacks subscribed to that name in the
    order they were subscribed.

    There is one bus named "Globals", created by Globals at start-up and registered for
    the life of Globals, and one bus per rackspace, registered only while its rackspace
    is active.

    Subscribers pass themselves as the owner, subscribe in their constructor and call
    unsubscribeAll() in their destructor, so that no callback outlives its object.

    During a delivery a callback may subscribe, unsubscribe or delete other subscribers,
    and may even delete the bus:
    - a subscription added to the name being delivered runs in the same delivery;
    - a removed subscription that has not run yet does not run; every other subscription
      runs exactly once, wherever the removed one was;
    - a callback that removes its own subscription finishes normally.

    Threads: subscribe, unsubscribeAll and delivery run on the message thread only; the
    table has no lock. Delivery allocates nothing.
*/
class KorvaneNotificationSystem : public juce::ActionListener
{
public:
    /** Creates an empty bus. It is not registered with any broadcaster. */
    explicit KorvaneNotificationSystem (const juce::String& busName);

    /** Removes the bus from the Globals action broadcaster, then drops every callback. */
    ~KorvaneNotificationSystem() override;

    /** The name given at construction ("Globals" or "Rackspace:" + rackspace name). */
    const juce::String& getName() const noexcept   { return name; }

    /** Appends a subscription of the owner to the name. The same owner may subscribe
        several times, to one name or many. */
    void subscribe (const juce::String& messageName, void* owner, std::function<void()> callback);

    /** A message name looked up once per bus: a subscription under it finds the name's
        list without comparing strings, after the bus's first one. For names many
        objects subscribe to (every widget of a panel): keep one for each name for the
        life of the program (a static), since each one made takes a slot in the buses
        it is used with. Made on any thread. */
    class Name
    {
    public:
        explicit Name (const juce::String& messageName);

        const juce::String& getText() const noexcept   { return text; }

    private:
        friend class KorvaneNotificationSystem;
        juce::String text;
        size_t index;
    };

    /** The same as subscribe with the name's text. */
    void subscribe (const Name& messageName, void* owner, std::function<void()> callback);

    /** Removes every subscription of the owner, under every name. */
    void unsubscribeAll (void* owner);

    /** Delivers one event: calls the callbacks subscribed to the name, in order. */
    void actionListenerCallback (const juce::String& messageName) override;

    /** True when the name has a list in the table (it stays there once added). */
    bool hasMessageName (const juce::String& messageName) const;

    /** The number of subscriptions under the name. */
    int getNumSubscriptions (const juce::String& messageName) const;

    /** The Globals action broadcaster, which every notification goes through; null
        while Globals does not exist (Globals sets it for its life). Any thread. */
    static juce::ActionBroadcaster* getGlobalsBroadcaster() noexcept;
    static void setGlobalsBroadcaster (juce::ActionBroadcaster* broadcaster) noexcept;

    /** The "Globals" bus while it exists (Globals sets it), else null. Any thread. */
    static KorvaneNotificationSystem* getGlobalsBus() noexcept;
    static void setGlobalsBus (KorvaneNotificationSystem* bus) noexcept;

private:
    struct Subscription
    {
        void* owner;
        std::shared_ptr<std::function<void()>> callback;
    };

    using SubscriptionList = std::vector<Subscription>;

    // One running delivery; these live on the stack of actionListenerCallback and are
    // chained so that removals can move their cursors and the destructor can stop them.
    struct Delivery
    {
        SubscriptionList* list;
        size_t next;
        bool busDeleted;
        Delivery* outer;
    };

    void append (SubscriptionList&, void* owner, std::function<void()>);

    juce::String name;
    std::map<juce::String, SubscriptionList> table;
    std::vector<SubscriptionList*> listsByName;   ///< the table's lists (which never move) by Name::index
    Delivery* runningDeliveries = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneNotificationSystem)
};
