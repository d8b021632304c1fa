// What a widget shows while it is turned: the plug-in's own value text with its unit,
// a long bare number rounded for reading; and a knob on the three-band equaliser that
// shows "dB" while it turns.
#include "EqualiserRack.h"
#include "RecordingWidgetHost.h"
#include "Screenshot.h"
#include "WidgetLookDoubles.h"
#include "widgets/ParameterValueText.h"

#include <gtest/gtest.h>

#include <iostream>

// format() gets the value text and the unit as separate strings, and each row gives one such pair
// with the text a widget should show for it.
TEST (ParameterValueText, TheUnitFollowsAndLongBareNumbersAreRounded)
{
    // Rounding depends on size: 123.456 becomes 123, 4.366899 becomes 4.4, 0.366899 becomes 0.37
    // and 0.0123456 becomes 0.012. A negative zero loses its sign, outer spaces are trimmed, and
    // text that is no plain number, such as "1.2.3" or "1/4", stays as it is. A unit already at
    // the end is not added twice, and empty text stays empty even with a unit.
    const struct { const char* text; const char* unit; const char* shown; } cases[] =
    {
        { "4.366899", "s", "4.4 s" },        { "4.366899", "", "4.4" },          { "-12.345678", "dB", "-12.3 dB" },
        { "0.000000", "dB", "0.0 dB" },      { "-0.00000", "dB", "0.0 dB" },    { "123.456", "Hz", "123 Hz" },
        { "0.366899", "s", "0.37 s" },       { "0.0123456", "s", "0.012 s" },    { "4.4", "s", "4.4 s" },
        { "12", "%", "12 %" },               { "0.05", "", "0.05" },             { "-6.0 dB", "dB", "-6.0 dB" },
        { "Off", "", "Off" },                { "1/4", "note", "1/4 note" },      { "-inf", "dB", "-inf dB" },
        { "1.2.3", "", "1.2.3" },            { "", "dB", "" },                   { "  7.26000 ", " ms ", "7.3 ms" },
        { "50.0%", "%", "50.0%" },           { "+3.14159", "", "3.1" },
    };
    for (auto& c : cases)
        EXPECT_EQ (ParameterValueText::format (c.text, c.unit), juce::String (c.shown)) << c.text << " / " << c.unit;
}

TEST (ParameterValueText, AKnobOnTheEqualiserShowsThePlugInsTextWithItsUnitWhileTurned)
{
    kvtest::catalogueLookAndFeel();
    kvtest::EngineTestEnvironment env;
    kvtest::RecordingWidgetHost host;
    kvtest::EqualiserRack r { env };
    ASSERT_GT (r.eqId, 0u);

    auto& parameter = r.parameter (0);
    const auto unit = parameter.getLabel().trim();
    // An empty unit would reduce the suffix checks below to a lone space, so the test stops here.
    ASSERT_TRUE (unit.isNotEmpty()) << "the equaliser's first parameter has a unit";

    auto& knob = r.addWidget (0);
    knob.setSize (120, 120);
    knob.setWidgetValue (0.37f, false);
    r.settle();

    const auto shown = knob.getCaptionLabel().getText();
    const auto own = parameter.getCurrentValueAsText();
    EXPECT_TRUE (shown.endsWith (" " + unit)) << shown.toStdString() << " (the plug-in's text: " << own << ")";
    const auto number = shown.upToLastOccurrenceOf (" " + unit, false, false);
    // Rounding to one decimal moves a value by at most 0.05; the extra 0.001 leaves room for
    // floating-point error.
    EXPECT_NEAR (number.getDoubleValue(), own.getDoubleValue(), 0.051) << shown;
    // Without a decimal point the part after it is empty, so a whole number passes too.
    EXPECT_LE (number.fromFirstOccurrenceOf (".", false, false).length(), 1) << shown;

    auto& view = kvtest::panelsOf (r.rack);
    view.setSize (600, 400);
    auto* panel = view.getPanel (0);
    ASSERT_NE (panel, nullptr);
    knob.placement().setRelativeWidth (0.2);
    knob.placement().setRelativeHeight (0.8);
    knob.placement().setRelativeX (0.5);
    knob.placement().setRelativeY (0.5);
    // The checks are done by now; this layout only gives the knob its place in the picture.
    panel->resized();
    kvtest::saveScreenshot (*panel, "widget_knob_value_with_unit");
    std::cout << "turned: " << shown << " (the plug-in's own text: " << own << ")" << std::endl;
}
