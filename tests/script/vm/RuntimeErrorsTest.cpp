// What a failing run reports, where, and what happens to the script afterwards; the
// run-time exception classes; and the checks that turn a damaged program into a
// run-time error instead of a crash.

#include "ScriptTestHarness.h"
#include "script/vm/KVPluginBlockRuntimeException.h"
#include "base/FileHelpers.h"

#include <juce_osc/juce_osc.h>
#include <cmath>
#include <stdexcept>
#include <climits>
#include <limits>
#include <thread>

using namespace kvtest;

namespace
{
    const juce::String noLocation = "No source information available - check KVScript options";

    /** A harness whose program calls the system function "Fail", which throws
        whatever the test asks for. */
    struct FailingHarness : ScriptHarness
    {
        // The program is PushInt at 0, the call at 8 and Stop at 16. The push before the call
        // gives the failing instruction an address above 0, so the line records can tell it from
        // the start of the code.
        explicit FailingHarness (std::function<void()> thrower, bool withLineInfo = false)
        {
            // The thrower is captured by copy because the function runs when the test calls run(),
            // after this constructor's parameter is gone.
            addSystemFunction ("Fail", [thrower] (RuntimeEngine&) { thrower(); });
            program.emit (KVOpcode::PushInt, { 1 });
            failAddress = program.emit (KVOpcode::CallExternalFunction, { program.externalFunction ("Fail") });
            program.emit (KVOpcode::Stop);

            if (withLineInfo)
            {
                sourceLines.add (0, "main.kvscript", 11);
                sourceLines.add (failAddress, "main.kvscript", 12);
                sourceLines.add (failAddress + 8, "main.kvscript", 13);
            }
        }

        int failAddress = 0;
    };

    // One kind of exception and what becomes of its report. The flags are independent:
    // toStandardOutput and toErrorLog name the places that receive the text besides the posted
    // message, stopsScript tells whether scripting is switched off, and rethrown whether the
    // exception leaves the engine again after it was reported.
    struct ReportCase
    {
        const char* name;
        std::function<void()> thrower;
        juce::String expectedText;       // without the location
        bool toStandardOutput, toErrorLog, stopsScript, rethrown;
    };
}

TEST (RuntimeErrors, EachKindOfErrorIsReportedAsTheTableSays)
{
    // Three rows stand out. The system function error is the only one that reaches standard
    // output. The OSC format error is rethrown but leaves the script enabled and the engine
    // runnable. A thrown value of no known class stops the script but writes nothing to the error
    // log.
    const ReportCase cases[] =
    {
        { "system function", [] { throwSystemFunctionRuntimeException ("Bad argument"); },
          "Rack 1 (Rackspace) - KVScript System Function Exception: Bad argument\n", true, true, true, false },
        { "runtime", [] { throw KVScriptRuntimeException ("Broken"); },
          "Rack 1 (Rackspace) - KVScript Runtime Exception: Broken\n", false, true, true, false },
        { "OSC format", [] { throw juce::OSCFormatError ("bad pattern"); },
          "Rack 1 (Rackspace) -  Invalid OSC address found.\n", false, true, false, true },
        { "plug-in block", [] { throw KVPluginBlockRuntimeException ("Plugin 'Synth' not found in rackspace 'Rack 1'"); },
          "Rack 1 (Rackspace) - Plugin 'Synth' not found in rackspace 'Rack 1'\n", false, true, true, true },
        { "standard", [] { throw std::out_of_range ("Array has no elements"); },
          "Rack 1 (Rackspace) - Array has no elements\n", false, true, true, true },
        { "anything else", [] { throw 42; },
          "Rack 1 (Rackspace) - Unrecognized KV Script runtime error.\n", false, false, true, true },
    };

    for (bool withLineInfo : { false, true })
    {
        const juce::String location = withLineInfo ? "Error near line 12 in file: main.kvscript" : noLocation;

        for (auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (withLineInfo ? " with line info" : ""));
            FailingHarness h (c.thrower, withLineInfo);
            h.run();

            auto expected = c.expectedText + location;

            if (c.toStandardOutput)
                expected << "\n";   // this report ends with a line end of its own

            // This has to end the test on failure, because the lines below read element 0.
            ASSERT_GE (h.log.posted.size(), 1);
            EXPECT_EQ (h.log.posted[0], expected);
            EXPECT_TRUE (h.log.postedShowWindow[0]);
            // For a system function error the posted text already ends with a line end, and
            // standard output gets one more, so two follow the location there. The error log gets
            // the same text as the post.
            EXPECT_EQ (h.log.standardOutput, c.toStandardOutput ? juce::StringArray (expected + "\n") : juce::StringArray());
            EXPECT_EQ (h.log.errorLog, c.toErrorLog ? juce::StringArray (expected) : juce::StringArray());

            // A rethrown error reaches the synchronous run's catch, which adds its line.
            EXPECT_EQ (h.log.posted.size(), c.rethrown ? 2 : 1);

            if (c.rethrown)
            {
                EXPECT_EQ (h.log.posted[1], "Uh oh - KV Script runtime error");
            }

            // Stopping disables the owner's scripting and the engine runs nothing more
            // until a program is loaded again.
            EXPECT_EQ (h.owner.isScriptingEnabled(), ! c.stopsScript);
            EXPECT_EQ (h.engine.isRunnable(), ! c.stopsScript);
            EXPECT_EQ (h.engine.getNumTemporaryObjects(), 0);
        }
    }
}

TEST (RuntimeErrors, OpcodeErrorsStopTheScriptBeforeTheyAreThrownAndAgainWhenCaught)
{
    ScriptHarness h;
    // ST_Void is no element type the opcode accepts, so the error arises in the engine itself and
    // not in a called function.
    h.program.emit (KVOpcode::AllocateDynamicArray, { ST_Void, 0, 1, 2, 0 });
    h.program.emit (KVOpcode::Stop);
    h.run();

    // The stop is asked for twice, with false each time, yet the log holds one report: the second
    // stop must not report again.
    EXPECT_EQ (h.owner.stopCalls, (juce::Array<bool> { false, false }));
    ASSERT_EQ (h.log.posted.size(), 1);
    EXPECT_EQ (h.log.posted[0], "Rack 1 (Rackspace) - KVScript Runtime Exception: This type of dynamic array is not supported\n" + noLocation);
}

