// Stored plug-in states are outside input: sizes are checked before anything is
// allocated, inflating stops at the limit, VST2 programs and banks must fit their bytes,
// and a VST3 plug-in's XML must be within the XML reader's limits.

#include "../EngineTestEnvironment.h"
#include "TempFolder.h"
#include "TestPaths.h"
#include "VstDescription.h"
#include "engine/RackSpace.h"
#include "engine/StateCompression.h"
#include "engine/Vst2StateCheck.h"

#include <gtest/gtest.h>

namespace
{
    juce::String encode (const juce::MemoryBlock& b)   { return b.toBase64Encoding(); }

    // The second argument clears the memory; without it the contents would be undefined and might
    // not compress well.
    juce::MemoryBlock zeros (size_t n)
    {
        juce::MemoryBlock b (n, true);
        return b;
    }

    /** A VST2 parameter program: header, 28-byte name, the parameters. */
    juce::MemoryBlock program (int numParams, int paramsPresent)
    {
        juce::MemoryOutputStream out;
        out.write ("CcnK", 4);
        // The size field counts the bytes that follow it. The header and name take 56 bytes, less
        // the first 8 gives 48, plus 4 for each parameter.
        out.writeIntBigEndian (48 + paramsPresent * 4);
        out.write ("FxCk", 4);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (0x44334551);
        out.writeIntBigEndian (1);
        // The claimed count is separate from the number of values written below, so a program can
        // promise more than it holds: program (1000, 3) claims 4000 bytes of parameters and has
        // 12.
        out.writeIntBigEndian (numParams);
        char name[28] = "program";
        out.write (name, sizeof (name));
        for (int i = 0; i < paramsPresent; ++i)
            out.writeFloatBigEndian (0.5f);
        return out.getMemoryBlock();
    }

    /** A bank header ('FxBk') followed by the given programs. */
    juce::MemoryBlock bank (int numPrograms, std::initializer_list<juce::MemoryBlock> programs)
    {
        juce::MemoryOutputStream out;
        out.write ("CcnK", 4);
        // The size field stays 0 in banks and chunks, and whole ones are still accepted, so the
        // check does not depend on it.
        out.writeIntBigEndian (0);
        out.write ("FxBk", 4);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (0x44334551);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (numPrograms);
        // These 128 bytes complete the bank header, so the first program starts at byte 28 + 128 =
        // 156.
        out.writeRepeatedByte (0, 128);
        for (auto& p : programs)
            out << p;
        return out.getMemoryBlock();
    }

    /** An opaque chunk ('FBCh' bank or 'FPCh' program) claiming chunkSize bytes, holding present. */
    juce::MemoryBlock chunk (const char* kind, int chunkSize, int present)
    {
        juce::MemoryOutputStream out;
        out.write ("CcnK", 4);
        out.writeIntBigEndian (0);
        out.write (kind, 4);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (0x44334551);
        out.writeIntBigEndian (1);
        out.writeIntBigEndian (1);
        // What stands before the chunk's size depends on the kind: 128 reserved bytes for a bank,
        // a 28-byte name for a program. The size is thus found at byte 156 or at byte 56.
        out.writeRepeatedByte (0, juce::String (kind) == "FBCh" ? 128 : 28);
        out.writeIntBigEndian (chunkSize);
        // Writes the bytes that are really there, whatever size was claimed just before.
        out.writeRepeatedByte (7, (size_t) present);
        return out.getMemoryBlock();
    }
}

TEST (StateDecoding, SizePrefixesAreCheckedBeforeAnythingIsAllocated)
{
    const auto small = zeros (100);
    const auto twoMegabytes = zeros (2 << 20);

    struct Case { juce::String text; size_t maxBytes; bool ok; const char* what; };
    // The text is a byte count, a dot and characters of 6 bits each. "3.ABCD" fits exactly, as 4 *
    // 6 = 24 bits are 3 bytes, while "12.ABC" holds 18 bits and claims 12 bytes.
    const Case cases[] = {
        { encode (small), 1 << 20, true, "a plain state" },
        { encode (twoMegabytes), 1 << 20, false, "larger than the limit" },
        { "2147483647.ABCDEFGH", (size_t) 1 << 30, false, "a 2 GB claim in a few characters" },
        { "99999999999999.ABCD", (size_t) 1 << 30, false, "a claim beyond any integer" },
        { "-5.ABCDEFGH", 1 << 20, false, "a negative size" },
        { "+5.ABCDEFGH", 1 << 20, false, "a sign" },
        { "12.ABC", 1 << 20, false, "more bytes claimed than the characters hold" },
        { "ABCDEFGH", 1 << 20, false, "no size at all" },
        { " 3.ABCD ", 1 << 20, true, "surrounding spaces are trimmed" },
    };

    for (auto& c : cases)
    {
        juce::MemoryBlock result;
        juce::String problem;
        EXPECT_EQ (decodeStoredState (c.text, false, result, problem, c.maxBytes), c.ok) << c.what;
        // The message must be empty exactly when decoding succeeds, so a refusal cannot go by
        // without a reason.
        EXPECT_EQ (problem.isEmpty(), c.ok) << c.what;

        if (! c.ok)
        {
            EXPECT_TRUE (result.isEmpty()) << c.what;
        }
    }
}

