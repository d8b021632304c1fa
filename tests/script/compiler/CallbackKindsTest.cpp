// Every callback kind: the owners that accept it and the entry names it makes, the
// exact error where it is refused, duplicates, and argument layouts.
#include "CompilerTestSupport.h"

using namespace kvtest;

namespace
{
constexpr auto R = ScriptOwnerKind::rackspace;
constexpr auto G = ScriptOwnerKind::globalRackspace;
constexpr auto S = ScriptOwnerKind::song;
constexpr auto L = ScriptOwnerKind::scriptlet;
constexpr auto Gig = ScriptOwnerKind::gigScript;
// expectOwners walks this list, so an owner kind left out of it is tested neither for acceptance
// nor for refusal.
const ScriptOwnerKind allKinds[] = { R, G, S, L, Gig };

// For each owner kind: the script compiles and makes the entry, or fails with the
// message at line 1, column 4 (the keyword after "On ").
void expectOwners (const char* script, const char* entry, std::initializer_list<ScriptOwnerKind> allowed, const char* refusal)
{
    // An owner missing from the allowed list must be refused, so one call covers both sides of the
    // rule. When all five are allowed, the refusal text is never compared.
    for (auto kind : allKinds)
    {
        auto c = compileScript (kind, script);

        if (std::find (allowed.begin(), allowed.end(), kind) != allowed.end())
        {
            EXPECT_TRUE (c.ok()) << script << " as " << (int) kind << ": " << c.result.message;
            EXPECT_EQ (c.callbacks.count (entry), 1u) << script << " as " << (int) kind;
        }
        else
        {
            // The whole message is compared, including the owner's prefix and the blank that ends
            // many refusal texts. Changing the wording or the spacing in the compiler breaks these
            // rows.
            EXPECT_EQ (c.result.message, prefixOf (kind) + "Semantic error in \"Main\": Line 1, Col 4: " + refusal)
                << script << " as " << (int) kind;
        }
    }
}

// The parameters of the callback's code, read back from what its body stores.
std::vector<std::string> storesOf (const Compiled& c, const char* callback)
{
    std::vector<std::string> loads;

    // rfind with position 0 is a prefix test. What follows the instruction name and its blank is
    // the offset, so "PushLocalVariableAddress -16" yields "-16". Offsets come in the order the
    // body reads them, one for each read, and a parameter that is never read does not appear.
    for (auto& line : c.listing (callback))
        if (line.rfind ("PushLocalVariableAddress", 0) == 0)
            loads.push_back (line.substr (std::string ("PushLocalVariableAddress ").size()));

    return loads;
}
}

TEST (CallbackKinds, FixedNamesAndTheirOwners)
{
    // Entry names are fixed strings that the lookup must match exactly, and they do not always
    // follow the keyword: DeviceStatusChanged becomes $devicestatus and PlayheadStateChanged
    // becomes $sysEvent_Playhead.
    expectOwners ("On Variation(a : Integer, b : Integer) End", "$variation", { R, G, Gig }, "Not valid in this script entity. ");
    expectOwners ("On Song(a : Integer, b : Integer) End", "$song", { Gig }, "Allowed in gig script only. ");
    expectOwners ("On Songpart(a : Integer, b : Integer) End", "$songpart", { S, Gig }, "Not valid in this script entity. ");
    expectOwners ("On Rackspace(a : Integer, b : Integer) End", "$rackspace", { G, Gig }, "Allowed in GigScript or Global Rackspace only. ");
    expectOwners ("On DeviceStatusChanged(n : String, c : Boolean, r : Integer) End", "$devicestatus", { Gig }, "Allowed in GigScript only. ");
    expectOwners ("On TimerTick(ms : Double) End", "$timertick", { R, G, S, L, Gig }, "");
    expectOwners ("On TempoChanged(t : Double) End", "$tempochanged", { R, G }, "Allowed in rackspace script only. ");
    expectOwners ("On BeatChanged(bar : Integer, beat : Integer) End", "$beatchanged", { R, G, S, Gig }, "Not valid in this script entity. ");
    expectOwners ("On ScriptletEnabled End", "$scriptletenabled", { L }, "Allowed in scriptlet plugin only. ");
    // The key text is appended to the entry name unchanged, blank included, so different keys give
    // different entries.
    expectOwners ("On Keystrokes \"ctrl a\" End", "$keystroke_ctrl a", { Gig }, "Allowed in gig script only. ");
    expectOwners ("On SystemEvent(p : Double) Matching PlayheadStateChanged End", "$sysEvent_Playhead", { R, G, S, L, Gig }, "");
    expectOwners ("On SystemEvent(t : Double) Matching TapTempo End", "$sysEvent_Tap", { R, G }, "Allowed in rackspace script only. ");
    expectOwners ("On SystemEvent Matching GigLoaded End", "$sysEvent_GigLoaded", { Gig }, "Allowed in gig script only. ");
    expectOwners ("On SystemEvent(t : Integer) Matching GlobalTransposeChanged End", "$sysEvent_GlobalTranspose", { R, G, S, L, Gig }, "");
}

