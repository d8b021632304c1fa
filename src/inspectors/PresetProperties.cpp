/*
 * Edits one variation's name and its optional fixed program change, bank included. The constructor
 * fills the controls from the gig; describe and takeAnswer carry the same values to and from a
 * dialog request, matched by field label. applyValues then writes to the gig, after decide has
 * found out who already owns the number. The controls hold numbers as displayed, from 0 or from 1
 * depending on an option, while the gig is given programs counted from 0, so the conversion
 * happens on filling and on applying.
 */
#include "inspectors/PresetProperties.h"

#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "ui/MessageBoxes.h"

namespace
{
const char* const nameField = "Name";
const char* const useField = "Assign a permanent program change number";
const char* const programField = "PC #";
const char* const msbField = "MSB";
const char* const lsbField = "LSB";

/** A typed value within the field's range goes in; anything else is refused. */
void takeNumber (const DialogService::Request& answered, const char* label, KVTouchKeypad::IntLabelWithDialpad& field)
{
    if (auto* f = NamedPropertiesDialog::findField (answered, label))
    {
        const auto text = f->text.trim();
        const int v = text.getIntValue();

        // getIntValue alone would read "12abc" as 12, so the characters are checked too. The test
        // for empty text is needed because containsOnly accepts it. A refused value, such as 200
        // for a field ending at 127, leaves the field as it was.
        if (text.containsOnly ("-0123456789") && text.isNotEmpty() && v >= field.minimum && v <= field.maximum)
            field.setText (juce::String (v), juce::dontSendNotification);
    }
}
} // namespace

PresetProperties::PresetProperties (EngineContext& engineContext, int variation, int rackspace)
    : context (engineContext), variationIndex (variation), rackspaceIndex (rackspace)
{
    toggleUsePC.setButtonText ({});
    toggleUsePC.setTooltip ("Assign a permanent PC number that will not change if you move this rackspace/variation");
    toggleUsePC.setBounds (16, 52, 24, 16);
    toggleUsePC.addListener (this);
    addAndMakeVisible (toggleUsePC);

    setUpLabel (lblPC, juce::Justification::centredRight);
    lblPC.setBounds (48, 80, 58, 24);
    setUpLabel (lblBank, juce::Justification::centredRight);
    lblBank.setBounds (48, 112, 58, 24);
    setUpLabel (lblMsb, juce::Justification::centredLeft);
    lblMsb.setBounds (160, 112, 37, 24);
    setUpLabel (lblLsb, juce::Justification::centredLeft);
    lblLsb.setBounds (272, 112, 37, 24);

    for (auto* l : { &lblPC, &lblBank, &lblMsb, &lblLsb })
        addAndMakeVisible (l);

    sliderPCNumber.setBounds (112, 80, 44, 24);
    sliderBankNumberMSB.setBounds (112, 112, 44, 24);
    sliderBankNumberLSB.setBounds (224, 112, 44, 24);

    for (auto* f : { &sliderPCNumber, &sliderBankNumberMSB, &sliderBankNumberLSB })
        addAndMakeVisible (f);

    labelAssignProgamChange.setBounds (40, 48, 296, 24);
    setUpLabel (labelAssignProgamChange, juce::Justification::centredLeft);
    linkLabelToToggle (toggleUsePC, labelAssignProgamChange);
    addAndMakeVisible (labelAssignProgamChange);

    const bool zero = context.getBoolOption (OptionKeys::zeroBasedPC);
    // The same 128 programs either way, shown as 0 to 127 or 1 to 128. The bank fields count from
    // 0 in both cases.
    sliderPCNumber.setRange (zero ? 0.0 : 1.0, zero ? 127.0 : 128.0, "-1234567890.:");
    sliderBankNumberMSB.setRange (0.0, 127.0, "-1234567890.:");
    sliderBankNumberLSB.setRange (0.0, 127.0, "-1234567890.:");

    auto* g = context.findGig();

    if (auto* r = g != nullptr ? g->getRackspace (rackspaceIndex) : nullptr)
    {
        // A variation index out of range gives an empty name.
        edtName.setText (juce::isPositiveAndBelow (variationIndex, r->variations().getNumVariations()) ? r->variations().getVariationName (variationIndex)
                                                                                          : juce::String(), true);
        const int number = g->getProgramChangeForVariation (rackspaceIndex, variationIndex);

        // A negative number means that no program change is assigned; the toggle then stays off
        // and the number fields are not filled.
        if (number >= 0)
        {
            toggleUsePC.setToggleState (true, juce::dontSendNotification);
            const auto pc = ProgramChangeKey::fromPacked (number);
            // Program 4 is shown as 5 when counting from 1, and applyValues subtracts the 1 again.
            sliderPCNumber.setText (juce::String (pc.getProgram() + (zero ? 0 : 1)), juce::dontSendNotification);
            sliderBankNumberMSB.setText (juce::String (pc.getBankMsb()), juce::dontSendNotification);
            sliderBankNumberLSB.setText (juce::String (pc.getBankLsb()), juce::dontSendNotification);
        }

        // The toggle was set without a notification, so the number fields have to be brought in
        // line here.
        updateNumberEnablement();
    }

    setSize (360, 200);
}

