// The engine's own Size (RuntimeEngine::pushArraySize): the interpreter runs a call of it
// on an array of the engine's own in the loop itself, and must give what the call gives,
// the stack and every error included.

#include "ScriptTestHarness.h"
#include "script/vm/KVSDynamicArrayInstance.h"

using namespace kvtest;

namespace
{
    /** What the value handed to Size is. */
    enum class Argument { intArray, stringArray, emptyArray, foreignArray, string, badReference, nothing };

    /** Pushes the argument: an array made for the run (a temporary of the engine's own),
        one the engine does not own, a string, a reference to no object, or nothing. */
    void pushArgument (RuntimeEngine& e, Argument argument)
    {
        switch (argument)
        {
            case Argument::intArray:
            {
                auto* array = new KVSDynamicArrayInstance<int>();
                array->setLength (3);
                e.pushNewObject (array);
                break;
            }

            case Argument::stringArray:
            {
                auto* array = e.makeStringArray();
                array->setLength (200);
                e.pushNewObject (array);
                break;
            }

            case Argument::emptyArray:      e.pushNewObject (new KVSDynamicArrayInstance<double>()); break;
            case Argument::string:          e.pushString (juce::String ("text")); break;
            case Argument::badReference:    e.pushReference (reinterpret_cast<const void*> ((std::uintptr_t) 0x5a5a5a50)); break;
            case Argument::foreignArray:
            {
                // Registered in the process, not one of this engine's objects.
                static KVSDynamicArrayInstance<bool> foreign;
                foreign.setLength (17);
                e.pushReference (&foreign);
                break;
            }

            case Argument::nothing:         break;
        }
    }

    struct Outcome
    {
        std::int32_t stored = 0;
        int stackPointer = 0;
        std::vector<std::uint8_t> stack;
        juce::StringArray posted;
        int stops = 0;
        std::uint64_t pushed = 0;   // the reference handed to Size, if any
    };

    /** g = Size (argument), then g2 = 5 after it: with Size bound to the engine's own, or
        to a function that calls it (so the call is made). */
    Outcome run (Argument argument, bool enginesOwn)
    {
        ScriptHarness h;
        Outcome o;
        h.addSystemFunction ("Make", [argument, &o] (RuntimeEngine& e)
        {
            pushArgument (e, argument);

            if (argument != Argument::nothing)
                e.readImage (e.getStackPointer() - 8, &o.pushed, 8);
        });

        if (enginesOwn)
            h.addSystemFunction ("Size", &RuntimeEngine::pushArraySize);
        else
            h.addSystemFunction ("Size", [] (RuntimeEngine& e) { RuntimeEngine::pushArraySize (e); });

        auto& a = h.program;
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Make") });
        a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Size") });
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
        a.emit (KVOpcode::PushInt, { 5 });
        a.emit (KVOpcode::StoreIntValue);
        a.emit (KVOpcode::Stop);
        h.run();

        o.stored = h.globalInt (0) + 1000 * h.globalInt (4);
        o.stackPointer = h.engine.getStackPointer() - h.engine.getStackBase();
        o.stack.resize (32);
        h.engine.readImage (h.engine.getStackBase(), o.stack.data(), (int) o.stack.size());
        o.posted = h.log.posted;
        o.stops = h.owner.stopCalls.size();
        return o;
    }
}

TEST (ArraySizeReader, InTheLoopGivesWhatTheCallGivesForEveryArgument)
{
    // The length, and on to the next statement (5000); or the call's error, the script
    // stopped before the next one (-1 as loaded).
    struct Case { Argument argument; std::int32_t stored; const char* error; };
    const Case cases[] =
    {
        { Argument::intArray,      5003,  nullptr },
        { Argument::stringArray,   5200,  nullptr },
        { Argument::emptyArray,    5000,  nullptr },
        { Argument::foreignArray,  5017,  nullptr },
        { Argument::string,        -1001, "" },
        { Argument::badReference,  -1001, "Reference to an object that does not exist" },
        { Argument::nothing,       -1001, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE ("argument " + juce::String ((int) c.argument));
        const auto inLoop = run (c.argument, true);
        const auto called = run (c.argument, false);

        EXPECT_EQ (inLoop.stored, c.stored);
        EXPECT_EQ (called.stored, inLoop.stored);
        EXPECT_EQ (called.posted, inLoop.posted);
        EXPECT_EQ (called.stops, inLoop.stops);

        if (c.error == nullptr)
        {
            EXPECT_TRUE (inLoop.posted.isEmpty()) << inLoop.posted.joinIntoString ("\n");
            // The stack as the call leaves it, scratch and all: the reference's upper half
            // above the length that replaced its lower half (then the next statement's
            // address and value over those), the rest as the call leaves it.
            EXPECT_EQ (called.stackPointer, inLoop.stackPointer);

            for (auto* o : { &inLoop, &called })
            {
                std::uint32_t upperHalf = 0;
                std::memcpy (&upperHalf, o->stack.data() + 8, 4);
                EXPECT_EQ (upperHalf, (std::uint32_t) (o->pushed >> 32));
            }

            auto withoutReference = [] (std::vector<std::uint8_t> stack) { std::fill (stack.begin() + 8, stack.begin() + 12, 0); return stack; };
            EXPECT_EQ (withoutReference (called.stack), withoutReference (inLoop.stack));
        }
        else
        {
            ASSERT_EQ (inLoop.posted.size(), 1);
            EXPECT_TRUE (inLoop.posted[0].contains ("KVScript Runtime Exception")) << inLoop.posted[0];
            EXPECT_TRUE (inLoop.posted[0].contains (c.error)) << inLoop.posted[0];
            EXPECT_GE (inLoop.stops, 1);
        }
    }
}
