/*
 * Holds a curve of 1001 points that maps an input range to output values, and lets the user draw,
 * reshape, store and paint it. points is the master copy; valueIndexMap is the reverse lookup from
 * output to point index and has to be rebuilt after points change. repaintAll() then refreshes the
 * editor, its range controls and the linked button. A VSEButton shows the same curve in small and
 * opens the editor in a call-out box without owning it; button and editor point at each other, and
 * whichever goes first clears the link.
 */
#include "widgets/KVVisualScaleEditor.h"
#include "widgets/CurveExpression.h"
#include "widgets/ExpressionDesignerToolEditorComponent.h"

#include "base/DocumentNames.h"
#include "base/SafeFileWriter.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/KVUndoSharedState.h"
#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/SingleNumberEntryDialog.h"
#include "ui/TextValidators.h"

#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>
#include <limits>
#include <cstdlib>

namespace
{
    // Without a message manager nothing could deliver a deferred call, so that case counts as
    // being on the right thread and the work is done in place.
    bool onMessageThreadOrWithoutOne()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }

    /** Off the message thread the call is made there instead, later (nothing if the
        editor is gone by then); true when it was passed on. */
    template <typename Editor, typename Call>
    bool passedToMessageThread (Editor& editor, Call call)
    {
        if (onMessageThreadOrWithoutOne())
            return false;

        juce::Component::SafePointer<Editor> self (&editor);
        // The call runs after this function has returned, so it must hold its arguments by value,
        // as the lambdas of setMinimum() and setMaximum() do.
        juce::MessageManager::callAsync ([self, call] { if (self != nullptr) call (*self); });
        return true;
    }

    double clampTo (double v, double lo, double hi) noexcept
    {
        // A NaN fails both comparisons and comes back unchanged, so code that can meet one has to
        // test for it separately.
        return v < lo ? lo : (v > hi ? hi : v);
    }

    /** The key of an output in the output-to-index map; none for a value that has none. */
    std::optional<int> mapKey (double output) noexcept
    {
        const auto scaled = output * 1000.0;

        // Converting a NaN or a number outside the range of int is undefined, so such outputs get
        // no key. The limit of 2.0e9 lies just inside the largest int, 2147483647.
        if (! std::isfinite (scaled) || std::abs (scaled) > 2.0e9)
            return std::nullopt;

        // Keys are thousandths, cut toward zero: 12.3456 becomes 12345. Outputs less than a
        // thousandth apart can therefore share a key.
        return (int) scaled;
    }

    /** The undo step of an interactive curve edit: the curve's document text before it. */
    struct CurveUndoState : public KVUndoSharedState
    {
        explicit CurveUndoState (juce::String text) : documentText (std::move (text)) {}
        juce::String documentText;
    };

    /** Reads the points of the earlier stored form: 1001 numbers in a "VALUES" child over
        the range in "minimum" and "maximum". False unless there are exactly 1001. */
    bool readEarlierForm (const juce::XmlElement& element, double minimum, double maximum,
                          std::array<double, KVVisualScaleEditor::numPoints>& out)
    {
        auto* values = element.getChildByName (DocumentNames::scaleCurveValues);

        if (values == nullptr)
            return false;

        juce::StringArray tokens;
        tokens.addTokens (values->getAllSubText(), " \t\r\n", {});
        tokens.removeEmptyStrings();

        if (tokens.size() != KVVisualScaleEditor::numPoints)
            return false;

        // A missing attribute takes the current range, so points without a stored range are used
        // as they are.
        const auto storedMinimum = element.getDoubleAttribute ("minimum", minimum);
        const auto storedMaximum = element.getDoubleAttribute ("maximum", maximum);
        // Requiring the stored maximum to lie above the stored minimum also keeps the division
        // below from dividing by zero.
        const bool rescale = storedMaximum > storedMinimum && (storedMinimum != minimum || storedMaximum != maximum);

        for (int i = 0; i < KVVisualScaleEditor::numPoints; ++i)
        {
            auto p = tokens[i].getDoubleValue();

            // Moves a point from the stored range to the current one: 0.5 of a stored 0 to 1
            // becomes 63.5 when the range is 0 to 127.
            if (rescale)
                p = (p - storedMinimum) / (storedMaximum - storedMinimum) * (maximum - minimum) + minimum;

            out[(size_t) i] = p;
        }

        return true;
    }
}

namespace
{
/** Adds the outline of a row of bars of one width standing on the bottom line: bar i
    starts at xs[i] (increasing) and is heights[i] high (0: no bar). Bars closer than
    their width overlap; the outline follows the highest bar over each stretch. */
void addBarOutline (juce::Path& path, const float* xs, const float* heights, int n, float width, float bottom)
{
    // The bars that cover the stretch being walked are those from firstCovering up to
    // (not including) nextStart; starts and ends both come in bar order.
    int nextStart = 0, firstCovering = 0;
    float lastX = 0.0f, lastHeight = 0.0f;
    bool started = false;

    while (firstCovering < n)
    {
        // Once all bars have started, the largest float stands in for the next start, so the
        // remaining ends decide where the walk stops.
        const float startX = nextStart < n ? xs[nextStart] : std::numeric_limits<float>::max();
        const float endX = xs[firstCovering] + width;
        const float x = juce::jmin (startX, endX);

        // x was computed by this same expression or taken straight from xs, so exact equality
        // finds the bars that end or start here. At least one of the two loops moves on in each
        // turn, which is what ends the walk.
        while (firstCovering < n && xs[firstCovering] + width == x)
            ++firstCovering;

        while (nextStart < n && xs[nextStart] == x)
            ++nextStart;

        if (firstCovering > nextStart)
            firstCovering = nextStart;

        // Takes the highest bar over the stretch that begins at x. Bars at 0 and 1, 1.5 wide and 2
        // and 5 high, give height 2 from x = 0, 5 from x = 1, still 5 at 1.5 where the first bar
        // ends, and 0 at 2.5.
        float height = 0.0f;

        for (int i = firstCovering; i < nextStart; ++i)
            height = juce::jmax (height, heights[i]);

        if (! started)
        {
            path.startNewSubPath (x, bottom);
            started = true;
        }

        // Only a change of height adds corners, so a run of equal bars becomes one flat edge
        // however many bars it has.
        if (height != lastHeight)
        {
            path.lineTo (x, bottom - lastHeight);
            path.lineTo (x, bottom - height);
            lastHeight = height;
        }

        lastX = x;
    }

    // With no bars at all the path is left untouched.
    if (started)
    {
        path.lineTo (lastX, bottom);
        path.closeSubPath();
    }
}
} // namespace

//==============================================================================
/** The editor's controls, made when the editor first gets a parent. */
struct KVVisualScaleEditor::Controls
{
    Controls() = default;

    juce::Slider rangeSlider { juce::Slider::TwoValueVertical, juce::Slider::NoTextBox };
    juce::ShapeButton reverse { "btnReverse", {}, {}, {} };
    juce::ShapeButton invert { "btnInvert", {}, {}, {} };
    juce::ShapeButton linear { "btnResetLinear", {}, {}, {} };
    juce::ShapeButton sine { "btnResetSin", {}, {}, {} };
    juce::ShapeButton log { "btnResetLog", {}, {}, {} };
    juce::ShapeButton squared { "btnResetSquared", {}, {}, {} };
    juce::ShapeButton colour { "btnColor", {}, {}, {} };
    juce::TextButton load { "btnLoad" }, save { "btnSave" }, smooth { "btnSmooth" }, expressions { "btnExpressions" };
    juce::Label valueLabel { "lblValue" };
    std::unique_ptr<KVTouchKeypad::LabelWithDialpad> lowLabel, highLabel;
    // The selector belongs to its call-out box; this pointer turns null when the box takes it
    // along.
    juce::Component::SafePointer<juce::ColourSelector> selector;

    // These arrays point at the members above, so the struct must stay where it was created; a
    // copy would refer to the old object's buttons.
    juce::ShapeButton* shapeButtons[7] = { &reverse, &invert, &linear, &sine, &log, &squared, &colour };
    juce::TextButton* textButtons[4] = { &load, &save, &smooth, &expressions };
};

//==============================================================================
KVVisualScaleEditor::KVVisualScaleEditor (double minimumValue, double maximumValue, double marker, const juce::String& name)
    : minimum (minimumValue),
      maximum (maximumValue),
      inputScale (maximumValue != minimumValue ? 1000.0 / (maximumValue - minimumValue) : 0.0),
      markerValue (marker),
      markerName (name),
      markerEnabled (name.isNotEmpty() && (marker < minimumValue || marker > maximumValue)),
      outputLow (minimumValue),
      outputHigh (maximumValue),
      userCurvePointList (std::make_unique<juce::XmlElement> (DocumentNames::userCurves))
{
    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i] = linearShape (i, minimum, maximum);

    // Fills the lookup without calling onChange, unlike rebuildValueIndexMap().
    rebuildMapOnly();
}

