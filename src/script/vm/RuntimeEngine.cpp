#include "script/vm/RuntimeEngine.h"
#include "script/vm/KVPluginBlockRuntimeException.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"
#include "script/host/KVScriptManager.h"
#include "script/vm/FunctionGenerator.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "engine/KVScriptRackspace.h"
#include "script/vm/AutoSustainer.h"
#include "script/vm/ChordRecognizer.h"
#include "script/vm/CurveComponentManager.h"
#include "script/vm/ExternalApplicationManager.h"
#include "script/vm/ExternalWidget.h"
#include "script/vm/MidiSequence.h"
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteMapper.h"
#include "script/vm/NoteTracker.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/ScriptletAutoSustainer.h"
#include "script/vm/ThresholdDetector.h"
#include "script/vm/FGRamp.h"
#include "script/vm/FGSquareWave.h"
#include "script/vm/KV_ADSR.h"
#include "script/vm/KVScriptSystemServices.h"
#include "internalplugins/KVScriptletBlock.h"
#include "script/SymbolType.h"
#include "base/MusicalText.h"
#include "base/RuntimeFlags.h"
#include "base/MidiMessageDescription.h"

#include <juce_osc/juce_osc.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <condition_variable>
#include <thread>

/*
    How the interpreter reports what a run throws (prefix: the owner's message
    prefix; location: the owner's source location text for the IP):

    KVScriptSystemFunctionRuntimeException
        prefix + "KVScript System Function Exception: " + what + "\n" + location + "\n";
        to standard output, the error log and the script log; script stopped; the run
        ends normally.
    KVScriptRuntimeException
        prefix + "KVScript Runtime Exception: " + what + "\n" + location; error log and
        script log; script stopped; the run ends normally.
    juce::OSCFormatError
        prefix + " Invalid OSC address found.\n" + location; error log and script log;
        rethrown (the script keeps running).
    any other std::exception
        prefix + what + "\n" + location; error log and script log; script stopped;
        rethrown.
    anything else
        prefix + "Unrecognized KV Script runtime error.\n" + location; script log;
        script stopped; rethrown.

    In every case the run's temporary objects are deleted.
*/

static_assert (sizeof (juce::MidiMessage) == 24, "MIDI message values are 24 bytes");
static_assert (sizeof (void*) == 8, "object references are 8 bytes");

namespace
{
    std::atomic<bool> prefixLogEntriesWithOwnerName { false };

    //==============================================================================
    /*  A MIDI message value on the stack or in a variable: up to 8 message bytes
        inline, or (for longer messages) a reference to a MidiMessageData object that
        holds them; the time stamp; the size. Copies of the 24 bytes never own
        anything, so they can be copied, dropped and overwritten freely. */
    struct MidiValue
    {
        std::uint8_t data[8];
        double timeStamp;
        std::int32_t size;
        std::int32_t reserved;
    };

    static_assert (sizeof (MidiValue) == 24, "MIDI message values are 24 bytes");

    /** The bytes of a MIDI message value longer than 8 bytes. */
    class MidiMessageData : public KVSRTBaseObject
    {
    public:
        explicit MidiMessageData (const juce::MidiMessage& m) : message (m) {}
        juce::MidiMessage message;

        KV_DECLARE_POOLED_ALLOCATION (MidiMessageData)
    };

    /** The default message that a new MIDI message variable holds, by symbol type. */
    juce::MidiMessage defaultMidiMessageFor (std::int32_t symbolType)
    {
        switch (symbolType)
        {
            case ST_Note:
            case ST_ProgramChange:   return juce::MidiMessage (0x90, 0x3C, 0x40);
            case ST_PitchBend:       return juce::MidiMessage (0xE0, 0x40, 0x00);
            case ST_ControlChange:   return juce::MidiMessage (0xB0, 0x40, 0x00);
            case ST_AfterTouch:      return juce::MidiMessage (0xD0, 0x00);
            case ST_PolyTouch:       return juce::MidiMessage (0xA0, 0x3C, 0x40);
            default:                 return juce::MidiMessage();
        }
    }

    //==============================================================================
    std::int32_t wrapAdd (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a + (std::uint32_t) b); }
    std::int32_t wrapSub (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a - (std::uint32_t) b); }
    std::int32_t wrapMul (std::int32_t a, std::int32_t b) noexcept      { return (std::int32_t) ((std::uint32_t) a * (std::uint32_t) b); }

    std::int32_t intDivide (std::int32_t a, std::int32_t b) noexcept
    {
        if (b == 0)             return INT_MAX;
        if (b == -1)            return wrapSub (0, a);   // INT_MIN / -1 wraps to INT_MIN
        return a / b;
    }

    std::int32_t intModulo (std::int32_t a, std::int32_t b) noexcept
    {
        if (b == 0)             return INT_MAX;
        if (b == -1)            return 0;
        return a % b;
    }

    std::int32_t shiftLeft (std::int32_t a, std::int32_t count) noexcept
    {
        return (std::int32_t) ((std::uint32_t) a << (count & 31));
    }

    std::int32_t shiftRight (std::int32_t a, std::int32_t count) noexcept
    {
        const int n = count & 31;
        const auto u = (std::uint32_t) a >> n;
        // Copy the sign bit into the vacated bits.
        return (std::int32_t) (a < 0 && n > 0 ? (u | ~(0xFFFFFFFFu >> n)) : u);
    }

    std::int32_t roundToInt (double value) noexcept
    {
        if (std::isnan (value))
            return INT_MIN;

        const double rounded = std::round (value);   // halves away from zero

        if (rounded < (double) INT_MIN || rounded > (double) INT_MAX)
            return INT_MIN;

        return (std::int32_t) rounded;
    }

    juce::String doubleToText (double value)
    {
        char buffer[400];
        std::snprintf (buffer, sizeof (buffer), "%.7f", value);
        return juce::String (buffer);
    }

    bool isTrue (std::int32_t value) noexcept                 { return value > 0; }

    // The relations of the comparison opcodes, in the order LE, LT, EQ, NEQ, GT, GE.
    enum Relation { LE, LT, EQ, NEQ, GT, GE };

    bool relationHolds (int relation, int threeWay) noexcept
    {
        switch (relation)
        {
            case LE:  return threeWay <= 0;
            case LT:  return threeWay < 0;
            case EQ:  return threeWay == 0;
            case NEQ: return threeWay != 0;
            case GT:  return threeWay > 0;
            case GE:  return threeWay >= 0;
            default:  return false;
        }
    }

    template <typename T>
    int threeWay (const T& a, const T& b) noexcept      { return a < b ? -1 : (b < a ? 1 : 0); }

    template <typename T>
    int compareArrays (const KVSDynamicArrayInstance<T>& a, const KVSDynamicArrayInstance<T>& b)
    {
        if (a.getLength() != b.getLength())
            return a.getLength() < b.getLength() ? -1 : 1;

        for (int i = 0; i < a.getLength(); ++i)
            if (const int c = threeWay (a.elements[i], b.elements[i]); c != 0)
                return c;

        return 0;
    }

    const void* currentThreadToken() noexcept
    {
        return juce::Thread::getCurrentThreadId();
    }
}

const char* const RuntimeEngine::nanErrorText = "Attempt to reference a variable of type 'Double' containing NAN. Please check your script for uninitialized variables.";

void RuntimeEngine::setRuntimeCheckingEnabled (bool shouldCheck) noexcept     { RuntimeFlags::kvscriptRuntimeChecking = shouldCheck; }
bool RuntimeEngine::isRuntimeCheckingEnabled() noexcept                       { return RuntimeFlags::kvscriptRuntimeChecking; }
void RuntimeEngine::setPrefixLogEntriesWithOwnerName (bool shouldPrefix) noexcept  { prefixLogEntriesWithOwnerName = shouldPrefix; }

//==============================================================================
/*  Runs of one engine are serialised: a run (or a load) marks the engine busy for its
    whole length, and whoever else wants it waits on the gate until it is free. A
    reset asked for during a run is done by that run when it ends. The gate is
    shared, so that callback jobs can outlive the engine safely. */
struct RuntimeEngine::RunGate
{
    std::mutex lock;
    std::condition_variable changed;
    RuntimeEngine* engine = nullptr;
    bool busy = false;
};

/*  Holds an engine's run from construction to destruction, or fails to start one
    (operator bool false) when the engine is stopped, empty, or already running on
    this thread. While it waits for another thread's run to end it gives up as soon
    as the engine is stopped, so that a waiting callback can never hold up a stop. */
class RuntimeEngine::ScopedRun
{
public:
    explicit ScopedRun (RuntimeEngine& e) : ScopedRun (e.gate, e.generation.load()) {}

    /** A run for a job: only while the engine exists and still holds the program the
        job was made for. */
    ScopedRun (const std::shared_ptr<RunGate>& g, juce::uint32 expectedGeneration) : gate (g)
    {
        std::unique_lock<std::mutex> l (gate->lock);

        if (gate->engine == nullptr || gate->engine->runningThread.load() == currentThreadToken())
            return;   // gone, or the interpreter would re-enter itself

        gate->changed.wait (l, [this] { return gate->engine == nullptr || ! gate->busy || gate->engine->halted.load(); });

        auto* e = gate->engine;

        if (e == nullptr || gate->busy || e->halted.load() || e->image == nullptr
             || e->generation.load() != expectedGeneration)
            return;

        gate->busy = true;
        e->runningThread = currentThreadToken();
        engine = e;
    }

    ~ScopedRun()
    {
        if (engine == nullptr)
            return;

        std::lock_guard<std::mutex> l (gate->lock);
        engine->runningThread = nullptr;
        gate->busy = false;

        if (engine->resetPending)
            engine->clearUnlocked();

        gate->changed.notify_all();
    }

    explicit operator bool() const noexcept     { return engine != nullptr; }
    RuntimeEngine& getEngine() const noexcept   { return *engine; }

private:
    std::shared_ptr<RunGate> gate;
    RuntimeEngine* engine = nullptr;
};

/*  Holds the engine for a load or for its destruction: waits until no run is in
    progress, whether the engine is stopped or not. */
class RuntimeEngine::ScopedExclusiveAccess
{
public:
    explicit ScopedExclusiveAccess (RuntimeEngine& e) : gate (*e.gate), l (gate.lock)
    {
        gate.changed.wait (l, [this] { return ! gate.busy; });
    }

private:
    RunGate& gate;
    std::unique_lock<std::mutex> l;
};

//==============================================================================
RuntimeEngine::RuntimeEngine (KVScriptManager* ownerToUse)
    : owner (ownerToUse), gate (std::make_shared<RunGate>())
{
    gate->engine = this;
}

RuntimeEngine::~RuntimeEngine()
{
    requestStop();

    {
        ScopedExclusiveAccess access (*this);
        gate->engine = nullptr;
        clearUnlocked();
    }

    externalFunctions.clear();
    deleteObjects (ownedObjects);
    deleteObjects (temporaryObjects);
    systemFunctionMap.clear();
    stringRegister1 = {};
}

