// The scale curve editor as a performer uses it: drawing with the mouse (synthetic
// events at the size widgets give it, 480 x 300), hovering, the wheel, the shape and
// range controls, the button that opens it; and pictures of it with each shape, the
// range marks, the cursor and the marker bars (build tree's screenshots/).
#include "widgets/KVVisualScaleEditor.h"

#include "../ui/UiTestSupport.h"
#include "Screenshot.h"
#include "base/DialogService.h"
#include "base/XmlFileReader.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/LabelWithDialpad.h"

#include <gtest/gtest.h>
#include <cmath>
#include <set>

namespace
{
/** An editor placed in a parent, as a call-out box places it: its controls exist. */
struct ShownCurve
{
    explicit ShownCurve (double minimum = 0.0, double maximum = 100.0, const juce::String& marker = {})
        : editor (minimum, maximum, 0.0, marker)
    {
        // The size is set before the editor joins its parent, because xFor and yFor are worked out
        // for exactly 480 x 300. Neither component is put on the desktop: the tests call the
        // editor's mouse handlers directly.
        editor.setSize (480, 300);
        holder.setSize (480, 300);
        holder.addAndMakeVisible (editor);
    }

    // currentModifiers is a JUCE static shared by the whole process, so a key left set here would
    // still count as held down in the next test.
    ~ShownCurve()   { juce::ModifierKeys::currentModifiers = {}; }

    /** The x of the middle of a point's pixel range: the mouse index there is i. */
    static float xFor (int index)   { return 24.0f + ((float) index + 0.5f) * 432.0f / 1000.0f; }

    /** The y at which the mouse reads the value (plot 252 pixels high for 0..100). */
    float yFor (double value) const
    {
        // The scale spans the full range of the editor, not its output range, so heights do not
        // move when the output high is lowered. On 0..100 a unit is 2.52 pixels: 50 gives 276 -
        // 126 = 150. On 1..127 it is 2 pixels: 64 gives 276 - 128 = 148.
        return (float) (300.0 - 24.0 - value * 252.0 / (editor.getMaximum() - editor.getMinimum()));
    }

    juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {})
    {
        // The left button is added to whatever keys are given, so moves, releases and wheel events
        // made through here carry it as well as presses and drags.
        return uitest::mouseAt (editor, { x, y }, mods.withFlags (juce::ModifierKeys::leftButtonModifier));
    }

    void down (float x, float y, juce::ModifierKeys mods = {})   { editor.mouseDown (at (x, y, mods)); }
    void drag (float x, float y, juce::ModifierKeys mods = {})   { editor.mouseDrag (at (x, y, mods)); }
    void up (float x, float y)                                   { editor.mouseUp (at (x, y)); }

    // Gives null when the control found is not of the type asked for, so a test checks the result
    // before it uses it.
    template <typename Type = juce::Component>
    Type* control (const juce::String& name)   { return dynamic_cast<Type*> (editor.findControl (name)); }

    // The modifiers go into the click itself and into JUCE's global state, so a button handler
    // sees them whichever of the two it reads. They are cleared straight after the click, so
    // anything that reads them later sees no keys.
    void press (const juce::String& name, juce::ModifierKeys mods = {})
    {
        auto* button = control<juce::Button> (name);
        // A fatal assertion leaves only this helper: the calling test records the failure and runs
        // on.
        ASSERT_NE (button, nullptr) << name;
        juce::ModifierKeys::currentModifiers = mods;
        uitest::click (*button, mods);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Declared before the editor, so that it is destroyed after it and the editor leaves a parent
    // that still exists.
    juce::Component holder;
    KVVisualScaleEditor editor;
};

// Makes a copy of the points, so that a state taken before an edit can be compared with the editor
// afterwards, or with another editor.
std::vector<double> pointsOf (const KVVisualScaleEditor& e)
{
    return { e.getPoints().begin(), e.getPoints().end() };
}
} // namespace

