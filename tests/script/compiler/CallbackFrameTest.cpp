// The callback frame: initialization entries, Activate and Deactivate, callback bodies
// and their locals, and argument layouts below the frame.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
constexpr auto R = ScriptOwnerKind::rackspace;
}

TEST (CallbackFrame, InitializationEntriesAreNumberedInSourceOrder)
{
    // A Print body and two empty ones still get separate, rising addresses, since even an empty
    // body emits instructions. Numbers start at 0, so three blocks end at 2 and entry 3 must be
    // absent.
    auto three = compileScript (R, "Initialization Print(\"a\") End\nInitialization End\nInitialization End\n");
    ASSERT_TRUE (three.ok()) << three.result.message;
    EXPECT_LT (three.address ("$initialization0"), three.address ("$initialization1"));
    EXPECT_LT (three.address ("$initialization1"), three.address ("$initialization2"));
    EXPECT_EQ (three.callbacks.count ("$initialization3"), 0u);

    // Blocks and global initial values draw from one counter in source order: block 0, the value
    // of x 1, block 2. Adding an initialised global above a block therefore renames that block's
    // entry.
    auto mixed = compileScript (R, "Initialization End\nvar x : Integer = 1\nInitialization End\n");
    ASSERT_TRUE (mixed.ok());
    EXPECT_EQ (mixed.listing ("$initialization1")[0], "Enter 8192") << "the global's initial value takes number 1";
    EXPECT_EQ (mixed.listing ("$initialization2"), (std::vector<std::string> { "Enter 0", "Leave 0", "Stop" }));

    // The entries run in order when the script starts.
    auto run = runScript (ScriptOwnerKind::gigScript, "var x : Integer = 1\nInitialization Print(\"first \" + x) x = 2 End\n"
                                                 "var y : Integer = 10\nInitialization Print(\"second \" + (x + y)) End\n");
    // The first block prints x as 1 and sets it to 2. The second then adds 2 and 10, so 12 shows
    // that the change outlives the first entry.
    EXPECT_EQ (run.text(), "first 1|second 12");
}

TEST (CallbackFrame, BodiesAndLocals)
{
    auto empty = compileScript (R, "On Activate End\n");
    EXPECT_EQ (empty.listing ("$activate"), (std::vector<std::string> { "Enter 0", "Leave 0", "Stop" }));

    // Two Integers of 4 bytes each make a frame of 8. Leave must release what Enter reserved, and
    // it sits second from the end because Stop closes the listing.
    auto locals = compileScript (R, "On Activate var a, b : Integer a = 1 b = a End\n");
    const auto code = locals.listing ("$activate");
    EXPECT_EQ (code.front(), "Enter 8");
    EXPECT_EQ (code[code.size() - 2], "Leave 8");

    // An array literal's hidden variable is a local too.
    auto literal = compileScript (R, "var a : Integer Array\nOn Activate var i : Integer a = [1, 2] End\n");
    // The Integer i takes 4 bytes and the hidden variable the other 8.
    EXPECT_EQ (literal.listing ("$activate").front(), "Enter 12");

    // Locals start afresh in every run; globals keep their values.
    auto run = runScript (R, "var g : Integer = 0\nOn Activate var l : Integer = 0\n l = l + 1 g = g + 1 Print(\"\" + l + \" \" + g) End\n",
                          { "$activate", "$activate", "$activate" });
    EXPECT_EQ (run.text(), "1 1|1 2|1 3");
}

TEST (CallbackFrame, ActivateAndDeactivateOwners)
{
    for (auto kind : { ScriptOwnerKind::rackspace, ScriptOwnerKind::song, ScriptOwnerKind::scriptlet })
        expectCompiles (kind, { "On Activate End\nOn Deactivate End" });

    // Column 4 is the callback keyword. The TimerTick row uses an owner that accepts the callback,
    // so the error concerns the type and points at ms in column 14.
    expectSemanticErrors ({
        { ScriptOwnerKind::gigScript, "On Activate End", "Not valid in this script entity. ", 1, 4 },
        { ScriptOwnerKind::globalRackspace, "On Deactivate End", "Not valid in this script entity. ", 1, 4 },
        { R, "On Activate End\nOn Activate End", "On Activate callback already defined", 2, 4 },
        { R, "On Deactivate End\n\nOn Deactivate End", "On Deactivate callback already defined", 3, 4 },
        { ScriptOwnerKind::gigScript, "On TimerTick(ms : Integer) End", "Expected ST_Double type", 1, 14 },
    });
}

TEST (CallbackFrame, ArgumentsLieBelowTheFrameInDeclarationOrder)
{
    // Both arguments are 4 bytes wide and the last one ends 8 bytes below the frame base, so old
    // starts at -16 and new at -12. The target address is pushed before the value is loaded.
    auto c = compileScript (ScriptOwnerKind::gigScript,
                            "var a, b : Integer\nOn Variation(old : Integer, new : Integer) a = old b = new End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    const auto code = c.listing ("$variation");
    EXPECT_TRUE (containsRun (code, { "PushGlobalVariableAddress 0", "PushLocalVariableAddress -16", "DerefIntSizeValue", "StoreIntValue" }))
        << join (code);
    EXPECT_TRUE (containsRun (code, { "PushGlobalVariableAddress 4", "PushLocalVariableAddress -12", "DerefIntSizeValue", "StoreIntValue" }))
        << join (code);
}