//==============================================================================
void RuntimeEngine::loadProgram (const VirtualMachine& program, const juce::StringArray& externalFunctionNames)
{
    juce::String missingFunction;

    {
        ScopedExclusiveAccess access (*this);

        clearUnlocked();
        installProgram (program.getImageData(), program.getCodePosition(), program.getGlobalSpaceSize());
        registerObjectCreators();

        for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (program.getCallbackTable()); i.next();)
            callbackTable.set (i.getKey(), i.getValue());

        for (int i = 0; i < program.getNumStringConstants(); ++i)
            addStringConstant (program.getStringConstant (i));

        if (! bindExternalFunctions (externalFunctionNames, missingFunction))
            clearUnlocked();
        else
            halted = false;
    }

    if (missingFunction.isNotEmpty())
        failMissingExternalFunction (missingFunction);
}

//==============================================================================
// The compiled-script document.

namespace
{
    /** An attribute read as a decimal integer the way JUCE reads one (its leading
        digits; 0 when absent or not a number), without overflowing on long digit runs. */
    std::int64_t readNumber (const juce::XmlElement& e, const char* name)
    {
        const auto text = e.getStringAttribute (name).trim();
        const bool negative = text.startsWithChar ('-');
        const auto digits = (negative ? text.substring (1) : text).initialSectionContainingOnly ("0123456789");

        if (digits.isEmpty())
            return 0;

        if (digits.length() > 15)
            return negative ? INT64_MIN : INT64_MAX;

        const auto value = digits.getLargeIntValue();
        return negative ? -value : value;
    }

    int readInt (const juce::XmlElement& e, const char* name)
    {
        return (int) juce::jlimit ((std::int64_t) INT_MIN, (std::int64_t) INT_MAX, readNumber (e, name));
    }

    /** Decodes JUCE's memory-block base-64 text, but never more than maxBytes (the code
        size): the count before the "." is checked before anything is allocated. */
    bool decodeCode (const juce::String& text, juce::MemoryBlock& code, int maxBytes)
    {
        const int dot = text.indexOfChar ('.');

        if (dot <= 0)
            return false;

        const auto countText = text.substring (0, dot);

        if (! countText.containsOnly ("0123456789") || countText.length() > 15)
            return false;

        const auto count = juce::jmin (countText.getLargeIntValue(), (juce::int64) maxBytes);
        return code.fromBase64Encoding (juce::String (count) + text.substring (dot));
    }

    constexpr std::int64_t maxImageBytes = 64 * 1024 * 1024;
}

bool RuntimeEngine::loadCompiledScript (const juce::String& xmlText)
{
    auto root = juce::parseXML (xmlText);

    if (root == nullptr || ! root->hasTagName ("KVScript"))
    {
        ScriptRuntimeLog::writeToStandardOutput ("Not a valid compiled script.\n");
        return false;
    }

    const auto version = readInt (*root, "Version");

    if (version != 1)
    {
        ScriptRuntimeLog::writeToStandardOutput ("Bad script version: " + juce::String (version) + ". Expected 1\n");
        return false;
    }

    // Sizes and code are checked before anything changes, so that a damaged document
    // leaves the engine as it was.
    const auto codeBytes = readNumber (*root, "CodeSize");
    const auto dataBytes = readNumber (*root, "DataSize");
    juce::MemoryBlock code;
    auto* byteCode = root->getChildByName ("ByteCode");

    if (codeBytes < 0 || dataBytes < 0 || codeBytes > maxImageBytes || dataBytes > maxImageBytes
         || codeBytes + dataBytes > maxImageBytes
         || (byteCode != nullptr && ! decodeCode (byteCode->getAllSubText().trim(), code, (int) codeBytes)))
    {
        ScriptRuntimeLog::writeToStandardOutput ("Not a valid compiled script.\n");
        return false;
    }

    juce::String missingFunction;

    {
        ScopedExclusiveAccess access (*this);

        clearUnlocked();
        installProgram (nullptr, (int) codeBytes, (int) dataBytes);
        registerObjectCreators();
        codePosition = (int) codeBytes;
        readCallbackFunctions (*root);

        if (byteCode != nullptr)
        {
            const auto copied = juce::jmin ((int) code.getSize(), (int) codeBytes);
            std::memcpy (image.get(), code.getData(), (size_t) copied);
            std::memset (image.get() + copied, 0, (size_t) (codeBytes - copied));
        }

        loadStringConstants (*root);

        if (bindExternalFunctions (*root, missingFunction))
        {
            loadKeystrokeDescriptions (*root);
            halted = false;
        }
        else
        {
            clearUnlocked();
        }
    }

    if (missingFunction.isNotEmpty())
        failMissingExternalFunction (missingFunction);

    return true;
}

void RuntimeEngine::loadStringConstants (const juce::XmlElement& root)
{
    stringConstants.clear();
    auto* pool = root.getChildByName ("StringConstantsPool");

    if (pool == nullptr)
        return;

    const int count = pool->getNumChildElements();

    for (int i = 0; i < count; ++i)
    {
        const auto indexText = juce::String (i);
        const juce::XmlElement* constant = nullptr;

        for (auto* child : pool->getChildIterator())
            if (child->getStringAttribute ("Index") == indexText)
            {
                constant = child;
                break;
            }

        if (constant == nullptr)
        {
            ScriptRuntimeLog::writeToStandardOutput ("Got a null object when asking for index " + indexText + "\n");
            continue;
        }

        juce::MemoryOutputStream bytes;

        if (! juce::Base64::convertFromBase64 (bytes, constant->getAllSubText().trim()))
        {
            ScriptRuntimeLog::writeToStandardOutput ("Couldn't convert B64 data at index " + indexText + "\n");
            continue;
        }

        if (stringConstants.size() != i)
        {
            ScriptRuntimeLog::writeToStandardOutput ("String constant not found for index " + indexText + "\n");
            continue;
        }

        stringConstants.add (new KVSRTString (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()),
                                                                      (int) bytes.getDataSize())));
    }
}

bool RuntimeEngine::bindExternalFunctions (const juce::XmlElement& root, juce::String& missingName)
{
    externalFunctions.clear();
    auto* list = root.getChildByName ("KorvaneFunctionList");

    if (list == nullptr)
        return true;

    const int count = list->getNumChildElements();
    externalFunctions.resize ((size_t) count);

    for (auto* entry : list->getChildIterator())
    {
        const auto index = readInt (*entry, "Index");
        const auto name = entry->getStringAttribute ("Name");
        auto found = systemFunctionMap.find (name);

        if (found == systemFunctionMap.end())
        {
            missingName = name;
            return false;
        }

        // An index outside the list is never called by the code generator's code;
        // such an entry binds nothing.
        if (index >= 0 && index < count)
            externalFunctions[(size_t) index] = found->second;
    }

    return true;
}

void RuntimeEngine::loadKeystrokeDescriptions (const juce::XmlElement& root)
{
    keystrokeDescriptions.clear();

    if (auto* list = root.getChildByName ("KeystrokeDescriptionList"))
    {
        for (auto* item : list->getChildIterator())
        {
            const auto name = item->getStringAttribute ("Name");
            const auto value = item->getStringAttribute ("Value");

            if (callbackTable.contains ("$keystroke_" + name) && value.isNotEmpty())
                keystrokeDescriptions.set (name, value);
        }
    }
}

juce::String RuntimeEngine::getKeystrokeDescription (const juce::String& name) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return keystrokeDescriptions[name];
}

juce::StringArray RuntimeEngine::getKeystrokeNames() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    juce::StringArray names;

    for (juce::HashMap<juce::String, juce::String>::Iterator i (keystrokeDescriptions); i.next();)
        names.add (i.getKey());

    return names;
}

//==============================================================================
// The object factory.

void RuntimeEngine::registerObjectCreators()
{
    objectCreators.clear();

    objectCreators.set ("NoteMapper",              [] () -> KVSRTBaseObject* { return new NoteMapper(); });
    objectCreators.set ("ThresholdDetector",       [] () -> KVSRTBaseObject* { return new ThresholdDetector(); });
    objectCreators.set ("CurveComponent",          [] () -> KVSRTBaseObject* { return new CurveComponentManager(); });
    objectCreators.set ("MidiSequence",            [] () -> KVSRTBaseObject* { return new MidiSequence(); });
    objectCreators.set ("MultiChannelNoteTracker", [] () -> KVSRTBaseObject* { return new MultiChannelNoteTracker(); });
    objectCreators.set ("NoteTracker",             [] () -> KVSRTBaseObject* { return new NoteTracker(); });
    objectCreators.set ("ChordRecognizer",         [] () -> KVSRTBaseObject* { return new ChordRecognizer(); });
    objectCreators.set ("ExternalApplication",     [] () -> KVSRTBaseObject* { return new ExternalApplicationManager(); });
    objectCreators.set ("ExternalWidget",          [] () -> KVSRTBaseObject* { return new ExternalWidget(); });
    objectCreators.set ("OSCMessage",              [] () -> KVSRTBaseObject* { return new OSCMessageContainer(); });

    objectCreators.set ("AutoSustainer", [this] () -> KVSRTBaseObject*
    {
        if (owner == nullptr)
            return nullptr;

        switch (owner->getScriptEntityKind())
        {
            case KVScriptManager::entityRackspace:
            case KVScriptManager::entityGlobalRackspace:
                return new RackspaceAutoSustainer();

            case KVScriptManager::entityScriptlet:
                return new ScriptletAutoSustainer (owner->getScriptletBlock());

            default:
                return nullptr;
        }
    });
}

KVSRTBaseObject* RuntimeEngine::createObject (const juce::String& typeName)
{
    if (! objectCreators.contains (typeName))
        throw std::bad_function_call();

    return objectCreators[typeName]();
}

juce::StringArray RuntimeEngine::getObjectTypeNames() const
{
    juce::StringArray names;

    for (juce::HashMap<juce::String, std::function<KVSRTBaseObject*()>>::Iterator i (objectCreators); i.next();)
        names.add (i.getKey());

    names.sort (false);
    return names;
}

void RuntimeEngine::failMissingExternalFunction (const juce::String& name)
{
    // Called without the engine's locks: stopping the owner's script may wait for
    // the callback thread, which may need them.
    stopOwnerScript();
    throw KVScriptRuntimeException ("External function '" + name + "' does not exist");
}

void RuntimeEngine::installProgram (const void* code, int numCodeBytes, int dataSize)
{
    numCodeBytes = juce::jmax (0, numCodeBytes);
    dataSize = juce::jmax (0, dataSize);

    const auto total = (std::int64_t) numCodeBytes + dataSize + stackSize;

    if (total > INT_MAX / 2)
        throw std::length_error ("Script image too large");

    image.allocate ((size_t) total, false);
    std::memset (image.get(), 0xFF, (size_t) total);
    imageSize = (int) total;

    if (code != nullptr && numCodeBytes > 0)
        std::memcpy (image.get(), code, (size_t) numCodeBytes);

    ++generation;
    codeSize = numCodeBytes;
    globalSpaceSize = dataSize;
    globalBase = numCodeBytes;
    stackBase = numCodeBytes + dataSize;
    sp = stackBase;
    fp = 0;
    codePosition = 0;
}