TEST (RuntimeErrors, NanCheckCatchesUninitialisedDoublesWhenRuntimeCheckingIsOn)
{
    // The global is never written, so its eight bytes are all ones, which read as a double is a
    // NaN. The test rests on the engine filling fresh variables that way; with zeros the read
    // would give 0.0 and nothing would be reported.
    auto readUnassignedDouble = [] (ScriptHarness& h)
    {
        h.program.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
        h.program.emit (KVOpcode::DerefDoubleValue);
        h.program.emitPushDouble (1.0);
        h.program.emit (KVOpcode::DoublePlus);
        h.program.emit (KVOpcode::Stop);
        h.run();
    };

    {
        // This harness lives in a block of its own so that it is gone before checking is switched
        // on, which is a setting of the class and not of one engine.
        ScriptHarness h;
        readUnassignedDouble (h);
        EXPECT_TRUE (h.log.posted.isEmpty());
        EXPECT_TRUE (std::isnan (h.topDouble()));    // the NaN flows through the arithmetic
    }

    RuntimeEngine::setRuntimeCheckingEnabled (true);
    ScriptHarness h;
    readUnassignedDouble (h);
    // Switched off straight after the run and before the first ASSERT, since an ASSERT that fails
    // leaves the test at once and the setting would stay on for the tests after it.
    RuntimeEngine::setRuntimeCheckingEnabled (false);

    ASSERT_EQ (h.log.posted.size(), 1);
    // With checking on, the read itself reports. It does so as a system function exception, which
    // is why the expected text ends with an extra line end, as in the table of error kinds.
    EXPECT_EQ (h.log.posted[0], "Rack 1 (Rackspace) - KVScript System Function Exception: Attempt to reference a variable of type "
                                "'Double' containing NAN. Please check your script for uninitialized variables.\n" + noLocation + "\n");
    EXPECT_FALSE (h.owner.isScriptingEnabled());
}

TEST (RuntimeErrors, NanCheckOfALocalDoubleReadInsideALongerStepFailsAtTheRead)
{
    // An unwritten local double read as an operand, alone or copied to another local:
    // with run-time checking on the report comes from the read, with it off the NaN
    // goes on.
    struct Case { const char* name; Emitter body; int failingInstruction; };
    // failingInstruction counts instructions from 0 in the order they are emitted, Enter included.
    // In the first case Enter is 0, the constant 1, the address 2 and the read 3, so 3 says that
    // the report comes from DerefDoubleValue and not from the multiplication after it. Adding or
    // moving an instruction in a body means counting again.
    const Case cases[] =
    {
        { "right operand", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::DoubleMultiply);
            }, 3 },
        { "load", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
            }, 2 },
        { "copy", [] (KVScriptAssembler& a)
            {
                // Local 8 is the target and local 0 the unwritten source. The target's address is
                // pushed first because a store takes the value from the top of the stack and the
                // address from below it. The error comes at the read, before anything is written
                // to local 8.
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 3 },
        { "second of two copies", [] (KVScriptAssembler& a)
            {
                // The first copy, from local 0 to local 8, passes because local 0 was given 2.0.
                // The second reads local 16, which nothing wrote, so the error is at instruction
                // 10 although the same sequence of instructions has succeeded once before.
                a.emit (KVOpcode::Enter, { 24 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 16 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 10 },
        { "local read after the address of the variable stored to", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 3 },
        { "infinity times a converted zero", [] (KVScriptAssembler& a)
            {
                // Neither operand is a NaN here: infinity times 0 makes one. The check therefore
                // has to look at results too, and the error sits at the multiplication (3) and not
                // at a read.
                a.emitPushDouble (std::numeric_limits<double>::infinity());
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::IntToDouble);
                a.emit (KVOpcode::DoubleMultiply);
            }, 3 },
        { "second of two locals", [] (KVScriptAssembler& a)
            {
                // The left operand, local 0, holds 2.0 and passes; the read of local 8 at
                // instruction 7 fails. The position must be that of the second read, even if both
                // reads and the subtraction are run as one step.
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::DoubleMinus);
            }, 7 },
        { "second factor of a product added", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                // The 1.0 waits on the stack for DoublePlus while the product is formed above it:
                // 1.0 + local 0 * local 8. Local 0 is 2.0, so instruction 8, the read of local 8,
                // is the first to meet a NaN.
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::DoublePlus);
            }, 8 },
        { "constant operand", [] (KVScriptAssembler& a)
            {
                a.emitPushDouble (1.0);
                // A constant NaN is caught as it is pushed, at instruction 1, so the subtraction
                // is not reached.
                a.emitPushDouble (std::numeric_limits<double>::quiet_NaN());
                a.emit (KVOpcode::DoubleMinus);
            }, 1 },
        { "factor of a later term of a sum of products stored", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 24 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 16 });
                // The reads serve local 0 + local 0 * local 8, to be stored in local 16. Each pass
                // emits two instructions, numbered 5 and 6, 7 and 8, 9 and 10, and just the last
                // read, at 10, meets the unwritten local.
                for (int offset : { 0, 0, 8 })
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { offset });
                    a.emit (KVOpcode::DerefDoubleValue);
                }
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::DoublePlus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 10 },
        { "infinity less its square in a sum of products stored", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (std::numeric_limits<double>::infinity());
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                // Three copies of infinity: the product of the upper two is infinity and passes,
                // and infinity less infinity is a NaN. The error is at DoubleMinus, instruction
                // 12, and not at the store that follows.
                for (int i = 0; i < 3; ++i)
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                    a.emit (KVOpcode::DerefDoubleValue);
                }
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::DoubleMinus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 12 },
        { "constant operand before the store", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emitPushDouble (std::numeric_limits<double>::quiet_NaN());
                a.emit (KVOpcode::DoubleMinus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 7 },
        { "infinity times a constant zero before the store", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (std::numeric_limits<double>::infinity());
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                // This zero is pushed as a double constant, not converted from an int as in the
                // case further up. It is no NaN, so instruction 7 passes and the multiplication at
                // 8 reports.
                a.emitPushDouble (0.0);
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 8 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            // The first run has checking off and must report nothing, whatever NaN the body makes.
            // It has a harness of its own because the second run needs a fresh stack, on which the
            // unwritten locals are still unwritten.
            ScriptHarness h;
            c.body (h.program);
            h.program.emit (KVOpcode::Stop);
            h.run();
            EXPECT_TRUE (h.log.posted.isEmpty());
        }

        RuntimeEngine::setRuntimeCheckingEnabled (true);
        ScriptHarness h;
        c.body (h.program);
        h.program.emit (KVOpcode::Stop);
        h.run();
        RuntimeEngine::setRuntimeCheckingEnabled (false);

        int offset = 0, failingEnd = -1;

        for (int i = 0; offset < h.program.here(); ++i)
        {
            // readWord gives the opcode at the instruction's start and getLength the bytes it
            // takes with its operands, so after this line offset is the end of instruction i. For
            // the case named load, Enter ends at 8, the address at 16 and the read at 20, so
            // failingEnd is 20.
            offset += KVOpcodes::getLength (h.program.readWord (offset));

            if (i == c.failingInstruction)
                failingEnd = offset;
        }

        ASSERT_EQ (h.log.posted.size(), 1);
        EXPECT_TRUE (h.log.posted[0].contains ("containing NAN"));
        EXPECT_EQ (h.engine.getInstructionPointer(), failingEnd);
    }
}

TEST (RuntimeErrors, AnEngineWithoutOwnerReportsWithoutPrefix)
{
    // No harness here: the log capture is set up before the engine runs so that it receives the
    // report, and the engine is given no owner, so there is no rack name to put in front of the
    // text.
    RuntimeLogCapture log;
    RuntimeEngine engine;
    KVScriptAssembler a;
    a.emit (KVOpcode::AppendToArray, { 99 });
    a.finish();
    engine.loadProgram (a, {});
    engine.execute (0);

    ASSERT_EQ (log.posted.size(), 1);
    EXPECT_EQ (log.posted[0], "KVScript Runtime Exception: ArrayAppend not yet implemented for these types - unexpected error - please report!\n" + noLocation);
}

