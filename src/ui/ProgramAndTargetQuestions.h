#pragma once

#include <juce_core/juce_core.h>

/*
    Small modal questions that several windows share: the first program and bank when
    songs or rackspaces are numbered with program changes, a bank select, one of the
    defined OSC targets, and a file to open; and the unpacking of a stored program and
    bank value. Each question returns whether the performer confirmed it.

    Threads: message thread.
*/

/** Asks for "Program Change", "Bank Select (MSB)" and "Bank Select (LSB)" (digits only,
    at most three, "0" as the hint of an empty field, which counts as 0). The program
    must lie within 0..127 with the option "zeroBasedPC", else 1..128; the banks within
    0..127. Out of range: the warning "Invalid values" and false. The integers change
    only when the result is true. */
bool askProgramChangeAndBank (const juce::String& title, const juce::String& message,
                              int& program, int& bankMsb, int& bankLsb);

/** The same with the two bank fields only. */
bool askBankSelect (const juce::String& title, const juce::String& message, int& bankMsb, int& bankLsb);

/** Asks for one of the defined OSC targets ("OSC Targets"). With none defined, the
    warning "No OSC targets defined" tells where to define them (leaving out "in the OSC
    options dialog" when the caller is that dialog) and the result is false. The name is
    empty unless the performer confirmed a choice. */
bool chooseOscTarget (juce::String& targetName, bool fromOscOptionsPage);

/** The open-file chooser with the title, start and the pattern text lower-cased
    (patterns separated by ";"); true with the chosen path, false leaving it unchanged. */
bool browseForFileToOpen (const juce::String& title, const juce::String& startPath,
                          const juce::String& patterns, juce::String& chosenPath);

/** A packed program and bank: negative means no program change (program -1, bank 0);
    otherwise the low 8 bits are the program and the next 16 bits the bank. */
void splitProgramAndBank (int packed, int& program, int& bank);
