#pragma once

#include <juce_core/juce_core.h>

class RackSpace;
class RackSpacePreset;

/**
    The variations of a rackspace: the ordered list of stored widget-value sets, which
    one is current, and what is done to the list (add, rename, move, delete, switch).

    A switch applies the variation to the widgets and then tells the gig script, the
    global rackspace's script, the rackspace's own script and the extensions, under
    held script callbacks; a deletion renumbers the program changes of the later
    variations and the song parts that used them.

    Threads: the message thread, except switchToVariation and the reads it makes,
    which may also run on a MIDI input thread during a program change.
*/
class RackSpaceVariations
{
public:
    explicit RackSpaceVariations (RackSpace& owner);
    ~RackSpaceVariations();

    //==============================================================================
    /** The list itself (the document reads and fills it). */
    juce::OwnedArray<RackSpacePreset>& getList() noexcept               { return list; }
    const juce::OwnedArray<RackSpacePreset>& getList() const noexcept   { return list; }

    int getNumVariations() const noexcept   { return list.size(); }
    RackSpacePreset* getVariation (int index) const noexcept   { return list[index]; }

    /** The index of the variation shown now (-1: none). */
    int getCurrentVariationIndex() const noexcept        { return currentIndex; }

    /** Makes that index current without applying anything (the document, tests). */
    void setCurrentVariationIndex (int index) noexcept   { currentIndex = index; }

    int getVariationIndexByName (const juce::String& name) const;
    juce::String makeUniqueVariationName (const juce::String& wanted) const;
    juce::String getVariationName (int index) const;

    /** The index of that variation (-1 when it is not one of this rackspace's). */
    int indexOfVariation (const RackSpacePreset* variation) const noexcept   { return list.indexOf (variation); }

    //==============================================================================
    void renameVariation (int index, const juce::String& name);

    /** Appends a variation that captures the current widget values; returns its index. */
    int addVariation (const juce::String& wantedName);

    /** Moves a variation to another place in the list; the current variation stays
        current (its index follows it). False for an index outside the list. */
    bool moveVariation (int from, int to);

    /** Removes the current variation (not the only one): the program changes of the
        later ones move down, the next one (or the new last one) is applied, the song
        parts follow. */
    bool deleteCurrentVariation();

    /** Removes that variation, as deleteCurrentVariation does once it is made current;
        false, with the current variation unchanged, for the only one or a stranger. */
    bool deleteVariation (RackSpacePreset* variation);

    /** Applies the variation of that index (a snapshot instead when given) and tells
        the scripts and extensions. storeCurrent first captures the widget values into
        the variation left; rackspaceActivation is true as part of a rackspace switch
        (an index outside the list then applies the current variation again). */
    void switchToVariation (int index, bool storeCurrent, bool rackspaceActivation, RackSpacePreset* snapshot);

private:
    RackSpace& rackspace;
    juce::OwnedArray<RackSpacePreset> list;
    int currentIndex = 0;

    JUCE_DECLARE_NON_COPYABLE (RackSpaceVariations)
};
