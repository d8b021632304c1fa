// MIDI control of the running application, as a performer's controller drives it: the
// program on a private JACK server plays a gig of Debian's VST2 plug-ins; another
// process (tools/kvjackmidi) sends into its JACK MIDI input a bank select and a program
// change, which switch to the rackspace and variation given that program, and
// controllers that the options file assigns to global actions (next variation,
// previous rackspace). Rackspace switches are heard at the outputs (a sine played into
// the inputs comes out at the level of the active rackspace); Ctrl+S saves the gig
// with the rackspace and variation reached.

#include "../engine/GigFileBuilder.h"
#include "base/AppProperties.h"
#include "base/KVApplicationProperties.h"
#include "base/MidiEventIdentity.h"
#include "base/OptionKeys.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "JackResend.h"
#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <iostream>

namespace
{
constexpr const char* showTitle = "Controller Show";
constexpr const char* jackInput = "JACK MIDI In 1";

/** Sets 3BandEQ's master (range -24..+24 dB, linear in dB) to a gain in dB; false
    when the plug-in has no such parameter. */
bool setMaster (juce::AudioProcessor& p, float dB)
{
    for (auto* parameter : p.getParameters())
        if (parameter->getName (32).containsIgnoreCase ("master"))
        {
            parameter->setValueNotifyingHost ((dB + 24.0f) / 48.0f);
            return true;
        }
    return false;
}

/** "One": audio in -> 3BandEQ at -12 dB -> audio out, active. "Two": the same chain
    at -6 dB, with three variations; program 5 of bank 1 (MSB 0, LSB 1) selects its
    variation 1. A -6 dBFS sine comes out of One at about 0.125, of Two at 0.25. */
bool writeShow (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    auto chain = [&] (const juce::String& name, float dB) -> RackSpace*
    {
        auto* r = builder.addRackspace (name);
        const int id = r->addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        if (id < 0)
        {
            problem = "cannot load 3BandEQ";
            return nullptr;
        }
        for (int ch = 0; ch < 2; ++ch)
        {
            r->addConnection (r->getState().getAudioInputNodeId(), ch, (juce::uint32) id, ch);
            r->addConnection ((juce::uint32) id, ch, r->getState().getAudioOutputNodeId(), ch);
        }
        bool found = false;
        r->forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32) { found = setMaster (*p, dB) || found; });
        if (! found)
            problem = "3BandEQ has no master parameter";
        return found ? r : nullptr;
    };

    auto* one = chain ("One", -12.0f);
    auto* two = chain ("Two", -6.0f);
    if (one == nullptr || two == nullptr)
        return false;

    while (two->variations().getNumVariations() < 3)
        two->variations().addVariation ("Part");

    builder.gig().assignProgramChange (1, 1, 5, 0, 1, true);
    return builder.save (file, problem);
}


