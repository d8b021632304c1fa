/*
 * Checks the general options page, the metronome output list and the MIDI port lists. The text and
 * number helpers are called directly with tables of values, while the other tests build real pages
 * or lists and work their controls. Answers to boxes and file choosers come from scoped handlers,
 * the number of outputs from a small guard object, and the port owner from a plain struct that
 * records calls. Some choices are stored at once and others when a page closes, so where a block
 * ends decides what can be checked after it.
 */
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "engine/EngineContext.h"
#include "options/OptionsDialog.h"
#include "options/OptionsDialogServices.h"
#include "options/OptionsGeneral.h"
#include "options/OptionsMidiPortManager.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

namespace
{
/** Pretends the open device has this many active outputs while it lives. */
struct Outputs
{
    Outputs (EngineContext& c, int n) : context (c)   { context.state().virtualOutputChannels = n; }
    // Sets the count to zero and not to what it was before, so two of these must not overlap on
    // one context. The context is held by reference and has to outlive this object, which is why
    // it is declared after the engine.
    ~Outputs()                                       { context.state().virtualOutputChannels = 0; }
    EngineContext& context;
};
} // namespace

TEST (OptionsGeneral, TrimLabelLimitStepsAndLimitEntries)
{
    // A level of 1000 is full gain, and the text is 20 * log10 (value / 1000). So 473 gives about
    // -6.5, and 500 gives -6.02, which is shown as -6dB without decimals. Zero has no finite level
    // and gets a text of its own, written as UTF-8 bytes, hence the fromUTF8 below.
    const std::pair<double, const char*> levels[] { { 1000, "0dB" }, { 500, "-6dB" }, { 0, "-\xe2\x88\x9e" }, { 1, "-60dB" },
                                                    { 473, "-6.5dB" }, { 100, "-20dB" } };
    for (auto& [value, text] : levels)
        EXPECT_EQ (OptionsGeneral::formatTrimLevel (value), juce::String::fromUTF8 (text)) << value;

    // value, step, result
    const int steps[][3] { { 7, 1, 9 }, { 7, -1, 5 }, { 1, -1, 1 }, { 49, 1, 49 }, { 8, 1, 9 }, { 8, -1, 7 },
                           { 7, 2, 9 }, { 0, -1, 1 }, { 47, 5, 49 } };
    // Results are odd numbers from 1 to 49. From an odd value a step moves by two, 7 to 9 or 5;
    // from an even value it moves to the nearest odd one, 8 to 9 or 7. A step of 2 from 7 still
    // gives 9, so a larger step goes no further. At the ends the value stays put, and 0 is brought
    // up to 1.
    for (auto& s : steps)
        EXPECT_EQ (OptionsGeneral::stepLimit (s[0], s[1]), s[2]) << s[0] << " by " << s[1];

    // Odd whole numbers from 1 to 49 are accepted, and spaces around the number do no harm.
    for (auto* good : { "1", "7", "49", " 9 " })
        EXPECT_TRUE (OptionsGeneral::isValidLimitEntry (good)) << good;
    // Each entry fails for its own reason: 8 is even, 0, 51 and -1 are out of range, and the rest
    // are empty or not plain whole numbers.
    for (auto* bad : { "8", "0", "51", "-1", "", "7.0", "abc" })
        EXPECT_FALSE (OptionsGeneral::isValidLimitEntry (bad)) << bad;
}

TEST (OptionsGeneral, TheLastGigRowsAndTheLimitRowFollowTheirSwitches)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    DialogService::ScopedHandler answer (0);

    {
        OptionsGeneral page (engine.context());
        auto* reload = find<juce::Button> (page, "chkAutoLoadLastGIG");
        auto* toLast = find (page, "chkAutoSwitchRackspace");
        auto* templateDialog = find (page, "chkOpenTemplateDialog");
        EXPECT_TRUE (toLast->isVisible());
        EXPECT_FALSE (templateDialog->isVisible());
        EXPECT_EQ (toLast->getBounds(), templateDialog->getBounds()) << "the pair takes one place";

        // Reloading is on at first, so this click switches it off and swaps the pair. The two
        // controls share the same bounds, so they must not be visible together.
        reload->triggerClick();
        kvtest::pump (5);
        EXPECT_FALSE (toLast->isVisible());
        EXPECT_TRUE (templateDialog->isVisible());

        // Predictive loading: the warning when switched on, then the limit row.
        auto* predictive = find<juce::Button> (page, "tglDynamicLoading");
        EXPECT_FALSE (find (page, "sliderMaxDynamicRackspaces")->isVisible());
        predictive->triggerClick();
        kvtest::pump (5);
        ASSERT_EQ (answer.getRequests().size(), 1u);
        EXPECT_EQ (answer.getRequests()[0].title, "Predictive loading");
        for (auto* name : { "labelMaxLoadedRackspaces", "sliderMaxDynamicRackspaces", "labelMaxLoadedRackspacesPostfix" })
            EXPECT_TRUE (find (page, name)->isVisible()) << name;
        // The second click on the same button switches predictive loading off again, which has to
        // hide the limit row without opening another box.
        predictive->triggerClick();
        kvtest::pump (5);
        EXPECT_FALSE (find (page, "sliderMaxDynamicRackspaces")->isVisible());
        EXPECT_EQ (answer.getRequests().size(), 1u) << "switching off asks nothing";
    }

    // With the reload off, the hidden "last rackspace" switch is stored as off.
    EXPECT_FALSE (options().getBoolValue ("autoLoadLastGIG", true));
    // With true as the fallback a missing key would fail here, so the check proves that "off" was
    // really written.
    EXPECT_FALSE (options().getBoolValue ("switchToLastRackspace", true));
}

