#include "osc/WidgetOSCConnection.h"

#include "engine/EngineContext.h"
#include "osc/OSCServer.h"
#include "osc/OSCTargetManager.h"
#include "osc/OSCUtils.h"

void WidgetOSCConnection::sendBundleToRemoteClient (const juce::OSCBundle& bundle)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);
}

void WidgetOSCConnection::sendMessage (const juce::OSCMessage& message, const juce::String& host, int port)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message, host, port, false);
}

void WidgetOSCConnection::sendCutText (const juce::String& address, const juce::String& text)
{
    sendMessage (OSCUtils::makeStringMessage (address, text), {}, -1);
}

void WidgetOSCConnection::sendShowState()
{
    // Sent through the OSC server: nothing to send without one.
    auto* server = OSCServer::getInstanceIfExists();
    if (server == nullptr)
        return;

    // The setlist view and setlist mode come and go together.
    if (server->getContext().isSetlistMode())
        OSCUtils::sendSongParts();

    OSCUtils::sendCurrentGlobalTranspose();
    OSCUtils::sendCurrentBPM();
}

bool WidgetOSCConnection::lookUpTarget (const juce::String& name, juce::String& address, int& port)
{
    return targets != nullptr && targets->lookupTarget (name, address, port);
}

WidgetOSCConnection& WidgetOSCConnection::getInstance()
{
    static WidgetOSCConnection connection;
    return connection;
}
