// Contact sheets of everything the look-and-feel draws, written to the build tree's
// screenshots/ folder for people to look at.

#include "base/OptionKeys.h"
#include "ui/DefaultLookAndFeel.h"
#include "ui/KVColoredCheckbox.h"
#include "ui/KVNoteDisplayComponent.h"
#include "ui/MeterComponent.h"
#include "ui/VantorLookAndFeel_DocumentWindowButton.h"
#include "ui/WidgetStyleCatalogue.h"
#include "ui/WidgetStyleList.h"

#include "Screenshot.h"
#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

using kvtest::FakeButtonWidget;
using kvtest::FakeSliderWidget;
using kvtest::FakeWidget;

namespace
{
// A sheet of labelled cells on the window background.
class Sheet
{
public:
    // Every sheet starts as one opaque flat colour, because the later checks look for detail
    // against it. The title fills the rows from y = 4 to 26, and save() leaves out the top 30 rows
    // so that the title alone can't pass for content.
    Sheet (int width, int height, const juce::String& title)
        : image (juce::Image::ARGB, width, height, true), g (image)
    {
        g.fillAll (juce::Colour (0xff303030));
        g.setColour (juce::Colour (0xffe6e6fa));
        g.setFont (juce::Font (16.0f, juce::Font::bold));
        g.drawText (title, 10, 4, width - 20, 22, juce::Justification::left);
    }

    void caption (int x, int y, int w, const juce::String& text, float height = 11.0f)
    {
        g.setColour (juce::Colour (0xffc0c0c0));
        g.setFont (juce::Font (height));
        g.drawFittedText (text, x, y, w, 14, juce::Justification::centred, 1);
    }

    // Runs fn with the origin moved to (x, y), so a callback draws as if its cell began at (0, 0).
    // Nothing is checked here: what is drawn through this method alone counts only towards the
    // whole-sheet check in save(), while component() also checks its own area.
    void draw (int x, int y, const std::function<void (juce::Graphics&)>& fn)
    {
        // The state has to be saved before the origin moves. Its destructor then undoes the
        // origin, clip, transform, colour and font, so callbacks may change all of these without
        // putting them back.
        juce::Graphics::ScopedSaveState state (g);
        g.setOrigin (x, y);
        fn (g);
    }

    // Each control drawn on the sheet must show something in its own area (the sheet
    // under it is one flat colour).
    void component (int x, int y, juce::Component& c)
    {
        draw (x, y, [&] (juce::Graphics& cg)
        {
            // Holds the painting to the control's own bounds, so that an overrun can't put marks
            // in a neighbouring cell and make a blank control there look drawn.
            cg.reduceClipRegion (c.getLocalBounds());
            c.paintEntireComponent (cg, false);
        });
        // The control itself is never moved: its local bounds start at (0, 0) and are shifted to
        // where it was drawn. A 70 x 70 knob drawn at (150, 34) is looked for in the area 150, 34,
        // 70, 70 of the sheet.
        const auto area = c.getLocalBounds() + juce::Point<int> (x, y);
        // Blank controls are collected instead of failing at once, so the rest of the sheet is
        // still drawn and save() can list them together. typeid gives the dynamic type, in
        // whatever spelling the compiler uses.
        if (! kvtest::showsDetail (image, area))
            flat.add (typeid (c).name() + juce::String (" at ") + area.toString());
    }

    // The checks are EXPECTs, not ASSERTs, so the picture is written even when a control drew
    // nothing, and people can look at the failing sheet. Call it once, after all drawing.
    void save (const juce::String& name)
    {
        EXPECT_TRUE (flat.isEmpty()) << name << ": controls that drew nothing: " << flat.joinIntoString ("; ");
        EXPECT_TRUE (kvtest::showsDetail (image, image.getBounds().withTrimmedTop (30))) << name << ": nothing below the title";
        const auto file = kvtest::saveScreenshot (image, name);
        EXPECT_TRUE (file.existsAsFile()) << name;
    }

