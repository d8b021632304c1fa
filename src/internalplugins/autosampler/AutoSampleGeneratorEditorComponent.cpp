/*
 * Lays out the auto sampler's controls, checks what is typed into them and starts a sampling run.
 * The sampling settings travel between the controls and the block through loadFromProcessor and
 * storeToProcessor, while the preset settings live in the options. Start validates, disables the
 * controls, hands a Run to the block and writes the preset from the files it returns. Messages are
 * handled in the middle of that path, so the component's own existence is tested before its
 * members are used again. Showing the preset section resizes the parent editor, which then sets
 * this component's bounds.
 */
#include "internalplugins/autosampler/AutoSampleGeneratorEditorComponent.h"

#include "base/FileChooserService.h"
#include "base/FileHelpers.h"
#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "base/UserFolders.h"
#include "engine/EngineContext.h"
#include "internalplugins/autosampler/AutoSampleGeneratorEditor.h"
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"
#include "internalplugins/autosampler/DecentSamplerPreset.h"
#include "ui/ButtonSetUp.h"
#include "ui/DrawingHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/NestedMessageLoop.h"
#include "ui/WebLinks.h"

namespace
{
    // Letters alone keep underscores out of the group and the prefix, where they would shift the
    // fields when a sample's file name is parsed.
    const juce::String lettersOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const juce::String valueCharacters ("-1234567890.:");
    constexpr int maxNameLength = 30;
    // In milliseconds, so one minute. A longer length worked out from the tempo is not put into
    // the field, and one more than this (60001) stands in for a tempo of zero, which has no
    // length.
    constexpr int maxCalculatedLength = 60000;

    juce::String noteName (int note)   { return getMidiNoteName (note, true); }

    int intOf (const juce::Label& label)          { return getLabelIntValue (&label); }
    double doubleOf (const juce::Label& label)    { return getLabelDoubleValue (&label); }

    // Used for both the link's tooltip and its click, so the address shown and the one opened come
    // from the same items.
    juce::StringArray decentSamplerLinkItems()    { return { "cmd=goto", "location=decentsampler" }; }
}

