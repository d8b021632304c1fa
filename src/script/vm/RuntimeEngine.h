#pragma once

#include "script/vm/VirtualMachine.h"
#include "script/vm/CompiledProgram.h"
#include "script/vm/KVScriptRuntimeException.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/EngineObjectSet.h"
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_osc/juce_osc.h>
#include <atomic>
#include <functional>
#include <vector>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>

class ScriptOwner;
class KVSRTBaseObject;
class KVSDynamicArray;
template <typename T> class KVSDynamicArrayInstance;
class VantorWidget;
class FunctionGenerator;

/*
    Runs the code of a loaded KVScript program inside its program image.

    The engine holds the execution state (instruction pointer, stack pointer, frame
    pointer, one register of each kind), the objects the script creates (those of
    global variables live as long as the engine, those of a run die at its end), the
    bound system functions and the object factory. Each script owner owns one engine.

    Values on the VM stack: 4 bytes for integers, booleans, parameter numbers and
    addresses; 8 bytes for doubles and references to objects; 24 bytes for MIDI
    messages. Strings are never on the stack by value: a string is a reference to a
    KVSRTString.

    Frames (lower to higher offsets): the result slot (functions with a result), the
    arguments in declaration order, the return address, the caller's FP, the locals.
    FP points at the first local byte. A callback starts with SP at the stack base,
    its arguments pushed as for a function and -1 as the return address.

    Safety: every opcode number, instruction length and jump target is checked (once,
    at load, where that is the same), every address computed at run time against the
    code, every stack change against the stack, every memory access against the global
    variables and the stack, and every object reference before it is used; a
    violation is a run-time error that stops the script, never a crash. The engine's
    own objects are checked against its own table (no lock); others against the
    process-wide register.

    Temporaries: a string that a run makes (a constant pushed, a concatenation, a
    conversion) is released as soon as an instruction consumes its value, unless its
    reference was copied out of a variable or an argument; whatever is left is deleted
    when the run ends.

    Threads: a run happens on the thread that starts it (the message thread for the
    synchronous runs, "KVScriptRT" for callback jobs). Runs of one engine are
    serialised by the engine itself; loading waits for a run in progress. requestStop
    may be called from any thread and ends a run in progress at its next jump, call,
    return, system function call or seldom-run opcode (so a loop always sees it).
    A run on a thread attached to a ScriptRunWatchdog ("KVScriptRT", a compile's
    start-up runs) that passes the watchdog's limit is stopped that way; it then names
    its owner and callback in the script log, the script error log and on the status
    line ("Script stopped: $activate ran longer than 5000 ms").
*/
class RuntimeEngine : public VirtualMachine
{
    struct RunGate;
    friend class KVFusedSteps;   // the interpreter loop's fused steps

public:
    /** A system function: pops its arguments (the last one first), pushes its result,
        and reports a failure by throwing KVScriptSystemFunctionRuntimeException. */
    using SystemFunction = std::function<void (RuntimeEngine&)>;

    /** The text of the NaN check's error. */
    static const char* const nanErrorText;

    explicit RuntimeEngine (ScriptOwner* owner = nullptr);
    ~RuntimeEngine() override;

    //==============================================================================
    // Loading.

    /** The map from system function name (exact, case-sensitive) to implementation,
        which the owner fills before it loads a script. */
    std::map<juce::String, SystemFunction>& getSystemFunctionMap() noexcept     { return systemFunctionMap; }

    /** Loads a compiled program: its code, global space size, callback table, string
        constants, keystroke descriptions (those of existing "$keystroke_" callbacks
        with a text) and source line records; makes the object factory and binds the
        system functions the code calls by exact name. A name missing from the system
        function map throws KVScriptRuntimeException "External function '...' does not
        exist" after stopping the owner's script, and leaves the engine empty. Waits for
        a run in progress to end. */
    void loadProgram (const CompiledProgram& program);

    /** Loads the program an image holds (an assembled one): entry i of the names is the
        system function that CallExternalFunction i calls. */
    void loadProgram (const VirtualMachine& image, const juce::StringArray& externalFunctionNames)
    {
        loadProgram (CompiledProgram::fromImage (image, externalFunctionNames));
    }

    /** Loads a compiled-script document's text (CompiledScriptDocument::read). Text that
        is not such a document, or a version other than 1, keeps the engine as it was
        and gives false (the reason is on standard output); otherwise as loadProgram. */
    bool loadCompiledScript (const juce::String& xmlText);

