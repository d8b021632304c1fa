// The system-function catalogue: its groups, what each owner kind registers, the form
// of every declaration and hint, and every declaration compiling in its owners'
// preludes.
#include "ScriptOwnerHarness.h"
#include "ScriptThreadWait.h"
#include "../../engine/EngineTestEnvironment.h"
#include "../../engine/RackSpaceScriptFixture.h"
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "scripthost/HostPreludes.h"
#include <map>
#include <set>

using namespace kvtest;
using G = SystemFunctionCatalogue::Group;
using Owner = ScriptOwnerKind;

namespace
{
    // Adds up the sizes of the groups an owner registers. A name found in two of its groups would
    // count twice, which the uniqueness check in GroupsAndOwnerTotals rules out.
    int countFor (Owner owner)
    {
        int n = 0;

        for (auto g : SystemFunctionCatalogue::getGroupsForOwner (owner))
            n += (int) SystemFunctionCatalogue::getGroup (g).size();

        return n;
    }

    // Builds the hint that follows directly from a declaration, by wrapping each comma-separated
    // parameter in angle brackets. "function F(a : Integer, b : String) system" gives "(<a :
    // Integer>, <b : String>)", and an empty parameter list gives "()". Only the text between the
    // first "(" and the first ")" is read.
    juce::String mechanicalHint (const juce::String& declaration)
    {
        const auto inside = declaration.fromFirstOccurrenceOf ("(", false, false).upToFirstOccurrenceOf (")", false, false);
        juce::StringArray params;
        params.addTokens (inside, ",", {});
        params.trim();
        params.removeEmptyStrings();

        // The loop variable is a reference, so the wrapping changes the strings in params itself.
        for (auto& p : params)
            p = "<" + p + ">";

        return "(" + params.joinIntoString (", ") + ")";
    }
}

TEST (SystemFunctionCatalogue, GroupsAndOwnerTotals)
{
    // This total equals the sum of the sizes in the map below, so adding or removing a function
    // means changing both numbers, as well as the total of every owner that registers its group.
    EXPECT_EQ (SystemFunctionCatalogue::getNumEntries(), 549);

    const std::map<G, int> sizes
    {
        { G::arrays, 16 }, { G::audioMixer, 3 }, { G::externalApplication, 5 }, { G::generators, 25 }, { G::math, 34 },
        { G::midiMessages, 53 }, { G::midiInBlocks, 24 }, { G::midiOutBlocks, 4 }, { G::autoSustainer, 3 },
        { G::noteMapping, 31 }, { G::osc, 25 }, { G::pluginBlocks, 22 }, { G::rackspaces, 25 }, { G::scriptletBlock, 27 },
        { G::abletonLink, 2 }, { G::midiSequences, 16 }, { G::songs, 37 }, { G::streamingAudioPlayer, 8 },
        { G::strings, 38 }, { G::sysex, 8 }, { G::windows, 10 }, { G::movesAndProgramChangeLookups, 4 },
        { G::actionsAndWiring, 23 }, { G::system, 64 }, { G::externalWidgets, 7 }, { G::widgetBindingInScriptlet, 1 },
        { G::widgetBindingInAnotherRackspace, 1 }, { G::widgetsAndGraphics, 33 }
    };

    for (auto& [group, size] : sizes)
        EXPECT_EQ ((int) SystemFunctionCatalogue::getGroup (group).size(), size) << SystemFunctionCatalogue::getGroupName (group);

    // The owner totals follow from the group sizes. A rackspace registers everything but
    // scriptletBlock (27), movesAndProgramChangeLookups (4) and widgetBindingInScriptlet (1): 549
    // - 32 = 517. A song registers eleven groups: 16 + 5 + 34 + 53 + 25 + 37 + 38 + 8 + 64 + 10 +
    // 2 = 292.
    EXPECT_EQ (countFor (Owner::gigScript), 416);
    EXPECT_EQ (countFor (Owner::rackspace), 517);
    EXPECT_EQ (countFor (Owner::song), 292);
    EXPECT_EQ (countFor (Owner::scriptlet), 375);

    // Within one owner every name is unique; the names shared by two groups live in
    // groups that no owner registers together.
    for (auto owner : { Owner::gigScript, Owner::rackspace, Owner::song, Owner::scriptlet })
    {
        // A new set for each owner, so a name may recur between owners but not within one.
        // insert() reports false in second when the name is already there.
        std::set<juce::String> names;

        for (auto g : SystemFunctionCatalogue::getGroupsForOwner (owner))
            for (auto& e : SystemFunctionCatalogue::getGroup (g))
                EXPECT_TRUE (names.insert (e.name).second) << e.name;
    }

    // No owner registers the widget binding of a scriptlet.
    for (auto owner : { Owner::gigScript, Owner::rackspace, Owner::song, Owner::scriptlet })
        for (auto g : SystemFunctionCatalogue::getGroupsForOwner (owner))
            EXPECT_NE (g, G::widgetBindingInScriptlet);
}

