#pragma once

#include "engine/AudioRecorder.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    Records the device's final outputs: installed as the callback hub's output tap, it
    hands every block, after all rackspaces have been summed, to one AudioRecorder per
    recorded output channel ("O_" files, a stereo pair in one file where
    "recordStereoOut" asks for it). Entry i belongs to output channel i; it is empty
    for a channel not recorded and for the right half of a pair.

    All recorders begin with the same block: they are switched to recording together
    once every one of them has its file open.

    Threads: start and destruction on the message thread (the hub deletes a replaced
    tap outside its audio-callback lock, after the audio thread has left it); the tap
    callback on the audio thread, which only queues samples for the recorders' thread.
*/
class OutputRecorder : public juce::AudioIODeviceCallback
{
public:
    explicit OutputRecorder (const EngineContext& context);
    ~OutputRecorder() override;

    /** Creates and starts the recorders in the folder (made when missing); false when
        the folder cannot be made or a file cannot be opened (the reasons are in
        getProblems()). */
    bool start (const juce::File& folder);

    /** What went wrong in start, one line each. */
    const juce::StringArray& getProblems() const noexcept   { return problems; }

    /** The recorders by output channel (null entries for channels not recorded). */
    const juce::OwnedArray<AudioRecorder>& getRecorders() const noexcept   { return recorders; }

    void audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs, float* const* outputs,
                                           int numOutputs, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

private:
    const EngineContext& context;
    juce::OwnedArray<AudioRecorder> recorders;
    std::atomic<bool> recording { false };
    juce::StringArray problems;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OutputRecorder)
};