    /** The description of a keystroke callback (by its name without "$keystroke_"),
        empty when it has none. */
    juce::String getKeystrokeDescription (const juce::String& name) const;

    /** The names of the keystroke callbacks that have descriptions. */
    juce::StringArray getKeystrokeNames() const;

    /** Creates a run-time object by type name through the object factory (the built-in
        types and those registered with ScriptObjectFactory); nullptr when the factory
        makes none for this owner (an "AutoSustainer" outside rackspaces and scriptlets).
        Throws std::bad_function_call for an unknown name. */
    KVSRTBaseObject* createObject (const juce::String& typeName);

    /** The type names the factory knows. */
    juce::StringArray getObjectTypeNames() const;

    /** Frees the program and sets SP, FP and the base addresses to 0; the objects of
        global variables stay until the engine is destroyed. When a run is in progress
        the reset happens as soon as that run has ended (the run is told to stop). */
    void resetEngine();

    /** True when a program is loaded and not stopped by an error or a stop request. */
    bool isRunnable() const;

    /** True while a program is loaded (stopped or not). Any thread. */
    bool hasProgram() const;

    // The callback table and string constants of the loaded program, safe to read from
    // any thread while the engine may be loaded or reset on another.

    /** Looks a callback up by its exact name. */
    bool findCallbackFunction (const juce::String& name, int& address, int& extraData) const;

    /** The callback names that start with the prefix, in the table's order. */
    juce::StringArray getCallbackNamesStartingWith (const juce::String& prefix) const;

    /** A copy of the callback table. */
    std::map<juce::String, CallbackEntry> getCallbackTable() const;

    int getNumStringConstants() const;
    juce::String getStringConstant (int index) const;

    /** Where the statement that holds the instruction before the code address came
        from, as SourceLineTable::getLocationText gives it for the loaded program. */
    juce::String getSourceLocationText (int codeAddress) const;

    //==============================================================================
    // Running.

    /** Runs code from the address until the instruction pointer becomes negative,
        catching and reporting run-time errors (see the class comment of the errors
        in RuntimeEngine.cpp). Exceptions that the report table passes on are
        rethrown. SP is left as it is. */
    void interpret (int address);

    /** Runs code synchronously on the calling thread from an empty stack; catches
        whatever the interpreter passes on, posting "Uh oh - KV Script runtime error"
        to the script log. */
    void execute (int address);

    /** Asks a run in progress (on any thread) to end at its next jump, call, return
        or system function call, and refuses further runs until a program is loaded
        again. Any thread. */
    void requestStop() noexcept;

    /** Waits until no run of this engine is in progress on another thread (returns at
        once when called from inside a run). After requestStop no new run starts, so
        the two together end every use of the engine by the script's threads. */
    void waitForRunToEnd();

    /** True while a run of this engine is in progress on a thread other than the
        caller's. Any thread. */
    bool isRunningOnAnotherThread() const noexcept;

    /** Ends a run in progress on another thread (a callback that may never end on its
        own, such as an endless loop) through requestStop, and waits for it: the run
        ends at its next jump, call or return. Returns true when there was such a run; the engine
        then refuses further runs until a program is loaded again. Any thread. */
    bool haltRunInProgress();

    //==============================================================================
    // Callback jobs: callables queued on the script callback thread that reset the
    // stack, push the callback's arguments (and the return marker -1), and run the
    // interpreter from the callback's address. A job made for one program does
    // nothing once the engine was reset, reloaded, stopped or destroyed.

    /** One argument a callback job pushes. */
    struct CallbackArgument
    {
        enum class Type { integer, real, text, object, midiMessage, sysex };

        static CallbackArgument integer (int v)                         { CallbackArgument a; a.type = Type::integer; a.intValue = v; return a; }
        static CallbackArgument boolean (bool v)                        { return integer (v ? 1 : 0); }
        static CallbackArgument real (double v)                         { CallbackArgument a; a.type = Type::real; a.doubleValue = v; return a; }
        static CallbackArgument text (const juce::String& v)            { CallbackArgument a; a.type = Type::text; a.textValue = v; return a; }
        static CallbackArgument object (const void* v)                  { CallbackArgument a; a.type = Type::object; a.objectValue = v; return a; }
        static CallbackArgument object (const KVSRTBaseObject* v)       { return object (static_cast<const void*> (v)); }
        static CallbackArgument midiMessage (const juce::MidiMessage& m){ CallbackArgument a; a.type = Type::midiMessage; a.message = m; return a; }

