#pragma once

#include "pluginwindows/GraphEditorPanel.h"

class EngineContext;
class RackSpace;
class WiringViewButtonPanel;

/**
    The main window's wiring view: the wiring canvas inside a zooming, scrolling
    viewport. The zoom (1/3 to 1) and the scroll position follow the shown rackspace:
    every change is written into the rackspace ("zoomLevel", "viewX", "viewY" in its
    file) and restored when the canvas shows it again. Ctrl or Alt with the wheel zooms
    around the pointer; holding Alt shows an overview (a minimap of the canvas, a hint
    and a drag surface carrying the zoom buttons, WiringViewButtonPanel).

    Threads: message thread.
*/
class WiringView : public juce::Component
{
public:
    /** Zoom limits and the step of the zoom commands (single-precision values). */
    static constexpr double minimumZoom = (double) (1.0f / 3.0f);
    static constexpr double maximumZoom = 1.0;
    static constexpr double zoomStep = (double) (1.0f / 30.0f);

    /** A wiring view of the gig of this engine context. */
    explicit WiringView (EngineContext& context);
    ~WiringView() override;

    /** The canvas (never null). */
    GraphEditorPanel* getGraphPanel() const noexcept   { return canvas; }

    /** Hands the system clipboard's text to the canvas. */
    void pasteClipboardIntoWiringView();

    //==============================================================================
    double getZoom() const noexcept;

    /** Zooms around the remembered anchor, or the centre of the view. */
    void setZoom (double zoom);

    /** Zooms, keeping the canvas point under the viewport point (x, y) in place. */
    void zoomAround (double zoom, int x, int y);

    void zoomIn (double step = zoomStep)    { setZoom (getZoom() + step); }
    void zoomOut (double step = zoomStep)   { setZoom (getZoom() - step); }

    /** Zooms and scrolls so that every block is visible. */
    void zoomToSeeAll();

    /** Spreads the blocks over the visible area. */
    void fitBlocksToView();

    /** Selects every block but the audio input and output blocks. */
    void selectAllBlocks();

    /** Zooms to see all blocks when the block's centre lies outside the visible area
        less a 16-pixel margin; nothing for a block the shown rackspace does not have. */
    void scrollToBlock (juce::uint32 nodeId);

    //==============================================================================
    // Preset and favourite files as blocks. A preset ("KVP_PRESET") becomes one block
    // named after its file; a favourite ("ROZIDAVEDAR") is pasted as blocks text, with
    // new ids. A file that cannot be read (not a regular file, too large, damaged, too
    // deep) or is neither is skipped; the reason goes to the wiring log and back to the
    // caller. A point of (-1, -1) lets the blocks choose their own places.

    /** Inserts the blocks of one preset or favourite file, without a position; the
        reason when nothing could be taken from the file, else empty. */
    juce::String insertPresetOrFavorite (const juce::String& path);

    /** Inserts the blocks of every preset or favourite file among the paths at the
        canvas point: each further preset 75 pixels right of and 70 below the previous
        one, every favourite at the point itself. Returns a "file name : reason" line
        for each path that was skipped. */
    juce::StringArray insertFilesAt (const juce::StringArray& paths, int x, int y);

    /** One block from a preset document (nothing without its PLUGIN child); its node
        id, or 0 when nothing was inserted. */
    juce::uint32 insertPresetAt (const juce::XmlElement* root, const juce::String& blockName, int x, int y);

    /** The blocks of a favourite document; the new node ids. */
    juce::Array<juce::uint32> insertFavoriteAt (const juce::XmlElement* root, int x, int y);

    /** The viewport's view position (zoomed pixels). */
    juce::Point<int> getViewPosition() const;
    void setViewPosition (juce::Point<int> position);

    /** The part of the canvas that is visible, in canvas pixels. */
    juce::Rectangle<int> getVisibleCanvasArea() const;

    /** Restores the zoom and view position a rackspace keeps. */
    void restoreViewOf (RackSpace& rackspace);

    /** Shows or hides the Alt overview. */
    void showOverview (bool show);
    bool isOverviewShowing() const noexcept;

    /** The overview's strip of zoom buttons; null while the overview is hidden. */
    WiringViewButtonPanel* getOverviewButtons() const;

    juce::Viewport& getViewport() noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;

    class ZoomingViewport;
    class MagnifierComponent;
    class MiniMap;

private:
    GraphEditorPanel* canvas = nullptr;
    MagnifierComponent* magnifier = nullptr;
    juce::Point<int> zoomAnchor { -1, -1 };
    std::unique_ptr<ZoomingViewport> viewport;
    bool restoring = false;

    void recordView();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WiringView)
};
