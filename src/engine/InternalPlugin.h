#pragma once

#include "engine/InternalBlockMark.h"

#include <juce_audio_processors/juce_audio_processors.h>

class EngineContext;
class InternalBlockOwner;
class RackSpace;

/**
    The base of every block that the system implements itself (an instance of the
    plug-in format "Internal"). It lives in a rackspace graph like any plug-in and is
    saved and restored through its state; the base adds what rackspaces, widgets and
    the plug-in window need from internal blocks only:

    - user presets offered as programs (program 0, "---", stands for no preset);
    - the rackspace that owns the block;
    - four behaviour flags;
    - hooks that the rackspace calls at fixed moments (activation, deactivation,
      duplication ...), each with an empty default.

    Threads: the activation hooks (rackspaceAboutToActivate, rackspaceActivated,
    resetBlockState, rackspaceDeactivated) run on the thread that switches rackspaces
    (the message thread or a MIDI input thread); the rest on the message thread. A
    block must process correctly before it has an owner. Nothing here takes a lock but
    finishDeferredBypass (its graph's, as every bypass does).
*/
class InternalPlugin : public juce::AudioPluginInstance,
                       public InternalBlockMark
{
public:
    /** The manufacturer written into every internal block's description. */
    static constexpr const char* manufacturerName = "Korvane";

    explicit InternalPlugin (const BusesProperties& ioLayouts);
    ~InternalPlugin() override;

    /** Fills every field of an internal block's plug-in description: the internal
        format, the manufacturer, version "1.0", no shared container, no file times. */
    static void describe (juce::PluginDescription& d, const juce::String& name,
                          const juce::String& descriptiveName, const juce::String& category,
                          const juce::String& identifier, int uniqueId,
                          int numInputChannels, int numOutputChannels, bool isInstrument = false);

    //==============================================================================
    /** "---" followed by the user preset names, as last built by getNumPrograms. */
    juce::StringArray userPresetNames;

    /** The rackspace whose graph holds the block (null until it is added to one). */
    RackSpace* owningRackSpace = nullptr;

    /** After rackspaceActivated, the rackspace re-applies the values of the widgets
        bound to this block. */
    bool refreshWidgetsOnActivation = false;

    /** Predictive loading may unload this block like an external plug-in. */
    bool unloadable = false;

    /** The block may be bypassed. */
    bool bypassable = true;

    //==============================================================================
    /** Stores the owning rackspace (null: none); called whenever the block enters a
        rackspace graph. */
    virtual void setOwningRackSpace (InternalBlockOwner* owner);

    /** The engine context of the owning rackspace, null while the block has none. */
    EngineContext* findContext() const noexcept;

    /** Releases the block's script bindings (every block supplies it). */
    virtual void releaseScriptBindings() = 0;

    /** Registers the block's own OSC addresses under the handle; true when it did, so
        the generic block commands are not registered. */
    virtual bool registerOSCHandlers (const juce::String& handle);

    /** True lets every change of the parameter reach a bound widget unthrottled. */
    virtual bool wantsUnthrottledParameterUpdates (int parameterIndex);

    /** True makes a bound widget push its value into the parameter at once. */
    virtual bool isWidgetDrivenParameter (int parameterIndex);

    /** The plug-in window offers the sound designer. */
    virtual bool supportsSoundDesigner();

    /** The plug-in window offers loading and saving user presets. */
    virtual bool supportsUserPresets();

    /** Called first when the owning rackspace activates, before processing resumes. */
    virtual void rackspaceAboutToActivate();

    /** Called when the owning rackspace has activated and processing resumed. */
    virtual void rackspaceActivated();

    /** Called while the owning rackspace deactivates, with its holdover setting;
        true means the block keeps sounding (held notes). */
    virtual bool resetBlockState (bool holdover);

    /** Called when the owning rackspace has stopped processing. */
    virtual void rackspaceDeactivated();

    /** Called on the new copy after the block was duplicated or pasted. */
    virtual void blockDuplicated();

    /** Called after the device of a MIDI block changed. */
    virtual void midiDeviceChanged();

    /** Called when the block is bypassed; true when the block finishes the bypass
        itself at the end of its next processing block (it marks that under its callback
        lock, and the rackspace leaves it processing). */
    virtual bool deferBypass();

    /** Ends a bypass the block deferred: suspends it as a bypass does, under its
        rackspace graph's lock (without the lock for a block of no rackspace). Message
        thread. */
    void finishDeferredBypass();

    /** Before a rackspace starts to play after it was loaded or edited, its player renders
        one silent block on the switching thread so that JUCE's graph sizes its buffers
        there, not on the audio thread. Blocks are suspended for that block, except those
        that answer true here: they grow the graph's buffers they are handed in their
        processBlock, and while isPrimingGraph() is true they only do that. */
    virtual bool growsGraphBuffers() const noexcept;

    /** True when the block may stop where its rackspace's fade-out reached silence: its
        whole effect ends in the graph's audio or MIDI, which the fade has silenced, so
        leaving it unprocessed until the rackspace activates again (or stops) changes
        nothing that is heard or seen elsewhere. A deactivating rackspace whose blocks
        all answer true rests from then on (its graph is not run). The default, false,
        keeps the rackspace running until its player is unregistered: a block that acts
        outside the graph (sends MIDI to a device, records, runs a script ...) or that
        is not known to be harmless must say nothing here. */
    virtual bool mayRestWhenFaded() const noexcept;

    /** True when the block's own code takes its callback lock (getCallbackLock) on a
        thread other than the audio thread to keep the audio thread out of its
        processBlock: the rackspace's plan then plays it under that lock in every
        block. A block that answers false takes the lock only the way everyone else
        does (suspending it, or holding it, inside a RackSpaceGraph::LockScope),
        and the plan plays it without the lock while no such scope is held. The
        default, true, is what a block that is not known to be safe must keep. */
    virtual bool takesItsCallbackLock() const noexcept;

    /** True on the thread that renders a priming block, for the length of it. */
    static bool isPrimingGraph() noexcept;

    /** Marks the calling thread as priming a graph for its lifetime. */
    class PrimingScope
    {
    public:
        PrimingScope() noexcept;
        ~PrimingScope() noexcept;
        PrimingScope (const PrimingScope&) = delete;
        PrimingScope& operator= (const PrimingScope&) = delete;
    };

    //==============================================================================
    /** Rebuilds the user preset list and returns its size (at least 1). */
    int getNumPrograms() override;

    /** Always 0: a preset is loaded, never kept as the current program. */
    int getCurrentProgram() override;

    /** Loads the user preset at the index; 0 and indexes outside the list change nothing. */
    void setCurrentProgram (int index) override;

    /** The name at the index, empty outside the list. */
    const juce::String getProgramName (int index) override;

    /** Program names cannot be changed. */
    void changeProgramName (int index, const juce::String& newName) override;

    //==============================================================================
    /** The block's user preset folder: the "Presets" folder of the user content, then
        the block's manufacturer and name as folder names (not created). */
    virtual juce::File getUserPresetFolder() const;

    /** Restores the block from the user preset of that name in its preset folder (the
        file name compared without regard to case): true when the state was restored.
        Message thread only; a missing, foreign or unreadable preset leaves the block
        unchanged. */
    bool loadUserPreset (const juce::String& presetName);

private:
    InternalBlockOwner* owner = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalPlugin)
};
