// The KVScript lexer: which token each piece of text becomes, with the
// longest-match and first-rule-wins choices, the letter-case rule of keywords,
// note names, numbers, both string forms, sysex constants, nested comments,
// include lines, and the text it rejects.
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Turns a text into one comparable string: the token names joined by spaces, or "ERROR " and the
// first report when the lexer rejected something. An error replaces the whole list, so a case that
// expects names also checks that its text lexes without errors. With withText each name carries
// the matched text, as in "Identifier=d".
std::string lex (const std::string& text, bool withText = false)
{
    kvtest::ScriptParseHarness h (text);
    // The tokens are asked for before the reports are looked at, because an ANTLR lexer reports an
    // error while it is matching. Checked the other way round, the list could still be empty for a
    // bad text.
    auto names = h.tokenNames (withText);
    if (! h.lexerErrors.reports.empty())
        return "ERROR " + h.lexerErrors.reports.front();
    return names;
}

// One text that must become exactly one token, with the symbolic name of its type. The two differ
// where several spellings share a type: the text "Integer" is the keyword type Int, while the type
// named Integer is a number such as "42".
struct SingleToken
{
    const char* text;
    const char* name;
    // Set this only for texts of two letters or more whose all-capitals form is not a keyword,
    // since the letter-case test expects that form to start with an Identifier. It stays false for
    // signs, numbers and names, and for words with their own case rule, such as "adsr" and "ADSR",
    // which are listed once per spelling.
    bool firstLetterFree; // a keyword whose first letter may be written in either case
};