        /** A sysex message: the job makes a SysexMessageManager holding a copy when it
            runs, pushes its reference and deletes it afterwards. */
        static CallbackArgument sysex (const juce::MidiMessage& m)      { CallbackArgument a; a.type = Type::sysex; a.message = m; return a; }

        Type type = Type::integer;
        int intValue = 0;
        double doubleValue = 0.0;
        juce::String textValue;
        const void* objectValue = nullptr;
        juce::MidiMessage message;
    };

    using Job = std::function<void()>;

    /** A MIDI message value on the stack or in a variable: up to 8 message bytes
        inline, or (for longer messages) a reference to an object of the run that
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

    /** A job that runs the callback at the address with the arguments (in push order),
        each callback that takes arguments getting -1 as its return address. The job
        owns ownedObject (if any) and deletes it when the job is destroyed, whether it
        ran, failed or was dropped. The completion runs after a normal run. */
    Job makeCallbackJob (int address, std::vector<CallbackArgument> arguments,
                         std::function<void()> completion = {},
                         std::shared_ptr<KVSRTBaseObject> ownedObject = {});

    /** A job that runs the callback at the address with one MIDI message as its
        argument, as makeCallbackJob with { CallbackArgument::midiMessage (message) }
        does, holding only the message (one allocation per job, none for the
        arguments): the form of the note and controller callbacks, made once per
        event. */
    Job makeMidiMessageJob (int address, const juce::MidiMessage& message);

    /** The job of one MIDI message's callback as a record of fixed size, not a
        std::function: the engine's run gate, the program it was made for, the
        callback's address and the message (up to 8 bytes inline; a longer one in a
        shared copy), with the time stamp it was given (no clock is read). Calling it
        does what a job of makeMidiMessageJob does. Making, copying and running one for
        a message of up to 8 bytes allocate nothing and change no reference count (the
        gate outlives every job, see RunGate); the script callback thread queues it as
        it is (ScriptCallbackScheduler::enqueue). */
    class MidiEventJob
    {
    public:
        MidiEventJob() = default;

        /** Runs the callback, unless the engine is gone, stopped or holds another
            program by now (then it does nothing). */
        void operator()() const
        {
            if (gate != nullptr)
                runMidiEventJob (*this);
        }

        /** False for a job made for no message (an empty record). */
        explicit operator bool() const noexcept     { return gate != nullptr; }

    private:
        friend class RuntimeEngine;

        MidiEventJob (RunGate* g, juce::uint32 generationToRun, int addressToRun, double time) noexcept
            : gate (g), generation (generationToRun), address (addressToRun), value { {}, time, 0, 0 } {}

        MidiEventJob (RunGate* g, juce::uint32 generationToRun, int addressToRun, std::uint64_t bytes, double time, int size) noexcept
            : gate (g), generation (generationToRun), address (addressToRun), value (valueOf (bytes, time, size)) {}

        // The value of the eight bytes as a word in memory order; the size and the zero
        // after it written as one little-endian word (for the little-endian makers only).
        static MidiValue valueOf (std::uint64_t bytes, double time, int size) noexcept
        {
            MidiValue v;
            std::memcpy (v.data, &bytes, sizeof (bytes));
            v.timeStamp = time;
            const std::uint64_t sizeAndZero = (std::uint32_t) size;
            std::memcpy (reinterpret_cast<unsigned char*> (&v) + offsetof (MidiValue, size), &sizeAndZero, sizeof (sizeAndZero));
            return v;
        }

        RunGate* gate = nullptr;    // never freed (see RunGate): no count to keep per job
        std::shared_ptr<const juce::MidiMessage> longMessage;   // a message longer than 8 bytes
        juce::uint32 generation = 0;
        int address = -1;
        // The message as the callback's argument holds it: up to 8 bytes (the rest
        // zero), the time stamp, the number of bytes (of a longer one too, whose bytes
        // are in longMessage). A short one is pushed as it stands.
        MidiValue value {};
    };

    /** The record of a MIDI message's callback: the message's bytes (numBytes of
        them) and its time stamp. */
    MidiEventJob makeMidiEventJob (int address, const juce::uint8* data, int numBytes, double timeStamp) const
    {
        // The usual message of three bytes made in place, without a call or a loop.
        if (numBytes != 3 || data == nullptr)
            return makeOtherMidiEventJob (address, data, numBytes, timeStamp);

       #if JUCE_LITTLE_ENDIAN
        // The eight bytes as one word and the size with the zero after it, each written in
        // one store as the run reads them (a read of bytes just written one at a time, or
        // of a word written in two halves, waits until they have reached the cache).
        const std::uint64_t word = (std::uint64_t) data[0] | ((std::uint64_t) data[1] << 8) | ((std::uint64_t) data[2] << 16);
        return MidiEventJob (gate.get(), generation.load (std::memory_order_acquire), address, word, timeStamp, 3);
       #else
        MidiEventJob job (gate.get(), generation.load (std::memory_order_acquire), address, timeStamp);
        job.value.data[0] = data[0];
        job.value.data[1] = data[1];
        job.value.data[2] = data[2];
        job.value.size = 3;
        return job;
       #endif
    }

