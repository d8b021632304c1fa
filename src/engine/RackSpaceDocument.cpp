/*
 * Writes a rackspace as XML and builds one again from it, for a rackspace file of its own or as an
 * element handed to a caller. Saving goes from save to createXml, which adds the audio blocks, the
 * other blocks, connections, panels, variations and script. Loading goes from load to
 * restoreFromXml, which empties the rackspace and refills it in a fixed order: blocks before
 * connections, which name them by node id, and the script last. The two directions must agree on
 * tags, attribute names and property prefixes. They share a table of the descriptions blocks were
 * made from, an import flag, and the gig's readingVersion.
 */
#include "script/vm/ScriptCallbackScheduler.h"

#include "engine/RackSpaceDocument.h"

#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/ProgramChangeKey.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCallbackHub.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/FixedBlockKinds.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/HostedStateCheck.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/MadeFromDescription.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/ProcessorLayoutXml.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpacePreset.h"
#include "engine/StateCompression.h"
#include "plugins/KVPluginDescription.h"
#include "plugins/KnownPluginSettings.h"
#include "base/OptionKeys.h"

#include <cmath>

// Shared by all rackspaces. While it is set, restoreFromXml registers no program changes. Since
// restoreFromXml clears it as its last step, one setting covers one restore and has to be repeated
// before the next.
std::atomic<bool> RackSpaceDocument::importRunning { false };

RackSpaceDocument::RackSpaceDocument (RackSpace& r)
    : rackspace (r), context (r.getContext())
{
}

void RackSpaceDocument::setImportRunning (bool running) noexcept
{
    importRunning = running;
}

const char* const RackSpace::newerVersionMessage =
    "This file was created with a newer version of Korvane.\n"
    "Features and settings that are not available in this version of Korvane will not work!\n\n"
    "Please consider updating your Korvane to the latest version.";

namespace
{

    /** The most blocks a rackspace element may hold. */
    constexpr int maxProcessorElements = 9999999;

    /** The most inter-rackspace stereo pairs a file may ask for. */
    constexpr int maxInterRackspacePairs = 32;

    /** The description each external block was made from (the known list's record or
        the file's), so that saving writes the same record back rather than one with a
        fresh information time. Checked against the block's own description on use. */
    struct MadeFromDescriptions
    {
        // Held for every access to the map, when a description is remembered and when
        // createProcessorXml looks one up.
        juce::CriticalSection lock;
        // The key is an address used for lookup only; the map does not own the processor. An
        // address can be used again once its block is deleted, so a hit alone does not prove that
        // the record belongs to the block at hand.
        std::map<const juce::AudioProcessor*, KVPluginDescription> map;
    };

    MadeFromDescriptions& madeFrom()
    {
        // Built on the first call, which C++ makes thread-safe, so it does not depend on the order
        // in which static objects are initialised.
        static MadeFromDescriptions m;
        return m;
    }

    /** A stored value that is not a finite number takes the default. */
    double finiteOr (double value, double fallback)   { return std::isfinite (value) ? value : fallback; }
}

//==============================================================================
// The PROCESSOR element
//==============================================================================
void rememberMadeFromDescription (const juce::AudioProcessor* processor, const juce::PluginDescription& description)
{
    // Only external blocks are entered; an internal block or a null processor is ignored.
    if (processor == nullptr || dynamic_cast<const InternalPlugin*> (processor) != nullptr)
        return;

    auto& m = madeFrom();
    const juce::ScopedLock sl (m.lock);
    // A second call for the same address replaces the record, so the latest block made there
    // counts.
    m.map[processor] = KVPluginDescription (description);
}