TEST (CallbackKinds, ArgumentChecks)
{
    // The owner in each row accepts its callback, so the argument check is what fails. A wrong
    // type is reported at the parameter's name: b in the Variation row stands in column 27. A
    // system event with an argument too many or too few is reported at the keyword in column 4
    // instead. The third beat parameter and the leading OSC index may be left out, but must be
    // Integer when written.
    expectSemanticErrors ({
        { Gig, "On Variation(a : Integer, b : Double) End", "Expected ST_Integer type", 1, 27 },
        { R, "On TempoChanged(t : Integer) End", "Expected ST_Double type", 1, 17 },
        { Gig, "On DeviceStatusChanged(n : String, c : Integer, r : Integer) End", "Expected ST_Boolean type", 1, 36 },
        { Gig, "On SystemEvent(x : Double) Matching GlobalTransposeChanged End", "Arg must be of type Integer", 1, 16 },
        { Gig, "On SystemEvent(x : Integer) Matching PlayheadStateChanged End", "Arg must be of type Double", 1, 16 },
        { Gig, "On SystemEvent(x : Double) Matching GigLoaded End", "No argument required for this event type", 1, 4 },
        { R, "On SystemEvent Matching TapTempo End", "Argument required for this event type", 1, 4 },
        { Gig, "On BeatChanged(a : Integer, b : Integer, c : Double) End", "Expected ST_Integer type", 1, 42 },
        { Gig, "On OSCMessageReceived(m : String) Matching \"/a\" End", "Expected OSCMessage type", 1, 23 },
        { Gig, "On OSCMessageReceived(i : Double, m : OSCMessage) Matching \"/a\" End", "Expected ST_Integer type", 1, 23 },
    });
}

TEST (CallbackKinds, Duplicates)
{
    // Callbacks that exist once per script are reported at the keyword, column 4. Those told apart
    // by an event, key or address are reported at the repeated item: in the OSC row /c is new, so
    // the error points at /b in column 52. That row also shows that a quoted and an unquoted
    // address are the same, and the keystroke row that Keystroke and Keystrokes share one set of
    // keys.
    expectSemanticErrors ({
        { Gig, "On Song(a : Integer, b : Integer) End\nOn Song(a : Integer, b : Integer) End", "On Song callback already defined", 2, 4 },
        { Gig, "On Songpart(a : Integer, b : Integer) End\nOn Songpart(a : Integer, b : Integer) End", "On Songpart callback already defined", 2, 4 },
        { Gig, "On Rackspace(a : Integer, b : Integer) End\nOn Rackspace(a : Integer, b : Integer) End", "On Rackspace callback already defined", 2, 4 },
        { Gig, "On Variation(a : Integer, b : Integer) End\nOn Variation(a : Integer, b : Integer) End", "On Variation callback already defined", 2, 4 },
        { Gig, "On TimerTick(a : Double) End\nOn TimerTick(a : Double) End", "On TimerTick callback already defined", 2, 4 },
        { R, "On TempoChanged(a : Double) End\nOn TempoChanged(a : Double) End", "On TempoChanged callback already defined", 2, 4 },
        { Gig, "On DeviceStatusChanged(n : String, c : Boolean, r : Integer) End\nOn DeviceStatusChanged(n : String, c : Boolean, r : Integer) End",
          "On DeviceStatusChanged callback already defined", 2, 4 },
        { L, "On ScriptletEnabled End\nOn ScriptletEnabled End", "On ScriptletEnabled already defined", 2, 4 },
        { Gig, "On SystemEvent Matching GigLoaded End\nOn SystemEvent Matching GigLoaded End", "System callback already defined for this event", 2, 25 },
        { Gig, "On BeatChanged(a : Integer, b : Integer) End\nOn BeatChanged(a : Integer, b : Integer) End", "On BeatChanged block already defined", 2, 4 },
        { Gig, "On BeatChanged(a : Integer, b : Integer) Synced End\nOn BeatChanged(a : Integer, b : Integer) Synced End",
          "On BeatChanged Synced block already defined", 2, 4 },
        { Gig, "On Keystrokes \"x\" End\nOn Keystroke \"x\" End", "On KeyStroke callback already defined for this string", 2, 14 },
        { Gig, "On OSCMessageReceived(m : OSCMessage) Matching \"/a\", \"/b\" End\nOn OSCMessageReceived(m : OSCMessage) Matching /c, /b End",
          "On OscMessageReceived callback already exists for this OSC address: /b", 2, 52 },
    });

    // The two beat callbacks are separate; keys differing in case are separate.
    auto beats = compileScript (Gig, "On BeatChanged(a : Integer, b : Integer) End\nOn BeatChanged(a : Integer, b : Integer) Synced End\n"
                                     "On Keystrokes \"a\" End\nOn Keystrokes \"A\" End\n");
    // The assertion ends the test on a failed compile, so the entry checks below run only on a
    // script that compiled.
    ASSERT_TRUE (beats.ok()) << beats.result.message;
    EXPECT_EQ (beats.callbacks.count ("$beatchanged"), 1u);
    EXPECT_EQ (beats.callbacks.count ("$beatchangedsynced"), 1u);
    EXPECT_EQ (beats.callbacks.count ("$keystroke_a"), 1u);
    EXPECT_EQ (beats.callbacks.count ("$keystroke_A"), 1u);
}

