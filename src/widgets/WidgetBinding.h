#pragma once

#include "base/DirectOscRules.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <mutex>

class RackSpace;
class VantorWidget;

/**
    What a widget is bound to and how its value travels: the parameter's value and
    text, a processor bound directly (block editors), the handle and the OSC commands
    registered under it, the value and caption sent to the remote client, the
    directed message to an address of the widget's own, and the reflected MIDI
    output. Which node and parameter it is bound to is the engine's PanelWidget
    (setMappedNode, setMappedParameter on the widget).

    OSC. A widget with a handle and OSC switched on answers "/SetValue" and its other
    commands under prefix + "/" + handle, and sends each new value with its caption to
    the remote client as one bundle (prefix/handle/SetValue, then prefix/handle +
    "Name"), never the same value twice unless it is a pressed button value. A
    directed widget also sends its value to an address of its own, only while
    "WidgetDirectOSCAllowed" is on (off by default: a loaded file must not send UDP
    anywhere by itself). All of it is sent from the message thread, where the value
    arrives with the notification.

    Threads: message thread, except where a method says otherwise.
*/
class WidgetBinding
{
public:
    explicit WidgetBinding (VantorWidget& owner) noexcept : widget (owner) {}

    //==============================================================================
    // The parameter
    /** The bound parameter's value (bypass and editor state for the pseudo-parameters);
        0 without one. */
    float getParameterValue() const;

    /** The bound parameter's value as text ("Bypassed"/"Processing", "Open"/"Closed" for
        the pseudo-parameters; "%.1f" of the value x 100 without a text of its own);
        empty when unbound. */
    juce::String getParameterValueText() const;

    /** The parameter's text as shown for a moment while it is turned: a plug-in
        parameter's text with the plug-in's unit (ParameterValueText). */
    juce::String getTemporaryValueText() const;

    /** Looks up whether the bound parameter has a text of its own; after every change
        of the binding. */
    void refreshParameterText (juce::AudioProcessor* processor, int parameter);
    void forgetParameterText() noexcept   { parameterHasText = false; }

    /** The widget hears the bound parameter's changes (not for a direct binding). */
    void listenToParameter (juce::uint32 node, int parameterIndex, bool shouldListen);

