#include "scriptsystem/SystemFunctionFamilies.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/GigManager.h"
#include <cmath>

/*
    Tempo, time signature, play head, transpose, metronome, recording and panic: thin
    bridges to the gig manager's operations, which take their own locks and may be
    called from the script's thread (recording excepted: see below).
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The gig of the calling script's engine context, or null. */
    GigManager* gig (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        return context != nullptr ? context->findGig() : nullptr;
    }

    bool playheadEnabled (GigManager& g)
    {
        return g.playHead.isPlaying() || g.playHead.isStartPending();
    }

    /** The volume parameter of the metronome's click players. */
    constexpr int clickVolumeParameter = 25;
}

int TransportFunctionMath::metronomePercent (double volume) noexcept
{
    return (int) (juce::jlimit (0.0, 1.0, std::isfinite (volume) ? volume : 0.0) * 100.0);
}

double TransportFunctionMath::metronomeVolumeFromParameter (float value) noexcept
{
    return (double) (int) ((double) value * 100.0) / 100.0;
}

float TransportFunctionMath::clampedTempo (double bpm) noexcept
{
    return (float) (std::isnan (bpm) ? 20.0 : juce::jlimit (20.0, 640.0, bpm));
}

void SystemFunctionFamilies::addTransportFunctions (Table& t)
{
    // Recording: the background rackspace's recorders start and stop on the message
    // thread only, so every change is posted there, where the background rackspace is
    // looked up again; the state is read as it is now.
    auto postRecording = [] (RuntimeEngine& e, bool start)
    {
        juce::MessageManager::callAsync ([start, context = ScriptTargets::contextOf (e)]
        {
            auto* g = context != nullptr ? context->findGig() : nullptr;
            auto* background = g != nullptr ? g->getBackgroundRackspace() : nullptr;

            if (background == nullptr || background->isRecording() == start)
                return;

            if (start)
                background->startRecording();
            else
                background->stopRecording();
        });
    };

    t[{ G::system, "IsRecording" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        auto* background = g != nullptr ? g->getBackgroundRackspace() : nullptr;
        e.pushInt (background != nullptr && background->isRecording() ? 1 : 0);
    };

    t[{ G::system, "RecordInputs" }] = [postRecording] (RuntimeEngine& e)   { const bool start = e.popInt() > 0; postRecording (e, start); };
    t[{ G::system, "StartRecording" }] = [postRecording] (RuntimeEngine& e)   { postRecording (e, true); };
    t[{ G::system, "StopRecording" }] = [postRecording] (RuntimeEngine& e)    { postRecording (e, false); };

    t[{ G::system, "SetBPM" }] = [] (RuntimeEngine& e)
    {
        const auto bpm = TransportFunctionMath::clampedTempo (e.popDouble());

        if (auto* g = gig (e))
            g->setTempo (bpm, false);
    };

    t[{ G::system, "GetBPM" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushDouble (g != nullptr ? (double) (float) g->getCurrentTempo() : 120.0);
    };

    t[{ G::system, "GetTimeSigNumerator" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushInt (g != nullptr ? g->getCurrentTimeSigNumerator() : 4);
    };

    t[{ G::system, "GetTimeSigDenominator" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushInt (g != nullptr ? g->getCurrentTimeSigDenominator() : 4);
    };

    t[{ G::system, "SetTimeSignatureNumerator" }] = [] (RuntimeEngine& e)
    {
        const auto numerator = e.popInt();

        if (auto* g = gig (e))
            g->setTimeSignatureNumerator (numerator, false);
    };

    t[{ G::system, "SetTimeSignatureDenominator" }] = [] (RuntimeEngine& e)
    {
        const auto denominator = e.popInt();

        // Only the musical units; 0 or less restores the gig's own.
        if (auto* g = gig (e); g != nullptr && (denominator <= 0 || denominator == 1 || denominator == 2
                                               || denominator == 4 || denominator == 8 || denominator == 16))
            g->setTimeSignatureDenominator (denominator <= 0 ? -1 : denominator, false);
    };

    t[{ G::system, "IsPlayheadEnabled" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushInt (g != nullptr && playheadEnabled (*g) ? 1 : 0);
    };

    t[{ G::system, "EnablePlayhead" }] = [] (RuntimeEngine& e)
    {
        const bool wanted = e.popInt() > 0;

        if (auto* g = gig (e); g != nullptr && wanted != playheadEnabled (*g))
            g->setPlaying (wanted, e.getOwner() != nullptr);
    };

    t[{ G::system, "SetGlobalTranspose" }] = [] (RuntimeEngine& e)
    {
        const auto semitones = e.popInt();

        if (auto* g = gig (e); g != nullptr && g->globalTranspose.load() != semitones)
        {
            g->globalTranspose = semitones;
            g->updateTranspose();
        }
    };

    t[{ G::system, "GetGlobalTranspose" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushInt (g != nullptr ? g->globalTranspose.load() : 0);
    };

    t[{ G::system, "SetMetronomeVolume" }] = [] (RuntimeEngine& e)
    {
        const auto percent = TransportFunctionMath::metronomePercent (e.popDouble());

        if (auto* g = gig (e))
            g->setMetronomeVolume (percent);
    };

    t[{ G::system, "GetMetronomeVolume" }] = [] (RuntimeEngine& e)
    {
        double volume = 0.0;

        if (auto* g = gig (e))
            if (auto* background = g->getBackgroundRackspace())
                if (auto* node = background->getNodeForId (background->beatNodeId))
                    if (auto* processor = node->getProcessor())
                        if (auto* parameter = processor->getParameters()[clickVolumeParameter])
                            volume = TransportFunctionMath::metronomeVolumeFromParameter (parameter->getValue());

        e.pushDouble (volume);
    };

    t[{ G::system, "EnableMetronome" }] = [] (RuntimeEngine& e)
    {
        const bool on = e.popInt() > 0;

        if (auto* g = gig (e))
            g->setMetronomeActive (on);
    };

    t[{ G::system, "IsMetronomeEnabled" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (e);
        e.pushInt (g != nullptr && g->isMetronomeActive() ? 1 : 0);
    };

    t[{ G::system, "Panic" }] = [] (RuntimeEngine& e)
    {
        if (auto* g = gig (e))
            g->panic();
    };
}
