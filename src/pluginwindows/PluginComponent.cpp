/*
 * Shows one block of the rackspace's graph on the wiring canvas and turns mouse gestures into
 * moves, connections, insertions and copies. The block holds a node id and looks the node up when
 * needed; positions and pin limits are kept with the node, so they outlast this component.
 * update() brings size, name, position and pin counts into line with the graph and rebuilds the
 * pins when the counts differ. A gesture starts in mouseDown(), which records the starting
 * positions, goes through mouseDrag(), which moves blocks and marks crossed connectors, and is
 * completed in mouseUp().
 */
#include "pluginwindows/PluginComponent.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "ui/VisiblePinsDialog.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/ConnectorComponent.h"
#include "pluginwindows/GraphEditorPanel.h"
#include "pluginwindows/MoreChannelsComponent.h"
#include "pluginwindows/PinComponent.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringNodeRef.h"
#include "ui/VantorLookAndFeel.h"

namespace
{
    // Layout and hit testing share this size. The fallback of 16 has to match the one in
    // PinComponent's constructor, or pins would be sized differently from the rows they sit in.
    int pinSize()
    {
        auto* lf = VantorLookAndFeel::getDefault();
        return lf != nullptr ? lf->pinSize : 16;
    }

    // The MIDI Channel Constrainer block, read through its parameters: 0 "InputChannel"
    // and 1 "OutputChannel" ((channel - 1) / 15), 2 "BlockAll", 4 "OmniMode".
    const juce::String channelConstrainerName ("MIDI Channel Constrainer");

    // A snapshot: the values are copied out on construction, so a new one is made whenever a
    // caption or a paint needs the present settings.
    struct ConstrainerSettings
    {
        explicit ConstrainerSettings (juce::AudioProcessor& p)
            : input (channelOf (p.getParameter (0))), output (channelOf (p.getParameter (1))),
              blocksAll (p.getParameter (2) >= 0.5f), omni (p.getParameter (4) >= 0.5f) {}

        // Maps 0..1 to channels 1..16: 0 gives 1 and 1 gives 16. Channel 3 is stored as 2 / 15,
        // about 0.1333, and rounding brings it back to 3 despite the float's error.
        static int channelOf (float v)   { return juce::roundToInt (v * 15.0f + 1.0f); }

        /** "" while blocking all, "|>5" in OMNI mode, "3" or "3>5" otherwise. */
        juce::String caption() const
        {
            // Tested first, so a block that blocks everything shows no caption even in OMNI mode.
            if (blocksAll)
                return {};
            if (omni)
                return "|>" + juce::String (output);
            return juce::String (input) + (output >= 1 && output != input ? ">" + juce::String (output) : juce::String());
        }

        int input, output;
        bool blocksAll, omni;
    };

    int maxChannelsDisplay()
    {
        auto* options = AppProperties::getInstanceIfCreated();
        const int n = options != nullptr ? options->getMaxChannelsDisplay() : 32;
        // A setting below 2 counts as unset: 1 gives 32, while 2 stays 2.
        return n < 2 ? 32 : n;
    }
}

PluginComponent::PluginComponent (GraphEditorPanel* owner, juce::uint32 id)
    : BaseGraphPanelComponent (owner), nodeId (id)
{
    if (auto* rackspace = canvas->getRackSpace())
    {
        // These flags, the placeholder state and the category are read once, here; update() does
        // not read them again.
        isAudioInput = rackspace->getAudioNodeId (true) == nodeId;
        isAudioOutput = rackspace->getAudioNodeId (false) == nodeId;

        if (auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
        {
            isPlaceholder = rackspace->blockNames().isPluginMissing (nodeId);
            category = rackspace->blockNames().getPluginCategory (nodeId);

            // A node without a stored limit gets maxPins, which stands for "no limit of its own":
            // the visible count then follows the user's display option. The setter also writes it
            // to the node, so the next component made for this node finds it.
            if (node->properties.contains ("MaxInputPins"))
                maxInputPins = (int) node->properties["MaxInputPins"];
            else
                setMaxInputPins (maxPins);

            if (node->properties.contains ("MaxOutputPins"))
                maxOutputPins = (int) node->properties["MaxOutputPins"];
            else
                setMaxOutputPins (maxPins);
        }
    }

    // A provisional size; update() works out the real one from the pins and texts.
    setSize (150, 60);
}

PluginComponent::~PluginComponent()
{
    clearCrossingConnectors();
}

juce::String PluginComponent::getNodeName() const
{
    auto* rackspace = canvas->getRackSpace();
    auto* node = rackspace != nullptr ? rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) : nullptr;
    return node != nullptr ? rackspace->blockNames().getNodeName (node) : juce::String();
}

