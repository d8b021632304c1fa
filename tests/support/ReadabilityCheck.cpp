/*
 * Takes a snapshot of a window and walks its component tree, comparing each text it can find with
 * the room it has and the colours around it. Labels, text buttons, toggles and table headers are
 * laid out again from their font and area, while list rows are painted into a recording renderer,
 * because a row's text exists only as drawn glyphs. The recorded glyphs are grouped into runs,
 * turned back into characters and tested for clipping, an ellipsis and contrast. Findings gather
 * in one walker in the order of the walk, parent before children. The snapshot has to be taken
 * before the walk, since the contrast checks read their background from it.
 */
#include "ReadabilityCheck.h"

#include <cxxabi.h>
#include <cmath>
#include <map>
#include <set>
#include <typeinfo>

namespace kvtest
{

namespace
{
// Relative luminance, from 0 for black to 1 for white. Alpha is ignored, so a translucent colour
// has to be blended onto its background before it gets here.
float luminance (juce::Colour c)
{
    // Undoes the sRGB curve, with a straight line near black and a power above it. A channel of
    // 128 gives s = 0.502 and comes out near 0.216, not 0.5, which is why mid greys count as
    // fairly dark.
    auto channel = [] (juce::uint8 v)
    {
        const float s = (float) v / 255.0f;
        return s <= 0.03928f ? s / 12.92f : std::pow ((s + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * channel (c.getRed()) + 0.7152f * channel (c.getGreen()) + 0.0722f * channel (c.getBlue());
}

juce::String className (const juce::Component& c)
{
    // typeid on a reference to a polymorphic object gives the dynamic type, so a subclass is
    // reported under its own name. The demangled buffer is allocated with malloc and belongs to
    // the caller. The String has to copy it before it is freed, and freeing null after a failure
    // does nothing.
    int status = 0;
    char* demangled = abi::__cxa_demangle (typeid (c).name(), nullptr, nullptr, &status);
    juce::String name (status == 0 && demangled != nullptr ? demangled : typeid (c).name());
    std::free (demangled);
    return name.fromLastOccurrenceOf ("::", false, false);
}

// Builds the component part of a finding, such as TextButton "save" 'Save as'. A name equal to the
// text is left out so that it doesn't appear twice, and the text is put on one line and held to 60
// characters.
juce::String describe (const juce::Component& c, const juce::String& text)
{
    auto d = className (c);
    if (c.getName().isNotEmpty() && c.getName() != text)
        d << " \"" << c.getName() << "\"";
    if (text.isNotEmpty())
        d << " '" << text.replace ("\n", " ").substring (0, 60) << "'";
    return d;
}

/** The most common colour of the picture in the area: what the text there is drawn on. */
juce::Colour backgroundUnder (const juce::Image& picture, juce::Rectangle<int> area)
{
    // Keeps the pixel reads below inside the image. An area wholly outside it gives transparent
    // black instead of a colour.
    area = area.getIntersection (picture.getBounds());
    if (area.isEmpty())
        return juce::Colours::transparentBlack;

    // Counts exact ARGB values. Smoothed glyph edges scatter over many shades, so the flat colour
    // behind the words normally has the highest count. On a tie the lower ARGB value wins, because
    // the map is ordered and the test below is strict.
    std::map<juce::uint32, int> counts;
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[pixels.getPixelColour (x, y).getARGB()];

    juce::uint32 best = 0;
    int most = -1;
    for (auto& [argb, n] : counts)
        if (n > most)
            most = n, best = argb;
    return juce::Colour (best);
}

/** A software renderer that also notes every glyph drawn: where it lies, whether the
    clip cuts it, and the colour it is filled with. What a list row or a table cell
    paints itself is read this way (the text it draws is not kept anywhere else). */
struct GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
    struct Glyph
    {
        // The typeface's own glyph index, not a character code. charactersOf turns it back into
        // text.
        int number;
        juce::Font font;
        juce::Rectangle<float> ink;   // in the painted component's coordinates
        float baseline, right;        // the pen position after the glyph, in the same coordinates
        bool cut;                     // the clip leaves part of the ink out
        juce::Rectangle<float> clip;  // the clip it was drawn in (a table's cell), as the ink
        juce::Colour colour;
    };

    explicit GlyphRecorder (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void setOrigin (juce::Point<int> o) override
    {
        // Keeps a copy of the coordinate changes beside the base class's own. The new offset is
        // applied first and the outer transform after it: origins (10, 0) and then (5, 2) put the
        // local point (0, 0) at (15, 2). Each override here must also call the base, or the
        // painted image and the recorded positions drift apart.
        current().transform = juce::AffineTransform::translation (o).followedBy (current().transform);
        juce::LowLevelGraphicsSoftwareRenderer::setOrigin (o);
    }
    void addTransform (const juce::AffineTransform& t) override
    {
        current().transform = t.followedBy (current().transform);
        juce::LowLevelGraphicsSoftwareRenderer::addTransform (t);
    }
    // The new state starts as a copy of the current one, so transform and colour carry on until
    // they are changed and return to their old values on restore.
    void saveState() override      { states.push_back (states.back()); juce::LowLevelGraphicsSoftwareRenderer::saveState(); }
    void restoreState() override
    {
        // The bottom state stays, because current() needs at least one entry in the vector.
        if (states.size() > 1)
            states.pop_back();
        juce::LowLevelGraphicsSoftwareRenderer::restoreState();
    }
    void setFill (const juce::FillType& f) override
    {
        // A run is judged by a single colour, so a gradient is represented by its first colour and
        // an image fill by black.
        current().colour = f.isColour() ? f.colour : f.isGradient() && f.gradient->getNumColours() > 0 ? f.gradient->getColour (0) : juce::Colours::black;
        juce::LowLevelGraphicsSoftwareRenderer::setFill (f);
    }
    void setOpacity (float o) override
    {
        current().colour = current().colour.withAlpha (o);   // as the fill takes it
        juce::LowLevelGraphicsSoftwareRenderer::setOpacity (o);
    }

    void drawGlyph (int number, const juce::AffineTransform& t) override
    {
        const auto& font = getFont();
        if (auto typeface = font.getTypefacePtr())
        {
            // The outline comes at a font height of 1, so it is scaled to the font's size and
            // squeeze before the glyph's own transform places it. A glyph without ink, such as a
            // space, is not recorded; spaces are later inferred from the gaps.
            juce::Path outline;
            typeface->getOutlineForGlyph (number, outline);
            const auto scale = juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight());
            const auto ink = outline.getBoundsTransformed (scale.followedBy (t));
            if (! ink.isEmpty())
            {
                // The clip bounds and the ink are both in the current local coordinates here, so
                // they can be compared before either is transformed. The slack of 1 px sideways
                // and 2 px up and down lets smoothed edges and slight overhangs pass: with the
                // clip ending at x = 100, ink ending at 100.8 is whole and ink ending at 101.5 is
                // cut.
                const auto clip = getClipBounds().toFloat();
                const bool cut = ink.getX() < clip.getX() - 1.0f || ink.getRight() > clip.getRight() + 1.0f
                              || ink.getBottom() > clip.getBottom() + 2.0f || ink.getY() < clip.getY() - 2.0f;
                const auto& s = current();
                // Maps the pen position to the painted component's coordinates and keeps the y as
                // the baseline. The right edge stored with it is that of the ink, so later gaps
                // are measured from ink to ink.
                float x = t.getTranslationX(), y = t.getTranslationY();
                s.transform.transformPoint (x, y);
                glyphs.push_back ({ number, font, ink.transformedBy (s.transform), y, ink.transformedBy (s.transform).getRight(), cut,
                                    clip.transformedBy (s.transform), s.colour });
            }
        }
        // Glyphs are noted even when they are not painted; the flag affects the image alone.
        if (drawsText)
            juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (number, t);
    }

    std::vector<Glyph> glyphs;
    bool drawsText = true;   // false: the picture of what lies under the text

private:
    struct State { juce::AffineTransform transform; juce::Colour colour { juce::Colours::black }; };
    // Starts with one default state, so there is an identity transform and a black fill before the
    // first save.
    std::vector<State> states { State() };
    State& current() { return states.back(); }
};

/** The characters of a font's glyphs, for naming what a row drew. */
juce::String charactersOf (const std::vector<GlyphRecorder::Glyph>& glyphs, size_t from, size_t to)
{
    // Built once for each typeface and style and kept between calls. The size is not part of the
    // key, since glyph numbers belong to the typeface and not to its height. Nothing locks the
    // map, so calls must stay on one thread.
    static std::map<juce::String, std::map<int, juce::juce_wchar>> maps;
    juce::String text;
    for (auto i = from; i < to; ++i)
    {
        const auto& font = glyphs[i].font;
        const auto key = font.getTypefaceName() + "/" + font.getTypefaceStyle();
        auto& map = maps[key];
        if (map.empty())
        {
            // Lays out the printable characters from 33 to 126 and 161 to 382 and pairs each
            // resulting glyph number with the character at the same index. If two characters share
            // a glyph, emplace keeps the first.
            juce::String all;
            for (juce::juce_wchar ch = 33; ch < 0x17f; ++ch)
                if (ch < 127 || ch > 160)
                    all += juce::String::charToString (ch);
            juce::Array<int> numbers;
            juce::Array<float> xs;
            font.getGlyphPositions (all, numbers, xs);
            for (int k = 0; k < numbers.size() && k < all.length(); ++k)
                map.emplace (numbers[k], all[k]);
        }
        // Puts back a space where the ink gap exceeds a fifth of the font height: at height 15 a
        // gap of 4 px makes a space and one of 2 px does not.
        if (i > from && glyphs[i].ink.getX() - glyphs[i - 1].right > font.getHeight() * 0.2f)
            text << " ";
        // A glyph outside the mapped characters shows as a question mark. The text serves to name
        // the row in a finding, so this doesn't affect the checks.
        const auto found = map.find (glyphs[i].number);
        text += found != map.end() ? juce::String::charToString (found->second) : juce::String ("?");
    }
    return text;
}

// The state of one walk over one window. The picture is taken at scale 1, so window coordinates
// are also pixel positions in it. checkReadability fills the first four members by position, so
// their order matters, and the window is held by reference and must outlive the walker.
struct Walker
{
    juce::Component& window;
    juce::String windowName;
    juce::Image picture;
    std::vector<ReadabilityFinding> findings;
    bool columnsNeedHeadings = false;
    std::set<const juce::ListBox*> headingsMissing;   ///< (each list reported once)

    void add (const juce::Component& c, const juce::String& text, const juce::String& fault)
    {
        findings.push_back ({ windowName, describe (c, text), fault });
    }

    juce::Rectangle<int> inWindow (const juce::Component& c, juce::Rectangle<int> local) const
    {
        return window.getLocalArea (&c, local);
    }

    /** The area of the component that is on screen inside its window (ancestors clip it). */
    juce::Rectangle<int> visibleArea (const juce::Component& c) const
    {
        auto area = inWindow (c, c.getLocalBounds());
        for (auto* p = c.getParentComponent(); p != nullptr && p != &window; p = p->getParentComponent())
            area = area.getIntersection (inWindow (*p, p->getLocalBounds()));
        return area.getIntersection (window.getLocalBounds());
    }

    void checkText (const juce::Component& c, const juce::String& text, const juce::Font& font,
                    juce::Rectangle<int> area, int lines, float minScale, juce::Colour colour,
                    juce::Justification justification = juce::Justification::centred)
    {
        // The fit and the contrast are judged separately, so one text can give two findings. The
        // fit is reported even for a disabled component; the contrast is not.
        if (text.trim().isEmpty())
            return;

        if (textIsCut (text, font, area, lines, minScale))
            add (c, text, "text cut: needs " + juce::String (juce::roundToInt (font.getStringWidthFloat (text)))
                              + " px, has " + juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()));

        // The background is what lies where the words are, not the whole component
        // (a heading's coloured tab may cover only its text).
        juce::GlyphArrangement words;
        // Repeats the layout to find the box the words take up. If that box misses the visible
        // part of the component, the whole visible part is used for the background instead.
        words.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                             justification, lines, minScale);
        auto visible = visibleArea (c);
        const auto underWords = visible.getIntersection (inWindow (c, words.getBoundingBox (0, -1, true).getSmallestIntegerContainer()));
        if (! underWords.isEmpty())
            visible = underWords;
        // A disabled control is drawn faded on purpose: nothing to read there yet.
        if (colour.getAlpha() == 0 || visible.isEmpty() || ! c.isEnabled())
            return;
        const auto background = backgroundUnder (picture, visible);
        // Blends translucent text onto its background before measuring, so the ratio is that of
        // the colour seen. Black at half alpha on white becomes a mid grey with about 4:1, not
        // 21:1.
        const auto drawn = background.overlaidWith (colour);
        const float ratio = contrastRatio (drawn, background);
        if (ratio < 3.0f)
            add (c, text, "contrast " + juce::String (ratio, 2) + ":1 (text " + drawn.toDisplayString (false)
                              + " on " + background.toDisplayString (false) + ")");
    }

    void checkPlace (const juce::Component& c)
    {
        // The casts also match subclasses, so a custom button or label counts as a control.
        // Components with no size are passed over, as they may not have been laid out.
        const bool control = dynamic_cast<const juce::Button*> (&c) != nullptr || dynamic_cast<const juce::Slider*> (&c) != nullptr
                          || dynamic_cast<const juce::ComboBox*> (&c) != nullptr || dynamic_cast<const juce::TextEditor*> (&c) != nullptr
                          || dynamic_cast<const juce::Label*> (&c) != nullptr;
        if (! control || c.getWidth() <= 0 || c.getHeight() <= 0)
            return;

        // Inside a viewport a control may lie outside the part shown: it scrolls there.
        for (auto* p = c.getParentComponent(); p != nullptr && p != &window; p = p->getParentComponent())
            if (dynamic_cast<const juce::Viewport*> (p) != nullptr)
                return;

        // The whole control has to fit: in a window 200 px wide, one at x = 150 with a width of 60
        // ends at 210 and is reported.
        const auto bounds = inWindow (c, c.getLocalBounds());
        if (! window.getLocalBounds().contains (bounds))
            add (c, {}, "outside its window: " + bounds.toString() + " in " + window.getLocalBounds().toString());
    }

    /** True when the button shows its text: a button drawn as a picture keeps its
        text for its name and tooltip only, and looks the same without it. */
    static bool drawsItsText (juce::Button& button)
    {
        // Paints the button with its text and again without it, then compares the pictures. Blank
        // text or an empty size returns early, as there would be nothing to compare.
        const auto text = button.getButtonText();
        if (text.trim().isEmpty() || button.getWidth() <= 0 || button.getHeight() <= 0)
            return false;

        // Each call paints onto a fresh transparent image of the button's size. The component's
        // own alpha is ignored, so a faded button still shows whether its text makes a difference.
        auto picture = [&button]
        {
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            button.paintEntireComponent (g, true);
            return image;
        };

        const auto with = picture();
        // The text is cleared for the second picture only and put back before the function
        // returns; visit reads it again straight afterwards for the fit check.
        button.setButtonText ({});
        const auto without = picture();
        button.setButtonText (text);

        const juce::Image::BitmapData a (with, juce::Image::BitmapData::readOnly), b (without, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < with.getHeight(); ++y)
            for (int x = 0; x < with.getWidth(); ++x)
                if (a.getPixelColour (x, y) != b.getPixelColour (x, y))
                    return true;
        return false;
    }

    /** True for the components the walk reads itself (their text is not read again as
        part of a row). */
    static bool isReadOnItsOwn (const juce::Component& c)
    {
        // These are skipped while a row is painted for reading and are met later by visit as
        // ordinary children, which keeps one text from being reported twice.
        return dynamic_cast<const juce::Label*> (&c) != nullptr || dynamic_cast<const juce::Button*> (&c) != nullptr
            || dynamic_cast<const juce::TextEditor*> (&c) != nullptr || dynamic_cast<const juce::ComboBox*> (&c) != nullptr
            || dynamic_cast<const juce::ListBox*> (&c) != nullptr;
    }

    /** Paints the component and the children the walk does not read on their own. */
    static void paintForReading (juce::Component& c, juce::Graphics& g)
    {
        // Follows the usual painting order of component, children, then the overlay, so that
        // overlaid text is recorded too.
        c.paint (g);
        for (auto* child : c.getChildren())
        {
            if (! child->isVisible() || isReadOnItsOwn (*child))
                continue;
            // Restores clip and origin at the end of each pass, so one child's changes don't reach
            // the next. The clip must be reduced before the origin moves, because the child's
            // bounds are in the parent's coordinates. A child with nothing left inside the clip is
            // skipped.
            juce::Graphics::ScopedSaveState state (g);
            if (g.reduceClipRegion (child->getBounds()))
            {
                g.setOrigin (child->getPosition());
                paintForReading (*child, g);
            }
        }
        c.paintOverChildren (g);
    }

    /** Reads the text every visible row of a list (every cell of a table) draws: cut
        by its row or cell, ended with an ellipsis, or too faint on what lies under it. */
    void checkRows (juce::ListBox& list)
    {
        const auto shown = visibleArea (list);
        if (shown.isEmpty())
            return;

        // A list without a model counts as having no rows, so the range test below rejects each of
        // its components.
        const auto rows = list.getModel() != nullptr ? list.getModel()->getNumRows() : 0;
        auto* content = list.getViewport() != nullptr ? list.getViewport()->getViewedComponent() : nullptr;
        if (content == nullptr)
            return;

        // The list's row components (a table's rows hold the cells as their child).
        for (auto* rowComponent : content->getChildren())
        {
            // Leaves out children that are not row components and rows beyond the model's count,
            // as well as hidden or empty ones.
            const auto row = list.getRowNumberOfComponent (rowComponent);
            if (! juce::isPositiveAndBelow (row, rows) || ! rowComponent->isVisible() || rowComponent->getWidth() <= 0 || rowComponent->getHeight() <= 0)
                continue;
            const auto rowInWindow = inWindow (*rowComponent, rowComponent->getLocalBounds());
            if (! shown.intersects (rowInWindow))
                continue;

            // The row is painted at its own origin, so glyph positions are local to the row and
            // have to go through inWindow before they are compared with the window's picture.
            juce::Image image (juce::Image::ARGB, rowComponent->getWidth(), rowComponent->getHeight(), true);
            GlyphRecorder recorder (image);
            {
                juce::Graphics g (recorder);
                paintForReading (*rowComponent, g);
            }

            // What the row paints under its text, for the contrast.
            juce::Image under (juce::Image::ARGB, rowComponent->getWidth(), rowComponent->getHeight(), true);
            {
                // Paints the same row a second time with its glyphs held back. Where the row
                // paints nothing the image stays transparent, which tells checkRun to look at the
                // window's picture instead.
                GlyphRecorder withoutText (under);
                withoutText.drawsText = false;
                juce::Graphics g (withoutText);
                paintForReading (*rowComponent, g);
            }

            // Runs: glyphs drawn one after the other on one baseline, left to right.
            const auto& glyphs = recorder.glyphs;
            int runs = 0;
            for (size_t start = 0; start < glyphs.size(); ++runs)
            {
                auto end = start + 1;
                // (an ellipsis comes in the unsqueezed font of a squeezed text); a cell
                // of a table is drawn in a clip of its own, and a gap of more than a
                // line's height parts two texts.
                while (end < glyphs.size() && std::abs (glyphs[end].baseline - glyphs[start].baseline) < 0.5f
                       && glyphs[end].clip == glyphs[start].clip
                       && glyphs[end].ink.getX() - glyphs[end - 1].right < glyphs[start].font.getHeight()
                       && glyphs[end].ink.getX() >= glyphs[end - 1].ink.getX() - 0.5f
                       && std::abs (glyphs[end].font.getHeight() - glyphs[start].font.getHeight()) < 0.01f
                       && glyphs[end].font.getTypefaceName() == glyphs[start].font.getTypefaceName())
                    ++end;
                checkRun (list, *rowComponent, row, glyphs, start, end, shown, under);
                start = end;
            }

            // Texts side by side in a row are columns, which a performer reads by
            // their headings (a table's header, or any heading the list shows above
            // its rows).
            if (columnsNeedHeadings && runs > 1 && list.getHeaderComponent() == nullptr && ! headingsMissing.count (&list))
            {
                // Remembered by the list's address, so the first row with several texts speaks for
                // the whole list. Row numbers in findings count from 1.
                headingsMissing.insert (&list);
                findings.push_back ({ windowName, describe (list, {}),
                                      "columns without headings: row " + juce::String (row + 1) + " draws "
                                          + juce::String (runs) + " texts side by side" });
            }
        }
    }

    void checkRun (const juce::ListBox& list, juce::Component& rowComponent, int row,
                   const std::vector<GlyphRecorder::Glyph>& glyphs, size_t start, size_t end, juce::Rectangle<int> shown,
                   const juce::Image& under)
    {
        const auto text = charactersOf (glyphs, start, end);
        const auto name = "row " + juce::String (row + 1) + " '" + text + "'";

        bool cut = false;
        juce::Rectangle<float> ink;
        for (auto i = start; i < end; ++i)
        {
            cut = cut || glyphs[i].cut;
            ink = i == start ? glyphs[i].ink : ink.getUnion (glyphs[i].ink);
        }

        // The ellipsis of a text that did not fit: three dots at its end.
        bool ellipsis = false;
        // Needs three dots and at least one glyph before them, so a row that draws nothing but
        // dots is not taken for shortened text. The dot is looked up in the last glyph's font and
        // compared by glyph number.
        if (end - start >= 4)
        {
            juce::Array<int> dot;
            juce::Array<float> xs;
            glyphs[end - 1].font.getGlyphPositions (".", dot, xs);
            ellipsis = ! dot.isEmpty() && glyphs[end - 1].number == dot[0] && glyphs[end - 2].number == dot[0]
                       && glyphs[end - 3].number == dot[0];
        }

        if (cut)
            findings.push_back ({ windowName, describe (list, {}) + " " + name, "list text cut by its row or cell" });
        else if (ellipsis)
            findings.push_back ({ windowName, describe (list, {}) + " " + name, "list text cut: ends in an ellipsis" });

        // The first glyph's colour stands for the whole run. The ink box is moved into window
        // coordinates and limited to the part of the list on screen.
        const auto colour = glyphs[start].colour;
        const auto underInWindow = shown.getIntersection (inWindow (rowComponent, ink.getSmallestIntegerContainer()));
        if (colour.getAlpha() == 0 || underInWindow.isEmpty() || ! list.isEnabled())
            return;
        // A row that paints its own opaque background (a gradient, a picture) is read on
        // the average of it; otherwise on what the window shows there.
        auto background = backgroundUnder (picture, underInWindow);
        {
            // This image belongs to the row alone, so the ink box is used in row coordinates here,
            // unlike the window area above.
            const auto area = ink.getSmallestIntegerContainer().getIntersection (under.getBounds());
            double r = 0, g = 0, b = 0;
            int opaque = 0, all = 0;
            const juce::Image::BitmapData pixels (under, juce::Image::BitmapData::readOnly);
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x, ++all)
                    if (const auto p = pixels.getPixelColour (x, y); p.getAlpha() > 230)
                        r += p.getRed(), g += p.getGreen(), b += p.getBlue(), ++opaque;
            // The row's own background counts when at least nine tenths of the pixels under the
            // ink are nearly opaque: 180 of 200 are enough, 179 are not. An average is used
            // because a gradient may have no dominant colour. With all above zero the condition
            // also makes opaque above zero, so the division holds.
            if (all > 0 && opaque * 10 >= all * 9)
                background = juce::Colour ((juce::uint8) (r / opaque), (juce::uint8) (g / opaque), (juce::uint8) (b / opaque));
        }
        const auto drawn = background.overlaidWith (colour);
        const float ratio = contrastRatio (drawn, background);
        if (ratio < 3.0f)
            findings.push_back ({ windowName, describe (list, {}) + " " + name,
                                  "list text contrast " + juce::String (ratio, 2) + ":1 (text " + drawn.toDisplayString (false)
                                      + " on " + background.toDisplayString (false) + ")" });
    }

