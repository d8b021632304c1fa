#pragma once

#include "pluginwindows/LatencyMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The latency tool's page: what the audio device reports about its latency and, at
    the press of "Measure Latency Now", five measurements of the real round trip
    (a cable from an output to input 1), whose average it shows.

    Threads: message thread.
*/
class LatencyTesterComponent : public juce::Component,
                               public juce::Button::Listener,
                               private juce::Timer
{
public:
    /** Measures on the engine context's device, with its gig's rackspaces quiet. */
    explicit LatencyTesterComponent (EngineContext& context);
    ~LatencyTesterComponent() override;

    /** Measurements per press of the button. */
    static constexpr int runs = 5;

    /** The device's reported input (output) latency in ms, plus the rounded buffer time
        unless withoutBuffer; 0 without a device or a sample rate; rounded to 0.1. */
    static float getDeviceInputLatencyMs (juce::AudioIODevice* device, bool withoutBuffer);
    static float getDeviceOutputLatencyMs (juce::AudioIODevice* device, bool withoutBuffer);

    /** The device's buffer size in ms, rounded to 0.1; 0 without a device. */
    static float getDeviceBufferLatencyMs (juce::AudioIODevice* device);

    /** floor (x * 10 + 0.5) / 10. */
    static double roundToTenth (double x);

    /** A number in its shortest decimal form, up to six significant digits. */
    static juce::String formatNumber (double x);

    /** Starts the five measurements, or says why it cannot. */
    void startMeasuring();

    /** One run's result (ms; 0 or less when nothing came back). */
    void measurementFinished (float ms);

    /** Refreshes the device texts; stops the blinking and enables the button. */
    void updateDeviceInfo();

    LatencyMeter& getMeter() noexcept     { return meter; }
    int getRunsLeft() const noexcept      { return runsLeft; }
    float getAverage() const noexcept     { return average; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    void timerCallback() override;
    juce::AudioIODevice* getDevice() const;
    juce::Label& addLabel (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                           float fontHeight, juce::Justification justification);

    juce::AudioDeviceManager* deviceManager;
    bool errorBoxShowing = false;   ///< the "No signal" box is up: it goes with the tool
    int runsLeft = 0;
    float sum = 0.0f;
    float average = 0.0f;
    LatencyMeter meter;
    juce::Image headerImage;

    juce::TextButton measureButton;
    juce::Component headerPanel;
    juce::OwnedArray<juce::Label> labels;
    juce::Label* interfaceSettings = nullptr;
    juce::Label* reportedInputText = nullptr;
    juce::Label* reportedOutputText = nullptr;
    juce::Label* reportedTotalText = nullptr;
    juce::Label* reportedInput = nullptr;
    juce::Label* reportedOutput = nullptr;
    juce::Label* reportedTotal = nullptr;
    juce::Label* measured = nullptr;
    juce::Label* status = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LatencyTesterComponent)
};
