/*
 * Keeps a list of film strips and does the costly work on demand: an index is resolved to the
 * entry that owns the pixels, prepare allocates that entry's image once, and getWithFrame paints a
 * frame the first time it is asked for. Sharing entries hold only copied sizes and the owner's
 * index. The image references handed out point into the entries vector, so adding or clearing
 * entries can invalidate them.
 */
#include "ui/KnobStripTable.h"

void KnobStripTable::add (int width, int height, int numFrames, FramePainter painter)
{
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.numFrames = numFrames;
    entry.painter = std::move (painter);
    entries.push_back (std::move (entry));
}

void KnobStripTable::addSharing (int earlierIndex)
{
    Entry entry;
    // Storing the owner rather than the given index keeps every link one step long: if 5 shares 4
    // and 6 shares 5, entry 6 stores 4. An index out of range leaves -1, an empty entry whose
    // strip stays null.
    entry.sharedFrom = owner (earlierIndex);
    if (entry.sharedFrom >= 0)
    {
        const auto& shared = entries[(size_t) entry.sharedFrom];
        entry.width = shared.width;
        entry.height = shared.height;
        entry.numFrames = shared.numFrames;
    }
    entries.push_back (std::move (entry));
}

int KnobStripTable::owner (int index) const noexcept
{
    if (index < 0 || index >= size())
        return -1;
    const auto& entry = entries[(size_t) index];
    return entry.sharedFrom >= 0 ? entry.sharedFrom : index;
}

KnobStripTable::Entry* KnobStripTable::prepare (int index)
{
    const int o = owner (index);
    if (o < 0)
        return nullptr;

    auto& entry = entries[(size_t) o];
    if (! entry.made)
    {
        // Set before the checks, so an entry that cannot be made is tried only once. The height
        // must allow at least one pixel per frame.
        entry.made = true;

        // A cleared strip: its memory is only touched where frames are painted.
        if (entry.painter != nullptr && entry.width > 0 && entry.numFrames > 0 && entry.height >= entry.numFrames)
        {
            entry.image = juce::Image (juce::Image::ARGB, entry.width, entry.height, true, juce::SoftwareImageType());
            entry.painted.assign ((size_t) entry.numFrames, false);
        }
    }
    return entry.image.isValid() ? &entry : nullptr;
}

const juce::Image& KnobStripTable::getWithFrame (int index, int frame)
{
    auto* entry = prepare (index);
    if (entry == nullptr)
        return nullImage;

    if (frame >= 0 && frame < entry->numFrames && ! entry->painted[(size_t) frame])
    {
        // Marked first, so a painter that asks for the same frame again does not recurse.
        entry->painted[(size_t) frame] = true;
        entry->painter (entry->image, frame);
    }
    return entry->image;
}

const juce::Image& KnobStripTable::get (int index)
{
    auto* entry = prepare (index);
    if (entry == nullptr)
        return nullImage;

    for (int frame = 0; frame < entry->numFrames; ++frame)
        getWithFrame (index, frame);
    return entry->image;
}

juce::Point<int> KnobStripTable::getStripSize (int index) const noexcept
{
    if (index < 0 || index >= size())
        return {};
    const auto& entry = entries[(size_t) index];
    return { entry.width, entry.height };
}

int KnobStripTable::getNumFrames (int index) const noexcept
{
    return index >= 0 && index < size() ? entries[(size_t) index].numFrames : 0;
}

bool KnobStripTable::isMade (int index) const noexcept
{
    const int o = owner (index);
    return o >= 0 && entries[(size_t) o].made;
}

bool KnobStripTable::isFramePainted (int index, int frame) const noexcept
{
    const int o = owner (index);
    if (o < 0)
        return false;
    const auto& entry = entries[(size_t) o];
    return frame >= 0 && frame < (int) entry.painted.size() && entry.painted[(size_t) frame];
}