    MidiEventJob makeMidiEventJob (int address, const juce::MidiMessage& message) const;

    /** Queue jobs on the script callback thread: no arguments; two ints; a MIDI
        message; a sysex message. */
    void executeAsync (int address, std::function<void()> completion = {});
    void executeAsyncWithArgs (int address, int first, int second, std::function<void()> completion = {});
    void executeAsyncWithMidiMessage (int address, const juce::MidiMessage& message);
    void executeAsyncWithSysex (int address, const juce::MidiMessage& message);

    /** A job for an OSC message callback: it pushes the position of the matched address
        in the callback's address list and a new OSCMessageContainer holding a copy of
        the message, and deletes the container whatever becomes of the job. */
    Job makeOSCMessageJob (int address, int addressIndex, const juce::OSCMessage& message);

    /** A counter that changes whenever a program is loaded or the engine is reset;
        jobs remember it and run only while it is unchanged. */
    juce::uint32 getProgramGeneration() const noexcept     { return generation.load(); }

    /** Starts the owner's generator tick when it has generators or a timer. */
    void startGeneratorTimer();

    //==============================================================================
    // References to system objects, checked before use.

    /** The widget a reference names; raises a run-time error when it is null or the
        widget no longer exists. */
    VantorWidget* checkWidget (const void* reference);

    /** The block (graph node) a reference names; raises a run-time error when it is
        null or not a block of the owner's rackspace. */
    juce::AudioProcessorGraph::Node* checkBlock (const void* reference);

    /** The function generator a reference names; raises a run-time error when it is
        null or the generator no longer exists. */
    FunctionGenerator* checkGenerator (const void* reference);

    //==============================================================================
    // The VM stack, for opcodes and system functions. Every operation checks the
    // stack's bounds and raises a run-time error when they are passed.

    void pushInt (std::int32_t value);
    std::int32_t popInt();

    /** Pushes a double; with run-time checking on, a NaN throws
        KVScriptSystemFunctionRuntimeException instead. */
    void pushDouble (double value);
    double popDouble();

    /** Pushes an 8-byte reference to a system object (a widget, a block, a
        generator). */
    void pushReference (const void* object);

    /** Pushes an 8-byte reference to a run-time object (the address of its
        KVSRTBaseObject part, which every reference to a run-time object must be). */
    void pushReference (const KVSRTBaseObject* object)         { pushReference (static_cast<const void*> (object)); }

    /** Pops an 8-byte reference without checking what it refers to. */
    void* popReference();

    /** Pushes a new temporary string holding the text. */
    void pushString (const juce::String& text);
    void pushString (juce::String&& text);

    /** Pushes a new temporary string holding numBytes bytes of UTF-8 text (no null among
        them), written into a text buffer that an earlier temporary of the run released
        when there is one: a conversion to text in a loop allocates nothing. */
    void pushText (const char* text, std::size_t numBytes);

    /** Takes a new run-time object (an array a system function returns) into the
        current run's objects, deleted when the run ends, and pushes its reference. */
    void pushNewObject (KVSRTBaseObject* object);

    /** A new string array for a system function's result (pushNewObject takes it, or
        the caller deletes it): length 0, every element an empty string. It is one that
        an earlier result released in this engine when there is one, so that a function
        called in a loop does not build and destroy 256 strings every time. */
    KVSDynamicArrayInstance<juce::String>* makeStringArray();

    /** Pops a string reference and returns the string object; raises a run-time error
        when the reference is not a live string. */
    KVSRTString* popStringObject();

    /** Pops a string reference and returns its text. A temporary string that nothing
        else can reach any more (its reference was never copied out of a variable or
        an argument) is released here, as its value has been consumed. */
    juce::String popString();

    /** Pops a string reference and returns the number of characters of its text, as
        juce::String::length counts them, without taking a copy of the text; releases
        a consumed temporary as popString does. */
    int popStringLength();

