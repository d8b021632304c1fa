// The Gig Recording page and the "Recording Options" dialog: channel switches and
// stereo pairs stored at once, the space estimate, the start time, and one rule for a
// stored bit depth the WAV writer does not offer.

#include "base/DialogService.h"
#include "engine/EngineContext.h"
#include "options/OptionsDialog.h"
#include "options/OptionsRecording.h"

#include "OptionsPageTestSupport.h"
#include "Screenshot.h"
#include "../ui/UiTestSupport.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>

using namespace optionstest;

namespace
{
/** Pretends the device has these active channels while it lives. */
struct Channels
{
    Channels (EngineContext& c, int in, int out) : context (c)
    {
        context.state().virtualInputChannels = in;
        context.state().virtualOutputChannels = out;
    }
    ~Channels()
    {
        context.state().virtualInputChannels = 0;
        context.state().virtualOutputChannels = 0;
    }
    EngineContext& context;
};
} // namespace

TEST (OptionsRecording, TheEstimateAndTheStartTime)
{
    struct Case
    {
        int bits;
        double rate;
        int channels;
        bool midi;
        juce::int64 freeGB;
        const char* text;
        bool warned;
    };
    const Case cases[] {
        { 16, 48000, 2, false, 500, "Space required: 11.5 MB/min, 691.2 MB/hr", false },
        { 24, 48000, 16, false, 100, "Space required: 138.2 MB/min, 8.3 GB/hr", false },
        { 24, 48000, 16, false, 8, "Space required: 138.2 MB/min, 8.3 GB/hr (Less than 1Hr of space available!)", true },
        { 32, 96000, 64, false, 50, "Space required: 1.5 GB/min, 88.5 GB/hr (Less than 1Hr of space available!)", true },
        { 20, 48000, 2, false, 500, "Space required: 11.5 MB/min, 691.2 MB/hr", false },   // written as 16 bits
        { 16, 48000, 0, true, 500, "Space required: MIDI only", false },
        { 16, 48000, 0, false, 500, "Space required: 0 MB (no channels selected)", false },
    };
    for (auto& c : cases)
    {
        bool warned = false;
        EXPECT_EQ (OptionsRecording::estimateText (c.bits, c.rate, c.channels, c.midi, c.freeGB, warned), c.text);
        EXPECT_EQ (warned, c.warned) << c.text;
    }

    const int times[][4] { { 14, 0, 14, 15 }, { 14, 14, 14, 15 }, { 14, 15, 14, 30 }, { 14, 50, 15, 0 }, { 23, 50, 0, 0 } };
    for (auto& t : times)
    {
        int h = t[0], m = t[1];
        OptionsRecording::nextQuarterHour (h, m);
        EXPECT_EQ (juce::String (h) + ":" + juce::String (m), juce::String (t[2]) + ":" + juce::String (t[3]));
    }
}

TEST (OptionsRecording, SwitchesAndPairsAreStoredAtOnce)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    uitest::SystemLook look;
    DialogService::ScopedHandler boxes (0);
    Channels channels (engine.context(), 4, 4);

    OptionsRecording page (engine.context(), true);
    auto& in = page.getInputs();
    auto& out = page.getOutputs();
    ASSERT_EQ (in.getNumRows(), 4);
    EXPECT_EQ (in.getRowNames()[0], "Input 1");

    // First use: every input on, no pairs; no output on, outputs paired 1-2, 3-4.
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_TRUE (in.isChannelSelected (r));
        EXPECT_FALSE (in.startsPair (r));
        EXPECT_FALSE (out.isChannelSelected (r));
    }
    EXPECT_TRUE (out.startsPair (0));
    EXPECT_TRUE (out.isSecondOfPair (1));
    EXPECT_TRUE (out.startsPair (2));

    // The switch of a pair's first row turns both on; its second row's switch does nothing.
    out.toggleChannel (0);
    EXPECT_TRUE (out.isChannelSelected (0) && out.isChannelSelected (1));
    out.toggleChannel (1);
    EXPECT_TRUE (out.isChannelSelected (1));
    EXPECT_EQ (options().getValue ("recordChannelsOut"), "11");

    // Splitting keeps both selections; joining copies the first row's to the second.
    out.toggleStereoPair (0);
    EXPECT_FALSE (out.startsPair (0));
    EXPECT_TRUE (out.isChannelSelected (1));
    in.toggleChannel (1);
    in.toggleStereoPair (0);
    EXPECT_TRUE (in.startsPair (0));
    EXPECT_TRUE (in.isChannelSelected (1));

    // Joining on the last row, on a second row or before a pair is refused.
    EXPECT_TRUE (boxes.getRequests().empty());
    in.toggleStereoPair (3);
    in.toggleStereoPair (1);
    out.toggleStereoPair (1);   // row 2 starts a pair
    EXPECT_EQ (boxes.getRequests().size(), 3u);
    EXPECT_TRUE (out.startsPair (2));

    // "Select all" sets the rows' bits only.
    find<juce::Button> (page, "btnClearAllInputs")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (in.countSelected(), 0);
    EXPECT_TRUE (AppProperties::parseChannelSet (options().getValue ("recordChannels")).isZero()
                 || ! AppProperties::parseChannelSet (options().getValue ("recordChannels"))[0]);
    find<juce::Button> (page, "btnSelectAllInputs")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (in.countSelected(), 4);

    // Clicks land on the switch, the badge or the name.
    in.clickRow (2, 5);
    EXPECT_FALSE (in.isChannelSelected (2));
    in.clickRow (2, 100);
    EXPECT_FALSE (in.isChannelSelected (2));
    kvtest::saveScreenshot (page, "options-recording-pairs");
}

