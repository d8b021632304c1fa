// The vocabulary and numbering of the generated lexer and parser: token types,
// their symbolic and literal names, rule names and indexes, and the fixed
// tables every lexer and parser instance shares. The compiler, the error
// messages and the visitor all depend on these numbers staying as they are.
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptLexer;
using AutoGen::BrisaneScriptParser;

namespace
{
// What the lexer and the parser must both answer for one token type.
struct TokenRow
{
    int type;
    const char* symbolicName;
    const char* literalName; // empty when the token has no single literal form
};

// The rows run from type 1 to 149 without a gap, and the size and maximum checks in the test rely
// on that to cover every type. ANTLR gives a literal name only to a token defined by one fixed
// string, and that name includes the surrounding quotes; this is why Quote reads as three quote
// characters.
const TokenRow tokenTable[] = {
    {   1, "OSCAddress", "'OSCAddress'" },
    {   2, "Const", "" },
    {   3, "Timeline", "" },
    {   4, "Var", "" },
    {   5, "AsNoteNames", "" },
    {   6, "Initialization", "" },
    {   7, "On", "" },
    {   8, "Deprecated", "" },
    {   9, "Activate", "" },
    {  10, "Deactivate", "" },
    {  11, "Variation", "" },
    {  12, "TimerTick", "" },
    {  13, "GeneratorRunning", "" },
    {  14, "GeneratorEndCycle", "" },
    {  15, "TempoChanged", "" },
    {  16, "DeviceStatusChanged", "" },
    {  17, "Rackspace", "" },
    {  18, "Song", "" },
    {  19, "Songpart", "" },
    {  20, "SystemEvent", "" },
    {  21, "BeatChanged", "" },
    {  22, "Synced", "" },
    {  23, "Epilog", "" },
    {  24, "Prolog", "" },
    {  25, "EveryBeat", "" },
    {  26, "NoteOnEvent", "" },
    {  27, "NoteOffEvent", "" },
    {  28, "NoteEvent", "" },
    {  29, "ControlChangeEvent", "" },
    {  30, "PitchBendEvent", "" },
    {  31, "AftertouchEvent", "" },
    {  32, "ProgramChangeEvent", "" },
    {  33, "PolytouchEvent", "" },
    {  34, "MidiEvent", "" },
    {  35, "SysexEvent", "" },
    {  36, "NoteOnMessage", "" },
    {  37, "NoteOffMessage", "" },
    {  38, "NoteMessage", "" },
    {  39, "PitchBendMessage", "" },
    {  40, "AfterTouchMessage", "" },
    {  41, "PolyTouchMessage", "" },
    {  42, "ControlChangeMessage", "" },
    {  43, "ProgramChangeMessage", "" },
    {  44, "MidiMessage", "" },
    {  45, "SysexMessage", "" },
    {  46, "Matching", "" },
    {  47, "ScriptletEnabled", "" },
    {  48, "PlayheadStateChanged", "" },
    {  49, "TapTempo", "" },
    {  50, "GigLoaded", "" },
    {  51, "GlobalTransposeChanged", "" },
    {  52, "In", "" },
    {  53, "Int", "" },
    {  54, "Float", "" },
    {  55, "String", "" },
    {  56, "Boolean", "" },
    {  57, "Widget", "" },
    {  58, "Knob", "" },
    {  59, "Slider", "" },
    {  60, "Button", "" },
    {  61, "MidiInBlock", "" },
    {  62, "MidiOutBlock", "" },
    {  63, "AudioMixerBlock", "" },
    {  64, "StreamingFilePlayerBlock", "" },
    {  65, "PluginBlock", "" },
    {  66, "ScriptBlock", "" },
    {  67, "Block", "" },
    {  68, "MidiInDevice", "" },
    {  69, "Keystrokes", "" },
    {  70, "Parameter", "" },
    {  71, "Pragma", "" },
    {  72, "RampGenerator", "" },
    {  73, "SquareWaveGenerator", "" },
    {  74, "ADSRGenerator", "" },
    {  75, "LFOGenerator", "" },
    {  76, "Generator", "" },
    {  77, "Description", "" },
    {  78, "Menu", "" },
    {  79, "Function", "" },
    {  80, "System", "" },
    {  81, "Builtin", "" },
    {  82, "Returns", "" },
    {  83, "Write", "" },
    {  84, "SendOSCMessage", "" },
    {  85, "To", "" },
    {  86, "True", "" },
    {  87, "False", "" },
    {  88, "End", "" },
    {  89, "If", "" },
    {  90, "Then", "" },
    {  91, "Else", "" },
    {  92, "Elsif", "" },
    {  93, "While", "" },
    {  94, "Do", "" },
    {  95, "For", "" },
    {  96, "Autotype", "" },
    {  97, "From", "" },
    {  98, "Array", "" },
    {  99, "Select", "" },
    { 100, "Tooltip", "" },
    { 101, "Discrete", "" },
    { 102, "Subrange", "" },
    { 103, "Continuous", "" },
    { 104, "ParameterValueChanged", "" },
    { 105, "WidgetValueChanged", "" },
    { 106, "OSCMessageReceived", "" },
    { 107, "MidiNoteName", "" },
    { 108, "Not", "" },
    { 109, "And", "" },
    { 110, "Or", "" },
    { 111, "Xor", "" },
    { 112, "LeftShift", "'<<'" },
    { 113, "RightShift", "'>>'" },
    { 114, "LE", "'<='" },
    { 115, "LT", "'<'" },
    { 116, "EQ", "'=='" },
    { 117, "NEQ", "" },
    { 118, "GT", "'>'" },
    { 119, "GE", "'>='" },
    { 120, "DoubleDot", "'..'" },
    { 121, "Quote", "'''" },
    { 122, "Comma", "','" },
    { 123, "Colon", "':'" },
    { 124, "Equals", "'='" },
    { 125, "Assign", "':='" },
    { 126, "AppendAssign", "'<--'" },
    { 127, "Period", "'.'" },
    { 128, "LeftParen", "'('" },
    { 129, "RightParen", "')'" },
    { 130, "LeftSquare", "'['" },
    { 131, "RightSquare", "']'" },
    { 132, "LeftBrace", "'{'" },
    { 133, "RightBrace", "'}'" },
    { 134, "Plus", "'+'" },
    { 135, "Minus", "'-'" },
    { 136, "Multiply", "'*'" },
    { 137, "Divide", "'/'" },
    { 138, "Modulo", "'%'" },
    { 139, "Hashsign", "'#'" },
    { 140, "Semicolon", "';'" },
    { 141, "HiddenInclude", "" },
    { 142, "Identifier", "" },
    { 143, "Integer", "" },
    { 144, "Floating", "" },
    { 145, "StringConstant", "" },
    { 146, "SysexConstant", "" },
    { 147, "LineComment", "" },
    { 148, "BlockComment", "" },
    { 149, "WS", "" },
};

// A name's position is its rule index, starting at 0 with "program" and ending at 138 with
// "bitshift". Inserting or removing a name shifts all those after it, so the order matters as much
// as the spelling.
const char* const ruleTable[] = {
    "program", "block", "pragma", "statements", "statement", "globalDeclarations",
    "typeDeclaration", "declarations", "declaration", "optionalArray", "constDeclaration",
    "optionalInitialization", "pluginParameterDeclaration", "parameterType",
    "optionalParameterValues", "doubleParameterValues", "integerParameterRange",
    "integerConstantOrMidiNoteName", "stringParameterValues", "tooltip", "identifierList",
    "oscAddressList", "oscAddressItem", "oscAddressConstant", "widgetIdentifierList",
    "parameterIdentifier", "parameterIdentifierList", "matchingParameterIdentifierList",
    "callbackBlock", "callbackFunction", "deviceStatusChangedCallback", "deviceName",
    "deviceConnected", "deviceReserved", "timelineCallback", "timelineCallbackBody",
    "timelineProlog", "timelineEpilog", "timelineEntries", "timelineEntryList", "timelineEntry",
    "initializationCallback", "keystrokesCallback", "songCallback", "songpartCallback",
    "rackspaceCallback", "variationCallback", "widgetChangeCallback", "widgetInfo",
    "pluginParameterChangeCallback", "scriptletParameterChangeCallback", "scriptletParameterInfo",
    "scriptletEnabledCallback", "midiEventCallback", "activateCallback", "deactivateCallback",
    "generatorRunningCallback", "generatorEndCycleCallback", "timerTickCallback",
    "tempoChangedCallback", "oscEventCallback", "systemEventCallback", "beatChangedCallback",
    "systemEventKind", "callbackBody", "constrainToRangeOrSequence", "constrainItem",
    "midiNoteNameOrInteger", "generatorName", "timeX", "timeY", "widgetObjectName", "newBarNumber",
    "newBeatNumber", "newTickNumber", "parameterNumber", "parameterValue", "pluginObjectName",
    "oldVariation", "newVariation", "oldSong", "newSong", "oldSongpart", "newSongpart",
    "oldRackspace", "newRackspace", "oscMessageArg", "newValue", "midiMessageArg", "msCount",
    "midiObjectName", "midiEventKind", "functionDeclaration", "internalFunctionDeclaration",
    "externalFunctionDeclaration", "deprecated", "formalParameterList", "formalParameter",
    "anotherFormalParameter", "assignment", "appendment", "ifStatement", "thenPart", "elsePart",
    "elsifPart", "selectStatement", "whileStatement", "cForStatement", "booleanExpression",
    "assign", "expression", "range", "arrayQualifier", "comparison", "equality", "value",
    "arrayValue", "conditionalExpression", "constantValue", "emptyArray", "constantInteger",
    "compileTimeConstantValue", "procedureCall", "methodCall", "functionCall",
    "regularFunctionCall", "builtinFunctionCall", "writeFunctionCall", "sendOSCMessageFunctionCall",
    "oscMessageList", "oscMessage", "optionalSendOSCTo", "actualParameterList", "actualParameter",
    "anotherActualParameter", "type", "add", "mult", "bitshift",
};
} // namespace

