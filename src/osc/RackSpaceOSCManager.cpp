#include "osc/RackSpaceOSCManager.h"

#include "base/OptionKeys.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "osc/OSCCommandArguments.h"
#include "osc/OSCServer.h"

namespace
{
GigManager* gigManager()
{
    return EngineServices::getInstance().gigManager;
}

bool inSetlistMode()
{
    return EngineServices::getInstance().setlistMode.load();
}

void sendToRemoteClient (const juce::OSCMessage& message)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message);
}

void sendBundle (const juce::OSCBundle& bundle)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);
}

/** "/Korvane/SwitchToRack" and "/Korvane/SwitchToRackSpace". */
void switchToRack (const OSCCommandArguments& args)
{
    if (args.size() < 1 || inSetlistMode())
        return;
    auto* gig = gigManager();
    if (gig == nullptr)
        return;

    const int index = args.isString (0) ? gig->getRackspaceIndexByName (args.getString (0)) : args.getInteger (0);
    if (index < 0)
        return;

    int variation = -1;
    if (args.size() >= 2)
    {
        const int wanted = args.getInteger (1);
        variation = wanted >= 0 ? wanted : -1;
    }
    gig->switchToRackspace (index, variation, true, nullptr);
}
} // namespace

RackSpaceOSCManager::RackSpaceOSCManager (RackSpace& r) : owner (r)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->applySettings();
    registerApplicationCommands();
}

RackSpaceOSCManager::~RackSpaceOSCManager() = default;

void RackSpaceOSCManager::attachToEngine()
{
    EngineServices::getInstance().createOSCCommands = [] (RackSpace& rackspace) -> std::unique_ptr<RackSpaceOSCCommands>
    {
        return std::make_unique<RackSpaceOSCManager> (rackspace);
    };
    EngineServices::getInstance().setOSCSuspended = [] (bool suspended)
    {
        if (auto* server = OSCServer::getInstanceIfExists())
            server->setSuspended (suspended);
    };
}

void RackSpaceOSCManager::registerBlockHandle (const juce::String& handle)
{
    registeredHandles.addIfNotAlreadyThere (handle);
}

void RackSpaceOSCManager::removeWidgetHandle (const juce::String& handle)
{
    if (handle.isEmpty())
        return;
    registeredHandles.removeString (handle);
    owner.removeHandlersUnderPrefix (handle);
}

