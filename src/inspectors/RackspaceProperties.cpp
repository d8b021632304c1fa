/*
 * Edits the settings of one rackspace: the constructor looks it up by index in the current gig and
 * loads its values into the controls, and applyValues() looks it up again and writes them back.
 * Until applyValues() runs, edits live only in the controls and the rackspace keeps its old
 * values. describe() turns the state of the controls into a DialogService request, and
 * takeAnswer() puts an answered request back into the same controls. An answer therefore reaches
 * the rackspace only when applyValues() runs after takeAnswer().
 */
#include "inspectors/RackspaceProperties.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "ui/LabelWithDialpad.h"

namespace
{
// The position in this list gives the combo box item id (index + 1), so "4" has id 3. The
// constructor and takeAnswer() loop over exactly five entries, so a change in length must be made
// there too.
const char* const denominators[] = { "1", "2", "4", "8", "16" };

// One decimal matches the 0.1 step of the sliders: 2.5 gives "2.5s" and 3 gives "3.0s".
juce::String seconds (double value)   { return juce::String (value, 1) + "s"; }

// A slider of seconds (0 to 10 by tenths) with its tooltip, placed on the dialog.
void addSecondsSlider (juce::Component& dialog, juce::Slider::Listener& listener, juce::Slider& slider,
                       const char* tooltip, juce::Rectangle<int> bounds)
{
    // The slider has no text box of its own; a separate label shows its value, which
    // sliderValueChanged() keeps up to date through the listener added below.
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 10.0, 0.1);
    slider.setTooltip (tooltip);
    slider.setBounds (bounds);
    slider.addListener (&listener);
    dialog.addAndMakeVisible (slider);
}

// Field labels of the box that describes the dialog.
const char* const nameField = "Name";
const char* const overrideField = "Override global tempo and time signature";
const char* const tempoField = "Tempo";
const char* const numeratorField = "Beats per bar";
const char* const denominatorField = "Beat unit";
const char* const clockField = "Sync tempo with external MIDI clock";
const char* const outputFadeField = "Output Fading";
const char* const inputMuteField = "Input Muting";
const char* const holdoverField = "MIDI Holdover";
} // namespace