bool RuntimeEngine::bindExternalFunctions (const juce::StringArray& names, juce::String& missingName)
{
    externalFunctions.clear();
    externalFunctions.resize ((size_t) names.size());

    for (int i = 0; i < names.size(); ++i)
    {
        auto found = systemFunctionMap.find (names[i]);

        if (found == systemFunctionMap.end())
        {
            missingName = names[i];
            return false;
        }

        externalFunctions[(size_t) i] = found->second;
    }

    return true;
}

void RuntimeEngine::resetEngine()
{
    requestStop();

    std::lock_guard<std::mutex> l (gate->lock);

    if (gate->busy)
        resetPending = true;
    else
        clearUnlocked();
}

void RuntimeEngine::clearUnlocked()
{
    ++generation;
    resetPending = false;
    halted = true;
    VirtualMachine::reset();
    externalFunctions.clear();
    keystrokeDescriptions.clear();
    deleteObjects (temporaryObjects);
    codeSize = globalBase = stackBase = 0;
    globalSpaceSize = 0;
    sp = fp = 0;
}

bool RuntimeEngine::isRunnable() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return ! halted.load() && image != nullptr;
}

bool RuntimeEngine::findCallbackFunction (const juce::String& name, int& address, int& extraData) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::findCallbackFunction (name, address, extraData);
}

juce::StringArray RuntimeEngine::getCallbackNamesStartingWith (const juce::String& prefix) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getCallbackNamesStartingWith (prefix);
}

std::map<juce::String, VirtualMachine::CallbackEntry> RuntimeEngine::getCallbackTable() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    std::map<juce::String, CallbackEntry> copy;

    for (juce::HashMap<juce::String, CallbackEntry>::Iterator i (callbackTable); i.next();)
        copy[i.getKey()] = i.getValue();

    return copy;
}

int RuntimeEngine::getNumStringConstants() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getNumStringConstants();
}

juce::String RuntimeEngine::getStringConstant (int index) const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return VirtualMachine::getStringConstant (index);
}

bool RuntimeEngine::hasProgram() const
{
    std::lock_guard<std::mutex> l (gate->lock);
    return image != nullptr;
}

void RuntimeEngine::requestStop() noexcept
{
    halted = true;

    // Wake whoever waits for the engine, so that they can give up.
    std::lock_guard<std::mutex> l (gate->lock);
    gate->changed.notify_all();
}

void RuntimeEngine::waitForRunToEnd()
{
    if (runningThread.load() == currentThreadToken())
        return;

    ScopedExclusiveAccess access (*this);
}

//==============================================================================
void RuntimeEngine::interpret (int address)
{
    ScopedRun run (*this);

    if (run)
        runFrom (address);
}

void RuntimeEngine::runFrom (int address)
{
    codePosition = address;

    try
    {
        runLoop();
    }
    catch (const KVScriptSystemFunctionRuntimeException& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "KVScript System Function Exception: " + juce::String::fromUTF8 (e.what())
                               + "\n" + getSourceLocation() + "\n";
        reportAndStop (message, true, true, true);
        return;
    }
    catch (const KVScriptRuntimeException& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "KVScript Runtime Exception: " + juce::String::fromUTF8 (e.what())
                               + "\n" + getSourceLocation();
        reportAndStop (message, false, true, true);
        return;
    }
    catch (const juce::OSCFormatError&)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + " Invalid OSC address found.\n" + getSourceLocation();
        reportAndStop (message, false, true, false);
        throw;
    }
    catch (const std::exception& e)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + juce::String::fromUTF8 (e.what()) + "\n" + getSourceLocation();
        reportAndStop (message, false, true, true);
        throw;
    }
    catch (...)
    {
        const auto message = (owner != nullptr ? owner->getMessagePrefix() : juce::String())
                               + "Unrecognized KV Script runtime error.\n" + getSourceLocation();
        reportAndStop (message, false, false, true);
        throw;
    }

    deleteObjects (temporaryObjects);
}

void RuntimeEngine::execute (int address)
{
    try
    {
        ScopedRun run (*this);

        if (! run)
            return;

        sp = stackBase;
        runFrom (address);
    }
    catch (...)
    {
        ScriptRuntimeLog::postScriptLogLine ("Uh oh - KV Script runtime error", true);
        deleteObjects (temporaryObjects);
    }
}

void RuntimeEngine::reportAndStop (const juce::String& message, bool toStandardOutput, bool toErrorLog, bool stopScript)
{
    if (toStandardOutput)
        ScriptRuntimeLog::writeToStandardOutput (message + "\n");

    if (toErrorLog)
        ScriptRuntimeLog::appendScriptErrorLog (message);

    ScriptRuntimeLog::postScriptLogLine (message, true);
    deleteObjects (temporaryObjects);

    if (stopScript)
        stopOwnerScript();
}

juce::String RuntimeEngine::getSourceLocation() const
{
    if (owner != nullptr)
        return owner->getSourceLocationText (codePosition);

    return "No source information available - check KVScript options";
}

void RuntimeEngine::stopOwnerScript()
{
    halted = true;

    if (owner != nullptr)
        owner->stopScript (false);
}

void RuntimeEngine::raiseRuntimeError (const juce::String& message)
{
    stopOwnerScript();
    throw KVScriptRuntimeException (message);
}

void RuntimeEngine::raiseBadInstructionPointer()
{
    raiseRuntimeError ("Instruction pointer outside the code: " + juce::String (codePosition));
}

void RuntimeEngine::raiseStackOverflow()    { raiseRuntimeError ("Stack overflow"); }
void RuntimeEngine::raiseStackUnderflow()   { raiseRuntimeError ("Stack underflow"); }

void RuntimeEngine::raiseBadAddress (std::int64_t address)
{
    raiseRuntimeError ("Memory access outside the script's variables: address " + juce::String (address));
}

juce::String RuntimeEngine::getLogPrefix() const
{
    if (owner != nullptr && prefixLogEntriesWithOwnerName)
        return owner->getScriptOwnerName() + ": ";

    return {};
}

void RuntimeEngine::deleteObjects (juce::Array<KVSRTBaseObject*>& list) noexcept
{
    // Deleting an object may not add to the list, but take the objects out first so
    // that the list is consistent whatever a destructor does.
    for (int i = 0; i < list.size(); ++i)
    {
        auto* object = list.getUnchecked (i);
        list.setUnchecked (i, nullptr);
        delete object;
    }

    list.clearQuick();
}

void RuntimeEngine::addObject (KVSRTBaseObject* object, bool global)
{
    std::unique_ptr<KVSRTBaseObject> owned (object);
    (global ? ownedObjects : temporaryObjects).add (object);
    owned.release();
}

//==============================================================================
// Callback jobs.

RuntimeEngine::Job RuntimeEngine::makeCallbackJob (int address, std::vector<CallbackArgument> arguments,
                                                   std::function<void()> completion,
                                                   std::shared_ptr<KVSRTBaseObject> ownedObject)
{
    auto sharedArguments = std::make_shared<const std::vector<CallbackArgument>> (std::move (arguments));

    return [gate = gate, expected = generation.load(), address, sharedArguments,
            completion = std::move (completion), ownedObject = std::move (ownedObject)]
    {
        runCallbackJob (gate, expected, address, *sharedArguments);

        if (completion)
            completion();
    };
}

void RuntimeEngine::runCallbackJob (const std::shared_ptr<RunGate>& gate, juce::uint32 expectedGeneration, int address,
                                    const std::vector<CallbackArgument>& arguments)
{
    ScopedRun run (gate, expectedGeneration);

    if (! run)
        return;

    auto& e = run.getEngine();
    std::unique_ptr<SysexMessageManager> sysex;

    try
    {
        e.sp = e.stackBase;

        for (auto& a : arguments)
        {
            switch (a.type)
            {
                case CallbackArgument::Type::integer:       e.push32 (a.intValue); break;
                case CallbackArgument::Type::real:          e.pushDouble (a.doubleValue); break;
                case CallbackArgument::Type::text:          e.pushString (a.textValue); break;
                case CallbackArgument::Type::object:        e.pushReference (a.objectValue); break;
                case CallbackArgument::Type::midiMessage:   e.pushMidiMessage (a.message); break;
                case CallbackArgument::Type::sysex:
                    sysex = std::make_unique<SysexMessageManager> (a.message);
                    e.pushReference (sysex.get());
                    break;
            }
        }

        if (! arguments.empty())
            e.push32 (-1);
    }
    catch (...)
    {
        e.deleteObjects (e.temporaryObjects);
        throw;
    }

    e.runFrom (address);
}

RuntimeEngine::Job RuntimeEngine::makeOSCMessageJob (int address, int addressIndex, const juce::OSCMessage& message)
{
    std::shared_ptr<KVSRTBaseObject> container (new OSCMessageContainer (message));
    const void* reference = static_cast<const KVSRTBaseObject*> (container.get());
    return makeCallbackJob (address, { CallbackArgument::integer (addressIndex), CallbackArgument::object (reference) },
                            {}, std::move (container));
}

void RuntimeEngine::executeAsync (int address, std::function<void()> completion)
{
    scheduleScriptCallback (makeCallbackJob (address, {}, std::move (completion)));
}

void RuntimeEngine::executeAsyncWithArgs (int address, int first, int second, std::function<void()> completion)
{
    scheduleScriptCallback (makeCallbackJob (address, { CallbackArgument::integer (first), CallbackArgument::integer (second) },
                                             std::move (completion)));
}

void RuntimeEngine::executeAsyncWithMidiMessage (int address, const juce::MidiMessage& message)
{
    scheduleScriptCallback (makeCallbackJob (address, { CallbackArgument::midiMessage (message) }));
}

void RuntimeEngine::executeAsyncWithSysex (int address, const juce::MidiMessage& message)
{
    scheduleScriptCallback (makeCallbackJob (address, { CallbackArgument::sysex (message) }));
}

void RuntimeEngine::startGeneratorTimer()
{
    if (owner != nullptr)
        owner->getFunctionGeneratorManager().startTimer();
}

//==============================================================================
VantorWidget* RuntimeEngine::checkWidget (const void* reference)
{
    if (! KVSRTObjectRegistry::contains (reference, KVSRTObjectRegistry::Kind::widget))
        raiseRuntimeError (reference == nullptr ? "Reference to a widget that does not exist"
                                                : "Reference to a widget that no longer exists");

    return static_cast<VantorWidget*> (const_cast<void*> (reference));
}

juce::AudioProcessorGraph::Node* RuntimeEngine::checkBlock (const void* reference)
{
    auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

    if (reference == nullptr || rackspace == nullptr || ! rackspace->containsNode (reference))
        raiseRuntimeError (reference == nullptr ? "Reference to a block that does not exist"
                                                : "Reference to a block that no longer exists");

    return static_cast<juce::AudioProcessorGraph::Node*> (const_cast<void*> (reference));
}

FunctionGenerator* RuntimeEngine::checkGenerator (const void* reference)
{
    if (! KVSRTObjectRegistry::contains (reference, KVSRTObjectRegistry::Kind::functionGenerator))
        raiseRuntimeError (reference == nullptr ? "Reference to a generator that does not exist"
                                                : "Reference to a generator that no longer exists");

    return static_cast<FunctionGenerator*> (const_cast<void*> (reference));
}

