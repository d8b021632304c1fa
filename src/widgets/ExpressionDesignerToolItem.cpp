/*
 * Implements one row of the point list: a point's position, its optional formula and the a, b and
 * c knobs. The knobs hold the numbers as fractions and the text field holds the formula; the value
 * labels mirror the knobs. User edits arrive through knobValueChanged, valueTyped,
 * expressionEdited or buttonClicked, and a changed value or formula ends in a request to the
 * owning list to recompute the curve. fillPoint copies the row into a point and refreshes the
 * labels in the same pass. setValues loads a row and createXml stores it, neither asking for a
 * recomputation.
 */
#include "widgets/ExpressionDesignerToolItem.h"

#include "ui/PathShapes.h"

#include "base/DocumentNames.h"
#include "base/FileHelpers.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/KVButton.h"
#include "ui/KVEditableLabel.h"
#include "ui/MessageBoxes.h"
#include "widgets/ExpressionDesignerToolListPanel.h"
#include "widgets/VantorKnob.h"

#include <cmath>

juce::String doubleToStringWithSignificantDigits (double value, int digits)
{
    // Zero needs its own branch, because log10 of 0 is minus infinity and gives no usable digit
    // count.
    if (value == 0.0)
        return "0.0" + juce::String::repeatedString ("0", juce::jmax (0, digits - 2));

    // The number of decimals to keep. For 0.05 with 3 digits, log10 is about -1.3, its ceiling is
    // -1 and d becomes 4, so the text is "0.0500". For large values d goes negative and the
    // rounding falls on whole digits: 12345 has d = -2 and rounds to 12300.
    const int d = digits - (int) std::ceil (std::log10 (std::abs (value)));
    const double scale = std::pow (10.0, d);
    const double rounded = std::round (value * scale) / scale;
    return juce::String (rounded, juce::jmax (d, 0));
}

namespace
{
// These three arrays are indexed together by knobX to knobC and must keep the same order. The
// names also end the component names, such as "knobX" and "labelX", which findControl can look up.
constexpr const char* knobNames[] = { "X", "Y", "A", "B", "C" };
constexpr const char* captionTexts[] = { "x", "y", "a", "b", "c" };
constexpr int knobLeft[] = { 60, 127, 436, 502, 568 };

juce::Font rowFont()   { return juce::Font (15.0f); }

/** The remove icon: a crimson disc with a cross cut out of it. */
juce::Drawable* makeRemoveIcon()
{
    juce::Path cross;
    PathShapes::addPolyline (cross, { { 5.0f, 5.0f }, { 11.0f, 11.0f } });
    PathShapes::addPolyline (cross, { { 11.0f, 5.0f }, { 5.0f, 11.0f } });

    juce::Path icon;
    icon.addEllipse (0.0f, 0.0f, 16.0f, 16.0f);
    juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded).createStrokedPath (cross, cross);
    icon.addPath (cross);
    // Even-odd filling leaves empty what is covered twice, by the disc and by one stroke, and so
    // turns the strokes into holes.
    icon.setUsingNonZeroWinding (false);

    auto* drawable = new juce::DrawablePath();
    drawable->setPath (icon);
    drawable->setFill (juce::Colour (0xffdc143c));
    return drawable;
}

// Maps 0 to 100 percent onto 0 to 127, rounded to the nearest whole number: 50 percent is 63.5 and
// shows as "64 M".
juce::String midiText (double percent)
{
    return juce::String ((int) std::round (percent * 127.0 / 100.0)) + " M";
}
} // namespace

