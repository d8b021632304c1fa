#include "ui/KnobStripTable.h"

void KnobStripTable::add (int width, int height, Maker maker)
{
    Entry entry;
    entry.width = width;
    entry.height = height;
    entry.maker = std::move (maker);
    entries.push_back (std::move (entry));
}

void KnobStripTable::addSharing (int earlierIndex)
{
    Entry entry;
    entry.sharedFrom = owner (earlierIndex);
    if (entry.sharedFrom >= 0)
    {
        entry.width = entries[(size_t) entry.sharedFrom].width;
        entry.height = entries[(size_t) entry.sharedFrom].height;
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

const juce::Image& KnobStripTable::get (int index)
{
    const int o = owner (index);
    if (o < 0)
        return nullImage;

    auto& entry = entries[(size_t) o];
    if (! entry.made)
    {
        entry.made = true;
        if (entry.maker != nullptr)
            entry.image = entry.maker();
        entry.maker = nullptr;
    }
    return entry.image;
}

juce::Point<int> KnobStripTable::getStripSize (int index) const noexcept
{
    if (index < 0 || index >= size())
        return {};
    const auto& entry = entries[(size_t) index];
    return { entry.width, entry.height };
}

bool KnobStripTable::isMade (int index) const noexcept
{
    const int o = owner (index);
    return o >= 0 && entries[(size_t) o].made;
}
