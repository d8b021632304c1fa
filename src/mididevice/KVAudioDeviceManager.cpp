/*
 * Routes MIDI between the device backends and the rest of the program, beside the audio device
 * handling inherited from JUCE. Input goes from a backend through its sink to
 * handleIncomingMidiMessageInt, which filters it and calls the registered callbacks with the MIDI
 * callback lock held; injected and looped-back messages join the same road. Clock and transport
 * messages leave it early and drive callbacks of their own. The JACK MIDI backend follows the
 * current audio device, but only when updateJackMidiPorts is called. Outputs are opened by their
 * place in the joined list and wrapped so that their sends can be monitored.
 */
#include "mididevice/KVAudioDeviceManager.h"
#include "mididevice/KVJackAudioIODeviceType.h"

#include "mididevice/JuceMidiDeviceBackend.h"

#include <cmath>

namespace
{
// One monitor serves the outputs of all managers. It is atomic because sends read it without a
// lock, on the audio thread too, so the monitor must be able to run there.
std::atomic<KVAudioDeviceManager::OutgoingMidiMonitor> outgoingMonitor { nullptr };

/** An output of the backend whose sends are copied to the outgoing-MIDI monitor. */
class MonitoredMidiOutput : public KVMidiOutput
{
public:
    explicit MonitoredMidiOutput (std::unique_ptr<KVMidiOutput> o) : output (std::move (o)), name (output->getName()) {}

    juce::String getName() const override   { return name; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        output->sendMessageNow (message);
        if (auto* monitor = outgoingMonitor.load())
            monitor (name, message);
    }

    void sendBlockOfMessagesNow (const juce::MidiBuffer& buffer) override
    {
        // Sent one by one, in buffer order, so that the monitor sees each message; the sample
        // positions in the buffer are not used.
        for (const auto metadata : buffer)
            sendMessageNow (metadata.getMessage());
    }

    bool takesMessagesFromAudioThread() const noexcept override   { return output->takesMessagesFromAudioThread(); }

    bool sendFromAudioThread (const juce::uint8* data, int numBytes, int sampleInDeviceBlock) noexcept override
    {
        // The monitor gets a message object, which holds up to 8 bytes without
        // allocating: a longer one is left to the caller's other way.
        if (numBytes > 8 || ! output->sendFromAudioThread (data, numBytes, sampleInDeviceBlock))
            return false;

        // Reached only when the output took the message. After a refusal the caller sends it
        // another way, and reporting it here as well would show it twice.
        if (auto* monitor = outgoingMonitor.load())
            monitor (name, juce::MidiMessage (data, numBytes));
        return true;
    }

private:
    // Must stay declared before name: members are initialised in this order, and name is read from
    // the output after it has been moved in here.
    std::unique_ptr<KVMidiOutput> output;
    const juce::String name;
};

bool isLocalPort (const juce::String& name)   { return name == KVAudioDeviceManager::localPortName; }
} // namespace

KVAudioDeviceManager::KVAudioDeviceManager()
{
    setMidiBackend (std::make_shared<JuceMidiDeviceBackend>());
}

void KVAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);
    // Comes after the base class has filled the list, because it works on the types already in it.
    KVJackAudioIODeviceType::replaceJuceJackType (types);
}

KVAudioDeviceManager::~KVAudioDeviceManager()
{
    // Inputs are closed while both backends are still there, since backendOfInput needs them to
    // find the owner of each name. The sink is cleared next because the backend is shared and may
    // outlive this manager.
    closeAllInputs();
    backend->setInputSink (nullptr);

    if (jackMidi != nullptr)
        jackMidi->close();
    std::atomic_store (&jackMidi, std::shared_ptr<JackMidiDeviceBackend>());
}

