/*
 * Builds a fixed-layout settings panel over one MIDI input block and translates between what the
 * controls show and the block's normalised 0 to 1 parameters. User input arrives through the
 * listener callbacks or the number fields' onValueEntered lambdas and is written straight to the
 * block. refreshFromBlock carries values the other way and sets controls without notification, so
 * a refresh doesn't write parameters back. The two directions must stay exact inverses: a scale
 * changed in a handler has to change in refreshFromBlock too. The OSC section adds a gate, because
 * its switch stays on only while both the address and the IP field match their patterns.
 */
#include "midi/MIDIMessageReceiverEditorComponent.h"

#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/RegularExpressionManager.h"
#include "engine/EngineContext.h"
#include "midi/MIDIMessageSenderEditorComponent.h"
#include "midi/SplitShadedKeyboard.h"
#include "ui/ButtonSetUp.h"
#include "ui/ColourHelpers.h"
#include "ui/DialpadValidators.h"
#include "ui/MessageBoxes.h"
#include "ui/OscTargetStatus.h"
#include "ui/TextValidators.h"

#include <cmath>

namespace
{
const juce::Colour lineColour (0xff2a6fa5);
const juce::Colour learnOnColour (0xffff0000);
const juce::Colour nearWhite (0xfff5f5f5);
// One or more segments, each a slash followed by at least one letter, digit, underscore, plus or
// minus. "/Midi1" and "/a/b" match; "Midi1", "/", "/a/" and an empty text don't.
const char* const oscAddressPattern = "^(/[a-zA-Z0-9_+-]+)+$";
// Four groups of digits separated by dots, so a host name such as "localhost" doesn't match.
const char* const ipAddressPattern = "^(\\d+\\.\\d+\\.\\d+\\.\\d+)$";

using P = MIDIMessageReceiver::ParameterIndex;

// Rounds to the nearest integer. Parameters come back as floats, and a step such as 5 / 254 may
// return as 4.9999, which a plain cast would turn into 4.
int roundOf (float v)   { return (int) std::lround (v); }

/** An option of the block's engine (the catalogue's default while the block is in no rackspace). */
bool optionOf (const MIDIMessageReceiver& block, const char* key)
{
    if (auto* context = block.findContext())
        return context->getBoolOption (key);

    const juce::PropertySet none;
    return OptionKeys::readBool (none, key);
}

// Adds the label as a child as well as styling it, so the order of these calls is also the
// stacking order: a component added later lies on top of an earlier one.
void caption (juce::Component& owner, juce::Label& label, const juce::String& text,
              juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain));
    label.setJustificationType (justification);
    owner.addAndMakeVisible (label);
}

// Shared set-up for the number fields. It neither adds the field to a parent nor connects a
// callback, so each caller does both.
void dialPad (KVTouchKeypad::IntLabelWithDialpad& field, int minimum, int maximum, const juce::String& tooltip = {})
{
    field.setRange (minimum, maximum, "-1234567890.:");
    field.setTooltip (tooltip);
    field.setJustificationType (juce::Justification::centred);
}

// The trim serves the test only. The caller's text keeps its spaces, so code that stores it has to
// trim it separately if that matters.
bool matchesTrimmed (const juce::String& text, const char* pattern)
{
    return matchesRegularExpression (text.trim(), pattern);
}
} // namespace

