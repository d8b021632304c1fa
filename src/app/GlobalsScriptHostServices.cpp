#include "app/GlobalsScriptHostServices.h"
#include "app/Globals.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "midicontrol/KVKeyboardMacroManager.h"
#include "midicontrol/RigManager.h"

GlobalsScriptHostServices::GlobalsScriptHostServices()     { ScriptHostServices::setInstance (this); }

GlobalsScriptHostServices::~GlobalsScriptHostServices()
{
    if (ScriptHostServices::getInstance() == this)
        ScriptHostServices::setInstance (nullptr);
}

KorvaneNotificationSystem* GlobalsScriptHostServices::getNotificationBus()
{
    return getGlobalsNotificationSystem();
}

KVScriptManager* GlobalsScriptHostServices::getCurrentRackspaceScriptOwner()
{
    auto* gig = getGigManager();
    auto* current = gig != nullptr ? gig->getCurrentRackspace (false) : nullptr;
    return current != nullptr ? &current->getScriptOwner() : nullptr;
}

KVAudioDeviceManager* GlobalsScriptHostServices::getDeviceManager()
{
    auto* globals = Globals::getInstanceIfExists();
    return globals != nullptr ? &globals->getDeviceManager() : nullptr;
}

juce::StringArray GlobalsScriptHostServices::getMidiInputNames()
{
    auto* globals = Globals::getInstanceIfExists();
    return globals != nullptr ? globals->getMidiInputNames() : juce::StringArray();
}

juce::String GlobalsScriptHostServices::getRigAliasForMidiDevice (const juce::String& deviceName)
{
    const RigManager::SnapshotReader rigs;
    return rigs.currentRig() != nullptr ? rigs.currentRig()->getAliasForMidiDevice (deviceName) : juce::String();
}

juce::String GlobalsScriptHostServices::getCurrentRigName()
{
    const RigManager::SnapshotReader rigs;
    const auto* rig = rigs.currentRig();
    return rig != nullptr && isSafeRigScriptName (rig->name) ? rig->name : juce::String();
}

BSCodeGenerator::RigControlAlias GlobalsScriptHostServices::lookupRigControlAlias (const juce::String& aliasName)
{
    BSCodeGenerator::RigControlAlias result;
    const RigManager::SnapshotReader rigs;
    const auto* rig = rigs.currentRig();
    juce::uint64 uid = 0;

    if (rig == nullptr || ! rig->findControlAliasUid (aliasName, uid))
        return result;

    const auto* control = rig->findControlItem (uid);
    result.status = control != nullptr ? BSCodeGenerator::RigControlAlias::found : BSCodeGenerator::RigControlAlias::itemMissing;
    result.storedMessage = control != nullptr ? control->midiData : 0;
    return result;
}

void GlobalsScriptHostServices::resetKeyActions()
{
    KVKeyboardMacroManager::getInstance().resetKeyActions();
}

void GlobalsScriptHostServices::addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description)
{
    KVKeyboardMacroManager::getInstance().addKeyAction (keyText, std::move (action), description);
}
