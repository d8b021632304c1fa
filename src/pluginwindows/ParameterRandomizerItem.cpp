/*
 * Builds one row of the sound designer's list and keeps its knob and the plug-in's parameter in
 * step. Knob moves by the user reach the parameter through onValueChange, while followParameter()
 * copies the parameter back into the knob silently, so the two directions don't feed each other.
 * The parameter is looked up by index through the editor on each use and may be null, so no
 * pointer to it is kept. The curve is shared by the probability button, which draws it, and the
 * shape menu, which changes it. The menu and the removal finish asynchronously, when the row may
 * already have gone.
 */
#include "pluginwindows/ParameterRandomizerItem.h"
#include "base/DocumentNames.h"

#include "pluginwindows/ParameterRandomizerEditorComponent.h"
#include "ui/DrawingHelpers.h"

namespace
{
    const juce::Colour steelBlue (0xff4682b4);

    /** Black brightened by 0.125: each channel c becomes 255 - (255 - c) / 1.125. */
    juce::Colour lampOffColour()
    {
        // 255 / 1.125 is 226.67, which the cast cuts to 226, so each channel becomes 29.
        const auto c = (juce::uint8) (255 - (int) (255 / 1.125));
        return juce::Colour (c, c, c);
    }

    // Two 16 by 3 bars centred on the origin form a plus. It is turned by 45 degrees before it is
    // moved to (10, 10); the other way round, the turn would swing it off that centre.
    juce::Drawable* makeRemoveIcon()
    {
        juce::Path cross;
        cross.addRectangle (-1.5f, -8.0f, 3.0f, 16.0f);
        cross.addRectangle (-8.0f, -1.5f, 16.0f, 3.0f);
        cross.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi / 4.0f).translated (10.0f, 10.0f));

        auto* icon = new juce::DrawablePath();
        icon->setPath (cross);
        icon->setFill (juce::Colour (0xffd05050));
        return icon;
    }

    // The ids start at 1 because a popup menu reports 0 when it is dismissed without a choice.
    enum CurveMenuIds { linear = 1, sine, logarithmic, square, invert, reverse, smooth, loadCurve, saveCurve };
}

//==============================================================================
ParameterRandomizerItem::CurveButton::CurveButton (const KVVisualScaleEditor& c)
    : juce::Button ("btnProbability"), curve (c)
{
}

void ParameterRandomizerItem::CurveButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRoundedRectangle (area, 3.0f);

    juce::Path path;
    const auto span = curve.getMaximum() - curve.getMinimum();

    // Each tenth point is drawn, so the line reaches the right edge as long as lastIndex is a
    // multiple of ten.
    for (int i = 0; i <= KVVisualScaleEditor::lastIndex; i += 10)
    {
        // An empty range would divide by zero, so such a curve is drawn flat along the bottom.
        // With limits of 0 and 100, a point of 25 gives 0.25, a quarter of the way up.
        const auto v = span > 0.0 ? (curve.getPoint (i) - curve.getMinimum()) / span : 0.0;
        const auto x = area.getX() + area.getWidth() * (float) i / (float) KVVisualScaleEditor::lastIndex;
        const auto y = area.getBottom() - area.getHeight() * (float) juce::jlimit (0.0, 1.0, v);

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    g.setColour (juce::Colour (curve.getCurveColour()));
    g.strokePath (path, juce::PathStrokeType (1.5f));
    g.setColour (highlighted ? juce::Colours::white : juce::Colour (0xff808080));
    g.drawRoundedRectangle (area, 3.0f, 1.0f);
}

