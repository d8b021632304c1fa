/*
 * Connects the controls of the marker action rows to the stored values of their actions. For each
 * kind, registerAll gives the registry a layout and its functions: prepare fills lists, sets
 * ranges and installs handlers, load writes stored values into the controls, and save reads them
 * back. Prepare has to run before load, because load selects from lists that prepare filled and,
 * for MIDI messages, uses the helper it left in the row. Names that the gig or setlist no longer
 * has are shown in the row's error label, while incomplete entries raise a warning box on saving,
 * unless a QuietSaves object is alive.
 */
#include "internalplugins/streamingplayer/editor/MarkerActionRows.h"

#include "internalplugins/streamingplayer/actions/MarkerActionKinds.h"
#include "internalplugins/streamingplayer/editor/MarkerActionLayouts.h"
#include "internalplugins/streamingplayer/editor/TimelineActionContainer.h"
#include "base/AppProperties.h"
#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "base/RegularExpressionManager.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/RackSpace.h"
#include "midi/MidiHelperUtils.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/MessageBoxes.h"

namespace
{
using Values = MarkerActionRows::Values;
using Row = TimelineActionContainer;
using Kinds = MarkerActionKinds;

// Number of QuietSaves objects now alive. A count instead of a flag lets them nest: with two
// alive, ending the inner one leaves 1 and warnings stay off. It is a plain int without locking,
// so saving rows and creating these objects belong on one thread.
int quietSaves = 0;

// The characters passed to the dialpad fields along with their range. The minus sign is needed for
// the transpose field, which goes down to -48, and the point for BPM and widget values.
const juce::String numberCharacters ("-1234567890.:");
// The characters that can be typed into a widget handle: ASCII letters, digits and underscore, so
// no spaces.
const juce::String handleCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_");
// Has to match the labelText of the selected... labels in the rackspace and song layouts, which is
// how isChosen tells a fresh row from a real name.
const juce::String noneChosen ("[none]");
// White with alpha 0x30, which is 48 of 255 or about 19 percent, so a hint looks fainter than
// entered text.
const juce::Colour hintColour (0x30ffffff);

//==============================================================================
// What the row's gig holds

GigManager* gigOf (const Row& row)
{
    // Either step can come up empty, and callers treat a null gig as "nothing to list or check",
    // not as an error.
    auto* context = row.findContext();
    return context != nullptr ? context->findGig() : nullptr;
}

RackSpace* widgetRackspace (const Row& row, bool global)
{
    auto* gig = gigOf (row);

    if (gig == nullptr)
        return nullptr;

    // The cast gives both branches of the conditional the same pointer type, as the global
    // rackspace has its own class.
    return global ? (RackSpace*) gig->getGlobalRackspace() : gig->getCurrentRackspace (false);
}

/** A name the row shows as chosen: empty or the "[none]" of a fresh row counts as none. */
bool isChosen (const juce::String& name)
{
    return name.isNotEmpty() && name != noneChosen;
}

// Shows a problem in the row, or clears it when the text is empty. The text is also set as the
// tooltip, so a long name that doesn't fit the label can still be read. Layouts without an
// errorMessage label are left alone.
void setError (Row& row, const juce::String& text)
{
    if (auto* label = row.findLabel ("errorMessage"))
    {
        label->setText (text, juce::dontSendNotification);
        label->setTooltip (text);
    }
}

// Accepts null and plain labels: the dynamic_cast gives null for both and nothing happens, so
// callers can pass the result of findLabel directly.
void setRange (juce::Label* field, double minimum, double maximum)
{
    if (auto* dialpad = dynamic_cast<KVTouchKeypad::LabelWithDialpad*> (field))
        dialpad->setRange (minimum, maximum, numberCharacters);
}

void setHint (juce::TextEditor* editor, const juce::String& hint)
{
    if (editor != nullptr)
        editor->setTextToShowWhenEmpty (hint, hintColour);
}

void setLabel (Row& row, const char* name, const juce::String& text)
{
    if (auto* label = row.findLabel (name))
        label->setText (text, juce::dontSendNotification);
}

// A missing label and an empty one both give an empty string. Where that difference matters, as in
// saveSwitchRackspace, the caller checks for the label itself.
juce::String labelText (const Row& row, const char* name)
{
    auto* label = row.findLabel (name);
    return label != nullptr ? label->getText() : juce::String();
}

/** Selects the item of that text without notification; false when there is none. */
bool selectItemByText (juce::ComboBox& box, const juce::String& text)
{
    // Compares the full text, case included, and takes the first match. The loop works with
    // positions, not item ids, because ids can have gaps where unnamed entries were skipped.
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            box.setSelectedItemIndex (i, juce::dontSendNotification);
            return true;
        }

    // Id 0 is JUCE's "nothing selected". Without this step the box would go on showing its
    // previous item although the wanted text isn't in the list.
    box.setSelectedId (0, juce::dontSendNotification);
    return false;
}

// Finds the default port for OSC rows from the most specific source down: the row's context, then
// the application's properties if they already exist, then a fixed number. getInstanceIfCreated is
// used so that asking for a default doesn't create the properties object.
int listeningPort (const Row& row)
{
    if (auto* context = row.findContext())
        return context->getIntOption (OptionKeys::OSCRackspaceListeningPort);

    if (auto* store = AppProperties::getInstanceIfCreated())
        return store->getOSCRackspaceListeningPort();

    return 54344;
}

//==============================================================================
// Display Message and Go to ChordPro Marker: one text field each

/** A kind whose one value is the text of a field (saved trimmed), with a hint while
    the field is empty and the text a row without the value starts with. */
