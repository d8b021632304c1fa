/*
 * Shows a strip of gain slider, meter, lamp and number for each active input and output channel,
 * and ties the strips to the audio blocks of one rackspace. rebuildChannelStrips makes the strips,
 * binds them and then raises stripsReady, without which the meter updates do nothing. Clicks and
 * value refreshes find their block through getBlock, which gives null once the rackspace is gone.
 * The regular input meter update also drives the upkeep: it drops dead bindings and pulls changed
 * gains into the sliders. Paging and collapsing only change state and then call resized, where
 * layoutSide decides what is visible.
 */
#include "mainwindow/BottomPanelControls.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "engine/IOAudioProcessor.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/MeterComponent.h"
#include "widgets/VantorSlider.h"

#include <cmath>

namespace
{
const juce::Colour numberOutline (0xff808080);
const juce::Colour lampOn (0xff90ee90), lampOff (0xff555555);
// The horizontal step from strip to strip: 16 pixels of slider, 2 of meter and 6 of gap.
constexpr int pitch = 24;

// Darkened by a: every channel times 1 / (1 + a), truncated.
juce::Colour darkened (juce::Colour c, float a)
{
    // The cast to int drops the fraction: 0x55 is 85, and 85 / 1.4 = 60.7 becomes 60. With a at 0
    // or more the result cannot exceed the original channel, so it fits a byte.
    auto scale = [a] (juce::uint8 v) { return (juce::uint8) (int) ((float) v / (1.0f + a)); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}

// The 0 dB positions of an input gain and an output volume.
const double inputUnity = 1.0 / std::pow (10.0, 0.3);
// Numerically inputUnity is about 0.501 and this about 0.707. It is computed from inputUnity, so
// it must stay below it in this file: constants are initialised in order of definition.
const double outputUnity = std::pow (inputUnity, inputUnity);

int activeChannels (EngineContext& context, bool inputs)
{
    // Both sides are capped at maxChannels, so an interface with more channels gets strips for the
    // first ones only.
    return juce::jmin (AudioCallbackHub::maxChannels,
                       inputs ? context.getNumActiveInputChannels() : context.getNumActiveOutputChannels());
}
} // namespace

//==============================================================================
class BottomPanelControls::ChannelNumberLabel : public juce::Label
{
public:
    ChannelNumberLabel (BottomPanelControls& o, int channelNumber, bool isInputSide)
        : juce::Label ("lblChannel" + juce::String (channelNumber), juce::String (channelNumber)),
          owner (o), channel (channelNumber), isInput (isInputSide)
    {
        setFont (juce::Font (11.0f));
        setJustificationType (juce::Justification::centred);
        setOpaque (true);
        setColour (backgroundColourId, getLabelColour());
        setColour (outlineColourId, numberOutline);
        setColour (textColourId, darkened (juce::Colour (0xfff5f5f5), 0.4f));
        setTooltip ("Click to mute/unmute, double click to mute/unmute all channels");
    }

    void mouseDown (const juce::MouseEvent&) override          { owner.toggleMute (isInput, channel); }
    // JUCE sends mouseDown for both presses of a double click, so the channel is toggled twice and
    // is back in its first state when this runs. muteAllOpposite relies on that: double clicking
    // an unmuted channel mutes them all.
    void mouseDoubleClick (const juce::MouseEvent&) override   { owner.muteAllOpposite (isInput, channel); }

    BottomPanelControls& owner;
    // Counted from 1, as the block's mute calls expect, whereas the strip arrays are indexed from
    // 0.
    const int channel;
    const bool isInput;
};

class BottomPanelControls::IOLabel : public juce::Label
{
public:
    IOLabel (BottomPanelControls& o, bool isInputSide)
        : juce::Label (isInputSide ? "lblIN" : "lblOUT"), owner (o), isInput (isInputSide)
    {
        setFont (juce::Font (9.0f));
        setJustificationType (juce::Justification::centred);
        setBorderSize ({});
        setEditable (false);
        setColour (backgroundColourId, getLabelColour());
        setColour (outlineColourId, numberOutline);
        setTooltip ("Click to reset to 0dB");
    }

