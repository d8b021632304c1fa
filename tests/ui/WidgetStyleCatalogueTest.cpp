/*
 * Checks the catalogue of widget styles: the order of the palette lists, the sizes of the
 * pictures, which pictures are shared, and the table that makes knob strips on demand. The styles
 * stand in one list for the whole process, filled by the look-and-feel that owns the catalogue, so
 * each test calls catalogueLookAndFeel() before it reads them. Strips that one test has made may
 * already exist in the next. What must not be painted yet is therefore checked on a separate
 * KnobStripTable, or against the state just before the drawing.
 */
#include "ui/DefaultLookAndFeel.h"
#include "ui/KnobStripTable.h"
#include "ui/WidgetStyleCatalogue.h"
#include "ui/WidgetStyleList.h"

#include "WidgetLookDoubles.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray namesOf (const std::vector<const WidgetStyle*>& styles)
{
    // Keeps order and duplicates, so comparing the result with a fixed list also catches a style
    // that was moved or entered twice.
    juce::StringArray names;
    for (auto* style : styles)
        names.add (style->name);
    return names;
}

juce::StringArray categoryNames (const juce::String& category)
{
    return namesOf (WidgetStyleList::getStylesOfCategory (category));
}
} // namespace

TEST (WidgetStyleCatalogue, PaletteListsArriveInPaletteOrder)
{
    kvtest::catalogueLookAndFeel();

    // The order of the palette is not the order of the style indexes: "Red Knob" is sixth here but
    // has index 21.
    EXPECT_EQ (categoryNames ("Knobs"), juce::StringArray ({
        "Blue Knob", "Green Knob", "Grey Knob", "Purple Knob", "Yellow Knob", "Red Knob", "Orange Knob",
        "Balance Knob", "Plastic Red Knob", "Plastic Purple Knob", "Plastic Green Knob", "Plastic Blue Knob",
        "Plastic White Knob", "Plastic Yellow Knob", "Plastic Orange Knob", "Metal Knob", "Old School Knob",
        "Metal Angled Knob", "The 11", "Metal Knob (Dark)", "Black Metal Knob", "Gold Knob" }));

    // The knob builder runs before the button builder.
    EXPECT_EQ (categoryNames ("Pedals"), juce::StringArray ({ "Expression Pedal", "Sustain Pedal" }));
    EXPECT_EQ (categoryNames ("Organ Drawbars"), juce::StringArray ({ "Black Drawbar", "Brown Drawbar", "White Drawbar" }));
    EXPECT_EQ (categoryNames ("Sliders"), juce::StringArray ({
        "Black Slider (Horizontal)", "Black Slider (Vertical)", "White Slider (Horizontal)", "White Slider (Vertical)",
        "Blue Slider", "Red Slider", "Purple Slider", "Green Slider", "Yellow Slider", "Orange Slider", "Cyan Slider" }));
    EXPECT_EQ (categoryNames ("Buttons"), juce::StringArray ({
        "LED Button Green", "LED Button Red", "LED Button Blue", "LED Button Yellow", "Switch (Horizontal)",
        "Switch Red (Horizontal)", "Switch (Vertical)", "Switch Red (Vertical)", "Toggle Switch", "Red LED",
        "Green LED", "Blue LED", "Yellow LED", "Pad Button Blue", "Pad Button Green", "Pad Button Red",
        "Pad Button Orange", "Pad Button Yellow", "Red Radio Button", "Green Radio Button" }));
    EXPECT_EQ (categoryNames ("Labels"), juce::StringArray ({ "Text Label", "Tape Label (Horizontal)", "Tape Label (Vertical)" }));
    EXPECT_EQ (categoryNames ("Decorations"), juce::StringArray ({ "Shape" }));
    EXPECT_EQ (categoryNames ("Meters"), juce::StringArray ({ "Meter (Vertical)", "Meter (Horizontal)" }));

    // Builders in order: shape, labels, knobs, sliders, meters, buttons.
    EXPECT_EQ (WidgetStyleList::getCategories(), juce::StringArray ({
        "Decorations", "Labels", "Knobs", "Pedals", "Organ Drawbars", "Sliders", "Meters", "Buttons" }));
    // The 26 knobs are the 22 of "Knobs", the expression pedal and three drawbars. The 21 buttons
    // are the 20 of "Buttons" and the sustain pedal. Together with shape, labels, sliders and
    // meters that makes 64.
    EXPECT_EQ (WidgetStyleList::getAllStyles().size(), (size_t) (1 + 3 + 26 + 11 + 2 + 21));

    // Each entry carries the style index and kind that a widget of it stores.
    struct Entry { int kind, style; const char* name; };
    // A style is found by kind and index together, not by category: both pedals are in one
    // category, but one is knob 9 and the other button 14.
    const Entry entries[] = { { WidgetStyle::knob, 21, "Red Knob" }, { WidgetStyle::knob, 9, "Expression Pedal" },
                              { WidgetStyle::button, 14, "Sustain Pedal" }, { WidgetStyle::slider, 10, "Cyan Slider" },
                              { WidgetStyle::meter, 1, "Meter (Horizontal)" }, { WidgetStyle::label, 2, "Tape Label (Vertical)" },
                              { WidgetStyle::group, 0, "Shape" } };
    for (auto& e : entries)
    {
        auto* style = WidgetStyleList::findStyle (e.kind, e.style);
        // Stops the test here, since the next line reads through the pointer.
        ASSERT_NE (style, nullptr) << e.name;
        EXPECT_EQ (style->name, juce::String (e.name));
    }
}