KVVisualScaleEditor::~KVVisualScaleEditor()
{
    stopTimer();

    if (controls != nullptr)
    {
        controls->rangeSlider.removeListener (this);

        // The selector lives in a call-out box of its own and can outlast the editor, so it must
        // stop reporting to it.
        if (auto* selector = controls->selector.getComponent())
            selector->removeChangeListener (this);
    }

    // The button that showed this curve shows none now.
    if (auto* button = linkedButton.getComponent())
    {
        button->scaleEditor = nullptr;
        button->repaint();
    }

    onRepaint = nullptr;
}

//==============================================================================
double KVVisualScaleEditor::sineShape (int i, double low, double high)
{
    // The factor is pi / 1000, so the 1001 points cover half a sine wave: low at index 0, high at
    // 500 and low again at 1000.
    return std::sin (i * 0.0031415926535897933) * (high - low) + low;
}

double KVVisualScaleEditor::logShape (int i, double low, double high)
{
    // The logarithm of 0 is not finite, so the first point is set directly.
    if (i == 0)
        return low;

    // The three decades from 1/1000 to 1 are spread over the range: index 1 gives low, 10 a third
    // of the way up, 100 two thirds and 1000 high.
    return (std::log10 (i / 1000.0) + 3.0) / 3.0 * (high - low) + low;
}

double KVVisualScaleEditor::squareShape (int i, double low, double high)
{
    // The largest square, 1000 * 1000, still fits an int. Index 500 gives a quarter of the range
    // above low.
    return (double) (i * i) / 1000000.0 * (high - low) + low;
}

double KVVisualScaleEditor::zeroShape (int, double, double)
{
    // Ignores the range it is given; fillPoints() lifts the 0 to the minimum where the range
    // starts higher, unless 0 is the marker value.
    return 0.0;
}

void KVVisualScaleEditor::fillPoints (const Shape& shape, double low, double high, bool quiet)
{
    valueIndexMap.clear();

    for (int i = 0; i < numPoints; ++i)
    {
        auto y = shape (i, low, high);

        // An enabled marker lies outside the range, so clamping would turn it into an ordinary
        // point; it is passed through unchanged.
        if (y != markerValue && ! std::isnan (y))
            y = clampTo (y, minimum, maximum);

        points[(size_t) i] = y;

        // Later points overwrite earlier ones with the same key, so a flat stretch is found at its
        // last index.
        if (auto key = mapKey (y))
            valueIndexMap[*key] = i;
    }

    if (! quiet)
        repaintAll();

    // Runs after points and map agree with each other. The quiet flag holds back only the repaint,
    // not this call.
    if (onChange)
        onChange();
}

void KVVisualScaleEditor::setCurveFromFunction (const Shape& shape, double low, double high, bool quiet)
{
    // A negative low or high selects the end of the whole range: with 0 to 127, passing -1 for
    // both gives 0 and 127.
    if (low < 0.0 || low < minimum)
        low = minimum;

    if (high < 0.0 || high > maximum)
        high = maximum;

    if (shape == nullptr)
    {
        // Without a shape the curve becomes linear over the stored output range, not over the ends
        // passed in. The call comes back here with linearShape, so it does not recurse any
        // further.
        resetToLinear (false);
        return;
    }

    fillPoints (shape, low, high, quiet);
}

void KVVisualScaleEditor::resetToLinear (bool quiet)
{
    setCurveFromFunction (linearShape, outputLow, outputHigh, quiet);
}

bool KVVisualScaleEditor::setSteps (int n, bool quiet)
{
    // The shape below divides by n - 1 and by 1000 / n, so only counts from 2 to 1000 can work;
    // the test comes before either division.
    if (! isValidStepCount (n))
        return false;

    const int width = 1000 / n;
    setCurveFromFunction ([n, width] (int i, double low, double high)
                          {
                              // The integer division makes the steps. With n = 5 the width is 200:
                              // points 0 to 199 get low, 200 to 399 get low plus a quarter of the
                              // range, and so on.
                              return (high - low) / (n - 1) * (i / width) + low;
                          },
                          outputLow, outputHigh, quiet);
    return true;
}

bool KVVisualScaleEditor::setRangedRamp (int fromIndex, int toIndex, bool quiet)
{
    // Equal indices are refused too, because the slope divides by their difference.
    if (fromIndex < 0 || toIndex > lastIndex || fromIndex >= toIndex)
        return false;

    const auto marker = markerValue;
    setCurveFromFunction ([fromIndex, toIndex, marker] (int i, double low, double high)
                          {
                              // Points outside the ramp take the marker value, which fillPoints()
                              // lets through. With a ramp from 250 to 750, index 249 is a marker,
                              // 250 is low, 500 is halfway and 750 is high.
                              if (i < fromIndex || i > toIndex)
                                  return marker;

                              return (high - low) / (toIndex - fromIndex) * (i - fromIndex) + low;
                          },
                          outputLow, outputHigh, quiet);
    return true;
}

void KVVisualScaleEditor::setCurvePoints (double fromInput, double toInput, double value)
{
    if (value != markerValue)
        value = clampTo (value, minimum, maximum);

    fromInput = clampTo (fromInput, minimum, maximum);
    toInput = clampTo (toInput, minimum, maximum);

    // Turns an input into a point index, rounded to the nearest: inputScale is 1000 / 127, about
    // 7.874, for a range of 0 to 127, so input 64 lands on index 504. An empty range has scale 0
    // and sends each input to index 0.
    const auto last = juce::jmin ((double) lastIndex, std::round ((toInput - minimum) * inputScale));

    for (int i = juce::jmax (0, (int) std::round ((fromInput - minimum) * inputScale)); (double) i <= last; ++i)
        points[(size_t) i] = value;

    // Listeners hear of the change through onChange, but no repaint is requested here.
    rebuildValueIndexMap();
}

void KVVisualScaleEditor::invertCurve()
{
    for (auto& p : points)
        p = maximum - p + minimum;

    // Only the map is rebuilt at this stage. Calling onChange now would show listeners the
    // inverted points together with the old output range.
    rebuildMapOnly();
    // The ends are mirrored and trade places: 20 to 100 within 0 to 127 becomes 27 to 107.
    setOutputRange (minimum + maximum - outputHigh, minimum + maximum - outputLow);
    repaintAll();

    if (onChange)
        onChange();
}

void KVVisualScaleEditor::reverseCurve()
{
    // Mirrors the inputs only; the set of output values stays the same, so the output range needs
    // no change.
    std::reverse (points.begin(), points.end());
    rebuildValueIndexMap();
    repaintAll();
}

void KVVisualScaleEditor::smoothCurve()
{
    for (int pass = 0; pass < 30; ++pass)
    {
        // The first and last points keep their values, which anchors the ends of the curve.
        for (int i = 1; i < lastIndex; ++i)
        {
            const auto left = points[(size_t) i - 1], right = points[(size_t) i + 1];

            // A point next to a marker is left alone, so that the marker's value, which lies
            // outside the range, is not averaged into the curve.
            if (markerEnabled && (left == markerValue || right == markerValue))
                continue;

            // Works in place, so the left neighbour already has this pass's value: 0, 90, 0 turns
            // the middle into 30, and the next point then averages with 30, not 90.
            points[(size_t) i] = (left + points[(size_t) i] + right) / 3.0;
        }
    }

    rebuildValueIndexMap();
    repaintAll();
}

void KVVisualScaleEditor::rebuildMapOnly()
{
    valueIndexMap.clear();

    // Goes upward like fillPoints(), so that here too the last of several equal outputs is the one
    // found.
    for (int i = 0; i < numPoints; ++i)
        if (auto key = mapKey (points[(size_t) i]))
            valueIndexMap[*key] = i;
}

void KVVisualScaleEditor::rebuildValueIndexMap()
{
    rebuildMapOnly();

    if (onChange)
        onChange();
}

std::pair<double, double> KVVisualScaleEditor::getCurveValueRange() const
{
    double lowest = 1.7976931348623157e308, highest = 2.2250738585072014e-308;

    for (auto p : points)
    {
        if (markerEnabled && p == markerValue)
            continue;

        lowest = juce::jmin (lowest, p);
        highest = juce::jmax (highest, p);
    }

    return { lowest, highest };
}