    /** Pops a reference to a run-time object of class T; raises a run-time error
        when the reference is null, stale or of another class. */
    template <typename T>
    T* popObject()                                              { return checkObject<T> (popReference()); }

    /** Checks a reference to a run-time object of class T, raising a run-time error
        when it is null, stale or of another class. */
    template <typename T>
    T* checkObject (const void* reference)
    {
        auto* object = checkRuntimeObject (reference);

        if constexpr (KVSRTTypeTagOf<T>::value != KVSRTTypeTag::other)
        {
            // The tag names the exact class (or one derived from it): no dynamic_cast.
            if (object->getTypeTag() == KVSRTTypeTagOf<T>::value)
                return static_cast<T*> (object);
        }
        else
        {
            // Any array of a tagged element type is found by its tag as well.
            if constexpr (std::is_same_v<T, KVSDynamicArray>)
                if (auto* array = findTaggedArray (object))
                    return array;

            if (auto* typed = dynamic_cast<T*> (object))
                return typed;
        }

        raiseRuntimeError ("Reference to an object of the wrong type");
    }

    /** The object of tagged class T that a reference names when it is one of this
        engine's own objects, else nullptr (checkObject then tells what is wrong).
        Raises nothing. */
    template <typename T>
    T* findOwnObject (const void* reference) const noexcept
    {
        static_assert (KVSRTTypeTagOf<T>::value != KVSRTTypeTag::other, "only tagged classes");

        if (! runObjects.contains (reference))
            return nullptr;

        auto* object = static_cast<KVSRTBaseObject*> (const_cast<void*> (reference));
        return object->getTypeTag() == KVSRTTypeTagOf<T>::value ? static_cast<T*> (object) : nullptr;
    }

    /** Pushes a MIDI message value (24 bytes). */
    void pushMidiMessage (const juce::MidiMessage& message);

    /** Pops a MIDI message value; raises a run-time error when the 24 bytes do not
        hold a valid message. */
    juce::MidiMessage popMidiMessage();

    //==============================================================================
    // System functions of the engine's own that read the MIDI message they are given,
    // for the host to bind its readers to. The interpreter runs a call of one of them on
    // a message variable (a callback's message parameter, a local) in the loop itself:
    // the same result, and for a value that holds no valid message the same call, so
    // the same error. A function bound under such a name that is not one of these
    // always runs as a call.

    /** Pops a message and pushes its second byte, 0 when it has none (the note number
        of a note, the number of a controller). */
    static void pushMessageByte1 (RuntimeEngine& engine);

    /** Pops a message and pushes its third byte, 0 when it has none (a controller's
        value). */
    static void pushMessageByte2 (RuntimeEngine& engine);

    /** Pops a message and pushes its velocity when it is a note-on (status 0x9n with a
        velocity above 0), else 0. */
    static void pushNoteOnVelocity (RuntimeEngine& engine);

    /** Pops a message and pushes 1 when it is a note-on (status 0x9n with a velocity
        above 0), else 0. */
    static void pushIsNoteOn (RuntimeEngine& engine);

    /** Pops an array and pushes its number of elements (Size), for the host to bind its
        Size to. The interpreter runs a call of it on an array of this engine's own in the
        loop itself, with the same result; any other reference makes the call, so it
        meets the same error. */
    static void pushArraySize (RuntimeEngine& engine);

    //==============================================================================
    // Execution state.

    int getInstructionPointer() const noexcept      { return codePosition; }
    int getStackPointer() const noexcept            { return sp; }
    int getFramePointer() const noexcept            { return fp; }

    /** Image offsets of the global variables and the stack (0 when nothing is loaded). */
    int getGlobalBase() const noexcept              { return globalBase; }
    int getStackBase() const noexcept               { return stackBase; }
    int getStackEnd() const noexcept                { return imageSize; }

    /** Reads image bytes (tests and tools); false outside the image. */
    bool readImage (int offset, void* dest, int numBytes) const noexcept;

    std::int32_t getIntRegister() const noexcept            { return intRegister1; }
    double getDoubleRegister() const noexcept               { return doubleRegister1; }
    const juce::String& getStringRegister() const noexcept  { return stringRegister1; }

    /** The number of objects of global variables and of the current run. */
    int getNumOwnedObjects() const noexcept         { return ownedObjects.size(); }
    int getNumTemporaryObjects() const noexcept     { return temporaryObjects.size(); }

    /** The script owner, or nullptr. */
    ScriptOwner* getOwner() const noexcept          { return owner; }

    //==============================================================================
    // Errors and services for system functions.

