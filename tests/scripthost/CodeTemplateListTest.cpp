// The code templates: the five joined lists (sizes, ids, submenu order), the texts
// that differ between owner kinds, and the menu built from them.
#include "scripthost/CodeSnippets.h"
#include "scripthost/CodeTemplateList.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
/** The submenu titles of a menu and, per submenu, its (id, text) items. */
struct MenuShape
{
    // Runs parallel to items: submenus[i] is the title of the submenu whose contents are items[i].
    // shapeOf grows both together, so a position found in one can be used in the other.
    juce::StringArray submenus;
    // Each pair is the item id and its visible text, in menu order. The id is kept because the
    // joined-list test checks how ids follow from positions in the entry list, not only which
    // titles appear.
    std::vector<std::vector<std::pair<int, juce::String>>> items;
};

// Builds the real popup menu for an owner kind and reads it back into plain data. The checks
// therefore cover what addToMenu produces, including how flat entries are grouped into submenus,
// rather than just the entry list it starts from.
MenuShape shapeOf (ScriptOwnerKind kind)
{
    juce::PopupMenu menu;
    CodeTemplateList::forOwnerKind (kind).addToMenu (menu);
    MenuShape shape;

    // The iterator starts before the first item, so next() has to run before getItem(). It does
    // not descend into submenus unless asked to, so this outer loop sees only the top-level items
    // and the inner loop walks each submenu itself.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        auto& item = it.getItem();
        shape.submenus.add (item.text);
        // The empty list is added before the submenu is looked at. That keeps items as long as
        // submenus even for a top-level item without a submenu, and it makes items.back() below
        // refer to the current submenu.
        shape.items.emplace_back();
        // A plain top-level item has a null subMenu. It then shows up as a title with an empty
        // item list, which the title comparison in the joined-list test would reveal.
        if (item.subMenu != nullptr)
            for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next();)
                shape.items.back().emplace_back (sub.getItem().itemID, sub.getItem().text);
    }
    return shape;
}

// Finds an entry by title in the joined list of an owner kind. Because titles may repeat across
// submenus, occurrence selects which match to take, counted from 0. The result is a reference to
// the entry, not a copy, so it must not be kept beyond the list it points into.
const CodeTemplateEntry& entryTitled (ScriptOwnerKind kind, const juce::String& title, int occurrence = 0)
{
    // The && short-circuits, so occurrence is decremented only on a title match. With occurrence
    // 1, the first match compares 1 with 0 and leaves 0 behind; the second match compares 0 with 0
    // and is returned.
    for (auto& e : CodeTemplateList::forOwnerKind (kind).entries)
        if (e.itemTitle == title && occurrence-- == 0)
            return e;
    // Static, because the function returns a reference and a local object would be gone by the
    // time the caller reads it. ADD_FAILURE records the failure without leaving the function, so
    // something still has to be returned.
    static const CodeTemplateEntry none;
    ADD_FAILURE() << "no item " << title;
    return none;
}

using K = ScriptOwnerKind;
} // namespace

