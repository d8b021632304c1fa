/*
 * Checks which subscribers a notification bus calls, in what order and on which thread, also when
 * callbacks change or delete the bus during a delivery. Some tests send through a broadcaster and
 * then run the message loop; the others call actionListenerCallback directly, which delivers
 * before it returns. Callbacks append to a list of strings or raise a counter, and the tests
 * compare that record with the expected sequence. Subscriptions are tied to an owner's address,
 * which is also the handle for removing them.
 */
#include "base/KorvaneNotificationSystem.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
// A bus registered with a broadcaster of its own, so that delivery is exactly what
// the running system does: posted to the message thread, never inside the send.
struct BusFixture : public ::testing::Test
{
    BusFixture()  { broadcaster.addActionListener (&bus); }
    // Members are destroyed in reverse order, the bus before the broadcaster, so the bus must
    // leave first or the broadcaster would keep a pointer to a destroyed listener.
    ~BusFixture() override { broadcaster.removeActionListener (&bus); }

    void send (const juce::String& name)  { broadcaster.sendActionMessage (name); }

    // Runs the message loop for about 20 ms so that posted sends reach the bus. It must be called
    // on the message thread; without it, nothing sent through the broadcaster arrives during a
    // test.
    void deliverPending()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::ActionBroadcaster broadcaster;
    KorvaneNotificationSystem bus { "Test" };
    juce::StringArray calls;
    // The values are never read; only the distinct addresses matter, as owner identities.
    int ownerA = 0, ownerB = 0, ownerC = 0, ownerD = 0;
};
} // namespace

TEST_F (BusFixture, DeliveryIsPostedAndRunsInSubscriptionOrder)
{
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("A"); });
    bus.subscribe ("MSG_X", &ownerB, [this] { calls.add ("B"); });
    bus.subscribe ("MSG_Y", &ownerC, [this] { calls.add ("C"); });

    send ("MSG_X");
    EXPECT_TRUE (calls.isEmpty()) << "nothing is delivered inside the send";

    send ("MSG_Y");
    send ("MSG_X");
    deliverPending();

    // Sends keep their order, and each one runs through its own name's subscribers: X gives A,B,
    // then Y gives C, then X gives A,B again.
    EXPECT_EQ (calls.joinIntoString (","), "A,B,C,A,B");
}

TEST_F (BusFixture, SendsFromOtherThreadsArriveOnTheMessageThreadOncePerSendInOrder)
{
    // A plain bool is enough because the callbacks are expected on the message thread, which also
    // reads it after delivery. The |= keeps a single wrong thread visible even if later calls are
    // on the right one.
    bool offMessageThread = false;
    bus.subscribe ("MSG_X", &ownerA, [this, &offMessageThread]
                   {
                       offMessageThread |= ! juce::MessageManager::getInstance()->isThisTheMessageThread();
                       calls.add ("X");
                   });
    bus.subscribe ("MSG_Y", &ownerA, [this] { calls.add ("Y"); });

    std::thread sender ([this] { send ("MSG_X"); send ("MSG_Y"); send ("MSG_X"); });
    // Joining first means all three sends are complete, so the empty list shows that sending alone
    // runs no callback.
    sender.join();
    EXPECT_TRUE (calls.isEmpty());

    deliverPending();
    EXPECT_EQ (calls.joinIntoString (","), "X,Y,X");
    EXPECT_FALSE (offMessageThread);
}

TEST_F (BusFixture, OnlyABusRegisteredBothAtTheSendAndAtDeliveryHearsIt)
{
    KorvaneNotificationSystem late { "Late" };
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("bus"); });
    late.subscribe ("MSG_X", &ownerB, [this] { calls.add ("late"); });

    // Sent while only the fixture's bus listens; that bus then leaves before delivery
    // and the other one joins: neither hears it.
    send ("MSG_X");
    broadcaster.removeActionListener (&bus);
    broadcaster.addActionListener (&late);
    deliverPending();
    EXPECT_TRUE (calls.isEmpty()) << calls.joinIntoString (",");

    broadcaster.addActionListener (&bus);
    send ("MSG_X");
    deliverPending();
    // This bus is local to the test and ends before the fixture's broadcaster, so it has to be
    // taken off here.
    broadcaster.removeActionListener (&late);

    // The order between the two buses is not part of the check, so the names are sorted before
    // comparing.
    calls.sort (false);
    EXPECT_EQ (calls.joinIntoString (","), "bus,late") << "each registered bus hears a send once";
}