// Each case presses at one index, drags to another with a single event and then compares all 1001
// points. The two ends of the stroke differ: it starts exactly at the pressed index but is widened
// by the pixel of the drag. From 600 back to 450 the last point is therefore 600, not 602, and at
// 1000 the widening stops at the end of the curve.
TEST (ScaleEditorDrawing, DragsSetEveryPointTheyPassAndStayInsideTheRange)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);

    struct Case
    {
        const char* what;
        int downIndex, dragIndex;
        double downValue, dragValue;
        juce::ModifierKeys mods;
        double high;          // output high set before the drag
        int first, last;      // the points that take the value
        double expected;
    };
    const Case cases[] = {
        // One event from 100 to 300 leaves no gap; a pixel covers 2.3 points, so the
        // drag's own pixel sets 300 to 302.
        { "fast drag",           100, 300, 40.0, 40.0, {},  100.0, 100, 302, 40.0 },
        { "backwards",           600, 450, 70.0, 70.0, {},  100.0, 450, 600, 70.0 },
        { "one pixel",           500, 500, 25.0, 25.0, {},  100.0, 500, 502, 25.0 },
        // Alt draws at the height where the button went down.
        { "alt keeps the height", 200, 260, 20.0, 80.0, alt, 100.0, 200, 262, 20.0 },
        // A value above the output high is stored as the high.
        { "above the high",      700, 720, 90.0, 90.0, {},   60.0, 700, 722, 60.0 },
        { "the last point",      995, 1000, 10.0, 10.0, {}, 100.0, 995, 1000, 10.0 },
    };

    for (auto& c : cases)
    {
        ShownCurve s;
        // Set before the copy below is taken, so that points changed by the new high do not count
        // as drawn. With a high of 60 the mouse still reads 90 at y = 276 - 226.8 = 49.2, and it
        // is the stored value that is held at 60.
        s.editor.setMaximum (c.high, true);
        const auto before = pointsOf (s.editor);

        s.down (ShownCurve::xFor (c.downIndex), s.yFor (c.downValue), c.mods);
        s.drag (ShownCurve::xFor (c.dragIndex), s.yFor (c.dragValue), c.mods);
        s.up (ShownCurve::xFor (c.dragIndex), s.yFor (c.dragValue));

        for (int i = 0; i <= KVVisualScaleEditor::lastIndex; ++i)
        {
            // A drawn value has passed through a float mouse position, so it is compared with a
            // tolerance. A point outside the stroke must not be written at all, so it has to be
            // exactly equal.
            if (i >= c.first && i <= c.last)
                EXPECT_NEAR (s.editor.getPoint (i), c.expected, 0.01) << c.what << " at " << i;
            else
                EXPECT_EQ (s.editor.getPoint (i), before[(size_t) i]) << c.what << " at " << i;
        }
    }
}

// The plot runs from x = 24 to 456, so 10 and 475 lie on either side of it. The press itself must
// not alter a point either, since the copy was taken before it.
TEST (ScaleEditorDrawing, ADragOutsideThePlotChangesNothingAndTheReleaseUpdatesTheLookUps)
{
    ShownCurve s;
    s.editor.setCurveFromFunction (KVVisualScaleEditor::zeroShape, -1.0, -1.0, true);
    int changes = 0;
    s.editor.onChange = [&] { ++changes; };
    const auto before = pointsOf (s.editor);

    s.down (ShownCurve::xFor (400), s.yFor (50.0));
    s.drag (10.0f, s.yFor (80.0));     // left of the plot
    s.drag (475.0f, s.yFor (80.0));    // right of it
    EXPECT_EQ (pointsOf (s.editor), before);

    // Back inside, the drag goes on from where it last drew.
    s.drag (ShownCurve::xFor (402), s.yFor (80.0));
    EXPECT_EQ (changes, 0) << "nothing is announced during the drag";
    s.up (ShownCurve::xFor (402), s.yFor (80.0));
    EXPECT_EQ (changes, 1);
    EXPECT_NEAR (s.editor.getPoint (400), 80.0, 0.01);
    ASSERT_TRUE (s.editor.lookUpInputIndex (79.0).has_value());
    // The stroke from 400 to 402 also covers the rest of its last pixel, so 400 to 404 hold 80.
    // The smallest stored output not below 79 is that 80, and of the points that share it the
    // highest index is the answer. On the zero curve from before the drag there would be no
    // answer.
    EXPECT_EQ (*s.editor.lookUpInputIndex (79.0), 404) << "the map follows the drawn points";
}