void PresetProperties::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffc5c3cf));
    // A thin divider below the bank fields, which end at y 136.
    g.fillRect (3, 147, getWidth() - 12, 1);
}

void PresetProperties::updateNumberEnablement()
{
    const bool on = toggleUsePC.getToggleState();

    // The casts give the list a single element type, since sliders and labels are different
    // classes.
    for (juce::Component* c : { static_cast<juce::Component*> (&sliderPCNumber), static_cast<juce::Component*> (&sliderBankNumberMSB),
                                static_cast<juce::Component*> (&sliderBankNumberLSB), static_cast<juce::Component*> (&lblPC),
                                static_cast<juce::Component*> (&lblBank) })
        c->setEnabled (on);
}

void PresetProperties::otherButtonClicked (juce::Button* button)
{
    if (button == &toggleUsePC)
        updateNumberEnablement();
}

PresetProperties::Decision PresetProperties::decide (int rackspaceIdx, int variationIdx, int program, int bank,
                                                     int& ownerRackspace, int& ownerVariation) const
{
    // Only looks things up and changes nothing in the gig; applyValues acts on the result.
    auto* g = context.findGig();
    bool explicitOwner = false;
    ownerRackspace = ownerVariation = -1;

    if (g == nullptr || ! g->findProgramChange (program, bank, ownerRackspace, ownerVariation, explicitOwner))
    {
        // Callers get -1 for both owners whenever no owner was found.
        ownerRackspace = ownerVariation = -1;
        return Decision::assign;
    }

    if (explicitOwner)
    {
        // Checked before the comparison below, so a conflict result guarantees that the owner's
        // rackspace exists.
        if (g->getRackspace (ownerRackspace) == nullptr)
            return Decision::ownerGone;

        // Only the very same variation counts as unchanged. Another variation of the same
        // rackspace that holds the number explicitly is a conflict.
        if (ownerRackspace == rackspaceIdx && ownerVariation == variationIdx)
            return Decision::unchanged;

        return Decision::conflict;
    }

    // The owner has the number only by automatic mapping. If rackspace 2 has it that way, a
    // variation of rackspace 2 takes it without a question, while one of rackspace 3 needs the
    // user's consent.
    return ownerRackspace == rackspaceIdx ? Decision::assign : Decision::confirmOverride;
}

juce::String PresetProperties::makeConflictText (int program, bool zero, const juce::String& rackspaceName,
                                                 const juce::String& variationName)
{
    // Shows the number as the user typed it: program 4 reads "5" when counting from 1 and "4" when
    // counting from 0.
    return "Program Change " + juce::String (program + (zero ? 0 : 1)) + " is assigned to\n\"" + rackspaceName + " : "
           + variationName + "\"\n\nPlease select a different Program Change";
}

juce::String PresetProperties::makeOverrideText (int program, const juce::String& rackspaceName)
{
    return "Program number " + juce::String (program + 1) + " is automatically assigned to:\n\"" + rackspaceName + "\"\n\n"
           + "Assigning this PC message here will override the automatic mapping to that Rackspace.\n"
             "Are you sure you want to do this?";
}