// The order of the steps matters: controls are placed first, then given handlers and ranges, then
// filled from the options, and the size is set last. The numbers in the initialiser list are
// starting values; the editor replaces the sampling ones by calling loadFromProcessor once this
// constructor has returned.
AutoSampleGeneratorEditorComponent::AutoSampleGeneratorEditorComponent (AutoSampleGeneratorProcessor& block)
    : edtTopNote ("edtTopNote", "72"), edtBottomNote ("edtBottomNote", "60"),
      edtNoteInterval ("edtNoteInterval", "1"), edtLowestVelocity ("edtLowestVelocity", "100"),
      edtHighestVelocity ("edtHighestVelocity", "100"), edtVelocityCount ("edtVelocityCount", "10"),
      edtNoteLength ("edtNoteLength", "3000"), edtNoteReleaseTail ("edtNoteReleaseTail", "1000"),
      edtBPM ("edtBPM", "120"), edtBeats ("edtBeats", "4"),
      cbCalculateWithBPM ("cbCalculateWithBPM"), cbGenerateDecentSamplerOutput ("cbGenerateDecentSamplerOutput"),
      labelGenerateDecentSamplerOutput ("labelGenerateDecentSamplerOutput", "Generate Decent Sampler XML file "),
      cbUseTemplateForNewFiles ("cbUseTemplateForNewFiles"),
      labelTemplateForNewFiles ("labelTemplateForNewFiles", "Use a template for new samples"),
      cbMergeWithExisting ("cbMergeWithExisting"),
      labelMergeWithExisting ("labelMergeWithExisting", "Merge with an existing preset"),
      lblStartAt ({}, "Start at:"), edtRootKey ("edtRootKey", "60"),
      cbChangeRoot ("cbChangeRoot"), labelChangeRoot ("labelChangeRoot", "Reposition samples"),
      cbShowOptions ("cbShowOptions"), labelShowOptions ("labelShowOptions", "Options"),
      generator (block)
{
    const juce::Font font (15.0f, juce::Font::plain);

    auto label = [&] (juce::Label& l, const juce::String& name, const juce::String& text, const juce::String& tip,
                      juce::Justification j, juce::Rectangle<int> bounds)
    {
        l.setName (name);
        l.setText (text, juce::dontSendNotification);
        l.setTooltip (tip);
        l.setFont (font);
        l.setJustificationType (j);
        l.setBounds (bounds);
        addAndMakeVisible (l);
    };
    auto button = [&] (juce::Button& b, const juce::String& name, const juce::String& text, const juce::String& tip,
                       juce::Rectangle<int> bounds)
    {
        b.setBounds (bounds);
        ButtonSetUp::show (*this, b, name, text, tip, this);
    };
    // Leaves the name and the text alone, because the initialiser list has already given both to
    // the number fields.
    auto value = [&] (juce::Label& l, const juce::String& tip, juce::Rectangle<int> bounds)
    {
        l.setTooltip (tip);
        l.setFont (font);
        l.setJustificationType (juce::Justification::centred);
        l.setBounds (bounds);
        addAndMakeVisible (l);
    };
    auto editor = [&] (juce::TextEditor& e, const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds)
    {
        e.setName (name);
        e.setFont (font);
        e.setText (text, false);
        e.setBounds (bounds);
        addAndMakeVisible (e);
    };
    auto toggle = [&] (KVToggleSwitch& t, juce::Rectangle<int> bounds)
    {
        // The switch carries no text of its own; a separate label beside it shows the caption.
        t.setButtonText ({});
        t.setBounds (bounds);
        t.addListener (this);
        addAndMakeVisible (t);
    };

    const auto right = juce::Justification::centredRight, left = juce::Justification::centredLeft;

    // Added before the controls it surrounds, so that they lie in front of it and receive the
    // mouse.
    pnlDurations.setName ("pnlDurations");
    pnlDurations.setBounds (8, 152, 514, 72);
    addAndMakeVisible (pnlDurations);

    label (lblTitle, "lblTitle", "Auto Sampler Generator", {}, juce::Justification::centred, { 115, 8, 300, 32 });
    lblTitle.setFont (juce::Font (24.0f, juce::Font::plain));
    label (lblLowestNote, {}, "Lowest Note:", "The lowest note you want to sample", right, { 8, 88, 112, 24 });
    label (lblHighestNote, {}, "Highest Note:", "The highest note you want to sample", right, { 8, 58, 112, 24 });
    label (lblNoteInterval, {}, "Note Interval:", "Determines how many notes you sample from lowest to highest", right, { 8, 118, 112, 24 });
    label (lblLowestVelocity, {}, "Lowest Velocity:", "The lowest velocity of each note", right, { 262, 88, 128, 24 });
    label (lblHighestVelocity, {}, "Highest Velocity:", "The highest velocity of each note", right, { 262, 58, 128, 24 });
    label (lblVelocityCount, {}, "Velocity Count:", "Determines how many velocities you sample for each note", right, { 262, 118, 128, 24 });
    label (lblNoteLength, {}, "Note Length:", "How long should each note be played", right, { 16, 162, 104, 24 });
    label (lblReleaseTail, {}, "Release Tail:", "How long should release last", right, { 16, 192, 104, 24 });
    label (lblOutputFolder, {}, "Output Folder:", "Location to where samples should be saved", right, { 8, 268, 112, 24 });
    button (btnStart, "btnStart", "Start", "Start the sampling process", { 432, 364, 84, 30 });

    value (edtTopNote, {}, { 124, 58, 50, 24 });
    value (edtBottomNote, {}, { 124, 88, 50, 24 });
    value (edtNoteInterval, {}, { 124, 118, 50, 24 });
    value (edtLowestVelocity, {}, { 394, 88, 50, 24 });
    value (edtHighestVelocity, {}, { 394, 58, 50, 24 });
    value (edtVelocityCount, {}, { 394, 118, 50, 24 });
    value (edtNoteLength, "Set length manually or use BPM and Beats to calculate length", { 124, 162, 60, 24 });
    value (edtNoteReleaseTail, "How long should release last", { 124, 192, 60, 24 });
    label (lblLengthMs, {}, "ms", {}, left, { 186, 162, 30, 24 });
    label (lblTailms, "lblTailms", "ms", {}, left, { 186, 192, 30, 24 });
    editor (teSamplerFolder, "teSamplerFolder", {}, { 124, 268, 342, 24 });
    button (btnSelectSampleFolder, "btnSelectSampleFolder", "...", "Select the folder for the samples", { 472, 268, 40, 24 });
    label (labelHighNoteName, "labelHighNoteName", "C4", "Note name - click to audition", left, { 180, 58, 44, 24 });
    label (labelLowNoteName, "labelLowNoteName", "C3", "Note name - click to audition", left, { 180, 88, 44, 24 });
    button (btnCancel, "btnCancel", "Cancel", "Click to cancel the sampling process", { 340, 364, 84, 30 });

    const juce::String tempoTip ("You can define a BPM and number of beats to calculate the required note length automatically");
    label (lblBPM, {}, "BPM:", tempoTip, right, { 262, 192, 44, 24 });
    value (edtBPM, {}, { 308, 192, 56, 24 });
    label (lblBeats, {}, "Beats:", tempoTip, right, { 370, 192, 52, 24 });
    value (edtBeats, {}, { 424, 192, 40, 24 });
    button (btnOpenFolder, "btnOpenFolder", "Open Output Folder", "Show the folder containing the samples", { 124, 300, 160, 26 });
    label (labelProgress, "labelProgress", "Progress messages...", {}, left, { 12, 366, 320, 26 });
    label (lblSampleGroup, {}, "Sample Group:", "The group name for the sample collection : optional", right, { 8, 236, 112, 24 });
    editor (teSampleName, "teSampleName", "Sample", { 124, 236, 150, 24 });
    label (lblDirection, {}, "Direction:", "Down: Sample from higher notes moving down (recommended)\n"
                                           "Up: Sample from lower notes moving up", right, { 290, 236, 80, 24 });

    // The item order is part of the contract with the block: the selected index is passed on as
    // the direction, 0 for down and 1 for up. The ids start at 1 because JUCE keeps 0 for "nothing
    // selected".
    cbDirection.setName ("cbDirection");
    cbDirection.addItem ("Down", 1);
    cbDirection.addItem ("Up", 2);
    cbDirection.setTextWhenNothingSelected ("Down");
    cbDirection.setTextWhenNoChoicesAvailable ("(no choices)");
    cbDirection.setBounds (374, 236, 100, 24);
    cbDirection.addListener (this);
    addAndMakeVisible (cbDirection);

    label (labelSamplePrefix, "labelSamplePrefix", "Sample Prefix:", "Sample prefix : optional", right, { 540, 236, 100, 24 });
    editor (teSamplePrefix, "teSamplePrefix", {}, { 644, 236, 120, 24 });

    toggle (cbCalculateWithBPM, { 272, 160, 44, 24 });
    label (lblCalculateWithBPM, {}, "Calculate using BPM", "Calculate the desired note length by specifying BPM and number of beats",
           left, { 320, 160, 190, 24 });

    // The preset section.
    toggle (cbGenerateDecentSamplerOutput, { 10, 450, 44, 24 });
    // The label got its text in the initialiser list; handing getText() back through the helper
    // keeps it while the font, tooltip and bounds are set.
    label (labelGenerateDecentSamplerOutput, "labelGenerateDecentSamplerOutput", labelGenerateDecentSamplerOutput.getText(),
           "Create a DS Preset (.dspreset file) for these samples", left, { 58, 450, 260, 24 });
    toggle (cbUseTemplateForNewFiles, { 10, 514, 44, 24 });
    label (labelTemplateForNewFiles, "labelTemplateForNewFiles", labelTemplateForNewFiles.getText(),
           "Check the Decent Sampler website for example templates", left, { 58, 514, 260, 24 });
    toggle (cbMergeWithExisting, { 10, 578, 44, 24 });
    label (labelMergeWithExisting, "labelMergeWithExisting", labelMergeWithExisting.getText(),
           "If there is already a DS Preset file in the folder, update it to use the new samples", left, { 58, 578, 260, 24 });
    label (labelTemplateFile, "labelTemplateFile", "Template file:", {}, right, { 8, 546, 104, 24 });
    editor (teTemplateLocation, "teTemplateLocation", {}, { 116, 546, 350, 24 });
    button (btnSelectDSTemplateFile, "btnSelectDSTemplateFile", "...", "Select the template file to use", { 472, 546, 40, 24 });
    label (lblDecentSampler, {}, "Decent Sampler", {}, left, { 4, 420, 116, 20 });
    lblDecentSampler.setColour (juce::Label::textColourId, juce::Colours::white);

    lnkLearnMore.setButtonText ("Learn more...");
    lnkLearnMore.setTooltip (WebLinks::makeRedirectorUrl (decentSamplerLinkItems()).toString (true));
    lnkLearnMore.onClick = [] { openWebLink (decentSamplerLinkItems()); };
    lnkLearnMore.setBounds (330, 450, 120, 24);
    addAndMakeVisible (lnkLearnMore);

    label (lblStartAt, {}, "Start at:", "Where to place the samples on the keyboard", right, { 8, 620, 70, 24 });
    value (edtRootKey, "Set the key where the lowest note should be placed", { 82, 620, 50, 24 });
    label (labelRootKeyName, "labelRootKeyName", "C3", "Location of lowest note for these samples", left, { 136, 620, 44, 24 });
    toggle (cbChangeRoot, { 10, 657, 44, 24 });
    label (labelChangeRoot, "labelChangeRoot", labelChangeRoot.getText(), "Allow the root for the samples to be changed",
           left, { 58, 657, 220, 24 });
    label (labelPresetName, "labelPresetName", "Name:", "The desired filename for this preset", right, { 8, 482, 62, 24 });
    editor (tePresetName, "tePresetName", {}, { 74, 482, 250, 24 });
    toggle (cbShowOptions, { 380, 300, 44, 24 });
    label (labelShowOptions, "labelShowOptions", labelShowOptions.getText(), "Show sampler specific options", left, { 428, 300, 90, 24 });

    labelProgress.setText ({}, juce::dontSendNotification);
    // Presses on the two note names come to this component's mouseDown and mouseUp, which audition
    // the note. The destructor removes the listener again.
    labelHighNoteName.addMouseListener (this, false);
    labelLowNoteName.addMouseListener (this, false);
    teSampleName.setInputRestrictions (maxNameLength, lettersOnly);
    teSamplePrefix.setInputRestrictions (maxNameLength, lettersOnly);
    // Enabled only during a run, by setControlsEnabled.
    btnCancel.setEnabled (false);

    // These fields depend on another field or feed a note name, so each edit goes through
    // onValueChanged. The note interval, velocity count, note length and release tail have no such
    // partner and get only a range. The pointer is captured by value and refers to a member, so it
    // lasts as long as the handler.
    for (auto* l : std::initializer_list<juce::Label*> { &edtTopNote, &edtBottomNote, &edtLowestVelocity, &edtHighestVelocity,
                                                        &edtBPM, &edtBeats, &edtRootKey })
        l->onTextChange = [this, l] { onValueChanged (*l); };

    labelProgress.setText ({}, juce::dontSendNotification);
    NestedMessageLoop::run (100);

    edtTopNote.setRange (0, 127, valueCharacters);
    edtBottomNote.setRange (0, 127, valueCharacters);
    edtRootKey.setRange (0, 127, valueCharacters);
    for (auto* l : std::initializer_list<KVTouchKeypad::LabelWithDialpad*> { &edtNoteInterval, &edtLowestVelocity, &edtHighestVelocity, &edtVelocityCount })
        l->setRange (1, 127, valueCharacters);
    // The limits for the length and the tail are the processor's own constants, so that the fields
    // and the block agree on them.
    edtNoteLength.setRange (AutoSampleGeneratorProcessor::minNoteLength, AutoSampleGeneratorProcessor::maxNoteLength, valueCharacters);
    edtNoteReleaseTail.setRange (AutoSampleGeneratorProcessor::minReleaseTail, AutoSampleGeneratorProcessor::maxReleaseTail, valueCharacters);
    // The ranges alone do not keep the calculated length within its maximum: 32 beats at 20 BPM
    // are 96000 ms, which applyTempoLength answers with a warning.
    edtBPM.setRange (20, 640, valueCharacters);
    edtBeats.setRange (1, 32, valueCharacters);

    // Fires once, since timerCallback stops it. The final height has to wait because no parent
    // editor can be found from inside this constructor.
    startTimer (100);

    linkLabelToToggle (cbGenerateDecentSamplerOutput, labelGenerateDecentSamplerOutput);
    linkLabelToToggle (cbUseTemplateForNewFiles, labelTemplateForNewFiles);
    linkLabelToToggle (cbMergeWithExisting, labelMergeWithExisting);
    linkLabelToToggle (cbChangeRoot, labelChangeRoot);
    linkLabelToToggle (cbShowOptions, labelShowOptions);

    // Must come before the onValueChanged call for the root key below. That call saves every
    // preset option from the controls, and with unloaded controls it would replace the stored
    // settings with the starting values.
    loadDecentSamplerOptions();
    // The generate switch, its label and the link depend on the options switch alone; the controls
    // under them also need the generate switch, which updateDecentSamplerControls takes into
    // account.
    for (auto* c : std::initializer_list<juce::Component*> { &cbGenerateDecentSamplerOutput, &labelGenerateDecentSamplerOutput, &lnkLearnMore })
        c->setVisible (cbShowOptions.getToggleState());
    updateDecentSamplerControls();
    labelRootKeyName.setText (noteName (intOf (edtRootKey)), juce::dontSendNotification);
    onValueChanged (edtRootKey);
    // The prefix field stays hidden but still carries the block's prefix: loadFromProcessor fills
    // it, and storeToProcessor and startSampling read it.
    labelSamplePrefix.setVisible (false);
    teSamplePrefix.setVisible (false);
    // A first height only; the timer soon replaces it with the one from heightFor.
    setSize (530, 450);
}

