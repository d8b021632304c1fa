// The tuner view as the performer sees it: a tone on the audio input shows its note
// and its deviation in cents (green when in tune, orange when not, "no signal" in red
// when nothing is heard), a control surface receives the same every 100 ms, and a
// rackspace switch while the tuner shows ends tuner mode and starts the new rackspace
// once.
#include "../engine/EngineTestEnvironment.h"
#include "../osc/OSCTestPeer.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/TunerRackSpace.h"
#include "internalplugins/TunerView.h"
#include "osc/OSCServer.h"

#include "MessagePump.h"
#include "OscDump.h"
#include "Screenshot.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <thread>

namespace
{
    /** Every input of the device plays a sine of the frequency (0: silence). */
    void playOnInputs (kvtest::EngineTestEnvironment& env, double hertz)
    {
        // The sample positions live behind a shared pointer because the generator is stored as a
        // copyable function: its copies then share one set of positions. Each call of this helper
        // starts a new sine at position 0.
        auto positions = std::make_shared<std::array<juce::int64, 16>>();
        positions->fill (0);
        const double rate = 48000.0;

        env.device().inputGenerator = [positions, hertz, rate] (int c, float* d, int n)
        {
            // Each channel counts its own samples, as the generator is called per channel. One
            // shared counter would move on twice per block with two inputs and put jumps into both
            // sines.
            auto& at = (*positions)[(size_t) (c % 16)];
            for (int i = 0; i < n; ++i)
                d[i] = hertz > 0.0 ? 0.4f * (float) std::sin (juce::MathConstants<double>::twoPi * hertz * (double) (at + i) / rate) : 0.0f;
            // Advancing by the block length lets the next block continue the phase where this one
            // ended, so the detector gets an unbroken tone.
            at += n;
        };
    }

    /** One display update: four refreshes, each after a window of audio. */
    void refreshFourTimes (kvtest::EngineTestEnvironment& env, TunerView& view)
    {
        for (int tick = 0; tick < 4; ++tick)
        {
            // 16 blocks of 256 are 4096 samples, about 85 ms at 48 kHz, so a refresh has new audio
            // to read.
            for (int b = 0; b < 16; ++b)
                env.process (256);
            view.refreshStep();
        }

        view.getCentsDisplay().setTarget (view.getCentsDisplay().getTarget(), false);
        // Runs the easing by hand until the displayed value equals the target, instead of waiting
        // for real time to pass. The limit of 200 steps keeps a display that does not arrive from
        // hanging the test.
        for (int i = 0; i < 200 && view.getCentsDisplay().getDisplayed() != view.getCentsDisplay().getTarget(); ++i)
            view.getCentsDisplay().easeStep();
    }

    juce::Colour textColour (juce::Label& label)   { return label.findColour (juce::Label::textColourId); }

    const juce::Colour inTune (TunerView::TunerCentsDisplay::inTuneColour), outOfTune (TunerView::TunerCentsDisplay::outOfTuneColour);
}

TEST (TunerView, TheReadingsOfFourRefreshesShowTheirMostFrequentDeviation)
{
    struct Case { juce::Array<int> readings; int shown; };
    // On a tie the smallest reading wins: 3 and 4 both occur twice and 3 is shown, and four
    // different readings show -2, the lowest. An empty list gives 0.
    for (const auto& c : { Case { { 3, 3, 4, 4 }, 3 }, Case { { 3, 5, 5, 7 }, 5 }, Case { { -12 }, -12 }, Case { { 4, -2, 9, 1 }, -2 }, Case { {}, 0 } })
        EXPECT_EQ (TunerView::mostFrequent (c.readings), c.shown);
}