    /** Stops the owner's script and throws KVScriptRuntimeException with the message. */
    [[noreturn]] void raiseRuntimeError (const juce::String& message);

    /** The owner's display name and ": " when the option to prefix log entries with
        the rackspace name is on, else empty. */
    juce::String getLogPrefix() const;

    /** The process-wide run-time checking flag (the option "kvscriptruntimechecking",
        RuntimeFlags::kvscriptRuntimeChecking), which makes every pushed NaN an error.
        Any thread. */
    static void setRuntimeCheckingEnabled (bool shouldCheck) noexcept;

    /** The most one run may hold in temporary values (strings and other objects that
        die when the run ends), in megabytes, for every engine of the process (256 by
        default). A run that passes it ends with the run-time error "Temporary values of
        this run passed the limit of N MB", so that a script that keeps building strings
        stops before the process grows without end. Any thread. */
    static void setTemporaryMemoryLimitMB (int megabytes) noexcept;
    static int getTemporaryMemoryLimitMB() noexcept;

    /** What the current run's temporaries hold, in bytes (an estimate: the texts of the
        strings and a fixed size per object). */
    std::size_t getTemporaryBytes() const noexcept  { return temporaryBytes; }
    static bool isRuntimeCheckingEnabled() noexcept;

    /** The process-wide flag that prefixes log entries with the owner's name (the
        option "KVScript_PrefixLogEntriesWithRackspaceName"). Any thread. */
    static void setPrefixLogEntriesWithOwnerName (bool shouldPrefix) noexcept;

    /** The listing of the VM followed by SP and FP. */
    void dump() override;

private:
    //==============================================================================
    class ScopedRun;
    class ScopedExclusiveAccess;

    void runLoop();
    void predecode();
    void reportAndStop (const juce::String& message, bool toStandardOutput, bool toErrorLog, bool stopScript);
    void stopOwnerScript();
    void deleteObjects (juce::Array<KVSRTBaseObject*>& list) noexcept;
    void installProgram (const void* code, int codeSize, int dataSize);
    bool bindExternalFunctions (const CompiledProgram& program, juce::String& missingName);
    [[noreturn]] void failMissingExternalFunction (const juce::String& name);
    void runFrom (int address);
    bool reportFailedRun();
    void reportStoppedByWatchdog (int address);
    static void runCallbackJob (const std::shared_ptr<RunGate>& gate, juce::uint32 generation, int address,
                                const std::vector<CallbackArgument>& arguments);
    static void runMidiEventJob (const MidiEventJob& job);
    MidiEventJob makeOtherMidiEventJob (int address, const juce::uint8* data, int numBytes, double timeStamp) const;
    void clearUnlocked();
    juce::String getSourceLocation() const;

    [[noreturn]] void raiseBadInstructionPointer();
    [[noreturn]] void raiseStackOverflow();
    [[noreturn]] void raiseStackUnderflow();
    [[noreturn]] void raiseBadAddress (std::int64_t address);

    /** The run-time object a reference names; raises a run-time error when it names
        none. The engine's own objects are found without the process-wide register. */
    KVSRTBaseObject* checkRuntimeObject (const void* reference)
    {
        if (runObjects.contains (reference))
            return static_cast<KVSRTBaseObject*> (const_cast<void*> (reference));

        return checkRegisteredObject (reference);
    }

    KVSRTBaseObject* checkRegisteredObject (const void* reference);

    /** The array an object of one of the tagged array classes is, else nullptr. */
    static KVSDynamicArray* findTaggedArray (KVSRTBaseObject* object) noexcept;

    // Temporaries: one that nothing else can reach is released as soon as its value is
    // consumed; one whose reference was copied lives until the run ends.
    void releaseIfUnreachable (KVSRTBaseObject* object) noexcept;
    void releaseTemporary (KVSRTBaseObject* object) noexcept;
    bool isUnreachableTemporary (const KVSRTBaseObject* object) const noexcept;
    void chargeTemporary (KVSRTBaseObject* object, std::size_t bytes);
    void concatenateStrings();
    void storeStringValue();
    char* reserveTemporaryText (KVSRTString& string, std::size_t usedBytes, std::size_t addedBytes);
    KVSRTString* findAppendableTemporary (int leftOffset, std::size_t pieceBytes) const noexcept;
    void appendToTemporary (KVSRTString* left, const char* start, const char* end, std::size_t pieceBytes);
    bool appendConstantToTemporary (std::int32_t index);
    bool appendIntToTemporary();
    bool appendToSumInProgress (int leftOffset, const char* start, std::size_t numBytes) noexcept;
    void pushSum (juce::String&& text, std::size_t usedBytes, std::size_t roomBytes);
    void pushConstantAsSum (std::int32_t index);
    void pushString (juce::String&& text, std::size_t textBytes);
    juce::String takeSpareText() noexcept;
    void keepSpareText (juce::String&& text) noexcept;
    void noteReferenceCopied (std::uint64_t reference) noexcept;
    void removeTemporary (KVSRTBaseObject* object) noexcept;
    std::uint64_t readCopiedReference (std::int64_t address);