TEST (SystemFunctionCatalogue, GroupOrderOfEachOwner)
{
    // Identifies each group by the name of its first entry, so the lists below fix both the order
    // of the groups and which function leads each one. front() needs a non-empty group, which the
    // sizes in GroupsAndOwnerTotals ensure.
    auto firstNames = [] (Owner owner)
    {
        juce::StringArray names;

        for (auto g : SystemFunctionCatalogue::getGroupsForOwner (owner))
            names.add (SystemFunctionCatalogue::getGroup (g).front().name);

        return names;
    };

    // The arrays are compared element by element, so a group that is moved, added or left out
    // fails the test even if the owner's total stays the same.
    EXPECT_EQ (firstNames (Owner::rackspace), (juce::StringArray {
        "Size", "EA_SetProgramName", "EnableGenerator", "Round", "Transpose", "GetVelocityCurveValue",
        "AudioMixer_GetNumberOfChannelStrips", "AudioStreamer_GetTrackCount", "SendNowExternal", "NoteMapper_CreateScale",
        "AutoSustainer_GetHeldNotes", "OSC_GetTargetNames", "SetPluginEditorXYPosition", "UpdateRackspaceBPM",
        "MidiSequence_LoadMidiFile", "SetSongInformation", "GetEnvVariable", "SM_Pretty", "SwitchToProgramNumber",
        "GetKVWindowVisible", "RGBToColor", "AbletonLink_Enabled", "TakeSongPartSnapshot", "BindExternalWidget",
        "GetExternalWidgetLabel" }));

    EXPECT_EQ (firstNames (Owner::gigScript), (juce::StringArray {
        "Size", "EA_SetProgramName", "EnableGenerator", "Round", "Transpose", "NoteMapper_CreateScale",
        "OSC_GetTargetNames", "UpdateRackspaceBPM", "MidiSequence_LoadMidiFile", "SetSongInformation", "GetEnvVariable",
        "SM_Pretty", "SwitchToProgramNumber", "GetKVWindowVisible", "TakeSongPartSnapshot", "AbletonLink_Enabled",
        "MoveRackspace" }));

    EXPECT_EQ (firstNames (Owner::song), (juce::StringArray {
        "Size", "EA_SetProgramName", "Round", "Transpose", "OSC_GetTargetNames", "SetSongInformation", "GetEnvVariable",
        "SM_Pretty", "SwitchToProgramNumber", "GetKVWindowVisible", "AbletonLink_Enabled" }));

    EXPECT_EQ (firstNames (Owner::scriptlet), (juce::StringArray {
        "Size", "EnableGenerator", "Round", "Transpose", "NoteMapper_CreateScale", "AutoSustainer_GetHeldNotes",
        "OSC_GetTargetNames", "MidiSequence_LoadMidiFile", "GetEnvVariable", "SM_Pretty", "SwitchToProgramNumber",
        "GetUserVariable", "RGBToColor", "AbletonLink_Enabled" }));
}

