#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

class ParameterRandomizerEditorComponent;
class ParameterRandomizerItem;

/**
    The sound designer's list: its items stacked in list order, each as high as the
    first, and the set of the parameter indices listed. Empty, it shows how to fill it.
    It follows the listed parameters with a timer, so the knobs show what the plug-in
    does.

    Threads: message thread.
*/
class RandomParameterListPanel : public juce::Component,
                                 private juce::Timer
{
public:
    explicit RandomParameterListPanel (ParameterRandomizerEditorComponent& editor);
    ~RandomParameterListPanel() override;

    /** Adds the item (owned) as the last one, resizes and scrolls to the end. */
    void addItem (ParameterRandomizerItem* item);

    /** Deletes every item and empties the index set. */
    void clear();

    /** Width of the viewport's view, height of the items (or the view when empty). */
    void updateSize();

    /** Deletes the first item of that index and takes the index out of the set. */
    void removeItem (int parameterIndex);

    bool contains (int parameterIndex) const   { return indices.count (parameterIndex) > 0; }
    const std::set<int>& getIndices() const noexcept   { return indices; }
    int getNumItems() const noexcept           { return items.size(); }
    ParameterRandomizerItem* getItem (int i) const   { return items[i]; }
    ParameterRandomizerItem* findItem (int parameterIndex) const;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    ParameterRandomizerEditorComponent& editor;
    juce::OwnedArray<ParameterRandomizerItem> items;
    std::set<int> indices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomParameterListPanel)
};