// A marker point is stored as 0, which lies below the block's range of 1 to 127 and so cannot be
// mistaken for an output value. The pointer height is ignored while the marker is drawn: the mouse
// stands at 64 throughout.
TEST (ScaleEditorDrawing, ShiftDrawsTheMarkerOnlyWhereTheCurveHasOne)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    ShownCurve block (1.0, 127.0, "BLOCK");
    block.down (ShownCurve::xFor (100), block.yFor (64.0), shift);
    block.drag (ShownCurve::xFor (150), block.yFor (64.0), shift);
    block.up (ShownCurve::xFor (150), block.yFor (64.0));
    for (int i : { 100, 125, 152 })
        EXPECT_EQ (block.editor.getPoint (i), 0.0) << i;

    ShownCurve widget;
    widget.down (ShownCurve::xFor (100), widget.yFor (64.0), shift);
    widget.drag (ShownCurve::xFor (150), widget.yFor (64.0), shift);
    // Read without a release: the points change during the drag, and only the look-ups and the
    // announcement wait for the button to come up.
    EXPECT_NEAR (widget.editor.getPoint (125), 64.0, 0.01) << "no marker: Shift draws as usual";
}

// Index 100 on a range of 1 to 127 is the input 1 + 126 * 100 / 1000 = 13.6. The ramp begins at
// 200, so the point there is 0 and the label shows the marker's text in place of a number.
TEST (ScaleEditorDrawing, HoverShowsInputAndOutputAndTheCursorGoesAfterItsTime)
{
    ShownCurve block (1.0, 127.0, "BLOCK");
    auto* label = block.control<juce::Label> ("lblValue");
    ASSERT_NE (label, nullptr);
    block.editor.setRangedRamp (200, 1000, true);

    ShownCurve s;
    auto* widgetLabel = s.control<juce::Label> ("lblValue");
    // Set before the move that shows the cursor, and short, so that the wait below ends soon. An
    // input of -1 means that there is no cursor.
    s.editor.setCursorHoldMs (80);
    s.editor.mouseMove (s.at (ShownCurve::xFor (500), 150.0f));
    EXPECT_EQ (widgetLabel->getText(), "50.0 => 50.0");
    EXPECT_FLOAT_EQ ((float) s.editor.getCursorInput(), 50.0f);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return s.editor.getCursorInput() == -1.0; }));
    EXPECT_EQ (widgetLabel->getText(), "") << "the label empties with the cursor";

    block.editor.mouseMove (block.at (ShownCurve::xFor (100), 150.0f));
    EXPECT_EQ (label->getText(), "13.6 => BLOCK");
    block.editor.mouseMove (block.at (5.0f, 150.0f));
    EXPECT_EQ (label->getText(), "") << "outside the plot";
}

