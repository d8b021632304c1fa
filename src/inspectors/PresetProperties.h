#pragma once

#include "inspectors/NamedPropertiesDialog.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The content of the modal "Variation Properties" dialog: a variation's name and its
    permanent program-change number (a program with a bank select MSB and LSB; number =
    program + 256 x (MSB x 128 + LSB)), which selects the variation wherever its
    rackspace and it stand in the lists. Programs are shown and typed 1..128, or 0..127
    with "zeroBasedPC".

    OK renames first (the rename stays, whatever follows), then removes the number
    (switch off), or assigns it: a number another variation owns is refused with
    "Assignment conflict" and the dialog stays open; a number that the automatic
    mapping gives to another rackspace is assigned only after "Please confirm?". OK ends
    the dialog with 0, Cancel with 1.

    Threads: message thread.
*/
class PresetProperties : public NamedPropertiesDialog
{
public:
    PresetProperties (EngineContext& context, int variationIndex, int rackspaceIndex);

    void paint (juce::Graphics&) override;

    /** OK's work; true when the dialog may end (stored, removed or left unchanged). */
    bool applyValues() override;

    /** What OK decides for a wanted number (program 0..127 and bank). */
    enum class Decision
    {
        assign,            ///< free, or the automatic mapping of this rackspace: assign it
        unchanged,         ///< this variation owns it already
        conflict,          ///< another variation owns it
        confirmOverride,   ///< the automatic mapping gives another rackspace: ask first
        ownerGone          ///< the owner found has gone: stay open
    };

    /** The decision for a number, with the owner found (-1 when none). */
    Decision decide (int rackspaceIndex, int variationIndex, int program, int bank,
                     int& ownerRackspace, int& ownerVariation) const;

    /** The text of the conflict box. */
    static juce::String makeConflictText (int program, bool zeroBased, const juce::String& rackspaceName,
                                          const juce::String& variationName);

    /** The text of the override question (the program always shown from 1). */
    static juce::String makeOverrideText (int program, const juce::String& rackspaceName);

    DialogService::Request describe() const override;
    void takeAnswer (const DialogService::Request& answered) override;

    EngineContext& context;
    const int variationIndex, rackspaceIndex;

    KVToggleSwitch toggleUsePC { "toggleUsePC" };
    juce::Label lblPC { "lblPC", "PC #" }, lblBank { "lblBank", "Bank #" };
    juce::Label lblMsb { {}, "MSB" }, lblLsb { {}, "LSB" };
    KVTouchKeypad::IntLabelWithDialpad sliderPCNumber { "sliderPCNumber", "1" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberMSB { "sliderBankNumberMSB", "0" };
    KVTouchKeypad::IntLabelWithDialpad sliderBankNumberLSB { "sliderBankNumberLSB", "0" };
    KVClickableLabel labelAssignProgamChange { "labelAssignProgamChange", "Assign a permanent program change number" };

private:
    void otherButtonClicked (juce::Button*) override;
    void updateNumberEnablement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetProperties)
};
