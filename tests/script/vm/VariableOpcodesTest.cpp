// Opcodes that address variables, read and write them, move values through the
// registers, allocate the objects of string, sysex and array variables, and read
// and write array elements.

#include "ScriptTestHarness.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/SysexMessageManager.h"
#include "base/MidiMessageDescription.h"

#include <cmath>

using namespace kvtest;

// Untouched global bytes are all ones, so an unassigned int reads as -1 and an unassigned double
// as NaN. The script reads both before any store reaches them, and stores into the slots at 4 and
// 8 to show that a write stays within its own slot.
TEST (VariableOpcodes, GlobalsStartAsAllOnesAndKeepStoredValues)
{
    ScriptHarness h;
    auto& a = h.program;
    // int global 0 is read before assignment; int global 4 and double global 8 are stored.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefIntSizeValue);
    // A store takes the address from below the value, so the address is pushed first.
    // StoreIntValue then consumes both and leaves the stack as it was, which the offsets checked
    // below depend on.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
    a.emit (KVOpcode::PushInt, { 42 });
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emitPushDouble (2.5);
    a.emit (KVOpcode::StoreDoubleValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::DerefDoubleValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
    // This reads the 4-byte int at global 4, as the check of the top of the stack shows. The
    // result therefore takes one int slot above the double read from 16.
    a.emit (KVOpcode::DerefMachineAddress);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.topInt(), 42);
    // Three values remain: an int of 4 bytes, a double of 8 and an int of 4. The double starts 4 +
    // 8 = 12 bytes below the stack pointer, and the first int lies right at the stack base.
    EXPECT_TRUE (std::isnan (h.doubleAt (h.engine.getStackPointer() - 12)));
    EXPECT_EQ (h.intAt (h.engine.getStackBase()), -1);
    EXPECT_EQ (h.globalInt (4), 42);
    EXPECT_EQ (h.globalDouble (8), 2.5);
}

// Memory is laid out as code, then globals, then stack. With no globals the second area has length
// zero, so the end of the code, the global base and the stack base are one address.
TEST (VariableOpcodes, WithoutGlobalsTheStackFollowsTheCode)
{
    ScriptHarness h;
    h.program.emit (KVOpcode::PushInt, { 5 });
    h.program.emit (KVOpcode::Stop);
    // The argument is the size of the global area, here zero. The program is then executed from
    // code position 0 directly, without going through run().
    h.load (0);
    h.engine.execute (0);

    EXPECT_EQ (h.engine.getGlobalBase(), h.program.getCodePosition());
    EXPECT_EQ (h.engine.getStackBase(), h.engine.getGlobalBase());
    EXPECT_EQ (h.engine.getStackEnd(), h.engine.getStackBase() + VirtualMachine::stackSize);
    EXPECT_EQ (h.topInt(), 5);
}

// The int, double and string registers are separate, so filling one leaves the others alone. All
// three are filled before any is read back, which would expose a shared slot.
TEST (VariableOpcodes, RegistersHoldOneValueOfEachKind)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::PushInt, { 7 });
    a.emit (KVOpcode::PopToIntRegister1);
    a.emitPushDouble (1.25);
    a.emit (KVOpcode::PopToDoubleRegister1);
    a.emitPushString ("kept");
    a.emit (KVOpcode::PopToStringRegister1);
    // The global needs its own string object before StoreStringValue can copy into it. In the
    // operands, 2 selects the global area and 0 is the offset there.
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushFromStringRegister1);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushFromDoubleRegister1);
    a.emit (KVOpcode::PushFromIntRegister1);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.topInt(), 7);
    // The double was pushed before the int, so it begins 8 + 4 = 12 bytes below the stack pointer.
    EXPECT_EQ (h.doubleAt (h.engine.getStackPointer() - 12), 1.25);
    EXPECT_EQ (h.globalString (0), "kept");
    // Pushing from the string register does not empty it. It still holds its text after the value
    // was stored and the run has ended.
    EXPECT_EQ (h.engine.getStringRegister(), "kept");
}

// Two pushes of one pool entry give two objects with equal text. A pointer comparison of them is
// therefore false, while a string comparison is true.
TEST (VariableOpcodes, StringConstantsMakeANewTemporaryEachTime)
{
    ScriptHarness h;
    auto& a = h.program;
    const int index = a.addStringConstant ("pool text");
    a.emit (KVOpcode::PushStringConstant, { index });
    a.emit (KVOpcode::PushStringConstant, { index });
    a.emit (KVOpcode::CompareEQ_Pointer);
    a.emit (KVOpcode::PushStringConstant, { index });
    a.emit (KVOpcode::PushStringConstant, { index });
    a.emit (KVOpcode::CompareEQ_String);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.topInt(), 1);
    // Each comparison replaces its two references with a 4-byte int. The string result is on top
    // at 4 bytes below the stack pointer, and the pointer result is beneath it at 8.
    EXPECT_EQ (h.intAt (h.engine.getStackPointer() - 8), 0);
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);     // deleted when the run ended
    EXPECT_EQ (h.engine.getStringConstant (index), "pool text");
}