// Returns null for a processor that is not an AudioPluginInstance, and createXml then leaves that
// node out. With uncompressedState true the state goes in as it is under the blockState tag with
// cmp="0"; otherwise it is deflated first and goes under blockStateCompressed with cmp="1".
std::unique_ptr<juce::XmlElement> RackSpaceDocument::createProcessorXml (const RackSpace& rackspace, const RackSpace::Node& node, bool uncompressedState)
{
    auto* processor = node.getProcessor();
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor);

    if (instance == nullptr)
        return nullptr;

    // A placeholder stands for a plug-in that was not created, so its description and layout come
    // from the element it was made with. Loading and saving a rackspace without the plug-in
    // therefore keeps both.
    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (processor);
    const auto* stored = placeholder != nullptr ? placeholder->getProcessorElement() : nullptr;

    auto xml = std::make_unique<juce::XmlElement> (DocumentNames::block);
    xml->setAttribute ("id", (int) node.nodeID.uid);
    // Bypass is the processor's suspended flag; restoreProcessorFromXml turns the value back into
    // suspendProcessing (true).
    xml->setAttribute ("bypass", processor->isSuspended() ? 1 : 0);

    for (int i = 0; i < node.properties.size(); ++i)
    {
        const auto propertyName = node.properties.getName (i).toString();
        const auto& value = node.properties.getValueAt (i);

        if (propertyName == "WasClosedAutomatically")
            continue;

        // XML attributes are plain text, so the prefix carries the type and the reader can set the
        // same kind of value again. A property nodeOSCEnabled that is true becomes
        // prop_bool_nodeOSCEnabled="1". Values of other kinds, such as arrays or objects, are not
        // written.
        if (value.isInt() || value.isInt64())
            xml->setAttribute ("prop_int_" + propertyName, value.toString());
        else if (value.isDouble())
            xml->setAttribute ("prop_dbl_" + propertyName, value.toString());
        else if (value.isString())
            xml->setAttribute ("prop_str_" + propertyName, value.toString());
        else if (value.isBool())
            xml->setAttribute ("prop_bool_" + propertyName, (bool) value ? 1 : 0);
    }

    // Tells the reader which state child to look for and whether to inflate it, so it must match
    // the tag chosen for the state below.
    xml->setAttribute ("cmp", uncompressedState ? 0 : 1);

    // A placeholder writes back the description it was read with, unchanged.
    const juce::XmlElement* storedPlugin = nullptr;

    if (stored != nullptr)
        for (auto* child : stored->getChildIterator())
            if (child->hasTagName (DocumentNames::plugin))
            {
                storedPlugin = child;
                break;
            }

    if (storedPlugin != nullptr)
    {
        // A copy, because the new element takes ownership of its children while the stored one
        // stays with the placeholder.
        xml->addChildElement (new juce::XmlElement (*storedPlugin));
    }
    else
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription (description);
        // The record for a live block is built from what the plug-in says of itself now; only the
        // two times below may be replaced by remembered ones.
        auto record = KnownPluginSettings::getInstance().describe (description);

        {
            auto& m = madeFrom();
            const juce::ScopedLock sl (m.lock);

            // The entry was found by address, so it is used only when it describes the same
            // plug-in from the same file. Otherwise the record keeps the times that describe gave
            // it.
            if (auto it = m.map.find (processor); it != m.map.end() && it->second.isDuplicateOf (description)
                                                  && it->second.fileOrIdentifier == description.fileOrIdentifier)
            {
                record.lastInfoUpdateTime = it->second.lastInfoUpdateTime;
                record.lastFileModTime = it->second.lastFileModTime;
            }
        }

        xml->addChildElement (record.createXml().release());
    }

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // The text is JUCE's MemoryBlock form, the byte count, a dot and then the data, which a
    // standard Base64 decoder does not read. Deflating comes before the encoding, so a reader has
    // to decode first and inflate second.
    if (uncompressedState)
        xml->createNewChildElement (DocumentNames::blockState)->addTextElement (state.toBase64Encoding());
    else
        xml->createNewChildElement (DocumentNames::blockStateCompressed)->addTextElement (deflateState (state).toBase64Encoding());

    if (placeholder != nullptr)
    {
        // Copied from the stored element and not taken from the placeholder's own buses, so the
        // layout saved is the one the plug-in had. An element without a layout stays without one.
        if (stored != nullptr)
            if (auto* layout = stored->getChildByName (DocumentNames::blockLayout))
                xml->addChildElement (new juce::XmlElement (*layout));
    }
    else
    {
        addProcessorLayoutXml (*processor, *xml);
    }

    return xml;
}