// The height of the pointer picks the end that moves. At y = 100 it stands at (276 - 100) / 2.52 =
// 69.8, nearer to the high of 100; at y = 200 it stands at 30.2, nearer to the low of 0. The
// wheel's deltaY is added to that end: 100 - 10 = 90, then 0 + 5 = 5.
TEST (ScaleEditorDrawing, TheWheelMovesTheNearerEndOfTheOutputRange)
{
    ShownCurve s;
    juce::MouseWheelDetails wheel {};

    wheel.deltaY = -10.0f;
    s.editor.mouseWheelMove (s.at (200.0f, 100.0f), wheel);
    // The test runs the message loop until the new range appears, and does not expect it as soon
    // as the wheel handler returns.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return s.editor.getOutputHigh() == 90.0; })) << s.editor.getOutputHigh();
    EXPECT_EQ (s.editor.getOutputLow(), 0.0);
    EXPECT_NEAR (s.editor.getPoint (1000), 90.0, 1.0e-9) << "the curve is fitted into the range";

    wheel.deltaY = 5.0f;
    s.editor.mouseWheelMove (s.at (200.0f, 200.0f), wheel);
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return s.editor.getOutputLow() == 5.0; })) << s.editor.getOutputLow();
    EXPECT_EQ (s.editor.getOutputHigh(), 90.0);
    EXPECT_NEAR (s.editor.getPoint (0), 5.0, 1.0e-9);
    EXPECT_EQ (s.control<juce::Label> ("fLblMin")->getText(), "Min:5");
    EXPECT_EQ (s.control<juce::Label> ("fLblMax")->getText(), "Max:90");
}

// The curve is zeroed first, so that what is compared must come from the button. The expected
// values come from calling the same shape function with the index and the output range of 10 to
// 80. Indices 1 and 999 are there to check the neighbours of the two end points.
TEST (ScaleEditorControls, ShapeButtonsFillTheCurveOverTheOutputRange)
{
    struct Case { const char* button; KVVisualScaleEditor::Shape shape; };
    const Case cases[] = {
        { "btnResetSin", KVVisualScaleEditor::sineShape },
        { "btnResetLog", KVVisualScaleEditor::logShape },
        { "btnResetSquared", KVVisualScaleEditor::squareShape },
        { "btnResetLinear", KVVisualScaleEditor::linearShape },
    };

    for (auto& c : cases)
    {
        ShownCurve s;
        s.editor.setOutputRange (10.0, 80.0);
        s.editor.setCurveFromFunction (KVVisualScaleEditor::zeroShape, -1.0, -1.0, true);
        s.press (c.button);
        for (int i : { 0, 1, 250, 500, 999, 1000 })
            EXPECT_NEAR (s.editor.getPoint (i), c.shape (i, 10.0, 80.0), 1.0e-9) << c.button << " at " << i;
    }

    // Reverse, invert and smooth act on the curve drawn.
    ShownCurve s;
    // The steps build on one another. Reversing the linear curve puts 100 at index 0, and
    // inverting turns each value v into 100 - v, which brings index 0 back to 0. The block of 100
    // over indices 400 to 600 then makes a jump from 39.9 to 100 for the smoothing to work on.
    s.press ("btnReverse");
    EXPECT_EQ (s.editor.getPoint (0), 100.0);
    s.press ("btnInvert");
    EXPECT_EQ (s.editor.getPoint (0), 0.0);
    s.editor.setCurvePoints (40.0, 60.0, 100.0);
    s.press ("btnSmooth");
    EXPECT_LT (s.editor.getPoint (400), 99.0) << "the step's edge is softened";
    EXPECT_EQ (s.editor.getPoint (0), 0.0) << "the ends stay";
}

// The handler stands in for the user, and its return value says how the dialog was closed: after 1
// the curve stays as it was, although 4 had been typed, and after 0 the steps are applied. The
// points are compared with no wait after the press, so the dialog has to be answered while press
// runs.
TEST (ScaleEditorControls, ShiftLinearAsksForStepsAndACancelChangesNothing)
{
    ShownCurve s;
    const auto before = pointsOf (s.editor);
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    {
        DialogService::ScopedHandler user ([] (DialogService::Request& r) { r.fields.at (0).text = "4"; return 1; });
        s.press ("btnResetLinear", shift);
    }
    EXPECT_EQ (pointsOf (s.editor), before) << "cancelled";

    juce::String title;
    {
        DialogService::ScopedHandler user ([&] (DialogService::Request& r) { title = r.title; r.fields.at (0).text = "4"; return 0; });
        s.press ("btnResetLinear", shift);
    }
    EXPECT_EQ (title, "Step Function Generator");

    // This editor has no parent and no size: the points can be worked on without any of the
    // controls.
    KVVisualScaleEditor expected (0.0, 100.0, 0.0, {});
    expected.setSteps (4, true);
    EXPECT_EQ (pointsOf (s.editor), pointsOf (expected));
    // Four steps take 250 points each, so index 1000 falls past the fourth step (750 to 999) and
    // is left out. The set compares doubles exactly, so every point of a step must hold the
    // identical value.
    std::set<double> levels (s.editor.getPoints().begin(), s.editor.getPoints().end() - 1);
    EXPECT_EQ (levels.size(), 4u) << "four levels before the last point";
}

