#pragma once

#include "mididevice/MidiDeviceBackend.h"

#include <memory>

/**
    MIDI ports on a JACK server: while the audio device is a JACK server, the device
    layer offers these beside the platform's MIDI ports, so that other programs on the
    machine (sequencers, controllers bridged into JACK, test tools) reach the system
    through JACK's own MIDI.

    One JACK client (clientName) registers numPorts MIDI input ports and as many output
    ports; the performer connects them with any JACK patchbay. They are listed as the
    devices "JACK MIDI In 1".. and "JACK MIDI Out 1".. (JACK ports "in_1".., "out_1"..).

    Threads:
    - JACK's process thread only copies events between the JACK port buffers and
      preallocated lock-free ring buffers, and wakes the delivery thread by posting a
      semaphore: it never allocates, locks or waits.
    - The delivery thread ("KV JACK MIDI In") takes the events of open inputs out of
      the ring and hands them to the sink (the device manager's incoming road, which
      takes the MIDI lock there, never on JACK's thread). Time stamps are the JACK
      frame time of each event, on the high-resolution millisecond counter's time base
      in seconds, like every other input's.
    - Outputs may send from any thread except JACK's: senders queue under a lock of the
      output's own, which JACK's thread never takes; a message waits at most one JACK
      period. An output stays valid after the backend is closed (it then sends nothing).
    - Outputs also take messages on the audio thread (sendFromAudioThread): into a
      bounded lock-free queue of fixed cells per port, each with the JACK frame it is
      due at: the cycle's start frame plus its sample in the device's block plus one
      period. The audio device's client and this one run in the same cycle, in no
      fixed order, so the message goes into the next cycle's buffer, at its frame: every
      message keeps its place in time, one period late. JACK's thread merges the two
      queues of a port by one order number per port, so a message never overtakes one
      queued before it on that port. Closing waits until no audio thread is inside such
      a send (they look at the client for the cycle's frame), a few microseconds.
*/
class JackMidiDeviceBackend : public MidiDeviceBackend
{
public:
    static constexpr const char* clientName = "KorvaneMIDI";
    static constexpr int numPorts = 2;

    JackMidiDeviceBackend();
    ~JackMidiDeviceBackend() override;

    /** Joins the JACK server (JACK_DEFAULT_SERVER, never started here) and registers the
        ports; false when there is no server. Message thread. */
    bool open();

    /** Leaves the server; open inputs stop delivering, outputs stop sending. */
    void close();

    bool isOpen() const noexcept;

    juce::StringArray getInputDeviceNames() override;
    juce::StringArray getOutputDeviceNames() override;
    bool setInputOpen (const juce::String& name, bool shouldBeOpen) override;
    bool isInputOpen (const juce::String& name) const override;
    std::unique_ptr<KVMidiOutput> openOutput (int index) override;

    /** The number of incoming events dropped because they did not fit the ring (too
        many at once, or larger than a message may be). */
    int getNumDroppedEvents() const noexcept;

    struct Core;

private:
    std::shared_ptr<Core> core;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiDeviceBackend)
};
