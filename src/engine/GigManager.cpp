#include "engine/GigManager.h"

#include "app/AppProperties.h"
#include "app/DialogService.h"
#include "app/Globals.h"
#include "app/LifecycleTrace.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GlobalRackspace.h"

GigManager::GigManager()
{
    LifecycleTrace::created ("GigManager");
}

GigManager::~GigManager()
{
    deleteAllRackspaces (true);
    deleteBackgroundRackspace();
    deleteGlobalRackspace();
    LifecycleTrace::deleted ("GigManager");
}

void GigManager::recreateBackgroundRackspace()
{
    deleteBackgroundRackspace();
    backgroundRackspace = std::make_unique<BackgroundRackspace>();
    backgroundRackspace->activate (true);
}

void GigManager::deleteBackgroundRackspace()
{
    if (backgroundRackspace != nullptr)
    {
        backgroundRackspace->deactivate (true, false);
        backgroundRackspace.reset();
    }
}

void GigManager::setGlobalRackspace (std::unique_ptr<GlobalRackspace> newGlobalRackspace)
{
    deleteGlobalRackspace();
    globalRackspace = std::move (newGlobalRackspace);
}

void GigManager::deleteGlobalRackspace()
{
    if (globalRackspace != nullptr)
    {
        globalRackspace->deactivate (true, false);
        globalRackspace.reset();
    }
}

int GigManager::addNewRackspace (const juce::String& proposedName, bool)
{
    auto name = proposedName.isNotEmpty() ? proposedName : juce::String ("New Rackspace");
    auto isTaken = [this] (const juce::String& n)
    {
        for (auto* r : rackspaces)
            if (r->getName() == n)
                return true;
        return false;
    };

    const auto base = name;
    for (int i = 2; isTaken (name); ++i)
        name = base + " (" + juce::String (i) + ")";

    rackspaces.add (new RackSpace (name));
    changedFlag = true;
    return rackspaces.size() - 1;
}

void GigManager::deleteAllRackspaces (bool)
{
    rackspaces.clear();
}

void GigManager::hideAllScriptEditors() {}

void GigManager::setMetronomeActive (bool active)
{
    if (auto* g = Globals::getInstanceIfExists())
    {
        const juce::ScopedLock sl (g->deviceManager.getAudioCallbackLock());
        metronomeActive = active;
    }
    else
    {
        metronomeActive = active;
    }

    getAppProperties().getPropertiesFile()->setValue (OptionKeys::metronomeActive, active);

    if (auto* broadcaster = Globals::getActionBroadcasterIfExists())
        broadcaster->sendActionMessage ("MSG_METRONOME_CHANGED");
}

void GigManager::setBankSelectMSB (int msb)
{
    currentBank = (msb & 0x7f) * 128 + (currentBank.load() & 0x7f);
}

void GigManager::setBankSelectLSB (int lsb)
{
    currentBank = (currentBank.load() / 128) * 128 + (lsb & 0x7f);
}

int GigManager::askToSaveChanges()
{
    if (! changedFlag || getAppProperties().getNoPrompts())
        return 0;

    const auto gigName = documentFile == juce::File() ? juce::String ("Untitled") : documentFile.getFileNameWithoutExtension();
    const int answer = DialogService::show ({ DialogService::Icon::question, "Closing...",
                                              "Save changes to \"" + gigName + "\"?", { "Yes", "No", "Cancel" } });
    if (answer == 2)
        return 1;

    // These rackspaces hold nothing that a gig file would keep, so there is nothing
    // to write yet.
    return 0;
}

juce::String GigManager::loadDocument (const juce::File& gigFile)
{
    if (! gigFile.existsAsFile())
        return "The gig file " + gigFile.getFullPathName() + " does not exist";

    juce::FileInputStream in (gigFile);
    if (in.failedToOpen())
        return "The gig file " + gigFile.getFullPathName() + " cannot be read";

    documentFile = gigFile;
    changedFlag = false;
    juce::Logger::writeToLog ("Gig file opened: " + gigFile.getFullPathName());
    return {};
}