TEST (OptionsRecording, AStoredBitDepthOf20IsShownAndEstimatedAsTheRecorderWritesIt)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;
    uitest::SystemLook look;
    options().setValue ("recordBitDepth", 20);

    EXPECT_EQ (getAppProperties().getRecordBitDepth(), 16);
    OptionsRecording page (engine.context(), false);
    EXPECT_EQ (find<juce::ComboBox> (page, "cbBitDepth")->getSelectedId(), 16);
    EXPECT_EQ (find<juce::ComboBox> (page, "cbBitDepth")->getText(), "16bit");

    // The dialog form: no channels and no MIDI disable "Start"; MIDI alone enables it.
    options().setValue ("recordChannels", "0");
    page.updateSpaceEstimate();
    EXPECT_FALSE (find<juce::Button> (page, "btnRecordNow")->isEnabled());
    find<juce::Button> (page, "tglRecordMidi")->triggerClick();
    kvtest::pump (5);
    EXPECT_EQ (options().getValue ("recordMIDI"), "1");
    EXPECT_TRUE (find<juce::Button> (page, "btnRecordNow")->isEnabled());
    EXPECT_EQ (find<juce::Label> (page, "lblSpaceRequired")->getText(), "Space required: MIDI only");

    // A delayed start shows the next quarter hour.
    auto& mode = *find<juce::ComboBox> (page, "cbRecordingStartType");
    EXPECT_FALSE (find<juce::Component> (page, "sliderStartHours")->isVisible());
    mode.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_TRUE (find<juce::Component> (page, "sliderStartHours")->isVisible());
    EXPECT_EQ (find<juce::Label> (page, "sliderStartMinutes")->getText().length(), 2);
    kvtest::saveScreenshot (page, "recording-options-dialog-delayed");

    // Choosing a depth stores it.
    find<juce::ComboBox> (page, "cbBitDepth")->setSelectedId (24, juce::sendNotificationSync);
    EXPECT_EQ (options().getValue ("recordBitDepth"), "24");
}

TEST (OptionsRecording, WithoutAScreenTheDialogIsAnsweredInItsOwnForm)
{
    kvtest::TestEngineContext engine;
    FreshOptions fresh;

    // Something to record (this context has no audio device): MIDI.
    options().setValue ("recordMIDI", true);

    // What the answerer sees is the page: its start mode, its start time and "Start".
    DialogService::Request seen;
    int hour = -1, minute = -1;
    {
        DialogService::ScopedHandler now ([&] (DialogService::Request& r) { seen = r; return 0; });
        EXPECT_EQ (OptionsRecording::runDialog (engine.context(), nullptr, hour, minute), 2);
    }
    EXPECT_EQ (seen.title, "Recording Options");
    EXPECT_EQ (seen.message, "Space required: MIDI only");
    EXPECT_EQ (seen.buttons, juce::StringArray ({ "Start" }));
    ASSERT_EQ (seen.fields.size(), 3u);
    EXPECT_EQ (seen.fields[0].label, "Record start mode:");
    EXPECT_EQ (seen.fields[0].items, juce::StringArray ({ "Start immediately", "Delayed start" }));
    EXPECT_EQ (seen.fields[0].text, "Start immediately");
    EXPECT_EQ (seen.fields[1].label, "Start time: Hours");
    EXPECT_EQ (seen.fields[2].label, "Start time: Minutes");
    EXPECT_EQ (seen.fields[2].text.getIntValue() % 15, 0) << "the next quarter hour";
    EXPECT_EQ (seen.message.indexOf ("Start recording now"), -1) << "no question of another form";

    {
        DialogService::ScopedHandler later ([] (DialogService::Request& r)
        {
            r.fields[0].text = "Delayed start";
            r.fields[1].text = "21";
            r.fields[2].text = "45";
            return 0;
        });
        EXPECT_EQ (OptionsRecording::runDialog (engine.context(), nullptr, hour, minute), 3);
        EXPECT_EQ (hour, 21);
        EXPECT_EQ (minute, 45);
    }

    {
        DialogService::ScopedHandler closed (DialogService::dismissed);
        EXPECT_EQ (OptionsRecording::runDialog (engine.context(), nullptr, hour, minute), 0);
    }

    // With nothing to record "Start" is disabled on the page: answering it starts nothing.
    options().setValue ("recordChannels", juce::String::repeatedString ("0", 256));
    options().setValue ("recordChannelsOut", juce::String::repeatedString ("0", 256));
    options().setValue ("recordMIDI", false);
    DialogService::ScopedHandler start (0);
    EXPECT_EQ (OptionsRecording::runDialog (engine.context(), nullptr, hour, minute), 0);
}