    // The order of declaration matters: g draws into image for as long as the sheet lives, so
    // image has to be constructed first and destroyed last.
    juce::Image image;
    juce::Graphics g;
    juce::StringArray flat;
};

struct HippySettings : public LookAndFeelSettings
{
    // Turns hippy mode on and answers all other options from the option table's default text, read
    // as an integer: "1" gives true, "0" or a text without a leading number gives false. The key
    // is compared by its text, not its address. It must be in the table, since the result of
    // findInfo is used directly.
    bool getBoolOption (const char* key) const override
    {
        if (juce::String (key) == OptionKeys::hippyMode)
            return true;
        return juce::String (OptionKeys::findInfo (key)->defaultValue).getIntValue() != 0;
    }
    bool isPanelEditMode() const override   { return true; }
};

// The style number is the index of its record, without a range check here; the test below passes 0
// to 25.
juce::String knobName (int style)
{
    return WidgetStyleCatalogue::getKnobRecords()[(size_t) style].name;
}
} // namespace

TEST (LookAndFeelScreenshots, Knobs)
{
    kvtest::catalogueLookAndFeel();
    const int cell = 76, columns = 6;

    for (int half = 0; half < 2; ++half)
    {
        // The 26 styles are split over two sheets: 0 to 12 on the first and 13 to 25 on the
        // second. Each is 150 + 6 * 76 = 606 pixels wide and 40 + 13 * 92 = 1236 high.
        const int first = half * 13, count = 13;
        Sheet sheet (150 + columns * cell, 40 + count * (cell + 16), "Knobs at minimum, middle and maximum, without and with rings");

        for (int row = 0; row < count; ++row)
        {
            const int style = first + row;
            const int y = 34 + row * (cell + 16);
            sheet.caption (4, y + cell / 2 - 7, 142, juce::String (style) + " " + knobName (style));

            for (int column = 0; column < columns; ++column)
            {
                FakeSliderWidget knob (WidgetLook::knob, style);
                // Styles 10 to 12 are drawn narrow, 24 pixels instead of 70. Moving them 24 pixels
                // to the right below puts them about in the middle of the cell, as (70 - 24) / 2
                // is 23.
                const bool drawbar = style >= 10 && style <= 12;
                knob.setSize (drawbar ? 24 : cell - 6, cell - 6);
                // Columns 0 to 2 and 3 to 5 show the same three values, the second group with the
                // ring. Column 4, for example, gets display range 2 and the value (4 % 3) * 0.5 =
                // 0.5.
                knob.look.displayRange = column >= 3 ? 2 : 1;
                knob.look.ring.centre = style == 4 || style == 21 ? 0.5f : 0.0f;
                knob.look.rangeMaximumPercent = 90.0f;
                knob.slider.setValue ((column % 3) * 0.5, juce::dontSendNotification);
                sheet.component (150 + column * cell + (drawbar ? 24 : 0), y, knob);
            }
        }
        sheet.save ("lookandfeel-knobs-" + juce::String (half + 1));
    }

    // Back plates under knobs and the pictures of pedal and drawbars at full size.
    Sheet plates (900, 300, "Knob back plates 0 to 3 (style 5), the expression pedal and a drawbar");
    // The value rises with the plate (0, 0.3, 0.6, 0.9), so the four pictures show different knob
    // positions too. The knobs are 150 wide in steps of 160 and end at 640, which leaves room for
    // the pedal from 650 and the drawbar from 855 to 895 on a sheet of 900.
    for (int plate = 0; plate < 4; ++plate)
    {
        FakeSliderWidget knob (WidgetLook::knob, 5);
        knob.setSize (150, 150);
        knob.look.backPlateVisible = true;
        knob.look.backPlate = plate;
        knob.slider.setValue (0.3 * plate, juce::dontSendNotification);
        plates.component (10 + plate * 160, 40, knob);
        plates.caption (10 + plate * 160, 195, 150, "back plate " + juce::String (plate));
    }
    FakeSliderWidget pedal (WidgetLook::knob, 9);
    pedal.setSize (200, 200);
    pedal.look.displayRange = 2;
    pedal.slider.setValue (0.6, juce::dontSendNotification);
    plates.component (650, 40, pedal);
    FakeSliderWidget drawbar (WidgetLook::knob, 11);
    drawbar.setSize (40, 240);
    drawbar.slider.setValue (0.75, juce::dontSendNotification);
    plates.component (855, 40, drawbar);
    plates.save ("lookandfeel-knob-plates");
}

