// The calling conventions of script functions and system functions, frames, MIDI
// message values, and what a run leaves behind.

#include "ScriptTestHarness.h"
#include "script/vm/KVSDynamicArrayInstance.h"

using namespace kvtest;

namespace
{
    /** Emits  function f (a, b : integer) returns integer: result := a * 10 + b,
        with one local that holds a * 10 on the way. */
    KVScriptAssembler::Label emitTwoArgumentFunction (KVScriptAssembler& a)
    {
        // The code is emitted in line, so a caller has to jump over it. Traced with a = 4 and b =
        // 2, the local becomes 4 * 10 = 40 and the result 40 + 2 = 42.
        auto function = a.newLabel();
        a.place (function);
        // Frame: result at FP-20, a at FP-16, b at FP-12, return address FP-8, saved FP FP-4.
        a.emit (KVOpcode::Enter, { 4 });
        // The destination address goes on the stack before the value is computed, because
        // StoreIntValue takes the value from the top and the address from beneath it. Offset 0 is
        // the local, the first word above the saved FP.
        a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
        a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 10 });
        a.emit (KVOpcode::IntMultiply);
        a.emit (KVOpcode::StoreIntValue);
        // The same pattern again with the result slot as the destination. It lies below both
        // arguments, at a negative offset, so that it outlives the frame.
        a.emit (KVOpcode::PushLocalVariableAddress, { -20 });
        a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
        // The operand repeats the 4 bytes given to Enter. If the two differed, the saved FP and
        // the return address would not be where Leave and Return look for them.
        a.emit (KVOpcode::Leave, { 4 });
        // Drops the two 4-byte arguments after returning, which leaves the caller's result slot on
        // top of the stack.
        a.emit (KVOpcode::Return, { 8 });
        return function;
    }
}

TEST (CallsAndFrames, FunctionWithResultAndArguments)
{
    ScriptHarness h;
    auto& a = h.program;
    auto main = a.newLabel();
    // The function's code comes first in the image, so the run has to jump over it. Falling into
    // it would execute Enter without a caller's frame below.
    a.emitJump (KVOpcode::Jump, main);
    auto function = emitTwoArgumentFunction (a);

    a.place (main);
    a.emit (KVOpcode::PushInt, { 99 });          // something below the call
    // The caller reserves the result slot before pushing the arguments, because the function
    // expects it beneath them at FP-20.
    a.emit (KVOpcode::IncrementSP, { 4 });       // the result slot
    // Arguments are pushed from first to last: a = 4 ends up deeper, at FP-16, and b = 2 at FP-12.
    // Swapping them would give 24 instead of 42.
    a.emit (KVOpcode::PushInt, { 4 });
    a.emit (KVOpcode::PushInt, { 2 });
    a.emitJump (KVOpcode::CallInternalFunction, function);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.topInt(), 42);                                  // the result slot is on top
    // 8 bytes are left: the 99 and the result. The arguments, the return address, the saved FP and
    // the local have all been removed.
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 8);
    EXPECT_EQ (h.intAt (h.engine.getStackBase()), 99);
    EXPECT_EQ (h.engine.getFramePointer(), 0);                   // the caller's FP is restored
}

