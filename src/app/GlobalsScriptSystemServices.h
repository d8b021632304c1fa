#pragma once

#include "script/vm/KVScriptSystemServices.h"

/**
    What a running script reaches beyond its owner, through Globals: the gig's
    rackspaces by name and its global rackspace, the MIDI input behind a device alias of
    the current rig, and the OSC server for sending. It installs itself while it
    exists; Globals holds one from start-up to shut-down.

    Threads: any (the script thread mostly); the OSC server locks what it shares, the
    lookups read the gig and the rigs as the script hosts do.
*/
class GlobalsScriptSystemServices : public KVScriptSystemServices
{
public:
    GlobalsScriptSystemServices();
    ~GlobalsScriptSystemServices() override;

    KVScriptRackspace* findRackspaceByName (const juce::String& name) override;
    KVScriptRackspace* getGlobalRackspace() override;
    bool findMidiInputDeviceForAlias (const juce::String& aliasName, juce::String& deviceName) override;
    void sendOSCMessage (const juce::OSCMessage& message, const juce::String& host, int port, bool immediately) override;
    void sendOSCBundle (const juce::OSCBundle& bundle, const juce::String& host, int port, bool immediately) override;

private:
    JUCE_DECLARE_NON_COPYABLE (GlobalsScriptSystemServices)
};