struct TextKind
{
    const char* field;
    const char* hint;
    const char* key;
    const char* fallback;
};

const TextKind displayMessageKind { "edtMessage", "Hello, world", "Display", "Replace with your message" };
const TextKind chordProKind { "edtMarker", "Enter a chordpro marker", "marker", "" };

// The returned function holds its own copy of kind. The copy contains pointers only, so the texts
// in a TextKind have to live as long as the registry keeps the function, which string literals do.
MarkerActionRegistry::PrepareRowFunction prepareText (TextKind kind)
{
    return [kind] (Row* row) { setHint (row->findTextEditor (kind.field), kind.hint); };
}

MarkerActionRegistry::SaveRowFunction saveText (TextKind kind)
{
    return [kind] (Row* row, Values& values)
    {
        // Every save function begins with these two steps in this order. Clearing removes entries
        // left from an earlier save or another kind, and doing it second would also remove the
        // enabled state.
        values.clear();
        MarkerActionRows::saveEnabledState (*row, values);

        if (auto* editor = row->findTextEditor (kind.field))
            values[kind.key] = editor->getText().trim();
    };
}

MarkerActionRegistry::LoadRowFunction loadText (TextKind kind)
{
    return [kind] (Row* row, const Values& values)
    {
        MarkerActionRows::loadEnabledState (*row, values);

        // The fallback applies to a row without the value: Display Message then starts with
        // "Replace with your message", while the ChordPro field stays empty and shows its hint.
        if (auto* editor = row->findTextEditor (kind.field))
            editor->setText (Kinds::getStringValue (values, kind.key, kind.fallback), true);
    };
}

//==============================================================================
// Send MIDI Message and Send Program Change: MIDI targets

/** Whether the target is one the gig offers now ("Local KV Port" always is). Without a
    gig nothing can be said, and the target counts as there. */
bool isMidiTargetThere (const Row& row, const juce::String& target)
{
    auto* context = row.findContext();

    // The local port is accepted by name before the lists are gathered, so it counts as there
    // whether or not they contain it.
    if (context == nullptr || target == KVAudioDeviceManager::localPortName)
        return true;

    // Gathered anew on each call, so the answer follows devices and blocks that come and go. The
    // rackspace and global lists are searched alike, whatever the row's global toggle says.
    const auto targets = MidiHelperUtils::Targets::gather (*context);

    for (auto* list : { &targets.outputs, &targets.outBlocks, &targets.inBlocks, &targets.globalOutBlocks, &targets.globalInBlocks })
        if (list->contains (target))
            return true;

    return false;
}

void fillTargets (Row& row, juce::ComboBox& box)
{
    // Without a context the box is filled from an empty set of targets.
    if (auto* context = row.findContext())
        MidiHelperUtils::fillMidiTargetComboBox (box, {}, *context);
    else
        MidiHelperUtils::fillMidiTargetComboBox (box, {}, MidiHelperUtils::Targets());
}

/** The row's Layout, kept with the row. */
struct MidiRowHelper : TimelineActionContainer::RowHelper
{
    // Hands the controls on to the Layout as references, in the order given. The row has to keep
    // these controls for as long as it keeps the helper.
    template <typename... Controls>
    explicit MidiRowHelper (Controls&... controls) : layout (controls...) {}

    MidiHelperUtils::Layout layout;
};

// Gives null when the row has no helper, as after prepareSendMidi returned early, or one of
// another type. Load and save both handle that case.
MidiHelperUtils::Layout* midiLayoutOf (Row& row)
{
    auto* helper = dynamic_cast<MidiRowHelper*> (row.rowHelper.get());
    return helper != nullptr ? &helper->layout : nullptr;
}

// Passing false for inUse clears the error, which the program change row needs when its target box
// is hidden. An empty target isn't reported here either; the save functions warn about it.
void showMidiTargetState (Row& row, const juce::String& target, bool inUse)
{
    setError (row, inUse && target.isNotEmpty() && ! isMidiTargetThere (row, target)
                       ? "Missing: MIDI target \"" + target + "\"" : juce::String());
}

void prepareSendMidi (Row* row)
{
    auto* info = row->findLabel ("labelInfo");
    auto* l1 = row->findLabel ("label1");
    auto* l2 = row->findLabel ("label2");
    auto* l3 = row->findLabel ("label3");
    auto* s1 = row->findIntLabelWithDialpad ("slider1");
    auto* s2 = row->findIntLabelWithDialpad ("slider2");
    auto* s3 = row->findIntLabelWithDialpad ("slider3");
    auto* sysexStart = row->findLabel ("labelSysexStart");
    auto* sysexEnd = row->findLabel ("labelSysexEnd");
    auto* sysex = row->findTextEditor ("teSysex");
    auto* target = row->findComboBox ("comboMidiOutSelector");
    auto* kind = row->findComboBox ("comboMidiEventKind");

    // The Layout takes references, so it can only be built when every control exists. Otherwise
    // the row is left without a helper: saving then stores an empty output and loading sets just
    // the enabled state and the global toggle.
    if (info == nullptr || l1 == nullptr || l2 == nullptr || l3 == nullptr || s1 == nullptr || s2 == nullptr || s3 == nullptr
        || sysexStart == nullptr || sysexEnd == nullptr || sysex == nullptr || target == nullptr || kind == nullptr)
        return;

    auto helper = std::make_unique<MidiRowHelper> (*info, *l1, *l2, *l3, *s1, *s2, *s3, *sysexStart, *sysexEnd, *sysex, *target, *kind);
    auto& layout = helper->layout;
    // Moving the unique_ptr hands over ownership but leaves the object where it is, so the layout
    // reference taken above stays valid.
    row->rowHelper = std::move (helper);

    // The boxes are filled before their onChange handlers are installed below, so filling them
    // can't run those handlers.
    fillTargets (*row, *target);
    MidiHelperUtils::fillMidiEventKindComboBox (*kind);
    layout.setUpFields();

    // Captures the Layout inside the row's helper by reference. The handler may run only while
    // that helper exists, so replacing rowHelper means replacing this handler too.
    kind->onChange = [&layout]
    {
        layout.updateForEventKind();
        layout.updateInfoText (getLabelIntValue (&layout.slider1));
    };
    target->onChange = [row, target] { showMidiTargetState (*row, target->getText(), true); };
}

