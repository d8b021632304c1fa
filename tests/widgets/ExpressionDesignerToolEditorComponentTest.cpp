// The curve designer as a performer uses it: rows of points with knobs, presets and
// expressions that rebuild the scale curve at once, Save and reopen, Cancel that leaves
// the curve exactly as it was, the stored point list, and pictures of the designer
// empty, with three rows and with an error (build tree's screenshots/).
#include "widgets/ExpressionDesignerToolEditorComponent.h"

#include "../ui/UiTestSupport.h"
#include "Screenshot.h"
#include "base/DialogService.h"
#include "widgets/ExpressionDesignerToolItem.h"
#include "widgets/ExpressionDesignerToolListPanel.h"
#include "widgets/KVVisualScaleEditor.h"
#include "widgets/VantorKnob.h"

#include <gtest/gtest.h>

namespace
{
using Item = ExpressionDesignerToolItem;

/** A scale editor as a widget owns it, shown in a parent so its controls exist. */
struct Curve
{
    // The editor gets its size before it is shown, equal to the holder's, so it fills its parent.
    Curve() : editor (0.0, 100.0, 0.0, {})
    {
        editor.setSize (480, 300);
        holder.setSize (480, 300);
        holder.addAndMakeVisible (editor);
    }

    // Declared before the editor and so destroyed after it. The holder does not own the editor,
    // which detaches itself from its parent when it goes.
    juce::Component holder;
    KVVisualScaleEditor editor;
};

/** The designer on a curve, without its dialog window. */
struct Designer
{
    // The designer works on the editor it is given and rebuilds that curve as soon as it is
    // constructed, so a test declares its Curve first and its Designer second.
    explicit Designer (KVVisualScaleEditor& e) : designer (e) {}

    ExpressionDesignerToolListPanel& list()   { return designer.getListPanel(); }
    // Dereferences what getItem returns, so the row must exist. Tests that change the number of
    // rows check getNumItems() first.
    Item& row (int i)                         { return *list().getItem (i); }

    // Gives nullptr when the row has no control of that name or it is of another type.
    template <typename Type = juce::Component>
    Type* control (int rowIndex, const juce::String& name)
    {
        return dynamic_cast<Type*> (row (rowIndex).findControl (name));
    }

    // A missing label gives a text that no label shows, so a comparison fails with a readable
    // message.
    juce::String text (int rowIndex, const juce::String& name)
    {
        auto* label = control<juce::Label> (rowIndex, name);
        return label != nullptr ? label->getText() : juce::String ("<none>");
    }

    // A fatal assertion leaves this function but not the test that called it, so a missing button
    // is reported under its name and the test goes on without the click.
    void press (int rowIndex, const juce::String& name, juce::ModifierKeys mods = {})
    {
        auto* button = control<juce::Button> (rowIndex, name);
        ASSERT_NE (button, nullptr) << name;
        uitest::click (*button, mods);
    }

    // For the buttons on the designer itself. Those inside a row go through press().
    void pressTop (const juce::String& name)
    {
        auto* button = dynamic_cast<juce::Button*> (designer.findControl (name));
        ASSERT_NE (button, nullptr) << name;
        uitest::click (*button);
    }

    /** Turns a knob as the mouse does. */
    void turn (int rowIndex, int knob, float value, bool shift = false)
    {
        // setWidgetValue has no parameter for modifier keys, so Shift is set in JUCE's global
        // state around the call. It is cleared afterwards, or the next turn would carry its value
        // too.
        juce::ModifierKeys::currentModifiers = shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
        row (rowIndex).getKnob (knob).setWidgetValue (value, false);
        juce::ModifierKeys::currentModifiers = {};
    }

    ExpressionDesignerToolEditorComponent designer;
};

/** The point list element with one element per row given as (knobX, knobY, expression as stored). */
std::unique_ptr<juce::XmlElement> storedList (std::initializer_list<std::tuple<const char*, const char*, const char*>> rows)
{
    // The values go in as plain text, without conversion, so a test can also store numbers outside
    // 0..1 or expressions that are not Base64.
    auto list = std::make_unique<juce::XmlElement> ("UserCurvePointList");

    for (auto& [x, y, expression] : rows)
    {
        auto* e = list->createNewChildElement ("UserCurveElement");
        e->setAttribute ("knobX", x);
        e->setAttribute ("knobY", y);
        e->setAttribute ("expression", expression);
    }

    return list;
}
} // namespace