// StoreStringValue keeps the target's reference and changes only the text behind it. If it shared
// the source object instead, the later store of "second" into global 8 would also show up in
// global 0.
TEST (VariableOpcodes, StoringAStringCopiesItsTextIntoTheVariablesOwnObject)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    // Keep the source string in the register's place: store it, then change the source
    // through the string register and a second store into a second variable.
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emitPushString ("first");
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::StoreStringValue);                    // global 0 := global 8
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emitPushString ("second");
    a.emit (KVOpcode::StoreStringValue);                    // global 8 changes afterwards
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.globalString (0), "first");
    EXPECT_EQ (h.globalString (8), "second");
    EXPECT_NE (h.globalReference (0), h.globalReference (8));
    // The two allocated variables are the only owned objects. The pushed strings "first" and
    // "second" are temporaries and don't count here.
    EXPECT_EQ (h.engine.getNumOwnedObjects(), 2);
}

// Unlike a string store, an object store copies the reference itself, so afterwards several
// variables name one object. Globals 8 and 16 need no allocation of their own for this.
TEST (VariableOpcodes, ObjectStoresReplaceTheReference)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    // RecallObject replaces the address on the stack with the reference held there. StoreObject
    // then finds the target address below and the reference on top.
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::StoreObject);                          // global 8 := reference in global 0
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    // Here the reference is already on the stack when the address is pushed. The reversed store
    // exists for this order; StoreObject expects the address underneath.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::StoreObjectReversed);                  // global 16 := the same
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_NE (h.globalReference (0), nullptr);
    EXPECT_EQ (h.globalReference (8), h.globalReference (0));
    EXPECT_EQ (h.globalReference (16), h.globalReference (0));
}

// Ownership follows the scope operand. Scope 2 objects belong to the engine and survive the run,
// while the local string of scope 1 and the array of scope 0 are temporaries deleted at its end.
TEST (VariableOpcodes, LocalObjectsAreTemporaryAndGlobalOnesOwned)
{
    ScriptHarness h;
    auto& a = h.program;
    // The frame's 8 bytes have room for one reference, which the local string at frame offset 0
    // uses.
    a.emit (KVOpcode::Enter, { 8 });
    a.emit (KVOpcode::AllocateString, { 1, 0 });
    a.emit (KVOpcode::AllocateSysexMessage, { 2, 0 });
    // The third operand is the declared length, the fourth the scope and the fifth the offset.
    // This makes a global array of 3 ints whose reference is kept at global 8.
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 3, 2, 8 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 3, 0, 0 });   // at SP
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.engine.getNumOwnedObjects(), 2);
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
    EXPECT_NE (dynamic_cast<SysexMessageManager*> (KVSRTBaseObject::fromReference (h.globalReference (0))), nullptr);

    auto* array = dynamic_cast<KVSDynamicArrayInstance<int>*> (KVSRTBaseObject::fromReference (h.globalReference (8)));
    ASSERT_NE (array, nullptr);
    EXPECT_EQ (array->getLength(), 3);
    // Elements within the declared length start at 0, while those above it hold -1. With length 3,
    // index 2 is the last zero and index 3 the first -1.
    EXPECT_EQ (array->elements[2], 0);
    EXPECT_EQ (array->elements[3], -1);
}

// The type number alone decides which element type the instance has, and many numbers share one. A
// type without an instance must end in an error and leave the variable without an object.
TEST (VariableOpcodes, DynamicArrayTypesSelectTheirInstance)
{
    // Runs a one-instruction script and returns the object together with its harness. The harness
    // has to travel along because its engine owns the object, and the raw pointer would dangle
    // once the harness was destroyed.
    auto allocate = [] (int arrayType, int length = 2) -> std::pair<KVSRTBaseObject*, std::unique_ptr<ScriptHarness>>
    {
        auto h = std::make_unique<ScriptHarness>();
        h->program.emit (KVOpcode::AllocateDynamicArray, { arrayType, 0, length, 2, 0 });
        h->program.emit (KVOpcode::Stop);
        h->run();
        auto* object = KVSRTBaseObject::fromReference (h->globalReference (0));
        // Moving the unique_ptr hands over only the pointer to the harness. The harness stays
        // where it is on the heap, so the object pointer read from it remains valid.
        return { object, std::move (h) };
    };

    // The tag only carries a type into the lambda, so a null pointer of that type is enough and is
    // never dereferenced. The instance type is recovered from it with remove_pointer_t.
    auto isInstance = [&] (int type, auto* tag)
    {
        using Instance = std::remove_pointer_t<decltype (tag)>;
        // The binding keeps the harness alive until the cast below has looked at the object's
        // dynamic type.
        auto [object, h] = allocate (type);
        return dynamic_cast<Instance*> (object) != nullptr;
    };

    for (int type : { 22, 23, 24, 25, 26, 55 })
        EXPECT_TRUE (isInstance (type, (KVSDynamicArrayInstance<FunctionGenerator*>*) nullptr)) << type;

    EXPECT_TRUE (isInstance (34, (KVSDynamicArrayInstance<bool>*) nullptr));

    for (int type : { 35, 46 })
        EXPECT_TRUE (isInstance (type, (KVSDynamicArrayInstance<juce::String>*) nullptr)) << type;

    for (int type : { 36, 60, 61, 62 })
        EXPECT_TRUE (isInstance (type, (KVSDynamicArrayInstance<int>*) nullptr)) << type;

    EXPECT_TRUE (isInstance (37, (KVSDynamicArrayInstance<double>*) nullptr));

    for (int type = 38; type <= 44; ++type)
        EXPECT_TRUE (isInstance (type, (KVSDynamicArrayInstance<juce::MidiMessage>*) nullptr)) << type;

    for (int type : { 47, 49 })
        EXPECT_TRUE (isInstance (type, (KVSDynamicArrayInstance<KVNode*>*) nullptr)) << type;

    EXPECT_TRUE (isInstance (54, (KVSDynamicArrayInstance<VantorWidget*>*) nullptr));

    // A declared length of -2 is an empty array.
    {
        auto [object, h] = allocate (ST_A_Integer, -2);
        EXPECT_EQ (dynamic_cast<KVSDynamicArray*> (object)->getLength(), 0);
    }

    // Any other array type is a run-time error that stops the script.
    for (int type : { 45, 48, 50, 53, 3 })
    {
        auto [object, h] = allocate (type);
        // The failed allocation writes no reference. Global 0 still has its start value, which
        // fromReference turns into null.
        EXPECT_EQ (object, nullptr);
        // An exception of this kind posts a single entry. An index error posts two, as onlyError()
        // expects.
        ASSERT_EQ (h->log.posted.size(), 1) << type;
        EXPECT_TRUE (h->log.posted[0].contains ("KVScript Runtime Exception: This type of dynamic array is not supported")) << type;
        EXPECT_FALSE (h->owner.isScriptingEnabled());
    }
}