TEST (TunerView, ATuneOnTheInputShowsItsNoteAndCentsInTuneSharpFlatAndWithoutSignal)
{
    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    // Set before the view is built, because the view takes its accuracy from the options. With 3,
    // the +2 cents below count as in tune and the +19 do not.
    env.options.setValue (OptionKeys::tunerAccuracy, 3);
    // The client waits without running the message loop: the view's own refresh timer
    // stays quiet and the test's refreshes alone are counted.
    kvtest::OscDump client;
    env.options.setValue (OptionKeys::OSCEnabled, true);
    env.options.setValue (OptionKeys::OSCRackspaceListeningPort, kvtest::OSCTestPeer().getPort());
    env.options.setValue (OptionKeys::OSCRemoteClientIPAddress, "127.0.0.1");
    env.options.setValue (OptionKeys::OSCRemoteClientListeningPort, client.getPort());
    RuntimeFlags::oscEnabled = true;
    OSCServer::getInstance (env.context())->applySettings();
    client.nextMessages (600);

    {
        TunerView view (env.context());
        view.setSize (1280, 744);
        view.setTunerMode (true);
        EXPECT_EQ (view.getCentsDisplay().getAccuracy(), 3);
        EXPECT_EQ (view.getA4Field().getText(), "440.0");
        // Takes the message that announces tuner mode off the queue; the cases below compare the
        // complete list of messages received.
        client.nextMessages (600);

        struct Case { double hertz; const char* note; const char* cents; juce::Colour colour; const char* shot; const char* osc; };
        // The deviation is 1200 x log2 (f / 440): 440.5 Hz gives 1.97, shown as +2. The control
        // surface gets 0.5 + cents / 100, so +2 is sent as 0.52 and -20 as 0.30. Without a signal
        // it gets the centre, 0.5, and a "-" for the note, while the note label on screen is
        // empty.
        const Case cases[] = {
            { 440.5, "A", "+2 cents",   inTune,    "tuner-view-in-tune", "/TunerNoteName s \"A\"|/TunerCentsOffset/SetValue f 0.520000" },
            { 445.0, "A", "+19 cents",  outOfTune, "tuner-view-sharp",   "/TunerNoteName s \"A\"|/TunerCentsOffset/SetValue f 0.690000" },
            { 435.0, "A", "-20 cents",  outOfTune, "tuner-view-flat",    "/TunerNoteName s \"A\"|/TunerCentsOffset/SetValue f 0.300000" },
            { 0.0,   "",  "no signal",  juce::Colour (0xffff0000), "tuner-view-no-signal", "/TunerNoteName s \"-\"|/TunerCentsOffset/SetValue f 0.500000" },
        };

        for (const auto& c : cases)
        {
            playOnInputs (env, c.hertz);
            // The first update after a change of tone may still contain readings of the previous
            // tone, so it is run and its messages are dropped. The second update is the one
            // compared.
            refreshFourTimes (env, view);
            client.nextMessages (300);   // what earlier updates sent

            refreshFourTimes (env, view);
            EXPECT_EQ (view.getNoteLabel().getText(), c.note) << c.hertz;
            EXPECT_EQ (view.getCentsLabel().getText(), c.cents) << c.hertz;
            EXPECT_EQ (textColour (view.getCentsLabel()), c.colour) << c.hertz;
            // One update sends exactly two messages, the note first and then the deviation.
            EXPECT_EQ (client.nextMessages().joinIntoString ("|"), c.osc) << c.hertz;

            if (c.hertz > 0.0)
            {
                EXPECT_EQ (textColour (view.getNoteLabel()), c.colour) << c.hertz;
                // Holds because refreshFourTimes has eased the display to its end; before that the
                // two could differ.
                EXPECT_EQ (view.getCentsDisplay().getDisplayed(), (float) view.getShownDeviation());
            }
            else
            {
                // A target at or beyond noValue stands for "nothing to point at", so it can't be
                // mistaken for a deviation of 0 cents.
                EXPECT_GE (view.getCentsDisplay().getTarget(), TunerView::TunerCentsDisplay::noValue);
            }

            const auto picture = kvtest::snapshotOf (view);
            EXPECT_TRUE (kvtest::showsDetail (picture, view.getCentsDisplay().getBounds()));
            kvtest::saveScreenshot (view, c.shot);
        }

        // Nothing is shown or sent between updates: three refreshes change nothing.
        playOnInputs (env, 445.0);
        // The last case left "no signal" on the view. Three refreshes with a 445 Hz tone stay one
        // short of an update, so the old text remains and nothing is sent.
        for (int tick = 0; tick < 3; ++tick)
        {
            for (int b = 0; b < 16; ++b)
                env.process (256);
            view.refreshStep();
        }
        EXPECT_EQ (view.getCentsLabel().getText(), "no signal");
        EXPECT_TRUE (client.nextMessages (300).isEmpty());

        // Off: no more messages but the mode's own.
        view.setTunerMode (false);
        // A refresh while the mode is off must add no note or deviation, which is why the list
        // below holds the mode's message alone.
        view.refreshStep();
        EXPECT_EQ (client.nextMessages().joinIntoString ("|"), "/TunerView/SetValue f 0.000000");
    }

    // Deleted after the scope above has ended, so the view is gone before the server it sends
    // through.
    OSCServer::deleteInstance();
    RuntimeFlags::oscEnabled = false;
    env.options.removeValue (OptionKeys::OSCEnabled);
}