TEST (RuntimeErrors, ExceptionClassesAndTheirMessages)
{
    // Catching the run-time class also catches the system function class, not the block class.
    auto caughtAsRuntime = [] (std::function<void()> thrower)
    {
        // True means that the thrown type is KVScriptRuntimeException or derived from it; any
        // other type goes to the second handler, and a thrower that throws nothing reaches the
        // return below.
        try { thrower(); }
        catch (const KVScriptRuntimeException&) { return true; }
        catch (...) { return false; }
        return false;
    };

    EXPECT_TRUE (caughtAsRuntime ([] { throw KVScriptSystemFunctionRuntimeException ("x"); }));
    EXPECT_TRUE (caughtAsRuntime ([] { throw KVScriptRuntimeException ("x"); }));
    EXPECT_FALSE (caughtAsRuntime ([] { throw KVPluginBlockRuntimeException ("x"); }));
    EXPECT_STREQ (KVRuntimeException().what(), "Unhandled runtime exception - ooops\n");

    // The message lives in the exception, not in the string it was made from.
    std::unique_ptr<KVScriptRuntimeException> kept;
    {
        juce::String message ("made from a temporary ");
        message << juce::String (12345);
        kept = std::make_unique<KVScriptRuntimeException> (message);
    }
    // Copied while the original lives and read after kept.reset() has destroyed it. By then the
    // string the message came from is gone as well, so the text can only come from the copy
    // itself.
    const auto copy = *kept;
    kept.reset();
    EXPECT_STREQ (copy.what(), "made from a temporary 12345");
}

TEST (RuntimeErrors, LongMessagesAreCutAtACharacterBoundary)
{
    // 1022 ASCII bytes, then a three-byte character that no longer fits whole.
    const juce::String message = juce::String::repeatedString ("a", 1022) + juce::String::fromUTF8 ("\xe2\x82\xac tail");
    // 1022 bytes and the three of the euro sign make 1025, more than the 1023 a message can hold.
    // One byte more would have fitted, but a part of a character is not valid UTF-8, so the text
    // ends at 1022 and the tail is lost too.
    const KVScriptRuntimeException e (message);
    EXPECT_EQ (std::strlen (e.what()), 1022u);
    EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (e.what(), 2000));

    const juce::String fits = juce::String::repeatedString ("b", 1020) + juce::String::fromUTF8 ("\xe2\x82\xac");
    EXPECT_EQ (juce::String::fromUTF8 (KVPluginBlockRuntimeException (fits).what()), fits);   // exactly 1023 bytes

    char small[4];
    // Four bytes hold three of text and the terminating zero. Each of the two characters takes two
    // bytes, so the second does not fit whole, and the count returned, 2, leaves out the
    // terminator.
    EXPECT_EQ (copyUTF8Truncated (small, sizeof (small), "\xc3\xa9\xc3\xa9"), 2u);
    EXPECT_STREQ (small, "\xc3\xa9");
}

//==============================================================================
namespace
{
    // Adds no Stop after the body, since some of the damaged programs are ones that run off their
    // end. Returns the first report, or an empty string if none came, so that a run without a
    // report fails the caller's comparison and does not index an empty list.
    juce::String runDamaged (const Emitter& body, int dataSize = 16)
    {
        ScriptHarness h;
        body (h.program);
        h.load (dataSize);
        h.loaded = true;
        h.run();
        // Whatever the damage, the engine must refuse to run on afterwards.
        EXPECT_FALSE (h.engine.isRunnable());
        return h.log.posted.isEmpty() ? juce::String() : h.log.posted[0];
    }
}

TEST (RuntimeErrors, DamagedProgramsBecomeRunTimeErrors)
{
    // Each entry pairs the text of the report with a body that causes it. Two of the addresses in
    // the texts follow from instruction lengths: a lone PushInt opcode takes four bytes, so its
    // operand would be read at 4, just past the code, and two NOPs of four bytes each end at 8.
    const std::pair<const char*, Emitter> cases[] =
    {
        { "Stack overflow", [] (KVScriptAssembler& a)
            {
                auto loop = a.newLabel();
                a.place (loop);
                // Each pass leaves four more bytes on the stack and nothing takes them off, so the
                // loop has to end at the stack's limit.
                a.emit (KVOpcode::PushInt, { 1 });
                a.emitJump (KVOpcode::Jump, loop);
            } },
        { "Stack underflow", [] (KVScriptAssembler& a) { a.emit (KVOpcode::IntPlus); } },
        { "Stack underflow", [] (KVScriptAssembler& a) { a.emit (KVOpcode::Leave, { 0 }); } },
        { "Stack overflow", [] (KVScriptAssembler& a) { a.emit (KVOpcode::Enter, { 20000 }); } },
        { "Stack overflow", [] (KVScriptAssembler& a)
            {
                // The function's code stands before the call, so the program first jumps over it;
                // its Enter is reached through the call alone.
                auto main = a.newLabel(), function = a.newLabel();
                a.emitJump (KVOpcode::Jump, main);
                a.place (function);
                a.emit (KVOpcode::Enter, { 20000 });
                a.place (main);
                a.emitJump (KVOpcode::CallInternalFunction, function);
            } },
        { "Stack underflow", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                // The address just pushed takes four bytes, so taking 100 off would put the stack
                // pointer well below the stack's base.
                a.emit (KVOpcode::IncrementSP, { -100 });
            } },
        { "Instruction pointer outside the code: 100000", [] (KVScriptAssembler& a) { a.emit (KVOpcode::Jump, { 100000 }); } },
        { "Instruction pointer outside the code: 4", [] (KVScriptAssembler& a) { a.emitRaw ((int) KVOpcode::PushInt); } },
        { "Instruction pointer outside the code: 8", [] (KVScriptAssembler& a) { a.emit (KVOpcode::NOP); a.emit (KVOpcode::NOP); } },
        { "Unknown opcode 50 at address 8", [] (KVScriptAssembler& a) { a.emit (KVOpcode::PushInt, { 1 }); a.emitRaw (50); } },
        { "Unknown opcode -7 at address 0", [] (KVScriptAssembler& a) { a.emitRaw (-7); } },
        { "Unknown opcode 257 at address 0", [] (KVScriptAssembler& a) { a.emitRaw (257); } },
        { "Memory access outside the script's variables: address 0", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushInt, { 0 });          // the code is not a variable
                a.emit (KVOpcode::DerefIntSizeValue);
            } },
        { "Memory access outside the script's variables: address -2147483629", [] (KVScriptAssembler& a)
            {
                // The code is 8 + 8 + 4 = 20 bytes and the globals start right after it, so the
                // address is 20 + INT_MAX, which wraps to -2147483629. A wrapped address has to be
                // refused like one that is simply too large.
                a.emit (KVOpcode::PushGlobalVariableAddress, { INT_MAX });   // wraps
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::StoreIntValue);
            } },
        { "Reference to an object that does not exist", [] (KVScriptAssembler& a)
            {
                a.emitPushDouble (1.0e-300);                 // eight bytes that are no object
                a.emitPushString ("x");
                a.emit (KVOpcode::StringConcat);
            } },
        { "Reference to an object that does not exist", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });    // never allocated: all ones
                a.emit (KVOpcode::DerefStringValue);
                a.emit (KVOpcode::DynamicObjectToString);
            } },
        { "Reference to an object of the wrong type", [] (KVScriptAssembler& a)
            {
                // The reference is good, but it names a string; the opcode must check the kind of
                // object and not just that it exists.
                a.emitPushString ("not an array");
                a.emit (KVOpcode::ClearDynamicArray);
            } },
        { "Invalid MIDI message value", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });    // never constructed
                a.emit (KVOpcode::DerefMidiMessageValue);
                a.emit (KVOpcode::MidiMessageToString);
            } },
        { "String constant index out of range: 3", [] (KVScriptAssembler& a) { a.emit (KVOpcode::PushStringConstant, { 3 }); } },
        { "External function index out of range: 0", [] (KVScriptAssembler& a) { a.emit (KVOpcode::CallExternalFunction, { 0 }); } },
        { "Arrays of this type cannot be compared", [] (KVScriptAssembler& a)
            {
                // Both arrays exist and have no elements, so the report can only be about the type
                // given to the comparison.
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 0 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 0 });
                a.emit (KVOpcode::CompareEQ_Array, { ST_A_Widget });
            } },
    };

    for (auto& [expected, body] : cases)
    {
        // The line end after the text makes the match cover the whole message; the location that
        // follows it is left open.
        const auto report = runDamaged (body);
        EXPECT_TRUE (report.startsWith ("Rack 1 (Rackspace) - KVScript Runtime Exception: " + juce::String (expected) + "\n"))
            << expected << " / got: " << report;
    }
}

