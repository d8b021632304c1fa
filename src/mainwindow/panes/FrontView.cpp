/*
 * Lays out the front panels, the global rackspace's panels with their bar, and the properties area
 * of edit mode. Changes of the performer's choice, the edit mode or the front view go through
 * syncGlobalViewport(), which decides what the global viewport holds and whether the bar shows,
 * and then resized(), which reads that result back from the components. Selection changes take
 * another path: updatePropertiesPanel() reads the front view's selected widgets, hands them to the
 * inspectors and picks a page.
 */
#include "mainwindow/panes/FrontView.h"
#include "engine/RackSpaceState.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "base/AppProperties.h"
#include "inspectors/WidgetInspectorPanel.h"
#include "mainwindow/TopBarArtwork.h"
#include "mainwindow/panes/MultiWidgetPropertiesPanel.h"
#include "midicontrol/MIDIControlListener.h"
#include "ui/ModalComponents.h"
#include "widgets/RackView.h"
#include "widgets/RackUnitInspectorPanel.h"
#include "widgets/RackspaceInspectorPanel.h"
#include "widgets/VantorWidget.h"

namespace
{
/** The customisation's logo when it has one, else ours drawn on a 128 x 128 image. */
std::unique_ptr<juce::Drawable> makeLogo()
{
    auto logo = std::make_unique<juce::DrawableImage>();
    auto* properties = AppProperties::getInstanceIfCreated();

    if (properties != nullptr && properties->customLogo != nullptr && properties->customLogo->isValid())
    {
        logo->setImage (*properties->customLogo);
        return logo;
    }

    juce::Image image (juce::Image::ARGB, 128, 128, true);
    juce::Graphics g (image);
    // The scale is 128 / 40 = 3.2, so the logo fills the width and is 36 * 3.2 = 115.2 high;
    // moving it down by 6.4 centres it.
    const float scale = 128.0f / (float) TopBarArtwork::logoWidth;
    g.addTransform (juce::AffineTransform::scale (scale)
                        .translated (0.0f, (128.0f - scale * (float) TopBarArtwork::logoHeight) / 2.0f));
    TopBarArtwork::paintLogo (g);
    logo->setImage (image);
    return logo;
}
} // namespace

FrontView::FrontView (EngineContext& engineContext)
    : context (engineContext)
{
    setName ("FrontView");

    frontViewport.setName ("viewportFront");
    frontViewport.afterRefresh = [this] { syncGlobalViewport(); };
    addAndMakeVisible (frontViewport);

    globalButton.setButtonText ("Global Rackspace");
    globalButton.setTooltip ("Show/Hide Global rackspace controls");
    globalButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    globalButton.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff414141));
    globalButton.addListener (this);
    addAndMakeVisible (globalButton);

    // Both scroll bars stay hidden, but the third argument still allows vertical scrolling without
    // one.
    globalViewport.setScrollBarsShown (false, false, true, false);
    addChildComponent (globalViewport);

    arrow.setName ("pnlArrow");
    arrow.colour = juce::Colour (0x59ffffff);
    arrow.flipped = true;
    // The arrow lies over the bar, so clicks on it must fall through to the button.
    arrow.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (arrow);

    properties.setName ("propertiesTabs");
    // A depth of 0 hides the tabs themselves; the page changes only by setCurrentTabIndex().
    properties.setTabBarDepth (0);
    properties.setColour (juce::TabbedComponent::backgroundColourId, juce::Colour (0x00ffffff));
    rackspaceInspector = new RackspaceInspectorPanel();
    widgetInspector = new WidgetInspectorPanel (context);
    multiWidgetPanel = new MultiWidgetPropertiesPanel();
    const juce::Colour tabColour (0x00000000);
    // The order of the addTab() calls fixes the page numbers 0 to 3 that updatePropertiesPanel()
    // uses. The last argument gives the page to the tabs, which delete it.
    properties.addTab ("Rackspace Properties", tabColour, rackspaceInspector, true);
    properties.addTab ("Widget Properties", tabColour, widgetInspector, true);
    panelInspector = new RackUnitInspectorPanel();
    properties.addTab ("Panel Properties", tabColour, panelInspector, true);
    properties.addTab ("Multi Widget Properties", tabColour, multiWidgetPanel, true);
    properties.setCurrentTabIndex (0);
    addChildComponent (properties);

    // A switch shows another panel view: in edit mode the inspector lists its blocks.
    frontViewport.onShownViewChanged = [this]
    {
        if (editMode)
            widgetInspector->refreshPluginList();

        updatePropertiesPanel();
    };

    logo = makeLogo();
    // Comes last because it runs resized(), which works on the components set up above.
    setSize (600, 400);
}