AutoSampleGeneratorEditorComponent::~AutoSampleGeneratorEditorComponent()
{
    // The timer goes first, so that no callback can meet a component being torn down. Both saves
    // read the controls and therefore belong here, before the members are destroyed. Through them,
    // closing the editor keeps what was typed, so the block must outlive this component.
    stopTimer();
    saveDecentSamplerOptions();
    labelHighNoteName.removeMouseListener (this);
    labelLowNoteName.removeMouseListener (this);
    storeToProcessor();
}

juce::PropertySet& AutoSampleGeneratorEditorComponent::options()
{
    // The block may have no engine context; ownOptions then takes the place of the shared options,
    // and callers need no null check.
    auto* context = generator.findContext();
    return context != nullptr ? context->getOptions() : ownOptions;
}

//==============================================================================
void AutoSampleGeneratorEditorComponent::loadFromProcessor()
{
    const auto& s = generator.getSettings();
    // The values are set silently because the fields are briefly inconsistent while they are
    // filled. Loading 30 to 40 over the starting 60 to 72 sets the top note to 40 while the bottom
    // one is still 60, and a notification would raise the "Invalid note" warning and pull the top
    // back to 60.
    edtTopNote.setValue (s.highestNote, juce::dontSendNotification);
    edtBottomNote.setValue (s.lowestNote, juce::dontSendNotification);
    edtNoteInterval.setValue (s.noteInterval, juce::dontSendNotification);
    edtHighestVelocity.setValue (s.highestVelocity, juce::dontSendNotification);
    edtLowestVelocity.setValue (s.lowestVelocity, juce::dontSendNotification);
    edtVelocityCount.setValue (s.velocityCount, juce::dontSendNotification);
    edtNoteLength.setValue (s.noteLength, juce::dontSendNotification);
    edtNoteReleaseTail.setValue (s.releaseTail, juce::dontSendNotification);
    edtBeats.setValue (s.beats, juce::dontSendNotification);
    edtBPM.setValue (s.bpm, juce::dontSendNotification);
    labelHighNoteName.setText (noteName (s.highestNote), juce::dontSendNotification);
    labelLowNoteName.setText (noteName (s.lowestNote), juce::dontSendNotification);
    teSamplerFolder.setText (s.outputFolder, false);
    teSampleName.setText (s.sampleName, false);
    teSamplePrefix.setText (s.samplePrefix, false);
    cbDirection.setSelectedItemIndex (s.sampleDirection, juce::sendNotificationAsync);
    cbCalculateWithBPM.setToggleState (s.useBpm, juce::dontSendNotification);
    // Comes last because it reads the beats, the tempo and the switch set above. With the switch
    // on, the calculated length replaces the one just loaded; a length that is too high is passed
    // over without a message box, since nobody has clicked anything yet.
    updateNoteLengthFromTempo (false);
}