TEST (WidgetStyleCatalogue, ImageSizesFramesAndThumbnails)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    struct Knob { int style, width, height, frames; };
    // The height of a strip is the number of frames times the height of one: 101 * 228 = 23028,
    // 111 * 228 = 25308, 31 * 512 = 15872. The drawbars, styles 10 and 12, have frames of 92 by
    // 512 that are not square.
    const Knob knobs[] = { { 0, 228, 23028, 101 }, { 8, 228, 25308, 111 }, { 9, 512, 15872, 31 },
                           { 10, 92, 51712, 101 }, { 12, 92, 51712, 101 }, { 18, 158, 15958, 101 },
                           { 19, 158, 15958, 101 }, { 25, 228, 23028, 101 } };

    ASSERT_EQ (lf.knobImages.size(), 26);
    for (auto& k : knobs)
    {
        EXPECT_EQ (lf.knobImages.getStripSize (k.style), juce::Point<int> (k.width, k.height)) << k.style;
        EXPECT_EQ (WidgetStyleCatalogue::getKnobFrameCount (k.style), k.frames) << k.style;
    }

    // Thumbnails: a knob's is the top square of its strip, made without the strip.
    for (auto* style : WidgetStyleList::getStylesOfCategory ("Knobs"))
    {
        const int width = lf.knobImages.getStripSize (style->styleIndex).x;
        EXPECT_EQ (style->thumbnail.getBounds(), juce::Rectangle<int> (width, width)) << style->name;
    }
    // A drawbar's frame is higher than wide, so the square thumbnail shows only the top 92 of its
    // 512 rows.
    EXPECT_EQ (WidgetStyleList::findStyle (WidgetStyle::knob, 10)->thumbnail.getBounds(), juce::Rectangle<int> (92, 92));

    ASSERT_EQ (lf.sliderThumbImages.size(), 11);
    for (auto& thumb : lf.sliderThumbImages)
        EXPECT_EQ (thumb.getBounds(), juce::Rectangle<int> (140, 140));

    struct Button { int style, width, height; };
    const Button buttons[] = { { 0, 160, 160 }, { 1, 220, 110 }, { 3, 110, 220 }, { 9, 144, 147 }, { 14, 512, 512 },
                               { 16, 110, 220 }, { 19, 519, 519 }, { 20, 519, 519 } };
    // Must stop the test when it fails, because getReference below needs an index inside the
    // array.
    ASSERT_EQ (lf.buttonImages.size(), 21);
    for (auto& b : buttons)
    {
        const auto& images = lf.buttonImages.getReference (b.style);
        EXPECT_EQ (images.on.getBounds(), juce::Rectangle<int> (b.width, b.height)) << b.style;
        EXPECT_EQ (images.off.getBounds(), images.on.getBounds()) << b.style;
        // Comparing two juce::Image objects asks whether they refer to the same pixel data, not
        // whether the pixels look alike. All comparisons of images with == in these tests
        // therefore prove sharing.
        EXPECT_TRUE (WidgetStyleList::findStyle (WidgetStyle::button, b.style)->thumbnail == images.on) << "a button's thumbnail is its on image";
    }

    // The LED buttons share one off picture, the LEDs another, the radio buttons a third.
    for (int style : { 7, 8, 17 })
        EXPECT_TRUE (lf.buttonImages[style].off == lf.buttonImages[0].off) << style;
    for (int style : { 5, 6, 18 })
        EXPECT_TRUE (lf.buttonImages[style].off == lf.buttonImages[4].off) << style;
    EXPECT_TRUE (lf.buttonImages[20].off == lf.buttonImages[19].off);
    EXPECT_FALSE (lf.buttonImages[20].on == lf.buttonImages[19].on);
    // Styles 9 and 10 do not share: each has an off picture of its own.
    EXPECT_FALSE (lf.buttonImages[9].off == lf.buttonImages[10].off);

    ASSERT_EQ (lf.backPlateImages.size(), 6);
    // Plates 0 to 3 have the size of a knob frame of 228, while plate 4 matches the 160 by 160
    // picture of button style 0.
    for (int plate = 0; plate < 4; ++plate)
        EXPECT_EQ (lf.backPlateImages[plate].getBounds(), juce::Rectangle<int> (228, 228)) << plate;
    EXPECT_EQ (lf.backPlateImages[4].getBounds(), juce::Rectangle<int> (160, 160));
    EXPECT_EQ (lf.backPlateImages[5].getBounds(), juce::Rectangle<int> (150, 60));
    EXPECT_EQ (lf.extraBackPlateImage.getBounds(), juce::Rectangle<int> (160, 160));

    ASSERT_EQ (lf.panelStyles.size(), 12);
    // The sizes by panel style: 0 to 5, then 6 and 7, then 8 to 11.
    const juce::Rectangle<int> textures[] = { { 61, 55 }, { 61, 55 }, { 61, 55 }, { 61, 55 }, { 61, 55 }, { 61, 55 },
                                              { 256, 256 }, { 256, 256 }, { 60, 47 }, { 60, 47 }, { 60, 47 }, { 60, 47 } };
    for (int style = 0; style < 12; ++style)
    {
        const auto& panel = lf.panelStyles.getReference (style);
        EXPECT_EQ (panel.texture.getBounds(), textures[style]) << style;
        EXPECT_FALSE (panel.texture.hasAlphaChannel()) << "textures are opaque tiles";
        EXPECT_EQ (panel.screw.getBounds(), juce::Rectangle<int> (64, 64));
        EXPECT_TRUE (panel.screw.hasAlphaChannel());
    }
    // The two backgrounds and the texture of panel style 0 are one image, so changing its pixels
    // would change all three.
    EXPECT_TRUE (lf.getBackgroundImage() == lf.getWindowBackgroundImage());
    EXPECT_TRUE (lf.getBackgroundImage() == lf.panelStyles[0].texture);

    EXPECT_EQ (lf.textLabelThumbnail.getBounds(), juce::Rectangle<int> (33, 20));
    EXPECT_EQ (lf.horizontalTapeThumbnail.getBounds(), juce::Rectangle<int> (33, 20));
    EXPECT_EQ (lf.verticalTapeThumbnail.getBounds(), juce::Rectangle<int> (33, 20));
    EXPECT_EQ (lf.shapeThumbnail.getBounds(), juce::Rectangle<int> (33, 33));
    EXPECT_EQ (WidgetStyleList::findStyle (WidgetStyle::meter, 0)->thumbnail.getBounds(), juce::Rectangle<int> (32, 32));
}

