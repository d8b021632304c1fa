/*
 * Stands in for MIDI devices in tests: device names are plain lists set by the test, input
 * messages are injected by hand, and messages sent to outputs are recorded for reading back. The
 * backend and the outputs it opens share one State through a shared_ptr, so an output can outlive
 * the backend. Ordinary sends go into a map under the state's lock, while audio-thread sends go
 * into a preallocated log without locking. Both draw numbers from one counter, which lets
 * getSentMessages merge them into a single sequence. Failure and audio-thread settings are read
 * when an output is opened, so set them first.
 */
#include "InjectedMidiBackend.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>

namespace kvtest
{

/** What outputs of one name were handed on the audio thread: claimed slot by slot with
    one atomic count, each marked done once written. */
struct AudioThreadLog
{
    static constexpr int capacity = 1 << 17;

    struct Entry
    {
        // Stored with release after the other fields and loaded with acquire by the reader, so an
        // entry seen as done has all its fields visible.
        std::atomic<bool> done { false };
        juce::uint64 order = 0;
        int sample = 0, size = 0;
        juce::uint8 bytes[16] {};
    };

    // Allocated in full when the log is made, so that claiming a slot on the audio thread never
    // allocates.
    std::unique_ptr<Entry[]> entries { new Entry[capacity] };
    // Counts claims, including those refused because the log is full, so it can pass capacity and
    // readers must clamp it.
    std::atomic<int> used { 0 };
};

struct InjectedMidiBackend::State
{
    mutable juce::CriticalSection lock;
    juce::StringArray inputs, outputs, openInputs, openOutputs, failingOutputs, audioThreadOutputs;
    std::map<juce::String, int> timesOpened;
    std::map<juce::String, std::vector<std::pair<juce::uint64, juce::MidiMessage>>> sent;
    // Logs are not erased while the state lives, because open outputs hold raw pointers to them.
    std::map<juce::String, std::unique_ptr<AudioThreadLog>> audioThreadLogs;
    std::vector<int> requestedIndexes;
    std::atomic<juce::uint64> order { 0 };   // of every message sent, on any output
};

namespace
{
class InjectedOutput : public KVMidiOutput
{
public:
    InjectedOutput (std::shared_ptr<InjectedMidiBackend::State> s, const juce::String& n, AudioThreadLog* log)
        : state (std::move (s)), name (n), audioThreadLog (log)
    {
    }

    ~InjectedOutput() override
    {
        const juce::ScopedLock sl (state->lock);
        state->openOutputs.removeString (name);
    }

    juce::String getName() const override   { return name; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        const juce::ScopedLock sl (state->lock);
        state->sent[name].emplace_back (state->order.fetch_add (1), message);
    }

    bool takesMessagesFromAudioThread() const noexcept override   { return audioThreadLog != nullptr; }

