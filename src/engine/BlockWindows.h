#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class RackSpace;

/**
    The windows that show the editors of a rackspace's blocks, as the engine reaches
    them: a rackspace closes the windows of a block it removes and all of its windows
    when it goes, and with the option "closePluginsAutomatically" hides them on
    deactivation and shows them again on activation; without it, the windows a
    rackspace still has open come in front of the others when it is activated. The
    plug-in windows implement it; the engine context holds them
    (EngineContext::getBlockWindows).

    Threads: message thread.
*/
class BlockWindows
{
public:
    virtual ~BlockWindows() = default;

    /** Hides the block's window; true when it had a visible one. */
    virtual bool hideWindow (RackSpace& rackspace, juce::uint32 nodeId) = 0;

    /** Shows the block's window in front, opening it when needed (nothing for a block
        without an editor). */
    virtual void showWindow (RackSpace& rackspace, juce::AudioProcessorGraph::Node& node) = 0;

    /** Brings the rackspace's visible windows in front of the other rackspaces'
        windows, the newest on top, without taking the keyboard focus from the window
        that has it. */
    virtual void bringWindowsToFront (RackSpace& rackspace) = 0;

    /** Deletes the block's windows. */
    virtual void closeWindows (RackSpace& rackspace, juce::uint32 nodeId) = 0;

    /** Deletes every window of the rackspace. */
    virtual void closeAllWindows (RackSpace& rackspace) = 0;

    /** Deletes every open window of every rackspace, newest first (before a new gig
        replaces the rackspaces). */
    virtual void closeEveryWindow() = 0;
};
