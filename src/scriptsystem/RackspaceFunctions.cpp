/*
 * Fills a table of script functions, keyed by group and name, with lambdas that pop their
 * arguments from the calling RuntimeEngine, last argument first, and push a result where they have
 * one. Tempo and GetRackspaceName work on the script's own rackspace; the rest go through the
 * engine context to its gig, looked up anew on each call. The next and previous steps and
 * SetVariation call the gig manager directly, while SwitchToPreset and the switches to a chosen
 * rackspace post a job to the message thread, so a script cannot count on those having happened
 * when the call returns.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SongPart.h"
#include <cmath>

/*
    Rackspace and variation functions: tempos, names and counts, and switches.

    Switches made on the script's thread go through the gig manager's switch, which only
    tries its lock and never waits for the message thread; the posted ones capture
    indexes only. In setlist mode the songs decide the rackspace: the switches refuse
    (SwitchToPreset excepted).
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The gig of the calling script's engine context (null: none). Helpers take the
        context the call reached, so that posted jobs can carry it too. */
    GigManager* gig (EngineContext* context)   { return context != nullptr ? context->findGig() : nullptr; }

    /** The first rackspace whose name is exactly the text (letter case counts); -1. */
    int rackspaceIndexByName (EngineContext* context, const juce::String& name)
    {
        // The search runs upwards and skips null entries, so with "Keys" at 1 and 3 the result is
        // 1, while "keys" matches neither.
        if (auto* g = gig (context))
            for (int i = 0; i < g->getNumRackspaces(); ++i)
                if (auto* r = g->getRackspace (i); r != nullptr && r->getRackspaceName() == name)
                    return i;

        return -1;
    }
    bool inSetlistMode (EngineContext* context)        { return context != nullptr && context->isSetlistMode(); }
    RackSpace* currentRackspace (EngineContext* context)   { auto* g = gig (context); return g != nullptr ? g->getCurrentRackspace (false) : nullptr; }

    // Null covers two cases: the script has no rackspace, or it has one that is not a RackSpace. A
    // dynamic_cast of null gives null, so callers need one test for both.
    RackSpace* ownRackspace (RuntimeEngine& e)
    {
        return dynamic_cast<RackSpace*> (ScriptTargets::rackspaceOf (e));
    }

    // Indexes start at 0: with three rackspaces 0 to 2 are looked up, while -1 and 3 give null
    // without reaching getRackspace.
    RackSpace* rackspaceAt (EngineContext* context, int index)
    {
        auto* g = gig (context);
        return g != nullptr && juce::isPositiveAndBelow (index, g->getNumRackspaces()) ? g->getRackspace (index) : nullptr;
    }

    // Only writes the log line and returns normally, so a caller that owes the script a result
    // must still push one.
    void cannotBeCalled (RuntimeEngine& e, const char* function)
    {
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + function + "() cannot be called at this time.", true);
    }

    /** The current song and part in setlist mode, as the refusals name them. */
    juce::String songPartDescription (EngineContext* context)
    {
        // A song "Intro" at its part "Verse" gives "Intro-Verse", and without a part "Intro-(No
        // part defined)". Without a context, setlists or a current song the text is empty, and the
        // refusal then ends after its colon.
        auto* setlists = context != nullptr ? SetlistCollection::of (*context) : nullptr;
        auto* song = setlists != nullptr ? setlists->getCurrentSong() : nullptr;

        if (song == nullptr)
            return {};

        auto* part = song->getCurrentSongPart();
        return song->getName() + "-" + (part != nullptr ? part->getName() : juce::String ("(No part defined)"));
    }

    /** The variation switch of the current rackspace, on the calling thread: through
        the gig manager's switch to the current rackspace, which changes only the
        variation and only tries the switch lock. */
    void switchVariation (EngineContext* context, int index)
    {
        if (auto* g = gig (context); g != nullptr && g->getCurrentRackspace (false) != nullptr)
            g->switchToRackspace (g->getCurrentRackspaceIndex(), index, true, nullptr);
    }

    // Steps do not wrap round: with four variations, a step of 1 from index 3 gives 4, which is
    // out of range and changes nothing, as does a step of -1 from 0. In setlist mode the step is
    // dropped without a log line.
    void stepVariation (EngineContext* context, int step)
    {
        if (inSetlistMode (context))
            return;

        if (auto* r = currentRackspace (context))
        {
            const auto target = r->variations().getCurrentVariationIndex() + step;

            if (juce::isPositiveAndBelow (target, r->variations().getNumVariations()))
                switchVariation (context, target);
        }
    }

    // Like stepVariation this stops at both ends and stays silent in setlist mode. The rackspace
    // it moves to is requested with variation 0, whatever variation was current before.
    void stepRackspace (EngineContext* context, int step)
    {
        if (inSetlistMode (context))
            return;

        if (auto* g = gig (context))
        {
            const auto target = g->getCurrentRackspaceIndex() + step;

            if (juce::isPositiveAndBelow (target, g->getNumRackspaces()))
                g->switchToRackspace (target, 0, true, nullptr);
        }
    }

    void postRackspaceSwitch (EngineContext* context, int rackspace, int variation)
    {
        // The context outlives every gig built with it: the gig is looked up when the job runs.
        juce::MessageManager::callAsync ([context, rackspace, variation]
        {
            // Every negative variation is folded into -1, so -5 is passed as -1 while 2 stays 2.
            // Without a gig at that moment the job does nothing.
            if (auto* g = gig (context))
                g->switchToRackspace (rackspace, variation < 0 ? -1 : variation, true, nullptr);
        });
    }

    // True means the switch is refused and already logged, so the caller must only stop. False
    // leaves the log untouched.
    bool refuseRackspaceSwitch (EngineContext* context)
    {
        if (! inSetlistMode (context))
            return false;

        ScriptRuntimeLog::postScriptLogLine ("Rackspace switching only allowed in rackspace view: " + songPartDescription (context), true);
        return true;
    }
}