    // Image access; every access is checked. The hot ones are inlined into the
    // interpreter loop (RuntimeEngineInterpreter.cpp).
    std::int32_t fetch();
    void push32 (std::int32_t value);
    std::int32_t pop32();
    std::int32_t read32 (std::int64_t address);
    std::uint64_t read64 (std::int64_t address);
    void write32 (std::int64_t address, std::int32_t value);
    void write64 (std::int64_t address, std::uint64_t value);
    std::uint8_t* dataPointer (std::int64_t address, int numBytes);

    void push64 (std::uint64_t bits);
    std::uint64_t pop64();
    std::int32_t baseForScope (std::int32_t scope) const noexcept;
    std::int32_t addressFor (std::int32_t scope, std::int32_t offset) const noexcept;

    // MIDI message values (24 bytes).
    void writeMidiValue (std::uint8_t* dest, const juce::MidiMessage& message, bool keepAsGlobal);
    juce::MidiMessage readMidiValue (const std::uint8_t* source);
    void popMidiValue (std::uint8_t* dest);
    void pushMidiValue (const std::uint8_t* source);

    void addObject (KVSRTBaseObject* object, bool global, std::size_t textBytes = 0);

    // Opcode helpers (RuntimeEngineInterpreter.cpp): one per opcode or family of
    // opcodes, each called from the one dispatch switch of runLoop.
    void callExternalFunction (std::int32_t index);
    void executeRareOpcode (std::int32_t opcode);
    void opCompareStrings (int relation);
    void opCompareArrays (int relation);
    void opCompareObjects (bool equal);
    void opStoreMidiMessageValue();
    void opAllocateObjectVariable (bool isString);
    void opAllocateDynamicArray();
    template <typename Element, typename PopElement> void opAllocateAndPushArray (PopElement&& popElement);
    template <typename Element, typename Value> void opStoreArrayValue (Value value);
    void opStoreObjectArrayValue();
    template <typename Element> Element& recallArrayElement();
    void opRecallObjectArrayValue();
    void opAssignArray();
    void opAppendToArray();
    void opConvertSysexConstantToSysexObject();
    void opConvertPushedStringToSysexObject();
    void opConstructMidiMessage();
    void opDeconstructMidiMessage();
    void opPushByteFromMidi();
    void opDestroyDynamicObject();

    // Scriptlet parameters.
    void opReadSubRangeParameter (bool asDouble);
    void opReadContinuousParameter();
    void opReadDiscreteParameter();
    void opStoreSubRangeParameter (bool fromArrayElement);
    void opStoreContinuousParameter (bool fromArrayElement);
    void opStoreDiscreteParameter (bool fromArrayElement);
    void opCreateScriptletPluginParameter();
    void opAssignCallbackIndexToParameter();
    std::int32_t popParameterNumber (bool fromArrayElement);

    // Associations of global variables with system objects.
    void opAssociateScriptletAddress();
    void opAssociatePluginAddress();
    void opAllocateMidiInDevice();
    void opAssociateWidgetAddress();
    void opCreateAndAssociateGeneratorAddress();
    void opCreateAndAssociateDynamicObjectAddress();
    void opCreateTimeline();
    void opSendOSCMessages();

    const juce::String& stringConstant (std::int32_t index);

    //==============================================================================
    ScriptOwner* const owner;
    std::shared_ptr<RunGate> gate;

    int globalBase = 0, stackBase = 0, codeSize = 0;
    int sp = 0, fp = 0;
    std::int32_t intRegister1 = 0;
    double doubleRegister1 = 0.0;
    juce::String stringRegister1;

