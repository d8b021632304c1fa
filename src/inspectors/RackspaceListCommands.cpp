#include "inspectors/RackspaceListCommands.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePreset.h"
#include "inspectors/PresetProperties.h"
#include "inspectors/RackspaceProperties.h"
#include "inspectors/RacksAndVariations.h"
#include "ui/KVModalDialogWindow.h"

namespace
{
EngineServices& services()   { return EngineServices::getInstance(); }

/** A rackspace as a question named it: found again only while it is still in the gig
    (by its object and its uid, so a rackspace made later at the same address is not it). */
struct RackspaceIdentity
{
    explicit RackspaceIdentity (RackSpace* r) : rackspace (r), uid (r != nullptr ? r->uid : juce::String()) {}

    int findIndex() const
    {
        auto* g = services().gigManager;

        if (g == nullptr || rackspace == nullptr)
            return -1;

        const int index = g->getRackspaceIndex (rackspace);
        return index >= 0 && g->getRackspace (index)->uid == uid ? index : -1;
    }

    RackSpace* find() const
    {
        const int index = findIndex();
        return index >= 0 ? services().gigManager->getRackspace (index) : nullptr;
    }

    RackSpace* rackspace;
    juce::String uid;
};

/** Removes that variation of the rackspace (it is made current first, as the removal
    of the current variation asks); false, with nothing changed, for the only one. */
bool removeVariation (RackSpace& rackspace, RackSpacePreset* variation)
{
    const int index = rackspace.variations.indexOf (variation);

    if (index < 0)
        return false;

    const int previous = rackspace.activePreset;
    rackspace.activePreset = index;

    if (rackspace.deleteCurrentVariation())
        return true;

    rackspace.activePreset = previous;
    return false;
}

/** Runs a properties dialog: on screen, or answered by a test handler or
    KV_DIALOG_ANSWER through its description (OK applies the answered fields; an OK
    that leaves the dialog open is asked again, a few times at most, then cancelled). */
int runPropertiesDialog (NamedPropertiesDialog& content, const juce::String& title, juce::Component* pane)
{
    for (int round = 0; round < 8; ++round)
    {
        auto request = content.describe();
        const auto answer = DialogService::answerWithoutScreen (request);

        if (! answer)
            return KVModalDialogWindow::runModally (content, title, pane, 0);

        if (*answer == DialogService::dismissed)
            return 0;

        if (*answer != 0)
            return 1;

        content.takeAnswer (request);

        if (content.applyValues())
            return 0;
    }

    return 1;
}
} // namespace

namespace RackspaceListCommands
{
juce::String makeRemoveQuestion (const juce::String& name)
{
    return "Are you sure you want to remove '" + name + "' ?";
}

void addNewRackspaceInteractive (RacksAndVariations* pane)
{
    auto* g = services().gigManager;

    if (g == nullptr)
        return;

    const int index = g->addNewRackspace ({}, false);

    if (index < 0)
        return;

    const RackspaceIdentity added (g->getRackspace (index));

    if (! showRackspacePropertiesDialog (pane, added.rackspace))
    {
        const int now = added.findIndex();

        if (now >= 0)
            g->deleteRackspace (now);
    }
}

void removeRackspaceWithConfirmation()
{
    auto* g = services().gigManager;
    auto* current = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (current == nullptr)
        return;

    if (g->getNumRackspaces() < 2)
    {
        DialogService::showMessage (DialogService::Icon::info, "Unable to remove rackspace",
                                    "You muat have at least one rackspace in your gig.");
        return;
    }

    const RackspaceIdentity named (current);
    const DialogService::Request question (DialogService::Icon::question, "Delete rackspace?",
                                           makeRemoveQuestion (current->name), { "Yes", "No" });

    if (DialogService::show (question) != 0)
        return;

    auto* rackspace = named.find();

    if (rackspace == nullptr)
        return;

    if (services().getBoolOption (OptionKeys::dynamicLoading))
    {
        const int state = rackspace->getLoadState();

        if (state == 2 || state == 3)
        {
            DialogService::showMessage (DialogService::Icon::warning, "Warning",
                                        juce::String ("Rackspace cannot be removed while its plugins are being")
                                            + (state == 2 ? "loaded." : "unloaded.") + "\n");
            return;
        }
    }

    g->deleteRackspace (named.findIndex());
}

void addNewVariationInteractive (RacksAndVariations* pane)
{
    auto* g = services().gigManager;
    auto* rackspace = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (rackspace == nullptr || g->getCurrentRackspaceIndex() < 0)
        return;

    const RackspaceIdentity owner (rackspace);
    auto* variation = new RackSpacePreset (rackspace, rackspace->makeUniqueVariationName ("Variation"));
    rackspace->variations.add (variation);
    rackspace->switchToVariation (rackspace->variations.size() - 1, true, false, nullptr);
    rackspace->changed();

    if (rackspace->activePreset < 0)
        return;

    const bool confirmed = showVariationPropertiesDialog (pane, owner.findIndex(), rackspace->variations.indexOf (variation));

    auto* stillThere = owner.find();

    if (stillThere == nullptr)
        return;

    if (confirmed)
    {
        services().broadcast (NotificationNames::rackSpaceModified);
        services().broadcast (NotificationNames::variationSwitched);
    }
    else
    {
        removeVariation (*stillThere, variation);
    }
}

void removeVariationWithConfirmation()
{
    auto* g = services().gigManager;
    auto* rackspace = g != nullptr ? g->getCurrentRackspace (false) : nullptr;

    if (rackspace == nullptr)
        return;

    const RackspaceIdentity owner (rackspace);
    auto* variation = rackspace->getVariation (rackspace->activePreset);
    const DialogService::Request question (DialogService::Icon::question, "Delete variation?",
                                           makeRemoveQuestion (variation != nullptr ? variation->name : juce::String()),
                                           { "Yes", "No" });

    if (DialogService::show (question) != 0)
        return;

    auto* stillThere = owner.find();

    if (stillThere == nullptr || variation == nullptr)
        return;

    if (removeVariation (*stillThere, variation))
        services().broadcast (NotificationNames::rackSpaceModified);
    else if (stillThere->variations.contains (variation))
        DialogService::showMessage (DialogService::Icon::info, "Cannot delete the selected variation",
                                    "You must have at least one variation in a rackspace.");
}

bool showVariationPropertiesDialog (juce::Component* pane, int rackspaceIndex, int variationIndex)
{
    if (rackspaceIndex < 0)
        return false;

    PresetProperties content (variationIndex, rackspaceIndex);
    return runPropertiesDialog (content, "Variation Properties", pane) == 0;
}

bool showRackspacePropertiesDialog (juce::Component* pane, RackSpace* rackspace)
{
    auto* g = services().gigManager;

    if (rackspace == nullptr || g == nullptr)
        return false;

    RackspaceProperties content (g->getRackspaceIndex (rackspace));

    if (runPropertiesDialog (content, "Rackspace Properties", pane) != 0)
        return false;

    services().broadcast (NotificationNames::rackSpaceModified);
    return true;
}
} // namespace RackspaceListCommands
