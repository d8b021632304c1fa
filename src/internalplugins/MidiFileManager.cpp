#include "internalplugins/MidiFileManager.h"

int MidiFileManager::loadMidiFile (const juce::String& path, const juce::MemoryBlock* storedData)
{
    juce::MidiFile loaded;
    std::unique_ptr<juce::InputStream> stream;

    if (storedData != nullptr)
        stream = std::make_unique<juce::MemoryInputStream> (*storedData, false);
    else if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
        stream = juce::File (path).createInputStream();

    int format = 0;

    if (stream == nullptr || ! loaded.readFrom (*stream, true, &format))
        return -1;

    file = loaded;
    resolution = juce::jmax (0, (int) file.getTimeFormat());
    rewind();
    return 0;
}

void MidiFileManager::advanceTo (juce::uint64 tick, int mode)
{
    juce::ignoreUnused (mode);
    lastTick = tick;
    endOfSong = file.getNumTracks() == 0 || (double) tick >= file.getLastTimestamp();
}
