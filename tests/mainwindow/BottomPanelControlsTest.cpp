// The channel strips of a running main window over a real engine with 8 inputs and
// 40 outputs: paging, mute clicks, the 0 dB reset, the lamp thresholds, the sliders
// bound to the blocks, and the strips between a deletion and a rebuild.

#include "MainWindowTestHost.h"
#include "MessagePump.h"
#include "Screenshot.h"

#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "mainwindow/BottomPanelControls.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/MeterComponent.h"
#include "widgets/VantorSlider.h"

#include <gtest/gtest.h>

namespace
{
using kvtest::pump;
using kvtest::pumpUntil;

constexpr bool inputs = true, outputs = false;

struct Strips : public ::testing::Test
{
    kvtest::MainWindowTestHost host { 8, 40 };
    std::unique_ptr<MainWindow> window;

    Strips()
    {
        auto& g = gig();
        for (auto* name : { "Keys", "Organ" })
            g.addNewRackspace (name, true);
        g.switchToRackspace (0, 0, false, nullptr);

        window = std::make_unique<MainWindow> (host);
        window->setSize (1400, 800);
        window->setVisible (true);
        panel().setBottomCollapsed (false);
        panel().rebuildChannelStrips();
        pump (50);
    }

    ~Strips() override
    {
        window.reset();
        MainWindowCommandTargets::clear();
    }

    GigManager& gig()                 { return *host.env.gig; }
    MainPanel& panel()                { return *window->getMainPanel(); }
    BottomPanelControls& strips()     { return panel().getBottomControls(); }

    static IOAudioProcessor* block (RackSpace* r, bool in)
    {
        return dynamic_cast<IOAudioProcessor*> (r->getProcessorForNode (in ? r->getState().getAudioInputNodeId() : r->getState().getAudioOutputNodeId()));
    }

    juce::StringArray shownNumbers (bool in)
    {
        juce::StringArray shown;
        for (int i = 0; i < strips().getNumStrips (in); ++i)
            if (strips().getNumber (in, i)->isVisible())
                shown.add (strips().getNumber (in, i)->getText());
        return shown;
    }

    static juce::MouseEvent pressOn (juce::Component& c, int clicks)
    {
        const auto now = juce::Time::getCurrentTime();
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, centre, now, clicks, false);
    }

    void tick (float inputLevel, float outputLevel)
    {
        juce::Array<float> in, out;
        for (int i = 0; i < 8; ++i)
            in.add (inputLevel);
        for (int i = 0; i < 40; ++i)
            out.add (outputLevel);
        panel().updateMeters (out, in);
    }
};

juce::StringArray numbersFrom (int first, int last)
{
    juce::StringArray numbers;
    for (int n = first; n <= last; ++n)
        numbers.add (juce::String (n));
    return numbers;
}

TEST_F (Strips, GroupsOfSixteenPageWithTheArrows)
{
    // Eight inputs fit in one group: no arrows.
    EXPECT_EQ (strips().getNumStrips (inputs), 8);
    EXPECT_EQ (shownNumbers (inputs), numbersFrom (1, 8));
    EXPECT_FALSE (strips().getPageButton (inputs, false).isVisible());
    EXPECT_FALSE (strips().getPageButton (inputs, true).isVisible());

    // Forty outputs: 1-16, then 17-32, then 33-40.
    auto& previous = strips().getPageButton (outputs, false);
    auto& next = strips().getPageButton (outputs, true);
    EXPECT_EQ (strips().getNumStrips (outputs), 40);
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (1, 16));
    EXPECT_TRUE (previous.isVisible());
    EXPECT_FALSE (previous.isEnabled());
    EXPECT_TRUE (next.isEnabled());
    EXPECT_TRUE (strips().getSlider (outputs, 0)->isVisible());
    EXPECT_FALSE (strips().getSlider (outputs, 16)->isVisible());
    kvtest::saveScreenshot (strips(), "strips-expanded");

    next.triggerClick();
    pump (30);
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (17, 32));
    EXPECT_TRUE (previous.isEnabled());
    next.triggerClick();
    pump (30);
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (33, 40));
    EXPECT_FALSE (next.isEnabled());
    EXPECT_TRUE (previous.isEnabled());
    // The eight strips of the last page end at the right edge, like a full page.
    EXPECT_EQ (strips().getNumber (outputs, 39)->getRight(), strips().getWidth() - 25 - 2);
    kvtest::saveScreenshot (strips(), "strips-paged");

    next.triggerClick();
    pump (30);
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (33, 40)) << "nothing after the last group";

    previous.triggerClick();
    pump (30);
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (17, 32));

    // A rebuild starts at the first group again.
    panel().rebuildChannelStrips();
    EXPECT_EQ (shownNumbers (outputs), numbersFrom (1, 16));
    EXPECT_FALSE (strips().getPageButton (outputs, false).isEnabled());
    EXPECT_TRUE (strips().getPageButton (outputs, true).isEnabled());

    // Collapsed: numbers and lamps only, and the choice is kept.
    panel().setBottomCollapsed (true);
    EXPECT_TRUE (strips().isCollapsed());
    EXPECT_FALSE (strips().getSlider (outputs, 0)->isVisible());
    EXPECT_FALSE (strips().getMeter (outputs, 0)->isVisible());
    EXPECT_TRUE (strips().getNumber (outputs, 0)->isVisible());
    EXPECT_EQ (strips().getHeight(), MainPanel::collapsedBottomHeight);
    EXPECT_EQ (strips().getIOLabel (outputs).getText(), "OUT");
    kvtest::saveScreenshot (strips(), "strips-collapsed");
    panel().setBottomCollapsed (false);
    EXPECT_EQ (strips().getIOLabel (outputs).getText(), "O\nU\nT");
}