namespace
{
    /** A harness whose global 0 is an array variable of the given type and length. */
    struct ArrayHarness : ScriptHarness
    {
        // The allocation is emitted at construction, so it runs before anything a test or helper
        // emits later. The helpers rely on global 0 already holding the array's reference.
        ArrayHarness (int arrayType, int length)
        {
            program.emit (KVOpcode::AllocateDynamicArray, { arrayType, 0, length, 2, 0 });
        }

        // Call this only after the script has run, because the reference is written by the
        // allocation at run time. T must be the element type that belongs to arrayType; the cast
        // result is dereferenced without a test.
        template <typename T>
        KVSDynamicArrayInstance<T>& array()
        {
            return *dynamic_cast<KVSDynamicArrayInstance<T>*> (KVSRTBaseObject::fromReference (globalReference (0)));
        }

        // Emits code only; nothing is stored until run(). An element store takes the address of
        // the variable, then the index, then the value, and has no RecallObject in between.
        void storeInt (int index, int value)
        {
            program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            program.emit (KVOpcode::PushInt, { index });
            program.emit (KVOpcode::PushInt, { value });
            program.emit (KVOpcode::StoreIntArrayValue);
        }

        // Reading works on the array's reference and not on the variable's address, so
        // RecallObject must come before the index. The element is left on the stack as a 4-byte
        // int.
        void recallInt (int index)
        {
            program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            program.emit (KVOpcode::RecallObject);
            program.emit (KVOpcode::PushInt, { index });
            program.emit (KVOpcode::RecallIntArrayValue);
        }

        // Appending also takes the reference. There is no index, since the array's current length
        // decides the position, and the operand tells the opcode which kind of value lies on the
        // stack.
        void appendInt (int value)
        {
            program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
            program.emit (KVOpcode::RecallObject);
            program.emit (KVOpcode::PushInt, { value });
            program.emit (KVOpcode::AppendToArray, { ST_Integer });
        }

        // Returns the report of an index error. The count is checked with EXPECT because the
        // ASSERT macros of GoogleTest return without a value and can't be used in a function that
        // returns one.
        juce::String onlyError()
        {
            EXPECT_EQ (log.posted.size(), 2) << log.posted.joinIntoString ("\n");   // the report and "Uh oh"
            return log.posted[0];
        }
    };
}

// An index equal to the length is valid for a store, which then grows the array by one, but not
// for a read. Any larger index and a negative one are refused for both the cases tried here.
TEST (VariableOpcodes, ElementStoresAppendOnlyJustPastTheEnd)
{
    {
        ArrayHarness h (ST_A_Integer, 3);
        h.storeInt (3, 33);     // appends
        h.recallInt (3);
        h.program.emit (KVOpcode::Stop);
        h.run();
        EXPECT_EQ (h.topInt(), 33);
        // Valid indices were 0 to 2, so the store at 3 was the one that grows the array from 3 to
        // 4.
        EXPECT_EQ (h.array<int>().getLength(), 4);
        EXPECT_TRUE (h.log.posted.isEmpty());
    }
    {
        ArrayHarness h (ST_A_Integer, 3);
        // Index 5 would leave 3 and 4 unfilled, so the store is refused and the length stays 3.
        h.storeInt (5, 1);
        h.program.emit (KVOpcode::Stop);
        h.run();
        EXPECT_EQ (h.onlyError(), "Rack 1 (Rackspace) - Array index out of bounds: index (zero-based) = 5: Current array length = 3\n"
                                  "No source information available - check KVScript options");
        EXPECT_EQ (h.log.posted[1], "Uh oh - KV Script runtime error");
        EXPECT_EQ (h.array<int>().getLength(), 3);
    }
    {
        ArrayHarness h (ST_A_Integer, 3);
        // The same index that a store accepts at length 3 is an error when read, because no
        // element exists there yet.
        h.recallInt (3);
        h.program.emit (KVOpcode::Stop);
        h.run();
        EXPECT_TRUE (h.onlyError().contains ("index (zero-based) = 3: Current array length = 3"));
    }
    {
        ArrayHarness h (ST_A_Integer, 1);
        h.recallInt (-1);
        h.program.emit (KVOpcode::Stop);
        h.run();
        EXPECT_TRUE (h.onlyError().contains ("index (zero-based) = -1: Current array length = 1"));
    }
}