// Pins the structure of the joined lists: entry counts, submenu titles and their order, and the
// mapping between item ids and entries. The template texts are left to the other tests.
TEST (CodeTemplateList, JoinedListsPerOwnerKind)
{
    // The entries number counts the flat list, so it includes the entry that closes each submenu.
    // It is therefore larger than the number of items a user can pick, and adding one item to a
    // shared snippet list changes it for every kind that joins that list.
    struct Case { K kind; size_t entries; juce::StringArray submenus; };
    // The song row shows how a count comes about: its seven submenus hold 2 + 3 + 2 + 2 + 2 + 3 +
    // 3 = 17 items, and one closing entry for each of them gives 24. The same sum explains the
    // other rows, for instance 51 items and 14 closing entries for a rackspace.
    const Case cases[] = {
        { K::rackspace, 65, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                              "Function declarations", "MIDI In callbacks", "System callbacks", "Examples",
                              "Rackspace management callbacks", "Blocks and widget declarations",
                              "Widget and plugins callbacks", "Sending and receiving OSC", "Time callbacks", "Beat callbacks" } },
        { K::globalRackspace, 64, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                                    "Function declarations", "MIDI In callbacks", "System callbacks", "Examples",
                                    "Rackspace management callbacks", "Blocks and widget declarations",
                                    "Widget and plugins callbacks", "Sending and receiving OSC", "Time callbacks", "Beat callbacks" } },
        { K::scriptlet, 40, { "Script initialization callbacks", "Rackspace activation callbacks", "Basic variable declarations",
                              "Iteration", "Choices", "Function declarations", "MIDI In callbacks",
                              "Parameter variable declarations", "Parameter change callback", "Misc functionality" } },
        { K::gigScript, 63, { "Gig script specific", "MIDI connection/disconnection", "Song changed callback",
                              "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                              "Function declarations", "System callbacks", "MIDI In callbacks", "Sending and receiving OSC",
                              "Song management callbacks", "Time callbacks", "Beat callbacks", "Basic keystroke actions" } },
        { K::song, 24, { "Script initialization callbacks", "Basic variable declarations", "Iteration", "Choices",
                         "Function declarations", "System callbacks", "Song management callbacks" } },
    };

    // The owner kind is streamed as a number into the failure messages, since all rows run through
    // the same lines and the failing row could not be told apart otherwise.
    for (auto& c : cases)
    {
        const auto& list = CodeTemplateList::forOwnerKind (c.kind);
        // Every kind starts at the same base, so the same id can stand for different items in two
        // kinds. An id has a meaning only together with the list of its owner kind.
        EXPECT_EQ (list.baseItemId, 0x50000);
        EXPECT_EQ (list.entries.size(), c.entries) << (int) c.kind;
        // A submenu ends at its closing entry, so a joined list has to finish with one; otherwise
        // its last submenu would have no end marker.
        EXPECT_TRUE (list.entries.back().closesSubmenu());
        // StringArray equality compares length, order and letter case, so a submenu that moved,
        // was renamed or was split fails here even when the entry count still fits.
        EXPECT_EQ (shapeOf (c.kind).submenus, c.submenus) << (int) c.kind;
    }

    // Item ids count every entry, closing ones included.
    const auto rack = shapeOf (K::rackspace);
    // The id is the base plus the position in the flat list, so the very first entry gets exactly
    // 0x50000.
    EXPECT_EQ (rack.items[0][0], std::make_pair (0x50000, juce::String ("Initialization")));
    // The first submenu holds two items at positions 0 and 1, and its closing entry takes position
    // 2. The first item of the second submenu is therefore at position 3, which makes 0x50003 and
    // not 0x50002.
    EXPECT_EQ (rack.items[1][0], std::make_pair (0x50003, juce::String ("Integer variable")));
    // The way back from id to entry: 0x50003 less the base is position 3. It has to give the same
    // title the menu showed for that id, or choosing an item would insert another item's text.
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50003)->itemTitle, "Integer variable");
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50002), nullptr);   // a closing entry
    // One past the end: 65 entries occupy positions 0 to 64, so 0x50040 is the last id in use and
    // 0x50041 must find nothing.
    EXPECT_EQ (CodeTemplateList::forOwnerKind (K::rackspace).findItem (0x50000 + 65), nullptr);

    // Drops the ids and keeps the titles. The ids depend on everything that stands earlier in the
    // list, so comparing them here would make these checks fail for changes in unrelated submenus.
    const auto titles = [] (const std::vector<std::pair<int, juce::String>>& items)
    {
        juce::StringArray t;
        for (auto& i : items)
            t.add (i.second);
        return t;
    };
    // Index 8 is the position of "Rackspace management callbacks" in the rackspace row above.
    // Inserting a submenu before it shifts the index, so the row and these subscripts have to be
    // changed together.
    EXPECT_EQ (titles (rack.items[8]), juce::StringArray ({ "Activation", "Deactivation", "Variation" }));
    // The global rackspace has a submenu of the same title at the same position, but it is filled
    // from a different snippet list: it offers a rackspace change instead of activation and
    // deactivation.
    EXPECT_EQ (titles (shapeOf (K::globalRackspace).items[8]), juce::StringArray ({ "Rackspace", "Variation" }));
    // In the gig script row the MIDI submenu is at position 9 rather than 5, because three
    // gig-specific submenus come first and the system callbacks precede it. The other kinds with
    // MIDI callbacks offer 12 items there.
    EXPECT_EQ (titles (shapeOf (K::gigScript).items[9]).size(), 11);   // no "Sysex Message"
    EXPECT_FALSE (titles (shapeOf (K::gigScript).items[9]).contains ("Sysex Message"));
}