// At least one text for every token type the parser can see.
const SingleToken singleTokens[] = {
    { "OSCAddress", "OSCAddress", false },
    { "Const", "Const", true },
    { "Timeline", "Timeline", true },
    { "Var", "Var", true },
    { "AsNoteNames", "AsNoteNames", true },
    { "Asnotenames", "AsNoteNames", true },
    { "Initialization", "Initialization", true },
    { "On", "On", true },
    { "Deprecated", "Deprecated", true },
    { "Activate", "Activate", true },
    { "Deactivate", "Deactivate", true },
    { "Variation", "Variation", true },
    { "TimerTick", "TimerTick", true },
    { "TimePassing", "GeneratorRunning", true },
    { "GeneratorRunning", "GeneratorRunning", true },
    { "GeneratorEndCycle", "GeneratorEndCycle", true },
    { "TempoChanged", "TempoChanged", true },
    { "DeviceStatusChanged", "DeviceStatusChanged", true },
    { "Rackspace", "Rackspace", true },
    { "Song", "Song", true },
    { "Songpart", "Songpart", true },
    { "SystemEvent", "SystemEvent", true },
    { "BeatChanged", "BeatChanged", true },
    { "Synced", "Synced", true },
    { "Epilog", "Epilog", true },
    { "Prolog", "Prolog", true },
    { "EveryBeat", "EveryBeat", true },
    { "NoteOnEvent", "NoteOnEvent", true },
    { "NoteOffEvent", "NoteOffEvent", true },
    { "NoteEvent", "NoteEvent", true },
    { "ControlChangeEvent", "ControlChangeEvent", true },
    { "PitchBendEvent", "PitchBendEvent", true },
    { "AfterTouchEvent", "AftertouchEvent", true },
    { "ProgramChangeEvent", "ProgramChangeEvent", true },
    { "PolyTouchEvent", "PolytouchEvent", true },
    { "MidiEvent", "MidiEvent", true },
    { "SysexEvent", "SysexEvent", true },
    { "NoteOnMessage", "NoteOnMessage", true },
    { "NoteOffMessage", "NoteOffMessage", true },
    { "NoteMessage", "NoteMessage", true },
    { "PitchBendMessage", "PitchBendMessage", true },
    { "AfterTouchMessage", "AfterTouchMessage", true },
    { "PolyTouchMessage", "PolyTouchMessage", true },
    { "ControlChangeMessage", "ControlChangeMessage", true },
    { "ProgramChangeMessage", "ProgramChangeMessage", true },
    { "MidiMessage", "MidiMessage", true },
    { "SysexMessage", "SysexMessage", true },
    { "SysexManager", "SysexMessage", true },
    { "Matching", "Matching", true },
    { "ScriptletEnabled", "ScriptletEnabled", true },
    { "Scriptletenabled", "ScriptletEnabled", true },
    { "PlayheadStateChanged", "PlayheadStateChanged", true },
    { "Playheadstatechanged", "PlayheadStateChanged", true },
    { "TapTempo", "TapTempo", true },
    { "Taptempo", "TapTempo", true },
    { "GigLoaded", "GigLoaded", true },
    { "Gigloaded", "GigLoaded", true },
    { "GlobalTransposeChanged", "GlobalTransposeChanged", true },
    { "Globaltransposechanged", "GlobalTransposeChanged", true },
    { "In", "In", true },
    { "Int", "Int", true },
    { "Integer", "Int", true },
    { "Double", "Float", true },
    { "String", "String", true },
    { "Boolean", "Boolean", true },
    { "Widget", "Widget", true },
    { "Knob", "Knob", true },
    { "Slider", "Slider", true },
    { "Button", "Button", true },
    { "MidiInBlock", "MidiInBlock", true },
    { "MidiOutBlock", "MidiOutBlock", true },
    { "AudioMixerBlock", "AudioMixerBlock", true },
    { "StreamingFilePlayerBlock", "StreamingFilePlayerBlock", true },
    { "PluginBlock", "PluginBlock", true },
    { "ScriptBlock", "ScriptBlock", true },
    { "Block", "Block", true },
    { "MidiInDevice", "MidiInDevice", true },
    { "MidiInDeviceAlias", "MidiInDevice", true },
    { "Keystroke", "Keystrokes", true },
    { "Keystrokes", "Keystrokes", true },
    { "Parameter", "Parameter", true },
    { "Pragma!", "Pragma", true },
    { "Ramp", "RampGenerator", true },
    { "SquareWave", "SquareWaveGenerator", true },
    { "adsr", "ADSRGenerator", false },
    { "ADSR", "ADSRGenerator", false },
    { "lfo", "LFOGenerator", false },
    { "LFO", "LFOGenerator", false },
    { "Generator", "Generator", true },
    { "Description", "Description", true },
    { "Menu", "Menu", true },
    { "Function", "Function", true },
    { "System", "System", true },
    { "Builtin", "Builtin", true },
    { "Returns", "Returns", true },
    { "Write", "Write", true },
    { "SendOSCMessage", "SendOSCMessage", true },
    { "To", "To", true },
    { "True", "True", true },
    { "False", "False", true },
    { "End", "End", true },
    { "If", "If", true },
    { "Then", "Then", true },
    { "Else", "Else", true },
    { "Elsif", "Elsif", true },
    { "While", "While", true },
    { "Do", "Do", true },
    { "For", "For", true },
    { "Autotype", "Autotype", true },
    { "From", "From", true },
    { "Array", "Array", true },
    { "Select", "Select", true },
    { "Tooltip", "Tooltip", true },
    { "Discrete", "Discrete", true },
    { "Subrange", "Subrange", true },
    { "Continuous", "Continuous", true },
    { "ParameterValueChanged", "ParameterValueChanged", true },
    { "WidgetValueChanged", "WidgetValueChanged", true },
    { "OSCMessageReceived", "OSCMessageReceived", false },
    { "oscMessageReceived", "OSCMessageReceived", false },
    { "OsCMessageReceived", "OSCMessageReceived", false },
    { "C4", "MidiNoteName", false },
    { "F#3", "MidiNoteName", false },
    { "Bb-1", "MidiNoteName", false },
    { "G8", "MidiNoteName", false },
    { "A0", "MidiNoteName", false },
    { "D-1", "MidiNoteName", false },
    { "!", "Not", false },
    { "not", "Not", true },
    { "&&", "And", false },
    { "and", "And", true },
    { "||", "Or", false },
    { "or", "Or", true },
    { "^", "Xor", false },
    { "xor", "Xor", true },
    { "<<", "LeftShift", false },
    { ">>", "RightShift", false },
    { "<=", "LE", false },
    { "<", "LT", false },
    { "==", "EQ", false },
    { "!=", "NEQ", false },
    { "<>", "NEQ", false },
    { ">", "GT", false },
    { ">=", "GE", false },
    { "..", "DoubleDot", false },
    { "'", "Quote", false },
    { ",", "Comma", false },
    { ":", "Colon", false },
    { "=", "Equals", false },
    { ":=", "Assign", false },
    { "<--", "AppendAssign", false },
    { ".", "Period", false },
    { "(", "LeftParen", false },
    { ")", "RightParen", false },
    { "[", "LeftSquare", false },
    { "]", "RightSquare", false },
    { "{", "LeftBrace", false },
    { "}", "RightBrace", false },
    { "+", "Plus", false },
    { "-", "Minus", false },
    { "*", "Multiply", false },
    { "/", "Divide", false },
    { "%", "Modulo", false },
    { "#", "Hashsign", false },
    { ";", "Semicolon", false },
    { "x", "Identifier", false },
    { "abc_1", "Identifier", false },
    { "Z9_", "Identifier", false },
    { "42", "Integer", false },
    { "0x7F", "Integer", false },
    { "0xaB", "Integer", false },
    { "3.25", "Floating", false },
    { "0.5", "Floating", false },
    { "\"hi\"", "StringConstant", false },
    { "<<<raw>>>", "StringConstant", false },
    { "#F0 7F F7", "SysexConstant", false },
};

