#include "app/GlobalsScriptSystemServices.h"
#include "app/Globals.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "midicontrol/RigManager.h"
#include "osc/OSCServer.h"

GlobalsScriptSystemServices::GlobalsScriptSystemServices()     { KVScriptSystemServices::setInstance (this); }

GlobalsScriptSystemServices::~GlobalsScriptSystemServices()
{
    if (KVScriptSystemServices::getInstance() == this)
        KVScriptSystemServices::setInstance (nullptr);
}

KVScriptRackspace* GlobalsScriptSystemServices::findRackspaceByName (const juce::String& name)
{
    auto* gig = getGigManager();

    if (gig == nullptr)
        return nullptr;

    for (int i = 0; i < gig->getNumRackspaces(); ++i)
        if (auto* rackspace = gig->getRackspace (i); rackspace != nullptr && rackspace->getRackspaceName() == name)
            return rackspace;

    return nullptr;
}

KVScriptRackspace* GlobalsScriptSystemServices::getGlobalRackspace()
{
    auto* gig = getGigManager();
    return gig != nullptr ? gig->getGlobalRackspace() : nullptr;
}

bool GlobalsScriptSystemServices::findMidiInputDeviceForAlias (const juce::String& aliasName, juce::String& deviceName)
{
    const RigManager::SnapshotReader rigs;
    const auto* rig = rigs.currentRig();
    juce::uint64 uid = 0;

    if (rig == nullptr || ! rig->findDeviceAliasUid (aliasName, uid))
        return false;

    const auto device = rig->getMidiDeviceForAlias (uid);
    if (device.isEmpty())
        return false;

    deviceName = device;
    return true;
}

void GlobalsScriptSystemServices::sendOSCMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message, host, port, immediately);
}

void GlobalsScriptSystemServices::sendOSCBundle (const juce::OSCBundle& bundle, const juce::String& host, int port, bool immediately)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundle (bundle, host, port, immediately);
}