TEST (LookAndFeelScreenshots, SlidersAndButtons)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    Sheet sliders (1000, 420, "Sliders at minimum, middle and maximum, with the range shown");
    int x = 10;
    for (int style = 0; style < 11; ++style)
    {
        // The orientation decides both the size and the place: vertical styles stand side by side
        // in the upper part, horizontal ones lie in the lower part with their three positions
        // below each other.
        const bool vertical = WidgetLook::isVerticalSliderStyle (style);
        for (int position = 0; position < 3; ++position)
        {
            FakeSliderWidget slider (WidgetLook::slider, style);
            slider.setSize (vertical ? 26 : 150, vertical ? 150 : 26);
            slider.look.displayRange = 2;
            slider.look.rangeMinimumPercent = 10.0f;
            slider.look.rangeMaximumPercent = 90.0f;
            // Only the middle position gets a back plate, so each style is seen both with and
            // without one.
            slider.look.backPlateVisible = position == 1;
            slider.slider.setValue (position * 0.5, juce::dontSendNotification);
            // The column of a horizontal style is style / 2 in whole numbers, so styles 2 and 3
            // would share one. The layout therefore relies on at most one horizontal style in each
            // such pair; two would be drawn over each other, caption included.
            if (vertical)
                sliders.component (x + position * 28, 60, slider);
            else
                sliders.component (10 + (style / 2) * 160, 240 + position * 40, slider);
        }
        if (vertical)
        {
            sliders.caption (x - 8, 36, 100, WidgetStyleCatalogue::getSliderNames()[style], 10.0f);
            // Moves on only after a vertical style, so that horizontal ones leave no gap in the
            // upper row. Three sliders 26 wide in steps of 28 take 82 of the 110 pixels.
            x += 110;
        }
        else
        {
            sliders.caption (10 + (style / 2) * 160, 222, 150, WidgetStyleCatalogue::getSliderNames()[style], 10.0f);
        }
    }
    sliders.save ("lookandfeel-sliders");

    Sheet buttons (1100, 420, "Buttons off and on");
    for (int style = 0; style < 21; ++style)
    {
        const auto& record = WidgetStyleCatalogue::getButtonRecords()[(size_t) style];
        const int cx = 10 + (style % 7) * 155, cy = 34 + (style / 7) * 128;
        for (int on = 0; on < 2; ++on)
        {
            FakeButtonWidget button (lf, style);
            // Scales the longer side to 64 pixels and keeps the proportions: a record of 128 x 32
            // would give 0.5 and a button of 64 x 16. With 72 pixels between the off and on
            // pictures they can't touch.
            const float scale = 64.0f / (float) juce::jmax (record.width, record.height);
            button.setSize (juce::roundToInt (record.width * scale), juce::roundToInt (record.height * scale));
            button.button.setToggleState (on == 1, juce::dontSendNotification);
            buttons.component (cx + on * 72, cy, button);
        }
        buttons.caption (cx, cy + 70, 140, record.name, 10.0f);
    }
    buttons.save ("lookandfeel-buttons");
}

