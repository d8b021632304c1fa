#include "widgets/KVVisualScaleEditor.h"
#include "widgets/CurveExpression.h"

#include "base/SafeFileWriter.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/KVUndoSharedState.h"

#include <cmath>
#include <cstdlib>

namespace
{
    bool onMessageThreadOrWithoutOne()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm == nullptr || mm->isThisTheMessageThread();
    }

    double clampTo (double v, double lo, double hi) noexcept
    {
        return v < lo ? lo : (v > hi ? hi : v);
    }

    /** The key of an output in the output-to-index map; none for a value that has none. */
    std::optional<int> mapKey (double output) noexcept
    {
        const auto scaled = output * 1000.0;

        if (! std::isfinite (scaled) || std::abs (scaled) > 2.0e9)
            return std::nullopt;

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
        auto* values = element.getChildByName ("VALUES");

        if (values == nullptr)
            return false;

        juce::StringArray tokens;
        tokens.addTokens (values->getAllSubText(), " \t\r\n", {});
        tokens.removeEmptyStrings();

        if (tokens.size() != KVVisualScaleEditor::numPoints)
            return false;

        const auto storedMinimum = element.getDoubleAttribute ("minimum", minimum);
        const auto storedMaximum = element.getDoubleAttribute ("maximum", maximum);
        const bool rescale = storedMaximum > storedMinimum && (storedMinimum != minimum || storedMaximum != maximum);

        for (int i = 0; i < KVVisualScaleEditor::numPoints; ++i)
        {
            auto p = tokens[i].getDoubleValue();

            if (rescale)
                p = (p - storedMinimum) / (storedMaximum - storedMinimum) * (maximum - minimum) + minimum;

            out[(size_t) i] = p;
        }

        return true;
    }
}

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
      userCurvePointList (std::make_unique<juce::XmlElement> ("UserCurves"))
{
    for (int i = 0; i < numPoints; ++i)
        points[(size_t) i] = linearShape (i, minimum, maximum);

    rebuildMapOnly();
}

KVVisualScaleEditor::~KVVisualScaleEditor() = default;

//==============================================================================
double KVVisualScaleEditor::linearShape (int i, double low, double high)
{
    return (high - low) / 1000.0 * i + low;
}

double KVVisualScaleEditor::sineShape (int i, double low, double high)
{
    return std::sin (i * 0.0031415926535897933) * (high - low) + low;
}

double KVVisualScaleEditor::logShape (int i, double low, double high)
{
    if (i == 0)
        return low;

    return (std::log10 (i / 1000.0) + 3.0) / 3.0 * (high - low) + low;
}

double KVVisualScaleEditor::squareShape (int i, double low, double high)
{
    return (double) (i * i) / 1000000.0 * (high - low) + low;
}

double KVVisualScaleEditor::zeroShape (int, double, double)
{
    return 0.0;
}

void KVVisualScaleEditor::fillPoints (const Shape& shape, double low, double high, bool quiet)
{
    valueIndexMap.clear();

    for (int i = 0; i < numPoints; ++i)
    {
        auto y = shape (i, low, high);

        if (y != markerValue && ! std::isnan (y))
            y = clampTo (y, minimum, maximum);

        points[(size_t) i] = y;

        if (auto key = mapKey (y))
            valueIndexMap[*key] = i;
    }

    if (! quiet)
        repaintAll();

    if (onChange)
        onChange();
}

