#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"

#include "base/DialogService.h"

InternalBlockPlaceholder::Kind AudioFilePlayerAudioProcessor::makeKind()
{
    Kind k;
    k.name = "Audio File Player";
    k.descriptiveName = "Audio File Player";
    k.category = "Media Player";
    k.identifier = "424270";
    k.uid = 424270;
    k.instrument = true;
    k.numOutputs = 8;
    return k;
}

AudioFilePlayerAudioProcessor::AudioFilePlayerAudioProcessor (bool isHeadless)
    : InternalBlockPlaceholder (makeKind()), headless (isHeadless)
{
    unloadable = true;
}

AudioFilePlayerAudioProcessor::~AudioFilePlayerAudioProcessor() = default;

bool AudioFilePlayerAudioProcessor::replaceFirstLane (juce::AudioFormatReader& reader, const juce::String& name)
{
    const auto length = reader.lengthInSamples;

    if (length <= 0 || length > std::numeric_limits<int>::max() / 2 || reader.numChannels == 0)
        return false;

    juce::AudioBuffer<float> sound (2, (int) length);
    sound.clear();

    if (! reader.read (&sound, 0, (int) length, 0, true, reader.numChannels > 1))
        return false;

    if (reader.numChannels == 1)
        sound.copyFrom (1, 0, sound, 0, 0, (int) length);

    {
        const juce::SpinLock::ScopedLockType sl (laneLock);
        std::swap (laneSound, sound);
        laneName = name;
        position = 0;
    }

    return true;
}

bool AudioFilePlayerAudioProcessor::loadFirstLaneFromStream (std::unique_ptr<juce::InputStream> wavData)
{
    if (wavData == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (wavData.release(), true));
    return reader != nullptr && replaceFirstLane (*reader, "<built-in>");
}

bool AudioFilePlayerAudioProcessor::loadLaneFile (int lane, const juce::String& name, const juce::String& path)
{
    const juce::File file (juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File());

    if (path.isEmpty() || ! file.existsAsFile())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error",
                                    "The file " + path + " cannot be played: it is not a sound file.");
        return false;
    }

    if (lane != 0)
        return false;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr || ! replaceFirstLane (*reader, name))
    {
        DialogService::showMessage (DialogService::Icon::warning, "Error",
                                    "The file " + file.getFullPathName() + " cannot be read.");
        return false;
    }

    return true;
}

void AudioFilePlayerAudioProcessor::play() noexcept            { playing = true; }
void AudioFilePlayerAudioProcessor::stop() noexcept            { playing = false; }
void AudioFilePlayerAudioProcessor::rewindToStart() noexcept   { rewindRequested = true; }

void AudioFilePlayerAudioProcessor::setLaneActive (int lane, bool active)
{
    if (lane == 0)
        laneActive = active;
}

void AudioFilePlayerAudioProcessor::setParameter (int index, float value)
{
    if (index == firstLaneVolumeParameter)
        laneVolume = juce::jlimit (0.0f, 1.0f, value);
}

float AudioFilePlayerAudioProcessor::getParameter (int index) const
{
    return index == firstLaneVolumeParameter ? laneVolume.load() : 0.0f;
}

int AudioFilePlayerAudioProcessor::getFirstLaneLength() const
{
    const juce::SpinLock::ScopedLockType sl (laneLock);
    return laneSound.getNumSamples();
}

juce::String AudioFilePlayerAudioProcessor::getFirstLaneName() const
{
    const juce::SpinLock::ScopedLockType sl (laneLock);
    return laneName;
}

void AudioFilePlayerAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();

    const juce::SpinLock::ScopedTryLockType sl (laneLock);

    if (! sl.isLocked())
        return;

    if (rewindRequested.exchange (false))
        position = 0;

    const int length = laneSound.getNumSamples();

    if (! playing.load() || ! laneActive.load() || length == 0)
        return;

    const int n = juce::jmin (buffer.getNumSamples(), length - position);
    const float gain = laneVolume.load();

    if (n > 0)
        for (int c = 0; c < juce::jmin (2, buffer.getNumChannels()); ++c)
            buffer.copyFrom (c, 0, laneSound.getReadPointer (c, position), n, gain);

    position += juce::jmax (0, n);

    // A one-shot: at its end the lane stops and waits at its start for the next play.
    if (position >= length)
    {
        playing = false;
        position = 0;
    }
}
