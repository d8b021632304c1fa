/*
 * Draws one line of text and keeps it in step with the widget's value and binding. The caption
 * template stays in look(), while the member text holds what is drawn: the template with its
 * tokens expanded, or a parameter value shown for a moment. Values arrive through setWidgetValue,
 * which turns them into opacity for an unbound label, and into new text and perhaps a parameter
 * write for a bound one. Outside edit mode, a click leads to showValueEntry, whose callback writes
 * through the base class.
 */
#include "widgets/VantorLabel.h"
#include "widgets/WidgetActions.h"

#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/DontShowAgain.h"
#include "ui/EmbeddedFonts.h"
#include "ui/WindowPlacement.h"
#include "widgets/WidgetOSCOutput.h"

VantorLabel::VantorLabel (RackSpace* owner, int labelStyle)
    : VantorWidget (owner, label, 0)
{
    if (labelStyle < 0 || labelStyle >= numStyles)
        labelStyle = 0;

    labelTextColour = labelStyle <= 0 ? 0xffffffff : 0xff3c3c3c;
    value = 1.0f;
    // Set before setWidgetStyle runs, which swaps width and height when the old and new style
    // differ in being 2. With both already equal, a style 2 label keeps its 32 x 100.
    style = labelStyle;
    setSize (labelStyle == 2 ? 32 : 120, labelStyle == 2 ? 100 : 32);
    setWidgetStyle (labelStyle);

    captionLabel.setVisible (false);
    look().setCaptionShown (false);
    // Marked as overridden so that setMappedNode and setMappedParameter leave the caption alone
    // instead of replacing it with the parameter's name.
    look().markCaptionOverridden (true);
    setCaption ("New Label", true, false);
    binding().updateOSCNameAddress();
    VantorWidget::setIgnoresMouse (true);
}

VantorLabel::~VantorLabel() = default;

void VantorLabel::setWidgetStyle (int newStyle)
{
    look().setUsesFrameColours (false);

    // The cast turns a negative style into a huge number, so one comparison catches both ends: -1
    // and 3 both land here.
    if ((unsigned) newStyle > 2u)
    {
        style = 0;
        look().setBackPlate (10);
        repaint();
        return;
    }

    // Compares with the old style, so it must come before the assignment below. Going from 0 to 2
    // turns 120 x 32 into 32 x 120 around the same centre; going from 0 to 1 leaves the box as it
    // is.
    if ((newStyle == 2) != (style == 2))
    {
        const auto centre = getBounds().getCentre();
        setBounds (juce::Rectangle<int> (getHeight(), getWidth()).withCentre (centre));
    }

    style = newStyle;

    if (style == 0)
    {
        captionFontHeight = 15;
        textFont = juce::Font (15.0f);
        labelTextColour = 0xffffffff;
        look().setUsesFrameColours (true);
        look().setBackPlate (10);
    }
    else
    {
        captionFontHeight = 18;
        textFont = EmbeddedFonts::handwriting (18.0f);
        tapeColour = 0xaffff0c6;
        labelTextColour = 0xff3c3c3c;
        look().setBackPlate (style == 1 ? 8 : 9);
    }

    look().setTextColour (labelTextColour);
    resized();
    repaint();
}

void VantorLabel::setLabelText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void VantorLabel::setWidgetFont (const juce::Font& font)
{
    textFont = font;
    repaint();
}

void VantorLabel::setFontSize (int size)
{
    textFont = textFont.withHeight (juce::jlimit (0.1f, 10000.0f, (float) size));
    repaint();
}

void VantorLabel::setTextPosition (int position)
{
    // The results are sums of JUCE flags: 12 is centred (4) plus top (8), 20 centred plus bottom
    // (16), 36 centred both ways. They are above 3, so a stored position passes through unchanged
    // when it is read back.
    if (position <= 3)
        position = position == 0 ? 12 : (position == 2 ? 20 : 36);

    textPosition = position;
    repaint();
}

void VantorLabel::setWidgetValue (float newValue, bool displayOnly)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);

    if (mappedParameter < 0)
    {
        setAlpha (look().isHiddenInPresentation() ? 89.0f / 255.0f
                                         : WidgetAppearance::opacityForValue (value));
    }
    else
    {
        setAlpha (look().isHiddenInPresentation() ? 89.0f / 255.0f : 1.0f);

        juce::String shown;
        // The expansion returns true when the template itself holds a replaced [value] or
        // [rackspace]. "Gain [value]" is therefore updated in place, while plain "Gain" gives way
        // to the value for a second, until the base's timer restores the caption.
        if (! expandCaptionTokens (look().getCaptionText(), shown))
            showParameterValueTemporarily();
        else if (shown != text)
            setLabelText (shown);

        // Display-only values, such as those pluginParameterChanged queues, already come from the
        // parameter; writing them here would send them back to the plug-in.
        if (! displayOnly)
        {
            valueState().getModel().markSelfSet();
            writeParameterFromValue (value);
        }
    }

    repaint();
}

void VantorLabel::refreshCaptionTokens()
{
    juce::String shown;
    expandCaptionTokens (look().getCaptionText(), shown);

    // During a temporary value display, text holds that value, so the comparison differs and the
    // caption returns early.
    if (shown != text)
        setLabelText (shown);
}

void VantorLabel::bindingChanged (BindingChange change)
{
    if (change != BindingChange::node)
        return;

    // setMappedNode has already reset the parameter to -1 when it reports a node change. Value 1
    // replaces what the old parameter left, say 0.2, which would now count as opacity.
    if (mappedParameter < 0)
        setWidgetValue (1.0f, true);

    repaint();
}