// Stores the message in one of two forms, told apart by "isSysex": text under "long" or a packed
// integer under "short". If no message can be built, just the enabled state and an empty "output"
// are stored, followed by the warning.
void saveSendMidi (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);
    // Set up front so that the check at the end finds an entry even when no message could be
    // built.
    values["output"] = juce::String();

    juce::String target;
    juce::MidiMessage message;
    auto* layout = midiLayoutOf (*row);

    if (layout != nullptr && layout->buildMessage (target, message))
    {
        values["output"] = target;

        if (auto* global = row->findToggleButton ("toggleGlobal"))
            values["global"] = global->getToggleState();

        // 0xf0 is the MIDI status byte that starts a system exclusive message. The size is tested
        // first because an empty message has no first byte to read.
        const auto* data = message.getRawData();
        const bool sysex = message.getRawDataSize() > 0 && data[0] == 0xf0;
        values["isSysex"] = sysex;

        if (sysex)
        {
            // The text is stored as typed, without outer spaces, between the two bytes that the
            // row shows as fixed labels: "7E 00" becomes "F07E 00F7".
            values["long"] = "F0" + layout->teSysex.getText().trim() + "F7";
        }
        else
        {
            int packed = 0;

            // Packs up to three bytes with the status byte lowest. A note-on with the bytes 0x90,
            // 60 and 100 gives 144 + 60 * 256 + 100 * 65536 = 6569104, or 0x643C90. Shorter
            // messages, such as a two-byte program change, leave the upper bytes zero.
            for (int i = 0; i < juce::jmin (3, message.getRawDataSize()); ++i)
                packed |= (int) data[i] << (8 * i);

            values["short"] = packed;
        }
    }

    // An empty target is as incomplete as a missing message: the action would send nothing.
    if (values["output"].toString().isEmpty())
        MarkerActionRows::showIncompleteActionWarning (*row, " : Missing values",
                                                       "This action won't work until both a MIDI message and an output device are specified");
}

void loadSendMidi (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);

    if (auto* global = row->findToggleButton ("toggleGlobal"))
        global->setToggleState (Kinds::getBoolValue (values, "global", false), juce::dontSendNotification);

    auto* layout = midiLayoutOf (*row);

    if (layout == nullptr)
        return;

    const auto target = Kinds::getStringValue (values, "output", {});
    juce::MidiMessage message;

    // Values without a usable message, as an incomplete save leaves them, still bring back the
    // target, so that part of the entry isn't lost.
    if (Kinds::buildMidiMessage (values, message))
        layout->setMessage (target, message);
    else
        layout->comboMidiOutSelector.setText (target, juce::dontSendNotification);

    showMidiTargetState (*row, target, true);
}

//==============================================================================
// Send Program Change

void showProgramChangeFields (Row& row)
{
    auto* bank = row.findToggleButton ("toggleSendBankSelect");
    auto* external = row.findToggleButton ("toggleExternal");
    const bool showBank = bank != nullptr && bank->getToggleState();
    const bool showExternal = external != nullptr && external->getToggleState();

    for (auto* name : { "labelMSB", "labelLSB", "sliderMSB", "sliderLSB" })
        if (auto* c = row.findLabel (name))
            c->setVisible (showBank);

    if (auto* box = row.findComboBox ("comboMidiOutSelector"))
    {
        box->setVisible (showExternal);
        // Checks the target only while the external fields are showing, and clears an earlier
        // error once they are hidden.
        showMidiTargetState (row, box->getText().trim(), showExternal);
    }

    for (auto* name : { "labelGlobal", "labelChannel", "sliderChannel" })
        if (auto* c = row.findLabel (name))
            c->setVisible (showExternal);

    if (auto* global = row.findToggleButton ("toggleGlobal"))
        global->setVisible (showExternal);
}

// Sets the ranges, fills the targets and installs the handlers. The call at the end is needed
// because the layout shows all fields at first, while both toggles start off.
void prepareProgramChange (Row* row)
{
    setRange (row->findLabel ("sliderPC"), 0, 127);
    setRange (row->findLabel ("sliderMSB"), 0, 127);
    setRange (row->findLabel ("sliderLSB"), 0, 127);
    setRange (row->findLabel ("sliderChannel"), 1, 16);

    if (auto* box = row->findComboBox ("comboMidiOutSelector"))
    {
        fillTargets (*row, *box);
        box->onChange = [row] { showProgramChangeFields (*row); };
    }

    for (auto* name : { "toggleSendBankSelect", "toggleExternal" })
        if (auto* toggle = row->findToggleButton (name))
            toggle->onClick = [row] { showProgramChangeFields (*row); };

    showProgramChangeFields (*row);
}