TEST (LookAndFeelScreenshots, LabelsTapesShapesAndPlates)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    Sheet sheet (1000, 420, "Palette thumbnails, tape labels, framed plates and the back plate pictures");

    int x = 10;
    for (auto* style : WidgetStyleList::getAllStyles())
    {
        // Picks out the kinds that are shown by their thumbnail. x is advanced only for these, so
        // the skipped styles leave no holes in the row.
        if (style->widgetKind != WidgetStyle::label && style->widgetKind != WidgetStyle::group && style->widgetKind != WidgetStyle::meter)
            continue;
        sheet.draw (x, 40, [&] (juce::Graphics& g) { g.drawImageAt (style->thumbnail, 0, 0); });
        sheet.caption (x - 20, 76, 76, style->name, 9.0f);
        x += 80;
    }

    // Plate 10 is there twice on purpose: the last one, i == 4, gets rounded corners and the one
    // before it square corners. Plate 9 is the upright one and swaps width and height.
    const int plates[] = { 5, 8, 9, 10, 10 };
    for (int i = 0; i < 5; ++i)
    {
        FakeWidget label (WidgetLook::label);
        label.setSize (plates[i] == 9 ? 50 : 150, plates[i] == 9 ? 150 : 50);
        label.look.backPlateVisible = true;
        label.look.backPlate = plates[i];
        label.look.backgroundColour = juce::Colour (0xff203040);
        label.look.outlineColour = juce::Colour (0xff80a0c0);
        label.look.outlineThickness = 3;
        label.look.outlineRoundness = i == 4 ? 10 : 0;
        sheet.component (10 + i * 170, 110, label);
        // The text goes on after component() has checked the bare label. Drawn earlier, it would
        // count as detail and hide a frame picture that failed to appear.
        if (plates[i] == 8 || plates[i] == 9)
            sheet.draw (10 + i * 170, 110, [&] (juce::Graphics& g)
            {
                g.setColour (juce::Colour (0xff303030));
                g.setFont (lf.handwritingFont.withHeight (22.0f));
                g.drawText ("Verse", label.getLocalBounds(), juce::Justification::centred);
            });
        sheet.caption (10 + i * 170, 265, 150, "frame " + juce::String (plates[i]));
    }

    for (int plate = 0; plate < 6; ++plate)
    {
        sheet.draw (10 + plate * 130, 290, [&] (juce::Graphics& g)
        {
            // A box lighter than the sheet goes behind each plate picture, so its outline and any
            // transparent parts can be made out. The picture is fitted into the box with its
            // proportions kept.
            g.setColour (juce::Colour (0xff484848));
            g.fillRect (0, 0, 120, 100);
            g.drawImageWithin (lf.backPlateImages[plate], 0, 0, 120, 100, juce::RectanglePlacement::centred);
        });
    }
    sheet.draw (790, 290, [&] (juce::Graphics& g) { g.drawImageWithin (lf.extraBackPlateImage, 0, 0, 100, 100, juce::RectanglePlacement::centred); });
    sheet.save ("lookandfeel-labels-plates");
}

TEST (LookAndFeelScreenshots, Panels)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    Sheet sheet (1300, 1110, "The 12 panel styles, a custom colour, highlighted, and a global panel");

    for (int i = 0; i < 15; ++i)
    {
        RackUnitLook panel;
        panel.width = 420;
        panel.height = i == 14 ? 210 : 110;   // tall enough for the caption at full size
        // Cells 0 to 11 show the numbered styles. Cells 12 to 14 all use the custom colour, so the
        // highlighted and the global panel can be compared with the plain one in cell 12.
        panel.style = i < 12 ? i : RackUnitLook::customColourStyle;
        panel.customColour = juce::Colour (0xff2a4a6a);
        panel.highlighted = i == 13;
        panel.isGlobal = i == 14;
        // Rows are 194 pixels apart, less than the 210 of the global panel, so that panel fits
        // only because it is in the last row: i = 14 gives x = 870 and y = 812, and it ends at
        // 1022 on a sheet of 1110.
        const int x = 10 + (i % 3) * 430, y = 36 + (i / 3) * 194;
        sheet.draw (x, y, [&] (juce::Graphics& g) { lf.drawRackUnit (g, panel); });
        sheet.caption (x, y + panel.height + 4, 420, i < 12 ? "style " + juce::String (i) : (i == 12 ? "custom colour" : (i == 13 ? "highlighted" : "global")));
    }
    sheet.save ("lookandfeel-panels");
}

