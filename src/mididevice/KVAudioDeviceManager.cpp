#include "mididevice/KVAudioDeviceManager.h"

#include "mididevice/JuceMidiDeviceBackend.h"

#include <cmath>

KVAudioDeviceManager::KVAudioDeviceManager()
{
    setMidiBackend (std::make_shared<JuceMidiDeviceBackend>());
}

KVAudioDeviceManager::~KVAudioDeviceManager()
{
    closeAllInputs();
    backend->setInputSink (nullptr);
}

void KVAudioDeviceManager::closeAllInputs()
{
    for (auto& name : enabledInputs)
        backend->setInputOpen (name, false);

    enabledInputs.clear();

    std::map<juce::String, std::unique_ptr<MidiInputProxy>> closed;
    {
        const juce::ScopedLock sl (getMidiCallbackLock());
        closed.swap (openInputs);
    }
}

void KVAudioDeviceManager::setMidiBackend (std::shared_ptr<MidiDeviceBackend> newBackend)
{
    jassert (newBackend != nullptr);

    if (backend != nullptr)
    {
        closeAllInputs();
        backend->setInputSink (nullptr);
    }

    backend = std::move (newBackend);
    backend->setInputSink (this);
}

juce::StringArray KVAudioDeviceManager::getMidiInputDeviceNames() const    { return backend->getInputDeviceNames(); }
juce::StringArray KVAudioDeviceManager::getMidiOutputDeviceNames() const   { return backend->getOutputDeviceNames(); }

void KVAudioDeviceManager::setMidiInputEnabled (const juce::String& deviceName, bool enabled)
{
    if (enabled)
    {
        // The proxy exists before the first message can arrive.
        {
            const juce::ScopedLock sl (getMidiCallbackLock());
            if (openInputs.find (deviceName) == openInputs.end())
            {
                auto proxy = std::make_unique<MidiInputProxy> (deviceName);
                proxy->respondsToMidiClock = inputsRespondingToClock.contains (deviceName);
                openInputs[deviceName] = std::move (proxy);
            }
        }

        if (backend->setInputOpen (deviceName, true))
        {
            enabledInputs.addIfNotAlreadyThere (deviceName);
            return;
        }
    }
    else
    {
        backend->setInputOpen (deviceName, false);
        enabledInputs.removeString (deviceName);
    }

    // Closed (or failed to open): the proxy and its attached table go, outside the lock.
    std::unique_ptr<MidiInputProxy> closed;
    {
        const juce::ScopedLock sl (getMidiCallbackLock());
        auto found = openInputs.find (deviceName);
        if (found != openInputs.end())
        {
            closed = std::move (found->second);
            openInputs.erase (found);
        }
    }
}

void KVAudioDeviceManager::setMidiInputInterceptor (KVMidiInputInterceptor* newInterceptor)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    interceptor = newInterceptor;
}

MidiInputProxy* KVAudioDeviceManager::findOpenMidiInput (const juce::String& deviceName) const
{
    auto found = openInputs.find (deviceName);
    return found != openInputs.end() ? found->second.get() : nullptr;
}

bool KVAudioDeviceManager::isMidiInputEnabled (const juce::String& deviceName) const
{
    return backend->isInputOpen (deviceName);
}

std::unique_ptr<KVMidiOutput> KVAudioDeviceManager::openMidiOutput (int deviceIndex)
{
    return backend->openOutput (deviceIndex);
}

void KVAudioDeviceManager::addMidiInputDeviceCallback (const juce::String& deviceName, KVMidiInputCallback* callback)
{
    if (callback == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());
    for (auto& r : registrations)
        if (r.callback == callback && r.deviceName == deviceName)
            return;

    registrations.add ({ deviceName, callback });
}

void KVAudioDeviceManager::removeMidiInputDeviceCallback (const juce::String& deviceName, KVMidiInputCallback* callback)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    registrations.removeIf ([&] (const Registration& r)
                            {
                                return r.callback == callback && (deviceName.isEmpty() || r.deviceName == deviceName);
                            });
}