//==============================================================================
void KVVisualScaleEditor::setOutputRange (double low, double high)
{
    // Stores the ends without touching the points, for callers whose points already fit them. Use
    // setMinimum() or setMaximum() to have the curve follow.
    outputLow = low;
    outputHigh = high;
}

void KVVisualScaleEditor::setMinimum (double value, bool quiet)
{
    if (passedToMessageThread (*this, [value, quiet] (KVVisualScaleEditor& e) { e.setMinimum (value, quiet); }))
        return;

    // The low end stops at the high one, so the two cannot cross: with a range of 0 to 127 and a
    // high end of 80, asking for 100 gives 80. With quiet set, only the stored end changes and the
    // points stay.
    outputLow = juce::jmin (clampTo (value, minimum, maximum), outputHigh);

    if (! quiet)
        adjustToOutputRange();
}

void KVVisualScaleEditor::setMaximum (double value, bool quiet)
{
    if (passedToMessageThread (*this, [value, quiet] (KVVisualScaleEditor& e) { e.setMaximum (value, quiet); }))
        return;

    // The counterpart of setMinimum(): a value under the low end is raised to it.
    outputHigh = juce::jmax (clampTo (value, minimum, maximum), outputLow);

    if (! quiet)
        adjustToOutputRange();
}

void KVVisualScaleEditor::adjustToOutputRange()
{
    const auto low = outputLow, high = outputHigh;

    // With a marker in use the curve is cut off at the new ends, because stretching it would need
    // the marker points kept apart. Without one it is stretched to fill the range.
    if (markerEnabled)
    {
        for (auto& p : points)
            if (p != markerValue)
                p = clampTo (p, low, high);
    }
    else if (high > low)
    {
        auto [lo, hi] = getCurveValueRange();

        // A flat curve has no height to stretch and would divide by zero below. With the target
        // range used as the source range the formula returns each point unchanged.
        if (lo == hi)
        {
            lo = low;
            hi = high;
        }

        for (auto& p : points)
            p = (p - lo) * (high - low) / (hi - lo) + low;
    }
    else if (high == low)
    {
        points.fill (low);
    }

    rebuildValueIndexMap();
    repaintAll();
}

std::optional<int> KVVisualScaleEditor::lookUpInputIndex (double output) const
{
    const auto key = mapKey (clampTo (output, outputLow, outputHigh));

    if (! key)
        return std::nullopt;

    // Finds the nearest key that is not below the one asked for. If the curve holds 10.0 and 12.0
    // but nothing between, a request for 11.0 has key 11000 and gets the index of 12.0. Above the
    // highest output there is no result.
    auto it = valueIndexMap.lower_bound (*key);

    if (it == valueIndexMap.end())
        return std::nullopt;

    return it->second;
}

//==============================================================================
std::unique_ptr<juce::XmlElement> KVVisualScaleEditor::createXml() const
{
    // The stored block is little-endian on every machine.
    juce::MemoryBlock block ((size_t) pointBlockBytes);
    auto* bytes = static_cast<juce::uint8*> (block.getData());

    for (int i = 0; i < numPoints; ++i)
    {
        juce::uint64 bits;
        // Copies the bits of the double instead of casting the pointer, which C++ aliasing rules
        // forbid. The loop writes 1001 * 8 = 8008 bytes, which must agree with pointBlockBytes.
        std::memcpy (&bits, &points[(size_t) i], sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (bytes + i * 8, &bits, sizeof (bits));
    }

    auto xml = std::make_unique<juce::XmlElement> (DocumentNames::scaleCurve);
    xml->addTextElement (block.toBase64Encoding());
    xml->setAttribute ("color", juce::String::toHexString ((int) curveColour));
    xml->setAttribute ("min", outputLow);
    xml->setAttribute ("max", outputHigh);
    // The reader treats a block without this attribute, or with a number under 2, as one whose
    // last point has to be replaced.
    xml->setAttribute ("v", 2);
    // The reader collects the text of the whole element including its children, so this list has
    // to keep its data in attributes; any text inside it would be read as part of the point block.
    xml->addChildElement (new juce::XmlElement (*userCurvePointList));
    return xml;
}

juce::String KVVisualScaleEditor::createDocumentText() const
{
    return createXml()->toString();
}

juce::Result KVVisualScaleEditor::restoreFromXml (const juce::XmlElement& element, bool restoreColour)
{
    // An element of another kind is no error here: the curve stays and the result is ok. That is
    // why loadFromFile() checks the tag itself before calling.
    if (! element.hasTagName (DocumentNames::scaleCurve))
        return juce::Result::ok();

    juce::StringArray repairs;
    // All values are read and repaired in locals, and the members are replaced in one go near the
    // end, so the early failures leave points and range untouched.
    std::array<double, numPoints> newPoints {};
    const bool earlierForm = ! element.hasAttribute ("v") && element.getChildByName (DocumentNames::scaleCurveValues) != nullptr;
    int version = 2;

    auto low = element.getDoubleAttribute ("min", minimum);
    auto high = element.getDoubleAttribute ("max", maximum);

    if (earlierForm)
    {
        if (! readEarlierForm (element, minimum, maximum, newPoints))
            return juce::Result::fail ("The curve's values are damaged: it needs 1001 of them");

        // The earlier form has its points already moved to the full range, so the "min" and "max"
        // read above are dropped.
        low = minimum;
        high = maximum;
    }
    else
    {
        // A block without the attribute counts as version 1.
        version = element.hasAttribute ("v") ? std::atoi (element.getStringAttribute ("v").toRawUTF8()) : 1;

        juce::MemoryBlock block;

        // The size has to match exactly, since the loop below reads 8 bytes for each point without
        // further tests.
        if (! block.fromBase64Encoding (element.getAllSubText().trim()) || (int) block.getSize() != pointBlockBytes)
            return juce::Result::fail ("The curve's point block is damaged: it holds "
                                       + juce::String ((juce::int64) block.getSize()) + " bytes, not "
                                       + juce::String (pointBlockBytes));

        auto* bytes = static_cast<const juce::uint8*> (block.getData());

        for (int i = 0; i < numPoints; ++i)
        {
            const auto bits = juce::ByteOrder::littleEndianInt64 (bytes + i * 8);
            std::memcpy (&newPoints[(size_t) i], &bits, sizeof (double));
        }
    }

    // Has to precede the comparison of the two ends, because comparing with a NaN is false and
    // would let it slip past.
    if (std::isnan (low) || std::isnan (high))
    {
        repairs.add ("a range end that is not a number was replaced");
        low = std::isnan (low) ? minimum : low;
        high = std::isnan (high) ? maximum : high;
    }

    if (low > high)
    {
        // Swapped before clamping, so both ends keep their values where they lie within the whole
        // range: 100 to 20 becomes 20 to 100.
        std::swap (low, high);
        repairs.add ("its low end lay above its high end and they were swapped");
    }

    low = clampTo (low, minimum, maximum);
    high = clampTo (high, minimum, maximum);

    int nanPoints = 0;

    for (auto& p : newPoints)
    {
        // Tested first because clampTo() would hand a NaN back unchanged. The marker value is
        // skipped below for the opposite reason: it would be pulled into the range and lost.
        if (std::isnan (p))
        {
            p = low;
            ++nanPoints;
        }
        else if (p != markerValue)
        {
            p = clampTo (p, low, high);
        }
    }

    if (nanPoints > 0)
        repairs.add (juce::String (nanPoints) + " points that were not numbers took the low end of the range");

    // The last point of such a block is overwritten with its neighbour's value. The earlier form
    // keeps version 2 from the initialisation above and is not affected.
    if (version < 2)
        newPoints[(size_t) lastIndex] = newPoints[(size_t) lastIndex - 1];

    setOutputRange (low, high);
    points = newPoints;
    // This calls onChange with the new range and points in place, but before the designer's list
    // and the colour are taken over. Listeners that need those have to read them later.
    rebuildValueIndexMap();

    if (auto* list = element.getChildByName (DocumentNames::userCurvePointList))
        setUserCurvePointList (*list);

    if (restoreColour)
    {
        // Accepts both spellings of the attribute; without either, the current colour is written
        // out and read back, which leaves it as it was.
        const auto colourText = element.getStringAttribute ("color", element.getStringAttribute ("colour", juce::String::toHexString ((int) curveColour)));

        if (onMessageThreadOrWithoutOne())
        {
            applyColourText (colourText);
        }
        else
        {
            // Setting the colour touches the controls, so from another thread it is posted. The
            // text is captured by value because the element may be gone by then.
            juce::Component::SafePointer<KVVisualScaleEditor> self (this);
            juce::MessageManager::callAsync ([self, colourText] { if (self != nullptr) self->applyColourText (colourText); });
        }
    }

    repaintAll();

    // A repaired curve is in use already although the result says failed. loadFromFile()
    // recognises this case by the first words of the message, so the two texts must be changed
    // together.
    if (! repairs.isEmpty())
        return juce::Result::fail ("The curve was repaired: " + repairs.joinIntoString ("; "));

    return juce::Result::ok();
}

void KVVisualScaleEditor::applyColourText (const juce::String& text)
{
    juce::uint32 value = 0;

    for (auto c : text)
    {
        const auto digit = juce::CharacterFunctions::getHexDigitValue (c);

        // Characters that are not hex digits are skipped: "#ff4682b4" gives 0xff4682b4. Beyond
        // eight digits the earliest ones are shifted out of the 32 bits, and a text without digits
        // gives 0.
        if (digit >= 0)
            value = value * 16 + (juce::uint32) digit;
    }

    setCurveColour (value);
}

void KVVisualScaleEditor::setCurveColour (juce::uint32 argb)
{
    curveColour = argb;

    // Off the message thread the controls keep their old colours for now; repaintAll() passes
    // itself on and needs no such test.
    if (controls != nullptr && onMessageThreadOrWithoutOne())
    {
        applyColoursToControls();
        controls->valueLabel.setColour (juce::Label::textColourId, juce::Colour (0xffc0c0c0));
    }

    repaintAll();
}

void KVVisualScaleEditor::setUserCurvePointList (const juce::XmlElement& list)
{
    if (&list == userCurvePointList.get())
        return;

    // Keeps a copy, so the caller's element can go or change afterwards.
    userCurvePointList = std::make_unique<juce::XmlElement> (list);
}

//==============================================================================
bool KVVisualScaleEditor::hasScaleFileExtension (const juce::String& path)
{
    return path.endsWithIgnoreCase (".kvscale");
}

bool KVVisualScaleEditor::loadFromFile (const juce::String& path, juce::String* problem)
{
    auto fail = [problem] (const juce::String& text)
    {
        if (problem != nullptr)
            *problem = text;

        return false;
    };

    if (path.isEmpty() || ! hasScaleFileExtension (path))
        return fail ("Not a scale curve file (*.kvscale): " + path);

    // Tested before the juce::File is made, because its constructor expects an absolute path.
    if (! juce::File::isAbsolutePath (path))
        return fail ("Not a full path: " + path);

    const juce::File file (path);
    juce::String readProblem;
    auto xml = parseXmlFile (file, (juce::int64) 4 << 20, &readProblem);

    if (xml == nullptr)
        return fail (file.getFileName() + ": " + readProblem);

    if (! xml->hasTagName (DocumentNames::scaleCurve))
        return fail (file.getFileName() + " holds no scale curve");

    const auto result = restoreFromXml (*xml, true);

    if (result.failed())
    {
        if (problem != nullptr)
            *problem = file.getFileName() + ": " + result.getErrorMessage();

        // A repaired curve is loaded; a damaged point block leaves the curve as it was.
        return result.getErrorMessage().startsWith ("The curve was repaired");
    }

    return true;
}

juce::Result KVVisualScaleEditor::saveToFile (const juce::String& path) const
{
    if (! hasScaleFileExtension (path) || ! juce::File::isAbsolutePath (path))
        return juce::Result::fail ("Not a scale curve file (*.kvscale): " + path);

    return SafeFileWriter::write (juce::File (path), createDocumentText());
}

void KVVisualScaleEditor::saveWithDialog()
{
    // launchAsync() returns at once, so the chooser is a member and lives until the callback has
    // run. Opening another dialog replaces it.
    fileChooser = std::make_unique<juce::FileChooser> ("Save KV Scale Values", juce::File (getScalingCurvesFolder()), "*.kvscale");
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  // A cancelled dialog delivers an empty file; the editor can also
                                  // have gone while the dialog was open.
                                  if (self == nullptr || file == juce::File())
                                      return;

                                  // Puts the extension on whatever name was typed, since
                                  // saveToFile() refuses any other.
                                  const auto result = self->saveToFile (file.withFileExtension ("kvscale").getFullPathName());

                                  if (result.failed())
                                      showStatusError ("The curve was not saved: " + result.getErrorMessage());
                              });
}