//==============================================================================
// Image access.

forcedinline std::int32_t RuntimeEngine::fetch()
{
    if (codePosition < 0 || codePosition > codeSize - 4)
        raiseBadInstructionPointer();

    std::int32_t word;
    std::memcpy (&word, image.get() + codePosition, 4);
    codePosition += 4;
    return word;
}

forcedinline std::uint8_t* RuntimeEngine::dataPointer (std::int64_t address, int numBytes)
{
    if (address < globalBase || address > (std::int64_t) imageSize - numBytes)
        raiseBadAddress (address);

    return image.get() + address;
}

forcedinline std::int32_t RuntimeEngine::read32 (std::int64_t address)
{
    std::int32_t value;
    std::memcpy (&value, dataPointer (address, 4), 4);
    return value;
}

forcedinline std::uint64_t RuntimeEngine::read64 (std::int64_t address)
{
    std::uint64_t value;
    std::memcpy (&value, dataPointer (address, 8), 8);
    return value;
}

forcedinline double RuntimeEngine::readDouble (std::int64_t address)
{
    double value;
    std::memcpy (&value, dataPointer (address, 8), 8);
    return value;
}

forcedinline void RuntimeEngine::write32 (std::int64_t address, std::int32_t value)
{
    std::memcpy (dataPointer (address, 4), &value, 4);
}

forcedinline void RuntimeEngine::write64 (std::int64_t address, std::uint64_t value)
{
    std::memcpy (dataPointer (address, 8), &value, 8);
}

bool RuntimeEngine::readImage (int offset, void* dest, int numBytes) const noexcept
{
    if (offset < 0 || numBytes < 0 || offset > imageSize - numBytes)
        return false;

    std::memcpy (dest, image.get() + offset, (size_t) numBytes);
    return true;
}

//==============================================================================
// The stack.

void RuntimeEngine::setStackPointer (std::int64_t newSP)
{
    if (newSP < stackBase)
        raiseStackUnderflow();

    if (newSP > imageSize)
        raiseStackOverflow();

    sp = (int) newSP;
}

forcedinline void RuntimeEngine::push32 (std::int32_t value)
{
    if (sp > imageSize - 4)
        raiseStackOverflow();

    std::memcpy (image.get() + sp, &value, 4);
    sp += 4;
}

forcedinline std::int32_t RuntimeEngine::pop32()
{
    if (sp - 4 < stackBase)
        raiseStackUnderflow();

    sp -= 4;
    std::int32_t value;
    std::memcpy (&value, image.get() + sp, 4);
    return value;
}

void RuntimeEngine::pushInt (std::int32_t value)    { push32 (value); }
std::int32_t RuntimeEngine::popInt()                { return pop32(); }

forcedinline void RuntimeEngine::push64 (std::uint64_t bits)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    std::memcpy (image.get() + sp, &bits, 8);
    sp += 8;
}

std::uint64_t RuntimeEngine::pop64()
{
    if (sp - 8 < stackBase)
        raiseStackUnderflow();

    sp -= 8;
    std::uint64_t bits;
    std::memcpy (&bits, image.get() + sp, 8);
    return bits;
}

void RuntimeEngine::pushDouble (double value)
{
    if (RuntimeFlags::kvscriptRuntimeChecking.load (std::memory_order_relaxed) && std::isnan (value))
        throw KVScriptSystemFunctionRuntimeException (nanErrorText);

    std::uint64_t bits;
    std::memcpy (&bits, &value, 8);
    push64 (bits);
}

double RuntimeEngine::popDouble()
{
    const auto bits = pop64();
    double value;
    std::memcpy (&value, &bits, 8);
    return value;
}

