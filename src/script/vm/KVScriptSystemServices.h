#pragma once

#include <juce_osc/juce_osc.h>

class KVScriptRackspace;

/*
    The process-wide services that a running script reaches beyond its owner: the gig's
    rackspaces by name and the global rackspace (external widgets), the MIDI input
    devices behind the current rig's device aliases, and the OSC server for sending.

    The application installs the one implementation at start-up (the gig document,
    the rig manager and the OSC server behind it) and removes it at shut-down; tests
    install their own. Without an installation, lookups find nothing and OSC messages
    go nowhere.

    Threads: any; implementations lock what they share.
*/
class KVScriptSystemServices
{
public:
    virtual ~KVScriptSystemServices() = default;

    /** The first rackspace of the gig whose name equals the text exactly, or nullptr. */
    virtual KVScriptRackspace* findRackspaceByName (const juce::String& name) = 0;

    /** The gig's global rackspace, or nullptr. */
    virtual KVScriptRackspace* getGlobalRackspace() = 0;

    /** The MIDI input device that a device alias of the current rig stands for; false
        when the rig has no device alias of exactly that name. */
    virtual bool findMidiInputDeviceForAlias (const juce::String& aliasName, juce::String& deviceName) = 0;

    /** Sends (immediately true) or queues an OSC message; an empty host and a negative
        port stand for the configured remote client. Nothing happens unless OSC is
        enabled. */
    virtual void sendOSCMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately) = 0;

    /** The same for a bundle. */
    virtual void sendOSCBundle (const juce::OSCBundle& bundle, const juce::String& host, int port, bool immediately) = 0;

    //==============================================================================
    /** The installed services, or nullptr. */
    static KVScriptSystemServices* getInstance() noexcept;

    /** Installs the services (nullptr removes them). */
    static void setInstance (KVScriptSystemServices* services) noexcept;
};
