#pragma once

#include "script/compiler/KVEvent.h"

/** Timeline actions at a time key. */
class KVTimeEvent : public KVEvent
{
public:
    explicit KVTimeEvent (int timeKey = 0) : time (timeKey) {}

    /** "Underlying time: " + the key + a line end, then the actions' texts. */
    juce::String describe() const override;

    int time;
};