    // Takes neither the lock nor memory from the heap. The slot comes from one atomic increment,
    // so concurrent senders write to different entries.
    bool sendFromAudioThread (const juce::uint8* data, int numBytes, int sample) noexcept override
    {
        // Checked before a slot is claimed, so an empty message or one larger than an entry's 16
        // bytes uses up no space.
        if (audioThreadLog == nullptr || numBytes <= 0 || numBytes > 16)
            return false;

        const int slot = audioThreadLog->used.fetch_add (1);
        // With a capacity of 131072 the last usable slot is 131071; later claims are refused and
        // nothing is overwritten.
        if (slot >= AudioThreadLog::capacity)
            return false;

        auto& entry = audioThreadLog->entries[slot];
        entry.order = state->order.fetch_add (1);
        entry.sample = sample;
        entry.size = numBytes;
        std::memcpy (entry.bytes, data, (size_t) numBytes);
        entry.done.store (true, std::memory_order_release);
        return true;
    }

private:
    std::shared_ptr<InjectedMidiBackend::State> state;
    juce::String name;
    // Owned by the state, which the shared_ptr above keeps alive; null when the output was opened
    // without audio-thread sending.
    AudioThreadLog* audioThreadLog;
};

/** The log's finished entries, in the order they were claimed. */
template <typename Use>
void forEachLogged (const AudioThreadLog* log, Use&& use)
{
    if (log == nullptr)
        return;

    // A sender may still be filling a claimed slot, so entries not yet marked done are skipped
    // rather than waited for.
    const int n = juce::jmin (log->used.load(), AudioThreadLog::capacity);
    for (int i = 0; i < n; ++i)
        if (log->entries[i].done.load (std::memory_order_acquire))
            use (log->entries[i]);
}
} // namespace

InjectedMidiBackend::InjectedMidiBackend() : state (std::make_shared<State>()) {}
InjectedMidiBackend::~InjectedMidiBackend() = default;

void InjectedMidiBackend::setInputDevices (const juce::StringArray& names)
{
    const juce::ScopedLock sl (state->lock);
    state->inputs = names;
}

void InjectedMidiBackend::setOutputDevices (const juce::StringArray& names)
{
    const juce::ScopedLock sl (state->lock);
    state->outputs = names;
}

void InjectedMidiBackend::setOutputFails (const juce::String& name, bool fails)
{
    const juce::ScopedLock sl (state->lock);
    if (fails)
        state->failingOutputs.addIfNotAlreadyThere (name);
    else
        state->failingOutputs.removeString (name);
}

// Returns false without delivering when the input is not open. The lock is released before
// deliver, so the receiving code does not run while this thread holds it.
bool InjectedMidiBackend::sendFromInput (const juce::String& name, const juce::MidiMessage& message)
{
    {
        const juce::ScopedLock sl (state->lock);
        if (! state->openInputs.contains (name))
            return false;
    }
    deliver (name, message);
    return true;
}

juce::StringArray InjectedMidiBackend::getOpenInputs() const
{
    const juce::ScopedLock sl (state->lock);
    return state->openInputs;
}

juce::StringArray InjectedMidiBackend::getOpenOutputs() const
{
    const juce::ScopedLock sl (state->lock);
    return state->openOutputs;
}

int InjectedMidiBackend::getNumTimesOpened (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    auto found = state->timesOpened.find (name);
    return found != state->timesOpened.end() ? found->second : 0;
}

std::vector<int> InjectedMidiBackend::getRequestedOutputIndexes() const
{
    const juce::ScopedLock sl (state->lock);
    return state->requestedIndexes;
}

// Direct messages are copied first and logged ones appended, then sorted by order number. For
// example, direct sends numbered 0 and 2 and an audio-thread send numbered 1 are gathered as 0, 2,
// 1 and returned as 0, 1, 2.
std::vector<juce::MidiMessage> InjectedMidiBackend::getSentMessages (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    std::vector<std::pair<juce::uint64, juce::MidiMessage>> all;
    if (auto found = state->sent.find (name); found != state->sent.end())
        all = found->second;

    if (auto log = state->audioThreadLogs.find (name); log != state->audioThreadLogs.end())
        forEachLogged (log->second.get(), [&all] (const AudioThreadLog::Entry& e)
                       { all.emplace_back (e.order, juce::MidiMessage (e.bytes, e.size)); });

    std::stable_sort (all.begin(), all.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<juce::MidiMessage> messages;
    for (auto& m : all)
        messages.push_back (m.second);
    return messages;
}

// Takes effect at the next openOutput of that name; outputs already open keep the log, or the lack
// of one, they were given. Switching it off leaves recorded messages readable.
void InjectedMidiBackend::setOutputTakesAudioThreadMessages (const juce::String& name, bool takes)
{
    const juce::ScopedLock sl (state->lock);
    if (takes)
        state->audioThreadOutputs.addIfNotAlreadyThere (name);
    else
        state->audioThreadOutputs.removeString (name);
}

// Sample positions come in the order slots were claimed, without the sort by order number that
// getSentMessages does.
std::vector<int> InjectedMidiBackend::getAudioThreadSamples (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    std::vector<int> samples;
    if (auto log = state->audioThreadLogs.find (name); log != state->audioThreadLogs.end())
        forEachLogged (log->second.get(), [&samples] (const AudioThreadLog::Entry& e) { samples.push_back (e.sample); });
    return samples;
}

juce::StringArray InjectedMidiBackend::getInputDeviceNames()
{
    const juce::ScopedLock sl (state->lock);
    return makeNamesUnique (state->inputs);
}

juce::StringArray InjectedMidiBackend::getOutputDeviceNames()
{
    const juce::ScopedLock sl (state->lock);
    return state->outputs;
}

bool InjectedMidiBackend::setInputOpen (const juce::String& name, bool shouldBeOpen)
{
    const juce::ScopedLock sl (state->lock);
    if (! shouldBeOpen)
    {
        state->openInputs.removeString (name);
        return true;
    }

    // Must match the names getInputDeviceNames hands out, which have been made unique, not the raw
    // list. Closing skips this check, so it succeeds even for a device no longer listed.
    if (! makeNamesUnique (state->inputs).contains (name))
        return false;

    state->openInputs.addIfNotAlreadyThere (name);
    return true;
}

bool InjectedMidiBackend::isInputOpen (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    return state->openInputs.contains (name);
}

std::unique_ptr<KVMidiOutput> InjectedMidiBackend::openOutput (int index)
{
    const juce::ScopedLock sl (state->lock);
    // Recorded before any check, so out-of-range indexes and failing outputs show up here too,
    // whereas timesOpened counts successful opens only.
    state->requestedIndexes.push_back (index);

    if (! juce::isPositiveAndBelow (index, state->outputs.size()))
        return {};

    const auto name = state->outputs[index];
    if (state->failingOutputs.contains (name))
        return {};

    state->openOutputs.add (name);
    ++state->timesOpened[name];

    AudioThreadLog* log = nullptr;
    if (state->audioThreadOutputs.contains (name))
    {
        // Reopening a name reuses its log, so entries from earlier openings stay and new ones
        // follow them.
        auto& slot = state->audioThreadLogs[name];
        if (slot == nullptr)
            slot = std::make_unique<AudioThreadLog>();
        log = slot.get();
    }

    return std::make_unique<InjectedOutput> (state, name, log);
}

} // namespace kvtest