TEST (LookAndFeelScreenshots, WiringView)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    Sheet sheet (1200, 760, "Blocks of each category and state, pins and connections");

    struct Block { const char* caption; int category; std::function<void (PluginBlockLook&)> set; };
    const Block blocks[] = {
        { "Effect", 1, {} }, { "Instrument", 2, {} }, { "MIDI", 3, {} }, { "Utility", 4, {} },
        { "Audio In", 5, [] (auto& b) { b.isAudioInputNode = true; } }, { "Audio Out", 6, [] (auto& b) { b.isAudioOutputNode = true; } },
        { "Global", 7, {} }, { "Comment", 8, {} }, { "Other", 0, {} },
        { "Missing plug-in (missing)", 1, [] (auto& b) { b.isPlaceholder = true; } },
        { "Bypassed", 1, [] (auto& b) { b.isBypassed = true; } },
        { "Gain", 4, [] (auto& b) { b.isMutedGainBlock = true; } },
        { "Gain (bypassed)", 4, [] (auto& b) { b.isMutedGainBlock = true; b.isBypassed = true; } },
        { "Selected", 2, [] (auto& b) { b.isSelected = true; } },
        { "With handle", 1, [] (auto& b) { b.handleName = "fxLead"; b.oscEnabled = true; b.scriptEnabled = true; } },
        { "Constrainer", 3, [] (auto& b) { b.isMidiChannelConstrainer = true; } },
        { "Constrainer", 3, [] (auto& b) { b.isMidiChannelConstrainer = true; b.blocksAllChannels = true; } },
    };

    int index = 0;
    for (auto& block : blocks)
    {
        PluginBlockLook look;
        look.width = 200;
        look.height = 70;
        look.category = block.category;
        look.caption = block.caption;
        look.icon = lf.getIconDrawable (block.category);
        // Blocks listed with {} hold an empty std::function, and calling one throws, so it is
        // tested first. Those blocks keep the defaults of PluginBlockLook apart from what is set
        // above.
        if (block.set)
            block.set (look);
        const int x = 10 + (index % 5) * 236, y = 40 + (index / 5) * 100;
        sheet.draw (x, y, [&] (juce::Graphics& g)
        {
            lf.drawPluginComponent (g, look);
            for (int p = 0; p < 3; ++p)
            {
                // setOrigin is relative to the current origin, so each pin needs its own saved
                // state. Without it the moves would add up: the second input pin would land at x =
                // 30 + 70 = 100 instead of 70. Inputs sit on the top edge, outputs at 70 - 13 =
                // 57, flush with the bottom.
                g.saveState();
                g.setOrigin (30 + p * 40, 0);
                lf.drawPin (g, { 13, 13, p == 2 ? PinLook::midiChannel : p, true, false }, false);
                g.restoreState();
                g.saveState();
                g.setOrigin (30 + p * 40, 70 - 13);
                lf.drawPin (g, { 13, 13, p == 2 ? PinLook::midiChannel : p, false, false }, false);
                g.restoreState();
            }
        });
        ++index;
    }

    // Pins at rest and under the mouse, a virtual pin, connections.
    const int py = 480;
    sheet.caption (10, py - 20, 400, "pins: audio, MIDI, virtual; at rest and under the mouse (x3)");
    index = 0;
    // Gives 12 pins in one row: audio, MIDI and virtual, each as input and then output, first at
    // rest and then under the mouse. A virtual pin uses channel 0 and differs from the audio pin
    // by its last flag only.
    for (bool over : { false, true })
        for (int kind = 0; kind < 3; ++kind)
            for (bool input : { true, false })
            {
                PinLook pin { 13, 13, kind == 1 ? PinLook::midiChannel : 0, input, kind == 2 };
                sheet.draw (10 + index * 44, py, [&] (juce::Graphics& g)
                {
                    // The scale applies from the cell's origin, already set by draw(). A pin of 13
                    // pixels becomes 39 wide and so stays within its step of 44.
                    g.addTransform (juce::AffineTransform::scale (3.0f));
                    lf.drawPin (g, pin, over);
                });
                ++index;
            }

    const int cy = 560;
    index = 0;
    for (auto [source, destination, highlighted] : { std::tuple { 0, 1, false }, std::tuple { 0, 1, true },
                                                     std::tuple { PinLook::midiChannel, PinLook::midiChannel, false },
                                                     std::tuple { PinLook::midiChannel, 0, true } })
    {
        juce::Path curve;
        curve.startNewSubPath (0.0f, 0.0f);
        curve.cubicTo (0.0f, 80.0f, 200.0f, 40.0f, 200.0f, 140.0f);
        juce::Path stroked;
        // A stroke reaches half its thickness to either side of the curve, so doubling gives
        // connectorThickness on each side. The look below only points to this path, which must
        // therefore live until drawConnector has returned.
        juce::PathStrokeType (lf.connectorThickness * 2.0f).createStrokedPath (stroked, curve);
        ConnectorLook look { source, destination, &stroked };
        sheet.draw (20 + index * 280, cy, [&] (juce::Graphics& g) { lf.drawConnector (g, look, highlighted); });
        ++index;
    }
    sheet.draw (1140, 680, [&] (juce::Graphics& g)
    {
        juce::Component more;
        more.setSize (24, 24);
        lf.drawMoreChannelsButton (g, more, false);
        // Moves 30 pixels down from the first button, not from the top of the sheet; draw() takes
        // both moves back at the end.
        g.setOrigin (0, 30);
        lf.drawMoreChannelsButton (g, more, true);
    });
    sheet.save ("lookandfeel-wiring");
}