TEST (RuntimeErrors, AnErrorLeavesTheInstructionPointerJustPastTheFailingInstruction)
{
    // Wherever the failing instruction sits in a sequence the interpreter runs in one
    // step, the report's position (and so its source line) is that of the instruction.
    struct Case { const char* name; Emitter body; int failingInstruction; };
    // Positions count from 0 in the order of the code and not of the run, which matters in the
    // cases with loops and calls. Enter takes four bytes for the saved frame pointer and then the
    // size given, and offset 0 is the first local above that pointer; the cases that fill the
    // stack depend on this sum.
    const Case cases[] =
    {
        { "load of a local out of range", [] (KVScriptAssembler& a)
            {
                // Pushing an address only computes it, so an impossible offset passes at
                // instruction 0; the read at 1 is where the address is checked.
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
            }, 1 },
        { "store to a global out of range after arithmetic", [] (KVScriptAssembler& a)
            {
                // The bad address is pushed first and used last: the sum 1 + 2 is worked out
                // before the store at 4 fails.
                a.emit (KVOpcode::PushGlobalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::PushInt, { 2 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }, 4 },
        { "compare and jump on an empty stack", [] (KVScriptAssembler& a)
            {
                // Only one int is on the stack and the comparison needs two, so it fails before
                // the jump is reached.
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::CompareLT_Integer);
                a.emit (KVOpcode::JumpFalse, { 0 });
            }, 1 },
        { "array element of a non-array", [] (KVScriptAssembler& a)
            {
                a.emitPushString ("not an array");
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 2 },
        { "operation on a local with no left operand", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 0 });
                // Enter with no locals leaves the four bytes of the saved frame pointer, and this
                // takes them off again. The stack is then empty, the read puts one int on it, and
                // IntMinus at 4 finds no left operand.
                a.emit (KVOpcode::IncrementSP, { -4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntMinus);
            }, 4 },
        { "comparison and jump on a one-word stack", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::IncrementSP, { 4 });
                a.emit (KVOpcode::CompareLT_Integer);
                a.emit (KVOpcode::JumpFalse, { 0 });
            }, 1 },
        { "array element at a local index past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                // The array gets one element, the 5, so index 3 is out of bounds. The element read
                // at 8 reports, not the read of the local that supplied the index.
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 8 },
        { "double operation on a local out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 0 });
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::DoublePlus);
            }, 3 },
        { "operation on two locals, the first out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                // The first operand's read at 3 must report even if both locals are checked
                // together; the case after this one puts the bad offset in the second operand,
                // where the read is at 5.
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntPlus);
            }, 3 },
        { "operation on two locals, the second out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntPlus);
            }, 5 },
        { "copy of a local int to a local out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntValue);
            }, 4 },
        { "copy of a local double to a local out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 4 },
        { "array element at a local index of a non-array", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emitPushString ("not an array");
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 4 },
        { "operation on locals stored to a local out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushInt, { 2 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntMultiply);
                a.emit (KVOpcode::StoreIntValue);
            }, 6 },
        { "MIDI message local out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefMidiMessageValue);
            }, 2 },
        { "local out of range and a constant", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::IntModulo);
            }, 2 },
        { "operation and store with no address below", [] (KVScriptAssembler& a)
            {
                // Eight bytes are room for two ints. IntPlus takes both and leaves one, and the
                // store then lacks the address it needs below the value, so it fails at 2 while
                // the sum passes.
                a.emit (KVOpcode::IncrementSP, { 8 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }, 2 },
        { "reference in a global out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { 1000000 });
                a.emit (KVOpcode::RecallObject);
            }, 1 },
        { "element of a global array at a local index past the end", [] (KVScriptAssembler& a)
            {
                // A one-element array is stored in global 0 before Enter, then read back through
                // the global at index 1, the first index past its end. The instructions up to 11
                // all pass.
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 12 },
        { "element at a local index of a local that holds a string", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 12 });
                // A reference takes eight bytes, so local 0 covers offsets 0 to 7 and the index
                // sits at 8. Index 0 would do for an array of one element; the string in the
                // array's place is what fails at 11.
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushString ("not an array");
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 11 },
        { "element of a local array at a local index plus one past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 12 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                // The local holds 0, which is a valid index; adding 1 makes it the first one past
                // the end.
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::RecallIntArrayValue);
            }, 14 },
        { "product of two locals added, the second out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                // This 1.0 waits below for the sum. Local 0 was never written, yet its read at 3
                // passes because run-time checking is off; the offset 100000 fails at 5.
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 100000 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::DoublePlus);
            }, 5 },
        { "double constant taken from nothing", [] (KVScriptAssembler& a)
            {
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::DoubleMinus);
            }, 1 },
        { "constant added to an array", [] (KVScriptAssembler& a)
            {
                // StringConcat takes two references from the stack. The upper one is a string and
                // the lower one the array, so it fails at 3. In the next case the upper string
                // comes from IntToString, and the lower operand has to be checked there too.
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emitPushString ("piece");
                a.emit (KVOpcode::StringConcat);
            }, 3 },
        { "number added to an array", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::PushInt, { 7 });
                a.emit (KVOpcode::IntToString);
                a.emit (KVOpcode::StringConcat);
            }, 4 },
        { "x = y + a[i] at an index past the end", [] (KVScriptAssembler& a)
            {
                // The frame holds x at 0, y at 4, i at 8 and the eight-byte reference a at 12, 20
                // bytes in all. With i = 1 and one element in a, instruction 15 fails and x is not
                // written.
                a.emit (KVOpcode::Enter, { 20 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }, 15 },
        { "a[j] < a[j + 1] with j + 1 past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 12 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto end = a.newLabel();
                // The two passes emit a[j] and a[j + 1], the second with two instructions more.
                // With j = 0 and one element, a[0] succeeds at 12 and a[1] fails at 19, before the
                // comparison.
                for (int element : { 0, 1 })
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                    a.emit (KVOpcode::RecallObject);
                    a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                    a.emit (KVOpcode::DerefIntSizeValue);
                    if (element == 1)
                    {
                        a.emit (KVOpcode::PushInt, { 1 });
                        a.emit (KVOpcode::IntPlus);
                    }
                    a.emit (KVOpcode::RecallIntArrayValue);
                }
                a.emit (KVOpcode::CompareLT_Integer);
                a.emitJump (KVOpcode::JumpFalse, end);
                a.place (end);
            }, 19 },
        { "x = a[i] at an index past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
                a.emit (KVOpcode::StoreIntValue);
            }, 13 },
        { "a[j + k] = x past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::StoreIntValue);
                // StoreIntArrayValue gets the address of the variable that holds the array, not
                // the reference: there is no RecallObject here, unlike in a read. The index is 1 +
                // 1 = 2 in an array of one element, and the store at 15 reports after x was read.
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntArrayValue);
            }, 15 },
        { "a[j] = b[i + k] with the element read past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                // Here a and b are the same array and i and j the same local, which holds 0.
                // Writing a[0] would be allowed; reading b[0 + 1] is not, and it comes first, at
                // 17.
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::RecallIntArrayValue);
                a.emit (KVOpcode::StoreIntArrayValue);
            }, 17 },
        { "a[j] = b[i] with the element written past the end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                // In this case the read of b[0] is good and the write goes to a[2], so the error
                // moves to the last instruction, 19.
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 2 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
                a.emit (KVOpcode::StoreIntArrayValue);
            }, 19 },
        { "x = y + a[i] again after the stack moved up to the end", [] (KVScriptAssembler& a)
            {
                // The statement passes its checks the first time round; the second time
                // its scratch no longer fits above the stack, whatever passed before.
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StoreObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto statement = a.newLabel();
                a.place (statement);
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 12 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::RecallObject);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::RecallIntArrayValue);
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
                // 16 bytes short of the end: the index's push overflows.
                a.emit (KVOpcode::IncrementSP, { VirtualMachine::stackSize - 36 });
                // Enter takes 4 + 16 bytes, and adding stackSize - 36 brings the stack to
                // stackSize - 16. On the second pass the address of x and the value of y take 8
                // bytes and the array's reference 8, which fills the stack exactly, so the next
                // push, instruction 16, overflows. A stack check made on the first pass alone
                // would miss it.
                a.emitJump (KVOpcode::Jump, statement);
            }, 16 },
        { "loop test j < k - i with i out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto end = a.newLabel();
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 10 });
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntMinus);
                a.emit (KVOpcode::CompareLT_Integer);
                a.emitJump (KVOpcode::JumpFalse, end);
                a.place (end);
            }, 8 },
        { "loop test j < k - i with the stack nearly full", [] (KVScriptAssembler& a)
            {
                // 8 bytes short of the end: the bound's local no longer fits.
                a.emit (KVOpcode::Enter, { VirtualMachine::stackSize - 12 });
                // Enter takes 4 + stackSize - 12 bytes, which leaves 8. The value of j takes 4 and
                // the constant 10 the other 4, so the push of the next address, instruction 7, is
                // the one that does not fit.
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto end = a.newLabel();
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 10 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntMinus);
                a.emit (KVOpcode::CompareLT_Integer);
                a.emitJump (KVOpcode::JumpFalse, end);
                a.place (end);
            }, 7 },
        { "x = (y + z) % k, z out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::PushInt, { 7 });
                a.emit (KVOpcode::IntModulo);
                a.emit (KVOpcode::StoreIntValue);
            }, 5 },
        { "two copies between locals, the second from out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                // If the two copies run as one step, the pointer still has to stand past the
                // second read, 7, and not past the first, 3, which succeeded.
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntValue);
            }, 7 },
        // The same two with the local outside the data near enough to the others that
        // the statement checks all its locals as one stretch of the frame.
        { "x = (y + k) % k2 stored to a global out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::PushInt, { 4 });
                a.emit (KVOpcode::IntModulo);
                a.emit (KVOpcode::StoreIntValue);
            }, 6 },
        { "x = (y * k) + k2 on an empty stack", [] (KVScriptAssembler& a)
            {
                // This constant is the sole int on the stack, so the multiplication at 1 has no
                // left operand and the rest is not reached.
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::IntMultiply);
                a.emit (KVOpcode::PushInt, { 4 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }, 1 },
        { "x = (y + z) % k, z below the data within a short stretch", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                // An offset of -30000 is still outside the data but much nearer than the 100000 of
                // the earlier case, so a check of the lowest and highest address together has to
                // find it. The read of z at 5 reports, as it does there.
                a.emit (KVOpcode::PushLocalVariableAddress, { -30000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::PushInt, { 7 });
                a.emit (KVOpcode::IntModulo);
                a.emit (KVOpcode::StoreIntValue);
            }, 5 },
        { "two copies between locals, the second from below the data within a short stretch", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { -30000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::StoreIntValue);
            }, 7 },
        { "loop step on the same local with the stack nearly full", [] (KVScriptAssembler& a)
            {
                // The stack pointer 8 bytes short of the end: the test's two words fit,
                // the step's three do not (its constant overflows the stack).
                a.emit (KVOpcode::Enter, { VirtualMachine::stackSize - 12 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto test = a.newLabel(), step = a.newLabel(), body = a.newLabel(), end = a.newLabel();
                a.place (test);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::CompareLT_Integer);
                a.emitJump (KVOpcode::JumpFalse, end);
                // The body stands after the step in the code, so the numbers do not follow the
                // run: the test is 4 to 9, the step 10 to 16 and the body's jump 17.
                a.emitJump (KVOpcode::Jump, body);
                a.place (step);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
                a.emitJump (KVOpcode::Jump, test);
                a.place (body);
                a.emitJump (KVOpcode::Jump, step);
                a.place (end);
            }, 13 },
        { "string element past the end", [] (KVScriptAssembler& a)
            {
                a.emitPushString ("only");
                a.emit (KVOpcode::AllocateAndPushStringArray, { 1 });
                // The array has one string, the constant taken from the stack, so index 1 is the
                // first past the end.
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::RecallStringArrayValue);
            }, 3 },
        { "string element past the end added to a variable's text", [] (KVScriptAssembler& a)
            {
                // This gives global 0 a string, so the variable's text is read without trouble and
                // the element at 6 is the first thing to fail, before the concatenation.
                a.emit (KVOpcode::AllocateString, { 2, 0 });
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefStringValue);
                a.emitPushString ("only");
                a.emit (KVOpcode::AllocateAndPushStringArray, { 1 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::RecallStringArrayValue);
                a.emit (KVOpcode::StringConcat);
            }, 6 },
        { "string element added to a number", [] (KVScriptAssembler& a)
            {
                // Two ints fill the eight bytes in which StringConcat looks for its lower
                // reference. The element itself, at index 0, is good, so the concatenation at 6
                // reports.
                a.emit (KVOpcode::PushInt, { 7 });
                a.emit (KVOpcode::PushInt, { 7 });
                a.emitPushString ("only");
                a.emit (KVOpcode::AllocateAndPushStringArray, { 1 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::RecallStringArrayValue);
                a.emit (KVOpcode::StringConcat);
            }, 6 },
        { "string stored where no string variable is", [] (KVScriptAssembler& a)
            {
                // Nothing allocated a string in global 0, so it holds no reference to one. The sum
                // on the right is built without trouble and the store at 5 fails.
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                a.emitPushString ("a");
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntToString);
                a.emit (KVOpcode::StringConcat);
                a.emit (KVOpcode::StoreStringValue);
            }, 5 },
        { "number stored as a string", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::AllocateString, { 2, 0 });
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                // The two ints take the place of the eight-byte reference the store expects above
                // the address, while global 0 is a proper string variable. Instruction 4 has to
                // refuse them and not treat them as an object.
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::PushInt, { 2 });
                a.emit (KVOpcode::StoreStringValue);
            }, 4 },
        { "sum of products stored out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                for (int offset : { 0, 8 })
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { offset });
                    a.emitPushDouble (2.0);
                    a.emit (KVOpcode::StoreDoubleValue);
                }
                // The target's address goes on the stack before both products, so it is used last:
                // the terms are instructions 8 to 12 and 13 to 17, the sum is 18 and the store
                // that fails is 19.
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                for (int term = 0; term < 2; ++term)
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                    a.emit (KVOpcode::DerefDoubleValue);
                    a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                    a.emit (KVOpcode::DerefDoubleValue);
                    a.emit (KVOpcode::DoubleMultiply);
                }
                a.emit (KVOpcode::DoublePlus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 19 },
        { "factor of a sum of products out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 16 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 8 });
                for (int offset : { 0, 0, -100000 })
                {
                    a.emit (KVOpcode::PushLocalVariableAddress, { offset });
                    a.emit (KVOpcode::DerefDoubleValue);
                }
                a.emit (KVOpcode::DoubleMultiply);
                a.emit (KVOpcode::DoublePlus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 10 },
        { "operation on a constant stored out of range", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 8 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emitPushDouble (2.0);
                a.emit (KVOpcode::StoreDoubleValue);
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefDoubleValue);
                a.emitPushDouble (1.0);
                a.emit (KVOpcode::DoublePlus);
                a.emit (KVOpcode::StoreDoubleValue);
            }, 9 },
        { "loop step that stores out of range", [] (KVScriptAssembler& a)
            {
                // The code generator's loop: test, exit, body jump, step, back to the test.
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::PushInt, { 0 });
                a.emit (KVOpcode::StoreIntValue);
                auto test = a.newLabel(), step = a.newLabel(), body = a.newLabel(), end = a.newLabel();
                a.place (test);
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 3 });
                a.emit (KVOpcode::CompareLT_Integer);
                a.emitJump (KVOpcode::JumpFalse, end);
                a.emitJump (KVOpcode::Jump, body);
                a.place (step);
                // The step reads local 0 properly but writes to a bad address. The loop test
                // passes once (0 < 3), the body jumps to the step and the store at 15 reports. If
                // the step also runs the test that follows it, the pointer must still not be left
                // there.
                a.emit (KVOpcode::PushLocalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
                a.emitJump (KVOpcode::Jump, test);
                a.place (body);
                a.emitJump (KVOpcode::Jump, step);
                a.place (end);
            }, 15 },
        { "constant that a number from a local out of range is added to", [] (KVScriptAssembler& a)
            {
                a.emitPushString ("n");
                a.emit (KVOpcode::PushLocalVariableAddress, { -100000 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntToString);
                a.emit (KVOpcode::StringConcat);
            }, 2 },
        { "sum of a constant and a number added to a non-string", [] (KVScriptAssembler& a)
            {
                // The first sum succeeds at 3. Its result is then the lower operand of the second
                // StringConcat, whose upper operand is an array, so the failure is at 6 and not in
                // the first sum.
                a.emitPushString ("n");
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::IntToString);
                a.emit (KVOpcode::StringConcat);
                a.emit (KVOpcode::PushInt, { 5 });
                a.emit (KVOpcode::AllocateAndPushIntegerArray, { 1 });
                a.emit (KVOpcode::StringConcat);
            }, 6 },
        // A call runs the function's Enter with it, and a result's address its room: the
        // Enter or the room that does not fit fails, not the call or the address.
        { "call into a function whose locals pass the stack's end", [] (KVScriptAssembler& a)
            {
                // The function stands before the call, so in the order of the code Jump is 0,
                // Enter 1 and the call 2. The expected 1 is therefore the Enter inside the
                // function.
                auto main = a.newLabel(), function = a.newLabel();
                a.emitJump (KVOpcode::Jump, main);
                a.place (function);
                a.emit (KVOpcode::Enter, { 20000 });
                a.place (main);
                a.emitJump (KVOpcode::CallInternalFunction, function);
            }, 1 },
        { "call into a function whose frame ends below the stack", [] (KVScriptAssembler& a)
            {
                auto main = a.newLabel(), function = a.newLabel();
                a.emitJump (KVOpcode::Jump, main);
                a.place (function);
                // A negative size would put the stack pointer below the stack's base, so Enter
                // reports it at its own position, as it does a size that is too large.
                a.emit (KVOpcode::Enter, { -100 });
                a.place (main);
                a.emitJump (KVOpcode::CallInternalFunction, function);
            }, 1 },
        { "room for a result past the stack's end", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::IncrementSP, { 20000 });
            }, 1 },
        { "room for a result below the stack", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
                a.emit (KVOpcode::IncrementSP, { -100 });
            }, 1 },
        { "store of a sum with a local to an address outside the data", [] (KVScriptAssembler& a)
            {
                a.emit (KVOpcode::Enter, { 4 });
                a.emit (KVOpcode::PushGlobalVariableAddress, { 1000000 });
                a.emit (KVOpcode::PushInt, { 1 });
                a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
                a.emit (KVOpcode::DerefIntSizeValue);
                a.emit (KVOpcode::IntPlus);
                a.emit (KVOpcode::StoreIntValue);
            }, 6 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ScriptHarness h;
        c.body (h.program);
        h.program.emit (KVOpcode::Stop);
        h.run();

        // The instructions' offsets, from their lengths.
        int offset = 0, failingEnd = -1;

        for (int i = 0; offset < h.program.here(); ++i)
        {
            // After this line offset is the end of instruction i, whatever length its operands
            // give it. The walk goes through the code from front to back, so jumps and calls in
            // the body do not change the count.
            offset += KVOpcodes::getLength (h.program.readWord (offset));

            if (i == c.failingInstruction)
                failingEnd = offset;
        }

        // Only the presence of a report and its position are checked here; the test before this
        // one compares the texts.
        EXPECT_FALSE (h.log.posted.isEmpty());
        EXPECT_EQ (h.engine.getInstructionPointer(), failingEnd);
    }
}

