// The waveform's pictures made off the message thread: a picture still held by the
// message thread is never drawn over, the latest request is the one shown, and the big
// waveform pans across its wider picture at once and stretches the last picture on a
// zoom until the new one is there, each column at its own time.

#include "../StreamingPlayerFixture.h"
#include "internalplugins/streamingplayer/editor/StreamingAudioFilePlayerProcessorEditor.h"
#include "internalplugins/streamingplayer/editor/WaveformPictureMaker.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
    /** Loud (0.8) in even seconds, quiet (0.2) in odd ones: a square wave of 24 samples. */
    float loudEvenSeconds (int, int frame)
    {
        const float level = (frame / 48000) % 2 == 0 ? 0.8f : 0.2f;
        return (frame / 12) % 2 == 0 ? level : -level;
    }

    const juce::Colour ink (0xff43d996);

    /** The number of ink pixels of a column between two rows. */
    int runLength (const juce::Image& image, int x, int top, int bottom)
    {
        int n = 0;

        for (int y = top; y < bottom; ++y)
            n += image.getPixelAt (x, y) == ink ? 1 : 0;

        return n;
    }
}

TEST (WaveformPictureMaker, NeverDrawsOverAPictureStillHeldAndShowsTheLatestRequest)
{
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("seconds.wav");
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000 * 8, loudEvenSeconds));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    juce::AudioThumbnailCache cache (4);
    juce::AudioThumbnail thumbnail (500, formats, cache);
    thumbnail.setSource (new juce::FileInputSource (file));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return thumbnail.isFullyLoaded(); }));

    std::atomic<int> published { 0 };
    WaveformPictureMaker maker (formats, thumbnail, [] (juce::Image& image, const WaveformPeaks& peaks)
                                {
                                    image.clear (image.getBounds(), juce::Colours::black);
                                    peaks.draw (image, image.getBounds(), ink);
                                },
                                [&] { ++published; });

    const auto requestFor = [&] (double start, double end)
    {
        WaveformPictureMaker::Request r;
        r.file = file;
        r.generation = 1;
        r.start = start;
        r.end = end;
        r.columns = 80;
        r.height = 40;
        r.channels = 1;
        r.samplesRead = thumbnail.getNumSamplesFinished();
        return r;
    };
    const auto readyFor = [&] (const WaveformPictureMaker::Request& r)
    {
        return kvtest::pumpUntil ([&] { return maker.getReady().request == r; }, 10000);
    };

    // The first picture: its size, the loud first second at full height.
    const auto first = requestFor (0.0, 2.0);
    maker.request (first);
    ASSERT_TRUE (readyFor (first));
    const auto held = maker.getReady().image;
    ASSERT_EQ (held.getWidth(), 80);
    ASSERT_EQ (held.getHeight(), 40);
    EXPECT_GT (runLength (held, 20, 0, 40), 3 * runLength (held, 60, 0, 40));
    const auto before = held.createCopy();

    // Pictures of other spans, one after another: the held image keeps what it shows.
    for (int i = 1; i <= 6; ++i)
    {
        const auto r = requestFor (i * 0.5, i * 0.5 + 2.0);
        maker.request (r);
        ASSERT_TRUE (readyFor (r)) << i;
        EXPECT_NE (maker.getReady().image.getPixelData(), held.getPixelData()) << i;
    }

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ (held.getPixelAt (x, y), before.getPixelAt (x, y)) << x << "," << y;

    // Requests in a row: the last one is what is shown, however many were made.
    WaveformPictureMaker::Request last;

    for (int i = 0; i < 20; ++i)
    {
        last = requestFor (0.1 * i, 0.1 * i + 4.0);
        maker.request (last);
    }

    ASSERT_TRUE (readyFor (last));
    kvtest::pump (50);
    EXPECT_EQ (maker.getReady().request, last);

    // Forgotten: nothing is shown until the next request.
    maker.reset();
    EXPECT_FALSE (maker.getReady().isValid());
    EXPECT_GT (published.load(), 0);
}

TEST (WaveformPictureMaker, TheBigWaveformPansAcrossItsPictureEachColumnAtItsTime)
{
    kvtest::TempFolder folder;
    const auto file = folder.get().getChildFile ("seconds.wav");
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000 * 30, loudEvenSeconds));
    kvtest::StreamRig rig;
    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (file.getFullPathName()));

    std::unique_ptr<juce::AudioProcessorEditor> created (rig.player.createEditorIfNeeded());
    auto* editor = dynamic_cast<StreamingAudioFilePlayerProcessorEditor*> (created.get());
    ASSERT_NE (editor, nullptr);
    editor->setSize (1000, 508);
    auto& wave = editor->waveform.wavForm;
    auto& view = editor->viewRange;
    view.setRange (3.0f, 1.0f, 30.0f);
    list.selectTrack (0, false);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wave.getThumbnail().isFullyLoaded() && view.halfWidth > 5.0f; }));

    const int top = 31, bottom = wave.getHeight() - 5;

    /** Whether each second of the view the waveform paints is loud or quiet as in the file. */
    const auto showsItsSeconds = [&] (const char* when)
    {
        const auto picture = wave.createComponentSnapshot (wave.getLocalBounds());

        for (int second = (int) std::ceil (view.getStart()); second < (int) view.getEnd(); ++second)
        {
            const int x = (int) view.timeToX ((float) second + 0.5f, (float) wave.getWidth());
            const int run = runLength (picture, x, top, bottom);
            const bool loud = second % 2 == 0;
            EXPECT_TRUE (loud ? run > 100 : run < 60) << when << ": second " << second << " run " << run;
        }
    };

    // 10 seconds over 1000 columns.
    view.setRange (10.0f, 5.0f, 30.0f);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wave.isPictureCurrent(); }));
    showsItsSeconds ("the first picture");

    // A pan of a second (100 columns, within the picture's 250 on each side): the same
    // picture at once, moved, before any message is handled.
    view.setRange (11.0f, 5.0f, 30.0f);
    EXPECT_TRUE (wave.isPictureCurrent());
    showsItsSeconds ("panned a second");

    // A pan past it: the new picture follows, at the new place.
    view.setRange (20.0f, 5.0f, 30.0f);
    EXPECT_FALSE (wave.isPictureCurrent());
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wave.isPictureCurrent(); }));
    showsItsSeconds ("panned 9 seconds");

    // A zoom: another scale, another picture; until it is there the last one is
    // stretched, each second still at its place.
    view.setRange (20.0f, 2.5f, 30.0f);
    EXPECT_FALSE (wave.isPictureCurrent());
    showsItsSeconds ("zoomed in, before its picture");
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return wave.isPictureCurrent(); }));
    showsItsSeconds ("zoomed in");
}