void KVAudioDeviceManager::updateJackMidiPorts()
{
    auto* device = getCurrentAudioDevice();
    // The ports exist only while they are offered and the current device is a JACK one; no device
    // counts as not on JACK.
    const bool onJack = jackMidiOffered && device != nullptr && device->getTypeName() == "JACK";

    if (onJack && jackMidi == nullptr)
    {
        auto ports = std::make_shared<JackMidiDeviceBackend>();
        ports->setInputSink (this);
        // Published only once it has joined the server. If opening fails, jackMidi stays null and
        // the next call tries again. The store is atomic because other threads may load the
        // pointer while building the port lists.
        if (ports->open())
            std::atomic_store (&jackMidi, ports);
    }
    else if (! onJack && jackMidi != nullptr)
    {
        // Must run before jackMidi is cleared: backendOfInput finds these names through it, and
        // disabling them also removes their proxies.
        for (auto& name : jackMidi->getInputDeviceNames())
            if (enabledInputs.contains (name))
                setMidiInputEnabled (name, false);

        jackMidi->close();
        std::atomic_store (&jackMidi, std::shared_ptr<JackMidiDeviceBackend>());
    }
}

void KVAudioDeviceManager::leaveAudioServer()
{
    closeAudioDevice();
    updateJackMidiPorts();   // without a device the JACK MIDI client goes too
}

MidiDeviceBackend& KVAudioDeviceManager::backendOfInput (const juce::String& deviceName) const
{
    // The JACK ports are asked first, so a name listed by both backends belongs to JACK. A name
    // known to neither falls to the platform backend.
    if (auto jack = std::atomic_load (&jackMidi))
        if (jack->getInputDeviceNames().contains (deviceName))
            return *jack;   // held by jackMidi: replaced only on the message thread, where inputs are opened

    return *backend;
}

void KVAudioDeviceManager::closeAllInputs()
{
    // Runs without the MIDI callback lock. Closing an input can wait for its thread, and that
    // thread may itself be waiting for this lock to deliver a message; holding it here could block
    // both.
    for (auto& name : enabledInputs)
        if (! isLocalPort (name))
            backendOfInput (name).setInputOpen (name, false);

    enabledInputs.clear();

    std::map<juce::String, std::unique_ptr<MidiInputProxy>> closed;
    {
        const juce::ScopedLock sl (getMidiCallbackLock());
        // Only the swap needs the lock; the proxies are deleted when closed goes out of scope,
        // after the lock is released.
        closed.swap (openInputs);
    }
}

void KVAudioDeviceManager::setMidiBackend (std::shared_ptr<MidiDeviceBackend> newBackend)
{
    jassert (newBackend != nullptr);

    if (backend != nullptr)
    {
        // Every input is closed, the local port and the JACK inputs included, and none is opened
        // again here: callers must enable the ones they want on the new backend.
        closeAllInputs();
        backend->setInputSink (nullptr);
    }

    backend = std::move (newBackend);
    backend->setInputSink (this);
}

juce::StringArray KVAudioDeviceManager::getMidiInputDeviceNames() const
{
    auto names = backend->getInputDeviceNames();
    if (auto jack = std::atomic_load (&jackMidi))
        names.addArray (jack->getInputDeviceNames());
    // The local port is listed exactly once and last, even if a device has the same name.
    names.removeString (localPortName);
    names.add (localPortName);
    return names;
}

juce::StringArray KVAudioDeviceManager::getMidiOutputDeviceNames() const
{
    // openMidiOutput depends on this order: platform outputs first, then the JACK ones.
    auto names = backend->getOutputDeviceNames();
    if (auto jack = std::atomic_load (&jackMidi))
        names.addArray (jack->getOutputDeviceNames());
    return names;
}