void RuntimeEngine::pushReference (const void* object)
{
    push64 ((std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
}

void* RuntimeEngine::popReference()
{
    return reinterpret_cast<void*> ((std::uintptr_t) pop64());
}

void RuntimeEngine::pushNewObject (KVSRTBaseObject* object)
{
    std::unique_ptr<KVSRTBaseObject> owned (object);

    if (sp > imageSize - 8)
        raiseStackOverflow();

    addObject (owned.release(), false);
    pushReference (object);
}

void RuntimeEngine::pushString (const juce::String& text)
{
    if (sp > imageSize - 8)
        raiseStackOverflow();

    auto* string = new KVSRTString (text);
    addObject (string, false);
    pushReference (string);
}

KVSRTString* RuntimeEngine::popStringObject()
{
    return popObject<KVSRTString>();
}

KVSRTBaseObject* RuntimeEngine::checkRuntimeObject (const void* reference)
{
    if (auto* object = KVSRTBaseObject::fromReference (reference))
        return object;

    raiseRuntimeError ("Reference to an object that does not exist");
}

//==============================================================================
// MIDI message values.

void RuntimeEngine::writeMidiValue (std::uint8_t* dest, const juce::MidiMessage& message, bool keepAsGlobal)
{
    MidiValue value {};
    value.size = message.getRawDataSize();
    value.timeStamp = message.getTimeStamp();

    if (value.size <= (int) sizeof (value.data))
    {
        std::memcpy (value.data, message.getRawData(), (size_t) value.size);
    }
    else
    {
        auto* data = new MidiMessageData (message);
        addObject (data, keepAsGlobal);
        const void* reference = data;
        std::memcpy (value.data, &reference, sizeof (reference));
    }

    std::memcpy (dest, &value, sizeof (value));
}

juce::MidiMessage RuntimeEngine::readMidiValue (const std::uint8_t* source)
{
    MidiValue value;
    std::memcpy (&value, source, sizeof (value));

    if (value.size > 0 && value.size <= (int) sizeof (value.data))
        return juce::MidiMessage (value.data, value.size, value.timeStamp);

    if (value.size > (int) sizeof (value.data))
    {
        void* reference;
        std::memcpy (&reference, value.data, sizeof (reference));

        if (auto* data = dynamic_cast<MidiMessageData*> (KVSRTBaseObject::fromReference (reference)))
            if (data->message.getRawDataSize() == value.size)
                return juce::MidiMessage (data->message, value.timeStamp);
    }

    raiseRuntimeError ("Invalid MIDI message value");
}

void RuntimeEngine::pushMidiMessage (const juce::MidiMessage& message)
{
    if (sp > imageSize - 24)
        raiseStackOverflow();

    writeMidiValue (image.get() + sp, message, false);
    sp += 24;
}

juce::MidiMessage RuntimeEngine::popMidiMessage()
{
    std::uint8_t bytes[24];
    popMidiValue (bytes);
    return readMidiValue (bytes);
}

void RuntimeEngine::popMidiValue (std::uint8_t* dest)
{
    if (sp - 24 < stackBase)
        raiseStackUnderflow();

    sp -= 24;
    std::memcpy (dest, image.get() + sp, 24);
}

void RuntimeEngine::pushMidiValue (const std::uint8_t* source)
{
    if (sp > imageSize - 24)
        raiseStackOverflow();

    std::memmove (image.get() + sp, source, 24);   // the source may be on the stack itself
    sp += 24;
}

//==============================================================================
std::int32_t RuntimeEngine::baseForScope (std::int32_t scope) const noexcept
{
    switch (scope)
    {
        case 1:  return fp;
        case 2:  return globalBase;
        default: return sp;
    }
}

std::int32_t RuntimeEngine::addressFor (std::int32_t scope, std::int32_t offset) const noexcept
{
    return wrapAdd (baseForScope (scope), offset);
}

void RuntimeEngine::dump()
{
    ScriptRuntimeLog::writeToStandardOutput (getDumpText() + "SP: " + juce::String (sp) + "\n"
                                             + "FP: " + juce::String (fp) + "\n");
}

//==============================================================================
// The interpreter loop.

void RuntimeEngine::runLoop()
{
    for (;;)
    {
        if (codePosition < 0)
            return;

        if (halted.load (std::memory_order_relaxed))
        {
            codePosition = -1;
            return;
        }

        const auto opcode = fetch();

        switch (opcode)
        {
            case (int) KVOpcode::Stop:
                codePosition = -1;
                break;

            // Accepted, and nothing happens.
            case (int) KVOpcode::NOP:
            case (int) KVOpcode::Call:
            case (int) KVOpcode::PopInt:
            case (int) KVOpcode::PopDouble:
            case (int) KVOpcode::InitIntegerArray:
            case (int) KVOpcode::RangeCheck:
                break;

            //==============================================================================
            // Calls and frames.
            case (int) KVOpcode::Enter:
            {
                const auto n = fetch();
                push32 (fp);
                fp = sp;
                setStackPointer ((std::int64_t) sp + n);
                break;
            }

            case (int) KVOpcode::Leave:
            {
                const auto n = fetch();
                setStackPointer ((std::int64_t) sp - n - 4);
                fp = read32 (sp);
                break;
            }

            case (int) KVOpcode::Return:
            {
                const auto n = fetch();
                const auto returnAddress = pop32();
                setStackPointer ((std::int64_t) sp - n);
                codePosition = returnAddress;
                break;
            }

            case (int) KVOpcode::CallInternalFunction:
            {
                const auto target = fetch();
                push32 (codePosition);
                codePosition = target;
                break;
            }

            case (int) KVOpcode::CallExternalFunction:
                opCallExternalFunction();
                break;

            case (int) KVOpcode::IncrementSP:
            {
                const auto n = fetch();
                setStackPointer ((std::int64_t) sp + n);
                break;
            }

            case (int) KVOpcode::Jump:
                codePosition = fetch();
                break;

            case (int) KVOpcode::JumpFalse:
            {
                const auto target = fetch();

                if (! isTrue (pop32()))
                    codePosition = target;

                break;
            }

            case (int) KVOpcode::PopJumpIfNotMinusOne:
            {
                const auto target = pop32();

                if (target != -1)
                    codePosition = target;

                break;
            }

            //==============================================================================
            // Constants.
            case (int) KVOpcode::PushInt:
                push32 (fetch());
                break;

            case (int) KVOpcode::PushDouble:
            {
                const auto low = (std::uint32_t) fetch();
                const auto high = (std::uint32_t) fetch();
                const std::uint64_t bits = ((std::uint64_t) high << 32) | low;
                double value;
                std::memcpy (&value, &bits, 8);
                pushDouble (value);
                break;
            }

            case (int) KVOpcode::PushStringConstant:
            {
                const auto index = fetch();

                if (index < 0 || index >= stringConstants.size())
                    raiseRuntimeError ("String constant index out of range: " + juce::String (index));

                pushString (stringConstants.getUnchecked (index)->value);
                break;
            }

            //==============================================================================
            // Integer arithmetic.
           #define KV_INT_BINARY(name, expression) \
            case (int) KVOpcode::name: \
            { \
                const auto right = pop32(); \
                const auto left = pop32(); \
                push32 (expression); \
                break; \
            }

            KV_INT_BINARY (IntPlus,        wrapAdd (left, right))
            KV_INT_BINARY (IntMinus,       wrapSub (left, right))
            KV_INT_BINARY (IntMultiply,    wrapMul (left, right))
            KV_INT_BINARY (IntDivide,      intDivide (left, right))
            KV_INT_BINARY (IntModulo,      intModulo (left, right))
            KV_INT_BINARY (IntLeftShift,   shiftLeft (left, right))
            KV_INT_BINARY (IntRightShift,  shiftRight (left, right))
            KV_INT_BINARY (BitAnd,         left & right)
            KV_INT_BINARY (BitOr,          left | right)
            KV_INT_BINARY (BitXor,         left ^ right)
            KV_INT_BINARY (BooleanAnd,     (isTrue (left) && isTrue (right)) ? 1 : 0)
            KV_INT_BINARY (BooleanOr,      (isTrue (left) || isTrue (right)) ? 1 : 0)
            KV_INT_BINARY (BooleanXor,     (isTrue (left) != isTrue (right)) ? 1 : 0)
            KV_INT_BINARY (CompareLE_Integer,  left <= right ? 1 : 0)
            KV_INT_BINARY (CompareLT_Integer,  left <  right ? 1 : 0)
            KV_INT_BINARY (CompareEQ_Integer,  left == right ? 1 : 0)
            KV_INT_BINARY (CompareNEQ_Integer, left != right ? 1 : 0)
            KV_INT_BINARY (CompareGT_Integer,  left >  right ? 1 : 0)
            KV_INT_BINARY (CompareGE_Integer,  left >= right ? 1 : 0)
            KV_INT_BINARY (CompareLE_Boolean,  isTrue (left) <= isTrue (right) ? 1 : 0)
            KV_INT_BINARY (CompareLT_Boolean,  isTrue (left) <  isTrue (right) ? 1 : 0)
            KV_INT_BINARY (CompareEQ_Boolean,  isTrue (left) == isTrue (right) ? 1 : 0)
            KV_INT_BINARY (CompareNEQ_Boolean, isTrue (left) != isTrue (right) ? 1 : 0)
            KV_INT_BINARY (CompareGT_Boolean,  isTrue (left) >  isTrue (right) ? 1 : 0)
            KV_INT_BINARY (CompareGE_Boolean,  isTrue (left) >= isTrue (right) ? 1 : 0)
           #undef KV_INT_BINARY

            case (int) KVOpcode::UnaryMinusInt:     push32 (wrapSub (0, pop32()));            break;
            case (int) KVOpcode::UnaryNotInt:       push32 (~pop32());                        break;
            case (int) KVOpcode::UnaryNotBoolean:   push32 (isTrue (pop32()) ? 0 : 1);        break;

            case (int) KVOpcode::IntInRange:
            {
                const auto high = pop32();
                const auto low = pop32();
                const auto value = pop32();
                push32 (low <= value && value <= high ? 1 : 0);
                break;
            }

            //==============================================================================
            // Double arithmetic and comparisons.
           #define KV_DOUBLE_BINARY(name, expression) \
            case (int) KVOpcode::name: \
            { \
                const auto right = popDouble(); \
                const auto left = popDouble(); \
                pushDouble (expression); \
                break; \
            }

            KV_DOUBLE_BINARY (DoublePlus,     left + right)
            KV_DOUBLE_BINARY (DoubleMinus,    left - right)
            KV_DOUBLE_BINARY (DoubleMultiply, left * right)
            KV_DOUBLE_BINARY (DoubleDivide,   right == 0.0 ? DBL_MAX : left / right)
           #undef KV_DOUBLE_BINARY

           #define KV_DOUBLE_COMPARE(name, expression) \
            case (int) KVOpcode::name: \
            { \
                const auto right = popDouble(); \
                const auto left = popDouble(); \
                push32 ((expression) ? 1 : 0); \
                break; \
            }

            KV_DOUBLE_COMPARE (CompareLE_Double,  left <= right)
            KV_DOUBLE_COMPARE (CompareLT_Double,  left <  right)
            KV_DOUBLE_COMPARE (CompareEQ_Double,  left == right)
            KV_DOUBLE_COMPARE (CompareNEQ_Double, left != right)
            KV_DOUBLE_COMPARE (CompareGT_Double,  left >  right)
            KV_DOUBLE_COMPARE (CompareGE_Double,  left >= right)
           #undef KV_DOUBLE_COMPARE

            case (int) KVOpcode::UnaryMinusDouble:  pushDouble (-popDouble());                  break;
            case (int) KVOpcode::IntToDouble:       pushDouble ((double) pop32());             break;
            case (int) KVOpcode::RoundToInt:        push32 (roundToInt (popDouble()));         break;

            case (int) KVOpcode::DoubleInRange:
            {
                const auto high = popDouble();
                const auto low = popDouble();
                const auto value = popDouble();
                push32 (low <= value && value <= high ? 1 : 0);
                break;
            }

            //==============================================================================
            // Strings and conversions.
            case (int) KVOpcode::StringConcat:
            {
                const auto right = popString();
                const auto left = popString();
                pushString (left + right);
                break;
            }

            case (int) KVOpcode::CompareLE_String:   opCompareStrings (LE);  break;
            case (int) KVOpcode::CompareLT_String:   opCompareStrings (LT);  break;
            case (int) KVOpcode::CompareEQ_String:   opCompareStrings (EQ);  break;
            case (int) KVOpcode::CompareNEQ_String:  opCompareStrings (NEQ); break;
            case (int) KVOpcode::CompareGT_String:   opCompareStrings (GT);  break;
            case (int) KVOpcode::CompareGE_String:   opCompareStrings (GE);  break;

            case (int) KVOpcode::IntToString:        pushString (juce::String (pop32()));              break;
            case (int) KVOpcode::DoubleToString:     pushString (doubleToText (popDouble()));           break;
            case (int) KVOpcode::BooleanToString:    pushString (isTrue (pop32()) ? "True" : "False");  break;

            case (int) KVOpcode::MidiMessageToString:
                pushString (getMidiMessageDescription (popMidiMessage()));
                break;

            case (int) KVOpcode::DynamicObjectToString:
                pushString (checkRuntimeObject (popReference())->describe());
                break;

            //==============================================================================
            // Objects and pointers.
            case (int) KVOpcode::CompareEQ_Object:
            case (int) KVOpcode::CompareNEQ_Object:
            {
                const auto* right = popReference();
                const auto* left = popReference();
                bool equal = left == right;

                if (! equal && left != nullptr && right != nullptr)
                    equal = checkRuntimeObject (left)->compare (*checkRuntimeObject (right)) == 0;

                push32 ((equal == (opcode == (int) KVOpcode::CompareEQ_Object)) ? 1 : 0);
                break;
            }

            case (int) KVOpcode::CompareEQ_Pointer:
            case (int) KVOpcode::CompareNEQ_Pointer:
            {
                const auto right = pop64();
                const auto left = pop64();
                push32 (((left == right) == (opcode == (int) KVOpcode::CompareEQ_Pointer)) ? 1 : 0);
                break;
            }

            case (int) KVOpcode::CompareLE_Array:    opCompareArrays (LE);  break;
            case (int) KVOpcode::CompareLT_Array:    opCompareArrays (LT);  break;
            case (int) KVOpcode::CompareEQ_Array:    opCompareArrays (EQ);  break;
            case (int) KVOpcode::CompareNEQ_Array:   opCompareArrays (NEQ); break;
            case (int) KVOpcode::CompareGT_Array:    opCompareArrays (GT);  break;
            case (int) KVOpcode::CompareGE_Array:    opCompareArrays (GE);  break;

            //==============================================================================
            // Registers.
            case (int) KVOpcode::PopToIntRegister1:        intRegister1 = pop32();            break;
            case (int) KVOpcode::PushFromIntRegister1:     push32 (intRegister1);             break;
            case (int) KVOpcode::PopToDoubleRegister1:     doubleRegister1 = popDouble();      break;
            case (int) KVOpcode::PushFromDoubleRegister1:  pushDouble (doubleRegister1);       break;
            case (int) KVOpcode::PopToStringRegister1:     stringRegister1 = popString();      break;
            case (int) KVOpcode::PushFromStringRegister1:  pushString (stringRegister1);       break;

            //==============================================================================
            // Addresses, dereferencing and stores.
            case (int) KVOpcode::PushGlobalVariableAddress:   push32 (wrapAdd (globalBase, fetch()));   break;
            case (int) KVOpcode::PushLocalVariableAddress:    push32 (wrapAdd (fp, fetch()));           break;

            case (int) KVOpcode::DerefMachineAddress:
            case (int) KVOpcode::DerefIntSizeValue:
                push32 (read32 (pop32()));
                break;

            case (int) KVOpcode::DerefDoubleValue:
                pushDouble (readDouble (pop32()));
                break;

            case (int) KVOpcode::DerefStringValue:
            case (int) KVOpcode::DerefSysexMessageValue:
            case (int) KVOpcode::RecallObject:
                push64 (read64 (pop32()));
                break;

            case (int) KVOpcode::DerefMidiMessageValue:
            {
                const auto address = pop32();
                pushMidiValue (dataPointer (address, 24));
                break;
            }

            case (int) KVOpcode::StoreIntValue:
            {
                const auto value = pop32();
                write32 (pop32(), value);
                break;
            }

            case (int) KVOpcode::StoreDoubleValue:
            {
                const auto bits = pop64();
                write64 (pop32(), bits);
                break;
            }

            case (int) KVOpcode::StoreObject:
            {
                const auto bits = pop64();
                write64 (pop32(), bits);
                break;
            }

            case (int) KVOpcode::StoreObjectReversed:
            {
                const auto address = pop32();
                write64 (address, pop64());
                break;
            }

            case (int) KVOpcode::StoreMidiMessageValue:
            {
                std::uint8_t value[24];
                popMidiValue (value);
                const auto address = pop32();
                auto* dest = dataPointer (address, 24);

                MidiValue midi;
                std::memcpy (&midi, value, sizeof (midi));

                // A long message stored in a global keeps its bytes beyond this run.
                if (midi.size > 8 && address < stackBase)
                    writeMidiValue (dest, readMidiValue (value), true);
                else
                    std::memcpy (dest, value, 24);

                break;
            }

            case (int) KVOpcode::StoreStringValue:
            {
                auto* source = popStringObject();
                auto* dest = checkObject<KVSRTString> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
                dest->value = source->value;
                break;
            }

            case (int) KVOpcode::StoreSysexMessageValue:
            {
                auto* source = popObject<SysexMessageManager>();
                auto* dest = checkObject<SysexMessageManager> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
                dest->message = source->message;
                break;
            }

            //==============================================================================
            // Allocation for variables.
            case (int) KVOpcode::AllocateString:
            case (int) KVOpcode::AllocateSysexMessage:
            {
                const auto scope = fetch();
                const auto address = addressFor (scope, fetch());
                dataPointer (address, 8);

                KVSRTBaseObject* object = opcode == (int) KVOpcode::AllocateString
                                              ? static_cast<KVSRTBaseObject*> (new KVSRTString())
                                              : static_cast<KVSRTBaseObject*> (new SysexMessageManager());
                addObject (object, scope == 2);
                write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
                break;
            }

            case (int) KVOpcode::AllocateDynamicArray:
                opAllocateDynamicArray();
                break;

            case (int) KVOpcode::AllocateAndPushIntegerArray:
            case (int) KVOpcode::AllocateAndPushBooleanArray:
            case (int) KVOpcode::AllocateAndPushDoubleArray:
            case (int) KVOpcode::AllocateAndPushStringArray:
            case (int) KVOpcode::AllocateAndPushWidgetArray:
            case (int) KVOpcode::AllocateAndPushFunctionGeneratorArray:
            case (int) KVOpcode::AllocateAndPushPluginBlockArray:
                opAllocateAndPushArray (opcode);
                break;

            //==============================================================================
            // Array elements and whole arrays.
            case (int) KVOpcode::StoreIntArrayValue:
            case (int) KVOpcode::StoreBooleanArrayValue:
            case (int) KVOpcode::StoreDoubleArrayValue:
            case (int) KVOpcode::StoreObjectArrayValue:
            case (int) KVOpcode::StoreStringArrayValue:
            case (int) KVOpcode::StoreMidiMessageArrayValue:
                opStoreArrayValue (opcode);
                break;

            case (int) KVOpcode::RecallIntArrayValue:
            case (int) KVOpcode::RecallBooleanArrayValue:
            case (int) KVOpcode::RecallDoubleArrayValue:
            case (int) KVOpcode::RecallObjectArrayValue:
            case (int) KVOpcode::RecallStringArrayValue:
            case (int) KVOpcode::RecallMidiMessageArrayValue:
                opRecallArrayValue (opcode);
                break;

            case (int) KVOpcode::AssignArray:
            case (int) KVOpcode::AssignStringArray:
            {
                auto* source = popObject<KVSDynamicArray>();
                auto* dest = checkObject<KVSDynamicArray> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));

                if (typeid (*source) != typeid (*dest))
                    raiseRuntimeError ("Cannot assign an array of another type");

                dest->copyFrom (*source);
                break;
            }

            case (int) KVOpcode::ClearDynamicArray:
            {
                auto* array = popObject<KVSDynamicArray>();
                array->onClear();
                array->setLength (0);
                break;
            }

            case (int) KVOpcode::AppendToArray:
                opAppendToArray();
                break;

            //==============================================================================
            // Sysex objects from strings.
            case (int) KVOpcode::ConvertSysexConstantToSysexObject:
            {
                const auto scope = fetch();
                const auto text = popString();
                auto* sysex = new SysexMessageManager();
                addObject (sysex, scope == 2);
                sysex->initFromText (text);
                pushReference (sysex);
                break;
            }

            case (int) KVOpcode::ConvertPushedStringToSysexObject:
                opConvertPushedStringToSysexObject();
                break;

            //==============================================================================
            // Messages, parameters, devices, blocks, widgets and objects.
            case (int) KVOpcode::IntegerSubrangePluginParameterToInteger:
            case (int) KVOpcode::IntegerSubrangePluginParameterToDouble:
            case (int) KVOpcode::ContinuousPluginParameterToDouble:
            case (int) KVOpcode::DiscretePluginParameterToString:
            case (int) KVOpcode::SendOSCMessages:
            case (int) KVOpcode::CreateTimeline:
            case (int) KVOpcode::StoreIntValueToPluginParameter:
            case (int) KVOpcode::StoreDoubleValueToPluginParameter:
            case (int) KVOpcode::StoreStringValueToPluginParameter:
            case (int) KVOpcode::UpdateArrayParameterFromInteger:
            case (int) KVOpcode::UpdateArrayParameterFromContinuous:
            case (int) KVOpcode::UpdateArrayParameterFromDiscrete:
            case (int) KVOpcode::AssociatePluginAddress:
            case (int) KVOpcode::AllocateMidiInDevice:
            case (int) KVOpcode::AssociateScriptletAddress:
            case (int) KVOpcode::AssociateWidgetAddress:
            case (int) KVOpcode::CreateAndAssociateGeneratorAddress:
            case (int) KVOpcode::CreateScriptletPluginParameter:
            case (int) KVOpcode::AssignCallbackIndexToParameter:
            case (int) KVOpcode::CreateAndAssociateDynamicObjectAddress:
                opSystemOpcode (opcode);
                break;

            //==============================================================================
            // MIDI message values and object variables.
            case (int) KVOpcode::ConstructMidiMessage:
            {
                const auto symbolType = fetch();
                const auto scope = fetch();
                const auto address = addressFor (scope, fetch());
                writeMidiValue (dataPointer (address, 24), defaultMidiMessageFor (symbolType), false);
                break;
            }

            case (int) KVOpcode::DeconstructMidiMessage:
            {
                // The bytes of long messages belong to the engine's object lists, so
                // there is nothing to release here; the 24 bytes stay as they are.
                fetch();
                const auto scope = fetch();
                dataPointer (addressFor (scope, fetch()), 24);
                break;
            }

            case (int) KVOpcode::PushByteFromMidi:
            {
                const auto index = fetch();
                const auto message = popMidiMessage();
                push32 (index >= 0 && index < message.getRawDataSize() ? (message.getRawData()[index] & 0x7F) : 0);
                break;
            }

            case (int) KVOpcode::DestroyDynamicObject:
            {
                const auto scope = fetch();
                const auto address = addressFor (scope, fetch());
                auto* reference = reinterpret_cast<void*> ((std::uintptr_t) read64 (address));

                if (reference != nullptr)
                {
                    auto* object = checkRuntimeObject (reference);

                    if (dynamic_cast<KVSRTString*> (object) == nullptr)
                    {
                        // An object that one of the engine's lists also holds leaves
                        // that list, so that it is deleted exactly once.
                        ownedObjects.removeFirstMatchingValue (object);
                        temporaryObjects.removeFirstMatchingValue (object);
                        delete object;
                        write64 (address, 0);
                    }
                }

                break;
            }

            default:
                codePosition -= 4;
                raiseRuntimeError ("Unknown opcode " + juce::String (opcode) + " at address " + juce::String (codePosition));
        }
    }
}

