#pragma once

#include "internalplugins/streamingplayer/editor/TimelineActionContainer.h"
#include "internalplugins/streamingplayer/MarkerActionSequence.h"

#include <map>

class EngineContext;
class TimelineActionToolEditorComponent;

/**
    The rows of the timeline action tool, one per action of the marker, stacked in the
    tool's viewport. Inserting builds a row's controls from its kind's layout text;
    inserting, duplicating, removing and moving rows mark the list changed. Nothing
    reaches the marker until the tool saves.

    Threads: message thread.
*/
class TimelineActionToolListPanel : public juce::Component
{
public:
    explicit TimelineActionToolListPanel (TimelineActionToolEditorComponent& editor);
    ~TimelineActionToolListPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Appends a row of that kind; null when the kind has no layout. */
    TimelineActionContainer* insertAction (const juce::String& actionName);

    /** Replaces the rows by one per action (kinds without a layout get none). */
    void loadActions (const MarkerActionSequence& actions);

    void removeAction (TimelineActionContainer* row);
    void clearActions();
    void updateSize();

    /** Moves a row one place up (-1) or down (+1); nothing at either end. */
    void moveAction (TimelineActionContainer* row, int direction);

    int indexOf (const TimelineActionContainer* row) const   { return containers.indexOf (row); }

    /** The values of one row (its kind's save function); an unknown kind throws
        std::out_of_range, an empty save function clears the values. */
    static void readActionValues (TimelineActionContainer* row, std::map<juce::String, juce::var>& values);

    juce::OwnedArray<TimelineActionContainer> containers;
    bool hasChanges = false;

    /** The engine whose gig the rows offer to choose from (null: none). */
    EngineContext* context = nullptr;

private:
    TimelineActionToolEditorComponent& editor;
    juce::Font hintFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimelineActionToolListPanel)
};
