#pragma once

#include "QuietProcessor.h"
#include "engine/InternalPlugin.h"

#include <atomic>

namespace kvtest
{

/** A block whose activation waits until the test lets it go: armed, it holds a
    rackspace switch in the middle, on the thread that switches, until release is
    signalled (entered tells the test it is there). */
class GateBlock : public QuietProcessor<InternalPlugin>
{
public:
    GateBlock() : QuietProcessor (BusesProperties().withOutput ("Out", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override   { return "Gate"; }
    void processBlock (juce::AudioBuffer<float>& b, juce::MidiBuffer&) override   { b.clear(); }
    using InternalPlugin::processBlock;
    void releaseScriptBindings() override {}

    void fillInPluginDescription (juce::PluginDescription& d) const override
    {
        d.name = getName();
        d.pluginFormatName = formatName;
    }

    void rackspaceAboutToActivate() override
    {
        if (armed.exchange (false))
        {
            entered.signal();
            release.wait (10000);
        }
    }

    std::atomic<bool> armed { false };
    juce::WaitableEvent entered, release;
};

} // namespace kvtest
