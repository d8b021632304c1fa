// Switching rackspaces and variations on the manual audio device: order and
// notifications, switches asked for while another runs or a deletion holds the switch
// (kept, the newest wins), next and previous, program changes from a MIDI thread, the
// rackspace's own tempo, panic, and deletion while a switch is in progress.

#include "EngineTestEnvironment.h"
#include "engine/RackSpacePlayback.h"
#include "GateBlock.h"
#include "MessagePump.h"
#include "base/OptionKeys.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    struct Stage
    {
        Stage (kvtest::EngineTestEnvironment& e, int numRackspaces) : env (e)
        {
            env.gig->recreateBackgroundRackspace();
            env.gig->recreateGlobalRackspace (-1);

            for (int i = 0; i < numRackspaces; ++i)
                env.gig->addNewRackspace ("R" + juce::String (i), true);
        }

        ~Stage()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.gig->deleteBackgroundRackspace();
        }

        RackSpace& rack (int i)   { return *env.gig->getRackspace (i); }

        kvtest::EngineTestEnvironment& env;
    };

    using kvtest::GateBlock;

    /** Puts an armed gate block into the rackspace: its next activation holds. */
    GateBlock& armGate (RackSpace& rackspace)
    {
        auto* gate = new GateBlock();
        rackspace.addProcessorNode (std::unique_ptr<juce::AudioProcessor> (gate));
        gate->armed = true;
        return *gate;
    }

    int journalIndex (kvtest::EngineTestEnvironment& env, const juce::String& entry)
    {
        return env.journal.getQueued().indexOf (entry);
    }
}

TEST (Switching, DeactivatesAppliesActivatesQueuesAndNotifiesInOrder)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 2);
    auto& gig = *env.gig;

    for (int i = 0; i < 2; ++i)
    {
        stage.rack (i).getScriptOwner().activateCallback = 1;
        stage.rack (i).getScriptOwner().deactivateCallback = 2;
    }

    gig.getGlobalRackspace()->rackspaceCallback = 3;
    stage.rack (1).variations().addVariation ("Second");

    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
    env.deliverMessages();
    env.messages.clear();
    env.journal.clear();

    ASSERT_TRUE (gig.switchToRackspace (1, 1, true, nullptr));
    EXPECT_FALSE (stage.rack (0).isActive());
    EXPECT_TRUE (stage.rack (0).getPlayback().isPlayerRegistered());          // still fading out
    EXPECT_TRUE (stage.rack (1).isActive());
    EXPECT_EQ (stage.rack (1).variations().getCurrentVariationIndex(), 1);
    EXPECT_EQ (gig.getCurrentVariationIndex (), 1);

    // The old rackspace's "$deactivate", then the new one's "$activate", then the
    // global rackspace's "$rackspace" with the old and new index.
    const int deactivated = journalIndex (env, "R0: $deactivate");
    const int activated = journalIndex (env, "R1: $activate");
    const int rackspaceChanged = journalIndex (env, "GLOBAL RACKSPACE: $rackspace 0 1");
    EXPECT_GE (deactivated, 0);
    EXPECT_GT (activated, deactivated);
    EXPECT_GT (rackspaceChanged, activated);

    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_RACK_SPACE_ABOUT_TO_CHANGE"), 1);
    EXPECT_EQ (env.messages.count ("MSG_RACK_SPACE_SWITCHED"), 1);
    EXPECT_GE (env.messages.count ("MSG_RACK_SPACE_MODIFIED"), 1);

    // To the current rackspace with variation -1: true, nothing changes, a variation
    // message all the same. Beyond the list: false, the current one stays.
    env.messages.clear();
    EXPECT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));
    EXPECT_EQ (stage.rack (1).variations().getCurrentVariationIndex(), 1);
    EXPECT_FALSE (gig.switchToRackspace (2, -1, true, nullptr));
    EXPECT_FALSE (gig.switchToRackspace (-3, -1, true, nullptr));
    EXPECT_TRUE (stage.rack (1).isActive());
    env.deliverMessages();
    EXPECT_EQ (env.messages.count ("MSG_VARIATION_SWITCHED"), 1);
    EXPECT_EQ (env.messages.count ("MSG_RACK_SPACE_SWITCHED"), 0);

    // After all rackspaces went, the next switch reports -1 as the old index.
    gig.deleteAllRackspaces (true);
    gig.addNewRackspace ("Fresh", true);
    env.journal.clear();
    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
    EXPECT_GE (journalIndex (env, "GLOBAL RACKSPACE: $rackspace -1 0"), 0);
}