    void showCollapsed (bool collapsed)
    {
        // Collapsed labels are wide enough for a word; expanded ones are only 12 pixels wide, so
        // the letters are stacked with line breaks.
        setText (collapsed ? (isInput ? "IN" : "OUT") : (isInput ? "I\nN" : "O\nU\nT"), juce::dontSendNotification);
    }

    void mouseDown (const juce::MouseEvent&) override   { owner.resetGains (isInput); }

    BottomPanelControls& owner;
    const bool isInput;
};

//==============================================================================
juce::Colour BottomPanelControls::getLabelColour()
{
    return darkened (juce::Colour (0xff555555), 0.4f);
}

BottomPanelControls::BottomPanelControls (EngineContext& engineContext)
    : context (engineContext)
{
    setName ("BottomPanelControls");

    // The saved state is read before the labels are made because showCollapsed chooses their text
    // from it. Without an options object the member's initial value stands.
    if (auto* options = AppProperties::getInstanceIfCreated())
        collapsed = OptionKeys::readBool (*options->getPropertiesFile(), OptionKeys::bottomCollapsed);

    lblOUT = std::make_unique<IOLabel> (*this, false);
    lblIN = std::make_unique<IOLabel> (*this, true);
    lblOUT->showCollapsed (collapsed);
    lblIN->showCollapsed (collapsed);
    addAndMakeVisible (*lblOUT);
    addAndMakeVisible (*lblIN);

    for (auto* b : { &btnInputUp, &btnOutputUp })
        b->setTooltip ("Previous channel group");
    for (auto* b : { &btnInputDown, &btnOutputDown })
        b->setTooltip ("Next channel group");
    // Added hidden; buildSide shows a pair only when its side has more channels than fit in one
    // group.
    for (auto* b : { &btnInputUp, &btnInputDown, &btnOutputUp, &btnOutputDown })
    {
        addChildComponent (b);
        b->addListener (this);
    }

    rebuildChannelStrips();
}

BottomPanelControls::~BottomPanelControls()
{
    // Done in the destructor's body, while the members the strips refer to still exist, whatever
    // order they are declared in.
    deleteChannelStrips();
}

//==============================================================================
void BottomPanelControls::deleteChannelStrips()
{
    // Lowered before anything is deleted, so that a meter update arriving before the rebuild is
    // finished returns at once.
    stripsReady = false;

    for (auto* b : { &btnInputUp, &btnInputDown, &btnOutputUp, &btnOutputDown })
        b->setVisible (false);

    inputSliders.clear();
    inputMeters.clear();
    inputLamps.clear();
    inputNumbers.clear();
    outputSliders.clear();
    outputMeters.clear();
    outputLamps.clear();
    outputNumbers.clear();
    // With no bound rackspace getBlock returns null, so mute, reset and refresh calls do nothing
    // until the next binding.
    boundRackspace = nullptr;
}

void BottomPanelControls::rebuildChannelStrips()
{
    // The old strips must go first: buildSide appends to the arrays, and layoutSide counts on
    // index i meaning channel i + 1.
    deleteChannelStrips();
    buildSide (true);
    buildSide (false);

    // The false arguments raise the components without taking the keyboard focus.
    toFront (false);
    for (auto* meter : inputMeters)
        meter->toFront (false);
    for (auto* meter : outputMeters)
        meter->toFront (false);

    // A panel not yet on screen skips the layout here and gets its bounds at a later resized call.
    if (isShowing())
        resized();

    // Binding needs the finished sliders, and the mute colours below need the binding, since they
    // are read from the bound blocks. When targetRackspace is empty the strips stay unbound at
    // their unity values.
    if (targetRackspace != nullptr)
        bindToRackspace (targetRackspace());

    updateMuteColours();
    stripsReady = true;
}

void BottomPanelControls::buildSide (bool inputs)
{
    (inputs ? firstInput : firstOutput) = 0;
    // The first visible strip has just been set to 0, so a rebuild returns to the first group; a
    // page kept from before could lie beyond the new channel count.
    const int count = activeChannels (context, inputs);

    for (int n = 1; n <= count; ++n)
    {
        const bool visible = n <= groupSize;

        auto* slider = (inputs ? inputSliders : outputSliders).add (new VantorSlider (nullptr, 3));
        slider->setWidgetTooltip (inputs ? "Channel " + juce::String (n) + " input gain" : "Channel " + juce::String (n) + " volume");
        slider->look().setCaptionArea (false, 0);
        slider->getCaptionLabel().setVisible (false);
        const double unity = inputs ? inputUnity : outputUnity;
        // Unity is both the starting position and the reset value. bindToRackspace later replaces
        // the position by the block's own gain but leaves the reset value.
        slider->setWidgetValue ((float) unity, true);
        slider->setResetValue (unity);
        addChildComponent (slider);
        slider->setVisible (visible);

        auto* meter = (inputs ? inputMeters : outputMeters).add (
            new MeterComponent (0, juce::Colour (0xff008000), juce::Colour (0xffffff00), juce::Colour (0xffff4500),
                                juce::Colour (0xff3c3c3c), MeterComponent::getMinus3dBPoint()));
        meter->setOpaque (true);
        meter->setTooltip ("Channel " + juce::String (n) + (inputs ? " input level" : " output level"));
        addChildComponent (meter);
        meter->setVisible (visible);

        auto* lamp = (inputs ? inputLamps : outputLamps).add (new ActivityIndicatorComponent (lampOn, lampOff, juce::Colours::black));
        lamp->outlineThickness = 1;
        auto* number = (inputs ? inputNumbers : outputNumbers).add (new ChannelNumberLabel (*this, n, inputs));

        // Inputs: lamp, then number; outputs: number, then lamp.
        juce::Component* parts[] = { inputs ? (juce::Component*) lamp : (juce::Component*) number,
                                     inputs ? (juce::Component*) number : (juce::Component*) lamp };
        for (auto* c : parts)
        {
            addChildComponent (c);
            c->setVisible (visible);
        }
    }

    auto& previous = inputs ? btnInputUp : btnOutputUp;
    auto& next = inputs ? btnInputDown : btnOutputDown;
    previous.setVisible (count > groupSize);
    // The first group is showing, so there is nothing before it; "next" is enabled exactly when
    // the buttons are needed at all.
    previous.setEnabled (false);
    next.setVisible (count > groupSize);
    next.setEnabled (count > groupSize);
}

//==============================================================================
IOAudioProcessor* BottomPanelControls::getBlock (bool inputs) const
{
    // The block is looked up afresh on each call rather than kept, so callers see the rackspace's
    // current state. They must accept null: nothing may be bound, or the node may be missing or
    // hold another kind of processor.
    auto* r = boundRackspace.get();
    if (r == nullptr)
        return nullptr;

    return dynamic_cast<IOAudioProcessor*> (r->getProcessorForNode (r->getAudioNodeId (inputs)));
}

void BottomPanelControls::bindToRackspace (RackSpace* rackspace)
{
    // Null leaves the present binding as it is; it does not unbind.
    if (rackspace == nullptr)
        return;

    boundRackspace = rackspace;

    for (const bool inputs : { true, false })
    {
        auto* block = getBlock (inputs);
        auto& sliders = inputs ? inputSliders : outputSliders;

        for (int i = 0; i < sliders.size(); ++i)
        {
            auto* slider = sliders[i];
            // There can be more strips than the block has channels, or no block at all. Such
            // strips are explicitly unbound, which also clears what an earlier rackspace left in
            // them.
            const bool hasChannel = block != nullptr && i < block->getNumChannels();
            slider->binding().setDirectProcessor (hasChannel ? block : nullptr, rackspace,
                                        rackspace->getAudioNodeId (inputs));
            // Parameters count from 1 and strips from 0: the first strip drives parameter 1.
            // refreshSliderValues uses the same offset, so the two must change together.
            slider->setMappedParameter (hasChannel ? i + 1 : VantorSlider::noParameter);

            if (hasChannel)
            {
                slider->setWidgetValue (block->getParameterValue (i + 1), true);

                if (! inputs)
                {
                    // Only outputs take their names from the block; input strips keep the numbered
                    // tooltips from buildSide. The name is looked up by the index from 0, unlike
                    // the parameter.
                    const auto name = block->getInputChannelName (i);
                    slider->setWidgetTooltip (name + " volume");
                    outputMeters[i]->setTooltip (name + " output level");
                }
            }
        }
    }
}

void BottomPanelControls::dropDeadBinding()
{
    // The rackspace went away: nothing may write its blocks any more.
    if (boundRackspace.get() != nullptr || (inputSliders.isEmpty() && outputSliders.isEmpty()))
        return;

    // Both sides are released together because both blocks belonged to the same rackspace. Running
    // this again on strips already unbound changes nothing, so it can be called at every meter
    // update.
    for (auto* sliders : { &inputSliders, &outputSliders })
        for (auto* slider : *sliders)
        {
            slider->binding().setDirectProcessor (nullptr);
            slider->setMappedParameter (VantorSlider::noParameter);
        }
}

void BottomPanelControls::refreshSliderValues()
{
    // The blocks' gains change from variations, editors and scripts: the sliders follow,
    // but never under the performer's hand.
    for (const bool inputs : { true, false })
    {
        auto* block = getBlock (inputs);
        if (block == nullptr)
            continue;

        auto& sliders = inputs ? inputSliders : outputSliders;
        // The smaller count keeps the loop inside both the strips and the block's channels.
        const int n = juce::jmin (sliders.size(), block->getNumChannels());

        for (int i = 0; i < n; ++i)
        {
            auto* slider = sliders[i];
            const float value = block->getParameterValue (i + 1);
            // The small tolerance stops rounding differences from moving the slider at every
            // update: 0.7003 against 0.7 is ignored, 0.701 is applied.
            if (std::abs (slider->getWidgetValue() - value) > 0.0005f && ! slider->getSlider().isMouseButtonDown())
                slider->setWidgetValue (value, true);
        }
    }
}

void BottomPanelControls::updateMuteColours()
{
    for (const bool inputs : { true, false })
    {
        auto* block = getBlock (inputs);
        // A side without a block keeps the colours it has.
        if (block == nullptr)
            continue;

        for (auto* number : inputs ? inputNumbers : outputNumbers)
            number->setColour (juce::Label::backgroundColourId,
                               block->isChannelMuted (number->channel) ? juce::Colour (mutedColour) : getLabelColour());
    }
}

//==============================================================================
void BottomPanelControls::toggleMute (bool inputs, int channel)
{
    if (auto* block = getBlock (inputs))
    {
        // The colours are refreshed from the block afterwards rather than set from the click, so
        // they show the state the block really took.
        block->setChannelMuted (channel, ! block->isChannelMuted (channel));
        updateMuteColours();
    }
}

void BottomPanelControls::muteAllOpposite (bool inputs, int channel)
{
    if (auto* block = getBlock (inputs))
    {
        // "Opposite" refers to the state, not the side: the channels of this same side all get the
        // reverse of the clicked channel's state. If channel 3 is muted, they are all unmuted.
        block->setAllChannelsMuted (! block->isChannelMuted (channel));
        updateMuteColours();
    }
}

void BottomPanelControls::resetGains (bool inputs)
{
    if (auto* block = getBlock (inputs))
    {
        block->setAllChannelGains (1.0f);
        // Needs no null test of its own, because getBlock returns a block only while
        // boundRackspace is alive.
        boundRackspace->changed();
        // Moves the sliders at once instead of at the next input meter update.
        refreshSliderValues();
    }
}

//==============================================================================
void BottomPanelControls::updateInputMeters (const juce::Array<float>& levels)
{
    if (! stripsReady)
        return;

    // Dead bindings are dropped before the gains are read. This happens in the input update only,
    // so the sliders of both sides depend on it being called regularly, even with no input levels.
    dropDeadBinding();
    refreshSliderValues();
    feedMeters (true, levels, true);
}

void BottomPanelControls::updateOutputMeters (const juce::Array<float>& levels)
{
    if (stripsReady)
        feedMeters (false, levels, false);
}

void BottomPanelControls::feedMeters (bool inputs, const juce::Array<float>& levels, bool rounded)
{
    auto& meters = inputs ? inputMeters : outputMeters;
    auto& lamps = inputs ? inputLamps : outputLamps;

    for (int i = 0; i < meters.size(); ++i)
    {
        // A level list shorter than the strips reads as silence for the rest, and surplus levels
        // are ignored.
        const float level = i < levels.size() ? levels.getUnchecked (i) : 0.0f;

        // Hidden meters are skipped while collapsed, but the lamps below still run because they
        // stay visible. Input levels are rounded to hundredths, so 0.347 is shown as 0.35; output
        // levels pass unchanged.
        if (! collapsed)
            meters.getUnchecked (i)->setLevel (rounded ? (float) std::round (level * 100.0f) / 100.0f : level);

        // Three ranges: up to lampThreshold the lamp is not touched, above it and up to and
        // including overloadThreshold it is triggered normally, and beyond that it flashes red.
        if (level > lampThreshold)
        {
            auto* lamp = lamps.getUnchecked (i);
            if (level <= overloadThreshold)
                lamp->trigger (false);
            else
                lamp->flash (juce::Colour (0xffff0000));
        }
    }
}

//==============================================================================
void BottomPanelControls::setCollapsed (bool shouldBeCollapsed)
{
    // Set before the calls below, since the labels get it passed on and resized chooses the layout
    // by it.
    collapsed = shouldBeCollapsed;
    if (auto* options = AppProperties::getInstanceIfCreated())
        options->getPropertiesFile()->setValue (OptionKeys::bottomCollapsed, collapsed);

    lblOUT->showCollapsed (collapsed);
    lblIN->showCollapsed (collapsed);
    // Called directly because the panel's size has not changed here, and the strips' visibility
    // and bounds depend on the collapsed state.
    resized();
    repaint();
}

void BottomPanelControls::showPreviousGroup (bool inputs)
{
    int& first = inputs ? firstInput : firstOutput;
    if (first <= 0)
        return;

    // Never goes below 0, so the layout always starts at an existing strip when there are any.
    first = juce::jmax (0, first - groupSize);
    updatePageButtons (inputs);
    resized();
}

void BottomPanelControls::showNextGroup (bool inputs)
{
    int& first = inputs ? firstInput : firstOutput;
    // Stops when no strip lies past this group. With 20 strips and a group of 8, first goes 0, 8,
    // 16 and stays there, since 16 + 8 is not below 20.
    if (first + groupSize >= getNumStrips (inputs))
        return;

    first += groupSize;
    updatePageButtons (inputs);
    resized();
}

void BottomPanelControls::updatePageButtons (bool inputs)
{
    // Needed after every page change: the buttons are enabled from the new first strip, while
    // their visibility was settled by buildSide.
    const int first = getFirstVisible (inputs);
    (inputs ? btnInputUp : btnOutputUp).setEnabled (first != 0);
    (inputs ? btnInputDown : btnOutputDown).setEnabled (first + groupSize < getNumStrips (inputs));
}

void BottomPanelControls::buttonClicked (juce::Button* button)
{
    if (button == &btnInputUp)           showPreviousGroup (true);
    else if (button == &btnInputDown)    showNextGroup (true);
    else if (button == &btnOutputUp)     showPreviousGroup (false);
    else if (button == &btnOutputDown)   showNextGroup (false);
}

//==============================================================================
VantorSlider* BottomPanelControls::getSlider (bool inputs, int index) const               { return (inputs ? inputSliders : outputSliders)[index]; }
MeterComponent* BottomPanelControls::getMeter (bool inputs, int index) const              { return (inputs ? inputMeters : outputMeters)[index]; }
ActivityIndicatorComponent* BottomPanelControls::getLamp (bool inputs, int index) const   { return (inputs ? inputLamps : outputLamps)[index]; }
juce::Label* BottomPanelControls::getNumber (bool inputs, int index) const                { return (inputs ? inputNumbers : outputNumbers)[index]; }
juce::Button& BottomPanelControls::getPageButton (bool inputs, bool next)
{
    return inputs ? (next ? btnInputDown : btnInputUp) : (next ? btnOutputDown : btnOutputUp);
}
juce::Label& BottomPanelControls::getIOLabel (bool inputs)   { return inputs ? *lblIN : *lblOUT; }

//==============================================================================
void BottomPanelControls::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setColour (juce::Colours::black);
    g.fillRect (0, 0, 1, getHeight());
    g.setColour (getLabelColour());
    g.fillRect (1, 0, 1, getHeight());
}

