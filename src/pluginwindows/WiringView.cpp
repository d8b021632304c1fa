/*
 * Shows a rackspace's canvas in a scrolling, zooming viewport and inserts preset and favourite
 * files into it. The viewport owns the magnifier, which owns and scales the canvas, so scrolling
 * counts in scaled pixels while blocks are placed in fractions of the unscaled canvas. Wheel,
 * pinch and setZoom() all end in zoomAround(), which holds one point still. Scrolling comes back
 * through visibleAreaChanged() to recordView(), which stores zoom and position in the rackspace's
 * settings unless the restoring flag is set. Holding Alt lays a temporary overview over the
 * viewport.
 */
#include "pluginwindows/WiringView.h"

#include "engine/GlobalRackspace.h"
#include "engine/IOAudioProcessor.h"
#include "engine/InternalPlugin.h"
#include "engine/MidiDeviceBlock.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "engine/PluginPresetFiles.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"
#include "pluginwindows/PluginComponent.h"
#include "pluginwindows/WiringHost.h"
#include "pluginwindows/WiringViewButtonPanel.h"
#include "ui/MainWindowServices.h"

//==============================================================================
/** The viewport's viewed component: it holds the canvas under a scale transform and
    keeps its own size equal to the canvas's scaled size. */
class WiringView::MagnifierComponent : public juce::Component,
                                       private juce::ComponentListener
{
public:
    explicit MagnifierComponent (GraphEditorPanel* c) : canvas (c)
    {
        addAndMakeVisible (canvas);
        canvas->addComponentListener (this);
        fitToCanvas();
    }

    ~MagnifierComponent() override
    {
        // The canvas is owned here although it is a plain pointer, because a component does not
        // delete its children. The listener goes first, so the deletion cannot call back into this
        // object.
        canvas->removeComponentListener (this);
        delete canvas;
    }

    // The range of z is not checked here; the callers clamp it to minimumZoom and maximumZoom.
    void setZoom (double z)
    {
        zoom = z;
        canvas->setTransform (juce::AffineTransform::scale ((float) z));
        fitToCanvas();
    }

    double zoom = 1.0;

private:
    GraphEditorPanel* canvas;

    void fitToCanvas()
    {
        // getLocalArea() applies the canvas's transform, so a 1000 x 800 canvas at zoom 0.5 gives
        // a size of 500 x 400. The viewport takes its scroll range from this size.
        const auto scaled = getLocalArea (canvas, canvas->getLocalBounds());
        setSize (scaled.getRight(), scaled.getBottom());
    }

    void componentMovedOrResized (juce::Component&, bool, bool) override   { fitToCanvas(); }
};

//==============================================================================
/** The overview's minimap: a snapshot of the canvas with the visible area marked. */
class WiringView::MiniMap : public juce::Component
{
public:
    explicit MiniMap (juce::Image s) : snapshot (std::move (s))
    {
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        g.drawImage (snapshot, juce::Rectangle<float> (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f));
        const auto outline = juce::Colour (0xff808080).withAlpha ((juce::uint8) 0xbf);
        g.setColour (outline);
        g.drawRect (getLocalBounds(), 1);

        auto* view = findParentComponentOfClass<WiringView>();

        if (view == nullptr || snapshot.getWidth() <= 0)
            return;

        // Turns scaled view pixels into map pixels. A map 100 wide of a canvas 2000 wide at zoom
        // 0.5 gives 100 / 2000 / 0.5 = 0.1, so a view 600 wide is marked 60 wide.
        const double scale = getWidth() / (double) snapshot.getWidth() / view->getZoom();
        const auto area = view->getViewport().getViewArea().toDouble();
        const auto marked = juce::Rectangle<double> (area.getX() * scale, area.getY() * scale,
                                                     area.getWidth() * scale, area.getHeight() * scale).getSmallestIntegerContainer();
        g.setColour (juce::Colour (0xfff5f5f5).withAlpha ((juce::uint8) 0x26));
        g.fillRect (marked);
        g.setColour (outline);
        g.drawRect (marked.expanded (1).toFloat(), 1.0f);
    }

private:
    juce::Image snapshot;
};

