#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small vector drawings of the main panel: the logo and the icons of the top bar
    and recorder buttons, each as a path in a unit square (0..1 in x and y) unless said
    otherwise, and the button that paints one.

    Threads: message thread.
*/
class TopBarArtwork
{
public:
    enum class Icon
    {
        panels,      ///< three stacked panels with knobs
        wiring,      ///< two blocks joined by a cable
        setlist,     ///< a list of lines
        tuner,       ///< a tuning fork
        play,        ///< a triangle
        metronome,   ///< a pyramid with a pendulum
        panic,       ///< an exclamation mark in a circle
        record       ///< a filled circle
    };

    /** The icon's path in the unit square. */
    static juce::Path getIconPath (Icon icon);

    /** Paints the logo with its top-left corner at (0, 0). */
    static void paintLogo (juce::Graphics& g);

    /** The logo's own size. */
    static constexpr int logoWidth = 40;
    static constexpr int logoHeight = 36;

    /** A toggle button that paints an icon, and its text beside it when it has one.
        While on it fills its background with the "on" colour. */
    class IconButton : public juce::Button
    {
    public:
        IconButton (const juce::String& name, Icon icon, const juce::String& text = {});

        void setOnColour (juce::Colour colour)   { onColour = colour; repaint(); }
        juce::Colour getOnColour() const noexcept   { return onColour; }

        /** Which edges are joined to a neighbour (flat instead of rounded). */
        void setConnectedEdgeFlags (int flags)   { connectedEdges = flags; repaint(); }

        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        Icon icon;
        juce::String text;
        juce::Colour onColour { 0xff006600 };
        int connectedEdges = 0;
    };
};
