// The levels a waveform is drawn from: read from the file column by column, drawn as one
// run of pixels per column inside each channel's band, and the big waveform's picture
// made from them (the exact levels of a view finer than the thumbnail, a new track's
// own levels even when it is as long as the last one).

#include "../StreamingPlayerFixture.h"
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"
#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <gtest/gtest.h>

namespace
{
    /** Channel 0: blocks of 480 samples alternately at +0.5 and -0.25; channel 1: 0.1. */
    float blocks (int channel, int frame)
    {
        return channel == 1 ? 0.1f : ((frame / 480) % 2 == 0 ? 0.5f : -0.25f);
    }

    std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    /** The number of coloured pixels of a column of the picture between two rows. */
    int runLength (const juce::Image& image, int x, int top, int bottom, juce::Colour colour)
    {
        int n = 0;

        for (int y = top; y < bottom; ++y)
            n += image.getPixelAt (x, y) == colour ? 1 : 0;

        return n;
    }
}

TEST (WaveformPeaks, EachColumnHoldsItsSpanOfTheFileAndSilenceOutsideIt)
{
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("blocks.wav");
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 2, 48000, blocks));
    auto reader = readerFor (file);
    ASSERT_NE (reader, nullptr);

    // One second over 100 columns: each column is one block.
    WaveformPeaks peaks;
    ASSERT_TRUE (peaks.fillFromReader (*reader, 0.0, 1.0, 100, {}));
    ASSERT_EQ (peaks.getNumChannels(), 2);
    ASSERT_EQ (peaks.getNumColumns(), 100);

    for (int x : { 0, 1, 2, 57, 99 })
    {
        const float level = x % 2 == 0 ? 0.5f : -0.25f;
        EXPECT_FLOAT_EQ (peaks.getLevels (0, x).getStart(), level) << x;
        EXPECT_FLOAT_EQ (peaks.getLevels (0, x).getEnd(), level) << x;
        EXPECT_NEAR (peaks.getLevels (1, x).getStart(), 0.1f, 1.0e-6f) << x;
    }

    // Two blocks a column: both levels.
    ASSERT_TRUE (peaks.fillFromReader (*reader, 0.0, 1.0, 50, {}));
    EXPECT_FLOAT_EQ (peaks.getLevels (0, 7).getStart(), -0.25f);
    EXPECT_FLOAT_EQ (peaks.getLevels (0, 7).getEnd(), 0.5f);

    // A span reaching before the start and past the end: silence there.
    struct Case { double start, end; int silentColumn, soundingColumn; };
    for (const auto& c : { Case { -0.1, 0.1, 5, 15 }, Case { 0.9, 1.1, 15, 5 } })
    {
        ASSERT_TRUE (peaks.fillFromReader (*reader, c.start, c.end, 20, {}));
        EXPECT_EQ (peaks.getLevels (0, c.silentColumn), juce::Range<float> (0.0f, 0.0f)) << c.start;
        EXPECT_GT (peaks.getLevels (0, c.soundingColumn).getLength() + std::abs (peaks.getLevels (0, c.soundingColumn).getEnd()), 0.0f) << c.start;
    }

    // A reading asked to stop gives up and leaves nothing.
    EXPECT_FALSE (peaks.fillFromReader (*reader, 0.0, 1.0, 100, [] { return true; }));
    EXPECT_TRUE (peaks.isEmpty());
}

