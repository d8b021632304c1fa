// The application as its own process on a private JACK server with the dummy backend:
// the performer adds a variation with Ctrl+N, and in the "Variation Properties" dialog
// that opens switches the permanent program change on, types 42 on the dial pad of the
// program label and confirms with OK. The saved gig keeps the number (program 41, as
// programs are shown from 1) on the new variation.

#include "../engine/GigFileBuilder.h"

#include "../app/KorvaneShowOnJack.h"

#include <gtest/gtest.h>

namespace
{
struct RackspaceListProcess : public kvtest::KorvaneShowOnJack
{
    RackspaceListProcess() : KorvaneShowOnJack ("Numbers Show") {}

    /** The saved variations of the one rackspace: name and pcNumber ("" when none). */
    juce::StringArray savedVariations() const
    {
        juce::StringArray result;
        if (auto xml = juce::parseXML (gig))
            for (auto* rack : xml->getChildWithTagNameIterator ("RACKSPACE"))
                for (auto* preset : rack->getChildWithTagNameIterator ("PRESET"))
                    result.add (preset->getStringAttribute ("name") + "=" + preset->getStringAttribute ("pcNumber"));
        return result;
    }

    void window (const juce::StringArray& args)   { kvtest::windowTool (args); }
};
} // namespace

TEST_F (RackspaceListProcess, APermanentNumberTypedInTheVariationDialogIsSavedOnTheNewVariation)
{
    {
        kvtest::GigFileBuilder builder;
        builder.addRackspace ("Keys");
        juce::String problem;
        ASSERT_TRUE (builder.save (gig, problem)) << problem;
    }

    // The dialog and its dial pad are the real windows here, answered by keys and clicks.
    auto app = startAnsweringTheNotice();
    ASSERT_NE (app, nullptr);
    const auto pid = juce::String (app->getPid());

    ASSERT_TRUE (kvtest::waitUntil ([&]
    {
        window ({ "key", title, "ctrl+n", pid });
        return kvtest::holdsWithin ([&] { return kvtest::countWindows (*app, "Variation Properties") > 0; }, 4000);
    })) << "windows: " << ProcessLauncher::run ({ "sh", "-c", "for w in $(xdotool search --pid " + pid + "); do xdotool getwindowname $w; done" }, 10000).output << "\n" << app->getStderr() << log();
    juce::Thread::sleep (500);
    const auto dialog = kvtest::windowGeometry ("Variation Properties", *app);
    ASSERT_FALSE (dialog.isEmpty());

    // The switch of the permanent number, then the program label's dial pad: the entry
    // takes the keys, Return applies them.
    window ({ "click", "Variation Properties", "28", "60", pid });
    juce::Thread::sleep (300);
    window ({ "click", "Variation Properties", "134", "92", pid });
    // Typed once the keypad holds the keyboard (before, the keys would reach the dialog).
    // Return applies the entry and leaves the keypad open; Escape then closes it, and the
    // OK button is clicked once it has gone (a click while it is open only closes it).
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::windowTool ({ "focused", "Keypad", pid }).exitCode == 0; }))
        << "no keypad opened on the program label";
    for (auto* k : { "ctrl+a", "4", "2", "Return", "Escape" })
        window ({ "type", k });
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Keypad") == 0; })) << "the keypad stayed open";
    kvtest::rootScreenshot ("rackspace-list-process-variation-number");

    // OK (80 x 24, 16 pixels from the right, 16 above the bottom).
    window ({ "click", "Variation Properties", juce::String (dialog.getWidth() - 56), juce::String (dialog.getHeight() - 28), pid });
    ASSERT_TRUE (kvtest::waitUntil ([&] { return kvtest::countWindows (*app, "Variation Properties") == 0; }))
        << "the dialog stayed open";

    ASSERT_TRUE (save (*app));
    const auto variations = savedVariations();
    ASSERT_EQ (variations.size(), 2) << variations.joinIntoString (", ");
    EXPECT_TRUE (variations[0].endsWith ("=")) << "the first variation keeps no number: " << variations[0];
    EXPECT_TRUE (variations[1].endsWith ("=41")) << variations[1];
    quit (*app);
}
