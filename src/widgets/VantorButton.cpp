/*
 * Runs a two-state button whose toggle state is the source of its value, 1 or 0. Clicks, pad
 * presses and setWidgetValue() without displayOnly set the toggle first and then call
 * changeFromUser(), which reads it back and writes the parameter. MIDI values take another path:
 * they are turned over or latched if required, then handed to the base class. Radio group
 * membership is kept both in radioGroup and in the rackspace's member arrays, so joinMemberArray()
 * and leaveRadioGroup() must keep the two in step.
 */
#include "widgets/VantorButton.h"

#include "engine/RackSpace.h"
#include "ui/DefaultLookAndFeel.h"

namespace
{
    /** Back plate and highlight colour of each style. */
    const struct { int backPlate; juce::uint32 highlight; } buttonStyles[VantorButton::numStyles] = {
        { 11, 0xff228b22 }, { 7, 0xff9b7516 }, { 4, 0xffd3d3d3 }, { 7, 0xff9b7516 }, { 7, 0xff8b0000 },
        { 7, 0xff228b22 }, { 7, 0xff4682b4 }, { 11, 0xff8b0000 }, { 11, 0xff4682b4 }, { 7, 0xff4682b4 },
        { 7, 0xff228b22 }, { 7, 0xff8b0000 }, { 7, 0xffff8c00 }, { 7, 0xffffff00 }, { 7, 0xfff5f5f5 },
        { 7, 0xff8b0000 }, { 7, 0xff8b0000 }, { 11, 0xffb29506 }, { 7, 0xffffff00 }, { 7, 0xff8b0000 },
        { 7, 0xff228b22 },
    };

    // Highest group with a member array; a larger number in radioGroup joins none.
    constexpr int maxRadioGroup = 99;
}

VantorButton::VantorButton (RackSpace* owner, int buttonStyle)
    : VantorWidget (owner, button, 0),
      imageButton (*this)
{
    if (buttonStyle < 0 || buttonStyle >= numStyles)
        buttonStyle = 0;

    addAndMakeVisible (imageButton);
    imageButton.addListener (this);
    setWidgetStyle (buttonStyle);

    if (style == 1 || style == 15)
        setSize (100, 60);
    else if (style == 3 || style == 16)
        setSize (50, 110);
    else if (style == 14)
        setSize (100, 100);
    else
        setSize (40, 60);

    if (style >= 9 && style <= 14)
        padLike = true;

    // Needs the final height, so it follows the setSize() calls: 14 pixels of 60 are about 0.233,
    // of 110 about 0.127.
    look().setCaptionProportion (14.0 / getHeight());
    look().setCaptionHeightPending (true);

    if (highlightColour != 0)
        valueState().getScaleEditor().setCurveColour (highlightColour);
}

VantorButton::~VantorButton()
{
    // The rackspace's array holds a plain pointer to this button, which has to go before the
    // object does.
    leaveRadioGroup();
    imageButton.removeListener (this);
}

void VantorButton::installImages()
{
    auto* lf = DefaultLookAndFeel::getCatalogueOwner();

    // Without a catalogue, or with a style beyond its list, the pictures already installed stay.
    if (lf == nullptr || ! juce::isPositiveAndBelow (style, lf->buttonImages.size()))
        return;

    const auto& images = lf->buttonImages.getReference (style);
    // The off picture serves the normal and hover states, the on picture the down state, which
    // JUCE also draws while the toggle is on.
    imageButton.setImages (false, true, true, images.off, 1.0f, {}, images.off, 1.0f, {}, images.on, 1.0f, {});
}

juce::Point<int> VantorButton::computeImageOffset() const
{
    const auto image = getCurrentImage();
    const int body = look().getImageAreaHeight (getHeight());
    return image.isValid() ? WidgetPlacement::getFittedImageOffset (getWidth(), body, image.getWidth(), image.getHeight())
                           : juce::Point<int>();
}

juce::Image VantorButton::getCurrentImage() const
{
    return imageButton.getToggleState() ? imageButton.getDownImage() : imageButton.getNormalImage();
}