TEST (LookAndFeelScreenshots, MetersAndNoteDisplay)
{
    kvtest::catalogueLookAndFeel();
    Sheet sheet (700, 330, "Level meters (continuous and in segments, with peak lines) and the note display");

    for (int i = 0; i < 6; ++i)
    {
        MeterComponent meter (0, juce::Colour (0xff2e8b57), juce::Colour (0xffffd700), juce::Colour (0xffff2000),
                              juce::Colour (0xff1a1a1a), 0.85f);
        meter.segments = i % 2 == 0 ? 0 : 30;
        meter.border = i >= 4 ? 2 : 0;
        meter.raised = i == 5;
        meter.setSize (16, 240);
        // Comes after the segments, border, raised look and size have been set, so that the
        // pictures are made from the final values.
        meter.rebuildImages();
        meter.setLevel (1.0f);
        // After one full level the meter gets lower ones, 10 calls at 0.2 for the first meter and
        // up to 40 at 0.7 for the last, so the peak lines are seen at different stages.
        for (int k = 0; k < 10 + i * 6; ++k)
            meter.setLevel (0.2f + 0.1f * (float) i);
        sheet.component (20 + i * 30, 40, meter);
    }
    for (int i = 0; i < 3; ++i)
    {
        MeterComponent meter (1, juce::Colour (0xff2e8b57), juce::Colour (0xffffd700), juce::Colour (0xffff2000),
                              juce::Colour (0xff1a1a1a), 0.85f);
        meter.segments = i == 1 ? 25 : 0;
        meter.setSize (200, 14);
        meter.rebuildImages();
        meter.setLevel (0.3f + 0.3f * (float) i);
        sheet.component (220, 40 + i * 24, meter);
    }

    const char* states[] = { "empty", "C#3: in 100, out 64", "fading" };
    for (int i = 0; i < 3; ++i)
    {
        KVNoteDisplayComponent display;
        display.setSize (90, 70);
        // The first number is the velocity coming in, the one in the message the velocity going
        // out. Note 61 is C#3 when note 60 is counted as C3, which is what the caption expects.
        if (i > 0)
            display.showNote (100, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 64));
        // Calls the timer function by hand, 30 times, so the fade reaches the same step in each
        // run without waiting for real time.
        if (i == 2)
            for (int tick = 0; tick < 30; ++tick)
                display.timerCallback();
        sheet.component (220 + i * 110, 150, display);
        sheet.caption (210 + i * 110, 225, 110, states[i], 10.0f);
    }
    sheet.save ("lookandfeel-meters-notes");
}