juce::String PluginComponent::getCaption() const
{
    // A constrainer shows its channel routing in place of its name. The test succeeds only with a
    // rackspace and a processor present, which is why the rackspace is used without another null
    // check.
    if (isChannelConstrainer())
        if (auto* processor = canvas->getRackSpace()->getProcessorForNode (nodeId))
            return ConstrainerSettings (*processor).caption();

    return getNodeName();
}

bool PluginComponent::isChannelConstrainer() const
{
    auto* rackspace = canvas->getRackSpace();
    auto* processor = rackspace != nullptr ? rackspace->getProcessorForNode (nodeId) : nullptr;
    // The name alone would also match an outside plug-in of the same name, so the type is tested
    // too. The cast of a null processor gives null, which ends the expression before getName() is
    // called.
    return dynamic_cast<InternalPlugin*> (processor) != nullptr && ! isPlaceholder
        && processor->getName() == channelConstrainerName;
}

bool PluginComponent::isFromRackspacesBlock() const
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr || ! rackspace->isGlobalRackspace())
        return false;

    auto* inter = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (rackspace->getProcessorForNode (nodeId));
    // The end that does not send is the "from" block; isToRackspacesBlock() differs in this last
    // test alone.
    return inter != nullptr && ! inter->isSender();
}

bool PluginComponent::isToRackspacesBlock() const
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr || ! rackspace->isGlobalRackspace())
        return false;

    auto* inter = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (rackspace->getProcessorForNode (nodeId));
    return inter != nullptr && inter->isSender();
}

bool PluginComponent::isBypassed() const
{
    auto* rackspace = canvas->getRackSpace();

    // The audio input and output blocks report "not bypassed" without the rackspace being asked.
    if (rackspace == nullptr || isAudioInput || isAudioOutput)
        return false;

    return rackspace->isPluginBypassed (nodeId);
}

