/*
 * Decodes a sound into memory and plays it back at a variable rate with linear interpolation. Both
 * loaders empty the lane, open a reader, work out how many frames the source could hold and pass
 * that limit to decode, which reserves budget before it allocates and reads. When decode fails,
 * the loader calls clear, so the share is returned and no half-loaded sound stays. render then
 * mixes the one voice into the caller's buffers and publishes its position.
 */
#include "internalplugins/audiofileplayer/SamplerLaneProcessor.h"

#include "internalplugins/audiofileplayer/SamplerMemoryBudget.h"
#include "base/AudioFileOpener.h"
#include "base/OptionKeys.h"
#include "base/XmlFileReader.h"

#include <limits>
#include <new>

SamplerLaneProcessor::SamplerLaneProcessor() = default;
SamplerLaneProcessor::~SamplerLaneProcessor()
{
    giveBackShare();
}

void SamplerLaneProcessor::giveBackShare() noexcept
{
    // Zeroing the share afterwards makes a second call harmless: clear followed by the destructor
    // returns the bytes once.
    SamplerMemoryBudget::giveBack (budgetShare);
    budgetShare = 0;
}

juce::String SamplerLaneProcessor::fileNameOf (const juce::String& path)
{
    return path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
}

void SamplerLaneProcessor::clear()
{
    // refusal is left alone here, so the reason set by decode survives the clear that a loader
    // makes after a failure.
    sound.setSize (0, 0);
    giveBackShare();
    displayName.clear();
    filePath.clear();
    hasFile = false;
    lengthInSamples = 0;
    lengthInSeconds = 0.0;
}

bool SamplerLaneProcessor::decode (juce::AudioFormatReader& reader, juce::int64 frameLimit)
{
    const auto length = reader.lengthInSamples;
    // Wider files keep their first two channels.
    const int channels = (int) juce::jmin ((juce::uint32) 2, reader.numChannels);

    if (reader.sampleRate <= 0.0 || length <= 0 || channels <= 0)
    {
        refusal = "It holds no samples to play.";
        return false;
    }

    // The buffer indexes frames with an int and keeps four more past the end.
    if (length > frameLimit)
    {
        refusal = "The file is damaged: its header claims more samples than the file holds.";
        return false;
    }

    // The int test comes first, so length + 4 cannot overflow in the second. In stereo a frame
    // takes 8 bytes, so 3221225472 bytes hold 402653184 frames, of which 402653180 may be the
    // file's own.
    if (length > (juce::int64) std::numeric_limits<int>::max() - 4 || (length + 4) * channels * (juce::int64) sizeof (float) > maxBytes)
    {
        refusal = "It is too long: a lane holds at most " + juce::File::descriptionOfSizeInBytes (maxBytes) + " of samples.";
        return false;
    }

    const int frames = (int) length + 4;

    // The share of the budget is taken before the samples are allocated.
    const auto bytes = (juce::int64) frames * channels * (juce::int64) sizeof (float);
    const auto limit = budgetLimitBytes;

    if (sharesBudget && ! SamplerMemoryBudget::take (bytes, limit))
    {
        const auto size = [] (juce::int64 n) { return juce::File::descriptionOfSizeInBytes (n); };
        refusal = "Its samples need " + size (bytes) + ", but the audio file players may hold " + size (limit)
                  + " together and " + size (SamplerMemoryBudget::getBytesInUse()) + " are in use. Unload other lanes, "
                  + "or raise the budget (option \"" + OptionKeys::audioFilePlayerMemoryMB + "\", in MB).";
        return false;
    }

    // Recorded before the allocation, so that giveBackShare knows the amount on each failure path
    // below.
    budgetShare = sharesBudget ? bytes : 0;

    try
    {
        sound.setSize (channels, frames, false, true, false);
    }
    catch (const std::bad_alloc&)
    {
        sound.setSize (0, 0);
        giveBackShare();
        refusal = "There is not enough memory for its samples.";
        return false;
    }

    // A mono file reads into one channel; the voice plays it on both sides.
    if (! reader.read (&sound, 0, frames, 0, true, channels > 1))
    {
        // The buffer and the share are still held here; the loader's clear releases both.
        refusal = "Its samples could not be read.";
        return false;
    }

    lengthInSamples = length;
    fileSampleRate = reader.sampleRate;
    lengthInSeconds = (double) length / fileSampleRate;
    return true;
}