TEST (WidgetStyleCatalogue, StripsAreMadeOnFirstUseAndStyle21SharesStyle4s)
{
    auto& lf = kvtest::catalogueLookAndFeel();

    // Asking for style 21 must fill the entry of style 4. At four bytes a pixel a strip of 228 by
    // 23028 takes about 21 MB, which is why a second one matters.
    const auto& red = lf.knobImages.get (21);
    EXPECT_TRUE (lf.knobImages.isMade (4)) << "making style 21 makes the shared strip";
    EXPECT_TRUE (red == lf.knobImages.get (4)) << "the same pixels, not a copy";
    EXPECT_EQ (red.getBounds(), juce::Rectangle<int> (228, 23028));

    // Frame 0 of the strip is the palette thumbnail.
    const auto thumbnail = WidgetStyleList::findStyle (WidgetStyle::knob, 4)->thumbnail;
    // The thumbnail is made apart from the strip, so a few points inside the knob are compared to
    // show that both have the same drawing.
    for (auto p : { juce::Point<int> (114, 114), juce::Point<int> (60, 150), juce::Point<int> (114, 50) })
        EXPECT_EQ (red.getPixelAt (p.x, p.y), thumbnail.getPixelAt (p.x, p.y)) << p.toString();

    // The frames differ: the pointer turns.
    int differing = 0;
    // Frame 100 starts at row 100 * 228 = 22800. Every third pixel gives 76 by 76 samples, of
    // which more than 20 must differ from frame 0.
    for (int y = 0; y < 228; y += 3)
        for (int x = 0; x < 228; x += 3)
            differing += red.getPixelAt (x, y) != red.getPixelAt (x, 100 * 228 + y) ? 1 : 0;
    EXPECT_GT (differing, 20);

    // 26 is one past the last style and -1 one before the first; both give a null image instead of
    // reading outside the table.
    EXPECT_FALSE (lf.knobImages.get (26).isValid());
    EXPECT_FALSE (lf.knobImages.get (-1).isValid());
}