//==============================================================================
ParameterRandomizerItem::ParameterRandomizerItem (ParameterRandomizerEditorComponent& e, int index, bool hold)
    : editor (e), parameterIndex (index), lamp (steelBlue, lampOffColour(), juce::Colours::transparentBlack)
{
    if (auto* parameter = getParameter())
        parameterName = parameter->getName (64);

    // The curve editor is not added as a child and resized() does not lay it out, so it gets a
    // fixed size here.
    curve.setSize (400, 200);

    addAndMakeVisible (lamp);

    nameLabel.setName ("labelParameterName");
    nameLabel.setText (parameterName, juce::dontSendNotification);
    nameLabel.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Regular", 15.0f));
    nameLabel.setJustificationType (juce::Justification::centredLeft);
    nameLabel.setEditable (false, false, false);
    // Clicks on the name and the value panel pass through to the row.
    nameLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLabel);

    valuePanel.setName ("pnlValue");
    valuePanel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (valuePanel);

    knob.setName ("knob");
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // This is the normalised scale of the plug-in's parameters, so knob values are passed on
    // without conversion.
    knob.setRange (0.0, 1.0);
    knob.setColour (juce::Slider::rotarySliderFillColourId, steelBlue);
    knob.onValueChange = [this]
    {
        if (auto* parameter = getParameter())
            parameter->setValueNotifyingHost ((float) knob.getValue());
    };
    addAndMakeVisible (knob);

    probabilityButton.setTooltip ("Set the probability curve of this parameter's random values");
    probabilityButton.addListener (this);
    addAndMakeVisible (probabilityButton);
    // The button holds just a reference to the curve and can't notice its changes, so the curve
    // has to ask for the repaint.
    curve.onChange = [this] { probabilityButton.repaint(); };

    holdButton.setButtonText ("Hold");
    holdButton.setTooltip ("When held, this parameter will NOT be randomized");
    holdButton.setColour (juce::ToggleButton::tickColourId, steelBlue);
    // The state is set silently and before the listener is added. Otherwise building a held row
    // with Shift down could reach buttonClicked() and change the other rows.
    holdButton.setToggleState (hold, juce::dontSendNotification);
    holdButton.addListener (this);
    addAndMakeVisible (holdButton);

    removeButton.setImage (makeRemoveIcon());
    removeButton.setTooltip ("Remove this parameter");
    removeButton.addListener (this);
    addAndMakeVisible (removeButton);

    probabilityButton.setBounds (72, 8, 88, 32);
    holdButton.setBounds (8, 26, 72, 18);
    removeButton.setBounds (8, 2, 20, 20);

    // The knob takes the present value without notification, so adding a row does not write to the
    // plug-in.
    if (auto* parameter = getParameter())
        knob.setValue (parameter->getValue(), juce::dontSendNotification);

    // Comes last because the size change calls resized(), which places the name, knob and lamp;
    // the three buttons above keep their fixed bounds.
    setSize (640, itemHeight);
}

ParameterRandomizerItem::~ParameterRandomizerItem() = default;

juce::AudioProcessorParameter* ParameterRandomizerItem::getParameter() const
{
    auto* processor = editor.getProcessor();
    // The array returns null for an index out of range, so a parameter the plug-in does not have
    // is treated like a missing processor.
    return processor != nullptr ? processor->getParameters()[parameterIndex] : nullptr;
}

float ParameterRandomizerItem::getKnobValue() const
{
    return (float) knob.getValue();
}

void ParameterRandomizerItem::setKnobValue (float value)
{
    // Silent, so that the parameter is written once, below, and not a second time through
    // onValueChange. The value should lie in 0..1: the knob limits it, but the parameter gets the
    // number as given.
    knob.setValue (value, juce::dontSendNotification);

    if (auto* parameter = getParameter())
        parameter->setValueNotifyingHost (value);
}

void ParameterRandomizerItem::followParameter()
{
    auto* parameter = getParameter();

    if (parameter == nullptr)
        return;

    const auto value = parameter->getValue();

    // Differences below a millionth count as no movement. After setKnobValue() a parameter that
    // kept its value therefore causes no flash, while one that snapped from 0.3 to 0.25 moves the
    // knob.
    if (std::abs (value - (float) knob.getValue()) < 1.0e-6f)
        return;

    knob.setValue (value, juce::dontSendNotification);

    // The knob has been updated by now; just the flash and the scrolling are left out, as many
    // rows can change in one randomise.
    if (editor.isRandomising())
        return;

    lamp.flash (steelBlue);
    editor.scrollToItem (*this);
}

