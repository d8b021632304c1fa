// The keyboard macros of the running application: a performer types "2P" and "3V"
// into the main window of the program on a private JACK server (under the test
// display), which selects the second rackspace and its third variation; Ctrl+S saves
// the gig with that rackspace and variation active.

#include "../engine/GigFileBuilder.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "TempFolder.h"
#include "TemporaryHome.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

namespace
{
/** "One" (audio in -> 3BandEQ -> audio out) and "Two" (audio in -> MVerb -> audio out,
    three variations), the first one active. */
bool writeShow (const juce::File& file, juce::String& problem)
{
    kvtest::GigFileBuilder builder;

    for (auto [name, plugin] : { std::pair<const char*, const char*> { "One", "/usr/lib/vst/3BandEQ-vst.so" },
                                 { "Two", "/usr/lib/vst/MVerb-vst.so" } })
    {
        auto* r = builder.addRackspace (name);
        const int id = r->addPlugin (kvtest::vstDescription (plugin));
        if (id < 0)
        {
            problem = juce::String ("cannot load ") + plugin;
            return false;
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            r->addConnection (r->getState().getAudioInputNodeId(), ch, (juce::uint32) id, ch);
            r->addConnection ((juce::uint32) id, ch, r->getState().getAudioOutputNodeId(), ch);
        }

        if (juce::String (name) == "Two")
            while (r->variations().getNumVariations() < 3)
                r->variations().addVariation ("Part");
    }

    return builder.save (file, problem);
}

} // namespace

struct MidiControlProcess : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TemporaryHome home { false };
    kvtest::TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();

    MidiControlProcess()   { env.set ("KV_DIALOG_ANSWER", "0"); }

    static int key (const juce::String& title, const juce::String& keys, const kvtest::KorvaneProcess& app)
    {
        return kvtest::windowTool ({ "key", title, keys, juce::String (app.getPid()) }).exitCode;
    }
};

TEST_F (MidiControlProcess, KeyboardMacrosTypedIntoTheMainWindowSwitchRackspaceAndVariation)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();

    const auto gig = folder.get().getChildFile ("Macro Show.gig");
    juce::String problem;
    ASSERT_TRUE (writeShow (gig, problem)) << problem;
    ASSERT_EQ (kvtest::savedActiveRackspaceAndVariation (gig), "0/0");

    kvtest::KorvaneProcess app ({ gig.getFullPathName(), "-nosave" }, env);
    const auto started = kvtest::waitForStartup (app, home.getLogFolder().getChildFile ("Korvane.log"), "Macro Show");
    ASSERT_TRUE (started.isEmpty()) << started;

    // A key typed before the window has the focus goes nowhere on a loaded machine:
    // the whole sequence is typed again until the save shows it took effect.
    gig.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    juce::String saved;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kvtest::failureLimitMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Escape starts the typed text over (and is not a macro key).
        for (auto k : { "Escape", "2", "p", "3", "v" })
            ASSERT_EQ (key ("Macro Show", k, app), 0) << k;

        const auto before = gig.getLastModificationTime();
        ASSERT_EQ (key ("Macro Show", "ctrl+s", app), 0);

        const auto waitUntil = juce::Time::getMillisecondCounter() + 5000;
        while (gig.getLastModificationTime() == before && juce::Time::getMillisecondCounter() < waitUntil)
            juce::Thread::sleep (25);

        saved = kvtest::savedActiveRackspaceAndVariation (gig);
        if (saved == "1/2")
            break;
    }

    EXPECT_EQ (saved, "1/2") << "2P selects the second rackspace, 3V its third variation";

    EXPECT_EQ (kvtest::windowTool ({ "close", "Macro Show", juce::String (app.getPid()) }).exitCode, 0);
    EXPECT_TRUE (app.waitForExit (30000));
    EXPECT_EQ (app.getExitCode(), 0) << app.getStderr();
}