TEST (Switching, SwitchesAskedForWhileAnotherRunsReturnAtOnceAndTheLastOneAskedForStays)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 4);
    auto& gig = *env.gig;
    stage.rack (3).variations().addVariation ("Second");
    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));

    auto* gate = &armGate (stage.rack (1));

    // One thread's switch holds the switch lock in the middle of its activation.
    std::atomic<bool> holderResult { false };
    std::thread holder ([&] { holderResult = gig.switchToRackspace (1, -1, true, nullptr); });
    ASSERT_TRUE (gate->entered.wait (10000));
    EXPECT_TRUE (gig.isSwitching());

    // Another thread (a MIDI input's) and then this one ask for switches meanwhile:
    // both return at once (the gate is still closed), neither is lost, the newer wins.
    std::atomic<bool> programChangeResult { false };
    std::thread midi ([&] { programChangeResult = gig.handleProgramChange (2); });
    midi.join();
    EXPECT_TRUE (programChangeResult.load()) << "kept, not refused";
    EXPECT_TRUE (gig.switchToRackspace (3, 1, true, nullptr));
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 1) << "nothing ran past the running switch";

    // A caller that retries by itself, and a request with a snapshot, are refused.
    EXPECT_FALSE (gig.trySwitchToRackspace (2, -1, true, nullptr));
    RackSpacePreset snapshot (&stage.rack (2), "Snapshot");
    EXPECT_FALSE (gig.switchToRackspace (2, -1, false, &snapshot));

    // The thread that ends the running switch carries out the last one asked for
    // before its own call returns.
    gate->release.signal();
    holder.join();
    EXPECT_TRUE (holderResult.load());
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 3);
    EXPECT_EQ (gig.getCurrentVariationIndex (), 1);
    EXPECT_FALSE (gig.isSwitching());

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (stage.rack (i).isActive(), i == 3) << "rackspace " << i;

    env.deliverMessages();
}

TEST (Switching, ABlockPlayedWhileTheSwitchingThreadIsHeldUpHearsTheOldRackspace)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 2);
    auto& gig = *env.gig;

    // Both rackspaces pass the input straight through; as a new rackspace does, each
    // cuts its input within one block when it starts to fade out.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (stage.rack (r).addConnection (stage.rack (r).getState().getAudioInputNodeId(), c, stage.rack (r).getState().getAudioOutputNodeId(), c));

    env.device().inputGenerator = [] (int, float* data, int n) { juce::FloatVectorOperations::fill (data, 0.5f, n); };
    auto peak = [&env]
    {
        const auto& out = env.device().getLastOutput();
        return out.getMagnitude (0, 0, out.getNumSamples());
    };

    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));

    for (int i = 0; i < 30; ++i)
        env.process (256);

    ASSERT_NEAR (peak(), 0.5f, 0.01f);

    // The switching thread (a MIDI or OSC thread on a busy machine) is held up after it
    // left R0 and before R1 plays, while the device runs blocks.
    auto* gate = &armGate (stage.rack (1));
    std::thread switcher ([&] { gig.switchToRackspace (1, -1, true, nullptr); });
    ASSERT_TRUE (gate->entered.wait (10000));
    EXPECT_FALSE (stage.rack (0).isActive());

    for (int i = 0; i < 3; ++i)
    {
        env.process (256);
        EXPECT_NEAR (peak(), 0.5f, 0.01f) << "R0 sounds on until R1 plays; block " << i;
    }

    gate->release.signal();
    switcher.join();

    // Then R0 fades (its input at once) while R1 comes in from silence, with no block
    // of neither, and R1 ends at its own level.
    float quietest = 1.0f;

    for (int i = 0; i < 30; ++i)
    {
        env.process (256);
        quietest = juce::jmin (quietest, peak());
    }

    EXPECT_GT (quietest, 0.001f);
    EXPECT_NEAR (peak(), 0.5f, 0.01f);
    EXPECT_EQ (stage.rack (0).getState().getAudioInputBlock()->getFadeGain(), 0.0f) << "R0's fade started";
    EXPECT_TRUE (stage.rack (0).getPlayback().isFading());
    env.deliverMessages();
}