TEST (CallbackKinds, HiddenParametersKeepTheArgumentLayout)
{
    // Beat callbacks always take bar, beat and tick; the tick is hidden when not written.
    auto beat = compileScript (Gig, "var x : Integer\nOn BeatChanged(bar : Integer, beat : Integer) x = bar x = beat End\n");
    ASSERT_TRUE (beat.ok());
    // Three 4-byte Integers ending at -8 start at -20, -16 and -12. Were the hidden tick not
    // counted, bar and beat would move to -16 and -12 and the body would read the wrong slots.
    EXPECT_EQ (storesOf (beat, "$beatchanged"), (std::vector<std::string> { "-20", "-16" }));

    // An OSC callback without an index still receives it first.
    auto osc = compileScript (Gig, "On OSCMessageReceived(m : OSCMessage) Matching \"/a\", \"/b\" Print(m) End\n");
    ASSERT_TRUE (osc.ok()) << osc.result.message;
    // The message is the last argument, so its offset is counted back from the frame and stays -16
    // whatever comes before it.
    EXPECT_EQ (storesOf (osc, "OscMessageReceived$/a"), (std::vector<std::string> { "-16" }));
    // Both addresses lead to the same code. The second half of the pair is the address's position
    // in the Matching list, 0 for /a and 1 for /b, which is how one body can serve several
    // addresses.
    EXPECT_EQ (osc.callbacks["OscMessageReceived$/a"], std::make_pair (osc.address ("OscMessageReceived$/a"), 0));
    EXPECT_EQ (osc.callbacks["OscMessageReceived$/b"], std::make_pair (osc.address ("OscMessageReceived$/a"), 1));
}