//==============================================================================
class WiringView::ZoomingViewport : public juce::Viewport,
                                    private juce::Timer
{
public:
    explicit ZoomingViewport (WiringView& v) : juce::Viewport ("viewGraph"), view (v) {}

    // The overlays are made with new and a viewport does not delete children added this way, so
    // they must be removed here.
    ~ZoomingViewport() override   { hideOverview(); }

    void visibleAreaChanged (const juce::Rectangle<int>&) override
    {
        view.recordView();
    }

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override
    {
        if (e.mods.isCtrlDown() || e.mods.isAltDown() || e.mods.isCommandDown())
        {
            // A deltaY of 0.2 enlarges by 1 / 0.8 = 1.25, and one of -0.25 shrinks by 1 / 1.25 =
            // 0.8.
            const float scale = 1.0f / (1.0f - wheel.deltaY);
            const auto p = e.getEventRelativeTo (this).getPosition();
            view.zoomAround (scale * view.getZoom(), p.x, p.y);
            return;
        }

        juce::Viewport::mouseWheelMove (e, wheel);
    }

    void mouseMagnify (const juce::MouseEvent& e, float scale) override
    {
        const auto p = e.getEventRelativeTo (this).getPosition();
        view.zoomAround (scale * view.getZoom(), p.x, p.y);
    }

    void modifierKeysChanged (const juce::ModifierKeys& mods) override
    {
        if (mods.isAltDown())
            showOverview (true);
        else if (overviewShown)
            hideOverview();
    }

    void showOverview (bool show)
    {
        if (! show)
        {
            hideOverview();
            return;
        }

        // A repeated call keeps the overlays already there, with the snapshot of the first call.
        if (overviewShown)
            return;

        removeOverlays();
        overviewShown = true;

        auto* canvas = view.getGraphPanel();
        // The picture is taken at the canvas's own size, not the zoomed one, which is why MiniMap
        // divides by the zoom.
        juce::Image snapshot (juce::Image::RGB, canvas->getWidth(), canvas->getHeight(), true);
        {
            juce::Graphics g (snapshot);
            canvas->paintEntireComponent (g, false);
        }

        // The overlays are children of the viewport itself, not of the scrolled content, so they
        // stay in place while the view moves.
        auto* map = new MiniMap (snapshot);
        map->setBounds (4, 4, miniMapSize, miniMapSize);
        addAndMakeVisible (map);

        auto* hint = new ZoomingInstructions();
        hint->setCentrePosition (getViewWidth() / 2, getViewHeight() / 2);
        addAndMakeVisible (hint);

        auto* dragger = new DraggerOverlay (*this);
        dragger->setBounds (getLocalBounds());
        addAndMakeVisible (dragger);

        // The timer catches a release of Alt that did not reach modifierKeysChanged(), as can
        // happen when the focus goes to another window.
        startTimer (1000);
    }

    void hideOverview()
    {
        stopTimer();
        overviewShown = false;
        removeOverlays();
    }

    bool isOverviewShown() const noexcept   { return overviewShown; }

    // Null while there is no overview. The buttons are a member of the dragger, so the pointer
    // dies with the overlays.
    WiringViewButtonPanel* findOverviewButtons() const
    {
        for (auto* child : getChildren())
            if (auto* dragger = dynamic_cast<DraggerOverlay*> (child))
                return &dragger->buttons;
        return nullptr;
    }

private:
    /** The overview's instruction text in a rounded box. */
    struct ZoomingInstructions : public juce::Label
    {
        ZoomingInstructions() : juce::Label ("lblInstructions", "click + drag to reposition\nmouse wheel to zoom")
        {
            setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
            setColour (juce::Label::textColourId, juce::Colour (0xff808080));
            setJustificationType (juce::Justification::centred);
            setEditable (false, false, false);
            setWantsKeyboardFocus (false);
            setInterceptsMouseClicks (false, false);
            setSize (280, 58);
        }

        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colour (0xff555555).withAlpha ((juce::uint8) 0xf3));
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 10.0f);
            juce::Label::paint (g);
        }
    };

    /** The overview's drag surface: dragging moves the view. It carries the strip of
        zoom buttons, which slides in at its top right. */
    struct DraggerOverlay : public juce::Component
    {
        explicit DraggerOverlay (juce::Viewport& v)
            : viewport (v), buttons (getCommandManager())
        {
            setMouseCursor (juce::MouseCursor::DraggingHandCursor);
            setAlwaysOnTop (true);
            addAndMakeVisible (buttons);
        }

        ~DraggerOverlay() override
        {
            // Stops the slide where it is instead of jumping to its end, since the strip is
            // destroyed with this overlay.
            juce::Desktop::getInstance().getAnimator().cancelAnimation (&buttons, false);
        }

        static juce::ApplicationCommandManager* getCommandManager()
        {
            auto* services = MainWindowServices::getCurrent();
            return services != nullptr ? services->getCommandManager() : nullptr;
        }

        void resized() override
        {
            // The strip is parked just above the top edge, 8 pixels from the right, and slides
            // down to y = -4 in 250 ms. For a width of 600 and a strip of 100, x is 492.
            const int x = getWidth() - buttons.getWidth() - 8;
            buttons.setTopLeftPosition (x, -buttons.getHeight());
            juce::Desktop::getInstance().getAnimator().animateComponent (&buttons, buttons.getBounds().withY (-4),
                                                                         1.0f, 250, true, 1.0, 0.0);
        }

        void mouseDown (const juce::MouseEvent&) override   { start = viewport.getViewPosition(); }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            // Measured from the position at mouse-down, so rounding does not build up during a
            // drag. The view moves against the mouse: from x = 200, dragging 30 to the right gives
            // 170, and the canvas follows the hand.
            viewport.setViewPosition (start.x - juce::roundToInt (e.position.x - e.mouseDownPosition.x),
                                      start.y - juce::roundToInt (e.position.y - e.mouseDownPosition.y));
        }

        juce::Viewport& viewport;
        WiringViewButtonPanel buttons;
        juce::Point<int> start;
    };

    void removeOverlays()
    {
        // Runs backwards because deleting a child takes it out of the list and shifts those after
        // it. The type tests spare the viewport's own content holder and scroll bars.
        for (int i = getNumChildComponents(); --i >= 0;)
        {
            auto* child = getChildComponent (i);

            if (dynamic_cast<MiniMap*> (child) != nullptr || dynamic_cast<DraggerOverlay*> (child) != nullptr
                 || dynamic_cast<ZoomingInstructions*> (child) != nullptr)
                delete child;
        }
    }

    void timerCallback() override
    {
        // Asks for the present state of the keys rather than that of the last event. An overview
        // opened without Alt is therefore closed at the first tick, about a second later.
        if (! juce::ModifierKeys::getCurrentModifiersRealtime().isAltDown() && overviewShown)
            hideOverview();
    }

    WiringView& view;
    bool overviewShown = false;
    int miniMapSize = 100;
};

