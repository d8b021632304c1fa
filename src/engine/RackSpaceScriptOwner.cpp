/*
 * Connects one rackspace's script to what it can react to: block parameters, MIDI input blocks,
 * widgets, variation switches and tempo changes. Binding looks functions up by name in the
 * compiled script and keeps the addresses it finds, so it has to run again after a new compile.
 * Binding and releasing share the same walks over blocks and widgets, with removeOnly choosing the
 * direction. When something happens later, the run and queue methods pass the kept address to
 * queueCallback together with a lambda that builds the job.
 */
#include "engine/RackSpaceScriptOwner.h"

#include "engine/InternalPlugin.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpaceScriptHost.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SymbolType.h"
#include "ui/MessageBoxes.h"

// The base class is built before the rackspace member is set, so the OSC table is read from the
// parameter.
RackSpaceScriptOwner::RackSpaceScriptOwner (RackSpaceScriptHost& owner, const juce::String& displayName)
    : KVScriptManager (owner.getOSCTable(), displayName, "Rackspace"),
      rackspace (owner)
{
}

RackSpaceScriptOwner::~RackSpaceScriptOwner()
{
    // A stop job on the script thread calls these overrides: none reaches them now.
    detachLifeline();
}

juce::String RackSpaceScriptOwner::getScriptOwnerName() const   { return rackspace.getName(); }
KVScriptRackspace* RackSpaceScriptOwner::getOwningRackSpace()   { return &rackspace.asScriptRackspace(); }
void RackSpaceScriptOwner::markOwnerChanged()                   { rackspace.markChanged(); }

std::vector<std::pair<juce::String, int>> RackSpaceScriptOwner::getHandleDeclarations()
{
    std::vector<std::pair<juce::String, int>> declarations;

    // A block is declared only when it has a handle and scripts may use it, and it is paired with
    // its block kind; widgets are paired with ST_Widget instead.
    rackspace.forEachGraphNode ([this, &declarations] (juce::AudioProcessorGraph::Node* node)
    {
        const auto id = node->nodeID.uid;
        const auto handle = rackspace.getNodeHandleName (id);
        if (handle.isNotEmpty() && rackspace.isNodeKVScriptEnabled (id))
            declarations.emplace_back (handle, rackspace.getBlockKind (id));
    });

    if (auto* panels = rackspace.getPanelView())
        panels->visitWidgets ([&declarations] (PanelWidget* w)
        {
            if (w->handle.isNotEmpty())
                declarations.emplace_back (w->handle, (int) ST_Widget);
            return false;
        });

    return declarations;
}

void RackSpaceScriptOwner::bindEventSources()
{
    KVScriptManager::bindEventSources();
    bindBlockScriptCallbacks (false);
    bindWidgetScriptCallbacks (false);
}

void RackSpaceScriptOwner::releaseEventSources()
{
    // The internal blocks let go of what the script bound in them first, in node order.
    rackspace.forEachInternalPlugin ([] (InternalPlugin* block, juce::uint32) { block->releaseScriptBindings(); });

    KVScriptManager::releaseEventSources();
    bindBlockScriptCallbacks (true);
    bindWidgetScriptCallbacks (true);
}

//==============================================================================
void RackSpaceScriptOwner::resolveOwnerCallbacks()
{
    auto& engine = getRuntimeEngine();

    // Each slot is paired with the function name it is looked up by. A callback added here also
    // needs its reset in clearOwnerCallbacks, or its address would outlive the program it was
    // found in.
    for (auto [slot, name] : { std::pair<CallbackSlot*, const char*> { &variationChangedCallback, "$variation" },
                               std::pair<CallbackSlot*, const char*> { &tempoChangedCallback, "$tempochanged" } })
    {
        int address = -1, extraData = 0;

        // A name that is not found gives -1 whatever the lookup left in address, so a recompile
        // that drops the function also clears the old address.
        if (! engine.findCallbackFunction (name, address, extraData))
            address = -1;

        *slot = address;
    }

    rackspace.resolveOwnerCallbacks();
}

void RackSpaceScriptOwner::clearOwnerCallbacks()
{
    variationChangedCallback = -1;
    tempoChangedCallback = -1;
    rackspace.clearOwnerCallbacks();
}

void RackSpaceScriptOwner::runVariationChangedCallback (int oldIndex, int newIndex)
{
    // Both indexes are captured by value, since the lambda builds the job from the engine and
    // address it is handed and must not depend on this call's variables.
    queueCallback (variationChangedCallback, { "$variation", oldIndex, newIndex },
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void RackSpaceScriptOwner::runTempoChangedCallback (double tempo)
{
    queueCallback (tempoChangedCallback, { "$tempochanged", tempo }, [tempo] (RuntimeEngine& engine, int address)
    {
        return engine.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::real (tempo) });
    });
}

//==============================================================================
void RackSpaceScriptOwner::removeScriptParameterListener (juce::AudioProcessor* processor)
{
    scriptParameterListeners.erase (processor);
}

