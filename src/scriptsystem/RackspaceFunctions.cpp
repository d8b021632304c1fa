#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "engine/EngineServices.h"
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

    GigManager* gig()                   { return EngineServices::getInstance().gigManager; }

    /** The first rackspace whose name is exactly the text (letter case counts); -1. */
    int rackspaceIndexByName (const juce::String& name)
    {
        if (auto* g = EngineServices::getInstance().gigManager)
            for (int i = 0; i < g->getNumRackspaces(); ++i)
                if (auto* r = g->getRackspace (i); r != nullptr && r->getRackspaceName() == name)
                    return i;

        return -1;
    }
    bool inSetlistMode()                { return EngineServices::getInstance().setlistMode.load(); }
    RackSpace* currentRackspace()       { auto* g = gig(); return g != nullptr ? g->getCurrentRackspace (false) : nullptr; }

    RackSpace* ownRackspace (RuntimeEngine& e)
    {
        return dynamic_cast<RackSpace*> (ScriptTargets::rackspaceOf (e));
    }

    RackSpace* rackspaceAt (int index)
    {
        auto* g = gig();
        return g != nullptr && juce::isPositiveAndBelow (index, g->getNumRackspaces()) ? g->getRackspace (index) : nullptr;
    }

    void cannotBeCalled (RuntimeEngine& e, const char* function)
    {
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + function + "() cannot be called at this time.", true);
    }

    /** The current song and part in setlist mode, as the refusals name them. */
    juce::String songPartDescription()
    {
        auto* setlists = SetlistCollection::getInstance();
        auto* song = setlists != nullptr ? setlists->getCurrentSong() : nullptr;

        if (song == nullptr)
            return {};

        auto* part = song->getCurrentSongPart();
        return song->getName() + "-" + (part != nullptr ? part->getName() : juce::String ("(No part defined)"));
    }

    /** The variation switch of the current rackspace, on the calling thread: through
        the gig manager's switch to the current rackspace, which changes only the
        variation and only tries the switch lock. */
    void switchVariation (int index)
    {
        if (auto* g = gig(); g != nullptr && g->getCurrentRackspace (false) != nullptr)
            g->switchToRackspace (g->getCurrentRackspaceIndex(), index, true, nullptr);
    }

    void stepVariation (int step)
    {
        if (inSetlistMode())
            return;

        if (auto* r = currentRackspace())
        {
            const auto target = r->getState().getActivePreset() + step;

            if (juce::isPositiveAndBelow (target, r->getNumVariations()))
                switchVariation (target);
        }
    }

    void stepRackspace (int step)
    {
        if (inSetlistMode())
            return;

        if (auto* g = gig())
        {
            const auto target = g->getCurrentRackspaceIndex() + step;

            if (juce::isPositiveAndBelow (target, g->getNumRackspaces()))
                g->switchToRackspace (target, 0, true, nullptr);
        }
    }

    void postRackspaceSwitch (int rackspace, int variation)
    {
        juce::MessageManager::callAsync ([rackspace, variation]
        {
            if (auto* g = gig())
                g->switchToRackspace (rackspace, variation < 0 ? -1 : variation, true, nullptr);
        });
    }

    bool refuseRackspaceSwitch()
    {
        if (! inSetlistMode())
            return false;

        ScriptRuntimeLog::postScriptLogLine ("Rackspace switching only allowed in rackspace view: " + songPartDescription(), true);
        return true;
    }
}