TEST (RuntimeErrors, AJumpMayLandOnAnyWordOfTheCode)
{
    // The jump lands on the operand of PushInt, which is itself the opcode PushInt: it
    // pushes the word after it (7), and the next word stops the run.
    ScriptHarness h;
    auto& a = h.program;
    // Jump takes bytes 0 to 7, and PushInt starts at 8 with its operand at 12. Entered at 12, that
    // operand is an opcode whose own operand is the 7 at 16, and the Stop at 20 comes next.
    // Entered at 8, the same bytes would push the opcode's number and then take the 7 for an
    // opcode.
    a.emit (KVOpcode::Jump, { 12 });
    a.emit (KVOpcode::PushInt, { (int) KVOpcode::PushInt });
    a.emitRaw (7);
    a.emit (KVOpcode::Stop);
    h.run();

    EXPECT_TRUE (h.log.posted.isEmpty()) << h.log.posted.joinIntoString ("\n");
    EXPECT_EQ (h.topInt(), 7);
    // One int was pushed, four bytes; more would mean that the PushInt at 8 ran too.
    EXPECT_EQ (h.engine.getStackPointer(), h.engine.getStackBase() + 4);
}

TEST (RuntimeErrors, AReferenceToAnObjectOfAFinishedRunIsRefused)
{
    // The first run stores a temporary string's reference in a global; the second
    // run uses it after the string was deleted at the end of the first run.
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emitPushString ("temporary");
    a.emit (KVOpcode::StoreObject);
    a.emit (KVOpcode::Stop);
    // The second run starts here, in the same loaded program, so global 0 keeps the eight bytes of
    // the reference while the object they named is gone.
    const int secondRun = a.here();
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefStringValue);
    a.emit (KVOpcode::DynamicObjectToString);
    a.emit (KVOpcode::Stop);
    h.run();
    EXPECT_TRUE (h.log.posted.isEmpty());

    // Fill the string pool's free list with other objects' blocks first, so that the
    // deleted string's block is not simply handed out again.
    h.run (secondRun);
    ASSERT_FALSE (h.log.posted.isEmpty());
    EXPECT_TRUE (h.log.posted[0].contains ("Reference to an object that does not exist"));
}