MIDIMessageReceiverEditorComponent::MIDIMessageReceiverEditorComponent (MIDIMessageReceiver& b) : block (b)
{
    caption (*this, captionTranspose, "Transpose");
    caption (*this, captionChannelMappings, "Channel mappings:");
    caption (*this, captionLower, "Lower:", juce::Justification::centredRight);

    // The handlers use the selected item's index as the note number, so the list has to start at
    // note 0 and run without gaps.
    for (auto* box : { &cbMinNote, &cbMaxNote })
    {
        SplitShadedKeyboard::fillNoteChoices (*box);
        box->addListener (this);
    }
    cbMinNote.setTooltip ("Click to choose lower note of split");
    cbMaxNote.setTooltip ("Click to choose upper note of split");
    addAndMakeVisible (cbMinNote);
    caption (*this, captionUpper, "Upper:", juce::Justification::centredRight);
    addAndMakeVisible (cbMaxNote);

    caption (*this, captionSemitones, "semitones");
    caption (*this, captionKeyboardSplit, "Keyboard split:");
    caption (*this, captionSourceChannels, "Source channels (SHIFT+click to invert other channels)", juce::Justification::centred);
    caption (*this, captionDestinationChannels, "Destination channels", juce::Justification::centred);
    pnlLabels.setName ("pnlLabels");
    addAndMakeVisible (pnlLabels);

    caption (*this, captionMin, "Min");
    caption (*this, captionVelocity, "Velocity:");
    caption (*this, captionMax, "Max");

    // The item ids are 1 and 2, but the rest of the code goes by index: 0 is Scale and 1 is
    // Constrain. The text for an empty selection agrees with comboBoxChanged, which stores 1.0 for
    // any index other than 0, including -1.
    cbVelocityOutMethod.addItem ("Scale", 1);
    cbVelocityOutMethod.addItem ("Constrain", 2);
    cbVelocityOutMethod.setEditableText (false);
    cbVelocityOutMethod.setJustificationType (juce::Justification::centred);
    cbVelocityOutMethod.setTextWhenNothingSelected ("Constrain");
    cbVelocityOutMethod.addListener (this);
    addAndMakeVisible (cbVelocityOutMethod);

    caption (*this, captionFrom, "From");
    caption (*this, captionTo, "To");

    // Sets up a check box and, when it stands for a parameter, registers the pair in
    // parameterBoxes. That one list drives both directions, buttonClicked for writing and
    // refreshFromBlock for reading, so a new box needs no further code. A parameter of -1 keeps a
    // box out of the list; it then needs its own handling in both places, as the MIDI merge box
    // has.
    auto check = [this] (juce::Button& box, const juce::String& text, const juce::String& tooltip, int parameter)
    {
        ButtonSetUp::show (*this, box, text, tooltip, this);
        if (parameter >= 0)
            parameterBoxes.push_back ({ &box, parameter });
    };

    // The blocking parameters are addressed as offsets from blockNoteOnParameter, so they must
    // stay consecutive in the block's enum: +1 NoteOff, +2 pitch bend, +3 channel pressure, +4
    // polytouch, +5 other CC, +6 mod wheel, +7 volume, +8 sustain, +9 expression. The calls don't
    // follow that order, so check the offset and not the position when adding one.
    check (cbBlockNoteOn, "NoteOn", "Block NoteOn messages", P::blockNoteOnParameter);
    check (cbBlockNoteOff, "NoteOff", "Block NoteOff messages", P::blockNoteOnParameter + 1);
    check (cbBlockPitchbend, "PitchBend", "Block pitchbend messages", P::blockNoteOnParameter + 2);
    check (cbBlockCC, "Other CC events", "Block all CC messages, except Volume, Sustain, Expression and ModWheel",
           P::blockNoteOnParameter + 5);
    check (cbBlockAftertouch, "Channel Pressure", "Block monophonic aftertouch (channel pressure) messages",
           P::blockNoteOnParameter + 3);
    check (cbBlockPolytouch, "Polytouch", "Block polyphonic aftertouch messages", P::blockNoteOnParameter + 4);
    caption (*this, captionEventBlocking, "Event blocking:");
    check (cbPlayLowestOnly, "Lowest only", "Play only the bottom note of a chord", P::monoLowestParameter);
    check (cbPlayHighestOnly, "Highest only", "Play only the top note of a chord", P::monoHighestParameter);
    caption (*this, captionMonophonic, "Monophonic options:");
    check (cbBlockCCVolume, "Volume", "Block CC7 messages (Volume)", P::blockNoteOnParameter + 7);
    check (cbBlockCCSustain, "Sustain", "Block CC64 messages (Sustain)", P::blockNoteOnParameter + 8);
    check (cbBlockModWheel, "ModWheel", "Block CC1 events (Mod wheel)", P::blockNoteOnParameter + 6);

    auto button = [this] (juce::TextButton& bt, const juce::String& text, const juce::String& tooltip)
    {
        ButtonSetUp::show (*this, bt, text, tooltip, this);
    };
    button (btnLearnMinNote, "Learn", "When enabled, you can play a note on your keyboard to set the minimum allowed note");
    button (btnLearnMaxNote, "Learn", "When enabled, you can play a note on your keyboard to set the maximum allowed note");
    for (auto* learn : { &btnLearnMinNote, &btnLearnMaxNote })
        learn->setColour (juce::TextButton::buttonOnColourId, learnOnColour);
    // This button has no text and is transparent because resized lays it over the "Event
    // blocking:" caption. It is added after that caption, so it lies on top and takes the clicks
    // while the caption shows through.
    button (btnInvertAll, {}, "Invert all event states");
    btnInvertAll.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    btnInvertAll.setColour (juce::TextButton::buttonOnColourId, juce::Colours::transparentBlack);

    // The switch has no text of its own; labelSendOSC beside it carries the words.
    cbSendOSC.setButtonText ({});
    cbSendOSC.setTooltip ("Incoming MIDI messages will be sent out as OSC messages for external processing");
    cbSendOSC.addListener (this);
    addAndMakeVisible (cbSendOSC);

    labelTargetOSC.setName ("labelTargetOSC");
    caption (*this, labelTargetOSC, "Target:", juce::Justification::centredRight);
    labelOSCAddress.setName ("labelOSCAddress");
    caption (*this, labelOSCAddress, "OSC Address:");
    labelOSCAddress.setTooltip ("The OSC address of the message");

    btnVelocityScale.setButtonText ("SCALE");
    // The button gets the address of the block's curve, not a copy, so the curve must stay alive
    // as long as the button can use it.
    btnVelocityScale.setScaleEditor (&block.getVelocityCurve());
    addAndMakeVisible (btnVelocityScale);

    fNoteDisplay.setName ("fNoteDisplay");
    addAndMakeVisible (fNoteDisplay);

    check (cbIgnoreGlobalTranpose, "Ignore global transpose",
           "If checked, the global transpose is not applied`Don't screw up your samples", P::ignoreGlobalTransposeParameter);
    check (cbEnableMidiMerge, "Enable MIDI merge",
           "Allows this MIDI In block to receive MIDI events from other blocks as well as from devices", -1);

    edtLabelOSCAddress.hintText = "/Midi1";
    // Editing starts on a single or a double click, and the last argument means that losing the
    // focus keeps the typed text instead of discarding it.
    edtLabelOSCAddress.setEditable (true, true, false);
    edtLabelOSCAddress.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    edtLabelOSCAddress.setTooltip ("The OSC address prefix you want to use for this this patchbay");
    edtLabelOSCAddress.addListener (this);
    addAndMakeVisible (edtLabelOSCAddress);

    edtLabelTargetIPAddress.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    edtLabelTargetIPAddress.setTooltip ("Address of the remote device to which you want to send the message");
    edtLabelTargetIPAddress.addListener (this);
    // The IP field reports in two ways: its dial pad calls ipAddressEntered, while a label text
    // change arrives in labelTextChanged. The numeric value is ignored here because an address is
    // only meaningful as text.
    edtLabelTargetIPAddress.onValueEntered = [this] (juce::String text, double) { ipAddressEntered (text); };
    addAndMakeVisible (edtLabelTargetIPAddress);

    linkLabelToToggle (cbSendOSC, labelSendOSC);
    labelSendOSC.setFont (juce::Font (15.0f, juce::Font::plain));
    addAndMakeVisible (labelSendOSC);

    // Semitones -127 to 127 map to 0 to 1 with no transposition in the middle: -127 gives 0, 0
    // gives 0.5, 12 gives about 0.547 and 127 gives 1. refreshFromBlock undoes this with (p - 0.5)
    // * 254.
    dialPad (sliderTranspose, -127, 127);
    sliderTranspose.onValueEntered = [this] (juce::String, double v)
    { block.setParameter (P::transposeParameter, (float) v / 254.0f + 0.5f); };
    addAndMakeVisible (sliderTranspose);

    dialPad (sliderMinVelocity, 1, 127, "Minimum note velocity. Notes with lower velocities will be blocked (except velocity 0)");
    dialPad (sliderMaxVelocity, 1, 127, "Maximum note velocity. Notes with higher velocities will be blocked");
    dialPad (sliderMaxScale, 1, 127, "The highest allowed velocity will be scaled or set to this value");
    dialPad (sliderMinScale, 1, 127, "The lowest allowed velocity will be scaled or set to this value");

    // The velocity range never crosses itself: the lower end stays below the number the
    // upper label shows and the upper end above the lower's.
    sliderMinVelocity.validator = [this] (juce::String text, bool checkRange, int minimum, int maximum)
    {
        // The comparison is strict, so the two ends can't be equal either: while the upper field
        // shows 64, the lower one accepts at most 63. This replaces the field's validator, so the
        // ordinary integer and range check has to be called explicitly.
        return defaultIntegerValidator (text, checkRange, minimum, maximum)
            && text.getIntValue() < getLabelIntValue (&sliderMaxVelocity);
    };
    sliderMaxVelocity.validator = [this] (juce::String text, bool checkRange, int minimum, int maximum)
    {
        // The mirror case: while the lower field shows 64, the upper one accepts 65 or more.
        return defaultIntegerValidator (text, checkRange, minimum, maximum)
            && text.getIntValue() > getLabelIntValue (&sliderMinVelocity);
    };

    const std::pair<KVTouchKeypad::IntLabelWithDialpad*, int> velocityFields[] = {
        { &sliderMinVelocity, P::minVelocityParameter }, { &sliderMaxVelocity, P::maxVelocityParameter },
        { &sliderMaxScale, P::maxScaledVelocityParameter }, { &sliderMinScale, P::minScaledVelocityParameter }
    };
    // The structured binding is copied into the lambda as "parameter = parameter" because a
    // binding can't be captured directly before C++20.
    for (auto [field, parameter] : velocityFields)
    {
        // Velocities start at 1, so 1 to 127 map to 0 to 1 in 126 steps: 1 gives 0, 64 gives 0.5
        // and 127 gives 1. The velocity lambda in refreshFromBlock is the inverse.
        field->onValueEntered = [this, parameter = parameter] (juce::String, double v)
        { block.setParameter (parameter, (float) (v - 1.0) / 126.0f); };
        addAndMakeVisible (*field);
    }
    // Components with an explicit focus order come before those without one, so keyboard traversal
    // starts at this field.
    sliderMinScale.setExplicitFocusOrder (1);

    check (cbBlockCCExpression, "Expression", "Block CC11 messages (Expression)", P::blockNoteOnParameter + 9);

    dialPad (sbTargetPort, 1024, 65535, "Port number of the remote device to which you want to send the message");
    sbTargetPort.onValueEntered = [this] (juce::String, double v) { portEntered ((int) std::lround (v)); };
    addAndMakeVisible (sbTargetPort);

    check (cbInvertKeyboard, "Invert keyboard",
           "Playing higher up produces lower notes`Every record sounds better on a left-handed piano",
           P::invertKeyboardParameter);
    check (cbResetAfterChannelChange, "Reset after change", "Stop all pending notes after any channel change",
           P::stopAfterChannelChangeParameter);
    check (cbBlockSysex, "SysEx", "Block System Exclusive messages", P::blockSysexParameter);

    button (btnSelectOSCTarget, "Select...", "Select a new OSC target");
    labelOSCTargetName.setName ("labelOSCTargetName");
    caption (*this, labelOSCTargetName, {});
    labelOSCTargetName.setTooltip ("Current OSC target name");
    button (btnRechannelizeOptions, "...", "Rechannelize options");

    // The channel grid, column by column.
    for (int i = 0; i < 16; ++i)
    {
        // The grid's children belong to pnlLabels, so their bounds are relative to that panel and
        // not to the editor. The source boxes aren't in parameterBoxes; buttonClicked finds them
        // by address, since a click on one depends on the Shift key and the column number.
        auto& source = sourceBoxes[(size_t) i];
        source.setName ("source" + juce::String (i + 1));
        // Only a starting state; refreshFromBlock at the end of the constructor replaces it with
        // the block's.
        source.setToggleState (true, juce::dontSendNotification);
        source.addListener (this);
        pnlLabels.addAndMakeVisible (source);

        auto& number = channelNumbers[(size_t) i];
        number.setText (juce::String (i + 1), juce::dontSendNotification);
        number.setJustificationType (juce::Justification::centred);
        pnlLabels.addAndMakeVisible (number);

        auto& arrow = arrowLabels[(size_t) i];
        // The label stays blank and merely reserves a place: paint draws the arrow from its
        // bounds.
        arrow.setText (" ", juce::dontSendNotification);
        arrow.setJustificationType (juce::Justification::centred);
        arrow.setInterceptsMouseClicks (false, false);
        pnlLabels.addAndMakeVisible (arrow);

        auto destination = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("destination" + juce::String (i + 1),
                                                                                  juce::String (i + 1));
        // The field accepts 1 to 16 only. The blocked state, 0, is reached through the source box
        // or the "..." menu.
        dialPad (*destination, 1, 16);
        destination->setDragSensitivity (100.0f);
        destination->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
        // The column index is captured by value because the loop variable is gone when the
        // callback runs.
        destination->onValueEntered = [this, i] (juce::String, double v) { setChannelOutput (i, (int) std::lround (v)); };
        pnlLabels.addAndMakeVisible (*destination);
        // The panel refers to the component by address. Moving the unique_ptr transfers ownership
        // but doesn't move the component, so that address stays valid.
        destinations[(size_t) i] = std::move (destination);
    }

    // Must come before the first refresh: refreshFromBlock calls updateOscPatchbayAvailability
    // before it sets the visibility itself, and that method enables or disables the switch only
    // while its label is visible.
    setOscControlsVisible (optionOf (block, OptionKeys::MidiInOSCPatchbayAllowed));
    // setSize calls resized at once, and resized dereferences all 16 destination pointers, so the
    // grid has to exist by now.
    setSize (designWidth, designHeight);
    refreshFromBlock();
}

