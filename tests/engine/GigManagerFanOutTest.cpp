// The gig-wide services that walk every rackspace and then the global one: the walk
// itself, and the OSC target refresh after the performer edits the target list.
#include "EngineTestEnvironment.h"
#include "engine/GlobalRackspace.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "osc/OSCTargetManager.h"
#include "osc/WidgetOSCConnection.h"
#include "widgets/RackUnit.h"
#include "widgets/VantorWidget.h"

#include <gtest/gtest.h>

// Runs the gig-wide walks over ordinary rackspaces and then the global one. The first test
// collects names through a callback whose true result ends the walk. The second aims blocks and
// widgets at named OSC targets, edits the list and checks that addresses move only once the
// refresh is called. It installs static hooks that refer to a local target manager, so they are
// taken out again before the test returns.
TEST (GigManagerFanOut, EveryRackspaceIsVisitedInListOrderThenTheGlobalOneUntilOneSaysStop)
{
    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (2);
    for (auto* name : { "A", "B", "C", "D" })
        gig.addNewRackspace (name, true);

    const auto walk = [&gig] (const juce::String& stopAt)
    {
        juce::StringArray seen;
        // The name is added before the comparison, so the rackspace that says stop is still in the
        // result: "B" gives "A,B".
        gig.forEachRackspace ([&] (RackSpace* r) { seen.add (r->getName()); return r->getName() == stopAt; });
        return seen.joinIntoString (",");
    };

    EXPECT_EQ (walk ({}), "A,B,C,D,GLOBAL RACKSPACE");
    EXPECT_EQ (walk ("B"), "A,B") << "a call that says stop ends the walk, the global rackspace too";
    // D is the last ordinary rackspace, so this shows that its stop also holds back the separate
    // step to the global one.
    EXPECT_EQ (walk ("D"), "A,B,C,D");

    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
    EXPECT_EQ (walk ({}), "") << "no rackspace, no global rackspace";
}

TEST (GigManagerFanOut, EditingTheOscTargetListMovesEveryBlockAndWidgetThatUsesTheTarget)
{
    // "Mixer" moves from port 9100 to 9200 (another host too). Every MIDI In and MIDI
    // Out block and every widget that sends to it, in ordinary rackspaces and in the
    // global one, follows; a block aimed at another target keeps its own.
    kvtest::EngineTestEnvironment env;
    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (2);
    gig.addNewRackspace ("A", true);
    gig.addNewRackspace ("B", true);

    OSCTargetManager targets;
    targets.setTarget (0, { "Mixer", "127.0.0.1", 9100 });
    targets.setTarget (1, { "Lights", "127.0.0.1", 9300 });
    MIDIMessageSender::setOSCTargetLookup ([&targets] (const juce::String& name, juce::String& host, int& port)
                                           { return targets.lookupTarget (name, host, port); });
    auto& connection = WidgetOSCConnection::getInstance();
    connection.setTargets (&targets);
    // The output is one shared pointer, kept here so that later tests find what was set before.
    auto* previousOutput = WidgetOSCOutput::get();
    WidgetOSCOutput::set (&connection);

    // Plain pointers without ownership: the rackspaces hold the blocks and widgets, so a Users is
    // usable only until they are deleted.
    struct Users { MIDIMessageSender* out = nullptr; MIDIMessageReceiver* in = nullptr; VantorWidget* widget = nullptr; };

    const auto aimAt = [] (RackSpace& r, const juce::String& target)
    {
        Users u;
        u.out = dynamic_cast<MIDIMessageSender*> (r.getProcessorForNode ((juce::uint32) r.addPlugin (kvtest::oscBlockDescription ("MIDI Out"))));
        u.in = dynamic_cast<MIDIMessageReceiver*> (r.getProcessorForNode ((juce::uint32) r.addPlugin (kvtest::oscBlockDescription ("MIDI In"))));
        u.widget = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
        // ASSERT_NE needs a function returning void and this lambda returns Users, so a failed
        // cast is only recorded here. The ASSERT_TRUE after the three calls ends the test before
        // where() can follow a null pointer.
        EXPECT_NE (u.out, nullptr);
        EXPECT_NE (u.in, nullptr);

        if (u.out != nullptr && u.in != nullptr)
        {
            u.out->setOSCTargetName (target);
            u.in->setOSCTargetName (target);
            // The receiver needs this call to look up its target; the sender and the widget report
            // an address from the name alone.
            u.in->resolveOSCTarget();
        }

        u.widget->binding().setDirectedOSCTargetName (target);
        return u;
    };

    // Gives MIDI Out, MIDI In and widget addresses in that order, with "-" for a receiver that has
    // no target.
    const auto where = [] (const Users& u)
    {
        const auto in = u.in->getOSCTarget();
        return u.out->oscIPAddress + ":" + juce::String (u.out->oscPort) + " "
             + (in != nullptr ? in->host + ":" + juce::String (in->port) : juce::String ("-")) + " "
             + u.widget->binding().getDirectedOSCIPAddress() + ":" + juce::String (u.widget->binding().getDirectedOSCPort());
    };

    const Users a = aimAt (*gig.getRackspace (0), "Mixer");
    const Users b = aimAt (*gig.getRackspace (1), "Lights");
    const Users global = aimAt (*gig.getGlobalRackspace(), "Mixer");
    ASSERT_TRUE (a.out != nullptr && a.in != nullptr && b.out != nullptr && b.in != nullptr && global.out != nullptr && global.in != nullptr);
    ASSERT_EQ (where (a), "127.0.0.1:9100 127.0.0.1:9100 127.0.0.1:9100");

    targets.setTarget (0, { "Mixer", "127.0.0.2", 9200 });
    EXPECT_EQ (where (a), "127.0.0.1:9100 127.0.0.1:9100 127.0.0.1:9100") << "nothing moves until the list is applied";

    gig.refreshOscTargetsInAllRackspaces();
    EXPECT_EQ (where (a), "127.0.0.2:9200 127.0.0.2:9200 127.0.0.2:9200");
    EXPECT_EQ (where (global), "127.0.0.2:9200 127.0.0.2:9200 127.0.0.2:9200");
    EXPECT_EQ (where (b), "127.0.0.1:9300 127.0.0.1:9300 127.0.0.1:9300");

    // The connection and the lookup both refer to the local targets object, so they are detached
    // while it still exists.
    WidgetOSCOutput::set (previousOutput);
    connection.setTargets (nullptr);
    MIDIMessageSender::setOSCTargetLookup (nullptr);
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}
