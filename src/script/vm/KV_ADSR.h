#pragma once

#include "script/vm/FunctionGenerator.h"

/*
    An attack-decay-sustain-release envelope. StartAttackPhase and StartReleasePhase
    (the script's trigger functions) drive its phases: '0' before the first trigger,
    then 'A', 'D', 'S' and 'R'. It has no cycle: the position is the time since the
    attack (or the release) began. Only changes of the output are delivered. Threads
    as FunctionGenerator.
*/
class KV_ADSR : public FunctionGenerator
{
public:
    void advanceTo (double now) override;
    void generate() override;

    /** Stops the envelope, sets the period to attack + decay, and starts the attack. */
    void startAttackPhase();

    /** Starts the release from now, without restarting the generator. */
    void startReleasePhase();

    double attackLevel = 1.0;
    int attackTime = 0;
    int decayTime = 0;
    double sustainLevel = 1.0;
    int releaseTime = 0;
    char phase = '0';
    double lastOutput = 0.0;
};