//==============================================================================
void RuntimeEngine::opCallExternalFunction()
{
    const auto index = fetch();

    if (index < 0 || index >= (int) externalFunctions.size() || ! externalFunctions[(size_t) index])
        raiseRuntimeError ("External function index out of range: " + juce::String (index));

    // Call a copy: the function may not outlive a reload of the engine otherwise.
    auto function = externalFunctions[(size_t) index];
    function (*this);
}

void RuntimeEngine::opCompareStrings (int relation)
{
    auto* right = popStringObject();
    auto* left = popStringObject();
    push32 (relationHolds (relation, KVSRTString::compareText (left->value, right->value)) ? 1 : 0);
}

void RuntimeEngine::opCompareArrays (int relation)
{
    const auto elementType = fetch();
    auto* rightReference = popReference();
    auto* leftReference = popReference();
    int result = 0;

    switch (elementType)
    {
        case ST_A_Boolean:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<bool>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<bool>> (rightReference));
            break;

        case ST_A_String:
            result = compareStringArrays (*checkObject<KVSDynamicArrayInstance<juce::String>> (leftReference),
                                          *checkObject<KVSDynamicArrayInstance<juce::String>> (rightReference));
            break;

        case ST_A_Integer:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<int>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<int>> (rightReference));
            break;

        case ST_A_Double:
            result = compareArrays (*checkObject<KVSDynamicArrayInstance<double>> (leftReference),
                                    *checkObject<KVSDynamicArrayInstance<double>> (rightReference));
            break;

        default:
            raiseRuntimeError ("Arrays of this type cannot be compared");
    }

    push32 (relationHolds (relation, result) ? 1 : 0);
}

void RuntimeEngine::opAllocateDynamicArray()
{
    const auto arrayType = fetch();
    fetch();
    const auto declaredLength = fetch();
    const auto scope = fetch();
    const auto address = addressFor (scope, fetch());
    dataPointer (address, 8);

    KVSDynamicArray* array = nullptr;
    KVSRTBaseObject* object = nullptr;

    auto make = [&] (auto* instance)
    {
        array = instance;
        object = instance;
    };

    switch (arrayType)
    {
        case ST_RampGenerator: case ST_SquareWaveGenerator: case ST_ADSR: case ST_LFO: case ST_Generator:
        case ST_A_RampGenerator:
            make (new KVSDynamicArrayInstance<FunctionGenerator*>());
            break;

        case ST_A_Boolean:
            make (new KVSDynamicArrayInstance<bool>());
            break;

        case ST_A_String:
        case ST_A_OSCAddress:
            make (new KVSDynamicArrayInstance<juce::String>());
            break;

        case ST_A_Integer:
        case ST_A_PluginParameterContinuous:
        case ST_A_PluginParameterIntegerRange:
        case ST_A_PluginParameterDiscreteStrings:
            make (new KVSDynamicArrayInstance<int>());
            break;

        case ST_A_Double:
            make (new KVSDynamicArrayInstance<double>());
            break;

        case ST_A_Note: case ST_A_PitchBend: case ST_A_ControlChange: case ST_A_AfterTouch:
        case ST_A_PolyTouch: case ST_A_ProgramChange: case ST_A_MidiMessage:
            make (new KVSDynamicArrayInstance<juce::MidiMessage>());
            break;

        case ST_A_MidiInBlock:
        case ST_A_PluginBlock:
            make (new KVSDynamicArrayInstance<KVNode*>());
            break;

        case ST_A_Widget:
            make (new KVSDynamicArrayInstance<VantorWidget*>());
            break;

        default:
            raiseRuntimeError ("This type of dynamic array is not supported");
    }

    addObject (object, scope == 2);
    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
    array->setLength (declaredLength == -2 ? 0 : declaredLength);
    array->clearElements();
}

void RuntimeEngine::opAllocateAndPushArray (int opcode)
{
    auto count = fetch();

    if (count == -2)
        count = 0;

    if (count < 0 || count > KVSDynamicArray::capacity)
        raiseRuntimeError ("Array literal with " + juce::String (count) + " elements: an array holds at most "
                             + juce::String (KVSDynamicArray::capacity));

    auto fill = [&] (auto* array, auto&& popElement)
    {
        addObject (array, false);
        array->setLength (count);
        array->clearElements();

        for (int i = count - 1; i >= 0; --i)
            array->elements[i] = popElement();

        pushReference (static_cast<KVSRTBaseObject*> (array));
    };

    auto popPointer = [this] { return popReference(); };

    switch (opcode)
    {
        case (int) KVOpcode::AllocateAndPushIntegerArray:
            fill (new KVSDynamicArrayInstance<int>(), [this] { return pop32(); });
            break;

        case (int) KVOpcode::AllocateAndPushBooleanArray:
            fill (new KVSDynamicArrayInstance<bool>(), [this] { return isTrue (pop32()); });
            break;

        case (int) KVOpcode::AllocateAndPushDoubleArray:
            fill (new KVSDynamicArrayInstance<double>(), [this] { return popDouble(); });
            break;

        case (int) KVOpcode::AllocateAndPushStringArray:
            fill (new KVSDynamicArrayInstance<juce::String>(), [this] { return popString(); });
            break;

        case (int) KVOpcode::AllocateAndPushWidgetArray:
            fill (new KVSDynamicArrayInstance<VantorWidget*>(), [&] { return static_cast<VantorWidget*> (popPointer()); });
            break;

        case (int) KVOpcode::AllocateAndPushFunctionGeneratorArray:
            fill (new KVSDynamicArrayInstance<FunctionGenerator*>(), [&] { return static_cast<FunctionGenerator*> (popPointer()); });
            break;

        case (int) KVOpcode::AllocateAndPushPluginBlockArray:
            fill (new KVSDynamicArrayInstance<juce::AudioProcessorGraph::Node*>(),
                  [&] { return static_cast<juce::AudioProcessorGraph::Node*> (popPointer()); });
            break;

        default:
            jassertfalse;
            break;
    }
}