//==============================================================================
WiringView::WiringView (EngineContext& context)
{
    viewport = std::make_unique<ZoomingViewport> (*this);
    addAndMakeVisible (*viewport);

    // Both pointers are set before setViewedComponent(), which can report a visible area and so
    // reach recordView(), where the canvas and the zoom are read. Passing true makes the viewport
    // the owner.
    canvas = new GraphEditorPanel (context);
    magnifier = new MagnifierComponent (canvas);
    viewport->setViewedComponent (magnifier, true);

    setSize (600, 400);
}

WiringView::~WiringView()
{
    // Deletes the magnifier and the canvas too, while this view's members still exist; the
    // viewport holds a reference to the view.
    viewport.reset();
}

juce::Viewport& WiringView::getViewport() noexcept   { return *viewport; }

void WiringView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff202020));
}

void WiringView::resized()
{
    viewport->setBounds (getLocalBounds());
}

void WiringView::pasteClipboardIntoWiringView()
{
    canvas->pasteFromText (juce::SystemClipboard::getTextFromClipboard());
}

double WiringView::getZoom() const noexcept   { return magnifier->zoom; }

juce::Point<int> WiringView::getViewPosition() const   { return viewport->getViewPosition(); }

void WiringView::setViewPosition (juce::Point<int> position)   { viewport->setViewPosition (position); }

juce::Rectangle<int> WiringView::getVisibleCanvasArea() const
{
    const double z = getZoom();

    if (z <= 0.0)
        return {};

    // Scaled pixels divided by the zoom are canvas pixels: (200, 100, 600, 400) at zoom 2 becomes
    // (100, 50, 300, 200). Fractions are rounded outwards.
    const auto area = viewport->getViewArea().toDouble();
    return juce::Rectangle<double> (area.getX() / z, area.getY() / z, area.getWidth() / z, area.getHeight() / z)
               .getSmallestIntegerContainer();
}

