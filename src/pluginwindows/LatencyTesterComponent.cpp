/*
 * Reads the audio device's own latency figures and times the real round trip through a cable,
 * showing both side by side. A press of the button goes to startMeasuring, which checks the
 * channels, resets the running sum and starts the meter; the meter answers through
 * measurementFinished, which restarts it until the series is complete or a run fails. Either end
 * passes through updateDeviceInfo, which also puts the button and the blinking status back to
 * rest. The static functions do the arithmetic and formatting and touch no member state.
 */
#include "pluginwindows/LatencyTesterComponent.h"

#include "engine/EngineContext.h"
#include "ui/MessageBoxes.h"
#include "ui/ToolWindowArtwork.h"

#include <cmath>
#include <cstdio>

namespace
{
    const juce::Colour greyText (0xffa8a8a8);
}

// The meter keeps a callback that captures this. It is handed over before the labels exist, which
// is fine as long as no run is started until the constructor has finished.
LatencyTesterComponent::LatencyTesterComponent (EngineContext& context)
    : deviceManager (&context.getDeviceManager()),
      meter (context, 1000, [this] (float ms) { measurementFinished (ms); })
{
    setSize (500, 400);

    measureButton.setName ("btnMeasure");
    measureButton.setButtonText ("Measure Latency Now");
    measureButton.setTooltip ("Start measuring. Make sure your amplifier and/or volume levels are off");
    measureButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff015601));
    measureButton.addListener (this);
    addAndMakeVisible (measureButton);

    headerPanel.setName ("pnlHeader");
    headerPanel.setBounds (8, 0, 480, 80);
    // The panel is only a placeholder for the picture's position: paint() draws headerImage into
    // its bounds, and clicks pass through it.
    headerPanel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (headerPanel);
    headerImage = makeToolWindowHeader ("Latency Tool", 480, 80);

    using J = juce::Justification;
    addLabel ("new label", "To measure the actual round-trip latency, use a short patch cable to connect any one of your "
                           "audio interface device's outputs to input 1 of that device", { 8, 80, 480, 64 }, 18.0f, J::centredTop);
    interfaceSettings = &addLabel ("lblInterfaceSettings", "Current device\n256 samples @ 48000Hz", { 8, 160, 480, 32 }, 15.0f, J::centred);
    reportedInputText = &addLabel ("lblReportedInputText", "Reported input latency:", { 8, 200, 206, 24 }, 15.0f, J::centredRight);
    reportedOutputText = &addLabel ("lblReportedOutputText", "Reported output latency:", { 0, 224, 214, 24 }, 15.0f, J::centredRight);
    reportedTotalText = &addLabel ("lblReportedTotalText", "Calculated round-trip latency:", { 16, 248, 198, 24 }, 15.0f, J::centredRight);
    addLabel ("new label", "Measured round-trip latency:", { 8, 296, 206, 24 }, 16.0f, J::centredRight);
    // The dashes stay if there is no device at construction, because updateDeviceInfo then returns
    // before it writes any latency figure.
    reportedInput = &addLabel ("lblReportedInput", "-- ms", { 216, 200, 72, 24 }, 15.0f, J::centredLeft);
    reportedOutput = &addLabel ("lblReportedOutput", "-- ms", { 216, 224, 72, 24 }, 15.0f, J::centredLeft);
    reportedTotal = &addLabel ("lblReportedTotal", "-- ms", { 216, 248, 72, 24 }, 15.0f, J::centredLeft);
    measured = &addLabel ("lblMeasured", "-- ms", { 216, 296, 72, 24 }, 16.0f, J::centredLeft);
    // Lies over the row of the measured value (y 288 to 328 against 296 to 320) and is added after
    // it, so it covers that row whenever it is visible.
    status = &addLabel ("lblStatus", "MEASURING...", { 8, 288, 268, 40 }, 15.0f, J::centred);
    auto& warning = addLabel ("new label", "WARNING: Turn your amplifier off to prevent loud noises\n from damaging your speakers "
                                           "or your ears while testing.", { 8, 352, 480, 45 }, 18.0f, J::centredTop);

    for (auto* l : { reportedInputText, reportedOutputText, reportedTotalText, reportedInput, reportedOutput, reportedTotal })
        l->setColour (juce::Label::textColourId, greyText);

    status->setColour (juce::Label::backgroundColourId, juce::Colour (0xff721d1d));
    status->setVisible (false);
    warning.setColour (juce::Label::backgroundColourId, juce::Colour (0x52ff0000));

    resized();
    // Needs the label pointers assigned above, and leaves the button enabled and the status
    // hidden.
    updateDeviceInfo();
}

