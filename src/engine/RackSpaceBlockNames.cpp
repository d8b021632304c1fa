/*
 * Names the blocks of one rackspace and ties those names to OSC and the script. Captions, handles
 * and the two enable flags live as properties on the graph nodes; this class itself keeps just the
 * OSC echo listeners, keyed by processor. Changing a handle flows from uniqueness check to
 * property, then to OSC registration and script listeners, with the handle cache cleared before
 * and rebuilt after. Lookups by caption scan the graph, while withNodeForHandle goes through that
 * cache. The setters for handles and flags use the graph unchecked, so they need it to exist.
 */
#include "engine/RackSpaceBlockNames.h"

#include "base/NotificationNames.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/OSCPluginParameterListener.h"
#include "engine/PanelWidget.h"
#include "engine/RackSpaceBlockNamesHost.h"
#include "engine/RackSpaceGraph.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpaceScriptOwner.h"
#include "engine/RackSpaceState.h"

RackSpaceBlockNames::RackSpaceBlockNames (RackSpaceBlockNamesHost& owner)
    : rackspace (owner)
{
}

RackSpaceBlockNames::~RackSpaceBlockNames() = default;

// The node's own id goes into the uniqueness search, so giving a block the caption it already has
// leaves it without a new number.
void RackSpaceBlockNames::setNodeName (Node* node, const juce::String& wanted)
{
    if (node == nullptr)
        return;

    node->properties.set ("nodeName", makeUniqueNodeName (wanted, node->nodeID.uid));

    // During a gig load the caption broadcast is left out, but the rackspace is still marked
    // changed.
    if (! rackspace.getContext().isLoadingGig())
        rackspace.getContext().broadcast (NotificationNames::pluginBlockCaptionChanged);

    rackspace.markChanged();
}

// The suffix for a placeholder is added to the returned text alone. The stored property stays
// bare, so getNodeIdByName finds the block under its plain caption while it is loading or missing.
juce::String RackSpaceBlockNames::getNodeName (const Node* node) const
{
    if (node == nullptr)
        return {};

    auto text = node->properties["nodeName"].toString();

    if (auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()))
        text << (placeholder->loading != 0 ? " (LOADING...)" : " (MISSING)");

    return text;
}

juce::String RackSpaceBlockNames::getPluginName (juce::uint32 nodeId) const
{
    if (auto* p = rackspace.getProcessorForNode (nodeId))
        return p->getName();

    return {};
}

// Ignores case and returns the first match in graph order. 0 stands for "no such block", which
// makeUniqueNodeName relies on to end its search.
juce::uint32 RackSpaceBlockNames::getNodeIdByName (const juce::String& wanted) const
{
    if (rackspace.getGraph() != nullptr)
        for (auto* node : rackspace.getGraph()->getNodes())
            if (node->properties["nodeName"].toString().equalsIgnoreCase (wanted))
                return node->nodeID.uid;

    return 0;
}

// Appends " (n)" until no other block has the caption. With "Piano (1)" and "Piano (2)" in use, a
// new block wanting "Piano (2)" gets base "Piano", tries (1) and (2) and ends as "Piano (3)".
juce::String RackSpaceBlockNames::makeUniqueNodeName (const juce::String& wanted, juce::uint32 ownNodeId) const
{
    auto result = wanted;
    auto base = wanted;

    if (wanted.contains ("(") && wanted.endsWith (")"))
    {
        const int open = wanted.lastIndexOfChar ('(');
        const auto inside = wanted.substring (open + 1, wanted.length() - 1);

        // Only a positive number in the last brackets is cut off, so that copies of copies don't
        // pile up suffixes. "Piano (Live)" reads as 0 and keeps its text, giving "Piano (Live)
        // (1)" when taken.
        if (inside.getIntValue() > 0)
            base = wanted.substring (0, open).trim();
    }

    for (int counter = 1;; ++counter)
    {
        const auto existing = getNodeIdByName (result);

        if (existing == 0 || existing == ownNodeId)
            break;

        result = base + " (" + juce::String (counter) + ")";
    }

    return result;
}