TEST (WidgetStyleCatalogue, ASecondLookAndFeelBuildsNothing)
{
    auto& first = kvtest::catalogueLookAndFeel();
    // Taken before the second look-and-feel exists. If that one built the catalogue too, the
    // shared list would grow and the next check would fail.
    const auto stylesBefore = WidgetStyleList::getAllStyles().size();

    DefaultLookAndFeel second;
    EXPECT_EQ (WidgetStyleList::getAllStyles().size(), stylesBefore);
    EXPECT_EQ (second.knobImages.size(), 0);
    EXPECT_TRUE (second.sliderThumbImages.isEmpty());
    EXPECT_TRUE (second.buttonImages.isEmpty());
    EXPECT_TRUE (second.backPlateImages.isEmpty());
    EXPECT_TRUE (second.panelStyles.isEmpty());
    EXPECT_FALSE (second.extraBackPlateImage.isValid());
    EXPECT_FALSE (second.shapeThumbnail.isValid());

    // Asking for it directly must not build the catalogue again either, since it has an owner.
    second.buildWidgetStyles();
    EXPECT_EQ (WidgetStyleList::getAllStyles().size(), stylesBefore) << "the catalogue is built once per process";
    EXPECT_EQ (DefaultLookAndFeel::getCatalogueOwner(), &first);

    // The shared pictures are the same pixels for both.
    EXPECT_TRUE (second.getBackgroundImage() == first.getBackgroundImage());
    EXPECT_TRUE (second.oscMarkImage == first.oscMarkImage);
}