// The numbers are compiled into the compiler's code as enum constants.
static_assert (BrisaneScriptParser::OSCAddress == 1 && BrisaneScriptParser::GlobalTransposeChanged == 51);
// Pinning both ends of a run guards what lies between: one more token type between these two would
// make Semicolon 141 and stop the build.
static_assert (BrisaneScriptParser::MidiNoteName == 107 && BrisaneScriptParser::Semicolon == 140);
// The lexer has its own enum, separate from the parser's, so its last stretch is checked through
// the lexer class.
static_assert (BrisaneScriptLexer::Identifier == 142 && BrisaneScriptLexer::WS == 149);
// Rule indexes count from 0, while token types count from 1.
static_assert (BrisaneScriptParser::RuleProgram == 0 && BrisaneScriptParser::RuleCallbackBlock == 28);
// A rule added between callbackBlock at 28 and callbackBody at 64 would push the latter to 65 and
// fail here, before any test runs.
static_assert (BrisaneScriptParser::RuleCallbackBody == 64 && BrisaneScriptParser::RuleFunctionDeclaration == 92);
// Index 138 is the last rule, which agrees with the 139 names the rule table must hold.
static_assert (BrisaneScriptParser::RuleBooleanExpression == 108 && BrisaneScriptParser::RuleBitshift == 138);