// An input and the exact string lex() must return for it. The names are separated by one space,
// and an empty string means that every character was dropped without an error.
struct LexCase
{
    const char* text;
    const char* expected;
};

void runCases (const std::vector<LexCase>& cases, bool withText)
{
    // EXPECT rather than ASSERT, so one wrong case does not hide those after it. The input is
    // printed because the failure would otherwise show only the two token lists.
    for (const auto& c : cases)
        EXPECT_EQ (lex (c.text, withText), c.expected) << "input: " << c.text;
}
} // namespace

TEST (GrammarLexer, EachTokenFormLexesAsOneToken)
{
    // Holds the type names that have a sample in the table. Being a set, it counts a name once
    // however many spellings lead to it, so the check below can ask for exactly 1.
    std::set<std::string> covered;
    for (const auto& s : singleTokens)
    {
        EXPECT_EQ (lex (s.text), s.name) << "input: " << s.text;
        // The name goes in whether or not the line above held: this set tells which types have a
        // sample, and the comparison tells whether the sample works.
        covered.insert (s.name);
    }

    // Every type except the four discarded ones has a sample above.
    kvtest::ScriptParseHarness h ("");
    // Token types count from 1, as ANTLR keeps 0 for the invalid type. The upper bound is written
    // out by hand, so a type numbered above 149 is looked at only once the bound is raised with
    // the grammar.
    for (size_t type = 1; type <= 149; ++type)
    {
        const auto name = h.lexer.getVocabulary().getSymbolicName (type);
        // These four match text that yields no token in the list, so no entry of the table could
        // name them. The test of comments and include lines covers what they do.
        const bool discarded = name == "HiddenInclude" || name == "LineComment" || name == "BlockComment" || name == "WS";
        if (! discarded)
        {
            EXPECT_EQ (covered.count (name), 1u) << name;
        }
    }
}

// Checks each marked keyword in two ways: with its first letter flipped it is still the same
// token, and in capitals throughout it is an ordinary identifier. The cases at the end cover
// spellings that this mechanical change does not reach.
TEST (GrammarLexer, KeywordsTakeEitherCaseOnlyInTheirFirstLetter)
{
    for (const auto& s : singleTokens)
    {
        if (! s.firstLetterFree)
            continue;

        std::string flipped = s.text;
        // Flips in either direction, because the table holds both kinds: "Var" becomes "var", and
        // "not" becomes "Not".
        flipped[0] = static_cast<char> (std::isupper (flipped[0]) ? std::tolower (flipped[0]) : std::toupper (flipped[0]));
        EXPECT_EQ (lex (flipped), s.name) << "input: " << flipped;

        std::string shouted = s.text;
        for (auto& ch : shouted)
            ch = static_cast<char> (std::toupper (ch));
        kvtest::ScriptParseHarness h (shouted);
        auto tokens = h.tokens();
        // Must stop the test when it fails, because front() on an empty list is undefined.
        ASSERT_FALSE (tokens.empty());
        EXPECT_EQ (tokens.front()->getType(), AutoGen::BrisaneScriptLexer::Identifier) << "input: " << shouted;
    }

    // Past the first letter each keyword has its own rule. "Timertick" is an identifier although
    // "Taptempo" is a keyword, and "PlayheadstateChanged" is accepted while "playHeadStateChanged"
    // is not. The words "oscAddress", "Adsr" and "Lfo" show that the spellings marked false in the
    // table do not get a free first letter.
    runCases ({
        { "var x : Integer",                  "Var Identifier Colon Int" },
        { "VAR x : Integer",                  "Identifier Identifier Colon Int" },
        { "timerTick Timertick tIMERTICK",    "TimerTick Identifier Identifier" },
        { "oscAddress Adsr Lfo",              "Identifier Identifier Identifier" },
        { "AftertouchEvent PolytouchEvent",   "Identifier Identifier" },
        { "AfterTouchEvent PolyTouchEvent",   "AftertouchEvent PolytouchEvent" },
        { "PlayheadstateChanged playHeadStateChanged", "PlayheadStateChanged Identifier" },
        { "song menu block string system parameter generator from to in on or do not",
          "Song Menu Block String System Parameter Generator From To In On Or Do Not" },
    }, false);
}

