#pragma once

#include "internalplugins/streamingplayer/editor/WaveformPeaks.h"

#include <functional>

/**
    Makes a waveform's pictures on its own thread ("peaks"), so that the message thread
    only copies a ready picture into the window. A picture is an image of a time span
    over a number of columns, drawn from each column's levels: the thumbnail's first,
    and for spans finer than the thumbnail's points the exact levels read from the file
    next (the thumbnail's picture stays shown until they are there). Only the latest
    request counts: one still waiting is replaced, one being made gives up.

    The images are kept and drawn into again (an image is never drawn into while the
    message thread still holds it), so a picture costs no allocation once the size is
    steady.

    Threads: request and getReady on the message thread; the making on "peaks", which
    calls onReady when a picture is there (from that thread). The thumbnail is read
    under its own lock. The maker's lock guards the request and the ready picture and
    is held only while one is copied in or out.
*/
class WaveformPictureMaker : private juce::Thread
{
public:
    /** What a picture shows. */
    struct Request
    {
        juce::File file;
        int generation = -1;           // the owner's count of files shown
        double start = 0.0, end = 0.0; // seconds at the first column and past the last
        int columns = 0, height = 0;
        int channels = 0;
        juce::int64 samplesRead = -1;  // the thumbnail's progress
        bool wantExact = false;        // finer than the thumbnail: read the file too

        bool operator== (const Request& o) const noexcept
        {
            return file == o.file && generation == o.generation && start == o.start && end == o.end && columns == o.columns
                && height == o.height && channels == o.channels && samplesRead == o.samplesRead && wantExact == o.wantExact;
        }

        bool operator!= (const Request& o) const noexcept   { return ! operator== (o); }
    };

    struct Picture
    {
        juce::Image image;
        Request request;
        bool exact = false;    // drawn from the file's levels rather than the thumbnail's

        bool isValid() const noexcept   { return image.isValid(); }
    };

    /** Draws a picture's background and its levels into an image of the request's size
        (on the "peaks" thread: it may touch nothing but its arguments). */
    using Painter = std::function<void (juce::Image&, const WaveformPeaks&)>;

    WaveformPictureMaker (juce::AudioFormatManager& formats, const juce::AudioThumbnail& thumbnail,
                          Painter painter, std::function<void()> onReady);
    ~WaveformPictureMaker() override;

    /** Asks for a picture (nothing when it is the one asked for last). */
    void request (const Request& r);

    /** The picture made last (an invalid one before the first). */
    Picture getReady() const;

    /** The request made last, if any. */
    bool getRequested (Request& out) const;

    /** Forgets the request and the picture (another track is shown). */
    void reset();

private:
    void run() override;
    juce::Image takeFreeImage (int width, int height);
    bool publish (const Request& r, const juce::Image& image, bool exact);

    juce::AudioFormatManager& formats;
    const juce::AudioThumbnail& thumbnail;
    const Painter painter;
    const std::function<void()> onReady;

    juce::CriticalSection lock;
    Request wanted, lastRequested;
    bool hasWanted = false, hasRequested = false;
    Picture ready;

    // Only the "peaks" thread touches these.
    std::vector<juce::Image> images;
};
