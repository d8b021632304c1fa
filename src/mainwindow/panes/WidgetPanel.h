#pragma once

#include "mainwindow/panes/WidgetListBox.h"

/**
    The "Widgets" page of the left pane: a box choosing the category ("<All Widgets>"
    and every category of the style catalogue, sorted) over the list of its styles. The
    page is the drag-and-drop container the list's drags start in.

    Threads: message thread.
*/
class WidgetPanel : public juce::Component,
                    public juce::DragAndDropContainer,
                    private juce::ComboBox::Listener
{
public:
    WidgetPanel();
    ~WidgetPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ComboBox& getCategoryBox() noexcept   { return categoryBox; }
    WidgetListBox& getList() noexcept           { return list; }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Image background;
    juce::ComboBox categoryBox { "cbGroupSelector" };
    WidgetListBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetPanel)
};