    //==============================================================================
    // A processor bound directly
    /** Binds the widget to a processor directly (the editors of internal blocks, the
        channel strips). With an owner, the binding holds only while the owner has the
        processor as that node: once the rackspace is deleted or the block replaced, the
        widget is unbound, never left pointing at a processor that is gone (a queued
        update may run before whoever bound it has heard of the deletion). */
    void setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner = nullptr, juce::uint32 ownerNodeId = 0);

    /** Binds a widget outside any rackspace to a processor (a block's own panel, the
        faders of an audio block's editor); unlike setDirectProcessor it gives no change
        gestures. */
    void bindProcessor (juce::AudioProcessor* processor);

    /** The processor bound directly, unless its owner no longer holds it. */
    juce::AudioProcessor* getDirectProcessor() const;

    /** True for a widget bound to a processor directly (block editors). */
    bool isDirectlyBound() const noexcept;

    /** The parameter of a processor bound directly, for change gestures; null otherwise. */
    juce::AudioProcessorParameter* getDirectParameter() const;

    //==============================================================================
    // Handle and OSC
    /** Gives the widget a handle, made unique among the rackspace's blocks and widgets
        (trimmed, "_1", "_2" ... appended); the OSC commands move to the new handle. An
        empty text removes the handle. False when nothing changed (the same handle, or no
        rackspace). */
    bool setHandle (const juce::String& newHandle);
    const juce::String& getHandle() const noexcept;

    /** Switches the widget's OSC commands on or off. Without a handle or OSC commands in
        the rackspace nothing changes (true). False, and OSC stays off, when a script or
        block already answers under the handle or the handle cannot be part of an OSC
        address. */
    bool setOSCEnabled (bool shouldBeEnabled);
    bool isOSCEnabled() const noexcept   { return enableOSC.load(); }

    /** Takes the OSC commands away from the handle before the widget goes; waits for a
        handler that is running. */
    void unregisterOSC();

    /** Rebuilds the address of the caption message: prefix + "/" + handle + "Name". */
    void updateOSCNameAddress();

    /** prefix + "/" + handle + "/SetValue"; empty without a handle or OSC. Any thread. */
    juce::String getOSCValueAddress() const;

    /** The address of the caption message ("/Undefined" before a handle). Any thread. */
    juce::String getOSCNameAddress() const;

    /** Appends the value (not inverted) and the caption message, when the widget has an
        OSC value address. */
    void getOSCStatePacket (juce::OSCBundle& bundle);

    /** Sends the value (inverted with invertOSC) and the caption to the remote client,
        then as directed OSC; only while OSC is on, and only a value other than the last
        one sent unless forced or a pressed button value. */
    void sendOSCState (float newValue, bool force);

    //==============================================================================
    // The directed message
    bool isDirectedOSCEnabled() const noexcept              { return enableDirectedOSC; }
    void setDirectedOSCEnabled (bool b) noexcept            { enableDirectedOSC = b; }
    const juce::String& getDirectedOSCAddressPattern() const noexcept   { return directedOSCAddressPattern; }
    const juce::String& getDirectedOSCIPAddress() const noexcept        { return directedOSCIPAddress; }
    const juce::String& getDirectedOSCTargetName() const noexcept       { return directedOSCTargetName; }
    int getDirectedOSCPort() const noexcept                 { return directedOSCPort; }
    void setDirectedOSCPort (int port) noexcept             { directedOSCPort = port; }

    /** Taken when a valid OSC address or blank; anything else is ignored. */
    void setDirectedOSCAddressPattern (const juce::String& address);

    /** Taken when a numeric IPv4 address or blank; anything else switches directed OSC
        off and is not kept. */
    void setDirectedOSCIPAddress (const juce::String& address);

    /** The OSC target whose address and port the directed message goes to. */
    void setDirectedOSCTargetName (const juce::String& name);

    /** Takes the named target's address and port again (a port outside 1024..65535
        switches directed OSC off). */
    void refreshDirectedOSCTarget();

    /** What the directed message carries: the type and bounds, and what it sent last. */
    DirectOscRules::Sender& getDirectedOSC() noexcept               { return directedOSC; }
    const DirectOscRules::Sender& getDirectedOSC() const noexcept   { return directedOSC; }

    /** Writes the directed message's attributes, and reads them back (switched on only
        with a valid address and IP address). */
    void writeDirectedOSCXml (juce::XmlElement& e) const;
    void readDirectedOSCXml (const juce::XmlElement& e);

    //==============================================================================
    // Reflected MIDI
    /** The MIDI output that mirrors the value, and whether it does. */
    const juce::String& getReflectedMidiOutput() const noexcept   { return reflectMIDI; }
    void setReflectedMidiOutput (const juce::String& name)        { reflectMIDI = name; }
    bool isReflectingMidi() const noexcept                  { return reflectMIDIOn; }
    void setReflectingMidi (bool b) noexcept                { reflectMIDIOn = b; }

    /** The value last mirrored (-1: none); forgetting it makes the next one go out. */
    float getLastReflectedValue() const noexcept            { return lastReflectedValue; }
    void forgetLastReflectedValue() noexcept                { lastReflectedValue = -1.0f; }

    /** Sends the value to the reflected MIDI output as the learned message: a pitch
        bend over 14 bits, any other channel message with the value as its second data
        byte (a learned note as a note-on); not the same value twice unless forced or a
        pressed button value. */
    void sendReflectedMidi (float newValue, bool force);

    /** With mirroring on, the mirror goes to the output the current rig associates
        with the widget's input (the present output when it names none; no output
        without an input). */
    void refreshReflectOutputFromRig();

private:
    VantorWidget& widget;

    bool parameterHasText = false;

    /** The widget's OSC commands are registered under its handle. */
    std::atomic<bool> enableOSC { false };

    /** Guards the OSC addresses while they are read for sending and rebuilt. */
    mutable std::mutex oscLock;
    juce::String oscValueAddress;
    juce::String oscNameAddress { "/Undefined" };

    bool enableDirectedOSC = false;
    juce::String directedOSCAddressPattern, directedOSCIPAddress, directedOSCTargetName;
    int directedOSCPort = 9001;
    DirectOscRules::Sender directedOSC;

    juce::String reflectMIDI;
    bool reflectMIDIOn = false;
    float lastReflectedValue = -1.0f;

    void registerOSCCommands();
    void sendDirectedOSC (float v);

    /** Appends the value message (with v) and the caption message; false without an
        OSC value address. */
    bool appendStateMessages (float v, juce::OSCBundle& bundle);

    JUCE_DECLARE_NON_COPYABLE (WidgetBinding)
};
