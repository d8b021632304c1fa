/*
 * Turns the channel options into a list of recorders, one entry per active output, and feeds them
 * from the device callback. start opens the files first and raises the recording flag only when
 * all of them succeeded; until then the callback returns at once. Failures are collected as text
 * in problems.
 */
#include "engine/OutputRecorder.h"

#include "base/OptionKeys.h"
#include "engine/EngineContext.h"

namespace
{
    /** A channel set option: binary digits, the last one channel 1. */
    juce::BigInteger channelSet (const juce::String& text)
    {
        juce::BigInteger bits;
        // The rightmost digit becomes bit 0, so "0110" sets bits 1 and 2, which are channels 2 and
        // 3.
        bits.parseString (text.retainCharacters ("01"), 2);
        return bits;
    }
}

OutputRecorder::OutputRecorder (const EngineContext& engineContext)
    : context (engineContext)
{
}

OutputRecorder::~OutputRecorder()
{
    // Each recorder completes its file as it goes.
    recording = false;
    recorders.clear (true);
}

bool OutputRecorder::start (const juce::File& folder)
{
    if (folder == juce::File())
    {
        problems.add ("No folder to record into");
        return false;
    }

    if (! folder.isDirectory() && ! folder.createDirectory())
    {
        problems.add ("Could not create the folder " + folder.getFullPathName());
        return false;
    }

    const auto& services = context;
    const auto names = services.getActiveChannelNames (false);
    const auto record = channelSet (services.getStringOption (OptionKeys::recordChannelsOut, "0"));
    const auto pairs = channelSet (services.getStringOption (OptionKeys::recordStereoOut, "0"));
    const int n = services.getNumActiveOutputChannels();
    bool success = true;

    for (int i = 0; i < n; ++i)
    {
        // The last output has no right neighbour, so it is recorded as mono even when its pair bit
        // is set.
        const bool stereo = i < n - 1 && pairs[i];
        const bool rightHalf = i >= 1 && pairs[i - 1];

        // The left channel's record bit decides for the whole pair. With two outputs, pairs "01"
        // and record "11", channel 1 gets a stereo recorder and channel 2 an empty entry.
        if (i < names.size() && record[i] && ! rightHalf)
        {
            auto recorder = std::make_unique<AudioRecorder> (stereo);
            auto name = names[i];

            if (stereo && i + 1 < names.size())
                name << "-" << names[i + 1];

            recorder->stop();
            recorder->targetPath = folder.getChildFile (AudioRecorder::makeRecordingFileName ("O_", name)).getFullPathName();
            recorder->setState (AudioRecorder::stateStopped);

            // After the first failure the remaining recorders are still created but not started,
            // so the list keeps its one entry per channel.
            if (success)
            {
                if (recorder->start (context))
                {
                    recorder->setState (AudioRecorder::stateWriterReady);
                }
                else
                {
                    problems.add ("Could not write " + recorder->targetPath);
                    success = false;
                }
            }

            recorders.add (recorder.release());
        }
        else
        {
            // The empty entry keeps the list index equal to the output channel index, which the
            // callback relies on.
            recorders.add (nullptr);
        }
    }

    // The recording flag is still down here, so the callback would ignore the recorders already
    // opened.
    if (! success)
        return false;

    // Every file begins with the same block: the tap is not installed yet, so no block
    // can fall between these switches.
    for (auto* r : recorders)
        if (r != nullptr)
            r->setState (AudioRecorder::stateRecording);

    recording = true;
    return true;
}

void OutputRecorder::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs,
                                                       int numOutputs, int numSamples,
                                                       const juce::AudioIODeviceCallbackContext&)
{
    if (! recording.load (std::memory_order_relaxed) || outputs == nullptr)
        return;

    // Up to 31 channels the buffer wraps the pointers without allocating.
    const int channels = juce::jmin (numOutputs, 31);
    const juce::AudioBuffer<float> buffer (outputs, channels, numSamples);

    // The device may deliver fewer channels than there are entries, hence the smaller count. A
    // stereo recorder also reads channel i + 1, so a pair whose right half lies outside the buffer
    // is skipped.
    for (int i = 0; i < juce::jmin (channels, recorders.size()); ++i)
        if (auto* r = recorders.getUnchecked (i))
            if (! r->isStereo() || i + 1 < channels)
                r->addBlock (buffer, i);
}
