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
    return gig != nullptr ? gig->getCurrentRackspace (false) : nullptr;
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
    auto* globals = Globals::getInstanceIfExists();
    auto* rigs = globals != nullptr ? globals->getRigManager() : nullptr;
    return rigs != nullptr ? rigs->getAliasForMidiDevice (deviceName) : juce::String();
}

void GlobalsScriptHostServices::resetKeyActions()
{
    KVKeyboardMacroManager::getInstance().resetKeyActions();
}

void GlobalsScriptHostServices::addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description)
{
    KVKeyboardMacroManager::getInstance().addKeyAction (keyText, std::move (action), description);
}