bool PresetProperties::applyValues()
{
    auto* g = context.findGig();
    auto* rackspace = g != nullptr ? g->getRackspace (rackspaceIndex) : nullptr;

    if (rackspace == nullptr)
        return false;

    // The name is written before the number is examined, so it stays changed even when a conflict
    // or a "No" makes this return false.
    rackspace->variations().renameVariation (variationIndex, edtName.getText());

    if (! toggleUsePC.getToggleState())
    {
        // Program -1 stands for no assignment, matching the negative number the constructor reads
        // as none.
        g->assignProgramChange (rackspaceIndex, variationIndex, -1, 0, false);
        return true;
    }

    const bool zero = context.getBoolOption (OptionKeys::zeroBasedPC);
    // Back to counting from 0: a typed 5 becomes program 4, or stays 5 with the zero-based option.
    const int program = sliderPCNumber.getText().getIntValue() - (zero ? 0 : 1);
    const int bank = ProgramChangeKey::bankFromBankSelect (sliderBankNumberMSB.getText().getIntValue(),
                                                          sliderBankNumberLSB.getText().getIntValue());

    warnIfBankSelectRemapped (bank, "variation");

    int ownerRackspace = -1, ownerVariation = -1;

    switch (decide (rackspaceIndex, variationIndex, program, bank, ownerRackspace, ownerVariation))
    {
        case Decision::unchanged:
            return true;

        case Decision::ownerGone:
            return false;

        case Decision::conflict:
        {
            // Not null here, because decide returns ownerGone for an owner without a rackspace.
            auto* owner = g->getRackspace (ownerRackspace);
            const auto variationName = juce::isPositiveAndBelow (ownerVariation, owner->variations().getNumVariations())
                                           ? owner->variations().getVariationName (ownerVariation) : juce::String();
            DialogService::showMessage (DialogService::Icon::info, "Assignment conflict",
                                        makeConflictText (program, zero, owner->getName(), variationName));
            return false;
        }

        case Decision::confirmOverride:
        {
            // May be null, since decide checks the rackspace only for explicit owners. The
            // question then shows an empty name.
            auto* owner = g->getRackspace (ownerRackspace);
            const DialogService::Request question (DialogService::Icon::question, "Please confirm?",
                                                   makeOverrideText (program, owner != nullptr ? owner->getName() : juce::String()),
                                                   { "Yes", "No" });

            // The result is the index of the chosen button, and 0 is "Yes". Any other answer
            // leaves the assignment as it was.
            if (DialogService::show (question) != 0)
                return false;

            break;
        }

        case Decision::assign:
            break;
    }

    // Reached only when the number was free, was automatically mapped to this rackspace, or the
    // user confirmed the override.
    g->assignProgramChange (rackspaceIndex, variationIndex, program, bank, false);
    return true;
}

DialogService::Request PresetProperties::describe() const
{
    using F = DialogService::Field;
    DialogService::Request request (DialogService::Icon::none, "Variation Properties", {}, { "OK", "Cancel" });
    // The labels double as keys: takeAnswer finds each answer by the same constant, so both
    // methods must use the same ones.
    request.fields.push_back (F::makeText (nameField, edtName.getText()));
    request.fields.push_back (F::makeToggle (useField, toggleUsePC.getToggleState()));
    // The numbers go out as displayed, and takeAnswer puts them back in the same form, so neither
    // method converts between counting from 0 and from 1.
    request.fields.push_back (F::makeText (programField, sliderPCNumber.getText()));
    request.fields.push_back (F::makeText (msbField, sliderBankNumberMSB.getText()));
    request.fields.push_back (F::makeText (lsbField, sliderBankNumberLSB.getText()));
    // Starts the focus on the name, the first field added.
    request.focusField = 0;
    return request;
}

void PresetProperties::takeAnswer (const DialogService::Request& answered)
{
    // A field absent from the answer leaves its control untouched, and this holds for the others
    // below too.
    if (auto* f = findField (answered, nameField))
        edtName.setText (f->text, false);

    if (auto* f = findField (answered, useField))
    {
        toggleUsePC.setToggleState (f->state, juce::dontSendNotification);
        // Needed because the toggle is set without a notification.
        updateNumberEnablement();
    }

    // The numbers are taken even with the toggle off; applyValues ignores them in that case.
    takeNumber (answered, programField, sliderPCNumber);
    takeNumber (answered, msbField, sliderBankNumberMSB);
    takeNumber (answered, lsbField, sliderBankNumberLSB);
}