// The result tells whether the plug-in is marked for delayed loading, not whether the block was
// made: that shows in restored, which is null when no node was added. With newIds the stored id is
// ignored and the handle is assigned afresh; otherwise both are kept where possible.
bool RackSpaceDocument::restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                                 const std::function<void (const juce::String&)>& progress,
                                                 RackSpace::Node*& restored)
{
    // The cached objects stay empty while the graph changes, and each return below rebuilds them
    // first. A new early return has to do the same, or the cache stays empty after it.
    rackspace.getState().getCachedObjects().clear();
    restored = nullptr;
    bool delayedLoading = false;

    const auto description = FixedBlockKinds::readDescription (element);
    // Internal blocks are created even when placeholders are wanted; the flag is what lets them
    // past that test.
    const bool isInternal = description.pluginFormatName == InternalPlugin::formatName;

    // The global side of an inter-rackspace block belongs in the global rackspace only. Anywhere
    // else the element is skipped, with restored left null.
    if (! rackspace.isGlobalRackspace() && FixedBlockKinds::isGlobalSideInterBlock (description))
    {
        rackspace.getState().getCachedObjects().rebuild();
        return false;
    }

    {
        // The known list is asked for the delay flag alone; the block itself is made from the
        // description read from the element.
        KVPluginDescription known;

        if (KnownPluginSettings::getInstance().findByFileOrIdentifier (description.fileOrIdentifier, known)
             && known.useDelayedLoading)
            delayedLoading = true;
    }

    if (progress != nullptr)
        progress ("Loading " + rackspace.getName() + " : " + description.name);

    std::unique_ptr<juce::AudioProcessor> processor;

    // A disabled plug-in is not even tried. That case, a plug-in held back for a placeholder and a
    // failed creation all leave processor null, and the placeholder step below handles them alike.
    if ((! placeholders || isInternal) && ! KnownPluginSettings::getInstance().isDisabled (description))
    {
        juce::String error;

        // The gig makes the instance when there is one; without a gig the format manager does it,
        // with the context's sample rate and block size.
        if (auto* g = context.findGig())
            processor = g->createPluginInstance (description, false, error);
        else if (auto* fm = (&context.getFormatManager()))
            processor = fm->createPluginInstance (description, context.getSampleRate(), context.getBlockSize(), error);

        // The unloadable flag is a member of the block, so the block has to be created before it
        // can be asked. When placeholders are wanted, such a block is dropped again here and
        // replaced below.
        if (placeholders)
            if (auto* internal = dynamic_cast<InternalPlugin*> (processor.get()); internal != nullptr && internal->unloadable)
                processor.reset();
    }

    const auto* layoutXml = element.getChildByName (DocumentNames::blockLayout);

    if (processor == nullptr)
    {
        // The placeholder gets its own copy of the whole element, from which createProcessorXml
        // later takes the description and layout, so a plug-in that fails to load does not lose
        // them on the next save.
        processor = std::make_unique<ChameleonAudioProcessor> (description, placeholders,
                                                               std::make_unique<juce::XmlElement> (element));
    }
    else if (layoutXml != nullptr && isBusLayoutStored (*processor))
    {
        // The block's present layout is the starting point; the stored one is read into this copy
        // and then applied in a single call.
        auto layout = processor->getBusesLayout();
        readProcessorLayoutXml (*layoutXml, layout);

        // The block was made just now and has never been prepared, so it is not
        // released first: that would switch off a plug-in that was never switched on,
        // which some plug-ins report as a host error on every gig load. Its layout is
        // set while it is inactive, as plug-ins expect, and then it is prepared.
        processor->suspendProcessing (true);
        // A plug-in may refuse the layout, in which case JUCE leaves its buses as they were and
        // loading goes on. Connections to channels it then lacks are dropped in step 13 of
        // restoreFromXml.
        processor->setBusesLayout (layout);
        processor->prepareToPlay (context.getSampleRate(), context.getBlockSize());
        processor->suspendProcessing (false);
    }

    if (auto* midiBlock = dynamic_cast<MidiDeviceBlock*> (processor.get()))
        midiBlock->setScriptOwner (&rackspace.getScriptOwner());

    // Has to come before the processor is moved into the graph, since the pointer here is null
    // afterwards and the call would do nothing. The node holds the same object, so its address
    // still finds the record when saving.
    rememberMadeFromDescription (processor.get(), description);

    // A stored id that is already taken (the audio blocks, the global rackspace's own
    // blocks, or an earlier block of a damaged file) never replaces that block: the
    // new block gets a new id instead.
    const int storedId = element.getIntAttribute ("id", 0);
    // 0 asks for a new id.
    juce::uint32 id = 0;

    // A stored id of 5 is used when no node has 5, and becomes 0 when one does. A missing, zero or
    // negative id counts as none. Keeping stored ids matters because the connections in the file
    // refer to them.
    if (! newIds && storedId > 0 && rackspace.getGraph()->getNodeForId (RackSpace::NodeID ((juce::uint32) storedId)) == nullptr)
        id = (juce::uint32) storedId;

    auto* node = rackspace.addProcessorNode (std::move (processor), id);

    // Without a node there is nothing to restore into, so restored stays null, though the delay
    // flag is still reported.
    if (node == nullptr)
    {
        rackspace.getState().getCachedObjects().rebuild();
        return delayedLoading;
    }

    // The reverse of the prefixes written by createProcessorXml. The cut is the prefix length, 9
    // characters for prop_int_, prop_dbl_ and prop_str_ and 10 for prop_bool_, so prop_int_x sets
    // x. A prefix of another length needs its own number here. Attributes without a known prefix,
    // such as id or cmp, are passed over.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto attribute = element.getAttributeName (i);
        const auto text = element.getAttributeValue (i);

        if (attribute.startsWith ("prop_int_"))
            node->properties.set (attribute.substring (9), text.getIntValue());
        else if (attribute.startsWith ("prop_dbl_"))
            node->properties.set (attribute.substring (9), text.getDoubleValue());
        else if (attribute.startsWith ("prop_str_"))
            node->properties.set (attribute.substring (9), text);
        else if (attribute.startsWith ("prop_bool_"))
            node->properties.set (attribute.substring (10), element.getBoolAttribute (attribute));
    }

    auto handle = node->properties["nodeHandleName"].toString();

    // The loop above has already stored the handle as it stood. It is blanked first so that the
    // block does not count as a holder of its own handle, then set through blockNames, which keeps
    // handles unique, and read back because the result may differ from the one asked for.
    if (newIds && handle.isNotEmpty())
    {
        node->properties.set ("nodeHandleName", juce::String());
        rackspace.blockNames().setNodeHandleName (node->nodeID.uid, handle);
        handle = rackspace.blockNames().getNodeHandleName (node->nodeID.uid);
    }
    else if (handle.isEmpty())
    {
        // A block without nodeHandleName takes its handle from nodeOSCHandle, which also switches
        // OSC on, or failing that from nodeObjectScriptingName. With nodeOSCHandle "amp" the block
        // ends up with nodeHandleName "amp" and nodeOSCEnabled true; when both are present,
        // nodeObjectScriptingName is ignored.
        if (node->properties["nodeOSCHandle"].toString().isNotEmpty())
        {
            handle = node->properties["nodeOSCHandle"].toString();
            node->properties.set ("nodeOSCEnabled", true);
        }
        else
        {
            handle = node->properties["nodeObjectScriptingName"].toString();
        }

        if (handle.isNotEmpty())
            node->properties.set ("nodeHandleName", handle);
    }

    // Both go even when nodeHandleName was there already, so the next save writes the handle under
    // one name only.
    node->properties.remove ("nodeOSCHandle");
    node->properties.remove ("nodeObjectScriptingName");

    // An element without cmp counts as uncompressed and is read from blockState.
    const bool compressed = element.getBoolAttribute ("cmp", false);
    const juce::XmlElement* stateXml = compressed ? element.getChildByName (DocumentNames::blockStateCompressed) : nullptr;

    if (stateXml == nullptr)
        stateXml = element.getChildByName (DocumentNames::blockState);

    if (stateXml != nullptr)
    {
        // A state that is damaged, too large, or not what its plug-in format's reader
        // can take safely leaves the block in its default state, and says so in the log.
        juce::MemoryBlock state;
        juce::String problem;
        auto* processor = node->getProcessor();

        // The second check looks at the decoded bytes, so it can only follow the decoding, and it
        // is skipped when that fails. Whichever check fails leaves its reason in problem for the
        // log line below.
        if (decodeStoredState (stateXml->getAllSubText(), compressed, state, problem, maxStateSizeFor (rackspace.getContext().getOptions()))
             && isAcceptableHostedState (*processor, state.getData(), state.getSize(), problem))
        {
            // An exception thrown by a plug-in while it reads its state is held here, so that one
            // block cannot end the load of the whole rackspace.
            try
            {
                processor->setStateInformation (state.getData(), (int) state.getSize());

                // A state can change which parameters a plug-in has, so the host's list is renewed
                // only after the state is set.
                if (auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor))
                    instance->refreshParameterList();
            }
            catch (...)
            {
                // The block keeps its default state.
            }
        }
        else
        {
            juce::Logger::writeToLog ("The block \"" + description.name + "\" in rackspace \"" + rackspace.getName()
                                      + "\" keeps its default state: " + problem);
        }
    }

    // Both flags are already in the node's properties; the calls also pass them through
    // blockNames, which looks after the OSC and script side of a handle. Without a handle there is
    // nothing to switch on, so both are skipped.
    if (handle.isNotEmpty())
    {
        if ((bool) node->properties["nodeOSCEnabled"])
            rackspace.blockNames().setNodeOSCEnabled (node->nodeID.uid, handle, true);

        if ((bool) node->properties["nodeKVScriptEnabled"])
            rackspace.blockNames().setNodeKVScriptEnabled (node->nodeID.uid, true);
    }

    // Bypass comes last because applying a stored layout ends with suspendProcessing (false),
    // which would undo it if it were set earlier. The graph's lock is taken because the block is
    // already part of the graph.
    if (element.getBoolAttribute ("bypass", false))
    {
        const RackSpace::RackSpaceGraph::LockScope locked (*rackspace.getGraph());
        node->getProcessor()->suspendProcessing (true);
    }

    // Set only once the node is complete, so a caller that sees a non-null pointer has a block
    // with its properties, handle and bypass in place.
    restored = node;
    rackspace.getState().getCachedObjects().rebuild();
    return delayedLoading;
}

