#pragma once

#include "base/FixedRecordQueue.h"
#include "engine/BlockWindows.h"
#include "plugins/ProcessorParameterListener.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class PluginWindowComponent;
class RackSpace;

/**
    A window that shows a block's editor under a strip with the bypass button, the
    block's name and the presets button (PluginWindowComponent).

    Every open window is in one process-wide list in order of creation; searches walk
    it from the newest. A window of a rackspace's block listens to the block's
    parameters: a touched parameter marks the rackspace changed, shows its name (or
    "Param# " and its index when it has none) in the strip after 100 ms for 3000 ms,
    and goes to the sound designer
    when one is open. The window's place is kept in the node properties "uiLastX" and
    "uiLastY", saved with the rackspace. It opens inside the screen's user area, again
    once the window manager has told its frame, and stays inside when its editor grows.

    Threads: message thread, except the parameter callbacks, which may come on any
    thread (the audio thread too): off the message thread they only push the index
    into a lock-free queue that a timer of the window empties.
*/
class PluginWindow : public juce::DocumentWindow,
                     private ProcessorParameterListener,
                     private juce::Timer
{
public:
    using Node = juce::AudioProcessorGraph::Node;

    /** The window kinds: the plug-in's own editor, the generic parameter editor, the
        program list, and a second generic parameter editor no caller uses. */
    enum WindowKind { normal = 0, generic = 1, programs = 2, parameters = 3 };

    /** How long a touched parameter's index waits before it shows, and how long it
        stays shown (ms). */
    static constexpr int labelDelayMs = 100;
    static constexpr int labelHoldMs = 3000;

    /** The node's newest open window of that kind, or a new one; null for a kind
        outside 0..3 or a block whose editor cannot be made. Kind 0 on a block without
        its own editor gives the generic editor, as kind 1. Every caller names the
        rackspace the block is in; a window opened with a null rackspace belongs to none. */
    static PluginWindow* getWindowFor (RackSpace* rackspace, Node* node, int kind);

    /** Opens the node's editor window (kind 0), shows it and brings it to the front;
        openPluginWindowIfAutoOpen does so only with the option "autoOpenPluginUI". */
    static PluginWindow* openPluginWindow (RackSpace* rackspace, Node* node);
    static PluginWindow* openPluginWindowIfAutoOpen (RackSpace* rackspace, Node* node);

    /** The node's newest open window of any kind, or null. */
    static PluginWindow* findWindowFor (RackSpace* rackspace, juce::uint32 nodeId);

    /** Deletes the node's open windows (all kinds: none may outlive its node). */
    static void closeCurrentlyOpenWindowsFor (RackSpace* rackspace, juce::uint32 nodeId);

    /** Deletes every open window of the rackspace. */
    static void closeAllWindowsOf (RackSpace* rackspace);

    /** Raises the rackspace's visible windows in front of the other windows (the
        newest on top); the keyboard focus stays where it is. */
    static void bringWindowsOfToFront (RackSpace* rackspace);

    /** Deletes every open window, newest first; then, unless the program is quitting,
        lets the message loop run for 50 ms so that the deletions take effect. */
    static void closeAllCurrentlyOpenWindows();

    /** The number of open windows. */
    static int getNumOpenWindows();

    /** The plug-in windows as the engine reaches them (the engine context's BlockWindows). */
    static BlockWindows& getBlockWindows();

    /** The editor's name: the plug-in's name, or the block's caption followed by the
        plug-in's name in brackets when the caption differs. Other processors keep the
        editor's own name. */
    static juce::String makeEditorName (const RackSpace* rackspace, const Node& node, const juce::String& editorName);

    ~PluginWindow() override;

    int getKind() const noexcept                         { return kind; }
    juce::uint32 getNodeId() const noexcept              { return nodeId; }
    RackSpace* getRackSpace() const noexcept             { return rackspace; }
    PluginWindowComponent* getWindowComponent() const    { return content; }

    /** A touched parameter (message thread): after 100 ms the strip shows the
        parameter's name, or "Param# " and its index when it has none, for 3000 ms. */
    void parameterTouched (int index);

    /** What the strip shows for a touched parameter: its name, or "Param# " and its
        index (counted from 0) for a parameter without a name. */
    juce::String touchedParameterText (int index) const;

    /** The strip label's timer: shows the waiting index, or the plug-in's name again. */
    void parameterLabelTimerCallback();

    //==============================================================================
    void closeButtonPressed() override;

    /** Tells the application (its window-activation hook) that the window became
        active or inactive, as the main window does. */
    void activeWindowStatusChanged() override;
    void moved() override;
    void resized() override;
    void visibilityChanged() override;
    void childBoundsChanged (juce::Component* child) override;

private:
    PluginWindow (juce::AudioProcessorEditor* editor, Node* node, int kind, RackSpace* rackspace);

    void listenToBlock();
    void processorParameterChanged (int parameterIndex, float newValue) override;
    void processorParameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    void handleParameterChanged (int index);
    void timerCallback() override;

    struct LabelTimer : public juce::Timer
    {
        explicit LabelTimer (PluginWindow& w) : window (w) {}
        void timerCallback() override   { window.parameterLabelTimerCallback(); }
        PluginWindow& window;
    };

    /** Waits (up to 3 s after the window shows) for the window manager to tell the
        window's frame, then keeps the window inside the screen with it. */
    struct FrameTimer : public juce::Timer
    {
        explicit FrameTimer (PluginWindow& w) : window (w) {}
        void watch();
        void timerCallback() override;

        static constexpr int intervalMs = 30, watchMs = 3000;
        PluginWindow& window;
        int ticksLeft = 0;
    };

    /** A parameter report from another thread. */
    struct Touch
    {
        int index = -1;
        bool gesture = false;
    };

    Node* node;
    juce::uint32 nodeId;
    int kind;
    RackSpace* rackspace;
    bool listening = false;
    juce::String pluginNameText;
    int lastTouchedParameter = -1;
    LabelTimer labelTimer { *this };
    FrameTimer frameTimer { *this };
    PluginWindowComponent* content = nullptr;
    FixedRecordQueue<Touch, 256> touches;
    bool fitting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
