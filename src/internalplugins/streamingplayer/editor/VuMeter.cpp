/*
 * Shows two audio levels as horizontal bars with signal and clip lamps. A timer reads the shared
 * atomics on the message thread, converts the levels to decibels and passes them to two sliders
 * used purely as displays, which BarLook paints in coloured sections. The lamps are buttons whose
 * toggle state means lit. The bars and the ticks below them use the same linear mapping of the
 * slider range, so a change to the range moves both together.
 */
#include "internalplugins/streamingplayer/editor/VuMeter.h"

#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"

/** A meter bar: dark track, green up to -6 dB, orange to 0 dB, red above. */
class VuMeter::BarLook : public juce::LookAndFeel_V4
{
public:
    // Gives the bar the full bounds of the slider, with no margin for a thumb or text box. The
    // ticks in VuMeter::paint rely on that, since they are placed across the slider's whole width.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& s) override
    {
        juce::Slider::SliderLayout layout;
        layout.sliderBounds = s.getLocalBounds();
        return layout;
    }

    void drawLinearSlider (juce::Graphics& g, int x, int y, int w, int h, float, float, float,
                           juce::Slider::SliderStyle, juce::Slider& s) override
    {
        const juce::Rectangle<float> area ((float) x, (float) y, (float) w, (float) h);
        g.setColour (juce::Colour (0xff161616));
        g.fillRect (area);
        const auto range = s.getRange();
        // Linear in decibels over the slider's range. On a bar 248 wide, -6 dB falls at about 190
        // and 0 dB at about 205.
        auto xOf = [&] (double db) { return area.getX() + (float) ((db - range.getStart()) / range.getLength()) * area.getWidth(); };
        const float level = xOf (s.getValue());
        const float yellow = xOf (-6.0), red = xOf (0.0);
        g.setColour (juce::Colour (0xff43d996));
        // Each section ends at the level or at its own limit, whichever comes first. At +6 dB
        // green runs to about 190, orange to about 205 and red to about 219.
        g.fillRect (area.withRight (juce::jmin (level, yellow)));

        if (level > yellow)
        {
            g.setColour (juce::Colour (0xffffb420));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (yellow, area.getY(), juce::jmin (level, red), area.getBottom()));
        }

        if (level > red)
        {
            g.setColour (juce::Colour (0xffff3030));
            g.fillRect (juce::Rectangle<float>::leftTopRightBottom (red, area.getY(), level, area.getBottom()));
        }
    }
};

// Holds references to the four atomics, so their owner has to outlive the meter.
VuMeter::VuMeter (std::atomic<float>& l, std::atomic<float>& r, std::atomic<bool>& cl, std::atomic<bool>& cr)
    : levelLeft (l), levelRight (r), clipLeft (cl), clipRight (cr)
{
    barLook = std::make_unique<BarLook>();
    lampLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::lamp);

    for (auto* meter : { &leftMeter, &rightMeter })
    {
        meter->setSliderStyle (juce::Slider::LinearHorizontal);
        meter->setRange (minimumDb, maximumDb, 0.0);
        meter->setValue (minimumDb, juce::dontSendNotification);
        meter->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        // The sliders are displays: with clicks switched off, the user cannot drag the value.
        meter->setInterceptsMouseClicks (false, false);
        meter->setLookAndFeel (barLook.get());
        addAndMakeVisible (meter);
    }

    const struct { juce::TextButton* lamp; const char* id; } lamps[] = {
        { &sigLeft, "sigLeft" }, { &sigRight, "sigRight" }, { &clipLeftLamp, "clipLeft" }, { &clipRightLamp, "clipRight" }
    };

    for (auto& lamp : lamps)
    {
        lamp.lamp->setComponentID (lamp.id);
        lamp.lamp->setLookAndFeel (lampLook.get());
        addAndMakeVisible (lamp.lamp);
    }

    for (auto* lamp : { &clipLeftLamp, &clipRightLamp })
    {
        lamp->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        lamp->setTooltip ("Clear the clip lamps");
        lamp->onClick = [this]
        {
            // Both flags are cleared whichever lamp was clicked. The direct refresh puts the lamps
            // out at once instead of at the next tick.
            clipLeft = false;
            clipRight = false;
            timerCallback();
        };
    }

    startTimer (100);
}

// The looks are declared after the sliders and buttons and so are destroyed before them. Detaching
// them here keeps the children from pointing at a deleted look.
VuMeter::~VuMeter()
{
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

// Fixed positions shared with paint(): its letters use the rows at 4 and 22, and its ticks start
// at 36, just below the right bar, which ends at 34.
void VuMeter::resized()
{
    // Lamps on the left, then the bars (248 pixels), then the clip lamps.
    sigLeft.setBounds (20, 4, 12, 12);
    sigRight.setBounds (20, 22, 12, 12);
    leftMeter.setBounds (36, 4, 248, 12);
    rightMeter.setBounds (36, 22, 248, 12);
    clipLeftLamp.setBounds (288, 4, 24, 12);
    clipRightLamp.setBounds (288, 22, 24, 12);
}

void VuMeter::paint (juce::Graphics& g)
{
    g.setFont (StreamingLabelLookAndFeel::font (12.0f));
    g.setColour (juce::Colour (0xffbfbfbf));
    g.drawText ("L", 4, 4, 14, 12, juce::Justification::centred);
    g.drawText ("R", 4, 22, 14, 12, juce::Justification::centred);

    // Ticks under the bars every 6 dB from -72 to +6.
    const auto range = leftMeter.getRange();
    g.setColour (juce::Colour (0xff707070));

    for (int db = -72; db <= 6; db += 6)
    {
        // The same mapping as the bars, shifted by the left edge of the meter: 0 dB lands at x =
        // 36 + 204 = 240 and -72 dB at 64.
        const int x = leftMeter.getX() + (int) ((db - range.getStart()) / range.getLength() * leftMeter.getWidth());
        g.fillRect (x, 36, 1, 4);
    }
}

void VuMeter::timerCallback()
{
    // Each level is loaded once, so a bar and its signal lamp show the same reading even if the
    // audio thread writes in between.
    const float l = levelLeft.load(), r = levelRight.load();
    // A level of 1.0 gives 0 dB and 0.5 about -6 dB. Silence gives minus infinity, which the
    // slider's range holds at minimumDb.
    leftMeter.setValue (20.0 * std::log10 ((double) l), juce::sendNotificationAsync);
    rightMeter.setValue (20.0 * std::log10 ((double) r), juce::sendNotificationAsync);
    // Lit by any level above zero, even one too low for the bar: 0.00001 is -100 dB, below the
    // range, yet the lamp is on.
    sigLeft.setToggleState (l > 0.0f, juce::dontSendNotification);
    sigRight.setToggleState (r > 0.0f, juce::dontSendNotification);
    clipLeftLamp.setToggleState (clipLeft.load(), juce::dontSendNotification);
    clipRightLamp.setToggleState (clipRight.load(), juce::dontSendNotification);
}
