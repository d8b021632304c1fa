#pragma once

#include "engine/InternalPlugin.h"

/**
    The placeholder block that stands for a plug-in that is missing, disabled or not
    loaded yet. It takes on the plug-in's identity: its description, its channels and
    bus layout (the stored PROCESSORLAYOUT when there is one, else the description's
    channel counts) and its saved state bytes, which it hands back untouched, so the
    block keeps its pins and connections and the rackspace is saved back unchanged. It
    also keeps the plug-in's whole PROCESSOR element, whose description and layout the
    rackspace writes back as they were read.

    Audio on channels that exist on both sides passes through, further outputs are
    silent, MIDI passes through. It has one parameter that does nothing.

    Threads: message thread; processBlock on the audio thread (reads channel counts only).
*/
class ChameleonAudioProcessor : public InternalPlugin
{
public:
    ChameleonAudioProcessor (const juce::PluginDescription& description, bool waitingToLoad,
                             std::unique_ptr<juce::XmlElement> processorElement = {});
    ~ChameleonAudioProcessor() override;

    /** Set while the block waits to be replaced by its loaded plug-in; clear when the
        plug-in is missing. */
    juce::uint8 loading = 0;

    const juce::PluginDescription& getStoodForDescription() const noexcept   { return description; }

    /** The most channels a placeholder offers in one bus. */
    static constexpr int maxChannels = 256;
    const juce::XmlElement* getProcessorElement() const noexcept   { return element.get(); }

    /** True when the block was made with the plug-in's stored bus layout. */
    bool hasSavedLayout() const noexcept   { return savedLayout; }

    const juce::String getName() const override   { return description.name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return true; }
    bool hasEditor() const override                 { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override   { destData = state; }
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& d) const override   { d = description; }
    void releaseScriptBindings() override {}
    bool mayRestWhenFaded() const noexcept override   { return true; }   // it only passes on what it gets
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }
    bool canAddBus (bool) const override      { return true; }
    bool canRemoveBus (bool) const override   { return true; }
    const juce::String getInputChannelName (int channelIndex) const override    { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return juce::String (channelIndex + 1); }
    bool isInputChannelStereoPair (int) const override    { return false; }
    bool isOutputChannelStereoPair (int) const override   { return false; }

private:
    static BusesProperties busesOf (const juce::PluginDescription& d, const juce::XmlElement* processorElement);

    bool savedLayout = false;
    juce::PluginDescription description;
    std::unique_ptr<juce::XmlElement> element;
    juce::MemoryBlock state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonAudioProcessor)
};