TEST (SystemFunctionCatalogue, DeclarationsHintsAndCategories)
{
    // Hints compared character for character, brackets and spaces included. GetRackspaceBPM, for
    // example, has "( )", where mechanicalHint would give "()" for an empty parameter list.
    const std::map<juce::String, juce::String> unusualHints
    {
        { "SmallestInt", "(<a : Integer> array)" },
        { "IndexOf", "(<a : Integer array>, value : integer)" },
        { "OSC_SendCommand", "(<address : String>>)" },
        { "SetPluginCaption", "(<p : Block>, <newCaption : String)" },
        { "GetRackspaceBPM", "( )" },
        { "SetExternalWidgetHideOnPresentation", "(<ew : ExternalWidget>, <newValue : Double>)" }
    };

    std::map<juce::String, int> systemCategories;
    int withImplementation = 0;

    SystemFunctionCatalogue::forEachEntry ([&] (G group, const SystemFunctionInfo& e)
    {
        // A declaration has to start with "function", the entry's own name and an opening bracket,
        // and end in " system". This catches a row whose name and declaration have drifted apart.
        EXPECT_TRUE (e.declaration.startsWith ("function " + e.name + "(")) << e.declaration;
        EXPECT_TRUE (e.declaration.endsWith (" system")) << e.declaration;
        EXPECT_TRUE (e.description.isNotEmpty()) << e.name;
        EXPECT_TRUE (e.category.isNotEmpty()) << e.name;
        // Visits each "Part " in the description and fails if a digit follows. The text is five
        // characters long, so i + 5 is the character right after it, and the search resumes at i +
        // 1.
        for (int i = e.description.indexOf ("Part "); i >= 0; i = e.description.indexOf (i + 1, "Part "))
            EXPECT_FALSE (juce::CharacterFunctions::isDigit (e.description[i + 5])) << e.name;

        if (e.implementation != nullptr)
            ++withImplementation;

        auto unusual = unusualHints.find (e.name);

        // Only the names in the map and Size have their exact hint checked here. Other entries are
        // covered by the count of mechanical hints at the end of the test.
        if (unusual != unusualHints.end())
        {
            EXPECT_EQ (e.parameterHint, unusual->second);
        }
        else if (e.name == "Size")
        {
            EXPECT_EQ (e.parameterHint, "(<a : array>)");
        }

        // Only the system group is tallied by category. The expected counts below add up to that
        // group's size: 43 + 12 + 4 + 3 + 1 + 1 = 64.
        if (group == G::system)
            ++systemCategories[e.category];
    });

    EXPECT_EQ (withImplementation, 549);
    EXPECT_EQ (systemCategories, (std::map<juce::String, int> { { "System", 43 }, { "MIDI", 12 }, { "ChordPro", 4 },
                                                                { "Actions", 3 }, { "Rackspaces", 1 }, { "Sysex", 1 } }));

    // Most hints follow the declaration mechanically.
    int mechanical = 0;
    SystemFunctionCatalogue::forEachEntry ([&] (G, const SystemFunctionInfo& e)
    {
        if (e.parameterHint == mechanicalHint (e.declaration))
            ++mechanical;
    });
    // A lower bound, so up to 51 of the 549 hints may differ from the mechanical form. Making
    // another hint mechanical does not fail the test, but a new irregular one can.
    EXPECT_GE (mechanical, 498);
}

TEST (SystemFunctionCatalogue, EveryDeclarationCompilesInItsOwnersPreludes)
{
    // The same totals as in GroupsAndOwnerTotals, with globalRackspace expected to match
    // rackspace. There they are summed from the catalogue; here they are counted in a compiled
    // owner, so a change to a group has to be carried into both tests.
    const std::pair<ScriptOwnerKind, int> owners[] =
    {
        { ScriptOwnerKind::rackspace, 517 }, { ScriptOwnerKind::globalRackspace, 517 },
        { ScriptOwnerKind::gigScript, 416 }, { ScriptOwnerKind::song, 292 },
        { ScriptOwnerKind::scriptlet, 375 }
    };

    for (auto [kind, count] : owners)
    {
        TestScriptOwner owner (kind);
        // One variable is enough of a script, because the declarations under test come from the
        // owner's prelude, which is compiled with it.
        const auto result = owner.compileSource ("var x : Integer\n", false);
        EXPECT_EQ (result.status, CompileStatus::succeeded) << (int) kind << ": " << result.message;
        EXPECT_EQ (owner.getNumBuiltinDeclarations(), count) << (int) kind;

        // The engine knows exactly the functions the prelude declares.
        EXPECT_EQ ((int) owner.getRuntimeEngine().getSystemFunctionMap().size(), count) << (int) kind;
    }
}