void KVAudioDeviceManager::setMidiInputEnabled (const juce::String& deviceName, bool enabled)
{
    if (enabled)
    {
        // The proxy exists before the first message can arrive.
        {
            const juce::ScopedLock sl (getMidiCallbackLock());
            // Enabling an input twice keeps its proxy, and with it the controller values recorded
            // so far.
            if (openInputs.find (deviceName) == openInputs.end())
            {
                auto proxy = std::make_unique<MidiInputProxy> (deviceName);
                proxy->respondsToMidiClock = inputsRespondingToClock.contains (deviceName);
                openInputs[deviceName] = std::move (proxy);
            }
        }

        // The local port has no device behind it, so enabling it cannot fail. If a backend
        // refuses, control falls through to the end, where the proxy made above is removed again.
        if (isLocalPort (deviceName) || backendOfInput (deviceName).setInputOpen (deviceName, true))
        {
            enabledInputs.addIfNotAlreadyThere (deviceName);
            return;
        }
    }
    else
    {
        // The backend is closed before the proxy is removed, and without holding the MIDI callback
        // lock, for the same reason as in closeAllInputs.
        if (! isLocalPort (deviceName))
            backendOfInput (deviceName).setInputOpen (deviceName, false);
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
    // Messages are intercepted under this lock, so once this returns no other thread is still
    // inside the previous interceptor.
    const juce::ScopedLock sl (getMidiCallbackLock());
    interceptor = newInterceptor;
}

// Takes no lock itself. The caller must hold the MIDI callback lock for as long as it uses the
// pointer, because disabling the input deletes the proxy.
MidiInputProxy* KVAudioDeviceManager::findOpenMidiInput (const juce::String& deviceName) const
{
    auto found = openInputs.find (deviceName);
    return found != openInputs.end() ? found->second.get() : nullptr;
}

bool KVAudioDeviceManager::isMidiInputEnabled (const juce::String& deviceName) const
{
    // No backend knows the local port, so the list of enabled names answers for it.
    if (isLocalPort (deviceName))
        return enabledInputs.contains (deviceName);

    return backendOfInput (deviceName).isInputOpen (deviceName);
}

std::unique_ptr<KVMidiOutput> KVAudioDeviceManager::openMidiOutput (int deviceIndex)
{
    // Turns a place in the joined list into one in a single backend. With three platform outputs,
    // index 2 is the last of them and index 3 becomes JACK output 0.
    const int numServiceOutputs = backend->getOutputDeviceNames().size();
    auto output = deviceIndex < numServiceOutputs || jackMidi == nullptr
                      ? backend->openOutput (deviceIndex)
                      : jackMidi->openOutput (deviceIndex - numServiceOutputs);

    if (output != nullptr)
        return std::make_unique<MonitoredMidiOutput> (std::move (output));

    return {};
}

void KVAudioDeviceManager::setOutgoingMidiMonitor (OutgoingMidiMonitor monitor) noexcept
{
    outgoingMonitor.store (monitor);
}

void KVAudioDeviceManager::addMidiInputDeviceCallback (const juce::String& deviceName, KVMidiInputCallback* callback)
{
    if (callback == nullptr)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());
    // The same pair is kept once, so adding it again does not double the messages. An empty device
    // name is a registration for all devices, separate from one made for a named device.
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
                                // An empty device name removes all registrations of the callback.
                                // As callbacks run under the same lock, no other thread is still
                                // calling it through a removed registration when this returns.
                                return r.callback == callback && (deviceName.isEmpty() || r.deviceName == deviceName);
                            });
}

void KVAudioDeviceManager::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    handleIncomingMidiMessageInt (deviceName, message, false);
}

bool KVAudioDeviceManager::injectMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message,
                                              bool skipExtensionHook)
{
    // Held over both the look-up and the delivery, so the input cannot be closed in between. The
    // lock is re-entrant, so taking it again in handleIncomingMidiMessageInt is fine.
    const juce::ScopedLock sl (getMidiCallbackLock());
    if (findOpenMidiInput (deviceName) == nullptr)
        return false;

    handleIncomingMidiMessageInt (deviceName, message, skipExtensionHook);
    return true;
}

