// Parser: every callback kind with its arguments and clauses, the callback
// body, MIDI event constraints and the timeline body.
#include "ScriptParseHarness.h"

#include <gtest/gtest.h>

using AutoGen::BrisaneScriptParser;

// Each row names a start rule, a script fragment and the tree it must give, written as nested
// parentheses with the rule name first. A rule that matched no tokens still shows up, as a bare
// name without parentheses: `statements` in an empty body, `optionalArray` after a plain type,
// `arrayQualifier` after a variable with no index. Renaming a rule, or putting a new rule between
// two existing ones, therefore changes many expected strings at once, even if the accepted scripts
// stay the same.
TEST (GrammarCallbacks, EveryCallbackKind)
{
    // Tokens keep the script's own spelling, so `On` and `on` appear as typed. In the long
    // constraint row `-1` turns into `- 1`, because sign and number are separate tokens, while
    // `Bb1` stays whole. ParameterValueChanged leads to two different rules: with From it becomes
    // a pluginParameterChangeCallback, with Matching a scriptletParameterChangeCallback. Timeline
    // statements need no separator before the next entry: in `x = 1 9:3 x = 2` the value 1 ends
    // the first group and `9:3` opens the second.
    kvtest::expectTrees ({
    { "callbackBlock",
      "On Activate end",
      "(callbackBlock On (callbackFunction (activateCallback Activate (callbackBody statements end))))" },
    { "callbackBlock",
      "On Deactivate end",
      "(callbackBlock On (callbackFunction (deactivateCallback Deactivate (callbackBody statements end))))" },
    { "callbackBlock",
      "on TimerTick(ms : double) end",
      "(callbackBlock on (callbackFunction (timerTickCallback TimerTick ( (msCount (formalParameter ms : (type double))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "on Activate var i : integer i = 1 end",
      "(callbackBlock on (callbackFunction (activateCallback Activate (callbackBody (declarations var (declaration (identifierList i) : (type integer) optionalArray)) (statements (statement (assignment i arrayQualifier (assign =) (expression (value (constantValue 1)))))) end))))" },
    { "callbackBlock",
      "On NoteEvent(m : NoteMessage) Matching [C1..Bb1] From Keys end",
      "(callbackBlock On (callbackFunction (midiEventCallback (midiEventKind NoteEvent) ( (midiMessageArg (formalParameter m : (type NoteMessage))) ) (constrainToRangeOrSequence Matching (constrainItem [ (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue C1))) .. (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue Bb1))) ])) From (midiObjectName Keys) (callbackBody statements end))))" },
    { "callbackBlock",
      "on NoteEvent(m : NoteMessage) matching C3, [C4 .. C5], 60, \"Alias\", -1, LOW, +2 end",
      "(callbackBlock on (callbackFunction (midiEventCallback (midiEventKind NoteEvent) ( (midiMessageArg (formalParameter m : (type NoteMessage))) ) (constrainToRangeOrSequence matching (constrainItem (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue C3)))) , (constrainItem [ (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue C4))) .. (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue C5))) ]) , (constrainItem (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue 60)))) , (constrainItem \"Alias\") , (constrainItem (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue - 1)))) , (constrainItem (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue LOW)))) , (constrainItem (midiNoteNameOrInteger (constantInteger (compileTimeConstantValue + 2))))) (callbackBody statements end))))" },
    { "callbackBlock",
      "On ControlChangeEvent(c : ControlChangeMessage) From MidiIn1 end",
      "(callbackBlock On (callbackFunction (midiEventCallback (midiEventKind ControlChangeEvent) ( (midiMessageArg (formalParameter c : (type ControlChangeMessage))) ) From (midiObjectName MidiIn1) (callbackBody statements end))))" },
    { "callbackBlock",
      "On SysexEvent(s : SysexMessage) end",
      "(callbackBlock On (callbackFunction (midiEventCallback (midiEventKind SysexEvent) ( (midiMessageArg (formalParameter s : (type SysexMessage))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On WidgetValueChanged(v : Double) From Knob1, Knob2 end",
      "(callbackBlock On (callbackFunction (widgetChangeCallback WidgetValueChanged ( (newValue (formalParameter v : (type Double))) ) From (widgetIdentifierList Knob1 , Knob2) (callbackBody statements end))))" },
    { "callbackBlock",
      "On WidgetValueChanged(w : Widget, i : Integer, v : Double) From Knob1 end",
      "(callbackBlock On (callbackFunction (widgetChangeCallback WidgetValueChanged ( (widgetInfo (newValue (formalParameter w : (type Widget))) , (newValue (formalParameter i : (type Integer))) ,) (newValue (formalParameter v : (type Double))) ) From (widgetIdentifierList Knob1) (callbackBody statements end))))" },
    { "callbackBlock",
      "On ParameterValueChanged Matching Gain, Pan end",
      "(callbackBlock On (callbackFunction (scriptletParameterChangeCallback ParameterValueChanged Matching (matchingParameterIdentifierList Gain , Pan) (callbackBody statements end))))" },
    { "callbackBlock",
      "On ParameterValueChanged(n : Integer, v : Double) From Synth end",
      "(callbackBlock On (callbackFunction (pluginParameterChangeCallback ParameterValueChanged ( (parameterNumber (formalParameter n : (type Integer))) , (parameterValue (formalParameter v : (type Double))) ) From (pluginObjectName Synth) (callbackBody statements end))))" },
    { "callbackBlock",
      "On ParameterValueChanged(p : Parameter, i : Integer) Matching Gain end",
      "(callbackBlock On (callbackFunction (scriptletParameterChangeCallback ParameterValueChanged (scriptletParameterInfo ( (newValue (formalParameter p : Parameter)) , (newValue (formalParameter i : (type Integer))) )) Matching (matchingParameterIdentifierList Gain) (callbackBody statements end))))" },
    { "callbackBlock",
      "On ScriptletEnabled end",
      "(callbackBlock On (callbackFunction (scriptletEnabledCallback ScriptletEnabled (callbackBody statements end))))" },
    { "callbackBlock",
      "On Variation(oldV : Integer, newV : Integer) end",
      "(callbackBlock On (callbackFunction (variationCallback Variation ( (oldVariation (formalParameter oldV : (type Integer))) , (newVariation (formalParameter newV : (type Integer))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On Song(a : Integer, b : Integer) end",
      "(callbackBlock On (callbackFunction (songCallback Song ( (oldSong (formalParameter a : (type Integer))) , (newSong (formalParameter b : (type Integer))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On Songpart(a : Integer, b : Integer) end",
      "(callbackBlock On (callbackFunction (songpartCallback Songpart ( (oldSongpart (formalParameter a : (type Integer))) , (newSongpart (formalParameter b : (type Integer))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On Rackspace(a : Integer, b : Integer) end",
      "(callbackBlock On (callbackFunction (rackspaceCallback Rackspace ( (oldRackspace (formalParameter a : (type Integer))) , (newRackspace (formalParameter b : (type Integer))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On TimePassing(x : Integer, y : Double) From Gen1 end",
      "(callbackBlock On (callbackFunction (generatorRunningCallback TimePassing ( (timeX (formalParameter x : (type Integer))) , (timeY (formalParameter y : (type Double))) ) From (generatorName Gen1) (callbackBody statements end))))" },
    { "callbackBlock",
      "On GeneratorRunning(x : Integer, y : Double) From Gen1 end",
      "(callbackBlock On (callbackFunction (generatorRunningCallback GeneratorRunning ( (timeX (formalParameter x : (type Integer))) , (timeY (formalParameter y : (type Double))) ) From (generatorName Gen1) (callbackBody statements end))))" },
    { "callbackBlock",
      "On GeneratorEndCycle(x : Integer) From Gen1 end",
      "(callbackBlock On (callbackFunction (generatorEndCycleCallback GeneratorEndCycle ( (timeX (formalParameter x : (type Integer))) ) From (generatorName Gen1) (callbackBody statements end))))" },
    { "callbackBlock",
      "On OSCMessageReceived(m : OSCMessage) Matching \"/a\", /b/c2, /d_e end",
      "(callbackBlock On (callbackFunction (oscEventCallback OSCMessageReceived ( (oscMessageArg (formalParameter m : (type OSCMessage))) ) Matching (oscAddressList (oscAddressItem \"/a\") , (oscAddressItem (oscAddressConstant / b / c2)) , (oscAddressItem (oscAddressConstant / d_e))) (callbackBody statements end))))" },
    { "callbackBlock",
      "On OSCMessageReceived(i : Integer, m : OSCMessage) Matching /x end",
      "(callbackBlock On (callbackFunction (oscEventCallback OSCMessageReceived ( (newValue (formalParameter i : (type Integer))) , (oscMessageArg (formalParameter m : (type OSCMessage))) ) Matching (oscAddressList (oscAddressItem (oscAddressConstant / x))) (callbackBody statements end))))" },
    { "callbackBlock",
      "On TempoChanged(bpm : Double) end",
      "(callbackBlock On (callbackFunction (tempoChangedCallback TempoChanged ( (newValue (formalParameter bpm : (type Double))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On SystemEvent Matching GigLoaded end",
      "(callbackBlock On (callbackFunction (systemEventCallback SystemEvent Matching (systemEventKind GigLoaded) (callbackBody statements end))))" },
    { "callbackBlock",
      "On SystemEvent(v : Double) Matching PlayheadStateChanged end",
      "(callbackBlock On (callbackFunction (systemEventCallback SystemEvent ( (newValue (formalParameter v : (type Double))) ) Matching (systemEventKind PlayheadStateChanged) (callbackBody statements end))))" },
    { "callbackBlock",
      "On BeatChanged(bar : Integer, beat : Integer) Synced end",
      "(callbackBlock On (callbackFunction (beatChangedCallback BeatChanged ( (newBarNumber (formalParameter bar : (type Integer))) , (newBeatNumber (formalParameter beat : (type Integer))) ) Synced (callbackBody statements end))))" },
    { "callbackBlock",
      "On BeatChanged(bar : Integer, beat : Integer, tick : Integer) end",
      "(callbackBlock On (callbackFunction (beatChangedCallback BeatChanged ( (newBarNumber (formalParameter bar : (type Integer))) , (newBeatNumber (formalParameter beat : (type Integer))) , (newTickNumber (formalParameter tick : (type Integer))) ) (callbackBody statements end))))" },
    { "callbackBlock",
      "On Keystroke \"ctrl+a\" end",
      "(callbackBlock On (callbackFunction (keystrokesCallback Keystroke \"ctrl+a\" (callbackBody statements end))))" },
    { "callbackBlock",
      "On Keystrokes Matching \"x\" Description \"Does x\" Menu end",
      "(callbackBlock On (callbackFunction (keystrokesCallback Keystrokes Matching \"x\" Description \"Does x\" Menu (callbackBody statements end))))" },
    { "callbackBlock",
      "On Keystroke \"y\" Description \"Why\" end",
      "(callbackBlock On (callbackFunction (keystrokesCallback Keystroke \"y\" Description \"Why\" (callbackBody statements end))))" },
    { "callbackBlock",
      "On Timeline 1:1, 5:1 x = 1 9:3 x = 2 end",
      "(callbackBlock On (callbackFunction (timelineCallback Timeline (timelineCallbackBody (timelineEntries (timelineEntryList (timelineEntry 1 : 1) , (timelineEntry 5 : 1)) (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 1))))))) (timelineEntries (timelineEntryList (timelineEntry 9 : 3)) (statements (statement (assignment x arrayQualifier (assign =) (expression (value (constantValue 2))))))) end))))" },
    { "callbackBlock",
      "On Timeline(bar : Integer, beat : Integer) EveryBeat var n : Integer Prolog n = 0 End 1:1 n = 1 Epilog n = 2 End End",
      "(callbackBlock On (callbackFunction (timelineCallback Timeline ( (newBarNumber (formalParameter bar : (type Integer))) , (newBeatNumber (formalParameter beat : (type Integer))) ) (timelineCallbackBody EveryBeat (declarations var (declaration (identifierList n) : (type Integer) optionalArray)) (timelineProlog Prolog (statements (statement (assignment n arrayQualifier (assign =) (expression (value (constantValue 0)))))) End) (timelineEntries (timelineEntryList (timelineEntry 1 : 1)) (statements (statement (assignment n arrayQualifier (assign =) (expression (value (constantValue 1))))))) (timelineEpilog Epilog (statements (statement (assignment n arrayQualifier (assign =) (expression (value (constantValue 2)))))) End) End))))" },
    { "callbackBlock",
      "On Timeline(bar : Integer, beat : Integer, tick : Integer) 2:4 end",
      "(callbackBlock On (callbackFunction (timelineCallback Timeline ( (newBarNumber (formalParameter bar : (type Integer))) , (newBeatNumber (formalParameter beat : (type Integer))) , (newTickNumber (formalParameter tick : (type Integer))) ) (timelineCallbackBody (timelineEntries (timelineEntryList (timelineEntry 2 : 4)) statements) end))))" },
    { "callbackBlock",
      "On DeviceStatusChanged(name : String, connected : Boolean, reserved : Integer) end",
      "(callbackBlock On (callbackFunction (deviceStatusChangedCallback DeviceStatusChanged ( (deviceName (formalParameter name : (type String))) , (deviceConnected (formalParameter connected : (type Boolean))) , (deviceReserved (formalParameter reserved : (type Integer))) ) (callbackBody statements end))))" },

    });
}

