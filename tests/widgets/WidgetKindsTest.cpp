// The widget kinds on a real rackspace with the three-band equaliser: the factory by
// type, a meter that polls only while bound and seen, label and group dimming, the
// slider turning across its orientation families, the drawbars inverting the curve
// each time, the balance knob's centre, and buttons that latch or act as pads.
#include "EqualiserRack.h"
#include "MessagePump.h"
#include "Screenshot.h"
#include "ReadabilityCheck.h"
#include "WidgetLookDoubles.h"

#include "widgets/KVPanelWidget.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"

#include <gtest/gtest.h>

namespace
{
    // Builds widgets through the factory and checks what they report, paint or write to a
    // parameter. Most tests run on a fresh rack per test, set up after the shared look and feel
    // has been prepared, and put their widgets on the rack's first panel; the image offset test
    // needs no rack and makes its widgets with a null one. Widgets that write are mapped in two
    // steps, first to the equaliser's node and then to a parameter index. The second argument of
    // setWidgetValue decides the path: false also writes the mapped parameter, true only changes
    // what the widget shows.
    struct WidgetKinds : ::testing::Test
    {
        kvtest::EngineTestEnvironment env;
        kvtest::EqualiserRack r { env };

        void SetUp() override   { kvtest::catalogueLookAndFeel(); }

        RackUnit& panel()   { return *kvtest::panelsOf (r.rack).getPanel (0); }

        // Hands the factory's widget to the panel and returns the panel's own pointer as the
        // concrete kind, so a type number that yields another class fails here and not later in
        // the test. The caller gets a reference and must not delete it.
        template <typename Kind>
        Kind& add (int type, int style)
        {
            auto* w = dynamic_cast<Kind*> (panel().addWidget (VantorWidget::createWidget (&r.rack, type, style, false)));
            EXPECT_NE (w, nullptr);
            return *w;
        }
    };
}

TEST_F (WidgetKinds, TheFactoryMakesEveryKindWithItsSize)
{
    struct Case { int type, style; int width, height; float value; };
    // The starting value depends on the style as well as the type: type 0 starts at 0 but its
    // style 4 at 0.5. Size does too: type 2 is 120 x 48 in style 0 and an upright 40 x 120 in
    // styles 4 and 11. Type 0 with style 30, which is no valid style, still gives a widget.
    const Case cases[] = {
        { 0, 0, 80, 80, 0.0f }, { 0, 4, 80, 80, 0.5f }, { 0, 9, 100, 140, 0.0f }, { 0, 11, 30, 169, 0.0f }, { 0, 30, 80, 80, 0.0f },
        { 1, 0, 20, 90, 0.0f }, { 1, 1, 80, 36, 0.0f }, { 1, 7, 20, 90, 0.0f },
        { 2, 0, 120, 48, 0.5f }, { 2, 4, 40, 120, 0.5f }, { 2, 11, 40, 120, 0.5f },
        { 3, 0, 40, 60, 0.0f }, { 3, 1, 100, 60, 0.0f }, { 3, 16, 50, 110, 0.0f }, { 3, 14, 100, 100, 0.0f },
        { 4, 0, 120, 32, 1.0f }, { 4, 2, 32, 100, 1.0f }, { 5, 0, 80, 80, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + "/" + juce::String (c.style));
        auto w = VantorWidget::createWidget (&r.rack, c.type, c.style, false);
        ASSERT_NE (w, nullptr);
        EXPECT_EQ (w->getType(), c.type);
        EXPECT_EQ (w->getWidth(), c.width);
        EXPECT_EQ (w->getHeight(), c.height);
        EXPECT_FLOAT_EQ (w->currentValue(), c.value);
    }

    // The valid types run from 0 to 5, so these two are the nearest numbers on either side; both
    // give a null pointer.
    EXPECT_EQ (VantorWidget::createWidget (&r.rack, 6, 0, false), nullptr);
    EXPECT_EQ (VantorWidget::createWidget (&r.rack, -1, 0, false), nullptr);
}

