#pragma once

#include "widgets/WidgetOSCOutput.h"

class OSCTargetManager;

/**
    The widgets' OSC output through the OSC server: the remote client, directed
    addresses, and the show's state of a panel state (OSCUtils). The named targets are
    those the application hands over (setTargets); without them no target is found.

    Threads: message thread.
*/
class WidgetOSCConnection : public WidgetOSCOutput
{
public:
    void sendBundleToRemoteClient (const juce::OSCBundle& bundle) override;
    void sendMessage (const juce::OSCMessage& message, const juce::String& host, int port) override;
    void sendCutText (const juce::String& address, const juce::String& text) override;
    void sendShowState() override;
    bool lookUpTarget (const juce::String& name, juce::String& address, int& port) override;

    /** The OSC targets of the options (null: none). */
    void setTargets (OSCTargetManager* targetList) noexcept   { targets = targetList; }
    OSCTargetManager* getTargets() const noexcept              { return targets; }

    /** The one connection of the process, installed as the widgets' output. */
    static WidgetOSCConnection& getInstance();

private:
    OSCTargetManager* targets = nullptr;
};
