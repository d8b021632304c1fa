#pragma once

#include "mididevice/JackMidiDeviceBackend.h"
#include "mididevice/MidiDeviceBackend.h"
#include "mididevice/MidiInputProxy.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <functional>
#include <map>
#include <memory>

/**
    The system's audio device manager: JUCE's device manager for the audio device,
    with the system's own MIDI device layer beside it.

    MIDI ports come from a MidiDeviceBackend (by default the platform's MIDI service
    through JUCE; tests install one of their own before Globals opens the ports).
    While the audio device is a JACK server, the JACK MIDI ports (JackMidiDeviceBackend)
    are listed after the backend's. Inputs are addressed by device name: the backend's
    list (two devices of one name are "name" and "name-2"), the JACK MIDI inputs, and
    the system's own "Local KV Port", always last.
    Each open input has a MidiInputProxy (its per-device script table and last
    controller values). Outputs are opened by their index in the service's output list;
    every message sent through one is copied to the outgoing-MIDI monitor.

    Every incoming message, from a device, the local port's loop-back or an injection,
    takes one road (handleIncomingMidiMessageInt), in this order:
      1. active sensing (0xFE) is dropped before the MIDI lock is taken;
      2. the rest runs under the MIDI callback lock;
      3. Song Select becomes a Program Change on the chosen channel when that is on;
      4. MIDI clock goes no further: from an input that responds to clock it calls the
         tick hook and feeds the tempo follower (which calls the tempo hook);
      5. Start and Continue call the transport hook with true, Stop with false, from
         any input, and go no further;
      6. unless the caller skips it, the interceptor (the gig script) sees the message
         first and may consume it; then controller values are recorded, program changes
         and bank selects from inputs not allowed are dropped, and every callback
         registered for that input or for all inputs (the empty name) receives it.

    Lock order: the MIDI callback lock (the "Globals MIDI lock", re-entrant) is held
    while a message is handed to the interceptor, the hooks and the callbacks; they run
    on the delivering thread and must not wait for a thread that may wait for this
    lock (the message thread). Callers that inject hold it already, which is why it is
    re-entrant; the local port's loop-back nests at most maxLoopBackDepth deep.
    Registering and removing callbacks and writing the settings take the same lock.

    Threads: the port lists may be read from any thread; inputs are enabled and
    outputs opened on the message thread; messages arrive on the inputs' threads (or
    the injecting caller's). An output may send from any thread.
*/
class KVAudioDeviceManager : public juce::AudioDeviceManager,
                             private KVMidiInputCallback
{
public:
    KVAudioDeviceManager();
    ~KVAudioDeviceManager() override;

    /** JUCE's device types, with the system's own JACK type in place of JUCE's. */
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

    //==============================================================================
    /** Replaces the MIDI device layer; every input enabled through the old one is
        closed first. Message thread, before the ports are opened. */
    void setMidiBackend (std::shared_ptr<MidiDeviceBackend> newBackend);

    /** The MIDI device layer in use. */
    MidiDeviceBackend& getMidiBackend() const noexcept   { return *backend; }

    /** The name of the system's own input, which receives what the system sends to a
        MIDI target of that name. */
    static constexpr const char* localPortName = "Local KV Port";

    /** How deep loop-backs to the local port may nest on one thread (a message that
        leads back to the local port again); deeper ones are dropped. */
    static constexpr int maxLoopBackDepth = 8;

    /** Offers the JACK MIDI ports while the audio device is a JACK server, and takes
        them away (closing their inputs) when it is not. Call it on the message thread
        after the audio device changes, before the port lists are read. */
    void updateJackMidiPorts();

    /** Closes the audio device and the JACK MIDI ports: the program's clients leave the
        JACK graph at once, while everything they played still exists. Used when the
        program ends; nothing is opened again afterwards unless asked. Message thread. */
    void leaveAudioServer();

    /** Whether JACK MIDI ports are offered at all on a JACK server (they are unless
        turned off; a host that brings MIDI ports of its own, such as a test's, may
        turn them off). Takes effect at the next updateJackMidiPorts. */
    void setJackMidiPortsOffered (bool shouldBeOffered) noexcept   { jackMidiOffered = shouldBeOffered; }

    /** The JACK MIDI ports while they are offered, else null. */
    std::shared_ptr<JackMidiDeviceBackend> getJackMidiPorts() const   { return std::atomic_load (&jackMidi); }

    /** The input device names the MIDI service lists now, in its order, then the JACK
        MIDI inputs, with "Local KV Port" last. */
    juce::StringArray getMidiInputDeviceNames() const;

    /** The output device names the MIDI service lists now, then the JACK MIDI outputs;
        index = device index. */
    juce::StringArray getMidiOutputDeviceNames() const;

    /** Opens or closes the named MIDI input ("Local KV Port" needs no device). A name
        not listed, or a device that cannot be opened, leaves the input closed. */
    void setMidiInputEnabled (const juce::String& deviceName, bool enabled);

    /** True while the named input is open. */
    bool isMidiInputEnabled (const juce::String& deviceName) const;

    /** Opens the output at this index of the service's output list (null on failure).
        What it sends is copied to the outgoing-MIDI monitor. */
    std::unique_ptr<KVMidiOutput> openMidiOutput (int deviceIndex);

    /** Registers a callback for the messages of one input, or of every input when the
        name is empty. A callback is registered at most once per name. */
    void addMidiInputDeviceCallback (const juce::String& deviceName, KVMidiInputCallback* callback);

    /** Removes a callback's registration for that input; with the empty name, every
        registration of the callback. */
    void removeMidiInputDeviceCallback (const juce::String& deviceName, KVMidiInputCallback* callback);

    /** Sets what sees every message of a physical input first (null: nothing). Takes
        the MIDI lock, so once it returns the old interceptor is no longer called. */
    void setMidiInputInterceptor (KVMidiInputInterceptor* interceptor);

    /** The open input of that name, or null. Call it under the MIDI lock or on the
        message thread; the proxy lives until the input is closed. */
    MidiInputProxy* findOpenMidiInput (const juce::String& deviceName) const;

    /** Hands a message to the incoming road as if the named open input had received
        it (scripts and extensions inject MIDI this way). With skipExtensionHook the
        interceptor does not see it; the rest of the road is the same. False when no
        input of that name is open. Takes the MIDI lock (re-entrant: callers may hold
        it). */
    bool injectMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message, bool skipExtensionHook);

    /** The local port's loop-back: when "Local KV Port" is open, a copy of the message
        stamped with the current time enters the incoming road as that input's, without
        the interceptor. False when the port is closed or the loop-back nests deeper
        than maxLoopBackDepth on this thread (the message is dropped then). */
    bool loopBackToLocalPort (const juce::MidiMessage& message);

    /** The number of loop-backs dropped because they nested too deep. */
    int getNumDroppedLoopBacks() const noexcept   { return droppedLoopBacks.load(); }

    /** Where every message sent through an output opened here is copied (the output's
        name and the message), on the sending thread, right after it is sent. Null:
        nowhere. One for the process; the application sets it at start-up. */
    using OutgoingMidiMonitor = void (*) (const juce::String& outputName, const juce::MidiMessage& message);
    static void setOutgoingMidiMonitor (OutgoingMidiMonitor monitor) noexcept;

    //==============================================================================
    /** Sets whether song select messages become program changes, and on which channel
        (1..16; any other is stored as 1). Takes the MIDI lock. */
    void setSongSelectToProgramChange (bool enabled, int channel);

    /** Allows program changes and bank selects from this input (when not every input
        is allowed). Takes the MIDI lock. */
    void addProgramChangeInput (const juce::String& deviceName);

    /** The three MIDI clock hooks: the tempo derived from incoming MIDI clock (bpm),
        MIDI Start or Continue (true) and Stop (false), and every MIDI clock message.
        The device layer's clock handling calls them on the MIDI input thread, under
        the MIDI lock; they stay empty until start-up completes. Setting them takes the
        MIDI lock, so once it returns the old functions are no longer called. */
    void setMidiClockActions (std::function<void (float)> tempo, std::function<void (bool)> transport,
                              std::function<void()> tick);

    /** The inputs whose MIDI clock is followed (the current rig's choice); every other
        input's clock reaches nothing. Applies to inputs opened later too. Takes the
        MIDI lock. */
    void setMidiInputsRespondingToClock (const juce::StringArray& deviceNames);

    /** Forgets the tempo last reported from MIDI clock, so that the next one is
        reported even when it is the same. Takes the MIDI lock. */
    void forgetMidiClockTempo();

    /** Calls the hooks (under the MIDI lock, as the device layer does); nothing when a
        hook is empty. */
    void callMidiClockTempo (float bpm);
    void callMidiTransport (bool playing);
    void callMidiClockTick();

    bool songSelectToProgramChange = false;   ///< guarded by the MIDI lock
    int songSelectChannel = 1;                ///< guarded by the MIDI lock
    bool acceptAnyProgramChange = true;       ///< guarded by the MIDI lock
    juce::StringArray allowedProgramChangeDevices; ///< guarded by the MIDI lock (exact names)

