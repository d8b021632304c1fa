#include "engine/GigManager.h"

#include "app/AppProperties.h"
#include "app/DialogService.h"
#include "app/LifecycleTrace.h"
#include "app/OptionKeys.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineServices.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "widgets/VantorWidget.h"
#include "script/host/KVScriptManager.h"

//==============================================================================
GigManager::GigManager()
    : juce::FileBasedDocument (".gig", "*.gig", "Open a Gig", "Save the Gig"),
      playHead (*this)
{
    LifecycleTrace::created ("GigManager");
}

GigManager::~GigManager()
{
    deleteAllRackspaces (true);
    deleteBackgroundRackspace();
    deleteGlobalRackspace();

    {
        const juce::ScopedLock sl (cacheLock);
        parkedInstances.clear();
    }

    LifecycleTrace::deleted ("GigManager");
}

void GigManager::changeListenerCallback (juce::ChangeBroadcaster*)
{
}

//==============================================================================
int GigManager::addNewRackspace (const juce::String& proposedName, bool dontSwitch)
{
    const auto unique = makeUniqueRackspaceName (proposedName.trim(), nullptr);

    const int index = addRackspace (std::make_unique<RackSpace> (unique));

    if (! dontSwitch)
        currentRackspace = index;

    return index;
}

int GigManager::addRackspace (std::unique_ptr<RackSpace> rackspace)
{
    const juce::ScopedLock sl (listLock);
    rackspaces.add (rackspace.release());
    return rackspaces.size() - 1;
}

void GigManager::deleteRackspace (int index)
{
    RackSpace* victim = nullptr;

    {
        const juce::ScopedLock sl (listLock);
        victim = rackspaces[index];
    }

    if (victim == nullptr)
        return;

    if (victim->isActive)
        victim->deactivate (true, false);

    // The rackspace looks itself up in the list while it is destroyed (its
    // program-change assignments are removed and the others renumbered).
    delete victim;

    const juce::ScopedLock sl (listLock);
    rackspaces.removeObject (victim, false);

    if (currentRackspace.load() == index)
        currentRackspace = -1;
    else if (currentRackspace.load() > index)
        --currentRackspace;
}

void GigManager::deleteAllRackspaces (bool)
{
    while (getNumRackspaces() > 0)
        deleteRackspace (getNumRackspaces() - 1);

    currentRackspace = -1;
}

int GigManager::getNumRackspaces() const
{
    const juce::ScopedLock sl (listLock);
    return rackspaces.size();
}

RackSpace* GigManager::getRackspace (int index) const
{
    const juce::ScopedLock sl (listLock);
    return rackspaces[index];
}

int GigManager::getRackspaceIndex (const RackSpace* rackspace) const
{
    const juce::ScopedLock sl (listLock);
    return rackspaces.indexOf (rackspace);
}

RackSpace* GigManager::getRackspaceByUid (const juce::String& uid) const
{
    const juce::ScopedLock sl (listLock);

    for (auto* r : rackspaces)
        if (r->uid == uid)
            return r;

    if (globalRackspace != nullptr && globalRackspace->uid == uid)
        return globalRackspace.get();

    return nullptr;
}

RackSpace* GigManager::getCurrentRackspace (bool createIfNone)
{
    if (auto* r = getRackspace (currentRackspace.load()))
        return r;

    if (createIfNone && getNumRackspaces() == 0)
    {
        currentRackspace = addNewRackspace ("New Rackspace", true);
        return getRackspace (currentRackspace.load());
    }

    return nullptr;
}