    juce::Array<KVSRTBaseObject*> ownedObjects, temporaryObjects;
    EngineObjectSet runObjects;     // the objects of both lists
    // Temporary strings released during runs, kept (empty, still registered) for the
    // next ones so that a string temporary costs no lock; deleted with the engine.
    static constexpr size_t maxSpareStrings = 32;
    std::vector<KVSRTString*> spareStrings;
    // String arrays released during runs, emptied, for makeStringArray (the same way).
    static constexpr size_t maxSpareStringArrays = 4;
    std::vector<KVSDynamicArrayInstance<juce::String>*> spareStringArrays;
    // Text buffers that nothing else holds (those of released temporaries and the old
    // values that stores replaced), for the next sums to write into instead of
    // allocating; short ones only, a few of them.
    static constexpr size_t maxSpareTexts = 8, maxSpareTextBytes = 1024;
    std::vector<juce::String> spareTexts;
    // The temporary the last piece of a sum went into, with its text buffer, the bytes
    // in use and the room reserved there: the next piece added to it goes straight in.
    // Forgotten when that temporary is released and whenever code other than the
    // engine's own string operations may have run (system functions, rare opcodes).
    struct SumInProgress
    {
        KVSRTString* string = nullptr;
        char* text = nullptr;
        std::size_t usedBytes = 0, roomBytes = 0;
    };

    SumInProgress sumInProgress;

    // The string a store last handed a sum's text to, that text and its length in bytes,
    // for the next sum that starts from that string (s = s + ...): no measuring. Forgotten
    // as the sum in progress is, and when the string is stored to again or released.
    struct StoredText
    {
        const KVSRTString* string = nullptr;
        const char* text = nullptr;
        std::size_t bytes = 0;
    };

    StoredText storedText;

    void forgetKnownTexts() noexcept        { sumInProgress = {}; storedText = {}; }
    std::size_t measureText (const KVSRTString& string) const noexcept;
    std::size_t temporaryBytes = 0;
    static std::atomic<int> temporaryMemoryLimitMB;
    std::vector<std::uint32_t> stringConstantBytes;   // the loaded constants' lengths in bytes

    std::map<juce::String, SystemFunction> systemFunctionMap;
    juce::HashMap<juce::String, juce::String> keystrokeDescriptions { 101 };
    juce::HashMap<juce::String, std::function<KVSRTBaseObject*()>> objectCreators { 101 };
    std::vector<SystemFunction> externalFunctions;
    // For each bound system function, which of the message readers above it is (a
    // MessageReader), or -1: a call of one of them on a message variable runs inline.
    std::vector<std::int8_t> externalReaders;
    enum MessageReader : std::int8_t { readsByte1, readsByte2, readsNoteOnVelocity, readsIsNoteOn };
    static std::int8_t messageReaderOf (const SystemFunction& function) noexcept;
    void fuseMessageReaders();
    void inlineArraySizes();

    /** One entry per code word, and one past the last: what runs when execution
        reaches the word (see KVDecodedOps.h), built when a program is loaded. */
    struct DecodedWord
    {
        std::uint16_t op = 0;       // a KVDecodedOp
        std::uint16_t words = 1;    // the instruction's length in words when run from here
        std::int32_t a = 0, b = 0;  // its operands; for jumps and calls the target and its entry (-1: checked at run time)
        // What some fused operations know at load: for one on several locals, the bytes of
        // the frame it reads and writes (frameSpanOf); for a loop step fused with its test,
        // the test's bound.
        std::int32_t c = 0;
    };

    /** The lowest byte, relative to the frame pointer, of the locals of a fused entry,
        and the number of bytes from there to one past the highest: all of them lie in
        the data below the stack when that stretch does. */
    static constexpr std::int32_t frameLowOf (std::int32_t c) noexcept       { return (std::int16_t) (std::uint16_t) ((std::uint32_t) c & 0xffffu); }
    static constexpr std::int32_t frameSpanOf (std::int32_t c) noexcept      { return (std::int32_t) ((std::uint32_t) c >> 16); }

    std::vector<DecodedWord> decoded;

    /** A frame check that a step of the interpreter loop passed: the entry, with the
        frame and stack pointers it passed with (see runLoop). */
    struct FrameChecked
    {
        const DecodedWord* entry = nullptr;
        int fp = 0, sp = 0;
    };

    // The checks that the sums of products and the pairs of double copies passed, one
    // slot per entry index modulo their number. They depend only on the entry, the two
    // pointers and the loaded program's layout, so they hold from one run to the next
    // and a short callback's run clears none of them; a load or a reset does.
    FrameChecked sumOfProductsChecks[8], copyPairChecks[8];
    void clearFrameChecks() noexcept;
    SourceLineTable sourceLines;

    std::atomic<bool> halted { true };
    std::atomic<juce::uint32> generation { 0 };
    std::atomic<const void*> runningThread { nullptr };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RuntimeEngine)
};
