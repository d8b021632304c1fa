#pragma once

#include "script/compiler/BSCodeGenerator.h"

#include <juce_core/juce_core.h>
#include <functional>

class KVScriptManager;
class KVAudioDeviceManager;
class KorvaneNotificationSystem;

/*
    What the script hosts reach of the layers above them: the "Globals" notification
    bus, the current rackspace (whose script is recompiled last), the MIDI inputs with
    the aliases the current rig gives them, and the keyboard macros that the gig
    script's keystroke callbacks become.

    The application installs the one implementation at start-up and removes it at
    shut-down; tests install their own. Without an installation the hosts do without:
    no bus, no current rackspace, no inputs, no macros.

    Threads: the message thread (compiling, binding and releasing event sources).
*/
class ScriptHostServices
{
public:
    virtual ~ScriptHostServices() = default;

    /** The "Globals" notification bus, or nullptr. */
    virtual KorvaneNotificationSystem* getNotificationBus() = 0;

    /** The script owner of the current rackspace, or nullptr. */
    virtual KVScriptManager* getCurrentRackspaceScriptOwner() = 0;

    /** The device layer's manager (its open MIDI inputs and their lock), or nullptr. */
    virtual KVAudioDeviceManager* getDeviceManager() = 0;

    /** The names of the enabled MIDI inputs, in list order. */
    virtual juce::StringArray getMidiInputNames() = 0;

    /** The alias that the current rig gives the MIDI device; empty when none. */
    virtual juce::String getRigAliasForMidiDevice (const juce::String& deviceName) = 0;

    /** The name of the application's current rig, whose auto-load script the include
        "$rig$" names; empty when there is none or its name cannot name a script. */
    virtual juce::String getCurrentRigName()   { return {}; }

    /** How the current rig knows a control alias, for MIDI constraints of scripts. */
    virtual BSCodeGenerator::RigControlAlias lookupRigControlAlias (const juce::String& /*aliasName*/)   { return {}; }

    /** Forgets every keyboard macro action. */
    virtual void resetKeyActions() = 0;

    /** Adds a keyboard macro: the key text, the action and its description. */
    virtual void addKeyAction (const juce::String& keyText, std::function<void()> action, const juce::String& description) = 0;

    //==============================================================================
    /** The installed services, or nullptr. */
    static ScriptHostServices* getInstance() noexcept;

    /** Installs the services (nullptr removes them). */
    static void setInstance (ScriptHostServices* services) noexcept;
};
