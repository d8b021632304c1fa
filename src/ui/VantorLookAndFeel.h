#pragma once

#include "ui/ConnectorLook.h"
#include "ui/LookAndFeelSettings.h"
#include "ui/PinLook.h"
#include "ui/PluginBlockLook.h"
#include "ui/RackUnitLook.h"
#include "ui/WidgetLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of the system's look-and-feel classes. It replaces a dozen of JUCE's
    drawing operations (buttons, toggle buttons, tick boxes, labels, alert boxes, level
    meters, progress bars, linear slider thumbs, document-window buttons), declares the
    system's own drawing operations (pins, connections, blocks, panels, widget back
    plates, background textures, the widget style catalogue) and holds the fonts,
    images and icons that the system's components share.

    The class is abstract: only DefaultLookAndFeel and its subclasses are made. Other
    components reach the system's operations through the process-wide default
    look-and-feel, never through their own getLookAndFeel():

        if (auto* lf = VantorLookAndFeel::getDefault())
            lf->drawPin (g, look, isMouseOver);

    The default sans-serif typeface of every font drawn through this look-and-feel is
    the embedded UI typeface, so text renders the same on every machine.

    Threads: message thread (construction, drawing, member reads).
*/
class VantorLookAndFeel : public juce::LookAndFeel_V3
{
public:
    VantorLookAndFeel();
    ~VantorLookAndFeel() override;

    /** The process-wide default look-and-feel as a VantorLookAndFeel, or null when the
        default is some other look-and-feel. */
    static VantorLookAndFeel* getDefault();

    //==============================================================================
    // The system's own operations.

    /** A pin of a block: a dot on a stem, in the MIDI or audio colour. */
    virtual void drawPin (juce::Graphics&, const PinLook&, bool isMouseOver);

    /** A connection: its path filled in the MIDI or audio colour. */
    virtual void drawConnector (juce::Graphics&, const ConnectorLook&, bool highlighted);

    /** The mark on a block that shows more channels than it draws pins for. */
    virtual void drawMoreChannelsButton (juce::Graphics&, const juce::Component&, bool isMouseOver);

    /** The tile with which views fill their background. */
    virtual juce::Image getBackgroundImage() = 0;

    /** Fills the whole component with its look-and-feel's background tile from (0, 0),
        or with the fallback colour when the look has none. */
    static void fillWithBackgroundTile (juce::Graphics&, juce::Component&, juce::Colour fallback);

    /** The tile with which windows fill their background. */
    virtual juce::Image getWindowBackgroundImage() = 0;

    /** A block of the wiring view. */
    virtual void drawPluginComponent (juce::Graphics&, const PluginBlockLook&) = 0;

    /** A panel (rack unit) with its texture, screws, inner face and outline. */
    virtual void drawRackUnit (juce::Graphics&, const RackUnitLook&) = 0;

    /** The back plate of a widget that its paint draws itself (plates 5, 8, 9, 10). */
    virtual void drawWidgetFrame (juce::Graphics&, const WidgetLook&) = 0;

    /** Builds the widget style catalogue, once per process. */
    virtual void buildWidgetStyles() = 0;

    //==============================================================================
    // JUCE's operations drawn the system's way.

    int getDefaultScrollbarWidth() override;
    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool isMouseOver, bool isButtonDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    void drawAlertBox (juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                       juce::TextLayout&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;
    void drawLinearSliderThumb (juce::Graphics&, int x, int y, int width, int height,
                                float sliderPos, float minSliderPos, float maxSliderPos,
                                juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Button* createDocumentWindowButton (int buttonType) override;
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height,
                          double progress, const juce::String& textToShow) override;
    void drawLevelMeter (juce::Graphics&, int width, int height, float level) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar,
                                          bool isMouseOver, bool isMouseDragging) override = 0;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    /** A glass-look tick box of side d (nothing when d is not above the thickness). */
    static void drawGlassBox (juce::Graphics&, float x, float y, float d, juce::Colour, float outlineThickness);

    //==============================================================================
    /** The icon of a block category (1 effect ... 8 comment); any category without an
        icon of its own (0, 4, 7 and unknown ones) gets the general icon. Owned here. */
    juce::Drawable* getIconDrawable (int category) const;

    /** What the drawing asks of the application (options, edit mode); never null. */
    const LookAndFeelSettings& getSettings() const noexcept   { return *settings; }

    /** Installs the application's settings (not owned; null: the options store and no
        edit mode). */
    void setSettings (const LookAndFeelSettings* newSettings) noexcept;

    /** The colour of an "on" control while "hippyMode" is on: a new random colour at
        every repaint. */
    static juce::Colour makeHippyColour();

    /** Set this property (true) on a label that keeps full opacity while disabled,
        as a widget's caption does. */
    static const juce::Identifier keepsFullOpacityWhenDisabled;

    //==============================================================================
    juce::Colour audioColour { 0xff000000 };                ///< audio pins and connections
    juce::Colour midiColour { 0xffff0000 };                 ///< MIDI pins, connections and MIDI-only blocks
    juce::Colour resizerBarColour { 0xff555555 };           ///< a resizer bar at rest
    juce::Colour resizerBarHighlightColour { 0x664682b4 };  ///< a resizer bar under the mouse or dragged
    juce::Colour viewBackgroundColour { 0xff43484e };       ///< other views fill their background with it
    float connectorThickness = 4.0f;                        ///< stroke width of connection paths
    int pinSize = 16;                                       ///< width and height of a pin component
    juce::Font blockNameFont;                               ///< block captions, panel texts
    juce::Font smallFont;                                   ///< block handles and small texts
    juce::Image plateImage;                                 ///< 150 x 60 dark plate with a metal rim
    juce::Image oscMarkImage;                               ///< 16 x 16 mark of an OSC-enabled block
    juce::Image scriptMarkImage;                            ///< 16 x 16 mark of a script-enabled block
    int meterThumbnailSize = 32;                            ///< palette thumbnails of the meters
    juce::Image stripImage;                                 ///< 430 x 24 strip
    int panelSideMargin = 45;                               ///< left and right margin of a panel's inner face
    int panelTopMargin = 10;                                ///< top and bottom margin of a panel's inner face
    juce::Font handwritingFont;                             ///< handwritten-looking texts (tape labels)
    juce::Image alertLogoImage;                             ///< 128 x 128 picture at the top left of alert boxes

protected:
    /** Loads the images that both this class and DefaultLookAndFeel set. */
    void loadSharedImages();

private:
    // How the system's own buttons, switches and labels ask to be drawn.
    struct ButtonTextLook
    {
        const juce::Drawable* picture = nullptr;
        int pictureSizeReduction = 0;
        bool pictureOnRight = false;
        juce::Justification justification { juce::Justification::centred };
        bool topAligned = false;
    };

    struct ToggleSwitchLook
    {
        bool isSwitch = false;
        juce::Colour offColour, onColour, thumbColour, textColour;
        bool shaded = false;
    };

    ButtonTextLook describeButtonText (juce::TextButton&) const;
    ToggleSwitchLook describeToggleSwitch (juce::Component&) const;
    bool isToggleSwitch (juce::Component&) const;
    bool isLabelUnderMouse (juce::Label&) const;

    void drawToggleSwitch (juce::Graphics&, juce::Component&, const ToggleSwitchLook&, float x, float y,
                           bool ticked, bool isEnabled, bool hippy);
    void drawCircularProgressBar (juce::Graphics&, juce::ProgressBar&, const juce::String& text);

    juce::OwnedArray<juce::Drawable> icons;
    const LookAndFeelSettings* settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorLookAndFeel)
};
