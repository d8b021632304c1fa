#include "InjectedMidiBackend.h"

#include <map>

namespace kvtest
{

struct InjectedMidiBackend::State
{
    mutable juce::CriticalSection lock;
    juce::StringArray inputs, outputs, openInputs, openOutputs, failingOutputs;
    std::map<juce::String, int> timesOpened;
    std::map<juce::String, std::vector<juce::MidiMessage>> sent;
    std::vector<int> requestedIndexes;
};

namespace
{
class InjectedOutput : public KVMidiOutput
{
public:
    InjectedOutput (std::shared_ptr<InjectedMidiBackend::State> s, const juce::String& n)
        : state (std::move (s)), name (n)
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
        state->sent[name].push_back (message);
    }

private:
    std::shared_ptr<InjectedMidiBackend::State> state;
    juce::String name;
};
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

std::vector<juce::MidiMessage> InjectedMidiBackend::getSentMessages (const juce::String& name) const
{
    const juce::ScopedLock sl (state->lock);
    auto found = state->sent.find (name);
    return found != state->sent.end() ? found->second : std::vector<juce::MidiMessage>();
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
    state->requestedIndexes.push_back (index);

    if (! juce::isPositiveAndBelow (index, state->outputs.size()))
        return {};

    const auto name = state->outputs[index];
    if (state->failingOutputs.contains (name))
        return {};

    state->openOutputs.add (name);
    ++state->timesOpened[name];
    return std::make_unique<InjectedOutput> (state, name);
}

} // namespace kvtest
