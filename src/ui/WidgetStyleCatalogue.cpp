/*
 * Fills a DefaultLookAndFeel with the pictures of its widgets and panels, and hands the matching
 * styles to the palette. Record tables give each style's size, name and palette position; small
 * job builders turn a record into a cache key plus a function that makes the picture. build first
 * runs the jobs on several threads and stores the results under their keys, then the add and load
 * methods ask for the same keys and find them there. The style number doubles as the index into
 * the tables and the look-and-feel's lists, so table order and append order must agree.
 */
#include "ui/WidgetStyleCatalogue.h"

#include "ui/DefaultLookAndFeel.h"
#include "ui/MeterComponent.h"
#include "ui/WidgetArtwork.h"
#include "ui/WidgetStyle.h"
#include "ui/WidgetStyleList.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace
{
// A strip of 101 square frames: 23028 / 228 = 101, the count getKnobFrameCount works out from
// these two numbers.
constexpr int knobW = 228, knobH = 23028;

// Makes a picture once per process under its name, so that a second look-and-feel
// (which builds no catalogue but may read the shared pictures) gets the same pixels.
juce::Image shared (const juce::String& key, const std::function<juce::Image()>& make)
{
    return WidgetArtwork::getShared (key, make);
}

// Hands one new style to WidgetStyleList, which owns it from then on, so nothing here deletes it.
// Styles arrive there in the order of these calls, which is why the knob and button builders sort
// their records before calling.
void addToPalette (const juce::String& category, const juce::String& name, const juce::Image& thumbnail,
                   int styleIndex, int kind)
{
    auto* style = new WidgetStyle();
    style->category = category;
    style->name = name;
    style->thumbnail = thumbnail;
    style->styleIndex = styleIndex;
    style->widgetKind = kind;
    WidgetStyleList::addStyle (style);
}

// A picture of the catalogue: the key it is shared under and how it is made. The
// builders and the start-up pre-pass below take them from the same place.
struct ArtworkJob
{
    // Must tell apart all pictures that differ, since a picture already held under a key is
    // returned whatever the make function would draw.
    juce::String key;
    std::function<juce::Image()> make;
    bool drawsText = false;   ///< text is drawn on the message thread only (fonts are not shared across threads)
    // Only used to order the work in makeArtworkAhead; a wrong value would cost time but not
    // change a picture.
    int pixels = 0;           ///< the picture's size, which the making time follows
};

// Describes the palette picture of a knob that has its own strip. Both the pre-pass and
// addKnobStyles call this, so they agree on the key.
ArtworkJob knobThumbnailJob (const WidgetStyleCatalogue::KnobRecord& record)
{
    // Plain ints are copied out so that the lambda below holds values of its own and can run later
    // on another thread.
    const int style = record.style, width = record.width;
    const int frames = WidgetStyleCatalogue::getKnobFrameCount (style);
    const int frameHeight = frames > 0 ? record.height / frames : 0;

    // The thumbnail is the top square of the strip, made without the strip.
    return { "knobthumb" + juce::String (style), [=]
    {
        // Frame 0 is the minimum position. The whole frame is drawn and then clipped, so the job's
        // pixel count is that of the full frame; a square 228 x 228 frame is kept whole, a taller
        // one loses its lower part.
        auto frame = WidgetArtwork::makeKnobFrame (style, width, frameHeight, 0, frames);
        return frame.isValid() ? frame.getClippedImage ({ 0, 0, width, juce::jmin (width, frameHeight) }) : juce::Image();
    }, WidgetArtwork::knobFramesHaveText (style), width * frameHeight };
}

ArtworkJob sliderThumbJob (int style)
{
    return { "slider" + juce::String (style), [style] { return WidgetArtwork::makeSliderThumb (style); }, false, 140 * 140 };
}

// Describes the on or off picture of a button. Off pictures that share a key must also share a
// size, because the first one made serves the whole group: styles 0, 7, 8 and 17 are all 160 x
// 160, and 19 and 20 are both 519 x 519.
ArtworkJob buttonImageJob (const WidgetStyleCatalogue::ButtonRecord& record, bool on)
{
    const int style = record.style, width = record.width, height = record.height;

    // The LED buttons share one off picture, and so do the LEDs and the radio buttons
    // (whose colour only shows when on).
    auto offKey = [] (int s) -> juce::String
    {
        switch (s)
        {
            case 0: case 7: case 8: case 17: return "buttonoff-ledbutton";
            case 4: case 5: case 6: case 18: return "buttonoff-led";
            case 19: case 20:                return "buttonoff-radio";
            default:                         return "buttonoff" + juce::String (s);
        }
    };

    // The on key always carries the style number. A shared off key does not, yet the lambda still
    // draws with this record's style, so in the pre-pass style 0 makes the picture that 7, 8 and
    // 17 reuse.
    return { on ? "buttonon" + juce::String (style) : offKey (style),
             [=] { return WidgetArtwork::makeButtonImage (style, on, width, height); }, false, width * height };
}

// Every plate is marked as drawing text, so the pre-pass makes them all on the calling thread.
ArtworkJob backPlateJob (int plate)
{
    const auto size = WidgetStyleCatalogue::getBackPlateSize (plate);
    return { "backplate" + juce::String (plate), [=] { return WidgetArtwork::makeBackPlate (plate, size.x, size.y); }, true, size.x * size.y };
}

ArtworkJob panelTextureJob (int style)
{
    const auto size = WidgetStyleCatalogue::getPanelTextureSize (style);
    return { "texture" + juce::String (style), [=] { return WidgetArtwork::makePanelTexture (style, size.x, size.y); }, false, size.x * size.y };
}

ArtworkJob screwJob()
{
    return { "screw", [] { return WidgetArtwork::makeScrew(); }, false, 64 * 64 };
}

// Makes the catalogue's procedural pictures on a few threads at once (each draws into
// images of its own) and shares them under their keys, so that the builders, which
// run next on this thread, find them made. Start-up waits for the slowest share
// instead of the sum. Pictures with text are made on this thread, since a typeface
// is not safe to use from two threads at once.
void makeArtworkAhead()
{
    std::vector<ArtworkJob> jobs;
    for (auto& record : WidgetStyleCatalogue::getKnobRecords())
        if (record.sharesStripOf < 0)
            jobs.push_back (knobThumbnailJob (record));
    for (int style = 0; style < WidgetStyleCatalogue::getSliderNames().size(); ++style)
        jobs.push_back (sliderThumbJob (style));
    for (auto& record : WidgetStyleCatalogue::getButtonRecords())
    {
        jobs.push_back (buttonImageJob (record, true));
        jobs.push_back (buttonImageJob (record, false));
    }
    // The plates that have pictures, the same set loadBackPlateImages asks for; getBackPlateSize
    // gives 0 x 0 for the numbers between 5 and 11.
    for (int plate : { 0, 1, 2, 3, 4, 5, 11 })
        jobs.push_back (backPlateJob (plate));
    for (int style = 0; style < WidgetStyleCatalogue::numPanelStyles; ++style)
        jobs.push_back (panelTextureJob (style));
    jobs.push_back (screwJob());

    // Shared pictures (the off picture of the LEDs) are listed more than once: make
    // each key once, and none that an earlier look-and-feel already shares.
    std::vector<ArtworkJob> pending;
    for (auto& job : jobs)
    {
        // Compares with the jobs already taken, not with the whole list, whose taken entries have
        // been moved from and no longer hold their keys.
        const bool listed = std::any_of (pending.begin(), pending.end(), [&] (auto& p) { return p.key == job.key; });
        // The maker that returns a null image turns this call into a mere lookup: a valid result
        // means the key is already shared. It depends on the null not being kept under the key, or
        // the store at the end would have no effect.
        if (! listed && WidgetArtwork::getShared (job.key, [] { return juce::Image(); }).isNull())
            pending.push_back (std::move (job));
    }

    // Text first, so that this thread is busy with what only it may make while the
    // helpers start on the rest, the largest pictures first, so that no thread is left
    // with a large one at the end while the others wait.
    const auto textEnd = std::stable_partition (pending.begin(), pending.end(), [] (auto& job) { return job.drawsText; });
    // Sorts only the part after the text jobs. A radio button of 519 x 519 (269361 pixels) comes
    // before the 512 x 512 pedal (262144), and the 64 x 64 screw (4096) near the end.
    std::stable_sort (textEnd, pending.end(), [] (auto& a, auto& b) { return a.pixels > b.pixels; });
    const size_t withText = (size_t) std::distance (pending.begin(), textEnd);

    // Sized in full before any thread starts, so the vector never reallocates and each job writes
    // to its own element without a lock.
    std::vector<juce::Image> made (pending.size());
    // The first job open to all threads. Starting after the text jobs keeps the helpers away from
    // them.
    std::atomic<size_t> next { withText };
    auto work = [&]
    {
        // The atomic increment gives each index to one thread only. A thread that draws an index
        // past the end simply stops, so the counter may finish above the size.
        for (size_t i = next++; i < pending.size(); i = next++)
            made[i] = pending[i].make();
    };

    // May be 0 when the number is unknown; then, as with a single core, there are no helpers and
    // this thread makes everything. Two cores give one helper, eight give three.
    const unsigned cores = std::thread::hardware_concurrency();
    const unsigned helpers = cores > 1 ? juce::jmin (3u, cores - 1) : 0u;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back (work);
    for (size_t i = 0; i < withText; ++i)
        made[i] = pending[i].make();
    // Once its text jobs are done, this thread takes from the same counter as the helpers until
    // nothing is left.
    work();
    // Must come before the results are read, and before next, made and pending go out of scope,
    // since the helpers use them by reference.
    for (auto& t : threads)
        t.join();

    // Storing happens here, after the join, so that the helpers only draw and the shared cache is
    // written from this thread alone.
    for (size_t i = 0; i < pending.size(); ++i)
    {
        const auto& image = made[i];
        WidgetArtwork::getShared (pending[i].key, [&image] { return image; });
    }
}

// Returns pointers into the given vector, so it must outlive the result and stay unchanged; the
// static record tables do. Sorting pointers leaves the table itself in style order, which the
// lookups by style need.
template <typename Record>
std::vector<const Record*> inPaletteOrder (const std::vector<Record>& records)
{
    std::vector<const Record*> ordered;
    for (auto& record : records)
        ordered.push_back (&record);
    std::stable_sort (ordered.begin(), ordered.end(), [] (auto* a, auto* b) { return a->position < b->position; });
    return ordered;
}
} // namespace

