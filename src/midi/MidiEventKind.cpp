/*
 * Keeps the table of event kinds and finds entries by id or by status byte; the lookups rely on
 * the row order, with the empty kind first, the channel kinds at 1 to 7 and the system kinds from
 * sysexId on.
 */
#include "midi/MidiEventKind.h"

const juce::Array<MidiEventKind>& MidiEventKind::getTable()
{
    static const juce::Array<MidiEventKind> table = []
    {
        const MidiEventKind kinds[] {
        { {}, 0, 0x00, {}, {}, false },
        { "Note On", 3, 0x90, "Note", "Velocity", true },
        { "Note Off", 3, 0x80, "Note", "Release", true },
        { "Control change", 3, 0xB0, "CC #", "CC Value", true },
        { "Program change", 2, 0xC0, "Program #", {}, true },
        { "Aftertouch", 2, 0xD0, "Pressure", {}, true },
        { "Pitch Wheel", 3, 0xE0, "LSB", "MSB", true },
        { "Polytouch", 3, 0xA0, "Note", "Pressure", true },
        { "Sysex", -1, 0xF0, {}, {}, false },
        { "Song Position", 3, 0xF2, "LSB", "MSB", false },
        { "Song select", 2, 0xF3, "Song #", {}, false },
        { "Tune request", 1, 0xF6, {}, {}, false },
        { "RT Timing clock", 1, 0xF8, {}, {}, false },
        { "Start", 1, 0xFA, {}, {}, false },
        { "Continue", 1, 0xFB, {}, {}, false },
        { "Stop", 1, 0xFC, {}, {}, false },
        { "Reset", 1, 0xFF, {}, {}, false },
        };
        return juce::Array<MidiEventKind> (kinds, (int) std::size (kinds));
    }();
    return table;
}

const MidiEventKind& MidiEventKind::forId (int id)
{
    auto& table = getTable();
    return table.getReference (juce::isPositiveAndBelow (id, table.size()) ? id : 0);
}

int MidiEventKind::idForStatus (int statusByte)
{
    auto& table = getTable();

    if (statusByte >= 0x80 && statusByte <= 0xEF)
    {
        // The lower four bits hold the channel and are masked off: 0x93 becomes 0x90, which is id
        // 1.
        for (int id = 1; id <= 7; ++id)
            if (table.getReference (id).status == (statusByte & 0xF0))
                return id;
        return 0;
    }

    // System messages carry no channel, so the whole byte has to match: 0xF8 gives id 12, while
    // 0xF7 has no row and gives 0.
    for (int id = sysexId; id < table.size(); ++id)
        if (table.getReference (id).status == statusByte)
            return id;
    return 0;
}