// Zooms so that the canvas point under (x, y), in viewport coordinates, stays there. The point is
// looked up before the zoom, found again after it, and the view scrolled by the difference. Going
// from zoom 1 to 2, if the limits allow it, with the view at (0, 0), the point (300, 200) lands at
// (600, 400), so the view moves by (300, 200).
void WiringView::zoomAround (double zoom, int x, int y)
{
    zoomAnchor = { -1, -1 };

    const auto canvasPoint = canvas->getLocalPoint (viewport.get(), juce::Point<int> (x, y).toFloat());
    zoom = juce::jlimit (minimumZoom, maximumZoom, zoom);

    restoring = true;   // the intermediate view positions are not recorded
    magnifier->setZoom (zoom);
    resized();
    restoring = false;

    const auto back = viewport->getLocalPoint (canvas, canvasPoint);
    const auto position = viewport->getViewPosition() + (back - juce::Point<int> (x, y).toFloat()).roundToInt();
    // The furthest scroll position is the content's size less the view's, or 0 when the content
    // fits: 1200 - 600 = 600, but 500 - 600 gives 0. Near an edge this limit wins over holding the
    // point still.
    const int maxX = juce::jmax (0, magnifier->getWidth() - viewport->getViewWidth());
    const int maxY = juce::jmax (0, magnifier->getHeight() - viewport->getViewHeight());
    viewport->setViewPosition (juce::jlimit (0, maxX, position.x), juce::jlimit (0, maxY, position.y));
    // Needed even when the scroll position stays the same, as the new zoom could then go
    // unrecorded.
    recordView();
}

void WiringView::setZoom (double zoom)
{
    juce::Point<int> anchor;

    // With no stored anchor, as after a wheel zoom, the middle of the viewport is used: (300, 200)
    // for 600 x 400.
    if (zoomAnchor.x >= 0 && zoomAnchor.y >= 0)
        anchor = { (int) (zoomAnchor.x * zoom), (int) (zoomAnchor.y * zoom) };
    else
        anchor = { viewport->getWidth() / 2, viewport->getHeight() / 2 };

    zoomAround (zoom, anchor.x, anchor.y);
    // Stored last because zoomAround() clears the anchor; set earlier, it would be lost.
    zoomAnchor = anchor;
}

void WiringView::recordView()
{
    if (restoring)
        return;

    if (auto* rackspace = canvas->getRackSpace())
    {
        rackspace->getSettings().zoomLevel = getZoom();
        rackspace->getSettings().viewX = viewport->getViewPositionX();
        rackspace->getSettings().viewY = viewport->getViewPositionY();
    }
}

// The stored values are read before anything moves. The closing recordView() keeps the zoom and
// position as they came out after clamping. It writes to the canvas's current rackspace, not to
// the argument, so the canvas has to show this rackspace before the call.
void WiringView::restoreViewOf (RackSpace& rackspace)
{
    const double zoom = rackspace.getSettings().zoomLevel;
    const juce::Point<int> position (rackspace.getSettings().viewX, rackspace.getSettings().viewY);

    restoring = true;
    magnifier->setZoom (juce::jlimit (minimumZoom, maximumZoom, zoom));
    resized();
    viewport->setViewPosition (position);
    restoring = false;
    recordView();
}

namespace
{
    /** The edges of the area the rackspace's blocks cover on the canvas; false when
        there is no rackspace or no block is shown. */
    bool boundsOfBlocks (const GraphEditorPanel& canvas, RackSpace* rackspace,
                         int& left, int& top, int& right, int& bottom)
    {
        if (rackspace == nullptr)
            return false;

        // The edges start inside out, left beyond right, so the final test fails when no block is
        // shown. A single block 80 wide at x = 100 gives left 100 and right 180.
        left = canvas.getWidth() + 1;
        top = canvas.getHeight() + 1;
        right = 0;
        bottom = 0;

        for (auto* node : rackspace->getGraph()->getNodes())
        {
            if (auto* block = canvas.getComponentForPlugin (node->nodeID.uid))
            {
                left = juce::jmin (left, block->getX());
                top = juce::jmin (top, block->getY());
                right = juce::jmax (right, block->getRight());
                bottom = juce::jmax (bottom, block->getBottom());
            }
        }

        return right > left && bottom > top;
    }
}

