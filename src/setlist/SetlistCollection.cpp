#include "setlist/SetlistCollection.h"

#include "base/LifecycleTrace.h"

SetlistCollection::SetlistCollection (const juce::String& songType, const juce::String& setlistType)
    : songTypeName (songType), setlistTypeName (setlistType)
{
    LifecycleTrace::created ("SetlistCollection");
    setlists.add (new Setlist ("All Songs", 1));
    currentSetlist = 0;
    loading = false;
}

SetlistCollection::~SetlistCollection()
{
    setlists.clear();
    LifecycleTrace::deleted ("SetlistCollection");
}

bool SetlistCollection::handleProgramChange (int)
{
    return false;
}

std::unique_ptr<juce::XmlElement> SetlistCollection::createXml() const
{
    if (storedElement == nullptr)
        return {};

    return std::make_unique<juce::XmlElement> (*storedElement);
}

void SetlistCollection::restoreFromXml (const juce::XmlElement& element)
{
    loading = true;
    storedElement = std::make_unique<juce::XmlElement> (element);
    loading = false;
}

void SetlistCollection::reset()
{
    setlists.clear();
    setlists.add (new Setlist ("All Songs", 1));
    currentSetlist = 0;
    storedElement.reset();
}

bool SetlistCollection::selectSetlist (int index)
{
    if (! juce::isPositiveAndBelow (index, setlists.size()))
        return false;
    currentSetlist = index;
    return true;
}