TEST (LookAndFeelScreenshots, ControlsAlertsAndHippyMode)
{
    auto& lf = kvtest::catalogueLookAndFeel();
    Sheet sheet (900, 700, "Controls, progress bars, level meter, window buttons and alert boxes");

    juce::TextButton plain ("Cancel"), on ("OK");
    on.setToggleState (true, juce::dontSendNotification);
    on.setClickingTogglesState (true);
    for (auto* b : { &plain, &on })
        b->setSize (90, 26);
    sheet.component (10, 40, plain);
    sheet.component (110, 40, on);

    juce::ToggleButton toggle ("Toggle button");
    toggle.setSize (140, 24);
    toggle.setToggleState (true, juce::dontSendNotification);
    sheet.component (210, 40, toggle);

    // These stay alive to the end of the test, because the same three boxes are drawn again in
    // hippy mode, where they can be compared with this row.
    KVColoredCheckbox boxes[3];
    const char* names[] = { "Coloured", "Unticked", "Orange" };
    for (int i = 0; i < 3; ++i)
    {
        boxes[i].setButtonText (names[i]);
        boxes[i].setSize (110, 24);
        boxes[i].setToggleState (i != 1, juce::dontSendNotification);
        if (i == 2)
            boxes[i].tickColour = juce::Colour (0xffff8c00);
        sheet.component (360 + i * 115, 40, boxes[i]);
    }

    juce::Label label ("label", "A label");
    label.setSize (120, 24);
    sheet.component (10, 80, label);

    double value = 0.4;
    // A ProgressBar keeps a reference to its value, so value has to be declared first and outlive
    // it. The progress drawn below is passed to drawProgressBar directly and doesn't come from it.
    juce::ProgressBar bar (value);
    // A negative progress is how JUCE marks a task of unknown length. The equal sides of the 40 x
    // 40 case also serve to pick its place on the sheet, to the right of the two long bars.
    for (auto [w, h, progress, text] : { std::tuple { 300, 20, 0.4, "40%" }, std::tuple { 300, 20, -1.0, "" }, std::tuple { 40, 40, 0.5, "" } })
    {
        bar.setSize (w, h);
        sheet.draw (w == h ? 330 : 10, w == h ? 80 : (progress < 0 ? 140 : 115), [&, w = w, h = h, progress = progress, text = text] (juce::Graphics& g)
        {
            lf.drawProgressBar (g, bar, w, h, progress, text);
        });
    }
    sheet.draw (400, 90, [&] (juce::Graphics& g) { lf.drawLevelMeter (g, 300, 14, 0.72f); });
    sheet.draw (400, 110, [&] (juce::Graphics& g) { lf.drawLevelMeter (g, 300, 14, 0.995f); });

    int column = 0;
    // The numbers are the close, minimise and maximise buttons of juce::DocumentWindow, in that
    // order.
    for (int type : { 4, 1, 2 })
    {
        std::unique_ptr<juce::Button> made (lf.createDocumentWindowButton (type));
        auto* button = dynamic_cast<VantorLookAndFeel_DocumentWindowButton*> (made.get());
        // The pointer is used right below, so a button of another type has to end the test here.
        ASSERT_NE (button, nullptr);
        button->setSize (24, 24);
        for (bool over : { false, true })
            sheet.draw (720 + column * 30, 90 + (over ? 30 : 0), [&] (juce::Graphics& g) { button->paintButton (g, over, false); });
        ++column;
    }

    juce::MessageBoxIconType types[] = { juce::MessageBoxIconType::WarningIcon, juce::MessageBoxIconType::InfoIcon,
                                         juce::MessageBoxIconType::QuestionIcon };
    const char* messages[] = { "Couldn't write to the file", "The gig was saved.", "Save changes to \"My Gig\"?" };
    for (int i = 0; i < 3; ++i)
    {
        juce::AlertWindow alert (i == 0 ? "Error" : (i == 1 ? "Information" : "Are you sure?"), messages[i], types[i]);
        alert.addButton ("OK", 1);
        if (i == 2)
            alert.addButton ("Cancel", 0);
        // Adding a button makes an AlertWindow lay itself out again, so the fixed size has to be
        // set after the last addButton.
        alert.setSize (420, 150);
        alert.setBounds (0, 0, 420, 150);
        sheet.component (10 + (i % 2) * 440, 190 + (i / 2) * 170, alert);
    }

    // Hippy mode: random colours for ticked boxes.
    HippySettings hippy;
    lf.setSettings (&hippy);
    for (int i = 0; i < 3; ++i)
        sheet.component (450 + i * 115, 360, boxes[i]);
    // The look-and-feel outlives this test but hippy is a local, so the pointer has to be taken
    // back before the test ends.
    lf.setSettings (nullptr);
    sheet.caption (450, 390, 340, "hippy mode");
    sheet.save ("lookandfeel-controls");
}
