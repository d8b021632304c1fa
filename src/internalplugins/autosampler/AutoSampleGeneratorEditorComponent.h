#pragma once

#include "ui/DblLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"
#include "ui/NoteLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AutoSampleGeneratorProcessor;

/**
    Where the performer sets up and runs the auto sampler: the note range, velocities,
    timing (by hand or from beats and BPM), output folder, sample group and direction;
    Start and Cancel with the run's progress; the two ends of the note range can be
    auditioned by pressing their note names. Behind the "Options" switch lie the
    settings of the sampler preset written after a run (kept in the options store, not
    in the block).

    The controls are the source of a run's values; the block only stores them for the
    rackspace file (storeToProcessor, loadFromProcessor). Wrong entries are put right
    at once with a warning box; Start refuses missing preset settings and a missing
    folder before anything runs. During a run the component is modal and only Cancel
    can be used.

    Threads: message thread.
*/
class AutoSampleGeneratorEditorComponent : public juce::Component,
                                           private juce::Timer,
                                           private juce::Button::Listener,
                                           private juce::ComboBox::Listener
{
public:
    explicit AutoSampleGeneratorEditorComponent (AutoSampleGeneratorProcessor& block);
    ~AutoSampleGeneratorEditorComponent() override;

    void loadFromProcessor();
    void storeToProcessor();
    void updateNoteLengthFromTempo (bool warn);
    void loadDecentSamplerOptions();
    void saveDecentSamplerOptions();
    void updateDecentSamplerControls();
    void setControlsEnabled (bool enabled, juce::Component* except);

    /** False (after a warning box) when the preset settings cannot be used. */
    bool validateDecentSamplerOptions();

    /** The height with or without the preset options shown. */
    int heightFor (bool optionsShown) const;

    /** The file names of the last run. */
    const juce::StringArray& getLastRunFiles() const noexcept   { return lastRunFiles; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The controls, public so that tests can drive them as a performer would.
    juce::Component pnlDurations;
    juce::Label lblTitle, lblLowestNote, lblHighestNote, lblNoteInterval, lblLowestVelocity, lblHighestVelocity,
                lblVelocityCount, lblNoteLength, lblReleaseTail, lblOutputFolder;
    juce::TextButton btnStart;
    KVTouchKeypad::NoteLabelWithDialpad edtTopNote, edtBottomNote;
    KVTouchKeypad::IntLabelWithDialpad edtNoteInterval, edtLowestVelocity, edtHighestVelocity, edtVelocityCount,
                                       edtNoteLength, edtNoteReleaseTail;
    juce::Label lblLengthMs, lblTailms;
    juce::TextEditor teSamplerFolder;
    juce::TextButton btnSelectSampleFolder;
    juce::Label labelHighNoteName, labelLowNoteName;
    juce::TextButton btnCancel;
    juce::Label lblBPM;
    KVTouchKeypad::DblLabelWithDialpad edtBPM;
    juce::Label lblBeats;
    KVTouchKeypad::IntLabelWithDialpad edtBeats;
    juce::TextButton btnOpenFolder;
    juce::Label labelProgress, lblSampleGroup;
    juce::TextEditor teSampleName;
    juce::Label lblDirection;
    juce::ComboBox cbDirection;
    juce::Label labelSamplePrefix;
    juce::TextEditor teSamplePrefix;
    KVToggleSwitch cbCalculateWithBPM;
    juce::Label lblCalculateWithBPM;
    KVToggleSwitch cbGenerateDecentSamplerOutput;
    KVClickableLabel labelGenerateDecentSamplerOutput;
    KVToggleSwitch cbUseTemplateForNewFiles;
    KVClickableLabel labelTemplateForNewFiles;
    KVToggleSwitch cbMergeWithExisting;
    KVClickableLabel labelMergeWithExisting;
    juce::Label labelTemplateFile;
    juce::TextEditor teTemplateLocation;
    juce::TextButton btnSelectDSTemplateFile;
    juce::Label lblDecentSampler;
    juce::HyperlinkButton lnkLearnMore;
    KVClickableLabel lblStartAt;
    KVTouchKeypad::NoteLabelWithDialpad edtRootKey;
    juce::Label labelRootKeyName;
    KVToggleSwitch cbChangeRoot;
    KVClickableLabel labelChangeRoot;
    juce::Label labelPresetName;
    juce::TextEditor tePresetName;
    KVToggleSwitch cbShowOptions;
    KVClickableLabel labelShowOptions;

private:
    void timerCallback() override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    void startSampling();
    void sizeEditor (bool optionsShown);
    void onValueChanged (juce::Label& label);
    void applyTempoLength (int length);
    juce::PropertySet& options();
    void postAudition (const juce::MouseEvent&, bool pressed);

    AutoSampleGeneratorProcessor& generator;
    juce::PropertySet ownOptions;   ///< used while the block is in no rackspace
    juce::StringArray lastRunFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleGeneratorEditorComponent)
};
