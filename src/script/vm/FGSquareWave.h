#pragma once

#include "script/vm/FunctionGenerator.h"

/*
    A square wave: 1.0 in the first half of each period, 0.0 in the second. Only the
    edges are delivered. Threads as FunctionGenerator.
*/
class FGSquareWave : public FunctionGenerator
{
public:
    void reset() override           { lastOutput = 0.0f; }

    void generate() override
    {
        const double value = (period > 0 ? position / period : 0.0) < 0.5 ? 1.0 : 0.0;
        output = value;

        if ((float) value == lastOutput)
            return;

        lastOutput = (float) value;
        deliver (value);
    }

    float lastOutput = 0.0f;
};
