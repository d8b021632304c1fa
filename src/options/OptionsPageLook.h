#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/*
    The look shared by the option pages: section headings (dark text on a steel-blue
    bar with a one-pixel rule across the page), captions and the page size.

    Threads: message thread.
*/
namespace OptionsPageLook
{
    constexpr int pageWidth = 680;
    constexpr int pageHeight = 610;

    const juce::Colour headingText { 0xff202020 };
    const juce::Colour steelBlue { 0xff4682b4 };
    const juce::Colour pageBackground { 0xff323232 };

    /** The caption font: style "Regular", height 15. */
    juce::Font captionFont();

    /** Makes a label a caption: caption font, text at the left, the tooltip given. */
    void styleCaption (juce::Label& label, const juce::String& tooltip = {});

    /** Makes a label a section heading (caption font, dark text). */
    void styleHeading (juce::Label& heading);

    /** Makes the labels section headings and shows them on the page. */
    void showHeadings (juce::Component& page, std::initializer_list<juce::Label*> headings);

    /** Lets the listener hear the buttons and shows them on the page. */
    void showButtons (juce::Component& page, std::initializer_list<juce::Button*> buttons, juce::Button::Listener* listener);

    /** Draws the bar behind a heading label (barWidth wide, 20 high, corners 2) and
        the rule across the page just below it. The bar takes a random colour while
        the "hippyMode" option is on. */
    void drawHeading (juce::Graphics& g, const juce::Label& heading, int barWidth, int pageWidth);

    /** Places a switch and its caption on one line: the switch 40 x 22 at x, the
        caption to its right up to width. */
    void placeSwitchLine (juce::Component& toggle, juce::Component& caption, int x, int y, int width);
}