void KVVisualScaleEditor::loadWithDialog()
{
    fileChooser = std::make_unique<juce::FileChooser> ("Load KV Scale Values", juce::File (getScalingCurvesFolder()), "*.kvscale");
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  if (self == nullptr || file == juce::File())
                                      return;

                                  juce::String problem;
                                  auto xml = parseXmlFile (file, (juce::int64) 4 << 20, &problem);

                                  if (xml == nullptr)
                                  {
                                      showStatusError (file.getFileName() + ": " + problem);
                                      return;
                                  }

                                  // Takes over the curve but leaves this editor's colour alone,
                                  // unlike loadFromFile().
                                  const auto result = self->restoreFromXml (*xml, false);

                                  if (result.failed())
                                      showStatusError (file.getFileName() + ": " + result.getErrorMessage());
                              });
}

void KVVisualScaleEditor::copyToClipboard() const
{
    juce::SystemClipboard::copyTextToClipboard (createDocumentText());
    showStatusInfo ("Curve copied to clipboard", false);
}

void KVVisualScaleEditor::pasteFromClipboard()
{
    auto xml = parseXmlText (juce::SystemClipboard::getTextFromClipboard());

    if (xml == nullptr)
    {
        showStatusError ("The clipboard holds no curve");
        return;
    }

    // As with the load dialog, the colour of the copied curve is not taken over.
    const auto result = restoreFromXml (*xml, false);

    if (result.failed())
        showStatusError (result.getErrorMessage());
    else
        showStatusInfo ("Curve pasted from clipboard", false);
}

void KVVisualScaleEditor::prepareForScaleCurveChange()
{
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    // The curve's text is captured now, so this has to be called before the edit. The undo step
    // can outlast the editor, so the action checks for that before it restores curve and colour.
    performUndoableAction ([self] (KVUndoSharedState* state)
                           {
                               if (self == nullptr)
                                   return;

                               if (auto xml = parseXmlText (static_cast<CurveUndoState*> (state)->documentText))
                                   self->restoreFromXml (*xml, true);
                           },
                           new CurveUndoState (createDocumentText()),
                           [] (KVUndoSharedState*) {});
}

void KVVisualScaleEditor::repaintAll()
{
    // This makes the method callable from any thread, which restoreFromXml() and setCurveColour()
    // rely on.
    if (passedToMessageThread (*this, [] (KVVisualScaleEditor& e) { e.repaintAll(); }))
        return;

    repaint();
    updateRangeControls();

    if (onRepaint)
        onRepaint();
}

//==============================================================================
juce::String KVVisualScaleEditor::prepareExpressionText (const juce::String& text)
{
    juce::String result;
    const auto length = text.length();

    for (int i = 0; i < length; ++i)
    {
        const auto c = text[i];
        // Only an x that stands alone is the variable. In "exp(x)" the first x has letters on both
        // sides and stays, while the second becomes "(x/1000.0)". A digit is not a letter, so the
        // x in "2*x" or "x2" is replaced as well.
        const bool letterBefore = i > 0 && juce::CharacterFunctions::isLetter (text[i - 1]) && text[i - 1] < 128;
        const bool letterAfter = i + 1 < length && juce::CharacterFunctions::isLetter (text[i + 1]) && text[i + 1] < 128;

        // The evaluator is fed the point index, 0 to 1000; the division lets the user write x as a
        // number from 0 to 1.
        if (c == 'x' && ! letterBefore && ! letterAfter)
            result << "(x/1000.0)";
        else
            result << juce::String::charToString (c);
    }

    return result;
}

void KVVisualScaleEditor::clampIndexRange (double& start, double& end) const noexcept
{
    start = clampTo (start, 0.0, (double) lastIndex);
    end = clampTo (end, 0.0, (double) lastIndex);
}