void PluginComponent::setMaxInputPins (int n)
{
    // Zero and negative counts become 1 and larger ones stop at maxPins, so at least one pin is
    // allowed. The limited value, not the argument, is stored in the node.
    maxInputPins = n <= 0 ? 1 : juce::jmin (n, maxPins);

    if (auto* rackspace = canvas->getRackSpace())
        if (auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
            node->properties.set ("MaxInputPins", maxInputPins);
}

void PluginComponent::setMaxOutputPins (int n)
{
    maxOutputPins = n <= 0 ? 1 : juce::jmin (n, maxPins);

    if (auto* rackspace = canvas->getRackSpace())
        if (auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
            node->properties.set ("MaxOutputPins", maxOutputPins);
}

int PluginComponent::highestConnectedChannel (bool inputs) const
{
    // Stays -1 when nothing is connected, so that callers adding 1 get a count of zero.
    int highest = -1;

    if (auto* rackspace = canvas->getRackSpace())
    {
        for (const auto& c : rackspace->getGraph()->getConnections())
        {
            // MIDI connections use a channel index far above the audio channels; counting one
            // would make the block appear to need thousands of pins.
            if (c.source.channelIndex >= RackSpace::midiChannelIndex || c.destination.channelIndex >= RackSpace::midiChannelIndex)
                continue;

            if (inputs && c.destination.nodeID.uid == nodeId)
                highest = juce::jmax (highest, c.destination.channelIndex);
            else if (! inputs && c.source.nodeID.uid == nodeId)
                highest = juce::jmax (highest, c.source.channelIndex);
        }
    }

    return highest;
}

int PluginComponent::getVisibleInputPinCount() const
{
    // A limit equal to maxPins means that the display option decides.
    const int limit = maxInputPins == maxPins ? maxChannelsDisplay() : maxInputPins;
    // A connected channel is not hidden by the limit: with a limit of 8 and a connection on
    // channel index 11, 12 pins are visible.
    return juce::jmax (limit, highestConnectedChannel (true) + 1);
}

int PluginComponent::getVisibleOutputPinCount() const
{
    const int limit = maxOutputPins == maxPins ? maxChannelsDisplay() : maxOutputPins;
    return juce::jmax (limit, highestConnectedChannel (false) + 1);
}

void PluginComponent::changeVisiblePins()
{
    int ins = maxInputPins, outs = maxOutputPins;
    // The dialog changes both numbers through references; if they come back unchanged there is
    // nothing to do.
    askVisiblePins (ins, outs);

    if (ins == maxInputPins && outs == maxOutputPins)
        return;

    const int highestIn = highestConnectedChannel (true);
    const int highestOut = highestConnectedChannel (false);

    // The highest channel counts from zero and the limit is a count, so 4 pins need a highest
    // index of 3 or less. Inputs and outputs are judged separately: one may be changed while the
    // other is refused with a message.
    if (highestIn < ins)
        setMaxInputPins (ins);
    else
        DialogService::showMessage (DialogService::Icon::info, "Unable to restrict number of channels.",
                                    "Channels beyond input channel " + juce::String (ins) + " are connected.");

    if (highestOut < outs)
        setMaxOutputPins (outs);
    else
        DialogService::showMessage (DialogService::Icon::info, "Unable to restrict number of channels.",
                                    "Channels beyond output channel " + juce::String (outs) + " are connected.");

    canvas->updateComponents();
}

bool PluginComponent::showsAllChannels() const
{
    auto* rackspace = canvas->getRackSpace();
    auto* processor = rackspace != nullptr ? rackspace->getProcessorForNode (nodeId) : nullptr;
    // Built-in blocks ignore the pin limits. A placeholder is left out, so the limits apply to it
    // as they do to an outside plug-in.
    return dynamic_cast<InternalPlugin*> (processor) != nullptr && ! isPlaceholder;
}

// Returns false when the node is no longer in the graph. The order matters: the pin counts
// determine the width, the size is needed for placing the block by its centre, and the pins are
// rebuilt last, against the final size.
bool PluginComponent::update (bool forceRebuild)
{
    auto* rackspace = canvas->getRackSpace();
    auto* node = rackspace != nullptr ? rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) : nullptr;

    if (node == nullptr)
        return false;

    auto* processor = node->getProcessor();
    const bool all = showsAllChannels();
    const int ins = processor->getTotalNumInputChannels();
    const int outs = processor->getTotalNumOutputChannels();

    // MIDI adds one pin after the audio pins. A plug-in with 64 inputs and MIDI, a display option
    // of 32 and no connection beyond that gets 33 input pins.
    inputPinCount = (all ? ins : juce::jmin (ins, getVisibleInputPinCount())) + (processor->acceptsMidi() ? 1 : 0);
    outputPinCount = (all ? outs : juce::jmin (outs, getVisibleOutputPinCount())) + (processor->producesMidi() ? 1 : 0);

    // Size: a constrainer is a small disc, wider only for its handle; any other block is
    // wide enough for its pins, its caption and its handle.
    if (isChannelConstrainer())
    {
        auto* lf = VantorLookAndFeel::getDefault();
        const auto handleFont = lf != nullptr ? lf->smallFont : juce::Font (11.0f);
        const auto handle = rackspace->blockNames().getNodeHandleName (nodeId);

        if (handle.isEmpty())
            setSize (42, 46);
        else
            setSize ((int) std::ceil (handleFont.getStringWidthFloat (handle)) + 62, 60);

        repaint();
    }
    else
    {
        auto* lf = VantorLookAndFeel::getDefault();
        const auto captionFont = lf != nullptr ? lf->blockNameFont : juce::Font (14.0f);
        const auto handleFont = lf != nullptr ? lf->smallFont : juce::Font (11.0f);
        const int captionWidth = (int) std::ceil (captionFont.getStringWidthFloat (getCaption()));
        const int handleWidth = (int) std::ceil (handleFont.getStringWidthFloat (rackspace->blockNames().getNodeHandleName (nodeId)));
        // Pins get 20 pixels each, with four extra places for margins: 8 pins give 240. Texts
        // count up to 500 pixels, so a long caption widens the block to 540 at most.
        const int width = juce::jmax (150, 20 * (juce::jmax (inputPinCount, outputPinCount) + 4),
                                      juce::jmin (captionWidth, 500) + 40, juce::jmin (handleWidth + 16, 500) + 40);
        setSize (width, 60);
    }

    // The component's name doubles as a record of what was last painted: with the handle and a "B"
    // for bypass added, a change to any of the three leads to a repaint.
    const auto newName = getNodeName() + rackspace->blockNames().getNodeHandleName (nodeId) + (isBypassed() ? "B" : "");

    if (newName != getName())
    {
        setName (newName);
        repaint();
    }

    // Needs the height set above, and has to store a position before it is read below.
    placeIfNeverPlaced();

    double x = 0, y = 0;
    canvas->getNodePosition (nodeId, x, y);
    // Positions are fractions of the canvas size and mark the block's centre: 0.5 on a canvas 2000
    // wide is x = 1000.
    setCentrePosition (juce::roundToInt (x * canvas->getWidth()), juce::roundToInt (y * canvas->getHeight()));

    // Rebuilding destroys the pin components, so it is skipped while the counts are the same. The
    // force flag covers changes the counts don't show, such as new channel names.
    if (forceRebuild || builtInputPins != inputPinCount || builtOutputPins != outputPinCount)
        rebuildPins();

    return true;
}

void PluginComponent::placeIfNeverPlaced()
{
    double x = 0, y = 0;
    canvas->getNodePosition (nodeId, x, y);

    // Exactly (0, 0) stands for "no position yet"; any other stored position is left alone.
    if (x != 0.0 || y != 0.0)
        return;

    auto* rackspace = canvas->getRackSpace();
    const auto visible = canvas->getVisibleArea();
    const double w = visible.getWidth(), h = visible.getHeight();
    const double vx = visible.getX(), vy = visible.getY();
    const double pw = canvas->getWidth(), ph = canvas->getHeight(), bh = getHeight();

    if (isAudioInput)
    {
        // Worked out within the visible part, then divided by the whole canvas. With the view
        // starting at 500, 800 wide, on a canvas of 2000, x is (500 + 400) / 2000 = 0.45. Half the
        // block's height puts its edge against the edge of the view.
        x = (vx + w * 0.5) / pw;  y = (vy + bh * 0.5) / ph;
    }
    else if (isAudioOutput)
    {
        x = (vx + w * 0.5) / pw;  y = (vy + h - bh * 0.5) / ph;
    }
    else if (rackspace != nullptr && rackspace->midiBlocks().isOmniMidiInNode (nodeId))
    {
        x = (vx + w * 0.25) / pw; y = (vy + bh * 2.0) / ph;
    }
    else if (isFromRackspacesBlock())
    {
        x = (vx + w * 0.15) / pw; y = (vy + bh) / ph;
    }
    else if (isToRackspacesBlock())
    {
        x = (vx + w * 0.85) / pw; y = (vy + h - bh) / ph;
    }
    else
    {
        auto& random = juce::Random::getSystemRandom();
        // Other blocks land at random, 10 to 89 per cent across and 20 to 79 per cent down the
        // whole canvas, so that new ones seldom cover each other completely.
        x = (random.nextInt (80) + 10) / 100.0;
        y = (random.nextInt (60) + 20) / 100.0;
    }

    canvas->setNodePosition (nodeId, x, y);
}

void PluginComponent::rebuildPins()
{
    // Recorded before the early return, so a node without a processor does not cause a rebuild at
    // each update.
    builtInputPins = inputPinCount;
    builtOutputPins = outputPinCount;
    // A destroyed pin leaves the child list by itself, and its destructor clears the highlighted
    // pin if it was the one.
    pins.clear();
    moreChannels.reset();

    auto* rackspace = canvas->getRackSpace();
    auto* processor = rackspace->getProcessorForNode (nodeId);

    if (processor == nullptr)
        return;

    const bool all = showsAllChannels();
    const int ins = processor->getTotalNumInputChannels();
    const int outs = processor->getTotalNumOutputChannels();
    // Has to follow the same rule as the counts in update(), less the MIDI pin, because resized()
    // spaces the pins by those counts.
    const int shownIns = all ? ins : juce::jmin (ins, getVisibleInputPinCount());
    const int shownOuts = all ? outs : juce::jmin (outs, getVisibleOutputPinCount());

    // The virtual channels come after the device's own: counted from the active channels
    // (the device's and the virtual ones), not from the block's, which may have been made
    // before the gig asked for more channels than the device has.
    auto& context = rackspace->getContext();
    const auto& engine = context.state();
    const auto isVirtualPin = [&] (int channel, bool input)
    {
        // The output block receives the audio bound for the device, so the device's channels are
        // its input pins. With 10 active output channels, 2 of them virtual, channels 8 and 9 are
        // marked.
        if (isAudioOutput && input)
            return engine.virtualOutputChannels > 0 && channel >= context.getNumActiveOutputChannels() - engine.virtualOutputChannels;
        if (isAudioInput && ! input)
            return engine.virtualInputChannels > 0 && channel >= context.getNumActiveInputChannels() - engine.virtualInputChannels;
        return false;
    };

    const auto addPin = [this] (int channel, bool input, bool isVirtual, const juce::String& label)
    {
        pins.push_back (std::make_unique<PinComponent> (canvas, nodeId, channel, input, isVirtual, label));
        addAndMakeVisible (*pins.back());
    };

    for (int ch = 0; ch < shownIns; ++ch)
        addPin (ch, true, isVirtualPin (ch, true), pinLabel (*processor, ch, true));

    if (processor->acceptsMidi())
        addPin (RackSpace::midiChannelIndex, true, false, "MIDI Input");

    // The strip appears when at least one audio channel on either side has no pin.
    if (shownIns < ins || shownOuts < outs)
    {
        moreChannels = std::make_unique<MoreChannelsComponent> (canvas, nodeId);
        addAndMakeVisible (*moreChannels);
    }

    for (int ch = 0; ch < shownOuts; ++ch)
        addPin (ch, false, isVirtualPin (ch, false), pinLabel (*processor, ch, false));

    if (processor->producesMidi())
        addPin (RackSpace::midiChannelIndex, false, false, "MIDI Output");

    // Called directly because the block got its size before these pins existed, and an unchanged
    // size would not trigger a layout.
    resized();
}

juce::String PluginComponent::pinLabel (juce::AudioProcessor& processor, int channel, bool input) const
{
    // The per-channel names are the ones plug-ins (VST2 pin properties) and the audio
    // blocks report; the toolkit marks them deprecated in favour of bus layouts.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    const auto name = (input ? processor.getInputChannelName (channel) : processor.getOutputChannelName (channel)).trim();
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // The audio input and output blocks name the device's channels themselves.
    if (isAudioInput || isAudioOutput)
        return name.isNotEmpty() ? name : juce::String (input ? "Input " : "Output ") + juce::String (channel + 1);

    // Channels count from zero but labels from one: channel 2 without a name becomes "Input 3".
    if (name.isEmpty())
        return juce::String (input ? "Input " : "Output ") + juce::String (channel + 1);

    // Avoids saying the direction twice: "Main Input" becomes "Audio: Main Input", while "Left"
    // becomes "Audio In: Left".
    if (name.containsIgnoreCase (input ? "input" : "output"))
        return "Audio: " + name;

    return (input ? "Audio In: " : "Audio Out: ") + name;
}

void PluginComponent::resized()
{
    const int size = pinSize();

    for (auto* child : getChildren())
    {
        if (auto* pin = dynamic_cast<PinComponent*> (child))
        {
            const int n = pin->isInputPin() ? inputPinCount : outputPinCount;
            // The MIDI pin's channel number is not a position in the row, so it takes the last
            // place; an audio pin's channel is its place.
            const int index = pin->getChannel() == RackSpace::midiChannelIndex ? n - 1 : pin->getChannel();
            const int top = pin->isInputPin() ? 0 : getHeight() - size;
            // Pins divide the width evenly. With a block 150 wide, two pins and a pin size of 16,
            // the centres are at 50 and 100 and the left edges at 42 and 92.
            const int left = juce::roundToInt ((index + 1) / (double) (n + 1) * getWidth()) - size / 2;
            pin->setBounds (left, top, size, size);
        }
    }

    if (moreChannels != nullptr)
        moreChannels->setBounds (getWidth() - MoreChannelsComponent::stripWidth, 0, MoreChannelsComponent::stripWidth, getHeight());
}

bool PluginComponent::hitTest (int x, int y)
{
    // A selected block takes clicks over its whole rectangle. Otherwise the gaps between pins let
    // the mouse through to whatever lies behind.
    if (selected)
        return true;

    for (auto* child : getChildren())
        if (child->getBounds().contains (x, y))
            return true;

    const int size = pinSize();
    // The body lies between the two pin rows, and a few pixels at either side are left out.
    return x > 2 && x < getWidth() - 3 && y >= size && y < getHeight() - size;
}

void PluginComponent::paint (juce::Graphics& g)
{
    auto* rackspace = canvas->getRackSpace();

    // Painting gathers plain values and leaves the drawing to the look-and-feel; without one, a
    // grey box with the caption is drawn.
    PluginBlockLook look;
    look.width = getWidth();
    look.height = getHeight();
    look.category = category;
    look.isAudioInputNode = isAudioInput;
    look.isAudioOutputNode = isAudioOutput;
    look.isPlaceholder = isPlaceholder;
    look.isSelected = selected;
    look.caption = getCaption();
    look.isBypassed = isBypassed();

    const bool constrainer = isChannelConstrainer();
    if (constrainer)
    {
        look.isMidiChannelConstrainer = true;
        look.blocksAllChannels = ConstrainerSettings (*rackspace->getProcessorForNode (nodeId)).blocksAll;
    }

    if (rackspace != nullptr)
    {
        look.handleName = rackspace->blockNames().getNodeHandleName (nodeId);
        look.oscEnabled = rackspace->blockNames().isNodeOSCEnabled (nodeId);
        look.scriptEnabled = rackspace->isNodeKVScriptEnabled (nodeId);
    }

    if (auto* lf = VantorLookAndFeel::getDefault())
    {
        // Category 0 and constrainers get no icon.
        look.icon = category != 0 && ! constrainer ? lf->getIconDrawable (category) : nullptr;
        lf->drawPluginComponent (g, look);
    }
    else
    {
        g.fillAll (juce::Colours::grey);
        g.drawText (look.caption, getLocalBounds(), juce::Justification::centred);
    }
}

void PluginComponent::mouseEnter (const juce::MouseEvent&)
{
    auto* options = AppProperties::getInstanceIfCreated();

    if (options == nullptr || ! options->getShowPluginInfoOnMouseOver())
        return;

    // The bubble opens towards the canvas's middle.
    const bool rightHalf = getBounds().getCentreX() > canvas->getWidth() / 2;
    canvas->showBubbleFor (this, rightHalf ? juce::BubbleComponent::left : juce::BubbleComponent::right);
}

void PluginComponent::mouseExit (const juce::MouseEvent&)
{
    canvas->hideBubble();
}

juce::AttributedString PluginComponent::getBubbleText()
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return {};

    auto text = rackspace->blockNames().getPluginInfoText (nodeId);
    // Without a range, setColour() recolours the whole text, replacing colours it came with, so
    // that it matches the tooltip colours.
    text.setColour (findColour (juce::TooltipWindow::textColourId));
    return text;
}