LatencyTesterComponent::~LatencyTesterComponent()
{
    // Both are stopped while the labels still exist. The labels are declared after the meter and
    // so are destroyed before it, and a late result or blink would write to a deleted label.
    stopTimer();
    meter.stop();

    // Closing the tool closes the box it put up: the box speaks of this window.
    if (errorBoxShowing)
        if (auto* box = juce::Component::getCurrentlyModalComponent())
            box->exitModalState (0);
}

juce::Label& LatencyTesterComponent::addLabel (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds,
                                               float fontHeight, juce::Justification justification)
{
    // The array owns the label, so the returned reference and the pointers kept from it stay valid
    // until the component is destroyed.
    auto* label = labels.add (new juce::Label (name, text));
    label->setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", fontHeight));
    label->setJustificationType (justification);
    label->setEditable (false, false, false);
    label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    label->setBounds (bounds);
    addAndMakeVisible (label);
    return *label;
}

juce::AudioIODevice* LatencyTesterComponent::getDevice() const
{
    return deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;
}

//==============================================================================
double LatencyTesterComponent::roundToTenth (double x)
{
    // Halves go up: 5.333 becomes 53.33, then 53.83, floored to 53, giving 5.3; 5.25 becomes 53.0
    // and gives 5.3 as well.
    return std::floor (x * 10.0 + 0.5) / 10.0;
}

juce::String LatencyTesterComponent::formatNumber (double x)
{
    char text[64];
    // Six significant digits hide the error of a float widened to double: 5.3f is about 5.3000002
    // and still prints as 5.3. From a million upwards the text turns to exponent form.
    std::snprintf (text, sizeof (text), "%g", x);
    return text;
}

float LatencyTesterComponent::getDeviceBufferLatencyMs (juce::AudioIODevice* device)
{
    // A sample rate of zero would make the division below infinite, so it counts as no latency.
    if (device == nullptr || device->getCurrentSampleRate() <= 0.0)
        return 0.0f;

    // 256 samples at 48000 Hz are 5.333 ms, returned as 5.3. The sample rate is a double, so the
    // division keeps its fraction.
    return (float) roundToTenth (device->getCurrentBufferSizeSamples() / device->getCurrentSampleRate() * 1000.0);
}

namespace
{
    // Shared by the input and output functions, which differ only in the sample count they pass.
    // With 100 samples at 48000 Hz and a buffer of 256, the device's part is 2.083 ms, the rounded
    // buffer adds 5.3, and 7.383 is returned as 7.4; without the buffer the result is 2.1.
    float reportedLatencyMs (juce::AudioIODevice* device, int samples, bool withoutBuffer)
    {
        if (device == nullptr || device->getCurrentSampleRate() <= 0.0)
            return 0.0f;

        double ms = samples / (device->getCurrentSampleRate() / 1000.0);

        if (! withoutBuffer)
            ms += LatencyTesterComponent::getDeviceBufferLatencyMs (device);

        return (float) LatencyTesterComponent::roundToTenth (ms);
    }
}

float LatencyTesterComponent::getDeviceInputLatencyMs (juce::AudioIODevice* device, bool withoutBuffer)
{
    return reportedLatencyMs (device, device != nullptr ? device->getInputLatencyInSamples() : 0, withoutBuffer);
}

float LatencyTesterComponent::getDeviceOutputLatencyMs (juce::AudioIODevice* device, bool withoutBuffer)
{
    return reportedLatencyMs (device, device != nullptr ? device->getOutputLatencyInSamples() : 0, withoutBuffer);
}

//==============================================================================
void LatencyTesterComponent::buttonClicked (juce::Button* button)
{
    if (button == &measureButton)
        startMeasuring();
}

void LatencyTesterComponent::startMeasuring()
{
    // The device is looked up afresh on each press, since the current one can change while the
    // tool is open. Without a device both counts are 0 and the warning below covers that case too.
    auto* device = getDevice();
    const int inputs = device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0;
    const int outputs = device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 0;

    if (inputs <= 0 || outputs <= 0)
    {
        showWarningBox ("Cannot perform measurement",
                        "You must have at least one input and one output channel enabled to be able to measure the latency.",
                        false);
        return;
    }

    // Stays disabled until updateDeviceInfo runs at the end of the series, so a second click
    // cannot reset the sum halfway through.
    measureButton.setEnabled (false);
    status->setVisible (true);
    startTimer (500);
    // The sum and the counter are set before the meter starts, so they are ready whenever the
    // first result arrives.
    sum = 0.0f;
    runsLeft = runs;
    meter.start();
}

void LatencyTesterComponent::timerCallback()
{
    status->setVisible (! status->isVisible());
}