void BottomPanelControls::resized()
{
    // Also called by hand after paging, collapsing and rebuilding, so it must work from the
    // current state alone and not assume that the size changed.
    const int W = getWidth(), H = getHeight();

    if (collapsed)
    {
        lblOUT->setBounds (W - 24, 4, 24, H - 8);
        lblIN->setBounds (2, 4, 24, H - 8);
    }
    else
    {
        lblOUT->setBounds (W - 18, H - 80, 12, 40);
        lblIN->setBounds (6, H - 80, 12, 40);
    }

    layoutSide (true);
    layoutSide (false);
}

void BottomPanelControls::layoutSide (bool inputs)
{
    const int W = getWidth(), H = getHeight();
    const int count = getNumStrips (inputs);
    const int first = getFirstVisible (inputs);
    // The last group may be partly filled: 20 strips from 16 on with a group of 8 leave 4. A side
    // without strips gives 0.
    const int visible = juce::jlimit (0, groupSize, count - first);
    const int labelY = collapsed ? H - 20 : H - 22;

    auto& sliders = inputs ? inputSliders : outputSliders;
    auto& meters = inputs ? inputMeters : outputMeters;
    auto& lamps = inputs ? inputLamps : outputLamps;
    auto& numbers = inputs ? inputNumbers : outputNumbers;

    // Inputs grow from the left edge and outputs end 25 pixels before the right one. At a width of
    // 600 with 8 outputs the start is 600 - 192 - 25 = 383, and the last strip's step ends at 575.
    const int start = inputs ? 25 : W - visible * pitch - 25;

    for (int i = 0; i < count; ++i)
    {
        const bool shown = i >= first && i < first + visible;
        // Strips before the group get an x left of start, but they are hidden and skipped before
        // it is used.
        const int x = start + (i - first) * pitch;

        numbers[i]->setVisible (shown);
        lamps[i]->setVisible (shown);
        sliders[i]->setVisible (shown && ! collapsed);
        meters[i]->setVisible (shown && ! collapsed);

        // Hidden strips keep their old bounds; they are placed when their group is shown.
        if (! shown)
            continue;

        numbers[i]->setBounds (x + 4, labelY, 18, 10);
        lamps[i]->setBounds (x + 4, numbers[i]->getBottom() + 2, 18, 4);

        if (! collapsed)
        {
            // The slider and meter end at H - 28, leaving 6 pixels above the number at H - 22; the
            // lamp then sits from H - 10 to H - 6.
            sliders[i]->setBounds (x, 10, 16, H - 38);
            meters[i]->setBounds (x + 16, 10, 2, H - 38);
            // Comes after setBounds so that the images are rebuilt with the meter's new size in
            // place.
            meters[i]->rebuildImages();
        }
    }

    auto& previous = inputs ? btnInputUp : btnOutputUp;
    auto& next = inputs ? btnInputDown : btnOutputDown;

    if (inputs)
    {
        // The buttons follow the last visible strip, so they move inwards on a partly filled
        // group: 8 strips put the expanded ones at 25 + 192 + 6 = 223, 4 strips at 127.
        const int x = 25 + pitch * visible;
        if (collapsed)
        {
            previous.setBounds (x + 6, 2, 18, 18);
            next.setBounds (x + 24, 2, 18, 18);
        }
        else
        {
            previous.setBounds (x + 6, 20, 24, 24);
            next.setBounds (x + 6, previous.getBottom() + 8, 24, 24);
        }
    }
    else
    {
        // Mirrors the inputs: the buttons stand left of the first output strip. Expanded they are
        // stacked with the same 6 pixel gap (x0 - 30 plus 24 wide); collapsed they sit side by
        // side and end 2 pixels before it.
        const int x0 = start;
        if (collapsed)
        {
            previous.setBounds (x0 - 38, 2, 18, 18);
            next.setBounds (x0 - 20, 2, 18, 18);
        }
        else
        {
            previous.setBounds (x0 - 30, 20, 24, 24);
            next.setBounds (x0 - 30, previous.getBottom() + 8, 24, 24);
        }
    }
}