TEST (CallsAndFrames, RecursionKeepsEveryFrameApart)
{
    // function fact (n) returns integer: if n <= 1 then result := 1 else result := n * fact (n - 1)
    ScriptHarness h;
    auto& a = h.program;
    // All four labels are created up front because jumps refer to some of them before they are
    // placed.
    auto main = a.newLabel(), fact = a.newLabel(), recurse = a.newLabel(), leave = a.newLabel();
    a.emitJump (KVOpcode::Jump, main);

    a.place (fact);
    // There are no locals here. With one argument, n is at FP-12 and the result slot at FP-16;
    // FP-8 and FP-4 hold the return address and the saved FP as before.
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::CompareLE_Integer);
    // Falls through to the base case for n <= 1, which is what ends the recursion; a larger n goes
    // to the multiplying branch.
    a.emitJump (KVOpcode::JumpFalse, recurse);
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::StoreIntValue);
    a.emitJump (KVOpcode::Jump, leave);
    a.place (recurse);
    // The result's address and the value of n stay on the stack below the nested call. They are
    // this frame's pending operands, and the inner call must leave them untouched.
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
    a.emit (KVOpcode::DerefIntSizeValue);
    // Result slot for the nested call. It sits directly above n, so when the call returns the two
    // top words are n and fact (n - 1), just what IntMultiply needs.
    a.emit (KVOpcode::IncrementSP, { 4 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::IntMinus);
    a.emitJump (KVOpcode::CallInternalFunction, fact);
    a.emit (KVOpcode::IntMultiply);
    a.emit (KVOpcode::StoreIntValue);
    a.place (leave);
    a.emit (KVOpcode::Leave, { 0 });
    // Drops the single argument n. Removing more would eat into the result slot that the caller is
    // about to multiply with.
    a.emit (KVOpcode::Return, { 4 });

    a.place (main);
    a.emit (KVOpcode::IncrementSP, { 4 });
    a.emit (KVOpcode::PushInt, { 10 });
    a.emitJump (KVOpcode::CallInternalFunction, fact);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    // 10! = 3628800, which fits a 32-bit integer. The largest factorial that does is 12!, so a
    // greater argument than that would overflow.
    EXPECT_EQ (h.topInt(), 3628800);
    // Ten nested frames have been unwound and just the outermost 4-byte result remains.
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 4);
}

TEST (CallsAndFrames, CallbackFrameEndsAtTheReturnMarker)
{
    // A callback with two int arguments pushed as a job does (first, second, -1) that
    // returns through Leave and Return instead of Stop: the run ends at address -1.
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::PushInt, { 5 });
    a.emit (KVOpcode::PushInt, { 6 });
    // The marker takes the place of the return address that CallInternalFunction would have
    // pushed, so the frame offsets are the same as in a normal call.
    a.emit (KVOpcode::PushInt, { -1 });
    auto callback = a.newLabel();
    a.emitJump (KVOpcode::Jump, callback);
    a.place (callback);
    // Saves the FP above the marker. The first argument, 5, is then at FP-16 and the second, 6, at
    // FP-12, with no result slot below them.
    a.emit (KVOpcode::Enter, { 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushLocalVariableAddress, { -12 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::IntMinus);
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::Leave, { 0 });
    // Removes both arguments and continues at the address found in the frame, which is -1. That
    // ends the run without a Stop.
    a.emit (KVOpcode::Return, { 8 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });    // never reached
    a.emit (KVOpcode::PushInt, { 1000 });
    a.emit (KVOpcode::StoreIntValue);
    a.emit (KVOpcode::Stop);
    h.run();

    // 5 - 6 = -1. Had the run gone on past Return, the code behind it would have put 1000 here.
    EXPECT_EQ (h.globalInt (0), -1);
    EXPECT_EQ (h.engine.getInstructionPointer(), -1);
    // The arguments were pushed by the program itself, yet nothing is left: Return took the marker
    // and the 8 argument bytes.
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase());
}

TEST (CallsAndFrames, SystemFunctionsPopTheirArgumentsAndPushResults)
{
    ScriptHarness h;
    juce::Array<double> seen;

    h.addSystemFunction ("Scale", [&] (RuntimeEngine& e)
    {
        // Arguments come off in the reverse of the order in which they were pushed: the factor,
        // then the text, then the number. Popping them in another order would misread the stack,
        // since the types differ in size.
        const auto factor = e.popDouble();
        const auto text = e.popString();
        const auto value = e.popInt();
        seen.add (factor);
        // 3 * 1.5 = 4.5, written with one decimal and appended to the text, gives "value 4.5".
        e.pushString (text + juce::String (value * factor, 1));
    });

    auto& a = h.program;
    // Creates the string object of the global at offset 0 before anything is stored through its
    // address.
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    // Pushed ahead of the arguments so that it lies beneath them. The system function takes its
    // three arguments and pushes the result, and the store then finds the text on top and this
    // address below.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 3 });
    a.emitPushString ("value ");
    a.emitPushDouble (1.5);
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Scale") });
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (seen, juce::Array<double> { 1.5 });
    EXPECT_EQ (h.globalString (0), "value 4.5");
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase());
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);   // the pushed result went with the run
}