juce::String KVVisualScaleEditor::applyExpressionToRange (double start, double end, const juce::String& text,
                                                          double a, double b, double c)
{
    CurveExpression expression;

    // Compiled before anything is written, so an expression that does not compile leaves the
    // points as they were.
    if (! expression.compile (prepareExpressionText (text), a, b, c))
        return "Invalid expression.";

    // A NaN would pass through the clamping and then be converted to int, which is undefined.
    if (std::isnan (start) || std::isnan (end))
        return {};

    clampIndexRange (start, end);
    const auto low = outputLow, high = outputHigh;

    for (int i = (int) start; (double) i <= end; ++i)
    {
        expression.x = i;
        auto y = expression.evaluate();

        // A result that is not a number, such as 0 / 0, counts as 0 and lands on the low end.
        if (std::isnan (y))
            y = 0.0;

        // The expression's 0 to 1 is spread over the output range and cut off there: with 20 to
        // 100, a result of 0.25 gives 40 and a result of 2 gives 100.
        points[(size_t) i] = clampTo (low + y * (high - low), low, high);
    }

    // The index map is not rebuilt here; applyCurveSegments() does it once after its last segment,
    // and another caller would have to do the same.
    repaintAll();
    return {};
}

juce::String KVVisualScaleEditor::applyCurveSegments (const std::vector<DesignerPoint>& list)
{
    if (list.size() < 2)
        return "You must define at least two points.";

    // Starts from a flat curve, so inputs that no segment covers keep that value. fillPoints()
    // calls onChange for this interim curve too, before the segments are drawn.
    setCurveFromFunction (zeroShape, outputLow, outputHigh, false);
    juce::String message;

    for (size_t k = 1; k < list.size(); ++k)
    {
        const auto& p = list[k - 1];
        const auto& q = list[k];

        // Y is a percentage of the maximum, not of the output range: 50 percent of 127 is 63.5.
        const auto yP = clampTo (p.y, 0.0, 100.0) * maximum / 100.0;
        const auto yQ = clampTo (q.y, 0.0, 100.0) * maximum / 100.0;

        // Points may be listed from right to left. The ends are then exchanged, X together with Y,
        // so that the loops below can run upward.
        const bool forward = p.x <= q.x;
        const auto xStart = forward ? p.x : q.x, xEnd = forward ? q.x : p.x;
        const auto yStart = forward ? yP : yQ, yEnd = forward ? yQ : yP;

        // X is a percentage of the input, and ten points make one percent: 25 percent is index
        // 250.
        auto start = xStart * 10.0, end = xEnd * 10.0;

        // The expression belongs to the point that ends the segment and replaces the straight
        // line, so the Y values of both points play no part.
        if (q.expression.isNotEmpty())
        {
            message = applyExpressionToRange (start, end, q.expression, q.a, q.b, q.c);
            continue;
        }

        if (std::isnan (start) || std::isnan (end))
            continue;

        // The slope uses the ends before clamping, so a point beyond the plot still gives the
        // right line: from -10 to 10 percent the line begins at -100, and index 0 is already
        // halfway up.
        const auto lineStart = start, lineEnd = end;
        clampIndexRange (start, end);

        // Both ends are written, so neighbouring segments share a point and the later one decides
        // its value. Two points at the same X would divide by zero and give the first Y instead.
        for (int j = (int) start; (double) j <= end; ++j)
            points[(size_t) j] = lineEnd == lineStart ? yStart
                                                      : (yEnd - yStart) * (j - lineStart) / (lineEnd - lineStart) + yStart;
    }

    rebuildValueIndexMap();
    repaintAll();
    return message;
}

//==============================================================================
namespace
{
    /** Two arrows along a line through the middle of a 16-pixel square, with the line
        across them. */
    juce::Path twoArrowIcon (bool horizontalArrows)
    {
        juce::Path p;
        const juce::Line<float> across = horizontalArrows ? juce::Line<float> (8.0f, 0.0f, 8.0f, 16.0f)
                                                          : juce::Line<float> (0.0f, 8.0f, 16.0f, 8.0f);
        p.addLineSegment (across, 1.0f);

        const juce::Line<float> along = horizontalArrows ? juce::Line<float> (0.0f, 8.0f, 16.0f, 8.0f)
                                                         : juce::Line<float> (8.0f, 16.0f, 8.0f, 0.0f);
        p.addArrow (along, 1.0f, 6.0f, 3.0f);
        p.addArrow (along.reversed(), 1.0f, 6.0f, 3.0f);
        return p;
    }

    juce::Path unitIcon (std::function<void (juce::Path&)> draw)
    {
        juce::Path p;
        draw (p);
        // Keep the unit square as the icon's bounds, so that every icon scales alike.
        p.startNewSubPath (0.0f, 0.0f);
        p.startNewSubPath (1.0f, 1.0f);
        return p;
    }

    juce::String twoDecimals (double v)
    {
        // Rounds to hundredths: 63.4567 becomes 6346.17 after scaling and the added half, is cut
        // to 6346 and shown as 63.46.
        return juce::String (std::floor (v * 100.0 + 0.5) / 100.0);
    }
}

void KVVisualScaleEditor::createControls()
{
    // The parent can change many times, as each call-out box takes the editor in and gives it
    // back; the controls are made just once.
    if (controls != nullptr)
        return;

    controls = std::make_unique<Controls>();
    auto& c = *controls;

    c.rangeSlider.setName ("rangeSlider");
    c.rangeSlider.setRange (minimum, maximum, 0.0);
    c.rangeSlider.setMinAndMaxValues (outputLow, outputHigh, juce::dontSendNotification);
    c.rangeSlider.addListener (this);
    addAndMakeVisible (c.rangeSlider);

    c.reverse.setShape (twoArrowIcon (true), false, true, false);
    c.invert.setShape (twoArrowIcon (false), false, true, false);
    c.linear.setShape (unitIcon ([] (juce::Path& p) { p.addTriangle (0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f); }), false, true, false);
    c.sine.setShape (unitIcon ([] (juce::Path& p)
                               {
                                   p.startNewSubPath (0.0f, 1.0f);
                                   p.quadraticTo (0.5f, 0.0f, 1.0f, 1.0f);
                                   p.closeSubPath();
                               }), false, true, false);
    c.log.setShape (unitIcon ([] (juce::Path& p)
                              {
                                  p.startNewSubPath (0.0f, 1.0f);
                                  p.quadraticTo (0.01f, 0.5f, 1.0f, 0.5f);
                                  p.lineTo (1.0f, 1.0f);
                                  p.closeSubPath();
                              }), false, true, false);
    c.squared.setShape (unitIcon ([] (juce::Path& p)
                                  {
                                      p.startNewSubPath (0.0f, 1.0f);
                                      p.quadraticTo (0.9f, 1.0f, 1.0f, 0.3f);
                                      p.lineTo (1.0f, 1.0f);
                                      p.closeSubPath();
                                  }), false, true, false);
    c.colour.setShape (unitIcon ([] (juce::Path& p) { p.addRoundedRectangle (0.2f, 0.2f, 0.6f, 0.6f, 0.1f); }), false, true, false);
    c.colour.setTriggeredOnMouseDown (true);

    c.reverse.setTooltip ("Reverse");
    c.invert.setTooltip ("Invert");
    c.linear.setTooltip ("Reset to linear shape");
    c.sine.setTooltip ("Reset to sine shape");
    c.log.setTooltip ("Reset to Log shape");
    c.squared.setTooltip ("Reset to x^2 shape");
    c.colour.setTooltip ("Select color");

    c.load.setButtonText ("LOAD");
    c.load.setTooltip ("Load values from a file");
    c.save.setButtonText ("SAVE");
    c.save.setTooltip ("Save values to a file");
    c.smooth.setButtonText ("SMOOTH");
    c.smooth.setTooltip ("Smooth the values");
    c.expressions.setButtonText ("EXP");
    c.expressions.setTooltip ("Open curve designer");

    for (auto* b : c.shapeButtons)
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    for (auto* b : c.textButtons)
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }

    c.valueLabel.setJustificationType (juce::Justification::centredLeft);
    c.valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    c.valueLabel.setColour (juce::Label::backgroundColourId, juce::Colour (backgroundColour));
    c.valueLabel.setColour (juce::Label::textColourId, juce::Colour (curveColour));
    // The label lies over the editor, so it lets the mouse through and drawing works beneath it.
    c.valueLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (c.valueLabel);

    // Only the exact range 1 to 127 gets whole-number labels; any other range gets the kind for
    // decimals.
    const bool midiRange = minimum == 1.0 && maximum == 127.0;
    for (int i = 0; i < 2; ++i)
    {
        const bool high = i == 1;
        std::unique_ptr<KVTouchKeypad::LabelWithDialpad> label;

        if (midiRange)
            label = std::make_unique<KVTouchKeypad::IntLabelWithDialpad> (high ? "fLblMax" : "fLblMin", juce::String());
        else
            label = std::make_unique<KVTouchKeypad::DblMidiLabelWithDialpad> (high ? "fLblMax" : "fLblMin", juce::String());

        label->setRange (minimum, maximum, "1234567890.");
        label->setJustificationType (juce::Justification::centred);
        label->setColour (juce::Label::backgroundColourId, juce::Colour (0xff555555).withAlpha ((juce::uint8) 0x7f));
        label->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
        juce::Component::SafePointer<KVVisualScaleEditor> self (this);
        // The label can call back after the editor has gone; high is captured by value, so each
        // label keeps its own end.
        label->onValueEntered = [self, high] (juce::String text, double)
        {
            if (self != nullptr)
                self->applyTypedRangeValue (high, text);
        };
        addAndMakeVisible (*label);
        (high ? c.highLabel : c.lowLabel) = std::move (label);
    }

    applyColoursToControls();
    updateRangeControls();
    // The editor usually has its size before the controls exist, and resized() did nothing then,
    // so they are placed now.
    resized();
}