ExpressionDesignerToolItem::ExpressionDesignerToolItem (ExpressionDesignerToolListPanel& list)
    : owner (list)
{
    positionLabel = std::make_unique<juce::Label> ("lblPosition");
    positionLabel->setFont (rowFont());
    positionLabel->setColour (juce::Label::textColourId, juce::Colour (0x8cffffff));
    positionLabel->setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (*positionLabel);

    removeButton = std::make_unique<KVButton> ("btnRemove");
    removeButton->setImage (makeRemoveIcon());
    removeButton->setTooltip ("Remove this point");
    removeButton->addListener (this);
    addAndMakeVisible (*removeButton);

    const auto arrowColour = juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x7f);
    // An arrow's direction is a fraction of a full clockwise turn from pointing right, so 0.75
    // points up and 0.25 points down.
    upButton = std::make_unique<juce::ArrowButton> ("btnUp", 0.75f, arrowColour);
    upButton->setTooltip ("Move this item up");
    downButton = std::make_unique<juce::ArrowButton> ("btnDown", 0.25f, arrowColour);
    downButton->setTooltip ("Move this item down");

    for (auto* b : { upButton.get(), downButton.get() })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (int i = 0; i < numKnobs; ++i)
    {
        auto caption = std::make_unique<juce::Label> ("caption" + juce::String (knobNames[i]), captionTexts[i]);
        caption->setFont (rowFont());
        caption->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*caption);
        captions[(size_t) i] = std::move (caption);

        auto area = std::make_unique<juce::Component> ("pnlValue" + juce::String (knobNames[i]));
        area->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*area);
        knobAreas[(size_t) i] = std::move (area);

        auto knob = std::make_unique<VantorKnob> (nullptr, 16);
        knob->setName ("knob" + juce::String (knobNames[i]));
        knob->showResizeFrames (false);
        knob->look().setCaptionArea (false, 0);
        knob->getCaptionLabel().setVisible (false);
        knob->look().setBackPlateVisible (false);
        knob->valueCallback = [this] (PanelWidget* w, float v) { knobValueChanged (w, v); };
        addAndMakeVisible (*knob);
        knobs[(size_t) i] = std::move (knob);

        std::unique_ptr<KVTouchKeypad::LabelWithDialpad> label;
        const bool percent = i == knobX || i == knobY;

        // X and Y are typed in percent while their knobs hold fractions, so the callback below
        // divides by 100: typing 50 sets the knob to 0.5. A, B and C are typed as the knobs hold
        // them, from 0 to 1.
        if (percent)
        {
            label = std::make_unique<KVTouchKeypad::DblMidiLabelWithDialpad> ("label" + juce::String (knobNames[i]), juce::String());
            label->setRange (0.0, 100.0, "-1234567890.:");
        }
        else
        {
            label = std::make_unique<KVTouchKeypad::DblLabelWithDialpad> ("label" + juce::String (knobNames[i]), juce::String());
            label->setRange (0.0, 1.0, "-1234567890.:");
        }

        label->setFont (rowFont());
        label->setJustificationType (juce::Justification::centred);
        label->onValueEntered = [this, i, percent] (juce::String, double v) { valueTyped (i, percent ? v / 100.0 : v); };
        addAndMakeVisible (*label);
        valueLabels[i] = std::move (label);
    }

    labelXMidi = std::make_unique<juce::Label> ("labelXMIDI");
    labelYMidi = std::make_unique<juce::Label> ("labelYMIDI");

    for (auto* l : { labelXMidi.get(), labelYMidi.get() })
    {
        l->setFont (rowFont());
        l->setJustificationType (juce::Justification::centred);
        l->setTooltip ("MIDI equivalent of value");
        addAndMakeVisible (l);
    }

    expression = std::make_unique<KVEditableLabel> ("edtNonLinear", juce::String());
    expression->setFont (rowFont());
    expression->setJustificationType (juce::Justification::centred);
    expression->setEditable (true, true, false);
    expression->setText ("!@#$%Enter an expression", juce::dontSendNotification);
    expression->setTooltip ("Optional: use an expression to define the curve shape");
    expression->onTextChange = [this] { expressionEdited(); };
    addAndMakeVisible (*expression);

    const auto makeButton = [this] (const char* name, const char* text, juce::uint32 colour)
    {
        auto b = std::make_unique<juce::TextButton> (name);
        b->setButtonText (text);
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (colour));
        b->addListener (this);
        addAndMakeVisible (*b);
        return b;
    };

    sinButton = makeButton ("btnSin", "sin", 0xffd2691e);
    logButton = makeButton ("btnLog", "log", 0xffd2691e);
    sqrtButton = makeButton ("btnSqrt", "sqrt", 0xffd2691e);
    clearButton = makeButton ("btnClear", "CLR", 0xffdc143c);
    clearButton->setTooltip ("Clear equation");

    // Has to come last: it runs resized, which places the controls created above and would meet
    // null pointers any earlier.
    setSize (rowWidth, rowHeight);
}

ExpressionDesignerToolItem::~ExpressionDesignerToolItem()
{
    // The callbacks capture this; once cleared, they cannot reach the row while its members are
    // being destroyed.
    for (auto& knob : knobs)
        knob->valueCallback = nullptr;
}

float ExpressionDesignerToolItem::getKnobValue (int index) const
{
    return knobs[(size_t) index]->currentValue();
}

juce::String ExpressionDesignerToolItem::getExpressionText() const
{
    return expression->getText();
}