TEST (CallsAndFrames, LoadingFailsForAnUnknownSystemFunction)
{
    ScriptHarness h;
    h.addSystemFunction ("Known", [] (RuntimeEngine&) {});
    // This name is registered and resolves, so the failure can be put down to the second one.
    h.program.emit (KVOpcode::CallExternalFunction, { h.program.externalFunction ("Known") });
    h.program.emit (KVOpcode::CallExternalFunction, { h.program.externalFunction ("Unknwon") });
    h.program.emit (KVOpcode::Stop);
    h.program.finish();

    try
    {
        // Loaded directly instead of through the harness's run, so that the exception arrives
        // here. Binding happens while loading, before a single instruction is executed.
        h.engine.loadProgram (h.program, h.program.getExternalFunctionNames());
        FAIL() << "loading should fail";
    }
    catch (const KVScriptRuntimeException& e)
    {
        EXPECT_STREQ (e.what(), "External function 'Unknwon' does not exist");
    }

    // A failed binding leaves the engine unable to run, and the owner has been told to stop
    // exactly once, with false.
    EXPECT_FALSE (h.engine.isRunnable());
    EXPECT_EQ (h.owner.stopCalls, juce::Array<bool> { false });
}

TEST (CallsAndFrames, MidiMessageValuesAreCopiedWhole)
{
    ScriptHarness h;
    h.addSystemFunction ("NoteOn", [] (RuntimeEngine& e)
    {
        const auto velocity = e.popInt();
        // The time stamp is set so that the test can tell whether it travels with the message
        // bytes. 12.5 has an exact binary form, so it can be compared with equality later.
        e.pushMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) velocity).withTimeStamp (12.5));
    });

    juce::Array<juce::MidiMessage> received;
    h.addSystemFunction ("Receive", [&] (RuntimeEngine& e) { received.add (e.popMidiMessage()); });

    auto& a = h.program;
    // The indexes are fetched once because the call to Receive is emitted twice.
    const int noteOn = a.externalFunction ("NoteOn"), receive = a.externalFunction ("Receive");
    a.emit (KVOpcode::ConstructMidiMessage, { ST_ProgramChange, 2, 0 });   // a never assigned message
    // The second message variable starts 24 bytes after the first, the same room that
    // DefaultMidiMessagesByType reserves for one local message.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::PushInt, { 127 });
    // Pops the velocity 127 and pushes a whole message in its place, leaving the global's address
    // underneath for the store.
    a.emit (KVOpcode::CallExternalFunction, { noteOn });
    a.emit (KVOpcode::StoreMidiMessageValue);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    a.emit (KVOpcode::CallExternalFunction, { receive });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    a.emit (KVOpcode::CallExternalFunction, { receive });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    // Replaces the message on the stack with one of its bytes as an integer. Byte 2 of a note-on
    // is the velocity, 127, and it stays on the stack below the next result.
    a.emit (KVOpcode::PushByteFromMidi, { 2 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 24 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    a.emit (KVOpcode::PushByteFromMidi, { 0 });
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    // Stops the test here if a message is missing, because the lines below index the array.
    ASSERT_EQ (received.size(), 2);
    const juce::uint8 programChangeDefault[] = { 0x90, 0x3C, 0x40 };
    ASSERT_EQ (received[0].getRawDataSize(), 3);
    // The variable was constructed for a program change, yet its default bytes are those of a
    // note-on: 0x90, note 60, velocity 64.
    EXPECT_EQ (std::memcmp (received[0].getRawData(), programChangeDefault, 3), 0);
    EXPECT_TRUE (received[1].isNoteOn());
    EXPECT_EQ (received[1].getVelocity(), 127);
    EXPECT_EQ (received[1].getTimeStamp(), 12.5);
    EXPECT_EQ (h.topInt(), 16);                                            // 0x90 AND 0x7F
    // The earlier result lies one 4-byte word below the top: the top integer is at SP-4, this one
    // at SP-8.
    EXPECT_EQ (h.intAt (h.engine.getStackPointer() - 8), 127);
}

TEST (CallsAndFrames, DefaultMidiMessagesByType)
{
    // Expected bytes for each type tag. ST_ProgramChange shares the note default, and ST_Integer,
    // which is no MIDI type, gets the same empty system exclusive message as ST_MidiMessage.
    const std::pair<int, std::vector<juce::uint8>> cases[] =
    {
        { ST_Note,          { 0x90, 0x3C, 0x40 } },
        { ST_PitchBend,     { 0xE0, 0x40, 0x00 } },
        { ST_ControlChange, { 0xB0, 0x40, 0x00 } },
        { ST_AfterTouch,    { 0xD0, 0x00 } },
        { ST_PolyTouch,     { 0xA0, 0x3C, 0x40 } },
        { ST_ProgramChange, { 0x90, 0x3C, 0x40 } },
        { ST_MidiMessage,   { 0xF0, 0xF7 } },
        { ST_Integer,       { 0xF0, 0xF7 } },
    };

    for (auto& [type, bytes] : cases)
    {
        // A new harness for each type, so that neither code nor log entries carry over from one
        // case to the next.
        ScriptHarness h;
        juce::MidiMessage received;
        h.addSystemFunction ("Receive", [&] (RuntimeEngine& e) { received = e.popMidiMessage(); });
        // Reserves the message as a local at FP+0. No function is called here; the run itself
        // opens the frame.
        h.program.emit (KVOpcode::Enter, { 24 });
        h.program.emit (KVOpcode::ConstructMidiMessage, { type, 1, 0 });
        h.program.emit (KVOpcode::PushLocalVariableAddress, { 0 });
        h.program.emit (KVOpcode::DerefMidiMessageValue);
        h.program.emit (KVOpcode::CallExternalFunction, { h.program.externalFunction ("Receive") });
        h.program.emit (KVOpcode::Stop);
        h.run();

        // The length is checked first, and fatally, so that the comparison below does not read
        // beyond a shorter message.
        ASSERT_EQ (received.getRawDataSize(), (int) bytes.size()) << type;
        EXPECT_EQ (std::memcmp (received.getRawData(), bytes.data(), bytes.size()), 0) << type;
        EXPECT_EQ (received.getTimeStamp(), 0.0);
    }
}

TEST (CallsAndFrames, LongMidiMessagesInGlobalsOutliveTheRun)
{
    ScriptHarness h;
    // The payload without its framing bytes: JUCE adds 0xF0 in front and 0xF7 behind, so 9 bytes
    // become a message of 11. That is too long for JUCE to keep inside the message object, so its
    // bytes live on the heap.
    const juce::uint8 sysexData[] = { 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0x01, 0x02 };
    h.addSystemFunction ("Long", [&] (RuntimeEngine& e) { e.pushMidiMessage (juce::MidiMessage::createSysExMessage (sysexData, 9)); });
    juce::MidiMessage received;
    h.addSystemFunction ("Receive", [&] (RuntimeEngine& e) { received = e.popMidiMessage(); });

    auto& a = h.program;
    // One program with two entry points. The first run fills the global, the second reads it back,
    // with no new load in between.
    const int store = a.here();
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Long") });
    a.emit (KVOpcode::StoreMidiMessageValue);
    // Ends the first run here; otherwise it would carry on into the reading part and the message
    // would never have to survive a run.
    a.emit (KVOpcode::Stop);
    const int read = a.here();
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefMidiMessageValue);
    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Receive") });
    a.emit (KVOpcode::Stop);
    h.run (store);
    h.run (read);

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    ASSERT_EQ (received.getRawDataSize(), 11);
    EXPECT_EQ (received.getSysExDataSize(), 9);
    // The heap bytes themselves are compared: a global that kept nothing but a pointer into the
    // first run's temporary message would fail here.
    EXPECT_EQ (std::memcmp (received.getSysExData(), sysexData, 9), 0);
}