// Writes the numbers and switches whether or not their fields are visible, so turning a toggle off
// and on again later finds the earlier entries.
void saveProgramChange (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);

    const std::pair<const char*, const char*> numbers[] { { "PC", "sliderPC" }, { "Channel", "sliderChannel" },
                                                          { "MSB", "sliderMSB" }, { "LSB", "sliderLSB" } };
    for (auto [key, field] : numbers)
        values[key] = getLabelIntValue (row->findLabel (field));

    const std::pair<const char*, const char*> switches[] { { "SendBank", "toggleSendBankSelect" }, { "External", "toggleExternal" },
                                                           { "Global", "toggleGlobal" } };
    for (auto [key, toggle] : switches)
        if (auto* button = row->findToggleButton (toggle))
            values[key] = button->getToggleState();

    auto* box = row->findComboBox ("comboMidiOutSelector");
    const auto output = box != nullptr ? box->getText().trim() : juce::String();
    values["Output"] = output;

    if (output.isEmpty())
        MarkerActionRows::showIncompleteActionWarning (*row, " : Output device", "This action won't work until an output device is specified");
}

void loadProgramChange (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);

    const std::tuple<const char*, const char*, int> numbers[] { { "PC", "sliderPC", 0 }, { "Channel", "sliderChannel", 1 },
                                                                { "MSB", "sliderMSB", 0 }, { "LSB", "sliderLSB", 0 } };
    for (auto [key, field, fallback] : numbers)
        if (auto* label = row->findIntLabelWithDialpad (field))
            label->setValue (Kinds::getIntValue (values, key, fallback), juce::dontSendNotification);

    if (auto* global = row->findToggleButton ("toggleGlobal"))
        global->setToggleState (Kinds::getBoolValue (values, "Global", false), juce::dontSendNotification);

    // Shows the stored target even when it isn't in the list: a match selects the item, anything
    // else is put in as plain text. The target then survives the next save and can be named in the
    // error label. This comes before the toggles because their click handler reads the box.
    if (auto* box = row->findComboBox ("comboMidiOutSelector"))
    {
        const auto output = Kinds::getStringValue (values, "Output", {});

        if (! selectItemByText (*box, output))
            box->setText (output, juce::dontSendNotification);
    }

    // Sent with notification so that a toggle that changes runs its click handler at once.
    for (auto [key, name] : { std::pair<const char*, const char*> { "SendBank", "toggleSendBankSelect" }, { "External", "toggleExternal" } })
        if (auto* toggle = row->findToggleButton (name))
            toggle->setToggleState (Kinds::getBoolValue (values, key, false), juce::sendNotificationSync);

    // Still needed after the toggles: one that already had its stored state sends no click, and
    // the target has changed in any case.
    showProgramChangeFields (*row);
}

//==============================================================================
// Send OSC Message

const char* const ipPattern = "^(\\d+\\.\\d+\\.\\d+\\.\\d+)$";
// One or more parts, each a slash followed by at least one letter, digit, underscore, plus or
// minus. "/MyWidget/SetValue" matches; "MyWidget", "/a/" and an empty text do not.
const char* const oscAddressPattern = "^(/[a-zA-Z0-9_+-]+)+$";

void prepareSendOsc (Row* row)
{
    setHint (row->findTextEditor ("edtOSCMessage"), "Example: /MyWidget/SetValue 0.5");

    // The layout leaves this field empty, which fails the pattern of four groups of digits
    // separated by dots, so a fresh row gets the local address. An address that already matches is
    // kept.
    if (auto* address = row->findLabel ("edtIPAddress"))
        if (! matchesRegularExpression (address->getText().trim(), ipPattern))
            address->setText ("127.0.0.1", juce::dontSendNotification);

    if (auto* port = row->findLabel ("edtPort"))
    {
        if (port->getText().isEmpty())
            port->setText (juce::String (listeningPort (*row)), juce::dontSendNotification);

        setRange (port, 1, 65535);
    }
}

void saveSendOsc (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);

    auto* editor = row->findTextEditor ("edtOSCMessage");
    const auto text = editor != nullptr ? editor->getText().trim() : juce::String();
    values["edtOSCMessage"] = text;

    juce::StringArray words;
    // Splits at spaces but keeps quoted text together, and only the first word is checked as the
    // address. For "/MyWidget/SetValue 0.5" that is "/MyWidget/SetValue". An empty text gives no
    // words, so the address is empty and fails the pattern.
    words.addTokens (text, " ", "\"");
    const auto address = words.isEmpty() ? juce::String() : words[0].trim();
    const bool valid = matchesRegularExpression (address, oscAddressPattern);

    if (! valid)
        MarkerActionRows::showIncompleteActionWarning (*row, " : Invalid OSC address", "This action won't work until a valid OSC address is specified");

    // The message is stored even when its address is invalid, so the entry isn't lost; this flag
    // records the result of the check beside it.
    values["validAddress"] = valid;

    const auto ip = getLabelText (row->findLabel ("edtIPAddress")).trim();
    values["edtIPAddress"] = matchesRegularExpression (ip, ipPattern) ? ip : juce::String ("127.0.0.1");

    const auto port = labelText (*row, "edtPort");
    values["edtPort"] = port.isNotEmpty() ? port : juce::String (listeningPort (*row));
}

void loadSendOsc (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);

    if (auto* editor = row->findTextEditor ("edtOSCMessage"))
        editor->setText (Kinds::getStringValue (values, "edtOSCMessage", {}), true);

    setLabel (*row, "edtIPAddress", Kinds::getStringValue (values, "edtIPAddress", "127.0.0.1"));

    // The port is saved as text and read back as a number; a row without one gets the current
    // listening port.
    if (auto* port = row->findIntLabelWithDialpad ("edtPort"))
        port->setValue (Kinds::getIntValue (values, "edtPort", listeningPort (*row)), juce::sendNotificationAsync);
}

//==============================================================================
// Switch to Rackspace

