#pragma once

#include "widgets/WidgetHost.h"

#include <set>
#include <utility>
#include <vector>

namespace kvtest
{

/** The widgets' host of a test: records the reflected MIDI messages (every output
    counts as open) and shows and hides block editors in a set of its own. Installed
    for its lifetime. */
struct RecordingWidgetHost : WidgetHost
{
    RecordingWidgetHost()    { WidgetHost::install (this); }
    ~RecordingWidgetHost() override   { WidgetHost::install (nullptr); }

    bool sendReflectedMidi (const juce::String& outputName, const juce::MidiMessage& message) override
    {
        sent.emplace_back (outputName, message);
        return true;
    }

    bool isBlockEditorShown (RackSpace& rackspace, juce::uint32 nodeId) override
    {
        return shownEditors.count ({ &rackspace, nodeId }) > 0;
    }

    void showBlockEditor (RackSpace& rackspace, juce::uint32 nodeId, bool show) override
    {
        if (show)
            shownEditors.insert ({ &rackspace, nodeId });
        else
            shownEditors.erase ({ &rackspace, nodeId });
    }

    std::vector<std::pair<juce::String, juce::MidiMessage>> sent;
    std::set<std::pair<RackSpace*, juce::uint32>> shownEditors;
};

} // namespace kvtest
