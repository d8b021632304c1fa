#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace kvtest
{

/** About how many frames a WAV file the program is still recording holds so far: the
    recorder writes it from its own thread and sets the length in its header only when
    it closes it, so the format comes from the header and the length from the file's
    size (less a header of the usual size). 0 when it is no WAV file (yet). */
inline juce::int64 recordedFramesSoFar (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr || reader->numChannels == 0 || reader->bitsPerSample < 8)
        return 0;
    const auto frameBytes = (juce::int64) reader->numChannels * (juce::int64) (reader->bitsPerSample / 8);
    return juce::jmax ((juce::int64) 0, (file.getSize() - 44) / frameBytes);
}

/** Whether the program has closed the WAV file it recorded: its header tells the length
    that its size holds (within the slack of a header longer than the usual one). */
inline bool recordingClosed (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr && reader->lengthInSamples > 0 && reader->lengthInSamples + 256 >= recordedFramesSoFar (file);
}

} // namespace kvtest
