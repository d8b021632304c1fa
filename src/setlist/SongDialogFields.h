#pragma once

#include "base/DialogService.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the "Song Properties" and "Song Part Properties" dialogs share: the look of
    their labels, the tempo and time signature row, and the program change block (a
    switch, the program number and the bank's MSB and LSB), set up, shown, enabled and
    described as a box the same way in both. The controls stay the dialogs' own.

    Threads: message thread.
*/
namespace SongDialogFields
{
    /** The characters the number fields take. */
    constexpr const char* valueCharacters = "-1234567890.:";

    /** The dialogs' label look: 15 pt, not editable, with the justification. */
    void setUpLabel (juce::Label& label, juce::Justification justification);

    /** The tempo row: the labels' tooltips, the fields' ranges and tooltips and the
        beat units of the denominator ("1" to "16", "4" when none is chosen). */
    void setUpTempo (juce::Label& labelTempo, juce::Label& labelTimeSignature, juce::Label& labelOverride,
                     KVTouchKeypad::DblLabelWithDialpad& bpm, KVTouchKeypad::IntLabelWithDialpad& numerator,
                     juce::ComboBox& denominator);

    /** The program change block of a dialog. */
    struct ProgramChange
    {
        KVToggleSwitch& toggle;
        KVTouchKeypad::IntLabelWithDialpad& program;
        KVTouchKeypad::IntLabelWithDialpad& msb;
        KVTouchKeypad::IntLabelWithDialpad& lsb;
        juce::Label& lblPC;
        juce::Label& lblBank;
        juce::Label& lblMsb;
        juce::Label& lblLsb;
        const char* toggleField;    // the switch's label when the dialog is described as a box

        /** The labels' look and the fields' ranges: the program from 0 to 127 when
            program changes count from zero, else from 1 to 128. */
        void setUp (bool zeroBased) const;

        /** Enables or disables the numbers and their labels (the switch stays). */
        void setEnabled (bool enabled) const;

        /** Lays out the program row from its top and the bank row 24 below it: the
            numbers and the MSB and LSB labels in fixed columns, the rows' own labels
            where given. */
        void place (int top, juce::Rectangle<int> pcLabel, juce::Rectangle<int> bankLabel) const;

        /** Shows a program (counted from zero) and a bank. */
        void show (int programNumber, int bank, bool zeroBased) const;

        /** Adds the switch and the three numbers to a box's fields. */
        void describe (DialogService::Request& request) const;

        /** Takes a box's answer for the switch or a number (the switch enables the
            numbers); false when the field is none of them. */
        bool take (const DialogService::Field& field) const;
    };
}