void PluginComponent::setSelected (bool shouldBe)
{
    if (selected != shouldBe)
    {
        selected = shouldBe;
        repaint();
    }
}

// Connectors are children of the canvas, not of the block, so they don't move along with it and
// have to be told. Both incoming and outgoing ones are updated.
void PluginComponent::updateConnectors()
{
    for (auto* child : canvas->getChildren())
        if (auto* connector = dynamic_cast<ConnectorComponent*> (child))
            if (connector->sourceNode == nodeId || connector->destinationNode == nodeId)
                connector->update();
}

// The offset is the whole distance since the mouse went down, not the step since the last event,
// so repeated calls don't add up.
void PluginComponent::dragBy (juce::Point<int> offset)
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    float scale = 1.0f;
    const auto transform = parent->getTransform();

    // The offset is in the canvas's own units but the origin is in screen units, so it is scaled
    // by the zoom, averaged over both axes: at half size, 100 units are 50 on screen.
    if (! transform.isIdentity())
        scale = (std::abs (transform.mat00) + std::abs (transform.mat11)) * 0.5f;

    const auto screen = dragOrigin + offset.toFloat() * scale;
    const auto local = parent->getLocalPoint (nullptr, screen);
    // Adding half the size turns the top left corner into the centre. The centre is kept on the
    // canvas, so up to half the block can lie outside it.
    const double x = juce::jlimit (0.0, 1.0, (getWidth() / 2.0 + local.x) / parent->getWidth());
    const double y = juce::jlimit (0.0, 1.0, (getHeight() / 2.0 + local.y) / parent->getHeight());

    canvas->setNodePosition (nodeId, x, y);
    setCentrePosition (juce::roundToInt (x * parent->getWidth()), juce::roundToInt (y * parent->getHeight()));
    updateConnectors();
    canvas->bubbleTargetMoved (this);
}

