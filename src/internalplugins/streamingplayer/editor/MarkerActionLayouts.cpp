/*
 * Holds the row layouts as constant XML strings and hands one out by the display name of its
 * action kind. The KV_LAYOUT macro puts the same document header and footer around each row's
 * controls, and getLayout looks the finished text up in a table. The control names in the texts
 * are a contract with the row functions in MarkerActionRows.cpp, which find controls by those
 * names and by their type. Renaming a control here, or changing its element type, has to be
 * matched there. Captions that no row function looks up share the name "new label".
 */
#include "internalplugins/streamingplayer/editor/MarkerActionLayouts.h"

#include <map>

namespace
{
// Builds one document at compile time by joining adjacent string literals, so body has to be a
// literal and not a variable. The bodies are raw strings with the delimiter kv because attribute
// values such as "% (0 to 100)" contain a parenthesis followed by a quote, which would end a raw
// string without a delimiter. The row is 620 by 113, and each pos gives x, y, width and height
// inside it: an error label at 268 with width 344 ends at 612, and a toggle at y 86 with height 24
// ends at 110. Justification values are JUCE flags: 33 is 32 (vertically centred) plus 1 (left),
// 34 adds right, 36 adds horizontally centred.
#define KV_LAYOUT(body) "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JUCER_COMPONENT documentType=\"Component\" className=\"Row\" componentName=\"\"" \
                        " parentClasses=\"public juce::Component\" fixedSize=\"1\" initialWidth=\"620\" initialHeight=\"113\">\n" \
                        "<BACKGROUND backgroundColour=\"0\"/>\n" body "</JUCER_COMPONENT>\n"

// Captions are right-aligned (justification 34) against the field they name.
const char* const sendMidi = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="Send a MIDI message to the selected device" textCol="ff00ff00" labelText="Send MIDI Message" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<COMBOBOX name="comboMidiOutSelector" pos="8 44 170 24" tooltip="Select a MIDI target" editable="0" textWhenNonSelected="Select output"/>
<COMBOBOX name="comboMidiEventKind" pos="184 44 150 24" editable="0" textWhenNonSelected="Select MIDI message"/>
<LABEL name="label1" pos="340 24 60 18" labelText="Note" justification="36"/>
<LABEL name="label2" pos="404 24 60 18" labelText="Velocity" justification="36"/>
<LABEL name="label3" pos="468 24 60 18" labelText="Channel" justification="36"/>
<LABEL name="slider1" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="340 44 60 24" tooltip="Allowed values&#10;0..127" labelText="0"/>
<LABEL name="slider2" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="404 44 60 24" tooltip="Allowed values&#10;0..127" labelText="0"/>
<LABEL name="slider3" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="468 44 60 24" tooltip="Allowed values&#10;1..16" labelText="1"/>
<LABEL name="labelSysexStart" pos="340 44 26 24" labelText="F0" justification="36"/>
<TEXTEDITOR name="teSysex" pos="366 44 220 24"/>
<LABEL name="labelSysexEnd" pos="586 44 26 24" labelText="F7" justification="36"/>
<LABEL name="labelInfo" pos="340 68 272 18" textCol="ffbfbfbf" labelText="" justification="33"/>
<LABEL name="new label" pos="8 86 250 24" tooltip="Enable this if your MIDI block is in the global rackspace" labelText="Use blocks in the Global Rackspace:" justification="34"/>
<TOGGLEBUTTON name="toggleGlobal" pos="262 86 24 24" buttonText="" state="0"/>
)kv");