void RuntimeEngine::opStoreArrayValue (int opcode)
{
    // Pops the value first, then the index, then the address of the array variable.
    auto store = [this] (auto value, auto&& write)
    {
        const auto index = pop32();
        auto* reference = reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32()));
        write (reference, index, value);
    };

    auto storeTyped = [this] (void* reference, int index, auto&& writeElement, auto* typeTag)
    {
        using Instance = std::remove_pointer_t<decltype (typeTag)>;
        auto* array = checkObject<Instance> (reference);
        const auto length = KVSDynamicArray::checkIndex (*array, index, index == array->getLength());
        writeElement (*array, index);

        if (index == length)
            array->setLength (length + 1);
    };

    switch (opcode)
    {
        case (int) KVOpcode::StoreIntArrayValue:
            store (pop32(), [&] (void* r, int i, std::int32_t v)
            {
                storeTyped (r, i, [v] (auto& a, int at) { a.elements[at] = v; }, (KVSDynamicArrayInstance<int>*) nullptr);
            });
            break;

        case (int) KVOpcode::StoreBooleanArrayValue:
            store (pop32(), [&] (void* r, int i, std::int32_t v)
            {
                storeTyped (r, i, [v] (auto& a, int at) { a.elements[at] = isTrue (v); }, (KVSDynamicArrayInstance<bool>*) nullptr);
            });
            break;

        case (int) KVOpcode::StoreDoubleArrayValue:
            store (popDouble(), [&] (void* r, int i, double v)
            {
                storeTyped (r, i, [v] (auto& a, int at) { a.elements[at] = v; }, (KVSDynamicArrayInstance<double>*) nullptr);
            });
            break;

        case (int) KVOpcode::StoreStringArrayValue:
            store (popString(), [&] (void* r, int i, const juce::String& v)
            {
                storeTyped (r, i, [&v] (auto& a, int at) { a.elements[at] = v; }, (KVSDynamicArrayInstance<juce::String>*) nullptr);
            });
            break;

        case (int) KVOpcode::StoreMidiMessageArrayValue:
            store (popMidiMessage(), [&] (void* r, int i, const juce::MidiMessage& v)
            {
                storeTyped (r, i, [&v] (auto& a, int at) { a.elements[at] = v; }, (KVSDynamicArrayInstance<juce::MidiMessage>*) nullptr);
            });
            break;

        case (int) KVOpcode::StoreObjectArrayValue:
            store (popReference(), [&] (void* r, int i, void* v)
            {
                auto* array = dynamic_cast<KVSDynamicReferenceArray*> (checkRuntimeObject (r));

                if (array == nullptr)
                    raiseRuntimeError ("Reference to an object of the wrong type");

                auto& dynamicArray = dynamic_cast<KVSDynamicArray&> (*array);
                const auto length = KVSDynamicArray::checkIndex (dynamicArray, i, i == dynamicArray.getLength());
                array->setReference (i, v);

                if (i == length)
                    dynamicArray.setLength (length + 1);
            });
            break;

        default:
            jassertfalse;
            break;
    }
}

void RuntimeEngine::opRecallArrayValue (int opcode)
{
    const auto index = pop32();
    auto* reference = popReference();

    auto element = [&] (auto* typeTag) -> auto&
    {
        using Instance = std::remove_pointer_t<decltype (typeTag)>;
        auto* array = checkObject<Instance> (reference);
        KVSDynamicArray::checkIndex (*array, index, false);
        return array->elements[index];
    };

    switch (opcode)
    {
        case (int) KVOpcode::RecallIntArrayValue:
            push32 (element ((KVSDynamicArrayInstance<int>*) nullptr));
            break;

        case (int) KVOpcode::RecallBooleanArrayValue:
            push32 (element ((KVSDynamicArrayInstance<bool>*) nullptr) ? 1 : 0);
            break;

        case (int) KVOpcode::RecallDoubleArrayValue:
            pushDouble (element ((KVSDynamicArrayInstance<double>*) nullptr));
            break;

        case (int) KVOpcode::RecallStringArrayValue:
        {
            const juce::String text = element ((KVSDynamicArrayInstance<juce::String>*) nullptr);
            pushString (text);
            break;
        }

        case (int) KVOpcode::RecallMidiMessageArrayValue:
        {
            const juce::MidiMessage message = element ((KVSDynamicArrayInstance<juce::MidiMessage>*) nullptr);
            pushMidiMessage (message);
            break;
        }

        case (int) KVOpcode::RecallObjectArrayValue:
        {
            auto* array = dynamic_cast<KVSDynamicReferenceArray*> (checkRuntimeObject (reference));

            if (array == nullptr)
                raiseRuntimeError ("Reference to an object of the wrong type");

            KVSDynamicArray::checkIndex (dynamic_cast<KVSDynamicArray&> (*array), index, false);
            pushReference (array->getReference (index));
            break;
        }

        default:
            jassertfalse;
            break;
    }
}

void RuntimeEngine::opAppendToArray()
{
    const auto elementType = fetch();

    switch (elementType)
    {
        case ST_Boolean:
        {
            const bool value = isTrue (pop32());
            popObject<KVSDynamicArrayInstance<bool>>()->append (value);
            break;
        }

        case ST_String:
        case ST_OSCAddress:
        {
            const auto value = popString();
            popObject<KVSDynamicArrayInstance<juce::String>>()->append (value);
            break;
        }

        case ST_Integer:
        case ST_PluginParameterContinuous:
        case ST_PluginParameterIntegerRange:
        case ST_PluginParameterDiscreteStrings:
        {
            const auto value = pop32();
            popObject<KVSDynamicArrayInstance<int>>()->append (value);
            break;
        }

        case ST_Double:
        {
            const auto value = popDouble();
            popObject<KVSDynamicArrayInstance<double>>()->append (value);
            break;
        }

        case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
        case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
        {
            const auto value = popMidiMessage();
            popObject<KVSDynamicArrayInstance<juce::MidiMessage>>()->append (value);
            break;
        }

        default:
            raiseRuntimeError ("ArrayAppend not yet implemented for these types - unexpected error - please report!");
    }
}

void RuntimeEngine::opConvertPushedStringToSysexObject()
{
    auto text = popString();
    auto* sysex = new SysexMessageManager();
    addObject (sysex, false);

    if (validateSysexText (text))
    {
        sysex->initFromText (text);
    }
    else
    {
        juce::String spaced;

        for (int i = 0; i < text.length(); ++i)
        {
            spaced << juce::String::charToString (text[i]);

            if (i % 2 == 1)
                spaced << " ";
        }

        ScriptRuntimeLog::writeToScriptLog ("Invalid sysex: " + spaced);
    }

    pushReference (sysex);
}

const juce::String& RuntimeEngine::stringConstant (std::int32_t index)
{
    if (index < 0 || index >= stringConstants.size())
        raiseRuntimeError ("String constant index out of range: " + juce::String (index));

    return stringConstants.getUnchecked (index)->value;
}

