#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class RackSpace;

/**
    What a widget asks of the application: sending its mirrored value to a MIDI output
    (reflected MIDI), and whether the editor window of a block is open, opening or
    closing it (a widget bound to a block's editor pseudo-parameter, the widget's
    "Show Plugin Editor" action).

    The application implements it and installs it once at start-up (wireLayers); a
    widget that needs it before then, or in a program that never installed one, stops
    with a logic_error naming it, never a silent skip. Tests install their own.

    Threads: every call is made on the message thread.
*/
class WidgetHost
{
public:
    virtual ~WidgetHost() = default;

    /** Sends the message to the MIDI output of that name; false when it is not open. */
    virtual bool sendReflectedMidi (const juce::String& outputName, const juce::MidiMessage& message) = 0;

    /** True while the editor window of the rackspace's block is shown. */
    virtual bool isBlockEditorShown (RackSpace& rackspace, juce::uint32 nodeId) = 0;

    /** Opens (shows) or closes the editor window of the rackspace's block. */
    virtual void showBlockEditor (RackSpace& rackspace, juce::uint32 nodeId, bool show) = 0;

    //==============================================================================
    /** The installed host; throws std::logic_error when none was installed. */
    static WidgetHost& get();

    /** Installs the host (start-up, tests); null removes it. */
    static void install (WidgetHost* host) noexcept;
};
