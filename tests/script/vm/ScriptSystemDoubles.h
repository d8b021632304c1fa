/*
 * Backs the script-facing interfaces with plain maps, arrays and vectors, so a test can set state
 * directly and read back what a script did. A script owner hands out a rackspace pointer and, for
 * a scriptlet owner, its own parameter block. The rackspace pairs a real graph with a map of
 * handles, so lookups go from handle to node id to node. Widgets and scriptlet blocks are known to
 * the object registry from construction to destruction. Owner and services hold rackspaces by raw
 * pointer, so the test must keep those alive while a script can reach them.
 */
#pragma once

// Test doubles of the neighbouring subsystems that a running script reaches: a
// rackspace with a real plug-in graph, a scriptlet block with parameter slots, the
// process-wide system services (gig rackspaces, rig aliases, OSC sending) and widgets.

#include "QuietProcessor.h"
#include "ScriptTestHarness.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/KVScriptSystemServices.h"
#include "script/vm/KVSRTObjectRegistry.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <map>

namespace kvtest
{

/** Stands for a widget: registered as one while it exists. */
struct TestWidget
{
    // The registry gets the object's address, so a widget has to stay where it was built.
    explicit TestWidget (juce::String h) : handle (std::move (h))  { KVSRTObjectRegistry::add (this, KVSRTObjectRegistry::Kind::widget); }
    ~TestWidget()                                                  { KVSRTObjectRegistry::remove (this); }

    // No VantorWidget exists at this address. The pointer serves as an identity, to be compared or
    // cast back, and must not be used to call widget members.
    VantorWidget* asWidget() noexcept       { return reinterpret_cast<VantorWidget*> (this); }

    juce::String handle;
    int scriptTag = -99;
};

/** A processor that does nothing, named as the test wants. */
class NamedProcessor : public kvtest::QuietProcessor<juce::AudioProcessor>
{
public:
    explicit NamedProcessor (juce::String n) : name (std::move (n)) {}
    const juce::String getName() const override                    { return name; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

private:
    juce::String name;
};

/** A rackspace with a real graph: blocks by handle, their kinds and script flags. */
class TestRackspace : public KVScriptRackspace
{
public:
    explicit TestRackspace (juce::String n = "Rack 1") : name (std::move (n)) {}

    /** Adds a block; returns its node id. */
    juce::uint32 addBlock (const juce::String& handle, const juce::String& processorName, int kind, bool scriptEnabled)
    {
        // The graph owns the processor and picks the node id, as none is passed in.
        auto node = graph.addNode (std::make_unique<NamedProcessor> (processorName));
        const auto id = node->nodeID.uid;
        // A handle used twice keeps the newer entry here, while the earlier node stays in the
        // graph.
        blocks[handle] = { id, kind, scriptEnabled };
        return id;
    }

    void removeBlock (const juce::String& handle)
    {
        // The id has to be read before the entry is erased. An unknown handle briefly gets a
        // default entry with id 0, which matches no node, so nothing is removed from the graph.
        graph.removeNode (juce::AudioProcessorGraph::NodeID (blocks[handle].id));
        blocks.erase (handle);
    }

    juce::String getRackspaceName() const override          { return name; }

    juce::uint32 getNodeIdByHandleName (const juce::String& handle) const override
    {
        auto found = blocks.find (handle);
        // 0 can mean "no such block" because the graph numbers its nodes from 1.
        return found != blocks.end() ? found->second.id : 0;
    }

    bool isNodeKVScriptEnabled (juce::uint32 nodeId) const override
    {
        // The map is keyed by handle, so a search by node id walks the entries.
        for (auto& [h, b] : blocks)
            if (b.id == nodeId)
                return b.scriptEnabled;

        return false;
    }

    juce::AudioProcessorGraph::Node* getNodeForId (juce::uint32 nodeId) const override
    {
        return graph.getNodeForId (juce::AudioProcessorGraph::NodeID (nodeId));
    }

    bool containsNode (const void* node) const override
    {
        // Compares addresses without dereferencing the argument, so a pointer to a node already
        // deleted can be asked about.
        for (auto* n : graph.getNodes())
            if (n == node)
                return true;

        return false;
    }

    int getBlockKind (juce::uint32 nodeId) const override
    {
        for (auto& [h, b] : blocks)
            if (b.id == nodeId)
                return b.kind;

        return ST_PluginBlock;
    }

