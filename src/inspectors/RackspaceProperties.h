#pragma once

#include "inspectors/NamedPropertiesDialog.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    The content of the modal "Rackspace Properties" dialog: a rackspace's name, its own
    tempo and time signature (and whether switching to it applies them instead of the
    gig's), following external MIDI clock, MIDI holdover and the two fade times of its
    deactivation.

    It keeps only the rackspace's index and looks the rackspace up when it loads and
    again on OK, which writes every value back: a name that differs from the present one
    only in letter case is stored as typed, any other is made unique among the
    rackspaces; a tempo outside 20..640 is dropped; the gig's follow-MIDI-clock flag is
    set under the audio-callback lock; then the rackspace's tempo is applied. OK ends
    the dialog with 0, Cancel with 1; OK with the rackspace gone leaves it open.

    Threads: message thread.
*/
class RackspaceProperties : public NamedPropertiesDialog,
                            public juce::ComboBox::Listener,
                            public juce::Slider::Listener
{
public:
    RackspaceProperties (EngineContext& context, int rackspaceIndex);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override   { repaint(); }

    void comboBoxChanged (juce::ComboBox*) override {}
    void sliderValueChanged (juce::Slider*) override;

    /** OK's work: writes the values into the rackspace; false (nothing written) when the
        rackspace is gone, so the dialog stays open. */
    bool applyValues() override;

    DialogService::Request describe() const override;
    void takeAnswer (const DialogService::Request& answered) override;

    EngineContext& context;
    const int rackspaceIndex;

    juce::Label lblSlash { {}, "/" };
    juce::ComboBox cbDenominator { "cbDenominator" };
    juce::Label lblTimeSignature { {}, "Time Signature:" }, lblTempo { {}, "Tempo:" };
    juce::Slider sliderRackspaceDeactivationTimeout { "sliderRackspaceDeactivationTimeout" };
    juce::Label lblTailLength { {}, "Maximum audio tail length:" };
    juce::Label lblDeactivationTimeoutText { "lblDeactivationTimeoutText", "2.5s" };
    juce::Slider sliderRackspaceDeactivationTimeoutIn { "sliderRackspaceDeactivationTimeoutIn" };
    juce::Label lblDeactivationTimeoutTextIn { "lblDeactivationTimeoutTextIn", "2.5s" };
    juce::Label lblOutputFading { {}, "Output Fading" }, lblInputMuting { {}, "Input Muting" };
    KVTouchKeypad::DblLabelWithDialpad sliderBPM { "sliderBPM", "10.0" };
    KVTouchKeypad::IntLabelWithDialpad lblNumerator { "lblNumerator", "64" };
    KVToggleSwitch tglChangeTimeInfo { "tglChangeTimeInfo" };
    KVToggleSwitch tglExternalClock { "tglExternalClock" };
    KVToggleSwitch tglHoldover { "tglHoldover" };
    KVClickableLabel labelChangeTimeInfo { "labelChangeTimeInfo", "Override global tempo and time signature" };
    KVClickableLabel labelExternalClock { "labelExternalClock", "Sync tempo with external MIDI clock" };
    KVClickableLabel labelHoldover { "labelHoldover", "MIDI Holdover" };

private:
    void otherButtonClicked (juce::Button*) override;
    void updateTimeInfoEnablement();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceProperties)
};
