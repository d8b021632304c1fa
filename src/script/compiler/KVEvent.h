#pragma once

#include "script/compiler/KVAction.h"

/** A list of timeline actions, owned. */
class KVEvent
{
public:
    KVEvent() = default;
    virtual ~KVEvent() = default;

    /** The actions' texts, in order. */
    virtual juce::String describe() const;

    juce::OwnedArray<KVAction> actions;

private:
    JUCE_DECLARE_NON_COPYABLE (KVEvent)
};
