#pragma once

#include "scripthost/ScriptHostServices.h"

/**
    What the script hosts reach of the application, through Globals: the "Globals" bus,
    the gig's current rackspace, the device manager with its enabled MIDI inputs, the
    current rig's device aliases and the keyboard macro manager. It installs itself
    while it exists; Globals holds one from start-up to shut-down.

    Message thread.
*/
class GlobalsScriptHostServices : public ScriptHostServices
{
public:
    GlobalsScriptHostServices();
    ~GlobalsScriptHostServices() override;

    KorvaneNotificationSystem* getNotificationBus() override;
    KVScriptManager* getCurrentRackspaceScriptOwner() override;
    KVAudioDeviceManager* getDeviceManager() override;
    juce::StringArray getMidiInputNames() override;
    juce::String getRigAliasForMidiDevice (const juce::String& deviceName) override;
    juce::String getCurrentRigName() override;
    BSCodeGenerator::RigControlAlias lookupRigControlAlias (const juce::String& aliasName) override;
    void resetKeyActions() override;
    void addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description) override;

private:
    JUCE_DECLARE_NON_COPYABLE (GlobalsScriptHostServices)
};