TEST (SystemFunctionCatalogue, WhatEachOwnerMayCall)
{
    struct Case { ScriptOwnerKind kind; const char* script; bool compiles; };
    using K = KVScriptManager;

    // Most cases pair up around one function or type. BindWidget is refused in a rackspace where
    // BindExternalWidget is accepted, and PlayNote takes a MidiInBlock first in a rackspace but no
    // block in a scriptlet. A gig script may declare an AutoSustainer yet not call
    // AutoSustainer_Stop, so having a type does not imply having its functions.
    const Case cases[] =
    {
        { ScriptOwnerKind::rackspace, "var e : ExternalWidget\nInitialization var b : Boolean b = BindWidget(e, \"w\") End", false },
        { ScriptOwnerKind::rackspace, "var e : ExternalWidget\nInitialization var b : Boolean b = BindExternalWidget(e, \"w\", \"r\") End", true },
        { ScriptOwnerKind::gigScript, "var e : ExternalWidget\nInitialization End", false },
        { ScriptOwnerKind::rackspace, "var m : MidiInBlock\nInitialization PlayNote(m, 60, 100, 1, 0, 500) End", true },
        { ScriptOwnerKind::scriptlet, "Initialization PlayNote(60, 100, 1, 0, 500) End", true },
        { ScriptOwnerKind::gigScript, "var p : PluginBlock\nInitialization SetParameter(p, 0, 0.5) End", false },
        { ScriptOwnerKind::song, "var m : OSCMessage\nInitialization End", true },
        { ScriptOwnerKind::song, "var t : NoteTracker\nInitialization End", false },
        { ScriptOwnerKind::gigScript, "var a : AutoSustainer\nInitialization End", true },
        { ScriptOwnerKind::gigScript, "var a : AutoSustainer\nInitialization AutoSustainer_Stop(a) End", false },
        { ScriptOwnerKind::gigScript, "Initialization MoveRackspace(0, 1) End", true },
        { ScriptOwnerKind::rackspace, "Initialization MoveRackspace(0, 1) End", false },
    };

    for (auto& c : cases)
    {
        TestScriptOwner owner (c.kind);
        const auto result = owner.compileSource (c.script, false);
        // Compares the outcome with the expected one, so a script that compiles where it should be
        // refused fails the test too.
        EXPECT_EQ (result.status == CompileStatus::succeeded, c.compiles) << (int) c.kind << ": " << c.script << "\n" << result.message;
    }
}

TEST (SystemFunctionCatalogue, DeprecatedFunctionsWarnWithTheirText)
{
    // Created before the compile, because the deprecation warning is issued while compiling. The
    // warning leaves the status at succeeded.
    ScriptLogCapture capture;
    TestScriptOwner owner (ScriptOwnerKind::scriptlet);
    const auto result = owner.compileSource ("var a : Integer Array\nInitialization AppendInteger(a, 1) End", false);
    ASSERT_EQ (result.status, CompileStatus::succeeded) << result.message;

    // Lines and output are joined, so the check holds whichever of the two the warning went to.
    // The expected text has two spaces before the arrow, which have to be kept.
    const auto all = capture.getLines().joinIntoString ("\n") + capture.getOutput().joinIntoString ("\n");
    EXPECT_TRUE (all.contains ("Function AppendInteger is deprecated: Use  <-- operator instead")) << all;
}