bool SamplerLaneProcessor::loadFromFile (const juce::String& path, const juce::File& file, juce::AudioFormatManager& formats)
{
    clear();
    refusal.clear();
    const auto fullPath = file.getFullPathName();

    // Only a regular file is opened (a pipe would block here for good).
    if (fullPath.isEmpty() || ! checkRegularFile (file, refusal))
        return false;

    // The extension is what follows the last full stop of the file's own name.
    const auto name = fileNameOf (fullPath);
    // Searching the name rather than the path keeps a folder's full stop out: "/kits.v2/kick" has
    // no extension, "/kits/kick.wav" has ".wav".
    const auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();
    auto* format = extension.isEmpty() ? nullptr : formats.findFormatForFileExtension (extension);

    if (format == nullptr)
    {
        refusal = extension.isEmpty() ? juce::String ("The file's name has no extension to tell its audio format by.")
                                      : "No audio format the player reads has the extension \"" + extension + "\".";
        return false;
    }

    auto reader = AudioFileOpener::openReader (*format, file, &refusal);

    if (reader == nullptr)
        return false;

    // An uncompressed file holds every frame it claims: a header that claims more
    // than the file's size is damaged, and trusting it would reserve gigabytes.
    juce::int64 frameLimit = std::numeric_limits<juce::int64>::max();

    // For 16-bit stereo a frame is 4 bytes, so a file of 4000044 bytes allows 1000011 + 1 frames.
    // The header's own bytes count too, which makes the limit slightly generous. Sample sizes
    // under 8 bits divide to 0, hence the minimum of 1.
    if (! format->isCompressed() && reader->bitsPerSample > 0 && reader->numChannels > 0)
        frameLimit = file.getSize() / juce::jmax ((juce::int64) 1, (juce::int64) (reader->bitsPerSample / 8) * reader->numChannels) + 1;

    if (! decode (*reader, frameLimit))
    {
        clear();
        return false;
    }

    displayName = fileNameOf (fullPath);
    filePath = path;
    hasFile = true;
    return true;
}

bool SamplerLaneProcessor::loadFromStream (std::unique_ptr<juce::InputStream> wavData)
{
    clear();
    refusal.clear();

    if (wavData == nullptr)
        return false;

    juce::WavAudioFormat wav;
    // Asked before the stream is moved into the reader. A length that is unknown (not above 0)
    // leaves the limit off.
    const auto streamSize = wavData->getTotalLength();
    auto reader = AudioFileOpener::openReader (wav, std::move (wavData), &refusal);

    if (reader == nullptr)
        return false;

    juce::int64 frameLimit = std::numeric_limits<juce::int64>::max();

    if (streamSize > 0 && reader->bitsPerSample > 0 && reader->numChannels > 0)
        frameLimit = streamSize / juce::jmax ((juce::int64) 1, (juce::int64) (reader->bitsPerSample / 8) * reader->numChannels) + 1;

    if (! decode (*reader, frameLimit))
    {
        clear();
        return false;
    }

    displayName = "memory";
    hasFile = true;
    return true;
}

void SamplerLaneProcessor::markMissing (const juce::String& path)
{
    // Does not empty the lane itself; a failed loadFromFile has already done that.
    filePath = path;
    displayName = fileNameOf (path) + " (MISSING)";
    hasFile = false;
}

//==============================================================================
void SamplerLaneProcessor::startVoice (juce::int64 startFrame, double pitchRatio) noexcept
{
    if (lengthInSamples <= 0)
    {
        sounding = false;
        return;
    }

    // A ratio of zero or less would keep the voice from ever reaching its end, so it falls back to
    // 1.
    position = (double) juce::jmax ((juce::int64) 0, startFrame);
    ratio = pitchRatio > 0.0 ? pitchRatio : 1.0;
    sounding = true;
    publishedPosition.store ((juce::int64) position, std::memory_order_relaxed);
}

void SamplerLaneProcessor::stopVoice() noexcept
{
    sounding = false;
}

bool SamplerLaneProcessor::render (float* out1, float* out2, int n, bool loopAtEnd, juce::int64 masterLength) noexcept
{
    if (! sounding || lengthInSamples <= 0)
        return false;

    const auto length = (juce::uint64) lengthInSamples;
    const float* in1 = sound.getReadPointer (0);
    const float* in2 = sound.getNumChannels() > 1 ? sound.getReadPointer (1) : nullptr;
    const double master = (double) juce::jmax ((juce::int64) 0, masterLength);

    for (int k = 0; k < n; ++k)
    {
        // The position splits into a frame and a fraction: 10.25 gives i = 10 and alpha = 0.25, so
        // the output is a quarter of frame 11 plus three quarters of frame 10.
        const auto i = (juce::uint64) position;
        const auto alpha = (float) (position - (double) i);
        float left = 0.0f, right = 0.0f;

        // A looping lane shorter than the master runs on past its own end; nothing is read there.
        if (i <= length)
        {
            auto j = i + 1;

            // Reached only when i equals length: a loop blends towards frame 0, a one-shot holds
            // the same frame.
            if (j > length)
                j = loopAtEnd ? 0 : i;

            left = alpha * in1[j] + (1.0f - alpha) * in1[i];
            right = in2 != nullptr ? alpha * in2[j] + (1.0f - alpha) * in2[i] : left;
        }

        position += ratio;

        // With 100 frames, a master of 400 and a ratio of 1.5, the voice is silent from 100.5 and
        // at 400.5 wraps to 0.5. Subtracting the master length, rather than setting 0, keeps the
        // fraction and so the timing.
        if (position >= (double) length)
        {
            if (! loopAtEnd)
            {
                // The voice ends here and idles at its end until the next start.
                sounding = false;
                position = (double) length;
                break;
            }

            // Shorter lanes wait in silence for the master lane to wrap.
            if (position >= master)
                position -= master;
            else
                left = right = 0.0f;
        }

        if (out2 != nullptr)
        {
            // Added, not assigned, so that several lanes can share an output.
            out1[k] += left;
            out2[k] += right;
        }
        else
        {
            out1[k] += (left + right) * 0.5f;
        }
    }

    publishedPosition.store ((juce::int64) position, std::memory_order_relaxed);
    return true;
}