void AutoSampleGeneratorEditorComponent::storeToProcessor()
{
    // The direction goes over as the list's index, which is -1 while nothing is selected.
    generator.setSamplingParameters (intOf (edtTopNote), intOf (edtBottomNote), intOf (edtNoteInterval),
                                     intOf (edtHighestVelocity), intOf (edtLowestVelocity), intOf (edtVelocityCount),
                                     intOf (edtNoteLength), intOf (edtNoteReleaseTail), cbDirection.getSelectedItemIndex(),
                                     teSamplerFolder.getText(), teSampleName.getText(), teSamplePrefix.getText());
    generator.setTempoSettings (intOf (edtBeats), doubleOf (edtBPM), cbCalculateWithBPM.getToggleState());
}

void AutoSampleGeneratorEditorComponent::applyTempoLength (int length)
{
    // A length above the maximum leaves the field at its previous value.
    if (length > maxCalculatedLength)
        showWarningBox ("Note length", "The calculated note length is too too high.", false);
    else
        edtNoteLength.setValue (length, juce::sendNotificationAsync);
}

void AutoSampleGeneratorEditorComponent::updateNoteLengthFromTempo (bool warn)
{
    // The warn flag separates a click on the switch, which may open a message box, from loading,
    // which must not.
    const bool on = cbCalculateWithBPM.getToggleState();

    if (on)
    {
        const double bpm = doubleOf (edtBPM);
        // Four beats at 120 BPM give 4 * 60000 / 120 = 2000 ms; at 130 BPM the result 1846.15 is
        // cut to 1846. A tempo of zero or less skips the division and yields 60001, which fails
        // the test below.
        const int length = bpm > 0.0 ? (int) ((double) intOf (edtBeats) * 60000.0 / bpm) : maxCalculatedLength + 1;

        if (length <= maxCalculatedLength)
            edtNoteLength.setValue (length, juce::sendNotificationAsync);
        else if (warn)
            applyTempoLength (length);
    }

    // Either the tempo or the length can be edited, not both, so a typed length cannot contradict
    // the calculated one.
    edtBPM.setEnabled (on);
    edtBeats.setEnabled (on);
    edtNoteLength.setEnabled (! on);
}