TEST (WaveformPeaks, DrawsOneRunPerColumnInsideItsChannelsBand)
{
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("full and silent.wav");
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 2, 4800, [] (int c, int i) { return c == 0 ? (i % 2 == 0 ? 1.0f : -1.0f) : 0.0f; }));
    auto reader = readerFor (file);
    ASSERT_NE (reader, nullptr);
    WaveformPeaks peaks;
    ASSERT_TRUE (peaks.fillFromReader (*reader, 0.0, 0.1, 10, {}));

    const auto background = juce::Colours::black, ink = juce::Colour (0xff43d996);
    juce::Image image (juce::Image::RGB, 12, 50, true);
    image.clear (image.getBounds(), background);
    peaks.draw (image, { 0, 5, 10, 40 }, ink);

    for (int x = 0; x < 10; ++x)
    {
        EXPECT_EQ (runLength (image, x, 5, 25, ink), 20) << x;      // full scale fills the first band
        EXPECT_EQ (runLength (image, x, 25, 45, ink), 1) << x;      // silence: one row at the second band's middle
        EXPECT_EQ (image.getPixelAt (x, 35), ink) << x;
        EXPECT_EQ (runLength (image, x, 0, 5, ink) + runLength (image, x, 45, 50, ink), 0) << x;
    }

    EXPECT_EQ (runLength (image, 10, 0, 50, ink), 0);    // no column past the peaks'

    // An area reaching past the image is clipped to it.
    juce::Image small (juce::Image::ARGB, 4, 4, true);
    peaks.draw (small, { -3, -3, 20, 20 }, ink);
    EXPECT_EQ (small.getPixelAt (0, 0), ink);
}

TEST (WaveformPeaks, FillsAPicturesAreaClippedToItAndNothingElse)
{
    const auto background = juce::Colour (0xff202020), before = juce::Colours::white;

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        juce::Image image (format, 9, 7, false);
        image.clear (image.getBounds(), before);
        WaveformPeaks::fillArea (image, { 6, -2, 10, 5 }, background);    // reaches past the top and the right

        for (int y = 0; y < 7; ++y)
            for (int x = 0; x < 9; ++x)
                EXPECT_EQ (image.getPixelAt (x, y), x >= 6 && y < 3 ? background : before) << format << " " << x << "," << y;

        WaveformPeaks::fillArea (image, { 20, 20, 4, 4 }, background);     // wholly outside: nothing
        EXPECT_EQ (image.getPixelAt (0, 6), before);
    }
}

TEST (WaveformPeaks, StretchesAPictureColumnByColumnWithTheRestInTheOutsideColour)
{
    // Source columns 0..3 in four colours, the lower half of each a shade darker.
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::yellow };
    const auto outside = juce::Colour (0xff202020);

    for (const auto format : { juce::Image::RGB, juce::Image::ARGB })
    {
        juce::Image source (format, 4, 2, false);

        for (int x = 0; x < 4; ++x)
        {
            source.setPixelAt (x, 0, colours[x]);
            source.setPixelAt (x, 1, colours[x].darker());
        }

        struct Case { double left, widthScale; int width, height; std::vector<int> columns; };
        const Case cases[] = {
            { 0.0, 2.0, 8, 4, { 0, 0, 1, 1, 2, 2, 3, 3 } },     // zoomed in twice, twice as tall
            { 2.0, 1.0, 7, 2, { -1, -1, 0, 1, 2, 3, -1 } },     // moved right: outside on both sides
            { 0.0, 0.5, 3, 2, { 1, 3, -1 } },                    // zoomed out: every other column, then outside
        };

        for (const auto& c : cases)
        {
            juce::Image target (format, c.width, c.height, true);
            WaveformPeaks::stretch (source, target, c.left, c.widthScale, outside);

            for (int x = 0; x < c.width; ++x)
                for (int y = 0; y < c.height; ++y)
                {
                    const int k = c.columns[(size_t) x];
                    const auto expected = k < 0 ? outside : (y < c.height / 2 ? colours[k] : colours[k].darker());
                    EXPECT_EQ (target.getPixelAt (x, y), expected) << format << " left " << c.left << " x " << x << " y " << y;
                }
        }

        // Another pixel format: nothing drawn.
        juce::Image other (format == juce::Image::RGB ? juce::Image::ARGB : juce::Image::RGB, 4, 2, true);
        other.clear (other.getBounds(), juce::Colours::white);
        WaveformPeaks::stretch (source, other, 0.0, 1.0, outside);
        EXPECT_EQ (other.getPixelAt (1, 1), juce::Colours::white);
    }
}