// Two toggles govern what is visible here. toggleSendBankSelect shows the MSB and LSB labels and
// fields, and toggleExternal shows the channel, the target box and the global toggle with its
// caption. That is why those captions have names of their own (labelMSB, labelLSB, labelChannel,
// labelGlobal) while the fixed ones are "new label": showProgramChangeFields has to find them to
// hide them.
const char* const programChange = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="Specify a program change to send to Korvane or to external hardware" textCol="ff00ff00" labelText="Send Program Change" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<LABEL name="new label" pos="8 38 36 24" tooltip="The program change number" labelText="PC:" justification="34"/>
<LABEL name="sliderPC" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="48 38 48 24" labelText="0"/>
<LABEL name="new label" pos="104 38 92 24" tooltip="Include bank select messages" labelText="Bank Select:" justification="34"/>
<TOGGLEBUTTON name="toggleSendBankSelect" pos="200 38 24 24" tooltip="Controls whether the bank select messages are also sent" buttonText="" state="0"/>
<LABEL name="labelMSB" pos="232 38 44 24" labelText="MSB:" justification="34"/>
<LABEL name="sliderMSB" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="280 38 48 24" labelText="0"/>
<LABEL name="labelLSB" pos="336 38 44 24" labelText="LSB:" justification="34"/>
<LABEL name="sliderLSB" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="384 38 48 24" labelText="0"/>
<LABEL name="new label" pos="8 76 72 24" tooltip="If checked then send the program change to the specified device" labelText="External:" justification="34"/>
<TOGGLEBUTTON name="toggleExternal" pos="84 76 24 24" tooltip="Send the message to a device or block instead of to Korvane" buttonText="" state="0"/>
<LABEL name="labelChannel" pos="112 76 66 24" tooltip="MIDI Channel to use" labelText="Channel:" justification="34"/>
<LABEL name="sliderChannel" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="182 76 40 24" labelText="1"/>
<COMBOBOX name="comboMidiOutSelector" pos="230 76 200 24" tooltip="Select a MIDI target" editable="0" textWhenNonSelected="Select device"/>
<LABEL name="labelGlobal" pos="434 76 132 24" tooltip="If sending to a block, then use global rackspace blocks" labelText="Global Rackspace:" justification="34"/>
<TOGGLEBUTTON name="toggleGlobal" pos="570 76 24 24" buttonText="" state="0"/>
)kv");

const char* const sendOsc = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action sends an arbirtrary OSC message" textCol="ff00ff00" labelText="Send OSC Message" justification="33"/>
<LABEL name="new label" pos="8 38 136 24" labelText="Enter OSC message:" justification="34"/>
<TEXTEDITOR name="edtOSCMessage" pos="148 38 460 24" tooltip="Define the desired OSC message here"/>
<LABEL name="new label" pos="8 76 136 24" labelText="IP Address:" justification="34"/>
<LABEL name="edtIPAddress" virtualName="KVTouchKeypad::IPAddressLabelWithDialpad" pos="148 76 130 24" labelText=""/>
<LABEL name="new label" pos="284 76 44 24" labelText="Port:" justification="34"/>
<LABEL name="edtPort" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="332 76 70 24" tooltip="Listening port to use" labelText=""/>
)kv");

// The field has no text here: loadText supplies the starting message when the stored values hold
// none, and prepareText sets the hint seen while the field is empty. The field starts at 84 and is
// 524 wide, so it ends at 608 within the row's 620.
const char* const displayMessage = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action will display a message in the main window" textCol="ff00ff00" labelText="Display Message" justification="33"/>
<LABEL name="new label" pos="8 44 72 24" labelText="Message:" justification="34"/>
<TEXTEDITOR name="edtMessage" pos="84 44 524 24"/>
)kv");

