#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

/**
    The knob film strips of the widget style catalogue, indexed by knob style: each a
    vertical strip of frames, frame 0 (the minimum) at the top.

    All the strips at once would take about half a gigabyte, so a strip is only
    allocated the first time it is asked for, and its frames are painted as they are
    first needed: drawing asks for the one frame it shows (getWithFrame), which costs a
    fraction of a millisecond and touches only that frame's memory; get() paints every
    frame. The strip's size is known before any of this.

    An entry may share another's strip (knob style 21 draws style 4's). A strip that
    cannot be made stays null, and every drawing path skips it.

    Threads: message thread.
*/
class KnobStripTable
{
public:
    /** Paints one frame into the strip, at (0, frame x frame height). */
    using FramePainter = std::function<void (juce::Image& strip, int frame)>;

    /** Appends an entry of width x height pixels holding numFrames frames; an empty
        painter gives a strip that stays null. */
    void add (int width, int height, int numFrames, FramePainter painter);

    /** Appends an entry that shares the strip of an earlier entry. */
    void addSharing (int earlierIndex);

    /** The number of entries. */
    int size() const noexcept   { return (int) entries.size(); }

    /** The strip with every frame painted; null for an index out of range or a strip
        that could not be made. */
    const juce::Image& get (int index);

    /** The strip with at least that frame painted (a frame out of range paints none). */
    const juce::Image& getWithFrame (int index, int frame);

    /** The size of an entry's strip without making it; (0, 0) out of range. */
    juce::Point<int> getStripSize (int index) const noexcept;

    /** The number of frames of an entry's strip; 0 out of range. */
    int getNumFrames (int index) const noexcept;

    /** True when the entry's strip has been allocated (or shared from one that has). */
    bool isMade (int index) const noexcept;

    /** True when that frame of the entry's strip has been painted. */
    bool isFramePainted (int index, int frame) const noexcept;

    /** Forgets every entry. */
    void clear()   { entries.clear(); }

private:
    struct Entry
    {
        int width = 0, height = 0, numFrames = 0;
        int sharedFrom = -1;
        FramePainter painter;
        bool made = false;
        juce::Image image;
        std::vector<bool> painted;
    };

    int owner (int index) const noexcept;
    Entry* prepare (int index);

    std::vector<Entry> entries;
    juce::Image nullImage;
};