    VantorWidget* findWidgetByHandle (const juce::String& handle) const override
    {
        for (auto* w : widgets)
            if (w->handle == handle)
                return w->asWidget();

        return nullptr;
    }

    void setWidgetScriptTag (VantorWidget* widget, int tag) override
    {
        reinterpret_cast<TestWidget*> (widget)->scriptTag = tag;
    }

    // The array stores pointers, so the returned reference stays valid as more widgets are added,
    // until the rackspace is destroyed.
    TestWidget& addWidget (const juce::String& handle)      { return *widgets.add (new TestWidget (handle)); }

    juce::String name;
    juce::AudioProcessorGraph graph;
    struct Block { juce::uint32 id = 0; int kind = ST_PluginBlock; bool scriptEnabled = false; };
    std::map<juce::String, Block> blocks;
    juce::OwnedArray<TestWidget> widgets;
};

/** A scriptlet block's parameter slots. */
class TestScriptlet : public KVScriptletBlock
{
public:
    // One slot. Kind none marks it empty, value is held in 0 to 1, the bounds are read back for
    // subRange and the texts for discrete.
    struct Parameter
    {
        ParameterKind kind = ParameterKind::none;
        juce::String name, secondText;
        int minimum = 0, maximum = 0, firstIndex = -1, callbackIndex = -1;
        juce::StringArray texts;
        float value = 0.0f;
    };

    // The cast registers the address of the base part, the one that callers holding a
    // KVScriptletBlock pointer will look up. The destructor must use the same cast to remove the
    // same address.
    TestScriptlet()             { KVSRTObjectRegistry::add (static_cast<KVScriptletBlock*> (this), KVSRTObjectRegistry::Kind::scriptlet); }
    ~TestScriptlet() override   { KVSRTObjectRegistry::remove (static_cast<KVScriptletBlock*> (this)); }

    std::vector<Parameter> slots;

    bool valid (int index) const        { return index >= 0 && index < (int) slots.size() && slots[(size_t) index].kind != ParameterKind::none; }

    void clearParameterSlot (int index) override
    {
        if (index < 0)
            return;

        // Clearing is also what makes room: clearing index 3 of an empty block leaves four slots,
        // all of kind none.
        if (index >= (int) slots.size())
            slots.resize ((size_t) index + 1);

        slots[(size_t) index] = {};
    }

    void createParameter (int index, ParameterKind kind, const juce::String& n, int minimum, int maximum,
                          const juce::StringArray& texts) override
    {
        // Creation does not grow the vector, so the slot must have been cleared at least once
        // before. First index, callback index and second text are left as they were; clearing
        // resets them.
        if (index < 0 || index >= (int) slots.size())
            return;

        auto& p = slots[(size_t) index];
        p.kind = kind; p.name = n; p.minimum = minimum; p.maximum = maximum; p.texts = texts; p.value = 0.0f;
    }

    ParameterKind getParameterKind (int index) const override   { return valid (index) ? slots[(size_t) index].kind : ParameterKind::none; }
    float getParameterValue (int index) const override           { return valid (index) ? slots[(size_t) index].value : 0.0f; }

    void setParameterValue (int index, float v) override
    {
        if (valid (index))
            slots[(size_t) index].value = juce::jlimit (0.0f, 1.0f, v);
    }

    bool getSubRange (int index, int& minimum, int& maximum) const override
    {
        // An index out of range has kind none, so it ends here too, with both outputs untouched.
        if (getParameterKind (index) != ParameterKind::subRange)
            return false;

        minimum = slots[(size_t) index].minimum;
        maximum = slots[(size_t) index].maximum;
        return true;
    }

    juce::StringArray getDiscreteTexts (int index) const override
    {
        return getParameterKind (index) == ParameterKind::discrete ? slots[(size_t) index].texts : juce::StringArray();
    }

    bool setSubRangeParameterValue (int index, int v) override
    {
        int minimum = 0, maximum = 0;

        if (! getSubRange (index, minimum, maximum))
            return false;

        // A double range avoids integer division: with bounds 10 and 20, 15 is stored as 0.5 and
        // 25 is limited to 1.0. Equal bounds store 0 instead of dividing by zero.
        const double range = maximum - minimum;
        slots[(size_t) index].value = range == 0.0 ? 0.0f : (float) juce::jlimit (0.0, 1.0, (v - minimum) / range);
        return true;
    }

