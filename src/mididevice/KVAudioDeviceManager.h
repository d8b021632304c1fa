#pragma once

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
    Inputs are addressed by device name. Each open input has a MidiInputProxy (its
    per-device script table and last controller values). An enabled input delivers
    its messages to this manager, which, under the MIDI callback lock, first offers
    each one to the interceptor (the gig script); unless that consumes it, records
    controller values in the input's tracker and hands the message to every callback
    registered for that input or for all inputs (the empty name). Outputs are opened
    by their index in the service's output list.

    The manager also holds the MIDI handling settings that the input layer consults
    for every incoming message (song select turned into program changes, which
    devices may send program changes).

    MIDI clock, Start, Continue and Stop never reach the interceptor or the callbacks:
    clock from an input that responds to clock calls the tick hook and feeds the
    tempo follower (which calls the tempo hook); Start and Continue call the transport
    hook with true, Stop with false, from any input.

    Lock order: the MIDI callback lock (the "Globals MIDI lock") is held while a
    message is handed to the callbacks, so a callback must not wait for the message
    thread. Registering and removing callbacks and writing the settings take the same
    lock.

    Threads: the port lists may be read from any thread; inputs are enabled and
    outputs opened on the message thread; messages arrive on the inputs' threads.
*/
class KVAudioDeviceManager : public juce::AudioDeviceManager,
                             private KVMidiInputCallback
{
public:
    KVAudioDeviceManager();
    ~KVAudioDeviceManager() override;

    //==============================================================================
    /** Replaces the MIDI device layer; every input enabled through the old one is
        closed first. Message thread, before the ports are opened. */
    void setMidiBackend (std::shared_ptr<MidiDeviceBackend> newBackend);

    /** The MIDI device layer in use. */
    MidiDeviceBackend& getMidiBackend() const noexcept   { return *backend; }

    /** The input device names the MIDI service lists now, in its order. */
    juce::StringArray getMidiInputDeviceNames() const;

    /** The output device names the MIDI service lists now; index = device index. */
    juce::StringArray getMidiOutputDeviceNames() const;

    /** Opens or closes the named MIDI input. */
    void setMidiInputEnabled (const juce::String& deviceName, bool enabled);

    /** True while the named input is open. */
    bool isMidiInputEnabled (const juce::String& deviceName) const;

    /** Opens the output at this index of the service's output list (null on failure). */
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

    //==============================================================================
    /** Sets whether song select messages become program changes, and on which channel
        (1..16). Takes the MIDI lock. */
    void setSongSelectToProgramChange (bool enabled, int channel);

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
    juce::StringArray allowedProgramChangeDevices; ///< guarded by the MIDI lock

private:
    void handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message) override;

    struct Registration
    {
        juce::String deviceName;
        KVMidiInputCallback* callback;
    };

    std::shared_ptr<MidiDeviceBackend> backend;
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