TEST (WidgetStyleCatalogue, KnobStripsAreMadeOnFirstUseAndPaintedFrameByFrame)
{
    KnobStripTable table;
    std::vector<int> paintedFrames;
    // A strip 10 wide and 100 high with 10 frames, so each frame is 10 rows. The painter gets the
    // whole strip and must find its own place at frame * 10. The red pixel marks the frame, and
    // the list records the order of the calls.
    table.add (10, 100, 10, [&] (juce::Image& strip, int frame)
    {
        paintedFrames.push_back (frame);
        strip.setPixelAt (0, frame * 10, juce::Colours::red);
    });
    table.add (20, 40, 2, {});   // a strip without a painter stays null
    // Entry 2 uses the strip of entry 0. Entry 3 names an entry that does not exist; it still
    // counts in size() but has no size and no image.
    table.addSharing (0);
    table.addSharing (7);        // nothing to share

    EXPECT_EQ (table.size(), 4);
    EXPECT_EQ (table.getStripSize (2), juce::Point<int> (10, 100)) << "known before it is made";
    EXPECT_EQ (table.getNumFrames (2), 10);
    EXPECT_EQ (table.getStripSize (3), juce::Point<int>());
    EXPECT_FALSE (table.isMade (0));

    // Drawing asks for the frame it shows: only that one is painted.
    const auto& strip = table.getWithFrame (2, 7);
    ASSERT_TRUE (strip.isValid());
    EXPECT_TRUE (table.isMade (0));
    EXPECT_EQ (paintedFrames, std::vector<int> ({ 7 }));
    EXPECT_TRUE (table.isFramePainted (0, 7));
    EXPECT_FALSE (table.isFramePainted (0, 6));
    EXPECT_EQ (strip.getPixelAt (0, 70), juce::Colours::red);

    // The same frame through the entry that owns the strip: it is already painted, so the painter
    // is not called.
    table.getWithFrame (0, 7);
    table.getWithFrame (0, 10);   // outside the strip: nothing
    table.getWithFrame (0, -1);
    EXPECT_EQ (paintedFrames.size(), (size_t) 1) << "each frame is painted once";

    // The whole strip: every frame, once.
    EXPECT_TRUE (table.get (0) == strip);
    // Ten calls in all and not eleven: get() paints the nine frames still missing and leaves frame
    // 7 as it is.
    EXPECT_EQ (paintedFrames.size(), (size_t) 10);
    // Frame 7 was painted first, so the list is sorted before it is compared.
    std::sort (paintedFrames.begin(), paintedFrames.end());
    EXPECT_EQ (paintedFrames, std::vector<int> ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));

    EXPECT_FALSE (table.get (1).isValid());
    EXPECT_FALSE (table.getWithFrame (1, 0).isValid());
    EXPECT_FALSE (table.get (3).isValid());
    EXPECT_FALSE (table.get (99).isValid());

    // The catalogue's strips follow the same rule: a knob drawn at its minimum paints frame 0.
    auto& lf = kvtest::catalogueLookAndFeel();
    DefaultLookAndFeel* owner = DefaultLookAndFeel::getCatalogueOwner();
    ASSERT_EQ (owner, &lf);
    WidgetLook look;
    look.kind = WidgetLook::knob;
    look.styleIndex = 17;
    look.width = look.height = 80;
    // Another test may already have painted frame 37 of this shared strip, so the state before the
    // drawing is kept and compared instead of expecting false.
    const bool before = lf.knobImages.isFramePainted (17, 37);
    kvtest::render (80, 80, [&] (juce::Graphics& g) { lf.drawKnob (g, 0, 0, 80, 80, 0.355, 0.355, look); });
    // 100 * 0.355 is 35.5, rounded up to 36. The neighbouring frame 37 must stay as it was.
    EXPECT_TRUE (lf.knobImages.isFramePainted (17, 36)) << "ceil (100 x 0.355)";
    EXPECT_EQ (lf.knobImages.isFramePainted (17, 37), before);
}