void AutoSampleGeneratorEditorComponent::onValueChanged (juce::Label& l)
{
    // Checks an edited field against its partner and pulls it back to the partner's value when the
    // two cross. Equal values pass, which allows a single note or a single velocity. The partner
    // itself is never moved.
    const int v = intOf (l);

    if (&l == &edtTopNote)
    {
        // The name follows the typed note at once, so it is already up to date behind the message
        // box, and it is set again if the note is pulled back.
        labelHighNoteName.setText (noteName (v), juce::dontSendNotification);

        if (v < intOf (edtBottomNote))
        {
            showWarningBox ("Invalid note", "The top note cannot be set to a lower value than the bottom note", false);
            // With a bottom note of 60, a typed 50 becomes 60. The correction is silent so that it
            // does not run this handler again.
            edtTopNote.setValue (intOf (edtBottomNote), juce::dontSendNotification);
            labelHighNoteName.setText (noteName (intOf (edtBottomNote)), juce::dontSendNotification);
        }
    }
    else if (&l == &edtBottomNote)
    {
        labelLowNoteName.setText (noteName (v), juce::dontSendNotification);

        if (v > intOf (edtTopNote))
        {
            // The mirror image of the top note: with a top of 72, a typed 80 goes back to 72.
            showWarningBox ("Invalid note", "The bottom note cannot be set to a higher value than the top note", false);
            edtBottomNote.setValue (intOf (edtTopNote), juce::dontSendNotification);
            labelLowNoteName.setText (noteName (intOf (edtTopNote)), juce::dontSendNotification);
        }
    }
    else if (&l == &edtLowestVelocity)
    {
        // Velocities have no name label to keep in step, so only the field is corrected.
        if (v > intOf (edtHighestVelocity))
        {
            showWarningBox ("Invalid velocity", "The lower velocity cannot be set to a higher value than the upper velocity", false);
            edtLowestVelocity.setValue (intOf (edtHighestVelocity), juce::dontSendNotification);
        }
    }
    else if (&l == &edtHighestVelocity)
    {
        if (v < intOf (edtLowestVelocity))
        {
            showWarningBox ("Invalid velocity", "The upper velocity cannot be set to a lower value than the lower velocity", false);
            edtHighestVelocity.setValue (intOf (edtLowestVelocity), juce::dontSendNotification);
        }
    }
    else if (&l == &edtBeats)
    {
        const double bpm = doubleOf (edtBPM);
        // A fraction of a beat is dropped before the calculation: 2.5 counts as 2, which at 120
        // BPM gives 1000 ms.
        applyTempoLength (bpm > 0.0 ? (int) ((double) (int) doubleOf (edtBeats) * 60000.0 / bpm) : maxCalculatedLength + 1);
    }
    else if (&l == &edtBPM)
    {
        const double bpm = doubleOf (edtBPM);
        applyTempoLength (bpm > 0.0 ? (int) ((double) intOf (edtBeats) * 60000.0 / bpm) : maxCalculatedLength + 1);
    }
    else if (&l == &edtRootKey)
    {
        labelRootKeyName.setText (noteName (v), juce::dontSendNotification);
        // The root key is written to the options on every edit, together with the other preset
        // settings, because the preset is later written from the options and not from the
        // controls.
        saveDecentSamplerOptions();
    }
}