void LatencyTesterComponent::measurementFinished (float ms)
{
    // Zero, a negative value and NaN all fail this test and end the whole series; an average is
    // never made from fewer than the full number of runs.
    if (ms > 0.0f)
    {
        sum += ms;

        // With five runs the counter goes 4, 3, 2, 1 and restarts the meter each time; the fifth
        // result brings it to 0 and falls through to the average.
        if (--runsLeft > 0)
        {
            meter.start();
            return;
        }

        updateDeviceInfo();
        // Five results adding up to 51.2 ms give 10.24, shown as 10.2ms.
        average = (float) roundToTenth (sum / (float) runs);
        measured->setText (formatNumber (average) + "ms", juce::dontSendNotification);
        return;
    }

    runsLeft = 0;
    updateDeviceInfo();
    // The box is put up from a later message, after the meter's callback has returned. The window
    // may be closed before that message runs, hence the safe pointer.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LatencyTesterComponent> (this)]
    {
        if (safe == nullptr)
            return;
        // The flag tells the destructor that a box of this tool is open and has to be dismissed
        // with it.
        safe->errorBoxShowing = true;
        showWarningBox ("Error",
                        "No signal detected.\n1) Please use a cable to connect one of your enabled outputs to INPUT CHANNEL 1 of "
                        "your audio interface.\n2) Make sure that the output volume is set around 0dB and input gain between 20-30dB",
                        false);
        // The component may have been deleted while the box was up, so the pointer is tested again
        // before the flag is written.
        if (safe != nullptr)
            safe->errorBoxShowing = false;
    });
}

void LatencyTesterComponent::updateDeviceInfo()
{
    // These three lines undo what startMeasuring set, and come before the device test so that the
    // button is usable again even when the device has disappeared.
    stopTimer();
    status->setVisible (false);
    measureButton.setEnabled (true);

    auto* device = getDevice();

    if (device == nullptr)
    {
        interfaceSettings->setText ({}, juce::dontSendNotification);
        return;
    }

    const auto setup = deviceManager->getAudioDeviceSetup();
    // Both names are shown only when input and output use different devices.
    juce::String text = setup.inputDeviceName != setup.outputDeviceName
                            ? "Input: " + setup.inputDeviceName + ", Output: " + setup.outputDeviceName
                            : "Current device: " + device->getName();
    const auto bufferMs = getDeviceBufferLatencyMs (device);
    text << "\n" << device->getCurrentBufferSizeSamples() << " samples @ " << formatNumber (device->getCurrentSampleRate())
         << "Hz (" << formatNumber (bufferMs) << "ms)";
    interfaceSettings->setText (text, juce::dontSendNotification);

    const auto input = getDeviceInputLatencyMs (device, false);
    const auto output = getDeviceOutputLatencyMs (device, false);
    reportedInput->setText (formatNumber (input) + "ms", juce::dontSendNotification);
    reportedOutput->setText (formatNumber (output) + "ms", juce::dontSendNotification);
    // Each figure already contains one buffer, so the total counts the buffer twice, once for each
    // direction: 7.4 and 7.4 give 14.8.
    reportedTotal->setText (formatNumber (roundToTenth (input + output)) + "ms", juce::dontSendNotification);

    // The tooltips split the label's figure into its parts: the latency without the buffer, and
    // the buffer time by itself.
    const auto inputTip = "Device reports input latency of " + formatNumber (getDeviceInputLatencyMs (device, true))
                          + "ms. Buffer latency is: " + formatNumber (bufferMs) + "ms";
    const auto outputTip = "Device reports output latency of " + formatNumber (getDeviceOutputLatencyMs (device, true))
                           + "ms. Buffer latency is: " + formatNumber (bufferMs) + "ms";
    const juce::String totalTip = "Total round-trip latency. If audio input is not used please consider the output latency only.";

    for (auto* l : { reportedInput, reportedInputText })
        l->setTooltip (inputTip);

    for (auto* l : { reportedOutput, reportedOutputText })
        l->setTooltip (outputTip);

    for (auto* l : { reportedTotal, reportedTotalText })
        l->setTooltip (totalTip);
}

//==============================================================================
void LatencyTesterComponent::resized()
{
    const int w = getWidth();
    // Centres the button at 77.6 % of the width: at 500 pixels the centre is 388, and the button
    // runs from 304 to 472.
    measureButton.setBounds (juce::roundToInt (w * 0.776) - 84, 208, 168, 64);
}

void LatencyTesterComponent::paint (juce::Graphics& g)
{
    fillWithToolWindowTexture (g, getLocalBounds());
    g.drawImage (headerImage, headerPanel.getBounds().toFloat());

    const int w = getWidth();
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (9, 143, w - 18, 1);
    // The two lower lines stop at x 275 for a width of 500, short of the button, and frame the
    // measured row from above and below.
    g.fillRect (9, 283, w - 234, 1);
    g.fillRect (9, 331, w - 234, 1);
}
