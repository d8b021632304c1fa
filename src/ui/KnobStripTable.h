#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/**
    The knob film strips of the widget style catalogue, indexed by knob style. All the
    strips at once would take about half a gigabyte, so each is made the first time it
    is asked for and kept from then on; its size is known before that.

    An entry may share another's strip (knob style 21 draws style 4's). A strip whose
    maker fails stays null, and every drawing path skips it.

    Threads: message thread.
*/
class KnobStripTable
{
public:
    using Maker = std::function<juce::Image()>;

    /** Appends an entry of the given size made by the maker on first use. */
    void add (int width, int height, Maker maker);

    /** Appends an entry that shares the strip of an earlier entry. */
    void addSharing (int earlierIndex);

    /** The number of entries. */
    int size() const noexcept   { return (int) entries.size(); }

    /** The strip of an entry, made now if it was not yet; null for an index out of
        range or a strip that could not be made. */
    const juce::Image& get (int index);

    /** The size of an entry's strip without making it; (0, 0) out of range. */
    juce::Point<int> getStripSize (int index) const noexcept;

    /** True when the entry's strip has been made (or shared from one that has). */
    bool isMade (int index) const noexcept;

    /** Forgets every entry. */
    void clear()   { entries.clear(); }

private:
    struct Entry
    {
        int width = 0, height = 0;
        int sharedFrom = -1;
        Maker maker;
        bool made = false;
        juce::Image image;
    };

    int owner (int index) const noexcept;

    std::vector<Entry> entries;
    juce::Image nullImage;
};
