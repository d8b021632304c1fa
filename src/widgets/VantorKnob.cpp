/*
 * Turns a style number into the look and behaviour of a rotary knob. setWidgetStyle() fills the
 * ring, back plate and highlight from a table row, then adds the special cases; getWidgetLook()
 * packs the result for paint(), which leaves the drawing to the look-and-feel. Value handling
 * stays in the base class, and changeFromUser() adds an optional callback after it. The
 * constructor applies the style before it picks sizes and start values, since those depend on it.
 */
#include "widgets/VantorKnob.h"

#include "base/LifecycleTrace.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/WidgetStyleCatalogue.h"

namespace
{
    constexpr float degrees (float d) noexcept   { return d * juce::MathConstants<float>::pi / 180.0f; }

    /** A knob style's row: back plate (-1: the metal set), ring radius (0: unchanged),
        ring colour, highlight colour. */
    struct KnobStyle
    {
        int backPlate;
        float radius;
        juce::uint32 ringColour, highlight;
    };

    constexpr int metal = -1;

    // Indexed by style number, so the row order is fixed: a row inserted in the middle would shift
    // the later looks away from the tests for styles 4, 6, 8, 9 and 10 to 12.
    const KnobStyle knobStyles[VantorKnob::numStyles] = {
        { 1, 0.68f, 0xff4682b4, 0xff4682b4 },   // blue
        { 1, 0.68f, 0xff228b22, 0xff228b22 },   // green
        { 1, 0.68f, 0xfff5f5f5, 0xfff5f5f5 },   // grey
        { 1, 0.68f, 0xff621ea1, 0xff621ea1 },   // purple
        { 3, 0.68f, 0xffff0000, 0xff8b0000 },   // balance
        { metal, 0.9f, 0xffffffff, 0xffd3d3d3 },
        { 2, 0.9f, 0xffffffff, 0xfff5f5f5 },    // old school
        { 0, 0.9f, 0xffffffff, 0xfff5f5f5 },    // metal angled
        { 2, 0.9f, 0xff9acd32, 0xff9acd32 },    // the 11
        { 7, 0.0f, 0xffff4500, 0xffff4500 },    // expression pedal
        { 7, 0.0f, 0xffffffff, 0xfff5f5f5 },    // drawbars
        { 7, 0.0f, 0xffffffff, 0xfff5f5f5 },
        { 7, 0.0f, 0xffffffff, 0xfff5f5f5 },
        { metal, 0.9f, 0xffb22222, 0xffb22222 },
        { 1, 0.68f, 0xffff0000, 0xff8b0000 },   // plastic red
        { 1, 0.68f, 0xff621ea1, 0xff621ea1 },   // plastic purple
        { 1, 0.68f, 0xff228b22, 0xff228b22 },   // plastic green
        { 1, 0.68f, 0xff4682b4, 0xff4682b4 },   // plastic blue
        { metal, 0.9f, 0xfff5f5f5, 0xfff5f5f5 },
        { metal, 0.9f, 0xffffd700, 0xffffd700 },
        { 1, 0.68f, 0xffffff00, 0xffb29506 },   // yellow
        { 1, 0.68f, 0xffff0000, 0xffff0000 },   // red
        { 1, 0.68f, 0xffffa500, 0xffffa500 },   // orange
        { 1, 0.68f, 0xffffffff, 0xffffffff },   // plastic white
        { 1, 0.68f, 0xffffff00, 0xffb29506 },   // plastic yellow
        { 1, 0.68f, 0xffffa500, 0xffffa500 },   // plastic orange
    };
}

VantorKnob::VantorKnob (RackSpace* owner, int knobStyle)
    : SliderBasedWidget (owner, knob, juce::Slider::RotaryVerticalDrag)
{
    LifecycleTrace::created ("VantorKnob");

    setSize (initialWidth, initialHeight);
    // 14 pixels of the initial 80, a share of 0.175.
    look().setCaptionProportion (14.0 / initialHeight);
    look().setCaptionHeightPending (true);

    if (knobStyle < 0 || knobStyle >= numStyles)
        knobStyle = 0;

    // Sets the highlight colour and, for style 4, the reset value, both of which are read further
    // down.
    setWidgetStyle (knobStyle);

    if (knobStyle == 4)
    {
        // The balance knob starts in the middle. Value and slider are set together without a
        // notification, so nothing is sent during construction.
        value = 0.5f;
        slider.setValue (50.0, juce::dontSendNotification);
    }
    else if (knobStyle == 9)
    {
        setSize (100, 140);
    }
    else if (usesFullImageStyle())
    {
        setSize (30, 169);
    }

    if (highlightColour != 0)
        valueState().getScaleEditor().setCurveColour (highlightColour);

    // The base class sets the double-click value only inside setResetValue(), which most styles
    // never reach here. Style 4 gives 0.5 * 100 = 50.
    slider.setDoubleClickReturnValue (true, valueState().getModel().getResetValue() * 100.0);
}