TEST (StateDecoding, InflatingStopsAtTheLimit)
{
    // 32 MB of zeros deflate to about 32 KB: a small bomb.
    const auto bomb = deflateState (zeros (32 << 20));
    ASSERT_LT (bomb.getSize(), (size_t) 100000);

    juce::MemoryBlock result;
    juce::String problem;
    // The encoded text is far below 4 MB and passes the size check, so it is the inflating that
    // has to stop. Nothing of the partial output may be left in the result.
    EXPECT_FALSE (decodeStoredState (encode (bomb), true, result, problem, 4 << 20));
    EXPECT_TRUE (problem.contains ("compressed")) << problem;
    EXPECT_TRUE (result.isEmpty());

    EXPECT_TRUE (decodeStoredState (encode (bomb), true, result, problem, 32 << 20)) << "exactly the limit is allowed";
    EXPECT_EQ (result.getSize(), (size_t) 32 << 20);

    // Compressed bytes are inflated only where the element says the state is compressed.
    EXPECT_TRUE (decodeStoredState (encode (bomb), false, result, problem, 4 << 20));
    // With the flag off the bytes come back still deflated, and the limit applies to their small
    // size.
    EXPECT_EQ (result, bomb);

    // The limit follows the option, within sane bounds.
    EXPECT_EQ (defaultMaxStateSize(), (size_t) 64 << 20);
}

TEST (Vst2StateCheck, CountsAndLengthsMustFitTheBytes)
{
    const auto full = program (3, 3);
    // Cuts the program right after its parameter count, so the count can be read but what it
    // promises is missing.
    const auto truncated28 = juce::MemoryBlock (full.getData(), 28);

    struct Case { juce::MemoryBlock bytes; int currentProgram; bool ok; const char* what; };
    // A program with 3 parameters takes 56 + 12 = 68 bytes. In the bank whose second program
    // claims 9, its 36 bytes of values run past the 12 present, so each program has to be measured
    // by itself. The current program must also lie within the bank: 4 is refused for a bank of 2.
    // A bank count of -1 is accepted because the reader does nothing with it.
    const Case cases[] = {
        { program (3, 3), 0, true, "a whole program" },
        { truncated28, 0, false, "a 28-byte program: the name and parameters are missing" },
        { program (1000, 3), 0, false, "more parameters claimed than present" },
        { program (-1, 0), 0, false, "a negative parameter count" },
        { bank (2, { program (3, 3), program (3, 3) }), 1, true, "a whole bank" },
        { bank (5, {}), 0, false, "a bank without program data" },
        { bank (2, { program (3, 3), program (3, 3) }), 4, false, "the current program lies beyond the bank" },
        { bank (2, { program (3, 3), program (9, 3) }), 0, false, "a later program longer than the first" },
        { bank (-1, {}), 0, true, "a bank the reader ignores" },
        { chunk ("FBCh", 16, 16), 0, true, "a whole bank chunk" },
        { chunk ("FBCh", 1 << 30, 16), 0, false, "a bank chunk claiming a gigabyte" },
        { chunk ("FBCh", -1, 16), 0, false, "a negative chunk size" },
        { chunk ("FPCh", 16, 16), 0, true, "a whole program chunk" },
        { chunk ("FPCh", 17, 16), 0, false, "a program chunk one byte short" },
        { juce::MemoryBlock ("CcnK\0\0\0\0FBCh", 12), 0, false, "a chunk header cut short" },
        { juce::MemoryBlock ("junk that is not a program at all", 33), 0, false, "not a program" },
        { juce::MemoryBlock(), 0, false, "empty" },
    };

    for (auto& c : cases)
    {
        juce::String problem;
        EXPECT_EQ (isAcceptableVst2State (c.bytes.getData(), c.bytes.getSize(), c.currentProgram, problem), c.ok) << c.what;
        EXPECT_EQ (problem.isEmpty(), c.ok) << c.what << ": " << problem;
    }
}

