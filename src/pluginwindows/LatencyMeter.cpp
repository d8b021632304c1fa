/*
 * Times a pulse through the audio device and back. Starting silences the rackspaces and registers
 * the device callback, which sends one pulse block and then searches later input blocks for its
 * return. The timer ends the run on the message thread and hands over the result; the callback
 * itself only stores it in an atomic.
 */
#include "pluginwindows/LatencyMeter.h"

#include "base/NotificationNames.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"

LatencyMeter::LatencyMeter (EngineContext& engineContext, int timeOut, std::function<void (float)> handler)
    : context (engineContext),
      deviceManager (&engineContext.getDeviceManager()), timeOutMs (timeOut), onResult (std::move (handler))
{
}

LatencyMeter::~LatencyMeter()
{
    stop();
}

void LatencyMeter::start()
{
    stop();
    // Armed before the device check, so the handler is called even when no device is open.
    startTimer (timeOutMs);

    auto* device = deviceManager != nullptr ? deviceManager->getCurrentAudioDevice() : nullptr;

    if (device == nullptr || device->getCurrentSampleRate() <= 0.0)
        return;

    const auto rate = device->getCurrentSampleRate();
    // Samples divided by samples per millisecond: 512 at 48000 Hz gives 512 / 48, about 10.67 ms.
    bufferTime = device->getCurrentBufferSizeSamples() / (rate / 1000.0);
    result = 0.0;
    measuring = true;

    setRackspacesActive (false);

    deviceManager->addAudioCallback (this);
    registered = true;
}

void LatencyMeter::stop()
{
    stopTimer();

    // Unregistering comes before pulseTime is cleared; a callback still running would take the
    // zero as a request for another pulse.
    if (registered && deviceManager != nullptr)
        deviceManager->removeAudioCallback (this);

    registered = false;
    pulseTime = 0.0;

    // Only a run that deactivated the rackspaces reactivates them, so repeated stops, as from the
    // destructor, change nothing here.
    if (measuring)
    {
        setRackspacesActive (true);
        measuring = false;

        context.broadcast (NotificationNames::rackSpaceSwitched);
        context.broadcast (NotificationNames::rackSpaceModified);
    }
}

void LatencyMeter::setRackspacesActive (bool active)
{
    auto* gig = context.findGig();

    if (gig == nullptr)
        return;

    for (RackSpace* r : { gig->getCurrentRackspace (false), (RackSpace*) gig->getBackgroundRackspace(),
                          (RackSpace*) gig->getGlobalRackspace() })
    {
        if (r == nullptr)
            continue;

        if (active)
            r->activate (false);
        else
            r->deactivate (true, false);
    }
}

void LatencyMeter::timerCallback()
{
    // JUCE timers repeat, so stopping makes this a single shot; result survives the stop and can
    // be read afterwards.
    stop();

    if (onResult != nullptr)
        onResult ((float) result.load());
}

//==============================================================================
void LatencyMeter::audioDeviceIOCallbackWithContext (const float* const* inputs, int numInputs,
                                                     float* const* outputs, int numOutputs,
                                                     int numSamples, const juce::AudioIODeviceCallbackContext&)
{
    if (numInputs <= 0 || numOutputs <= 0 || numSamples <= 0)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::clear (outputs[channel], numSamples);

    if (pulseTime.load() != 0.0)
    {
        // The first detection stands; later blocks leave it alone.
        if (result.load() != 0.0 || inputs[0] == nullptr)
            return;

        for (int i = 0; i < numSamples; ++i)
        {
            if (inputs[0][i] > detectionLevel)
            {
                // With 512 samples and a 10.67 ms buffer, a hit at sample 128 in a block starting
                // 20 ms after the pulse gives 20 + 0.25 * 10.67, about 22.67 ms.
                result = now - pulseTime.load() + ((double) i / (double) numSamples) * bufferTime.load();
                return;
            }
        }

        return;
    }

    for (int channel = 0; channel < numOutputs; ++channel)
        if (outputs[channel] != nullptr)
            juce::FloatVectorOperations::add (outputs[channel], pulseLevel, numSamples);

    // A nonzero time also marks the pulse as sent, switching the following callbacks to listening.
    pulseTime = juce::Time::getMillisecondCounterHiRes();
}

void LatencyMeter::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    sampleRate = device != nullptr ? device->getCurrentSampleRate() : 0.0;
}

void LatencyMeter::audioDeviceStopped()
{
    sampleRate = 0.0;
}
