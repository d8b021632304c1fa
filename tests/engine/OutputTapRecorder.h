/*
 * Passes the first one or two output channels of each audio callback to an AudioRecorder, which
 * the constructor has already pointed at a file and started. The recorder enters its recording
 * state only if that start succeeded, and the public flag tells the test whether it did.
 */
#pragma once

#include "engine/AudioRecorder.h"
#include "engine/EngineContext.h"

#include <juce_audio_devices/juce_audio_devices.h>

namespace kvtest
{

/** An output tap that records the first two device outputs into one stereo WAV file. */
class OutputTapRecorder : public juce::AudioIODeviceCallback
{
public:
    OutputTapRecorder (const EngineContext& context, const juce::File& file, double sampleRate)
        : recorder (true)
    {
        recorder.targetPath = file.getFullPathName();
        recorder.sampleRate = sampleRate;
        recorder.bitDepth = 32;
        started = recorder.start (context);

        if (started)
            recorder.setState (AudioRecorder::stateRecording);
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        if (numOutputs <= 0)
            return;

        // The view refers to the device's own channel memory and copies no samples, so it is valid
        // only during this callback. With a single output it has one channel.
        const juce::AudioBuffer<float> view (const_cast<float* const*> (outputs), juce::jmin (numOutputs, 2), numSamples);
        recorder.addBlock (view, 0);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    AudioRecorder recorder;
    bool started = false;
};

} // namespace kvtest