//==============================================================================
const std::vector<WidgetStyleCatalogue::KnobRecord>& WidgetStyleCatalogue::getKnobRecords()
{
    // The first number is the style and must equal the row's index; the second is the place in the
    // palette. Balance Knob is style 4 but stands at position 7. The last number is the style
    // whose strip is reused, or -1 for a strip of its own, and must name an earlier row, as style
    // 21 does with 4.
    static const std::vector<KnobRecord> records {
        { 0, 0, "Blue Knob", "Knobs", knobW, knobH, -1 },
        { 1, 1, "Green Knob", "Knobs", knobW, knobH, -1 },
        { 2, 2, "Grey Knob", "Knobs", knobW, knobH, -1 },
        { 3, 3, "Purple Knob", "Knobs", knobW, knobH, -1 },
        { 4, 7, "Balance Knob", "Knobs", knobW, knobH, -1 },
        { 5, 15, "Metal Knob", "Knobs", knobW, knobH, -1 },
        { 6, 16, "Old School Knob", "Knobs", knobW, knobH, -1 },
        { 7, 17, "Metal Angled Knob", "Knobs", knobW, knobH, -1 },
        { 8, 18, "The 11", "Knobs", 228, 25308, -1 },
        { 9, 22, "Expression Pedal", "Pedals", 512, 15872, -1 },
        { 10, 23, "Black Drawbar", "Organ Drawbars", 92, 51712, -1 },
        { 11, 24, "Brown Drawbar", "Organ Drawbars", 92, 51712, -1 },
        { 12, 25, "White Drawbar", "Organ Drawbars", 92, 51712, -1 },
        { 13, 19, "Metal Knob (Dark)", "Knobs", knobW, knobH, -1 },
        { 14, 8, "Plastic Red Knob", "Knobs", knobW, knobH, -1 },
        { 15, 9, "Plastic Purple Knob", "Knobs", knobW, knobH, -1 },
        { 16, 10, "Plastic Green Knob", "Knobs", knobW, knobH, -1 },
        { 17, 11, "Plastic Blue Knob", "Knobs", knobW, knobH, -1 },
        { 18, 20, "Black Metal Knob", "Knobs", 158, 15958, -1 },
        { 19, 21, "Gold Knob", "Knobs", 158, 15958, -1 },
        { 20, 4, "Yellow Knob", "Knobs", knobW, knobH, -1 },
        { 21, 5, "Red Knob", "Knobs", knobW, knobH, 4 },
        { 22, 6, "Orange Knob", "Knobs", knobW, knobH, -1 },
        { 23, 12, "Plastic White Knob", "Knobs", knobW, knobH, -1 },
        { 24, 13, "Plastic Yellow Knob", "Knobs", knobW, knobH, -1 },
        { 25, 14, "Plastic Orange Knob", "Knobs", knobW, knobH, -1 },
    };
    return records;
}