// Builds the controls first, then loads the rackspace's values without notifications, and sets the
// size last because that triggers resized().
RackspaceProperties::RackspaceProperties (EngineContext& engineContext, int index)
    : context (engineContext), rackspaceIndex (index)
{
    const auto placeLabel = [this] (juce::Label& label, juce::Justification justification, juce::Rectangle<int> bounds)
    {
        setUpLabel (label, justification);
        label.setBounds (bounds);
        addAndMakeVisible (label);
    };

    placeLabel (lblSlash, juce::Justification::centredLeft, { 213, 90, 22, 20 });

    // Ids start at 1 because a JUCE combo box keeps 0 for "nothing selected".
    for (int i = 0; i < 5; ++i)
        cbDenominator.addItem (denominators[i], i + 1);
    cbDenominator.setEditableText (false);
    // The beat unit shown when no rackspace is found; otherwise the stored one replaces it below.
    cbDenominator.setText ("4", juce::dontSendNotification);
    cbDenominator.setTextWhenNoChoicesAvailable ("(no choices)");
    cbDenominator.setTooltip ("Beat unit");
    cbDenominator.addListener (this);
    cbDenominator.setBounds (229, 90, 48, 20);
    addAndMakeVisible (cbDenominator);

    placeLabel (lblTimeSignature, juce::Justification::centredRight, { 72, 88, 104, 24 });
    placeLabel (lblTempo, juce::Justification::centredLeft, { 72, 64, 56, 24 });

    addSecondsSlider (*this, *this, sliderRackspaceDeactivationTimeout,
                      "This rackspace will be smoothly silenced within the specified amount of time", { 152, 228, 256, 24 });

    setUpLabel (lblTailLength, juce::Justification::centredLeft);
    lblTailLength.setTooltip ("Maximum time to persist audio smoothly after switching to another rackspace");
    lblTailLength.setBounds (8, 176, 432, 16);
    addAndMakeVisible (lblTailLength);

    setUpLabel (lblDeactivationTimeoutText, juce::Justification::centredRight);
    addAndMakeVisible (lblDeactivationTimeoutText);

    addSecondsSlider (*this, *this, sliderRackspaceDeactivationTimeoutIn,
                      "Input to this rackspace will be smoothly silenced within the specified amount of time", { 152, 204, 256, 24 });

    setUpLabel (lblDeactivationTimeoutTextIn, juce::Justification::centredRight);
    addAndMakeVisible (lblDeactivationTimeoutTextIn);

    placeLabel (lblOutputFading, juce::Justification::centredRight, { 40, 228, 104, 24 });
    placeLabel (lblInputMuting, juce::Justification::centredRight, { 32, 204, 112, 24 });

    sliderBPM.setTooltip ("Tempo information (BPM)");
    sliderBPM.setBounds (128, 66, 44, 20);
    addAndMakeVisible (sliderBPM);
    lblNumerator.setTooltip ("Beats per bar");
    lblNumerator.setBounds (176, 90, 40, 20);
    addAndMakeVisible (lblNumerator);

    tglChangeTimeInfo.setTooltip ("If enabled - switching to this rackspace will change the time information");
    tglChangeTimeInfo.setBounds (40, 45, 24, 16);
    tglExternalClock.setTooltip ("If enabled - this rackspace will synch the tempo with external MIDI clock.");
    tglExternalClock.setBounds (40, 128, 24, 16);
    tglHoldover.setTooltip ("Held notes stay on in new rackspace until keys and/or sustain pedal are released");
    tglHoldover.setBounds (40, 285, 24, 16);

    for (auto* t : { &tglChangeTimeInfo, &tglExternalClock, &tglHoldover })
    {
        // The toggles carry no text because their captions are separate labels, linked to them
        // below.
        t->setButtonText ({});
        t->addListener (this);
        addAndMakeVisible (t);
    }

    labelChangeTimeInfo.setBounds (67, 40, 269, 24);
    labelExternalClock.setBounds (67, 125, 261, 24);
    labelHoldover.setBounds (64, 280, 160, 24);
    // Copies the toggle's tooltip, so it has to come after the toggle has been given one.
    labelHoldover.setTooltip (tglHoldover.getTooltip());
    linkLabelToToggle (tglChangeTimeInfo, labelChangeTimeInfo);
    linkLabelToToggle (tglExternalClock, labelExternalClock);
    linkLabelToToggle (tglHoldover, labelHoldover);

    for (auto* l : { &labelChangeTimeInfo, &labelExternalClock, &labelHoldover })
    {
        setUpLabel (*l, juce::Justification::centredLeft);
        addAndMakeVisible (l);
    }

    auto* g = context.findGig();

    // Without a gig, or with an index that yields no rackspace, the controls keep their defaults
    // and the two number fields get no range; takeAnswer() allows for that through rangeSet.
    if (auto* rackspace = g != nullptr ? g->getRackspace (rackspaceIndex) : nullptr)
    {
        edtName.setText (rackspace->getName(), true);
        tglChangeTimeInfo.setToggleState (rackspace->getSettings().resetTimeInfo, juce::dontSendNotification);
        tglExternalClock.setToggleState (rackspace->isSyncedToMidiClock(), juce::dontSendNotification);
        sliderBPM.setText (juce::String (rackspace->getSettings().bpm, 1), juce::dontSendNotification);
        lblNumerator.setText (juce::String (rackspace->getSettings().timeNum), juce::dontSendNotification);
        // ComboBox::setText selects the item with this text if there is one and otherwise just
        // shows the text, so a stored value outside the list is displayed as it is.
        cbDenominator.setText (juce::String (rackspace->getSettings().timeDen), juce::dontSendNotification);
        // Setting the toggle silently triggers no click, so the enablement has to be brought in
        // line by hand.
        updateTimeInfoEnablement();

        sliderRackspaceDeactivationTimeout.setValue (rackspace->getSettings().maxDeactivationTime, juce::dontSendNotification);
        sliderRackspaceDeactivationTimeoutIn.setValue (rackspace->getSettings().maxDeactivationTimeIn, juce::dontSendNotification);
        // The slider values were also set silently, so sliderValueChanged() does not fill these
        // labels here.
        lblDeactivationTimeoutText.setText (seconds (sliderRackspaceDeactivationTimeout.getValue()), juce::dontSendNotification);
        lblDeactivationTimeoutTextIn.setText (seconds (sliderRackspaceDeactivationTimeoutIn.getValue()), juce::dontSendNotification);
        tglHoldover.setToggleState (rackspace->getSettings().useHoldover, juce::dontSendNotification);

        // applyValues() checks the tempo against the same 20 to 640, so the two places must change
        // together.
        sliderBPM.setRange (20.0, 640.0, "-1234567890.:");
        lblNumerator.setRange (1.0, 32.0, "-1234567890.:");
    }

    setSize (460, 360);
}

