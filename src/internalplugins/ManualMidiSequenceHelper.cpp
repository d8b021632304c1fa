#include "internalplugins/ManualMidiSequenceHelper.h"

#include <climits>

int ManualMidiSequenceHelper::loadMidiFile (const juce::String& path)
{
    const int result = fileManager->loadMidiFile (path);
    step = fileManager->getNumTracks() > 0 ? juce::jmax (1, fileManager->getResolution()) : 1;
    return result;
}

void ManualMidiSequenceHelper::collectEventsNow()
{
    fileManager->advanceTo ((juce::uint64) (std::uint32_t) position, 1);
    position = (std::int32_t) ((std::uint32_t) position + (std::uint32_t) step);
}

void ManualMidiSequenceHelper::resetToStart()
{
    position = INT_MAX;
    fileManager->rewind();
}

void ManualMidiSequenceHelper::quantize (int q)
{
    if (q <= 0)
    {
        step = 1;
        fileManager->setQuantisation (0, 0);
        return;
    }

    step = juce::jmax (1, fileManager->getResolution() / q);
    fileManager->setQuantisation (step, q);
}