TEST (OptionsGeneral, SoundLabelsShowTheBuiltInSoundMissingFilesAndChosenFiles)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    juce::TemporaryFile wav (".wav");
    // Four bytes are no playable sound, but they are enough here: the page shows the file normally
    // because it exists and is not empty.
    ASSERT_TRUE (wav.getFile().replaceWithText ("RIFF"));
    juce::TemporaryFile empty (".wav");
    // The file has to exist with no content, so that the test meets the case of an empty file and
    // not that of a missing one.
    ASSERT_TRUE (empty.getFile().create());

    options().setValue ("metronomeAccentFile", "/no/such/click.wav");

    OptionsGeneral page (engine.context());
    auto* beat = find<juce::Label> (page, "lblBeatSound");
    auto* accent = find<juce::Label> (page, "lblAccentSound");

    EXPECT_EQ (beat->getText(), OptionsGeneral::builtInSoundText);
    EXPECT_EQ (beat->getTooltip(), "Normal beat sound");
    // A missing file keeps its path in the label, with a warning colour and tooltip, and does not
    // fall back to the text of the built-in sound.
    EXPECT_EQ (accent->getText(), "/no/such/click.wav");
    EXPECT_EQ (accent->getTooltip(), OptionsGeneral::missingSoundTooltip);
    EXPECT_EQ (accent->findColour (juce::Label::textColourId), juce::Colours::red.brighter (0.4f));

    // Choosing: an empty file is ignored, a real one is shown with the normal look.
    juce::File answerWith = empty.getFile();
    // The handler reads answerWith by reference, so assigning another file to it changes the
    // answer to the next click.
    FileChooserService::ScopedHandler chooser ([&] (const FileChooserService::Request&) { return std::optional<juce::File> (answerWith); });
    find<juce::Button> (page, "btnLoadAccentSound")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (accent->getText(), "/no/such/click.wav");

    answerWith = wav.getFile();
    find<juce::Button> (page, "btnLoadAccentSound")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (accent->getText(), wav.getFile().getFullPathName());
    EXPECT_EQ (accent->getTooltip(), "Accented beat sound");
    // The warning colour has to go once a usable file is chosen, or the label would go on looking
    // like a missing file.
    EXPECT_NE (accent->findColour (juce::Label::textColourId), juce::Colours::red.brighter (0.4f));

    // Both clicks opened a chooser, including the one whose empty file was ignored. The first
    // started from the stored path, even though no such file exists.
    ASSERT_EQ (chooser.getRequests().size(), 2u);
    EXPECT_EQ (chooser.getRequests()[0].title, "Please select the audio file you want to use...");
    EXPECT_EQ (chooser.getRequests()[0].initialLocation, juce::File ("/no/such/click.wav"));
    EXPECT_TRUE (chooser.getRequests()[0].setsChooserShowingFlag);

    find<juce::Button> (page, "btnResetMetronomeAccentSound")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (accent->getText(), OptionsGeneral::builtInSoundText);
    EXPECT_EQ (accent->getTooltip(), "Accented beat sound");
}

TEST (OptionsGeneral, CustomisedAndNamedInstancesHideTheUpdateControls)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    OptionsDialogServices::get().isDefaultInstance = [] { return false; };
    {
        OptionsGeneral page (engine.context());
        // Only the two controls are hidden; the label beside them stays visible.
        EXPECT_FALSE (find (page, "chkAutoUpdate")->isVisible());
        EXPECT_FALSE (find (page, "btnCheckForUpdates")->isVisible());
        EXPECT_TRUE (find (page, "labelCheckForUpdates")->isVisible());
    }
    // The hook is cleared before the second page is built. Without a hook the page behaves as in
    // the default instance and shows the update controls.
    OptionsDialogServices::get().isDefaultInstance = nullptr;
    OptionsGeneral page (engine.context());
    EXPECT_TRUE (find (page, "chkAutoUpdate")->isVisible());
    EXPECT_TRUE (find (page, "btnCheckForUpdates")->isVisible());
}

