/*
 * Builds one row of the tool: its controls, their places and its drawing. The row leaves the
 * translation between controls and MIDI message to its layout object, which works on references to
 * the row's own controls. A change of event kind goes to that layout, while clicks on the buttons
 * go to the panel, which owns the rows and their order. The panel in turn gives the row its
 * position number and reads its message when the list is built.
 */
#include "midi/MidiHelperToolItem.h"

#include "midi/MidiHelperToolListPanel.h"

namespace
{
juce::Drawable* minusBarIcon()
{
    juce::Path p;
    p.addRoundedRectangle (2.0f, 8.0f, 16.0f, 4.0f, 1.5f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    d->setFill (juce::Colours::whitesmoke);
    // The drawable is released to the caller, who becomes responsible for its lifetime.
    return d.release();
}

juce::Drawable* twoSquaresIcon()
{
    juce::Path p;
    p.addRectangle (2.0f, 2.0f, 11.0f, 11.0f);
    p.addRectangle (7.0f, 7.0f, 11.0f, 11.0f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath (p);
    // With a transparent fill only the outlines show, so both squares stay visible where they
    // overlap, from 7 to 13 in each direction.
    d->setFill (juce::Colours::transparentBlack);
    d->setStrokeFill (juce::Colours::whitesmoke);
    d->setStrokeThickness (1.5f);
    return d.release();
}

const juce::String valuesTooltip (const juce::String& range)
{
    return "Allowed values\n" + range;
}
} // namespace

MidiHelperToolItem::MidiHelperToolItem (MidiHelperToolListPanel& p, const juce::String& target)
    : panel (p), fixedTarget (target),
      layout (labelInfo, label1, label2, label3, slider1, slider2, slider3, labelSysexStart, labelSysexEnd, teSysex,
              comboMidiOutSelector, comboMidiEventKind)
{
    // Triggers resized at once; the controls are already constructed as members, so they can take
    // their bounds before they are added as children.
    setSize (rowWidth, rowHeight);

    auto label = [this] (juce::Label& l, const char* name, const juce::String& text, juce::Justification j)
    {
        l.setName (name);
        l.setText (text, juce::dontSendNotification);
        l.setJustificationType (j);
        addAndMakeVisible (l);
    };
    // The text is a placeholder until the panel calls setPosition, which it does as soon as it has
    // appended the row.
    label (lblPosition, "lblPosition", "99", juce::Justification::centred);
    lblPosition.setColour (juce::Label::textColourId, juce::Colour (0x8cffffff));
    label (label1, "label1", "Note", juce::Justification::centred);
    label (label2, "label2", "Velocity", juce::Justification::centred);
    label (label3, "label3", "Channel", juce::Justification::centred);
    label (labelSysexStart, "labelSysexStart", "F0", juce::Justification::centredRight);
    label (labelSysexEnd, "labelSysexEnd", "F7", juce::Justification::centredLeft);
    label (labelInfo, "labelInfo", {}, juce::Justification::centredLeft);
    labelInfo.setFont (juce::Font (12.0f));

    btnRemove.setButtonText ({});
    btnRemove.setImage (minusBarIcon());
    btnRemove.setTooltip ("Remove this event");
    btnDuplicate.setButtonText ({});
    btnDuplicate.setImage (twoSquaresIcon());
    btnDuplicate.setTooltip ("Duplicate this event");
    btnUp.setTooltip ("Move this item up");
    btnDown.setTooltip ("Move this item down");
    for (juce::Button* b : { (juce::Button*) &btnRemove, (juce::Button*) &btnDuplicate, (juce::Button*) &btnUp,
                             (juce::Button*) &btnDown })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    comboMidiOutSelector.setName ("comboMidiOutSelector");
    comboMidiOutSelector.setTooltip ("Select a MIDI target");
    comboMidiEventKind.setName ("comboMidiEventKind");
    comboMidiEventKind.setTooltip ("Select a MIDI event");
    for (auto* box : { &comboMidiOutSelector, &comboMidiEventKind })
    {
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        addAndMakeVisible (box);
    }
    comboMidiEventKind.addListener (this);

    slider1.setTooltip (valuesTooltip ("0..127"));
    slider2.setTooltip (valuesTooltip ("0..127"));
    slider3.setTooltip (valuesTooltip ("1..16"));
    for (auto* s : { &slider1, &slider2, &slider3 })
    {
        s->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (s);
    }

    teSysex.setName ("teSysex");
    teSysex.setMultiLine (false);
    addAndMakeVisible (teSysex);

    MidiHelperUtils::fillCombos (comboMidiOutSelector, comboMidiEventKind, fixedTarget, panel.getContext());
    layout.setUpFields();
}

MidiHelperToolItem::~MidiHelperToolItem()
{
    // The combo box is a member and outlives this destructor body, so the row stops listening
    // before its members are destroyed.
    comboMidiEventKind.removeListener (this);
}

bool MidiHelperToolItem::getMessage (juce::String& target, juce::MidiMessage& message) const
{
    return layout.buildMessage (target, message);
}

void MidiHelperToolItem::setMessage (const juce::String& target, const juce::MidiMessage& message)
{
    layout.setMessage (target, message);
}

bool MidiHelperToolItem::hasTargetAndKind() const
{
    // The target counts by its text, not by a selected id; for the kind, id 0 means that nothing
    // is selected.
    return comboMidiOutSelector.getText().isNotEmpty() && comboMidiEventKind.getSelectedId() > 0;
}

void MidiHelperToolItem::setPosition (int oneBasedPosition)
{
    position = oneBasedPosition;
    // Pads to two digits without cutting longer numbers: 7 shows as 07 and 100 as 100.
    lblPosition.setText (juce::String (position).paddedLeft ('0', 2), juce::dontSendNotification);
    // The background stripe depends on whether the position is odd, so the row is redrawn as well
    // as its label.
    repaint();
}

void MidiHelperToolItem::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &comboMidiEventKind)
        return;
    // The fields are adapted to the new kind first, then the info text is made from the value in
    // the first field.
    layout.updateForEventKind();
    layout.updateInfoText (slider1.getText().getIntValue());
}