void ExpressionDesignerToolItem::setExpressionText (const juce::String& text, juce::NotificationType notification)
{
    // An unchanged text sends no notification; the presets still set their knobs, so
    // the row is refreshed and the curve computed here as for a changed text.
    if (notification != juce::dontSendNotification && expression->getText() == text)
    {
        expressionEdited();
        return;
    }

    expression->setText (text, notification);
}

void ExpressionDesignerToolItem::setKnob (int index, float value)
{
    knobs[(size_t) index]->setValue (value, {});
}

// Loads a whole row at once. Here x and y are knob fractions, not the percent that fillPoint hands
// out. The caller has to request the recomputation itself once its rows are complete.
void ExpressionDesignerToolItem::setValues (double x, double y, const juce::String& text, double a, double b, double c)
{
    // While this is true, knobValueChanged returns at once, so a half-loaded row starts no
    // recomputation; the earlier value comes back on leaving the method.
    const juce::ScopedValueSetter<bool> quiet (settingValues, true);
    setKnob (knobX, (float) x);
    setKnob (knobY, (float) y);
    expression->setText (text, juce::dontSendNotification);
    setKnob (knobA, (float) a);
    setKnob (knobB, (float) b);
    setKnob (knobC, (float) c);
    updateExpressionState();
}

void ExpressionDesignerToolItem::fillPoint (KVVisualScaleEditor::DesignerPoint& point)
{
    // The point takes x and y in percent, but a, b and c as they are: 0.5 on knob X gives x = 50,
    // the label "50.0" and the MIDI text "64 M".
    point.x = (double) getKnobValue (knobX) * 100.0;
    point.y = (double) getKnobValue (knobY) * 100.0;
    point.a = (double) getKnobValue (knobA);
    point.b = (double) getKnobValue (knobB);
    point.c = (double) getKnobValue (knobC);
    point.expression = expression->getText().trim();

    valueLabels[knobX]->setText (doubleToStringWithSignificantDigits (point.x, 3), juce::dontSendNotification);
    labelXMidi->setText (midiText (point.x), juce::dontSendNotification);
    valueLabels[knobY]->setText (doubleToStringWithSignificantDigits (point.y, 3), juce::dontSendNotification);
    labelYMidi->setText (midiText (point.y), juce::dontSendNotification);

    for (int i : { (int) knobA, (int) knobB, (int) knobC })
        valueLabels[i]->setText (juce::String ((double) getKnobValue (i), 3), juce::dontSendNotification);

    updateExpressionState();
}

// Stores the knob values as fractions, so x and y are a hundredth of what fillPoint reports.
std::unique_ptr<juce::XmlElement> ExpressionDesignerToolItem::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::userCurveElement);
    e->setAttribute ("knobX", (double) getKnobValue (knobX));
    e->setAttribute ("knobY", (double) getKnobValue (knobY));

    const auto text = expression->getText().trim();
    // Whoever reads this attribute has to decode it from Base64 first; a formula of blanks only is
    // stored as an empty attribute.
    e->setAttribute ("expression", text.isEmpty() ? juce::String() : juce::Base64::toBase64 (text));

    e->setAttribute ("knobA", (double) getKnobValue (knobA));
    e->setAttribute ("knobB", (double) getKnobValue (knobB));
    e->setAttribute ("knobC", (double) getKnobValue (knobC));
    return e;
}

void ExpressionDesignerToolItem::updateExpressionState()
{
    // Y and a formula exclude each other on screen: the Y controls hide as soon as the trimmed
    // text is not empty. The knob keeps its value meanwhile, and fillPoint and createXml still
    // pass it on.
    const bool showY = expression->getText().trim().isEmpty();
    captions[knobY]->setVisible (showY);
    knobs[knobY]->setVisible (showY);
    valueLabels[knobY]->setVisible (showY);
    labelYMidi->setVisible (showY);
}

void ExpressionDesignerToolItem::knobValueChanged (PanelWidget* knob, float value)
{
    if (settingValues)
        return;

    // With Shift held, turning X or Y also sets the same knob in the row above, if there is one,
    // so the two points share that coordinate. The key counts as held if either the live state or
    // the last event says so. The recomputation follows afterwards and thus sees both rows
    // changed.
    if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown()
        || juce::ModifierKeys::currentModifiers.isShiftDown())
    {
        for (int i : { (int) knobX, (int) knobY })
        {
            if (knob == knobs[(size_t) i].get())
                if (auto* above = owner.getItemAbove (*this))
                    above->setKnob (i, value);
        }
    }

    owner.recalculateCurve();
}

void ExpressionDesignerToolItem::valueTyped (int index, double value)
{
    setKnob (index, (float) value);
    owner.recalculateCurve();
}