const std::vector<WidgetStyleCatalogue::ButtonRecord>& WidgetStyleCatalogue::getButtonRecords()
{
    // Rows follow the style number, as with the knobs, and the second number is the palette
    // position: Sustain Pedal is style 14 but comes first, at position 0.
    static const std::vector<ButtonRecord> records {
        { 0, 1, "LED Button Green", "Buttons", 160, 160 },
        { 1, 5, "Switch (Horizontal)", "Buttons", 220, 110 },
        { 2, 9, "Toggle Switch", "Buttons", 160, 160 },
        { 3, 7, "Switch (Vertical)", "Buttons", 110, 220 },
        { 4, 10, "Red LED", "Buttons", 160, 160 },
        { 5, 11, "Green LED", "Buttons", 160, 160 },
        { 6, 12, "Blue LED", "Buttons", 160, 160 },
        { 7, 2, "LED Button Red", "Buttons", 160, 160 },
        { 8, 3, "LED Button Blue", "Buttons", 160, 160 },
        { 9, 14, "Pad Button Blue", "Buttons", 144, 147 },
        { 10, 15, "Pad Button Green", "Buttons", 144, 147 },
        { 11, 16, "Pad Button Red", "Buttons", 144, 147 },
        { 12, 17, "Pad Button Orange", "Buttons", 144, 147 },
        { 13, 18, "Pad Button Yellow", "Buttons", 144, 147 },
        { 14, 0, "Sustain Pedal", "Pedals", 512, 512 },
        { 15, 6, "Switch Red (Horizontal)", "Buttons", 220, 110 },
        { 16, 8, "Switch Red (Vertical)", "Buttons", 110, 220 },
        { 17, 4, "LED Button Yellow", "Buttons", 160, 160 },
        { 18, 13, "Yellow LED", "Buttons", 160, 160 },
        { 19, 19, "Red Radio Button", "Buttons", 519, 519 },
        { 20, 20, "Green Radio Button", "Buttons", 519, 519 },
    };
    return records;
}