// The two ways to grow an array have different limits. AppendToArray adds nothing once the length
// is 255 and reports no error, while a store at the index just past the end can still fill the
// last slot, index 255.
TEST (VariableOpcodes, AppendingStopsAt255ButStoringReaches256)
{
    ArrayHarness h (ST_A_Integer, 0);
    // The loop counter is kept in global 8, next to the array reference in global 0, so that no
    // counter has to stay on the stack between rounds.
    auto loop = h.program.newLabel(), done = h.program.newLabel();
    // for i := 0 while i < 300: append i
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::PushInt, { 0 });
    h.program.emit (KVOpcode::StoreIntValue);
    h.program.place (loop);
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::DerefIntSizeValue);
    h.program.emit (KVOpcode::PushInt, { 300 });
    h.program.emit (KVOpcode::CompareLT_Integer);
    // Leaves the loop when the counter reaches 300, so the body runs for 0 to 299. The appends of
    // 255 to 299 have no effect.
    h.program.emitJump (KVOpcode::JumpFalse, done);
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emit (KVOpcode::RecallObject);
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::DerefIntSizeValue);
    h.program.emit (KVOpcode::AppendToArray, { ST_Integer });
    // The counter's address is pushed twice: once as the target of the final store and once to
    // read the present value. After IntPlus the stack holds the target address and the sum, as
    // StoreIntValue needs.
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    h.program.emit (KVOpcode::DerefIntSizeValue);
    h.program.emit (KVOpcode::PushInt, { 1 });
    h.program.emit (KVOpcode::IntPlus);
    h.program.emit (KVOpcode::StoreIntValue);
    h.program.emitJump (KVOpcode::Jump, loop);
    h.program.place (done);
    // The array has 255 elements at this point, so index 255 is just past the end and the store
    // appends. The negative value tells it apart from an appended 255.
    h.storeInt (255, -255);
    h.program.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    auto& array = h.array<int>();
    EXPECT_EQ (array.getLength(), 256);
    // The last append that took effect was that of 254, at index 254.
    EXPECT_EQ (array.elements[254], 254);
    EXPECT_EQ (array.elements[255], -255);

    // At 256 elements no index is free for a store.
    ArrayHarness full (ST_A_Integer, 256);
    // Index and length are equal here, which would append in a shorter array. With all 256
    // elements in use it is an ordinary index error.
    full.storeInt (256, 1);
    full.program.emit (KVOpcode::Stop);
    full.run();
    EXPECT_TRUE (full.onlyError().contains ("index (zero-based) = 256: Current array length = 256"));
}

// An array literal pops its elements but must not reverse them, so the value pushed first becomes
// element 0. The new array is a temporary whose reference replaces the popped values.
TEST (VariableOpcodes, ArraysBuiltFromTheStackKeepPushOrder)
{
    ScriptHarness h;
    auto& a = h.program;
    // The target address goes beneath the elements. Once the opcode has taken the three ints,
    // address and reference lie in the order that StoreObject expects.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    for (int v : { 10, 20, 30 })
        a.emit (KVOpcode::PushInt, { v });
    a.emit (KVOpcode::AllocateAndPushIntegerArray, { 3 });
    a.emit (KVOpcode::StoreObject);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallIntArrayValue);
    a.emitPushString ("a");
    a.emitPushString ("b");
    a.emit (KVOpcode::AllocateAndPushStringArray, { 2 });
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::RecallStringArrayValue);
    // Boolean elements are normalised when the array is built: 3 is nonzero and reads back as 1.
    a.emit (KVOpcode::PushInt, { 3 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::PushInt, { -1 });
    a.emit (KVOpcode::AllocateAndPushBooleanArray, { 3 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallBooleanArrayValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.topInt(), 1);                                   // true stored as 1
    // Above the recalled 10 lie the string reference of 8 bytes and the boolean of 4. With its own
    // 4 bytes the int begins 4 + 8 + 4 = 16 below the stack pointer.
    EXPECT_EQ (h.intAt (h.engine.getStackPointer() - 16), 10);  // below the string and the boolean
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
}

// The operand is checked against the capacity of 256 before any element matters. No values are
// pushed for the 257 announced, yet the only result is the one report.
TEST (VariableOpcodes, ArrayLiteralsLargerThanAnArrayAreRefused)
{
    ScriptHarness h;
    h.program.emit (KVOpcode::AllocateAndPushIntegerArray, { 257 });
    h.program.emit (KVOpcode::Stop);
    h.run();
    ASSERT_EQ (h.log.posted.size(), 1);
    EXPECT_TRUE (h.log.posted[0].contains ("Array literal with 257 elements"));
}

// Each array starts empty, so every store at index 0 also appends. The results are read back
// through the matching recall opcodes, because doubles, strings, references and booleans each have
// their own.
TEST (VariableOpcodes, ElementsOfEveryKindStoreAndRecall)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Double, 0, 0, 2, 0 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 8 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Widget, 0, 0, 2, 24 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Boolean, 0, 0, 2, 32 });
    a.emit (KVOpcode::AllocateString, { 2, 40 });

    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emitPushDouble (-0.5);
    a.emit (KVOpcode::StoreDoubleArrayValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emitPushString ("element");
    a.emit (KVOpcode::StoreStringArrayValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 40 });
    a.emit (KVOpcode::RecallObject);                // any reference will do
    a.emit (KVOpcode::StoreObjectArrayValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 32 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::PushInt, { 3 });
    a.emit (KVOpcode::StoreBooleanArrayValue);

    // Recall them and keep copies in globals.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 80 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallDoubleArrayValue);
    a.emit (KVOpcode::StoreDoubleValue);

    // Global 40 is the string whose reference was put into the widget array. The store changes its
    // text but not the reference, so the comparison of globals 88 and 40 at the end still holds.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 40 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallStringArrayValue);
    a.emit (KVOpcode::StoreStringValue);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 88 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallObjectArrayValue);
    a.emit (KVOpcode::StoreObject);

    a.emit (KVOpcode::PushGlobalVariableAddress, { 32 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::RecallBooleanArrayValue);
    a.emit (KVOpcode::Stop);
    // The size given here has to cover every global offset in the script. The highest is the
    // reference at 88, which ends at byte 96 of the 128.
    h.load (128);
    h.loaded = true;
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalDouble (80), -0.5);
    EXPECT_EQ (h.globalString (40), "element");
    EXPECT_EQ (h.globalReference (88), h.globalReference (40));
    EXPECT_EQ (h.topInt(), 1);
}