//==============================================================================
// The RACKSPACE element
//==============================================================================
namespace
{
    // Writes one of the two fixed audio blocks, which are not saved as ordinary block elements. A
    // null block gives an empty state and a null node gives default values, so the element is
    // written in either case.
    void writeAudioBlockXml (juce::XmlElement& parent, const char* tag, IOAudioProcessor* block,
                             const juce::AudioProcessorGraph::Node* node)
    {
        auto* e = parent.createNewChildElement (tag);
        // The conditional makes a temporary copy of the properties, which the const reference
        // keeps alive to the end of the function. With no node the set is empty, and the
        // attributes come out as an empty handle, 0 for both switches and 0.0 for both positions.
        const auto& properties = node != nullptr ? node->properties : juce::NamedValueSet();

        e->setAttribute ("handle", properties["nodeHandleName"].toString());
        e->setAttribute ("kvscript", (bool) properties["nodeKVScriptEnabled"] ? 1 : 0);
        e->setAttribute ("osc", (bool) properties["nodeOSCEnabled"] ? 1 : 0);
        e->setAttribute ("x", (double) properties.getWithDefault ("x", 0.0));
        e->setAttribute ("y", (double) properties.getWithDefault ("y", 0.0));

        juce::MemoryBlock state;

        if (block != nullptr)
            block->getStateInformation (state);

        e->addTextElement (state.toBase64Encoding());
    }
}