void KVAudioDeviceManager::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    const juce::ScopedLock sl (getMidiCallbackLock());

    auto* input = findOpenMidiInput (deviceName);

    if (handleMidiClockAndTransport (input, message))
        return;

    if (input != nullptr)
    {
        if (interceptor != nullptr && interceptor->interceptIncomingMidi (*input, message))
            return;

        if (message.isController())
            input->lastMessages.setValue (message.getControllerNumber(), message.getChannel() - 1,
                                          message.getControllerValue());
    }

    // By index: a callback may remove its own registration while it is called.
    for (int i = 0; i < registrations.size(); ++i)
    {
        const auto r = registrations.getReference (i);
        if (r.deviceName.isEmpty() || r.deviceName == deviceName)
            r.callback->handleIncomingMidiMessage (deviceName, message);
    }
}

void KVAudioDeviceManager::setSongSelectToProgramChange (bool enabled, int channel)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    songSelectToProgramChange = enabled;
    songSelectChannel = juce::jlimit (1, 16, channel);
}

//==============================================================================
void KVAudioDeviceManager::setMidiClockActions (std::function<void (float)> tempo, std::function<void (bool)> transport,
                                                std::function<void()> tick)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    midiClockTempoCallback = std::move (tempo);
    midiTransportCallback = std::move (transport);
    midiClockTickCallback = std::move (tick);
}

void KVAudioDeviceManager::callMidiClockTempo (float bpm)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    if (midiClockTempoCallback)
        midiClockTempoCallback (bpm);
}

void KVAudioDeviceManager::callMidiTransport (bool playing)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    if (midiTransportCallback)
        midiTransportCallback (playing);
}

void KVAudioDeviceManager::callMidiClockTick()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    if (midiClockTickCallback)
        midiClockTickCallback();
}

void KVAudioDeviceManager::setMidiInputsRespondingToClock (const juce::StringArray& deviceNames)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    inputsRespondingToClock = deviceNames;

    for (auto& [name, input] : openInputs)
        input->respondsToMidiClock = deviceNames.contains (name);
}

void KVAudioDeviceManager::forgetMidiClockTempo()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    clockReportedTempo = 0.0f;
}

bool KVAudioDeviceManager::handleMidiClockAndTransport (const MidiInputProxy* input, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 1)
        return false;

    switch (message.getRawData()[0])
    {
        case 0xf8:
            if (input != nullptr && input->respondsToMidiClock)
            {
                if (midiClockTickCallback)
                    midiClockTickCallback();

                followMidiClock (message.getTimeStamp());
            }
            return true;

        case 0xfa:
        case 0xfb:
            if (midiTransportCallback)
                midiTransportCallback (true);
            return true;

        case 0xfc:
            if (midiTransportCallback)
                midiTransportCallback (false);
            return true;

        default:
            return false;
    }
}

void KVAudioDeviceManager::followMidiClock (double timeStampSeconds)
{
    const double previous = lastClockTimeStamp;
    const auto interval = (float) (timeStampSeconds - previous);
    lastClockTimeStamp = timeStampSeconds;

    // The first clock, a gap of 2.5 s or more, or a clock that runs backwards starts the
    // measurement again.
    if (previous <= 0.0 || ! (interval > 0.0f && interval < 2.5f))
    {
        clockAverageTempo = 0.0f;
        return;
    }

    const float reading = std::round (1.0f / interval / 24.0f * 60.0f * 10.0f) / 10.0f;

    // Below 10 BPM there is no window to average over: the reading stands alone.
    if (! std::isnormal (clockAverageTempo))
        clockAverageTempo = reading;

    clockAverageWindow = (int) (reading / 10.0f);

    if (clockAverageWindow < 1)
    {
        clockAverageTempo = reading;
        return;
    }

    clockAverageTempo = clockAverageTempo - clockAverageTempo / (float) clockAverageWindow + reading / (float) clockAverageWindow;
    const float rounded = std::round (clockAverageTempo * 10.0f) / 10.0f;

    if (rounded == clockReportedTempo)
    {
        differingTempoCount = 0;
        return;
    }

    if (++differingTempoCount < 5)
        return;

    differingTempoCount = 0;

    // Only tempos the gig accepts are reported.
    if (rounded < 20.0f || rounded > 640.0f)
        return;

    clockReportedTempo = rounded;

    if (midiClockTempoCallback)
        midiClockTempoCallback (rounded);
}