TEST (CallbackKinds, Keystrokes)
{
    auto c = compileScript (Gig, "On Keystrokes \"ctrl a\" Description \"  Say hello  \" End\n"
                                 "On Keystrokes Matching \"F1\" Description \"To menu\" Menu End\n"
                                 "On Keystrokes \"x\" End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // Three callbacks but two entries: a keystroke without a description is not listed here.
    EXPECT_EQ (c.keystrokes.size(), 2u);
    // Blanks around the description are trimmed before it is stored.
    EXPECT_EQ (c.keystrokes["ctrl a"], "Say hello");
    // The word Menu leaves its mark inside the description text itself, so code that shows
    // descriptions has to deal with this suffix.
    EXPECT_EQ (c.keystrokes["F1"], "To menu$$$unem$$$");

    // These two lengths sit on either side of the limit: 50 characters compile, 51 do not.
    const std::string fifty (50, 'd'), fiftyOne (51, 'd');
    auto fits = compileScript (Gig, "On Keystrokes \"k\" Description \"" + fifty + "\" End\n");
    EXPECT_TRUE (fits.ok()) << fits.result.message;

    // The c_str() pointer in the first row belongs to a temporary string that lives until this
    // whole call has finished. Moving the rows into a variable that keeps such pointers would
    // leave them dangling. In the second row the description holds only blanks, which counts as
    // empty.
    expectSemanticErrors ({
        { Gig, ("On Keystrokes \"k\" Description \"" + fiftyOne + "\" End").c_str(), "Description too long (50) maximum", 1, 31 },
        { Gig, "On Keystrokes \"k\" Description \"   \" End", "Empty description not allowed.", 1, 31 },
        { Gig, "On Keystrokes \"k\" Description \"\" nope = 1 End", "Variable not found: nope", 1, 34 },
    });
}

TEST (CallbackKinds, GeneratorCallbacks)
{
    auto c = compileScript (R, "var g : Ramp\nvar q : ADSR\n"
                               "On GeneratorRunning(t : Integer, v : Double) From g End\n"
                               "On TimePassing(t : Integer, v : Double) From q End\n"
                               "On GeneratorEndCycle(t : Integer) From g End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // GeneratorRunning and TimePassing are two spellings that make the same kind of entry,
    // _timePassing. GeneratorEndCycle makes _timePassed. The variable's name comes first, so each
    // generator has its own entries.
    EXPECT_EQ (c.callbacks.count ("g_timePassing"), 1u);
    EXPECT_EQ (c.callbacks.count ("q_timePassing"), 1u);
    EXPECT_EQ (c.callbacks.count ("g_timePassed"), 1u);

    expectSemanticErrors ({
        { R, "On GeneratorEndCycle(t : Integer) From g End", "Generator 'g' not declared", 1, 40 },
        { R, "var i : Integer\nOn GeneratorEndCycle(t : Integer) From i End", "i'is not a generator type", 2, 40 },
        { R, "function F() var g : Integer\nEnd\nvar x : Ramp\nOn GeneratorEndCycle(t : Integer) From x End\nOn GeneratorEndCycle(t : Integer) From x End",
          "On GeneratorEndCycle already defined for this generator", 5, 40 },
        { R, "var g : Ramp\nOn GeneratorRunning(t : Integer, v : Integer) From g End", "Expected ST_Double type", 2, 34 },
    });
}

TEST (CallbackKinds, WidgetCallbacks)
{
    auto c = compileScript (R, "var k1, k2 : Widget\nvar x : Double\n"
                               "On WidgetValueChanged(v : Double) From k1, k2 x = v End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // One body serves both widgets, so the entries differ in name but not in address.
    EXPECT_EQ (c.address ("k1_widgetChange"), c.address ("k2_widgetChange"));
    // Only v is written, yet the widget and the index are still passed ahead of it. The value is
    // last and 8 bytes wide, so it starts at -16.
    EXPECT_EQ (storesOf (c, "k1_widgetChange"), (std::vector<std::string> { "-16" })) << "widget, index, value";

    // The widgets' positions in the list become their tags when they are bound.
    const auto k1 = c.pool.indexOf ("k1"), k2 = c.pool.indexOf ("k2");
    const auto setUp = c.listing ("$sysinit");
    // The first operand is the pool index of the widget's name and the third its position in the
    // From list, 0 then 1. The last operand grows by 8 from one widget to the next.
    EXPECT_TRUE (containsRun (setUp, { "AssociateWidgetAddress " + std::to_string (k1) + " 21 0 2 0",
                                       "AssociateWidgetAddress " + std::to_string (k2) + " 21 1 2 8" })) << join (setUp);

    // The widget and the index may also be written out, and a global rackspace accepts the
    // callback as well.
    auto written = compileScript (G, "var k : Widget\nOn WidgetValueChanged(w : Widget, i : Integer, v : Double) From k End\n");
    EXPECT_TRUE (written.ok()) << written.result.message;

    // The first two rows hold the same script: the owner is checked before the widget is looked
    // up, so a song reports the owner and a rackspace the undeclared k. The number of parameters
    // decides what the first must be: alone it is the value and must be Double, as the first of
    // three it must be a Widget. Both errors fall on column 23.
    expectSemanticErrors ({
        { S, "On WidgetValueChanged(v : Double) From k End", "Allowed in rackspace script only. ", 1, 4 },
        { R, "On WidgetValueChanged(v : Double) From k End", "Widget 'k' not declared", 1, 40 },
        { R, "var m : MidiInBlock\nOn WidgetValueChanged(v : Double) From m End", "m'is not a widget type", 2, 40 },
        { R, "var k : Widget\nOn WidgetValueChanged(v : Double) From k End\nOn WidgetValueChanged(v : Double) From k End",
          "On WidgetValueChanged already defined for this widget: k", 3, 40 },
        { R, "var k : Widget\nOn WidgetValueChanged(v : Integer) From k End", "Expected ST_Double type", 2, 23 },
        { R, "var k : Widget\nOn WidgetValueChanged(w : Integer, i : Integer, v : Double) From k End", "Expected ST_Widget type", 2, 23 },
    });
}

TEST (CallbackKinds, PluginParameterCallbacks)
{
    auto c = compileScript (R, "var p : PluginBlock\nOn ParameterValueChanged(n : Integer, v : Double) From p End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // The entry takes the plugin variable's name, so a script can hold one such callback for each
    // plugin.
    EXPECT_EQ (c.callbacks.count ("p_pluginParameterChange"), 1u);

    expectSemanticErrors ({
        { Gig, "On ParameterValueChanged(n : Integer, v : Double) From p End", "Allowed in rackspace script only. ", 1, 4 },
        { R, "var b : Block\nOn ParameterValueChanged(n : Integer, v : Double) From b End", "Declarations of this type are not allowed", 1, 9 },
        { R, "var w : Widget\nOn ParameterValueChanged(n : Integer, v : Double) From w End", "w'is not a plugin type", 2, 56 },
        { R, "On ParameterValueChanged(n : Integer, v : Double) From p End", "Plugin 'p' not declared", 1, 56 },
        { R, "var p : PluginBlock\nOn ParameterValueChanged(n : Integer, v : Double) From p End\nOn ParameterValueChanged(n : Integer, v : Double) From p End",
          "On Change callback already defined for this plugin", 3, 56 },
        { R, "var p : PluginBlock\nOn ParameterValueChanged(n : Double, v : Double) From p End", "Expected ST_Integer type", 2, 26 },
    });
}

TEST (CallbackKinds, ScriptletParameterCallbacks)
{
    auto c = compileScript (L, "var a, b : Parameter = 0.0\nOn ParameterValueChanged Matching a, b End\n");
    ASSERT_TRUE (c.ok()) << c.result.message;
    // Scriptlet entries are named by the parameter's number, not by its variable name, so a and b
    // become 0 and 1. Both lead to the one shared body.
    EXPECT_EQ (c.address ("$Param_0_pluginParameterChange"), c.address ("$Param_1_pluginParameterChange"));
    // The initial values of a and b take entries 0 and 1, so linking them to the callback takes 2
    // and 3. Adding another initialised global before the callback would shift these numbers. The
    // entries have no Enter or Leave, as they need no locals.
    EXPECT_EQ (c.listing ("$initialization2"), (std::vector<std::string> { "PushInt 0", "PushInt 0", "AssignCallbackIndexToParameter", "Stop" }));
    EXPECT_EQ (c.listing ("$initialization3"), (std::vector<std::string> { "PushInt 1", "PushInt 1", "AssignCallbackIndexToParameter", "Stop" }));

    // The parameter list may be left out, as above, or written in full as the parameter and its
    // Integer index.
    auto written = compileScript (L, "var a : Parameter = 0.0\nOn ParameterValueChanged(p : Parameter, i : Integer) Matching a End\n");
    EXPECT_TRUE (written.ok()) << written.result.message;

    // The word after the callback name picks the form: Matching belongs to scriptlets, while From
    // names a plugin in a rackspace. A list of mixed types is reported at its first name, column
    // 35, not at the one that differs. Errors about the written parameters point at the opening
    // parenthesis, column 25, even when the second one is wrong. A plain Parameter does not match
    // a Subrange Parameter, so the written type must agree with the bound ones.
    expectSemanticErrors ({
        { R, "On ParameterValueChanged Matching a End", "Allowed in scriptlet plugin only. ", 1, 4 },
        { L, "var a : Parameter = 0.0\nvar b : Subrange Parameter 1..3 = 1\nOn ParameterValueChanged Matching a, b End",
          "All parameters must have the same type", 3, 35 },
        { L, "var a : Parameter = 0.0\nOn ParameterValueChanged Matching a End\nOn ParameterValueChanged Matching a End",
          "On ParameterValueChanged callback already defined for this parameter", 3, 35 },
        { L, "var r : Subrange Parameter 1..3 = 1\nOn ParameterValueChanged(p : Parameter, i : Integer) Matching r End",
          "Formal parameter type does not match bound parameters", 2, 25 },
        { L, "var a : Parameter = 0.0\nOn ParameterValueChanged(p : Integer, i : Integer) Matching a End", "Expected parameter type", 2, 25 },
        { L, "var a : Parameter = 0.0\nOn ParameterValueChanged(p : Parameter, i : Double) Matching a End", "Expected ST_Integer type", 2, 25 },
    });
}