bool PluginComponent::isConnectedTo (const PluginComponent& other) const
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return false;

    // Looks in one direction, from this block to the other; connectTo() asks both blocks to cover
    // both directions.
    for (const auto& c : rackspace->getGraph()->getConnections())
        if (c.source.nodeID.uid == nodeId && c.destination.nodeID.uid == other.nodeId)
            return true;

    return false;
}

void PluginComponent::connectTo (const PluginComponent& other)
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return;

    // Works as a switch: if the blocks are joined in either direction, the connections between
    // them are removed and no new one is made.
    if (isConnectedTo (other) || other.isConnectedTo (*this))
    {
        for (const auto& c : rackspace->getGraph()->getConnections())
        {
            const auto s = c.source.nodeID.uid, d = c.destination.nodeID.uid;

            if ((s == nodeId && d == other.nodeId) || (s == other.nodeId && d == nodeId))
                rackspace->removeConnection (s, c.source.channelIndex, d, c.destination.channelIndex);
        }

        return;
    }

    // Output pins in order, the MIDI pin last; the first output pin goes to the
    // nearest input pin of the other block and the following ones beside it.
    const auto channelOfPin = [] (const PluginComponent& block, bool input, int index)
    {
        const int count = input ? block.inputPinCount : block.outputPinCount;
        auto* processor = block.canvas->getRackSpace()->getProcessorForNode (block.nodeId);
        const bool midi = processor != nullptr && (input ? processor->acceptsMidi() : processor->producesMidi());
        // The pin index is the channel number except for the last pin of a block with MIDI: with
        // two audio pins and MIDI, index 2 means the MIDI channel.
        return midi && index == count - 1 ? RackSpace::midiChannelIndex : index;
    };

    const int a = outputPinCount, c = other.inputPinCount;

    if (a <= 0 || c <= 0)
        return;

    // The estimated x of the first output pin, in canvas units, for comparison with the other
    // block's input pins.
    const double x0 = getX() + (getWidth() - 10) / (double) (a + 1);
    double best = 9999999.0;
    int d = c - 1;

    for (int j = 0; j < c; ++j)
    {
        const double distance = std::abs (other.getX() + (other.getWidth() - 10) * (j + 1) / (double) (c + 1) - x0);

        // Going left to right, the distance falls and then rises, so the first one that is no
        // smaller ends the search and the pin before it is taken. A tie keeps the left pin; if the
        // distance falls to the end, the last pin stays chosen.
        if (distance >= best)
        {
            d = j - 1;
            break;
        }

        best = distance;
    }

    // At most two connections are made, even between blocks with many pins. The loop also stops at
    // the other block's last pin: starting at index 7 of 8, just one connection is made.
    int k = juce::jmin (a, c);
    if (k >= 3)
        k = 2;

    for (int i = 0; i < k && d + i < c; ++i)
        rackspace->addConnection (nodeId, channelOfPin (*this, false, i), other.nodeId, channelOfPin (other, true, d + i));
}