RackSpace* GigManager::getEditedRackspace()
{
    if (globalRackspaceSelected && globalRackspace != nullptr)
        return globalRackspace.get();

    return getCurrentRackspace (false);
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

//==============================================================================
int GigManager::getProgramChangeForVariation (int rackspaceIndex, int variationIndex) const
{
    const juce::ScopedLock sl (programChangeLock);

    for (auto& pc : programChanges)
        if (pc.second.first == rackspaceIndex && pc.second.second == variationIndex)
            return pc.first;

    return -1;
}

void GigManager::assignProgramChange (int rackspaceIndex, int variationIndex, int program, int bankMsb, int bankLsb, bool)
{
    const juce::ScopedLock sl (programChangeLock);

    for (auto it = programChanges.begin(); it != programChanges.end();)
    {
        if (it->second.first == rackspaceIndex && it->second.second == variationIndex)
            it = programChanges.erase (it);
        else
            ++it;
    }

    if (program < 0 || rackspaceIndex < 0 || variationIndex < 0)
        return;

    const int bank = (bankMsb & 127) * 128 + (bankLsb & 127);
    programChanges[(program & 255) + 256 * bank] = { rackspaceIndex, variationIndex };
}

void GigManager::removeProgramChangesOfRackspace (int rackspaceIndex)
{
    const juce::ScopedLock sl (programChangeLock);

    for (auto it = programChanges.begin(); it != programChanges.end();)
    {
        if (it->second.first == rackspaceIndex)
            it = programChanges.erase (it);
        else
            ++it;
    }
}

void GigManager::renumberProgramChangesAfterDeletion (int deletedIndex)
{
    const juce::ScopedLock sl (programChangeLock);

    for (auto& pc : programChanges)
        if (pc.second.first > deletedIndex)
            --pc.second.first;
}

bool GigManager::findProgramChange (int key, int& rackspaceIndex, int& variationIndex) const
{
    const juce::ScopedLock sl (programChangeLock);
    auto it = programChanges.find (key);

    if (it == programChanges.end())
        return false;

    rackspaceIndex = it->second.first;
    variationIndex = it->second.second;
    return true;
}

//==============================================================================
std::unique_ptr<juce::AudioPluginInstance> GigManager::createPluginInstance (const juce::PluginDescription& description,
                                                                             bool, juce::String& error)
{
    auto& services = EngineServices::getInstance();

    if (services.formatManager == nullptr)
    {
        error = "No plug-in formats are available.";
        return nullptr;
    }

    return services.formatManager->createPluginInstance (description, services.getSampleRate(),
                                                         services.getBlockSize(), error);
}

void GigManager::parkPluginInstance (juce::AudioProcessorGraph::Node::Ptr node)
{
    if (node == nullptr)
        return;

    const juce::ScopedLock sl (cacheLock);
    parkedInstances.add (node);
}

int GigManager::getNumParkedInstances() const
{
    const juce::ScopedLock sl (cacheLock);
    return parkedInstances.size();
}

//==============================================================================
void GigManager::hideAllScriptEditors() {}

void GigManager::setMetronomeActive (bool active)
{
    {
        const juce::ScopedLock sl (EngineServices::getInstance().getAudioCallbackLock());
        metronomeActive = active;
    }

    if (auto* options = EngineServices::getInstance().options)
        options->setValue (OptionKeys::metronomeActive, active);

    EngineServices::getInstance().broadcast ("MSG_METRONOME_CHANGED");
}

void GigManager::setMetronomeVolume (int percent)
{
    if (backgroundRackspace == nullptr)
        return;

    const int level = juce::jlimit (0, 100, percent);
    backgroundRackspace->setMetronomeLevel (level);

    if (auto* options = EngineServices::getInstance().options)
        options->setValue (OptionKeys::metronomeVolume, level);
}

void GigManager::handleBeat (int bar, int beat, bool accent) noexcept
{
    auto* background = backgroundRackspace.get();

    if (background == nullptr)
        return;

    if (metronomeActive.load (std::memory_order_relaxed))
        background->playClick (accent);

    // Nothing runs a script here: the callbacks are only queued.
    auto fire = [bar, beat] (KVScriptManager& owner)
    {
        owner.fireBeatChangedSynced (bar, beat);
        owner.fireBeatChanged (bar, beat);
        owner.fireTimelineEvent (bar, beat);
    };

    if (auto* current = getRackspace (currentRackspace.load (std::memory_order_relaxed)))
        fire (*current);

    if (auto* global = globalRackspace.get())
        fire (*global);

    auto& services = EngineServices::getInstance();

    if (auto* script = services.gigScript)
        fire (*script);

    if (services.setlistMode.load() && services.getCurrentSongScript != nullptr)
        if (auto* song = services.getCurrentSongScript())
            fire (*song);
}

void GigManager::notifyScriptOwners (const std::function<void (KVScriptManager&)>& currentFn,
                                     const std::function<void (KVScriptManager&)>& globalFn,
                                     const std::function<void (KVScriptManager&)>& gigScriptFn,
                                     const std::function<void (KVScriptManager&)>& songFn)
{
    if (backgroundRackspace == nullptr)
        return;

    if (currentFn != nullptr)
        if (auto* current = getCurrentRackspace (false))
            currentFn (*current);

    if (globalFn != nullptr)
        if (auto* global = globalRackspace.get())
            globalFn (*global);

    auto& services = EngineServices::getInstance();

    if (gigScriptFn != nullptr)
        if (auto* script = services.gigScript)
            gigScriptFn (*script);

    if (songFn != nullptr && services.setlistMode.load() && services.getCurrentSongScript != nullptr)
        if (auto* song = services.getCurrentSongScript())
            songFn (*song);
}

//==============================================================================
void GigManager::forEachRackspace (const std::function<bool (RackSpace*)>& function)
{
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            if (function (r))
                return;

    if (auto* global = globalRackspace.get())
        function (global);
}

void GigManager::recreateGlobalRackspace (int stereoPairs)
{
    deleteGlobalRackspace();
    globalRackspace = std::make_unique<GlobalRackspace> (stereoPairs);
    globalRackspace->activate (true);
}

void GigManager::setInterRackspacePairCount (int pairs)
{
    if (globalRackspace == nullptr)
        return;

    const int count = juce::jlimit (1, GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::maxPairs, pairs);

    // No device callback runs in between, so no block ever sees buffers of another size.
    const juce::ScopedLock sl (EngineServices::getInstance().getAudioCallbackLock());
    GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::allocateInterRackspaceBuffers (count);

    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            r->rebuildInterRackspaceBlocks (count);

    globalRackspace->rebuildInterRackspaceBlocks (count);
}

juce::StringArray GigManager::getRackspacesUsingInterRackspaceChannelsAbove (int channelCount)
{
    juce::StringArray names;

    if (globalRackspace == nullptr)
        return names;

    for (int i = 0; i < getNumRackspaces() && names.size() < 5; ++i)
        if (auto* r = getRackspace (i))
            if (r->usesInterRackspaceChannelAbove (channelCount))
                names.add (r->getName());

    if (names.size() < 5 && globalRackspace->usesInterRackspaceChannelAbove (channelCount))
        names.add ("Global Rackspace");

    return names;
}

void GigManager::refreshWidgetsMappedToGlobalParameter (int n)
{
    for (int i = 0; i < getNumRackspaces(); ++i)
    {
        auto* r = getRackspace (i);

        if (r == nullptr)
            continue;

        juce::Array<juce::uint32> interBlocks;

        r->forEachGraphNode ([&] (RackSpace::Node* node)
        {
            if (dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (node->getProcessor()) != nullptr)
                interBlocks.add (node->nodeID.uid);
        });

        if (interBlocks.isEmpty())
            continue;

        // The widgets bound to global parameter n show its new name.
        r->forEachWidget ([&] (VantorWidget* w)
        {
            if (interBlocks.contains (w->getMappedNodeId()) && w->getMappedParameter() == n)
                w->repaint();

            return false;
        });
    }
}

void GigManager::setBankSelectMSB (int msb)
{
    currentBank = (msb & 0x7f) * 128 + (currentBank.load() & 0x7f);
}

void GigManager::setBankSelectLSB (int lsb)
{
    currentBank = (currentBank.load() / 128) * 128 + (lsb & 0x7f);
}

void GigManager::updateMidiOutBlocksForDevice (const juce::String& deviceName, bool available)
{
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* rackspace = getRackspace (i))
            rackspace->updateMidiOutBlocksForDevice (deviceName, available);

    if (globalRackspace != nullptr)
        globalRackspace->updateMidiOutBlocksForDevice (deviceName, available);
}
