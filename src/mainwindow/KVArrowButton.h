#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small button showing a filled arrow whose direction can change: the triangle
    (0, 0), (0, 1), (1, 0.5) of the unit square, turned about its centre. A direction of
    0.25 turns points down, 0.75 up.

    Threads: message thread.
*/
class KVArrowButton : public juce::Button
{
public:
    KVArrowButton (const juce::String& name, float directionInTurns, juce::Colour arrowColour);

    /** Rebuilds the arrow for a direction (turns x 2 pi) and repaints. */
    void setDirection (float turns);
    float getDirection() const noexcept   { return direction; }

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

private:
    juce::Colour colour;
    juce::Path path;
    float direction = 0.0f;
};

/** Rebuilds the button's arrow for the direction and repaints it (the main panel's
    collapse arrow and the setlist panel's arrows use it). */
void setArrowButtonDirection (KVArrowButton* button, float turns);
