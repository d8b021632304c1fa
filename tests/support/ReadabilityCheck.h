#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kvtest
{

/**
    Reads a window as a performer would: walks its visible components and reports
    what cannot be read.

    - text cut: a label, a button or a column header whose text does not fit where it
      is drawn: the words the drawing would keep (squeezed as far as the component
      allows) are fewer than its text, or an ellipsis stands for the rest; and the text
      each visible row of a list (each cell of a table) paints, read from the glyphs it
      draws: a glyph its row or cell clips, or a text ended with an ellipsis;
    - columns without headings (when asked: a window whose lists are read by column,
      unlike a list of names with a switch or a value beside each): a list whose rows
      draw texts side by side (apart by more than a line's height) with no header
      above the rows;
    - low contrast: text whose colour against the background it is drawn on (the most
      common colour of the window's picture under the component, or under a row's
      words) is below 3:1;
    - outside: a control (button, slider, combo box, text editor, label) whose bounds
      are not inside its window, or a window that is not inside the screen.

    Message thread.
*/
struct ReadabilityFinding
{
    juce::String window, component, fault;

    juce::String toString() const   { return window + " | " + component + " | " + fault; }
};

/** The WCAG contrast ratio of two opaque colours (1 .. 21). */
float contrastRatio (juce::Colour a, juce::Colour b);

/** True when the text, laid out as drawFittedText would in the area, loses any of it. */
bool textIsCut (const juce::String& text, const juce::Font& font, juce::Rectangle<int> area,
                int maximumLines, float minimumHorizontalScale);

/** Checks one window (a component on the desktop, or one about to be put there) and
    returns what it finds, each naming the window by `windowName`. */
std::vector<ReadabilityFinding> checkReadability (juce::Component& window, const juce::String& windowName,
                                                  bool columnsNeedHeadings = false);

} // namespace kvtest