void MidiHelperToolItem::buttonClicked (juce::Button* b)
{
    // Each of these may delete or move this row: nothing of it is touched afterwards.
    if (b == &btnRemove)
        panel.removeItem (*this);
    else if (b == &btnDuplicate)
        panel.duplicateItem (*this);
    else if (b == &btnUp)
        panel.moveItem (*this, -1);
    else if (b == &btnDown)
        panel.moveItem (*this, 1);
}

void MidiHelperToolItem::paint (juce::Graphics& g)
{
    if (position % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    g.setColour (juce::Colour (0x31f0ffff));
    g.fillRoundedRectangle (lblPosition.getBounds().toFloat().reduced (2.0f), 10.0f);

    g.setColour (juce::Colour (0x64ffffff));
    // Draws the separator on the last pixel line of a row 60 high; it has to follow any change of
    // rowHeight.
    g.drawHorizontalLine (59, 0.0f, (float) getWidth());
}

void MidiHelperToolItem::paintOverChildren (juce::Graphics& g)
{
    // The pictures of the two small buttons, drawn as the buttons place them.
    for (auto* b : { &btnRemove, &btnDuplicate })
    {
        // Restores clip and origin after each button. Without it the offsets would add up: the
        // second picture would start at x = 33 + 52 = 85 instead of 52.
        const juce::Graphics::ScopedSaveState state (g);
        // The button's bounds are in row coordinates, so the clip is set before the origin moves.
        g.reduceClipRegion (b->getBounds());
        g.setOrigin (b->getPosition());
        b->drawContent (g, juce::Font (16.0f), juce::Colours::whitesmoke);
    }
}

void MidiHelperToolItem::resized()
{
    const int w = getWidth(), h = getHeight();
    lblPosition.setBounds (0, 0, 32, 24);
    btnRemove.setBounds (33, -1, 20, 20);
    btnDuplicate.setBounds (52, -1, 20, 20);
    btnUp.setBounds (6, h - 30, 16, 8);
    btnDown.setBounds (6, h - 18, 16, 8);
    // The right-hand fields keep their distance from the right edge and this box takes up the
    // difference in width: at 688 it is 149 wide, at 680 it is 141.
    comboMidiOutSelector.setBounds (92, 20, w - 539, 24);
    comboMidiEventKind.setBounds (w - 441, 20, 150, 24);
    label1.setBounds (w - 297, 1, 88, 16);
    label2.setBounds (w - 183, 1, 68, 16);
    label3.setBounds (w - 91, 1, 72, 16);
    slider1.setBounds (w - 275, 20, 44, 22);
    slider2.setBounds (w - 171, 19, 44, 24);
    slider3.setBounds (w - 77, 19, 44, 24);
    // The SysEx controls lie over the same area as the three value fields: at width 688 the text
    // box spans 441 to 657 and the third field 611 to 655. Only one of the two groups can usefully
    // be visible at a time.
    labelSysexStart.setBounds (w - 275, 20, 32, 22);
    teSysex.setBounds (w - 247, 20, 216, 22);
    labelSysexEnd.setBounds (w - 28, 20, 32, 22);
    labelInfo.setBounds (w - 275, 42, w - 426, 14);
}