TEST (Switching, AProgramChangeDuringADeletionRunsWhenTheDeletionEnds)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 3);
    auto& gig = *env.gig;
    ASSERT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));

    auto* gate = &armGate (stage.rack (2));

    // Deleting the current R1 moves on to R2, now at its place: that switch, nested in
    // the deletion, holds in R2's activation while a MIDI thread's program change for
    // R0 comes in. The change is kept through the nested switch and carried out when
    // the deletion lets go of the switch lock.
    std::atomic<bool> programChangeResult { false };
    std::thread midi ([&]
    {
        if (gate->entered.wait (10000))
            programChangeResult = gig.handleProgramChange (0);

        gate->release.signal();
    });

    EXPECT_TRUE (gig.deleteRackspace (1));
    midi.join();

    EXPECT_TRUE (programChangeResult.load());
    EXPECT_EQ (gig.getNumRackspaces(), 2);
    EXPECT_EQ (gig.getCurrentRackspace()->getName(), "R0");
    EXPECT_TRUE (gig.getCurrentRackspace()->isActive());
    EXPECT_FALSE (gig.getRackspace (1)->isActive());
    env.deliverMessages();
}

TEST (Switching, DeletingTheRackspaceBeingSwitchedToWaitsForTheSwitch)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 3);
    auto& gig = *env.gig;
    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));

    auto* gate = &armGate (stage.rack (1));

    std::thread other ([&] { gig.switchToRackspace (1, -1, true, nullptr); });
    ASSERT_TRUE (gate->entered.wait (10000));

    // Let the switch go a little later, while the deletion waits with the loop running.
    std::thread releaser ([&] { juce::Thread::sleep (200); gate->release.signal(); });
    EXPECT_TRUE (gig.deleteRackspace (1));
    other.join();
    releaser.join();

    // The switch finished first; the deletion then took the rackspace it had made
    // current and moved on to the one now at its place.
    EXPECT_EQ (gig.getNumRackspaces(), 2);
    EXPECT_EQ (gig.getRackspaceIndexByName ("R1"), -1);
    EXPECT_EQ (gig.getCurrentRackspace()->getName(), "R2");
    EXPECT_TRUE (gig.getCurrentRackspace()->isActive());
    env.deliverMessages();
}

TEST (Switching, NextAndPreviousCrossRackspacesUnlessRestricted)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 2);
    auto& gig = *env.gig;
    stage.rack (0).variations().addVariation ("A2");
    stage.rack (1).variations().addVariation ("B2");
    stage.rack (1).variations().addVariation ("B3");
    ASSERT_TRUE (gig.switchToRackspace (0, 0, true, nullptr));

    auto where = [&gig] { return juce::String (gig.getCurrentRackspaceIndex()) + "." + juce::String (gig.getCurrentVariationIndex ()); };

    for (bool restricted : { false, true })
    {
        SCOPED_TRACE (restricted ? "restricted" : "free");
        env.options.setValue (OptionKeys::restrictMoveToVariations, restricted);
        ASSERT_TRUE (gig.switchToRackspace (0, 0, true, nullptr));

        juce::StringArray path;

        for (int i = 0; i < 5; ++i)
        {
            gig.moveToNextVariation (false);
            path.add (where());
        }

        EXPECT_EQ (path.joinIntoString (" "), restricted ? "0.1 0.1 0.1 0.1 0.1" : "0.1 1.0 1.1 1.2 1.2");

        // The restriction can be ignored by the caller.
        if (restricted)
        {
            gig.moveToNextVariation (true);
            EXPECT_EQ (where(), "1.0");
        }

        gig.moveToPreviousVariation (false);
        EXPECT_EQ (where(), restricted ? "1.0" : "1.1");

        gig.switchToRackspace (1, 0, true, nullptr);
        gig.moveToPreviousVariation (false);
        EXPECT_EQ (where(), restricted ? "1.0" : "0.1");   // the last variation of the previous rackspace
    }

    env.deliverMessages();
}

