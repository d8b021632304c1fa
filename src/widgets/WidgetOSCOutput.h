#pragma once

#include <juce_osc/juce_osc.h>

#include <atomic>

/**
    Where widgets and panel views send their OSC: the remote client of the options, a
    directed widget's own address, and the show's state that a panel state carries
    besides the widgets (song parts, global transpose, tempo). The OSC layer implements
    it and installs it at start-up (RackSpaceOSCManager::attachToWidgets); without one
    nothing is sent.

    Every send only queues for the OSC sender thread; the server drops what is queued
    while OSC is off or suspended.

    Threads: the message thread (widgets hand their values to it).
*/
class WidgetOSCOutput
{
public:
    virtual ~WidgetOSCOutput() = default;

    /** Queues the bundle for the remote client. */
    virtual void sendBundleToRemoteClient (const juce::OSCBundle& bundle) = 0;

    /** Queues the message for host:port; an empty host means the remote client, a
        negative port its port. */
    virtual void sendMessage (const juce::OSCMessage& message, const juce::String& host = {}, int port = -1) = 0;

    /** Queues for the remote client a message with one string: the text, cut to 255
        characters as every name the show sends. */
    virtual void sendCutText (const juce::String& address, const juce::String& text) = 0;

    /** The show's part of a panel state: the song parts while the setlist view shows,
        then the global transpose and the tempo. */
    virtual void sendShowState() = 0;

    /** The address and port of the OSC target of that name in the options; false when
        there is none. */
    virtual bool lookUpTarget (const juce::String& name, juce::String& address, int& port) = 0;

    /** The installed output, or null. */
    static WidgetOSCOutput* get() noexcept   { return current.load(); }

    /** Installs the output (null removes it). */
    static void set (WidgetOSCOutput* output) noexcept   { current.store (output); }

private:
    static std::atomic<WidgetOSCOutput*> current;
};