FrontView::~FrontView()
{
    // Both callbacks capture this, so they are cleared before the members are destroyed.
    frontViewport.afterRefresh = nullptr;
    frontViewport.onShownViewChanged = nullptr;
    // Detaches the global view without deleting it, as it belongs to its rackspace.
    globalViewport.setViewedComponent (nullptr, false);
}

RackView* FrontView::getGlobalRackView() const
{
    auto* g = context.findGig();
    auto* global = g != nullptr ? g->getGlobalRackspace() : nullptr;
    return global != nullptr ? dynamic_cast<RackView*> (global->getPanelView()) : nullptr;
}

bool FrontView::frontShowsGlobalRackspace() const
{
    auto* shown = frontViewport.getShownView();
    // The null test matters: with no front view and no global rackspace both sides would be null
    // and compare equal.
    return shown != nullptr && shown == getGlobalRackView();
}

bool FrontView::isGlobalPanelShown() const
{
    return globalViewport.getViewedComponent() != nullptr;
}

void FrontView::toggleGlobalRackspacePanels()
{
    // Decides by what is on screen and not by globalPanelWanted. When the panels are wanted but
    // held back, as in edit mode, a toggle therefore leaves the wish on. Without a global view the
    // wish does not change.
    if (isGlobalPanelShown())
    {
        globalPanelWanted = false;
    }
    else if (getGlobalRackView() != nullptr)
    {
        globalPanelWanted = true;
    }

    syncGlobalViewport();
    resized();
}

void FrontView::setGlobalPanelWanted (bool wanted)
{
    globalPanelWanted = wanted && getGlobalRackView() != nullptr;
    syncGlobalViewport();
    resized();
}

void FrontView::setEditMode (bool editing)
{
    // Set before the calls below, since updating the global viewport and the layout both read it.
    editMode = editing;
    frontViewport.setEditMode (editing);
    juce::Logger::writeToLog (editing ? "Panel edit mode on" : "Panel edit mode off");

    if (editing)
    {
        widgetInspector->refreshPluginList();
    }
    else
    {
        widgetInspector->stopParameterLearn();

        // toggleMidiLearn() is a toggle, so it is called only while the listener is learning;
        // otherwise leaving edit mode could start a learn.
        if (auto* listener = MIDIControlListener::find (context); listener != nullptr && listener->isLearning())
            widgetInspector->toggleMidiLearn();
    }

    updatePropertiesPanel();
    syncGlobalViewport();
    resized();
}

void FrontView::updatePropertiesPanel()
{
    auto* view = frontViewport.getShownView();
    juce::Array<VantorWidget*> selected;

    if (view != nullptr)
        view->forEachSelectedWidget ([&selected] (VantorWidget* w) { selected.add (w); return false; });

    // An empty selection is passed as null and not as an empty array. Both panels are told before
    // the early return, so they also hear when there is no view.
    const auto* selection = selected.isEmpty() ? nullptr : &selected;
    widgetInspector->setSelectedWidgets (view, selection);
    multiWidgetPanel->setSelection (view, selection);

    if (view == nullptr)
        return;

    if (selected.size() > 1)
    {
        properties.setCurrentTabIndex (3);
        return;
    }

    if (selected.size() == 1)
    {
        properties.setCurrentTabIndex (1);
        return;
    }

    // With no widget selected, a current panel leads to page 2 and none to page 0. The panel
    // inspector gets the new panel, or null, even when an open call-out box keeps the page from
    // changing.
    const int wanted = view->getCurrentPanel() != nullptr ? 2 : 0;
    panelInspector->setPanel (view->getCurrentPanel());

    // A call-out box open over the old selection goes, and the page stays.
    if (! dismissOpenCallOutBoxes())
        properties.setCurrentTabIndex (wanted);
}

void FrontView::refresh()
{
    // The front view is refreshed first, because syncGlobalViewport() depends on which view is in
    // front.
    frontViewport.refreshShownView();
    syncGlobalViewport();
    resized();
}

void FrontView::syncGlobalViewport()
{
    // Moving views and laying out can lead back here; the nested call returns at once, and the
    // setter below clears the flag on every way out.
    if (syncing)
        return;

    const juce::ScopedValueSetter<bool> guard (syncing, true);

    // The global panels show when wanted, outside edit mode, and not while the global
    // rackspace is the one in front (a view has one parent).
    auto* wanted = (globalPanelWanted && ! editMode && ! frontShowsGlobalRackspace()) ? getGlobalRackView() : nullptr;
    const bool barShown = ! editMode && ! frontShowsGlobalRackspace();
    // Compared before anything is altered; after the changes below there would be no difference
    // left to see, and the new layout would be skipped.
    const bool changed = globalViewport.getViewedComponent() != wanted || globalButton.isVisible() != barShown;

    if (globalViewport.getViewedComponent() != wanted)
    {
        // False means that the viewport does not delete the view it holds, neither now nor when
        // another replaces it.
        globalViewport.setViewedComponent (wanted, false);
        if (wanted != nullptr)
        {
            wanted->setVisible (true);
            wanted->setEditMode (false);
        }
    }

    globalViewport.setVisible (wanted != nullptr);
    globalButton.setVisible (barShown);
    arrow.setVisible (barShown);

    if (changed)
        resized();
}