std::unique_ptr<juce::XmlElement> ParameterRandomizerItem::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (DocumentNames::randomizerItem);
    xml->setAttribute ("ParameterIndex", parameterIndex);
    xml->setAttribute ("Hold", isHeld() ? "1" : "0");
    xml->addChildElement (curve.createXml().release());
    return xml;
}

//==============================================================================
void ParameterRandomizerItem::buttonClicked (juce::Button* button)
{
    if (button == &probabilityButton)
    {
        showCurveMenu();
    }
    else if (button == &holdButton)
    {
        // The other rows get the opposite of this row's state: when this one is held they are
        // released, and when it is released they are held.
        if (juce::ModifierKeys::getCurrentModifiers().isShiftDown())
            editor.setHoldOfOtherItems (*this, ! holdButton.getToggleState());
    }
    else if (button == &removeButton)
    {
        // Removing the row at once would destroy the button whose click is still being handled, so
        // it waits for the message loop. A second queued removal finds a null pointer and does
        // nothing.
        juce::Component::SafePointer<ParameterRandomizerItem> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                self->editor.removeItem (self->parameterIndex);
        });
    }
}

void ParameterRandomizerItem::showCurveMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Probability curve");
    menu.addItem (linear, "Linear");
    menu.addItem (sine, "Sine");
    menu.addItem (logarithmic, "Logarithmic");
    menu.addItem (square, "Square");
    menu.addSeparator();
    menu.addItem (invert, "Invert");
    menu.addItem (reverse, "Reverse");
    menu.addItem (smooth, "Smooth");
    menu.addSeparator();
    menu.addItem (loadCurve, "Load Curve...");
    menu.addItem (saveCurve, "Save Curve...");

    juce::Component::SafePointer<ParameterRandomizerItem> self (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&probabilityButton), [self] (int result)
    {
        if (self == nullptr || result == 0)
            return;

        auto& c = self->curve;
        // The present output limits are handed to the new shape, so choosing Sine on a curve
        // limited to 20..80 keeps those limits.
        const auto low = c.getOutputLow(), high = c.getOutputHigh();

        switch (result)
        {
            case linear:      c.setCurveFromFunction (KVVisualScaleEditor::linearShape, low, high, false); break;
            case sine:        c.setCurveFromFunction (KVVisualScaleEditor::sineShape, low, high, false); break;
            case logarithmic: c.setCurveFromFunction (KVVisualScaleEditor::logShape, low, high, false); break;
            case square:      c.setCurveFromFunction (KVVisualScaleEditor::squareShape, low, high, false); break;
            case invert:      c.invertCurve(); break;
            case reverse:     c.reverseCurve(); break;
            case smooth:      c.smoothCurve(); break;
            case loadCurve:   c.loadWithDialog(); break;
            case saveCurve:   c.saveWithDialog(); break;
            default:          break;
        }

        self->probabilityButton.repaint();
    });
}

//==============================================================================
void ParameterRandomizerItem::resized()
{
    const int w = getWidth();
    // The 232 is the left edge at 224 plus a margin of 8: a row 640 wide gives a name 408 wide,
    // and a row narrower than 232 gives a width of zero, not a negative one.
    nameLabel.setBounds (224, 12, juce::jmax (0, w - 232), 24);
    valuePanel.setBounds (168, 4, 40, 40);
    knob.setBounds (valuePanel.getBounds());

    auto lampArea = nameLabel.getBounds().reduced (4);
    lamp.setBounds (lampArea.withWidth (juce::jmax (0, lampArea.getWidth())).withHeight (juce::jmax (0, lampArea.getHeight())));
}

void ParameterRandomizerItem::paint (juce::Graphics& g)
{
    // Rows at even child positions are lightened, so the striping follows the order of the
    // children and shifts when a row is removed.
    if (auto* parent = getParentComponent(); parent != nullptr && parent->getIndexOfChildComponent (this) % 2 == 0)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    const auto label = nameLabel.getBounds();
    // A component paints before its children, so this box lies behind the name and the lamp.
    drawRoundedBoxWithShadow (g, label.getX(), label.getY(), label.getWidth(), label.getHeight(), 4);

    g.setColour (juce::Colour (0x64c5c3cf));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);
}