    bool getDiscreteParameterValue (int index, const juce::String& choice, double& normalised) const override
    {
        if (getParameterKind (index) != ParameterKind::discrete)
            return false;

        const auto& texts = slots[(size_t) index].texts;
        const int position = texts.indexOf (choice);
        // Positions are spread evenly over 0 to 1: of three texts the second gives 0.5 and the
        // third 1.0. An unknown choice gives 0.0 and still returns true, just like the first text.
        // Fewer than two texts would make the divisor zero or negative.
        normalised = (position < 0 || texts.size() < 2) ? 0.0 : position / (double) (texts.size() - 1);
        return true;
    }

    void setParameterFirstIndex (int index, int v) override                 { if (valid (index)) slots[(size_t) index].firstIndex = v; }
    void setParameterSecondText (int index, const juce::String& t) override  { if (valid (index)) slots[(size_t) index].secondText = t; }
    void setParameterCallbackIndex (int index, int v) override               { if (valid (index)) slots[(size_t) index].callbackIndex = v; }

    /** What the block was asked to send, as hexadecimal bytes, with the delay when it is not 0. */
    bool scheduleMidiMessage (const juce::MidiMessage& m, double delayMs) override
    {
        auto text = juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0);
        scheduled.add (delayMs == 0.0 ? text : text + "@" + juce::String (delayMs));
        return true;
    }

    juce::StringArray scheduled;
};

/** The process-wide services: rackspaces by name, rig aliases, and OSC sends recorded. */
class TestSystemServices : public KVScriptSystemServices
{
public:
    // Keep one of these at a time, because the destructor resets the instance to null without
    // looking at which object is installed.
    TestSystemServices()            { KVScriptSystemServices::setInstance (this); }
    ~TestSystemServices() override  { KVScriptSystemServices::setInstance (nullptr); }

    KVScriptRackspace* findRackspaceByName (const juce::String& n) override
    {
        // The match is exact, including case. The global rackspace is found here only if the test
        // has also added it to the list.
        for (auto* r : rackspaces)
            if (r->getRackspaceName() == n)
                return r;

        return nullptr;
    }

    KVScriptRackspace* getGlobalRackspace() override    { return globalRackspace; }

    bool findMidiInputDeviceForAlias (const juce::String& alias, juce::String& device) override
    {
        auto found = aliases.find (alias);

        // On a miss the caller's device string is left unchanged.
        if (found == aliases.end())
            return false;

        device = found->second;
        return true;
    }

    struct Sent
    {
        std::vector<juce::OSCMessage> messages;
        bool bundle = false;
        juce::String host;
        int port = 0;
        bool immediately = false;
    };

    void sendOSCMessage (const juce::OSCMessage& m, const juce::String& host, int port, bool now) override
    {
        // Sends may arrive from a script's thread, so a test reading the list while a script can
        // still send should hold this lock as well.
        const juce::ScopedLock sl (lock);
        sent.push_back ({ { m }, false, host, port, now });
    }

    void sendOSCBundle (const juce::OSCBundle& b, const juce::String& host, int port, bool now) override
    {
        Sent s { {}, true, host, port, now };

        // Takes the bundle's direct messages in order; nested bundles are passed over. The record
        // is built before locking, so the lock covers just the append.
        for (auto& element : b)
            if (element.isMessage())
                s.messages.push_back (element.getMessage());

        const juce::ScopedLock sl (lock);
        sent.push_back (std::move (s));
    }

    juce::Array<TestRackspace*> rackspaces;
    TestRackspace* globalRackspace = nullptr;
    std::map<juce::String, juce::String> aliases;
    juce::CriticalSection lock;
    std::vector<Sent> sent;
};

/** A script owner of a chosen kind whose rackspace and scriptlet block are doubles. */
class TestScriptOwner : public RecordingScriptOwner
{
public:
    explicit TestScriptOwner (ScriptOwnerKind kind = ScriptOwnerKind::rackspace) : RecordingScriptOwner (kind) {}

    KVScriptRackspace* getOwningRackSpace() override    { return rackspace; }
    // The scriptlet member exists for every owner kind, but it is handed out only when the kind is
    // scriptlet.
    KVScriptletBlock* getScriptletBlock() override      { return getScriptOwnerKind() == ScriptOwnerKind::scriptlet ? &scriptlet : nullptr; }

    // Not owned, and null until the test sets it.
    KVScriptRackspace* rackspace = nullptr;
    TestScriptlet scriptlet;
};

} // namespace kvtest