// Checks that each owner kind is given the right wording when the same title exists in several
// variants. It goes through the joined lists, so it also shows that a kind was joined from the
// intended snippet lists, which the list-by-list comparison further down cannot show.
TEST (CodeTemplateList, TextsFollowTheOwnerKind)
{
    // The text field holds only what precedes the shared callback body. The occurrence is handed
    // to entryTitled, and 0 asks for the first entry with that title.
    struct Case { K kind; const char* title; int occurrence; const char* text; };
    // The skeleton that follows the header in each of the cases below. Its first line has no line
    // break before it, so every text in the table must end with its own.
    const juce::String body ("    <Local variable declarations>\n\n    <statements>\nEnd\n");
    // The pairs to notice are the ones sharing a title: "NoteOn Event" names a source block for a
    // rackspace but none for a scriptlet, and "Variation" has index parameters for a global
    // rackspace but not for a song.
    const Case cases[] = {
        { K::rackspace, "NoteOn Event", 0, "//Called when a NoteOn message is received at some MidiIn block\n"
                                           "On NoteOnEvent(m : NoteMessage) from <MidiInBlock>\n" },
        { K::scriptlet, "NoteOn Event", 0, "//Called when a NoteOn message is received\nOn NoteOnEvent(m : NoteMessage) \n" },
        { K::gigScript, "ProgramChange", 0, "//Called when a program change message is received at some MidiIn device\n"
                                            "On ProgramChangeEvent(m : ProgramChangeMessage) from <MidiInDevice>\n" },
        { K::scriptlet, "Note Event with range constraint", 0,
          "//Similar to NoteEvent callback except that you can explicitly specify\n"
          "//a range of notes that can trigger this event. All notes outside this\n"
          "//range will be passed through\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1]\n" },
        { K::globalRackspace, "Variation", 0, "// Called when you switch variations\n"
                                              "On Variation(oldVariationIndex : integer, newVariationIndex : integer)\n" },
        { K::song, "Variation", 0, "// Called when you switch variations\n"
                                   "On Variation(oldVariation : integer, newVariation : integer)\n" },
        { K::rackspace, "Deactivation", 0, "On Deactivate\n// Called when you switch away from a rackspace\n" },
    };

    // The title goes into the failure message because the loop gives every case the same source
    // position. Two rows share a title, and there the compared texts tell them apart.
    for (auto& c : cases)
        EXPECT_EQ (entryTitled (c.kind, c.title, c.occurrence).codeTemplate, juce::String (c.text) + body) << c.title;

    // Whole texts, line breaks at the end or not.
    EXPECT_EQ (entryTitled (K::song, "'For' loop").codeTemplate, "For <assignment>; <boolean expression>; <assignment> Do\n\t<statements>\nEnd");
    // The loop and condition statements end directly after "End", while the declarations and
    // callbacks end with a line break. These checks hold that difference, so adding a final line
    // break to all templates alike would fail.
    EXPECT_EQ (entryTitled (K::song, "'While' loop").codeTemplate, "While <boolean expression> Do\n\t<statements>\nEnd");
    EXPECT_TRUE (entryTitled (K::song, "'If' statement").codeTemplate.endsWith ("\nEnd"));
    EXPECT_EQ (entryTitled (K::song, "Integer variable").codeTemplate, "var <variable name> : Integer\n");
    // Only the start and the end are compared here, to show that the rackspace list offers this
    // template. The full text, including the blanks inside it, is compared in the exact-text test.
    EXPECT_TRUE (entryTitled (K::rackspace, "Timeline").codeTemplate.startsWith ("// Called at specfied bar:beats\n"));
    // The final line of the template consists of a single blank, so the text ends in line break,
    // blank, line break. An editor that strips trailing whitespace from the template source would
    // break this.
    EXPECT_TRUE (entryTitled (K::rackspace, "Timeline").codeTemplate.endsWith ("uncomment the EveryBeat keyword at the top of the callback\n \n"));
    EXPECT_EQ (entryTitled (K::gigScript, "Next").codeTemplate, "On Keystroke matching \"n\" Description \"Next\"\n    Next()\nEnd\n");
    // Looks at the tuner section alone. It is the one that toggles only when the tuner is not
    // shown, whereas the other views toggle the tuner off before switching.
    EXPECT_TRUE (entryTitled (K::gigScript, "Select views").codeTemplate.contains ("On Keystroke matching \"vt\" Description \"Tuner\"\n"
                                                                                 "   If Not InTunerView()\n      then ToggleTunerVisible()\n   End\nEnd\n\n"));
    EXPECT_TRUE (entryTitled (K::rackspace, "Hello, world").codeTemplate.contains ("Print(\"Hello from Korvane\")"));
    // The header names its source as a placeholder in angle brackets, and the check includes the
    // line break to show that nothing follows the source on that line.
    EXPECT_TRUE (entryTitled (K::rackspace, "AutoSustain template").codeTemplate.contains ("On NoteEvent(m : NoteMessage) Matching [C1..C2] from <Keyboard>\n"));
}