juce::String RackSpaceBlockNames::getNodeHandleName (juce::uint32 nodeId) const
{
    if (rackspace.getGraph() != nullptr)
        if (auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId)))
            return node->properties["nodeHandleName"].toString();

    return {};
}

// Blocks and widgets share one set of handles, so a candidate must be free among both. If "lead"
// is taken the result is "lead_1", then "lead_2". A blank request gives an empty string, which
// setNodeHandleName treats as removing the handle.
juce::String RackSpaceBlockNames::makeUniqueHandleName (const juce::String& wanted) const
{
    const auto trimmed = wanted.trim();

    if (trimmed.isEmpty())
        return trimmed;

    auto isTaken = [this] (const juce::String& candidate)
    {
        if (rackspace.getNodeIdByHandleName (candidate) != 0)
            return true;

        bool usedByWidget = false;

        rackspace.forEachWidget ([&] (PanelWidget* w)
        {
            // Overwritten for each widget visited, so the answer depends on the visit ending as
            // soon as this callback returns true.
            usedByWidget = w->handle.equalsIgnoreCase (candidate);
            return usedByWidget;
        });

        return usedByWidget;
    };

    auto candidate = trimmed;

    for (int n = 1; isTaken (candidate); ++n)
        candidate = trimmed + "_" + juce::String (n);

    return candidate;
}

// Renames, sets or, for a blank handle, removes a block's handle, and moves its OSC and script
// bindings along. A handle that differs from the current one only in case counts as unchanged.
bool RackSpaceBlockNames::setNodeHandleName (juce::uint32 nodeId, const juce::String& handle)
{
    rackspace.getState().getCachedObjects().clear();

    if (auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId)))
    {
        const auto current = node->properties["nodeHandleName"].toString();

        if (! handle.equalsIgnoreCase (current))
        {
            // Taken off before the uniqueness search, so the node no longer carries its former
            // handle while candidates are tested.
            node->properties.remove ("nodeHandleName");
            const auto unique = makeUniqueHandleName (handle);
            const auto old = current;

            if (unique.isNotEmpty())
            {
                node->properties.set ("nodeHandleName", unique);

                // Passing the old handle lets the registration drop the old OSC name before the
                // new one is added.
                if (isNodeOSCEnabled (nodeId))
                    registerBlockOSCHandle (node, unique, old);

                if (rackspace.isNodeKVScriptEnabled (nodeId))
                {
                    // The script's parameter listener is attached under a handle name, so it has
                    // to be replaced when that name changes.
                    rackspace.getScriptOwner().removeScriptParameterListener (node->getProcessor());
                    rackspace.getScriptOwner().attachScriptParameterListener (node->getProcessor(), unique);
                }
                else
                {
                    setNodeKVScriptEnabled (nodeId, false);
                }
            }
            else
            {
                node->properties.remove ("nodeOSCHandle");
                node->properties.remove ("nodeObjectScriptingName");
                // The handle property is already gone here, so the old name is passed on:
                // unregistering needs it to find the OSC entry.
                setNodeOSCEnabled (nodeId, old, false);
                setNodeKVScriptEnabled (nodeId, false);
            }

            rackspace.markChanged();
        }
    }

    rackspace.getState().getCachedObjects().rebuild();
    return true;
}

// With an empty handle or an unknown node nothing happens, and the stored flag keeps its value.
void RackSpaceBlockNames::setNodeOSCEnabled (juce::uint32 nodeId, juce::String handle, bool enabled)
{
    auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId));

    if (handle.isEmpty() || node == nullptr)
        return;

    if (enabled)
        registerBlockOSCHandle (node, handle, {});
    else
        unregisterBlockOSCHandle (node, handle);

    node->properties.set ("nodeOSCEnabled", enabled);
    rackspace.markChanged();
}