void RackspaceProperties::paint (juce::Graphics& g)
{
    // Two one-pixel dividers: one above the fade and mute settings, one between them and the
    // holdover row.
    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (3, 159, getWidth() - 12, 1);
    g.fillRect (3, 271, getWidth() - 12, 1);
}

// Places the two seconds labels, which get no bounds in the constructor, relative to the right
// edge: at a width of 460 they start at x = 400.
void RackspaceProperties::resized()
{
    NamedPropertiesDialog::resized();
    const int w = getWidth();
    lblDeactivationTimeoutText.setBounds (w - 60, 228, 48, 24);
    lblDeactivationTimeoutTextIn.setBounds (w - 60, 204, 48, 24);
}

// Tempo and time signature can be edited only while the override is on; switching it off greys
// them out but keeps their values, and applyValues() still stores them.
void RackspaceProperties::updateTimeInfoEnablement()
{
    const bool on = tglChangeTimeInfo.getToggleState();
    sliderBPM.setEnabled (on);
    lblNumerator.setEnabled (on);
    cbDenominator.setEnabled (on);
}

// Only the override toggle affects other controls; the other two are simply read when the values
// are applied.
void RackspaceProperties::otherButtonClicked (juce::Button* button)
{
    if (button == &tglChangeTimeInfo)
        updateTimeInfoEnablement();
}

void RackspaceProperties::sliderValueChanged (juce::Slider* slider)
{
    if (slider == &sliderRackspaceDeactivationTimeout)
        lblDeactivationTimeoutText.setText (seconds (slider->getValue()), juce::dontSendNotification);
    else if (slider == &sliderRackspaceDeactivationTimeoutIn)
        lblDeactivationTimeoutTextIn.setText (seconds (slider->getValue()), juce::dontSendNotification);
}

// Returns false, with nothing written, when the gig or the rackspace can't be found.
bool RackspaceProperties::applyValues()
{
    auto* g = context.findGig();
    auto* rackspace = g != nullptr ? g->getRackspace (rackspaceIndex) : nullptr;

    if (rackspace == nullptr)
        return false;

    const auto typed = edtName.getText().trim();

    // A really new name is made unique within the gig. A change of case only, such as "lead" to
    // "Lead", is set directly, and an unchanged name causes no setName() call.
    if (! typed.equalsIgnoreCase (rackspace->getName()))
        rackspace->setName (g->makeUniqueRackspaceName (typed, rackspace).trim());
    else if (typed != rackspace->getName())
        rackspace->setName (typed);

    rackspace->getSettings().resetTimeInfo = tglChangeTimeInfo.getToggleState();
    rackspace->getSettings().syncClock = tglExternalClock.getToggleState();

    {
        // The play head flag is written under the audio callback lock, and the braces release it
        // before the remaining settings are stored. The rackspace keeps the toggle as chosen, but
        // the play head follows the MIDI clock only while Link is off: with both on, syncClock is
        // true and midiClockSync false.
        const juce::ScopedLock sl (context.getAudioCallbackLock());
        g->playHead.midiClockSync = tglExternalClock.getToggleState() && ! g->isLinkEnabled();
    }

    const double tempo = getLabelDoubleValue (&sliderBPM);

    // A tempo outside the range leaves the stored one as it was: an entry of 700 changes nothing,
    // while the other settings are still written.
    if (tempo >= 20.0 && tempo <= 640.0)
        rackspace->getSettings().bpm = (float) tempo;

    rackspace->getSettings().timeNum = lblNumerator.getText().getIntValue();
    rackspace->getSettings().timeDen = cbDenominator.getText().getIntValue();
    rackspace->getSettings().maxDeactivationTime = (float) sliderRackspaceDeactivationTimeout.getValue();
    rackspace->getSettings().maxDeactivationTimeIn = (float) sliderRackspaceDeactivationTimeoutIn.getValue();
    rackspace->getSettings().useHoldover = tglHoldover.getToggleState();
    // Called once, after every setting is in place.
    rackspace->changed();

    // Comes after the new tempo and time signature are stored, so the gig is told to apply them
    // only once the rackspace holds them.
    g->applyRackspaceTempo (rackspaceIndex);
    return true;
}

