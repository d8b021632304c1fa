// The prelude text of each owner kind.
#include "../scriptsystem/ScriptOwnerHarness.h"
#include "scripthost/HostPreludes.h"

using namespace kvtest;
using Kind = ScriptOwnerKind;

namespace
{
    // Splits at each line feed. A text that ends in a line feed gives one more, empty string, so
    // "a\n" yields two entries; the line counts below include that last one.
    juce::StringArray linesOf (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", {});
        return lines;
    }
}

TEST (HostPreludes, TextOfEachOwnerKind)
{
    const juce::String start ("Pragma! \"Start System Scope\""), global ("Pragma! \"Start Global Scope\"");
    const juce::String constant ("const LocalKVPort : String = \"Local KV Port\"");

    // The order of types matters as well as the names, because they are compared line by line:
    // gigScript has CurveComponent before ThresholdDetector, the other kinds have it after.
    // functions is the length of the kind's declaration table.
    struct Case { Kind kind; juce::StringArray types; int functions; };
    const Case cases[] =
    {
        { Kind::rackspace, { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                             "ExternalWidget", "ExternalApplication", "OSCMessage", "MidiSequence", "ThresholdDetector",
                             "CurveComponent" }, 517 },
        { Kind::globalRackspace, { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                                   "ExternalWidget", "ExternalApplication", "OSCMessage", "MidiSequence", "ThresholdDetector",
                                   "CurveComponent" }, 517 },
        { Kind::gigScript, { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                             "ExternalApplication", "OSCMessage", "MidiSequence", "CurveComponent", "ThresholdDetector" }, 416 },
        { Kind::scriptlet, { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                             "OSCMessage", "MidiSequence", "ThresholdDetector", "CurveComponent" }, 375 },
        { Kind::song, { "ExternalApplication", "OSCMessage", "ThresholdDetector", "CurveComponent" }, 292 },
    };

    for (auto& c : cases)
    {
        // A fresh engine for each kind, so that the size of its function map at the end counts
        // this kind's declarations alone.
        RuntimeEngine engine;
        const auto text = HostPreludes::build (c.kind, engine);
        const auto lines = linesOf (text);

        juce::StringArray expectedHead { start };
        for (auto& t : c.types)
            expectedHead.add ("Builtin " + t);
        expectedHead.add (constant);

        EXPECT_EQ (juce::StringArray (lines.begin(), expectedHead.size()), expectedHead);

        const bool scriptlet = c.kind == Kind::scriptlet;
        const int tail = scriptlet ? 3 : 2;          // the global pragma, "var this" and the final empty piece
        // A song has 6 + 292 + 2 = 300 lines, a scriptlet 11 + 375 + 3 = 389.
        EXPECT_EQ (lines.size(), expectedHead.size() + c.functions + tail);
        EXPECT_EQ (lines[lines.size() - tail], global);
        EXPECT_TRUE (text.endsWith (scriptlet ? global + "\nvar this : ScriptBlock\n" : global + "\n"));

        // Between the fixed lines and the global pragma: the declarations, in the
        // order of the class's table.
        const auto table = HostPreludes::getDeclarations (c.kind);
        // Must stop the test on a mismatch, since the loop below indexes the table up to
        // c.functions.
        ASSERT_EQ ((int) table.size(), c.functions);
        for (int i = 0; i < c.functions; ++i)
            ASSERT_EQ (lines[expectedHead.size() + i], table[(size_t) i].declaration);

        // build() was given this engine and has to register its declarations there too, not just
        // write them as text.
        EXPECT_EQ ((int) engine.getSystemFunctionMap().size(), c.functions);
    }
}

TEST (HostPreludes, OwnersBuildTheirKindsPrelude)
{
    // The same preludes reached through an owner: the counts must agree with the 375 and 292 of
    // the table in the test above.
    TestScriptOwner scriptlet (ScriptOwnerKind::scriptlet), song (ScriptOwnerKind::song);
    EXPECT_TRUE (scriptlet.getScriptPrelude().endsWith ("var this : ScriptBlock\n"));
    EXPECT_EQ (scriptlet.getNumBuiltinDeclarations(), 375);
    EXPECT_EQ (scriptlet.getBuiltinDeclaration (0).name, "Size");

    EXPECT_FALSE (song.getScriptPrelude().contains ("Builtin NoteTracker"));
    EXPECT_EQ (song.getNumBuiltinDeclarations(), 292);
    EXPECT_EQ (song.getScriptOwnerKindName(), "Song");
    EXPECT_EQ (song.getMessagePrefix(), "Test (Song) - ");
}
