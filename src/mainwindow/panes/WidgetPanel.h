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

    /** The digits typed while a drag of the list runs (the list's drop count). The
        drag's image, a window of its own, takes the keyboard focus when the drag starts,
        so the page listens to its keys for the list; keys that reach the page itself
        while a drag runs count as well. */
    bool keyPressed (const juce::KeyPress&) override;
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;

    juce::ComboBox& getCategoryBox() noexcept   { return categoryBox; }
    WidgetListBox& getList() noexcept           { return list; }

private:
    void comboBoxChanged (juce::ComboBox*) override;

    struct DropCountKeys : juce::KeyListener
    {
        explicit DropCountKeys (WidgetListBox& l) : list (l) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override   { return list.takeDropCountKey (key, true); }
        WidgetListBox& list;
    };

    void stopListeningToTheDrag();

    juce::Image background;
    juce::ComboBox categoryBox { "cbGroupSelector" };
    WidgetListBox list;
    DropCountKeys dropCountKeys { list };
    juce::Component::SafePointer<juce::Component> dragKeysSource;   ///< what holds the focus during the drag

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WidgetPanel)
};