void SystemFunctionFamilies::addRackspaceFunctions (Table& t)
{
    t[{ G::rackspaces, "UpdateRackspaceBPM" }] = [] (RuntimeEngine& e)
    {
        const auto bpm = (float) e.popDouble();

        if (auto* r = ownRackspace (e); r != nullptr && bpm >= 20.0f && bpm <= 640.0f)
            r->getSettings().bpm = bpm;
    };

    t[{ G::rackspaces, "GetRackspaceBPM" }] = [] (RuntimeEngine& e)
    {
        auto* r = ownRackspace (e);
        e.pushDouble (r != nullptr ? (double) r->getSettings().bpm : 0.0);
    };

    t[{ G::rackspaces, "SwitchToPreset" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();

        if (index >= 0)
            juce::MessageManager::callAsync ([index] { switchVariation (index); });
    };

    t[{ G::rackspaces, "SetVariation" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();

        if (inSetlistMode())
            ScriptRuntimeLog::postScriptLogLine ("Switching variations only allowed in rackspace mode: " + songPartDescription(), true);
        else
            switchVariation (index);
    };

    t[{ G::rackspaces, "GetVariationCount" }] = [] (RuntimeEngine& e)
    {
        auto* r = currentRackspace();

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationCount");

        e.pushInt (r != nullptr ? r->getNumVariations() : 0);
    };

    t[{ G::rackspaces, "GetCurrentVariation" }] = [] (RuntimeEngine& e)
    {
        auto* r = currentRackspace();
        e.pushInt (r != nullptr ? r->getState().getActivePreset() : -1);
    };

    t[{ G::rackspaces, "GetVariationName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        auto* r = currentRackspace();

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationName");

        e.pushString (r != nullptr && juce::isPositiveAndBelow (index, r->getNumVariations()) ? r->getVariationName (index) : juce::String());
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
        auto* r = rackspaceAt (e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetRackspaceNameAtIndex");

        e.pushString (r != nullptr ? r->getRackspaceName() : juce::String());
    };

    t[{ G::rackspaces, "GetRackspaceIndex" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        e.pushInt (rackspaceIndexByName (name));
    };

    t[{ G::rackspaces, "GetVariationNameForRackspaceAtIndex" }] = [] (RuntimeEngine& e)
    {
        const auto variation = e.popInt();
        auto* r = rackspaceAt (e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationNameForRackspaceAtIndex");

        e.pushString (r != nullptr && juce::isPositiveAndBelow (variation, r->getNumVariations()) ? r->getVariationName (variation) : juce::String());
    };

    t[{ G::rackspaces, "GetVariationCountForRackspaceAtIndex" }] = [] (RuntimeEngine& e)
    {
        auto* r = rackspaceAt (e.popInt());

        if (r == nullptr)
            cannotBeCalled (e, "GetVariationCountForRackspaceAtIndex");

        e.pushInt (r != nullptr ? r->getNumVariations() : 0);
    };

    t[{ G::rackspaces, "GetRackspaceCount" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig();
        e.pushInt (g != nullptr ? g->getNumRackspaces() : 0);
    };

    t[{ G::rackspaces, "GetCurrentRackspaceIndex" }] = [] (RuntimeEngine& e)
    {
        auto* g = gig();
        e.pushInt (g != nullptr ? g->getCurrentRackspaceIndex() : -1);
    };

    auto next = [] (RuntimeEngine&) { stepRackspace (1); };
    auto previous = [] (RuntimeEngine&) { stepRackspace (-1); };
    auto nextVariation = [] (RuntimeEngine&) { stepVariation (1); };
    auto previousVariation = [] (RuntimeEngine&) { stepVariation (-1); };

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

        if (! refuseRackspaceSwitch() && rackspace >= 0)
            postRackspaceSwitch (rackspace, variation);
    };

    t[{ G::rackspaces, "SwitchToRack" }] = switchTo;
    t[{ G::rackspaces, "SwitchToRackspace" }] = switchTo;

    t[{ G::rackspaces, "SwitchToRackspaceByName" }] = [] (RuntimeEngine& e)
    {
        const auto variation = e.popInt();
        const auto name = e.popString();

        if (refuseRackspaceSwitch())
            return;

        const auto index = rackspaceIndexByName (name);

        if (index >= 0)
            postRackspaceSwitch (index, variation);
    };
}