// The two boxes are only choosers. What gets saved is the text of selectedRS and selectedVar below
// them, which lets the row keep showing a stored name that the lists no longer offer. Each result
// label has the x position and width of its box, 92 and 200 for the rackspace, so the choice
// stands right under its list. The "[none]" text has to stay equal to noneChosen in
// MarkerActionRows.cpp, or a fresh row would be checked as if a rackspace of that name had been
// chosen.
const char* const switchRackspace = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="Switch to a rackspace and variation" textCol="ff00ff00" labelText="Switch to Rackspace" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<LABEL name="new label" pos="8 38 80 24" tooltip="Select rackspace and variation" labelText="Rackspace:" justification="34"/>
<COMBOBOX name="cbRackspaces" pos="92 38 200 24" tooltip="Click to select the desired rackspace" editable="0" textWhenNonSelected="Select rackspace"/>
<LABEL name="new label" pos="300 38 72 24" labelText="Variation:" justification="34"/>
<COMBOBOX name="cbVariations" pos="376 38 200 24" tooltip="Click to select the desired variation" editable="0" textWhenNonSelected="Select variation"/>
<LABEL name="new label" pos="8 76 80 24" tooltip="Shows the selected rackspace and variation" labelText="Selected:" justification="34"/>
<LABEL name="selectedRS" pos="92 76 200 24" tooltip="Displays the currently selected rackspace" textCol="fff7ea0d" labelText="[none]" justification="33"/>
<LABEL name="selectedVar" pos="376 76 200 24" tooltip="Displays the currently selected variation" textCol="ffffff00" labelText="[none]" justification="33"/>
)kv");

// Works like the rackspace row: the boxes choose, and selectedSong and selectedPart hold the names
// that are saved, starting with the same "[none]" marker. cbUseMasterList is a toggle button
// despite its prefix, and clicking it refills both lists from the other song source.
const char* const switchSong = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="Switch song or song part" textCol="ff00ff00" labelText="Switch to Song" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<LABEL name="new label" pos="8 38 72 24" labelText="Song:" justification="34"/>
<COMBOBOX name="cbSong" pos="84 38 180 24" tooltip="Click to select the desired song" editable="0" textWhenNonSelected=""/>
<LABEL name="new label" pos="270 38 44 24" labelText="Part:" justification="34"/>
<COMBOBOX name="cbPart" pos="318 38 140 24" tooltip="Click to select the desired song part" editable="0" textWhenNonSelected=""/>
<LABEL name="new label" pos="462 38 76 24" tooltip="If this is checked, populate the available songs using the All Songs setlist rather than the currently active setlist" labelText="All songs:" justification="34"/>
<TOGGLEBUTTON name="cbUseMasterList" pos="542 38 24 24" tooltip="Choose from All Songs or just from current setlist" buttonText="" state="0"/>
<LABEL name="new label" pos="8 76 72 24" tooltip="Shows the selected song and song part" labelText="Selected:" justification="34"/>
<LABEL name="selectedSong" pos="84 76 180 24" tooltip="Displays the currently selected song" textCol="fff7ea0d" labelText="[none]" justification="33"/>
<LABEL name="selectedPart" pos="318 76 140 24" tooltip="Displays the currently selected song part" textCol="ffffff00" labelText="[none]" justification="33"/>
)kv");

// The four toggles share radioGroupId 1 across both columns, so turning one on turns off the other
// three and the row stands for a single step. JUCE applies a radio group among the children of one
// parent, so several such rows can use the same id as long as each has its own parent. The row
// starts with toggleNextVariation on, so it has a valid choice before anything is loaded.
const char* const nextPrev = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="Jump to the next or previous rackspace/song or variation/song part" textCol="ff00ff00" labelText="Previous or Next" justification="33"/>
<LABEL name="new label" pos="8 32 190 20" labelText="Rackspace/Song" justification="36"/>
<LABEL name="new label" pos="8 56 70 24" labelText="Previous:" justification="34"/>
<TOGGLEBUTTON name="togglePrevRackspace" pos="82 56 24 24" buttonText="" radioGroupId="1" state="0"/>
<LABEL name="new label" pos="110 56 48 24" labelText="Next:" justification="34"/>
<TOGGLEBUTTON name="toggleNextRackspace" pos="162 56 24 24" buttonText="" radioGroupId="1" state="0"/>
<LABEL name="new label" pos="240 32 190 20" labelText="Variation/Song Part" justification="36"/>
<LABEL name="new label" pos="240 56 70 24" labelText="Previous:" justification="34"/>
<TOGGLEBUTTON name="togglePrevVariation" pos="314 56 24 24" buttonText="" radioGroupId="1" state="0"/>
<LABEL name="new label" pos="342 56 48 24" labelText="Next:" justification="34"/>
<TOGGLEBUTTON name="toggleNextVariation" pos="394 56 24 24" buttonText="" radioGroupId="1" state="1"/>
)kv");