// Index 0 lies inside the one-element array, so the bounds check would pass. It is the element
// type that stops the script: an int store requires an int array.
TEST (VariableOpcodes, ElementsOfTheWrongArrayKindAreRefused)
{
    ArrayHarness h (ST_A_String, 1);
    h.storeInt (0, 5);
    h.program.emit (KVOpcode::Stop);
    h.run();
    ASSERT_EQ (h.log.posted.size(), 1);
    EXPECT_TRUE (h.log.posted[0].contains ("KVScript Runtime Exception: Reference to an object of the wrong type"));
}

// Assigning copies the elements and the length into the array the variable already has. The source
// must have the same element type; a mismatch raises an exception and leaves the target unchanged.
TEST (VariableOpcodes, AssignClearAndAppendWholeArrays)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 0 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 5, 2, 8 });
    // global 0 := ["x", "y"]
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushString ("x");
    a.emitPushString ("y");
    a.emit (KVOpcode::AllocateAndPushStringArray, { 2 });
    // The target address and the literal's reference are consumed. The texts end up in the array
    // allocated for global 0, so they survive the deletion of the temporary literal.
    a.emit (KVOpcode::AssignStringArray);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emitPushString ("z");
    // The element type may differ from the array's declared one as long as the value is a string
    // too. The third text therefore lands at index 2.
    a.emit (KVOpcode::AppendToArray, { ST_OSCAddress });
    // global 8 (5 zeroes) := [7]
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::PushInt, { 7 });
    a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
    a.emit (KVOpcode::AssignArray);
    a.emit (KVOpcode::Stop);
    h.load();
    h.loaded = true;
    h.run();

    auto* strings = dynamic_cast<KVSDynamicArrayInstance<juce::String>*> (KVSRTBaseObject::fromReference (h.globalReference (0)));
    auto* ints = dynamic_cast<KVSDynamicArrayInstance<int>*> (KVSRTBaseObject::fromReference (h.globalReference (8)));
    ASSERT_TRUE (strings != nullptr && ints != nullptr);
    EXPECT_EQ (strings->getLength(), 3);
    EXPECT_EQ (strings->elements[2], "z");
    EXPECT_EQ (ints->getLength(), 1);
    EXPECT_EQ (ints->elements[0], 7);
    EXPECT_EQ (ints->elements[1], 0);       // elements above the new length are kept

    // Clearing empties the array; assigning an array of another kind is an error.
    ScriptHarness h2;
    // Declared with 4 elements, cleared, then given a string literal of length 1. A final length
    // of 0 shows both that the clear worked and that the refused assignment changed nothing, since
    // they would otherwise leave 4 or 1.
    h2.program.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 4, 2, 0 });
    h2.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h2.program.emit (KVOpcode::RecallObject);
    h2.program.emit (KVOpcode::ClearDynamicArray);
    h2.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h2.program.emitPushString ("s");
    h2.program.emit (KVOpcode::AllocateAndPushStringArray, { 1 });
    h2.program.emit (KVOpcode::AssignArray);
    h2.program.emit (KVOpcode::Stop);
    h2.run();
    auto* cleared = dynamic_cast<KVSDynamicArray*> (KVSRTBaseObject::fromReference (h2.globalReference (0)));
    ASSERT_NE (cleared, nullptr);
    EXPECT_EQ (cleared->getLength(), 0);
    ASSERT_EQ (h2.log.posted.size(), 1);
    EXPECT_TRUE (h2.log.posted[0].contains ("Cannot assign an array of another type"));
}

