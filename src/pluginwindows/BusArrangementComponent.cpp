#include "pluginwindows/BusArrangementComponent.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceGraph.h"
#include "pluginwindows/WiringHost.h"
#include "ui/KVModalDialogWindow.h"

namespace
{
    std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float height,
                                            juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        label->setFont (juce::Font (height, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        return label;
    }

    constexpr int listOutline = 6;
}

//==============================================================================
bool getSupportedBusLayouts (juce::AudioProcessor::Bus* bus, juce::Array<juce::AudioChannelSet>& out, bool excludeCurrent)
{
    if (bus == nullptr)
        return false;

    const auto current = bus->getCurrentLayout();
    bool other = false;

    for (int channels = 1; channels <= 35; ++channels)
    {
        const auto set = bus->supportedLayoutWithChannels (channels);

        if (set.size() < 1 || ! bus->isLayoutSupported (set))
            continue;

        if (set != current)
            other = true;
        else if (excludeCurrent)
            continue;

        out.addIfNotAlreadyThere (set);
    }

    return other;
}

bool supportsBusLayout (juce::AudioProcessor* processor)
{
    if (processor == nullptr)
        return false;

    if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
        return internal->busLayoutEditable;

    return processor->getBusCount (true) > 0 || processor->getBusCount (false) > 0;
}

//==============================================================================
BusArrangementComponent::BusListBox::BusListBox (juce::AudioProcessorGraph::Node* n, bool input,
                                                 juce::AudioProcessor::BusesLayout* edited)
    : node (n), isInput (input), layout (edited)
{
    setModel (this);

    if (auto* processor = node != nullptr ? node->getProcessor() : nullptr)
        for (int i = 0; i < processor->getBusCount (isInput); ++i)
        {
            const auto name = processor->getBus (isInput, i)->getName();
            rowNames.add (name.isNotEmpty() ? name : (isInput ? "Input #" : "Output #") + juce::String (i));
        }

    setOutlineThickness (listOutline);
    setColour (juce::ListBox::outlineColourId, juce::Colour (0));
    const auto base = isInput ? juce::Colour (0xffff4500) : juce::Colour (0xff4682b4);
    setColour (juce::ListBox::backgroundColourId,
               juce::Colour ((juce::uint8) (base.getRed() / 6), (juce::uint8) (base.getGreen() / 6), (juce::uint8) (base.getBlue() / 6)));
    getViewport()->setScrollBarThickness (4);
    updateContent();
}

juce::AudioProcessor::Bus* BusArrangementComponent::BusListBox::getBus (int row) const
{
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;
    return processor != nullptr ? processor->getBus (isInput, row) : nullptr;
}

juce::Array<juce::AudioChannelSet>& BusArrangementComponent::BusListBox::editedSets() const
{
    return isInput ? layout->inputBuses : layout->outputBuses;
}

int BusArrangementComponent::BusListBox::getNumRows()
{
    return rowNames.size();
}

void BusArrangementComponent::BusListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    if (rowNames.isEmpty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText (emptyText, 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void BusArrangementComponent::BusListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto bg = KVModalDialogWindow::getDialogBackground();
    const auto c1 = bg.brighter (0.1f).withAlpha ((juce::uint8) 127);
    const auto c2 = bg.brighter (0.4f).withAlpha ((juce::uint8) 127);

    g.setColour (c1);
    g.fillRect (0, 1, 198, height - 2);
    g.setColour (c2);
    g.drawRect (0, 1, 198, height - 2, 1);

    juce::Path arrow;
    arrow.addArrow ({ 198.0f, height / 2.0f, (float) (width - 156), height / 2.0f }, 2.0f, 8.0f, 8.0f);
    g.fillPath (arrow);

    g.setColour (c1);
    g.fillRect (width - 156, 1, 156, height - 2);
    g.setColour (c2);
    g.drawRect (width - 156, 1, 156, height - 2, 1);

    juce::Array<juce::AudioChannelSet> others;

    if (getSupportedBusLayouts (getBus (row), others, true))
    {
        juce::Path triangle;
        triangle.addTriangle ((float) (width - 10), height / 2.0f + 5.0f, (float) (width - 5), height / 2.0f - 5.0f,
                              (float) (width - 15), height / 2.0f - 5.0f);
        g.setColour (c2.brighter (0.4f).withAlpha ((juce::uint8) 127));
        g.fillPath (triangle);
    }

    g.setColour (findColour (juce::ListBox::textColourId));
    g.setFont (height * 0.6f);
    g.drawText (rowNames[row], 0, 0, nameColumnWidth, height, juce::Justification::centredRight, true);

    const auto& sets = editedSets();
    const auto description = juce::isPositiveAndBelow (row, sets.size()) ? sets.getReference (row).getDescription() : juce::String();
    g.drawText (description, width - layoutColumnWidth, 0, layoutColumnWidth, height, juce::Justification::centredLeft, true);
}

void BusArrangementComponent::BusListBox::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.x < getWidth() - layoutColumnWidth - listOutline - 10)
        return;