TEST (CurveDesigner, SignificantDigitsFollowTheValuesSize)
{
    // The number of decimals follows from the digits before the point: 7.5 has one, so two
    // decimals follow, and 0.5 has none that counts, so three do. At least one decimal stays, as
    // in 100.0. The choice is made before rounding: 99.96 has two digits in front, gets one
    // decimal and so becomes 100.0. Zero counts as one digit in front.
    const std::pair<double, const char*> cases[] = {
        { 50.0, "50.0" }, { 100.0, "100.0" }, { 7.5, "7.50" }, { 0.5, "0.500" }, { 0.0, "0.00" },
        { 25.0, "25.0" }, { 64.37, "64.4" }, { 99.96, "100.0" },
    };

    for (auto& [value, expected] : cases)
        EXPECT_EQ (doubleToStringWithSignificantDigits (value, 3), expected) << value;

    EXPECT_EQ (doubleToStringWithSignificantDigits (0.0, 2), "0.0");
}

TEST (CurveDesigner, ANewCurveStartsWithOneRowAndNewRowsStartWhereTheLastOneIs)
{
    Curve c;
    Designer d (c.editor);

    // The first row stands at x = 0.5 and y = 0.75. The labels show these as percent and as MIDI
    // values: 0.5 * 127 = 63.5 becomes 64, and 0.75 * 127 = 95.25 becomes 95.
    ASSERT_EQ (d.list().getNumItems(), 1);
    EXPECT_EQ (d.text (0, "lblPosition"), "01");
    EXPECT_EQ (d.text (0, "labelX"), "50.0");
    EXPECT_EQ (d.text (0, "labelXMIDI"), "64 M");
    EXPECT_EQ (d.text (0, "labelY"), "75.0");
    EXPECT_EQ (d.text (0, "labelYMIDI"), "95 M");
    EXPECT_EQ (d.designer.getMessage(), "");

    // The curve is a line from the origin to (50, 75), then the zero fill.
    EXPECT_NEAR (c.editor.getPoint (0), 0.0, 1.0e-9);
    EXPECT_NEAR (c.editor.getPoint (250), 37.5, 1.0e-9);
    EXPECT_NEAR (c.editor.getPoint (500), 75.0, 1.0e-9);
    EXPECT_NEAR (c.editor.getPoint (800), 0.0, 1.0e-9);

    // Moves Y away from its starting 0.75 first. Otherwise new rows that copy the last one would
    // look the same as new rows with the default.
    d.turn (0, Item::knobY, 0.4f);
    d.pressTop ("btnNewSegment");
    d.pressTop ("btnNewSegment");
    ASSERT_EQ (d.list().getNumItems(), 3);

    for (int i = 1; i < 3; ++i)
    {
        EXPECT_EQ (d.text (i, "lblPosition"), i == 1 ? "02" : "03");
        EXPECT_FLOAT_EQ (d.row (i).getKnobValue (Item::knobX), 0.5f);
        EXPECT_FLOAT_EQ (d.row (i).getKnobValue (Item::knobY), 0.4f);
    }

    EXPECT_EQ (d.list().getHeight(), 3 * Item::rowHeight);
}