// Replaces the pair until setWidgetStyle() next installs a style's pictures. The offset is
// computed afterwards because it depends on the size of the new picture.
void VantorButton::setCurrentImage (const juce::Image& image)
{
    imageButton.setImages (false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    placement().setImageOffset (computeImageOffset());
}

void VantorButton::setWidgetStyle (int newStyle)
{
    // The cast turns a negative number into a huge one, so a single test rejects both ends. A
    // rejected number keeps the current style, whose look is then applied again.
    if ((unsigned) newStyle < (unsigned) numStyles)
        style = newStyle;

    installImages();
    look().setBackPlate (buttonStyles[style].backPlate);
    highlightColour = buttonStyles[style].highlight;

    // Style 14 switches pad behaviour on; changing to another style leaves the flag as it is.
    if (style == 14)
        padLike = true;

    placement().setImageOffset (computeImageOffset());

    imageButton.repaint();
    repaint();
}

bool VantorButton::isOnFor (float v) const
{
    // The outputs are percentages, so dividing their sum by 200 gives the midpoint on the 0..1
    // scale: 20 and 60 give 0.4. A value exactly at the midpoint counts as on.
    const double middle = (valueState().getScaleEditor().getOutputLow() + valueState().getScaleEditor().getOutputHigh()) / 200.0;
    return (double) v >= middle;
}

void VantorButton::setWidgetValue (float newValue, bool displayOnly)
{
    imageButton.setToggleState (isOnFor (newValue), juce::dontSendNotification);

    // The stored value comes from the toggle, so an input of 0.7 that counts as on is kept as 1.
    if (displayOnly)
        value = getWidgetValue();
    else
        changeFromUser();

    showParameterValueTemporarily();
}

float VantorButton::getWidgetValue() const
{
    return imageButton.getToggleState() ? 1.0f : 0.0f;
}

void VantorButton::setRespondsToButtonOff (bool b)
{
    // Outside a radio group the answer is always true, whatever is asked for.
    respondsToOff = b || radioGroup == 0;
}

void VantorButton::changeFromUser()
{
    valueState().getModel().markSelfSet();
    writeParameterFromValue (getWidgetValue());
    showParameterValueTemporarily();
}

void VantorButton::buttonClicked (juce::Button*)
{
    // A member that is on cannot be clicked off; another member has to take over. Pads are left to
    // buttonStateChanged().
    if ((radioGroup > 0 && imageButton.getToggleState()) || padLike)
        return;

    valueState().getModel().restartCatch();
    imageButton.setToggleState (! imageButton.getToggleState(), juce::dontSendNotification);
    changeFromUser();
}

void VantorButton::buttonStateChanged (juce::Button*)
{
    if (! padLike)
        return;

    const bool down = imageButton.isDown(), on = imageButton.getToggleState();

    // Acts only where the toggle and the held state differ, so hover changes and repeated
    // notifications send nothing.
    if ((on && ! down) || (! on && down))
    {
        valueState().getModel().restartCatch();
        imageButton.setToggleState (down, juce::dontSendNotification);
        changeFromUser();
    }
}

void VantorButton::forwardMouse (MousePhase phase, const juce::MouseEvent&)
{
    // triggerClick() posts a complete click that is handled after this call returns, so the drag
    // and up phases have nothing to add.
    if (phase == MousePhase::down)
        imageButton.triggerClick();
}

void VantorButton::handleMidiControlValue (float v)
{
    // Inverting comes before the threshold test, so a controller that sends 0 when pressed still
    // counts as a press.
    if (valueState().getModel().turnsMidiOver())
        v = 1.0f - v;

    if (momentaryToLatch)
    {
        // A MIDI input thread: the plain curve's range, never the scale editor's.
        if ((double) v < valueState().getModel().getCurve().sample (0.0).outputHigh / 100.0)
            return;

        v = currentValue() >= 0.5f ? 0.0f : 1.0f;
    }

    applyMidiControlValue (v);
}

//==============================================================================
// Radio groups

void VantorButton::updateRadioGroup()
{
    // Only a button that is on clears the others; one going off leaves its group alone.
    if (radioGroup <= 0 || radioGroup > maxRadioGroup || owningRackSpace == nullptr || ! imageButton.getToggleState())
        return;

    owningRackSpace->widgets().forEachRadioGroupMember (radioGroup, this, [] (VantorButton* member)
    {
        member->imageButton.setToggleState (false, juce::dontSendNotification);

        // A member that does not respond to off loses its lit state but its parameter is not
        // written.
        if (member->respondsToOff)
            member->writeParameterFromValue (0.0f);
    });
}

int VantorButton::countLinkedRadioGroupMembers() const
{
    if (radioGroup < 1 || owningRackSpace == nullptr)
        return 0;

    int count = 0;
    owningRackSpace->widgets().forEachRadioGroupMember (radioGroup, nullptr, [&count] (VantorButton* member)
    {
        if (member->valueState().getLinkGroup().isNotEmpty())
            ++count;
    });
    return count;
}

void VantorButton::setRadioGroupIgnoresVariations (bool b)
{
    if (radioGroup < 1 || owningRackSpace == nullptr)
        return;

    owningRackSpace->widgets().forEachRadioGroupMember (radioGroup, nullptr, [b] (VantorButton* member)
    {
        member->ignoresVariations = b;

        // Switching the flag on copies each member's current value into the variations; switching
        // it off leaves what they hold.
        if (b)
            member->valueState().storeInVariations (member->currentValue());
    });
}

int VantorButton::setRadioGroupIndex (int group)
{
    if (owningRackSpace == nullptr)
        return -3;

    if (group < 1 || group == radioGroup)
        return -2;

    // Done before the link group test, so a result of -1 still leaves these two changes in place.
    ignoresVariations = true;
    valueState().storeInVariations (currentValue());

    if (valueState().getLinkGroup().isNotEmpty())
        return -1;

    // The old group goes first, so radioGroup is 0 while the value below is set and the former
    // group is not affected.
    leaveRadioGroup();

    // A group with members may already have one that is on, so the newcomer enters off. The first
    // member of an empty group keeps its state.
    if (owningRackSpace->widgets().getRadioGroupSize (group) > 0)
        setValue (0.0f, {});

    radioGroup = group;
    joinMemberArray();
    repaint();
    return 0;
}

void VantorButton::joinMemberArray()
{
    if (owningRackSpace == nullptr || radioGroup < 1 || radioGroup > maxRadioGroup)
        return;

    owningRackSpace->widgets().joinRadioGroup (radioGroup, this);
}

void VantorButton::leaveRadioGroup()
{
    if (owningRackSpace == nullptr || radioGroup == 0)
        return;

    if (radioGroup >= 1 && radioGroup <= maxRadioGroup)
        owningRackSpace->widgets().leaveRadioGroup (radioGroup, this);

    // Must precede the next call, although that passes true: from here on the button counts as
    // ungrouped. A number above 99 is cleared too, with no array to leave.
    radioGroup = 0;
    setRespondsToButtonOff (true);
    repaint();
}

//==============================================================================
void VantorButton::writeKindAttributes (juce::XmlElement& e) const
{
    e.setAttribute ("btnMomToLatch", momentaryToLatch ? "1" : "0");
    e.setAttribute ("btnPadLike", padLike ? "1" : "0");
    e.setAttribute ("btnRadioGroupIndex", radioGroup);
    e.setAttribute ("btnRespondsToButtonOff", respondsToOff ? "1" : "0");
}

void VantorButton::readKindAttributes (const juce::XmlElement& e)
{
    respondsToOff = e.getBoolAttribute ("btnRespondsToButtonOff", true);
    momentaryToLatch = e.getBoolAttribute ("btnMomToLatch", false);
    padLike = e.getBoolAttribute ("btnPadLike", false);

    // Missing or non-numeric text reads as 0, which means no group.
    const int group = e.getStringAttribute ("btnRadioGroupIndex").getIntValue();

    // A button already in a group leaves it first: it is never in two arrays.
    if (group != radioGroup)
    {
        // leaveRadioGroup() forces respondsToOff to true, which would overwrite the value just
        // read.
        const bool keepResponds = respondsToOff;
        leaveRadioGroup();
        respondsToOff = keepResponds;
    }

    radioGroup = juce::jmax (0, group);
    joinMemberArray();
}

WidgetLook VantorButton::getWidgetLook() const
{
    auto look = VantorWidget::getWidgetLook();
    look.rangeColour = juce::Colour (highlightColour);
    return look;
}

void VantorButton::resized()
{
    VantorWidget::resized();
    // Read after the base class layout so that the caption height is current: a height of 60 with
    // a caption of 14 leaves 46.
    const int body = getHeight() - (look().isCaptionShown() ? captionLabel.getHeight() : 0);
    imageButton.setBounds (0, 0, getWidth(), juce::jmax (0, body));
}