MIDIMessageReceiverEditorComponent::~MIDIMessageReceiverEditorComponent()
{
    // A played note must not set the split once the buttons are gone.
    btnLearnMinNote.setToggleState (false, juce::dontSendNotification);
    btnLearnMaxNote.setToggleState (false, juce::dontSendNotification);
    block.splitLearnTarget = MIDIMessageReceiver::learnNothing;

    // These callbacks lead back into this object. They are cut before the members are destroyed,
    // so a late change of either field can't reach a half-destroyed editor.
    edtLabelOSCAddress.removeListener (this);
    edtLabelTargetIPAddress.removeListener (this);
    edtLabelTargetIPAddress.onValueEntered = nullptr;
}

//==============================================================================
juce::Colour MIDIMessageReceiverEditorComponent::destinationColour (int channelIndex, int m)
{
    // The channel is blocked; the label then shows "X" in full red.
    if (m < 1)
        return learnOnColour;
    // The index counts from 0 and the output from 1, so index 4 with output 5 means the channel is
    // passed on unchanged.
    if (m == channelIndex + 1)
        return nearWhite;

    // Re-channelled: the red lightened towards white.
    const auto lighten = [] (juce::uint8 c) { return (juce::uint8) (int) (255.0f - (float) (255 - c) * 0.71428573f); };
    // Each colour component moves about 29 percent of the way to 255. The full red (255, 0, 0)
    // becomes (255, 72, 72): 255 - 255 * 0.714 is 72.86, cut to 72. Alpha is kept.
    return juce::Colour (lighten (learnOnColour.getRed()), lighten (learnOnColour.getGreen()),
                         lighten (learnOnColour.getBlue()), learnOnColour.getAlpha());
}