TEST (GrammarLexer, LongestMatchThenFirstRuleWins)
{
    // "C4" fits both a note name and an identifier with two characters, so the earlier rule, the
    // note name, wins; "Bb3a" is longer as an identifier and becomes one. "C9" is past the octaves
    // a note name takes. In "1..10" a point without a digit after it cannot continue the number,
    // so 1 stays an Integer and ".." is one token. "0X1F" splits into 0 and X1F because the hex
    // prefix needs a small x.
    runCases ({
        // A keyword only while the word ends with it.
        { "Int Integer Into Integers",        "Int Int Identifier Identifier" },
        { "Song Songpart Songs",              "Song Songpart Identifier" },
        { "Keystroke Keystrokes Keystrokess", "Keystrokes Keystrokes Identifier" },
        { "Pragma Pragma! PRAGMA!",           "Identifier Pragma Identifier Not" },
        // Note names beat identifiers of the same length, and take the '-'.
        { "C4 c4 H4 C9 C4x Bb3a",             "MidiNoteName Identifier Identifier Identifier Identifier Identifier" },
        { "C#",                               "Identifier Hashsign" },
        { "A-1",                              "MidiNoteName" },
        { "B-1 B - 1",                        "MidiNoteName Identifier Minus Integer" },
        { "p# x-1",                           "Identifier Hashsign Identifier Minus Integer" },
        // Numbers.
        { "0x 0X1F 1e3",                      "Integer Identifier Integer Identifier Integer Identifier" },
        { "1..10",                            "Integer DoubleDot Integer" },
        { "5. .5 3.25.1",                     "Integer Period Period Integer Floating Period Integer" },
        // Operators sharing a prefix.
        { "<-- <- <> <= << < >= >> > == = := :",
          "AppendAssign LT Minus NEQ LE LeftShift LT GE RightShift GT EQ Equals Assign Colon" },
        { "!x != ! =",                        "Not Identifier NEQ Not Equals" },
        { "a/b",                              "Identifier Divide Identifier" },
        // A no-break space separates words like a space.
        { "a\xC2\xA0" "b",                    "Identifier Identifier" },
    }, false);
}

TEST (GrammarLexer, StringConstantsKeepTheirDelimiters)
{
    // The text is compared too, since the names alone would not show that the quotes, the angle
    // brackets and the backslashes stay in the token unprocessed. After the first ">>>" closes the
    // raw string, the second one is read as operators, longest first: ">>" and then ">".
    runCases ({
        { R"("a\"b" "a\\b" "")",               R"(StringConstant="a\"b" StringConstant="a\\b" StringConstant="")" },
        { "<<<line one\n\"quoted\" \\n\n>>>", "StringConstant=<<<line one\n\"quoted\" \\n\n>>>" },
        // A raw string ends at the first '>>>'.
        { "<<<a>>>b>>>",                      "StringConstant=<<<a>>> Identifier=b RightShift=>> GT=>" },
        // Without a closing '>>>' there is no raw string.
        { "<<<a",                             "LeftShift=<< LT=< Identifier=a" },
    }, true);
}

TEST (GrammarLexer, SysexConstants)
{
    // A constant that breaks the form is not an error here: the '#' becomes a Hashsign and the
    // rest is read afresh. F0 and F7 then turn out to be note names, F in octaves 0 and 7. The
    // accepted cases show that hex letters may be small and that the bytes may be separated by
    // blanks, tabs, line ends or nothing.
    runCases ({
        { "#F0 43 10 4C 00 00 7E 00 F7",      "SysexConstant=#F0 43 10 4C 00 00 7E 00 F7" },
        { "# f0 7f f7",                       "SysexConstant=# f0 7f f7" },
        { "#F0437EF7",                        "SysexConstant=#F0437EF7" },
        { "#F0\n\t7F\r\nF7 x",                "SysexConstant=#F0\n\t7F\r\nF7 Identifier=x" },
        // Only data bytes 00-7F, in pairs of digits, and no tab before F0.
        { "#F0 80 F7",                        "Hashsign=# MidiNoteName=F0 Integer=80 MidiNoteName=F7" },
        { "#F0 7 F7",                         "Hashsign=# MidiNoteName=F0 Integer=7 MidiNoteName=F7" },
        { "#\tF0 F7",                         "Hashsign=# MidiNoteName=F0 MidiNoteName=F7" },
    }, true);
}