TEST (CallsAndFrames, TemporariesGoWithTheRunAndGlobalsStay)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushString ("stays");
    a.emit (KVOpcode::StoreStringValue);
    // Nothing consumes this string, so it can be released by nothing but the end of the run.
    a.emitPushString ("left on the stack");
    // IntToString takes 4 bytes, half of the 8-byte reference on top, and pushes a reference to a
    // new string. That new one is what SP-8 refers to after the run.
    a.emit (KVOpcode::IntToString);   // a temporary made from garbage is still a temporary
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
    // The remaining object is the string of the global at offset 0; ending a run does not touch
    // it.
    EXPECT_EQ (h.engine.getNumOwnedObjects(), 1);
    EXPECT_EQ (h.globalString (0), "stays");

    // The string that was on the stack is gone: its reference no longer resolves.
    EXPECT_EQ (KVSRTBaseObject::fromReference (h.referenceAt (h.engine.getStackPointer() - 8)), nullptr);
}

TEST (CallsAndFrames, DestroyDynamicObjectDeletesOnceAndSparesStrings)
{
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateDynamicArray, { ST_A_Integer, 0, 1, 2, 0 });
    a.emit (KVOpcode::AllocateString, { 2, 8 });
    // Deletes the array and clears the global's reference. The clearing is what makes a repeated
    // destroy harmless.
    a.emit (KVOpcode::DestroyDynamicObject, { 2, 0 });
    a.emit (KVOpcode::DestroyDynamicObject, { 2, 0 });    // now null: nothing happens
    a.emit (KVOpcode::DestroyDynamicObject, { 2, 8 });    // a string: kept
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalReference (0), nullptr);
    // The reference still resolves after the destroy instruction, so the string object is alive
    // and the variable stays usable.
    EXPECT_NE (KVSRTBaseObject::fromReference (h.globalReference (8)), nullptr);
    EXPECT_EQ (h.engine.getNumOwnedObjects(), 1);
}

