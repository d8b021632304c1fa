#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KV_ADSR.h"
#include "script/vm/ScriptOwner.h"

#include <cmath>

/*
    The generator functions: start and stop a script's ramps, square waves and ADSR
    envelopes, set their timing and envelope values, and switch the owner's generator
    tick. Start and stop take the manager's lock; the plain settings take effect at the
    next tick.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    FunctionGenerator& popGenerator (RuntimeEngine& e)
    {
        return *e.checkGenerator (e.popReference());
    }

    KV_ADSR& popADSR (RuntimeEngine& e)
    {
        auto* adsr = dynamic_cast<KV_ADSR*> (&popGenerator (e));

        if (adsr == nullptr)
            throwSystemFunctionRuntimeException ("The generator is not an ADSR");

        return *adsr;
    }

    int nonNegative (int milliseconds) noexcept     { return juce::jmax (0, milliseconds); }

    void addGeneratorSettings (Table& t)
    {
        t[{ G::generators, "EnableGenerator" }] = [] (RuntimeEngine& e)
        {
            const auto enable = e.popInt() > 0;
            auto& generator = popGenerator (e);

            if (enable)
                generator.start();
            else
                generator.stop();
        };

        t[{ G::generators, "IsGeneratorEnabled" }] = [] (RuntimeEngine& e)
        {
            e.pushInt (popGenerator (e).isRunning() ? 1 : 0);
        };

        t[{ G::generators, "SetGeneratorCoarseness" }] = [] (RuntimeEngine& e)
        {
            const auto milliseconds = e.popInt();
            popGenerator (e).coarseness = juce::jlimit (1, 10000, (int) milliseconds);
        };

        t[{ G::generators, "SetGeneratorFrequency" }] = [] (RuntimeEngine& e)
        {
            const auto hertz = e.popDouble();
            auto& generator = popGenerator (e);
            // A NaN frequency counts as the lowest one rather than making the length undefined.
            const auto limited = std::isnan (hertz) ? 0.00001 : juce::jlimit (0.00001, 100.0, hertz);
            // Truncated, but 1000 / 0.00001 is 100000000 whatever the last bit of the quotient.
            generator.period = (int) std::floor (1000.0 / limited + 1.0e-6);
            generator.position = -1.0;
        };

        t[{ G::generators, "SetGeneratorLength" }] = [] (RuntimeEngine& e)
        {
            const auto milliseconds = e.popInt();
            auto& generator = popGenerator (e);
            generator.period = juce::jmax (10, (int) milliseconds);
            generator.position = -1.0;
        };

        t[{ G::generators, "SetGeneratorOneShot" }] = [] (RuntimeEngine& e)
        {
            const auto oneShot = e.popInt() > 0;
            popGenerator (e).oneShot = oneShot;
        };

        auto amplitude = [] (RuntimeEngine& e)
        {
            e.pushDouble (juce::jlimit (0.0, 1.0, popGenerator (e).output));
        };
        t[{ G::generators, "GetGeneratorAmplitude" }] = amplitude;
        t[{ G::generators, "GetGeneraterAmplitude" }] = amplitude;
    }

    void addEnvelopeFunctions (Table& t)
    {
        t[{ G::generators, "SetADSRAttackLevel" }] = [] (RuntimeEngine& e)
        {
            const auto level = e.popDouble();
            popADSR (e).attackLevel = juce::jlimit (0.0, 1.0, level);
        };

        t[{ G::generators, "SetADSRSustainLevel" }] = [] (RuntimeEngine& e)
        {
            const auto level = e.popDouble();
            popADSR (e).sustainLevel = juce::jlimit (0.0, 1.0, level);
        };

        t[{ G::generators, "SetADSRAttackTime" }] = [] (RuntimeEngine& e)
        {
            const auto ms = e.popInt();
            popADSR (e).attackTime = nonNegative (ms);
        };

        t[{ G::generators, "SetADSRDecayTime" }] = [] (RuntimeEngine& e)
        {
            const auto ms = e.popInt();
            popADSR (e).decayTime = nonNegative (ms);
        };

        t[{ G::generators, "SetADSRReleaseTime" }] = [] (RuntimeEngine& e)
        {
            const auto ms = e.popInt();
            popADSR (e).releaseTime = nonNegative (ms);
        };

        // The values as given: InitADSR leaves them unlimited.
        t[{ G::generators, "InitADSR" }] = [] (RuntimeEngine& e)
        {
            const auto releaseTime = e.popInt();
            const auto sustainLevel = e.popDouble();
            const auto decayTime = e.popInt();
            const auto attackLevel = e.popDouble();
            const auto attackTime = e.popInt();
            auto& adsr = popADSR (e);
            adsr.attackTime = attackTime;
            adsr.attackLevel = attackLevel;
            adsr.decayTime = decayTime;
            adsr.sustainLevel = sustainLevel;
            adsr.releaseTime = releaseTime;
        };

        t[{ G::generators, "GetADSRAttackLevel" }] = [] (RuntimeEngine& e)     { e.pushDouble (popADSR (e).attackLevel); };
        t[{ G::generators, "GetADSRSustainLevel" }] = [] (RuntimeEngine& e)    { e.pushDouble (popADSR (e).sustainLevel); };
        t[{ G::generators, "GetADSRAttackTime" }] = [] (RuntimeEngine& e)      { e.pushInt (popADSR (e).attackTime); };
        t[{ G::generators, "GetADSRDecayTime" }] = [] (RuntimeEngine& e)       { e.pushInt (popADSR (e).decayTime); };
        t[{ G::generators, "GetADSRReleaseTime" }] = [] (RuntimeEngine& e)     { e.pushInt (popADSR (e).releaseTime); };

        t[{ G::generators, "StartAttackPhase" }] = [] (RuntimeEngine& e)       { popADSR (e).startAttackPhase(); };
        t[{ G::generators, "StartReleasePhase" }] = [] (RuntimeEngine& e)      { popADSR (e).startReleasePhase(); };
    }

    void addTimerFunctions (Table& t)
    {
        t[{ G::generators, "GetTimersRunning" }] = [] (RuntimeEngine& e)
        {
            auto* owner = e.getOwner();
            e.pushInt (owner != nullptr && owner->getFunctionGeneratorManager().isTimerRunning() ? 1 : 0);
        };

        t[{ G::generators, "SetTimersRunning" }] = [] (RuntimeEngine& e)
        {
            const auto run = e.popInt() > 0;

            if (run)
            {
                e.startGeneratorTimer();
            }
            else if (auto* owner = e.getOwner())
            {
                auto& manager = owner->getFunctionGeneratorManager();

                if (manager.isTimerRunning())
                    manager.stopTimer();
            }
        };

        t[{ G::generators, "TriggerOneShotRamp" }] = [] (RuntimeEngine& e)
        {
            e.popInt();     // the coarseness argument is accepted and not used
            const auto length = e.popInt();
            auto& ramp = popGenerator (e);
            ramp.oneShot = true;
            ramp.period = length;
            ramp.position = -1.0;
            ramp.start();
            e.startGeneratorTimer();
        };

        t[{ G::generators, "StopOneShotRamp" }] = [] (RuntimeEngine& e)
        {
            popGenerator (e).stop();
        };
    }
}

void SystemFunctionFamilies::addGeneratorFunctions (Table& t)
{
    addGeneratorSettings (t);
    addEnvelopeFunctions (t);
    addTimerFunctions (t);
}