TEST_F (WidgetKinds, AMeterPollsOnlyWhileBoundAndSeen)
{
    auto& view = kvtest::panelsOf (r.rack);
    auto& meter = add<VantorMeter> (VantorWidget::meter, 0);
    meter.setMappedNode (r.eqId);
    meter.setMappedParameter (0);
    EXPECT_FALSE (meter.isPolling()) << "a panel that is not on screen";

    // Polling needs the whole chain of parents to be showing, so the view goes into a visible
    // window on the desktop.
    juce::Component window;
    window.setSize (800, 400);
    window.addAndMakeVisible (view);
    window.addToDesktop (0);
    window.setVisible (true);
    // The explicit call makes the meter look again now that the window is up. Hiding and showing
    // the view further down needs no such call.
    meter.refreshPolling();
    EXPECT_TRUE (meter.isPolling());

    // It shows the parameter's level at its next tick.
    r.parameter (0).setValueNotifyingHost (0.8f);
    // The wait ends early once the level is within 0.01, or gives up after 2000 ms. Its result is
    // not used, because the check after it fails with the value actually reached.
    kvtest::pumpUntil ([&] { return std::abs (meter.getWidgetValue() - 0.8f) < 0.01f; }, 2000);
    EXPECT_NEAR (meter.getWidgetValue(), 0.8f, 0.01f);

    view.setVisible (false);
    EXPECT_FALSE (meter.isPolling()) << "hidden";
    view.setVisible (true);
    EXPECT_TRUE (meter.isPolling());

    // The node stays mapped; a parameter index of -1 alone is enough to unbind the meter and stop
    // its polling.
    meter.setMappedParameter (-1);
    EXPECT_FALSE (meter.isPolling()) << "unbound";
    // The view comes from the rack and the window is a local, so they are parted while both still
    // exist.
    window.removeChildComponent (&view);
}

TEST_F (WidgetKinds, LabelsAndGroupsDimWithTheirValue)
{
    auto& label = add<VantorLabel> (VantorWidget::label, 0);
    auto& group = add<KVPanelWidget> (VantorWidget::group, 0);
    EXPECT_EQ (label.getLabelText(), "New Label");
    EXPECT_TRUE (label.getIgnoresMouse());

    struct Case { float value; int alphaByte; };
    // The three bytes fit an alpha of 0.1 + 0.9 x value: 0 gives 25.5, rounded to 26, and 0.5
    // gives 0.55 x 255 = 140.25, so 140. Even at 0 a label or group stays faintly visible.
    for (const auto& c : { Case { 0.0f, 26 }, Case { 0.5f, 140 }, Case { 1.0f, 255 } })
    {
        label.setWidgetValue (c.value, false);
        group.setWidgetValue (c.value, false);
        EXPECT_EQ (juce::roundToInt (label.getAlpha() * 255.0f), c.alphaByte) << c.value;
        EXPECT_EQ (juce::roundToInt (group.getAlpha() * 255.0f), c.alphaByte) << c.value;
    }

    label.setHiddenInPresentation (true);
    // The value is set again once the flag is on. An alpha of 1 would be expected from the table
    // above, but the flag wins: 0.35 x 255 = 89.25, so 89.
    label.setWidgetValue (1.0f, false);
    EXPECT_EQ (juce::roundToInt (label.getAlpha() * 255.0f), 89) << "hidden in presentation: 0.35";
    label.setHiddenInPresentation (false);

    label.setMappedNode (r.eqId);
    label.setMappedParameter (1);
    // 0 is the value that dims an unbound label the most, so a full alpha here can only come from
    // the binding.
    label.setWidgetValue (0.0f, false);
    EXPECT_FLOAT_EQ (label.getAlpha(), 1.0f) << "a bound label is never dimmed";

    // The text turns with the style; a style out of range gives the frame.
    label.setBounds (100, 100, 120, 32);
    // Width and height swap about the centre, which stays put: 120 x 32 at (100, 100) has its
    // centre at (160, 116), so 32 x 120 starts at (160 - 16, 116 - 60) = (144, 56).
    label.setWidgetStyle (2);
    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (144, 56, 32, 120));
    label.setWidgetStyle (7);
    EXPECT_EQ (label.getStyle(), 0);
    EXPECT_EQ (label.look().getBackPlate(), 10);

    // Positions 0, 1 and 2 each have their own flags. 3 and -5 fall back to the 36 of position 1,
    // while 33 is kept as it stands.
    for (auto [position, flags] : { std::pair { 0, 12 }, { 1, 36 }, { 2, 20 }, { 3, 36 }, { -5, 36 }, { 33, 33 } })
    {
        label.setTextPosition (position);
        EXPECT_EQ (label.getTextPosition(), flags) << position;
    }
}