TEST (CurveDesigner, ShiftCarriesXAndYUpTheRowsAndOnlyThem)
{
    Curve c;
    Designer d (c.editor);
    d.pressTop ("btnNewSegment");
    d.pressTop ("btnNewSegment");

    // Turned on the last row, so both rows above must follow.
    d.turn (2, Item::knobX, 0.9f, true);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (d.row (i).getKnobValue (Item::knobX), 0.9f) << "row " << i;

    // Turned on the middle row: the first follows, while the third still holds the 0.75 it was
    // created with.
    d.turn (1, Item::knobY, 0.2f, true);
    EXPECT_FLOAT_EQ (d.row (0).getKnobValue (Item::knobY), 0.2f);
    EXPECT_FLOAT_EQ (d.row (2).getKnobValue (Item::knobY), 0.75f) << "rows below keep theirs";

    // Row 1 still has its a at 0, because Shift carries the two position knobs and leaves the
    // formula's own knobs alone.
    d.turn (2, Item::knobA, 0.6f, true);
    EXPECT_FLOAT_EQ (d.row (1).getKnobValue (Item::knobA), 0.0f) << "a is not carried";

    d.turn (2, Item::knobX, 0.3f);
    EXPECT_FLOAT_EQ (d.row (1).getKnobValue (Item::knobX), 0.9f) << "without Shift nothing is carried";
    EXPECT_EQ (d.text (2, "labelX"), "30.0");
}

TEST (CurveDesigner, PresetsSetTheirKnobsAndExpressionAndHideY)
{
    struct Case { const char* button; float a, b, c; const char* expression; };
    // The order matters, because one row runs through the presets without a reset and a preset
    // leaves some knobs alone. The c of 0.4 beside "log" is what "sin" set before, and "Clear"
    // empties the expression but keeps the three knobs.
    const Case cases[] = {
        { "btnSin", 0.25f, 0.4f, 0.4f, "a*sin(100*b*x/pi)+c" },
        { "btnLog", 0.245f, 1.0f, 0.4f, "log(10*b*(x+a/2))" },
        { "btnSqrt", 0.678f, 1.0f, 0.4f, "sqrt(x*a)" },
        { "btnClear", 0.678f, 1.0f, 0.4f, "" },
    };

    Curve c;
    Designer d (c.editor);

    for (auto& k : cases)
    {
        d.press (0, k.button);
        EXPECT_FLOAT_EQ (d.row (0).getKnobValue (Item::knobA), k.a) << k.button;
        EXPECT_FLOAT_EQ (d.row (0).getKnobValue (Item::knobB), k.b) << k.button;
        EXPECT_FLOAT_EQ (d.row (0).getKnobValue (Item::knobC), k.c) << k.button;
        EXPECT_EQ (d.row (0).getExpressionText(), k.expression) << k.button;

        // With an expression the formula decides the height, so the Y knob and its labels are
        // hidden. They come back once the expression is empty.
        const bool yShown = juce::String (k.expression).isEmpty();
        EXPECT_EQ (d.control (0, "labelY")->isVisible(), yShown) << k.button;
        EXPECT_EQ (d.control (0, "labelYMIDI")->isVisible(), yShown) << k.button;
        EXPECT_EQ (d.row (0).getKnob (Item::knobY).isVisible(), yShown) << k.button;
        EXPECT_EQ (d.designer.getMessage(), "") << k.button;
    }

    // After "sin": a = 0.250 shown with three decimals, and the formula shapes 0..50.
    d.press (0, "btnSin");
    EXPECT_EQ (d.text (0, "labelA"), "0.250");
    EXPECT_EQ (d.text (0, "labelB"), "0.400");
    // Index 300 is x = 0.3. The knobs hold floats, so 0.4f is widened to double here to start from
    // the same value as the designer. The sine is about -0.627, which gives 0.25 * -0.627 + 0.4 =
    // 0.243, or about 24.3 on the curve.
    const double x = 0.3, expected = 0.25 * std::sin (100.0 * (double) 0.4f * x / juce::MathConstants<double>::pi) + (double) 0.4f;
    EXPECT_NEAR (c.editor.getPoint (300), juce::jlimit (0.0, 1.0, expected) * 100.0, 1.0e-3);
    // The row's X is still 0.5, so its segment ends at index 500.
    EXPECT_NEAR (c.editor.getPoint (700), 0.0, 1.0e-9) << "past the last point the zero fill stays";
}