// A row proves its point only while the intended defect is the sole reason it fails. Many rows are
// one step away from a script accepted above: `on TimerTick(ms : double) end` parses, and the same
// text with `timertick` does not, so the letter case of that keyword matters. When the grammar
// gains a feature, check whether a row here has become valid, and keep the rest of its text well
// formed when editing it.
TEST (GrammarCallbacks, RejectsMalformedCallbacks)
{
    // Several rows fix how many arguments a callback takes. BeatChanged accepts two or three, so
    // one fails; WidgetValueChanged accepts one or three, so two fail; Song needs both values.
    // Others fix the clauses: GeneratorEndCycle and WidgetValueChanged need From, and an OSC
    // callback needs Matching. For MIDI events both clauses are optional, but Matching must come
    // before From. A timeline position is a pair of integers, which is why `x:1` and `1:C4` both
    // fail.
    kvtest::expectRejected ({
        "On Foo end",
        "On Activate x = 1",                                               // no End
        "on Activate i = 1 var j : integer end",                           // declaration after a statement
        "on TimerTick(ms) end",                                            // arguments carry a type
        "on timertick(ms : double) end",
        "On NoteEvent(m : NoteMessage) From Keys Matching [C1..Bb1] end",  // clauses out of order
        "On NoteEvent m : NoteMessage end",
        "On NoteEvent(m : NoteMessage, n : NoteMessage) end",
        "on NoteEvent(m : NoteMessage) matching [C4 .. ] end",
        "on NoteEvent(m : NoteMessage) matching [C4 .. C5 end",
        "on NoteEvent(m : NoteMessage) matching end",
        "On WidgetValueChanged(a : Widget, v : Double) From K end",        // two arguments
        "On WidgetValueChanged(v : Double) end",
        "On ParameterValueChanged(n : Integer, v : Double) end",
        "On ParameterValueChanged From Synth end",
        "On OSCMessageReceived(m : OSCMessage) end",
        "On OSCMessageReceived(m : OSCMessage) Matching /a/2b end",        // address parts are identifiers
        "On OSCMessageReceived(m : OSCMessage) Matching /a/on end",        // and not keywords
        "On SystemEvent Matching Foo end",
        "On SystemEvent end",
        "On BeatChanged Synced end",
        "On BeatChanged(a : Integer) end",
        "On Keystroke x end",
        "On Keystroke Description \"d\" end",
        "On Timeline end",
        "On Timeline Prolog x = 1 End End",                                // a prolog but no entry
        "On Timeline x:1 end",
        "On Timeline 1:C4 end",
        "On Song(a : Integer) end",
        "On DeviceStatusChanged(a : String, b : Boolean) end",
        "On GeneratorEndCycle(x : Integer) end",
    });
}

