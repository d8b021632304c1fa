#pragma once

#include "options/DefaultLocationSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The Locations page of the options window: the content folder, the ChordPro folder
    and the audio cache folder. Each row starts with the folder the options store gives
    (its fallback when nothing usable is stored); the destructor writes all three,
    changed or not, so a fallback becomes an explicit path. Files in an old folder are
    never moved.

    Threads: message thread.
*/
class OptionsLocations : public juce::Component
{
public:
    OptionsLocations();
    ~OptionsLocations() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    enum Row { contentRow = 0, chordProRow, audioCacheRow, numRows };
    DefaultLocationSelector& getRow (int row)   { return *rows[row]; }

private:
    juce::Label heading;
    juce::OwnedArray<DefaultLocationSelector> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsLocations)
};
