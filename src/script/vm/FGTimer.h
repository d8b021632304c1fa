#pragma once

#include "script/vm/FunctionGenerator.h"

/*
    The script's TimerTick source: stepped directly by every tick of its manager (20 ms),
    it queues the TimerTick callback on every fifth tick, so the script hears it every
    100 ms. Threads as FunctionGenerator.
*/
class FGTimer : public FunctionGenerator
{
public:
    void generate() override;

    int tickCount = 0;
};