// Takes the whole rackspace as it stands now. Outside setlist mode it first stores the present
// widget values in the current variation, so saving also changes that variation.
std::unique_ptr<juce::XmlElement> RackSpaceDocument::createXml (bool uncompressedState)
{
    if (! context.isSetlistMode())
        if (auto* current = rackspace.variations().getList()[rackspace.variations().getCurrentVariationIndex()])
            current->captureWidgetValues();

    auto xml = std::make_unique<juce::XmlElement> (rackspace.isGlobalRackspace() ? DocumentNames::globalRackspace : DocumentNames::rackspace);

    xml->setAttribute ("name", rackspace.getName());
    xml->setAttribute ("uid", rackspace.getUid());
    xml->setAttribute ("bpm", (double) rackspace.getSettings().bpm);
    xml->setAttribute ("timeNum", rackspace.getSettings().timeNum);
    xml->setAttribute ("timeDen", rackspace.getSettings().timeDen);
    xml->setAttribute ("resetTimeInfo", rackspace.getSettings().resetTimeInfo ? 1 : 0);
    xml->setAttribute ("syncClock", rackspace.getSettings().syncClock ? 1 : 0);
    xml->setAttribute ("maxDeactivationTime", (double) rackspace.getSettings().maxDeactivationTime);
    xml->setAttribute ("maxDeactivationTimeIn", (double) rackspace.getSettings().maxDeactivationTimeIn);
    xml->setAttribute ("scriptWindowPos", rackspace.getScriptOwner().scriptWindowState);
    xml->setAttribute ("useHoldover", rackspace.getSettings().useHoldover ? 1 : 0);
    xml->setAttribute ("zoomLevel", rackspace.getSettings().zoomLevel);
    xml->setAttribute ("viewX", rackspace.getSettings().viewX);
    xml->setAttribute ("viewY", rackspace.getSettings().viewY);

    writeAudioBlockXml (*xml, DocumentNames::audioInputState, rackspace.getState().getAudioInputBlock(), rackspace.getGraph()->getNodeForId (RackSpace::NodeID (rackspace.getState().getAudioInputNodeId())));
    writeAudioBlockXml (*xml, DocumentNames::audioOutputState, rackspace.getState().getAudioOutputBlock(), rackspace.getGraph()->getNodeForId (RackSpace::NodeID (rackspace.getState().getAudioOutputNodeId())));

    const auto nodes = rackspace.getGraph()->getNodes();

    // Starts at 2 because the first two nodes of the graph are taken to be the audio input and
    // output blocks, written just above. This relies on their staying first in the graph.
    for (int i = 2; i < nodes.size(); ++i)
        if (auto e = rackspace.createProcessorXml (*nodes[i], uncompressedState))
            xml->addChildElement (e.release());

    // Ends are written as node id and channel index; a MIDI connection is told apart only by its
    // special channel index, so that value must be kept as it is.
    for (auto& c : rackspace.getGraph()->getConnections())
    {
        auto* e = xml->createNewChildElement (DocumentNames::connection);
        e->setAttribute ("srcID", (int) c.source.nodeID.uid);
        e->setAttribute ("srcChannel", c.source.channelIndex);
        e->setAttribute ("dstID", (int) c.destination.nodeID.uid);
        e->setAttribute ("dstChannel", c.destination.channelIndex);
    }

    // The element is added even without a panel view and is then empty, which the reader takes as
    // no panels.
    auto* rackViewXml = xml->createNewChildElement (DocumentNames::rackView);

    if (rackspace.getState().getPanelView() != nullptr)
        for (int i = 0; i < rackspace.getState().getPanelView()->getNumberOfPanels(); ++i)
            if (auto panel = rackspace.getState().getPanelView()->createPanelXml (i))
                rackViewXml->addChildElement (panel.release());

    // List order matters, since activePreset is a position in this list.
    for (auto* variation : rackspace.variations().getList())
        xml->addChildElement (variation->createXml().release());

    // Also tells the reader that the element carries variations: without this attribute
    // restoreFromXml leaves the rackspace's variations untouched.
    xml->setAttribute ("activePreset", rackspace.variations().getCurrentVariationIndex());

    xml->createNewChildElement (DocumentNames::scriptContent)->addTextElement (rackspace.getScriptOwner().getSourceForDocument());

    return xml;
}