// The label's callback is called directly with the typed text, without opening the keypad. A
// number with "m" is scaled from 0..127 to the editor's range: 64 / 127 * 100 = 50.39. The linear
// curve ends at the output high, so its last point shows whether the curve was fitted to the new
// range.
TEST (ScaleEditorControls, TypedRangeValuesAreReadClampedAndApplied)
{
    struct Case { const char* label; juce::String typed; double low, high; const char* shown; };
    const Case cases[] = {
        { "fLblMax", "80",   0.0, 80.0, "Max:80" },
        { "fLblMin", "12.5", 12.5, 100.0, "Min:12.5" },
        { "fLblMax", "250",  0.0, 100.0, "Max:100" },     // beyond the range: its end
        { "fLblMax", "64m",  0.0, 50.39, "Max:50.39" },   // a MIDI value on 0..100
        { "fLblMin", "soft", 0.0, 100.0, "Min:0" },       // unreadable: 0
    };

    for (auto& c : cases)
    {
        ShownCurve s;
        auto* label = s.control<KVTouchKeypad::LabelWithDialpad> (c.label);
        ASSERT_NE (label, nullptr) << c.label;
        ASSERT_TRUE (label->onValueEntered != nullptr);
        label->onValueEntered (c.typed, 0.0);
        EXPECT_NEAR (s.editor.getOutputLow(), c.low, 0.01) << c.typed;
        EXPECT_NEAR (s.editor.getOutputHigh(), c.high, 0.01) << c.typed;
        EXPECT_EQ (label->getText(), c.shown) << c.typed;
        EXPECT_NEAR (s.editor.getPoint (1000), c.high, 0.01) << "the curve follows at once: " << c.typed;
    }
}

// One button goes through its whole life here, and the order counts: no curve, copy, paste, the
// open box, undo, the button going before its editor, and at last an editor going before its
// button. The paste comes before the click, so the curve the box opens with is the squared one,
// not the sine.
TEST (ScaleEditorButton, ShiftCopiesShiftCtrlPastesAndAClickOpensTheCurveWithAnUndoStep)
{
    uitest::SystemLook look;
    auto editor = std::make_unique<KVVisualScaleEditor> (0.0, 100.0, 0.0, juce::String());
    editor->setSize (480, 300);
    editor->setCurveFromFunction (KVVisualScaleEditor::sineShape, -1.0, -1.0, true);

    juce::Component parent;
    parent.setSize (200, 100);
    auto button = std::make_unique<KVVisualScaleEditor::VSEButton> ("btnScale");
    button->setBounds (10, 10, 104, 56);
    parent.addAndMakeVisible (*button);
    // Puts the parent on the desktop, which a component needs before isShowing() can be true.
    uitest::DesktopHost host (parent);

    // Without a curve a click does nothing.
    button->clicked (juce::ModifierKeys());
    EXPECT_EQ (button->getCurveWindow(), nullptr);

    button->setScaleEditor (editor.get());
    button->clicked (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), editor->createDocumentText());

    KVVisualScaleEditor other (0.0, 100.0, 0.0, {});
    other.setCurveFromFunction (KVVisualScaleEditor::squareShape, -1.0, -1.0, true);
    // The clipboard still holds the editor's own curve from the copy above. It is replaced with a
    // different one, as pasting the old text would change nothing that could be checked.
    juce::SystemClipboard::copyTextToClipboard (other.createDocumentText());
    button->clicked (juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ (pointsOf (*editor), pointsOf (other));

    // A plain click: an undo step with the curve as it is, and the editor in a box.
    clearUndoHistoryNow();
    const auto beforeEdit = pointsOf (*editor);
    button->clicked (juce::ModifierKeys());
    ASSERT_NE (button->getCurveWindow(), nullptr);
    kvtest::pump (100);
    EXPECT_TRUE (editor->isShowing());
    EXPECT_TRUE (editor->hasControls());
    kvtest::saveScreenshot (*button, "scale-editor-button");
    kvtest::saveScreenshot (*button->getCurveWindow(), "scale-editor-call-out");

    // Changes the curve while the box is open, so that the undo has something to take back.
    editor->resetToLinear (true);
    undoLastAction();
    EXPECT_EQ (pointsOf (*editor), beforeEdit) << "undo brings back the curve the box opened with";

    // The box goes with the button; the editor stays with its owner.
    juce::Component::SafePointer<juce::Component> box (button->getCurveWindow());
    button.reset();
    EXPECT_EQ (editor->getParentComponent(), nullptr);
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return box.getComponent() == nullptr; }));

    // An editor that goes first leaves its button without a curve.
    KVVisualScaleEditor::VSEButton second ("second");
    second.setScaleEditor (editor.get());
    editor.reset();
    EXPECT_EQ (second.getScaleEditor(), nullptr);
    second.clicked (juce::ModifierKeys());
    EXPECT_EQ (second.getCurveWindow(), nullptr);
    // The history outlives this test, so no step that belongs to the destroyed editor is left for
    // the tests that follow.
    clearUndoHistoryNow();
}

