#pragma once

#include "ui/KnobStripTable.h"
#include "ui/VantorLookAndFeel.h"

#include <array>
#include <functional>
#include <map>
#include <tuple>

/**
    The look-and-feel the whole application draws with: the dark colour scheme, the
    fonts and shared images, the widget image tables of the style catalogue, and the
    drawing of pins, connections, blocks, panels and widgets.

    One instance is a member of the application object and JUCE's default
    look-and-feel. The first instance of the process builds the widget style catalogue
    and holds its image tables; any later one (such as the rig manager's, which only
    changes its combo-box font) has empty tables, so widget drawing always goes through
    the application's instance.

    Threads: message thread.
*/
class DefaultLookAndFeel : public VantorLookAndFeel
{
public:
    DefaultLookAndFeel();
    ~DefaultLookAndFeel() override;

    /** The application's instance (the first one made while it lives), or null. Widget
        code reads the image tables through it. */
    static DefaultLookAndFeel* getCatalogueOwner();

    //==============================================================================
    juce::Image getBackgroundImage() override;
    juce::Image getWindowBackgroundImage() override;
    void buildWidgetStyles() override;

    void drawPin (juce::Graphics&, const PinLook&, bool isMouseOver) override;
    void drawConnector (juce::Graphics&, const ConnectorLook&, bool highlighted) override;
    void drawPluginComponent (juce::Graphics&, const PluginBlockLook&) override;
    void drawRackUnit (juce::Graphics&, const RackUnitLook&) override;

    void drawWidgetFrame (juce::Graphics&, const WidgetLook&) override;

    /** The group, radio-group and lock marks in a widget's corner; the label widget
        calls it at the end of its paint, the slider and button drawing calls it itself. */
    void drawWidgetStatusMarks (juce::Graphics&, const WidgetLook&);

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    int getSliderThumbRadius (juce::Slider&) override;
    void drawImageButton (juce::Graphics&, juce::Image*, int imageX, int imageY, int imageW, int imageH,
                          const juce::Colour& overlayColour, float imageOpacity, juce::ImageButton&) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override;
    void drawResizableFrame (juce::Graphics&, int w, int h, const juce::BorderSize<int>&) override;

    /** A row of a file chooser's list, laid out as the toolkit lays it out, with the
        size and date in the row's text colour a little subdued (the toolkit's fixed dark
        grey could not be read on the dark list). */
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename,
                             juce::Image* icon, const juce::String& fileSizeDescription, const juce::String& fileTimeDescription,
                             bool isDirectory, bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;

    //==============================================================================
    /** The knob with a rotary slider drawn the system's way, for a known look (the
        slider drawing finds the look through the slider's parent widget). */
    void drawKnob (juce::Graphics&, int x, int y, int width, int height, double proportion,
                   double mappedValue, const WidgetLook&);

    /** The slider widget's track, indicators and cap, for a known look. */
    void drawSliderWidget (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           double mappedValue, float thumbDiameter, const WidgetLook&);

    /** Which frame of a strip of numFrames frames shows the proportion (0..1) of the
        range: ceil ((frames - 1) x proportion), kept inside the strip; NaN counts as 0. */
    static int knobFrameForProportion (double proportion, int numFrames) noexcept;

    /** The proportion of a slider's value in its range: (value - minimum) / (maximum -
        minimum), 0 for an empty range or a value that is not a number, clamped to 0..1. */
    static double proportionOfRange (double value, double minimum, double maximum) noexcept;

    //==============================================================================
    /** A panel style's pictures. */
    struct PanelStyle
    {
        juce::Image screw;
        juce::Image texture;
    };

    /** A button style's pictures: on while pressed or latched, off otherwise. */
    struct ButtonImages
    {
        juce::Image on;
        juce::Image off;
    };

    KnobStripTable knobImages;                  ///< knob film strips by knob style (made on first use)
    juce::Array<juce::Image> sliderThumbImages; ///< slider caps by slider style
    juce::Array<juce::Image> backPlateImages;   ///< back plates 0 to 5
    juce::Image extraBackPlateImage;            ///< back plate 11
    juce::Array<PanelStyle> panelStyles;        ///< panel styles 0 to 11
    int panelOutlineThickness = 1;
    int screwSize = 28;
    int screwInset = 7;
    juce::DrawableText globalText;              ///< "G L O B A L" in the left margin of global panels
    juce::Image textLabelThumbnail, horizontalTapeThumbnail, verticalTapeThumbnail, shapeThumbnail;
    juce::Path tapeEdgePaths[4];                ///< torn edges: left, right, top, bottom
    float edgeStep = 20.0f;
    float edgeJitter = 10.0f;
    float edgeLength = 4096.0f;
    juce::Array<ButtonImages> buttonImages;     ///< button pictures by button style

    /** True once this process has built the widget style catalogue. */
    static bool isCatalogueBuilt() noexcept;

