/*
 * Gives the base class's slider its eleven styles, each with an orientation and colours. The
 * constructor fixes style and size first, then calls setWidgetStyle, which also handles later
 * changes and turns the box when the orientation differs. The highlight colour leaves through
 * getWidgetLook, since paint itself draws nothing.
 */
#include "widgets/VantorSlider.h"

#include "ui/DefaultLookAndFeel.h"

namespace
{
    /** A colour brightened as the toolkit does by 5.0: each channel 255 - (255 - c) / 6. */
    juce::uint32 brightened (juce::uint32 argb)
    {
        // Integer division: 70 becomes 255 - 185 / 6 = 225, and 0 becomes 213.
        auto channel = [argb] (int shift) { return (juce::uint32) (255 - (255 - (int) ((argb >> shift) & 0xff)) / 6) << shift; };
        return (argb & 0xff000000u) | channel (16) | channel (8) | channel (0);
    }

    /** Base colour (0: none) and highlight colour of the styles 4 to 10. */
    const juce::uint32 sliderColours[7][2] = {
        { 0xff4682b4, 0xff4682b4 }, { 0xffff0000, 0xff8b0000 }, { 0xff800080, 0xff800080 },
        { 0xff008000, 0xff006400 }, { 0xffffff00, 0xffb29506 }, { 0xffffa500, 0xffff8c00 },
        { 0xff00ffff, 0xff008b8b },
    };
}

VantorSlider::VantorSlider (RackSpace* owner, int sliderStyle)
    : SliderBasedWidget (owner, VantorWidget::Type::slider, juce::Slider::LinearVertical)
{
    if (sliderStyle < 0 || sliderStyle >= numStyles)
        sliderStyle = 1;

    // Assigned before isVertical() reads it; setWidgetStyle below then finds no change of
    // orientation and keeps the size.
    style = sliderStyle;
    slider.setSliderStyle (isVertical() ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
    slider.setValue (50.0, juce::dontSendNotification);
    value = 0.5f;

    look().setBackPlate (11);
    look().setBackPlateVisible (true);

    if (isVertical())
        setSize (40, 120);
    else
        setSize (120, 48);

    look().setCaptionProportion (14.0 / getHeight());
    look().setCaptionHeightPending (true);
    setWidgetStyle (sliderStyle);

    if (highlightColour != 0)
        valueState().getScaleEditor().setCurveColour (highlightColour);

    slider.setDoubleClickReturnValue (true, valueState().getModel().getResetValue() * 100.0);
}

VantorSlider::~VantorSlider() = default;

juce::Point<int> VantorSlider::computeImageOffset() const
{
    const int body = look().getImageAreaHeight (getHeight());

    if (WidgetLook::isVerticalSliderStyle (style))
        return { getWidth() / 2 - 20, 0 };
    // May be negative: a body of 34 gives 17 - 40 = -23.
    return { 0, body / 2 - 40 };
}

void VantorSlider::setWidgetStyle (int newStyle)
{
    // Reset first, so a change from style 5 to 1 does not keep the red.
    fillColour = 0xffffffff;
    highlightColour = 0xfff5f5f5;

    if ((unsigned) newStyle < (unsigned) numStyles)
    {
        const bool wasVertical = isVertical(), willBeVertical = WidgetLook::isVerticalSliderStyle (newStyle);

        if (wasVertical != willBeVertical)
        {
            // The widget turns by a quarter around its centre; the caption stays below.
            const auto centre = getBounds().getCentre();
            const int body = getHeight() - (look().isCaptionShown() ? captionLabel.getHeight() : 0);
            // A 40 x 120 slider with a 14-pixel caption has a body of 106 and becomes 106 x 54:
            // the old width plus the caption.
            const int newWidth = body, newHeight = getHeight() + getWidth() - body;
            setBounds (juce::Rectangle<int> (newWidth, newHeight).withCentre (centre));
            slider.setSliderStyle (willBeVertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
            slider.repaint();
        }

        style = newStyle;
    }

    // Tests the current style, so a rejected newStyle still gets the colours of the style kept.
    // Styles 4 to 10 map to rows 0 to 6.
    if (style >= 4)
    {
        fillColour = brightened (sliderColours[style - 4][0]);
        highlightColour = sliderColours[style - 4][1];
    }

    resized();
    repaint();
}

WidgetLook VantorSlider::getWidgetLook() const
{
    auto look = VantorWidget::getWidgetLook();
    look.rangeColour = juce::Colour (highlightColour);
    return look;
}

// Left empty to replace the base's paint, which would fill an orange bar up to the value.
void VantorSlider::paint (juce::Graphics&)
{
}

