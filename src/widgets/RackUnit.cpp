#include "widgets/RackUnit.h"

#include "widgets/RackView.h"

RackUnit::RackUnit (RackView& owner, int size, int style)
    : rackView (owner), sizeCode (size), styleCode (style)
{
}

RackUnit::~RackUnit()
{
    // Widgets tell their rackspace when they go; do it while the panel still exists.
    widgets.clear (true);
}

VantorWidget* RackUnit::addWidget (std::unique_ptr<VantorWidget> widget)
{
    if (widget == nullptr)
        return nullptr;

    addAndMakeVisible (*widget);
    return widgets.add (widget.release());
}

void RackUnit::deleteWidget (VantorWidget* widget)
{
    rackView.forgetWidget (widget);
    widgets.removeObject (widget, true);
}

std::unique_ptr<juce::XmlElement> RackUnit::createXml() const
{
    auto e = storedElement != nullptr ? std::make_unique<juce::XmlElement> (*storedElement)
                                      : std::make_unique<juce::XmlElement> ("RACKUNIT");
    e->setAttribute ("size", sizeCode);
    e->setAttribute ("style", styleCode);
    return e;
}

void RackUnit::restoreFromXml (const juce::XmlElement& element, MidiAssignmentTable&, ConsumedEventTable&)
{
    sizeCode = element.getIntAttribute ("size", sizeCode);
    styleCode = element.getIntAttribute ("style", styleCode);
    storedElement = std::make_unique<juce::XmlElement> (element);
}
