#pragma once

#include "scripthost/KVScriptManager.h"

#include <map>
#include <memory>

class PanelWidget;
class RackSpaceScriptHost;

/**
    The owner of a rackspace's script: the script manager of one rackspace (every kind,
    the global one too), held by the rackspace as a member. It holds the source, the
    compiled program, the engine and the callbacks, and answers the script system's
    questions about its owner from the rackspace: its name, its kind, the handles its
    blocks and widgets declare, and what the script binds to when it starts and lets
    go of when it stops.

    The rackspace builds it before any other part and destroys it after all of them,
    and cuts its lifeline first in its destructor.

    Threads: as KVScriptManager.
*/
class RackSpaceScriptOwner : public KVScriptManager
{
public:
    /** The owner of the rackspace's script, shown under the name given. */
    RackSpaceScriptOwner (RackSpaceScriptHost& owner, const juce::String& displayName);
    ~RackSpaceScriptOwner() override;

    /** The global rackspace's owner says so, and the word its error reports use (its
        constructor, before any script runs). */
    void setOwnerKind (ScriptOwnerKind newKind, const juce::String& word)   { kind = newKind; kindWord = word; }
    ScriptOwnerKind getScriptOwnerKind() const override    { return kind; }

    /** The name at the start of the script's error reports (a rackspace read from a
        file takes its name). */
    void setDisplayName (const juce::String& newName)   { displayName = newName; }

    juce::String getScriptOwnerName() const override;
    KVScriptRackspace* getOwningRackSpace() override;

    /** Marks the rackspace and the gig changed. */
    void markOwnerChanged() override;

    /** Every block enabled for scripting that has a handle, in graph order, then every
        widget with a handle, panel by panel. */
    std::vector<std::pair<juce::String, int>> getHandleDeclarations() override;

    /** Binds (releases) the script callbacks of the blocks and widgets. */
    void bindEventSources() override;
    void releaseEventSources() override;

    /** The rackspace's own callbacks: "$variation" and "$tempochanged" here (-1 for
        each the compiled script does not define), then those of its kind
        (RackSpace::resolveOwnerCallbacks: "$rackspace" for the global rackspace). */
    void resolveOwnerCallbacks() override;
    void clearOwnerCallbacks() override;

    /** Compiles the script again after something it binds to changed (block handles,
        script switches, a reload) and starts it. A script that does not compile leaves
        the rackspace without a running script; with showErrors the performer is told in
        one "Check script" box. True when the script compiled or is empty. Message
        thread. */
    bool compileScript (bool showErrors);

    //==============================================================================
    // What the script binds to in the rackspace's blocks and widgets (message thread)
    /** Every block with a handle and the script flag gets its callbacks (unless
        removeOnly; the others let theirs go); every widget with a handle its
        "<handle>_widgetChange" callback. */
    void bindBlockScriptCallbacks (bool removeOnly);
    void bindWidgetScriptCallbacks (bool removeOnly);

    /** One block's callbacks: its parameter listener, and for a MIDI In block its MIDI
        callbacks under the handle. */
    void bindScriptCallbacksForBlock (const juce::String& handle, juce::AudioProcessor* processor);

    /** A MIDI In block whose handle the script may no longer use hands no MIDI to it. */
    static void releaseScriptMidiCallbacks (juce::AudioProcessor* processor);

    /** A block's parameter listener: attached when the compiled script has
        "<handle>_pluginParameterChange" (none otherwise). */
    void attachScriptParameterListener (juce::AudioProcessor* processor, const juce::String& handle);
    void removeScriptParameterListener (juce::AudioProcessor* processor);
    void removeAllScriptParameterListeners();
    bool hasScriptParameterListener (juce::AudioProcessor* processor) const;

    //==============================================================================
    // The rackspace's "$variation" and "$tempochanged" callbacks (-1: none)
    /** Queues "$variation" with the old and new variation index, when the script has
        it; its address is parked while it is queued, so that the callback cannot start
        itself again. */
    void runVariationChangedCallback (int oldIndex, int newIndex);

    /** Queues "$tempochanged" with the tempo, when the script has it (parked the same
        way). Any thread. */
    void runTempoChangedCallback (double tempo);

    /** Queues the widget's script callback with the widget, its tag and the value, when
        the script has one for it. Any thread but the audio thread. */
    void queueWidgetScriptCallback (PanelWidget& widget, double newValue);

    CallbackSlot& getVariationChangedCallback() noexcept   { return variationChangedCallback; }
    CallbackSlot& getTempoChangedCallback() noexcept       { return tempoChangedCallback; }

private:
    RackSpaceScriptHost& rackspace;
    ScriptOwnerKind kind = ScriptOwnerKind::rackspace;

    std::map<juce::AudioProcessor*, std::unique_ptr<ScriptPluginParameterListener>> scriptParameterListeners;
    CallbackSlot variationChangedCallback, tempoChangedCallback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceScriptOwner)
};