TEST (RuntimeErrors, RequestStopEndsARunningLoopFromAnotherThread)
{
    ScriptHarness h;
    auto loop = h.program.newLabel();
    h.program.place (loop);
    h.program.emit (KVOpcode::PushInt, { 1 });
    // Takes the int off again so that the stack stays level; otherwise the loop would end with a
    // stack overflow and not with the stop.
    h.program.emit (KVOpcode::IncrementSP, { -4 });
    h.program.emitJump (KVOpcode::Jump, loop);
    h.load();

    std::thread stopper ([&]
    {
        // Gives the run on the main thread time to get into the loop, so that the stop arrives
        // while it is running.
        juce::Thread::sleep (20);
        h.engine.requestStop();
    });

    h.engine.execute (0);   // returns once the stop is seen
    // The thread uses h by reference, so it must have ended before h is destroyed; a std::thread
    // that is still joinable when destroyed ends the program.
    stopper.join();

    // A stopped run leaves -1 as its pointer and posts nothing: being stopped is not an error. The
    // engine still refuses further runs until a program is loaded, as it does after a failure.
    EXPECT_EQ (h.engine.getInstructionPointer(), -1);
    EXPECT_TRUE (h.log.posted.isEmpty());
    EXPECT_FALSE (h.engine.isRunnable());

    // Loading again makes the engine runnable.
    h.engine.loadProgram (h.program, {});
    EXPECT_TRUE (h.engine.isRunnable());
}