// Each value is set without notification. With notifications on, a refresh would call the
// handlers, which would write to the block again in the middle of reading it.
void MIDIMessageReceiverEditorComponent::refreshFromBlock()
{
    sliderTranspose.setValue (roundOf ((block.getParameter (P::transposeParameter) - 0.5f) * 254.0f), juce::dontSendNotification);

    cbMinNote.setSelectedItemIndex (roundOf (block.getParameter (P::minNoteParameter) * 127.0f), juce::dontSendNotification);
    cbMaxNote.setSelectedItemIndex (roundOf (block.getParameter (P::maxNoteParameter) * 127.0f), juce::dontSendNotification);

    // The inverse of the velocity fields' mapping: 0.5 * 126 + 1 is 64.
    const auto velocity = [this] (int parameter) { return roundOf (block.getParameter (parameter) * 126.0f) + 1; };
    sliderMinVelocity.setValue (velocity (P::minVelocityParameter), juce::dontSendNotification);
    sliderMaxVelocity.setValue (velocity (P::maxVelocityParameter), juce::dontSendNotification);
    sliderMinScale.setValue (velocity (P::minScaledVelocityParameter), juce::dontSendNotification);
    sliderMaxScale.setValue (velocity (P::maxScaledVelocityParameter), juce::dontSendNotification);

    // The mode is a switch stored as a float, so anything above 0.5 counts as Constrain. The check
    // boxes below use the same threshold.
    cbVelocityOutMethod.setSelectedItemIndex (block.getParameter (P::outputVelocityModeParameter) > 0.5f ? 1 : 0,
                                              juce::dontSendNotification);

    for (auto& p : parameterBoxes)
        p.box->setToggleState (block.getParameter (p.parameter) > 0.5f, juce::dontSendNotification);
    cbEnableMidiMerge.setToggleState (block.isMidiMergeEnabled(), juce::dontSendNotification);

    // The OSC patchbay section.
    const auto target = block.getOSCTarget();
    edtLabelTargetIPAddress.setText (target->host.trim(), juce::dontSendNotification);
    sbTargetPort.setValue (target->port, juce::dontSendNotification);
    edtLabelOSCAddress.setText (target->address.trim(), juce::dontSendNotification);
    // Reads the IP and address fields, so both must be filled first. It can also write: if either
    // text doesn't match, it clears the block's oscPatchbayEnabled. The switch is set from that
    // flag only afterwards, so it shows the outcome.
    updateOscPatchbayAvailability();
    cbSendOSC.setToggleState (block.oscPatchbayEnabled.load(), juce::dontSendNotification);
    setOscControlsVisible (optionOf (block, OptionKeys::MidiInOSCPatchbayAllowed));
    updateTargetNameLabel();

    // The channel grid.
    for (int i = 0; i < 16; ++i)
    {
        // Multiples of 1/16 are exact in a float, so the cast needs no rounding: 0.3125 * 16 is
        // exactly 5. A value between two steps goes down to the lower one, and anything below 1/16
        // becomes 0, which means blocked.
        const int m = (int) (block.getParameter (P::firstChannelParameter + i) * 16.0f);
        sourceBoxes[(size_t) i].setToggleState (m > 0, juce::dontSendNotification);

        auto& destination = *destinations[(size_t) i];
        // Uses setText, not setValue, because a blocked channel shows a letter.
        destination.setText (m < 1 ? juce::String ("X") : juce::String (m), juce::dontSendNotification);
        destination.setColour (juce::Label::textColourId, destinationColour (i, m));
    }

    repaint();
}