const juce::StringArray& WidgetStyleCatalogue::getSliderNames()
{
    // The index in this list is the slider style, and also the palette order, so inserting a name
    // in the middle would renumber the styles after it.
    static const juce::StringArray names {
        "Black Slider (Horizontal)", "Black Slider (Vertical)", "White Slider (Horizontal)",
        "White Slider (Vertical)", "Blue Slider", "Red Slider", "Purple Slider", "Green Slider",
        "Yellow Slider", "Orange Slider", "Cyan Slider"
    };
    return names;
}

// Gives the number of frames in a style's strip, or 0 for a style outside the table, which callers
// must check before dividing by it.
int WidgetStyleCatalogue::getKnobFrameCount (int style)
{
    const auto& records = getKnobRecords();
    if (style < 0 || style >= (int) records.size())
        return 0;
    // Drawbar frames are not square, so width and height alone do not give their number: 51712 /
    // 92 leaves a remainder.
    if (style >= 10 && style <= 12)
        return drawbarFrames;
    const auto& record = records[(size_t) style];
    // Square frames, so the height holds as many frames as widths: 25308 / 228 = 111 for style 8,
    // 15872 / 512 = 31 for style 9.
    return record.width > 0 ? record.height / record.width : 0;
}

juce::Point<int> WidgetStyleCatalogue::getBackPlateSize (int plate)
{
    switch (plate)
    {
        case 0: case 1: case 2: case 3: return { 228, 228 };
        case 4:                         return { 160, 160 };
        case 5:                         return { 150, 60 };
        case 11:                        return { 160, 160 };
        default:                        return {};
    }
}