//==============================================================================
void AutoSampleGeneratorEditorComponent::loadDecentSamplerOptions()
{
    const auto s = DecentSamplerPreset::Settings::fromOptions (options());
    // Set without notification, since a click message would reach buttonClicked, which saves all
    // the preset options while some controls here are still waiting to be loaded.
    cbGenerateDecentSamplerOutput.setToggleState (s.generate, juce::dontSendNotification);
    cbUseTemplateForNewFiles.setToggleState (s.useTemplate, juce::dontSendNotification);
    teTemplateLocation.setText (s.templateFile, false);
    cbMergeWithExisting.setToggleState (s.mergeWithExisting, juce::dontSendNotification);
    cbChangeRoot.setToggleState (s.changeRoot, juce::dontSendNotification);
    edtRootKey.setValue (s.rootKey, juce::dontSendNotification);
    // The preset's file name is read by its own key because write takes it as a separate argument
    // beside the settings.
    tePresetName.setText (options().getValue (OptionKeys::decentSamplerPresetFilename, {}), false);
}

void AutoSampleGeneratorEditorComponent::saveDecentSamplerOptions()
{
    auto& o = options();
    auto store = [&o] (const char* key, const juce::var& v)
    {
        // Values are compared as text, where a switch counts as "1" or "0", and an unchanged one
        // is not written again. The containsKey test matters for empty text: a missing key also
        // reads as empty, and without the test it would not be created.
        if (! o.containsKey (key) || o.getValue (key) != v.toString())
            o.setValue (key, v);
    };

    store (OptionKeys::decentSamplerChangeRoot, cbChangeRoot.getToggleState());
    store (OptionKeys::decentSamplerRootKey, intOf (edtRootKey));
    store (OptionKeys::decentSamplerGenerateOutput, cbGenerateDecentSamplerOutput.getToggleState());
    store (OptionKeys::decentSamplerUseTemplateForFiles, cbUseTemplateForNewFiles.getToggleState());
    store (OptionKeys::decentSamplerTemplateFilename, teTemplateLocation.getText());
    store (OptionKeys::decentSamplerMergeWithExisting, cbMergeWithExisting.getToggleState());
    store (OptionKeys::decentSamplerPresetFilename, tePresetName.getText());
}

void AutoSampleGeneratorEditorComponent::updateDecentSamplerControls()
{
    // Both switches are needed: the generate switch may be on while the options are folded away,
    // and its details must then stay hidden as well.
    const bool on = cbGenerateDecentSamplerOutput.getToggleState() && cbShowOptions.getToggleState();

    for (auto* c : std::initializer_list<juce::Component*> { &cbUseTemplateForNewFiles, &labelTemplateForNewFiles,
                                                            &cbMergeWithExisting, &labelMergeWithExisting, &labelTemplateFile,
                                                            &teTemplateLocation, &btnSelectDSTemplateFile, &lblStartAt,
                                                            &edtRootKey, &labelRootKeyName, &cbChangeRoot, &labelChangeRoot,
                                                            &labelPresetName, &tePresetName })
        c->setVisible (on);
}

void AutoSampleGeneratorEditorComponent::setControlsEnabled (bool enabled, juce::Component* except)
{
    // The exception gets the opposite state, so one call covers both directions: (false,
    // &btnCancel) leaves Cancel as the only enabled child, and (true, &btnCancel) enables the
    // others and turns Cancel off.
    for (auto* child : getChildren())
        child->setEnabled (child == except ? ! enabled : enabled);
}

bool AutoSampleGeneratorEditorComponent::validateDecentSamplerOptions()
{
    // Without a preset to write, an empty name or a missing template must not hold up the
    // sampling.
    if (! cbGenerateDecentSamplerOutput.getToggleState())
        return true;

    // The name is judged without its surrounding spaces, so a name made only of spaces counts as
    // missing.
    if (tePresetName.getText().trim().isEmpty())
    {
        showWarningBox ("Decent Sampler", "Enter a Preset name", false);
        tePresetName.grabKeyboardFocus();
        return false;
    }

    if (cbUseTemplateForNewFiles.getToggleState())
    {
        const auto path = teTemplateLocation.getText().trim();

        if (path.isEmpty())
        {
            showWarningBox ("Decent Sampler", "Please select a template file", false);
            return false;
        }

        juce::String text;

        // The absolute-path test comes first because a juce::File is meant to be built from an
        // absolute path, and typed text may be anything.
        if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        {
            showWarningBox ("Decent Sampler", "The specified template file does not exist", false);
            return false;
        }

        // Existing is not enough: the file must also load as text and parse as a preset. Finding
        // out now spares the user a full sampling run that ends without a usable template.
        if (! loadTextFileIfExists (path, text) || DecentSamplerPreset::parse (text) == nullptr)
        {
            showWarningBox ("Decent Sampler", "The specified file is not a valid template", false);
            return false;
        }
    }

    return true;
}

//==============================================================================
int AutoSampleGeneratorEditorComponent::heightFor (bool optionsShown) const
{
    // With the bounds given in the constructor, the open form is 657 + 24 + 20 = 701 pixels high,
    // down to the lowest option, and the folded one 364 + 30 + 10 = 404, just below the start
    // button.
    return optionsShown ? cbChangeRoot.getBottom() + 20 : btnStart.getBottom() + 10;
}

void AutoSampleGeneratorEditorComponent::sizeEditor (bool optionsShown)
{
    const int height = heightFor (optionsShown);

    // The options below the start button hide with them (rather than lie past the
    // window's edge, where the keyboard could still reach them).
    for (auto* c : std::initializer_list<juce::Component*> { &cbGenerateDecentSamplerOutput, &labelGenerateDecentSamplerOutput, &lnkLearnMore })
        c->setVisible (optionsShown);
    // Runs after the switch states are final, and takes care of the controls that depend on the
    // generate switch too.
    updateDecentSamplerControls();

    // The editor is resized rather than this component, because the editor's resized gives the
    // component its bounds; sizing the component alone would leave the window as it was. The other
    // branch serves a component that sits in no editor.
    if (auto* editor = findParentComponentOfClass<AutoSampleGeneratorEditor>())
        editor->setSize (getWidth(), height);
    else
        setSize (getWidth(), height);
}