    // A hidden component ends the walk for its whole subtree. Otherwise its place is checked
    // first, then its text by type, then its rows if it is a list, and then its children.
    void visit (juce::Component& c)
    {
        if (! c.isVisible())
            return;

        checkPlace (c);

        if (auto* label = dynamic_cast<juce::Label*> (&c))
        {
            // During editing the label leaves the drawing of the text to its editor, so its own
            // text is not checked.
            if (! label->isBeingEdited())
            {
                auto& lf = label->getLookAndFeel();
                const auto font = lf.getLabelFont (*label);
                const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                // As many whole lines as the height holds, and at least one: an area 40 px high
                // with a 15 px font gives 2.
                const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
                checkText (c, label->getText(), font, area, lines, label->getMinimumHorizontalScale(),
                           label->findColour (juce::Label::textColourId).withMultipliedAlpha (label->isEnabled() ? 1.0f : 0.5f),
                           label->getJustificationType());
            }
        }
        else if (auto* text = dynamic_cast<juce::TextButton*> (&c); text != nullptr && drawsItsText (*text))
        {
            const auto font = text->getLookAndFeel().getTextButtonFont (*text, text->getHeight());
            const int w = text->getWidth(), h = text->getHeight();
            // Works out the text area inside the button from its size and font. For an 80 x 24
            // button with a 14 px font, yIndent is 4, half is 12 and both side indents are min(8,
            // 2 + 6) = 8, leaving 64 x 16. On a side connected to another button the indent falls
            // to 2 + 12 / 4 = 5, so the text has more room there.
            const int yIndent = juce::jmin (4, juce::roundToInt ((float) h * 0.3f));
            const int half = juce::jmin (w, h) / 2;
            const int fontIndent = juce::roundToInt (font.getHeight() * 0.6f);
            const int left = juce::jmin (fontIndent, 2 + half / (text->isConnectedOnLeft() ? 4 : 2));
            const int right = juce::jmin (fontIndent, 2 + half / (text->isConnectedOnRight() ? 4 : 2));
            checkText (c, text->getButtonText(), font, { left, yIndent, w - left - right, h - 2 * yIndent }, 2, 0.7f,
                       text->findColour (text->getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId));
        }
        else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c); toggle != nullptr && drawsItsText (*toggle))
        {
            // The text starts to the right of the tick box. At a height of 24 the font is capped
            // at 15, the tick takes 16.5 and the text starts at 21.5, leaving the button's width
            // less 23.5.
            const float fontSize = juce::jmin ((float) toggle->getHeight() * 0.75f, 15.0f);
            const float tick = fontSize * 1.1f;
            checkText (c, toggle->getButtonText(), juce::Font (fontSize),
                       juce::Rectangle<float> (tick + 5.0f, 0.0f, (float) toggle->getWidth() - tick - 7.0f, (float) toggle->getHeight()).toNearestInt(),
                       10, 0.7f, toggle->findColour (juce::ToggleButton::textColourId), juce::Justification::centredLeft);
        }
        else if (auto* header = dynamic_cast<juce::TableHeaderComponent*> (&c))
        {
            // Counts and indexes the visible columns only; the id lookup must use the same flag,
            // or names and positions would belong to different columns.
            for (int i = 0; i < header->getNumColumns (true); ++i)
            {
                const int id = header->getColumnIdOfIndex (i, true);
                auto area = header->getColumnPosition (i).withHeight (header->getHeight()).reduced (3, 0);
                // The sorted column gives up room for its arrow: a column 100 px wide in a header
                // 28 px high has 94 px after the side margins and 80 beside the arrow.
                if (header->getSortColumnId() == id)
                    area.removeFromRight (area.getHeight() / 2);
                const juce::Font font ((float) header->getHeight() * 0.5f, juce::Font::bold);
                const auto name = header->getColumnName (id);
                // One line and a scale of 1, so a heading that would need squeezing is already
                // reported as cut.
                if (textIsCut (name, font, area, 1, 1.0f))
                    add (c, name, "column header cut: needs " + juce::String (juce::roundToInt (font.getStringWidthFloat (name)))
                                      + " px, column is " + juce::String (area.getWidth()));
                const auto background = backgroundUnder (picture, inWindow (c, area));
                const auto drawn = background.overlaidWith (header->findColour (juce::TableHeaderComponent::textColourId));
                if (contrastRatio (drawn, background) < 3.0f)
                    add (c, name, "column header contrast " + juce::String (contrastRatio (drawn, background), 2) + ":1");
            }
        }
        else if (auto* files = dynamic_cast<juce::FileListComponent*> (&c))
        {
            // The rows draw file names in the list's text colour on its background.
            const auto background = backgroundUnder (picture, visibleArea (c));
            const auto drawn = background.overlaidWith (files->findColour (juce::DirectoryContentsDisplayComponent::textColourId));
            if (contrastRatio (drawn, background) < 3.0f)
                add (c, {}, "file names contrast " + juce::String (contrastRatio (drawn, background), 2) + ":1 (text "
                                + drawn.toDisplayString (false) + " on " + background.toDisplayString (false) + ")");
        }

