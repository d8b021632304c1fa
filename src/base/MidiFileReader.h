#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

/*
    Reads standard MIDI files from outside the program (the MIDI file player's songs,
    the scripts' MIDI sequences) in time and memory bounded by what the file holds:
    - at most maxEvents events, counted as they are read, before any of them is kept
      for playing (a 63 MB file of one-byte events in running status would otherwise
      take gigabytes);
    - each note-on is matched to its note-off in one pass over the track, with one open
      note per channel and key (the library's matching looks ahead from every note-on
      and inserts into the list it walks, so a million notes that are never released
      would take hours).
    What it reads is what the library's reader gives with matching note-offs created:
    the same files are accepted, the same events come out in the same order, at the
    same ticks, with the same note-offs added where a key is struck again before it
    was released and the same note-on / note-off pairs.

    Pure function; any thread.
*/
class MidiFileReader
{
public:
    /** The most events a file may hold (the note-offs added for keys struck again
        included): far above any song, about 60 MB of events held. */
    static constexpr int defaultMaxEvents = 1000000;

    struct Contents
    {
        int fileType = 0;
        short timeFormat = 0;     ///< ticks per quarter note, or (negative) SMPTE frames
        std::vector<std::unique_ptr<juce::MidiMessageSequence>> tracks;
    };

    /** Reads the file's bytes. False, with a reason a performer can read, when they are
        no standard MIDI file or hold more than maxEvents events. */
    static bool read (const void* data, size_t numBytes, Contents& contents, juce::String& problem,
                      int maxEvents = defaultMaxEvents);
};
