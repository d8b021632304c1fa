#pragma once

#include "ui/WidgetPaletteSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The widget palette's list: every widget style of the chosen category (or of all
    categories) with its picture and name, read from the style catalogue. A row dragged
    onto a panel makes widgets of that style; while the mouse button is held, a digit 1
    to 9 sets how many ("Will drop 3 widget(s) horizontally" on the status line), and
    the same digit again lines them up the other way. A double click only explains
    that widgets are dragged.

    Threads: message thread.
*/
class WidgetListBox : public juce::ListBox,
                      public juce::ListBoxModel,
                      public WidgetPaletteSource
{
public:
    WidgetListBox();
    ~WidgetListBox() override;

    /** Lists the styles of the category; an empty name lists them all. */
    void setCategory (const juce::String& category);
    const juce::String& getCategory() const noexcept   { return currentCategory; }

    const WidgetStyle* getSelectedStyle() const override;
    int getDropCount() const override    { return dropCount; }
    bool isDropVertical() const override { return dropVertically; }

    /** A digit typed while dragging (see the class comment); false for anything else,
        which the list handles as usual. */
    bool takeDropCountKey (const juce::KeyPress& key, bool mouseButtonDown);

    /** The status text of the drop count and direction. */
    juce::String getDropCountText() const;

    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    static constexpr int pictureInset = 4;
    static constexpr const char* allEntry = "<All Widgets>";
    static constexpr const char* doubleClickHint = "To insert a widget please drag it onto a panel on the right";

private:
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rows) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    std::vector<const WidgetStyle*> currentStyles() const;

    int dropCount = 0;
    bool dropVertically = false;
    juce::String currentCategory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetListBox)
};
