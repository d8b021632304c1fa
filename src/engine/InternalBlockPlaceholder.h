#pragma once

#include "engine/InternalPlugin.h"

/**
    A simple internal block for the kinds whose own subsystem is not built yet: it has
    the kind's name, description and channels, passes audio from its inputs to the
    same outputs (silence on outputs without an input) and MIDI through, and keeps an
    opaque state so that saving and loading keep what was stored.

    The real blocks replace their placeholders one by one; the format and the
    rackspace treat both alike.

    Threads: processBlock on the audio thread; the rest on the message thread.
*/
class InternalBlockPlaceholder : public InternalPlugin
{
public:
    struct Kind
    {
        juce::String name, descriptiveName, category, identifier;
        int uid = 0;
        bool instrument = false;
        int numInputs = 0, numOutputs = 0;
        bool midiIn = true, midiOut = true;
    };

    explicit InternalBlockPlaceholder (const Kind& kind);
    ~InternalBlockPlaceholder() override;

    const juce::String getName() const override   { return kind.name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override              { return kind.midiIn; }
    bool producesMidi() const override             { return kind.midiOut; }
    bool hasEditor() const override                { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void getStateInformation (juce::MemoryBlock& destData) override   { destData = state; }
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    void releaseScriptBindings() override {}
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }

    const Kind& getKind() const noexcept   { return kind; }

protected:
    Kind kind;
    juce::MemoryBlock state;

private:
    static BusesProperties busesFor (const Kind& kind);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalBlockPlaceholder)
};