bool KVAudioDeviceManager::loopBackToLocalPort (const juce::MidiMessage& message)
{
    // A callback that answers the looped-back message by sending to the local port
    // again runs inside this call: without a bound it would never return.
    static thread_local int depth = 0;

    // Checked before the lock is taken. The depth is counted per thread, so loop-backs on one
    // thread do not use up the bound of another.
    if (depth >= maxLoopBackDepth)
    {
        ++droppedLoopBacks;
        return false;
    }

    const juce::ScopedLock sl (getMidiCallbackLock());
    if (findOpenMidiInput (localPortName) == nullptr)
        return false;

    // Stamped anew with the current time in seconds, whatever time stamp the sender had put on the
    // message.
    const juce::MidiMessage stamped (message, juce::Time::getMillisecondCounterHiRes() * 0.001);

    struct Nesting
    {
        // Counts down in the destructor, so the depth is right again even if a callback throws.
        Nesting()  { ++depth; }
        ~Nesting() { --depth; }
    } nesting;

    // Looped-back messages skip the interceptor.
    handleIncomingMidiMessageInt (localPortName, stamped, true);
    return true;
}

void KVAudioDeviceManager::handleIncomingMidiMessageInt (const juce::String& deviceName, const juce::MidiMessage& incoming,
                                                         bool skipExtensionHook)
{
    // An empty message has no status byte, and the checks below read the first byte without
    // looking at the size again.
    const auto size = incoming.getRawDataSize();
    if (size < 1)
        return;

    // Active sensing arrives several times a second from many keyboards; it means
    // nothing here and never waits for the lock.
    if (incoming.getRawData()[0] == 0xfe)
        return;

    const juce::ScopedLock sl (getMidiCallbackLock());

    const juce::MidiMessage* message = &incoming;

    // Song Select as a Program Change (two bytes: kept in the message itself, no
    // allocation on the MIDI thread).
    juce::MidiMessage converted;
    if (songSelectToProgramChange && incoming.getRawData()[0] == 0xf3)
    {
        // The song number becomes the program number, and a message without one selects program 0.
        // With songSelectChannel 3, the bytes f3 05 become c2 05.
        const int song = size > 1 ? (incoming.getRawData()[1] & 0x7f) : 0;
        converted = juce::MidiMessage (0xc0 | juce::jlimit (0, 15, songSelectChannel - 1), song, 0.0);
        message = &converted;
    }

    // May be null for an input that is not open. The message then skips the interceptor and the
    // controller table but still goes through the filter to the registrations.
    auto* input = findOpenMidiInput (deviceName);

    // Clock and transport end here, so neither the interceptor nor the registered callbacks see
    // them.
    if (handleMidiClockAndTransport (input, *message))
        return;

    if (input != nullptr)
    {
        if (! skipExtensionHook && interceptor != nullptr && interceptor->interceptIncomingMidi (*input, *message))
            return;

        // Recorded before the program-change filter: a bank select from an input that
        // may not switch rackspaces still tells a widget where its controller is.
        if (message->isController())
            input->lastMessages.setValue (message->getControllerNumber(), message->getChannel() - 1,
                                          message->getControllerValue());
    }

    if (! acceptAnyProgramChange && ! allowedProgramChangeDevices.contains (deviceName))
    {
        if (message->isProgramChange())
            return;

        // Controllers 0 and 32 are the two halves of a bank select. They are held back together
        // with the program change, so a device that is not allowed to switch cannot change the
        // bank either.
        if (message->isController() && (message->getControllerNumber() == 0 || message->getControllerNumber() == 32))
            return;
    }

    // By index: a callback may remove its own registration while it is called.
    for (int i = 0; i < registrations.size(); ++i)
    {
        // A copy, not a reference: a callback that changes the registrations may move or remove
        // the array element while r is still in use.
        const auto r = registrations.getReference (i);
        if (r.deviceName.isEmpty() || r.deviceName == deviceName)
            r.callback->handleIncomingMidiMessage (deviceName, *message);
    }
}