// Takes the velocity as played. The curve is applied here for the display, while the marker on the
// curve button needs the unmapped input.
void MIDIMessageReceiverEditorComponent::showIncomingNote (int note, int inputVelocity)
{
    const int mapped = (int) std::lround (block.mapVelocity (inputVelocity));

    // A note mapped to 0 isn't displayed, since a MIDI note-on with velocity 0 means note-off. The
    // mask keeps the note within 0 to 127, and the limit keeps an overshooting curve result within
    // the velocity range.
    if (mapped > 0)
        fNoteDisplay.showNote (inputVelocity, juce::MidiMessage::noteOn (1, note & 0x7f, (juce::uint8) juce::jlimit (1, 127, mapped)));

    // Runs even when the mapped velocity is 0, so the curve also marks inputs it silences.
    btnVelocityScale.markInput ((double) inputVelocity, 1500);
}

//==============================================================================
std::vector<juce::Button*> MIDIMessageReceiverEditorComponent::eventBoxes()
{
    // Each box here was registered with a parameter in the constructor, which is what makes a
    // toggle by invertAllEvents reach the block. A new blocking box has to be added here as well
    // to take part.
    return { &cbBlockNoteOn, &cbBlockNoteOff, &cbBlockPitchbend, &cbBlockCC, &cbBlockAftertouch, &cbBlockPolytouch,
             &cbBlockCCVolume, &cbBlockCCSustain, &cbBlockModWheel, &cbBlockCCExpression, &cbBlockSysex };
}

// The index counts from 0, the destination from 1, with 0 for blocked; destination 10 is stored as
// 0.625. Only the block is written here: the column's text, colour and source box follow with
// refreshFromBlock.
void MIDIMessageReceiverEditorComponent::setChannelOutput (int channelIndex, int destination)
{
    block.setParameter (P::firstChannelParameter + channelIndex, (float) destination / 16.0f);
}

// By the time this runs, the clicked box already shows its new state.
void MIDIMessageReceiverEditorComponent::sourceBoxClicked (int i)
{
    // With Shift, the clicked channel's parameter isn't written and the others swap between
    // blocked and passing. If all 16 pass and column 3 is Shift-clicked, the other 15 are blocked
    // and 3 goes on passing.
    if (juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        // Every other column flips; this one is left as it was (the refresh shows it).
        for (int k = 0; k < 16; ++k)
            if (k != i)
                setChannelOutput (k, sourceBoxes[(size_t) k].getToggleState() ? 0 : k + 1);
        sourceBoxes[(size_t) i].setToggleState (! sourceBoxes[(size_t) i].getToggleState(), juce::dontSendNotification);
        return;
    }

    // Switching a channel on sends it to its own number. A channel 3 that went to 7 therefore
    // comes back as 3 after being switched off and on again.
    setChannelOutput (i, sourceBoxes[(size_t) i].getToggleState() ? i + 1 : 0);
}

// Ids 101 to 116 send all channels to 1 to 16, so 105 means channel 5. Any other id, such as the
// bare base 100, matches no branch and leaves the grid alone.
void MIDIMessageReceiverEditorComponent::applyRechannelizeItem (int itemId)
{
    for (int k = 0; k < 16; ++k)
    {
        if (itemId == resetAllChannels)
            setChannelOutput (k, k + 1);
        else if (itemId == blockAllChannels)
            setChannelOutput (k, 0);
        else if (itemId > rechannelizeAllBase && itemId <= rechannelizeAllBase + 16)
            setChannelOutput (k, itemId - rechannelizeAllBase);
    }
}