//==============================================================================
TEST (MetronomeOutputs, EntriesFollowTheDeviceAndTheStoredChoice)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;

    {
        Outputs outputs (engine.context(), 8);
        ChannelSelectorListBox list (engine.context());
        EXPECT_EQ (list.getEntries().size(), 8);
        // Each row holds two outputs side by side, so 8 outputs give 4 rows. With no stored choice
        // the outputs at index 0 and 1 are on, and a negative index counts as off.
        EXPECT_EQ (list.getNumRows(), 4);
        EXPECT_TRUE (ChannelSelectorListBox::isChannelEnabled (0));
        EXPECT_TRUE (ChannelSelectorListBox::isChannelEnabled (1));
        EXPECT_FALSE (ChannelSelectorListBox::isChannelEnabled (2));
        EXPECT_FALSE (ChannelSelectorListBox::isChannelEnabled (-1));
    }

    // Output 6 chosen on a larger device stays listed so it can be switched off.
    options().setValue ("metronomeChannels", "100000");
    {
        // The stored text is read from the right: its last digit is output 1, so "100000" turns on
        // output 6 alone, which is index 5. The list runs to the larger of the device's 2 outputs
        // and the highest stored one, which makes 6 entries, the last four marked as not present.
        Outputs outputs (engine.context(), 2);
        ChannelSelectorListBox list (engine.context());
        juce::StringArray expected { "Audio out 1", "Audio out 2", "Audio out 3 (not present)", "Audio out 4 (not present)",
                                     "Audio out 5 (not present)", "Audio out 6 (not present)" };
        EXPECT_EQ (list.getEntries(), expected);
        EXPECT_TRUE (ChannelSelectorListBox::isChannelEnabled (5));

        // The index is row * 2, plus 1 for the right half: row 2 on the right is 2 * 2 + 1 = 5,
        // output 6. With its last output switched off the text shrinks to a single "0".
        list.flipEnablement (2, true);
        EXPECT_EQ (options().getValue ("metronomeChannels"), "0") << "stored at once";
        EXPECT_EQ (list.getEntries().size(), 6) << "the entry stays until the window opens again";

        // The left halves of rows 0 and 1 are indexes 0 and 2, so the stored text becomes "101"
        // with output 2 still off.
        list.flipEnablement (0, false);
        list.flipEnablement (1, false);
        EXPECT_EQ (options().getValue ("metronomeChannels"), "101");

        // Row 3 on the left would be index 6, one past the last of the six entries, so the call is
        // ignored and the stored text stays as it was.
        list.flipEnablement (3, false);   // no such entry
        EXPECT_EQ (options().getValue ("metronomeChannels"), "101");
    }

    // Three outputs: the last row's right half is empty; nothing at all shows "no channels".
    options().clear();
    {
        Outputs outputs (engine.context(), 3);
        ChannelSelectorListBox list (engine.context());
        // An odd number of outputs is rounded up to whole rows: 3 outputs need 2 rows. Row 1 on
        // the right would be index 3, which has no output, so the flip below must change nothing.
        EXPECT_EQ (list.getNumRows(), 2);
        list.flipEnablement (1, true);
        EXPECT_EQ (options().getValue ("metronomeChannels", "11"), "11");
    }
    options().setValue ("metronomeChannels", "0");
    // Neither source gives an entry here: the last guard set the number of outputs back to zero,
    // and the stored choice names no output.
    ChannelSelectorListBox none (engine.context());
    EXPECT_EQ (none.getNumRows(), 0);
}

TEST (MetronomeOutputs, ClicksFlipOnlyOnTheTickBoxes)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    Outputs outputs (engine.context(), 4);
    ChannelSelectorListBox list (engine.context());
    // The list needs a size before its row width is read, since the click positions below are
    // worked out from it.
    list.setBounds (0, 0, 400, 120);
    const int rowHeight = list.getRowHeight();
    // The width of a tick box is three quarters of the row height. With a row height of 24 and a
    // half of 200, t is 18: the left box ends before x 22, and the right one takes x 201 to 218.
    const float t = (float) rowHeight * 0.75f;
    const int half = list.getVisibleRowWidth() / 2;

    struct Click { int x; const char* after; };
    // The clicks build on each other and cannot be reordered. From the default "11" the first
    // turns output 1 off, giving "10"; the fourth turns output 2 off, giving "0"; the fifth turns
    // output 2 on again. The others miss the boxes and keep the text before them.
    const Click clicks[]
    {
        { 0, "10" },                                       // left box: output 1 off
        { (int) std::ceil (t + 4.0f), "10" },              // just past the left box: nothing
        { half, "10" },                                    // the right box starts after the half
        { half + 1, "0" },                                 // right box: output 2 off
        { (int) std::floor ((float) half + t), "10" },     // still the right box
        { (int) std::floor ((float) half + t) + 1, "10" }, // past it: nothing
    };

    for (auto& c : clicks)
    {
        list.clickRow (0, c.x);
        EXPECT_EQ (options().getValue ("metronomeChannels", "11"), c.after) << "x " << c.x;
    }
}