// The handle chooser (cbWidgetHandles) offers the handles of the rackspace's widgets;
// choosing one writes it into the handle field.
const char* const setWidget = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action sets the specified widget to a new value" textCol="ff00ff00" labelText="Set Widget Value" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<LABEL name="new label" pos="8 38 104 24" tooltip="The handle is the OSC/KVScript name in the Widget Properties inspector" labelText="Widget Handle:" justification="34"/>
<TEXTEDITOR name="edtHandle" pos="116 38 120 24"/>
<COMBOBOX name="cbWidgetHandles" pos="240 38 130 24" tooltip="Choose a widget of the rackspace by its handle" editable="0" textWhenNonSelected="Choose widget"/>
<LABEL name="new label" pos="374 38 64 24" labelText="Value:" justification="34"/>
<LABEL name="sliderValue" virtualName="KVTouchKeypad::DblLabelWithDialpad" pos="442 38 60 24" tooltip="Allowed values&#10;0..100 (percent)" labelText="0.0"/>
<LABEL name="labelRange" pos="506 38 106 24" textCol="ffbfbfbf" labelText="% (0 to 100)" justification="33"/>
<LABEL name="new label" pos="8 76 104 24" labelText="Global:" justification="34"/>
<TOGGLEBUTTON name="toggleGlobal" pos="116 76 24 24" tooltip="Use widget in global rackspace" buttonText="" state="0"/>
)kv");

// Uses the same names for the handle editor, the chooser and the global toggle as the widget value
// row, because prepareWidget, loadWidget and saveWidget serve both kinds. Only the third field
// differs: edtCaption takes the place of sliderValue and its range label, running from 442 to 612.
const char* const setWidgetCaption = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action sets the caption of the specified widget" textCol="ff00ff00" labelText="Set Widget Caption" justification="33"/>
<LABEL name="errorMessage" pos="268 2 344 22" textCol="ffff0000" labelText="" justification="33"/>
<LABEL name="new label" pos="8 38 104 24" tooltip="The handle is the OSC/KVScript name in the Widget Properties inspector" labelText="Widget Handle:" justification="34"/>
<TEXTEDITOR name="edtHandle" pos="116 38 120 24"/>
<COMBOBOX name="cbWidgetHandles" pos="240 38 130 24" tooltip="Choose a widget of the rackspace by its handle" editable="0" textWhenNonSelected="Choose widget"/>
<LABEL name="new label" pos="374 38 64 24" labelText="Caption:" justification="34"/>
<TEXTEDITOR name="edtCaption" pos="442 38 170 24"/>
<LABEL name="new label" pos="8 76 104 24" labelText="Global:" justification="34"/>
<TOGGLEBUTTON name="toggleGlobal" pos="116 76 24 24" tooltip="Use widget in global rackspace" buttonText="" state="0"/>
)kv");

// The "0.0" is only a placeholder: prepareBpm replaces it with the gig's current tempo when there
// is a gig. The limits 20 and 640 in the tooltip are set separately in prepareBpm, so a change of
// range has to be made in both places. The tooltip writes its line break as &#10; because an XML
// parser may turn a plain line break in an attribute into a space.
const char* const globalBpm = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action changes the global BPM to a new value" textCol="ff00ff00" labelText="Set Global BPM" justification="33"/>
<LABEL name="new label" pos="8 44 80 24" labelText="Set BPM:" justification="34"/>
<LABEL name="sliderBPM" virtualName="KVTouchKeypad::DblLabelWithDialpad" pos="92 44 70 24" tooltip="Allowed values&#10;20..640" labelText="0.0"/>
)kv");

