#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VantorWidget;

/**
    "Paste special" of the widget edit menu: the font and/or the colours (text, outline,
    background) of the one widget on the clipboard go onto the selected widgets, as one
    undo step that puts back what it changed of each widget still there.

    The clipboard must hold a widget document with exactly one widget; other text is
    ignored without a word, a document without a widget or with several is refused with
    a warning. A colour or font the clipboard's widget lacks is taken from the widget
    the menu was opened on.

    Threads: message thread.
*/
class WidgetAttributePaste
{
public:
    /** What one target had before the paste. */
    struct StateForOneWidget
    {
        juce::uint32 textColour = 0, outlineColour = 0, backgroundColour = 0;
        juce::Font font;
        bool pasteFont = false, pasteColours = false;
    };

    /** Pastes the system clipboard's text. */
    static void pasteFromClipboard (VantorWidget& menuWidget, const juce::Array<VantorWidget*>& targets,
                                    bool pasteFont, bool pasteColours);

    /** Pastes a clipboard text; false when nothing was pasted. */
    static bool pasteText (const juce::String& clipboardText, VantorWidget& menuWidget,
                           const juce::Array<VantorWidget*>& targets, bool pasteFont, bool pasteColours);

    static constexpr const char* warningTitle = "Widget Attributes";
    static constexpr const char* noWidgetMessage = "Widget not found in the clipboard";
    static constexpr const char* severalWidgetsMessage = "More than one widget was found in the clipboard";

    /** The widget's text colour (a label's own text colour for labels). */
    static juce::uint32 getTextColour (const VantorWidget& widget);
    static void setTextColour (VantorWidget& widget, juce::uint32 argb);
};
