#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <vector>

/*
    A scale curve and the component that draws and edits it.

    The curve maps an input to an output through 1001 points over a fixed range
    [minimum, maximum] that both axes share (widgets, script curves: 0..100; the MIDI In
    block: 1..127). Point i is the output for the input minimum + i * (maximum - minimum)
    / 1000, in absolute units. An output range [low, high] inside the fixed range bounds
    what shapes, edits and expressions produce and is stored with the curve; it does not
    rescale the look-ups.

    A marker value stands for "no ordinary value" (the MIDI In block's 0, shown as
    "BLOCK"): points equal to it are never clamped by the fills, the point setter or the
    reader; smoothing and the output-range adjustment leave them alone only when the
    marker is enabled (it has a name and lies outside the fixed range).

    valueIndexMap maps trunc(output * 1000) to the highest index holding that output; every
    change of the points rebuilds it, so neither look-up scans the points.

    The stored form is the "KVSCALE" element: "color", "min", "max", "v" = 2, the points as
    8008 little-endian bytes in the memory-block base-64 text, then the curve designer's
    point list. Elements of the earlier form (a "VALUES" child with the points as numbers)
    are converted when read.

    Threads: message thread, except setMinimum, setMaximum and repaintAll (any thread;
    they post their work to the message thread). A script's off-screen curve is used by
    the thread that runs the script alone. Nothing locks the points or the map.
*/
class KVVisualScaleEditor : public juce::Component,
                            private juce::Slider::Listener,
                            private juce::Button::Listener,
                            private juce::ChangeListener,
                            private juce::Timer
{
public:
    static constexpr int numPoints = 1001;
    static constexpr int lastIndex = numPoints - 1;

    /** The number of bytes of the stored point block: 1001 doubles. */
    static constexpr int pointBlockBytes = numPoints * (int) sizeof (double);

    static constexpr juce::uint32 defaultColour = 0xff4682b4;

    /** A shape: the output at an index for the output range (low, high). */
    using Shape = std::function<double (int index, double low, double high)>;

    KVVisualScaleEditor (double minimum, double maximum, double markerValue, const juce::String& markerName);
    ~KVVisualScaleEditor() override;

    //==============================================================================
    double getMinimum() const noexcept              { return minimum; }
    double getMaximum() const noexcept              { return maximum; }
    double getInputScale() const noexcept           { return inputScale; }
    double getMarkerValue() const noexcept          { return markerValue; }
    const juce::String& getMarkerName() const noexcept   { return markerName; }
    bool isMarkerEnabled() const noexcept           { return markerEnabled; }

    double getPoint (int index) const noexcept      { return points[(size_t) juce::jlimit (0, lastIndex, index)]; }
    const std::array<double, numPoints>& getPoints() const noexcept   { return points; }

    /** The output range chosen by the user. */
    double getOutputLow() const noexcept            { return outputLow; }
    double getOutputHigh() const noexcept           { return outputHigh; }

    const std::map<int, int>& getValueIndexMap() const noexcept   { return valueIndexMap; }

    juce::uint32 getCurveColour() const noexcept    { return curveColour; }
    void setCurveColour (juce::uint32 argb);

    /** Called after the curve changes (set by the owner). */
    std::function<void()> onChange;

    //==============================================================================
    /** The shapes offered with the editor. */
    static double linearShape (int i, double low, double high) noexcept   { return (high - low) / 1000.0 * i + low; }
    static double sineShape (int i, double low, double high);
    static double logShape (int i, double low, double high);
    static double squareShape (int i, double low, double high);
    static double zeroShape (int i, double low, double high);

    /** Step counts from 2 to 1000 make a staircase of n + 1 levels. */
    static bool isValidStepCount (int n) noexcept   { return n >= 2 && n <= 1000; }

    /** Fills the curve from the shape over (low, high); a negative low or high, or one
        outside the fixed range, means its end of the fixed range. An empty shape resets
        to linear. Points other than the marker are clamped to the fixed range. Repaints
        unless quiet; calls onChange. */
    void setCurveFromFunction (const Shape& shape, double low, double high, bool quiet);

    /** The linear shape over the output range. */
    void resetToLinear (bool quiet);

    /** The staircase of n steps over the output range; false (nothing changes) for a
        step count outside 2..1000. */
    bool setSteps (int n, bool quiet);

    /** A ramp over the output range from index fromIndex to toIndex with the marker
        value elsewhere; false (nothing changes) unless 0 <= from < to <= 1000. */
    bool setRangedRamp (int fromIndex, int toIndex, bool quiet);

    /** Sets the points between two inputs to one value (clamped unless it is the
        marker). Inputs outside the fixed range are taken at its ends. */
    void setCurvePoints (double fromInput, double toInput, double value);

    /** Mirrors every point and the output range inside the fixed range. */
    void invertCurve();

    /** Reverses the curve end for end. */
    void reverseCurve();

    /** Thirty passes of a three-point average over points 1..999. */
    void smoothCurve();

    /** Rebuilds the output-to-index map and calls onChange. */
    void rebuildValueIndexMap();

    /** The lowest and highest point (marker points skipped when the marker is enabled). */
    std::pair<double, double> getCurveValueRange() const;

    /** Sets the low or high end of the output range, limited to the fixed range and to
        the other end. Without quiet the curve is then fitted into the new range (see
        adjustToOutputRange). Any thread: from another thread the work is posted. */
    void setMinimum (double value, bool quiet);
    void setMaximum (double value, bool quiet);

    /** Sets both ends of the output range at once, nothing else changes. */
    void setOutputRange (double low, double high);

    /** Fits the curve into the output range: with the marker enabled every other point
        is clamped; otherwise the curve's own span is stretched onto the range (a flat
        curve keeps its value unless it lies outside). Calls onChange and repaints. */
    void adjustToOutputRange();

    //==============================================================================
    /** The output for an input: the point at the rounded index, or the input itself
        when that lies outside 0..1000. No interpolation. */
    double lookUpOutput (double input) const noexcept
    {
        const auto index = pointIndexFor ((input - minimum) * inputScale);
        return index >= 0 ? points[(size_t) index] : input;
    }

    /** The point for a scaled input ((input - minimum) * inputScale): the input rounded
        half away from zero, as std::round does, or -1 when that lies outside 0..1000
        (NaN included). Without std::round's call: every parameter write of a widget
        looks up its curve once. */
    static int pointIndexFor (double scaled) noexcept
    {
        // round (x) >= 0 exactly when x > -0.5, and round (x) <= 1000 exactly when
        // x < 1000.5; a NaN fails both.
        if (! (scaled > -0.5 && scaled < (double) lastIndex + 0.5))
            return -1;

        // Truncation goes toward zero (0 for -0.5 < x < 0), and x minus its truncation is
        // exact, so the half is compared without rounding error.
        const auto truncated = (int) scaled;
        return scaled - (double) truncated >= 0.5 ? truncated + 1 : truncated;
    }

    /** The index of the smallest stored output not below the given one (limited to the
        output range); none when every stored output lies below it. */
    std::optional<int> lookUpInputIndex (double output) const;

    //==============================================================================
    /** The "KVSCALE" element of the curve. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The curve as a complete XML document text (as files and the clipboard hold it). */
    juce::String createDocumentText() const;

    /** Restores the curve from a "KVSCALE" element; another tag changes nothing (and is
        no failure). A point block that is not exactly 1001 doubles keeps the curve as it
        was and fails. A stored low above the stored high is swapped, NaN points become
        the output low; the curve is then restored but the result names the repair.
        With restoreColour the stored colour is applied (posted to the message thread
        when called elsewhere). */
    juce::Result restoreFromXml (const juce::XmlElement& element, bool restoreColour);

    /** The curve designer's last point list ("UserCurves" when it never stored one). */
    const juce::XmlElement& getUserCurvePointList() const noexcept   { return *userCurvePointList; }
    void setUserCurvePointList (const juce::XmlElement& list);

    //==============================================================================
    /** True for a path ending in ".kvscale" (any case). */
    static bool hasScaleFileExtension (const juce::String& path);

    /** Restores the curve (colour included) from a "*.kvscale" file; false for another
        extension, an empty path, a missing or unreadable file, another element or a
        damaged point block. A repaired curve loads (true) with the repair in problem. */
    bool loadFromFile (const juce::String& path, juce::String* problem = nullptr);

    /** Writes the curve to a "*.kvscale" file whole or not at all; fails for another
        extension or a failed write. */
    juce::Result saveToFile (const juce::String& path) const;

    /** The save and open dialogs, in the user's "ScalingCurves" folder. Message thread. */
    void saveWithDialog();
    void loadWithDialog();

    /** The clipboard: the curve as an XML document. Pasting keeps the current colour. */
    void copyToClipboard() const;
    void pasteFromClipboard();

    /** Records one undo step holding the curve as it is now, before an interactive edit. */
    void prepareForScaleCurveChange();

    /** Repaints the editor (and whatever follows it through onRepaint). Any thread. */
    void repaintAll();

    /** Called on the message thread by repaintAll (the editor's button follows it). */
    std::function<void()> onRepaint;

    //==============================================================================
    /** One point of the curve designer: where it is (0..100 on both axes) and the formula
        of the segment that ends at it (empty: a straight line) with its knob values. */
    struct DesignerPoint
    {
        double x = 0.0, y = 0.0;
        juce::String expression;
        double a = 0.0, b = 0.0, c = 0.0;
    };

    /** The formula text with every free-standing "x" made "(x/1000.0)", so that x runs
        from 0 to 1 along the curve. */
    static juce::String prepareExpressionText (const juce::String& text);

    /** Fills the indices start..end from a formula whose result is a fraction of the
        output range. Returns "Invalid expression." (nothing changes) when it does not
        compile, else the empty string. Indices are kept within 0..1000. */
    juce::String applyExpressionToRange (double start, double end, const juce::String& text,
                                         double a, double b, double c);

    /** Rebuilds the curve from the designer's points: a zero fill, then for each pair a
        straight line or the later point's formula. Returns the last formula's message, or
        "You must define at least two points." (nothing changes). */
    juce::String applyCurveSegments (const std::vector<DesignerPoint>& list);

    //==============================================================================
    // The editing surface. Its controls (range slider, shape and file buttons, value
    // and range labels) are made the first time the editor is placed in a parent, so a
    // curve that is never shown costs none. Message thread.

    /** Pixels around the plot, and the thickness of the curve's line. */
    static constexpr int margin = 24;
    static constexpr int lineThickness = 2;

    /** The background: 0xff555555 darkened twice. */
    static constexpr juce::uint32 backgroundColour = 0xff2a2a2a;

    /** Makes the controls when they do not exist yet (placing the editor in a parent
        does it). */
    void createControls();
    bool hasControls() const noexcept   { return controls != nullptr; }

    /** Shows the input as a vertical cursor on the plot and on the linked button for
        cursorHoldMs. Any thread (the repaints are posted). */
    void showInputPosition (double input);
    double getCursorInput() const noexcept   { return cursorInput.load(); }

    /** How long the input cursor stays (0 or less: until the next one). */
    void setCursorHoldMs (int ms) noexcept   { cursorHoldMs = ms; }

    /** The point index under a mouse x and the output at a mouse y (the plot's inverse). */
    int indexAtX (float x) const noexcept;
    double valueAtY (float y) const noexcept;

    /** Draws the plot (outline, bars, line, range marks, cursor) into the area of the
        given size with that margin; the marker hint only with withMarkerHint. */
    void paintCurve (juce::Graphics&, int width, int height, int plotMargin, bool withMarkerHint,
                     int cursorTop, int cursorBottom) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    /** A child control by its component name ("btnResetLinear", "lblValue", ...), or null. */
    juce::Component* findControl (const juce::String& name) const;

    //==============================================================================
    /**
        A button that shows a small picture of a curve with its text over it and opens
        the curve in a window of its own when clicked (one window per button, closed
        with the button). It can mark an input value on the curve for a while (the last
        velocity that came in).

        Threads: message thread.
    */
    class VSEButton : public juce::Button
    {
    public:
        explicit VSEButton (const juce::String& name);
        ~VSEButton() override;

        /** The curve to show and open (not owned; it outlives the button). */
        void setScaleEditor (KVVisualScaleEditor* editor);

        KVVisualScaleEditor* getScaleEditor() const noexcept   { return scaleEditor; }

        /** Marks an input value on the curve (editor and button) for holdMs milliseconds. */
        void markInput (double input, int holdMs);
        bool isInputMarked() const noexcept   { return scaleEditor != nullptr && scaleEditor->getCursorInput() > -1.0; }

        /** The call-out box that shows the curve, when open. */
        juce::Component* getCurveWindow() const   { return window.getComponent(); }

        /** Shift and Ctrl: paste onto the curve; Shift: copy it; otherwise an undo step
            and the editor in a call-out box (nothing without a curve). */
        void clicked (const juce::ModifierKeys&) override;
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        friend class KVVisualScaleEditor;
        KVVisualScaleEditor* scaleEditor = nullptr;
        juce::Component::SafePointer<juce::Component> window;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VSEButton)
    };

private:
    struct Controls;

    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    void updateRangeControls();
    void applyTypedRangeValue (bool high, const juce::String& text);
    void applyColoursToControls();
    void showColourSelector();
    void askForSteps();
    void setDragPoints (int from, int to, double value);

    void fillPoints (const Shape& shape, double low, double high, bool quiet);
    void rebuildMapOnly();
    void clampIndexRange (double& start, double& end) const noexcept;
    void applyColourText (const juce::String& text);

    const double minimum, maximum, inputScale, markerValue;
    const juce::String markerName;
    const bool markerEnabled;

    std::array<double, numPoints> points {};
    double outputLow, outputHigh;
    juce::uint32 curveColour = defaultColour;
    std::map<int, int> valueIndexMap;
    std::unique_ptr<juce::XmlElement> userCurvePointList;
    std::unique_ptr<juce::FileChooser> fileChooser;

    std::unique_ptr<Controls> controls;
    juce::Component::SafePointer<VSEButton> linkedButton;
    int lastDragIndex = -1;
    float altValue = 0.0f;
    std::atomic<double> cursorInput { -1.0 };
    int cursorHoldMs = 3000;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVVisualScaleEditor)
};
