/*
 * Keeps a rackspace's ordered list of variations and the index of the current one, and carries
 * changes through to what depends on them. Deleting shifts the later positions, so it also moves
 * their program changes down and tells the setlists, while a move lets the current index follow
 * its variation. Switching applies the chosen variation while script jobs are held back, then
 * queues the variation callbacks before the held jobs are released.
 */
#include "engine/RackSpaceVariations.h"

#include "base/NotificationNames.h"
#include "base/ProgramChangeKey.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "scripthost/GigScript.h"
#include "script/vm/ScriptCallbackScheduler.h"

RackSpaceVariations::RackSpaceVariations (RackSpace& owner)
    : rackspace (owner)
{
}

RackSpaceVariations::~RackSpaceVariations() = default;

int RackSpaceVariations::getVariationIndexByName (const juce::String& wanted) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list.getUnchecked (i)->name == wanted)
            return i;

    return -1;
}

juce::String RackSpaceVariations::makeUniqueVariationName (const juce::String& wanted) const
{
    auto base = wanted.trim();
    auto result = base;

    if (result.isEmpty())
        base = result = "Variation";

    // The default name is numbered from the start. If "Variation 1" is taken, the loop tries it
    // once more at n = 1 and then goes on to "Variation 2"; a taken "Lead" becomes "Lead 1".
    if (result == "Variation")
        result << " 1";

    for (int n = 1; getVariationIndexByName (result) >= 0; ++n)
        result = base + " " + juce::String (n);

    return result;
}

juce::String RackSpaceVariations::getVariationName (int index) const
{
    if (auto* v = list[index])
        return v->name;

    return {};
}

void RackSpaceVariations::renameVariation (int index, const juce::String& newName)
{
    auto& context = rackspace.getContext();
    auto* v = list[index];

    if (v == nullptr || v->name == newName)
        return;

    v->name = makeUniqueVariationName (newName).trim();
    context.broadcast (NotificationNames::presetChanged);
    context.broadcast (NotificationNames::variationSwitched);
    rackspace.changed();
}

int RackSpaceVariations::addVariation (const juce::String& wantedName)
{
    list.add (new RackSpacePreset (&rackspace, makeUniqueVariationName (wantedName)));
    rackspace.changed();
    return list.size() - 1;
}

bool RackSpaceVariations::deleteVariation (RackSpacePreset* variation)
{
    const int index = indexOfVariation (variation);

    if (index < 0)
        return false;

    const int previous = currentIndex;
    // deleteCurrentVariation works on currentIndex, so the variation is made current for the call.
    // The old index is put back only when the deletion is refused, as it is for the last remaining
    // variation.
    currentIndex = index;

    if (deleteCurrentVariation())
        return true;

    currentIndex = previous;
    return false;
}

bool RackSpaceVariations::moveVariation (int from, int to)
{
    auto& variations = list;

    if (! juce::isPositiveAndBelow (from, variations.size()) || ! juce::isPositiveAndBelow (to, variations.size()))
        return false;

    // The current variation keeps its place in the shown order's meaning: its index
    // follows it through the move.
    int current = currentIndex;

    // Moving 1 to 3 while 2 is current slides the current one down to 1; moving 3 to 1 slides it
    // up to 3.
    if (current == from)
        current = to;
    else if (from < to && current > from && current <= to)
        --current;
    else if (to < from && current >= to && current < from)
        ++current;

    variations.move (from, to);
    currentIndex = current;
    return true;
}

bool RackSpaceVariations::deleteCurrentVariation()
{
    auto& context = rackspace.getContext();
    int current = currentIndex;

    // The last variation is never deleted, so the list cannot become empty here and the clamp
    // below stays at 0 or above.
    if (current < 0 || current >= list.size() || list.size() <= 1)
        return false;

    auto* g = context.findGig();
    const int rackspaceIndex = g != nullptr ? g->getRackspaceIndex (&rackspace) : -1;

    if (g != nullptr && rackspaceIndex >= 0)
    {
        g->assignProgramChange (rackspaceIndex, current, -1, 0, 0, false);

        // The list still has its full length here, because the removal comes after. Deleting index
        // 1 of 4 moves the program changes of 2 and 3 to 1 and 2. Going upwards means the slot
        // below has already been vacated.
        for (int i = current + 1; i < list.size(); ++i)
        {
            const int key = g->getProgramChangeForVariation (rackspaceIndex, i);

            if (key >= 0)
            {
                g->assignProgramChange (rackspaceIndex, i, -1, 0, 0, true);
                const auto pc = ProgramChangeKey::fromPacked (key);
                g->assignProgramChange (rackspaceIndex, i - 1, pc.getProgram(), pc.getBankMsb(), pc.getBankLsb(), true);
            }
        }
    }

    const int deleted = current;
    list.remove (current, true);

    // Deleting index 3 of 4 leaves three variations, so the current index becomes 2; deleting
    // index 1 keeps 1, which is now the variation that followed.
    if (current >= list.size())
        current = list.size() - 1;

    currentIndex = current;

    if (auto* v = list[current])
        v->apply (false);

    context.broadcast (NotificationNames::presetChanged);
    rackspace.changed();

    if (auto* setlists = context.findSetlists())
        setlists->variationDeleted (rackspaceIndex, deleted, current);

    return true;
}

void RackSpaceVariations::switchToVariation (int index, bool storeCurrent, bool rackspaceActivation, RackSpacePreset* snapshot)
{
    auto& context = rackspace.getContext();
    if (context.getCurrentDevice() == nullptr)
        return;

    const bool currentValid = juce::isPositiveAndBelow (currentIndex, list.size());

    // An index outside the list switches nothing, but a rackspace being activated still gets the
    // snapshot or its current variation applied.
    if (! juce::isPositiveAndBelow (index, list.size()))
    {
        if (currentValid && rackspaceActivation)
        {
            if (snapshot != nullptr)
                snapshot->apply (false);
            else
                list[currentIndex]->apply (true);
        }

        return;
    }

    // The capture has to happen while currentIndex still names the variation being left. Selecting
    // the current variation again captures nothing.
    if (storeCurrent && index != currentIndex && currentValid)
        list[currentIndex]->captureWidgetValues();

    auto* scheduler = ScriptCallbackScheduler::getInstance();

    // There must be no early return between here and releaseHeldJobs, or queued jobs could stay
    // held.
    if (scheduler != nullptr)
        scheduler->setHolding (true);

    const int old = currentIndex;
    currentIndex = index;

    if (snapshot != nullptr)
        snapshot->apply (false);
    else
        list[index]->apply (rackspaceActivation);

    if (! context.isLoadingGig())
    {
        context.broadcast (NotificationNames::presetChanged);
        context.broadcast (NotificationNames::variationSwitched);
    }

    // Callbacks queued while the variation was applied stay held until the variation
    // callbacks below have been queued.
    if (scheduler != nullptr)
        scheduler->setHolding (false);

    if (auto* script = context.findGigScript())
        script->fireVariationChanged (old, index);

    // When this rackspace is itself the global one, it is skipped here, so that its callback is
    // queued only once, by the call that follows.
    if (auto* g = context.findGig())
        if (auto* global = g->getGlobalRackspace())
            if (global != &rackspace)
                global->getScriptOwner().runVariationChangedCallback (old, index);

    rackspace.getScriptOwner().runVariationChangedCallback (old, index);

    if (auto* extensions = context.state().extensionEvents.load())
        extensions->variationChanged (rackspace, old, index);

    if (scheduler != nullptr)
        scheduler->releaseHeldJobs();

    rackspace.changed();
}