void KVAudioDeviceManager::setSongSelectToProgramChange (bool enabled, int channel)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    songSelectToProgramChange = enabled;
    // Channels 1 to 16 are kept and anything else becomes 1; 17 gives 16 after the subtraction,
    // which is not below 16.
    songSelectChannel = juce::isPositiveAndBelow (channel - 1, 16) ? channel : 1;
}

void KVAudioDeviceManager::addProgramChangeInput (const juce::String& deviceName)
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    allowedProgramChangeDevices.addIfNotAlreadyThere (deviceName);
}

//==============================================================================
void KVAudioDeviceManager::setMidiClockActions (std::function<void (float)> tempo, std::function<void (bool)> transport,
                                                std::function<void()> tick)
{
    // The three functions are called with this lock held, so none is replaced while another thread
    // is running it.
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

    // Updates the inputs already open; those opened later read inputsRespondingToClock when their
    // proxy is made.
    for (auto& [name, input] : openInputs)
        input->respondsToMidiClock = deviceNames.contains (name);
}

void KVAudioDeviceManager::forgetMidiClockTempo()
{
    const juce::ScopedLock sl (getMidiCallbackLock());
    // No accepted tempo equals 0, so the next steady tempo is reported again even if it is the
    // same as the last one.
    clockReportedTempo = 0.0f;
}

// Returns true when the message is used up here. The caller must hold the MIDI callback lock,
// which guards the callbacks and the tempo state.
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
            // Used up even when the input does not respond to clock, so ticks do not reach the
            // registered callbacks. Start, continue and stop below, by contrast, act from any
            // input.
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
    // Stored before the checks, so after a gap the next interval is measured from this clock.
    lastClockTimeStamp = timeStampSeconds;

    // The first clock, a gap of 2.5 s or more, or a clock that runs backwards starts the
    // measurement again.
    if (previous <= 0.0 || ! (interval > 0.0f && interval < 2.5f))
    {
        clockAverageTempo = 0.0f;
        return;
    }

    // MIDI clock runs at 24 ticks per quarter note. An interval of 1/48 s gives 48 ticks a second,
    // 2 beats a second and so 120 BPM, rounded to a tenth.
    const float reading = std::round (1.0f / interval / 24.0f * 60.0f * 10.0f) / 10.0f;

    // Below 10 BPM there is no window to average over: the reading stands alone.
    if (! std::isnormal (clockAverageTempo))
        clockAverageTempo = reading;

    // The window grows with the tempo, so the average spans a similar time at any speed: 120 BPM
    // gives 12 clocks, about a quarter of a second.
    clockAverageWindow = (int) (reading / 10.0f);

    if (clockAverageWindow < 1)
    {
        clockAverageTempo = reading;
        return;
    }

    // A running average that needs no history: one share of the old average is replaced by one
    // share of the new reading. With an average of 120, a reading of 126 and a window of 12, it
    // becomes 120 - 10 + 10.5 = 120.5.
    clockAverageTempo = clockAverageTempo - clockAverageTempo / (float) clockAverageWindow + reading / (float) clockAverageWindow;
    const float rounded = std::round (clockAverageTempo * 10.0f) / 10.0f;

    if (rounded == clockReportedTempo)
    {
        // One clock that agrees with the reported tempo starts the count again, so brief jitter is
        // not reported.
        differingTempoCount = 0;
        return;
    }

    // The fifth differing clock in a row goes on. The five need not agree with each other, only
    // differ from the reported tempo.
    if (++differingTempoCount < 5)
        return;

    differingTempoCount = 0;

    // Only tempos the gig accepts are reported.
    if (rounded < 20.0f || rounded > 640.0f)
        return;

    // Set before the callback runs, so that later clocks are compared with the tempo just
    // reported.
    clockReportedTempo = rounded;

    if (midiClockTempoCallback)
        midiClockTempoCallback (rounded);
}