TEST (CurveDesigner, AnExpressionThatDoesNotCompileIsReportedAndTheDialogStaysUsable)
{
    Curve c;
    Designer d (c.editor);
    // The synchronous notification makes the designer rebuild the curve within the call, so the
    // message can be read on the next line.
    d.row (0).setExpressionText ("sin(", juce::sendNotificationSync);
    EXPECT_EQ (d.designer.getMessage(), "Invalid expression.");
    EXPECT_FALSE (d.control (0, "labelY")->isVisible());

    d.row (0).setExpressionText ("x", juce::sendNotificationSync);
    EXPECT_EQ (d.designer.getMessage(), "");
    // x is the position on the whole curve, not within the segment: index 250 gives 0.25 and so
    // 25, although the segment ends at 500.
    EXPECT_NEAR (c.editor.getPoint (250), 25.0, 1.0e-9) << "x runs 0..1 along the curve";
}

TEST (CurveDesigner, RowsMoveAndRemoveAndTheEndsRefuse)
{
    Curve c;
    Designer d (c.editor);
    d.pressTop ("btnNewSegment");
    d.turn (1, Item::knobX, 0.2f);
    d.turn (1, Item::knobY, 0.1f);
    // Keeps the address of the row, so the checks below can tell a row that moved from one whose
    // values were copied.
    auto* second = &d.row (1);

    d.press (0, "btnUp");
    d.press (1, "btnDown");
    EXPECT_EQ (&d.row (1), second) << "up on the first and down on the last row do nothing";

    // The row at (20, 10) moves to the front. Position labels and heights must be renewed for both
    // rows, not just for the one that moved.
    d.press (1, "btnUp");
    EXPECT_EQ (&d.row (0), second);
    EXPECT_EQ (d.text (0, "lblPosition"), "01");
    EXPECT_EQ (d.text (1, "lblPosition"), "02");
    EXPECT_EQ (d.row (0).getY(), 0);
    EXPECT_EQ (d.row (1).getY(), Item::rowHeight);
    // Now origin -> (20, 10) -> (50, 75).
    EXPECT_NEAR (c.editor.getPoint (200), 10.0, 1.0e-4);
    // The knobs hold floats, and 0.2f is not exactly 0.2, so the tolerance is wider than for the
    // untouched starting row.
    EXPECT_NEAR (c.editor.getPoint (500), 75.0, 1.0e-4);

    d.press (0, "btnRemove");
    // The button pressed lies inside the row it removes, so the message loop gets a turn before
    // the list is examined.
    kvtest::pump (20);
    ASSERT_EQ (d.list().getNumItems(), 1);
    EXPECT_EQ (d.text (0, "lblPosition"), "01");
    // With the moved row gone the curve is again one line from the origin to (50, 75), and index
    // 250 is half way up.
    EXPECT_NEAR (c.editor.getPoint (250), 37.5, 1.0e-4);

    juce::String title, message;
    // Answers the message box in code, so that no window waits for a click. Declared after the two
    // strings it writes to, so it is gone before they are.
    DialogService::ScopedHandler answer ([&] (DialogService::Request& r) { title = r.title; message = r.message; return 0; });
    d.press (0, "btnRemove");
    EXPECT_EQ (title, "Not allowed");
    EXPECT_EQ (message, "You cannot remove the last point.");
    EXPECT_EQ (d.list().getNumItems(), 1);
}

