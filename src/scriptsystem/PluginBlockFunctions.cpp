/*
 * Fills the catalogue's table with the functions a script calls on a plug-in block. Each pops its
 * arguments in reverse, the block handle last, and nearly all resolve that handle through
 * popBlock, with processorOf leading on to the processor. Functions with a result push one value
 * even when there is no block, so the script's stack stays balanced. Work for later is passed to
 * ScriptTargets::postToBlock as a lambda that captures its values by copy and receives the live
 * rackspace and node as arguments, so it must not use the node pointer popped earlier.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptTargets.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "base/StatusMessages.h"
#include "engine/PluginPresetFiles.h"
#include "engine/PresetMenus.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/WiringHost.h"
#include "widgets/VantorWidget.h"

/*
    The plug-in block functions of rackspace scripts: parameters, programs, bypass,
    captions, user presets, editor windows and replacing the plug-in.

    A block handle of -1 (a plug-in missing or not enabled for scripts) stops the
    script; a null handle gives the defaults. Parameters, programs and bypass are read
    and set on the script's thread; what touches windows, captions, presets or the
    graph is posted to the message thread, where the block is looked up again by its
    rackspace and node id and nothing happens when it is gone.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using Node = juce::AudioProcessorGraph::Node;

    /** The block of a handle: null for a null handle; -1 or a block the rackspace no
        longer holds raises the missing-plug-in error. */
    Node* popBlock (RuntimeEngine& e)
    {
        const auto* handle = e.popReference();
        // Null is tested first because requireBlock returns a reference and has no way to say "no
        // block". Callers therefore have to allow for null, directly or through processorOf.
        return handle == nullptr ? nullptr : &ScriptTargets::requireBlock (e, handle);
    }

    juce::AudioProcessor* processorOf (Node* node)
    {
        // Folds a null node and a node without a processor into one null, so callers need a single
        // test.
        return node != nullptr ? node->getProcessor() : nullptr;
    }

    RackSpace* ownRackspace (RuntimeEngine& e)
    {
        // Gives null when there is no rackspace or when it is of another kind, so callers test the
        // result before using it.
        return dynamic_cast<RackSpace*> (ScriptTargets::rackspaceOf (e));
    }

    juce::Array<juce::PluginDescription> knownPlugins()
    {
        auto& host = WiringHost::get();
        // The host's callback may be unset and may itself return null; both cases end in an empty
        // list.
        auto* list = host.knownPlugins ? host.knownPlugins() : nullptr;

        // The list copies its entries under its own lock.
        return list != nullptr ? list->getTypes() : juce::Array<juce::PluginDescription>();
    }

    juce::StringArray userPresetNames (juce::AudioProcessor* processor)
    {
        // User presets exist only for real plug-in instances. A null processor or one of another
        // kind gives no names, hence a count of 0.
        auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (processor);
        return plugin != nullptr ? getPluginUserPresetNames (*plugin) : juce::StringArray();
    }

    void showEditor (RackSpace& rackspace, Node& node)
    {
        // Touches windows, so call it only from a lambda posted to the message thread, as
        // OpenPlugin and SetPluginEditorXYPosition do.
        if (auto* window = PluginWindow::getWindowFor (&rackspace, &node, 0))
        {
            window->setVisible (true);
            window->toFront (true);
        }
    }
}

