#pragma once

#include "ui/IntLabelWithDialpad.h"
#include "ui/KVToggleSwitch.h"

/**
    The modal dialog in which the user overrides, for one block, how many audio input
    and output pins the wiring view shows (each 2 to 256). Out-of-range or non-numeric
    entries are corrected in place; with "Use same values for inputs and outputs" on, a
    change of either number is copied to the other.

    The dialog ends its modal loop with 0 to confirm (OK, Return) and 1 to cancel
    (Cancel, Escape, the window's close button).

    Threads: message thread.
*/
class VisiblePinsDialog : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Label::Listener
{
public:
    static constexpr int minimumPins = 2, maximumPins = 256;
    static constexpr int confirmResult = 0, cancelResult = 1;

    VisiblePinsDialog (int& maxInputPins, int& maxOutputPins);
    ~VisiblePinsDialog() override;

    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;

    int getInputPins() const     { return lblInputPins->getText().getIntValue(); }
    int getOutputPins() const    { return lblOutputPins->getText().getIntValue(); }

    std::unique_ptr<juce::TextButton> btnOk, btnCancel;
    std::unique_ptr<KVTouchKeypad::IntLabelWithDialpad> lblInputPins, lblOutputPins;
    std::unique_ptr<juce::TextButton> btnInputMinus, btnInputPlus, btnOutputMinus, btnOutputPlus, btnReset;
    std::unique_ptr<juce::Label> lblInputCaption, lblOutputCaption, lblSameCaption;
    std::unique_ptr<KVToggleSwitch> tglUseSameNumbers;
    std::unique_ptr<juce::Label> lblGlobalNumber, lblOverride;

private:
    void finish (int result);
    void step (juce::Label& label, int direction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VisiblePinsDialog)
};

/** Asks for the visible pins of a block; on OK writes both numbers back, otherwise leaves
    them. Nothing is shown while another modal dialog blocks the interface. Answered
    through DialogService like every box (text fields "INPUT PINS" and "OUTPUT PINS" and
    the switch "Use same values for inputs and outputs"). */
void askVisiblePins (int& maxInputPins, int& maxOutputPins);
