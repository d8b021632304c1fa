#include "widgets/KVVisualScaleEditor.h"

KVVisualScaleEditor::KVVisualScaleEditor (double minimumValue, double maximumValue, double initialValue, const juce::String& name)
    : juce::Component (name), minimum (minimumValue), maximum (maximumValue), value (initialValue)
{
    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i] = minimum + (maximum - minimum) * i / (numPoints - 1);
}

void KVVisualScaleEditor::setPoint (int index, double newValue) noexcept
{
    if (index >= 0 && index < numPoints)
        points[(size_t) index] = newValue;
}
