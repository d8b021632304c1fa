#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Where the global MIDI control listener shows every incoming message while the
    global MIDI monitor is open. The monitor window registers itself for its lifetime;
    the owner unregisters it after the listener has left the MIDI inputs.

    Threads: isMonitoringMidi and addMonitoredMidi are called on MIDI input threads; the
    registration is an atomic pointer set on the message thread.
*/
struct MidiMonitorSink
{
    virtual ~MidiMonitorSink() = default;

    /** True while messages are to be listed. */
    virtual bool isMonitoringMidi() const noexcept = 0;

    /** Lists a message with the name of its source. */
    virtual void addMonitoredMidi (const juce::String& source, const juce::MidiMessage& message) = 0;

    /** The registered monitor (null: none). */
    static void setGlobalMonitor (MidiMonitorSink* sink) noexcept;
    static MidiMonitorSink* getGlobalMonitor() noexcept;
};