void RackSpaceScriptOwner::attachScriptParameterListener (juce::AudioProcessor* processor, const juce::String& handle)
{
    // The old listener goes before the early return and the lookup, so a block that lost its
    // handle, or whose function is gone from the script, ends up with none.
    scriptParameterListeners.erase (processor);

    if (processor == nullptr || handle.isEmpty())
        return;

    int address = -1, extraData = 0;

    // For a handle "Synth" the function looked for is "Synth_pluginParameterChange". The listener
    // is built with the address found, so it has to be attached anew when the script is compiled
    // again.
    if (getRuntimeEngine().findCallbackFunction (handle + "_pluginParameterChange", address, extraData) && address >= 0)
        scriptParameterListeners[processor] = std::make_unique<ScriptPluginParameterListener> (*this, *processor, address);
}

void RackSpaceScriptOwner::removeAllScriptParameterListeners()
{
    scriptParameterListeners.clear();
}

bool RackSpaceScriptOwner::hasScriptParameterListener (juce::AudioProcessor* processor) const
{
    return scriptParameterListeners.count (processor) > 0;
}

void RackSpaceScriptOwner::bindScriptCallbacksForBlock (const juce::String& handle, juce::AudioProcessor* processor)
{
    attachScriptParameterListener (processor, handle);

    // The cast gives null for other kinds of block, and a MidiDeviceBlock that is not an input is
    // passed over by the second test.
    if (auto* midiIn = dynamic_cast<MidiDeviceBlock*> (processor); midiIn != nullptr && midiIn->isMidiInputBlock())
        midiIn->bindScriptMidiCallbacks (&getRuntimeEngine(), handle);
}

void RackSpaceScriptOwner::releaseScriptMidiCallbacks (juce::AudioProcessor* processor)
{
    // A null engine with an empty handle undoes what bindScriptCallbacksForBlock set up.
    if (auto* midiIn = dynamic_cast<MidiDeviceBlock*> (processor); midiIn != nullptr && midiIn->isMidiInputBlock())
        midiIn->bindScriptMidiCallbacks (nullptr, {});
}

void RackSpaceScriptOwner::bindBlockScriptCallbacks (bool removeOnly)
{
    // Dropping all listeners before the walk also covers processors that have left the graph,
    // which the walk would not reach.
    removeAllScriptParameterListeners();

    rackspace.forEachGraphNode ([this, removeOnly] (juce::AudioProcessorGraph::Node* node)
    {
        const auto handle = node->properties["nodeHandleName"].toString();

        // The handle is tested trimmed but passed on as stored, so one made of blanks counts as
        // none. With removeOnly every block takes the release branch.
        if (! removeOnly && handle.trim().isNotEmpty() && (bool) node->properties["nodeKVScriptEnabled"])
            bindScriptCallbacksForBlock (handle, node->getProcessor());
        else
            releaseScriptMidiCallbacks (node->getProcessor());
    });
}

void RackSpaceScriptOwner::bindWidgetScriptCallbacks (bool removeOnly)
{
    auto* panels = rackspace.getPanelView();

    if (panels == nullptr)
        return;

    panels->visitWidgets ([this, removeOnly] (PanelWidget* w)
    {
        // Cleared first, so that a widget without a handle or a matching function stays at -1,
        // which queueWidgetScriptCallback takes as nothing to run.
        w->scriptCallback = -1;

        if (! removeOnly && w->handle.isNotEmpty())
        {
            int address = -1, extraData = 0;

            if (getRuntimeEngine().findCallbackFunction (w->handle + "_widgetChange", address, extraData))
                w->scriptCallback = address;
        }

        return false;
    });
}

void RackSpaceScriptOwner::queueWidgetScriptCallback (PanelWidget& widget, double newValue)
{
    if (widget.scriptCallback < 0)
        return;

    // The tag is copied now, so the job carries its value at the time of the change even if the
    // widget's tag is altered before the job is built.
    auto* scriptWidget = widget.asScriptWidget();
    const auto tag = widget.scriptTag;

    queueCallback (widget.scriptCallback, { widget.handle + "_widgetChange", tag, newValue },
                   [scriptWidget, tag, newValue] (RuntimeEngine& engine, int address)
                   {
                       return engine.makeCallbackJob (address, { RuntimeEngine::CallbackArgument::object (static_cast<const void*> (scriptWidget)),
                                                                 RuntimeEngine::CallbackArgument::integer (tag),
                                                                 RuntimeEngine::CallbackArgument::real (newValue) });
                   });
}

bool RackSpaceScriptOwner::compileScript (bool showErrors)
{
    KVScriptManager::CompileResult result;
    bool compiled = false;

    try
    {
        compiled = compile (result, true).status != CompileStatus::failed;
    }
    catch (const std::exception& e)
    {
        // A failure outside the compiler (a plug-in throwing while the script binds to
        // it) is a failed compile as well: the rackspace goes on without its script.
        ScriptRuntimeLog::postScriptLogLine (getMessagePrefix() + juce::String::fromUTF8 (e.what()), true);
        // The exception may have come when only some of the bindings were made, so the script is
        // stopped rather than left half bound.
        stopScript (false);
    }

    // Compile errors and exceptions both arrive here with compiled still false, so either one
    // leads to the same single box.
    if (! compiled && showErrors)
        showWarningBox ("Check script", "Compilation failed. Please check your script for errors", false);

    return compiled;
}