        // Kept apart from the chain above because a file list is a ListBox as well and needs both
        // its own check and the reading of its rows.
        if (auto* list = dynamic_cast<juce::ListBox*> (&c))
            checkRows (*list);

        for (auto* child : c.getChildren())
            visit (*child);
    }
};
} // namespace

float contrastRatio (juce::Colour a, juce::Colour b)
{
    // The order of the arguments doesn't matter, since the lighter colour goes on top. The 0.05
    // keeps black from dividing by zero and sets the limits: white on black is 1.05 / 0.05 = 21,
    // and equal colours give 1.
    const float la = luminance (a), lb = luminance (b);
    return (juce::jmax (la, lb) + 0.05f) / (juce::jmin (la, lb) + 0.05f);
}

bool textIsCut (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                int maximumLines, float minimumHorizontalScale)
{
    // This test comes before the one for the area, so blank text is never cut, even where there is
    // no room at all.
    if (text.trim().isEmpty())
        return false;
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return true;

    juce::GlyphArrangement arrangement;
    arrangement.addFittedText (font, text, (float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                               juce::Justification::centred, maximumLines, minimumHorizontalScale);

    // Compares the characters the layout kept with those of the text, leaving whitespace out of
    // both because line breaks may drop it. "Master Volume" wrapped over two lines still matches,
    // while "Master Vo..." does not.
    juce::String kept;
    for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        if (! arrangement.getGlyph (i).isWhitespace())
            kept += arrangement.getGlyph (i).getCharacter();

    const auto wanted = text.removeCharacters (" \t\r\n");
    return kept != wanted;
}

std::vector<ReadabilityFinding> checkReadability (juce::Component& window, const juce::String& windowName,
                                                  bool columnsNeedHeadings)
{
    // The snapshot is taken as the walker is built, before visit starts changing button texts for
    // its comparisons.
    Walker walker { window, windowName, window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), {} };
    walker.columnsNeedHeadings = columnsNeedHeadings;

    // A window that isn't on the desktop has no screen position worth checking, so just its
    // contents are read.
    if (window.isOnDesktop())
    {
        // The bounds enclose the usable areas of all displays, without taskbars and the like, so a
        // window reaching under a taskbar at the outer edge is reported.
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
        if (! screen.contains (window.getScreenBounds()))
            walker.findings.push_back ({ windowName, "the window", "not inside the screen: " + window.getScreenBounds().toString()
                                                                     + " on " + screen.toString() });
    }

    walker.visit (window);
    return walker.findings;
}

} // namespace kvtest
