/*
 * Reduces a span of audio to low/high pairs in one flat vector and paints them by writing pixel
 * memory directly. Both fill methods size the vector through setSize and either complete the pairs
 * or leave the object empty, so draw has only isEmpty to test. Channel c's pairs start at 2 * c *
 * columns, and column x owns the two floats from 2 * x on; the fills and draw all depend on this
 * layout. fillArea and stretch are static and use no levels: they work on images, and stretch
 * calls fillArea first for its background.
 */
#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Negative counts become 0. The product is formed in size_t so that it cannot overflow int: 2
// channels of 100 columns give 400 floats, with channel 1 starting at 200.
void WaveformPeaks::setSize (int channels, int columns)
{
    numChannels = juce::jmax (0, channels);
    numColumns = juce::jmax (0, columns);
    levels.assign (2 * (size_t) numChannels * (size_t) numColumns, 0.0f);
}

void WaveformPeaks::fillFromThumbnail (const juce::AudioThumbnail& thumbnail, double start, double end, int columns)
{
    const int channels = thumbnail.getNumChannels();

    // Written as ! (end > start) so that a NaN time is refused along with an empty or reversed
    // span.
    if (channels <= 0 || columns <= 0 || ! (end > start))
    {
        clear();
        return;
    }

    setSize (channels, columns);
    const double perColumn = (end - start) / columns;

    for (int c = 0; c < channels; ++c)
    {
        auto* out = levels.data() + 2 * (size_t) c * (size_t) columns;

        for (int x = 0; x < columns; ++x)
        {
            float low = 0.0f, high = 0.0f;
            // Computed from x each time rather than by adding perColumn repeatedly, so rounding
            // errors do not build up across a wide view.
            const double t0 = start + perColumn * x;
            thumbnail.getApproximateMinMax (t0, t0 + perColumn, c, low, high);
            out[2 * x] = low;
            out[2 * x + 1] = high;
        }
    }
}

bool WaveformPeaks::fillFromReader (juce::AudioFormatReader& reader, double start, double end, int columns,
                                    const std::function<bool()>& shouldStop)
{
    const int channels = (int) juce::jmin (reader.numChannels, (unsigned int) 8);
    const double rate = reader.sampleRate;

    if (channels <= 0 || columns <= 0 || rate <= 0.0 || ! (end > start))
    {
        clear();
        return false;
    }

    setSize (channels, columns);

    // Low starts above high as a mark for "no sample yet". The first sample in a column replaces
    // both, so a pair still reversed after the reading is an untouched column, which the last loop
    // looks for.
    for (size_t i = 0; i < levels.size(); i += 2)
    {
        levels[i] = std::numeric_limits<float>::max();
        levels[i + 1] = std::numeric_limits<float>::lowest();
    }

    // At 48000 Hz, 1.0 to 1.01 s over 100 columns is 4.8 samples a column with first = 48000;
    // sample 48005 is 5 samples in and lands in column 1.
    const double perColumn = (end - start) * rate / columns;    // samples
    const auto first = (juce::int64) std::floor (start * rate);
    const auto last = juce::jmin ((juce::int64) std::ceil (end * rate), reader.lengthInSamples);
    constexpr int chunk = 16384;
    juce::AudioBuffer<float> buffer (channels, chunk);

    // Reading starts at sample 0 even when first is negative, while columns are still counted from
    // first, so audio keeps its place in a view that begins before the file.
    for (juce::int64 pos = juce::jmax ((juce::int64) 0, first); pos < last; pos += chunk)
    {
        // Asked once a chunk, so a replaced request is noticed after at most 16384 samples, about
        // a third of a second of audio at 48 kHz.
        if (shouldStop && shouldStop())
        {
            clear();
            return false;
        }

        const int n = (int) juce::jmin ((juce::int64) chunk, last - pos);

        if (! reader.read (&buffer, 0, n, pos, true, channels > 1))
        {
            clear();
            return false;
        }

        for (int c = 0; c < channels; ++c)
        {
            const float* samples = buffer.getReadPointer (c);
            auto* out = levels.data() + 2 * (size_t) c * (size_t) columns;

            for (int i = 0; i < n; ++i)
            {
                const int x = (int) ((double) (pos + i - first) / perColumn);

                // floor and ceil can widen the span by a sample at either end, so the last sample
                // may compute to a column equal to columns; it is dropped here rather than written
                // past the row.
                if (x >= 0 && x < columns)
                {
                    out[2 * x] = std::min (out[2 * x], samples[i]);
                    out[2 * x + 1] = std::max (out[2 * x + 1], samples[i]);
                }
            }
        }
    }

    // A column no sample fell in (outside the file, or narrower than a sample) shows
    // silence, or the level of the column before it inside the file.
    for (int c = 0; c < channels; ++c)
    {
        auto* out = levels.data() + 2 * (size_t) c * (size_t) columns;

        for (int x = 0; x < columns; ++x)
            if (out[2 * x] > out[2 * x + 1])
            {
                // Columns are mended left to right, so a run of empty ones repeats the last real
                // level. With half a sample a column, offsets 0 and 1 land in columns 0 and 2, and
                // column 1 copies column 0. Column 0 has no neighbour to copy, hence x > 0.
                const double t = (first + perColumn * x) / rate;
                const bool inside = x > 0 && t >= 0.0 && t * rate < (double) reader.lengthInSamples;
                out[2 * x] = inside ? out[2 * x - 2] : 0.0f;
                out[2 * x + 1] = inside ? out[2 * x - 1] : 0.0f;
            }
    }

    return true;
}