// Replaces the content of the rackspace and does not merge with it. The two channel counts are
// only ever raised, so a caller may pass the same variables through several restores and end with
// the highest. With asCopy the rackspace keeps its own uid and registers no program changes.
void RackSpaceDocument::restoreFromXml (const juce::XmlElement& element, int& maxInputChannel, int& maxOutputChannel,
                                bool asCopy, bool placeholders,
                                const std::function<void (const juce::String&)>& progress)
{
    auto* g = context.findGig();

    // 1-4: the script stops, the panels go, the rackspace stops at once and loses
    // every block but its audio blocks (and the global rackspace's own blocks).
    rackspace.getScriptOwner().compileEnabled = false;
    rackspace.deactivate (true, true);

    if (rackspace.getState().getPanelView() != nullptr)
        rackspace.getState().getPanelView()->removeAllPanels();

    rackspace.removeAllPlugins (true);

    // 5-7: name, uid and the attributes.
    rackspace.setName (g != nullptr ? g->makeUniqueRackspaceName (element.getStringAttribute ("name"), &rackspace)
                                    : element.getStringAttribute ("name"));
    // The name is read back from the rackspace, since the gig may have altered the stored one to
    // make it unique.
    rackspace.getScriptOwner().setDisplayName (rackspace.getName());

    if (progress != nullptr)
        progress ("Loading " + rackspace.getName() + "...");

    // Two rackspaces of a gig must not share a uid. The stored one is taken only when no other
    // rackspace holds it; otherwise this one keeps the uid it has.
    if (! asCopy)
    {
        const auto storedUid = element.getStringAttribute ("uid");

        if (storedUid.isNotEmpty())
        {
            auto* holder = g != nullptr ? g->getRackspaceByUid (storedUid) : nullptr;

            if (holder == nullptr || holder == &rackspace)
                rackspace.setUid (storedUid);
        }
    }

    // A setting missing from the element takes a default and not the value the rackspace had
    // before, so nothing of its former settings shows through.
    rackspace.getSettings().bpm = (float) finiteOr (element.getDoubleAttribute ("bpm", 120.0), 120.0);
    rackspace.getSettings().timeNum = element.getIntAttribute ("timeNum", 4);
    rackspace.getSettings().timeDen = element.getIntAttribute ("timeDen", 4);
    // Tested for emptiness first because JUCE reads an attribute that is present but empty as
    // false, while here it has to count as true, just like a missing one.
    rackspace.getSettings().resetTimeInfo = element.getStringAttribute ("resetTimeInfo").isEmpty() ? true : element.getBoolAttribute ("resetTimeInfo", true);
    rackspace.getSettings().syncClock = element.getBoolAttribute ("syncClock", false);
    rackspace.getSettings().maxDeactivationTime = (float) finiteOr (element.getDoubleAttribute ("maxDeactivationTime", 2.5), 2.5);
    // Read after maxDeactivationTime, which is its default: a file with maxDeactivationTime="4"
    // and no maxDeactivationTimeIn gives 4 for both.
    rackspace.getSettings().maxDeactivationTimeIn = (float) finiteOr (element.getDoubleAttribute ("maxDeactivationTimeIn", rackspace.getSettings().maxDeactivationTime),
                                              rackspace.getSettings().maxDeactivationTime);
    rackspace.getScriptOwner().scriptWindowState = element.getStringAttribute ("scriptWindowPos");
    rackspace.getSettings().useHoldover = element.getBoolAttribute ("useHoldover", false);
    rackspace.getSettings().zoomLevel = finiteOr (element.getDoubleAttribute ("zoomLevel", 1.0), 1.0);
    rackspace.getSettings().viewX = element.getIntAttribute ("viewX", 0);
    rackspace.getSettings().viewY = element.getIntAttribute ("viewY", 0);

    // 8: the audio blocks.
    auto restoreAudioBlock = [this] (const juce::XmlElement* e, IOAudioProcessor* block, juce::uint32 nodeId)
    {
        // The audio blocks were kept when the rackspace was emptied, so they are filled in here
        // and not created. If the element, the block or its node is absent, nothing is changed.
        auto* node = rackspace.getGraph()->getNodeForId (RackSpace::NodeID (nodeId));

        if (e == nullptr || block == nullptr || node == nullptr)
            return;

        juce::MemoryBlock state;
        juce::String problem;

        // Always read as uncompressed, because writeAudioBlockXml never deflates. A state that
        // cannot be decoded is passed over, while position and handle are still restored.
        if (decodeStoredState (e->getAllSubText(), false, state, problem, maxStateSizeFor (rackspace.getContext().getOptions())))
            block->setStateInformation (state.getData(), (int) state.getSize());

        node->properties.set ("x", finiteOr (e->getDoubleAttribute ("x", 0.0), 0.0));
        node->properties.set ("y", finiteOr (e->getDoubleAttribute ("y", 0.0), 0.0));

        const auto handle = e->getStringAttribute ("handle");

        if (handle.isNotEmpty())
        {
            // The handle may be altered to keep it unique, so OSC is switched on below under the
            // handle read back from the block and not under the one in the file.
            rackspace.blockNames().setNodeHandleName (nodeId, handle);

            if (e->getBoolAttribute ("osc", false))
                rackspace.blockNames().setNodeOSCEnabled (nodeId, rackspace.blockNames().getNodeHandleName (nodeId), true);

            if (e->getBoolAttribute ("kvscript", false))
                rackspace.blockNames().setNodeKVScriptEnabled (nodeId, true);
        }
    };

    restoreAudioBlock (element.getChildByName (DocumentNames::audioInputState), rackspace.getState().getAudioInputBlock(), rackspace.getState().getAudioInputNodeId());
    restoreAudioBlock (element.getChildByName (DocumentNames::audioOutputState), rackspace.getState().getAudioOutputBlock(), rackspace.getState().getAudioOutputNodeId());

    // 9: the blocks.
    bool anyDelayed = false;
    int numProcessors = 0;

    for (auto* child : element.getChildWithTagNameIterator (DocumentNames::block))
    {
        if (++numProcessors > maxProcessorElements)
            break;

        // The call stands on the left of the || on purpose: with anyDelayed first, the first
        // delayed plug-in would stop the remaining blocks from being restored. New ids are not
        // asked for, because the connections read later name the stored ones.
        anyDelayed = rackspace.restoreProcessorFromXml (*child, placeholders, false, progress) || anyDelayed;
        rackspace.changed();
    }

    // 10: a short activation lets the plug-ins settle, then the rackspace fades out.
    // Not while the gig loads: it activates only the rackspace it switches to, once.
    if (g == nullptr || ! g->loadingGig.load())
    {
        // The wait is 200 ms when a plug-in is marked for delayed loading and 50 ms otherwise, and
        // only on the message thread. The dispatch loop runs other queued messages meanwhile, so
        // code on that thread can see the rackspace with its blocks but without its connections.
        rackspace.activate (true);

        if (juce::MessageManager::existsAndIsCurrentThread())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (anyDelayed ? 200 : 50);

        rackspace.deactivate (false, false);
    }

    if (progress != nullptr)
        progress ("Loading " + rackspace.getName() + "...");

    // 12: the connections; the channel counts they need are reported even when the
    // graph refuses them.
    const int channelLimit = AudioCallbackHub::maxChannels;

    for (auto* c : element.getChildWithTagNameIterator (DocumentNames::connection))
    {
        const int srcID = c->getIntAttribute ("srcID", 0);
        const int srcChannel = c->getIntAttribute ("srcChannel", 0);
        const int dstID = c->getIntAttribute ("dstID", 0);
        const int dstChannel = c->getIntAttribute ("dstChannel", 0);

        auto validChannel = [] (int channel) { return channel == RackSpace::midiChannelIndex || (channel >= 0 && channel < 65536); };

        // Ids are tested as signed numbers before the cast, which would turn -1 into 4294967295.
        // An audio channel must lie between 0 and 65535; the MIDI index is let through by name.
        if (srcID > 0 && dstID > 0 && validChannel (srcChannel) && validChannel (dstChannel))
            if (rackspace.getGraph()->addConnection ((juce::uint32) srcID, srcChannel, (juce::uint32) dstID, dstChannel))
                rackspace.changed();

        // A channel index is one less than the count it needs: a connection from channel 3 of the
        // audio input block asks for 4 input channels, capped at channelLimit. MIDI is left out
        // because its index is not an audio channel.
        if ((juce::uint32) srcID == rackspace.getState().getAudioInputNodeId() && srcID > 0 && srcChannel >= 0 && srcChannel != RackSpace::midiChannelIndex)
            maxInputChannel = juce::jmax (maxInputChannel, juce::jmin (srcChannel + 1, channelLimit));
        else if ((juce::uint32) dstID == rackspace.getState().getAudioOutputNodeId() && dstID > 0 && dstChannel >= 0 && dstChannel != RackSpace::midiChannelIndex)
            maxOutputChannel = juce::jmax (maxOutputChannel, juce::jmin (dstChannel + 1, channelLimit));
    }

    // 13: connections that cannot hold go, last first.
    {
        // The indices of this list are the ones passed to removeConnection, so nothing else may
        // add or remove connections while the loop runs.
        const auto connections = rackspace.getGraph()->getConnections();

        // Going backwards keeps the list in step with the graph: removing connection 5 moves those
        // after it, while 0 to 4 keep their places.
        for (int i = (int) connections.size(); --i >= 0;)
        {
            const auto& c = connections[(size_t) i];
            auto* src = rackspace.getGraph()->getNodeForId (c.source.nodeID);
            auto* dst = rackspace.getGraph()->getNodeForId (c.destination.nodeID);
            bool holds = src != nullptr && dst != nullptr;

            if (holds)
            {
                auto* sp = src->getProcessor();
                auto* dp = dst->getProcessor();

                // An audio channel holds only while its index is below the channel count: with 2
                // outputs, sources 0 and 1 stay and 2 goes. This can fail when a plug-in did not
                // take its stored layout or a placeholder stands in for it.
                if (c.source.isMIDI() ? ! sp->producesMidi() : c.source.channelIndex >= sp->getTotalNumOutputChannels())
                    holds = false;

                if (c.destination.isMIDI() ? ! dp->acceptsMidi() : c.destination.channelIndex >= dp->getTotalNumInputChannels())
                    holds = false;
            }

            if (! holds)
                rackspace.getGraph()->removeConnection (i);
        }
    }

    // 14: the panels.
    if (rackspace.getState().getPanelView() != nullptr)
    {
        for (auto* view : element.getChildWithTagNameIterator (DocumentNames::rackView))
        {
            for (auto* unit : view->getChildWithTagNameIterator (DocumentNames::panel))
            {
                // The earlier panels were removed at the start, so appending leaves them in the
                // order of the element.
                rackspace.getState().getPanelView()->appendPanelFromXml (*unit, rackspace.getState().getMidiAssignments(), rackspace.getState().getConsumedMidiEvents());
            }
        }
    }

    // 15: callbacks may be queued again.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setOwnerCallbacksStopped (false);

    // 16: the variations, when the element has them.
    if (element.hasAttribute ("activePreset"))
    {
        // Deletes the variations the rackspace had, so pointers to them must not be kept across a
        // restore.
        rackspace.variations().getList().clear (true);
        const int ownIndex = g != nullptr ? g->getRackspaceIndex (&rackspace) : -1;
        // ownIndex is -1 without a gig, so a true value here also means that g is not null, which
        // the assignments below rely on.
        const bool registerProgramChanges = ! asCopy && ! importRunning.load() && ownIndex >= 0;

        for (auto* presetXml : element.getChildWithTagNameIterator (DocumentNames::variation))
        {
            int pcNumber = -1;
            auto preset = RackSpacePreset::restoreFromXml (*presetXml, &rackspace, pcNumber);

            if (preset == nullptr)
                continue;

            // The position in the list, not in the element: if the second of three stored
            // variations cannot be restored, the third becomes variation 1 and its program change
            // is assigned to that index.
            const int variationIndex = rackspace.variations().getList().size();
            rackspace.variations().getList().add (preset.release());

            if (registerProgramChanges)
            {
                if (pcNumber >= 0)
                {
                    const auto pc = ProgramChangeKey::fromPacked (pcNumber);
                    g->assignProgramChange (ownIndex, variationIndex, pc.getProgram(), pc.getBankMsb(), pc.getBankLsb(), true);
                }
                else
                {
                    // A variation without a stored number is passed on as well, with program -1.
                    g->assignProgramChange (ownIndex, variationIndex, -1, 0, 0, true);
                }
            }
        }

        // A rackspace always keeps at least one variation.
        if (rackspace.variations().getList().isEmpty())
            rackspace.variations().getList().add (new RackSpacePreset (&rackspace, rackspace.variations().makeUniqueVariationName ("Default")));

        // Clamped to the list: with 3 variations a stored 7 becomes 2 and a stored -1 becomes 0.
        // The range is valid only because the step above made sure that the list is not empty.
        const int wanted = juce::jlimit (0, rackspace.variations().getList().size() - 1, element.getIntAttribute ("activePreset", 0));
        rackspace.variations().setCurrentVariationIndex (wanted);
        rackspace.variations().switchToVariation (wanted, false, true, nullptr);
    }

    // 17: the load state.
    rackspace.loading().setLoadState (placeholders ? 1 : 0);

    // 18-19: the script.
    juce::String source;

    // Several script elements are joined in document order into one source.
    for (auto* scriptXml : element.getChildWithTagNameIterator (DocumentNames::scriptContent))
        source += scriptXml->getAllSubText();

    // Compiling was switched off at the start and comes back only now, when blocks, panels and
    // variations are in place. The source is handed over even when scripting is disabled; only the
    // compile below is then skipped.
    rackspace.getScriptOwner().setSource (source);
    rackspace.getScriptOwner().compileEnabled = true;

    if (! context.state().scriptingDisabled.load())
    {
        KVScriptManager::CompileResult result;
        rackspace.getScriptOwner().compile (result, true);

        // A script that fails to compile does not fail the load: the rackspace stays, with its
        // source set, and the user is told unless the option silences it.
        if (result.status == CompileStatus::failed && ! context.getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading))
        {
            // Told once the load has ended: a gig load opens no box of its own.
            auto showError = [title = "Script error in rackspace: " + rackspace.getName(),
                              text = "The script associated with this rackspace has errors and cannot be compiled.\n\n"
                                     "After the gigfile has finished loading, please review the script for this rackspace.\n\n"
                                     + result.message]
            {
                DialogService::showMessage (DialogService::Icon::warning, title, text);
            };

            // The call may come long after this method has returned, so the lambda holds its own
            // copies of title and text and refers to nothing local.
            if (g != nullptr)
                g->runWhenLoadFinished (showError);
            else
                showError();
        }
    }

    // 20-23.
    if (! context.isLoadingGig())
        context.broadcast (NotificationNames::presetChanged);

    // Relies on the caller having set readingVersion before the restore, as load does, and on the
    // blocks being in the graph already. Without a gig the positions stay as read.
    if (g != nullptr && g->readingVersion <= 4.0f)
        convertLegacyBlockPositions();

    if (progress != nullptr)
        progress ("Loaded " + rackspace.getName());

    importRunning = false;
}