bool RackSpaceBlockNames::isNodeOSCEnabled (juce::uint32 nodeId) const
{
    if (auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId)))
        return (bool) node->properties["nodeOSCEnabled"];

    return false;
}

void RackSpaceBlockNames::setNodeKVScriptEnabled (juce::uint32 nodeId, bool enabled)
{
    auto* node = rackspace.getGraph()->getNodeForId (NodeID (nodeId));

    if (node == nullptr)
        return;

    // Removed in both cases, so enabling a block twice starts from a clean state.
    rackspace.getScriptOwner().removeScriptParameterListener (node->getProcessor());

    // The handle is read from the node, so it must be set before the script is enabled for the
    // block.
    if (enabled)
        rackspace.getScriptOwner().bindScriptCallbacksForBlock (node->properties["nodeHandleName"].toString(), node->getProcessor());
    else
        rackspace.getScriptOwner().releaseScriptMidiCallbacks (node->getProcessor());

    node->properties.set ("nodeKVScriptEnabled", enabled);
    rackspace.markChanged();
}

// Checks run from most to least specific: fixed audio blocks by node id, the instrument flag, the
// comment block, then the category text. A plug-in flagged as instrument is therefore 2 even if
// its category says "Fx". 0 means unknown.
int RackSpaceBlockNames::getPluginCategory (juce::uint32 nodeId) const
{
    auto* node = rackspace.getGraph() != nullptr ? rackspace.getGraph()->getNodeForId (NodeID (nodeId)) : nullptr;

    if (node == nullptr || node->getProcessor() == nullptr)
        return 0;

    if (nodeId == rackspace.getState().getAudioInputNodeId())
        return 5;

    if (nodeId == rackspace.getState().getAudioOutputNodeId())
        return 6;

    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (node->getProcessor());
    const auto description = instance != nullptr ? instance->getPluginDescription() : juce::PluginDescription();

    if (instance != nullptr && description.isInstrument)
        return 2;

    if (dynamic_cast<InternalPlugin*> (instance) != nullptr && description.fileOrIdentifier == InternalPluginRegistry::commentIdentifier)
        return 8;

    const auto category = instance != nullptr ? description.category : juce::String ("Unknown");

    struct Rule { const char* text; bool prefix; int code; };
    // The first matching rule wins, ignoring case. Prefix rules accept longer texts: "Fx|Delay"
    // gives 1, whereas "Synth" must match whole.
    static const Rule rules[] = {
        { "Effect", false, 1 }, { "Fx", true, 1 }, { "Reverb", true, 1 }, { "Spacial", true, 1 },
        { "Gain Control", false, 4 }, { "Audio Mixer", false, 4 }, { "Analysis", false, 4 },
        { "MIDI", true, 3 }, { "Instrument", true, 2 }, { "Synth", false, 2 }, { "Media Player", false, 2 },
    };

    for (auto& rule : rules)
        if (rule.prefix ? category.startsWithIgnoreCase (rule.text) : category.equalsIgnoreCase (rule.text))
            return rule.code;

    // Only the inter-rackspace blocks' own spelling.
    return category == "Global" ? 7 : 0;
}

juce::AttributedString RackSpaceBlockNames::getPluginInfoText (juce::uint32 nodeId) const
{
    juce::AttributedString text;
    text.setJustification (juce::Justification::left);
    auto* node = rackspace.getGraph() != nullptr ? rackspace.getGraph()->getNodeForId (NodeID (nodeId)) : nullptr;

    if (node == nullptr || node->getProcessor() == nullptr)
    {
        text.setWordWrap (juce::AttributedString::byWord);
        text.append ("Unknown");
        return text;
    }

    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (node->getProcessor());

    if (instance == nullptr)
    {
        text.setWordWrap (juce::AttributedString::byWord);
        return text;
    }

    const auto description = instance->getPluginDescription();
    text.setWordWrap (juce::AttributedString::none);
    text.append ("Name:\t " + instance->getName() + "\n");
    text.append ("Type:\t " + description.category + "\n");
    text.append ("Format: " + description.pluginFormatName);

    // The rate check also guards the division below. A latency of 256 samples at 48000 Hz shows as
    // "5.3ms", in bold because it is above zero.
    if (auto* device = rackspace.getContext().getCurrentDevice(); device != nullptr && device->getCurrentSampleRate() > 0)
    {
        const int latency = instance->getLatencySamples();
        const float ms = (float) latency / (float) device->getCurrentSampleRate() * 1000.0f;
        const juce::Font regular;
        text.append ("\nLatency: " + juce::String (latency) + " samples [" + juce::String (ms, 1) + "ms]\n",
                     ms > 0.0f ? regular.boldened() : regular);
    }

    return text;
}

