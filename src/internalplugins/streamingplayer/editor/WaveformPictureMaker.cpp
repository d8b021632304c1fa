#include "internalplugins/streamingplayer/editor/WaveformPictureMaker.h"

#include "base/AudioFileOpener.h"

#include <algorithm>

WaveformPictureMaker::WaveformPictureMaker (juce::AudioFormatManager& f, const juce::AudioThumbnail& t, Painter p,
                                            std::function<void()> ready)
    : juce::Thread ("peaks"), formats (f), thumbnail (t), painter (std::move (p)), onReady (std::move (ready))
{
}

WaveformPictureMaker::~WaveformPictureMaker()
{
    signalThreadShouldExit();
    notify();
    stopThread (-1);
}

void WaveformPictureMaker::request (const Request& r)
{
    {
        const juce::ScopedLock sl (lock);

        if (hasRequested && lastRequested == r)
            return;

        wanted = lastRequested = r;
        hasWanted = hasRequested = true;
    }

    if (! isThreadRunning())
        startThread();

    notify();
}

WaveformPictureMaker::Picture WaveformPictureMaker::getReady() const
{
    const juce::ScopedLock sl (lock);
    return ready;
}

bool WaveformPictureMaker::getRequested (Request& out) const
{
    const juce::ScopedLock sl (lock);
    out = lastRequested;
    return hasRequested;
}

void WaveformPictureMaker::reset()
{
    const juce::ScopedLock sl (lock);
    hasWanted = hasRequested = false;
    ready = {};
}

juce::Image WaveformPictureMaker::takeFreeImage (int width, int height)
{
    // An image nobody else holds (not the ready picture, not the one the message
    // thread shows) is drawn into again; images of another size are dropped. The
    // message thread only gets a new hold on an image through the ready picture,
    // under the lock, so one found free here stays free.
    const juce::ScopedLock sl (lock);

    images.erase (std::remove_if (images.begin(), images.end(), [&] (const juce::Image& i)
                                  { return i.getWidth() != width || i.getHeight() != height; }),
                  images.end());

    for (auto& image : images)
        if (image.getReferenceCount() == 1)
            return image;

    images.emplace_back (juce::Image::RGB, width, height, false);
    return images.back();
}

bool WaveformPictureMaker::publish (const Request& r, const juce::Image& image, bool exact)
{
    {
        const juce::ScopedLock sl (lock);

        // A picture of a request that was replaced or forgotten meanwhile is not shown.
        if (hasWanted || ! hasRequested || ! (lastRequested == r))
            return false;

        ready.image = image;
        ready.request = r;
        ready.exact = exact;
    }

    if (onReady)
        onReady();

    return true;
}

void WaveformPictureMaker::run()
{
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::File open;
    WaveformPeaks peaks;

    while (! threadShouldExit())
    {
        Request r;
        bool have = false;

        {
            const juce::ScopedLock sl (lock);

            if (hasWanted)
            {
                r = wanted;
                hasWanted = false;
                have = true;
            }
        }

        if (! have)
        {
            wait (-1);
            continue;
        }

        if (r.columns <= 0 || r.height <= 0)
            continue;

        const auto superseded = [this]
        {
            const juce::ScopedLock sl (lock);
            return threadShouldExit() || hasWanted;
        };

        {
            auto image = takeFreeImage (r.columns, r.height);
            peaks.fillFromThumbnail (thumbnail, r.start, r.end, r.columns);
            painter (image, peaks);

            if (! publish (r, image, false))
                continue;
        }

        if (! r.wantExact || superseded())
            continue;

        if (reader == nullptr || open != r.file)
        {
            reader = AudioFileOpener::openReader (formats, r.file);
            open = r.file;
        }

        // A file that cannot be read leaves the view on the thumbnail's picture.
        if (reader != nullptr && peaks.fillFromReader (*reader, r.start, r.end, r.columns, superseded))
        {
            auto image = takeFreeImage (r.columns, r.height);
            painter (image, peaks);
            publish (r, image, true);
        }
    }
}
