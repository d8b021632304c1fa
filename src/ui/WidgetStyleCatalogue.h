#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

class DefaultLookAndFeel;

/**
    The widget style catalogue: the fixed tables of knob, slider, button, label, shape
    and meter styles (palette position, name, category, picture size and frames), and
    the builders that fill DefaultLookAndFeel's image tables and hand each style to the
    palette (WidgetStyleList) in palette order.

    Knob strips are only sized here and made on first use; every palette thumbnail,
    slider cap, button picture, back plate and panel texture is made while building.

    Threads: message thread.
*/
class WidgetStyleCatalogue
{
public:
    /** A knob-kind style: knobs, the expression pedal and the drawbars. */
    struct KnobRecord
    {
        int style;
        int position;               ///< palette position among the knob-kind styles
        const char* name;
        const char* category;
        int width, height;          ///< the film strip's size
        int sharesStripOf;          ///< the style whose strip it draws, or -1
    };

    /** A button-kind style: an on and an off picture of the same size. */
    struct ButtonRecord
    {
        int style;
        int position;
        const char* name;
        const char* category;
        int width, height;
    };

    static const std::vector<KnobRecord>& getKnobRecords();      ///< by style index
    static const std::vector<ButtonRecord>& getButtonRecords();  ///< by style index
    static const juce::StringArray& getSliderNames();            ///< by style index = palette position

    static constexpr int numKnobStyles = 26;
    static constexpr int numSliderStyles = 11;
    static constexpr int numButtonStyles = 21;
    static constexpr int numPanelStyles = 12;
    static constexpr int sliderThumbSize = 140;
    static constexpr int drawbarFrames = 101;

    /** The number of frames of a knob style's strip: height / width, 101 for the
        drawbars (styles 10 to 12); 0 out of range. */
    static int getKnobFrameCount (int style);

    /** The size of a back plate picture (0 to 5, 11); (0, 0) for the others. */
    static juce::Point<int> getBackPlateSize (int plate);

    /** The size of a panel style's texture tile. */
    static juce::Point<int> getPanelTextureSize (int style);

    /** The texture tile of a panel style, made once per process. */
    static juce::Image getPanelTexture (int style);

    /** Runs the builders in order: shape, labels, knobs, sliders, meters, buttons, back
        plates, panel textures. */
    static void build (DefaultLookAndFeel&);

    static void addShapeStyle (DefaultLookAndFeel&);
    static void addLabelStyles (DefaultLookAndFeel&);
    static void addKnobStyles (DefaultLookAndFeel&);
    static void addSliderStyles (DefaultLookAndFeel&);
    static void addMeterStyles (DefaultLookAndFeel&);
    static void addButtonStyles (DefaultLookAndFeel&);
    static void loadBackPlateImages (DefaultLookAndFeel&);
    static void loadPanelTextures (DefaultLookAndFeel&);
};
