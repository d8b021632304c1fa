// Painting the scale curve editor at the size widgets give it (480 x 300): the plot's
// 1001 bars, the line, both range marks and the input cursor, with the editor's
// controls, drawn into an image by the software renderer as a repaint of the whole
// editor does. Goal: p99 under 4 ms.
//
// Prints p50, p99 and max in milliseconds. Options: --count <n> (default 300).

#include "widgets/KVVisualScaleEditor.h"
#include "WidgetBenchFigures.h"

#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    using namespace widgetbench;
    const int count = std::max (1, argument (argc, argv, "--count", 300));
    juce::ScopedJuceInitialiser_GUI juce;

    KVVisualScaleEditor editor (0.0, 100.0, 0.0, {});
    editor.setSize (480, 300);
    editor.createControls();

    // A shape with detail, a narrowed output range (both marks) and a cursor.
    editor.setCurveFromFunction (KVVisualScaleEditor::sineShape, -1.0, -1.0, true);
    editor.setMinimum (10.0, false);
    editor.setMaximum (90.0, false);
    editor.setCursorHoldMs (0);
    editor.showInputPosition (42.0);

    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    std::vector<double> paints;

    for (int i = 0; i < count; ++i)
    {
        juce::Graphics g (image);
        const auto start = Clock::now();
        editor.paintEntireComponent (g, false);
        paints.push_back (milliseconds (Clock::now() - start));
    }

    printFigures ("scale editor paint, 480 x 300", paints, "ms");
    return 0;
}