// Several element types share one form of value: the plugin parameter types are appended as ints,
// and OSC addresses as strings. Each case starts from an empty array, so one successful append
// gives length 1.
TEST (VariableOpcodes, AppendingEachElementType)
{
    // The emitter pushes the value in the form its element type needs, so that the loop can stay
    // the same for every case.
    struct Case { int elementType; int arrayType; Emitter value; };

    const Case cases[] =
    {
        { ST_Boolean, ST_A_Boolean, pushInts ({ 4 }) },
        { ST_String, ST_A_String, pushStrings ({ "s" }) },
        { ST_OSCAddress, ST_A_OSCAddress, pushStrings ({ "/a" }) },
        { ST_Integer, ST_A_Integer, pushInts ({ 4 }) },
        { ST_PluginParameterContinuous, ST_A_PluginParameterContinuous, pushInts ({ 4 }) },
        { ST_PluginParameterIntegerRange, ST_A_PluginParameterIntegerRange, pushInts ({ 4 }) },
        { ST_PluginParameterDiscreteStrings, ST_A_PluginParameterDiscreteStrings, pushInts ({ 4 }) },
        { ST_Double, ST_A_Double, pushDoubles ({ 4.0 }) },
    };

    for (auto& c : cases)
    {
        // A new harness for each case keeps the cases apart. A run-time error turns scripting off
        // for its harness and would otherwise affect the cases after it.
        ScriptHarness h;
        h.program.emit (KVOpcode::AllocateDynamicArray, { c.arrayType, 0, 0, 2, 0 });
        h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        h.program.emit (KVOpcode::RecallObject);
        c.value (h.program);
        h.program.emit (KVOpcode::AppendToArray, { c.elementType });
        h.program.emit (KVOpcode::Stop);
        h.run();

        EXPECT_TRUE (h.log.posted.isEmpty()) << c.elementType << ": " << h.log.posted.joinIntoString ("\n");
        auto* array = dynamic_cast<KVSDynamicArray*> (KVSRTBaseObject::fromReference (h.globalReference (0)));
        ASSERT_NE (array, nullptr);
        EXPECT_EQ (array->getLength(), 1) << c.elementType;
    }

    ScriptHarness h;
    h.program.emit (KVOpcode::AllocateDynamicArray, { ST_A_Widget, 0, 0, 2, 0 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emit (KVOpcode::RecallObject);
    h.program.emit (KVOpcode::PushInt, { 0 });
    // A widget array can be filled with StoreObjectArrayValue, but AppendToArray has no branch for
    // widgets and ends in an exception.
    h.program.emit (KVOpcode::AppendToArray, { ST_Widget });
    h.program.emit (KVOpcode::Stop);
    h.run();
    ASSERT_EQ (h.log.posted.size(), 1);
    EXPECT_EQ (h.log.posted[0], "Rack 1 (Rackspace) - KVScript Runtime Exception: ArrayAppend not yet implemented for these types - unexpected error - please report!\n"
                                "No source information available - check KVScript options");
}

// Conversion keeps just the hex digits that form bytes: spaces, semicolons, # and 0x prefixes are
// skipped. Text that isn't sysex is written to the log without a run-time error, so the script
// runs on to its end.
TEST (VariableOpcodes, SysexObjectsFromStrings)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushString ("F0 43 10 F7");
    a.emit (KVOpcode::ConvertPushedStringToSysexObject);
    // StoreObject keeps only a reference to the pushed conversion, which is a temporary. When the
    // run ends the object is deleted, and fromReference then gives null for global 0.
    a.emit (KVOpcode::StoreObject);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emitPushString ("0xF0 0x7E;#7F F7");
    // The operand is a scope. With 2 the engine owns the new object, so global 8 can still be
    // resolved after the run.
    a.emit (KVOpcode::ConvertSysexConstantToSysexObject, { 2 });
    a.emit (KVOpcode::StoreObject);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emitPushString ("hello");
    a.emit (KVOpcode::ConvertPushedStringToSysexObject);
    a.emit (KVOpcode::StoreObject);
    a.emit (KVOpcode::Stop);
    h.run();

    // The converted constant with scope 2 outlives the run; the pushed conversions do not.
    EXPECT_EQ (h.engine.getNumOwnedObjects(), 1);
    EXPECT_EQ (KVSRTBaseObject::fromReference (h.globalReference (0)), nullptr);
    auto* constant = dynamic_cast<SysexMessageManager*> (KVSRTBaseObject::fromReference (h.globalReference (8)));
    ASSERT_NE (constant, nullptr);
    // The text yields the four bytes F0 7E 7F F7, so index 1 holds 7E.
    EXPECT_EQ (constant->message.getRawDataSize(), 4);
    EXPECT_EQ (constant->message.getRawData()[1], 0x7E);

    ASSERT_EQ (h.log.written.size(), 1);
    // The message shows the text regrouped in pairs, as it is for hex bytes: the five letters give
    // two pairs and a single one.
    EXPECT_EQ (h.log.written[0], "Invalid sysex: he ll o");
}

// StoreSysexMessageValue copies the message into the variable's own object. The bytes are
// therefore still there after the run, when the pushed temporary is gone; StoreObject would have
// kept only its reference.
TEST (VariableOpcodes, PushedSysexTextOfFourBytes)
{
    ScriptHarness h;
    h.program.emit (KVOpcode::AllocateSysexMessage, { 2, 0 });
    h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    h.program.emitPushString ("  F0 43 10 F7 ");
    h.program.emit (KVOpcode::ConvertPushedStringToSysexObject);
    h.program.emit (KVOpcode::StoreSysexMessageValue);
    h.program.emit (KVOpcode::Stop);
    h.run();

    auto* sysex = dynamic_cast<SysexMessageManager*> (KVSRTBaseObject::fromReference (h.globalReference (0)));
    ASSERT_NE (sysex, nullptr);
    const juce::uint8 expected[] = { 0xF0, 0x43, 0x10, 0xF7 };
    // The size must be settled first, since memcmp reads four bytes from the message.
    ASSERT_EQ (sysex->message.getRawDataSize(), 4);
    EXPECT_EQ (std::memcmp (sysex->message.getRawData(), expected, 4), 0);
    EXPECT_TRUE (h.log.written.isEmpty());
}

// MIDI messages reach the script through system functions: Note turns an int from the stack into a
// message, and Receive takes one off the stack for the test to look at. Both leave the stack
// balanced around the array opcodes.
TEST (VariableOpcodes, MidiArraysAndObjectTexts)
{
    ScriptHarness h;
    h.addSystemFunction ("Note", [] (RuntimeEngine& e) { e.pushMidiMessage (juce::MidiMessage::noteOn (2, e.popInt(), (juce::uint8) 100)); });
    juce::Array<juce::MidiMessage> received;
    h.addSystemFunction ("Receive", [&] (RuntimeEngine& e) { received.add (e.popMidiMessage()); });
    auto& a = h.program;
    const int note = a.externalFunction ("Note"), receive = a.externalFunction ("Receive");

    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Note, 0, 0, 2, 0 });
    // element 0 := Note (60); then Note (62) appended
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 0 });
    // The call replaces the 60 with a message. Beneath it are the variable's address and index 0,
    // which completes the operands of the store.
    a.emit (KVOpcode::PushInt, { 60 });
    a.emit (KVOpcode::CallExternalFunction, { note });
    a.emit (KVOpcode::StoreMidiMessageArrayValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::RecallObject);
    a.emit (KVOpcode::PushInt, { 62 });
    a.emit (KVOpcode::CallExternalFunction, { note });
    a.emit (KVOpcode::AppendToArray, { ST_Note });
    // The elements are read last first, so received[0] is the appended note 62 and received[1] the
    // stored note 60.
    for (int i : { 1, 0 })
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::RecallObject);
        a.emit (KVOpcode::PushInt, { i });
        a.emit (KVOpcode::RecallMidiMessageArrayValue);
        a.emit (KVOpcode::CallExternalFunction, { receive });
    }

    // Texts of a MIDI message and of objects, kept in global strings.
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    a.emit (KVOpcode::AllocateString, { 2, 16 });
    a.emit (KVOpcode::AllocateString, { 2, 24 });
    a.emit (KVOpcode::AllocateSysexMessage, { 2, 32 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
    a.emit (KVOpcode::PushInt, { 64 });
    a.emit (KVOpcode::CallExternalFunction, { note });
    a.emit (KVOpcode::MidiMessageToString);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 32 });
    // This gives the reference to the sysex object, which DynamicObjectToString describes. No
    // message was ever stored there, so the text equals that of a newly constructed manager.
    a.emit (KVOpcode::DerefSysexMessageValue);
    a.emit (KVOpcode::DynamicObjectToString);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emitPushString ("itself");
    // A string object is its own description, so no quotes or type name are added.
    a.emit (KVOpcode::DynamicObjectToString);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    ASSERT_EQ (received.size(), 2);
    EXPECT_EQ (received[0].getNoteNumber(), 62);
    EXPECT_EQ (received[1].getNoteNumber(), 60);
    EXPECT_EQ (received[1].getChannel(), 2);
    EXPECT_EQ (h.globalString (8), getMidiMessageDescription (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100)));
    EXPECT_EQ (h.globalString (16), SysexMessageManager().describe());
    EXPECT_EQ (h.globalString (24), "itself");
}