TEST_F (WidgetKinds, SlidersTurnAcrossTheirFamiliesAndDrawbarsInvertTheCurve)
{
    auto& slider = add<VantorSlider> (VantorWidget::slider, 0);
    slider.setBounds (100, 100, 120, 48);
    // The slider's height without its caption, read before the style changes the bounds. Only this
    // part turns: the new width is the old body height, and the new height is the old width plus
    // the caption. With a caption of 18, for example, 120 x 48 has a body of 30 and becomes 30 x
    // 138.
    const int body = slider.getHeight() - (slider.look().isCaptionShown() ? slider.getCaptionLabel().getHeight() : 0);
    slider.setWidgetStyle (4);
    EXPECT_EQ (slider.getWidth(), body);
    EXPECT_EQ (slider.getHeight(), 48 + 120 - body);
    EXPECT_EQ (slider.getBounds().getCentre(), juce::Point<int> (160, 124));
    const auto turned = slider.getBounds();
    slider.setWidgetStyle (6);
    EXPECT_EQ (slider.getBounds(), turned) << "within a family nothing turns";
    EXPECT_EQ (slider.getFillColour(), 0xffead5eau) << "purple brightened";

    auto& knob = add<VantorKnob> (VantorWidget::knob, 0);
    // Compares the curve's points 0 and 1000, so it tells the curve's direction whatever its exact
    // shape.
    auto rising = [&] { return knob.valueState().getScaleEditor().getPoint (0) < knob.valueState().getScaleEditor().getPoint (1000); };
    EXPECT_TRUE (rising());
    knob.setWidgetStyle (10);
    EXPECT_FALSE (rising()) << "a drawbar turns the curve over";
    knob.setWidgetStyle (11);
    EXPECT_TRUE (rising()) << "and every drawbar style applied again turns it back";
    // Setting a bad style later differs from creating with one: the factory makes style 0 of it,
    // whereas here the knob keeps style 11. A label in the same case goes to style 0.
    knob.setWidgetStyle (30);
    EXPECT_EQ (knob.getStyle(), 11) << "a style out of range keeps the current one";

    // Style 4 has the middle as its start value, its reset value and the centre of its ring; the
    // three are held apart, so each is checked.
    auto& balance = add<VantorKnob> (VantorWidget::knob, 4);
    EXPECT_FLOAT_EQ (balance.currentValue(), 0.5f);
    EXPECT_DOUBLE_EQ (balance.valueState().getResetValue(), 0.5);
    EXPECT_FLOAT_EQ (balance.getRing().centre, 0.5f);

    balance.setWidgetValue (0.25f, true);
    EXPECT_FLOAT_EQ (balance.getWidgetValue(), 0.25f) << "display only";
}

