#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/**
    What the wiring view needs from the application above it: the plug-ins a performer
    can insert, whether the global rackspace is being edited, and the main window's
    log. The application fills the hooks at start-up; tests fill them with their own.
    An empty hook gives nothing (no plug-ins, not global, no log line).

    Threads: message thread.
*/
struct WiringHost
{
    /** The process's hooks. */
    static WiringHost& get();

    /** The known (scanned) plug-ins; null when there is no list. */
    std::function<juce::KnownPluginList* ()> knownPlugins;

    /** The internal blocks, each with its name and category. */
    std::function<juce::Array<juce::PluginDescription> ()> internalBlocks;

    /** True while the left pane's global-rackspace toggle is on. */
    std::function<bool()> isGlobalRackspaceSelected;

    /** Writes a line to the main panel's log and status line. */
    std::function<void (const juce::String&)> addLogMessage;

    /** True when a new block's editor opens at once (option "autoOpenPluginUI"). */
    std::function<bool()> autoOpenEditors;

    /** The block menu's "Quick Replace...": the finder that replaces the block's plug-in. */
    std::function<void (juce::uint32 nodeId)> showReplaceDialog;

    /** The finder that inserts a plug-in, favourite or preset into the wiring view. */
    std::function<void()> showInsertFinder;

    /** The application's command key mappings, added to tool windows so that keyboard
        commands work while they have the focus; null when there are none. */
    std::function<juce::KeyListener* ()> commandKeys;
};