void WiringView::zoomToSeeAll()
{
    auto* rackspace = canvas->getRackSpace();
    int left, top, right, bottom;

    if (! boundsOfBlocks (*canvas, rackspace, left, top, right, bottom))
        return;

    // The tighter direction decides: blocks covering 1200 x 400 in a 600 x 400 view give ratios of
    // 0.5 and 1.0, so 0.5 is used.
    const double e = juce::jmin (getHeight() / (double) (bottom - top), getWidth() / (double) (right - left));
    setZoom (e);

    // Read back because the zoom may have been clamped. Scrolling counts in scaled pixels, so a
    // left edge of 300 at zoom 0.5 scrolls to 150.
    const double z = getZoom();
    viewport->setViewPosition ((int) (left * z), (int) (top * z));
}

// Keeps the zoom and moves the blocks instead, stretching or squeezing the area they cover to the
// size of the view. A true result from boundsOfBlocks() also means that the rackspace is not null
// and neither span is zero.
void WiringView::fitBlocksToView()
{
    auto* rackspace = canvas->getRackSpace();
    int left, top, right, bottom;

    if (! boundsOfBlocks (*canvas, rackspace, left, top, right, bottom))
        return;

    const double zoom = getZoom();
    const double W = canvas->getWidth(), H = canvas->getHeight();
    const double visibleW = viewport->getViewWidth(), visibleH = viewport->getViewHeight();
    const auto nodes = rackspace->getGraph()->getNodes();

    for (int i = 2; i < (int) nodes.size(); ++i)
    {
        const auto id = nodes.getUnchecked (i)->nodeID.uid;
        double x = 0, y = 0;
        canvas->getNodePosition (id, x, y);
        // Positions are fractions of the canvas. With W = 2000, visibleW = 600, zoom 1 and blocks
        // from 200 to 1200, x = 0.35 is pixel 700, halfway along the span; 0.3 * 0.5 = 0.15 then
        // puts it at pixel 300, the middle of the view.
        const double nx = (visibleW / W) * ((W * x - left) / (right - left)) / zoom;
        const double ny = (visibleH / H) * ((H * y - top) / (bottom - top)) / zoom;
        canvas->setNodePosition (id, nx, ny);
    }

    // The two audio nodes are found by id and put at the origin; an id without a node is passed
    // over.
    for (auto id : { rackspace->getAudioNodeId (true), rackspace->getAudioNodeId (false) })
        if (auto* node = rackspace->getGraph()->getNodeForId (RackSpace::NodeID (id)))
        {
            node->properties.set ("x", 0);
            node->properties.set ("y", 0);
        }

    canvas->updateComponents();
    viewport->setViewPosition (0, 0);
}

void WiringView::selectAllBlocks()
{
    canvas->selectAllBlocks();
}

// Leaves the view alone when the block's position is comfortably inside it, and otherwise changes
// to a view of all blocks. An unknown id is ignored.
void WiringView::scrollToBlock (juce::uint32 nodeId)
{
    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr || rackspace->getGraph()->getNodeForId (RackSpace::NodeID (nodeId)) == nullptr)
        return;

    double x = 0, y = 0;
    canvas->getNodePosition (nodeId, x, y);

    const double zoom = getZoom();
    // The block's canvas pixel scaled to the viewport's content: 0.35 of a canvas 2000 wide is
    // 700, which is 350 at zoom 0.5.
    const juce::Point<int> point ((int) ((int) (canvas->getWidth() * x) * zoom), (int) ((int) (canvas->getHeight() * y) * zoom));

    auto area = viewport->getViewArea();
    // A margin of 16 pixels on each side turns a 600 x 400 view into 568 x 368. Below 32 the size
    // becomes 0 rather than negative, and an empty area contains no point.
    const int w = area.getWidth() < 32 ? 0 : area.getWidth() - 32;
    const int h = area.getHeight() < 32 ? 0 : area.getHeight() - 32;
    area = { area.getX() + 16, area.getY() + 16, w, h };

    if (! area.contains (point))
        zoomToSeeAll();
}

void WiringView::showOverview (bool show)
{
    viewport->showOverview (show);
}

bool WiringView::isOverviewShowing() const noexcept
{
    return viewport->isOverviewShown();
}

WiringViewButtonPanel* WiringView::getOverviewButtons() const
{
    return viewport->findOverviewButtons();
}