TEST (GrammarLexer, CommentsAndIncludeLinesAreDropped)
{
    runCases ({
        { "/* a /* b */ c */ d",              "Identifier=d" },
        { "/* a /* b */ c",                   "Identifier=c" },
        { "/* a /* b */",                     "" },
        { "/**/x/*/ y */z",                   "Identifier=x Identifier=z" },
        // An opening that nothing closes is no comment: it falls back to the
        // operators, which no statement accepts one after the other.
        { "/* never closed",                  "Divide=/ Multiply=* Identifier=never Identifier=closed" },
        { "a // comment */ b\nc",             "Identifier=a Identifier=c" },
        { "a //\r/b",                         "Identifier=a Divide=/ Identifier=b" },
        { "Include \"file.kvscript\"\nvar",   "Var=var" },
        { "include   <<<x\ny>>> var",         "Var=var" },
        { "Include\"f\" x",                   "Identifier=x" },
        // Only blanks may stand between the word and the file name.
        { "Include\n\"f\"",                   "Identifier=Include StringConstant=\"f\"" },
        { "Include\t\"f\"",                   "Identifier=Include StringConstant=\"f\"" },
        { "Includes \"f\"",                   "Identifier=Includes StringConstant=\"f\"" },
    }, true);
}

TEST (GrammarLexer, TextNoRuleMatchesIsALexicalError)
{
    // Several of these are near misses of accepted text: an underscore may stand inside an
    // identifier but not begin it, the em space does not separate words as the no-break space
    // does, and a quoted string must close on its own line and does not take the backslash-n that
    // a raw string keeps.
    const char* const bad[] = {
        "$", "x ? y", "~", "`", "a\fb", "a\vb", "_x", "caf\xC3\xA9",
        "a\xE2\x80\x83" "b",                  // an em space
        "\"bad \\n escape\"", "\"open", "\"line\nbreak\"",
    };
    for (auto* text : bad)
    {
        kvtest::ScriptParseHarness h (text);
        // Called for its effect: reading the tokens drives the lexer over the text and fills the
        // reports. The tokens themselves do not matter.
        h.tokens();
        ASSERT_FALSE (h.lexerErrors.reports.empty()) << "input: " << text;
        EXPECT_NE (h.lexerErrors.reports.front().find ("token recognition error at: '"), std::string::npos)
            << h.lexerErrors.reports.front();
    }

    // The report quotes the text of the failed token and where it began.
    kvtest::ScriptParseHarness h ("var s\n  = \"abc\\q\"");
    h.tokens();
    ASSERT_FALSE (h.lexerErrors.reports.empty());
    // Lines count from 1 and columns from 0, so the opening quote after two blanks, the '=' and
    // another blank is at 2:4. The quoted text runs from there through the q, the character at
    // which matching failed, and leaves out the closing quote. Only the first report is compared,
    // because the lexer goes on after an error and may report again.
    EXPECT_EQ (h.lexerErrors.reports.front(), "2:4 token recognition error at: '\"abc\\q'");
}

TEST (GrammarLexer, TokensCarryLineAndColumn)
{
    kvtest::ScriptParseHarness h ("var x\n  : <<<a\nb>>> y");
    auto tokens = h.tokens();
    // Five tokens without an end-of-file token. The check has to stop the test, since the loop
    // uses the same index on the five expected places.
    ASSERT_EQ (tokens.size(), 5u);
    const std::pair<size_t, size_t> expected[] = { { 1, 0 }, { 1, 4 }, { 2, 2 }, { 2, 4 }, { 3, 5 } };
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        EXPECT_EQ (tokens[i]->getLine(), expected[i].first) << tokens[i]->getText();
        EXPECT_EQ (tokens[i]->getCharPositionInLine(), expected[i].second) << tokens[i]->getText();
        // The parser's stream passes over tokens on other channels, so a token placed elsewhere
        // would be in this list and still be missed by the parser.
        EXPECT_EQ (tokens[i]->getChannel(), antlr4::Token::DEFAULT_CHANNEL);
    }
}