juce::Component* KVVisualScaleEditor::findControl (const juce::String& name) const
{
    for (auto* child : getChildren())
        if (child->getName() == name || child->getComponentID() == name)
            return child;

    return nullptr;
}

void KVVisualScaleEditor::parentHierarchyChanged()
{
    // Also called when the editor loses its parent, in which case there is nothing to make.
    if (getParentComponent() != nullptr && onMessageThreadOrWithoutOne())
        createControls();
}

void KVVisualScaleEditor::resized()
{
    if (controls == nullptr)
        return;

    auto& c = *controls;
    const int w = getWidth(), h = getHeight();

    c.rangeSlider.setBounds (w - 20, 16, 20, h - 32);
    c.reverse.setBounds (2, 24, 16, 16);
    c.invert.setBounds (2, c.reverse.getBottom() + 4, 16, 16);
    c.linear.setBounds (2, c.invert.getBottom() + 10, 16, 16);
    c.sine.setBounds (2, c.linear.getBottom() + 4, 16, 16);
    c.log.setBounds (2, c.sine.getBottom() + 4, 16, 16);
    c.squared.setBounds (2, c.log.getBottom() + 4, 16, 16);
    // The bottom row is placed from right to left, each button measured from the one before, so
    // the order of these lines matters. At a width of 400, SAVE starts at 344, LOAD at 308, SMOOTH
    // at 248, the colour button at 226 and EXP at 188.
    c.save.setBounds (w - 56, h - 20, 32, 16);
    c.load.setBounds (c.save.getX() - 36, h - 20, 32, 16);
    c.smooth.setBounds (c.load.getX() - 60, h - 20, 48, 16);
    c.colour.setBounds (c.smooth.getX() - 22, h - 20, 16, 16);
    c.expressions.setBounds (c.colour.getX() - 38, h - 20, 32, 16);
    c.valueLabel.setBounds (24, h - 16, 96, 12);
    c.lowLabel->setBounds (w - 100, h - 44, 72, 16);
    c.highLabel->setBounds (w - 100, 28, 72, 16);

    // A font height must be positive, hence the lower limit of 1.
    c.valueLabel.setFont (juce::Font ((float) juce::jmax (1, c.valueLabel.getHeight() - 2)));
    c.lowLabel->setFont (juce::Font ((float) juce::jmax (1, c.lowLabel->getHeight() - 4)));
    c.highLabel->setFont (juce::Font ((float) juce::jmax (1, c.highLabel->getHeight() - 4)));
}

void KVVisualScaleEditor::applyColoursToControls()
{
    if (controls == nullptr)
        return;

    const auto colour = juce::Colour (curveColour);
    const auto hover = colour.brighter (0.4f), pressed = colour.darker (0.4f);

    for (auto* b : controls->shapeButtons)
    {
        b->setColours (colour, hover, pressed);
        b->setOutline (hover, 1.0f);
        b->repaint();
    }

    for (auto* b : controls->textButtons)
        b->setColour (juce::TextButton::buttonColourId, colour.withAlpha ((juce::uint8) 0x7f));

    controls->rangeSlider.setColour (juce::Slider::thumbColourId, colour);
}

void KVVisualScaleEditor::updateRangeControls()
{
    if (controls == nullptr)
        return;

    // Sends no notification: otherwise the slider would call sliderValueChanged(), which fits the
    // curve to the range again.
    controls->rangeSlider.setMinAndMaxValues (outputLow, outputHigh, juce::dontSendNotification);
    controls->lowLabel->setText ("Min:" + twoDecimals (outputLow), juce::dontSendNotification);
    controls->highLabel->setText ("Max:" + twoDecimals (outputHigh), juce::dontSendNotification);
}

void KVVisualScaleEditor::applyTypedRangeValue (bool high, const juce::String& text)
{
    double value = 0.0;

    // The labels show "Min:" or "Max:" before the number, so only what follows the last colon is
    // read: "Min:20" gives 20. A text that cannot be read counts as 0, which the setters then fit
    // into the range.
    if (! parseValueOrMidiValue (text.fromLastOccurrenceOf (":", false, false).trim(), value, true, 0.0, minimum, maximum))
        value = 0.0;

    if (high)
        setMaximum (value, false);
    else
        setMinimum (value, false);

    // Shows the value that was accepted, which can differ from the typed one because the setters
    // limit it.
    updateRangeControls();
}

//==============================================================================
int KVVisualScaleEditor::indexAtX (float x) const noexcept
{
    const auto pw = (float) (getWidth() - 2 * margin);

    if (pw <= 0.0f)
        return -1;

    // Scales the plot's width to 1000: 100 pixels into a plot 500 wide is index 200. Left of the
    // plot the result can be negative and right of it above 1000, so callers have to check or
    // limit it.
    return (int) ((x - (float) margin) * 1000.0f / pw);
}

double KVVisualScaleEditor::valueAtY (float y) const noexcept
{
    const auto ph = (double) (getHeight() - 2 * margin);

    if (ph <= 0.0 || maximum == minimum)
        return minimum;

    // The inverse of heightOf() in paintCurve(), and the two must change together. In a plot 254
    // pixels high with a range of 0 to 127 a unit takes 2 pixels, so 100 pixels above the bottom
    // is 50.
    return ((double) getHeight() - (double) y - margin) / (ph / (maximum - minimum));
}

void KVVisualScaleEditor::setDragPoints (int from, int to, double value)
{
    for (int i = juce::jmax (0, from); i <= juce::jmin (lastIndex, to); ++i)
        points[(size_t) i] = value;
}

void KVVisualScaleEditor::mouseDown (const juce::MouseEvent& e)
{
    // Limited to the plot, so a drag that begins in the margin starts at the nearest end of the
    // curve.
    lastDragIndex = juce::jlimit (0, lastIndex, indexAtX (e.position.x));

    // Remembers the height of the press, so that dragging with Alt held draws a level line.
    if (e.mods.isAltDown())
        altValue = (float) valueAtY (e.position.y);
}

void KVVisualScaleEditor::mouseDrag (const juce::MouseEvent& e)
{
    double value = (float) valueAtY (e.position.y);

    if (e.mods.isAltDown())
        value = altValue;

    value = clampTo (value, outputLow, outputHigh);

    // Comes after the clamping, which would pull the marker back into the output range.
    if (markerEnabled && e.mods.isShiftDown())
        value = markerValue;

    const int index = indexAtX (e.position.x);

    // Leaves lastDragIndex as it is, so when the mouse returns to the plot the gap is filled from
    // the last point that was drawn.
    if (index < 0 || index > lastIndex)
        return;

    // A fast drag skips points: fill from the last position to this one.
    if (lastDragIndex >= 0)
        setDragPoints (juce::jmin (lastDragIndex, index), juce::jmax (lastDragIndex, index), value);

    lastDragIndex = index;

    // In a plot narrower than 1000 pixels one pixel stands for several points: at 250 pixels it is
    // 4, and points index to index + 3 are written, so that no point under the pixel is missed.
    const auto pointsPerPixel = 1000.0 / (double) (getWidth() - 2 * margin);

    if (pointsPerPixel > 1.0)
    {
        for (int i = index; (double) i < index + pointsPerPixel && i <= lastIndex; ++i)
            points[(size_t) i] = value;
    }
    else
    {
        points[(size_t) index] = value;
    }

    // Only a strip around the mouse is painted while dragging. The map and onChange wait for
    // mouseUp(), so a whole drag costs one rebuild.
    repaint (juce::roundToInt (e.position.x) - 25, 0, 50, getHeight());
}