// The three opcodes do not look at what kind of object a reference names, so two strings can serve
// as elements.
TEST (VariableOpcodes, ReferenceArraysFromTheStack)
{
    // Widget, generator and block arrays hold whatever references were pushed, in order.
    for (auto op : { KVOpcode::AllocateAndPushWidgetArray, KVOpcode::AllocateAndPushFunctionGeneratorArray,
                     KVOpcode::AllocateAndPushPluginBlockArray })
    {
        ScriptHarness h;
        auto& a = h.program;
        a.emit (KVOpcode::AllocateString, { 2, 0 });
        a.emit (KVOpcode::AllocateString, { 2, 8 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 16 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::RecallObject);
        a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });
        a.emit (KVOpcode::RecallObject);
        a.emit (op, { 2 });
        // Index 1 must be the reference pushed second, that of global 8. A reversed array would
        // give global 0's instead.
        a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::RecallObjectArrayValue);
        a.emit (KVOpcode::StoreObject);
        a.emit (KVOpcode::Stop);
        h.run();

        EXPECT_TRUE (h.log.posted.isEmpty()) << KVOpcodes::getName ((int) op) << h.log.posted.joinIntoString ("\n");
        EXPECT_EQ (h.globalReference (16), h.globalReference (8)) << KVOpcodes::getName ((int) op);
    }
}