TEST (CurveDesigner, StoredListsOpenAsWrittenAndBadValuesAreTamed)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<juce::XmlElement> list;
        int rows;
        const char* labelX;
        const char* labelXMidi;
        const char* expression;
        const char* message;
    };

    // Each line gives a stored list and what the designer must show for it. Numbers outside 0..1
    // are clamped: 1.7 opens as 100.0 and 127 M. An unreadable expression opens as an empty one. A
    // list with the right tag but no children opens without rows, while an element with another
    // tag is ignored and the usual single row appears.
    Case cases[] = {
        { "sqrt", storedList ({ { "0.25", "0.5", "c3FydCh4KmEp" } }), 1, "25.0", "32 M", "sqrt(x*a)", "" },
        { "not base64", storedList ({ { "0.5", "0.5", "%%%not base64" } }), 1, "50.0", "64 M", "", "" },
        { "above 1", storedList ({ { "1.7", "-0.3", "" } }), 1, "100.0", "127 M", "", "" },
        { "missing attributes", storedList ({ { "", "", "" } }), 1, "0.00", "0 M", "", "" },
        { "no children", storedList ({}), 0, "", "", "", "You must define at least two points." },
        { "another tag", std::make_unique<juce::XmlElement> ("UserCurves"), 1, "50.0", "64 M", "", "" },
    };
    // storedList always writes the attributes, so they are taken out here to make them truly
    // missing and not just empty. The index ties this to the fourth case: a case added before it
    // has to move the 3.
    cases[3].list->getChildElement (0)->removeAttribute ("knobX");
    cases[3].list->getChildElement (0)->removeAttribute ("knobY");

    for (auto& k : cases)
    {
        Curve c;
        // Set before the designer is built, because the designer creates its rows from the stored
        // list at construction.
        c.editor.setUserCurvePointList (*k.list);
        Designer d (c.editor);

        ASSERT_EQ (d.list().getNumItems(), k.rows) << k.what;
        EXPECT_EQ (d.designer.getMessage(), k.message) << k.what;

        if (k.rows == 0)
        {
            // Without rows the list takes the full visible height of its viewport instead of
            // shrinking to nothing.
            EXPECT_EQ (d.list().getHeight(), d.list().findParentComponentOfClass<juce::Viewport>()->getMaximumVisibleHeight());
            EXPECT_EQ (d.list().createXml()->getNumChildElements(), 0) << "Save then stores an empty list";
            // The checks below read row 0, which does not exist here.
            continue;
        }

        EXPECT_EQ (d.text (0, "labelX"), k.labelX) << k.what;
        EXPECT_EQ (d.text (0, "labelXMIDI"), k.labelXMidi) << k.what;
        EXPECT_EQ (d.row (0).getExpressionText(), k.expression) << k.what;
        EXPECT_EQ (d.control (0, "labelY")->isVisible(), juce::String (k.expression).isEmpty()) << k.what;

        // The assertion ends the test at the first bad point instead of reporting a long run of
        // them. NaN fails it as well, since comparisons with NaN are false.
        for (int i = 0; i < KVVisualScaleEditor::numPoints; ++i)
            ASSERT_TRUE (c.editor.getPoint (i) >= 0.0 && c.editor.getPoint (i) <= 100.0) << k.what << " at " << i;
    }
}

TEST (CurveDesigner, TheStoredElementHoldsTheKnobsAsDoublesAndTheTrimmedExpressionInBase64)
{
    Curve c;
    Designer d (c.editor);
    // The preset moves a and b off their starting values and leaves c alone, so the element shows
    // set and unset knobs side by side.
    d.press (0, "btnLog");
    d.row (0).setExpressionText ("  log(10*b*(x+a/2)) \n", juce::sendNotificationSync);

    const auto list = d.list().createXml();
    ASSERT_EQ (list->getNumChildElements(), 1);
    const auto* e = list->getChildElement (0);
    EXPECT_EQ (e->getTagName(), "UserCurveElement");

    juce::StringArray names;
    for (int i = 0; i < e->getNumAttributes(); ++i)
        names.add (e->getAttributeName (i));
    // The order of the attributes is checked too, as it decides the text that is written out.
    EXPECT_EQ (names.joinIntoString (","), "knobX,knobY,expression,knobA,knobB,knobC");

    EXPECT_EQ (e->getStringAttribute ("knobX"), "0.5");
    // 0.245 is held as a float, and the stored text is that float widened to double, not the
    // rounded 0.245 of the label. Whole values keep one decimal, as 1.0 and 0.0 show.
    EXPECT_EQ (e->getStringAttribute ("knobA"), "0.2450000047683716");
    EXPECT_EQ (e->getStringAttribute ("knobB"), "1.0");
    EXPECT_EQ (e->getStringAttribute ("knobC"), "0.0");
    EXPECT_EQ (e->getStringAttribute ("expression"), "bG9nKDEwKmIqKHgrYS8yKSk=");

    // After Clear the attribute is still there with an empty value, so the list of names stays the
    // same.
    d.press (0, "btnClear");
    EXPECT_EQ (d.list().createXml()->getChildElement (0)->getStringAttribute ("expression"), "");
}

