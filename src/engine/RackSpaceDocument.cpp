// The rackspace's documents: the PROCESSOR element of one block, the RACKSPACE element
// of the whole rackspace and the rackspace file.
#include "script/vm/ScriptCallbackScheduler.h"

#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCallbackHub.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineServices.h"
#include "engine/FixedBlockKinds.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/MadeFromDescription.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/ProcessorLayoutXml.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpacePreset.h"
#include "engine/StateCompression.h"
#include "engine/Vst2StateCheck.h"
#include "plugins/KVPluginDescription.h"
#include "plugins/KnownPluginSettings.h"
#include "base/OptionKeys.h"

#include <cmath>

std::atomic<bool> RackSpace::importRunning { false };

void RackSpace::setImportRunning (bool running) noexcept
{
    importRunning = running;
}

const char* const RackSpace::newerVersionMessage =
    "This file was created with a newer version of Korvane.\n"
    "Features and settings that are not available in this version of Korvane will not work!\n\n"
    "Please consider updating your Korvane to the latest version.";

namespace
{
    EngineServices& services()   { return EngineServices::getInstance(); }
    GigManager* gig()            { return services().gigManager; }

    /** The most blocks a rackspace element may hold. */
    constexpr int maxProcessorElements = 9999999;

    /** The most inter-rackspace stereo pairs a file may ask for. */
    constexpr int maxInterRackspacePairs = 32;

    /** The description each external block was made from (the known list's record or
        the file's), so that saving writes the same record back rather than one with a
        fresh information time. Checked against the block's own description on use. */
    struct MadeFromDescriptions
    {
        juce::CriticalSection lock;
        std::map<const juce::AudioProcessor*, KVPluginDescription> map;
    };