TEST_F (BusFixture, NamesAreCaseSensitiveAndUnknownNamesAddNothing)
{
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("A"); });

    send ("msg_x");
    send ("MSG_NOBODY");
    deliverPending();

    EXPECT_TRUE (calls.isEmpty());
    EXPECT_FALSE (bus.hasMessageName ("MSG_NOBODY"));
    EXPECT_FALSE (bus.hasMessageName ("msg_x"));
}

TEST_F (BusFixture, RemovalDuringDeliverySkipsNoOtherSubscriber)
{
    // A removes itself, B removes C before C's turn, D removes A (already called).
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("A"); bus.unsubscribeAll (&ownerA); });
    // C is still ahead in the running delivery, so removing it must take effect at once, not only
    // from the next delivery on.
    bus.subscribe ("MSG_X", &ownerB, [this] { calls.add ("B"); bus.unsubscribeAll (&ownerC); });
    bus.subscribe ("MSG_X", &ownerC, [this] { calls.add ("C"); });
    bus.subscribe ("MSG_X", &ownerD, [this] { calls.add ("D"); bus.unsubscribeAll (&ownerA); });

    // A's removal moves the later entries forward while the list is being walked. A position that
    // simply advanced would then pass over B.
    bus.actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls.joinIntoString (","), "A,B,D") << "C was removed before its turn; nobody else was skipped";

    calls.clear();
    bus.actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls.joinIntoString (","), "B,D");
}

TEST_F (BusFixture, SubscriptionAddedDuringDeliveryRunsInThatDelivery)
{
    bool added = false;
    bus.subscribe ("MSG_X", &ownerA, [this, &added]
                   {
                       calls.add ("A");
                       // exchange returns the old value, so only A's first run subscribes B; a
                       // further run would not add a second one.
                       if (! std::exchange (added, true))
                           bus.subscribe ("MSG_X", &ownerB, [this] { calls.add ("B"); });
                   });

    bus.actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls.joinIntoString (","), "A,B");
}

TEST_F (BusFixture, UnsubscribeAllRemovesEverySubscriptionOfTheOwnerButKeepsTheName)
{
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("A1"); });
    // The same owner may subscribe to one name more than once; both entries count and both go in
    // one removal.
    bus.subscribe ("MSG_X", &ownerA, [this] { calls.add ("A2"); });
    bus.subscribe ("MSG_Y", &ownerA, [this] { calls.add ("A3"); });
    bus.subscribe ("MSG_X", &ownerB, [this] { calls.add ("B"); });

    bus.unsubscribeAll (&ownerA);
    bus.unsubscribeAll (&ownerC); // has nothing: changes nothing

    EXPECT_EQ (bus.getNumSubscriptions ("MSG_X"), 1);
    EXPECT_EQ (bus.getNumSubscriptions ("MSG_Y"), 0);
    // Having no subscriptions left is different from an unknown name: the emptied list remains and
    // takes C below.
    EXPECT_TRUE (bus.hasMessageName ("MSG_Y"));

    bus.subscribe ("MSG_Y", &ownerC, [this] { calls.add ("C"); });
    bus.actionListenerCallback ("MSG_X");
    bus.actionListenerCallback ("MSG_Y");
    EXPECT_EQ (calls.joinIntoString (","), "B,C");
}

TEST_F (BusFixture, ACallbackSurvivesRemovingItselfAndDeletingItsCaptures)
{
    auto payload = std::make_shared<juce::String> ("still here");
    std::weak_ptr<juce::String> watch = payload;

    bus.subscribe ("MSG_X", &ownerA, [this, payload]
                   {
                       bus.unsubscribeAll (&ownerA);
                       calls.add (*payload); // the capture is still alive while the callback runs
                   });
    // Leaves the stored callback as the only holder of the string, so the weak pointer shows
    // exactly when that callback is destroyed.
    payload.reset();

    bus.actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls.joinIntoString (","), "still here");
    EXPECT_TRUE (watch.expired()) << "the callback is released once it has returned";
}