    /** The colour of the group mark of a group without a colour of its own: the same
        for every name ending in the same character, in every run. */
    static juce::Colour groupMarkColour (const juce::String& groupName);

private:
    juce::Image padlockImage;

    /** One knob frame at the size it is drawn, keyed by style, frame and size. Knobs
        are drawn far smaller than their strips, and scaling a frame on every repaint
        was most of a panel's knob drawing; a frame is scaled once and then copied. The
        cache forgets everything when it grows past maxScaledKnobFrames. */
    struct ScaledFrameKey
    {
        int style, frame, width, height;
        bool operator< (const ScaledFrameKey& o) const noexcept
        {
            return std::tie (style, frame, width, height) < std::tie (o.style, o.frame, o.width, o.height);
        }
    };
    static constexpr size_t maxScaledKnobFrames = 1024;
    std::map<ScaledFrameKey, juce::Image> scaledKnobFrames;

    const juce::Image& getScaledKnobFrame (int style, int frame, const juce::Image& strip, int width, int height);

    /** A picture (a back plate, a button's on or off picture) scaled to the size it is
        drawn at, made once and copied on later repaints; the picture itself when it is
        drawn at its own size, null when it cannot be scaled here (drawn zoomed, or a
        null picture): the caller then draws the picture itself. The cache holds the
        pictures it was made from and forgets everything past maxScaledImages. */
    const juce::Image& getScaledImage (juce::Graphics&, const juce::Image& source, int width, int height);

    struct ScaledImage
    {
        juce::Image source, scaled;
    };
    static constexpr size_t maxScaledImages = 512;
    std::map<std::tuple<const void*, int, int>, ScaledImage> scaledImages;

    /** The whole of an opaque panel (fill, margins, screws, face, outline and caption)
        made once per look and size and copied on later repaints: tiling a texture over a
        large panel was most of a repaint. The cache forgets everything once it holds
        more than maxPanelCachePixels. */
    struct PanelKey
    {
        int style, width, height;
        juce::uint32 colour;
        bool highlighted, isGlobal;
        bool operator< (const PanelKey& o) const noexcept
        {
            return std::tie (style, width, height, colour, highlighted, isGlobal)
                 < std::tie (o.style, o.width, o.height, o.colour, o.highlighted, o.isGlobal);
        }
    };
    static constexpr juce::int64 maxPanelCachePixels = 8 * 1920 * 1080;
    std::map<PanelKey, juce::Image> panelImages;
    juce::int64 panelCachePixels = 0;

    void paintRackUnit (juce::Graphics&, const RackUnitLook&);

    /** Pictures composed of several layers (a knob's ring, back plate and frame; a
        slider cap at its place between pixels; a drawbar frame at its size), made once
        per key and copied on later repaints: stroking rings and scaling caps on every
        repaint was most of a panel's widget drawing. A key holds everything the
        picture is made from, each number relative to the widget's whole-pixel
        position, so a picture stands for any widget drawn the same way. Layers are
        composed in the order they would be drawn, so the copy shows what drawing them
        one after the other shows. The cache forgets everything once it holds more than
        maxComposedPixels. */
    struct ComposedKey
    {
        static constexpr int numWords = 24;
        std::array<juce::uint32, numWords> words {};
        int used = 0;

        void add (juce::uint32 word) noexcept
        {
            jassert (used < numWords);   // a longer key would lose words and mix pictures up
            if (used < numWords)
                words[(size_t) used++] = word;
        }
        void add (int value) noexcept            { add ((juce::uint32) value); }
        void add (float value) noexcept;
        bool operator< (const ComposedKey& o) const noexcept   { return std::tie (used, words) < std::tie (o.used, o.words); }
    };

    struct ComposedPicture
    {
        juce::Image image;
        juce::Point<int> offset;   ///< where the picture's top left goes, relative to the widget's position
        juce::Image source;        ///< a picture the key names by address, held while the key is
    };

    static constexpr juce::int64 maxComposedPixels = 4 * 1024 * 1024;
    std::map<ComposedKey, ComposedPicture> composedPictures;
    juce::int64 composedPixels = 0;

    /** The picture under that key, made by paint (drawing relative to the picture's top
        left, which is at offset from the widget's position) into an image covering
        area (relative to the widget's position) the first time. */
    const ComposedPicture& getComposedPicture (const ComposedKey&, juce::Rectangle<int> area,
                                               const std::function<void (juce::Graphics&, juce::Point<int> offset)>& paint,
                                               const juce::Image& source = {});

    /** Draws image into area as drawImage (image, area, placement) draws it, from a
        composed picture where the context allows; false when it does not (drawn zoomed). */
    bool drawPlacedImage (juce::Graphics&, const juce::Image&, juce::Rectangle<float> area, juce::RectanglePlacement);

    void setColourScheme();
    void makeTapeEdgePaths();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLookAndFeel)
};