// Split is called three times in one run, and each call checks that the array it gets is empty. An
// array that came back from an earlier call with texts left in it would be noticed there.
TEST (VariableOpcodes, StringArraysReturnedBySystemFunctionsAreHandedOverAndComeBackEmpty)
{
    // A system function that splits text returns a new array through the engine each
    // call. Assigned to a variable, its texts move there; a second, shorter result
    // replaces them; an array variable assigned from the first keeps its own copy.
    ScriptHarness h;
    h.addSystemFunction ("Split", [] (RuntimeEngine& e)
    {
        const auto pieces = juce::StringArray::fromTokens (e.popString(), ",", "");
        // The function owns the array until release() passes it to the engine. From then on the
        // engine is responsible for deleting or reusing it, and the unique_ptr no longer holds it.
        std::unique_ptr<KVSDynamicArrayInstance<juce::String>> array (e.makeStringArray());
        EXPECT_EQ (array->getLength(), 0);

        // This goes through the whole store and not just up to the length, which is 0 and would
        // hide old texts.
        for (auto& element : array->elements)
            EXPECT_TRUE (element.isEmpty());

        // The length is set separately from the elements. Writing texts alone would leave an array
        // of length 0 for the script.
        array->setLength (pieces.size());

        for (int i = 0; i < pieces.size(); ++i)
            array->elements[i] = pieces[i];

        e.pushNewObject (array.release());
    });

    auto& a = h.program;
    const int split = a.externalFunction ("Split");
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 0 });
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 8 });

    for (auto* text : { "alpha,beta,gamma", "x" })
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emitPushString (text);
        a.emit (KVOpcode::CallExternalFunction, { split });
        a.emit (KVOpcode::AssignStringArray);

        // The loop stops before the copy on its second pass, so global 8 is assigned only once,
        // from the three-part result.
        if (juce::String (text) == "x")
            break;

        a.emit (KVOpcode::PushGlobalVariableAddress, { 8 });    // b = a
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::RecallObject);
        a.emit (KVOpcode::AssignStringArray);
    }

    // A result used once and dropped (its elements read, never assigned).
    a.emitPushString ("p,q");
    a.emit (KVOpcode::CallExternalFunction, { split });
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::RecallStringArrayValue);
    // Drops the recalled string's 8-byte reference, as no store is going to consume it.
    a.emit (KVOpcode::IncrementSP, { -8 });
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    auto arrayAt = [&h] (int offset)
    {
        return dynamic_cast<KVSDynamicArrayInstance<juce::String>*> (KVSRTBaseObject::fromReference (h.globalReference (offset)));
    };

    auto* first = arrayAt (0);
    auto* second = arrayAt (8);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->getLength(), 1);
    EXPECT_EQ (first->elements[0], "x");
    EXPECT_EQ (second->getLength(), 3);
    // Global 0 has since gone from three texts to one. That global 8 still has all three shows
    // that assigning from a variable copies its texts and leaves the two arrays independent.
    EXPECT_EQ (juce::StringArray (second->elements, 3).joinIntoString (","), "alpha,beta,gamma");
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);

    // What the engine hands out next is empty, whatever the released results held.
    std::unique_ptr<KVSDynamicArrayInstance<juce::String>> next (h.engine.makeStringArray());
    EXPECT_EQ (next->getLength(), 0);

    for (auto& element : next->elements)
        EXPECT_TRUE (element.isEmpty());
}

// Emptying only the elements below the length would leave everything but "t0" behind. A released
// array therefore has to be cleaned up to its last element before it is handed out again.
TEST (VariableOpcodes, AReleasedStringArrayComesBackEmptyAboveItsLengthToo)
{
    // A function result of length 1 that also holds texts above its length (in other
    // blocks of its store, up to the last element), assigned to an array variable: the
    // variable takes its one text, and the next array the engine hands out (the result,
    // released by the assignment) is empty everywhere.
    ScriptHarness h;
    h.addSystemFunction ("Odd", [] (RuntimeEngine& e)
    {
        std::unique_ptr<KVSDynamicArrayInstance<juce::String>> array (e.makeStringArray());
        array->setLength (1);

        // Indices 31 and 32 lie on either side of a multiple of 32, and 255 is the last slot. Only
        // index 0 is below the length of 1.
        for (int i : { 0, 31, 32, 37, 200, 255 })
            array->elements[i] = "t" + juce::String (i);

        e.pushNewObject (array.release());
    });

    auto& a = h.program;
    const int odd = a.externalFunction ("Odd");
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_String, 0, 0, 2, 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::CallExternalFunction, { odd });
    // The variable takes over the text at index 0 and its length becomes 1. The result object is
    // released here, which makes it available to makeStringArray().
    a.emit (KVOpcode::AssignStringArray);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    auto* assigned = dynamic_cast<KVSDynamicArrayInstance<juce::String>*> (KVSRTBaseObject::fromReference (h.globalReference (0)));
    ASSERT_NE (assigned, nullptr);
    EXPECT_EQ (assigned->getLength(), 1);
    EXPECT_EQ (assigned->elements[0], "t0");
    std::unique_ptr<KVSDynamicArrayInstance<juce::String>> next (h.engine.makeStringArray());
    EXPECT_EQ (next->getLength(), 0);

    // The bound is the capacity, because the new array's length is 0 and a loop up to it would
    // check nothing.
    for (int i = 0; i < KVSDynamicArray::capacity; ++i)
        EXPECT_TRUE (next->elements[i].isEmpty()) << i;
}
