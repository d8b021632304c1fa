#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the properties area of panel edit mode shows before a panel or a widget is
    chosen: a title and a hint on the views' background texture.

    Threads: message thread.
*/
class RackspaceInspectorPanel : public juce::Component
{
public:
    RackspaceInspectorPanel();

    void paint (juce::Graphics&) override;
    void resized() override;

    const juce::Label& getTitle() const noexcept   { return title; }
    const juce::Label& getHint() const noexcept    { return hint; }

private:
    juce::Label title { "lblProperties", "Properties" };
    juce::Label hint { "new label",
                       "EDIT MODE\n\nClick on a panel or a widget to see its properties\n\n"
                       "Add new widgets by dragging them onto a panel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackspaceInspectorPanel)
};
