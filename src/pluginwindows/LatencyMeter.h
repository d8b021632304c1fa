#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>

class EngineContext;

/**
    Measures the round trip of the audio device: one block of 0.75 on every output,
    then the time until a sample above 0.5 comes back on input 1, refined by the
    sample's place in its block. While a measurement runs the current, background and
    global rackspaces are deactivated, so only the pulse sounds; a one-second time-out
    ends the measurement, activates them again and reports the result (0 when nothing
    came back).

    Threads: start, stop, the time-out and the result handler on the message thread;
    the device callback on the audio thread. What both threads read and write (sample
    rate, buffer time, pulse time, result) are atomics; the audio thread neither
    allocates nor locks.
*/
class LatencyMeter : public juce::AudioIODeviceCallback,
                     private juce::Timer
{
public:
    /** deviceManager may be null (then nothing is ever sent). */
    LatencyMeter (EngineContext& context, int timeOutMs, std::function<void (float)> onResult);
    ~LatencyMeter() override;

    /** Begins one measurement. */
    void start();

    /** Ends it: unregistered from the device, rackspaces active again. */
    void stop();

    /** The measured latency (ms), 0 while nothing was detected. */
    double getResult() const noexcept          { return result.load(); }

    /** True while this meter holds the rackspaces deactivated. */
    bool isMeasuring() const noexcept          { return measuring; }

    /** True once the pulse block has been produced. */
    bool hasSentPulse() const noexcept         { return pulseTime.load() != 0.0; }

    /** The device's buffer time (ms) taken at the last start. */
    double getBufferTimeMs() const noexcept    { return bufferTime.load(); }

    /** The pulse level written into every output sample of the pulse block. */
    static constexpr float pulseLevel = 0.75f;

    /** An input sample above this level is the pulse coming back. */
    static constexpr float detectionLevel = 0.5f;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** The time-out: stop, then report the result. */
    void timerCallback() override;

private:
    void setRackspacesActive (bool active);

    EngineContext& context;
    juce::AudioDeviceManager* deviceManager;
    const int timeOutMs;
    std::function<void (float)> onResult;

    std::atomic<double> sampleRate { 0.0 };
    std::atomic<double> bufferTime { 0.0 };
    std::atomic<double> pulseTime { 0.0 };
    std::atomic<double> result { 0.0 };
    bool measuring = false;
    bool registered = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyMeter)
};
