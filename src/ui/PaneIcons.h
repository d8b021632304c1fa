#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The icons of the side panes' buttons, ours, drawn on a 32 x 32 grid as SVG text.

    Threads: message thread.
*/
class PaneIcons
{
public:
    /** Three dots: a pane's menu. */
    static constexpr const char* moreSvg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 32 32\"><rect width=\"32\" height=\"32\" fill=\"#000000\" fill-opacity=\"0\"/><g fill=\"#e0e0e0\">"
        "<circle cx=\"7\" cy=\"16\" r=\"3\"/><circle cx=\"16\" cy=\"16\" r=\"3\"/><circle cx=\"25\" cy=\"16\" r=\"3\"/></g></svg>";

    /** The drawable of an icon's text; null when it does not parse. */
    static std::unique_ptr<juce::Drawable> fromSvg (const char* svg);
};
