#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/**
    Everything the look-and-feel reads of a panel widget (knob, slider, button, label,
    meter, shape) when it draws it: its style, back plate, indicators, marks and
    colours. A widget fills one through WidgetLookSource::getWidgetLook whenever it is
    drawn; test doubles fill one directly.

    The fields mirror the widget's own properties (and the WIDGET attributes named
    beside them); the defaults are those of a fresh widget without a back plate.
*/
struct WidgetLook
{
    /** The widget kinds of the widget factory. */
    enum Kind { knob = 0, meter = 1, slider = 2, button = 3, label = 4, shape = 5 };

    /** Back plates: 0 to 5 and 11 are pictures, 5, 8, 9 and 10 are drawn by
        drawWidgetFrame, 7 means none. */
    enum BackPlate
    {
        knobScaleMinMax = 0, knobScaleNumbers = 1, knobPointer = 2, knobScaleBalance = 3,
        switchLegend = 4, roundedPlate = 5, none = 7, tapeAcross = 8, tapeDown = 9,
        outlinedBox = 10, texturedSquare = 11
    };

    /** The ring drawn around a knob that shows its range and value. */
    struct Ring
    {
        float radiusFactor = 0.76f;         ///< ring radius as a part of the knob's radius
        juce::Colour colour { 0xffff0000 }; ///< ring (and above-centre) colour
        juce::Colour colourBelowCentre { 0xff4682b4 };
        float thickness = 7.0f;             ///< at the design size
        float alpha = 0.6f;
        float startAngle = -2.3561945f;     ///< radians, clockwise from twelve o'clock
        float endAngle = 2.3561945f;
        float centre = 0.0f;                ///< 0: one-sided ring; above 0: ring from this value
    };

    Kind kind = knob;
    int width = 0;                  ///< the widget's size
    int height = 0;
    int styleIndex = 0;             ///< "style"
    int backPlate = none;           ///< "backPlate", 0 to 11
    bool backPlateVisible = false;  ///< "backPlateVisible"
    int displayRange = 1;           ///< "displayRange": 2 shows the range and value indicators

    juce::String groupName;         ///< empty for none
    int radioGroup = 0;             ///< buttons only; 0 for none
    bool ignoresMouse = false;      ///< "widgetIgnoresMouse"
    bool inRackspace = false;       ///< the widget belongs to a rackspace

    /** Where the style image starts inside the widget (stored at its last layout). */
    juce::Point<int> imageOffset;

    juce::Colour tapeColour { 0xaffff0c6 };     ///< colour 1000: the tape of back plates 8 and 9
    juce::Colour backgroundColour;              ///< "bckgColor"
    juce::Colour outlineColour;                 ///< "outlineColor"
    int outlineThickness = 0;                   ///< "outlineThick"
    int outlineRoundness = 0;                   ///< "outlineRound"

    /** The scale curve: 1001 points in percent, indexed by
        round ((value - curveMinimum) x curveScale). Null: the straight line, 100 x value. */
    const float* curvePoints = nullptr;
    double curveMinimum = 0.0;
    double curveScale = 1000.0;

    /** The displayed range (the range slider's minimum and maximum), in percent. */
    float rangeMinimumPercent = 0.0f;
    float rangeMaximumPercent = 100.0f;

    Ring ring;                      ///< knobs
    int designWidth = 80;           ///< the size the ring thickness is given for
    int designHeight = 80;

    juce::Colour rangeColour { 0xff4682b4 };    ///< sliders: range and value segments

    //==============================================================================
    /** Knob style 9, the expression pedal (drawn with bars instead of a ring). */
    static constexpr int expressionPedalStyle = 9;

    bool isDrawbar() const noexcept          { return kind == knob && styleIndex >= 10 && styleIndex <= 12; }
    bool isExpressionPedal() const noexcept  { return kind == knob && styleIndex == expressionPedalStyle; }
    bool isLabel() const noexcept            { return kind == label; }
    bool canShowLock() const noexcept        { return kind != meter; }

    /** Slider styles 1 and 3 to 10 are vertical; 0 and 2 horizontal. */
    static bool isVerticalSliderStyle (int style) noexcept   { return style == 1 || (style >= 3 && style <= 10); }

    /** The value v (0..1) mapped through the scale curve, as a part of the whole, 0..1. */
    float getMappedValue (double v) const noexcept
    {
        if (std::isnan (v))
            v = 0.0;

        double percent = v * 100.0;
        const double k = std::round ((v - curveMinimum) * curveScale);

        if (curvePoints != nullptr && k >= 0.0 && k <= 1000.0)
            percent = curvePoints[(int) k];
        else if (curvePoints != nullptr)
            percent = v;

        return juce::jlimit (0.0f, 1.0f, (float) (percent / 100.0));
    }

    float getRangeMinimum() const noexcept   { return rangeMinimumPercent / 100.0f; }
    float getRangeMaximum() const noexcept   { return rangeMaximumPercent / 100.0f; }
};