namespace
{
    /** Sets a run of rows of one column, from the first pixel down, stepping a line at a time. */
    template <typename Pixel>
    void setColumn (juce::uint8* first, int rows, int lineStride, juce::PixelARGB argb) noexcept
    {
        // set overwrites the pixel without blending, and Pixel must match the image's format
        // because it decides how many bytes are written.
        for (; rows > 0; --rows, first += lineStride)
            reinterpret_cast<Pixel*> (first)->set (argb);
    }
}

void WaveformPeaks::draw (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) const
{
    area = area.getIntersection (image.getBounds());

    if (isEmpty() || area.isEmpty())
        return;

    // Opened for reading and writing because the pixels between the runs must keep the background.
    // Coordinates from here on count from the area's top left corner.
    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);

    if (pixels.pixelFormat != juce::Image::ARGB && pixels.pixelFormat != juce::Image::RGB)
        return;

    const int columns = juce::jmin (numColumns, area.getWidth());
    const float bandHeight = (float) area.getHeight() / (float) numChannels;
    const auto argb = colour.getPixelARGB();
    const bool isARGB = pixels.pixelFormat == juce::Image::ARGB;

    for (int c = 0; c < numChannels; ++c)
    {
        const float top = bandHeight * (float) c;
        const float middle = top + bandHeight * 0.5f, scale = bandHeight * 0.5f;
        const int lowestRow = (int) top, highestRow = juce::jmin (area.getHeight(), (int) (top + bandHeight)) - 1;
        const auto* in = levels.data() + 2 * (size_t) c * (size_t) numColumns;

        for (int x = 0; x < columns; ++x)
        {
            const float low = juce::jlimit (-1.0f, 1.0f, in[2 * x]), high = juce::jlimit (-1.0f, 1.0f, in[2 * x + 1]);
            // Rows grow downwards, so the high level gives the upper row. In a 100 pixel area with
            // 2 channels, channel 1 has middle 75 and scale 25; levels -0.5 to 0.5 run from row 62
            // to 87.
            int y0 = (int) std::floor (middle - high * scale), y1 = (int) std::floor (middle - low * scale);
            y0 = juce::jlimit (lowestRow, highestRow, y0);
            // Keeping y1 at or below y0 on screen makes silence a line one pixel thick rather than
            // nothing.
            y1 = juce::jlimit (y0, highestRow, y1);
            auto* first = pixels.getPixelPointer (x, y0);

            if (isARGB)
                setColumn<juce::PixelARGB> (first, y1 - y0 + 1, pixels.lineStride, argb);
            else
                setColumn<juce::PixelRGB> (first, y1 - y0 + 1, pixels.lineStride, argb);
        }
    }
}

void WaveformPeaks::fillArea (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);

    if (pixels.pixelFormat != juce::Image::ARGB && pixels.pixelFormat != juce::Image::RGB)
        return;

    const auto argb = colour.getPixelARGB();
    auto* firstRow = pixels.getLinePointer (0);

    for (int x = 0; x < pixels.width; ++x)
    {
        auto* p = firstRow + x * pixels.pixelStride;

        if (pixels.pixelFormat == juce::Image::ARGB)
            reinterpret_cast<juce::PixelARGB*> (p)->set (argb);
        else
            reinterpret_cast<juce::PixelRGB*> (p)->set (argb);
    }

    // Only the area's own bytes are copied, not lineStride, which can also span pixels beside the
    // area and padding.
    const auto rowBytes = (size_t) pixels.width * (size_t) pixels.pixelStride;

    for (int y = 1; y < pixels.height; ++y)
        std::memcpy (pixels.getLinePointer (y), firstRow, rowBytes);
}

void WaveformPeaks::stretch (const juce::Image& source, juce::Image& target, double left, double widthScale, juce::Colour outside)
{
    if (! source.isValid() || ! target.isValid() || ! (widthScale > 0.0) || source.getFormat() != target.getFormat()
        || (source.getFormat() != juce::Image::RGB && source.getFormat() != juce::Image::ARGB))
        return;

    // The target is painted before the source is read, so the two images must not share pixel
    // data.
    fillArea (target, target.getBounds(), outside);

    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (target, juce::Image::BitmapData::readWrite);
    const int pixelBytes = out.pixelStride;

    if (pixelBytes != in.pixelStride)
        return;

    // Each target column's source column (or none), worked out once for all the rows.
    std::vector<int> columnOf ((size_t) out.width);
    // These start values make the copy loops empty when no target column meets the source.
    int first = out.width, last = -1;

    for (int x = 0; x < out.width; ++x)
    {
        // Samples at the pixel's centre: with left 10 and widthScale 2, target column 13 gives 3.5
        // / 2 = 1.75, so source column 1. The range is tested while k is still a double, since a
        // tiny widthScale could make it too large for int.
        const double k = std::floor (((double) x + 0.5 - left) / widthScale);
        columnOf[(size_t) x] = k >= 0.0 && k < (double) in.width ? (int) k : -1;

        if (columnOf[(size_t) x] >= 0)
        {
            first = std::min (first, x);
            last = x;
        }
    }

    for (int y = 0; y < out.height; ++y)
    {
        const int sourceRow = juce::jlimit (0, in.height - 1, (int) (((double) y + 0.5) * in.height / out.height));
        const auto* from = in.getLinePointer (sourceRow);
        auto* to = out.getLinePointer (y);

        if (pixelBytes == 3 && in.pixelStride == 3)
        {
            for (int x = first; x <= last; ++x)
                if (const int k = columnOf[(size_t) x]; k >= 0)
                    std::memcpy (to + x * 3, from + k * 3, 3);
        }
        else if (pixelBytes == 4 && in.pixelStride == 4)
        {
            for (int x = first; x <= last; ++x)
                if (const int k = columnOf[(size_t) x]; k >= 0)
                    std::memcpy (to + x * 4, from + k * 4, 4);
        }
    }
}