TEST_F (WidgetKinds, ButtonsLatchOrActAsPadsAndWriteTheirParameter)
{
    // A latching button's state goes to its parameter (the mouse click is the
    // application's process test's).
    auto& latch = add<VantorButton> (VantorWidget::button, 0);
    latch.setMappedNode (r.eqId);
    latch.setMappedParameter (1);
    latch.setWidgetValue (1.0f, false);
    EXPECT_FLOAT_EQ (latch.getWidgetValue(), 1.0f);
    EXPECT_FLOAT_EQ (r.parameter (1).getValue(), 1.0f);
    // The button passes on 0 or 1 and not the value it was given, so 0.2 reaches the parameter as
    // 0.
    latch.setWidgetValue (0.2f, false);
    EXPECT_FLOAT_EQ (r.parameter (1).getValue(), 0.0f) << "below the middle is off";

    // A pad is on while it is held down.
    auto& pad = add<VantorButton> (VantorWidget::button, 9);
    EXPECT_TRUE (pad.isPadLike());
    pad.setMappedNode (r.eqId);
    pad.setMappedParameter (2);
    // Setting the inner image button's state plays the press and the release without a mouse. The
    // checks follow with no message pumping in between, so the pad must write its parameter within
    // the call.
    pad.getImageButton().setState (juce::Button::buttonDown);
    EXPECT_FLOAT_EQ (pad.getWidgetValue(), 1.0f);
    EXPECT_FLOAT_EQ (r.parameter (2).getValue(), 1.0f);
    pad.getImageButton().setState (juce::Button::buttonNormal);
    EXPECT_FLOAT_EQ (pad.getWidgetValue(), 0.0f);
    EXPECT_FLOAT_EQ (r.parameter (2).getValue(), 0.0f);

    // With the curve's output narrowed to 20..60 the middle is 0.4.
    latch.valueState().getScaleEditor().setMinimum (20.0, false);
    latch.valueState().getScaleEditor().setMaximum (60.0, false);
    latch.setWidgetValue (0.4f, true);
    EXPECT_FLOAT_EQ (latch.getWidgetValue(), 1.0f);
    latch.setWidgetValue (0.39f, true);
    EXPECT_FLOAT_EQ (latch.getWidgetValue(), 0.0f);
}

namespace
{
    /** Panel edit mode on or off, every mark option at its default. */
    struct EditModeSettings : public LookAndFeelSettings
    {
        bool isPanelEditMode() const override   { return editMode; }
        // Read at paint time through the pointer held by the look and feel, so changing it takes
        // effect at the next snapshot without registering the settings again.
        bool editMode = false;
    };

    /** The part of the widget that edit mode changes: where its marks are drawn. */
    juce::Rectangle<int> markedArea (VantorWidget& w, EditModeSettings& settings)
    {
        // Sets the mode before it paints and leaves it set. At scale 1 a pixel of the snapshot has
        // the same coordinates as the widget, so the result can be compared with layout positions
        // directly.
        auto paint = [&] (bool editMode)
        {
            settings.editMode = editMode;
            return w.createComponentSnapshot (w.getLocalBounds(), true, 1.0f);
        };
        const auto plain = paint (false), marked = paint (true);

        // Grows to the bounding box of all pixels that differ: differences at (18, 0) and (29, 11)
        // give (18, 0, 12, 12). It stays empty when edit mode changes nothing.
        juce::Rectangle<int> area;
        for (int y = 0; y < plain.getHeight(); ++y)
            for (int x = 0; x < plain.getWidth(); ++x)
                if (plain.getPixelAt (x, y) != marked.getPixelAt (x, y))
                    area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
        return area;
    }
}

