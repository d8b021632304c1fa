#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class RacksAndVariations;
class SetlistPanel;

/**
    The working area to the left of the main split: one of three pages in a tabbed
    holder without a visible tab bar. Page 0 "Racks/Variations" is the rackspace and
    variation list, page 1 "Widgets" the widget palette (shown in panel edit mode), page
    2 "Setlist" the setlist panel (shown in setlist mode).

    The pane plugs the rackspace list's commands (new, delete, duplicate, properties of
    rackspaces and variations, the global rackspace toggle) into the main window's
    commands for its lifetime.

    Threads: message thread.
*/
class LeftPane : public juce::Component
{
public:
    explicit LeftPane (EngineContext& context);
    ~LeftPane() override;

    enum Page { racksAndVariations = 0, widgets = 1, setlist = 2 };

    void setCurrentPage (int page)          { tabs.setCurrentTabIndex (juce::jlimit (0, 2, page)); }
    int getCurrentPage() const              { return tabs.getCurrentTabIndex(); }
    juce::String getCurrentPageName() const { return tabs.getCurrentTabName(); }

    juce::Component* getPage (int page) const   { return tabs.getTabContentComponent (page); }

    /** The rackspace list of page 0. */
    RacksAndVariations& getRacksAndVariations() const;

    /** The setlist panel of page 2. */
    SetlistPanel& getSetlistPanel() const;

    void resized() override;

private:
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPane)
};
