#pragma once

#include <juce_core/juce_core.h>

/**
    One kind of MIDI message a performer can compose in the MIDI helper tool: its name,
    how many bytes it has (-1: variable, system exclusive), its status byte (for a
    channel kind the status of channel 1), the captions of its two data values (empty
    when it has no such value) and whether it carries a channel.

    The kinds form one fixed table, built once; a kind's place in the table is its id,
    and id 0 is an empty kind that stands for "no kind".

    Threads: the table is read-only after its first use; any thread.
*/
struct MidiEventKind
{
    juce::String name;
    int numBytes = 0;
    int status = 0;
    juce::String firstValueLabel, secondValueLabel;
    bool hasChannel = false;

    /** The kinds, by id (0 .. 16). */
    static const juce::Array<MidiEventKind>& getTable();

    /** The kind of that id; the empty kind (id 0) for an id outside the table. */
    static const MidiEventKind& forId (int id);

    /** The id of the kind a message with this status byte is: for 0x80 .. 0xEF the
        channel kind of its upper four bits, otherwise the system kind of the whole
        byte; 0 when no kind matches (0xF1, 0xFE, data bytes). */
    static int idForStatus (int statusByte);

    static constexpr int sysexId = 8;
};
