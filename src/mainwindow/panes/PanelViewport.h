#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EngineContext;
class RackSpace;
class RackView;

/**
    The right pane's front view: a scrolling viewport showing the panel view of the
    current rackspace, or of the global rackspace while the main panel's global toggle
    is on. It follows switches, new and loaded gigs by itself (it checks which view
    belongs on display every 100 ms and when it is shown), sizes the view to its width
    and the view's panels, and passes panel edit mode on to the view it shows.

    A wheel turn scrolls the viewport and, for a second after the last one, lets the
    knobs and sliders under the pointer pass the wheel on to it, so a scroll goes on
    when the pointer passes over a control.

    The view belongs to its rackspace: the viewport never owns or deletes it, and a view
    deleted with its rackspace simply leaves the viewport empty until the next check.

    Threads: message thread.
*/
class PanelViewport : public juce::Viewport,
                      private juce::Timer
{
public:
    explicit PanelViewport (EngineContext& context);
    ~PanelViewport() override;

    /** Whether the global rackspace's panels are wanted; the main panel sets it. */
    std::function<bool()> isGlobalRackspaceSelected;

    /** Called after every check of the view on display (the front view keeps its
        global panels in step with it). */
    std::function<void()> afterRefresh;

    /** Called after another view (or none) was put on display. */
    std::function<void()> onShownViewChanged;

    /** Puts the right rackspace's view on display now, sized to the viewport. */
    void refreshShownView();

    /** Panel edit mode for the view on display (and the views shown later). */
    void setEditMode (bool editing);

    /** The view on display, or null. */
    RackView* getShownView() const;

    void resized() override;
    void visibilityChanged() override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** How long the controls leave the wheel to the viewport after its last turn. */
    static constexpr int wheelTimeoutMs = 1000;

private:
    EngineContext& context;
    bool editMode = false;

    /** Ends the wheel scroll a while after its last turn. */
    struct WheelScrollEnd : public juce::Timer
    {
        void timerCallback() override;
    } wheelScrollEnd;

    void timerCallback() override   { refreshShownView(); }
    RackSpace* wantedRackspace() const;
    void fitView (RackView& view);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PanelViewport)
};