TEST (OptionsGeneral, Screenshots)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    Outputs outputs (engine.context(), 6);
    options().setValue ("dynamicLoading", true);
    options().setValue ("metronomeBeatFile", "/no/such/beat.wav");
    // Outputs 1 and 3 are on, so the picture shows a choice that differs from the default pair,
    // along with the limit row and a missing beat file.
    options().setValue ("metronomeChannels", "101");

    {
        uitest::SystemLook look;
        OptionsDialog d (engine.context());
        d.setSize (680, OptionsDialog::openHeight);
        d.showPage (0);
        EXPECT_TRUE (kvtest::saveScreenshot (d, "options-general-predictive-on").existsAsFile());
    }
    // Runs the message loop once more after the dialog is gone, while the engine still exists.
    kvtest::pump();
}

//==============================================================================
namespace
{
/** A page that owns MIDI port lists: ports ticked unless listed as off, and the inputs
    whose clock the rig follows. */
struct PortPage : public IMidiDeviceSelector,
                  public ISupportsMidiClock
{
    // The second argument is ignored, so a name in the list is off both as an input and as an
    // output.
    bool isMidiDeviceEnabled (const juce::String& name, bool) override   { return ! off.contains (name); }
    // Only records the name and leaves the list of switched-off ports alone, so a flip does not
    // change what the lists show as ticked.
    void setMidiDeviceEnabled (const juce::String& name, bool) override  { flipped.add (name); }
    juce::StringArray getInputsRespondingToMidiClock() override          { return clockInputs; }

    juce::StringArray off, clockInputs, flipped;
};
} // namespace

TEST (MidiPortLists, ShowThePortsTheOwnerHandsOverAndAskItForTicksAndClock)
{
    // The lists keep working through a pointer to this page, so it is declared before them and
    // outlives them.
    PortPage page;
    page.off = { "Pads" };
    page.clockInputs = { "Keys", "Pads" };

    // Inputs end with the local port (once); outputs are shown as handed over.
    MidiSelectorListBox inputs (&page, true, { "Keys", "Pads", "Drums" });
    MidiSelectorListBox withLocal (&page, true, { "Keys", "Local KV Port" });
    MidiSelectorListBox outputs (&page, false, { "Lights" });
    EXPECT_EQ (inputs.getDeviceNames(), juce::StringArray ({ "Keys", "Pads", "Drums", "Local KV Port" }));
    EXPECT_EQ (withLocal.getDeviceNames(), juce::StringArray ({ "Keys", "Local KV Port" }));
    EXPECT_EQ (outputs.getDeviceNames(), juce::StringArray ({ "Lights" }));

    // The clock lamp: only for an enabled input the owner names, never the local port.
    ASSERT_TRUE (inputs.hasClockColumn());
    EXPECT_FALSE (outputs.hasClockColumn());
    // Keys is enabled and named by the owner. Pads is named but switched off, and Drums is enabled
    // but not named, so both stay dark.
    const bool lit[] = { true, false, false, false };   // Keys, Pads (off), Drums, Local KV Port
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ (inputs.isClockLit (row), lit[row]) << inputs.getDeviceNames()[row];

    inputs.toggleRow (2);
    EXPECT_EQ (page.flipped, juce::StringArray ({ "Drums" }));
}

TEST (MidiPortLists, ThePortsPageReadsTheEnginesExcludedPorts)
{
    kvtest::TestEngineContext engine;
    // Each name is excluded in one direction only, so the checks below show that inputs and
    // outputs are looked up separately: Keys is off as an input but on as an output.
    engine.midiPorts.disabledInputs = { "Keys" };
    engine.midiPorts.disabledOutputs = { "Lights" };

    OptionsMidiPortManager page (engine.context());
    EXPECT_FALSE (page.isMidiDeviceEnabled ("Keys", true));
    EXPECT_TRUE (page.isMidiDeviceEnabled ("Keys", false));
    EXPECT_FALSE (page.isMidiDeviceEnabled ("Lights", false));
    EXPECT_TRUE (page.isMidiDeviceEnabled ("Pads", true));

    // Without a device layer of ports the input list holds the local port alone.
    EXPECT_EQ (page.getInputList().getDeviceNames(), juce::StringArray ({ "Local KV Port" }));
    EXPECT_TRUE (page.getOutputList().getDeviceNames().isEmpty());
}