TEST_F (Strips, NumbersMuteTheTargetRackspacesChannelsAndTheIOLabelsResetTheGains)
{
    auto* keys = gig().getRackspace (0);
    auto* out = block (keys, outputs);
    auto* in = block (keys, inputs);
    ASSERT_NE (out, nullptr);
    ASSERT_NE (in, nullptr);

    // A click mutes channel 3, another unmutes it; the number shows it.
    auto& three = *strips().getNumber (outputs, 2);
    three.mouseDown (pressOn (three, 1));
    EXPECT_TRUE (out->isChannelMuted (3));
    EXPECT_EQ (three.findColour (juce::Label::backgroundColourId), juce::Colour (BottomPanelControls::mutedColour));
    three.mouseDown (pressOn (three, 1));
    EXPECT_FALSE (out->isChannelMuted (3));
    EXPECT_EQ (three.findColour (juce::Label::backgroundColourId), BottomPanelControls::getLabelColour());

    // A double click on an unmuted number (two presses first) mutes the whole side.
    auto& first = *strips().getNumber (inputs, 0);
    first.mouseDown (pressOn (first, 1));
    first.mouseDown (pressOn (first, 2));
    static_cast<juce::Component&> (first).mouseDoubleClick (pressOn (first, 2));
    for (int c = 1; c <= 8; ++c)
        EXPECT_TRUE (in->isChannelMuted (c)) << c;
    EXPECT_FALSE (out->isChannelMuted (1)) << "the other side is left alone";

    // "OUT" with the global rackspace selected resets the global rackspace's gains only.
    gig().recreateGlobalRackspace (-1);
    auto* globalOut = block (gig().getGlobalRackspace(), outputs);
    globalOut->setAllChannelGains (0.25f);
    out->setAllChannelGains (0.25f);
    host.env.broadcaster.sendActionMessage ("MSG_SHOW_GLOBAL_RACK_SPACE");
    pump (50);
    ASSERT_EQ (strips().getBoundRackspace(), gig().getGlobalRackspace());

    auto& outLabel = strips().getIOLabel (outputs);
    outLabel.mouseDown (pressOn (outLabel, 1));
    EXPECT_FLOAT_EQ (globalOut->getChannelGain (0), 1.0f);
    EXPECT_FLOAT_EQ (globalOut->getChannelGain (39), 1.0f);
    EXPECT_FLOAT_EQ (out->getChannelGain (0), 0.25f);

    // Back on the current rackspace, its numbers show its own mutes again.
    host.env.broadcaster.sendActionMessage ("MSG_HIDE_GLOBAL_RACK_SPACE");
    pump (50);
    EXPECT_EQ (strips().getBoundRackspace(), keys);
    EXPECT_EQ (first.findColour (juce::Label::backgroundColourId), juce::Colour (BottomPanelControls::mutedColour));
}

TEST_F (Strips, SlidersWriteTheBlocksGainsAndFollowThem)
{
    auto* keys = gig().getRackspace (0);
    auto* out = block (keys, outputs);
    auto* slider = strips().getSlider (outputs, 1);
    const float unity = IOAudioProcessor::gainToParameterValue (IOAudioProcessor::audioOutput, 1.0f);
    EXPECT_NEAR (slider->getWidgetValue(), unity, 0.01f);
    EXPECT_TRUE (slider->getSlider().getTooltip().startsWith ("Channel 2")) << slider->getSlider().getTooltip();

    // The performer's move reaches the block's gain of that channel.
    slider->getSlider().setValue (30.0, juce::sendNotificationSync);
    EXPECT_NEAR (out->getParameterValue (2), 0.3f, 0.01f);

    // A gain set elsewhere shows on the slider with the next tick.
    out->setParameterValue (2, 0.9f);
    tick (0.0f, 0.0f);
    EXPECT_NEAR (slider->getWidgetValue(), 0.9f, 0.01f);

    // The switch to another rackspace binds the strips to its blocks.
    gig().switchToRackspace (1, 0, false, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return strips().getBoundRackspace() == gig().getRackspace (1); }));
    EXPECT_NEAR (slider->getWidgetValue(), unity, 0.01f);
    slider->getSlider().setValue (60.0, juce::sendNotificationSync);
    EXPECT_NEAR (block (gig().getRackspace (1), outputs)->getParameterValue (2), 0.6f, 0.01f);
    EXPECT_NEAR (out->getParameterValue (2), 0.9f, 0.01f) << "the old rackspace keeps its own";
}