//==============================================================================
void RackSpaceOSCManager::registerApplicationCommands()
{
    const auto prefix = owner.getOSCPrefix();
    RackSpace* rackspace = &owner;

    // Handlers capture the rackspace itself: the server runs a rackspace's handlers only
    // while it is the current or the global one and not being destroyed.
    auto realtime = [this, prefix] (const char* address, std::function<void (const OSCCommandArguments&)> command)
    {
        owner.addRealtimeHandler (prefix + address, [command] (const juce::OSCMessage& m) { OSCCommandArguments::run (m, command); });
    };
    auto messageThread = [this, prefix] (const char* address, std::function<void (const OSCCommandArguments&)> command)
    {
        owner.addMessageThreadHandler (prefix + address, [command] (const juce::OSCMessage& m) { OSCCommandArguments::run (m, command); });
    };

    realtime ("/RackSpace/SetVariation", [rackspace] (const OSCCommandArguments& args)
    {
        if (args.size() != 1 || inSetlistMode())
            return;
        const int index = args.getInteger (0);
        if (index >= 0 && index < rackspace->getNumVariations())
            rackspace->switchToVariation (index, true, false, nullptr);
    });

    realtime ("/Korvane/SwitchToRack", switchToRack);

    realtime ("/Korvane/SwitchToRackSpace", [] (const OSCCommandArguments& args)
    {
        if (! RuntimeFlags::oscEnableRxRackspacesAndSongs.load())
            return;
        switchToRack (args);
    });

    messageThread ("/Korvane/SwitchToProgramNumber", [] (const OSCCommandArguments& args)
    {
        if (inSetlistMode())
            return;
        auto* gig = gigManager();
        if (gig == nullptr)
            return;
        for (int i = 0; i < args.size(); ++i)
            if (! args.isInt32 (i))
                return;

        switch (args.size())
        {
            case 1:
                gig->handleProgramChange (args.getInt32 (0));
                break;
            case 2:
            {
                const int bank = args.getInt32 (0);
                gig->setBankSelectMSB (bank / 128);
                gig->setBankSelectLSB (bank % 128);
                gig->handleProgramChange (args.getInt32 (1));
                break;
            }
            case 3:
                gig->setBankSelectMSB (args.getInt32 (0));
                gig->setBankSelectLSB (args.getInt32 (1));
                gig->handleProgramChange (args.getInt32 (2));
                break;
            default:
                break;
        }
    });

    realtime ("/Korvane/MoveDown", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager(); gig != nullptr && ! inSetlistMode())
            gig->moveToNextVariation (false);
    });

    realtime ("/Korvane/MoveUp", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager(); gig != nullptr && ! inSetlistMode())
            gig->moveToPreviousVariation (false);
    });

    realtime ("/Korvane/NextRackSpace", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager(); gig != nullptr && ! inSetlistMode())
        {
            const int next = gig->getCurrentRackspaceIndex() + 1;
            if (next < gig->getNumRackspaces())
                gig->switchToRackspace (next, 0, true, nullptr);
        }
    });

    realtime ("/Korvane/PrevRackSpace", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager(); gig != nullptr && ! inSetlistMode())
        {
            const int previous = gig->getCurrentRackspaceIndex() - 1;
            if (previous >= 0)
                gig->switchToRackspace (previous, 0, true, nullptr);
        }
    });

    realtime ("/RackSpace/NextVariation", [rackspace] (const OSCCommandArguments&)
    {
        if (inSetlistMode())
            return;
        const int next = rackspace->activePreset + 1;
        if (next < rackspace->getNumVariations())
            rackspace->switchToVariation (next, true, false, nullptr);
    });

    realtime ("/RackSpace/PrevVariation", [rackspace] (const OSCCommandArguments&)
    {
        const int previous = rackspace->activePreset - 1;
        if (previous >= 0)
            rackspace->switchToVariation (previous, true, false, nullptr);
    });

    messageThread ("/SetMasterFader", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float value = args.getFloat32 (0);
        if (auto& set = EngineServices::getInstance().setMasterVolume)
            set (value * 0.706f);
    });

    messageThread ("/SetGlobalTranspose", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const int value = args.getInt32 (0);
        if (auto* gig = gigManager(); gig != nullptr && value != gig->globalTranspose.load())
        {
            gig->globalTranspose = value;
            gig->updateTranspose();
        }
    });

    messageThread ("/GetGlobalTranspose", [] (const OSCCommandArguments& args)
    {
        if (args.size() == 0)
        {
            juce::OSCMessage m ("/GlobalTranspose");
            m.addInt32 (GigManager::effectiveTranspose.load());
            sendToRemoteClient (m);
        }
    });

    messageThread ("/GetAbletonLinkStatus", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager())
        {
            juce::OSCMessage m ("/AbletonLinkStatus");
            m.addInt32 (gig->isLinkEnabled() ? 1 : 0);
            sendToRemoteClient (m);
        }
    });

    messageThread ("/SetAbletonLinkStatus", [] (const OSCCommandArguments& args)
    {
        if (args.size() == 1 && args.isInt32 (0))
            if (auto* gig = gigManager())
                gig->setLinkEnabled (args.getInt32 (0) > 0);
    });

    messageThread ("/SetBPM", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float bpm = args.getReal (0);
        if (auto* gig = gigManager())
            gig->setTempo (bpm, false);
    });

    messageThread ("/AdjustBPM", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float change = args.getReal (0);
        if (auto* gig = gigManager())
            gig->setTempo ((float) gig->getCurrentTempo() + change, false);
    });

    messageThread ("/GetCurrentBPM", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 0)
            return;
        if (auto* gig = gigManager())
        {
            juce::OSCMessage m ("/CurrentBPM");
            m.addFloat32 ((float) gig->getCurrentTempo());
            sendToRemoteClient (m);
        }
    });

    messageThread ("/Play", [] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float value = args.getReal (0);
        if (auto* gig = gigManager())
            gig->setPlaying (value >= 0.5f, false);
    });

    messageThread ("/Panic", [] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager())
            gig->panic();
    });

    messageThread ("/RackSpace/ListOSCPlugins", [rackspace] (const OSCCommandArguments&)
    {
        sendBundle (buildPluginList (*rackspace));
    });

    messageThread ("/Korvane/ListAllRackspaces", [] (const OSCCommandArguments&)
    {
        sendBundle (buildRackspaceList());
    });

    messageThread ("/Korvane/ListAllVariations", [] (const OSCCommandArguments& args)
    {
        auto* gig = gigManager();
        if (gig == nullptr)
            return;

        RackSpace* target = nullptr;
        if (args.size() == 1)
        {
            const int index = gig->getRackspaceIndexByName (args.getString (0));
            if (index < 0)
                return;
            target = gig->getRackspace (index);
        }
        else
        {
            target = gig->getCurrentRackspace (false);
        }

        if (target != nullptr)
            sendBundle (buildVariationList (*target));
    });
}

//==============================================================================
juce::OSCBundle RackSpaceOSCManager::buildRackspaceList()
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/RackspaceListStart"));

    auto* gig = gigManager();
    const int count = gig != nullptr ? gig->getNumRackspaces() : 0;
    juce::OSCMessage countMessage ("/RackspaceCount");
    countMessage.addInt32 (count);
    bundle.addElement (countMessage);

    for (int i = 0; i < count; ++i)
        if (auto* r = gig->getRackspace (i))
        {
            juce::OSCMessage m ("/Rackspace");
            m.addInt32 (i);
            m.addString (r->getScriptOwnerName());
            bundle.addElement (m);
        }

    bundle.addElement (juce::OSCMessage ("/RackspaceListEnd"));
    return bundle;
}

juce::OSCBundle RackSpaceOSCManager::buildVariationList (const RackSpace& rackspace)
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/VariationListStart"));
    for (int i = 0; i < rackspace.getNumVariations(); ++i)
    {
        juce::OSCMessage m ("/Variation");
        m.addString (rackspace.getVariationName (i));
        bundle.addElement (m);
    }
    bundle.addElement (juce::OSCMessage ("/VariationListEnd"));
    return bundle;
}

juce::OSCBundle RackSpaceOSCManager::buildPluginList (const RackSpace& rackspace)
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/PluginListStart"));
    if (rackspace.graph != nullptr)
        for (auto* node : rackspace.graph->getNodes())
        {
            const auto id = node->nodeID.uid;
            const auto handle = rackspace.getNodeHandleName (id);
            if (handle.trim().isNotEmpty() && rackspace.isNodeOSCEnabled (id))
            {
                juce::OSCMessage m ("/PluginName");
                m.addString (handle);
                bundle.addElement (m);
            }
        }
    bundle.addElement (juce::OSCMessage ("/PluginListEnd"));
    return bundle;
}
