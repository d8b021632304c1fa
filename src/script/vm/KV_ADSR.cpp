/*
 * Turns the time since the last trigger into an envelope level, moving from attack through decay
 * to sustain by itself and entering release only through startReleasePhase. Each phase computes
 * output from position, and generate delivers it when it changed.
 */
#include "script/vm/KV_ADSR.h"

#include <cmath>

void KV_ADSR::advanceTo (double time)
{
    const double t = (double) (juce::int64) (time - startTime);

    if (std::abs (t - position) > coarseness)
    {
        position = t;
        generate();
    }
}

void KV_ADSR::generate()
{
    const double x = position;

    switch (phase)
    {
        case 'A':
            // The same position is evaluated again as decay, so no step is lost; this also keeps
            // an attackTime of 0 out of the division below.
            if (x >= attackTime || attackTime <= 0)
            {
                phase = 'D';
                generate();
                return;
            }

            output = x * attackLevel / attackTime;
            break;

        case 'D':
            if (x > attackTime + decayTime || decayTime <= 0)
            {
                output = sustainLevel;
                phase = 'S';
            }
            else
            {
                // With attack 100 to level 1.0 and decay 200 to sustain 0.5, position 200 gives
                // 100 * -0.5 / 200 + 1.0 = 0.75.
                output = (x - attackTime) * (sustainLevel - attackLevel) / decayTime + attackLevel;
            }
            break;

        case 'S':
            output = sustainLevel;
            break;

        case 'R':
            if (x >= releaseTime)
            {
                output = 0.0;
                stop();
            }
            else
            {
                output = x * (0.0 - sustainLevel) / releaseTime + sustainLevel;
            }
            break;

        default:
            break;
    }

    if (output == lastOutput)
        return;

    lastOutput = output;
    deliver (output);
}

void KV_ADSR::startAttackPhase()
{
    stop();
    period = attackTime + decayTime;
    // Makes a first output of 0 count as a change, so it is delivered.
    lastOutput = -1.0;
    phase = 'A';
    output = 0.0;
    start();
}

void KV_ADSR::startReleasePhase()
{
    period = releaseTime;
    phase = 'R';
    startTime = now();
}
