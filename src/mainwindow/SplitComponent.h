#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Two components side by side with a draggable bar between them.

    The bar's x is the width of the first (left) component. It is kept between 0 and
    the maximum given at construction; a drag also keeps it at or above the minimum,
    while setSplitPosition() may put it anywhere from 0 to the maximum. A resize of the
    split leaves the bar where it was last put.

    The split always fills its parent (when the parent is resized or changes). The two
    components are not owned: their owner deletes them after the split.

    The main panel splits its left and right panes with minimum 4 and maximum 360; the
    lyrics viewer uses minimum 128 and maximum 2048 and calls updateLayout() to hide the
    bar and position it by its own code.

    Threads: message thread.
*/
class SplitComponent : public juce::Component
{
public:
    SplitComponent (juce::Component* first, juce::Component* second, int minimum, int maximum);
    ~SplitComponent() override;

    /** Puts the bar at the position (not above the maximum, 0 when not positive) and
        lays the panes out. */
    void setSplitPosition (int position);

    /** Hides the bar (thickness 0), keeps its x within the split's width and 0..maximum,
        records it and lays the panes out. */
    void updateLayout();

    /** Lays the first component to the left of the bar and the second to its right. */
    void layoutPanes();

    /** The bar's x: the width of the first component. */
    int getSplitPosition() const;

    /** The position the bar was last put at (construction, setSplitPosition,
        updateLayout or a drag). */
    int getLastPosition() const noexcept   { return lastPosition; }

    /** Records a bar position without moving the bar (for callers that move it). */
    void setLastPosition (int position) noexcept   { lastPosition = position; }

    int getMinimum() const noexcept   { return bar.minimum; }
    int getMaximum() const noexcept   { return bar.maximum; }

    /** The draggable bar between the two components. */
    juce::Component& getBar() noexcept   { return bar; }

    static constexpr int barThickness = 4;

    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

    /** The bar between the panes; drags it within the split. */
    class SplitBar : public juce::Component
    {
    public:
        SplitBar (SplitComponent& owner, int minimum, int maximum);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;

        SplitComponent& owner;
        const bool sideBySide = true;
        int dragStart = 0;
        int minimum = 0, maximum = 0;
    };

private:
    void fillParent();
    int clampToRange (int position) const;

    const bool sideBySide = true;
    const bool fillsParent = true;
    SplitBar bar;
    juce::Component* first = nullptr;
    juce::Component* second = nullptr;
    int lastPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitComponent)
};