void KVVisualScaleEditor::setCurveFromFunction (const Shape& shape, double low, double high, bool quiet)
{
    if (low < 0.0 || low < minimum)
        low = minimum;

    if (high < 0.0 || high > maximum)
        high = maximum;

    if (shape == nullptr)
    {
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
    if (! isValidStepCount (n))
        return false;

    const int width = 1000 / n;
    setCurveFromFunction ([n, width] (int i, double low, double high)
                          {
                              return (high - low) / (n - 1) * (i / width) + low;
                          },
                          outputLow, outputHigh, quiet);
    return true;
}

bool KVVisualScaleEditor::setRangedRamp (int fromIndex, int toIndex, bool quiet)
{
    if (fromIndex < 0 || toIndex > lastIndex || fromIndex >= toIndex)
        return false;

    const auto marker = markerValue;
    setCurveFromFunction ([fromIndex, toIndex, marker] (int i, double low, double high)
                          {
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

    const auto last = juce::jmin ((double) lastIndex, std::round ((toInput - minimum) * inputScale));

    for (int i = juce::jmax (0, (int) std::round ((fromInput - minimum) * inputScale)); (double) i <= last; ++i)
        points[(size_t) i] = value;

    rebuildValueIndexMap();
}

void KVVisualScaleEditor::invertCurve()
{
    for (auto& p : points)
        p = maximum - p + minimum;

    rebuildMapOnly();
    setOutputRange (minimum + maximum - outputHigh, minimum + maximum - outputLow);
    repaintAll();

    if (onChange)
        onChange();
}

void KVVisualScaleEditor::reverseCurve()
{
    std::reverse (points.begin(), points.end());
    rebuildValueIndexMap();
    repaintAll();
}

void KVVisualScaleEditor::smoothCurve()
{
    for (int pass = 0; pass < 30; ++pass)
    {
        for (int i = 1; i < lastIndex; ++i)
        {
            const auto left = points[(size_t) i - 1], right = points[(size_t) i + 1];

            if (markerEnabled && (left == markerValue || right == markerValue))
                continue;

            points[(size_t) i] = (left + points[(size_t) i] + right) / 3.0;
        }
    }

    rebuildValueIndexMap();
    repaintAll();
}

void KVVisualScaleEditor::rebuildMapOnly()
{
    valueIndexMap.clear();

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
    outputLow = low;
    outputHigh = high;
}

void KVVisualScaleEditor::setMinimum (double value, bool quiet)
{
    if (! onMessageThreadOrWithoutOne())
    {
        juce::Component::SafePointer<KVVisualScaleEditor> self (this);
        juce::MessageManager::callAsync ([self, value, quiet] { if (self != nullptr) self->setMinimum (value, quiet); });
        return;
    }

    outputLow = juce::jmin (clampTo (value, minimum, maximum), outputHigh);

    if (! quiet)
        adjustToOutputRange();
}

void KVVisualScaleEditor::setMaximum (double value, bool quiet)
{
    if (! onMessageThreadOrWithoutOne())
    {
        juce::Component::SafePointer<KVVisualScaleEditor> self (this);
        juce::MessageManager::callAsync ([self, value, quiet] { if (self != nullptr) self->setMaximum (value, quiet); });
        return;
    }

    outputHigh = juce::jmax (clampTo (value, minimum, maximum), outputLow);

    if (! quiet)
        adjustToOutputRange();
}

void KVVisualScaleEditor::adjustToOutputRange()
{
    const auto low = outputLow, high = outputHigh;

    if (markerEnabled)
    {
        for (auto& p : points)
            if (p != markerValue)
                p = clampTo (p, low, high);
    }
    else if (high > low)
    {
        auto [lo, hi] = getCurveValueRange();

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
        std::memcpy (&bits, &points[(size_t) i], sizeof (bits));
        bits = juce::ByteOrder::swapIfBigEndian (bits);
        std::memcpy (bytes + i * 8, &bits, sizeof (bits));
    }

    auto xml = std::make_unique<juce::XmlElement> ("KVSCALE");
    xml->addTextElement (block.toBase64Encoding());
    xml->setAttribute ("color", juce::String::toHexString ((int) curveColour));
    xml->setAttribute ("min", outputLow);
    xml->setAttribute ("max", outputHigh);
    xml->setAttribute ("v", 2);
    xml->addChildElement (new juce::XmlElement (*userCurvePointList));
    return xml;
}

juce::String KVVisualScaleEditor::createDocumentText() const
{
    return createXml()->toString();
}

juce::Result KVVisualScaleEditor::restoreFromXml (const juce::XmlElement& element, bool restoreColour)
{
    if (! element.hasTagName ("KVSCALE"))
        return juce::Result::ok();

    juce::StringArray repairs;
    std::array<double, numPoints> newPoints {};
    const bool earlierForm = ! element.hasAttribute ("v") && element.getChildByName ("VALUES") != nullptr;
    int version = 2;

    auto low = element.getDoubleAttribute ("min", minimum);
    auto high = element.getDoubleAttribute ("max", maximum);

    if (earlierForm)
    {
        if (! readEarlierForm (element, minimum, maximum, newPoints))
            return juce::Result::fail ("The curve's values are damaged: it needs 1001 of them");

        low = minimum;
        high = maximum;
    }
    else
    {
        version = element.hasAttribute ("v") ? std::atoi (element.getStringAttribute ("v").toRawUTF8()) : 1;

        juce::MemoryBlock block;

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

    if (std::isnan (low) || std::isnan (high))
    {
        repairs.add ("a range end that is not a number was replaced");
        low = std::isnan (low) ? minimum : low;
        high = std::isnan (high) ? maximum : high;
    }

    if (low > high)
    {
        std::swap (low, high);
        repairs.add ("its low end lay above its high end and they were swapped");
    }

    low = clampTo (low, minimum, maximum);
    high = clampTo (high, minimum, maximum);

    int nanPoints = 0;

    for (auto& p : newPoints)
    {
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

    if (version < 2)
        newPoints[(size_t) lastIndex] = newPoints[(size_t) lastIndex - 1];

    setOutputRange (low, high);
    points = newPoints;
    rebuildValueIndexMap();

    if (auto* list = element.getChildByName ("UserCurvePointList"))
        setUserCurvePointList (*list);

    if (restoreColour)
    {
        const auto colourText = element.getStringAttribute ("color", element.getStringAttribute ("colour", juce::String::toHexString ((int) curveColour)));

        if (onMessageThreadOrWithoutOne())
        {
            applyColourText (colourText);
        }
        else
        {
            juce::Component::SafePointer<KVVisualScaleEditor> self (this);
            juce::MessageManager::callAsync ([self, colourText] { if (self != nullptr) self->applyColourText (colourText); });
        }
    }

    repaintAll();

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

        if (digit >= 0)
            value = value * 16 + (juce::uint32) digit;
    }

    setCurveColour (value);
}

void KVVisualScaleEditor::setCurveColour (juce::uint32 argb)
{
    curveColour = argb;
    repaintAll();
}

void KVVisualScaleEditor::setUserCurvePointList (const juce::XmlElement& list)
{
    if (&list == userCurvePointList.get())
        return;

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

    if (! juce::File::isAbsolutePath (path))
        return fail ("Not a full path: " + path);

    const juce::File file (path);
    juce::String readProblem;
    auto xml = parseXmlFile (file, (juce::int64) 4 << 20, &readProblem);

    if (xml == nullptr)
        return fail (file.getFileName() + ": " + readProblem);

    if (! xml->hasTagName ("KVSCALE"))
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
    fileChooser = std::make_unique<juce::FileChooser> ("Save KV Scale Values", juce::File (getScalingCurvesFolder()), "*.kvscale");
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

    fileChooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                  | juce::FileBrowserComponent::warnAboutOverwriting,
                              [self] (const juce::FileChooser& chooser)
                              {
                                  const auto file = chooser.getResult();

                                  if (self == nullptr || file == juce::File())
                                      return;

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

    const auto result = restoreFromXml (*xml, false);

    if (result.failed())
        showStatusError (result.getErrorMessage());
    else
        showStatusInfo ("Curve pasted from clipboard", false);
}

void KVVisualScaleEditor::prepareForScaleCurveChange()
{
    juce::Component::SafePointer<KVVisualScaleEditor> self (this);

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
    if (! onMessageThreadOrWithoutOne())
    {
        juce::Component::SafePointer<KVVisualScaleEditor> self (this);
        juce::MessageManager::callAsync ([self] { if (self != nullptr) self->repaintAll(); });
        return;
    }

    repaint();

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
        const bool letterBefore = i > 0 && juce::CharacterFunctions::isLetter (text[i - 1]) && text[i - 1] < 128;
        const bool letterAfter = i + 1 < length && juce::CharacterFunctions::isLetter (text[i + 1]) && text[i + 1] < 128;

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

    if (! expression.compile (prepareExpressionText (text), a, b, c))
        return "Invalid expression.";

    if (std::isnan (start) || std::isnan (end))
        return {};

    clampIndexRange (start, end);
    const auto low = outputLow, high = outputHigh;

    for (int i = (int) start; (double) i <= end; ++i)
    {
        expression.x = i;
        auto y = expression.evaluate();

        if (std::isnan (y))
            y = 0.0;

        points[(size_t) i] = clampTo (low + y * (high - low), low, high);
    }

    repaintAll();
    return {};
}

juce::String KVVisualScaleEditor::applyCurveSegments (const std::vector<DesignerPoint>& list)
{
    if (list.size() < 2)
        return "You must define at least two points.";

    setCurveFromFunction (zeroShape, outputLow, outputHigh, false);
    juce::String message;

    for (size_t k = 1; k < list.size(); ++k)
    {
        const auto& p = list[k - 1];
        const auto& q = list[k];

        const auto yP = clampTo (p.y, 0.0, 100.0) * maximum / 100.0;
        const auto yQ = clampTo (q.y, 0.0, 100.0) * maximum / 100.0;

        const bool forward = p.x <= q.x;
        const auto xStart = forward ? p.x : q.x, xEnd = forward ? q.x : p.x;
        const auto yStart = forward ? yP : yQ, yEnd = forward ? yQ : yP;

        auto start = xStart * 10.0, end = xEnd * 10.0;

        if (q.expression.isNotEmpty())
        {
            message = applyExpressionToRange (start, end, q.expression, q.a, q.b, q.c);
            continue;
        }

        if (std::isnan (start) || std::isnan (end))
            continue;

        const auto lineStart = start, lineEnd = end;
        clampIndexRange (start, end);

        for (int j = (int) start; (double) j <= end; ++j)
            points[(size_t) j] = lineEnd == lineStart ? yStart
                                                      : (yEnd - yStart) * (j - lineStart) / (lineEnd - lineStart) + yStart;
    }

    rebuildValueIndexMap();
    repaintAll();
    return message;
}

//==============================================================================
void KVVisualScaleEditor::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (2.0f);

    if (area.isEmpty())
        return;

    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillRect (area);

    juce::Path curve;
    const auto span = maximum - minimum;

    for (int i = 0; i < numPoints; ++i)
    {
        auto p = points[(size_t) i];

        if (std::isnan (p) || (markerEnabled && p == markerValue))
            p = minimum;

        const auto x = area.getX() + area.getWidth() * (float) i / (float) lastIndex;
        const auto y = area.getBottom() - area.getHeight() * (float) (span != 0.0 ? (p - minimum) / span : 0.0);

        if (i == 0)
            curve.startNewSubPath (x, y);
        else
            curve.lineTo (x, y);
    }

    g.setColour (juce::Colour (curveColour));
    g.strokePath (curve, juce::PathStrokeType (1.5f));
}

//==============================================================================
namespace
{
/** The window that shows a curve it does not own; it hides itself when closed. */
struct CurveWindow : public juce::DocumentWindow
{
    CurveWindow (const juce::String& title, juce::Component& curve)
        : juce::DocumentWindow (title, juce::Colours::darkgrey, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&curve, true);
    }

    ~CurveWindow() override   { clearContentComponent(); }

    void closeButtonPressed() override   { setVisible (false); }
};
} // namespace

KVVisualScaleEditor::VSEButton::VSEButton (const juce::String& name) : juce::Button (name) {}

KVVisualScaleEditor::VSEButton::~VSEButton()
{
    if (scaleEditor != nullptr)
        scaleEditor->onRepaint = nullptr;

    if (auto* w = window.getComponent())
        delete w;
}

void KVVisualScaleEditor::VSEButton::setScaleEditor (KVVisualScaleEditor* editor)
{
    if (scaleEditor != nullptr)
        scaleEditor->onRepaint = nullptr;

    scaleEditor = editor;

    if (scaleEditor != nullptr)
    {
        juce::Component::SafePointer<VSEButton> self (this);
        scaleEditor->onRepaint = [self] { if (self != nullptr) self->repaint(); };
    }

    repaint();
}

void KVVisualScaleEditor::VSEButton::markInput (double input, int holdMs)
{
    markedInput = input;
    markedUntil = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, holdMs);
    repaint();
}

void KVVisualScaleEditor::VSEButton::clicked()
{
    if (scaleEditor == nullptr)
        return;

    if (window == nullptr)
    {
        auto* w = new CurveWindow (getButtonText().isNotEmpty() ? getButtonText() : juce::String ("Curve"), *scaleEditor);
        w->centreAroundComponent (this, w->getWidth(), w->getHeight());
        window = w;
    }

    window->setVisible (true);
    window->toFront (true);
}

void KVVisualScaleEditor::VSEButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::black.withAlpha (down ? 0.75f : 0.55f));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colour (0xff2a6fa5).withAlpha (highlighted ? 1.0f : 0.7f));
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    if (auto* e = scaleEditor)
    {
        const auto inner = area.reduced (4.0f);
        const auto span = e->getMaximum() - e->getMinimum();
        const auto yOf = [&] (double v)
        {
            return inner.getBottom() - inner.getHeight() * (float) (span != 0.0 ? (v - e->getMinimum()) / span : 0.0);
        };

        juce::Path curve;
        for (int i = 0; i <= 100; ++i)
        {
            auto p = e->getPoint (i * lastIndex / 100);
            if (std::isnan (p) || (e->isMarkerEnabled() && p == e->getMarkerValue()))
                p = e->getMinimum();
            const auto x = inner.getX() + inner.getWidth() * (float) i / 100.0f;
            if (i == 0)
                curve.startNewSubPath (x, yOf (p));
            else
                curve.lineTo (x, yOf (p));
        }
        g.setColour (juce::Colour (e->getCurveColour()));
        g.strokePath (curve, juce::PathStrokeType (1.5f));

        if (isInputMarked() && span != 0.0)
        {
            const auto x = inner.getX() + inner.getWidth() * (float) ((markedInput - e->getMinimum()) / span);
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            g.drawVerticalLine (juce::roundToInt (x), inner.getY(), inner.getBottom());
        }
    }

    g.setColour (juce::Colours::white.withAlpha (0.85f));
    g.setFont (juce::Font (14.0f, juce::Font::bold));
    g.drawText (getButtonText(), getLocalBounds(), juce::Justification::centred);
}