// The script holds the three shapes a constraint item can take, and the labels tell them apart. A
// lone value sets `single`, and a range sets `low` and `high` together. For `7, [C1 .. 20], "Fader
// 1"`, item 0 has single 7, item 1 has low C1 and high 20, and item 2 carries only a string token.
// Code that reads the tree can rely on these null checks, so the tests assert the unset labels as
// well as the set ones.
TEST (GrammarCallbacks, ConstraintItemLabels)
{
    // The range mixes a note name with an integer. That is valid because both ends are parsed by
    // the same rule, midiNoteNameOrInteger, which also covers the lone 7.
    kvtest::ScriptParseHarness h ("On ControlChangeEvent(c : ControlChangeMessage) Matching 7, [C1 .. 20], \"Fader 1\" end");
    // The start rule is chosen by name at run time, so the result needs a cast to its typed
    // context. A rule name that does not fit the cast type would give null here, and the accessor
    // chain further down would then dereference it.
    auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
    // Errors must be checked before the tree is read. ANTLR recovers from a syntax error and still
    // hands back a context, whose children and labels may be null. ASSERT leaves the test at this
    // point, while EXPECT would run on into those null pointers.
    ASSERT_TRUE (h.isClean()) << h.firstError();

    // callbackFunction has a separate child rule for each family of callbacks, and the accessors
    // of the alternatives that did not match return null. NoteEvent, ControlChangeEvent and
    // SysexEvent share midiEventCallback and differ only in its midiEventKind child.
    auto* constraint = block->callbackFunction()->midiEventCallback()->constrainToRangeOrSequence();
    // The constraint exists only when the script has a Matching clause; for `On SysexEvent(s :
    // SysexMessage) end` this pointer would be null.
    ASSERT_NE (constraint, nullptr);
    // Without an index the accessor returns all items. The commas between them are children of the
    // constraint too, but they are tokens and do not count, so the size is 3 and not 5. The
    // indexed calls below depend on this size, hence ASSERT.
    ASSERT_EQ (constraint->constrainItem().size(), 3u);

    auto* single = constraint->constrainItem (0);
    ASSERT_NE (single->single, nullptr);
    // The parser keeps the source text and does no conversion: this is the string 7, and the lower
    // bound further down stays C1 instead of becoming a note number.
    EXPECT_EQ (single->single->getText(), "7");
    EXPECT_EQ (single->low, nullptr);
    EXPECT_EQ (single->high, nullptr);

    auto* range = constraint->constrainItem (1);
    // In a range both bounds are of the same rule as a lone value, so only the labels show which
    // shape was parsed. Code that looked just at the first midiNoteNameOrInteger child would take
    // `[C1 .. 20]` for the single value C1.
    EXPECT_EQ (range->single, nullptr);
    ASSERT_NE (range->low, nullptr);
    ASSERT_NE (range->high, nullptr);
    EXPECT_EQ (range->low->getText(), "C1");
    EXPECT_EQ (range->high->getText(), "20");
    // A label points at the child node itself and is not a copy, so comparing pointers is valid.
    // The index counts only children of this rule, skipping the brackets and the dots, which makes
    // the upper bound number 1.
    EXPECT_EQ (range->midiNoteNameOrInteger (1), range->high);

    // A string names a rig control alias: no value label is set.
    auto* alias = constraint->constrainItem (2);
    EXPECT_EQ (alias->single, nullptr);
    EXPECT_EQ (alias->low, nullptr);
    EXPECT_EQ (alias->high, nullptr);
    ASSERT_NE (alias->StringConstant(), nullptr);
    // The token text includes its quotation marks: `"Fader 1"` comes back with nine characters,
    // not seven. Code that compares it with a plain name has to remove the quotes first.
    EXPECT_EQ (alias->StringConstant()->getText(), "\"Fader 1\"");
}