TEST (Switching, ProgramChangesFromAMidiThreadByPositionAndByNumberWithBank)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 3);
    auto& gig = *env.gig;
    stage.rack (0).variations().addVariation ("Lead");

    auto onMidiThread = [&] (std::function<void()> work)
    {
        // As MIDI input dispatch does: under the MIDI-callback lock, on its own thread.
        std::atomic<bool> done { false };
        juce::WaitableEvent holding;
        std::thread midi ([&]
        {
            const juce::ScopedLock sl (env.context().getMidiCallbackLock());
            holding.signal();
            work();
            done = true;
        });

        // The message thread wants the MIDI lock meanwhile: the switch on the MIDI
        // thread must finish without waiting for the message thread.
        holding.wait (10000);
        bool acquired = false;

        for (int i = 0; i < 500 && ! acquired; ++i)
        {
            acquired = env.context().getMidiCallbackLock().tryEnter();

            if (! acquired)
                juce::Thread::sleep (10);
        }

        if (acquired)
            env.context().getMidiCallbackLock().exit();

        EXPECT_TRUE (acquired) << "the MIDI thread waited for the message thread";

        while (! done.load())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        midi.join();
        env.deliverMessages();
    };

    bool result = false;
    onMidiThread ([&] { result = gig.handleProgramChange (1); });
    EXPECT_TRUE (result);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 1);

    onMidiThread ([&] { result = gig.handleProgramChange (5); });
    EXPECT_FALSE (result);

    // Bank select does not matter to the position fallback.
    onMidiThread ([&] { gig.setBankSelectLSB (1); result = gig.handleProgramChange (2); });
    EXPECT_TRUE (result);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 2);

    // An assigned number in bank 2 (MSB 0, LSB 2) selects its variation.
    gig.assignProgramChange (0, 1, 3, 2, true);
    onMidiThread ([&] { gig.setBankSelectMSB (0); gig.setBankSelectLSB (2); result = gig.handleProgramChange (3); });
    EXPECT_TRUE (result);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 0);
    EXPECT_EQ (gig.getCurrentVariationIndex (), 1);

    // Rackspace 0 owns a number, so it no longer answers to program 0.
    gig.setBankSelectLSB (0);
    ASSERT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));
    onMidiThread ([&] { result = gig.handleProgramChange (0); });
    EXPECT_FALSE (result);
    EXPECT_EQ (gig.getCurrentRackspaceIndex(), 1);

    // Nothing while a gig loads.
    gig.loadingGig = true;
    EXPECT_FALSE (gig.handleProgramChange (2));
    gig.loadingGig = false;
}

TEST (Switching, ARackspacesOwnTempoAppliesOnlyWhileItIsCurrent)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 2);
    auto& gig = *env.gig;
    auto& own = stage.rack (1);
    own.getSettings().resetTimeInfo = true;
    own.getSettings().bpm = 90.0f;
    own.getSettings().timeNum = 3;
    own.getSettings().timeDen = 4;
    gig.setTempo (100.0f, false);

    ASSERT_TRUE (gig.switchToRackspace (1, -1, true, nullptr));
    EXPECT_EQ (gig.playHead.getBpm(), 90.0);
    EXPECT_EQ (gig.playHead.getTimeSigNumerator(), 3);

    ASSERT_TRUE (gig.switchToRackspace (0, -1, true, nullptr));
    EXPECT_EQ (gig.playHead.getBpm(), 100.0);
    EXPECT_EQ (gig.playHead.getTimeSigNumerator(), 4);
    EXPECT_EQ (gig.getGigTempo(), 100.0);
    env.deliverMessages();
}

TEST (Switching, ASecondPanicWithinHalfASecondRestartsTheAudioSystem)
{
    kvtest::EngineTestEnvironment env;
    Stage stage (env, 1);
    auto& status = env.engine.host.statusMessages;
    int& restarts = env.engine.host.audioRestarts;

    env.gig->panic();
    env.gig->panic();
    env.deliverMessages();
    EXPECT_EQ (status, (juce::StringArray { "###ff600000MIDI Panic triggered", "###ff600000Restarting audio system" }));
    EXPECT_EQ (restarts, 1);

    juce::Thread::sleep (600);
    env.gig->panic();
    env.deliverMessages();
    EXPECT_EQ (status[2], "###ff600000MIDI Panic triggered");
    EXPECT_EQ (restarts, 1);
}