    selectRow (row);
    showLayoutMenu (row);
}

void BusArrangementComponent::BusListBox::showLayoutMenu (int row)
{
    auto* bus = getBus (row);
    juce::Array<juce::AudioChannelSet> sets;

    if (! getSupportedBusLayouts (bus, sets, false))
        return;

    const auto& edited = editedSets();
    const auto current = juce::isPositiveAndBelow (row, edited.size()) ? edited.getReference (row) : juce::AudioChannelSet();
    juce::PopupMenu menu;

    for (int i = 0; i < sets.size(); ++i)
        menu.addItem (i + 1, sets.getReference (i).getDescription(), true, sets.getReference (i) == current);

    const auto screen = getScreenPosition();
    const juce::Rectangle<int> target (screen.x + getWidth() - listOutline,
                                       screen.y + (row + 1) * getRowHeight() + listOutline, 1, 1);
    juce::Component::SafePointer<BusListBox> self (this);

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea (target), [self, sets, row] (int result)
    {
        if (self != nullptr && juce::isPositiveAndBelow (result - 1, sets.size()))
            self->chooseLayout (row, sets.getReference (result - 1));
    });
}

void BusArrangementComponent::BusListBox::chooseLayout (int row, const juce::AudioChannelSet& set)
{
    auto& sets = editedSets();

    if (row < 0)
        return;

    if (row >= sets.size())
        sets.add (set);
    else if (sets.getReference (row) != set)
        sets.set (row, set);

    repaint();
}

//==============================================================================
BusArrangementComponent::BusArrangementComponent (juce::AudioProcessorGraph::Node* n)
    : node (n)
{
    lblInputs = makeLabel ("lblInputs", "Input buses", 15.0f, juce::Justification::centredLeft);
    addAndMakeVisible (*lblInputs);

    lblBlockName = makeLabel ("lblBlockName", node != nullptr ? node->properties["nodeName"].toString() : juce::String(),
                              18.0f, juce::Justification::centred);
    addAndMakeVisible (*lblBlockName);
    lblBlockName->setBounds (8, 3, 384, 16);

    btnClose = std::make_unique<juce::TextButton> ("Cancel");
    btnClose->setName ("btnClose");
    btnClose->addListener (this);
    addAndMakeVisible (*btnClose);

    lbxInputBusList = std::make_unique<juce::Component> ("lbxInputBusList");
    addAndMakeVisible (*lbxInputBusList);
    lbxInputBusList->setBounds (8, 64, 384, 72);

    lbxOutputBusList = std::make_unique<juce::Component> ("lbxOutputBusList");
    addAndMakeVisible (*lbxOutputBusList);

    lblOutputs = makeLabel ("lblOutputs", "Output buses", 15.0f, juce::Justification::centredLeft);
    addAndMakeVisible (*lblOutputs);

    btnApply = std::make_unique<juce::TextButton> ("OK");
    btnApply->setName ("btnApply");
    btnApply->addListener (this);
    addAndMakeVisible (*btnApply);

    if (auto* processor = node != nullptr ? node->getProcessor() : nullptr)
        editedLayout = processor->getBusesLayout();

    inputList = std::make_unique<BusListBox> (node, true, &editedLayout);
    addAndMakeVisible (*inputList);
    outputList = std::make_unique<BusListBox> (node, false, &editedLayout);
    addAndMakeVisible (*outputList);

    setSize (400, 400);
}

