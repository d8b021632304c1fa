/*
 * Sets up, fills and reads controls that the dialogs own; the block holds references, so its const
 * methods still change those controls. The field labels double as keys: describe() writes the
 * answers under them and take() finds the matching control by the same text. Program numbers come
 * in counted from zero and are shifted only for display. Values are set without notification, so
 * filling a dialog sets off no listener.
 */
#include "setlist/SongDialogFields.h"

#include "base/ProgramChangeKey.h"

namespace
{
// Field labels of the dialogs described as a box.
const char* const programField = "PC #";
const char* const msbField = "MSB";
const char* const lsbField = "LSB";
}

void SongDialogFields::setUpLabel (juce::Label& label, juce::Justification justification)
{
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (justification);
    label.setEditable (false, false, false);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
}

void SongDialogFields::setUpTempo (juce::Label& labelTempo, juce::Label& labelTimeSignature, juce::Label& labelOverride,
                                   KVTouchKeypad::DblLabelWithDialpad& bpm, KVTouchKeypad::IntLabelWithDialpad& numerator,
                                   juce::ComboBox& denominator)
{
    labelTempo.setTooltip ("Recommended BPM and time signature for this song");
    labelTimeSignature.setTooltip ("Recommended BPM and time signature for this song");
    labelOverride.setTooltip ("Set the global BPM and time signature to these values");

    bpm.setRange (20.0, 640.0, valueCharacters);
    bpm.setTooltip ("Tempo information (BPM)");
    numerator.setRange (1.0, 32.0, valueCharacters);
    numerator.setTooltip ("Beats per bar");

    denominator.setEditableText (false);
    // JUCE reserves item id 0 for "nothing selected", so the ids start at 1. They are positions,
    // not beat units: "8" has id 4.
    int id = 1;
    for (auto unit : { "1", "2", "4", "8", "16" })
        denominator.addItem (unit, id++);
    // This is only a display text; while it shows, the selected id is still 0.
    denominator.setTextWhenNothingSelected ("4");
    denominator.setTextWhenNoChoicesAvailable ("(no choices)");
    denominator.setTooltip ("Beat unit");
}

void SongDialogFields::ProgramChange::setUp (bool zeroBased) const
{
    for (auto* l : { &lblPC, &lblBank })
        setUpLabel (*l, juce::Justification::centredRight);
    for (auto* l : { &lblMsb, &lblLsb })
        setUpLabel (*l, juce::Justification::centredLeft);

    // Both ranges hold 128 programs and differ by the same 1 that show() adds.
    program.setRange (zeroBased ? 0.0 : 1.0, zeroBased ? 127.0 : 128.0, valueCharacters);
    msb.setRange (0.0, 127.0, valueCharacters);
    lsb.setRange (0.0, 127.0, valueCharacters);
}

void SongDialogFields::ProgramChange::setEnabled (bool enabled) const
{
    // The list type is spelled out because the pointers are to different classes, from which the
    // loop could not deduce one.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &program, &msb, &lsb, &lblPC, &lblBank, &lblMsb, &lblLsb })
        c->setEnabled (enabled);
}

void SongDialogFields::ProgramChange::place (int top, juce::Rectangle<int> pcLabel, juce::Rectangle<int> bankLabel) const
{
    lblPC.setBounds (pcLabel);
    program.setBounds (112, top + 2, 44, 20);
    lblBank.setBounds (bankLabel);
    // The fields are 20 high in rows of 24, so each starts 2 below its row's top: 26 is 24 + 2.
    msb.setBounds (112, top + 26, 44, 20);
    lblMsb.setBounds (160, top + 24, 37, 24);
    lsb.setBounds (216, top + 26, 44, 20);
    lblLsb.setBounds (264, top + 24, 37, 24);
}

void SongDialogFields::ProgramChange::show (int programNumber, int bank, bool zeroBased) const
{
    // Program 0 shows as 1 and 127 as 128 when counting starts at one; whoever reads the field
    // back has to take the 1 off again.
    program.setValue (programNumber + (zeroBased ? 0 : 1), juce::dontSendNotification);
    msb.setValue (ProgramChangeKey::msbOfBank (bank), juce::dontSendNotification);
    lsb.setValue (ProgramChangeKey::lsbOfBank (bank), juce::dontSendNotification);
}

void SongDialogFields::ProgramChange::describe (DialogService::Request& request) const
{
    using F = DialogService::Field;
    request.fields.push_back (F::makeToggle (toggleField, toggle.getToggleState()));
    request.fields.push_back (F::makeText (programField, program.getText()));
    request.fields.push_back (F::makeText (msbField, msb.getText()));
    request.fields.push_back (F::makeText (lsbField, lsb.getText()));
}

bool SongDialogFields::ProgramChange::take (const DialogService::Field& f) const
{
    if (f.label == programField)     program.setText (f.text, juce::dontSendNotification);
    else if (f.label == msbField)    msb.setText (f.text, juce::dontSendNotification);
    else if (f.label == lsbField)    lsb.setText (f.text, juce::dontSendNotification);
    else if (f.label == toggleField)
    {
        // The switch changes silently, so no click handler runs and the numbers have to be enabled
        // or disabled here.
        toggle.setToggleState (f.state, juce::dontSendNotification);
        setEnabled (f.state);
    }
    else
        return false;

    return true;
}