TEST_F (WidgetKinds, GroupRadioAndLockMarksSitBesideTheStyleImage)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    EditModeSettings settings;
    lf.setSettings (&settings);
    // The look and feel is shared and outlives this test, while the settings are a local. The
    // guard is declared after them, so it clears the pointer before they go, also when an ASSERT
    // leaves early.
    struct Restore { DefaultLookAndFeel& lf; ~Restore() { lf.setSettings (nullptr); } } restore { lf };

    juce::Component panel;
    panel.setSize (620, 240);

    // Each widget's image lies inset; the marks start 12 pixels left of its top-left
    // corner (never outside the widget) and the padlock 13 pixels below it.
    struct Case
    {
        const char* what; int type, style, width, height, caption;
        const char* mark;    // "group", "radio" or "lock"
        juce::Point<int> imageOffset;
    };
    // The offsets centre the image in what the caption leaves free: the knob's 80 pixel square in
    // 140 gives (140 - 80) / 2 = 30, and the last slider has 130 - 30 = 100 pixels of height, 10
    // of them above an image 80 high.
    const Case cases[] = {
        { "a wide knob",                     VantorWidget::knob,   0, 140, 80,  0,  "group", { 30, 0 } },
        { "a button with an upright image",  VantorWidget::button, 0, 100, 130, 30, "radio", { 25, 0 } },
        { "a wide vertical slider",          VantorWidget::slider, 4, 100, 200, 0,  "lock",  { 30, 0 } },
        { "a horizontal slider and caption", VantorWidget::slider, 0, 200, 130, 30, "group", { 0, 10 } },
    };

    int left = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* w = VantorWidget::createWidget (&r.rack, c.type, c.style, false).release();
        ASSERT_NE (w, nullptr);
        panel.addAndMakeVisible (w);
        // The caption area is set ahead of the bounds so that the layout already leaves room for
        // it.
        w->look().setCaptionArea (c.caption > 0, c.caption);
        w->setBounds (left, 10, c.width, c.height);
        w->resized();
        left += c.width + 10;

        // The image arrives after the layout, so the button has to update its stored offset by
        // itself. In the free 100 x 100 an image of 100 x 200 is drawn 50 x 100, which starts 25
        // from the left.
        if (auto* button = dynamic_cast<VantorButton*> (w))
            button->setCurrentImage (juce::Image (juce::Image::ARGB, 100, 200, true));

        EXPECT_EQ (w->placement().getImageOffset(), c.imageOffset) << "stored by the layout";

        const juce::String mark (c.mark);
        if (mark == "group")
            w->valueState().setLinkGroup ("B");
        else if (mark == "radio")
            ASSERT_EQ (dynamic_cast<VantorButton*> (w)->setRadioGroupIndex (7), 0);
        else
            w->setIgnoresMouse (true);

        const auto area = markedArea (*w, settings);
        // The knob's marks start at 30 - 12 = 18 and the button's at 25 - 12 = 13. The horizontal
        // slider's image touches the left edge, so 0 - 12 is held at 0 and its mark lies over the
        // image at (0, 10).
        const juce::Point<int> anchor (juce::jmax (c.imageOffset.x - 12, 0), juce::jmax (c.imageOffset.y, 0));
        if (mark == "lock")
        {
            // The padlock is drawn within (anchor + (1, 13), 18 x 18).
            EXPECT_FALSE (area.isEmpty());
            EXPECT_TRUE (juce::Rectangle<int> (anchor.x + 1, anchor.y + 13, 18, 18).contains (area)) << area.toString();
        }
        else
        {
            EXPECT_EQ (area, juce::Rectangle<int> (anchor.x, anchor.y, 12, 12));
        }
    }

    settings.editMode = true;
    kvtest::saveScreenshot (panel, "widget-marks-beside-style-images");

    // A JUCE parent does not delete its children, and these were released from their owning
    // pointers above. Counting down matters because each deleted child leaves the parent's list
    // and shifts those after it.
    for (int i = panel.getNumChildComponents(); --i >= 0;)
        delete panel.getChildComponent (i);
}