// True for a placeholder still being loaded as well; getNodeName is what tells the two apart.
bool RackSpaceBlockNames::isPluginMissing (juce::uint32 nodeId) const
{
    auto* node = rackspace.getGraph() != nullptr ? rackspace.getGraph()->getNodeForId (NodeID (nodeId)) : nullptr;
    return node != nullptr && dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor()) != nullptr;
}

// Blocks with a blank handle are skipped. The map holds plain pointers to processors that the
// graph's nodes own, so it must not be used after a block is removed.
int RackSpaceBlockNames::getBlocksByHandle (juce::HashMap<juce::String, juce::AudioProcessor*>& out) const
{
    out.clear();
    int entered = 0;

    rackspace.forEachPlugin ([&] (juce::AudioProcessor* processor, juce::uint32 nodeId)
    {
        const auto handle = getNodeHandleName (nodeId);

        if (handle.trim().isNotEmpty())
        {
            out.set (handle, processor);
            ++entered;
        }
    });

    return entered;
}

void RackSpaceBlockNames::registerBlockOSCHandle (const Node* node, const juce::String& handle, const juce::String& oldHandle)
{
    // Every change of a block with an OSC handle is echoed under that handle.
    if (node != nullptr && node->getProcessor() != nullptr)
    {
        auto* processor = node->getProcessor();
        // The former echo listener is destroyed before its successor is built, so one processor
        // never has two in the map.
        oscParameterListeners.erase (processor);
        if (handle.trim().isNotEmpty())
            oscParameterListeners[processor] = std::make_unique<OSCPluginParameterListener> (*processor, handle, rackspace.getContext().getParameterFeedback());
    }

    // Echo listeners are set up even without OSC commands; the address registration below is not.
    if (rackspace.getOSCCommands() == nullptr)
        return;

    if (oldHandle.trim().isNotEmpty())
        rackspace.getOSCCommands()->removeWidgetHandle (oldHandle);

    registerPluginOSCHandle (node, handle);
}

void RackSpaceBlockNames::unregisterBlockOSCHandle (const Node* node, juce::String handle)
{
    if (node != nullptr)
        oscParameterListeners.erase (node->getProcessor());

    if (rackspace.getOSCCommands() != nullptr)
        rackspace.getOSCCommands()->removeWidgetHandle (handle);
}

void RackSpaceBlockNames::registerPluginOSCHandle (const Node* node, const juce::String& handle)
{
    if (node == nullptr || handle.isEmpty())
        return;

    // An internal block that registers handlers of its own takes precedence; the general block
    // handle is the fallback when it reports false.
    if (auto* internal = dynamic_cast<InternalPlugin*> (node->getProcessor()))
        if (internal->registerOSCHandlers (handle))
            return;

    if (rackspace.getOSCCommands() != nullptr)
        rackspace.getOSCCommands()->registerBlockHandle (handle);
}

// Drops the echo listeners only: registered OSC handles and the nodeOSCEnabled flags stay as they
// are.
void RackSpaceBlockNames::forgetOSCEchoes()
{
    oscParameterListeners.clear();
}

bool RackSpaceBlockNames::withNodeForHandle (const juce::String& handle, const std::function<void (Node*)>& function) const
{
    return rackspace.getState().getCachedObjects().withNodeForHandle (handle, function);
}
