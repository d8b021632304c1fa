#pragma once

#include "engine/BlockWindows.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    A window that shows a block's editor.

    This is the minimal form that the plug-in management subsystem will replace: a
    document window holding the editor, kept in a process-wide list by rackspace and
    node id.

    Threads: message thread.
*/
class PluginWindow : public juce::DocumentWindow
{
public:
    /** The window kinds: 0 is the plug-in's own editor. */
    enum WindowKind { normal = 0 };

    /** The node's open window of that kind, or a new one (null when the block has no
        editor). */
    static PluginWindow* getWindowFor (RackSpace* rackspace, juce::AudioProcessorGraph::Node* node, int kind);

    /** The node's open window, or null. */
    static PluginWindow* findWindowFor (RackSpace* rackspace, juce::uint32 nodeId);

    /** Deletes the node's open windows. */
    static void closeCurrentlyOpenWindowsFor (RackSpace* rackspace, juce::uint32 nodeId);

    /** Deletes every open window of the rackspace. */
    static void closeAllWindowsOf (RackSpace* rackspace);

    /** Deletes every open window, newest first; then, unless the program is quitting,
        lets the message loop run for 50 ms so that the deletions take effect. */
    static void closeAllCurrentlyOpenWindows();

    /** The number of open windows. */
    static int getNumOpenWindows();

    /** The plug-in windows as the engine reaches them (for EngineServices::blockWindows). */
    static BlockWindows& getBlockWindows();

    ~PluginWindow() override;

    void closeButtonPressed() override;

private:
    PluginWindow (RackSpace* rackspace, juce::uint32 nodeId, juce::AudioProcessorEditor* editor);

    RackSpace* rackspace;
    juce::uint32 nodeId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