void PluginComponent::duplicateBlock()
{
    auto* rackspace = canvas->getRackSpace();
    auto* node = rackspace != nullptr ? rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) : nullptr;

    if (node == nullptr)
        return;

    const auto copy = rackspace->duplicatePlugin (*node);

    if (copy != 0)
    {
        double x = 0, y = 0;
        canvas->getNodePosition (nodeId, x, y);
        // The copy goes 1.2 block heights below, converted to a fraction: for a block 60 high on a
        // canvas 1200 high, that adds 0.06.
        canvas->setNodePosition (copy, x, y + 1.2 * getHeight() / canvas->getHeight());
    }
}

// Takes the highlight off the connectors marked during a Shift drag. The set holds plain pointers,
// so its connectors must still exist when this runs.
void PluginComponent::clearCrossingConnectors()
{
    for (auto* connector : crossingConnectors)
        connector->setSelected (false);

    crossingConnectors.clear();
}

void PluginComponent::mouseDown (const juce::MouseEvent& e)
{
    clearCrossingConnectors();

    if (auto* rackspace = canvas->getRackSpace())
        if (auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)))
        {
            // Kept for mouseUp(), which puts this block back here after an Alt copy or a Shift
            // join.
            savedX = node->properties.getWithDefault ("x", 0.0);
            savedY = node->properties.getWithDefault ("y", 0.0);
        }

    canvas->rememberSelectedBlockPositions();
    // This block's own origin is recorded as well, since it may not be among the selected ones
    // yet.
    rememberDragOrigin();

    if (e.mods.isShiftDown())
    {
        // Shift adds or removes this block and leaves the others alone. A plain press on a
        // selected block changes nothing, so a whole group can be dragged by one of its members.
        setSelected (! selected);
    }
    else if (! selected)
    {
        canvas->deselectAllExcept (nullptr);
        setSelected (true);
    }

    toFront (true);

    if (e.mods.isPopupMenu())
    {
        // Reached when a Shift press has just deselected the block; it is selected again so that
        // the menu has a block to act on.
        if (! selected)
        {
            canvas->deselectAllExcept (nullptr);
            setSelected (true);
        }

        canvas->showBlockMenu (this);
    }
}

void PluginComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    const auto offset = (e.position - e.mouseDownPosition).roundToInt();

    // A block deselected by the Shift press moves alone, and the selected ones stay where they
    // are.
    if (selected)
    {
        for (auto* block : canvas->getSelectedPluginComponents())
            block->dragBy (offset);
    }
    else
    {
        dragBy (offset);
    }

    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return;

    rackspace->changed();

    const auto selectedBlocks = canvas->getSelectedPluginComponents();

    // Insertion into connections is for one block at a time, so a Shift drag of a larger selection
    // just moves it.
    if (e.mods.isShiftDown() && (! selected || selectedBlocks.size() == 1))
    {
        WiringNodeRef ref (nodeId, *canvas);
        bool connectedAtAll = false;

        for (const auto& c : rackspace->getGraph()->getConnections())
            connectedAtAll = connectedAtAll || c.source.nodeID.uid == nodeId || c.destination.nodeID.uid == nodeId;

        // A connected block is first taken out of its wiring. Once no connection is left, later
        // drag events take the other branch and mark the connectors the block crosses.
        if (connectedAtAll)
        {
            clearCrossingConnectors();
            ref.bridgeAndDetach();
        }
        else
        {
            std::set<ConnectorComponent*> now;
            ref.forEachCrossingConnector ([&now] (ConnectorComponent* c) { now.insert (c); });

            // Compares with the previous event: connectors no longer crossed lose their mark, and
            // the new set is kept for mouseUp().
            for (auto* old : crossingConnectors)
                if (now.count (old) == 0)
                    old->setSelected (false);

            for (auto* c : now)
                c->setSelected (true);

            crossingConnectors = now;
        }
    }
    else
    {
        // Letting go of Shift during the drag empties the set, so releasing the mouse inserts
        // nothing.
        clearCrossingConnectors();
    }
}

