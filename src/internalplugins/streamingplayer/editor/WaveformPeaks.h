#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <vector>

/**
    The lowest and highest level of each channel in each pixel column of a time span:
    what a waveform is drawn from. It is filled from a thumbnail (its points already
    hold 500 source samples each, so the work is per column, never per sample) or, for
    spans finer than the thumbnail, from the audio itself (off the message thread), and
    draws itself as one vertical run of pixels per column and channel straight into an
    image.

    Threads: any; one object is used by one thread at a time.
*/
class WaveformPeaks
{
public:
    /** Each column's levels from the thumbnail's points: [start, end) in seconds over the
        columns. Leaves the peaks empty when the thumbnail has no channels. */
    void fillFromThumbnail (const juce::AudioThumbnail& thumbnail, double startSeconds, double endSeconds, int columns);

    /** Each column's levels read from the audio, in one pass over the span. Gives up
        (false, peaks empty) when the reader fails or shouldStop says so. */
    bool fillFromReader (juce::AudioFormatReader& reader, double startSeconds, double endSeconds, int columns,
                         const std::function<bool()>& shouldStop);

    /** Draws the columns into the area of the image (channels stacked, each centred in
        its share of the height, full scale filling it), in the colour. The area is
        clipped to the image; columns beyond the peaks' count are left alone. */
    void draw (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour) const;

    /** Sets every pixel of the area of the image (clipped to it) to the colour, as the
        background of a picture: one row is set and copied to the others. */
    static void fillArea (juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

    /** Draws the source picture into the whole target stretched: source column k lands
        at target column left + k * widthScale, and the rows are scaled to the target's
        height (nearest pixel); target columns no source column reaches get the colour.
        Both images RGB or ARGB; nothing is drawn otherwise. */
    static void stretch (const juce::Image& source, juce::Image& target, double left, double widthScale, juce::Colour outside);

    void clear()                              { numChannels = numColumns = 0; levels.clear(); }
    bool isEmpty() const noexcept             { return numChannels == 0 || numColumns == 0; }
    int getNumChannels() const noexcept       { return numChannels; }
    int getNumColumns() const noexcept        { return numColumns; }

    /** The lowest and highest level (-1 .. 1) of a channel in a column. */
    juce::Range<float> getLevels (int channel, int column) const noexcept
    {
        const auto i = 2 * ((size_t) channel * (size_t) numColumns + (size_t) column);
        return { levels[i], levels[i + 1] };
    }

private:
    void setSize (int channels, int columns);

    int numChannels = 0, numColumns = 0;
    std::vector<float> levels;    // per channel, per column: low, high
};
