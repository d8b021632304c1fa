#pragma once

#include "engine/InternalPlugin.h"

/**
    The placeholder block that stands for a plug-in that is missing or not loaded yet.
    It keeps the plug-in's PROCESSOR element, description and bus layout, so that
    saving writes them back unchanged.

    This is the minimal form that the utility plug-ins will replace: it keeps the
    description, the element and the loading flag, offers the plug-in's channels and
    stays silent.

    Threads: message thread; processBlock on the audio thread.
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

    /** The most channels a placeholder offers in one direction. */
    static constexpr int maxChannels = 256;
    const juce::XmlElement* getProcessorElement() const noexcept   { return element.get(); }

    const juce::String getName() const override   { return description.name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override   { buffer.clear(); midi.clear(); }
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override   { return 0.0; }
    bool acceptsMidi() const override               { return true; }
    bool producesMidi() const override              { return true; }
    bool hasEditor() const override                 { return false; }
    juce::AudioProcessorEditor* createEditor() override   { return nullptr; }
    void getStateInformation (juce::MemoryBlock& destData) override   { destData = state; }
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& d) const override   { d = description; }
    void releaseScriptBindings() override {}
    bool mayRestWhenFaded() const noexcept override   { return true; }   // it is silent
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }

private:
    static BusesProperties busesOf (const juce::PluginDescription& d);

    juce::PluginDescription description;
    std::unique_ptr<juce::XmlElement> element;
    juce::MemoryBlock state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonAudioProcessor)
};