void MIDIMessageReceiverEditorComponent::showRechannelizeMenu()
{
    juce::PopupMenu rechannelize;
    for (int n = 1; n <= 16; ++n)
        rechannelize.addItem (rechannelizeAllBase + n, juce::String (n));

    juce::PopupMenu menu;
    menu.addItem (resetAllChannels, "Reset all channels");
    menu.addSubMenu ("Rechannelize all to ", rechannelize);
    menu.addItem (blockAllChannels, "Block all channels");

    // The menu is asynchronous and may close after the editor has been deleted. The SafePointer
    // then reads as null, where a captured "this" would dangle. A result of 0 means the menu was
    // dismissed without a choice.
    juce::Component::SafePointer<MIDIMessageReceiverEditorComponent> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&btnRechannelizeOptions),
                        [self] (int result)
                        {
                            if (self != nullptr && result != 0)
                                self->applyRechannelizeItem (result);
                        });
}

// Keeps at most one Learn button on and the block's learn target in step with it. Clicking Min,
// then Max, leaves only Max on and the target at learnMaxNote; clicking Max again sets
// learnNothing.
void MIDIMessageReceiverEditorComponent::learnButtonClicked (juce::TextButton& clicked)
{
    auto& other = &clicked == &btnLearnMinNote ? btnLearnMaxNote : btnLearnMinNote;
    // The button's state is flipped by hand here, whereas the check boxes arrive already flipped.
    const bool on = ! clicked.getToggleState();
    clicked.setToggleState (on, juce::dontSendNotification);
    other.setToggleState (false, juce::dontSendNotification);

    block.splitLearnTarget = ! on ? MIDIMessageReceiver::learnNothing
                                  : (&clicked == &btnLearnMinNote ? MIDIMessageReceiver::learnMinNote
                                                                  : MIDIMessageReceiver::learnMaxNote);
    // The block is reset only when learning ends by a click, not when it moves from one button to
    // the other.
    if (! on)
        block.reset();
}

// A plain click flips each box; with Shift they are all checked, so all the listed events are
// blocked.
void MIDIMessageReceiverEditorComponent::invertAllEvents()
{
    const bool shift = juce::ModifierKeys::currentModifiers.isShiftDown();

    // The synchronous notification is what writes the parameters, through buttonClicked. Without
    // it only the boxes would change. A box already in the wanted state sends nothing, and needs
    // nothing sent.
    for (auto* box : eventBoxes())
        box->setToggleState (shift || ! box->getToggleState(), juce::sendNotificationSync);
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    // Index and note number are the same, so note 60 is stored as 60 / 127, and refreshFromBlock
    // multiplies by 127 and rounds.
    if (box == &cbMinNote)
        block.setParameter (P::minNoteParameter, (float) cbMinNote.getSelectedItemIndex() / 127.0f);
    else if (box == &cbMaxNote)
        block.setParameter (P::maxNoteParameter, (float) cbMaxNote.getSelectedItemIndex() / 127.0f);
    else if (box == &cbVelocityOutMethod)
    {
        block.setParameter (P::outputVelocityModeParameter, cbVelocityOutMethod.getSelectedItemIndex() == 0 ? 0.0f : 1.0f);
        // The curve itself is untouched by a mode change; the button is only asked to draw itself
        // again.
        btnVelocityScale.repaint();
    }
}

// Finds the sender by address: first the boxes bound to a parameter, then the source grid, then
// the buttons with an action of their own. A box found in parameterBoxes returns at once, so a
// special case added further down for such a box would not be reached.
void MIDIMessageReceiverEditorComponent::buttonClicked (juce::Button* b)
{
    for (auto& p : parameterBoxes)
        if (p.box == b)
        {
            block.setParameter (p.parameter, b->getToggleState() ? 1.0f : 0.0f);
            return;
        }

    for (int i = 0; i < 16; ++i)
        if (b == &sourceBoxes[(size_t) i])
        {
            sourceBoxClicked (i);
            return;
        }

    if (b == &cbEnableMidiMerge)
        block.setMidiMergeEnabled (cbEnableMidiMerge.getToggleState());
    else if (b == &btnInvertAll)
        invertAllEvents();
    else if (b == &btnLearnMinNote || b == &btnLearnMaxNote)
        learnButtonClicked (*static_cast<juce::TextButton*> (b));
    else if (b == &btnRechannelizeOptions)
        showRechannelizeMenu();
    else if (b == &btnSelectOSCTarget)
        selectOscTarget();
    else if (b == &cbSendOSC)
        sendOscSwitched();
}