TEST_F (Strips, LampsLightAboveTheThresholdAndFlashRedAboveTheOverload)
{
    panel().setBottomCollapsed (false);

    struct Case { float level; bool lit; juce::uint32 colour; };
    const Case cases[] = {
        { 0.0f,   false, 0 },
        { 0.001f, false, 0 },
        { 0.5f,   true,  0xff90ee90 },
        { 0.8f,   true,  0xff90ee90 },
        { 0.81f,  true,  0xffff0000 },
    };

    for (auto& c : cases)
    {
        panel().rebuildChannelStrips();
        pump (20);
        tick (c.level, 0.0f);
        auto* lamp = strips().getLamp (inputs, 0);
        auto centreOf = [lamp]
        {
            const auto picture = lamp->createComponentSnapshot (lamp->getLocalBounds());
            return picture.getPixelAt (picture.getWidth() / 2, picture.getHeight() / 2).getARGB();
        };

        if (! c.lit)
        {
            pump (50);
            EXPECT_FALSE (lamp->isLit()) << c.level;
            continue;
        }

        // The red flash shows in the lamp's next picture, taken at once; a green
        // lighting shows once the lamp is lit (it goes dark again 150 ms later).
        if (c.colour == 0xffff0000)
        {
            EXPECT_EQ (centreOf(), c.colour) << c.level;
        }

        ASSERT_TRUE (pumpUntil ([&] { return lamp->isLit(); })) << c.level;

        if (c.colour != 0xffff0000)
        {
            EXPECT_EQ (centreOf(), c.colour) << c.level;
        }
    }

    // The meters move with the levels; the inputs' levels are rounded to 0.01.
    panel().rebuildChannelStrips();
    tick (0.5f, 0.5f);
    EXPECT_GT (strips().getMeter (inputs, 0)->level, 0.0f);
    EXPECT_GT (strips().getMeter (outputs, 39)->level, 0.0f);
}

TEST_F (Strips, NothingReadsStripsBeingRebuiltOrWritesADeletedRackspace)
{
    // Between the deletion and the rebuild (a gig load runs the message loop meanwhile,
    // and the window's tick may come in) the strips take no levels.
    panel().deleteChannelStrips();
    EXPECT_FALSE (panel().hasChannelStrips());
    EXPECT_EQ (strips().getNumStrips (outputs), 0);
    tick (0.5f, 0.5f);
    window->timerCallback();

    panel().rebuildChannelStrips();
    EXPECT_TRUE (panel().hasChannelStrips());
    EXPECT_EQ (strips().getNumStrips (outputs), 40);

    // Fewer levels than strips: the missing ones count as 0.
    panel().updateMeters ({ 0.5f }, {});
    EXPECT_EQ (strips().getMeter (outputs, 1)->level, 0.0f);

    // The rackspace the strips write goes away: the next tick unbinds them, and a
    // move writes nothing.
    const int index = gig().addNewRackspace ("Doomed", true);
    gig().switchToRackspace (index, 0, false, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return strips().getBoundRackspace() == gig().getRackspace (index); }));
    auto* doomedBlock = block (gig().getRackspace (index), outputs);
    gig().deleteRackspace (index);
    tick (0.1f, 0.1f);

    // Unbound, or bound again to the rackspace now current: never the deleted block.
    auto* bound = strips().getSlider (outputs, 0)->getBoundProcessor();
    auto* current = gig().getCurrentRackspace (false);
    EXPECT_TRUE (bound == nullptr || (current != nullptr && bound == block (current, outputs)));
    EXPECT_NE (bound, (juce::AudioProcessor*) doomedBlock);
    strips().getSlider (outputs, 0)->getSlider().setValue (10.0, juce::sendNotificationSync);
    pump (50);
}

TEST_F (Strips, ASliderWhoseRackspaceIsDeletedIsUnboundBeforeTheStripsHearOfIt)
{
    // A gig load deletes the rackspaces and runs the message loop before the strips'
    // next tick: an update of a slider queued meanwhile shows the value of its block,
    // which must not be the deleted one.
    const int index = gig().addNewRackspace ("Doomed", true);
    gig().switchToRackspace (index, 0, false, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return strips().getBoundRackspace() == gig().getRackspace (index); }));
    auto* slider = strips().getSlider (outputs, 0);
    auto* doomedBlock = (juce::AudioProcessor*) block (gig().getRackspace (index), outputs);
    ASSERT_EQ (slider->getBoundProcessor(), doomedBlock);
    ASSERT_TRUE (slider->binding().getParameterValueText().isNotEmpty());

    gig().deleteRackspace (index);

    auto* current = gig().getCurrentRackspace (false);
    auto* bound = slider->getBoundProcessor();
    EXPECT_NE (bound, doomedBlock);
    EXPECT_TRUE (bound == nullptr || (current != nullptr && bound == block (current, outputs)));
    slider->showParameterValueTemporarily();
    VantorWidget::deliverPendingUpdates();
    pump (20);
}
} // namespace