void fillVariations (Row& row)
{
    auto* rackspaces = row.findComboBox ("cbRackspaces");
    auto* variations = row.findComboBox ("cbVariations");

    if (rackspaces == nullptr || variations == nullptr)
        return;

    variations->clear (juce::dontSendNotification);
    auto* gig = gigOf (row);
    // Item ids are the rackspace index plus one, because id 0 means that nothing is selected.
    // Taking one off restores the index, and with no selection it gives -1.
    auto* rackspace = gig != nullptr ? gig->getRackspace (rackspaces->getSelectedId() - 1) : nullptr;

    if (rackspace == nullptr)
        return;

    for (int i = 0; i < rackspace->variations().getNumVariations(); ++i)
        if (const auto name = rackspace->variations().getVariationName (i); name.isNotEmpty())
            variations->addItem (name, i + 1);
}

// Checks the names in the two labels, which are what gets saved, not the selection in the boxes.
// That way a rackspace or variation that was renamed or removed after saving is reported. Without
// a gig, or with no rackspace chosen, the error is cleared because there is nothing to compare.
void showRackspaceState (Row& row)
{
    auto* gig = gigOf (row);
    const auto r = labelText (row, "selectedRS"), v = labelText (row, "selectedVar");

    if (gig == nullptr || ! isChosen (r))
    {
        setError (row, {});
        return;
    }

    const int index = gig->getRackspaceIndexByName (r);
    auto* rackspace = gig->getRackspace (index);

    if (rackspace == nullptr)
        setError (row, "Missing: rackspace \"" + r + "\"");
    else if (isChosen (v) && rackspace->variations().getVariationIndexByName (v) < 0)
        setError (row, "Missing: variation \"" + v + "\" of \"" + r + "\"");
    else
        setError (row, {});
}

void prepareSwitchRackspace (Row* row)
{
    auto* rackspaces = row->findComboBox ("cbRackspaces");
    auto* variations = row->findComboBox ("cbVariations");

    if (rackspaces == nullptr || variations == nullptr)
        return;

    rackspaces->clear (juce::dontSendNotification);

    if (auto* gig = gigOf (*row))
        for (int i = 0; i < gig->getNumRackspaces(); ++i)
            if (auto* rackspace = gig->getRackspace (i); rackspace != nullptr && rackspace->getName().isNotEmpty())
                rackspaces->addItem (rackspace->getName(), i + 1);

    fillVariations (*row);

    rackspaces->onChange = [row, rackspaces]
    {
        setLabel (*row, "selectedRS", rackspaces->getText());
        // The old variation belonged to the previous rackspace, so it is dropped. The new list
        // starts without a selection, and the label stays empty until a variation is picked.
        setLabel (*row, "selectedVar", {});
        fillVariations (*row);
        showRackspaceState (*row);
    };
    variations->onChange = [row, variations]
    {
        setLabel (*row, "selectedVar", variations->getText());
        showRackspaceState (*row);
    };
}

// Saves the label texts, so a stored name that the gig lacks at the moment passes through load and
// save unchanged. The two names belong together: if either label is absent, both are stored empty.
void saveSwitchRackspace (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);
    const bool both = row->findLabel ("selectedRS") != nullptr && row->findLabel ("selectedVar") != nullptr;
    values["r"] = both ? labelText (*row, "selectedRS") : juce::String();
    values["v"] = both ? labelText (*row, "selectedVar") : juce::String();
}

void loadSwitchRackspace (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);
    const auto r = Kinds::getStringValue (values, "r", {}), v = Kinds::getStringValue (values, "v", {});
    setLabel (*row, "selectedRS", r);
    setLabel (*row, "selectedVar", v);

    // The lists show the stored choice when the gig still has it.
    if (auto* rackspaces = row->findComboBox ("cbRackspaces"))
    {
        selectItemByText (*rackspaces, r);
        // Has to come after the rackspace is selected, as the variations listed are those of the
        // selected item, and before the stored variation can be selected. Selecting by text sends
        // no change, so the handler that would empty the variation label doesn't run.
        fillVariations (*row);

        if (auto* variations = row->findComboBox ("cbVariations"))
            selectItemByText (*variations, v);
    }

    showRackspaceState (*row);
}

//==============================================================================
// Switch to Song

Setlist* songSource (const Row& row)
{
    auto* context = row.findContext();
    auto* setlists = context != nullptr ? SetlistCollection::of (*context) : nullptr;

    if (setlists == nullptr)
        return nullptr;

    auto* master = row.findToggleButton ("cbUseMasterList");

    if (master != nullptr && master->getToggleState())
        return setlists->getSetlist (0);

    const int current = setlists->getCurrentSetlistIndex();
    return juce::isPositiveAndBelow (current, setlists->getNumSetlists()) ? setlists->getSetlist (current) : nullptr;
}

// Turns the selected id back into an index of the song source. This only fits while the list was
// filled from that same source, which is why the toggle's click handler refills it.
Song* chosenSong (const Row& row)
{
    auto* songs = row.findComboBox ("cbSong");
    auto* source = songSource (row);
    return songs != nullptr && source != nullptr ? source->getSong (songs->getSelectedId() - 1) : nullptr;
}

void fillParts (Row& row)
{
    auto* parts = row.findComboBox ("cbPart");

    if (parts == nullptr)
        return;

    parts->clear (juce::dontSendNotification);

    if (auto* song = chosenSong (row))
    {
        for (int i = 0; i < song->getNumParts(); ++i)
            if (auto* part = song->getPart (i); part != nullptr && part->getName().isNotEmpty())
                parts->addItem (part->getName(), i + 1);

        // Preselects the first part without notification, so the selectedPart label doesn't follow
        // by itself. The song handler copies it over, while loading selects the stored part
        // instead.
        if (parts->getNumItems() > 0)
            parts->setSelectedItemIndex (0, juce::dontSendNotification);
    }
}

