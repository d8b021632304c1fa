#include "widgets/WidgetValue.h"

#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "widgets/VantorWidget.h"

namespace
{
    /** The widgets whose parameter this thread is writing, innermost last (no allocation:
        a write runs on MIDI and OSC threads too). */
    struct WritesInProgress
    {
        static constexpr int capacity = 16;
        const void* widgets[capacity] {};
        int size = 0;
    };

    thread_local WritesInProgress writesInProgress;

    constexpr float nothingQueued = WidgetValueModel::HandOff::nothingQueued;
}

WidgetValue::ParameterWriteScope::ParameterWriteScope (const VantorWidget& w) noexcept
{
    auto& writes = writesInProgress;

    for (int i = 0; i < writes.size; ++i)
        if (writes.widgets[i] == &w)
            nested = true;

    // Deeper than any real chain of writes: treated as nested, so it ends here.
    if (writes.size == WritesInProgress::capacity)
        nested = true;

    if (! nested)
        writes.widgets[writes.size++] = &w;
}

WidgetValue::ParameterWriteScope::~ParameterWriteScope()
{
    if (! nested)
        --writesInProgress.size;
}

//==============================================================================
WidgetValue::WidgetValue (VantorWidget& owner)
    : widget (owner)
{
    scaleEditor = std::make_unique<KVVisualScaleEditor> (0.0, 100.0, 0.0, juce::String());
    scaleEditor->setSize (480, 300);

    // Every change of the curve the performer (or a script) makes is copied to the plain
    // curve the parameter writes read on any thread. The new editor's curve is the
    // straight line over 0..100 that the plain curve starts with, so there is nothing to
    // copy yet (a widget restored from a file copies the curve it reads).
    scaleEditor->onChange = [this] { model.getCurve().publish (*scaleEditor); };
}

WidgetValue::~WidgetValue()
{
    scaleEditor->onChange = nullptr;
}

void WidgetValue::resetScale()
{
    scaleEditor->resetToLinear (true);
}

double WidgetValue::getCurveMiddle() const
{
    return model.getCurve().sample (0.0).middle();
}

//==============================================================================
// Link groups

bool WidgetValue::hasLinkedWidgetOnParameter (const juce::String& name, juce::uint32 node, int parameter) const
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr || name.isEmpty() || parameter < 0)
        return false;

    bool found = false;

    rackspace->widgets().getWidgetGroups().forEachInGroupUntil (name, [&] (PanelWidget* item)
    {
        found = item != &widget && item->getMappedNodeId() == node && item->getMappedParameter() == parameter;
        return found;
    });

    return found;
}

int WidgetValue::setLinkGroup (const juce::String& name)
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr || name.isEmpty() || name == groupName || widget.getRadioGroup() != 0)
        return -2;

    if (hasLinkedWidgetOnParameter (name, widget.getMappedNodeId(), widget.getMappedParameter()))
        return -1;

    leaveLinkGroup();

    auto& groups = rackspace->widgets().getWidgetGroups();

    if (groups.groupSize (name) > 0)
        if (auto* first = dynamic_cast<VantorWidget*> (groups.getGroup (name).getFirst()))
            widget.setWidgetValue (first->currentValue(), false);

    rackspace->widgets().addWidgetToLinkGroup (name, &widget);
    groupName = name;
    model.handOff().inLinkGroup = true;
    widget.repaint();
    return 0;
}

void WidgetValue::leaveLinkGroup()
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr || groupName.isEmpty())
        return;

    auto& groups = rackspace->widgets().getWidgetGroups();

    if (groups.hasGroup (groupName))
        groups.getGroup (groupName).removeFirstMatchingValue (&widget);

    groupName.clear();
    model.handOff().inLinkGroup = false;
    model.handOff().linkSuppressCount = 0;
    model.handOff().linkedValue = nothingQueued;
    widget.repaint();
}

//==============================================================================
// Variations

void WidgetValue::storeInVariations (float newValue)
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace == nullptr)
        return;

    const auto current = rackspace->variations().getCurrentVariationIndex();

    for (int i = 0; i < rackspace->variations().getNumVariations(); ++i)
    {
        auto* variation = rackspace->variations().getVariation (i);

        if (i != current && ! widget.ignoresVariations)
            continue;

        for (auto& entry : variation->entries)
        {
            if (entry.widget != &widget)
                continue;

            entry.value = newValue;

            if (i == current)
                entry.onLoadValue = newValue;
        }
    }
}

void WidgetValue::setUpdateOnLoadGig (bool shouldUpdate)
{
    auto* rackspace = widget.owningRackSpace;
    widget.updateOnLoadGig = shouldUpdate;

    if (! shouldUpdate || rackspace == nullptr)
        return;

    for (int i = 0; i < rackspace->variations().getNumVariations(); ++i)
        for (auto& entry : rackspace->variations().getVariation (i)->entries)
        {
            auto* member = dynamic_cast<VantorWidget*> (entry.widget);
            entry.onLoadValue = member != nullptr && member->ignoresVariations ? member->currentValue() : entry.value;
        }
}
