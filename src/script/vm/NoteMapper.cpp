/*
 * Keeps a table of 128 note lists that setScale, mapNote and mapNoteToChord rewrite and
 * getMappedNotes reads. The table starts as the identity, and each later call replaces whole
 * lists, so the last call for a note decides.
 */
#include "script/vm/NoteMapper.h"

#include <stdexcept>

NoteMapper::NoteMapper()
{
    reset();
}

void NoteMapper::reset()
{
    for (int n = 0; n < 128; ++n)
        mappings[(size_t) n] = { n };
}

void NoteMapper::setScale (int root, const std::vector<int>& scale)
{
    for (auto& list : mappings)
        list.clear();

    if (scale.size() != 12)
        throw std::out_of_range ("NoteMapper: Scale array must contain exactly 12 entries");

    for (auto step : scale)
        if (step < -1 || step > 11)
            throw std::out_of_range ("NoteMapper: values in scale array must be between 0 and 11");

    // The double modulo makes a negative root positive: -10 becomes 2. Note 0 then starts at step
    // 12 - 2 = 10.
    const int a = ((root % 12) + 12) % 12;
    int i = a == 0 ? 0 : 12 - a;
    int base = a;

    for (int n = 0; n < 128; ++n)
    {
        const int v = scale[(size_t) i];

        if (v >= 0)
        {
            int o = v + base - (a > 0 ? 12 : 0);

            // Brings back a base that wrapped: root 2, note 122, step value 0 gives 6 + 0 - 12 =
            // -6, so 122.
            if (o < 0)
                o += 128;

            mappings[(size_t) n].push_back (o);
        }

        if (i == 11)
            base = (base + 12) % 128;

        i = (i + 1) % 12;
    }
}

void NoteMapper::mapNote (int note, int target)
{
    auto& list = mappings[(size_t) (note & 127)];
    list.clear();

    if (juce::isPositiveAndBelow (target, 128))
        list.push_back (target);
}

void NoteMapper::mapNoteToChord (int note, const std::vector<int>& chord)
{
    if (chord.size() >= 128)
        throw std::out_of_range ("NoteMapper: chord is too large");

    mappings[(size_t) (note & 127)] = chord;
}
