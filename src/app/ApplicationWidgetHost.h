#pragma once

#include "widgets/WidgetHost.h"

/**
    What widgets reach of the application: the MIDI outputs Globals opened (a widget's
    reflected MIDI, shown in the global MIDI monitor as every sent message is) and the
    plug-in editor windows. Installed once by wireLayers for the application's life.

    Threads: message thread.
*/
class ApplicationWidgetHost : public WidgetHost
{
public:
    bool sendReflectedMidi (const juce::String& outputName, const juce::MidiMessage& message) override;
    bool isBlockEditorShown (RackSpace& rackspace, juce::uint32 nodeId) override;
    void showBlockEditor (RackSpace& rackspace, juce::uint32 nodeId, bool show) override;

    /** Sends the message straight out of the opened MIDI output of that name and shows it
        in the global MIDI monitor; false when the output is not open. */
    static bool sendToOpenMidiOutput (const juce::String& outputName, const juce::MidiMessage& message);
};
