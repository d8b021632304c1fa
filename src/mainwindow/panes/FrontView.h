#pragma once

#include "mainwindow/panes/PanelViewport.h"
#include "ui/KVTriangleDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class EngineContext;
class MultiWidgetPropertiesPanel;
class RackView;
class RackUnitInspectorPanel;
class RackspaceInspectorPanel;
class WidgetInspectorPanel;

/**
    The "Layout" view of the right pane: the panels of the rackspace on display in the
    front viewport (PanelViewport, which follows switches, the global selection and
    gig loads), and below it, on the performer's wish, the global rackspace's panels
    in a second viewport under the "Global Rackspace" bar. The bar's arrow points up
    while the global panels are hidden and down while they show.

    Height rule (outside panel edit mode): with Hf the height above the bar's bottom
    edge when the global panels are hidden, Fc the front panels' content height and Gc
    the global panels' content height, the global viewport gets
    L = min (Gc, Hf - Fc), raised to min (Gc, Hf / 2) when it would be smaller than
    both: the global panels get their whole height when the front panels leave room for
    it, else at least half of the height (or their own height when smaller).

    While the front viewport shows the global rackspace itself, the global viewport is
    empty and the bar and arrow are hidden; the performer's choice is kept and comes
    back with the next rackspace. In panel edit mode the bar is hidden, the front
    viewport takes the view but for the properties area at its bottom: four pages, of
    which the one that fits the selection shows: 0 "Rackspace Properties" (nothing
    selected), 1 "Widget Properties" (one widget, the widget inspector), 2 "Panel
    Properties" (a panel and no widget), 3 "Multi Widget Properties" (several, with
    the alignment buttons that fit the selection enabled). A selection that changes
    while a call-out box is open closes the box and leaves the page as it was. The
    panel page has no component of its own yet: an empty area.

    Behind the panels, where they leave the view free, the logo shows faintly: the
    customisation's logo when there is one, else our own.

    The views shown belong to their rackspaces; neither viewport owns one, and a view
    deleted with its rackspace leaves its viewport empty (JUCE's viewport only holds a
    weak reference to its content): nothing here ever keeps a deleted rackspace's view.

    Threads: message thread.
*/
class FrontView : public juce::Component,
                  private juce::Button::Listener
{
public:
    explicit FrontView (EngineContext& context);
    ~FrontView() override;

    /** Shows or hides the global rackspace's panels below the front panels. */
    void toggleGlobalRackspacePanels();

    /** True while the global viewport shows the global rackspace's panels. */
    bool isGlobalPanelShown() const;

    /** The performer's choice, kept while the global viewport is emptied for other
        reasons (the global rackspace shown in front, edit mode). */
    bool isGlobalPanelWanted() const noexcept   { return globalPanelWanted; }

    /** Sets that choice (as the strip's button does): the panels show when they can. A
        gig without a global rackspace wants none. */
    void setGlobalPanelWanted (bool wanted);

    /** Panel edit mode: the bar goes, the front viewport takes the view. */
    void setEditMode (bool editing);

    /** Hands the front panel view's selection to the inspector and picks the page. */
    void updatePropertiesPanel();

    WidgetInspectorPanel& getWidgetInspector() noexcept   { return *widgetInspector; }
    MultiWidgetPropertiesPanel& getMultiWidgetPanel() noexcept   { return *multiWidgetPanel; }
    RackspaceInspectorPanel& getRackspaceInspector() noexcept    { return *rackspaceInspector; }
    RackUnitInspectorPanel& getPanelInspector() noexcept         { return *panelInspector; }
    const juce::Drawable* getLogo() const noexcept   { return logo.get(); }

    /** Where the logo is drawn in a view of that size: fitted, centred, in the middle
        60 % of its width and height. */
    static juce::Rectangle<int> getLogoArea (int width, int height);
    int getPropertiesPage() const       { return properties.getCurrentTabIndex(); }
    bool isPropertiesAreaShown() const  { return properties.isVisible(); }
    static constexpr int propertiesHeight = 250;

    /** Puts the right views into both viewports and lays them out. */
    void refresh();

    /** The height the global viewport gets (see the class comment). */
    static int computeGlobalHeight (int availableHeight, int frontContentHeight, int globalContentHeight);

    PanelViewport& getFrontViewport() noexcept   { return frontViewport; }
    juce::Viewport& getGlobalViewport() noexcept { return globalViewport; }
    juce::Button& getGlobalButton() noexcept     { return globalButton; }
    KVTriangleDisplay& getArrow() noexcept       { return arrow; }

    static constexpr int buttonHeight = 24;

    void resized() override;
    void paint (juce::Graphics&) override;

private:
    void buttonClicked (juce::Button*) override;
    RackView* getGlobalRackView() const;
    bool frontShowsGlobalRackspace() const;
    void syncGlobalViewport();

    EngineContext& context;
    PanelViewport frontViewport { context };
    juce::TextButton globalButton { "btnShowGlobalFrontPanel" };
    juce::Viewport globalViewport { "viewportGlobal" };
    KVTriangleDisplay arrow;
    juce::TabbedComponent properties { juce::TabbedButtonBar::TabsAtTop };
    RackspaceInspectorPanel* rackspaceInspector = nullptr;   // the pages are owned by the tabs
    RackUnitInspectorPanel* panelInspector = nullptr;
    WidgetInspectorPanel* widgetInspector = nullptr;
    MultiWidgetPropertiesPanel* multiWidgetPanel = nullptr;
    std::unique_ptr<juce::Drawable> logo;

    bool globalPanelWanted = false;
    bool editMode = false;
    bool syncing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrontView)
};