void MIDIMessageReceiverEditorComponent::labelTextChanged (juce::Label* label)
{
    if (label == &edtLabelOSCAddress)
    {
        oscAddressEdited();
        return;
    }

    if (label != &edtLabelTargetIPAddress)
        return;

    // The host is passed on only when it has the dotted form, and the current port is sent along
    // because setOSCTarget takes both. Other text leaves the block's target as it was.
    const auto text = getLabelText (&edtLabelTargetIPAddress);
    if (matchesTrimmed (text, ipAddressPattern))
        block.setOSCTarget (text, block.getOSCTarget()->port);
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::setOscControlsVisible (bool visible)
{
    // Only the visibility changes. Hiding the section doesn't clear oscPatchbayEnabled.
    for (auto* c : std::initializer_list<juce::Component*> { &cbSendOSC, &labelSendOSC, &labelOSCAddress, &edtLabelOSCAddress,
                                                            &labelTargetOSC, &edtLabelTargetIPAddress, &sbTargetPort,
                                                            &btnSelectOSCTarget, &labelOSCTargetName })
        c->setVisible (visible);
}

// Works in one direction only: bad input turns the patchbay off, but good input merely makes the
// switch available. Turning it on is left to sendOscSwitched or to the block's own flag.
void MIDIMessageReceiverEditorComponent::updateOscPatchbayAvailability()
{
    const bool valid = matchesTrimmed (edtLabelOSCAddress.getText(), oscAddressPattern)
                    && matchesTrimmed (getLabelText (&edtLabelTargetIPAddress), ipAddressPattern);

    if (labelSendOSC.isVisible())
    {
        cbSendOSC.setEnabled (valid);
        labelSendOSC.setEnabled (valid);
    }

    // Not tied to visibility, so a hidden section with an empty address also ends up switched off
    // in the block.
    if (! valid)
    {
        block.oscPatchbayEnabled = false;
        cbSendOSC.setToggleState (false, juce::dontSendNotification);
    }
}

// The second argument is false for a field that is empty or holds only spaces. The address is
// checked only if the IP address passes.
bool MIDIMessageReceiverEditorComponent::canEnablePatchbay()
{
    const auto ip = getLabelText (&edtLabelTargetIPAddress);
    const auto address = edtLabelOSCAddress.getText();

    return validateIpAddress (ip, ip.trim().isNotEmpty()) && validateOscAddress (address, address.trim().isNotEmpty());
}

// Called after the switch has flipped, so its state is the one the user is asking for.
void MIDIMessageReceiverEditorComponent::sendOscSwitched()
{
    if (! cbSendOSC.getToggleState())
    {
        block.oscPatchbayEnabled = false;
        return;
    }

    if (canEnablePatchbay())
    {
        block.oscPatchbayEnabled = true;
        block.setOSCAddress (edtLabelOSCAddress.getText().trim());
        // The port is read from the field's text, since the fields on screen are what gets
        // enabled.
        block.setOSCTarget (getLabelText (&edtLabelTargetIPAddress).trim(), sbTargetPort.getText().getIntValue());
        return;
    }

    // The switch goes back without notification, so this handler isn't entered again, and both
    // flag and switch are settled before the warning appears.
    block.oscPatchbayEnabled = false;
    cbSendOSC.setToggleState (false, juce::dontSendNotification);
    showWarningBox ("Cannot enable OSC Patchbay", "Please check your OSC address and target IP address values", false);
}

// An empty text is stored too, so clearing the field clears the block's address. By then the
// patchbay is already off, because an empty address doesn't match the pattern. Other invalid text
// stays in the field and is not stored. The match here uses the untrimmed text, unlike the
// availability check.
void MIDIMessageReceiverEditorComponent::oscAddressEdited()
{
    const auto text = edtLabelOSCAddress.getText();
    const bool valid = matchesRegularExpression (text, oscAddressPattern);
    updateOscPatchbayAvailability();

    if (valid || text.isEmpty())
        block.setOSCAddress (text);
}

void MIDIMessageReceiverEditorComponent::ipAddressEntered (const juce::String& text)
{
    // The field must hold the new text before updateOscPatchbayAvailability reads it back. Without
    // notification, labelTextChanged doesn't handle the same entry a second time.
    edtLabelTargetIPAddress.setText (text, juce::dontSendNotification);
    block.setOSCTarget (text, block.getOSCTarget()->port);
    updateOscPatchbayAvailability();
    // The stored name belongs to a target picked from the list, so it is dropped once the address
    // is entered by hand.
    block.setOSCTargetName ({});
    updateTargetNameLabel();
}

// Keeps the host and drops the target name, as for a new address. The availability isn't checked
// again because it doesn't depend on the port.
void MIDIMessageReceiverEditorComponent::portEntered (int port)
{
    block.setOSCTarget (block.getOSCTarget()->host, port);
    block.setOSCTargetName ({});
    updateTargetNameLabel();
}

void MIDIMessageReceiverEditorComponent::selectOscTarget()
{
    juce::String name, ip;
    int port = 0;
    // No target was chosen, so the block and the fields stay as they are.
    if (! MIDIMessageSenderEditorComponent::chooseDefinedOSCTarget (name, ip, port))
        return;

    block.setOSCTarget (ip.trim(), port);
    block.setOSCTargetName (name);
    // Brings the new host and port into the fields and runs the availability check on them, which
    // the two setters above don't do for this panel.
    refreshFromBlock();
}

void MIDIMessageReceiverEditorComponent::updateTargetNameLabel()
{
    showOscTargetStatusInLabel (block.getOSCTargetName().trim(), &labelOSCTargetName);
}

//==============================================================================
void MIDIMessageReceiverEditorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    g.setColour (lineColour);
    // The separators sit at fixed positions in the gaps between the groups placed by resized, so
    // moving a group there means moving its line here.
    g.fillRect (0, 30, w, 1);
    g.fillRect (0, 158, w, 1);
    g.fillRect (320, 162, 1, 128);
    g.fillRect (-4, 292, w, 1);
    g.fillRect (4, 350, w, 1);
    g.fillRect (175, 356, 1, 84);

    // Read on each paint, so a changed option takes effect at the next repaint. When it is on,
    // each arrow gets a new random colour every time.
    const bool hippy = optionOf (block, OptionKeys::hippyMode);

    for (auto& arrow : arrowLabels)
    {
        // The arrow labels' bounds are relative to pnlLabels, while this paints in the editor's
        // coordinates, hence the shift. At the design width the panel is at (84, 62), so the first
        // label's (0, 36) becomes (84, 98) and its arrow runs down x = 100 from y = 98 to 114.
        const auto area = arrow.getBounds().translated (pnlLabels.getX(), pnlLabels.getY()).toFloat();
        const juce::Line<float> line (area.getCentreX(), area.getY(), area.getCentreX(), area.getBottom());
        juce::Path path;
        path.addArrow (line, 2.0f, 6.0f, 6.0f);
        g.setColour (hippy ? makeRandomColour (150, 240) : lineColour);
        g.fillPath (path);
    }
}