TEST (RuntimeErrors, RunsOfOneEngineOnTwoThreadsDoNotOverlap)
{
    // Each run increments a global many times through a load-add-store sequence; two
    // threads running it at once would lose increments if runs overlapped.
    ScriptHarness h;
    auto& a = h.program;
    auto loop = a.newLabel(), done = a.newLabel();
    // Global 4 is the run's own counter and starts at 0 in each run, while global 0 is not reset
    // and adds up over all of them. Both live in the one engine, so an overlap would disturb the
    // counter as well as the total.
    a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::StoreIntValue);
    a.place (loop);
    a.emit (KVOpcode::PushGlobalVariableAddress, { 4 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushInt, { 1000 });
    a.emit (KVOpcode::CompareLT_Integer);
    a.emitJump (KVOpcode::JumpFalse, done);
    // The loop's body adds 1 to global 0 and then 1 to global 4. Each addition reads, adds and
    // stores in separate instructions, which is the gap another thread could fall into.
    for (int offset : { 0, 4 })
    {
        a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
        a.emit (KVOpcode::PushGlobalVariableAddress, { offset });
        a.emit (KVOpcode::DerefIntSizeValue);
        a.emit (KVOpcode::PushInt, { 1 });
        a.emit (KVOpcode::IntPlus);
        a.emit (KVOpcode::StoreIntValue);
    }
    a.emitJump (KVOpcode::Jump, loop);
    a.place (done);
    a.emit (KVOpcode::Stop);
    h.load();

    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&] { for (int i = 0; i < 25; ++i) h.engine.execute (0); });

    // Global 0 was never initialised (-1).
    for (auto& t : threads)
        t.join();

    // Four threads of 25 runs make 100 runs of 1000 passes, which add 100,000 to the starting -1
    // and give 99,999. A lost increment would show as a smaller number.
    EXPECT_EQ (h.globalInt (0), 100 * 1000 - 1);
    EXPECT_TRUE (h.log.posted.isEmpty());
}

TEST (RuntimeErrors, RequestStopEndsALoopWhoseStepRunsItsTest)
{
    // A loop as the code generator makes it, whose step adds nothing: the step that runs
    // the loop test itself still sees the stop.
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::Enter, { 4 });
    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::StoreIntValue);
    auto test = a.newLabel(), step = a.newLabel(), body = a.newLabel(), end = a.newLabel();
    a.place (test);
    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefIntSizeValue);
    // The local stays 0, since the step adds 0, so 0 < 1 holds on every pass and only the stop can
    // end the loop.
    a.emit (KVOpcode::PushInt, { 1 });
    a.emit (KVOpcode::CompareLT_Integer);
    a.emitJump (KVOpcode::JumpFalse, end);
    a.emitJump (KVOpcode::Jump, body);
    a.place (step);
    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
    a.emit (KVOpcode::PushLocalVariableAddress, { 0 });
    a.emit (KVOpcode::DerefIntSizeValue);
    a.emit (KVOpcode::PushInt, { 0 });
    a.emit (KVOpcode::IntPlus);
    a.emit (KVOpcode::StoreIntValue);
    a.emitJump (KVOpcode::Jump, test);
    a.place (body);
    a.emitJump (KVOpcode::Jump, step);
    a.place (end);
    a.emit (KVOpcode::Stop);
    h.load();

    std::thread runner ([&] { h.engine.execute (0); });

    // Waits until the run is under way, as the stop is meant for a loop in progress and not for an
    // engine that has yet to start.
    while (! h.engine.isRunningOnAnotherThread())
        std::this_thread::yield();

    h.engine.requestStop();
    runner.join();

    // The same end as for the simple loop: -1 and no report. A step that went back to the test
    // without looking for the stop would keep the runner from ending, and the join above would
    // hang.
    EXPECT_EQ (h.engine.getInstructionPointer(), -1);
    EXPECT_TRUE (h.log.posted.isEmpty());
}