void KVVisualScaleEditor::mouseUp (const juce::MouseEvent&)
{
    // -1 means that no drag is going on.
    lastDragIndex = -1;
    rebuildValueIndexMap();
}

void KVVisualScaleEditor::mouseMove (const juce::MouseEvent& e)
{
    const int index = indexAtX (e.position.x);

    if (index < 0 || index > lastIndex)
    {
        if (controls != nullptr)
            controls->valueLabel.setText ({}, juce::dontSendNotification);
        return;
    }

    // Computed from the point index and not from the mouse, so the text shows the input of the
    // point itself: index 500 of 0 to 127 gives 63.5.
    const auto input = (float) ((maximum - minimum) * ((float) index / 1000.0f) + minimum);
    const auto output = points[(size_t) index];
    juce::String text = juce::String (input, 1) + " => ";
    text << (markerEnabled && output == markerValue ? markerName : juce::String (output, 1));

    if (controls != nullptr)
        controls->valueLabel.setText (text, juce::dontSendNotification);

    // Restarting the timer on each move lets the cursor line vanish cursorHoldMs after the last
    // one. With a hold of 0 no timer starts and the line stays.
    stopTimer();
    cursorInput = input;

    if (auto* b = linkedButton.getComponent())
        b->repaint();

    if (cursorHoldMs > 0)
        startTimer (cursorHoldMs);

    repaint (juce::roundToInt (e.position.x) - 50, 0, 100, getHeight());
}

void KVVisualScaleEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (controls == nullptr)
        return;

    auto& slider = controls->rangeSlider;
    const auto delta = (double) wheel.deltaY;

    // The upper half moves the high thumb, the lower half the low thumb; the slider
    // tells the editor afterwards, as a drag of the thumb would.
    if (e.y < getHeight() / 2)
        slider.setMaxValue (juce::jlimit (slider.getMinValue(), maximum, slider.getMaxValue() + delta), juce::sendNotificationAsync);
    else
        slider.setMinValue (juce::jlimit (minimum, slider.getMaxValue(), slider.getMinValue() + delta), juce::sendNotificationAsync);
}

//==============================================================================
void KVVisualScaleEditor::showInputPosition (double input)
{
    // Stored at once on the calling thread. The drawing part reads it only when it runs, so
    // several calls waiting in the queue all show the newest position.
    cursorInput = input;
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    auto show = [self]
    {
        if (self == nullptr)
            return;

        self->stopTimer();
        const auto pw = (double) (self->getWidth() - 2 * margin);
        // The same computation as in paintCurve(); if one changes, so must the other, or the strip
        // repainted below misses the line.
        const auto c = std::trunc (std::round ((self->cursorInput.load() - self->minimum) * self->inputScale));
        const int x = (int) (c * pw / 1000.0 + margin);
        self->repaint (x - 10, 0, 20, self->getHeight());

        if (auto* b = self->linkedButton.getComponent())
            b->repaint();

        if (self->cursorHoldMs > 0)
            self->startTimer (self->cursorHoldMs);
    };

    if (onMessageThreadOrWithoutOne())
        show();
    else
        juce::MessageManager::callAsync (show);
}

void KVVisualScaleEditor::timerCallback()
{
    stopTimer();
    // paintCurve() takes -1.0 as the sign that there is no cursor to draw.
    cursorInput = -1.0;

    if (controls != nullptr)
        controls->valueLabel.setText ({}, juce::dontSendNotification);

    repaintAll();
}

//==============================================================================
void KVVisualScaleEditor::sliderValueChanged (juce::Slider* slider)
{
    outputLow = juce::jlimit (minimum, maximum, slider->getMinValue());
    // Uses the low end just stored as its lower limit, so the high end cannot fall below it.
    outputHigh = juce::jlimit (outputLow, maximum, slider->getMaxValue());
    adjustToOutputRange();
    // The slider can deliver values that were limited above, so thumbs and labels are set from the
    // stored ends again.
    updateRangeControls();
}

void KVVisualScaleEditor::buttonClicked (juce::Button* button)
{
    if (controls == nullptr)
        return;

    auto& c = *controls;

    if (button == &c.invert)
        invertCurve();
    else if (button == &c.reverse)
        reverseCurve();
    else if (button == &c.linear)
    {
        // With Shift held the button asks for a number of steps instead of drawing the straight
        // line. Either source of the modifier state is enough.
        if (juce::ModifierKeys::currentModifiers.isShiftDown() || juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown())
            askForSteps();
        else
            resetToLinear (false);
    }
    else if (button == &c.sine)
        setCurveFromFunction (sineShape, outputLow, outputHigh, false);
    else if (button == &c.log)
        setCurveFromFunction (logShape, outputLow, outputHigh, false);
    else if (button == &c.squared)
        setCurveFromFunction (squareShape, outputLow, outputHigh, false);
    else if (button == &c.colour)
        showColourSelector();
    else if (button == &c.load)
    {
        loadWithDialog();
        repaint();
    }
    else if (button == &c.save)
        saveWithDialog();
    else if (button == &c.smooth)
        smoothCurve();
    else if (button == &c.expressions)
    {
        juce::Component::SafePointer<KVVisualScaleEditor> self (this);
        ExpressionDesignerToolEditorComponent::openCurveDesigner (*this);

        // The editor may have gone by the time the call returns; nothing of it may be touched
        // before this test.
        if (self == nullptr)
            return;
    }

    updateRangeControls();
}

void KVVisualScaleEditor::askForSteps()
{
    int steps = 6;
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    if (! showSingleNumberEntryDialog (controls != nullptr ? static_cast<juce::Component*> (&controls->linear) : this, "Step Function Generator",
                                       "Number of steps", steps))
        return;

    // The editor can disappear while the dialog is open. setSteps() refuses a count that it cannot
    // use, and the curve then stays.
    if (self != nullptr)
        setSteps (steps, false);
}

void KVVisualScaleEditor::showColourSelector()
{
    auto selector = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                            | juce::ColourSelector::showSliders
                                                            | juce::ColourSelector::showColourspace);
    selector->setName ("Color");
    selector->setCurrentColour (juce::Colour (curveColour), juce::dontSendNotification);
    selector->setSize (200, 250);
    selector->setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector->setColour (juce::ColourSelector::labelTextColourId, juce::Colour (0xfff5f5f5));
    selector->addChangeListener (this);
    // Noted before ownership moves to the box in the next statement. The destructor needs this
    // pointer to end the listening if the box is still open.
    controls->selector = selector.get();

    // Without a parent component the box is a window on the desktop, so the button's bounds are
    // given in screen coordinates.
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (selector), controls->colour.getScreenBounds(), nullptr);
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
}

void KVVisualScaleEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*> (source);

    if (selector == nullptr)
        return;

    // The selector shows no alpha slider: the curve stays opaque.
    setCurveColour (selector->getCurrentColour().withAlpha ((juce::uint8) 0xff).getARGB());
}

