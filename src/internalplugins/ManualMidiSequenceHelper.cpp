/*
 * Steps a MidiFileManager by hand: reset rewinds it, step moves its clock, and forEachTrackEvent
 * then reads the messages that step left in a track's outputList.
 */
#include "internalplugins/ManualMidiSequenceHelper.h"
#include "base/StatusMessages.h"

void ManualMidiSequenceHelper::reset()
{
    stepPosition = positionAfterReset;

    if (manager != nullptr)
        manager->rewind();
}

void ManualMidiSequenceHelper::step()
{
    // With stepSize 1, the tick after 2147483647 is -2147483648, which widens to
    // 18446744071562067968, so it still lies ahead of the model's next due tick.
    if (manager != nullptr)
        manager->advanceTo ((juce::uint64) (juce::int64) stepPosition, true);

    // Added as unsigned because signed overflow is undefined in C++.
    stepPosition = (std::int32_t) ((std::uint32_t) stepPosition + (std::uint32_t) stepSize);
}

void ManualMidiSequenceHelper::forEachTrackEvent (int track, const std::function<void (const juce::MidiMessage&)>& function) const
{
    if (manager == nullptr || track < 0 || track >= manager->getNumTracks() || track >= (int) manager->tracks.size()
        || manager->tracks[(size_t) track]->outputList == nullptr)
    {
        showStatusError ("Invalid track number: " + juce::String (track));

        return;
    }

    const auto& list = *manager->tracks[(size_t) track]->outputList;

    for (int i = 0; i < list.getLength(); ++i)
        function (list.elements[i]);
}