TEST (NotificationBus, ABusDeletedByOneOfItsCallbacksStopsCleanly)
{
    auto bus = std::make_unique<KorvaneNotificationSystem> ("Doomed");
    int owner = 0, calls = 0;

    // The bus is destroyed while its own delivery is still on the call stack. After this callback
    // returns, the delivery must notice that and touch no member; the count of 1 shows that the
    // second callback is not reached.
    bus->subscribe ("MSG_X", &owner, [&] { ++calls; bus.reset(); });
    bus->subscribe ("MSG_X", &owner, [&] { ++calls; });

    bus->actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls, 1);
    EXPECT_EQ (bus, nullptr);
}

TEST (NotificationBus, NestedDeliveriesKeepTheirOwnPlace)
{
    KorvaneNotificationSystem bus ("Nested");
    juce::StringArray calls;
    int a = 0, b = 0, c = 0;

    // A delivers MSG_Y inside the delivery of MSG_X; B (on both names) removes itself then.
    bus.subscribe ("MSG_X", &a, [&] { calls.add ("A"); bus.actionListenerCallback ("MSG_Y"); });
    bus.subscribe ("MSG_X", &b, [&] { calls.add ("Bx"); });
    bus.subscribe ("MSG_X", &c, [&] { calls.add ("C"); });
    bus.subscribe ("MSG_Y", &b, [&] { calls.add ("By"); bus.unsubscribeAll (&b); });

    bus.actionListenerCallback ("MSG_X");
    // The inner delivery removes both of B's subscriptions, so the outer one resumes after A,
    // finds Bx gone and goes on to C. Each delivery therefore needs a position of its own,
    // adjusted by removals made in the other.
    EXPECT_EQ (calls.joinIntoString (","), "A,By,C");
}

TEST (NotificationBus, ANameLookedUpOnceReachesTheSameListAsItsTextOnEveryBus)
{
    // Two buses, two Name objects of one text and the text itself: each bus keeps one
    // list per text, in subscription order, whichever form subscribed.
    static const KorvaneNotificationSystem::Name x ("MSG_X"), sameText ("MSG_X"), y ("MSG_Y");
    KorvaneNotificationSystem first ("First"), second ("Second");
    juce::StringArray calls;
    int a = 0, b = 0;

    // The second bus meets MSG_Y before MSG_X, the reverse of the order in which the Name objects
    // were made, so a lookup cannot depend on both orders being equal.
    second.subscribe (y, &a, [&] { calls.add ("second y"); });
    first.subscribe (x, &a, [&] { calls.add ("x"); });
    first.subscribe ("MSG_X", &b, [&] { calls.add ("text"); });
    first.subscribe (sameText, &b, [&] { calls.add ("same text"); });
    first.subscribe (x, &b, [&] { calls.add ("x again"); });
    second.subscribe (x, &b, [&] { calls.add ("second x"); });

    EXPECT_EQ (first.getNumSubscriptions ("MSG_X"), 4);
    EXPECT_FALSE (first.hasMessageName ("MSG_Y")) << "a name used on another bus adds nothing here";

    first.actionListenerCallback ("MSG_X");
    second.actionListenerCallback ("MSG_X");
    second.actionListenerCallback ("MSG_Y");
    EXPECT_EQ (calls.joinIntoString (","), "x,text,same text,x again,second x,second y");

    // Removal reaches subscriptions of either form; the name's list stays usable.
    first.unsubscribeAll (&b);
    // The removal took the three entries owned by b, made from the text and from both Name
    // objects, and left only the first. The new one joins behind it, hence "x,back".
    first.subscribe (x, &b, [&] { calls.add ("back"); });
    calls.clear();
    first.actionListenerCallback ("MSG_X");
    EXPECT_EQ (calls.joinIntoString (","), "x,back");
}