TEST (TunerView, TheReferenceAndAccuracyFieldsTuneAtOnceAndAreKeptInTheOptions)
{
    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    // Stored before the view exists, to show what a start with a fractional option does: the
    // fraction is cut off, not rounded, as 441.7 becomes 441.0 and not 442.0.
    env.options.setValue (OptionKeys::tunerA4Freq, 441.7);

    TunerView view (env.context());
    view.setSize (1280, 744);
    EXPECT_EQ (view.getA4Field().getText(), "441.0") << "shown in whole hertz";

    view.setTunerMode (true);
    ASSERT_NE (view.getPitchDetector(), nullptr);
    EXPECT_EQ (view.getPitchDetector()->getA4(), 441.0) << "the tuner rackspace's preparation read the option";

    // 441.7 typed: stored as typed and in force at once; 441.7 Hz then shows in tune.
    view.a4Entered (441.7);
    EXPECT_EQ (env.options.getDoubleValue (OptionKeys::tunerA4Freq), 441.7);
    EXPECT_EQ (view.getPitchDetector()->getA4(), 441.7);
    playOnInputs (env, 441.7);
    refreshFourTimes (env, view);
    // Had the detector stayed at 441.0, this tone would read about +3 cents (1200 x log2 (441.7 /
    // 441) = 2.7), so 0 shows that the new reference is in use.
    EXPECT_EQ (view.getCentsLabel().getText(), "0 cents");
    // The colour of the field tells whether the reference is the standard one: orange for 441.7,
    // and green again below once it is back at 440.
    EXPECT_EQ (textColour (view.getA4Field()), juce::Colour (0xffff8c00));

    view.a4Entered (440.0);
    EXPECT_EQ (textColour (view.getA4Field()), juce::Colour (0xff00a000));

    // Accuracy 1: +2 cents is out of tune.
    view.accuracyEntered (1.0);
    EXPECT_EQ (env.options.getIntValue (OptionKeys::tunerAccuracy), 1);
    EXPECT_EQ (view.getCentsDisplay().getAccuracy(), 1);
    // The reference is 440 again, so 440.5 Hz reads +2 cents as in the test above, where an
    // accuracy of 3 called it in tune. The reading stays the same and the limit alone changes the
    // colour.
    playOnInputs (env, 440.5);
    refreshFourTimes (env, view);
    EXPECT_EQ (view.getCentsLabel().getText(), "+2 cents");
    EXPECT_EQ (textColour (view.getCentsLabel()), outOfTune);

    view.setTunerMode (false);
    env.options.removeValue (OptionKeys::tunerA4Freq);
    env.options.removeValue (OptionKeys::tunerAccuracy);
}

TEST (TunerView, ARackspaceSwitchWhileTuningEndsTunerModeAndStartsTheTargetOnce)
{
    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (2);
    const int piano = gig.addNewRackspace ("Piano", true);
    const int organ = gig.addNewRackspace ("Organ", true);
    const int strings = gig.addNewRackspace ("Strings", true);
    gig.switchToRackspace (piano, -1, true, nullptr);

    TunerView view (env.context());
    bool buttonOn = false;
    view.onTunerModeChanged = [&buttonOn] (bool on) { buttonOn = on; };
    // Stands in for the application's reaction when a switch asks to leave the tuner. The check of
    // isTunerMode makes a request with the tuner off do nothing. The hook refers to the local
    // view, so it has to be cleared before the view goes.
    env.engine.host.onLeaveTunerMode = [&view] { if (view.isTunerMode()) view.setTunerMode (false); };

    // From the message thread (a key, the rackspace list, OSC).
    view.setTunerMode (true);
    ASSERT_TRUE (buttonOn);
    auto* target = gig.getRackspace (organ);
    // The count is taken while the tuner holds the rackspaces silent. If leaving the tuner and the
    // switch both started the target, the difference would be 2 instead of 1.
    const int before = target->getActivationCount();

    ASSERT_TRUE (gig.switchToRackspace (organ, -1, true, nullptr));
    // Delivers what the switch posted, so the state checked below is the final one.
    env.deliverMessages();
    EXPECT_FALSE (view.isTunerMode());
    EXPECT_FALSE (view.isVisible());
    EXPECT_FALSE (buttonOn);
    EXPECT_FALSE (view.getTunerRackSpace().isActive());
    EXPECT_TRUE (target->isActive());
    // Piano was the current rackspace when the tuner came on; leaving the tuner through a switch
    // must not leave it playing beside the new one.
    EXPECT_FALSE (gig.getRackspace (piano)->isActive());
    EXPECT_TRUE (gig.getGlobalRackspace()->isActive());
    EXPECT_EQ (target->getActivationCount(), before + 1);

    view.setTunerMode (false);   // already off
    EXPECT_EQ (target->getActivationCount(), before + 1) << "leaving the tuner starts nothing again";

    // From another thread, as a program change arrives on a MIDI input.
    view.setTunerMode (true);
    ASSERT_TRUE (buttonOn);
    auto* next = gig.getRackspace (strings);
    const int nextBefore = next->getActivationCount();
    std::thread midi ([&gig, strings] { gig.switchToRackspace (strings, -1, true, nullptr); });
    // This thread waits here without delivering messages, so the switch has to finish without the
    // message thread's help; if it waited for that thread, the two would block each other.
    midi.join();
    // What the switch left for the message thread, the button among it, is done here.
    env.deliverMessages();

    EXPECT_FALSE (view.isTunerMode());
    EXPECT_FALSE (view.isVisible());
    EXPECT_FALSE (buttonOn) << "the tuner button goes out on the message thread";
    EXPECT_FALSE (view.getTunerRackSpace().isActive());
    EXPECT_EQ (gig.getCurrentRackspace (false), next);
    EXPECT_TRUE (next->isActive());
    EXPECT_FALSE (target->isActive());
    EXPECT_EQ (next->getActivationCount(), nextBefore + 1);

    // Cleared while the view still exists. The environment outlives the view, and a later call of
    // the hook would reach a destroyed object.
    env.engine.host.onLeaveTunerMode = nullptr;
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}