namespace
{
/** Opens the designer through the scale editor's EXP button, as the performer does,
    and runs the action in the dialog. */
void runThroughExpButton (Curve& c, std::function<void (ExpressionDesignerToolEditorComponent&)> action)
{
    juce::String title;

    // Registered before the click, because the dialog opens and ends within it: the title is
    // checked right after. The action has to close the dialog itself, as nothing here does so
    // afterwards.
    uitest::whenModalShows ([&] (juce::Component& modal)
    {
        auto* window = dynamic_cast<juce::DialogWindow*> (&modal);
        auto* designer = window != nullptr ? dynamic_cast<ExpressionDesignerToolEditorComponent*> (window->getContentComponent()) : nullptr;

        // Some other modal window came up. It is dismissed so that the click can return, and the
        // title stays empty, which fails the check at the end.
        if (designer == nullptr)
        {
            modal.exitModalState (0);
            return true;
        }

        // Read before the action runs, since the action closes the window.
        title = window->getName();
        action (*designer);
        return true;
    });

    auto* exp = dynamic_cast<juce::Button*> (c.editor.findControl ("btnExpressions"));
    ASSERT_NE (exp, nullptr);
    EXPECT_TRUE (exp->isEnabled());
    uitest::click (*exp);
    EXPECT_EQ (title, "Curve Designer");
}

// Does nothing when the designer has no button of that name.
void clickNamed (ExpressionDesignerToolEditorComponent& designer, const juce::String& name)
{
    if (auto* button = dynamic_cast<juce::Button*> (designer.findControl (name)))
        uitest::click (*button);
}
} // namespace

TEST (CurveDesigner, SaveKeepsTheCurveAndReopeningShowsTheSameRows)
{
    Curve c;
    std::vector<double> during;

    runThroughExpButton (c, [&] (ExpressionDesignerToolEditorComponent& designer)
    {
        auto& list = designer.getListPanel();
        // Makes three rows, the new ones starting as copies of the last. Their X knobs are then
        // spread to 0.7 and 1.0, so the points rise from left to right.
        list.addNewItem();
        list.addNewItem();
        list.getItem (1)->getKnob (Item::knobX).setWidgetValue (0.7f, false);
        list.getItem (2)->getKnob (Item::knobX).setWidgetValue (1.0f, false);
        list.getItem (2)->getKnob (Item::knobY).setWidgetValue (0.2f, false);
        uitest::click (*dynamic_cast<juce::Button*> (list.getItem (1)->findControl ("btnSqrt")));
        // A copy taken just before the closing click. Comparing it with the curve afterwards shows
        // that closing the dialog changes no point.
        during.assign (c.editor.getPoints().begin(), c.editor.getPoints().end());
        clickNamed (designer, "btnClose");
    });

    EXPECT_EQ (std::vector<double> (c.editor.getPoints().begin(), c.editor.getPoints().end()), during)
        << "the curve computed in the dialog stays";
    const auto stored = c.editor.getUserCurvePointList().createDocument ({}, false, false);
    EXPECT_EQ (c.editor.getUserCurvePointList().getNumChildElements(), 3);
    EXPECT_NE (c.editor.createXml()->getChildByName ("UserCurvePointList"), nullptr) << "KVSCALE carries the list";

    // The stored form read back into another curve opens the same rows.
    KVVisualScaleEditor copy (0.0, 100.0, 0.0, {});
    // The designer below is built after this, because it reads its rows from the restored list.
    ASSERT_TRUE (copy.restoreFromXml (*c.editor.createXml(), true).wasOk());
    Designer reopened (copy);
    ASSERT_EQ (reopened.list().getNumItems(), 3);
    EXPECT_EQ (reopened.text (1, "labelX"), "70.0");
    EXPECT_EQ (reopened.row (1).getExpressionText(), "sqrt(x*a)");
    EXPECT_FLOAT_EQ (reopened.row (1).getKnobValue (Item::knobA), 0.678f);
    EXPECT_EQ (reopened.text (2, "labelX"), "100.0");
    EXPECT_EQ (reopened.text (2, "labelY"), "20.0");
    // Comparing the whole text also covers what is not looked at above, such as the exact knob
    // values of the first row.
    EXPECT_EQ (reopened.list().createXml()->createDocument ({}, false, false), stored);
}