TEST (GrammarVocabulary, EveryTokenTypeHasItsNumberAndNames)
{
    // A row lost from the table would otherwise just go unchecked, since the loop below visits
    // only the rows that exist.
    ASSERT_EQ (std::size (tokenTable), 149u);

    // The names do not depend on any input, so an empty text is enough to get a lexer and a parser
    // to ask.
    kvtest::ScriptParseHarness h ("");
    const auto& lexerNames = h.lexer.getRuleNames();
    // This has to stop the test rather than merely record a failure, because the list is indexed
    // by token type below and a shorter one would be read past its end. ANTLR lists fragment rules
    // here too, so the equal count also means that there is one lexer rule for each token type.
    ASSERT_EQ (lexerNames.size(), 149u);

    // Lexer and parser each carry a vocabulary. A token must have the same names in both, so the
    // same table is held against each.
    for (const antlr4::dfa::Vocabulary* vocabulary : { &h.lexer.getVocabulary(), &h.parser.getVocabulary() })
    {
        // With the table ending at 149 as well, no token type lies beyond the rows.
        EXPECT_EQ (vocabulary->getMaxTokenType(), 149u);

        for (const auto& row : tokenTable)
        {
            // Adds the token's name to any failure in this pass, as the compared values alone may
            // not tell which row went wrong.
            SCOPED_TRACE (row.symbolicName);
            const auto type = static_cast<size_t> (row.type);
            EXPECT_EQ (vocabulary->getSymbolicName (type), row.symbolicName);
            EXPECT_EQ (vocabulary->getLiteralName (type), row.literalName);
            // The display name prefers the literal and falls back to the symbolic name: type 112
            // shows as '<<' in its quotes, type 88 as End.
            EXPECT_EQ (vocabulary->getDisplayName (type),
                       std::string (row.literalName).empty() ? row.symbolicName : row.literalName);
            // Lexer rules are listed from 0 and types start at 1, hence the shift: OSCAddress is
            // type 1 and sits at index 0.
            EXPECT_EQ (lexerNames[type - 1], row.symbolicName);
        }
    }
}

// This older flat list holds one string for each type, the literal name if there is one and the
// symbolic name otherwise.
TEST (GrammarVocabulary, TokenNameListsShowInvalidForTypeZero)
{
    kvtest::ScriptParseHarness h ("");
    for (const auto* names : { &h.lexer.getTokenNames(), &h.parser.getTokenNames() })
    {
        // The 149 token types plus the unused slot for type 0. A wrong size ends the test before
        // the lookups below index into the list.
        ASSERT_EQ (names->size(), 150u);
        EXPECT_EQ ((*names)[0], "<INVALID>");
        // Semicolon has a literal, so that is shown, quotes included; the two after it have none
        // and show their symbolic names.
        EXPECT_EQ ((*names)[BrisaneScriptParser::Semicolon], "';'");
        EXPECT_EQ ((*names)[BrisaneScriptParser::End], "End");
        EXPECT_EQ ((*names)[BrisaneScriptParser::Identifier], "Identifier");
    }
}