void VantorLabel::resendCurrentValue()
{
    binding().sendOSCState (currentValue(), true);

    if (handle.isNotEmpty())
        if (auto* output = WidgetOSCOutput::get())
        {
            juce::OSCMessage message { juce::OSCAddressPattern ("/" + handle) };
            // Sends the caption template, with tokens such as [value] unexpanded, not the text on
            // screen.
            message.addString (look().getCaptionText());
            output->sendMessage (message);
        }
}

void VantorLabel::writeKindAttributes (juce::XmlElement& e) const
{
    e.setAttribute ("fontSize", (double) textFont.getHeight());
    e.setAttribute ("textPos", textPosition);
    e.setAttribute ("usesDimming", 1.0);
}

void VantorLabel::readKindAttributes (const juce::XmlElement& e)
{
    // restoreFromXml calls this after setWidgetFont, so this size wins over the stored font's.
    // Without the attribute the style's own height applies, 15 or 18.
    setFontSize (e.hasAttribute ("fontSize") ? e.getStringAttribute ("fontSize").getIntValue() : captionFontHeight);
    setTextPosition (e.hasAttribute ("textPos") ? e.getStringAttribute ("textPos").getIntValue() : 1);

    // writeKindAttributes writes 1.0, so labels saved by it keep their restored value; the others
    // start at 1.
    if (! e.hasAttribute ("usesDimming") || e.getStringAttribute ("usesDimming").getDoubleValue() == -1.0)
        setWidgetValue (1.0f, false);
}

void VantorLabel::paint (juce::Graphics& g)
{
    auto look = getWidgetLook();
    // The base subtracts the caption's height when the caption is flagged as shown. This label
    // keeps its caption label hidden, so the frame takes the full height.
    look.height = getHeight();
    look.tapeColour = juce::Colour (tapeColour);
    auto* lf = dynamic_cast<DefaultLookAndFeel*> (&getLookAndFeel());

    if (lf != nullptr)
        lf->drawWidgetFrame (g, look);

    g.setColour (juce::Colour (labelTextColour));
    g.setFont (textFont);
    const int w = getWidth(), h = getHeight();

    if (style == 2)
    {
        juce::Graphics::ScopedSaveState state (g);
        // The turn and shift send (x, y) to (w - y, x). In a 32 x 100 label the text's corner (4,
        // 4) lands at (28, 4) and the line runs downwards, which is why width and height swap
        // below. The saved state keeps the status marks unrotated.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi).translated ((float) w, 0.0f));
        g.drawFittedText (text, 4, 4, juce::jmax (h - 8, 0), juce::jmax (w - 8, 0), juce::Justification (textPosition), 1);
    }
    else
    {
        g.drawFittedText (text, 4, 4, juce::jmax (w - 8, 0), juce::jmax (h - 8, 0), juce::Justification (textPosition), 1);
    }

    if (lf != nullptr)
        lf->drawWidgetStatusMarks (g, look);
}

void VantorLabel::resized()
{
    VantorWidget::resized();
    // The base has just shown the caption label again if the look says so, hence the order.
    captionLabel.setVisible (false);
}

//==============================================================================
void VantorLabel::mouseDown (const juce::MouseEvent& e)
{
    if (isInEditMode())
    {
        VantorWidget::mouseDown (e);
        return;
    }

    // Shift-clicks belong to the widget's actions menu.
    if (owningRackSpace != nullptr && WidgetActions::showWidgetActionsMenu (*this, e.mods))
        return;

    if (owningRackSpace == nullptr || e.mods.isShiftDown() || ! isLeftButtonOnlyOrNoButton (e.mods))
        return;

    // A label bound to a block but to no parameter does nothing here; the warning is for labels
    // without a block.
    if (getBoundProcessor() != nullptr)
    {
        if (getMappedParameter() >= 0)
            showValueEntry();
    }
    else if (isEnabled())
    {
        warnWithDontShowAgain ("LabelNotMappedToParameter", "Label not mapped",
                               "This label is not mapped to a plugin parameter so there is nothing to change.");
    }
}

void VantorLabel::showValueEntry()
{
    if (getIgnoresMouse() || getMappedParameter() < 0)
        return;

    auto* processor = getBoundProcessor();

    if (processor == nullptr)
        return;

    auto entry = std::make_unique<KVTouchKeypad::DblMidiLabelWithDialpad> ("fTouchEditLabel", "0.0");
    entry->setTooltip ("Set the desired value");
    entry->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    entry->setJustificationType (juce::Justification (juce::Justification::centredLeft));
    entry->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    entry->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    entry->setSize (56, 20);
    entry->setRange (0.0, 100.0, "-1234567890.:");

    float current = 0.0f;

    if (auto* parameter = processor->getParameters()[getMappedParameter()])
        current = parameter->getValue();

    entry->setText (juce::String (current * 100.0f, 1), juce::sendNotificationAsync);

    // The call-out box outlives this call and may outlive the label, so the callback holds a
    // pointer that turns null on deletion.
    juce::Component::SafePointer<VantorLabel> self (this);
    entry->onValueEntered = [self] (juce::String, double entered)
    {
        if (self == nullptr)
            return;

        // An entered 50 becomes the widget value 0.5; writeParameterFromValue skips anything
        // outside 0 to 1.
        self->writeParameterFromValue ((float) (entered / 100.0));
        self->showParameterValueTemporarily();
    };

    auto& box = juce::CallOutBox::launchAsynchronously (std::move (entry), getScreenBounds(), nullptr);
    box.setName ("Set value");   // the window's title, which window tools find it by
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
}
