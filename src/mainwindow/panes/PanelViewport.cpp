/*
 * Keeps the panel view of the wanted rackspace on display and fitted to the viewport. A 100 ms
 * timer, a change of visibility and direct calls lead to refreshShownView(), which picks the
 * rackspace, swaps the view if it differs and then sizes it. Wheel turns raise a static flag
 * shared with the slider controls, and a second timer lowers it again.
 */
#include "mainwindow/panes/PanelViewport.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "widgets/RackView.h"
#include "widgets/SliderWithExtraControl.h"

PanelViewport::PanelViewport (EngineContext& engineContext)
    : context (engineContext)
{
    setName ("frontView");
    setScrollBarsShown (true, false);
    SliderWithExtraControl::viewportWheelScrollActive = false;
    startTimer (100);
}

PanelViewport::~PanelViewport()
{
    stopTimer();

    // A scroll cut short by the viewport's end must not leave the controls deaf to the wheel.
    if (wheelScrollEnd.isTimerRunning())
        SliderWithExtraControl::viewportWheelScrollActive = false;

    // Detaches the view without deleting it, because its rackspace owns it.
    setViewedComponent (nullptr, false);
}

RackSpace* PanelViewport::wantedRackspace() const
{
    auto* gig = context.findGig();

    if (gig == nullptr || gig->isLoadInProgress())
        return nullptr;

    // Until the callback is set, the current rackspace is the one wanted.
    if (isGlobalRackspaceSelected && isGlobalRackspaceSelected())
        return gig->getGlobalRackspace();

    return gig->getCurrentRackspace (false);
}

RackView* PanelViewport::getShownView() const
{
    return dynamic_cast<RackView*> (getViewedComponent());
}

void PanelViewport::refreshShownView()
{
    auto* gig = context.findGig();

    // A gig being loaded keeps what is shown: its rackspaces are half built.
    if (gig != nullptr && gig->isLoadInProgress())
        return;

    auto* rackspace = wantedRackspace();
    auto* view = rackspace != nullptr ? dynamic_cast<RackView*> (rackspace->getPanelView()) : nullptr;

    if (view != getShownView())
    {
        // The old view leaves edit mode before it is taken off, so it does not come back later
        // still in it. The callback further down runs once the new view has its mode.
        if (auto* old = getShownView())
            old->setEditMode (false);

        setViewedComponent (view, false);

        if (view != nullptr)
        {
            view->setVisible (true);
            view->setEditMode (editMode);
        }

        if (onShownViewChanged)
            onShownViewChanged();
    }

    if (view != nullptr)
        fitView (*view);

    if (afterRefresh != nullptr)
        afterRefresh();
}

// Sets the width first and asks for the content height afterwards, so the height is computed for
// the width in use. Both are at least 1.
void PanelViewport::fitView (RackView& view)
{
    const int width = juce::jmax (1, getMaximumVisibleWidth());

    if (view.getWidth() != width)
        view.setSize (width, view.getHeight());

    const int height = view.computeContentHeight (editMode);

    if (view.getHeight() != height)
        view.setSize (width, juce::jmax (1, height));
}

void PanelViewport::setEditMode (bool editing)
{
    editMode = editing;

    if (auto* view = getShownView())
    {
        view->setEditMode (editing);
        fitView (*view);
    }
}

void PanelViewport::resized()
{
    juce::Viewport::resized();

    if (auto* view = getShownView())
        fitView (*view);
}

void PanelViewport::visibilityChanged()
{
    if (isShowing())
        refreshShownView();

    // The widgets that poll (meters) follow whether they can be seen.
    if (auto* view = getShownView())
        view->visibilityChanged();
}

void PanelViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Viewport::mouseWheelMove (e, wheel);
    SliderWithExtraControl::viewportWheelScrollActive = true;
    // Starting a running timer restarts its countdown, so the flag falls one second after the last
    // turn, not after the first.
    wheelScrollEnd.startTimer (wheelTimeoutMs);
}

void PanelViewport::WheelScrollEnd::timerCallback()
{
    SliderWithExtraControl::viewportWheelScrollActive = false;
    stopTimer();
}