void RuntimeEngine::opSystemOpcode (int opcode)
{
    auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;

    switch (opcode)
    {
        //==============================================================================
        // Reading scriptlet parameters.
        case (int) KVOpcode::IntegerSubrangePluginParameterToInteger:
        case (int) KVOpcode::IntegerSubrangePluginParameterToDouble:
        {
            const auto number = pop32();
            int result = 0, minimum = 0, maximum = 0;

            if (scriptlet != nullptr && scriptlet->getParameterKind (number) == KVScriptletBlock::ParameterKind::subRange
                 && scriptlet->getSubRange (number, minimum, maximum))
                result = roundToInt ((double) (maximum - minimum) * scriptlet->getParameterValue (number) + minimum);

            if (opcode == (int) KVOpcode::IntegerSubrangePluginParameterToInteger)
                push32 (result);
            else
                pushDouble ((double) result);

            break;
        }

        case (int) KVOpcode::ContinuousPluginParameterToDouble:
        {
            const auto number = pop32();
            pushDouble (scriptlet != nullptr ? (double) scriptlet->getParameterValue (number) : 0.0);
            break;
        }

        case (int) KVOpcode::DiscretePluginParameterToString:
        {
            const auto number = pop32();
            juce::String text;

            if (scriptlet != nullptr && scriptlet->getParameterKind (number) == KVScriptletBlock::ParameterKind::discrete)
            {
                const auto texts = scriptlet->getDiscreteTexts (number);

                if (! texts.isEmpty())
                    text = texts[juce::jlimit (0, texts.size() - 1,
                                               roundToInt ((texts.size() - 1) * (double) scriptlet->getParameterValue (number)))];
            }

            pushString (text);
            break;
        }

        //==============================================================================
        // Writing scriptlet parameters.
        case (int) KVOpcode::StoreIntValueToPluginParameter:
        case (int) KVOpcode::UpdateArrayParameterFromInteger:
        {
            const auto value = pop32();
            const auto number = popParameterNumber (opcode == (int) KVOpcode::UpdateArrayParameterFromInteger);

            if (scriptlet != nullptr)
                scriptlet->setSubRangeParameterValue (number, value);

            break;
        }

        case (int) KVOpcode::StoreDoubleValueToPluginParameter:
        case (int) KVOpcode::UpdateArrayParameterFromContinuous:
        {
            const auto value = popDouble();
            const auto number = popParameterNumber (opcode == (int) KVOpcode::UpdateArrayParameterFromContinuous);

            if (scriptlet != nullptr)
                scriptlet->setParameterValue (number, (float) value);

            break;
        }

        case (int) KVOpcode::StoreStringValueToPluginParameter:
        case (int) KVOpcode::UpdateArrayParameterFromDiscrete:
        {
            const auto text = popString();
            const auto number = popParameterNumber (opcode == (int) KVOpcode::UpdateArrayParameterFromDiscrete);
            double normalised = 0.0;

            if (scriptlet != nullptr && scriptlet->getDiscreteParameterValue (number, text, normalised))
                scriptlet->setParameterValue (number, (float) normalised);

            break;
        }

        //==============================================================================
        // Declaring scriptlet parameters.
        case (int) KVOpcode::CreateScriptletPluginParameter:
        {
            const auto number = fetch();
            const auto nameIndex = fetch();
            const auto textIndex = fetch();
            const auto index = fetch();
            fetch();
            const auto globalOffset = fetch();
            const auto kind = fetch();

            int minimum = 0, maximum = 0;
            juce::StringArray texts;
            auto parameterKind = KVScriptletBlock::ParameterKind::direct;

            if (kind == ST_PluginParameterIntegerRange)
            {
                parameterKind = KVScriptletBlock::ParameterKind::subRange;
                minimum = fetch();
                maximum = fetch();
            }
            else if (kind == ST_PluginParameterDiscreteStrings)
            {
                parameterKind = KVScriptletBlock::ParameterKind::discrete;
                const auto count = fetch();

                for (int i = 0; i < count; ++i)
                    texts.add (stringConstant (fetch()));
            }

            write32 ((std::int64_t) globalBase + globalOffset, number);
            const auto name = stringConstant (nameIndex);
            const auto secondText = stringConstant (textIndex);

            if (scriptlet != nullptr)
            {
                scriptlet->clearParameterSlot (number);
                scriptlet->createParameter (number, parameterKind, name, minimum, maximum, texts);
                scriptlet->setParameterFirstIndex (number, index);

                if (scriptlet->getParameterKind (number) != KVScriptletBlock::ParameterKind::none)
                    scriptlet->setParameterSecondText (number, secondText);
            }

            break;
        }

        case (int) KVOpcode::AssignCallbackIndexToParameter:
        {
            const auto value = pop32();
            const auto number = pop32();

            if (scriptlet != nullptr && scriptlet->getParameterKind (number) != KVScriptletBlock::ParameterKind::none)
                scriptlet->setParameterCallbackIndex (number, value);

            break;
        }

        //==============================================================================
        // Associations.
        case (int) KVOpcode::AssociateScriptletAddress:
        {
            fetch();
            const auto address = (std::int64_t) globalBase + fetch();
            write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (scriptlet));
            break;
        }

        case (int) KVOpcode::AssociatePluginAddress:
            opAssociatePluginAddress();
            break;

        case (int) KVOpcode::AllocateMidiInDevice:
        {
            const auto& name = stringConstant (fetch());
            fetch();
            const auto address = (std::int64_t) globalBase + fetch();
            dataPointer (address, 8);
            juce::String deviceName;
            auto* services = KVScriptSystemServices::getInstance();

            if (services == nullptr || ! services->findMidiInputDeviceForAlias (name, deviceName))
                raiseRuntimeError ("The MIDI Input Device: '" + name + "' is not defined");

            auto* device = new KVSRTString (deviceName);
            addObject (device, true);
            write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (static_cast<KVSRTBaseObject*> (device)));
            break;
        }

        case (int) KVOpcode::AssociateWidgetAddress:
        {
            const auto& name = stringConstant (fetch());
            fetch();
            const auto tag = fetch();
            fetch();
            const auto address = (std::int64_t) globalBase + fetch();
            dataPointer (address, 8);
            auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

            if (rackspace == nullptr)
                raiseRuntimeError ("Cannot refer to a widget from outside a rackspace");

            auto* widget = rackspace->findWidgetByHandle (name);

            if (widget == nullptr)
                ScriptRuntimeLog::postScriptLogLine ("The widget '" + name + "' is declared in a script but does not exist in the rackspace called '"
                                                       + rackspace->getRackspaceName() + "'", true);
            else
                rackspace->setWidgetScriptTag (widget, tag);

            write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (widget));
            break;
        }

        case (int) KVOpcode::CreateAndAssociateGeneratorAddress:
        {
            const auto& name = stringConstant (fetch());
            const auto generatorType = fetch();
            fetch();
            const auto address = (std::int64_t) globalBase + fetch();
            dataPointer (address, 8);
            ScriptRuntimeLog::writeToStandardOutput ("Creating generator '" + name + "'\n");

            if (owner == nullptr)
                raiseRuntimeError ("Cannot create generator outside a rackspace");

            std::unique_ptr<FunctionGenerator> generator;

            switch (generatorType)
            {
                case ST_RampGenerator:          generator = std::make_unique<FGRamp>(); break;
                case ST_SquareWaveGenerator:    generator = std::make_unique<FGSquareWave>(); break;
                case ST_ADSR:                   generator = std::make_unique<KV_ADSR>(); break;
                default: break;
            }

            auto* reference = generator.get();

            if (generator != nullptr)
                owner->getFunctionGeneratorManager().registerGenerator (std::move (generator), name);

            write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (reference));
            break;
        }

        case (int) KVOpcode::CreateAndAssociateDynamicObjectAddress:
        {
            const auto& typeName = stringConstant (fetch());
            const auto scope = fetch();
            const auto address = addressFor (scope, fetch());
            dataPointer (address, 8);
            auto* object = createObject (typeName);
            write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (object));
            break;
        }

        //==============================================================================
        case (int) KVOpcode::CreateTimeline:
        {
            const bool everyBeat = fetch() > 0;
            const auto count = fetch();
            std::map<int, int> table;

            for (int i = 0; i < count; ++i)
            {
                const auto key = fetch();
                table[key] = fetch();
            }

            if (owner != nullptr)
                owner->setTimeline (everyBeat, table);

            break;
        }

        case (int) KVOpcode::SendOSCMessages:
            opSendOSCMessages();
            break;

        default:
            raiseRuntimeError ("Instruction not supported by this engine: " + juce::String (KVOpcodes::getName (opcode)));
    }
}

std::int32_t RuntimeEngine::popParameterNumber (bool fromArrayElement)
{
    if (! fromArrayElement)
        return read32 (pop32());

    const auto index = pop32();
    auto* array = checkObject<KVSDynamicArrayInstance<int>> (reinterpret_cast<void*> ((std::uintptr_t) read64 (pop32())));
    KVSDynamicArray::checkIndex (*array, index, false);
    return array->elements[index];
}

void RuntimeEngine::opAssociatePluginAddress()
{
    const auto& name = stringConstant (fetch());
    const auto blockType = fetch();
    fetch();
    const auto address = (std::int64_t) globalBase + fetch();
    dataPointer (address, 8);
    auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

    if (rackspace == nullptr)
        raiseRuntimeError ("Cannot refer to plugin from outside a rackspace");

    auto failWith = [this] (const juce::String& text)
    {
        ScriptRuntimeLog::postScriptLogLine (text, true);
        stopOwnerScript();
        throw KVPluginBlockRuntimeException (text);
    };

    const auto ownerName = owner->getScriptOwnerName();
    const auto nodeId = rackspace->getNodeIdByHandleName (name);
    auto* node = nodeId != 0 ? rackspace->getNodeForId (nodeId) : nullptr;

    if (node == nullptr)
        failWith ("Plugin '" + name + "' not found in rackspace '" + ownerName + "'");

    if (! rackspace->isNodeKVScriptEnabled (nodeId))
        failWith ("Plugin '" + name + "' in rackspace '" + ownerName + "' is not KVScript enabled");

    const auto kind = rackspace->getBlockKind (nodeId);
    const char* mismatch = nullptr;

    switch (blockType)
    {
        case ST_MidiInBlock:                if (kind != ST_MidiInBlock)                mismatch = " is not a MidiIn Block"; break;
        case ST_MidiOutBlock:               if (kind != ST_MidiOutBlock)               mismatch = " is not a MidiOut Block"; break;
        case ST_AudioMixerBlock:            if (kind != ST_AudioMixerBlock)            mismatch = " is not an Audio Mixer Block"; break;
        case ST_StreamingFilePlayerBlock:   if (kind != ST_StreamingFilePlayerBlock)   mismatch = " is not an Streaming Audio File Player Block"; break;
        case ST_PluginBlock:
        case ST_Block:                      break;
        default:                            mismatch = " is not a Plugin Block"; break;
    }

    if (mismatch != nullptr)
    {
        auto* processor = node->getProcessor();
        ScriptRuntimeLog::postScriptLogLine ((processor != nullptr ? processor->getName() : juce::String()) + mismatch, true);
        write64 (address, 0);
        return;
    }

    write64 (address, (std::uint64_t) reinterpret_cast<std::uintptr_t> (node));
}

void RuntimeEngine::opSendOSCMessages()
{
    const bool synced = isTrue (pop32());
    const auto port = pop32();
    const auto host = popString();
    const auto numMessages = pop32();

    std::vector<juce::OSCMessage> messages;

    for (int m = 0; m < numMessages; ++m)
    {
        const auto itemCount = pop32();
        std::vector<std::vector<juce::OSCArgument>> argumentGroups;   // in pop order

        for (int i = 0; i < itemCount - 1; ++i)
        {
            const auto tag = pop32();
            std::vector<juce::OSCArgument> group;

            auto midiArguments = [&] (std::initializer_list<int> values)
            {
                for (auto v : values)
                    group.emplace_back ((juce::int32) v);
            };

            switch (tag)
            {
                case ST_String:     group.emplace_back (popString()); break;
                case ST_Integer:    group.emplace_back ((juce::int32) pop32()); break;
                case ST_Double:     group.emplace_back ((float) popDouble()); break;

                case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
                case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
                {
                    const auto message = popMidiMessage();
                    const auto* bytes = message.getRawData();
                    const int size = message.getRawDataSize();
                    auto byte = [&] (int index) { return index < size ? (int) bytes[index] : 0; };
                    const int status = byte (0);
                    const int channel = status >= 0xF0 ? 0 : (status & 0x0F) + 1;
                    const int kind = status & 0xF0;

                    switch (tag)
                    {
                        case ST_Note:           midiArguments ({ byte (1), (kind == 0x90 || kind == 0x80) ? byte (2) : 0, channel }); break;
                        case ST_PitchBend:      midiArguments ({ byte (2) * 128 + byte (1), channel }); break;
                        case ST_ControlChange:  midiArguments ({ byte (1), byte (2), channel }); break;
                        case ST_AfterTouch:     midiArguments ({ byte (1), channel }); break;
                        case ST_PolyTouch:      midiArguments ({ byte (1), byte (2), channel }); break;
                        case ST_ProgramChange:  midiArguments ({ byte (1), channel }); break;
                        default:
                            for (int b = size - 1; b >= 0; --b)
                                group.emplace_back ((juce::int32) bytes[b]);
                            break;
                    }
                    break;
                }

                case ST_SysexMessage:
                {
                    auto* sysex = popObject<SysexMessageManager>();
                    juce::StringArray hex;

                    for (int b = 0; b < sysex->message.getRawDataSize(); ++b)
                        hex.add (juce::String::toHexString ((int) sysex->message.getRawData()[b]).paddedLeft ('0', 2));

                    group.emplace_back (hex.joinIntoString (" "));
                    break;
                }

                default:
                    break;   // the tag alone was pushed for an unknown type
            }

            argumentGroups.push_back (std::move (group));
        }

        pop32();   // the address's type tag, pushed after it
        const auto address = popString();

        juce::OSCMessage message { juce::OSCAddressPattern (address) };

        for (auto group = argumentGroups.rbegin(); group != argumentGroups.rend(); ++group)
            for (auto& argument : *group)
                message.addArgument (argument);

        messages.push_back (std::move (message));
    }

    if (messages.empty())
        return;

    // The message pushed last was popped first.
    std::reverse (messages.begin(), messages.end());
    auto* services = KVScriptSystemServices::getInstance();

    if (services == nullptr)
        return;

    if (messages.size() == 1)
    {
        services->sendOSCMessage (messages.front(), host, port, synced);
        return;
    }

    juce::OSCBundle bundle;

    for (auto& message : messages)
        bundle.addElement (message);

    services->sendOSCBundle (bundle, host, port, synced);
}