int FrontView::computeGlobalHeight (int availableHeight, int frontContentHeight, int globalContentHeight)
{
    // With 376 available, a front of 100 and a global content of 200, the result is the full 200.
    // With a front of 300 and a global content of 250 only 76 would be left, so it is raised to
    // half, 188. A front taller than the view makes this negative, and the next step raises it in
    // the same way.
    int height = juce::jmin (globalContentHeight, availableHeight - frontContentHeight);

    if (height < availableHeight / 2 && height < globalContentHeight)
        height = juce::jmin (globalContentHeight, availableHeight / 2);

    // A view lower than the bar makes the available height negative; the result must still be a
    // usable height.
    return juce::jmax (0, height);
}

void FrontView::resized()
{
    const int W = getWidth(), H = getHeight();
    // Read before any bounds change and put back at the end, so that a new layout keeps the front
    // panels' scroll position.
    const int scrollY = frontViewport.getViewPositionY();

    // In edit mode the properties area takes the bottom of the view.
    properties.setVisible (editMode);
    if (editMode)
        properties.setBounds (0, juce::jmax (0, H - propertiesHeight), W, juce::jmin (H, propertiesHeight));

    if (editMode || ! globalButton.isVisible())
    {
        // The bar and the arrow are parked above the view, and the global viewport gets no height.
        frontViewport.setBounds (0, 0, W, editMode ? juce::jmax (0, H - propertiesHeight) : H);
        globalViewport.setBounds (0, H, W, 0);
        globalButton.setBounds (0, -1000, 0, 0);
        arrow.setBounds (W - 22, -1000, 10, 10);
    }
    else
    {
        const int available = H - buttonHeight;
        auto* front = frontViewport.getShownView();
        auto* global = dynamic_cast<RackView*> (globalViewport.getViewedComponent());

        if (global != nullptr)
        {
            const int frontContent = front != nullptr ? front->computeContentHeight (false) : 0;
            // Laid out from the bottom up: for a view 400 high and L = 188 the global viewport
            // starts at 212, the bar at 188, and the front viewport takes the 188 above it.
            const int L = computeGlobalHeight (available, frontContent, global->computeContentHeight (false));

            globalViewport.setBounds (0, H - L, W, L);
            globalButton.setBounds (0, globalViewport.getY() - buttonHeight, W, buttonHeight);
            frontViewport.setBounds (0, 0, W, globalButton.getY());
            // Needs the viewport's new bounds from above. The view is at least as high as the
            // visible part, and higher content scrolls.
            global->setBounds (0, 0, globalViewport.getMaximumVisibleWidth(),
                               juce::jmax (globalViewport.getMaximumVisibleHeight(), global->computeContentHeight (true)));
            arrow.flipped = false;
        }
        else
        {
            globalViewport.setBounds (0, H, W, 0);
            globalButton.setBounds (0, H - buttonHeight, W, buttonHeight);
            frontViewport.setBounds (0, 0, W, available);
            arrow.flipped = true;
        }

        arrow.setBounds (W - 22, globalButton.getY() + (buttonHeight - 10) / 2, 10, 10);
        // The direction is set as a plain field above, so the arrow is told to repaint here.
        arrow.repaint();
    }

    frontViewport.setViewPosition (0, scrollY);
}

void FrontView::buttonClicked (juce::Button* button)
{
    if (button == &globalButton)
        toggleGlobalRackspacePanels();
}

juce::Rectangle<int> FrontView::getLogoArea (int width, int height)
{
    // A view of 600 x 400 gives an area of 360 x 240 at (120, 80).
    const int w6 = juce::roundToInt (0.6 * width), h6 = juce::roundToInt (0.6 * height);
    const int cx = juce::roundToInt (0.5 * width), cy = juce::roundToInt (0.5 * height);
    return { cx - w6 / 2, cy - h6 / 2, w6, h6 };
}

void FrontView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff303030));

    // An opacity of 0.05 keeps the logo faint, and as a component paints before its children, the
    // panels cover it.
    if (logo != nullptr)
        logo->drawWithin (g, getLogoArea (getWidth(), getHeight()).toFloat(), juce::RectanglePlacement::centred, 0.05f);
}