// Looks the saved names up in the song source now in use, so the same song can be found with "All
// songs" on and be missing from the current setlist. The error names that setlist.
void showSongState (Row& row)
{
    auto* source = songSource (row);
    const auto s = labelText (row, "selectedSong"), p = labelText (row, "selectedPart");

    if (source == nullptr || ! isChosen (s))
    {
        setError (row, {});
        return;
    }

    auto* song = source->findSongByName (s);

    if (song == nullptr)
        setError (row, "Missing: song \"" + s + "\" in \"" + source->getName() + "\"");
    else if (isChosen (p) && song->getPartIndexByName (p) < 0)
        setError (row, "Missing: part \"" + p + "\" of \"" + s + "\"");
    else
        setError (row, {});
}

void fillSongs (Row& row)
{
    auto* songs = row.findComboBox ("cbSong");

    if (songs == nullptr)
        return;

    // Emptying a list that had a song chosen empties the choice.
    if (songs->getSelectedId() != 0)
    {
        setLabel (row, "selectedSong", {});
        setLabel (row, "selectedPart", {});
    }

    songs->clear (juce::dontSendNotification);

    if (auto* source = songSource (row))
        for (int i = 0; i < source->getNumSongs(); ++i)
            if (auto* song = source->getSong (i); song != nullptr && song->getName().isNotEmpty())
                songs->addItem (song->getName(), i + 1);

    // Nothing is selected in the refilled list yet, so this empties the parts of the previous
    // song.
    fillParts (row);
    showSongState (row);
}

void prepareSwitchSong (Row* row)
{
    auto* songs = row->findComboBox ("cbSong");
    auto* parts = row->findComboBox ("cbPart");

    if (songs == nullptr || parts == nullptr)
        return;

    fillSongs (*row);

    if (auto* master = row->findToggleButton ("cbUseMasterList"))
        master->onClick = [row] { fillSongs (*row); };

    // The part label is emptied first and then takes the part that fillParts preselected. A song
    // without named parts thus ends with an empty part, not with the one from the song before.
    songs->onChange = [row, songs, parts]
    {
        setLabel (*row, "selectedSong", songs->getText());
        setLabel (*row, "selectedPart", {});
        fillParts (*row);

        if (parts->getNumItems() > 0)
            setLabel (*row, "selectedPart", parts->getText());

        showSongState (*row);
    };
    parts->onChange = [row, parts]
    {
        setLabel (*row, "selectedPart", parts->getText());
        showSongState (*row);
    };
}

void saveSwitchSong (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);

    if (auto* master = row->findToggleButton ("cbUseMasterList"))
        values["master"] = master->getToggleState();

    // Stored like the rackspace names: from the labels, and both empty if either label is absent.
    const bool both = row->findLabel ("selectedSong") != nullptr && row->findLabel ("selectedPart") != nullptr;
    values["s"] = both ? labelText (*row, "selectedSong") : juce::String();
    values["p"] = both ? labelText (*row, "selectedPart") : juce::String();
}

void loadSwitchSong (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);
    const auto s = Kinds::getStringValue (values, "s", {}), p = Kinds::getStringValue (values, "p", {});
    setLabel (*row, "selectedSong", s);
    setLabel (*row, "selectedPart", p);

    // A changed source refills the list (the click does); then the lists show the choice.
    if (auto* master = row->findToggleButton ("cbUseMasterList"))
        master->setToggleState (Kinds::getBoolValue (values, "master", false), juce::sendNotificationSync);

    if (auto* songs = row->findComboBox ("cbSong"))
    {
        selectItemByText (*songs, s);
        // fillParts preselects the first part; the next step replaces that with the stored one, or
        // with no selection if the song no longer has it. The labels keep the stored names either
        // way.
        fillParts (*row);

        if (auto* parts = row->findComboBox ("cbPart"))
            selectItemByText (*parts, p);
    }

    showSongState (*row);
}

//==============================================================================
// Previous or Next

const char* const stepToggles[] { "toggleNextRackspace", "togglePrevRackspace", "toggleNextVariation", "togglePrevVariation" };

// The stored option is the position of the active toggle in stepToggles: 0 next rackspace, 1
// previous rackspace, 2 next variation, 3 previous variation. Reordering that array would change
// the meaning of saved actions. The loop stops at the first toggle that is on, and -1 is stored
// when none is.
void saveNextPrev (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);
    int option = -1;

    for (int i = 0; i < 4 && option < 0; ++i)
        if (auto* toggle = row->findToggleButton (stepToggles[i]); toggle != nullptr && toggle->getToggleState())
            option = i;

    values["option"] = option;
}

void loadNextPrev (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);
    const int option = Kinds::getIntValue (values, "option", 0);

    // An option outside 0 to 3, such as the stored -1, leaves the toggles as they are. A row
    // without the value gets 0, next rackspace. Turning one toggle on turns off the others of its
    // radio group, even without notification.
    if (juce::isPositiveAndBelow (option, 4))
        if (auto* toggle = row->findToggleButton (stepToggles[option]))
            toggle->setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
// Set Widget Value and Set Widget Caption

bool isGlobalWidget (const Row& row)
{
    auto* global = row.findToggleButton ("toggleGlobal");
    return global != nullptr && global->getToggleState();
}