void AutoSampleGeneratorEditorComponent::timerCallback()
{
    // Makes the timer a single shot. The sizing is then posted as a message of its own, so it runs
    // after this callback has returned, and the pointer is tested there because the component may
    // be deleted before the message arrives.
    stopTimer();
    juce::Component::SafePointer<AutoSampleGeneratorEditorComponent> self (this);
    juce::MessageManager::callAsync ([self]
    {
        if (self != nullptr)
            self->sizeEditor (self->cbShowOptions.getToggleState());
    });
}

void AutoSampleGeneratorEditorComponent::paint (juce::Graphics& g)
{
    // The positions repeat the layout of the constructor and must be changed with it: the line at
    // 360 runs just above the start row at 364.
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, 48, getWidth(), 1);
    g.fillRect (0, 360, getWidth(), 1);
    g.setColour (juce::Colour (0xff4682b4));
    // The line at 439 continues the lower edge of the tab behind "Decent Sampler", whose label
    // spans 420 to 440. The tab begins at x = -4, which puts its rounded left corners outside the
    // component and leaves a straight edge on that side.
    g.fillRect (-8, 439, getWidth() + 38, 1);
    g.fillRoundedRectangle (-4.0f, 420.0f, 124.0f, 20.0f, 2.0f);

    // Drawn by the parent, so the boxes lie behind the controls. Their bounds are read from the
    // components and follow any change of layout.
    for (auto* c : std::initializer_list<juce::Component*> { &lblTitle, &labelProgress, &pnlDurations })
        drawRoundedBoxWithShadow (g, c->getX(), c->getY(), c->getWidth(), c->getHeight(), 4);
}

//==============================================================================
void AutoSampleGeneratorEditorComponent::postAudition (const juce::MouseEvent& e, bool pressed)
{
    // The name label that was clicked decides which number field supplies the note. Clicks on this
    // component's own background arrive here as well, match neither label and are ignored.
    const juce::Label* source = e.eventComponent == &labelHighNoteName ? &edtTopNote
                              : e.eventComponent == &labelLowNoteName ? &edtBottomNote : nullptr;

    if (source == nullptr)
        return;

    int velocity = intOf (edtHighestVelocity);
    // Values with bit 7 set do not fit a MIDI data byte: 200 becomes 127, while 100 stays as it
    // is.
    velocity = (velocity & 0x80) != 0 ? 127 : velocity;
    // The release sends the same note-on status with velocity 0, which MIDI treats as a note off,
    // so the note sounds for as long as the mouse is held.
    generator.postMidiMessage (juce::MidiMessage (0x90, intOf (*source) & 0x7f, pressed ? velocity : 0));
}

void AutoSampleGeneratorEditorComponent::mouseDown (const juce::MouseEvent& e)   { postAudition (e, true); }
void AutoSampleGeneratorEditorComponent::mouseUp (const juce::MouseEvent& e)     { postAudition (e, false); }

//==============================================================================
void AutoSampleGeneratorEditorComponent::startSampling()
{
    // This check and the folder check below come before the controls are disabled and the modal
    // state is entered, so their early returns have nothing to undo.
    if (! validateDecentSamplerOptions())
        return;

    labelProgress.setText ({}, juce::dontSendNotification);
    NestedMessageLoop::run (100);

    const auto folder = teSamplerFolder.getText();

    // The folder must already exist; it is not created here. An empty or relative path is turned
    // away before a juce::File is made from it.
    if (folder.trim().isEmpty() || ! juce::File::isAbsolutePath (folder) || ! juce::File (folder).isDirectory())
    {
        showWarningBox ("Select a folder", "Please select a folder in which to store your samples", false);
        return;
    }

    // Taken before any further messages are handled, because either object can be deleted while
    // the loop runs. The component and the block are tracked separately, as one may go without the
    // other.
    juce::Component::SafePointer<AutoSampleGeneratorEditorComponent> self (this);
    juce::WeakReference<AutoSampleGeneratorProcessor> block (&generator);
    setControlsEnabled (false, &btnCancel);
    labelProgress.setText ("Please Wait... Generating Samples...", juce::dontSendNotification);
    // Handling messages here gives the disabled controls and the progress text a chance to be
    // painted before the run begins. The component can be closed during this, hence the test that
    // follows.
    NestedMessageLoop::run (100);

    if (self == nullptr)
        return;

    // Keeps input away from the rest of the application's components during the run. Children of a
    // modal component still receive clicks, so Cancel goes on working.
    enterModalState (true);

    // A copy of the controls as they stand at the start. The run and the preset written after it
    // use the same lowest note, whatever happens to the fields in between.
    AutoSampleGeneratorProcessor::Run run;
    run.folder = folder;
    run.sampleName = teSampleName.getText();
    run.samplePrefix = teSamplePrefix.getText();
    run.direction = cbDirection.getSelectedItemIndex();
    run.lowestNote = intOf (edtBottomNote);
    run.highestNote = intOf (edtTopNote);
    run.noteInterval = intOf (edtNoteInterval);
    run.lowestVelocity = intOf (edtLowestVelocity);
    run.highestVelocity = intOf (edtHighestVelocity);
    run.velocityCount = intOf (edtVelocityCount);
    run.noteLength = intOf (edtNoteLength);
    run.releaseTail = intOf (edtNoteReleaseTail);

    // Nothing selected reads as -1 and becomes 0, which is "Down", the text the list shows in that
    // state.
    if (run.direction < 0)
        run.direction = 0;

    // The run pumps the message loop: this component and its block may be gone when it
    // returns (the block was removed meanwhile), and are then left alone.
    const auto files = generator.runSampling (run, [self] (const juce::String& text)
    {
        // Progress may be reported after the component has gone, so the callback holds the tracked
        // pointer and not a plain this.
        if (self != nullptr)
            self->labelProgress.setText (text, juce::dontSendNotification);
    });

    if (self == nullptr || block == nullptr)
        return;

    lastRunFiles = files;
    // Has to come before write, which gets its settings and the preset name from the options;
    // unsaved edits in the template and name fields would be missed otherwise.
    saveDecentSamplerOptions();
    DecentSamplerPreset::write (DecentSamplerPreset::Settings::fromOptions (options()), folder,
                                options().getValue (OptionKeys::decentSamplerPresetFilename, {}), files, run.lowestNote);

    if (self == nullptr)
        return;

    // Undoes the modal state and the disabling in reverse order, and Cancel is switched off again.
    exitModalState (0);
    setControlsEnabled (true, &btnCancel);
}

