/*
 * Holds the script texts behind the editor's template menu as plain data, with no logic of its
 * own. CodeTemplateList::forOwnerKind copies the lists it needs, end to end, into one flat list
 * per owner kind, and an entry's place in that flat list becomes its menu id. Order is therefore
 * part of the data: items belong to the next closing entry below them, and adding, removing or
 * moving an entry shifts the ids of what follows. An entry with a non-empty first field is treated
 * as closing, whatever its other fields hold. The vectors are filled during static initialisation,
 * so they must not be read before that has finished.
 */
#include "scripthost/CodeSnippets.h"

// Each entry: submenu title (closing entries only), item title, template text.

const std::vector<CodeTemplateEntry> CodeSnippets::languageTemplates {
    { "", "Integer variable", "var <variable name> : Integer\n" },
    { "", "Floating point variable", "var <variable name> : Double\n" },
    { "", "String variable", "var <variable name> : String\n" },
    { "Basic variable declarations", "", "" },
    { "", "'For' loop", "For <assignment>; <boolean expression>; <assignment> Do\n\t<statements>\nEnd" },
    { "", "'While' loop", "While <boolean expression> Do\n\t<statements>\nEnd" },
    { "Iteration", "", "" },
    { "", "'If' statement", "If <boolean expression>\n\tThen\n\t\t<statements>\n\tElse\n\t\t<statements>\nEnd" },
    { "", "'Select' statement", "Select\n   <boolean expression> do <statements>\n   <boolean expression> do <statements>\n   <boolean expression> do <statements>\n   // as many as you need\n\n   //Optionally include this for when none of the above matched\n   True do <statements>\nEnd\n" },
    { "Choices", "", "" },
    { "", "New function", "Function <function name> (<arg1 : type>, <arg2 : type>)\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
    { "", "New function with return value", "Function <function name> (<arg1 : type>, <arg2 : type>) Returns <type>\nvar    <variable : type>\n    //Add as many declarations here as you need\n\n    <statements>\nEnd\n" },
    { "Function declarations", "", "" },
};

// Offered to the rackspace and the global rackspace, where callbacks name their source with "from
// <MidiInBlock>". Twelve items and one closing entry make thirteen positions. In both joined lists
// three initialization and thirteen language entries come first, so "NoteOn Event" has index 16
// and id 0x50010 with the default base, "Sysex Message" has index 27, and the closing entry takes
// 28 without becoming a clickable item.
const std::vector<CodeTemplateEntry> CodeSnippets::midiInBlockCallbackTemplates {
    { "", "NoteOn Event", "//Called when a NoteOn message is received at some MidiIn block\nOn NoteOnEvent(m : NoteMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "NoteOff Event", "//Called when a NoteOff message is received at some MidiIn block\nOn NoteOffEvent(m : NoteMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event", "//Called when a NoteOn or NoteOff message is received at some MidiIn block\n//Note: this will NOT be called for NoteOn/NoteOff messages if you have explicit\n//NoteOnEvent/NoteOffEvent respectively callbacks defined\n\nOn NoteEvent(m : NoteMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event with range constraint", "//Similar to NoteEvent callback except that you can explicitly specify\n//a range of notes that can trigger this event. All notes outside this\n//range will be handled normally by the MidiIn block\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1] from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event", "//Called when a CC message is received at some MidiIn block\nOn ControlChangeEvent(m : ControlChangeMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event with range constraint", "//Called when a CC message is received at some MidiIn block\n//The CC numbers must be within the specified range\n\nOn ControlChangeEvent(m : ControlChangeMessage) Matching [7..10] from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PitchBend", "//Called when a pitchbend message is received at some MidiIn block\nOn PitchBendEvent(m : PitchBendMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "AfterTouch", "//Called when an aftertouch (channel pressure) message is received at some MidiIn block\nOn AfterTouchEvent(m : AfterTouchMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PolyTouch", "//Called when a polytouch message is received at some MidiIn block\nOn PolyTouchEvent(m : PolyTouchMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ProgramChange", "//Called when a program change message is received at some MidiIn block\nOn ProgramChangeEvent(m : ProgramChangeMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generic MidiMessage", "//Called when a MIDI message is received at some MidiIn block\n//Note: This callback does not occur if a more specific MIDI event callback was defined\nOn MidiEvent(m : MidiMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Sysex Message", "//Called when a MIDI System Exclusive (sysex) message is received at some MidiIn block\nOn SysexEvent(s : SysexMessage) from <MidiInBlock>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "MIDI In callbacks", "", "" },
};

// The scriptlet's counterpart of the block callbacks: the same twelve titles in the same order,
// but without a "from" clause in the texts. The range text also differs in meaning, as it says
// that notes outside the range are passed through. Three initialization, three activation and
// thirteen language entries precede it, so "NoteOn Event" has index 19 here and not 16. A wording
// change meant for all owner kinds has to be made in this list and in both of its siblings.
const std::vector<CodeTemplateEntry> CodeSnippets::scriptletMidiCallbackTemplates {
    { "", "NoteOn Event", "//Called when a NoteOn message is received\nOn NoteOnEvent(m : NoteMessage) \n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "NoteOff Event", "//Called when a NoteOff message is received\nOn NoteOffEvent(m : NoteMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event", "//Called when a NoteOn or NoteOff message is received\n//Note: this will NOT be called for NoteOn/NoteOff messages if you have explicit\n//NoteOnEvent/NoteOffEvent respectively callbacks defined\n\nOn NoteEvent(m : NoteMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event with range constraint", "//Similar to NoteEvent callback except that you can explicitly specify\n//a range of notes that can trigger this event. All notes outside this\n//range will be passed through\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1]\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event", "//Called when a CC message is received\nOn ControlChangeEvent(m : ControlChangeMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event with range constraint", "//Called when a CC message is received\n//The CC numbers must be within the specified range\n\nOn ControlChangeEvent(m : ControlChangeMessage) Matching [7..10]\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PitchBend", "//Called when a pitchbend message is received\nOn PitchBendEvent(m : PitchBendMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "AfterTouch", "//Called when an aftertouch (channel pressure) message is received\nOn AfterTouchEvent(m : AfterTouchMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PolyTouch", "//Called when a polytouch message is received\nOn PolyTouchEvent(m : PolyTouchMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ProgramChange", "//Called when a program change message is received\nOn ProgramChangeEvent(m : ProgramChangeMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generic MidiMessage", "//Called when a MIDI message is received\n//Note: This callback does not occur if a more specific MIDI event callback was defined\nOn MidiEvent(m : MidiMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Sysex Message", "//Called when a MIDI System Exclusive (sysex) message is received\nOn SysexEvent(s : SysexMessage)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "MIDI In callbacks", "", "" },
};

// The gig script's counterpart, whose callbacks name a device with "from <MidiInDevice>". It has
// eleven items, since there is no sysex entry, and so takes twelve positions where its two
// siblings take thirteen. In the gig script's list it covers indices 27 to 38, and the OSC entries
// start at 39. The submenu title is the same in all three lists, which causes no clash because
// each joined list contains at most one of them and items are found by position, not by title.
const std::vector<CodeTemplateEntry> CodeSnippets::midiInDeviceCallbackTemplates {
    { "", "NoteOn Event", "//Called when a NoteOn message is received at some MidiIn device\nOn NoteOnEvent(m : NoteMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "NoteOff Event", "//Called when a NoteOff message is received at some MidiIn device\nOn NoteOffEvent(m : NoteMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event", "//Called when a NoteOn or NoteOff message is received at some MidiIn device\n//Note: this will NOT be called for NoteOn/NoteOff messages if you have explicit\n//NoteOnEvent/NoteOffEvent respectively callbacks defined\n\nOn NoteEvent(m : NoteMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Note Event with range constraint", "//Similar to NoteEvent callback except that you can explicitly specify\n//a range of notes that can trigger this event. All notes outside this\n//range will be handled normally by the MidiIn device\n\nOn NoteEvent(m : NoteMessage) Matching [C1..Bb1] from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event", "//Called when a CC message is received at some MidiIn device\nOn ControlChangeEvent(m : ControlChangeMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ControlChange Event with range constraint", "//Called when a CC message is received at some MidiIn device\n//The CC numbers must be within the specified range\n\nOn ControlChangeEvent(m : ControlChangeMessage) Matching [7..10] from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PitchBend", "//Called when a pitchbend message is received at some MidiIn device\nOn PitchBendEvent(m : PitchBendMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "AfterTouch", "//Called when an aftertouch (channel pressure) message is received at some MidiIn device\nOn AfterTouchEvent(m : AfterTouchMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "PolyTouch", "//Called when a polytouch message is received at some MidiIn device\nOn PolyTouchEvent(m : PolyTouchMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "ProgramChange", "//Called when a program change message is received at some MidiIn device\nOn ProgramChangeEvent(m : ProgramChangeMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generic MidiMessage", "//Called when a MIDI message is received at some MidiIn device\n//Note: This callback does not occur if a more specific MIDI event callback was defined\nOn MidiEvent(m : MidiMessage) from <MidiInDevice>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "MIDI In callbacks", "", "" },
};

// Two submenus of one item each, for the scriptlet alone. The first item and its submenu share a
// title; what makes the second entry a closing one is that the title stands in the first field. In
// the scriptlet's list the items have indices 32 and 34 and the closing entries 33 and 35. Each
// sample declaration starts from a value its own range allows: 0.5 within 0.0 to 1.0, 4 within
// 1..16, and "Today" among the three names.
const std::vector<CodeTemplateEntry> CodeSnippets::scriptletParameterTemplates {
    { "", "Parameter variable declarations", "// Declare various kinds of parameters\nvar\n   a : Continuous Parameter = 0.5 // A parameter that can range from 0.0 to 1.0 initialized to 0.5\n   b : Subrange Parameter 1..16 = 4 // A parameter that can range from 1 to 16 initialized to 4\n   c : Discrete Parameter \"Yesterday\", \"Today\", \"Tomorrow\" = \"Today\" // Discrete named parameters\n" },
    { "Parameter variable declarations", "", "" },
    { "", "Parameter changed", "// Called when a parameter value has changed\nOn ParameterValueChanged matching <parameter name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Parameter change callback", "", "" },
};

// Joined into the scriptlet's list only, right after the initialization entries, at indices 3 to
// 5. The two texts are the same as the first two of rackspaceManagementTemplates, so a change of
// wording belongs in both places. A scriptlet gets no "Variation" item this way, while a rackspace
// gets its activation items from the management list and would show them twice if this list were
// joined there as well.
const std::vector<CodeTemplateEntry> CodeSnippets::activationTemplates {
    { "", "Activation", "// Called when rackspace is activated\nOn Activate\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Deactivation", "On Deactivate\n// Called when you switch away from a rackspace\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Rackspace activation callbacks", "", "" },
};

// The last list of the scriptlet's menu, at indices 36 to 39, so its closing entry must stay at
// the end: nothing after it could still give the three items a submenu. The two message texts mark
// what to replace by a quoted sentence instead of angle brackets, and each brings its own
// Initialization block. "Ignore remaining messages" works through an empty callback body, and its
// text asks for a place at the bottom so that callbacks defined earlier handle their messages
// first.
const std::vector<CodeTemplateEntry> CodeSnippets::scriptletMiscTemplates {
    { "", "Display Message in scriptlet window", "// Display a message at the bottom of the scriptlet window\nInitialization\n   SetDisplayMessage(\"Replace with your message\")\nEnd\n\n" },
    { "", "Set the Info Message", "// Defines an info message to be displayed when user clicks on I button\nInitialization\n   SetInfoMessage(\"Replace with your info message\")\nEnd\n\n" },
    { "", "Ignore remaining messages", "//Use this at the bottom of a scriptlet to ignore any\n//messages that were not handled by earlier defined callbacks\n//Alternative: Use Block unhandled messages option in Scriptlet plugin.\nOn MidiEvent(m : MidiMessage) from <MidiInDevice>\n    //Empty body does nothing\nEnd\n\n" },
    { "Misc functionality", "", "" },
};

// Shared by every owner kind except the scriptlet. The menu does not filter by owner, so all three
// items appear in each of those menus, and the remark in brackets inside each text is what tells
// the performer which kinds of script the event applies to. The position depends on the owner:
// "Gigfile loaded" has index 30 in both rackspace lists, 24 in the gig script's and 17 in the
// song's, so an id means nothing without the list that built the menu.
const std::vector<CodeTemplateEntry> CodeSnippets::systemEventTemplates {
    { "", "Playhead state changed", "// Called on attempt to change playhead status - (Rackspace and GigScript only)\nOn SystemEvent(newValue : double) Matching PlayheadStateChanged\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Gigfile loaded", "// Called when a gig file has finished load - (GigScript only)\nOn SystemEvent Matching GigLoaded\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Global transpose changed", "// Called when the global transpose has changed - (Rackspace and Global Rackspace only)\nOn SystemEvent(newTranspose : integer) Matching GlobalTransposeChanged\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "System callbacks", "", "" },
};

// Whole scripts rather than fragments, offered to both rackspace kinds at indices 33 to 37. The
// widget example mirrors one knob on another through 1.0 - newValue, so 0.25 on the first sets
// 0.75 on the second. The sustain example relies on two NoteEvent callbacks for one block: the one
// matching [C1..C2] stops the sustainer, and the one without a range takes the remaining notes.
// "Rackspace template" gathers callbacks that the rackspace's management list also offers singly.
const std::vector<CodeTemplateEntry> CodeSnippets::exampleTemplates {
    { "", "Hello, world", "Initialization // There can only be one initialization block in a script\n\nvar\n    life : integer\n\n    OpenLogWindow() // Opens the log window\n    Print(\"Hello from Korvane\")\n\n    life = 40 + 2\n    Print(\"The answer is \" + life)\n\nEnd\n\n// Press the Compile button to compile and run this script\n" },
    { "", "Control a widget with another widget", "// Create two knob widgets in your rackspace and name them Master and Slave\n// (in the widget properties), then press Compile\n\n// Tell KV Script the names of our widgets\nvar\n   Master : Widget\n   Slave  : Widget\n\n// Called when your twist the master widget\nOn WidgetValueChanged(newValue : double) from Master\n   Print(\"The new value is \" + newValue)\n   SetWidgetValue(Slave, 1.0 - newValue ) // Slave widget goes in reverse\nEnd\n\ninitialization\n   OpenLogWindow() // For convenience\nEnd\n" },
    { "", "AutoSustain template", "Var\n   // Replace the entries in angle brackets with a KVScript enabled MidiInBlock name\n   <Keyboard> : MidiInBlock  // Enable this block for KVScript in your rackspace\n   sustainer : AutoSustainer // Our built-in object for sustaining notes  \n\n\nInitialization\n   AutoSustainer_SetTarget(sustainer, <Keyboard>)\nEnd\n\n\n// Use notes between C1 and C2 to stop AutoSustain\nOn NoteEvent(m : NoteMessage) Matching [C1..C2] from <Keyboard>\n   AutoSustainer_Stop(sustainer);  \nend\n\n\n// Intercept all Note messages other than C1..C2\non NoteEvent(m : NoteMessage) from <Keyboard>\n   AutoSustainer_Play(sustainer, m);\nend\n" },
    { "", "Rackspace template", "<Global variable declarations>\nInitialization  // Called once when rackspace is loaded\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\n//These callbacks are all optional. Delete ones you don't need\n\nOn Activate // Called when rackspace is activated\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\nOn Deactivate // Called when you switch away from a rackspace\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\nOn Variation(oldVariation : integer, newVariation : integer) // Called when you switch variations\n    <Local variable declarations>\n\n    <statements>\nEnd\n\n\n" },
    { "Examples", "", "" },
};

// Part of every joined list, and the first part in all but the gig script's. "Initialization"
// therefore has index 0 and id 0x50000 with the default base, but index 7 in a gig script, where
// seven gig script entries come before it. Because it stands so early, one more entry here moves
// nearly every other id. The second text has no placeholders, and its lines of four spaces are
// part of what is inserted, marking where the code goes.
const std::vector<CodeTemplateEntry> CodeSnippets::initializationTemplates {
    { "", "Initialization", "// Called automatically after script is loaded\nInitialization\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Empty Initialization (ready to use)", "// Called automatically after script is loaded\nInitialization\n    \n\n    \nEnd\n" },
    { "Script initialization callbacks", "", "" },
};

// The management part of the rackspace's list, passed to rackspaceWith as the one piece that
// differs from the global rackspace's. It takes four positions, 38 to 41, so the widget and plugin
// entries after it start at 42. In the global rackspace, whose management list is one entry
// shorter, they start at 41, and everything behind them is shifted by one as well.
const std::vector<CodeTemplateEntry> CodeSnippets::rackspaceManagementTemplates {
    { "", "Activation", "// Called when rackspace is activated\nOn Activate\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Deactivation", "On Deactivate\n// Called when you switch away from a rackspace\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Variation", "// Called when you switch variations\nOn Variation(oldVariation : integer, newVariation : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Rackspace management callbacks", "", "" },
};

// The global rackspace's management part. It reacts to a change of rackspace instead of offering
// activation and deactivation, under the same submenu title as the rackspace's list, so performers
// see one heading with different items depending on the script they edit. Its three entries take
// positions 38 to 40. The parameter names in its "Variation" text end in Index, unlike those of
// the rackspace's text, although both are integers in the same order, old before new.
const std::vector<CodeTemplateEntry> CodeSnippets::globalRackspaceManagementTemplates {
    { "", "Rackspace", "// Called when you switch rackspaces\nOn Rackspace(oldRackspaceIndex : integer, newRackspaceIndex : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Variation", "// Called when you switch variations\nOn Variation(oldVariationIndex : integer, newVariationIndex : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Rackspace management callbacks", "", "" },
};

// Joined into the gig script's list at indices 45 to 48 and into the song's at 20 to 23, where it
// comes last. It covers song part, rackspace and variation changes. The callback for a change of
// song is not here but in gigScriptTemplates, so the menu of a song's script does not offer it.
// Adding it to this list would show it to both owner kinds, and twice in the gig script's menu.
const std::vector<CodeTemplateEntry> CodeSnippets::songManagementTemplates {
    { "", "Songpart", "// Called when you switch to another songpart\nOn Songpart(oldSongpartIndex : integer, newSongpartIndex : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Rackspace", "// Called when you switch to another rackspace\nOn Rackspace(oldRackspaceIndex : integer, newRackspaceIndex : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Variation", "// Called when you switch variations\nOn Variation(oldVariation : integer, newVariation : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Song management callbacks", "", "" },
};

// Two submenus in one list, for both rackspace kinds: four declarations, then three callbacks. The
// halves belong together, because a callback's "from" clause takes the name of a variable declared
// with the matching type, as the knob example does with Master; the placeholders are spelled alike
// in both halves to show this. In a rackspace the declarations have indices 42 to 45 and the
// callbacks 47 to 49. Without the closing entry at 46, all seven items would land under "Widget
// and plugins callbacks".
const std::vector<CodeTemplateEntry> CodeSnippets::widgetAndPluginTemplates {
    { "", "Plugin Block (Instrument, Effect, etc)", "var <Plugin block name> : PluginBlock\n" },
    { "", "MidiIn Block", "var <MidiIn block name> : MidiInBlock\n" },
    { "", "MidiOut Block", "var <MidiOut block name> : MidiOutBlock\n" },
    { "", "Widget", "var <Widget name> : Widget\n" },
    { "Blocks and widget declarations", "", "" },
    { "", "Single widget value changed", "// Called when a single widget value has changed\nOn WidgetValueChanged(newValue : double) from <Widget name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Multi widget value changed", "// Called when any of several widgets changed\n// The widget and index parameters are optional\nOn WidgetValueChanged(w : Widget, index: integer, newValue : double) from <Widget name>, <Widget name>, <Widget name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Plugin block parameter changed", "// Called when a plugin block parameter value has changed\nOn ParameterValueChanged(parameterNumber : integer, parameterValue : double) from <Plugin block name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Widget and plugins callbacks", "", "" },
};

// Offered to both rackspace kinds and the gig script. The first text is a complete callback, while
// the four sending texts are bare statements that have to be placed inside a block. They differ in
// how braces are used: one pair holds one message, its address first and its arguments after it,
// separated by commas; a bundle is several pairs after a single SendOSCMessage; and a destination
// follows the closing brace as "to" address, colon and port.
const std::vector<CodeTemplateEntry> CodeSnippets::oscTemplates {
    { "", "OSC message received", "// Called when a specific osc message is received\nOn OSCMessageReceived(m : OSCMessage) Matching <String constant>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Send an OSC message with a single argument", "// Use this built-in function to send out arbitrary OSC messages\nSendOSCMessage  { <OSCAddress>,  <integer or double or string value> }\n//E,g,  SendOSCMessage {/Device/SetVolume, 0.45}\n" },
    { "", "Send an OSC message with multiple arguments", "SendOSCMessage  { <OSCAddress>,  <integer or double or string value>, <integer or double or string value>, <integer or double or string value> }  // As many as needed\n//E,g,  SendOSCMessage { /SendSongInfo, \"Tempo\", 90, \"Name\", \"MySong\", \"PCNumber\", 42 }\n" },
    { "", "Send an OSC message to a specific IP address and port", "SendOSCMessage  { <OSCAddress>,  <integer or double or string value> }  to <ipAddress : String> : <port : Integer>\n" },
    { "", "Send multiple OSC messages as a bundle", "SendOSCMessage \n   { <OSCAddress>,  <integer or double or string value> }\n   { <OSCAddress>, <integer or double or string value> }\n   { <OSCAddress>, <integer or double or string value> } \n// Each message can have as many arguments as needed with each argument separated by a comma\n" },
    { "Sending and receiving OSC", "", "" },
};

// Offered to the same owner kinds as the OSC list. Four texts are skeletons, but "Timeline" is a
// working example whose statements run if they are left in: closing all plugin windows at 1:1 and
// switching the metronome off at 5:1. According to its own notes it fires just for the bar:beat
// labels it lists, and EveryBeat stands behind a comment mark until the performer wants a call at
// each beat. Prolog and Epilog surround the labels and are optional.
const std::vector<CodeTemplateEntry> CodeSnippets::timeTemplates {
    { "", "BPM changed", "// Called when the tempo is changed\nOn TempoChanged(newBPM : double) \n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Timer tick", "// Called by timer ticking\nOn TimerTick(ms : double)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generator running", "// Called by function generators as time passes\nOn GeneratorRunning(timeX : integer, timeY : double) from <Function Generator name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Generator ended", "// Called by function generator at the end of each cycle\nOn GeneratorEndCycle(timeX : integer) from <Function Generator name>\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "", "Timeline", "// Called at specfied bar:beats\nOn Timeline(bar : integer, beat : integer)  // EveryBeat\n\n   // This is optional\n   Prolog\n     Print(\"Callback: \" + bar + \":\" + beat)\n   End\n   \n   \n   1:1 \n      DisplayTemporaryMessage(\"Starting\")\n      CloseAllPluginWindows(true)  // Close all plugin windows\n      \n   5:1       EnableMetronome(false) // Useful if you turned it on before starting\n      \n      \n   // Add additional bar:beats as desired\n   \n   \n   // Optional at end of callback\n   Epilog\n      Print (\"Handled bar\")\n   End\n       End\n\n// By default, the timeline callback is only invoked for the specific\n// bar:beat definitions. If you need the callback to occur at every\n// beat, uncomment the EveryBeat keyword at the top of the callback\n \n" },
    { "Time callbacks", "", "" },
};

// A single item with its closing entry, joined directly after timeTemplates wherever that list is
// used. The closing entry shows why no list may end without one. In a rackspace this list comes
// last, so without it "Beat changed" would be missing from the menu. In a gig script the keystroke
// entries follow, so the item would turn up under "Basic keystroke actions" instead.
const std::vector<CodeTemplateEntry> CodeSnippets::beatTemplates {
    { "", "Beat changed", "// Called when beat changes\n// Only beat number is valid for now\nOn BeatChanged(bar : integer, beat : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Beat callbacks", "", "" },
};

// The opening part of the gig script's list: three submenus with two, one and one items, closed at
// indices 2, 4 and 6. "$rig$" and "$system$" are fixed words of the Include lines and not
// placeholders, so they must be inserted unchanged. The device callback is also complete as it
// stands. If the closing entry at index 2 were lost, both Include items would move into the
// submenu "MIDI connection/disconnection".
const std::vector<CodeTemplateEntry> CodeSnippets::gigScriptTemplates {
    { "", "Auto Include Rig script", "// Include the script associated with the current rig if defined in the AutoLoad/Rigs subdirectory of your scripts folder\nInclude \"$rig$\"\n\n" },
    { "", "Auto Include KV System script", "// Include the KVSystemScript if defined in the AutoLoad subdirectory of your scripts folder\nInclude \"$system$\"\n\n" },
    { "Gig script specific", "", "" },
    { "", "Device Status Changed callback", "// This callback is invoked when KV detects that a MIDI device was connected or got disconnected\nOn DeviceStatusChanged(deviceName : String, connected : Boolean, reserved : Integer)\n   Print(deviceName) // Display the name of the device that was connected or disconnected\nEnd\n" },
    { "MIDI connection/disconnection", "", "" },
    { "", "Song", "// Called when you switch to another song\nOn Song(oldSongIndex : integer, newSongIndex : integer)\n    <Local variable declarations>\n\n    <statements>\nEnd\n" },
    { "Song changed callback", "", "" },
};

// The end of the gig script's list, at indices 57 to 62. These texts are ready to use and contain
// no placeholders. "Select views" inserts four callbacks at once. ToggleTunerVisible flips the
// current state, so each callback tests InTunerView first: the three view callbacks toggle only
// when the tuner is showing, to leave it before switching, and the tuner callback only when it is
// not, so that typing "vt" again does not close it.
const std::vector<CodeTemplateEntry> CodeSnippets::keystrokeTemplates {
    { "", "T for Tap", "// Use the 't' key to tap the beat\nOn Keystroke matching \"t\" Description \"Tap Tempo\"\n    Tap()\nEnd\n" },
    { "", "Close All Plugin Windows", "// Use the 'cap' key sequence to close all plugin windows\nOn Keystroke matching \"cap\" Description \"Close All Plugins\"\n    CloseAllPluginWindows(true)\nEnd\n" },
    { "", "Select views", "//Switch to panel view\nOn Keystroke matching \"v1\" Description \"Panel View\"\n   If InTunerView()\n      then ToggleTunerVisible()\n   End\n   SwitchToPanelView()\nEnd\n\n//Switch to wiring view\nOn Keystroke matching \"v2\" Description \"Wiring View\"\n   If InTunerView()\n      then ToggleTunerVisible()\n   End\n   SwitchToWiringView()\nEnd\n\n//Switch to setlist view\nOn Keystroke matching \"v3\" Description \"Setlist View\"\n   If InTunerView()\n      then ToggleTunerVisible()\n   End\n   SwitchToSetlistView()\nEnd\n\n//Tuner\nOn Keystroke matching \"vt\" Description \"Tuner\"\n   If Not InTunerView()\n      then ToggleTunerVisible()\n   End\nEnd\n\n" },
    { "", "Next", "On Keystroke matching \"n\" Description \"Next\"\n    Next()\nEnd\n" },
    { "", "Previous", "On Keystroke matching \"p\" Description \"Previous\"\n    Previous()\nEnd\n" },
    { "Basic keystroke actions", "", "" },
};
