#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*
    Message boxes and short questions shared by every subsystem. Each box is drawn by
    our own look-and-feel and goes through the DialogService, so tests can see and
    answer it.

    Threads: the message thread, where every box blocks its caller until it is closed;
    only showWarningBox with async true may be called from any thread.
*/

/** Shows a warning box with the title, the message and one OK button, drawn by our own
    look-and-feel even when native alert windows are switched on (the setting is
    restored afterwards).

    With async false it must be called on the message thread and returns when the box
    is closed. With async true it may be called from any thread: it posts the same
    box, with copies of both texts, to the message thread and returns at once. */
void showWarningBox (const juce::String& title, const juce::String& message, bool async);

/** A two-way question with the question icon: true when okText was chosen. */
bool showOkCancelBox (const juce::String& message, const juce::String& title,
                      const juce::String& okText, const juce::String& cancelText,
                      bool forceNonNative);

/** "Please confirm" with the message, and, when optionState is not null, a check box
    with optionText under it. The check box's final state is written back whichever
    button was chosen. True for okText (Return), false for cancelText (Escape). */
bool confirmWithOption (const juce::String& message, bool* optionState, const juce::String& optionText,
                        const juce::String& okText, const juce::String& cancelText);

/** Asks for a text of at most maxLength characters (0 or less: no limit) made of the
    allowed characters (empty: any), with up to two check boxes (one per non-null
    option). On OK the changed text and check boxes are written back and the result is
    true when anything changed; on Cancel nothing is written and the result is false. */
bool askForTextWithOptions (const juce::String& title, const juce::String& message, juce::String& text,
                            int maxLength, const juce::String& allowedCharacters,
                            bool* option1, const juce::String& option1Text,
                            bool* option2, const juce::String& option2Text);

/** Asks for a text. On OK, when the text changed or acceptUnchanged is set, the text
    takes the answer and the result is true; otherwise the result is false. */
bool askForText (const juce::String& title, const juce::String& message, juce::String& text, bool acceptUnchanged);

/** Tells once (until silenced) that bypassing a plug-in passes its input through
    rather than muting it. Message thread only; elsewhere nothing happens. */
void showBypassIsNotBlockingNote();

/** Warns (until silenced) that a variation or song part with this bank select
    (MSB x 128 + LSB) cannot be selected remotely because incoming bank selects are
    remapped to another bank. itemKind is "variation" or "songpart". */
void warnIfBankSelectRemapped (int expectedBank, const juce::String& itemKind);

/** "MSB <n> LSB <n>" for a bank number MSB x 128 + LSB. */
juce::String getBankSelectText (int bank);