TEST (GrammarVocabulary, RuleNamesAreInRuleOrder)
{
    ASSERT_EQ (std::size (ruleTable), 139u);

    kvtest::ScriptParseHarness h ("");
    const auto& names = h.parser.getRuleNames();
    // The loop runs to the size of the parser's list but also indexes the expected table, so both
    // sizes must be settled before it starts.
    ASSERT_EQ (names.size(), 139u);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ (names[i], ruleTable[i]) << "rule " << i;
}

TEST (GrammarVocabulary, GrammarChannelsModesAndRuntime)
{
    kvtest::ScriptParseHarness h ("");
    // Both recognizers name the same file because they come from one combined grammar.
    EXPECT_EQ (h.lexer.getGrammarFileName(), "BrisaneScript.g4");
    EXPECT_EQ (h.parser.getGrammarFileName(), "BrisaneScript.g4");
    // The position in this list is the channel number, so 0 is the default channel and 1 the
    // hidden one.
    EXPECT_EQ (h.lexer.getChannelNames(), (std::vector<std::string> { "DEFAULT_TOKEN_CHANNEL", "HIDDEN" }));
    // A single mode means that the lexer never switches to another set of rules partway through a
    // text.
    EXPECT_EQ (h.lexer.getModeNames(), (std::vector<std::string> { "DEFAULT_MODE" }));

    // The generated code is run by the 4.9 C++ runtime.
    EXPECT_EQ (antlr4::RuntimeMetaData::VERSION.substr (0, 3), "4.9");
    // Comparing three characters ignores the patch level but still tells minor versions apart: any
    // 4.9.x passes, while 4.10 is cut to "4.1" and fails.
    EXPECT_EQ (antlr4::RuntimeMetaData::getRuntimeVersion().substr (0, 3), "4.9");

    // The prediction network has one decision per choice point of the grammar.
    EXPECT_EQ (h.lexer.getATN().getNumberOfDecisions(), 34u);
    // A grammar change that adds or removes an alternative, option or loop usually moves this
    // count, even when all names and numbers stay the same.
    EXPECT_EQ (h.parser.getATN().getNumberOfDecisions(), 95u);
    // The simulators keep one cached automaton for each decision, looked up by decision number, so
    // these sizes must equal the two counts above.
    EXPECT_EQ (h.lexer.getInterpreter<antlr4::atn::LexerATNSimulator>()->_decisionToDFA.size(), 34u);
    EXPECT_EQ (h.parser.getInterpreter<antlr4::atn::ParserATNSimulator>()->decisionToDFA.size(), 95u);
}

TEST (GrammarVocabulary, ContextsAnswerTheirRuleIndex)
{
    // Only rules this script goes through leave a node in the tree, so the check covers the
    // callback, its parameter and the assignment, along with the rules that lead to them.
    kvtest::ScriptParseHarness h ("on TimerTick(ms : double) x = 1 end");
    auto* program = h.parse ("program");
    // After a syntax error the tree would be shaped by recovery rather than by the script, so the
    // walk starts only from a clean parse.
    ASSERT_TRUE (h.isClean()) << h.firstError();

    // Every node's rule index names the rule that built it, and its class is
    // named after that rule.
    std::function<void (antlr4::tree::ParseTree*)> check = [&] (antlr4::tree::ParseTree* node)
    {
        // Leaves hold a token and have no rule index, so the cast fails for them and the recursion
        // ends there.
        if (auto* ctx = dynamic_cast<antlr4::ParserRuleContext*> (node))
        {
            const auto& ruleName = h.parser.getRuleNames()[ctx->getRuleIndex()];
            // Dereferencing makes typeid report the object's actual class instead of the base
            // class the pointer is declared with.
            std::string className = typeid (*ctx).name();
            auto expected = ruleName + "Context";
            // Rule names start in lower case and class names in upper case, so "program" becomes
            // "ProgramContext".
            expected[0] = static_cast<char> (std::toupper (expected[0]));
            // Mangled names carry the length before each name part.
            expected = std::to_string (expected.size()) + expected;
            // The length keeps one name from matching the tail of another. "ProgramContext" is
            // sought as "14ProgramContext", and for the rule "value" the text "12ValueContext"
            // does not occur in "20ConstantValueContext", though the bare name would.
            EXPECT_NE (className.find (expected), std::string::npos) << className << " for " << ruleName;
            for (auto* child : ctx->children)
                check (child);
        }
    };
    // The lambda calls itself through the std::function it captured by reference, so the walk can
    // begin only once that variable has been assigned.
    check (program);
}