VantorKnob::~VantorKnob()
{
    LifecycleTrace::deleted ("VantorKnob");
}

juce::Point<int> VantorKnob::computeImageOffset() const
{
    if (style >= 10 && style <= 12)
        return {};

    // The strip holds its frames one above the other; its size is the catalogue's,
    // known without making the strip.
    const auto& records = WidgetStyleCatalogue::getKnobRecords();
    if (! juce::isPositiveAndBelow (style, (int) records.size()))
        return {};

    const int w = records[(size_t) style].width, h = records[(size_t) style].height;
    // Frames are square, so the height over the width is their number: a strip 80 wide and 8000
    // high holds 100. A width of 0 or a strip lower than it is wide gives 0 and returns before the
    // division below.
    const int frames = w > 0 ? h / w : 0;
    if (frames <= 0)
        return {};

    const int body = look().getImageAreaHeight (getHeight());
    return WidgetPlacement::getFittedImageOffset (getWidth(), body, w, h / frames);
}

void VantorKnob::setWidgetStyle (int newStyle)
{
    if ((unsigned) newStyle < (unsigned) numStyles)
        style = newStyle;

    // Back to the defaults first, or the thin ring of style 6, the fainter one of style 9 or the
    // raised centre of style 4 would carry over into the next style.
    ring.thickness = 6.0f;
    ring.centre = 0.0f;
    ring.colour = juce::Colour (0xffffffff);
    ring.alpha = 0.4f;
    // JUCE measures clockwise from the top, where 360 lies, so the ring reaches 153 degrees to
    // either side: 360 - 207 and 513 - 360. The metal set below uses 148.5.
    ring.startAngle = degrees (207.0f);
    ring.endAngle = degrees (513.0f);

    const auto& row = knobStyles[style];

    // -1 is a marker and not a plate number, so it must not reach setBackPlate(). These rows take
    // plate 0.
    if (row.backPlate == metal)
    {
        look().setBackPlate (0);
        ring.radiusFactor = 0.9f;
        ring.startAngle = degrees (211.5f);
        ring.endAngle = degrees (508.5f);
    }
    else
    {
        look().setBackPlate (row.backPlate);

        // A radius of 0 keeps the factor from before.
        if (row.radius > 0.0f)
            ring.radiusFactor = row.radius;
    }

    ring.colour = juce::Colour (row.ringColour);
    highlightColour = row.highlight;

    if (style == 4)
    {
        ring.colourBelowCentre = juce::Colour (0xffff0000);
        // The ring is split at half, with red below it, and the reset value matches that centre.
        ring.centre = 0.5f;
        setResetValue (0.5);
    }
    else if (style == 6 || style == 8)
    {
        ring.thickness = 3.0f;
    }
    else if (style == 9)
    {
        ring.alpha = 0.2f;
    }

    // Runs on each call while a drawbar style is current, even when newStyle was out of range and
    // the style did not change.
    if (usesFullImageStyle())
    {
        // A drawbar pulled out lowers the sound: every application turns the curve over.
        valueState().getScaleEditor().invertCurve();
    }

    repaint();
}

// These settings last until the next setWidgetStyle(), which writes the ring colour, thickness and
// alpha again.
void VantorKnob::setLookValues (float radiusFactor, juce::Colour colour, juce::Colour colourBelowCentre,
                                float thickness, float alpha)
{
    ring.radiusFactor = radiusFactor;
    ring.colour = colour;
    ring.colourBelowCentre = colourBelowCentre;
    ring.thickness = thickness;
    ring.alpha = alpha;
    repaint();
}

void VantorKnob::setAuxiliaryLabelsVisible (bool visible)
{
    look().setCaptionShown (visible);
    captionLabel.setVisible (visible);
    // The slider's height depends on whether the caption is shown, so the layout has to be redone:
    // hiding a caption of 14 in a knob of 80 lets the slider grow from 66 to 80.
    resized();
}

WidgetLook VantorKnob::getWidgetLook() const
{
    auto look = VantorWidget::getWidgetLook();
    look.ring = ring;
    // The design size stays 80 by 80 whatever the widget's actual size is.
    look.designWidth = initialWidth;
    look.designHeight = initialHeight;
    look.rangeColour = juce::Colour (highlightColour);
    return look;
}

void VantorKnob::paint (juce::Graphics& g)
{
    // Under any other look-and-feel the knob paints nothing here.
    if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&getLookAndFeel()))
        lf->drawWidgetFrame (g, getWidgetLook());
}

void VantorKnob::changeFromUser (float newValue)
{
    // The change is sent first, so the callback runs after the base class has dealt with it.
    // Slider moves and setWidgetValue() without displayOnly both arrive here; an empty callback is
    // allowed.
    SliderBasedWidget::changeFromUser (newValue);

    if (onValueChanged)
        onValueChanged (newValue);
}
