/*
 * Fills one triangle path, kept in the unit square, through a transform worked out anew at each
 * paint, so a resize needs no new path.
 */
#include "ui/KVTriangleDisplay.h"

#include <cmath>

KVTriangleDisplay::KVTriangleDisplay()
{
    triangle.setUsingNonZeroWinding (true);
    triangle.startNewSubPath (0.5f, 1.0f);
    triangle.lineTo (1.0f, 0.0f);
    triangle.lineTo (0.0f, 0.0f);
    triangle.closeSubPath();
}

KVTriangleDisplay::~KVTriangleDisplay() = default;

juce::AffineTransform KVTriangleDisplay::getTriangleTransform() const
{
    // The half turn about the centre comes before the scaling, while the square is still uniform.
    auto transform = flipped ? juce::AffineTransform::rotation (juce::MathConstants<float>::pi, 0.5f, 0.5f)
                             : juce::AffineTransform();
    return transform.scaled ((float) getWidth(), (float) getHeight());
}

void KVTriangleDisplay::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillPath (triangle, getTriangleTransform());
}