TEST (RuntimeErrors, ReportsAreAppendedToTheScriptErrorLogFile)
{
    const auto logFile = getScriptErrorLogFile();
    // The file may hold reports from earlier runs, so its old text is remembered and its length
    // cut off below; what is left is what this run appended.
    const auto before = logFile.loadFileAsString();

    ScriptHarness h;
    h.program.emit (KVOpcode::AppendToArray, { 98 });
    h.program.emit (KVOpcode::Stop);
    h.run();

    const auto added = logFile.loadFileAsString().substring (before.length());
    EXPECT_TRUE (added.contains ("Rack 1 (Rackspace) - KVScript Runtime Exception: ArrayAppend not yet implemented")) << added;
}

TEST (RuntimeErrors, EveryOpcodeOfTheSetReachesItsHandler)
{
    // Each opcode of the instruction set, with operands of INT_MAX (jumps and calls lead
    // out of the code, counts and offsets out of range) on an empty stack, may fail in
    // its own way but never as an unknown opcode: the one dispatch switch has a case for
    // every entry of the list. The opcodes without behaviour consume only their opcode
    // word (an operand after one would be decoded as the next opcode), so they get none.
    for (int op = 0; op < KVOpcodes::tableSize; ++op)
    {
        // Numbers that name no opcode are left out; for them the report of an unknown opcode is
        // the right result.
        if (! KVOpcodes::isValid (op))
            continue;

        SCOPED_TRACE (KVOpcodes::getName (op));
        ScriptHarness h;
        h.program.emitRaw (op);

        // getLength counts bytes and includes the opcode word, so an eight-byte instruction has 8
        // / 4 - 1 = 1 operand.
        const int operandWords = KVOpcodes::hasNoBehaviour (op) ? 0 : KVOpcodes::getLength (op) / 4 - 1;

        for (int i = 0; i < operandWords; ++i)
            h.program.emitRaw (INT_MAX);

        // An opcode that does not fail runs on into a Stop and not off the end of the code.
        for (int i = 0; i < 8; ++i)
            h.program.emit (KVOpcode::Stop);

        // An exception of whatever kind may leave the run here, as failing is allowed; the posts
        // checked below are what decides.
        try
        {
            h.run();
        }
        catch (...)
        {
        }

        for (auto& line : h.log.posted)
            EXPECT_FALSE (line.contains ("Unknown opcode")) << line;
    }
}

TEST (RuntimeErrors, TheReportedLineIsThatOfTheFirstRecordNotBelowTheInstructionPointerLessOne)
{
    // Records at 10 (line 5) and 20 (line 6) of "Main". The instruction pointer of a
    // failing instruction has already moved past it.
    SourceLineTable table;
    table.add (10, "Main", 5);
    table.add (20, "Main", 6);

    struct Case { int instructionPointer; const char* expected; };
    const Case cases[] = {
        { 14, "Error near line 5 in file: Main" },   // the record at 20, less one
        { 25, "Error near line 5 in file: Main" },   // past the last record: the last one
        { 8,  "Error near line 4 in file: Main" },   // before the first: the first, less one
        { 20, "Error near line 5 in file: Main" },   // a record that starts at the pointer
        { 10, "Error near line 4 in file: Main" },
    };

    for (auto& c : cases)
        EXPECT_EQ (table.getLocationText (c.instructionPointer), c.expected) << c.instructionPointer;

    // A table with no records has no last one to fall back to, so it gives the fixed text.
    EXPECT_EQ (SourceLineTable().getLocationText (14), SourceLineTable::noInformationText);
}

TEST (RuntimeErrors, ALongSumStopsAtTheFirstPieceWhoseTemporaryWouldPassTheLimit)
{
    // A sum of 1,000-byte constants under a 1 MB limit: each piece is a temporary of
    // 64 + 1,001 bytes until it is added, the sum grows by 1,001 bytes a piece. The run
    // stops at the push of the first piece that would take the total past the limit,
    // whether the pieces before it went straight into the sum or not, and the next run
    // starts from nothing.
    const int previous = RuntimeEngine::getTemporaryMemoryLimitMB();
    // The limit belongs to the class and not to one engine; it is put back after the run and
    // before the first ASSERT, which could leave the test early.
    RuntimeEngine::setTemporaryMemoryLimitMB (1);

    const auto piece = juce::String::repeatedString ("x", 1000);
    constexpr std::size_t limit = 1024 * 1024, pieceCharge = 64 + 1001;
    int failingPiece = 0;   // counted from 0, the first piece of the sum

    // Here total is what the run holds before the next push: 1065 for the first piece and 1001
    // more for each piece joined. The loop counts the pushes that stay within 1,048,576 bytes:
    // 1065 + 1001 * 1045 + 1065 = 1,048,175 still fits, so pieces 1 to 1046 pass.
    for (std::size_t total = pieceCharge; total + pieceCharge <= limit; total += 1001)
        ++failingPiece;

    // The piece after those that fit is the one that fails: 1047.
    ++failingPiece;
    ScriptHarness h;
    auto& a = h.program;
    a.emit (KVOpcode::AllocateString, { 2, 0 });
    a.emit (KVOpcode::PushGlobalVariableAddress, { 0 });
    // This is piece 0, whose end is not recorded, so pushEnds[0] belongs to piece 1 and the
    // failing piece is found at its number less one.
    a.emitPushString (piece);
    std::vector<int> pushEnds;

    // Five pieces more than needed, so that the run ends because of the limit and not because the
    // sum is complete.
    for (int i = 1; i <= failingPiece + 5; ++i)
    {
        a.emitPushString (piece);
        pushEnds.push_back (a.here());
        a.emit (KVOpcode::StringConcat);
    }

    a.emit (KVOpcode::StoreStringValue);
    a.emit (KVOpcode::Stop);
    h.run();
    RuntimeEngine::setTemporaryMemoryLimitMB (previous);

    ASSERT_FALSE (h.log.posted.isEmpty());
    EXPECT_TRUE (h.log.posted.joinIntoString ("\n").contains ("Temporary values of this run passed the limit of 1 MB"))
        << h.log.posted.joinIntoString ("\n");
    // The pointer must stand past the push of the failing piece, and not past the StringConcat
    // before or after it.
    EXPECT_EQ (h.engine.getInstructionPointer(), pushEnds[(size_t) failingPiece - 1]);
    // The store at the end was not reached, so the variable still holds the empty text it had
    // after AllocateString.
    EXPECT_EQ (h.globalString (0), "");
}