void SystemFunctionFamilies::addRackspaceFunctions (Table& t)
{
    t[{ G::rackspaces, "UpdateRackspaceBPM" }] = [] (RuntimeEngine& e)
    {
        // The argument is popped before any test, so it leaves the stack even when the tempo is
        // then ignored.
        const auto bpm = (float) e.popDouble();

        // Both limits are included: 20 and 640 are stored, while 19.9 or 641 leaves the old tempo
        // in place without a log line. NaN fails both comparisons and is ignored too.
        if (auto* r = ownRackspace (e); r != nullptr && bpm >= 20.0f && bpm <= 640.0f)
            r->getSettings().bpm = bpm;
    };

    t[{ G::rackspaces, "GetRackspaceBPM" }] = [] (RuntimeEngine& e)
    {
        auto* r = ownRackspace (e);
        // The 0.0 given without a rackspace lies outside the range UpdateRackspaceBPM accepts, so
        // it cannot be mistaken for a tempo set there.
        e.pushDouble (r != nullptr ? (double) r->getSettings().bpm : 0.0);
    };

    t[{ G::rackspaces, "SwitchToPreset" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();

        // The context is fetched now because the engine reference must not be carried into the
        // job. The current rackspace is looked up when the job runs, so the variation applies to
        // whichever one is current then. Negative indexes post nothing.
        if (index >= 0)
            juce::MessageManager::callAsync ([index, context = ScriptTargets::contextOf (e)] { switchVariation (context, index); });
    };

    t[{ G::rackspaces, "SetVariation" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();

        // The setlist test comes after the pop, so a refused call still consumes its argument.
        if (inSetlistMode (ScriptTargets::contextOf (e)))
            ScriptRuntimeLog::postScriptLogLine ("Switching variations only allowed in rackspace mode: " + songPartDescription (ScriptTargets::contextOf (e)), true);
        else
            switchVariation (ScriptTargets::contextOf (e), index);
    };

    t[{ G::rackspaces, "GetVariationCount" }] = [] (RuntimeEngine& e)
    {
        auto* r = currentRackspace (ScriptTargets::contextOf (e));

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationCount");

        // The push follows the log line on purpose: the script receives a value on either path,
        // here 0 when there is no current rackspace.
        e.pushInt (r != nullptr ? r->variations().getNumVariations() : 0);
    };

    t[{ G::rackspaces, "GetCurrentVariation" }] = [] (RuntimeEngine& e)
    {
        auto* r = currentRackspace (ScriptTargets::contextOf (e));
        // -1 marks the lack of a current rackspace, and unlike GetVariationCount nothing is
        // logged.
        e.pushInt (r != nullptr ? r->variations().getCurrentVariationIndex() : -1);
    };

    t[{ G::rackspaces, "GetVariationName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        auto* r = currentRackspace (ScriptTargets::contextOf (e));

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationName");

        // An index out of range gives an empty string silently; only a missing rackspace is
        // logged.
        e.pushString (r != nullptr && juce::isPositiveAndBelow (index, r->variations().getNumVariations()) ? r->variations().getVariationName (index) : juce::String());
    };

    t[{ G::rackspaces, "GetRackspaceName" }] = [] (RuntimeEngine& e)
    {
        auto* r = ownRackspace (e);

        if (r == nullptr)
            cannotBeCalled (e, "GetRackspaceName");

        e.pushString (r != nullptr ? r->getRackspaceName() : juce::String());
    };

    t[{ G::rackspaces, "GetRackspaceNameAtIndex" }] = [] (RuntimeEngine& e)
    {
        // The index is popped as an argument of the call, so it is consumed even when there is no
        // gig. A missing gig and an index out of range both arrive here as null and get the same
        // log line.
        auto* r = rackspaceAt (ScriptTargets::contextOf (e), e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetRackspaceNameAtIndex");

        e.pushString (r != nullptr ? r->getRackspaceName() : juce::String());
    };

    t[{ G::rackspaces, "GetRackspaceIndex" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        // An unknown name pushes -1 without a log line, which the script has to test for.
        e.pushInt (rackspaceIndexByName (ScriptTargets::contextOf (e), name));
    };

    t[{ G::rackspaces, "GetVariationNameForRackspaceAtIndex" }] = [] (RuntimeEngine& e)
    {
        // The variation is the last argument and comes off the stack first; swapping these two
        // pops would exchange the two indexes.
        const auto variation = e.popInt();
        auto* r = rackspaceAt (ScriptTargets::contextOf (e), e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationNameForRackspaceAtIndex");

        e.pushString (r != nullptr && juce::isPositiveAndBelow (variation, r->variations().getNumVariations()) ? r->variations().getVariationName (variation) : juce::String());
    };

    t[{ G::rackspaces, "GetVariationCountForRackspaceAtIndex" }] = [] (RuntimeEngine& e)
    {
        auto* r = rackspaceAt (ScriptTargets::contextOf (e), e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationCountForRackspaceAtIndex");

        // A result of 0 with a log line means there is no such rackspace.
        e.pushInt (r != nullptr ? r->variations().getNumVariations() : 0);
    };

    t[{ G::rackspaces, "GetRackspaceCount" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (ScriptTargets::contextOf (e));
        e.pushInt (g != nullptr ? g->getNumRackspaces() : 0);
    };

    t[{ G::rackspaces, "GetCurrentRackspaceIndex" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig (ScriptTargets::contextOf (e));
        // Without a gig the result is -1, whereas GetRackspaceCount gives 0.
        e.pushInt (g != nullptr ? g->getCurrentRackspaceIndex() : -1);
    };

    // These lambdas capture nothing and take all they need from the engine they are called with,
    // so one can be stored under two names below.
    auto next = [] (RuntimeEngine& e) { stepRackspace (ScriptTargets::contextOf (e), 1); };
    auto previous = [] (RuntimeEngine& e) { stepRackspace (ScriptTargets::contextOf (e), -1); };
    auto nextVariation = [] (RuntimeEngine& e) { stepVariation (ScriptTargets::contextOf (e), 1); };
    auto previousVariation = [] (RuntimeEngine& e) { stepVariation (ScriptTargets::contextOf (e), -1); };

    t[{ G::rackspaces, "SwitchToNextRack" }] = next;
    t[{ G::rackspaces, "NextRackspace" }] = next;
    t[{ G::rackspaces, "SwitchToPrevRack" }] = previous;
    t[{ G::rackspaces, "PreviousRackspace" }] = previous;
    t[{ G::rackspaces, "SwitchToNextVariation" }] = nextVariation;
    t[{ G::rackspaces, "NextVariation" }] = nextVariation;
    t[{ G::rackspaces, "SwitchToPrevVariation" }] = previousVariation;
    t[{ G::rackspaces, "PreviousVariation" }] = previousVariation;

    auto switchTo = [] (RuntimeEngine& e)
    {
        const auto variation = e.popInt();
        const auto rackspace = e.popInt();

        // The refusal is tested first, so in setlist mode the log line appears even for a negative
        // rackspace. Outside it a negative rackspace is ignored silently.
        if (! refuseRackspaceSwitch (ScriptTargets::contextOf (e)) && rackspace >= 0)
            postRackspaceSwitch (ScriptTargets::contextOf (e), rackspace, variation);
    };

    t[{ G::rackspaces, "SwitchToRack" }] = switchTo;
    t[{ G::rackspaces, "SwitchToRackspace" }] = switchTo;

    t[{ G::rackspaces, "SwitchToRackspaceByName" }] = [] (RuntimeEngine& e)
    {
        const auto variation = e.popInt();
        const auto name = e.popString();

        // Both arguments are already popped here, so returning early leaves none of them on the
        // stack.
        if (refuseRackspaceSwitch (ScriptTargets::contextOf (e)))
            return;

        const auto index = rackspaceIndexByName (ScriptTargets::contextOf (e), name);

        // An unknown name gave -1 and ends the call without a switch or a log line.
        if (index >= 0)
            postRackspaceSwitch (ScriptTargets::contextOf (e), index, variation);
    };
}