TEST (ScaleEditorScreenshots, EachShapeRangeMarksCursorAndMarkerBars)
{
    uitest::SystemLook look;
    const std::pair<const char*, KVVisualScaleEditor::Shape> shapes[] = {
        { "linear", KVVisualScaleEditor::linearShape },
        { "sine", KVVisualScaleEditor::sineShape },
        { "log", KVVisualScaleEditor::logShape },
        { "squared", KVVisualScaleEditor::squareShape },
    };

    for (auto& [name, shape] : shapes)
    {
        ShownCurve s;
        s.editor.setCurveFromFunction (shape, -1.0, -1.0, true);
        EXPECT_TRUE (kvtest::saveScreenshot (s.editor, juce::String ("scale-editor-") + name).existsAsFile());
    }

    // Steps, a narrowed range with both marks, a drawn stretch and the cursor; each
    // mark is found by comparing with the same curve without it.
    const auto picture = [] (bool marks, bool cursor)
    {
        auto s = std::make_unique<ShownCurve>();
        s->editor.setSteps (6, true);
        s->down (ShownCurve::xFor (600), s->yFor (70.0));
        s->drag (ShownCurve::xFor (750), s->yFor (70.0));
        s->up (ShownCurve::xFor (750), s->yFor (70.0));
        if (marks)
            s->editor.setOutputRange (20.0, 80.0);
        // A hold time of 0 must leave the cursor up: the picture is taken after a pump of 30 ms,
        // and the cursor has to be in it.
        s->editor.setCursorHoldMs (0);
        if (cursor)
            s->editor.mouseMove (s->at (ShownCurve::xFor (333), 150.0f));
        kvtest::pump (30);
        return uitest::render (s->editor);
    };
    // Each picture comes from a fresh editor and differs from its neighbour in one thing: plain
    // against marksOnly shows the marks, marksOnly against full shows the cursor.
    const auto plain = picture (false, false), full = picture (true, true), marksOnly = picture (true, false);
    EXPECT_TRUE (kvtest::saveScreenshot (full, "scale-editor-steps-range-cursor").existsAsFile());

    const auto differingIn = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++n;
        return n;
    };

    // Dashes (2 on, 4 off) across the plot at the heights of 80 and 20.
    for (double level : { 80.0, 20.0 })
    {
        // The same scale as yFor: 80 gives 74 and 20 gives 225, and the strip takes one row more
        // on each side. Dashes with 2 of every 6 pixels drawn change 360 / 6 * 2 = 120 pixels in a
        // single row, which is why more than 100 are expected.
        const int y = (int) (276.0 - level * 2.52);
        EXPECT_GT (differingIn (plain, marksOnly, { 30, y - 1, 360, 3 }), 100) << level;
    }
    EXPECT_EQ (differingIn (plain, marksOnly, { 30, 130, 360, 3 }), 0) << "nothing between the marks";

    // The cursor: a vertical line at the hovered input, over the whole plot height.
    const int cursorX = (int) (333.0 * 432.0 / 1000.0 + 24.0);
    // 333 * 0.432 + 24 = 167.9, so the strip covers columns 167 and 168 over 200 rows, 400 pixels
    // in all. A line in one column alone could change 200 at most, so 300 needs both columns.
    EXPECT_GE (differingIn (marksOnly, full, { cursorX, 30, 2, 200 }), 300);
    EXPECT_EQ (differingIn (marksOnly, full, { cursorX + 6, 30, 20, 200 }), 0);

    // The MIDI In block's curve with blocked points and its hint.
    ShownCurve block (1.0, 127.0, "BLOCK");
    block.editor.setRangedRamp (300, 800, true);
    block.editor.setCurveColour (0xffc06020);
    const auto blocked = uitest::render (block.editor);
    EXPECT_TRUE (kvtest::saveScreenshot (blocked, "scale-editor-marker-bars").existsAsFile());
    // Index 100 lies before the ramp, so it is blocked, and row 60 is near the top of the plot,
    // which only a full-height bar reaches there. The curve colour has a brightness of 0xc0 / 255
    // = 0.75, so the limit of 0.4 tells a faint bar from a full one.
    const auto faint = blocked.getPixelAt ((int) ShownCurve::xFor (100), 60);
    const auto background = blocked.getPixelAt (2, 150);
    EXPECT_NE (faint.getARGB(), background.getARGB()) << "a blocked point is a faint full-height bar";
    EXPECT_LT (faint.getBrightness(), 0.4f);
}