TEST (WidgetImageOffset, StyleImagesAreFittedAndCentredInTheWidgetLessItsCaption)
{
    struct ButtonCase
    {
        int width, height, caption, imageWidth, imageHeight;
        juce::Point<int> offset;
    };

    // The image keeps its proportions and is scaled to fit, up as well as down: 200 x 100 becomes
    // 100 x 50 and starts at (100 - 50) / 2 = 25, while 50 x 50 grows to fill the square and
    // starts at 0.
    const ButtonCase buttons[] = {
        { 100, 100, 0,  200, 100, { 0, 25 } },
        { 100, 100, 0,  100, 200, { 25, 0 } },
        { 100, 130, 30, 200, 100, { 0, 25 } },   // the caption's height is not counted
        { 100, 100, 0,  50,  50,  { 0, 0 } },
        { 10,  10,  0,  4,   3,   { 0, 1 } },    // 10 * 0.75 = 7.5 rounds to 8 (half to even): (10 - 8) / 2
        { 10,  11,  0,  4,   3,   { 0, 1 } },    // (11 - 8) / 2 rounds towards zero
    };

    for (auto& c : buttons)
    {
        VantorButton button (nullptr);
        button.setSize (c.width, c.height);
        button.look().setCaptionArea (c.caption > 0, c.caption);
        button.setCurrentImage (juce::Image (juce::Image::ARGB, c.imageWidth, c.imageHeight, true));
        EXPECT_EQ (getWidgetImageOffset (button), c.offset) << c.width << "x" << c.height << " image " << c.imageWidth << "x" << c.imageHeight;
    }

    VantorButton noImage (nullptr);
    noImage.setSize (100, 100);
    EXPECT_EQ (getWidgetImageOffset (noImage), juce::Point<int>());

    // Knobs take a square frame of their style's film strip (sizes from the style
    // catalogue: 228 x 228 frames, 158 x 158 for styles 18 and 19, 512 x 512 for the
    // expression pedal).
    struct KnobCase
    {
        int style, width, height;
        juce::Point<int> offset;
    };

    // The square's side is the shorter edge of the widget, so 80 x 100 leaves (100 - 80) / 2 = 10
    // above it and 100 x 80 leaves 10 on the left.
    const KnobCase knobs[] = {
        { 0,  80, 100, { 0, 10 } },
        { 0,  100, 80, { 10, 0 } },
        { 9,  80, 100, { 0, 10 } },
        { 19, 100, 80, { 10, 0 } },
        { 10, 80, 100, { 0, 0 } },   // drawbars fill the width
        { 12, 80, 100, { 0, 0 } },
        { 26, 80, 100, { 0, 10 } },  // outside the catalogue: made as style 0
        { -1, 80, 100, { 0, 10 } },
    };

    for (auto& c : knobs)
    {
        VantorKnob knob (nullptr, c.style);
        knob.setSize (c.width, c.height);
        EXPECT_EQ (getWidgetImageOffset (knob), c.offset) << "style " << c.style;
    }

    struct SliderCase
    {
        int style, width, height, caption;
        juce::Point<int> offset;
    };

    // Upright images come out 40 wide at either height: (60 - 40) / 2 = 10 and (200 - 40) / 2 =
    // 80. Horizontal ones are 80 high, which leaves 10 above in 100.
    const SliderCase sliders[] = {
        { 1, 60, 200, 0, { 10, 0 } },
        { 3, 60, 200, 0, { 10, 0 } },
        { 10, 60, 200, 0, { 10, 0 } },
        { 0, 200, 100, 0, { 0, 10 } },
        { 2, 200, 100, 0, { 0, 10 } },
        { 11, 200, 130, 30, { 80, 0 } },   // outside the catalogue: made as style 1
    };

    for (auto& c : sliders)
    {
        VantorSlider slider (nullptr, c.style);
        slider.setSize (c.width, c.height);
        slider.look().setCaptionArea (c.caption > 0, c.caption);
        EXPECT_EQ (getWidgetImageOffset (slider), c.offset) << "style " << c.style;
    }

    VantorLabel label (nullptr);
    label.setSize (100, 40);
    // (-1, -1) sets a label apart from a button without an image, which answers (0, 0).
    EXPECT_EQ (getWidgetImageOffset (label), juce::Point<int> (-1, -1));
}

// A caption a little longer than its widget is squeezed to fit, not cut: a fader's value
// and a button named after the system action it is mapped to read whole.
TEST_F (WidgetKinds, ACaptionSlightlyTooLongForItsWidgetReadsWhole)
{
    struct Case { int type, style, width, height; const char* caption; };
    const Case cases[] = {
        { VantorWidget::slider, 3, 36, 208, "-85.8dB" },
        { VantorWidget::button, 0, 64, 60, "PrevRackspace" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        auto* w = panel().addWidget (VantorWidget::createWidget (&r.rack, c.type, c.style, false));
        ASSERT_NE (w, nullptr);
        w->setSize (c.width, c.height);
        w->setCaption (c.caption, false);
        auto& label = w->getCaptionLabel();
        // The text is measured against the label's own bounds, so the label must first have
        // followed the widget's new width.
        ASSERT_EQ (label.getWidth(), c.width);
        // Measured on one line in the label's own font, with the label's minimum horizontal scale
        // as the furthest the text may be squeezed. A caption that needs more than that counts as
        // cut.
        EXPECT_FALSE (kvtest::textIsCut (label.getText(), label.getFont(), label.getLocalBounds(), 1, label.getMinimumHorizontalScale()))
            << label.getText() << " in " << label.getWidth() << " x " << label.getHeight() << " at font " << label.getFont().getHeight();
    }
}