struct MidiControlEndToEnd : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    MidiControlEndToEnd()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    /** Options as a performer left them: bank selects are obeyed; on channel 1 of the
        JACK MIDI input, controller 20 is assigned to the next variation
        ("variationMidiDown") and controller 21 to the previous rackspace. */
    bool writeOptions()
    {
        const auto file = home.getOptionsFolder().getChildFile ("Korvane.settings");
        if (! file.getParentDirectory().createDirectory())
            return false;

        KVOptionsFile options (file, KVApplicationProperties::createStorageParameters ("settings"));
        AppProperties store (&options, folder.get());
        options.setValue (OptionKeys::IgnoreBankSwitchMessages, false);

        for (auto [action, controller] : { std::pair<int, int> { 0, 20 }, { 8, 21 } })
        {
            GlobalActionMidiAssignment assignment;
            assignment.message = juce::MidiMessage::controllerEvent (1, controller, 127);
            assignment.device = jackInput;
            assignment.identity = getMidiEventIdentity (jackInput, assignment.message);
            assignment.data = getMidiMessageKey (assignment.message);
            store.saveGlobalActionMidiAssignment (action, assignment);
        }
        return options.save();
    }

    /** Types Ctrl+S until the gig file is written again (a key typed before the window
        has the focus goes nowhere on a loaded machine); what the file then holds as
        active rackspace and variation. */
    juce::String saveWithCtrlS (const kvtest::KorvaneProcess& app, const juce::File& gig)
    {
        gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        const auto before = gig.getLastModificationTime();
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;
        while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < deadline)
        {
            EXPECT_EQ (kvtest::windowTool ({ "key", showTitle, "ctrl+s", juce::String (app.getPid()) }).exitCode, 0);
            const auto retryAt = juce::Time::getMillisecondCounter() + 5000;
            while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < retryAt)
                juce::Thread::sleep (25);
        }
        EXPECT_NE (gig.getLastModificationTime(), before) << "Ctrl+S did not save the gig";
        return kvtest::savedActiveRackspaceAndVariation (gig);
    }

    /** Sends the messages (hex) into the program's first JACK MIDI input. */
    static ::testing::AssertionResult send (const juce::StringArray& messages)
    {
        juce::StringArray args { "--to", "KorvaneMIDI:in_1", "--timeout", "20000" };
        args.addArray (messages);
        const auto result = kvtest::runTool ("kvjackmidi", args, 30000);
        if (result.exitCode == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "kvjackmidi: " << result.exitCode << " " << result.output;
    }

    /** Sends the messages and waits, up to the one limit, until the condition holds.
        JACK drops what a client writes into a cycle the server runs late (a loaded
        machine), so the messages are sent again, only when the condition has not held
        for a few seconds and the server has reported a late cycle since they were
        sent: a message lost any other way fails the wait. */
    static bool sendUntil (const juce::StringArray& messages, const std::function<bool()>& condition)
    {
        return kvtest::sendAgainAfterLateCycles ([&] { return send (messages); }, condition);
    }

    /** The loudest sample of the outputs while a -6 dBFS sine plays into the inputs. */
    static double outputPeak()
    {
        const auto result = kvtest::runTool ("kvjackprobe", { "Korvane", "400", "10000" });
        if (result.exitCode != 0 || ! result.output.startsWith ("peak "))
            return -1.0;
        return result.output.fromFirstOccurrenceOf ("peak ", false, false).trim().getDoubleValue();
    }

    /** Waits until the output peak lies within the band; the last peak measured. */
    static double waitForPeak (double low, double high, int timeoutMs = kvtest::failureLimitMs)
    {
        double peak = -1.0;
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            peak = outputPeak();
            if (peak > low && peak < high)
                break;
            juce::Thread::sleep (100);
        }
        return peak;
    }
};
} // namespace

TEST_F (MidiControlEndToEnd, BankSelectProgramChangeAndAnAssignedGlobalActionSwitchWhatIsHeardAndSaved)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    ASSERT_TRUE (writeOptions());

    const auto gig = folder.get().getChildFile (juce::String (showTitle) + ".gig");
    juce::String problem;
    ASSERT_TRUE (writeShow (gig, problem)) << problem;
    ASSERT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "0/0");

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto log = home.getLogFolder().getChildFile ("Korvane.log");
    const auto started = kvtest::waitForStartup (app, log, showTitle);
    ASSERT_TRUE (started.isEmpty()) << started << "\n" << kvtest::logOfProcess (log, app);

    // "One" at -12 dB.
    double peak = waitForPeak (0.09, 0.17);
    EXPECT_TRUE (peak > 0.09 && peak < 0.17) << "rackspace One is not heard: peak " << peak;

    // Program 5 alone is bank 0's, which nothing answers: still "One".
    ASSERT_TRUE (send ({ "c005" }));
    juce::Thread::sleep (300);
    peak = outputPeak();
    EXPECT_TRUE (peak > 0.09 && peak < 0.17) << "program 5 of bank 0 changed the sound: peak " << peak;

    // Bank 1 (MSB 0, LSB 1), program 5: "Two", variation 1, at -6 dB.
    EXPECT_TRUE (sendUntil ({ "b00000", "b02001", "c005" }, [&] { peak = outputPeak(); return peak > 0.19 && peak < 0.32; }))
        << "bank 1 program 5 did not select Two: peak " << peak;

    // Controller 20: the next variation of "Two" (its variations sound alike; the
    // saved file tells which one is active).
    juce::String saved;
    EXPECT_TRUE (sendUntil ({ "b0147f" }, [&] { return (saved = saveWithCtrlS (app, gig)) == "1/2"; }))
        << "bank 1 program 5 selects Two/1, controller 20 moves to Two/2; saved: " << saved;

    // Controller 21: the previous rackspace, "One" at -12 dB again.
    EXPECT_TRUE (sendUntil ({ "b0157f" }, [&] { return (saved = saveWithCtrlS (app, gig)) == "0/0"; }))
        << "controller 21 did not go back to One; saved: " << saved;
    peak = waitForPeak (0.09, 0.17);
    EXPECT_TRUE (peak > 0.09 && peak < 0.17) << "controller 21 did not go back to One: peak " << peak;

    EXPECT_EQ (kvtest::windowTool ({ "close", showTitle, juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();

    if (HasFailure())
        std::cerr << "log of the program:\n" << kvtest::logOfProcess (log, app) << "\n";
}