void SystemFunctionFamilies::addPluginBlockFunctions (Table& t)
{
    //==============================================================================
    // Parameters and programs

    t[{ G::pluginBlocks, "GetParameterCount" }] = [] (RuntimeEngine& e)
    {
        auto* p = processorOf (popBlock (e));
        e.pushInt (p != nullptr ? p->getParameters().size() : 0);
    };

    t[{ G::pluginBlocks, "GetParameter" }] = [] (RuntimeEngine& e)
    {
        // The index lies above the handle, so it is popped first. A negative index becomes 0:
        // asking for -3 reads the first parameter.
        const auto index = juce::jmax (0, e.popInt());
        auto* p = processorOf (popBlock (e));
        // JUCE's array operator returns a null pointer for an index past the end, so an index that
        // is too high needs no test here and gives 0.0.
        auto* parameter = p != nullptr ? p->getParameters()[index] : nullptr;
        e.pushDouble (parameter != nullptr ? (double) parameter->getValue() : 0.0);
    };

    t[{ G::pluginBlocks, "GetParameterName" }] = [] (RuntimeEngine& e)
    {
        const auto index = juce::jmax (0, e.popInt());
        auto* p = processorOf (popBlock (e));
        auto* parameter = p != nullptr ? p->getParameters()[index] : nullptr;
        // The 1024 is the longest name asked for.
        e.pushString (parameter != nullptr ? parameter->getName (1024) : juce::String());
    };

    t[{ G::pluginBlocks, "GetParameterText" }] = [] (RuntimeEngine& e)
    {
        const auto index = juce::jmax (0, e.popInt());
        auto* p = processorOf (popBlock (e));
        auto* parameter = p != nullptr ? p->getParameters()[index] : nullptr;
        e.pushString (parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String());
    };

    t[{ G::pluginBlocks, "SetParameter" }] = [] (RuntimeEngine& e)
    {
        // JUCE parameters take normalised values, so the value is limited to 0..1 before it is
        // set: 1.7 becomes 1.0 and -0.2 becomes 0.0.
        const auto value = (float) juce::jlimit (0.0, 1.0, e.popDouble());
        const auto index = juce::jmax (0, e.popInt());
        auto* p = processorOf (popBlock (e));

        // The notifying call is used so that the parameter's listeners and the host hear of the
        // change, which a plain setValue would not tell them.
        if (auto* parameter = p != nullptr ? p->getParameters()[index] : nullptr)
            parameter->setValueNotifyingHost (value);
    };

    t[{ G::pluginBlocks, "GetPresetCount" }] = [] (RuntimeEngine& e)
    {
        auto* p = processorOf (popBlock (e));
        // In this and the next three functions a preset is one of the processor's own programs,
        // not a user preset file as in the functions further down.
        e.pushInt (p != nullptr ? p->getNumPrograms() : 0);
    };

    t[{ G::pluginBlocks, "GetActivePreset" }] = [] (RuntimeEngine& e)
    {
        auto* p = processorOf (popBlock (e));
        e.pushInt (p != nullptr ? p->getCurrentProgram() : 0);
    };

    t[{ G::pluginBlocks, "GetPresetName" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        auto* p = processorOf (popBlock (e));
        // The index is not raised to 0 here, so -1 gives an empty string where GetParameterName
        // would answer for the first entry.
        e.pushString (p != nullptr && juce::isPositiveAndBelow (index, p->getNumPrograms()) ? p->getProgramName (index) : juce::String());
    };

    t[{ G::pluginBlocks, "SelectPreset" }] = [] (RuntimeEngine& e)
    {
        // A negative index selects program 0, while one at or past the program count is ignored.
        const auto index = juce::jmax (0, e.popInt());
        auto* node = popBlock (e);
        auto* p = processorOf (node);

        // A processor implies a node, so node can be dereferenced here. The switch happens in the
        // posted lambda, so GetActivePreset called straight afterwards may still report the old
        // program.
        if (p != nullptr && index < p->getNumPrograms())
            ScriptTargets::postToBlock (e, *node, [index] (RackSpace&, Node& live)
            {
                // The processor and the count are tested again because either may have changed
                // between the posting and this run.
                if (auto* processor = live.getProcessor(); processor != nullptr && index < processor->getNumPrograms())
                    processor->setCurrentProgram (index);
            });
    };

    //==============================================================================
    // Bypass and caption

    t[{ G::pluginBlocks, "SetPluginBypassed" }] = [] (RuntimeEngine& e)
    {
        // Only values above 0 bypass the block; 0 and negative numbers make it active again.
        const bool bypass = e.popInt() > 0;
        auto* node = popBlock (e);

        // The rackspace is addressed by node id, and the call is made at once instead of being
        // posted.
        if (auto* r = ownRackspace (e); r != nullptr && node != nullptr)
            r->setPluginBypassed (node->nodeID.uid, bypass);
    };

    t[{ G::pluginBlocks, "IsPluginBypassed" }] = [] (RuntimeEngine& e)
    {
        auto* node = popBlock (e);
        auto* r = ownRackspace (e);
        // The rackspace's two audio nodes are ruled out before isPluginBypassed is asked, so they
        // always report 0. The null tests have to stay in front, since the later terms use both
        // pointers.
        const bool bypassed = r != nullptr && node != nullptr
                               && node->nodeID.uid != r->getAudioNodeId (true) && node->nodeID.uid != r->getAudioNodeId (false)
                               && r->isPluginBypassed (node->nodeID.uid);
        e.pushInt (bypassed ? 1 : 0);
    };

    t[{ G::pluginBlocks, "GetPluginCaption" }] = [] (RuntimeEngine& e)
    {
        auto* node = popBlock (e);
        auto* r = ownRackspace (e);
        e.pushString (r != nullptr && node != nullptr ? r->blockNames().getNodeName (node) : juce::String());
    };

    // The caption is the block's own, so it is set in the block's rackspace (the one
    // the script belongs to), on the message thread where the graph's properties live.
    t[{ G::pluginBlocks, "SetPluginCaption" }] = [] (RuntimeEngine& e)
    {
        // Popped before the handle and captured by copy, because the lambda runs after this
        // function has returned.
        const auto caption = e.popString();

        if (auto* node = popBlock (e))
            ScriptTargets::postToBlock (e, *node, [caption] (RackSpace& r, Node& live) { r.blockNames().setNodeName (&live, caption); });
    };

    t[{ G::pluginBlocks, "GetPluginInfo" }] = [] (RuntimeEngine& e)
    {
        const auto code = e.popInt();
        // The block is resolved whatever the code is, so a missing plug-in raises its error even
        // for an unknown code.
        auto* p = processorOf (popBlock (e));
        const auto name = p != nullptr ? p->getName() : juce::String();

        if (code == 0)
        {
            e.pushString (name);
        }
        else if (code == 1)
        {
            juce::String maker;

            // The maker is not read from the processor but looked up in the known plug-ins by
            // name. The first entry with that name wins, so plug-ins sharing a name report the
            // same maker; without a match the text stays empty.
            for (const auto& d : knownPlugins())
                if (d.name == name)
                {
                    maker = d.manufacturerName;
                    break;
                }

            e.pushString (maker);
        }
        else
        {
            // An unknown code is answered with this text instead of an error, so the script runs
            // on.
            e.pushString ("Unknown infocode");
        }
    };

    //==============================================================================
    // User presets

    t[{ G::pluginBlocks, "GetKVPresetListCount" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (userPresetNames (processorOf (popBlock (e))).size());
    };

    t[{ G::pluginBlocks, "GetKVPresetList" }] = [] (RuntimeEngine& e)
    {
        // Arrays have a fixed capacity, so a long list is read in chunks counted from 0. A script
        // can ask for chunk after chunk until one comes back empty.
        const auto chunk = e.popInt();
        const auto names = userPresetNames (processorOf (popBlock (e)));
        std::unique_ptr<KVSDynamicArrayInstance<juce::String>> array (e.makeStringArray());
        // Multiplied in 64 bits so that a huge chunk number cannot overflow. With a capacity of
        // 1000, chunk 2 would start at name 2000.
        const auto start = (juce::int64) chunk * KVSDynamicArray::capacity;
        int length = 0;

        // A negative chunk skips the loop and a start past the last name never enters it, so both
        // give an empty array. The cast back to int loses nothing, because i is below
        // names.size().
        if (chunk >= 0)
            for (auto i = start; i < names.size() && length < KVSDynamicArray::capacity; ++i)
                array->elements[length++] = names[(int) i];

        array->setLength (length);
        e.pushNewObject (array.release());
    };

    t[{ G::pluginBlocks, "LoadKVPreset" }] = [] (RuntimeEngine& e)
    {
        const auto presetName = e.popString();
        auto* node = popBlock (e);

        if (node == nullptr)
            return;

        ScriptTargets::postToBlock (e, *node, [presetName] (RackSpace&, Node& live)
        {
            auto* plugin = dynamic_cast<juce::AudioPluginInstance*> (live.getProcessor());
            const auto pluginName = live.getProcessor() != nullptr ? live.getProcessor()->getName() : juce::String();
            // The null test comes first, so a processor that is no plug-in instance skips the file
            // and is reported as a failed load.
            const bool loaded = plugin != nullptr && loadPluginPresetFile (plugin, presetName);
            // For a plug-in Synth and a preset Warm this reads "Synth:Warm loaded." or "Synth:Warm
            // failed to load."
            const auto text = pluginName + ":" + presetName + (loaded ? " loaded." : " failed to load.");

            if (loaded)
                showStatusInfo (text, true);
            else
                showStatusMessage (juce::String (statusErrorPrefix) + text, true);

            // The script log gets the line in both cases and without the error prefix, which only
            // the status display carries.
            ScriptRuntimeLog::postScriptLogLine (text, false);
        });
    };

    //==============================================================================
    // Widgets, editor windows and replacement

    t[{ G::pluginBlocks, "RefreshWidgetsMappedToPlugin" }] = [] (RuntimeEngine& e)
    {
        if (auto* node = popBlock (e))
            ScriptTargets::postToBlock (e, *node, [] (RackSpace& r, Node& live)
            {
                // Without a processor the count is 0, so the range test below rejects every
                // widget.
                const auto count = live.getProcessor() != nullptr ? live.getProcessor()->getParameters().size() : 0;

                r.widgets().forEachWidget ([&live, count] (PanelWidget* panelWidget)
                {
                    auto* w = dynamic_cast<VantorWidget*> (panelWidget);

                    // A widget is refreshed only when it is mapped to this block and its parameter
                    // index still exists. The value flows from the plug-in to the widget, read
                    // through the widget's own binding.
                    if (w != nullptr && w->getMappedNodeId() == live.nodeID.uid
                         && juce::isPositiveAndBelow (w->getMappedParameter(), count))
                        w->setValue (w->binding().getParameterValue());

                    return false;
                });
            });
    };

    t[{ G::pluginBlocks, "OpenPlugin" }] = [] (RuntimeEngine& e)
    {
        if (auto* node = popBlock (e))
            ScriptTargets::postToBlock (e, *node, [] (RackSpace& r, Node& live) { showEditor (r, live); });
    };

    // -1 names no window: nothing to close.
    t[{ G::pluginBlocks, "ClosePlugin" }] = [] (RuntimeEngine& e)
    {
        // Pops the raw handle instead of using popBlock, which would stop the script for -1 or a
        // block that is gone. Here both simply end the call.
        const auto* handle = e.popReference();
        auto* rackspace = ScriptTargets::rackspaceOf (e);

        // The order matters: null and -1 are sorted out before the rackspace is asked, and the
        // pointer is cast to a node only once the rackspace is known to hold it.
        if (handle == nullptr || handle == reinterpret_cast<const void*> (-1) || rackspace == nullptr
             || ! rackspace->containsNode (handle))
            return;

        ScriptTargets::postToBlock (e, *static_cast<const Node*> (handle), [] (RackSpace& r, Node& live)
        {
            // Deleting the window is what closes it. Without an open window nothing happens.
            if (auto* window = PluginWindow::findWindowFor (&r, live.nodeID.uid))
                delete window;
        });
    };

    t[{ G::pluginBlocks, "SetPluginEditorXYPosition" }] = [] (RuntimeEngine& e)
    {
        // y was pushed last and comes off first; swapping these two lines would swap the
        // coordinates.
        const auto y = e.popInt();
        const auto x = e.popInt();

        if (auto* node = popBlock (e))
            ScriptTargets::postToBlock (e, *node, [x, y] (RackSpace& r, Node& live)
            {
                // Tested before showEditor, so a block without an editor is never asked for a
                // window.
                if (live.getProcessor() == nullptr || ! live.getProcessor()->hasEditor())
                    return;

                // The window is brought up first so that there is one to find and move. The lookup
                // below may still give null, and then nothing is moved.
                showEditor (r, live);

                if (auto* window = PluginWindow::findWindowFor (&r, live.nodeID.uid))
                    window->setTopLeftPosition (x, y);
            });
    };

    t[{ G::pluginBlocks, "ReplacePlugin" }] = [] (RuntimeEngine& e)
    {
        const auto path = e.popString();
        auto* node = popBlock (e);

        if (node == nullptr)
            return;

        // The path must equal a known entry's identifier exactly. If none matches, nothing is
        // posted and the present plug-in stays.
        for (const auto& d : knownPlugins())
        {
            if (d.fileOrIdentifier == path)
            {
                // The description is captured by copy, because the list it comes from is gone by
                // the time the lambda runs.
                ScriptTargets::postToBlock (e, *node, [d] (RackSpace& r, Node& live)
                {
                    // The id is taken first and used for both steps, so nothing below reads the
                    // live node once its replacement has begun.
                    const auto nodeId = live.nodeID.uid;
                    // The windows must be closed before the replacement: an editor belongs to its
                    // processor and, by JUCE's rules, may not outlive it.
                    PluginWindow::closeCurrentlyOpenWindowsFor (&r, nodeId);
                    r.replacePlugin (nodeId, d);
                });
                // Stops at the first match, so a plug-in listed twice is still replaced only once.
                return;
            }
        }
    };
}