void ExpressionDesignerToolItem::expressionEdited()
{
    updateExpressionState();
    owner.recalculateCurve();
}

void ExpressionDesignerToolItem::buttonClicked (juce::Button* button)
{
    if (button == sinButton.get())
    {
        // The presets set their knobs before the text, because the synchronous text notification
        // recomputes the curve and must find the new values. A sine stays within -1 and 1, so
        // these settings keep the result between 0.15 and 0.65.
        setKnob (knobA, 0.25f);
        setKnob (knobB, 0.4f);
        setKnob (knobC, 0.4f);
        setExpressionText ("a*sin(100*b*x/pi)+c", juce::sendNotificationSync);
    }
    else if (button == logButton.get())
    {
        // C keeps its setting, since this formula does not use it; the square root preset likewise
        // touches only A.
        setKnob (knobA, 0.245f);
        setKnob (knobB, 1.0f);
        setExpressionText ("log(10*b*(x+a/2))", juce::sendNotificationSync);
    }
    else if (button == sqrtButton.get())
    {
        setKnob (knobA, 0.678f);
        setExpressionText ("sqrt(x*a)", juce::sendNotificationSync);
    }
    else if (button == clearButton.get())
    {
        // Emptying the text also brings the Y controls back, through expressionEdited.
        setExpressionText ({}, juce::sendNotificationSync);
    }
    else if (button == removeButton.get())
    {
        // At least one row has to remain. After removeItem this row no longer exists, so no member
        // may be touched once that call returns.
        if (owner.getNumItems() < 2)
            showWarningBox ("Not allowed", "You cannot remove the last point.", false);
        else
            owner.removeItem (*this);   // deletes this row
    }
    else if (button == upButton.get())
    {
        owner.moveItem (*this, -1);
    }
    else if (button == downButton.get())
    {
        owner.moveItem (*this, 1);
    }
}

// Looks at direct children only and returns the first match, or null when none has the name.
juce::Component* ExpressionDesignerToolItem::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

void ExpressionDesignerToolItem::paint (juce::Graphics& g)
{
    // The shading follows the row's current place, with rows 0, 2, 4 and so on lightened, so a row
    // that moves needs repainting.
    const int index = owner.indexOf (*this);

    if (index % 2 == 0)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x0c));

    g.setColour (juce::Colour (0x64ffffff));
    g.fillRect (0, getHeight() - 1, getWidth(), 1);

    g.setColour (juce::Colour (0x31f0ffff));
    // Starts outside the row, so only the part up to x = 33 and y = 24 shows: a tab behind the
    // position number with just its lower right corner rounded.
    g.fillRoundedRectangle (-24.0f, -16.0f, 57.0f, 40.0f, 10.0f);
}

void ExpressionDesignerToolItem::resized()
{
    const int w = getWidth();
    // The number comes from the row's place in the list and is written only here, so resized has
    // to run again after rows move. Numbers below 10 get a leading zero: index 0 shows as "01".
    const int position = owner.indexOf (*this) + 1;
    positionLabel->setText (position < 10 ? "0" + juce::String (position) : juce::String (position),
                            juce::dontSendNotification);

    positionLabel->setBounds (0, 0, 32, 24);
    removeButton->setBounds (34, 0, 20, 20);
    upButton->setBounds (8, 36, 16, 10);
    downButton->setBounds (8, 52, 16, 10);

    for (int i = 0; i < numKnobs; ++i)
    {
        captions[(size_t) i]->setBounds (knobLeft[i], -1, 48, 18);
        knobAreas[(size_t) i]->setBounds (knobLeft[i], 17, 48, 48);
        knobs[(size_t) i]->setBounds (knobAreas[(size_t) i]->getBounds());
    }

    valueLabels[knobX]->setBounds (50, 67, 68, 20);
    valueLabels[knobY]->setBounds (119, 67, 68, 20);
    labelXMidi->setBounds (50, 96, 68, 20);
    labelYMidi->setBounds (119, 96, 68, 20);
    // The only control whose width follows the row: its right edge stays 232 pixels from the row's
    // right edge.
    expression->setBounds (192, -1, w - 424, 20);
    sinButton->setBounds (195, 30, 40, 24);
    logButton->setBounds (243, 30, 40, 24);
    sqrtButton->setBounds (291, 30, 48, 24);
    clearButton->setBounds (347, 30, 72, 24);
    valueLabels[knobA]->setBounds (436, 67, 48, 20);
    valueLabels[knobB]->setBounds (502, 67, 48, 20);
    valueLabels[knobC]->setBounds (568, 67, 48, 20);
}