TEST (TunerView, TunerModeAskedForWhileASwitchRunsOnAnotherThreadComesOnOnceItEndsAndSilencesItsRackspace)
{
    kvtest::EngineTestEnvironment env (48000.0, 256, 2, 2);
    auto& gig = *env.gig;
    gig.recreateGlobalRackspace (2);
    const int piano = gig.addNewRackspace ("Piano", true);
    const int organ = gig.addNewRackspace ("Organ", true);
    gig.switchToRackspace (piano, -1, true, nullptr);

    TunerView view (env.context());
    env.engine.host.onLeaveTunerMode = [&view] { if (view.isTunerMode()) view.setTunerMode (false); };

    // A control surface's switch to "Organ" on its own thread is held up in the middle
    // (at the MIDI-callback lock, which this thread holds) while the tuner is asked for.
    std::thread surface;
    {
        const juce::ScopedLock midi (env.context().getMidiCallbackLock());
        surface = std::thread ([&gig, organ] { gig.switchToRackspace (organ, -1, true, nullptr); });
        // Both conditions together mark the middle of the switch: it has begun and Piano is
        // already off, but it can't end while this thread holds the lock.
        const auto heldUp = [&] { return gig.isSwitching() && ! gig.getRackspace (piano)->isActive(); };
        // Polls for at most 5 seconds, so a switch that doesn't reach this point fails the check
        // below instead of hanging the test. Sleeping runs no message loop, so nothing posted is
        // delivered early.
        for (int waited = 0; ! heldUp() && waited < 5000; waited += 5)
            juce::Thread::sleep (5);
        EXPECT_TRUE (heldUp());
        // Asked for with the switch still held up, so the request can't take effect against a
        // settled rackspace and has to be remembered until the switch is over.
        view.setTunerMode (true);
    }
    // Joined after the lock's scope has closed; joining inside it would wait for a thread that
    // itself waits for this lock.
    surface.join();

    // The message loop has to run here, because the postponed request is carried out on the
    // message thread.
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return view.isTunerMode(); })) << "tuner mode comes on once the switch has ended";
    EXPECT_EQ (gig.getCurrentRackspace (false), gig.getRackspace (organ));
    EXPECT_FALSE (gig.getRackspace (organ)->isActive()) << "the rackspace switched to plays under the tuner";
    EXPECT_TRUE (view.getTunerRackSpace().isActive());
    EXPECT_FALSE (gig.getGlobalRackspace()->isActive());

    // Leaving the tuner starts Organ, the rackspace that became current during the switch,
    // although it was Piano that played when the switch began.
    view.setTunerMode (false);
    EXPECT_TRUE (gig.getRackspace (organ)->isActive());

    env.engine.host.onLeaveTunerMode = nullptr;
    gig.deleteAllRackspaces (true);
    gig.deleteGlobalRackspace();
}