void PluginComponent::mouseUp (const juce::MouseEvent& e)
{
    bool inserted = false;

    if (e.mods.isShiftDown() && ! crossingConnectors.empty())
    {
        // The connections are copied out of the components first, so the insertion works on its
        // own data while it changes the wiring.
        std::vector<WiringConnector> crossing;

        for (auto* c : crossingConnectors)
            crossing.push_back (*c);

        inserted = WiringNodeRef (nodeId, *canvas).insertIntoConnections (crossing);
    }

    clearCrossingConnectors();

    // The positions reached become the starting positions for the next move.
    if (selected)
        canvas->rememberSelectedBlockPositions();

    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return;

    // Without a drag this was a click: a double click opens the editor, and the copy and join
    // steps below are skipped.
    if (! e.mouseWasDraggedSinceMouseDown())
    {
        if (! e.mods.isPopupMenu() && e.getNumberOfClicks() >= 2)
            canvas->openEditorFor (nodeId);

        return;
    }

    if (e.mods.isAltDown())
    {
        auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId));

        if (node == nullptr || isAudioInput || isAudioOutput)
            return;

        const auto copy = rackspace->duplicatePlugin (*node);

        if (copy != 0)
        {
            // The drop position is read before the original is sent back to its start, since the
            // copy is to take it. The copy is made on release, so the block seen moving during the
            // drag is the original.
            double x = 0, y = 0;
            canvas->getNodePosition (nodeId, x, y);
            canvas->setNodePosition (nodeId, savedX, savedY);
            canvas->setNodePosition (copy, x, y);
            canvas->updateComponents();
        }

        return;
    }

    // Skipped after an insertion, so one drop does not both insert the block and join it to a
    // block it overlaps.
    if (e.mods.isShiftDown() && ! inserted)
    {
        for (auto* child : canvas->getChildren())
        {
            auto* target = dynamic_cast<PluginComponent*> (child);

            if (target == nullptr || target == this || ! target->getBounds().intersects (getBounds()))
                continue;

            // The upper block feeds the lower one. With this block's top at 150, a target centred
            // at 130 becomes the source; one centred at 160 becomes the destination.
            if (target->getBounds().getCentreY() < getY())
                target->connectTo (*this);
            else
                connectTo (*target);

            // The drop was a gesture for joining, not a move, so the block goes back to its start.
            // The break limits it to the first overlapping block in child order.
            canvas->setNodePosition (nodeId, savedX, savedY);
            canvas->updateComponents();
            break;
        }
    }
}