//==============================================================================
void KVVisualScaleEditor::paintCurve (juce::Graphics& g, int w, int h, int m, bool withMarkerHint,
                                      int cursorTop, int cursorBottom) const
{
    // Draws for the editor and for the small button alike, so sizes must come from the arguments
    // and not from the editor's own bounds.
    const auto colour = juce::Colour (curveColour);
    const auto pw = (float) (w - 2 * m), ph = (float) (h - 2 * m);

    if (pw <= 0.0f || ph <= 0.0f)
        return;

    const auto span = maximum - minimum;
    // Pixels per unit of output: a plot 254 high over a range of 127 gives 2. An empty range gives
    // 0, which puts all points on the bottom line.
    const auto scale = span != 0.0 ? ph / (float) span : 0.0f;
    const auto bottom = (float) (h - m);
    const auto heightOf = [scale] (double v) { return (float) v * scale; };

    g.setColour (colour);
    g.drawRect (m, m, w - 2 * m, h - 2 * m, 1);

    // The hint borrows its font from a control, so it appears only once the controls exist.
    if (withMarkerHint && markerEnabled && controls != nullptr)
    {
        g.setFont (controls->valueLabel.getFont());
        g.drawText ("SHIFT + DRAG TO " + markerName, juce::Rectangle<int> (m, 0, w - m, m), juce::Justification::centred, true);
    }

    // Bars: one per point, from the plot bottom up to the point; a marker point is a
    // faint bar over the whole height. Neighbouring bars overlap, so each kind is filled
    // as the outline of its bars together: one path instead of a thousand rectangles.
    const auto barWidth = pw / 1000.0f + 0.5f;
    std::array<float, numPoints> xs {}, heights {}, markerHeights {};
    bool anyMarker = false;

    for (int i = 0; i < numPoints; ++i)
    {
        const auto p = points[(size_t) i];
        // Set for every point, even one without a bar, because addBarOutline() walks all positions
        // in order. A marker keeps height 0 among the normal bars and the others keep 0 among the
        // marker bars, so each path leaves gaps for the other.
        xs[(size_t) i] = (float) m + (float) i * pw / 1000.0f;

        if (markerEnabled && p == markerValue)
        {
            markerHeights[(size_t) i] = heightOf (maximum);
            anyMarker = true;
        }
        else if (std::isfinite (p))
        {
            heights[(size_t) i] = juce::jmax (0.0f, heightOf (p));
        }
    }

    juce::Path bars;
    addBarOutline (bars, xs.data(), heights.data(), numPoints, barWidth, bottom);
    g.fillPath (bars);

    if (anyMarker)
    {
        juce::Path markerBars;
        addBarOutline (markerBars, xs.data(), markerHeights.data(), numPoints, barWidth, bottom);
        g.setColour (colour.withAlpha ((juce::uint8) 0x26));
        g.fillPath (markerBars);
    }

    // The line through the points.
    juce::Path line;
    line.preallocateSpace (3 * numPoints + 3);

    for (int i = 0; i < numPoints; ++i)
    {
        auto p = points[(size_t) i];

        // A coordinate that is not finite would spoil the whole path, so such a point is drawn at
        // the minimum. It got no bar above.
        if (! std::isfinite (p))
            p = minimum;

        const auto x = (float) m + (float) i * pw / 1000.0f;
        const auto y = bottom - heightOf (p);

        if (i == 0)
            line.startNewSubPath (x, y);
        else
            line.lineTo (x, y);
    }

    g.setColour (colour.brighter (2.0f));
    g.strokePath (line, juce::PathStrokeType ((float) lineThickness));

    // The output range, where it is narrower than the whole range: a dashed light line
    // with a dark one under it.
    const auto rangeMark = [&] (double v)
    {
        const auto y = bottom - heightOf (v);
        const float dashes[] = { 2.0f, 4.0f };
        g.setColour (juce::Colour (0x7fffffff));
        g.drawDashedLine ({ (float) m, y, (float) (w - m), y }, dashes, 2, 1.0f);
        g.setColour (juce::Colour (0x7f000000));
        g.drawDashedLine ({ (float) m + 1.0f, y + 1.0f, (float) (w - m) + 1.0f, y + 1.0f }, dashes, 2, 1.0f);
    };

    if (outputHigh < maximum)
        rangeMark (outputHigh);

    if (outputLow > minimum)
        rangeMark (outputLow);

    const auto cursor = cursorInput.load();

    if (cursor > -1.0)
    {
        // Goes by way of the point index, so the line stands on a point: input 64 of 0 to 127 is
        // index 504, which is 252 pixels into a plot 500 wide.
        const auto c = std::trunc (std::round ((cursor - minimum) * inputScale));
        const int x = (int) (c * pw / 1000.0 + m);
        g.setColour (juce::Colour (0x7fffffff));
        g.drawVerticalLine (x, (float) cursorTop, (float) cursorBottom);
        g.setColour (juce::Colour (0x7f000000));
        // The dark line beside the light one keeps the cursor visible on bright and dark parts
        // alike.
        g.drawVerticalLine (x + 1, (float) cursorTop, (float) cursorBottom);
    }
}

void KVVisualScaleEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
    paintCurve (g, getWidth(), getHeight(), margin, true, margin, getHeight() - margin);
}

//==============================================================================
namespace
{
/** Holds a curve editor in a call-out box without owning it. */
struct CurveHolder : public juce::Component
{
    explicit CurveHolder (KVVisualScaleEditor& e) : editor (&e)
    {
        setSize (e.getWidth(), e.getHeight());
        e.setTopLeftPosition (0, 0);
        // Becoming a child gives the editor a parent, which makes it create its controls the first
        // time.
        addAndMakeVisible (e);
    }

    ~CurveHolder() override   { release(); }

    /** Gives the editor back to its owner (it is not deleted with the holder). */
    void release()
    {
        // Can run twice, first from close() and later from the destructor; the second time the
        // pointer is empty and nothing happens.
        if (auto* e = editor.getComponent())
            removeChildComponent (e);

        editor = nullptr;
    }

    /** Closes a box that shows a curve at once: the editor leaves it now, the box
        itself goes with the modal loop's next turn. */
    static void close (juce::Component* box)
    {
        // A box that has already gone arrives as null, and the cast passes the null on.
        auto* callOut = dynamic_cast<juce::CallOutBox*> (box);

        if (callOut == nullptr)
            return;

        // The editor is taken out right away because the box itself lives on until the message
        // loop ends its modal state, and by then the editor may already sit in a new box.
        for (auto* child : callOut->getChildren())
            if (auto* holder = dynamic_cast<CurveHolder*> (child))
                holder->release();

        callOut->setVisible (false);
        callOut->exitModalState (0);
    }

    juce::Component::SafePointer<KVVisualScaleEditor> editor;
};
} // namespace

KVVisualScaleEditor::VSEButton::VSEButton (const juce::String& name) : juce::Button (name)
{
    setTriggeredOnMouseDown (true);
}

KVVisualScaleEditor::VSEButton::~VSEButton()
{
    // Unlinks first, so the curve no longer refers to this button, and then frees the editor from
    // a box that is still open.
    setScaleEditor (nullptr);
    CurveHolder::close (window.getComponent());
}

void KVVisualScaleEditor::VSEButton::setScaleEditor (KVVisualScaleEditor* editor)
{
    if (scaleEditor != nullptr)
    {
        // Both directions of the link are cut before the new curve is set, so the old one stops
        // repainting this button.
        scaleEditor->onRepaint = nullptr;
        scaleEditor->linkedButton = nullptr;
    }

    scaleEditor = editor;

    if (scaleEditor != nullptr)
    {
        // A curve belongs to one button at a time: the button that showed it before loses it.
        if (auto* previous = scaleEditor->linkedButton.getComponent(); previous != nullptr && previous != this)
            previous->scaleEditor = nullptr;

        juce::Component::SafePointer<VSEButton> self (this);
        // scaleEditor is a plain pointer. It is this back link that lets the editor's destructor
        // reset it, so the two must be set together.
        scaleEditor->linkedButton = this;
        scaleEditor->onRepaint = [self] { if (self != nullptr) self->repaint(); };
    }

    repaint();
}

void KVVisualScaleEditor::VSEButton::markInput (double input, int holdMs)
{
    if (scaleEditor == nullptr)
        return;

    // Set before the position is shown, because showing it starts the timer with this time.
    scaleEditor->setCursorHoldMs (holdMs);
    scaleEditor->showInputPosition (input);
}


void KVVisualScaleEditor::VSEButton::clicked (const juce::ModifierKeys& mods)
{
    // Without a curve the button has nothing to show.
    if (scaleEditor == nullptr)
        return;

    // Tested before Shift alone, which would also match and copy instead of paste.
    if (mods.isShiftDown() && mods.isCtrlDown())
    {
        scaleEditor->pasteFromClipboard();
        return;
    }

    if (mods.isShiftDown())
    {
        scaleEditor->copyToClipboard();
        return;
    }

    // The editor can have only one parent, so a box left from an earlier click has to give it back
    // before a new holder takes it.
    CurveHolder::close (window.getComponent());

    // Taken once before the box opens, so undoing returns to the curve as it was before the edits
    // made in the box.
    scaleEditor->prepareForScaleCurveChange();

    auto holder = std::make_unique<CurveHolder> (*scaleEditor);
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (holder), getScreenBounds(), nullptr);
    box.setArrowSize ((float) scaleEditor->getWidth() / 2.0f);
    box.setDismissalMouseClicksAreAlwaysConsumed (true);
    box.setName ("Scale curve");   // the window's title, which window tools find it by
    // Only watches the box, which deletes itself after it is dismissed; the pointer is null from
    // then on.
    window = &box;
}

void KVVisualScaleEditor::VSEButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto background = findColour (getToggleState() ? juce::TextButton::buttonOnColourId
                                                          : juce::TextButton::buttonColourId);
    getLookAndFeel().drawButtonBackground (g, *this, background, highlighted, down);

    // Draws the live curve with a margin of 4 and without the marker hint. The cursor line runs
    // from 2 to 2 pixels short of the bottom, so it sticks out of the plot at both ends.
    if (auto* e = scaleEditor)
        e->paintCurve (g, getWidth(), getHeight(), 4, false, 2, getHeight() - 2);
}