private:
    /** A message from an open device of the backend. */
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    /** The incoming road (see the class comment). */
    void handleIncomingMidiMessageInt (const juce::String& deviceName, const juce::MidiMessage& message,
                                       bool skipExtensionHook);

    std::atomic<int> droppedLoopBacks { 0 };

    struct Registration
    {
        juce::String deviceName;
        KVMidiInputCallback* callback;
    };

    std::shared_ptr<MidiDeviceBackend> backend;
    bool jackMidiOffered = true;                       ///< message thread
    std::shared_ptr<JackMidiDeviceBackend> jackMidi;   ///< replaced on the message thread; read with atomic_load

    /** The backend that lists this input (the JACK ports or the service's). */
    MidiDeviceBackend& backendOfInput (const juce::String& deviceName) const;
    juce::Array<Registration> registrations;      ///< guarded by the MIDI lock
    juce::StringArray enabledInputs;              ///< message thread
    std::map<juce::String, std::unique_ptr<MidiInputProxy>> openInputs;   ///< written under the MIDI lock on the message thread
    KVMidiInputInterceptor* interceptor = nullptr;                        ///< guarded by the MIDI lock
    std::function<void (float)> midiClockTempoCallback;                   ///< guarded by the MIDI lock
    std::function<void (bool)> midiTransportCallback;                     ///< guarded by the MIDI lock
    std::function<void()> midiClockTickCallback;                          ///< guarded by the MIDI lock

    void closeAllInputs();

    /** Clock (0xF8), Start, Continue and Stop from an input: true when the message is
        one of them (it then goes no further). Under the MIDI lock. */
    bool handleMidiClockAndTransport (const MidiInputProxy* input, const juce::MidiMessage& message);

    /** Derives the tempo from the time between clock messages (24 per beat) as a
        running average in 0.1 BPM steps; a new tempo is reported once five readings
        in a row differ from the last one reported. Under the MIDI lock. */
    void followMidiClock (double timeStampSeconds);

    juce::StringArray inputsRespondingToClock;    ///< guarded by the MIDI lock
    double lastClockTimeStamp = -1.0;             ///< seconds; guarded by the MIDI lock
    float clockReportedTempo = 0.0f;              ///< BPM; guarded by the MIDI lock
    float clockAverageTempo = 0.0f;               ///< BPM; guarded by the MIDI lock
    int clockAverageWindow = 6;                   ///< guarded by the MIDI lock
    int differingTempoCount = 0;                  ///< guarded by the MIDI lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVAudioDeviceManager)
};