// Reads the controls, not the rackspace, so edits not yet applied are included. takeAnswer() finds
// the fields by the same label constants, so a new setting needs a label, a field here and a
// branch there.
DialogService::Request RackspaceProperties::describe() const
{
    using F = DialogService::Field;
    DialogService::Request request (DialogService::Icon::none, "Rackspace Properties", {}, { "OK", "Cancel" });
    request.fields.push_back (F::makeText (nameField, edtName.getText()));
    request.fields.push_back (F::makeToggle (overrideField, tglChangeTimeInfo.getToggleState()));
    request.fields.push_back (F::makeText (tempoField, sliderBPM.getText()));
    request.fields.push_back (F::makeText (numeratorField, lblNumerator.getText()));

    F denominator;
    denominator.kind = F::Kind::comboBox;
    denominator.label = denominatorField;
    denominator.text = cbDenominator.getText();
    for (auto* d : denominators)
        denominator.items.add (d);
    request.fields.push_back (denominator);

    request.fields.push_back (F::makeToggle (clockField, tglExternalClock.getToggleState()));
    // Seconds are given as a plain number without the "s", since takeAnswer() parses the text as a
    // number.
    request.fields.push_back (F::makeText (outputFadeField, juce::String (sliderRackspaceDeactivationTimeout.getValue(), 1)));
    request.fields.push_back (F::makeText (inputMuteField, juce::String (sliderRackspaceDeactivationTimeoutIn.getValue(), 1)));
    request.fields.push_back (F::makeToggle (holdoverField, tglHoldover.getToggleState()));
    // Index 0 is the name field, so it has to stay the first one added.
    request.focusField = 0;
    return request;
}

// Copies an answer into the controls only. A field missing from the answer leaves its control
// unchanged.
void RackspaceProperties::takeAnswer (const DialogService::Request& answered)
{
    if (auto* f = findField (answered, nameField))
        edtName.setText (f->text, false);

    if (auto* f = findField (answered, overrideField))
    {
        tglChangeTimeInfo.setToggleState (f->state, juce::dontSendNotification);
        updateTimeInfoEnablement();
    }

    // Entries the fields would refuse (outside their range) leave them as they were.
    if (auto* f = findField (answered, tempoField))
        if (const double v = f->text.getDoubleValue(); ! sliderBPM.rangeSet || (v >= sliderBPM.minimum && v <= sliderBPM.maximum))
            sliderBPM.setText (juce::String (v, 1), juce::dontSendNotification);

    // The range counts only once it has been set, which the constructor does when it finds the
    // rackspace. With 1 to 32 in force, "7" is taken while "40" or text without a number (read as
    // 0) is ignored.
    if (auto* f = findField (answered, numeratorField))
        if (const int v = f->text.getIntValue(); ! lblNumerator.rangeSet || (v >= lblNumerator.minimum && v <= lblNumerator.maximum))
            lblNumerator.setText (juce::String (v), juce::dontSendNotification);

    // Picks the item by its exact text: "8" is at index 3 and selects id 4. Text that matches no
    // entry keeps the present choice.
    if (auto* f = findField (answered, denominatorField))
        for (int i = 0; i < 5; ++i)
            if (f->text == denominators[i])
                cbDenominator.setSelectedId (i + 1, juce::dontSendNotification);

    if (auto* f = findField (answered, clockField))
        tglExternalClock.setToggleState (f->state, juce::dontSendNotification);

    // Unlike the other controls, the sliders are set with notification, so sliderValueChanged()
    // refreshes the seconds labels. The slider limits the value to its own range: 12 becomes 10.0.
    if (auto* f = findField (answered, outputFadeField))
        sliderRackspaceDeactivationTimeout.setValue (f->text.getDoubleValue());

    if (auto* f = findField (answered, inputMuteField))
        sliderRackspaceDeactivationTimeoutIn.setValue (f->text.getDoubleValue());

    if (auto* f = findField (answered, holdoverField))
        tglHoldover.setToggleState (f->state, juce::dontSendNotification);
}
