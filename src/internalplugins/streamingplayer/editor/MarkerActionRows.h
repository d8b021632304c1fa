#pragma once

#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"

class TimelineActionContainer;

/**
    The editor rows of the fourteen marker action kinds: the layout text of each
    (MarkerActionLayouts) and the functions that prepare a row built from it, show an
    action's values in it and read them back. Rows that name something of the gig (a
    rackspace, variation, song, song part, widget or MIDI target) offer what the gig
    holds to choose from, and say in their red error line when a stored name is no
    longer there.

    A save function warns about an incomplete row in a box titled with the row's number
    and saves it anyway; while a QuietSaves object exists it warns of nothing (the tool
    reads its rows that way to see whether anything was edited).

    Threads: message thread.
*/
class MarkerActionRows
{
public:
    using Values = MarkerActionRegistry::Values;

    /** Registers the rows of the fourteen kinds. */
    static void registerAll (MarkerActionRegistry& registry);

    /** Stores the row's enable switch as "actionEnabled". */
    static void saveEnabledState (TimelineActionContainer& row, Values& values);

    /** Sets the row's enable switch from "actionEnabled" (true when absent). */
    static void loadEnabledState (TimelineActionContainer& row, const Values& values);

    /** "Action <row number><suffix>" with the message, unless saves are quiet. */
    static void showIncompleteActionWarning (const TimelineActionContainer& row, const juce::String& titleSuffix,
                                             const juce::String& message);

    /** While one exists (on the message thread), save functions show no warnings. */
    class QuietSaves
    {
    public:
        QuietSaves();
        ~QuietSaves();

    private:
        JUCE_DECLARE_NON_COPYABLE (QuietSaves)
    };
};
