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

    /** Table entries per input unit: 1000 / (maximum - minimum). */
    double getIndexFactor() const noexcept          { return maximum != minimum ? (numPoints - 1) / (maximum - minimum) : 0.0; }

    /** The curve as a "KVSCALE" element: range, colour, version and the 1001 values. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Restores range, colour and values from a "KVSCALE" element; false (and the
        curve unchanged) for another element or one without 1001 values. */
    bool restoreFromXml (const juce::XmlElement& xml);

    /** False unless the path ends in ".kvscale" (any case), the file exists and holds
        a "KVSCALE" document; then restores the curve from it. */
    bool loadFromFile (const juce::String& path);

    /** Writes the curve to the path, which must end in ".kvscale" (any case); the
        file is written whole or not at all. */
    bool saveToFile (const juce::String& path) const;

private:
    double minimum, maximum, value;
    juce::Colour colour { 0xff4a90d9 };
    std::array<double, numPoints> points;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVVisualScaleEditor)
};