TEST (CallsAndFrames, OpcodesWithoutBehaviourConsumeOnlyTheirOpcodeWord)
{
    // RangeCheck followed by the word 243 (Jump) and a target executes as a jump.
    ScriptHarness h;
    auto& a = h.program;
    auto target = a.newLabel();
    a.emit (KVOpcode::NOP);
    // Written as a bare word with no operand behind it. If the engine skipped an operand here, it
    // would swallow the Jump opcode and lose its place in the code.
    a.emitRaw ((int) KVOpcode::RangeCheck);
    a.emitJump (KVOpcode::Jump, target);
    // Reached if the jump above is not taken; the result on top would then be 1 instead of 2.
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::Stop);
    a.place (target);
    // These two run on an empty stack. If they really popped, the stack pointer would drop below
    // its base and the position checked at the end would be off by 12 bytes.
    a.emitRaw ((int) KVOpcode::PopInt);
    a.emitRaw ((int) KVOpcode::PopDouble);
    a.emitRaw ((int) KVOpcode::Call);
    a.emitRaw ((int) KVOpcode::InitIntegerArray);
    a.emit (KVOpcode::PushInt, { 2 });
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty());
    EXPECT_EQ (h.topInt(), 2);
    // Just the 4 bytes of the final PushInt: none of the bare opcodes moved the stack pointer.
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 4);
}