namespace
{
using SnippetList = std::vector<CodeTemplateEntry>;

// The address identifies the list; the name is used only in failure messages, where an address
// would tell the reader nothing.
struct ListName { const SnippetList* list; const char* name; };

// The exact-text test walks this table, so a new snippet list has to be added here before its
// items are compared at all. Only addresses are stored, which means building the table does not
// read the vectors and does not depend on them being constructed first.
const ListName allSnippetLists[] = {
    { &CodeSnippets::languageTemplates, "languageTemplates" },
    { &CodeSnippets::midiInBlockCallbackTemplates, "midiInBlockCallbackTemplates" },
    { &CodeSnippets::scriptletMidiCallbackTemplates, "scriptletMidiCallbackTemplates" },
    { &CodeSnippets::midiInDeviceCallbackTemplates, "midiInDeviceCallbackTemplates" },
    { &CodeSnippets::scriptletParameterTemplates, "scriptletParameterTemplates" },
    { &CodeSnippets::activationTemplates, "activationTemplates" },
    { &CodeSnippets::scriptletMiscTemplates, "scriptletMiscTemplates" },
    { &CodeSnippets::systemEventTemplates, "systemEventTemplates" },
    { &CodeSnippets::exampleTemplates, "exampleTemplates" },
    { &CodeSnippets::initializationTemplates, "initializationTemplates" },
    { &CodeSnippets::rackspaceManagementTemplates, "rackspaceManagementTemplates" },
    { &CodeSnippets::globalRackspaceManagementTemplates, "globalRackspaceManagementTemplates" },
    { &CodeSnippets::songManagementTemplates, "songManagementTemplates" },
    { &CodeSnippets::widgetAndPluginTemplates, "widgetAndPluginTemplates" },
    { &CodeSnippets::oscTemplates, "oscTemplates" },
    { &CodeSnippets::timeTemplates, "timeTemplates" },
    { &CodeSnippets::beatTemplates, "beatTemplates" },
    { &CodeSnippets::gigScriptTemplates, "gigScriptTemplates" },
    { &CodeSnippets::keystrokeTemplates, "keystrokeTemplates" },
};

// List and item title together form the key, because a title alone is ambiguous: "Variation" is
// found in three of the lists, and the global rackspace version has different parameter names.
struct ExpectedText { const SnippetList* list; const char* item; const char* text; };

/** The text every callback skeleton ends with. */
const juce::String callbackBody ("    <Local variable declarations>\n\n    <statements>\nEnd\n");

/** Callback skeletons: the text before the shared body. */
const ExpectedText callbackHeads[] = {
        { &CodeSnippets::initializationTemplates, "Initialization", "// Called automatically after script is loaded\nInitialization\n" },
        { &CodeSnippets::activationTemplates, "Activation", "// Called when rackspace is activated\nOn Activate\n" },
        { &CodeSnippets::rackspaceManagementTemplates, "Activation", "// Called when rackspace is activated\nOn Activate\n" },
        { &CodeSnippets::activationTemplates, "Deactivation", "On Deactivate\n// Called when you switch away from a rackspace\n" },
        { &CodeSnippets::rackspaceManagementTemplates, "Deactivation", "On Deactivate\n// Called when you switch away from a rackspace\n" },
        { &CodeSnippets::rackspaceManagementTemplates, "Variation", "// Called when you switch variations\nOn Variation(oldVariation : integer, newVariation : integer)\n" },
        { &CodeSnippets::songManagementTemplates, "Variation", "// Called when you switch variations\nOn Variation(oldVariation : integer, newVariation : integer)\n" },
        { &CodeSnippets::globalRackspaceManagementTemplates, "Rackspace", "// Called when you switch rackspaces\nOn Rackspace(oldRackspaceIndex : integer, newRackspaceIndex : integer)\n" },
        { &CodeSnippets::globalRackspaceManagementTemplates, "Variation", "// Called when you switch variations\nOn Variation(oldVariationIndex : integer, newVariationIndex : integer)\n" },
        { &CodeSnippets::songManagementTemplates, "Songpart", "// Called when you switch to another songpart\nOn Songpart(oldSongpartIndex : integer, newSongpartIndex : integer)\n" },
        { &CodeSnippets::songManagementTemplates, "Rackspace", "// Called when you switch to another rackspace\nOn Rackspace(oldRackspaceIndex : integer, newRackspaceIndex : integer)\n" },
        { &CodeSnippets::gigScriptTemplates, "Song", "// Called when you switch to another song\nOn Song(oldSongIndex : integer, newSongIndex : integer)\n" },
        { &CodeSnippets::systemEventTemplates, "Playhead state changed", "// Called on attempt to change playhead status - (Rackspace and GigScript only)\nOn SystemEvent(newValue : double) Matching PlayheadStateChanged\n" },
        { &CodeSnippets::systemEventTemplates, "Gigfile loaded", "// Called when a gig file has finished load - (GigScript only)\nOn SystemEvent Matching GigLoaded\n" },
        { &CodeSnippets::systemEventTemplates, "Global transpose changed", "// Called when the global transpose has changed - (Rackspace and Global Rackspace only)\nOn SystemEvent(newTranspose : integer) Matching GlobalTransposeChanged\n" },
        { &CodeSnippets::scriptletParameterTemplates, "Parameter changed", "// Called when a parameter value has changed\nOn ParameterValueChanged matching <parameter name>\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "Single widget value changed", "// Called when a single widget value has changed\nOn WidgetValueChanged(newValue : double) from <Widget name>\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "Multi widget value changed", "// Called when any of several widgets changed\n// The widget and index parameters are optional\nOn WidgetValueChanged(w : Widget, index: integer, newValue : double) from <Widget name>, <Widget name>, <Widget name>\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "Plugin block parameter changed", "// Called when a plugin block parameter value has changed\nOn ParameterValueChanged(parameterNumber : integer, parameterValue : double) from <Plugin block name>\n" },
        { &CodeSnippets::oscTemplates, "OSC message received", "// Called when a specific osc message is received\nOn OSCMessageReceived(m : OSCMessage) Matching <String constant>\n" },
        { &CodeSnippets::timeTemplates, "BPM changed", "// Called when the tempo is changed\nOn TempoChanged(newBPM : double) \n" },
        { &CodeSnippets::timeTemplates, "Timer tick", "// Called by timer ticking\nOn TimerTick(ms : double)\n" },
        { &CodeSnippets::timeTemplates, "Generator running", "// Called by function generators as time passes\nOn GeneratorRunning(timeX : integer, timeY : double) from <Function Generator name>\n" },
        { &CodeSnippets::timeTemplates, "Generator ended", "// Called by function generator at the end of each cycle\nOn GeneratorEndCycle(timeX : integer) from <Function Generator name>\n" },
        { &CodeSnippets::beatTemplates, "Beat changed", "// Called when beat changes\n// Only beat number is valid for now\nOn BeatChanged(bar : integer, beat : integer)\n" },
};

/** Declarations, statements, short scripts: the whole text. */
const ExpectedText wholeTexts[] = {
        { &CodeSnippets::languageTemplates, "Integer variable", "var <variable name> : Integer\n" },
        { &CodeSnippets::languageTemplates, "Floating point variable", "var <variable name> : Double\n" },
        { &CodeSnippets::languageTemplates, "String variable", "var <variable name> : String\n" },
        { &CodeSnippets::languageTemplates, "'For' loop", "For <assignment>; <boolean expression>; <assignment> Do\n\t<statements>\nEnd" },
        { &CodeSnippets::languageTemplates, "'While' loop", "While <boolean expression> Do\n\t<statements>\nEnd" },
        { &CodeSnippets::languageTemplates, "'If' statement", "If <boolean expression>\n\tThen\n\t\t<statements>\n\tElse\n\t\t<statements>\nEnd" },
        { &CodeSnippets::languageTemplates, "'Select' statement", "Select\n   <boolean expression> do <statements>\n   <boolean expression> do <statements>\n   <boolean expression> do <statements>\n   // as many as you need\n\n   //Optionally include this for when none of the above matched\n   True do <statements>\nEnd\n" },
        { &CodeSnippets::languageTemplates, "New function", "Function <function name> (<arg1 : type>, <arg2 : type>)\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
        { &CodeSnippets::languageTemplates, "New function with return value", "Function <function name> (<arg1 : type>, <arg2 : type>) Returns <type>\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
        { &CodeSnippets::initializationTemplates, "Empty Initialization (ready to use)", "// Called automatically after script is loaded\nInitialization\n    \n\n    \nEnd\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "Plugin Block (Instrument, Effect, etc)", "var <Plugin block name> : PluginBlock\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "MidiIn Block", "var <MidiIn block name> : MidiInBlock\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "MidiOut Block", "var <MidiOut block name> : MidiOutBlock\n" },
        { &CodeSnippets::widgetAndPluginTemplates, "Widget", "var <Widget name> : Widget\n" },
        { &CodeSnippets::oscTemplates, "Send an OSC message with a single argument", "// Use this built-in function to send out arbitrary OSC messages\nSendOSCMessage  { <OSCAddress>,  <integer or double or string value> }\n//E,g,  SendOSCMessage {/Device/SetVolume, 0.45}\n" },
        { &CodeSnippets::oscTemplates, "Send an OSC message to a specific IP address and port", "SendOSCMessage  { <OSCAddress>,  <integer or double or string value> }  to <ipAddress : String> : <port : Integer>\n" },
        { &CodeSnippets::oscTemplates, "Send multiple OSC messages as a bundle", "SendOSCMessage \n   { <OSCAddress>,  <integer or double or string value> }\n   { <OSCAddress>, <integer or double or string value> }\n   { <OSCAddress>, <integer or double or string value> } \n// Each message can have as many arguments as needed with each argument separated by a comma\n" },
        { &CodeSnippets::scriptletParameterTemplates, "Parameter variable declarations", "// Declare various kinds of parameters\nvar\n   a : Continuous Parameter = 0.5 // A parameter that can range from 0.0 to 1.0 initialized to 0.5\n   b : Subrange Parameter 1..16 = 4 // A parameter that can range from 1 to 16 initialized to 4\n   c : Discrete Parameter \"Yesterday\", \"Today\", \"Tomorrow\" = \"Today\" // Discrete named parameters\n" },
        { &CodeSnippets::scriptletMiscTemplates, "Display Message in scriptlet window", "// Display a message at the bottom of the scriptlet window\nInitialization\n   SetDisplayMessage(\"Replace with your message\")\nEnd\n\n" },
        { &CodeSnippets::scriptletMiscTemplates, "Set the Info Message", "// Defines an info message to be displayed when user clicks on I button\nInitialization\n   SetInfoMessage(\"Replace with your info message\")\nEnd\n\n" },
        { &CodeSnippets::scriptletMiscTemplates, "Ignore remaining messages", "//Use this at the bottom of a scriptlet to ignore any\n//messages that were not handled by earlier defined callbacks\n//Alternative: Use Block unhandled messages option in Scriptlet plugin.\nOn MidiEvent(m : MidiMessage) from <MidiInDevice>\n    //Empty body does nothing\nEnd\n\n" },
        { &CodeSnippets::gigScriptTemplates, "Auto Include Rig script", "// Include the script associated with the current rig if defined in the AutoLoad/Rigs subdirectory of your scripts folder\nInclude \"$rig$\"\n\n" },
        { &CodeSnippets::gigScriptTemplates, "Auto Include KV System script", "// Include the KVSystemScript if defined in the AutoLoad subdirectory of your scripts folder\nInclude \"$system$\"\n\n" },
        { &CodeSnippets::gigScriptTemplates, "Device Status Changed callback", "// This callback is invoked when KV detects that a MIDI device was connected or got disconnected\nOn DeviceStatusChanged(deviceName : String, connected : Boolean, reserved : Integer)\n   Print(deviceName) // Display the name of the device that was connected or disconnected\nEnd\n" },
        { &CodeSnippets::oscTemplates, "Send an OSC message with multiple arguments", "SendOSCMessage  { <OSCAddress>,  <integer or double or string value>, <integer or double or string value>, <integer or double or string value> }  // As many as needed\n//E,g,  SendOSCMessage { /SendSongInfo, \"Tempo\", 90, \"Name\", \"MySong\", \"PCNumber\", 42 }\n" },
        { &CodeSnippets::exampleTemplates, "Hello, world", "Initialization // There can only be one initialization block in a script\n\nvar\n    life : integer\n\n    OpenLogWindow() // Opens the log window\n    Print(\"Hello from Korvane\")\n\n    life = 40 + 2\n    Print(\"The answer is \" + life)\n\nEnd\n\n// Press the Compile button to compile and run this script\n" },
        { &CodeSnippets::keystrokeTemplates, "T for Tap", "// Use the 't' key to tap the beat\nOn Keystroke matching \"t\" Description \"Tap Tempo\"\n    Tap()\nEnd\n" },
        { &CodeSnippets::keystrokeTemplates, "Close All Plugin Windows", "// Use the 'cap' key sequence to close all plugin windows\nOn Keystroke matching \"cap\" Description \"Close All Plugins\"\n    CloseAllPluginWindows(true)\nEnd\n" },
        { &CodeSnippets::keystrokeTemplates, "Next", "On Keystroke matching \"n\" Description \"Next\"\n    Next()\nEnd\n" },
        { &CodeSnippets::keystrokeTemplates, "Previous", "On Keystroke matching \"p\" Description \"Previous\"\n    Previous()\nEnd\n" },
        { &CodeSnippets::timeTemplates, "Timeline", "// Called at specfied bar:beats\nOn Timeline(bar : integer, beat : integer)  // EveryBeat\n\n   // This is optional\n   Prolog\n     Print(\"Callback: \" + bar + \":\" + beat)\n   End\n   \n   \n   1:1 \n      DisplayTemporaryMessage(\"Starting\")\n      CloseAllPluginWindows(true)  // Close all plugin windows\n      \n   5:1       EnableMetronome(false) // Useful if you turned it on before starting\n      \n      \n   // Add additional bar:beats as desired\n   \n   \n   // Optional at end of callback\n   Epilog\n      Print (\"Handled bar\")\n   End\n       End\n\n// By default, the timeline callback is only invoked for the specific\n// bar:beat definitions. If you need the callback to occur at every\n// beat, uncomment the EveryBeat keyword at the top of the callback\n \n" },
};

/** The MIDI callbacks of one family member: where its messages come from. */
struct MidiFamily { const SnippetList* list; const char* ending; const char* source; const char* lastRangeLine; bool hasSysex; };

// The three rows differ only in the wording around the shared callbacks. A scriptlet names no
// source, so its ending and source are empty strings and the pieces simply vanish when the text is
// put together. The device row turns sysex off, which is why that family has 11 items and not 12.
const MidiFamily midiFamilies[] = {
    { &CodeSnippets::midiInBlockCallbackTemplates, " at some MidiIn block", " from <MidiInBlock>",
      "//range will be handled normally by the MidiIn block", true },
    { &CodeSnippets::scriptletMidiCallbackTemplates, "", "", "//range will be passed through", true },
    { &CodeSnippets::midiInDeviceCallbackTemplates, " at some MidiIn device", " from <MidiInDevice>",
      "//range will be handled normally by the MidiIn device", false },
};

// A null event marks the note range item, whose opening comment is worded differently. Its
// furtherLines may be null as well, because midiText reads that field only when event is set. For
// every other item both must be real strings, empty if there is nothing to add.
struct MidiItem { const char* item; const char* event; const char* header; const char* furtherLines; };

// Crossed with the three families, these 12 items give 12 + 12 + 11 = 35 expected texts. An item
// added here is expected of every family, so all three snippet lists must offer it, unless its
// title is excluded the way "Sysex Message" is.
const MidiItem midiItems[] = {
    { "NoteOn Event", "a NoteOn message", "On NoteOnEvent(m : NoteMessage)", "" },
    { "NoteOff Event", "a NoteOff message", "On NoteOffEvent(m : NoteMessage)", "" },
    { "Note Event", "a NoteOn or NoteOff message", "On NoteEvent(m : NoteMessage)",
      "//Note: this will NOT be called for NoteOn/NoteOff messages if you have explicit\n"
      "//NoteOnEvent/NoteOffEvent respectively callbacks defined\n\n" },
    { "Note Event with range constraint", nullptr, "On NoteEvent(m : NoteMessage) Matching [C1..Bb1]", nullptr },
    { "ControlChange Event", "a CC message", "On ControlChangeEvent(m : ControlChangeMessage)", "" },
    { "ControlChange Event with range constraint", "a CC message",
      "On ControlChangeEvent(m : ControlChangeMessage) Matching [7..10]",
      "//The CC numbers must be within the specified range\n\n" },
    { "PitchBend", "a pitchbend message", "On PitchBendEvent(m : PitchBendMessage)", "" },
    { "AfterTouch", "an aftertouch (channel pressure) message", "On AfterTouchEvent(m : AfterTouchMessage)", "" },
    { "PolyTouch", "a polytouch message", "On PolyTouchEvent(m : PolyTouchMessage)", "" },
    { "ProgramChange", "a program change message", "On ProgramChangeEvent(m : ProgramChangeMessage)", "" },
    { "Generic MidiMessage", "a MIDI message", "On MidiEvent(m : MidiMessage)",
      "//Note: This callback does not occur if a more specific MIDI event callback was defined\n" },
    { "Sysex Message", "a MIDI System Exclusive (sysex) message", "On SysexEvent(s : SysexMessage)", "" },
};

// Rebuilds one MIDI template from its parts: comment, header, source, shared body. For the block
// family and "PitchBend" that gives "//Called when a pitchbend message is received at some MidiIn
// block", then "On PitchBendEvent(m : PitchBendMessage) from <MidiInBlock>", then the body.
juce::String midiText (const MidiFamily& family, const MidiItem& item)
{
    juce::String text;
    if (item.event == nullptr)   // the range constraint's own comment replaces the first line
        text << "//Similar to NoteEvent callback except that you can explicitly specify\n"
                "//a range of notes that can trigger this event. All notes outside this\n"
             << family.lastRangeLine << "\n\n";
    else
        text << "//Called when " << item.event << " is received" << family.ending << "\n" << item.furtherLines;

    // The header has no line break of its own, since a blank or the source may still have to
    // follow on the same line. The comment above it must already have ended its line.
    text << item.header;
    // The family is recognised by the address of its list and the item by its title, so the extra
    // blank goes into exactly one of the generated texts. The scriptlet case in
    // TextsFollowTheOwnerKind expects the same blank before the line break.
    if (family.list == &CodeSnippets::scriptletMidiCallbackTemplates && juce::String (item.item) == "NoteOn Event")
        text << " ";   // this one header has always ended with a blank
    // The source brings its own leading blank, so an empty source leaves nothing behind the
    // header, and the line break is added here for all families.
    return text + family.source + "\n" + callbackBody;
}

// Produces the expected text of the one keystroke item that contains four callbacks. Three of them
// follow the same pattern and are generated; the tuner callback reverses the condition and is
// written out.
juce::String selectViewsText()
{
    // The lastLine field carries its own indentation and line break, because it is inserted as a
    // complete line just before the closing "End".
    struct View { const char* comment; const char* keys; const char* description; const char* lastLine; };
    const View views[] = {
        { "//Switch to panel view", "v1", "Panel View", "   SwitchToPanelView()\n" },
        { "//Switch to wiring view", "v2", "Wiring View", "   SwitchToWiringView()\n" },
        { "//Switch to setlist view", "v3", "Setlist View", "   SwitchToSetlistView()\n" },
    };
    juce::String text;
    // Each section ends with an empty line, so the next comment, or the tuner section after the
    // loop, starts separated from it. The inner "End" closes the If and the outer one the
    // callback, hence two per section.
    for (auto& v : views)
        text << v.comment << "\nOn Keystroke matching \"" << v.keys << "\" Description \"" << v.description << "\"\n"
             << "   If InTunerView()\n      then ToggleTunerVisible()\n   End\n" << v.lastLine << "End\n\n";
    return text + "//Tuner\nOn Keystroke matching \"vt\" Description \"Tuner\"\n"
                  "   If Not InTunerView()\n      then ToggleTunerVisible()\n   End\nEnd\n\n";
}

// Assembles the expected text of the "Rackspace template" example: an initialization block
// followed by three optional callbacks, all with the same body. A change to callbackBody therefore
// changes this expectation four times over.
juce::String rackspaceTemplateText()
{
    juce::String text;
    text << "<Global variable declarations>\nInitialization  // Called once when rackspace is loaded\n" << callbackBody
         << "\n\n//These callbacks are all optional. Delete ones you don't need\n\n";
    // In these headers the comment stands on the same line as the callback, unlike in the single
    // templates, where it has a line of its own. That is why the headers are repeated here instead
    // of being taken from callbackHeads.
    for (auto* header : { "On Activate // Called when rackspace is activated",
                          "On Deactivate // Called when you switch away from a rackspace",
                          "On Variation(oldVariation : integer, newVariation : integer) // Called when you switch variations" })
        text << header << "\n" << callbackBody << "\n\n";
    // The last callback is also followed by two line breaks, so the template ends in empty lines,
    // and the exact comparison includes them.
    return text;
}

// Searches a single snippet list, where entryTitled searches the joined list of an owner kind. It
// returns a copy of the text, so a missing title can be answered with an empty string after the
// failure is recorded; a search for pieces in that string then fails too.
juce::String entryTitledIn (const SnippetList& list, const juce::String& title)
{
    for (auto& e : list)
        if (e.itemTitle == title)
            return e.codeTemplate;
    ADD_FAILURE() << "no item " << title;
    return {};
}

/** True when the pieces appear in the text in this order. */
bool containsInOrder (const juce::String& text, std::initializer_list<const char*> pieces)
{
    // Everything before this index has been used up by earlier pieces, and the search never goes
    // back behind it.
    int from = 0;
    for (auto* piece : pieces)
    {
        // The result counts from the start of the text, not from the search position, so it can be
        // used directly to compute the next start. The search is case-sensitive: "end" does not
        // match "End".
        const auto at = text.indexOf (from, piece);
        if (at < 0)
        {
            // Names the first piece that could not be found. The later ones are not tried, since
            // without this one there is no position to search from.
            ADD_FAILURE() << "missing or out of order: " << piece;
            return false;
        }
        // Moving past the whole piece rather than just to its start makes repeated pieces count:
        // the second "end" in the sustain example has to be found after the first. For the text
        // "Master Slave", "Master" is found at 0, the search goes on from 6, and "Slave" is found
        // at 7.
        from = at + (int) juce::String (piece).length();
    }
    return true;
}
} // namespace

// Every item of every snippet list, text for text: a template's words, blanks and line
// breaks are what performers' scripts were written from, so none may drift.
TEST (CodeTemplateList, EveryTemplateTextIsExactlyTheOneOffered)
{
    // Maps list and title to the full expected text. Since a key can be present only once, the
    // size of the map is the number of different items expected, which the final count relies on.
    std::map<std::pair<const SnippetList*, juce::String>, juce::String> expected;

    // These texts get the shared body appended here, so a row in callbackHeads must stop at the
    // line break after its header. A template with a body of its own belongs in wholeTexts
    // instead.
    for (auto& e : callbackHeads)
        expected[{ e.list, e.item }] = juce::String (e.text) + callbackBody;
    // Taken as they are, so final line breaks and blanks have to be spelled out in the table.
    for (auto& e : wholeTexts)
        expected[{ e.list, e.item }] = e.text;
    // Generates every combination of family and item except sysex for the device family. Should
    // that family start to offer sysex, the item would be reported as one nobody expects until
    // hasSysex is set.
    for (auto& family : midiFamilies)
        for (auto& item : midiItems)
            if (family.hasSysex || juce::String (item.item) != "Sysex Message")
                expected[{ family.list, item.item }] = midiText (family, item);
    // Assembled by functions because their sections repeat, but entered in the map like the
    // others, so they are compared in full and counted.
    expected[{ &CodeSnippets::keystrokeTemplates, "Select views" }] = selectViewsText();
    expected[{ &CodeSnippets::exampleTemplates, "Rackspace template" }] = rackspaceTemplateText();

    // The two examples known by their content, not by their every blank.
    const auto widgetExample = entryTitledIn (CodeSnippets::exampleTemplates, "Control a widget with another widget");
    // The pieces must occur in this order, but whatever lies between them is not compared. Blanks
    // within a piece do count, such as the two after "Slave" that align the declaration.
    EXPECT_TRUE (containsInOrder (widgetExample, { "Master", "Slave", "// Tell KV Script the names of our widgets", "Master : Widget",
                                                   "Slave  : Widget", "// Called when your twist the master widget",
                                                   "On WidgetValueChanged(newValue : double) from Master", "\"The new value is",
                                                   "newValue", "SetWidgetValue(Slave, 1.0 - newValue ) // Slave widget goes in reverse",
                                                   "initialization", "OpenLogWindow() // For convenience" }));
    const auto sustainExample = entryTitledIn (CodeSnippets::exampleTemplates, "AutoSustain template");
    // The last piece is a second "end", so both callbacks must be closed. Pieces with blanks after
    // the text, such as the one for AutoSustainer_Stop, require those blanks in the template too.
    EXPECT_TRUE (containsInOrder (sustainExample, { "Var", "// Replace the entries in angle brackets with a KVScript enabled MidiInBlock name",
                                                    "<Keyboard> : MidiInBlock  // Enable this block for KVScript in your rackspace",
                                                    "sustainer : AutoSustainer // Our built-in object for sustaining notes  ",
                                                    "Initialization", "AutoSustainer_SetTarget(sustainer, <Keyboard>)",
                                                    "// Use notes between C1 and C2 to stop AutoSustain",
                                                    "On NoteEvent(m : NoteMessage) Matching [C1..C2] from <Keyboard>",
                                                    "AutoSustainer_Stop(sustainer);  ", "end",
                                                    "// Intercept all Note messages other than C1..C2",
                                                    "on NoteEvent(m : NoteMessage) from <Keyboard>",
                                                    "AutoSustainer_Play(sustainer, m);", "end" }));
    // These two titles are deliberately absent from the expected map. The list is used twice: to
    // skip the exact comparison for them, and to add them back in the final count.
    const juce::StringArray knownByContent { "Control a widget with another widget", "AutoSustain template" };

    // Counts the items actually offered, across all lists and without closing entries. The
    // expected side comes to 25 callback heads, 31 whole texts, 35 MIDI texts and 2 assembled
    // ones, so 93, and the 2 examples known by content bring it to 95.
    size_t items = 0;
    for (auto& named : allSnippetLists)
        for (auto& entry : *named.list)
        {
            // Closing entries are not items a user can pick, so they are checked on their own and
            // left out of the count. They end a submenu and name it, and must carry neither an
            // item title nor a template text.
            if (entry.closesSubmenu())
            {
                EXPECT_TRUE (entry.itemTitle.isEmpty() && entry.codeTemplate.isEmpty()) << named.name << ": " << entry.submenuTitle;
                continue;
            }
            // Incremented before the examples known by content are skipped, because the final sum
            // includes them. Moving it below that check would leave the count two short.
            ++items;
            // The list is checked along with the title, so an item with the same title in another
            // list would still have to match an expected text exactly.
            if (named.list == &CodeSnippets::exampleTemplates && knownByContent.contains (entry.itemTitle))
                continue;
            // Uses find rather than the subscript operator, which would insert an empty text for
            // an unknown item. That would enlarge the map while it is being checked and spoil the
            // final count. The count in turn catches what this lookup cannot: an expected item
            // that no list offers, or one offered twice.
            const auto it = expected.find ({ named.list, entry.itemTitle });
            if (it == expected.end())
                ADD_FAILURE() << named.name << " offers an item nobody expects: " << entry.itemTitle;
            else
                EXPECT_EQ (entry.codeTemplate, it->second) << named.name << ": " << entry.itemTitle;
        }

    // Every expectation was met by an item: nothing the lists should offer is missing.
    EXPECT_EQ (items, expected.size() + (size_t) knownByContent.size());
}
