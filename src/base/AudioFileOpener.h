#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*
    Opens audio files from outside the program (the audio file player's lanes and the
    metronome's sounds, the streaming player's tracks, their audio cache, the waveform
    views) for the audio format readers, without trusting them:
    - only a regular file is opened (a folder, FIFO or device is refused before it is
      opened, so a pipe cannot hang a gig load);
    - the readers never see the metadata of a WAV (RIFF, RF64) or AIFF file, which the
      program does not use and which their parsers trust: an XML chunk nested 100,000
      deep would overflow the stack, a cue chunk of millions of points would take
      gigabytes. The chunks are walked first, the way the readers walk them, and every
      chunk but the format and the samples reads as a chunk the readers skip ("JUNK",
      or an empty "LIST" for an empty WAV chunk). A file whose chunk list is longer
      than any real file's (maxChunks) is refused.
    Other formats (FLAC, Ogg Vorbis) are handed over as they are.
    Each refusal gives a short reason a performer can read.

    Pure functions and self-contained streams; any thread.
*/
class AudioFileOpener
{
public:
    /** The most chunks a WAV or AIFF file may have (real files have a handful). */
    static constexpr int maxChunks = 4096;

    /** A reader for the regular file from the first of the manager's formats that
        claims its extension and reads it, as juce::AudioFormatManager::createReaderFor
        does; null, with the reason, otherwise. */
    static std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormatManager& formats, const juce::File& file,
                                                                juce::String* problem = nullptr);

    /** The same with the given format only. */
    static std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormat& format, const juce::File& file,
                                                                juce::String* problem = nullptr);

    /** A reader of the format for audio data in a stream (consumed either way). */
    static std::unique_ptr<juce::AudioFormatReader> openReader (juce::AudioFormat& format, std::unique_ptr<juce::InputStream> data,
                                                                juce::String* problem = nullptr);

    /** The file's bytes as the readers may see them (see above); null, with the reason,
        when it is not a regular file, cannot be opened or has too many chunks. */
    static std::unique_ptr<juce::InputStream> openStream (const juce::File& file, juce::String* problem = nullptr);

    /** The same for data in a stream (seekable, consumed either way). */
    static std::unique_ptr<juce::InputStream> wrapStream (std::unique_ptr<juce::InputStream> data, juce::String* problem = nullptr);

    /** An input source of the file whose streams are made by openStream, for the
        waveform thumbnails (juce::AudioThumbnail::setSource). */
    class Source : public juce::InputSource
    {
    public:
        explicit Source (const juce::File& file);

        juce::InputStream* createInputStream() override;
        juce::InputStream* createInputStreamFor (const juce::String& relatedItemPath) override;
        juce::int64 hashCode() const override;

    private:
        const juce::File file;
    };

    /** A chunk's kind the readers see as another: where it is and what they read. */
    struct HiddenChunk
    {
        juce::int64 position = 0;
        juce::uint32 standIn = 0;   ///< four characters, the first in the lowest byte
    };

    /** The chunks openStream hides, in the order of the file; false, with the reason,
        when the chunk list is longer than maxChunks. */
    static bool findHiddenChunks (juce::InputStream& data, std::vector<HiddenChunk>& chunks, juce::String& problem);
};