void MIDIMessageReceiverEditorComponent::resized()
{
    // Only the grid panel, its two channel captions and the "..." button follow the width. The
    // other positions are constants for the design size.
    const int w = getWidth();

    captionTranspose.setBounds (0, 0, 80, 24);
    captionSemitones.setBounds (144, 0, 80, 24);
    captionChannelMappings.setBounds (0, 32, 150, 24);
    captionSourceChannels.setBounds (88, 38, w - 176, 16);
    captionDestinationChannels.setBounds (264, 136, w - 528, 16);
    captionKeyboardSplit.setBounds (8, 162, 150, 24);
    captionLower.setBounds (0, 215, 72, 24);
    captionUpper.setBounds (144, 215, 78, 24);
    captionVelocity.setBounds (336, 168, 72, 16);
    captionMin.setBounds (414, 168, 40, 16);
    captionMax.setBounds (494, 166, 40, 16);
    captionTo.setBounds (624, 208, 40, 16);
    captionFrom.setBounds (622, 264, 42, 16);
    captionEventBlocking.setBounds (8, 297, 104, 24);
    captionMonophonic.setBounds (8, 360, 144, 16);

    // 512 is 16 columns of 32 pixels, centred by starting 256 left of the middle.
    pnlLabels.setBounds (w / 2 - 256, 62, 512, 68);
    for (int i = 0; i < 16; ++i)
    {
        // The box is wider than its column: the first spans 6 to 54 and the second starts at 38,
        // so neighbours overlap by 16 pixels, with the later one on top.
        sourceBoxes[(size_t) i].setBounds (32 * i + 6, 0, 48, 20);
        channelNumbers[(size_t) i].setBounds (32 * i, 20, 32, 16);
        arrowLabels[(size_t) i].setBounds (32 * i, 36, 32, 16);
        destinations[(size_t) i]->setBounds (32 * i, 52, 32, 16);
    }
    // Placed from the right edge, yet at the design width of 680 this is x = 40, just left of the
    // grid and level with its lower rows.
    btnRechannelizeOptions.setBounds (w - 640, 108, 24, 18);
    cbResetAfterChannelChange.setBounds (464, 132, 184, 24);

    sliderTranspose.setBounds (80, 0, 56, 24);
    cbIgnoreGlobalTranpose.setBounds (264, 0, 176, 24);
    cbEnableMidiMerge.setBounds (472, 0, 168, 24);
    cbMinNote.setBounds (72, 215, 84, 24);
    cbMaxNote.setBounds (224, 215, 84, 24);
    btnLearnMinNote.setBounds (72, 196, 84, 18);
    btnLearnMaxNote.setBounds (224, 196, 84, 18);
    cbInvertKeyboard.setBounds (8, 256, 136, 24);
    cbPlayLowestOnly.setBounds (26, 380, 118, 24);
    cbPlayHighestOnly.setBounds (26, 408, 118, 24);

    sliderMinVelocity.setBounds (424, 184, 40, 16);
    sliderMaxVelocity.setBounds (503, 184, 40, 16);
    sliderMaxScale.setBounds (568, 208, 40, 16);
    sliderMinScale.setBounds (568, 264, 40, 16);
    cbVelocityOutMethod.setBounds (564, 238, 96, 16);
    btnVelocityScale.setBounds (416, 204, 144, 80);
    fNoteDisplay.setBounds (328, 192, 80, 88);

    cbBlockNoteOn.setBounds (129, 296, 80, 24);
    cbBlockNoteOff.setBounds (232, 296, 88, 24);
    cbBlockPitchbend.setBounds (320, 296, 96, 24);
    cbBlockPolytouch.setBounds (423, 296, 104, 24);
    cbBlockAftertouch.setBounds (522, 296, 143, 24);
    cbBlockSysex.setBounds (42, 323, 80, 24);
    cbBlockModWheel.setBounds (129, 323, 95, 24);
    cbBlockCCVolume.setBounds (232, 323, 78, 24);
    cbBlockCCSustain.setBounds (321, 323, 84, 24);
    cbBlockCCExpression.setBounds (423, 323, 97, 24);
    cbBlockCC.setBounds (522, 323, 148, 24);
    // Covers the "Event blocking:" caption, so the two have to be moved together.
    btnInvertAll.setBounds (8, 300, 104, 20);

    labelOSCAddress.setBounds (188, 360, 96, 20);
    edtLabelOSCAddress.setBounds (292, 360, 232, 20);
    labelTargetOSC.setBounds (228, 386, 56, 20);
    edtLabelTargetIPAddress.setBounds (292, 386, 104, 20);
    sbTargetPort.setBounds (404, 386, 56, 20);
    btnSelectOSCTarget.setBounds (467, 384, 80, 24);
    labelOSCTargetName.setBounds (559, 386, 113, 24);
    cbSendOSC.setBounds (188, 415, 24, 16);
    labelSendOSC.setBounds (216, 411, 150, 24);
}