// Looks the handle up in the rackspace that the global toggle points to. With an empty handle or
// no rackspace to search, the error is cleared.
void showWidgetState (Row& row)
{
    auto* editor = row.findTextEditor ("edtHandle");
    const auto handle = editor != nullptr ? editor->getText().trim() : juce::String();
    const bool global = isGlobalWidget (row);
    auto* rackspace = widgetRackspace (row, global);

    if (handle.isEmpty() || rackspace == nullptr || rackspace->findWidgetByHandle (handle) != nullptr)
        setError (row, {});
    else
        setError (row, "Missing: widget \"" + handle + "\" in the " + (global ? "global" : "current") + " rackspace");
}

// Rebuilds the chooser from the rackspace that the toggle points to. Widgets without a handle are
// left out and a shared handle is listed once. The ids simply count from 1, because the choice is
// used by its text and not as an index.
void fillWidgetHandles (Row& row)
{
    auto* box = row.findComboBox ("cbWidgetHandles");

    if (box == nullptr)
        return;

    box->clear (juce::dontSendNotification);
    juce::StringArray handles;

    if (auto* rackspace = widgetRackspace (row, isGlobalWidget (row)))
        rackspace->widgets().forEachWidget ([&handles] (PanelWidget* widget)
        {
            if (widget != nullptr && widget->handle.isNotEmpty())
                handles.addIfNotAlreadyThere (widget->handle);

            return false;
        });

    box->addItemList (handles, 1);

    if (auto* editor = row.findTextEditor ("edtHandle"))
        selectItemByText (*box, editor->getText().trim());
}

// Prepares both widget kinds; withValue is true for the one with a number field and false for the
// caption.
void prepareWidget (Row* row, bool withValue)
{
    if (withValue)
        setRange (row->findLabel ("sliderValue"), 0, 100);

    if (auto* editor = row->findTextEditor ("edtHandle"))
    {
        editor->setInputRestrictions (100, handleCharacters);
        editor->onTextChange = [row] { showWidgetState (*row); };
    }

    if (auto* box = row->findComboBox ("cbWidgetHandles"))
        box->onChange = [row, box]
        {
            // Id 0 means that no item is chosen, and skipping it keeps an emptied chooser from
            // wiping a handle typed by hand.
            if (auto* editor = row->findTextEditor ("edtHandle"); editor != nullptr && box->getSelectedId() != 0)
            {
                editor->setText (box->getText(), true);
                // Updates the error at once, as JUCE posts the editor's own change message for
                // later.
                showWidgetState (*row);
            }
        };

    if (auto* global = row->findToggleButton ("toggleGlobal"))
        global->onClick = [row]
        {
            // The other rackspace has its own widgets, so the list is refilled before the handle
            // is checked again.
            fillWidgetHandles (*row);
            showWidgetState (*row);
        };

    fillWidgetHandles (*row);
}

void saveWidget (Row* row, Values& values, bool withValue)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);

    if (withValue)
        values["value"] = getLabelDoubleValue (row->findLabel ("sliderValue"));
    else if (auto* caption = row->findTextEditor ("edtCaption"))
        values["caption"] = caption->getText();

    auto* editor = row->findTextEditor ("edtHandle");
    const auto handle = editor != nullptr ? editor->getText().trim() : juce::String();
    values["handle"] = handle;

    if (auto* global = row->findToggleButton ("toggleGlobal"))
        values["global"] = global->getToggleState();

    if (handle.isEmpty())
        MarkerActionRows::showIncompleteActionWarning (*row, " : Missing handle", "This action won't work until a handle is provided for for the widget");
}

void loadWidget (Row* row, const Values& values, bool withValue)
{
    MarkerActionRows::loadEnabledState (*row, values);

    if (withValue)
    {
        if (auto* field = row->findDblLabelWithDialpad ("sliderValue"))
            field->setValue (Kinds::getDoubleValue (values, "value", 0.0), juce::sendNotificationAsync);
    }
    else if (auto* caption = row->findTextEditor ("edtCaption"))
    {
        caption->setText (Kinds::getStringValue (values, "caption", {}), false);
    }

    // Set without notification because its click handler would refill the chooser while the editor
    // still holds the previous handle. The refill at the end runs once both the toggle and the
    // handle are in place.
    if (auto* global = row->findToggleButton ("toggleGlobal"))
        global->setToggleState (Kinds::getBoolValue (values, "global", false), juce::dontSendNotification);

    if (auto* editor = row->findTextEditor ("edtHandle"))
        editor->setText (Kinds::getStringValue (values, "handle", {}), true);

    fillWidgetHandles (*row);
    showWidgetState (*row);
}

//==============================================================================
// Set Global BPM, Set Global Transpose, Metronome On/Off, Playhead On/Off

void prepareBpm (Row* row)
{
    auto* field = row->findDblLabelWithDialpad ("sliderBPM");

    if (field == nullptr)
        return;

    setRange (field, 20, 640);

    // A new row starts from the tempo now in force, so an action can be made from the current
    // setting. A later load replaces it with the stored tempo, or with 120 if there is none.
    if (auto* gig = gigOf (*row))
        field->setValue (gig->getCurrentTempo(), juce::dontSendNotification);
}

void saveBpm (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);
    values["bpm"] = getLabelDoubleValue (row->findLabel ("sliderBPM"));
}

void loadBpm (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);

    if (auto* field = row->findDblLabelWithDialpad ("sliderBPM"))
        field->setValue (Kinds::getDoubleValue (values, "bpm", 120.0), juce::sendNotificationAsync);
}

void prepareTranspose (Row* row)
{
    auto* field = row->findIntLabelWithDialpad ("sliderTranspose");

    if (field == nullptr)
        return;

    setRange (field, -48, 48);

    // Starts a new row from the transpose now in force, as for the tempo; loading then puts in the
    // stored value, or 0.
    if (auto* gig = gigOf (*row))
        field->setValue (gig->globalTranspose.load(), juce::dontSendNotification);
}