TEST (WaveformPeaks, TheBigWaveformShowsExactLevelsWhenZoomedInAndEachTracksOwn)
{
    kvtest::TempFolder folder;
    const auto sine = folder.get().getChildFile ("sine.wav"), silence = folder.get().getChildFile ("silence.wav");
    ASSERT_TRUE (kvtest::writeWavFile (sine, 48000.0, 2, 48000 * 12, kvtest::sine (0.5f, 220.0, 48000.0)));
    ASSERT_TRUE (kvtest::writeWavFile (silence, 48000.0, 2, 48000 * 12, kvtest::constant ({ 0.0f, 0.0f })));
    kvtest::StreamRig rig;
    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (sine.getFullPathName()));
    ASSERT_TRUE (list.addTrack (silence.getFullPathName()));

    std::unique_ptr<juce::AudioProcessorEditor> created (rig.player.createEditorIfNeeded());
    auto* editor = dynamic_cast<StreamingAudioFilePlayerProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    editor->setSize (1000, 508);
    auto& wave = editor->waveform.wavForm;
    const auto loaded = [&] { return wave.getThumbnail().isFullyLoaded() && wave.getThumbnail().getNumChannels() > 0; };

    editor->viewRange.setRange (3.0f, 1.0f, 12.0f);
    list.selectTrack (0, false);

    // Read, and the view on the whole track as the editor opens it for the selected
    // track (after that the test sets the span).
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return loaded() && editor->viewRange.getStart() >= 0.0f && editor->viewRange.getEnd() > 11.9f; }));
    const auto ink = juce::Colour (0xff43d996);
    const int bandTop = 31, bandBottom = wave.getHeight() - 5;

    /** The mean length of the columns' runs in a picture. */
    const auto meanRunOf = [&] (const juce::Image& picture)
    {
        int total = 0;

        for (int x = 0; x < picture.getWidth(); ++x)
            total += runLength (picture, x, bandTop, bandBottom, ink);

        return (double) total / juce::jmax (1, picture.getWidth());
    };

    /** The mean run of the picture the waveform shows once it has the view's. */
    const auto meanRun = [&]
    {
        EXPECT_TRUE (kvtest::pumpUntil ([&] { return wave.isPictureCurrent(); }));
        const auto picture = wave.getPicture();
        EXPECT_EQ (picture.getWidth(), wave.getWidth());
        EXPECT_EQ (picture.getHeight(), wave.getHeight());
        return meanRunOf (picture);
    };

    // 0.2 seconds over 1000 columns: under ten samples a column, far finer than the
    // thumbnail's 500. Its levels show every column at the whole swing; the exact ones,
    // read on the picture maker's thread, follow the sine, most columns a short run.
    editor->viewRange.setRange (5.0f, 0.1f, 12.0f);
    WaveformPeaks thumbnailLevels;
    thumbnailLevels.fillFromThumbnail (wave.getThumbnail(), editor->viewRange.getStart(), editor->viewRange.getEnd(), wave.getWidth());
    juce::Image coarsePicture (juce::Image::RGB, wave.getWidth(), wave.getHeight(), true);
    thumbnailLevels.draw (coarsePicture, { 0, bandTop, wave.getWidth(), wave.getHeight() - 36 }, ink);
    const double coarse = meanRunOf (coarsePicture);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wave.isPictureCurrent() && wave.isShowingExactLevels(); }));
    const double exact = meanRun();
    EXPECT_LT (exact, coarse / 3.0) << "coarse " << coarse << ", exact " << exact;

    // The whole track again: the thumbnail's levels; then the silent track, as long as
    // the first, shows its own flat line, not the sine it replaced.
    editor->viewRange.setRange (6.0f, 6.0f, 12.0f);
    EXPECT_GT (meanRun(), 20.0);
    EXPECT_FALSE (wave.isShowingExactLevels());
    list.selectTrack (1, false);
    kvtest::pump (30);
    ASSERT_TRUE (kvtest::pumpUntil (loaded, 10000));
    editor->viewRange.setRange (6.0f, 6.0f, 12.0f);
    EXPECT_LE (meanRun(), 4.0);    // a row or two a channel (the thumbnail keeps no empty range)
}