void AutoSampleGeneratorEditorComponent::buttonClicked (juce::Button* b)
{
    if (b == &btnStart)
    {
        startSampling();
    }
    else if (b == &btnCancel)
    {
        // Arrives while startSampling is still waiting inside runSampling, whose message loop
        // delivers the click. It only tells the block; the controls are restored when the run
        // returns.
        generator.cancelSampling();
    }
    else if (b == &btnSelectSampleFolder)
    {
        const FileChooserService::Request request { FileChooserService::Mode::openFolder, "Please select the root folder for your samples...",
                                                    juce::File (getAutoSamplesFolder()), "*", true, false };
        const auto chosen = FileChooserService::choose (request);

        // A default File means that the dialog was dismissed, and the folder field then keeps its
        // text.
        if (chosen != juce::File())
        {
            if (chosen.isDirectory())
                teSamplerFolder.setText (chosen.getFullPathName(), true);
            else
                showWarningBox ("Invalid choice", "A folder is required to store your samples", false);
        }
    }
    else if (b == &btnOpenFolder)
    {
        // The typed text is used, not the block's stored folder, so an edit that has not been
        // stored yet can be opened too.
        if (! openFolderInExplorer (teSamplerFolder.getText().trim()))
            showWarningBox ("Could not open this folder", "The entry is not a valid folder", false);
    }
    else if (b == &btnSelectDSTemplateFile)
    {
        const FileChooserService::Request request { FileChooserService::Mode::openFile, "Please select a Decent Sampler template file...",
                                                    juce::File (getAutoSamplesFolder()), "*", true, false };
        const auto chosen = FileChooserService::choose (request);

        if (chosen != juce::File())
        {
            juce::String text;
            loadTextFileIfExists (chosen.getFullPathName(), text);

            // The chosen file has to parse as a preset before its path is accepted; otherwise the
            // field keeps the earlier path.
            if (DecentSamplerPreset::parse (text) != nullptr)
                teTemplateLocation.setText (chosen.getFullPathName(), true);
            else
                showWarningBox ("Decent Sampler", "This is not a valid template", false);

            // The path can be longer than the field is wide, so the tooltip repeats it in full.
            teTemplateLocation.setTooltip (teTemplateLocation.getText());
            saveDecentSamplerOptions();
        }
    }
    else if (b == &cbCalculateWithBPM)
    {
        // A real click, so a length that is too high is reported here, unlike on loading.
        updateNoteLengthFromTempo (true);
    }
    else if (b == &cbGenerateDecentSamplerOutput)
    {
        // Saved first, then the dependent controls are shown or hidden; hidden ones keep their
        // values and go on being saved.
        saveDecentSamplerOptions();
        updateDecentSamplerControls();
    }
    else if (b == &cbUseTemplateForNewFiles || b == &cbMergeWithExisting)
    {
        // A template and a merge exclude each other, so switching one on switches the other off.
        // That sends a click for the other switch and enters this method again, but its state is
        // off by then, so the nested call only saves and returns.
        auto& other = b == &cbUseTemplateForNewFiles ? cbMergeWithExisting : cbUseTemplateForNewFiles;

        if (b->getToggleState() && other.getToggleState())
            other.setToggleState (false, juce::sendNotification);

        saveDecentSamplerOptions();
    }
    else if (b == &cbChangeRoot)
    {
        const bool on = cbChangeRoot.getToggleState();
        // Without repositioning, the start key has no use, so its three controls follow the
        // switch. The key keeps its value and is still saved while hidden.
        lblStartAt.setVisible (on);
        edtRootKey.setVisible (on);
        labelRootKeyName.setVisible (on);
        saveDecentSamplerOptions();
    }
    else if (b == &cbShowOptions)
    {
        // Sets the window height and the visibility of the preset controls together, so none is
        // left reachable below the window's edge.
        sizeEditor (cbShowOptions.getToggleState());
    }
}
