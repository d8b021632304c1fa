// The other run-time objects: threshold detectors, external widgets, external
// applications, MIDI sequences and OSC message containers.

#include "ScriptSystemDoubles.h"
#include "script/vm/ExternalApplicationManager.h"
#include <signal.h>
#include "script/vm/ExternalWidget.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/ThresholdDetector.h"

#include <climits>
#include <thread>

using namespace kvtest;

TEST (SystemObjects, ThresholdDetectorReportsEachCrossingOnce)
{
    ThresholdDetector fresh;
    EXPECT_EQ (fresh.describe(), "Crossover: 1.0,  Direction: Up");

    ThresholdDetector up;
    up.setup (0.5, 0.0, 1);
    std::vector<bool> seen;
    // Reaching 0.5 exactly counts as a crossing. 0.7 is still above and stays silent, 0.3 drops
    // below and arms the detector again, so 0.6 reports a second time.
    for (double v : { 0.4, 0.5, 0.7, 0.3, 0.6 })
        seen.push_back (up.detect (v));
    EXPECT_EQ (seen, (std::vector<bool> { false, true, false, false, true }));

    ThresholdDetector down;
    // Direction 0 is downward. Touching 0.5 reports, and falling further to 0.2 is no new
    // crossing.
    down.setup (0.5, 1.0, 0);
    EXPECT_TRUE (down.detect (0.5));
    EXPECT_FALSE (down.detect (0.2));
    EXPECT_EQ (down.describe(), "Crossover: 0.5,  Direction: Down");
}

TEST (SystemObjects, ExternalWidgetsBindByRackspaceAndWidgetName)
{
    TestSystemServices services;
    TestRackspace global ("Global"), strings ("Strings"), lower ("global rackspace");
    auto& globalKnob = global.addWidget ("Master");
    auto& lowerKnob = lower.addWidget ("Master");
    auto& stringsKnob = strings.addWidget ("Knob1");
    // The global rackspace is set apart and not added to the list, so the upper-case name below
    // can reach it only through getGlobalRackspace.
    services.globalRackspace = &global;
    services.rackspaces.add (&strings);
    services.rackspaces.add (&lower);

    ExternalWidget w;
    EXPECT_TRUE (w.bind ("GLOBAL RACKSPACE", "Master"));
    EXPECT_EQ (w.widget, globalKnob.asWidget());

    // A lower-case spelling names an ordinary rackspace of that name.
    EXPECT_TRUE (w.bind ("global rackspace", "Master"));
    EXPECT_EQ (w.widget, lowerKnob.asWidget());

    EXPECT_TRUE (w.bind ("Strings", "Knob1"));
    EXPECT_EQ (w.widget, stringsKnob.asWidget());
    EXPECT_EQ (w.describe(), "Widget: Knob1 in Rackspace: Strings");

    // A missing rackspace keeps the widget; a missing widget in a found rackspace clears it.
    EXPECT_FALSE (w.bind ("Nowhere", "Knob1"));
    EXPECT_EQ (w.widget, stringsKnob.asWidget());
    // The requested name is stored even though the bind failed.
    EXPECT_EQ (w.rackspaceName, "Nowhere");
    EXPECT_FALSE (w.bind ("Strings", "Missing"));
    EXPECT_EQ (w.widget, nullptr);
}

TEST (SystemObjects, ExternalApplicationsGetAnArgumentArrayNotAShell)
{
    const auto folder = juce::File::createTempFile ("kvscript-ea");
    ASSERT_TRUE (folder.createDirectory());
    // A shell would split this name at the space and act on the semicolon and the substitution.
    // Passed as one argument, it is simply an odd file name.
    const auto literal = folder.getChildFile ("a b; touch injected $(echo x)");

    // With no program name the arguments are the whole command.
    ExternalApplicationManager app;
    app.arguments.add ("touch");
    app.arguments.add (literal.getFullPathName());
    EXPECT_EQ (app.describe(), "Program:  touch " + literal.getFullPathName());
    ASSERT_TRUE (app.start());
    // The program runs on its own, so its end is awaited before the folder is inspected.
    EXPECT_TRUE (app.waitForEnd (5000));

    EXPECT_TRUE (literal.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("injected").exists());
    // Exactly one file shows that the path was not split at its space, which would have created
    // "a" here instead.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);

    // With a program name it comes first; stop ends the program.
    ExternalApplicationManager sleeper;
    sleeper.programName = "sleep";
    sleeper.arguments.add ("30");
    EXPECT_EQ (sleeper.getCommand(), juce::StringArray ({ "sleep", "30" }));
    // With nothing started yet, stop has nothing to end and returns false.
    EXPECT_FALSE (sleeper.stop());
    ASSERT_TRUE (sleeper.start());
    EXPECT_TRUE (sleeper.isRunning());
    // Taken while the program runs, for the probe after stop.
    const auto pid = sleeper.getProcessId();
    EXPECT_TRUE (sleeper.stop());
    EXPECT_FALSE (sleeper.isRunning());
    // Signal 0 delivers nothing and just tests whether the process exists. An ended process that
    // its parent has not collected would still answer 0, so a failure shows it was collected too.
    EXPECT_NE (::kill ((pid_t) pid, 0), 0) << "ended and collected";

    ExternalApplicationManager nothing;
    // With neither program name nor arguments the command is empty, and start refuses.
    EXPECT_FALSE (nothing.start());

    folder.deleteRecursively();
}

TEST (SystemObjects, OSCMessageContainersCrossThreads)
{
    OSCMessageContainer fresh;
    EXPECT_TRUE (fresh.message.getAddressPattern() == juce::OSCAddressPattern ("/"));
    EXPECT_EQ (fresh.message.size(), 0);
    EXPECT_EQ (fresh.describe(), "OSCMessageContainer");

    // Made on one thread, deleted on another, as the OSC receiver and the callback
    // thread do.
    auto& pool = OSCMessageContainer::getPool();
    // The pool is shared by the whole process and already counts the fresh container above, so the
    // test compares with this baseline and not with zero.
    const int inUse = pool.getNumInUse();
    std::vector<OSCMessageContainer*> made (2000);

    std::thread maker ([&] { for (auto& m : made) m = new OSCMessageContainer (juce::OSCMessage ("/x", 1)); });
    // Joining first guarantees that every pointer is filled in before the deleter reads the
    // vector.
    maker.join();
    std::thread deleter ([&] { for (auto* m : made) delete m; });
    // Allocates and frees while the other thread is releasing its 2000, so the pool is used from
    // two threads at once.
    std::thread more ([&] { for (int i = 0; i < 2000; ++i) delete new OSCMessageContainer(); });
    deleter.join();
    more.join();

    // Both threads have been joined, so the count is settled; a lost or doubly counted release
    // would shift it from the baseline.
    EXPECT_EQ (pool.getNumInUse(), inUse);
}