//==============================================================================
namespace
{
    /** The document of a preset or favourite file; null, with the reason (also written
        to the wiring log), for anything else. */
    std::unique_ptr<juce::XmlElement> readBlockFile (const juce::String& path, juce::String& problem)
    {
        // A juce::File expects an absolute path, so anything else is turned away before one is
        // built.
        if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        {
            problem = "Not a file path";
            return {};
        }

        const juce::File file (path);
        auto root = parseXmlFile (file, maxPresetFileBytes, &problem);

        if (root != nullptr && ! (root->hasTagName (presetRootTag) || root->hasTagName (DocumentNames::clipboard)))
        {
            // Clearing root sends a document of the wrong kind through the same log line as one
            // that could not be parsed.
            root.reset();
            problem = "Neither a preset nor a favorite file";
        }

        if (root == nullptr)
            if (auto& log = WiringHost::get().addLogMessage)
                log (file.getFileName() + " not inserted: " + problem);

        return root;
    }
}

// The result tells about reading the file; what the insertion returns is not passed on.
juce::String WiringView::insertPresetOrFavorite (const juce::String& path)
{
    juce::String problem;

    if (auto root = readBlockFile (path, problem))
    {
        if (root->hasTagName (presetRootTag))
            insertPresetAt (root.get(), juce::File (path).getFileNameWithoutExtension(), -1, -1);
        else
            insertFavoriteAt (root.get(), -1, -1);
    }

    return problem;
}

juce::StringArray WiringView::insertFilesAt (const juce::StringArray& paths, int x, int y)
{
    int px = x, py = y;
    juce::StringArray problems;

    for (const auto& path : paths)
    {
        juce::String problem;
        auto root = readBlockFile (path, problem);

        if (root == nullptr)
        {
            // The path may be the very thing that was refused, so the file name is taken without
            // checking it.
            problems.add (juce::File::createFileWithoutCheckingPath (path).getFileName() + " : " + problem);
            continue;
        }

        if (root->hasTagName (presetRootTag))
        {
            if (insertPresetAt (root.get(), juce::File (path).getFileNameWithoutExtension(), px, py) != 0)
            {
                // Presets are staggered: three from (100, 100) land at (100, 100), (175, 170) and
                // (250, 240). One that adds no block leaves no gap, and favourites go to the
                // original x and y.
                px += 75;
                py += 70;
            }
        }
        else
        {
            insertFavoriteAt (root.get(), x, y);
        }
    }

    return problems;
}

juce::uint32 WiringView::insertPresetAt (const juce::XmlElement* root, const juce::String& blockName, int x, int y)
{
    if (root == nullptr || ! root->hasTagName (presetRootTag))
        return 0;

    auto* pluginXml = root->getChildByName (DocumentNames::plugin);

    if (pluginXml == nullptr)
        return 0;

    juce::PluginDescription description;
    description.loadFromXml (*pluginXml);

    if (auto& log = WiringHost::get().addLogMessage)
        log ("Creating " + description.descriptiveName + " ...");

    auto* rackspace = canvas->getRackSpace();

    if (rackspace == nullptr)
        return 0;

    // Success is judged by whether the node count grows, so the count has to be taken before the
    // restore.
    const int before = rackspace->getGraph()->getNumNodes();
    rackspace->restoreProcessorFromXml (*root, false, true, {});

    if (rackspace->getGraph()->getNumNodes() <= before)
        return 0;

    // Relies on the graph keeping the newly added node last.
    auto* node = rackspace->getGraph()->getNodes().getLast().get();
    auto* processor = node->getProcessor();
    const auto id = node->nodeID.uid;

    // A file never adds a second audio block or inter-rackspace block.
    if (dynamic_cast<IOAudioProcessor*> (processor) != nullptr
         || dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (processor) != nullptr)
    {
        rackspace->removePlugin (id, false);
        return 0;
    }

    rackspace->blockNames().setNodeName (node, blockName);
    // Canvas pixels become fractions: x = 500 on a width of 2000 is 0.25. The cast keeps integer
    // division from cutting that to 0.
    canvas->setNodePosition (id, x / (double) canvas->getWidth(), y / (double) canvas->getHeight());

    if (auto* midiBlock = dynamic_cast<MidiDeviceBlock*> (processor); midiBlock != nullptr && midiBlock->isMidiInputBlock())
        if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
            internal->rackspaceActivated();

    canvas->updateComponents();
    return id;
}

// A null root or one that is not a clipboard document yields an empty list; the rest is left to
// the canvas.
juce::Array<juce::uint32> WiringView::insertFavoriteAt (const juce::XmlElement* root, int x, int y)
{
    if (root == nullptr || ! root->hasTagName (DocumentNames::clipboard))
        return {};

    return canvas->insertBlocksFromXml (root, x, y);
}