// The field takes whole numbers, negative ones included. The limits -48 and 48 shown in the
// tooltip are enforced by the range given in prepareTranspose, and the two have to agree.
const char* const globalTranspose = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action changes the global transpose to a new value" textCol="ff00ff00" labelText="Set Global Transpose" justification="33"/>
<LABEL name="new label" pos="8 44 110 24" labelText="Set Transpose:" justification="34"/>
<LABEL name="sliderTranspose" virtualName="KVTouchKeypad::IntLabelWithDialpad" pos="122 44 60 24" tooltip="Allowed values&#10;-48..48" labelText="0"/>
)kv");

// This kind has no prepare function, so the state given here, off, is what a fresh row shows until
// loadSwitch sets the stored one.
const char* const metronome = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action controls the metronome" textCol="ff00ff00" labelText="Metronome On/Off" justification="33"/>
<LABEL name="new label" pos="8 44 90 24" labelText="Metronome:" justification="34"/>
<TOGGLEBUTTON name="toggleMetronome" pos="102 44 24 24" tooltip="Turn the metronome on or off" buttonText="" state="0"/>
)kv");

// Built like the metronome row and served by the same pair of functions, saveSwitch and
// loadSwitch, which are told the toggle name "togglePlayhead" when the kinds are registered.
const char* const playhead = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action controls the playhead" textCol="ff00ff00" labelText="Playhead On/Off" justification="33"/>
<LABEL name="new label" pos="8 44 120 24" labelText="Global Playhead:" justification="34"/>
<TOGGLEBUTTON name="togglePlayhead" pos="132 44 24 24" tooltip="Start or stop the Global Playhead" buttonText="" state="0"/>
)kv");

// Shares its prepare, load and save code with Display Message through TextKind. The field name
// edtMarker is given there, and the field stays empty for a row without a stored marker.
const char* const chordPro = KV_LAYOUT (R"kv(
<LABEL name="labelTitle" pos="8 2 260 22" tooltip="This action will switch ChordPro to the specified marker" textCol="ff00ff00" labelText="Go to ChordPro Marker" justification="33"/>
<LABEL name="new label" pos="8 44 60 24" labelText="Marker:" justification="34"/>
<TEXTEDITOR name="edtMarker" pos="72 44 300 24"/>
)kv");

#undef KV_LAYOUT
} // namespace

// The name is compared exactly, including case and spaces: "Set Global BPM" finds its layout, "Set
// global BPM" gives an empty string.
juce::String MarkerActionLayouts::getLayout (const juce::String& displayName)
{
    // Built once, on the first call, and only read after that; C++ guarantees a single
    // initialisation even when several threads make that first call together. The keys have to
    // equal the names used in MarkerActionRows::registerAll, which passes each name here to get
    // its layout. A new kind therefore needs an entry in both places.
    static const std::map<juce::String, const char*> layouts {
        { "Display Message", displayMessage },         { "Send Program Change", programChange },
        { "Set Global Transpose", globalTranspose },   { "Switch to Rackspace", switchRackspace },
        { "Set Global BPM", globalBpm },               { "Set Widget Value", setWidget },
        { "Set Widget Caption", setWidgetCaption },    { "Switch to Song", switchSong },
        { "Metronome On/Off", metronome },             { "Playhead On/Off", playhead },
        { "Go to ChordPro Marker", chordPro },         { "Send OSC Message", sendOsc },
        { "Previous or Next", nextPrev },              { "Send MIDI Message", sendMidi },
    };

    const auto found = layouts.find (displayName);
    // The texts are declared as UTF-8 in their XML header, so they are decoded as such. Building a
    // juce::String straight from a char pointer expects plain ASCII and would not suit a caption
    // with other characters.
    return found != layouts.end() ? juce::String::fromUTF8 (found->second) : juce::String();
}
