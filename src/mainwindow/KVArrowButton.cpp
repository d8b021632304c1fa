/*
 * The arrow is kept as a unit-square path that is turned only when the direction changes; painting
 * scales a copy to the current bounds, so resizing needs no rebuild.
 */
#include "mainwindow/KVArrowButton.h"

KVArrowButton::KVArrowButton (const juce::String& name, float directionInTurns, juce::Colour arrowColour)
    : juce::Button (name), colour (arrowColour)
{
    setDirection (directionInTurns);
}

void KVArrowButton::setDirection (float turns)
{
    direction = turns;
    path.clear();
    path.addTriangle (0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    // With y growing downwards, 0.25 turns carry the tip from (1, 0.5) to (0.5, 1), the bottom
    // edge.
    path.applyTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::twoPi * turns, 0.5f, 0.5f));
    repaint();
}

void KVArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    if (down)
        area = area.translated (0.5f, 0.5f);

    auto shape = path;
    shape.applyTransform (shape.getTransformToScaleToFit (area, false));
    g.setColour (highlighted ? colour.withMultipliedAlpha (1.6f) : colour);
    g.fillPath (shape);
}

void setArrowButtonDirection (KVArrowButton* button, float turns)
{
    if (button != nullptr)
        button->setDirection (turns);
}