TEST (Vst2StateCheck, ARealPlugInKeepsItsDefaultStateWhenTheStoredOneIsHostile)
{
    const auto description = kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so");
    ASSERT_TRUE (description.name.isNotEmpty()) << "Debian's 3BandEQ-vst is not installed";

    kvtest::EngineTestEnvironment env;
    // Must be in place before the first restore, because the test counts the refusals from the
    // logged lines.
    kvtest::CapturingLogger log;
    RackSpace r (env.context(), "Hostile");

    // Four states with different faults: a program without its name, a bank without programs, a
    // chunk claiming 1 GB and a program claiming 100,000 parameters.
    const juce::MemoryBlock states[] = { juce::MemoryBlock (program (3, 3).getData(), 28), bank (5, {}),
                                         chunk ("FBCh", 1 << 30, 16), program (100000, 3) };

    for (auto& state : states)
    {
        juce::XmlElement element ("PROCESSOR");
        // With cmp 0 the state is read as plain base-64, so the bytes reach the VST2 check just as
        // they were built.
        element.setAttribute ("cmp", 0);
        element.addChildElement (description.createXml().release());
        element.createNewChildElement ("PROCESSORSTATE")->addTextElement (state.toBase64Encoding());

        r.restoreProcessorFromXml (element, false, false, {});
        ASSERT_NE (r.getLastRestoredNode(), nullptr);
        // Refusing the state must not stop the plug-in from loading; the block still holds a
        // plug-in instance.
        EXPECT_NE (dynamic_cast<juce::AudioPluginInstance*> (r.getLastRestoredNode()->getProcessor()), nullptr);
    }

    int refused = 0;
    for (auto& line : log.getLines())
        refused += line.contains ("keeps its default state") ? 1 : 0;
    // One logged refusal for each of the four states. The whole log goes into the failure message
    // to show which one got through.
    EXPECT_EQ (refused, 4) << log.getLines().joinIntoString ("\n");
}

TEST (HostedStateCheck, AVst3PlugInKeepsItsDefaultStateWhenItsStoredXmlNestsTooDeep)
{
    // A VST3 plug-in's state is XML that the format's reader parses without a limit on
    // its nesting: 100,000 levels would overflow the stack.
    const auto bundle = juce::File (kvtest::toolsDir()).getSiblingFile ("testplugins").getChildFile ("KVTestGain.vst3");
    juce::VST3PluginFormat vst3;
    juce::OwnedArray<juce::PluginDescription> types;
    vst3.findAllTypesForFile (types, bundle.getFullPathName());
    // The bundle is built along with the tests, so an empty list points to the build rather than
    // to the code being tested.
    ASSERT_FALSE (types.isEmpty()) << "the test plug-in is not built: " << bundle.getFullPathName();

    kvtest::EngineTestEnvironment env;
    kvtest::CapturingLogger log;
    RackSpace r (env.context(), "Hostile");

    // Wraps XML in the binary form used for such states: a leading number, the text's length in
    // bytes and the text itself. The length includes the terminating zero, hence the + 1 in both
    // places.
    auto stateBlock = [] (const juce::String& xml)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8() + 1);
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1);
        return out.getMemoryBlock();
    };

    // Restores a block of the test plug-in with the given state and checks that it loads either
    // way. Whether the state was accepted is visible only in the log.
    auto restore = [&] (const juce::MemoryBlock& state)
    {
        juce::XmlElement element ("PROCESSOR");
        element.setAttribute ("cmp", 0);
        element.addChildElement (types[0]->createXml().release());
        element.createNewChildElement ("PROCESSORSTATE")->addTextElement (state.toBase64Encoding());
        r.restoreProcessorFromXml (element, false, false, {});
        ASSERT_NE (r.getLastRestoredNode(), nullptr);
        EXPECT_NE (dynamic_cast<juce::AudioPluginInstance*> (r.getLastRestoredNode()->getProcessor()), nullptr);
    };

    // Counts over the whole log since the test began, so the result adds up from one restore to
    // the next.
    auto refusals = [&]
    {
        int n = 0;
        for (auto& line : log.getLines())
            n += line.contains ("keeps its default state") ? 1 : 0;
        return n;
    };

    // The tags are properly closed, so the XML is well formed and its depth is the one reason to
    // refuse it.
    restore (stateBlock ("<VST3PluginState>" + juce::String::repeatedString ("<a>", 100000)
                         + juce::String::repeatedString ("</a>", 100000) + "</VST3PluginState>"));
    EXPECT_EQ (refusals(), 1) << log.getLines().joinIntoString ("\n");

    // The plug-in's own state goes through.
    juce::MemoryBlock own;
    // Taken from the block just restored, so this is a state the plug-in wrote itself.
    r.getLastRestoredNode()->getProcessor()->getStateInformation (own);
    restore (own);
    // Still 1, the refusal from before: a check that turned away every VST3 state would give 2
    // here.
    EXPECT_EQ (refusals(), 1) << log.getLines().joinIntoString ("\n");
}