// Every block builds its own harness, so the errors and tree of one script do not mix with those
// of the next. A failed ASSERT returns from the whole test function, not just from its block, so a
// parse error in an early block also hides the results of the later ones.
TEST (GrammarCallbacks, ArgumentAndClauseLabels)
{
    {
        // The comma puts both positions into one entry list, so they share a single statement
        // group, which is empty here. Without the comma `2:1` would start a second group, as `9:3`
        // does in the tree test.
        kvtest::ScriptParseHarness h ("On Timeline 17:3, 2:1 end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        // timelineEntries (0) is the first group of positions with its statements. Further groups
        // would follow under higher indexes.
        auto* list = block->callbackFunction()->timelineCallback()->timelineCallbackBody()->timelineEntries (0)->timelineEntryList();
        ASSERT_EQ (list->timelineEntry().size(), 2u);
        // The number before the colon is the bar and the one after it is the beat. Entries keep
        // the order of the script: 17:3 stays ahead of 2:1, so code that needs them in time order
        // must sort them itself.
        EXPECT_EQ (list->timelineEntry (0)->bar->getText(), "17");
        EXPECT_EQ (list->timelineEntry (0)->beat->getText(), "3");
        EXPECT_EQ (list->timelineEntry (1)->bar->getText(), "2");
    }
    {
        kvtest::ScriptParseHarness h ("On Keystroke \"k\" Description \"Does k\" Menu end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        auto* keys = block->callbackFunction()->keystrokesCallback();
        // The key sequence and the description are both string tokens directly under the same
        // rule. The labels identify them without counting strings, which matters because the
        // description may be absent.
        EXPECT_EQ (keys->keySequence->getText(), "\"k\"");
        // Without a Description clause this label is null, as it would be for `On Keystroke
        // "ctrl+a" end`, so it is tested before its text is read.
        ASSERT_NE (keys->descriptionText, nullptr);
        EXPECT_EQ (keys->descriptionText->getText(), "\"Does k\"");
        // Menu and Matching are bare optional keywords. Their accessor returns the token's node if
        // the word was written and null if not, so the pointer itself works as the flag.
        EXPECT_NE (keys->Menu(), nullptr);
        EXPECT_EQ (keys->Matching(), nullptr);
    }
    {
        kvtest::ScriptParseHarness h ("On OSCMessageReceived(i : Integer, m : OSCMessage) Matching /x end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        auto* osc = block->callbackFunction()->oscEventCallback();
        // The index argument is parsed by the general newValue rule, so in the printed tree
        // nothing but its position sets it apart. The label gives it a fixed name and also records
        // whether it was written at all.
        ASSERT_NE (osc->indexArg, nullptr);
        EXPECT_EQ (osc->indexArg->formalParameter()->Identifier()->getText(), "i");
        EXPECT_EQ (osc->oscMessageArg()->formalParameter()->Identifier()->getText(), "m");
    }
    {
        // Without the index argument the label stays empty.
        kvtest::ScriptParseHarness h ("On OSCMessageReceived(m : OSCMessage) Matching \"/x\" end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        // The message argument is mandatory and the index is not, so only indexArg needs a null
        // check. The address here is a quoted string, while the block before uses the bare form
        // `/x`; the address form has no influence on the label.
        EXPECT_EQ (block->callbackFunction()->oscEventCallback()->indexArg, nullptr);
    }
    {
        kvtest::ScriptParseHarness h ("On WidgetValueChanged(w : Widget, i : Integer, v : Double) From K end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        // widgetInfo wraps the two leading arguments, together with the comma after the second, as
        // one optional unit. This is why WidgetValueChanged takes one argument or three: for `(v :
        // Double)` the node is missing, and for two arguments the unit is incomplete.
        auto* info = block->callbackFunction()->widgetChangeCallback()->widgetInfo();
        ASSERT_NE (info, nullptr);
        // The widget, the index and the new value all use the newValue rule, so the node type does
        // not tell which is which. The grammar attaches the labels by position: the first argument
        // is the widget, the second the index.
        EXPECT_EQ (info->widgetArg->formalParameter()->Identifier()->getText(), "w");
        EXPECT_EQ (info->indexArg->formalParameter()->Identifier()->getText(), "i");
    }
    {
        kvtest::ScriptParseHarness h ("On ParameterValueChanged(p : Parameter, i : Integer) Matching Gain, Pan end");
        auto* block = dynamic_cast<BrisaneScriptParser::CallbackBlockContext*> (h.parse ("callbackBlock"));
        ASSERT_TRUE (h.isClean()) << h.firstError();
        auto* cb = block->callbackFunction()->scriptletParameterChangeCallback();
        // Two rules begin with the word ParameterValueChanged. A non-null result shows that the
        // parser took the one with a Matching clause; with `From Synth` the plugin variant would
        // be set and this one null.
        ASSERT_NE (cb, nullptr);
        // `Parameter` is a keyword token placed directly under formalParameter, with no type node
        // around it, in contrast to `(type Integer)` for the second argument. Code that reads
        // argument types only through the type rule would find nothing here.
        EXPECT_EQ (cb->scriptletParameterInfo()->parameterArg->formalParameter()->Parameter()->getText(), "Parameter");
        EXPECT_EQ (cb->scriptletParameterInfo()->indexArg->formalParameter()->Identifier()->getText(), "i");
        // The accessor gathers the identifier tokens and leaves out the comma, so `Gain, Pan`
        // counts as two.
        EXPECT_EQ (cb->matchingParameterIdentifierList()->Identifier().size(), 2u);
    }
}
