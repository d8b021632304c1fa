/*
 * Uses keysDown to notice when a new chord starts, and sustained to remember the notes it has
 * passed to play.
 */
#include "script/vm/AutoSustainer.h"

void AutoSustainer::processMidiMessage (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();

    if (message.getRawDataSize() < 3 || data[0] < 0x80 || data[0] > 0x9f)
        return;

    channel = (data[0] & 0x0f) + 1;

    const int before = keysDown.getNumHeldNotes();
    keysDown.update (message);

    // Going from no held key to one marks a new chord. The release must come before the new note
    // joins sustained, or that note would be released too.
    if (before == 0 && keysDown.getNumHeldNotes() == 1)
        releaseSustained();

    if ((data[0] & 0xf0) == 0x90 && data[2] != 0)
    {
        sustained.update (message);
        play (message);
    }
}