TEST (ScaleEditorPaint, BarsStandExactlyWhereThePointsAreIncludingLoneOnesAndGaps)
{
    // Zero everywhere, one lone point at 100, a plateau at 50 and a gap of zeros after
    // it: the bars are filled as one outline, which must neither bridge the gap nor
    // lose the lone bar.
    ShownCurve s;
    s.editor.setCurveFromFunction (KVVisualScaleEditor::zeroShape, -1.0, -1.0, true);
    // Inputs of 20 to 20 set the single point 200, which is narrower than a pixel: its column also
    // covers neighbours that are zero, and the bar has to show all the same.
    s.editor.setCurvePoints (20.0, 20.0, 100.0);
    s.editor.setCurvePoints (50.0, 60.0, 50.0);
    s.editor.setCurvePoints (80.0, 90.0, 50.0);
    const auto image = uitest::render (s.editor);

    const auto column = [] (int index) { return (int) ShownCurve::xFor (index); };
    // The blue of the pixel tells a bar from the background. Samples lie a few units off an edge,
    // not on it: the plateau at 50 has its top at y = 150 and is tested at 45 (y = 162) and at 56
    // (y = 134).
    const auto filled = [&] (int index, double value) { return image.getPixelAt (column (index), (int) s.yFor (value)).getBlue() > 0x80; };

    EXPECT_TRUE (filled (200, 95.0)) << "the lone bar reaches the top";
    EXPECT_FALSE (filled (215, 10.0)) << "beside the lone bar";
    EXPECT_TRUE (filled (550, 45.0));
    EXPECT_FALSE (filled (550, 56.0)) << "not above the plateau";
    EXPECT_FALSE (filled (700, 10.0)) << "the gap between the plateaus stays empty";
    EXPECT_TRUE (filled (850, 5.0));
    EXPECT_FALSE (filled (950, 10.0));
}