juce::Point<int> WidgetStyleCatalogue::getPanelTextureSize (int style)
{
    if (style >= 0 && style <= 5)
        return { 61, 55 };
    if (style == 6 || style == 7)
        return { 256, 256 };
    if (style >= 8 && style <= 11)
        return { 60, 47 };
    return {};
}

// Returns the shared tile of a panel style, made on first request if the pre-pass has not run, or
// a null image for a style outside 0 to 11.
juce::Image WidgetStyleCatalogue::getPanelTexture (int style)
{
    const auto size = getPanelTextureSize (style);
    if (size.x <= 0)
        return {};
    const auto job = panelTextureJob (style);
    return shared (job.key, job.make);
}

//==============================================================================
void WidgetStyleCatalogue::build (DefaultLookAndFeel& lf)
{
    // Only saves time: without it each builder would make its missing pictures one by one through
    // the same keys. It has to run first to be of use.
    makeArtworkAhead();
    // The order of these calls is the order in which the groups reach the palette. Each run
    // appends to the look-and-feel's lists and adds a new set of styles, so a second run would
    // duplicate them.
    addShapeStyle (lf);
    addLabelStyles (lf);
    addKnobStyles (lf);
    addSliderStyles (lf);
    addMeterStyles (lf);
    addButtonStyles (lf);
    loadBackPlateImages (lf);
    loadPanelTextures (lf);
}

void WidgetStyleCatalogue::addShapeStyle (DefaultLookAndFeel& lf)
{
    lf.shapeThumbnail = shared ("shape", [] { return WidgetArtwork::makeShapeThumbnail(); });
    addToPalette ("Decorations", "Shape", lf.shapeThumbnail, 0, WidgetStyle::group);
}

void WidgetStyleCatalogue::addLabelStyles (DefaultLookAndFeel& lf)
{
    // The font must already be set on the look-and-feel. These pictures are not in the pre-pass
    // and are made here, on the calling thread.
    const auto handwriting = lf.handwritingFont;
    lf.textLabelThumbnail = shared ("label0", [&] { return WidgetArtwork::makeLabelThumbnail (0, handwriting); });
    lf.horizontalTapeThumbnail = shared ("label1", [&] { return WidgetArtwork::makeLabelThumbnail (1, handwriting); });
    lf.verticalTapeThumbnail = shared ("label2", [&] { return WidgetArtwork::makeLabelThumbnail (2, handwriting); });

    addToPalette ("Labels", "Text Label", lf.textLabelThumbnail, 0, WidgetStyle::label);
    addToPalette ("Labels", "Tape Label (Horizontal)", lf.horizontalTapeThumbnail, 1, WidgetStyle::label);
    addToPalette ("Labels", "Tape Label (Vertical)", lf.verticalTapeThumbnail, 2, WidgetStyle::label);
}

