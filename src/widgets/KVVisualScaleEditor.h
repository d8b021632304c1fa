#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <array>

/*
    The visual editor of a scale curve: a curve of 1001 points over a value range,
    drawn and edited with the mouse, saved as a scale-curve file.

    This is the minimal form that the widgets subsystem replaces: a component holding
    the range, the value, the name and the 1001 points (a straight line over the range
    at first); it draws nothing.

    Threads: message thread while on screen; scripts use off-screen editors on their
    own thread.
*/
class KVVisualScaleEditor : public juce::Component
{
public:
    static constexpr int numPoints = 1001;

    KVVisualScaleEditor (double minimum, double maximum, double value, const juce::String& name);

    /** The curve's value at a point (0..1000). */
    double getPoint (int index) const noexcept     { return points[(size_t) juce::jlimit (0, numPoints - 1, index)]; }
    void setPoint (int index, double value) noexcept;

    double getMinimum() const noexcept              { return minimum; }
    double getMaximum() const noexcept              { return maximum; }

private:
    double minimum, maximum, value;
    std::array<double, numPoints> points;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVVisualScaleEditor)
};
