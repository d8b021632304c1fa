#include "setlist/SetlistCollection.h"

#include "app/LifecycleTrace.h"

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