BusArrangementComponent::~BusArrangementComponent() = default;

void BusArrangementComponent::paint (juce::Graphics& g)
{
    g.fillAll (KVModalDialogWindow::getDialogBackground());
    g.setColour (juce::Colour (0xff858585));
    g.fillRect (9, 22, 384, 1);
}

void BusArrangementComponent::resized()
{
    lblInputs->setBounds (8, 40, 120, 16);
    btnClose->setBounds (getWidth() - 144, getHeight() - 32, 62, 24);
    lbxOutputBusList->setBounds (8, 168, getWidth() - 16, getHeight() - 208);
    lblOutputs->setBounds (8, 144, 120, 16);
    btnApply->setBounds (getWidth() - 72, getHeight() - 32, 62, 24);

    if (! editedLayout.inputBuses.isEmpty())
    {
        inputList->setBounds (lbxInputBusList->getBounds());
        outputList->setBounds (lbxOutputBusList->getBounds());
    }
    else
    {
        // Without inputs the outputs take both list areas.
        lblOutputs->setTopLeftPosition (lblInputs->getPosition());
        outputList->setBounds (lbxInputBusList->getX(), lbxInputBusList->getY(), lbxOutputBusList->getWidth(),
                               lbxOutputBusList->getBottom() - lbxInputBusList->getY());
        lblInputs->setTopLeftPosition (-1000, -1000);
        inputList->setTopLeftPosition (-1000, -1000);
    }
}

void BusArrangementComponent::buttonClicked (juce::Button* button)
{
    auto* dialog = findParentComponentOfClass<juce::DialogWindow>();

    if (dialog == nullptr)
        return;

    if (button == btnClose.get())
        dialog->exitModalState (0);
    else if (button == btnApply.get())
        dialog->exitModalState (1);
}

//==============================================================================
bool showChannelAndBusLayoutDialog (EngineContext& context, juce::AudioProcessorGraph::Node* node)
{
    auto* processor = node != nullptr ? node->getProcessor() : nullptr;

    if (processor == nullptr)
        return true;

    const bool wasSuspended = processor->isSuspended();

    // The rackspace shown in the wiring view, whose graph plays the block.
    RackSpace* target = nullptr;

    if (auto* gig = context.findGig())
    {
        auto& host = WiringHost::get();
        const bool global = host.isGlobalRackspaceSelected != nullptr && host.isGlobalRackspaceSelected();
        target = global ? gig->getGlobalRackspace() : gig->getCurrentRackspace (false);
    }

    // Suspended and resumed as every block is, so that the block under way has left its
    // processBlock before it is released.
    const auto suspend = [&] (bool shouldBeSuspended)
    {
        auto* graph = target != nullptr ? target->getGraph() : nullptr;

        if (graph != nullptr && graph->getNodeForId (node->nodeID) == node)
        {
            const RackSpace::RackSpaceGraph::LockScope locked (*graph);
            processor->suspendProcessing (shouldBeSuspended);
        }
        else
        {
            processor->suspendProcessing (shouldBeSuspended);
        }
    };

    try
    {
        suspend (true);
        processor->releaseResources();

        BusArrangementComponent content (node);
        const int result = KVModalDialogWindow::runModally (content, "Channel and Bus Layout", nullptr, 0);

        if (! wasSuspended)
        {
            processor->prepareToPlay (processor->getSampleRate(), processor->getBlockSize());
            suspend (false);
        }

        if (result == 1)
        {
            if (target != nullptr)
                target->setPluginBusesLayout (node->nodeID.uid, content.getEditedLayout());
        }

        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}