    MadeFromDescriptions& madeFrom()
    {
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
    if (processor == nullptr || dynamic_cast<const InternalPlugin*> (processor) != nullptr)
        return;

    auto& m = madeFrom();
    const juce::ScopedLock sl (m.lock);
    m.map[processor] = KVPluginDescription (description);
}

std::unique_ptr<juce::XmlElement> RackSpace::createProcessorXml (const Node& node, bool uncompressedState) const
{
    auto* processor = node.getProcessor();
    auto* instance = dynamic_cast<juce::AudioPluginInstance*> (processor);

    if (instance == nullptr)
        return nullptr;

    auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (processor);
    const auto* stored = placeholder != nullptr ? placeholder->getProcessorElement() : nullptr;

    auto xml = std::make_unique<juce::XmlElement> ("PROCESSOR");
    xml->setAttribute ("id", (int) node.nodeID.uid);
    xml->setAttribute ("bypass", processor->isSuspended() ? 1 : 0);

    for (int i = 0; i < node.properties.size(); ++i)
    {
        const auto propertyName = node.properties.getName (i).toString();
        const auto& value = node.properties.getValueAt (i);

        if (propertyName == "WasClosedAutomatically")
            continue;

        if (value.isInt() || value.isInt64())
            xml->setAttribute ("prop_int_" + propertyName, value.toString());
        else if (value.isDouble())
            xml->setAttribute ("prop_dbl_" + propertyName, value.toString());
        else if (value.isString())
            xml->setAttribute ("prop_str_" + propertyName, value.toString());
        else if (value.isBool())
            xml->setAttribute ("prop_bool_" + propertyName, (bool) value ? 1 : 0);
    }

    xml->setAttribute ("cmp", uncompressedState ? 0 : 1);

    // A placeholder writes back the description it was read with, unchanged.
    const juce::XmlElement* storedPlugin = nullptr;

    if (stored != nullptr)
        for (auto* child : stored->getChildIterator())
            if (child->hasTagName ("PLUGIN"))
            {
                storedPlugin = child;
                break;
            }

    if (storedPlugin != nullptr)
    {
        xml->addChildElement (new juce::XmlElement (*storedPlugin));
    }
    else
    {
        juce::PluginDescription description;
        instance->fillInPluginDescription (description);
        auto record = KnownPluginSettings::getInstance().describe (description);

        {
            auto& m = madeFrom();
            const juce::ScopedLock sl (m.lock);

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

    if (uncompressedState)
        xml->createNewChildElement ("PROCESSORSTATE")->addTextElement (state.toBase64Encoding());
    else
        xml->createNewChildElement ("PROCESSORSTATEZ")->addTextElement (deflateState (state).toBase64Encoding());

    if (placeholder != nullptr)
    {
        if (stored != nullptr)
            if (auto* layout = stored->getChildByName ("PROCESSORLAYOUT"))
                xml->addChildElement (new juce::XmlElement (*layout));
    }
    else
    {
        addProcessorLayoutXml (*processor, *xml);
    }

    return xml;
}

bool RackSpace::restoreProcessorFromXml (const juce::XmlElement& element, bool placeholders, bool newIds,
                                         const std::function<void (const juce::String&)>& progress)
{
    state->getCachedObjects().clear();
    lastRestoredNode = nullptr;
    bool delayedLoading = false;

    const auto description = FixedBlockKinds::readDescription (element);
    const bool isInternal = description.pluginFormatName == InternalPlugin::formatName;

    if (! isGlobalRackspace() && FixedBlockKinds::isGlobalSideInterBlock (description))
    {
        state->getCachedObjects().rebuild();
        return false;
    }

    {
        KVPluginDescription known;

        if (KnownPluginSettings::getInstance().findByFileOrIdentifier (description.fileOrIdentifier, known)
             && known.useDelayedLoading)
            delayedLoading = true;
    }

    if (progress != nullptr)
        progress ("Loading " + name + " : " + description.name);

    std::unique_ptr<juce::AudioProcessor> processor;

    if ((! placeholders || isInternal) && ! KnownPluginSettings::getInstance().isDisabled (description))
    {
        juce::String error;

        if (auto* g = gig())
            processor = g->createPluginInstance (description, false, error);
        else if (auto* fm = services().formatManager)
            processor = fm->createPluginInstance (description, services().getSampleRate(), services().getBlockSize(), error);

        if (placeholders)
            if (auto* internal = dynamic_cast<InternalPlugin*> (processor.get()); internal != nullptr && internal->unloadable)
                processor.reset();
    }

    const auto* layoutXml = element.getChildByName ("PROCESSORLAYOUT");

    if (processor == nullptr)
    {
        processor = std::make_unique<ChameleonAudioProcessor> (description, placeholders,
                                                               std::make_unique<juce::XmlElement> (element));
    }
    else if (layoutXml != nullptr && isBusLayoutStored (*processor))
    {
        auto layout = processor->getBusesLayout();
        readProcessorLayoutXml (*layoutXml, layout);

        processor->suspendProcessing (true);
        processor->releaseResources();
        processor->setBusesLayout (layout);
        processor->prepareToPlay (services().getSampleRate(), services().getBlockSize());
        processor->suspendProcessing (false);
    }

    if (auto* midiBlock = dynamic_cast<MidiDeviceBlock*> (processor.get()))
        midiBlock->setScriptOwner (this);

    rememberMadeFromDescription (processor.get(), description);

    // A stored id that is already taken (the audio blocks, the global rackspace's own
    // blocks, or an earlier block of a damaged file) never replaces that block: the
    // new block gets a new id instead.
    const int storedId = element.getIntAttribute ("id", 0);
    juce::uint32 id = 0;

    if (! newIds && storedId > 0 && getGraph()->getNodeForId (NodeID ((juce::uint32) storedId)) == nullptr)
        id = (juce::uint32) storedId;

    auto* node = addProcessorNode (std::move (processor), id);

    if (node == nullptr)
    {
        state->getCachedObjects().rebuild();
        return delayedLoading;
    }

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

    if (newIds && handle.isNotEmpty())
    {
        node->properties.set ("nodeHandleName", juce::String());
        setNodeHandleName (node->nodeID.uid, handle);
        handle = getNodeHandleName (node->nodeID.uid);
    }
    else if (handle.isEmpty())
    {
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

    node->properties.remove ("nodeOSCHandle");
    node->properties.remove ("nodeObjectScriptingName");

    const bool compressed = element.getBoolAttribute ("cmp", false);
    const juce::XmlElement* stateXml = compressed ? element.getChildByName ("PROCESSORSTATEZ") : nullptr;

    if (stateXml == nullptr)
        stateXml = element.getChildByName ("PROCESSORSTATE");

    if (stateXml != nullptr)
    {
        // A state that is damaged, too large, or not what its plug-in format's reader
        // can take safely leaves the block in its default state, and says so in the log.
        juce::MemoryBlock state;
        juce::String problem;
        auto* processor = node->getProcessor();

        if (decodeStoredState (stateXml->getAllSubText(), compressed, state, problem)
             && (! isHostedVst2 (*processor)
                  || isAcceptableVst2State (state.getData(), state.getSize(), processor->getCurrentProgram(), problem)))
        {
            try
            {
                processor->setStateInformation (state.getData(), (int) state.getSize());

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
            juce::Logger::writeToLog ("The block \"" + description.name + "\" in rackspace \"" + name
                                      + "\" keeps its default state: " + problem);
        }
    }

    if (handle.isNotEmpty())
    {
        if ((bool) node->properties["nodeOSCEnabled"])
            setNodeOSCEnabled (node->nodeID.uid, handle, true);

        if ((bool) node->properties["nodeKVScriptEnabled"])
            setNodeKVScriptEnabled (node->nodeID.uid, true);
    }

    if (element.getBoolAttribute ("bypass", false))
        node->getProcessor()->suspendProcessing (true);

    lastRestoredNode = node;
    state->getCachedObjects().rebuild();
    return delayedLoading;
}

//==============================================================================
// The RACKSPACE element
//==============================================================================
namespace
{
    void writeAudioBlockXml (juce::XmlElement& parent, const char* tag, IOAudioProcessor* block,
                             const juce::AudioProcessorGraph::Node* node)
    {
        auto* e = parent.createNewChildElement (tag);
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

std::unique_ptr<juce::XmlElement> RackSpace::createXml (bool uncompressedState)
{
    if (! services().setlistMode.load())
        if (auto* current = state->getVariations()[state->getActivePreset()])
            current->captureWidgetValues();

    auto xml = std::make_unique<juce::XmlElement> (isGlobalRackspace() ? "GLOBALRACKSPACE" : "RACKSPACE");

    xml->setAttribute ("name", name);
    xml->setAttribute ("uid", uid);
    xml->setAttribute ("bpm", (double) settings.bpm);
    xml->setAttribute ("timeNum", settings.timeNum);
    xml->setAttribute ("timeDen", settings.timeDen);
    xml->setAttribute ("resetTimeInfo", settings.resetTimeInfo ? 1 : 0);
    xml->setAttribute ("syncClock", settings.syncClock ? 1 : 0);
    xml->setAttribute ("maxDeactivationTime", (double) settings.maxDeactivationTime);
    xml->setAttribute ("maxDeactivationTimeIn", (double) settings.maxDeactivationTimeIn);
    xml->setAttribute ("scriptWindowPos", scriptWindowState);
    xml->setAttribute ("useHoldover", settings.useHoldover ? 1 : 0);
    xml->setAttribute ("zoomLevel", settings.zoomLevel);
    xml->setAttribute ("viewX", settings.viewX);
    xml->setAttribute ("viewY", settings.viewY);

    writeAudioBlockXml (*xml, "PROCESSORSTATE_IN", state->getAudioInputBlock(), getGraph()->getNodeForId (NodeID (state->getAudioInputNodeId())));
    writeAudioBlockXml (*xml, "PROCESSORSTATE_OUT", state->getAudioOutputBlock(), getGraph()->getNodeForId (NodeID (state->getAudioOutputNodeId())));

    const auto nodes = getGraph()->getNodes();

    for (int i = 2; i < nodes.size(); ++i)
        if (auto e = createProcessorXml (*nodes[i], uncompressedState))
            xml->addChildElement (e.release());

    for (auto& c : getGraph()->getConnections())
    {
        auto* e = xml->createNewChildElement ("CONNECTION");
        e->setAttribute ("srcID", (int) c.source.nodeID.uid);
        e->setAttribute ("srcChannel", c.source.channelIndex);
        e->setAttribute ("dstID", (int) c.destination.nodeID.uid);
        e->setAttribute ("dstChannel", c.destination.channelIndex);
    }

    auto* rackViewXml = xml->createNewChildElement ("RACKVIEW");

    if (state->getPanelView() != nullptr)
        for (int i = 0; i < state->getPanelView()->getNumberOfPanels(); ++i)
            if (auto panel = state->getPanelView()->createPanelXml (i))
                rackViewXml->addChildElement (panel.release());

    for (auto* variation : state->getVariations())
        xml->addChildElement (variation->createXml().release());

    xml->setAttribute ("activePreset", state->getActivePreset());

    xml->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (getSourceForDocument());

    return xml;
}

void RackSpace::restoreFromXml (const juce::XmlElement& element, int& maxInputChannel, int& maxOutputChannel,
                                bool asCopy, bool placeholders,
                                const std::function<void (const juce::String&)>& progress)
{
    auto* g = gig();

    // 1-4: the script stops, the panels go, the rackspace stops at once and loses
    // every block but its audio blocks (and the global rackspace's own blocks).
    compileEnabled = false;
    deactivate (true, true);

    if (state->getPanelView() != nullptr)
        state->getPanelView()->removeAllPanels();

    removeAllPlugins (true);

    // 5-7: name, uid and the attributes.
    name = g != nullptr ? g->makeUniqueRackspaceName (element.getStringAttribute ("name"), this)
                        : element.getStringAttribute ("name");
    displayName = name;

    if (progress != nullptr)
        progress ("Loading " + name + "...");

    if (! asCopy)
    {
        const auto storedUid = element.getStringAttribute ("uid");

        if (storedUid.isNotEmpty())
        {
            auto* holder = g != nullptr ? g->getRackspaceByUid (storedUid) : nullptr;

            if (holder == nullptr || holder == this)
                uid = storedUid;
        }
    }

    settings.bpm = (float) finiteOr (element.getDoubleAttribute ("bpm", 120.0), 120.0);
    settings.timeNum = element.getIntAttribute ("timeNum", 4);
    settings.timeDen = element.getIntAttribute ("timeDen", 4);
    settings.resetTimeInfo = element.getStringAttribute ("resetTimeInfo").isEmpty() ? true : element.getBoolAttribute ("resetTimeInfo", true);
    settings.syncClock = element.getBoolAttribute ("syncClock", false);
    settings.maxDeactivationTime = (float) finiteOr (element.getDoubleAttribute ("maxDeactivationTime", 2.5), 2.5);
    settings.maxDeactivationTimeIn = (float) finiteOr (element.getDoubleAttribute ("maxDeactivationTimeIn", settings.maxDeactivationTime),
                                              settings.maxDeactivationTime);
    scriptWindowState = element.getStringAttribute ("scriptWindowPos");
    settings.useHoldover = element.getBoolAttribute ("useHoldover", false);
    settings.zoomLevel = finiteOr (element.getDoubleAttribute ("zoomLevel", 1.0), 1.0);
    settings.viewX = element.getIntAttribute ("viewX", 0);
    settings.viewY = element.getIntAttribute ("viewY", 0);

    // 8: the audio blocks.
    auto restoreAudioBlock = [this] (const juce::XmlElement* e, IOAudioProcessor* block, juce::uint32 nodeId)
    {
        auto* node = getGraph()->getNodeForId (NodeID (nodeId));

        if (e == nullptr || block == nullptr || node == nullptr)
            return;

        juce::MemoryBlock state;
        juce::String problem;

        if (decodeStoredState (e->getAllSubText(), false, state, problem))
            block->setStateInformation (state.getData(), (int) state.getSize());

        node->properties.set ("x", finiteOr (e->getDoubleAttribute ("x", 0.0), 0.0));
        node->properties.set ("y", finiteOr (e->getDoubleAttribute ("y", 0.0), 0.0));

        const auto handle = e->getStringAttribute ("handle");

        if (handle.isNotEmpty())
        {
            setNodeHandleName (nodeId, handle);

            if (e->getBoolAttribute ("osc", false))
                setNodeOSCEnabled (nodeId, getNodeHandleName (nodeId), true);

            if (e->getBoolAttribute ("kvscript", false))
                setNodeKVScriptEnabled (nodeId, true);
        }
    };

    restoreAudioBlock (element.getChildByName ("PROCESSORSTATE_IN"), state->getAudioInputBlock(), state->getAudioInputNodeId());
    restoreAudioBlock (element.getChildByName ("PROCESSORSTATE_OUT"), state->getAudioOutputBlock(), state->getAudioOutputNodeId());

    // 9: the blocks.
    bool anyDelayed = false;
    int numProcessors = 0;

    for (auto* child : element.getChildWithTagNameIterator ("PROCESSOR"))
    {
        if (++numProcessors > maxProcessorElements)
            break;

        anyDelayed = restoreProcessorFromXml (*child, placeholders, false, progress) || anyDelayed;
        changed();
    }

    // 10: a short activation lets the plug-ins settle, then the rackspace fades out.
    activate (true);

    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (anyDelayed ? 200 : 50);

    deactivate (false, false);

    if (progress != nullptr)
        progress ("Loading " + name + "...");

    // 12: the connections; the channel counts they need are reported even when the
    // graph refuses them.
    const int channelLimit = AudioCallbackHub::maxChannels;

    for (auto* c : element.getChildWithTagNameIterator ("CONNECTION"))
    {
        const int srcID = c->getIntAttribute ("srcID", 0);
        const int srcChannel = c->getIntAttribute ("srcChannel", 0);
        const int dstID = c->getIntAttribute ("dstID", 0);
        const int dstChannel = c->getIntAttribute ("dstChannel", 0);

        auto validChannel = [] (int channel) { return channel == midiChannelIndex || (channel >= 0 && channel < 65536); };

        if (srcID > 0 && dstID > 0 && validChannel (srcChannel) && validChannel (dstChannel))
            if (getGraph()->addConnection ((juce::uint32) srcID, srcChannel, (juce::uint32) dstID, dstChannel))
                changed();

        if ((juce::uint32) srcID == state->getAudioInputNodeId() && srcID > 0 && srcChannel >= 0 && srcChannel != midiChannelIndex)
            maxInputChannel = juce::jmax (maxInputChannel, juce::jmin (srcChannel + 1, channelLimit));
        else if ((juce::uint32) dstID == state->getAudioOutputNodeId() && dstID > 0 && dstChannel >= 0 && dstChannel != midiChannelIndex)
            maxOutputChannel = juce::jmax (maxOutputChannel, juce::jmin (dstChannel + 1, channelLimit));
    }

    // 13: connections that cannot hold go, last first.
    {
        const auto connections = getGraph()->getConnections();

        for (int i = (int) connections.size(); --i >= 0;)
        {
            const auto& c = connections[(size_t) i];
            auto* src = getGraph()->getNodeForId (c.source.nodeID);
            auto* dst = getGraph()->getNodeForId (c.destination.nodeID);
            bool holds = src != nullptr && dst != nullptr;

            if (holds)
            {
                auto* sp = src->getProcessor();
                auto* dp = dst->getProcessor();

                if (c.source.isMIDI() ? ! sp->producesMidi() : c.source.channelIndex >= sp->getTotalNumOutputChannels())
                    holds = false;

                if (c.destination.isMIDI() ? ! dp->acceptsMidi() : c.destination.channelIndex >= dp->getTotalNumInputChannels())
                    holds = false;
            }

            if (! holds)
                getGraph()->removeConnection (i);
        }
    }

    // 14: the panels.
    if (state->getPanelView() != nullptr)
    {
        for (auto* view : element.getChildWithTagNameIterator ("RACKVIEW"))
        {
            for (auto* unit : view->getChildWithTagNameIterator ("RACKUNIT"))
            {
                state->getPanelView()->appendPanelFromXml (*unit, state->getMidiAssignments(), state->getConsumedMidiEvents());
            }
        }
    }

    // 15: callbacks may be queued again.
    if (auto* scheduler = ScriptCallbackScheduler::getInstance())
        scheduler->setOwnerCallbacksStopped (false);

    // 16: the variations, when the element has them.
    if (element.hasAttribute ("activePreset"))
    {
        state->getVariations().clear (true);
        const int ownIndex = g != nullptr ? g->getRackspaceIndex (this) : -1;
        const bool registerProgramChanges = ! asCopy && ! importRunning.load() && ownIndex >= 0;

        for (auto* presetXml : element.getChildWithTagNameIterator ("PRESET"))
        {
            int pcNumber = -1;
            auto preset = RackSpacePreset::restoreFromXml (*presetXml, this, pcNumber);

            if (preset == nullptr)
                continue;

            const int variationIndex = state->getVariations().size();
            state->getVariations().add (preset.release());

            if (registerProgramChanges)
            {
                if (pcNumber >= 0)
                {
                    const int bank = (pcNumber >> 8) & 0xFFFF;
                    g->assignProgramChange (ownIndex, variationIndex, pcNumber & 0xFF, (bank >> 7) & 127, bank & 127, true);
                }
                else
                {
                    g->assignProgramChange (ownIndex, variationIndex, -1, 0, 0, true);
                }
            }
        }

        // A rackspace always keeps at least one variation.
        if (state->getVariations().isEmpty())
            state->getVariations().add (new RackSpacePreset (this, makeUniqueVariationName ("Default")));

        const int wanted = juce::jlimit (0, state->getVariations().size() - 1, element.getIntAttribute ("activePreset", 0));
        state->setActivePreset (wanted);
        switchToVariation (wanted, false, true, nullptr);
    }

    // 17: the load state.
    setLoadState (placeholders ? 1 : 0);

    // 18-19: the script.
    juce::String source;

    for (auto* scriptXml : element.getChildWithTagNameIterator ("SCRIPT_CONTENT"))
        source += scriptXml->getAllSubText();

    setSource (source);
    compileEnabled = true;

    if (! services().scriptingDisabled.load())
    {
        CompileResult result;
        compile (result, true);

        if (result.status == CompileStatus::failed && ! services().getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading))
        {
            DialogService::showMessage (DialogService::Icon::warning, "Script error in rackspace: " + name,
                                        "The script associated with this rackspace has errors and cannot be compiled.\n\n"
                                        "After the gigfile has finished loading, please review the script for this rackspace.\n\n"
                                        + result.message);
        }
    }

    // 20-23.
    if (! services().isLoadingGig())
        services().broadcast (NotificationNames::presetChanged);

    if (g != nullptr && g->readingVersion <= 4.0f)
        convertLegacyBlockPositions();

    if (progress != nullptr)
        progress ("Loaded " + name);

    importRunning = false;
}

//==============================================================================
// The rackspace file
//==============================================================================
juce::Result RackSpace::loadDocument (const juce::File& file)
{
    juce::String problem;
    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr)
        return juce::Result::fail ("Not a valid Rack Space file: " + problem);

    if (! (root->hasTagName ("RACKSPACE") || root->hasTagName ("GLOBALRACKSPACE")))
        return juce::Result::fail ("Not a valid Rack Space file");

    const double version = root->getDoubleAttribute ("version", 0.0);
    auto* g = gig();

    const int pairsInForce = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce();
    const int pairs = juce::jlimit (1, maxInterRackspacePairs, root->getIntAttribute ("globalStereoCount", pairsInForce));

    if (pairs > pairsInForce && g != nullptr)
        g->setInterRackspacePairCount (pairs);

    if (g != nullptr)
        g->readingVersion = (float) version;

    if ((float) version > documentVersion)
        DialogService::showMessage (DialogService::Icon::info, "Information", newerVersionMessage);

    int ignored = 0;
    restoreFromXml (*root, ignored, ignored, false, false, {});

    if (g != nullptr)
        g->readingVersion = documentVersion;

    changed();
    return juce::Result::ok();
}

juce::Result RackSpace::saveDocument (const juce::File& file)
{
    auto xml = createXml (false);
    xml->setAttribute ("version", (double) documentVersion);
    xml->setAttribute ("globalStereoCount", GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());

    if (SafeFileWriter::write (file, xml->toString()).failed())
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}