//==============================================================================
namespace
{
    /** Emits  s = s + "ab"  for the global string variable at offset 0. */
    void emitAppendToGlobalString (KVScriptAssembler& a)
    {
        // The address is pushed twice: the first copy stays at the bottom as the destination for
        // the store, the second is turned into the current text.
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        a.emit (KVOpcode::DerefStringValue);
        a.emitPushString ("ab");
        a.emit (KVOpcode::StringConcat);
        a.emit (KVOpcode::StoreStringValue);
    }
}

TEST (CallsAndFrames, ConsumedTemporaryStringsAreReleasedAtOnce)
{
    // 5,000 appends: each makes a constant's string and the concatenation, both
    // consumed at once. Before the end of the run none of them is still held, and what
    // the run is charged for stays far below what all of them held together (50 MB).
    ScriptHarness h;
    // Starts at -1 so that the expected 0 also proves that Observe was called.
    int temporariesSeen = -1;
    std::size_t bytesSeen = 0;
    // The counts are taken from inside the run. Once it has ended the temporaries are gone anyway,
    // and the test could not tell early release from late.
    h.addSystemFunction ("Observe", [&] (RuntimeEngine& e)
    {
        temporariesSeen = e.getNumTemporaryObjects();
        bytesSeen = e.getTemporaryBytes();
    });

    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });

    // The appends are unrolled into 5,000 copies of the code; the script itself has no loop.
    for (int i = 0; i < 5000; ++i)
        emitAppendToGlobalString (a);

    a.emit (KVOpcode::CallExternalFunction, { a.externalFunction ("Observe") });
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0).length(), 10000);
    // The concatenations have lengths 2, 4, 6 up to 10000, together 25,005,000 characters. With
    // each consumed string released at once, none is left to count here.
    EXPECT_EQ (temporariesSeen, 0);
    EXPECT_EQ (bytesSeen, 0u);
}

TEST (CallsAndFrames, AStringWhoseReferenceWasCopiedLivesUntilTheRunEnds)
{
    // A string argument is read twice from its slot; consuming the first copy must not
    // release the string the second read still needs. The concatenation's result,
    // stored into the global, is consumed and released.
    ScriptHarness h;
    auto& a = h.program;
    auto function = a.newLabel(), start = a.newLabel();
    a.emitJump (KVOpcode::Jump, start);

    // function Twice (t : String) returns String: result = t + t. Frame: result at
    // FP-24, t at FP-16, return address FP-8, saved FP FP-4.
    a.place (function);
    a.emit (KVOpcode::Enter, { 0 });
    // Address of the caller's result slot. References are 8 bytes, so the slot lies 8 bytes below
    // the argument, not 4 as with integers.
    a.emit (KVOpcode::PushLocalVariableAddress, { -24 });
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::DerefStringValue);
    // The second read copies the same reference, so two stack entries now name one string object.
    // Releasing it when the concatenation takes one of them would leave the other dangling.
    a.emit (KVOpcode::PushLocalVariableAddress, { -16 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::StringConcat);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Leave, { 0 });
    // Drops the 8-byte reference of the argument, leaving the result slot on top for the caller.
    a.emit (KVOpcode::Return, { 8 });

    a.place (start);
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    // The destination for the returned text, pushed first so that it waits beneath the whole call.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    // The function stores through this slot, so it must hold a string object beforehand. The
    // string is placed at the current top, and the next instruction moves the stack pointer past
    // it; in the other order the slot would be left unset.
    a.emit (KVOpcode::AllocateString, { 0, 0 });             // the result slot
    a.emit (KVOpcode::IncrementSP, { 8 });
    a.emitPushString ("ab");                                 // the argument
    a.emitJump (KVOpcode::CallInternalFunction, function);
    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.globalString (0), "abab");
    // Counted after the run, so this covers the argument string as well, which had to be kept for
    // as long as the run lasted.
    EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
}