void WidgetStyleCatalogue::addKnobStyles (DefaultLookAndFeel& lf)
{
    const auto& records = getKnobRecords();
    std::vector<juce::Image> thumbnails;

    for (auto& record : records)
    {
        const int frames = getKnobFrameCount (record.style);

        // A sharing style makes no strip or thumbnail, but still adds a thumbnail entry so that
        // the index keeps matching the style. For style 21 the list holds 21 entries by now, so
        // entry 4 exists.
        if (record.sharesStripOf >= 0)
        {
            lf.knobImages.addSharing (record.sharesStripOf);
            thumbnails.push_back (thumbnails[(size_t) record.sharesStripOf]);
            continue;
        }

        const int style = record.style, width = record.width, height = record.height;
        const int frameHeight = frames > 0 ? height / frames : 0;
        // Passes on a function that paints single frames; no strip is painted here.
        lf.knobImages.add (width, height, frames, WidgetArtwork::makeKnobFramePainter (style, width, frameHeight, frames));

        const auto job = knobThumbnailJob (record);
        thumbnails.push_back (shared (job.key, job.make));
    }

    // A separate pass, because palette order differs from style order and may need a thumbnail
    // from anywhere in the table.
    for (auto* record : inPaletteOrder (records))
        addToPalette (record->category, record->name, thumbnails[(size_t) record->style], record->style, WidgetStyle::knob);
}

void WidgetStyleCatalogue::addSliderStyles (DefaultLookAndFeel& lf)
{
    const auto& names = getSliderNames();
    for (int style = 0; style < names.size(); ++style)
    {
        const auto job = sliderThumbJob (style);
        lf.sliderThumbImages.add (shared (job.key, job.make));
    }

    for (int style = 0; style < names.size(); ++style)
        addToPalette ("Sliders", names[style], lf.sliderThumbImages[style], style, WidgetStyle::slider);
}

void WidgetStyleCatalogue::addMeterStyles (DefaultLookAndFeel& lf)
{
    const int size = lf.meterThumbnailSize;
    addToPalette ("Meters", "Meter (Vertical)", MeterComponent::createPreviewImage (0, size), 0, WidgetStyle::meter);
    addToPalette ("Meters", "Meter (Horizontal)", MeterComponent::createPreviewImage (1, size), 1, WidgetStyle::meter);
}

void WidgetStyleCatalogue::addButtonStyles (DefaultLookAndFeel& lf)
{
    const auto& records = getButtonRecords();

    for (auto& record : records)
    {
        const auto on = buttonImageJob (record, true), off = buttonImageJob (record, false);
        DefaultLookAndFeel::ButtonImages images;
        images.on = shared (on.key, on.make);
        images.off = shared (off.key, off.make);
        lf.buttonImages.add (images);
    }

    // The palette shows the lit picture. The category comes from the record, so the Sustain Pedal
    // is listed under Pedals although its kind is button.
    for (auto* record : inPaletteOrder (records))
        addToPalette (record->category, record->name, lf.buttonImages[record->style].on, record->style, WidgetStyle::button);
}

void WidgetStyleCatalogue::loadBackPlateImages (DefaultLookAndFeel& lf)
{
    // Appended from 0 upwards so that the index equals the plate number. Plate 11 would break
    // that, as 6 to 10 have no picture, and so has a field of its own.
    for (int plate = 0; plate <= 5; ++plate)
    {
        const auto job = backPlateJob (plate);
        lf.backPlateImages.add (shared (job.key, job.make));
    }

    const auto job = backPlateJob (11);
    lf.extraBackPlateImage = shared (job.key, job.make);
}

void WidgetStyleCatalogue::loadPanelTextures (DefaultLookAndFeel& lf)
{
    const auto job = screwJob();
    // Fetched once; a juce::Image is a counted reference to its pixels, so all panel styles hold
    // the same screw.
    const auto screw = shared (job.key, job.make);

    for (int style = 0; style < numPanelStyles; ++style)
    {
        DefaultLookAndFeel::PanelStyle panel;
        panel.screw = screw;
        panel.texture = getPanelTexture (style);
        lf.panelStyles.add (panel);
    }
}
