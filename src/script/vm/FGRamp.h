#pragma once

#include "script/vm/FunctionGenerator.h"

/*
    A ramp from 0 to 1 over each period: every step delivers position / period,
    clamped to 0..1. Threads as FunctionGenerator.
*/
class FGRamp : public FunctionGenerator
{
public:
    void generate() override
    {
        output = juce::jlimit (0.0, 1.0, period > 0 ? position / period : 0.0);
        deliver (output);
    }
};
