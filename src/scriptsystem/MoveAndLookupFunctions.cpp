#include "scriptsystem/SystemFunctionFamilies.h"
#include "base/ProgramChangeKey.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/GigManager.h"
#include "setlist/SetlistCollection.h"

/*
    Moving rackspaces and songs, finding them by program change, and stepping through
    the variations as the performer's next and previous controls do. Moves are posted
    to the message thread; lookups read the maps on the script's thread; the steps go
    through the gig manager's switch, which never waits for another thread.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The gig of a context (null: none). */
    GigManager* gigOf (EngineContext* context)   { return context != nullptr ? context->findGig() : nullptr; }
    GigManager* gig (RuntimeEngine& e)           { return gigOf (ScriptTargets::contextOf (e)); }

    bool inSetlistMode (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        return context != nullptr && context->isSetlistMode();
    }

    SetlistCollection* setlistsOf (EngineContext* context)
    {
        return context != nullptr ? SetlistCollection::of (*context) : nullptr;
    }

    /** Pops a program change lookup's arguments (LSB first, then MSB and program) as its key. */
    int popProgramChangeKey (RuntimeEngine& e)
    {
        const auto lsb = e.popInt();
        const auto msb = e.popInt();
        const auto program = e.popInt();
        return ProgramChangeKeys::keyOf (program, msb, lsb);
    }
}

int ProgramChangeKeys::keyOf (int program, int msb, int lsb) noexcept
{
    return ProgramChangeKey (program, lsb + 128 * msb).getPacked();
}

void SystemFunctionFamilies::addMoveAndLookupFunctions (Table& t)
{
    t[{ G::movesAndProgramChangeLookups, "MoveRackspace" }] = [] (RuntimeEngine& e)
    {
        const auto to = e.popInt();
        const auto from = e.popInt();

        // The context outlives every gig and rackspace built with it: the gig is looked up
        // when the job runs.
        juce::MessageManager::callAsync ([from, to, context = ScriptTargets::contextOf (e)]
        {
            if (auto* g = gigOf (context))
                g->moveRackspace (from, to, false);
        });
    };

    t[{ G::movesAndProgramChangeLookups, "GetRackspaceIndexFromProgramChange" }] = [] (RuntimeEngine& e)
    {
        const auto key = popProgramChangeKey (e);
        int rackspace = -1, variation = -1;

        if (auto* g = gig (e); g == nullptr || ! g->getProgramChangeMap().find (key, rackspace, variation))
            rackspace = -1;

        e.pushInt (rackspace);
    };

    t[{ G::movesAndProgramChangeLookups, "MoveSong" }] = [] (RuntimeEngine& e)
    {
        const auto to = e.popInt();
        const auto from = e.popInt();

        juce::MessageManager::callAsync ([from, to, context = ScriptTargets::contextOf (e)]
        {
            auto* c = setlistsOf (context);

            if (c != nullptr && context->isSetlistMode())
                if (auto* setlist = c->getCurrentSetlist())
                    setlist->moveSong (from, to, false);
        });
    };

    t[{ G::movesAndProgramChangeLookups, "GetSongIndexFromProgramChange" }] = [] (RuntimeEngine& e)
    {
        const auto key = popProgramChangeKey (e);
        int song = -1, part = -1;
        auto* c = setlistsOf (ScriptTargets::contextOf (e));

        if (c != nullptr)
        {
            const SetlistCollection::ModelLock lock (*c);
            auto* setlist = c->getCurrentSetlist();

            if (setlist == nullptr || ! setlist->lookUpProgramChange (key, song, part))
                song = -1;
        }

        e.pushInt (song);
    };

    t[{ G::actionsAndWiring, "Next" }] = [] (RuntimeEngine& e)
    {
        if (auto* g = gig (e); g != nullptr && ! inSetlistMode (e))
            g->moveToNextVariation (false);
    };

    t[{ G::actionsAndWiring, "Previous" }] = [] (RuntimeEngine& e)
    {
        if (auto* g = gig (e); g != nullptr && ! inSetlistMode (e))
            g->moveToPreviousVariation (false);
    };
}
