/*
 * Carries out what widgets ask of the application: reflected MIDI goes to an output that is
 * already open and then to the monitor, and editor requests go to the plug-in window found by
 * rackspace and node id.
 */
#include "app/ApplicationWidgetHost.h"

#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "engine/RackSpace.h"
#include "pluginwindows/PluginWindow.h"

bool ApplicationWidgetHost::sendToOpenMidiOutput (const juce::String& outputName, const juce::MidiMessage& message)
{
    auto* globals = Globals::getInstanceIfExists();
    auto device = globals != nullptr ? globals->getSharedMidiOutputDevice (outputName) : nullptr;

    if (device == nullptr)
        return false;

    device->sendMessageNow (message);
    // Logged after the send, so a message for a closed output does not show up in the monitor.
    logOutgoingMidiToMonitor (outputName, message);
    return true;
}

bool ApplicationWidgetHost::sendReflectedMidi (const juce::String& outputName, const juce::MidiMessage& message)
{
    return sendToOpenMidiOutput (outputName, message);
}

bool ApplicationWidgetHost::isBlockEditorShown (RackSpace& rackspace, juce::uint32 nodeId)
{
    auto* window = PluginWindow::findWindowFor (&rackspace, nodeId);
    // A window that exists but is hidden counts as not shown.
    return window != nullptr && window->isVisible();
}

void ApplicationWidgetHost::showBlockEditor (RackSpace& rackspace, juce::uint32 nodeId, bool show)
{
    if (show)
        PluginWindow::openPluginWindow (&rackspace, rackspace.getGraph()->getNodeForId (RackSpace::NodeID (nodeId)));
    else
        PluginWindow::closeCurrentlyOpenWindowsFor (&rackspace, nodeId);
}