TEST (CurveDesigner, CancelEscapeAndCloseLeaveTheStoredCurveExactlyAsItWas)
{
    // The Cancel button, the Escape key and the window's close button. The last two go through the
    // dialog window, not through a control of the designer.
    const std::function<void (ExpressionDesignerToolEditorComponent&)> endings[] = {
        [] (ExpressionDesignerToolEditorComponent& d) { clickNamed (d, "btnCancel"); },
        [] (ExpressionDesignerToolEditorComponent& d) { d.findParentComponentOfClass<juce::DialogWindow>()->escapeKeyPressed(); },
        [] (ExpressionDesignerToolEditorComponent& d) { d.findParentComponentOfClass<juce::DialogWindow>()->closeButtonPressed(); },
    };

    for (auto& ending : endings)
    {
        Curve c;
        // A curve with a designed list, a narrowed range and a colour of its own.
        c.editor.setUserCurvePointList (*storedList ({ { "0.4", "0.9", "" }, { "1.0", "0.3", "eA==" } }));
        // The points are set to a shape that the stored list would not produce. A cancel that
        // merely recomputed the curve from the list would therefore be noticed.
        c.editor.setCurveFromFunction (KVVisualScaleEditor::sineShape, 10.0, 80.0, true);
        c.editor.setCurveColour (0xff228b22);
        // The text covers points, list, range and colour together, so one comparison finds a
        // difference in whichever of them was not put back.
        const auto before = c.editor.createDocumentText();

        runThroughExpButton (c, [&] (ExpressionDesignerToolEditorComponent& designer)
        {
            auto& list = designer.getListPanel();
            list.addNewItem();
            list.getItem (0)->getKnob (Item::knobY).setWidgetValue (0.1f, false);
            // Two rows were stored and one was added, so index 2 is the new one.
            uitest::click (*dynamic_cast<juce::Button*> (list.getItem (2)->findControl ("btnSin")));
            // Without this the test would also pass if the designer had never touched the curve.
            EXPECT_NE (c.editor.createDocumentText(), before) << "the curve follows the designer";
            // Comes last, because it closes the dialog that holds the designer.
            ending (designer);
        });

        EXPECT_EQ (c.editor.createDocumentText(), before);
    }
}

TEST (CurveDesignerScreenshots, EmptyThreeRowsAndAnError)
{
    uitest::SystemLook look;

    {
        Curve c;
        // An empty list with the right tag opens without rows. A curve without a stored list would
        // show the usual first row.
        c.editor.setUserCurvePointList (*storedList ({}));
        Designer d (c.editor);
        // Lets pending messages run before the picture is taken.
        kvtest::pump (30);
        EXPECT_TRUE (kvtest::saveScreenshot (d.designer, "curve-designer-empty").existsAsFile());
    }
    {
        Curve c;
        Designer d (c.editor);
        d.pressTop ("btnNewSegment");
        d.pressTop ("btnNewSegment");
        // The rows get rising X positions of 0.25, 0.55 and 1.0, and the middle one a formula, so
        // the picture shows rows with and without their Y knob.
        d.turn (0, Item::knobX, 0.25f);
        d.turn (0, Item::knobY, 0.6f);
        d.turn (1, Item::knobX, 0.55f);
        d.press (1, "btnSin");
        d.turn (2, Item::knobX, 1.0f);
        d.turn (2, Item::knobY, 0.3f);
        kvtest::pump (30);
        EXPECT_TRUE (kvtest::saveScreenshot (d.designer, "curve-designer-three-rows").existsAsFile());
        EXPECT_TRUE (kvtest::saveScreenshot (c.editor, "curve-designer-three-rows-curve").existsAsFile());
    }
    {
        Curve c;
        Designer d (c.editor);
        // The missing bracket keeps the formula from compiling, which puts the message into the
        // picture.
        d.row (0).setExpressionText ("sin(x", juce::sendNotificationSync);
        kvtest::pump (30);
        EXPECT_EQ (d.designer.getMessage(), "Invalid expression.");
        EXPECT_TRUE (kvtest::saveScreenshot (d.designer, "curve-designer-error").existsAsFile());
    }
}