void saveTranspose (Row* row, Values& values)
{
    values.clear();
    MarkerActionRows::saveEnabledState (*row, values);
    values["transpose"] = getLabelIntValue (row->findLabel ("sliderTranspose"));
}

void loadTranspose (Row* row, const Values& values)
{
    MarkerActionRows::loadEnabledState (*row, values);

    if (auto* field = row->findIntLabelWithDialpad ("sliderTranspose"))
        field->setValue (Kinds::getIntValue (values, "transpose", 0), juce::sendNotificationAsync);
}

/** A kind whose one value is a switch. */
MarkerActionRegistry::SaveRowFunction saveSwitch (const char* key, const char* toggle)
{
    // Captures the two pointers, not copies of the texts, so callers have to pass strings that
    // outlive the registered function, such as literals. If the toggle is absent, no entry is
    // written and loading falls back to off.
    return [key, toggle] (Row* row, Values& values)
    {
        values.clear();
        MarkerActionRows::saveEnabledState (*row, values);

        if (auto* button = row->findToggleButton (toggle))
            values[key] = button->getToggleState();
    };
}

MarkerActionRegistry::LoadRowFunction loadSwitch (const char* key, const char* toggle)
{
    return [key, toggle] (Row* row, const Values& values)
    {
        MarkerActionRows::loadEnabledState (*row, values);

        // Set without notification: loading a row shows the stored switch and runs no click
        // handler.
        if (auto* button = row->findToggleButton (toggle))
            button->setToggleState (Kinds::getBoolValue (values, key, false), juce::dontSendNotification);
    };
}

} // namespace

//==============================================================================
void MarkerActionRows::saveEnabledState (TimelineActionContainer& row, Values& values)
{
    values["actionEnabled"] = row.toggleEnable.getToggleState();
}

void MarkerActionRows::loadEnabledState (TimelineActionContainer& row, const Values& values)
{
    // Defaults to true, so an action stored without this entry loads as enabled.
    row.toggleEnable.setToggleState (Kinds::getBoolValue (values, "actionEnabled", true), juce::dontSendNotification);
}

// Tells the user that a saved action is incomplete; the values are stored all the same. With the
// position label reading "3" and the suffix " : Missing handle", the title is "Action 3 : Missing
// handle".
void MarkerActionRows::showIncompleteActionWarning (const TimelineActionContainer& row, const juce::String& titleSuffix,
                                                    const juce::String& message)
{
    if (quietSaves > 0)
        return;

    showWarningBox ("Action " + juce::String (row.lblPosition.getText().getIntValue()) + titleSuffix, message, false);
}

// Warnings stay off from here until the matching destructor runs, so the object should be a local
// variable around the saves it is meant to silence.
MarkerActionRows::QuietSaves::QuietSaves()    { ++quietSaves; }
MarkerActionRows::QuietSaves::~QuietSaves()   { --quietSaves; }

// Registers every kind under its display name. The name does double duty, as the registry's key
// and as the key for its layout, so a spelling that MarkerActionLayouts doesn't know would
// register a row with an empty layout.
void MarkerActionRows::registerAll (MarkerActionRegistry& registry)
{
    auto add = [&registry] (const char* name, MarkerActionRegistry::PrepareRowFunction prepare, MarkerActionRegistry::LoadRowFunction load,
                            MarkerActionRegistry::SaveRowFunction save)
    {
        registry.registerRow (name, MarkerActionLayouts::getLayout (name), std::move (prepare), std::move (load), std::move (save));
    };

    add ("Display Message", prepareText (displayMessageKind), loadText (displayMessageKind), saveText (displayMessageKind));
    add ("Send Program Change", prepareProgramChange, loadProgramChange, saveProgramChange);
    add ("Set Global Transpose", prepareTranspose, loadTranspose, saveTranspose);
    add ("Switch to Rackspace", prepareSwitchRackspace, loadSwitchRackspace, saveSwitchRackspace);
    add ("Set Global BPM", prepareBpm, loadBpm, saveBpm);
    // The lambdas fix the withValue argument, so one set of functions can serve both widget kinds.
    // It has to be the same in all three: with false in save alone, the number in the field would
    // never be stored.
    add ("Set Widget Value", [] (Row* row) { prepareWidget (row, true); },
         [] (Row* row, const Values& values) { loadWidget (row, values, true); },
         [] (Row* row, Values& values) { saveWidget (row, values, true); });
    add ("Set Widget Caption", [] (Row* row) { prepareWidget (row, false); },
         [] (Row* row, const Values& values) { loadWidget (row, values, false); },
         [] (Row* row, Values& values) { saveWidget (row, values, false); });
    add ("Switch to Song", prepareSwitchSong, loadSwitchSong, saveSwitchSong);
    // Kinds that pass nullptr have no lists to fill, ranges to set or handlers to install; their
    // layout already gives them a usable starting state.
    add ("Metronome On/Off", nullptr, loadSwitch ("metronome", "toggleMetronome"), saveSwitch ("metronome", "toggleMetronome"));
    add ("Playhead On/Off", nullptr, loadSwitch ("playhead", "togglePlayhead"), saveSwitch ("playhead", "togglePlayhead"));
    add ("Go to ChordPro Marker", prepareText (chordProKind), loadText (chordProKind), saveText (chordProKind));
    add ("Send OSC Message", prepareSendOsc, loadSendOsc, saveSendOsc);
    add ("Previous or Next", nullptr, loadNextPrev, saveNextPrev);
    add ("Send MIDI Message", prepareSendMidi, loadSendMidi, saveSendMidi);
}