//==============================================================================
// The rackspace file
//==============================================================================
void RackSpaceDocument::convertLegacyBlockPositions()
{
    // The conversion needs the wiring view's visible area; without a main window the
    // positions are left as they are.
    if (! context.state().mainWindowExists.load())
        return;

    // Changes only the stored positions: the two audio blocks go to 0, 0 and the others are
    // brought into the range 0 to 1.
    rackspace.forEachGraphNode ([this] (RackSpace::Node* node)
    {
        if (node->nodeID.uid == rackspace.getState().getAudioInputNodeId() || node->nodeID.uid == rackspace.getState().getAudioOutputNodeId())
        {
            node->properties.set ("x", 0);
            node->properties.set ("y", 0);
        }
        else
        {
            // A value of 1.7 becomes 1.0, -0.2 becomes 0.0 and 0.4 stays; a block without a
            // position reads as 0.
            node->properties.set ("x", juce::jlimit (0.0, 1.0, (double) node->properties["x"]));
            node->properties.set ("y", juce::jlimit (0.0, 1.0, (double) node->properties["y"]));
        }
    });

    rackspace.changed();
}

// The file is parsed and its root tag checked before the rackspace is touched, so a failure result
// means that it is unchanged. Success says only that the document was read: single blocks may
// still be placeholders or keep their default state.
juce::Result RackSpaceDocument::load (const juce::File& file)
{
    juce::String problem;
    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr)
        return juce::Result::fail ("Not a valid Rack Space file: " + problem);

    if (! (root->hasTagName (DocumentNames::rackspace) || root->hasTagName (DocumentNames::globalRackspace)))
        return juce::Result::fail ("Not a valid Rack Space file");

    // A file without a version reads as 0.0, so with a gig it falls under the position conversion
    // at the end of restoreFromXml.
    const double version = root->getDoubleAttribute ("version", 0.0);
    auto* g = context.findGig();

    const int pairsInForce = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce();
    // The count in force is only ever raised. With 4 pairs in force, a file asking for 2 leaves 4,
    // one asking for 8 gives 8, and one asking for 100 gives 32; a file that names no count asks
    // for no change.
    const int pairs = juce::jlimit (1, maxInterRackspacePairs, root->getIntAttribute ("globalStereoCount", pairsInForce));

    if (pairs > pairsInForce && g != nullptr)
        g->setInterRackspacePairCount (pairs);

    // Lent to the gig for the length of the restore, where restoreFromXml reads it, and put back
    // to the current document version afterwards.
    if (g != nullptr)
        g->readingVersion = (float) version;

    // Information only; the file is loaded all the same.
    if ((float) version > RackSpace::documentVersion)
        DialogService::showMessage (DialogService::Icon::info, "Information", RackSpace::newerVersionMessage);

    // One variable serves for both channel counts because neither is used after loading a single
    // rackspace file.
    int ignored = 0;
    rackspace.restoreFromXml (*root, ignored, ignored, false, false, {});

    if (g != nullptr)
        g->readingVersion = RackSpace::documentVersion;

    rackspace.changed();
    return juce::Result::ok();
}

// Writes compressed states. The version and the pair count are added here and not in createXml, so
// an element made by createXml alone carries neither; load reads both from the root.
juce::Result RackSpaceDocument::save (const juce::File& file)
{
    auto xml = rackspace.createXml (false);
    xml->setAttribute ("version", (double) RackSpace::documentVersion);
    xml->setAttribute ("globalStereoCount", GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());

    if (SafeFileWriter::write (file, xml->toString()).failed())
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}
