// The dial-pad value labels without the keypad: each kind's validation, applying,
// stepping and clamping, and drag stepping.
#include "ui/BarBeatLabelWithDialpad.h"
#include "ui/DblLabelWithDialpad.h"
#include "ui/DblMidiLabelWithDialpad.h"
#include "ui/HourMinuteSecondWithDialpad.h"
#include "ui/IPAddressLabelWithDialpad.h"
#include "ui/IntLabelWithDialpad.h"
#include "ui/NoteLabelWithDialpad.h"
#include "ui/StringLabelWithDialpad.h"

#include "UiTestSupport.h"

#include <gtest/gtest.h>

using Label = KVTouchKeypad::LabelWithDialpad;

namespace
{
enum class Kind { integer, note, real, text, percent, ip, barBeat, time };

// The return type is the base class, so the table loops drive all eight kinds through one
// interface. Field dereferences the result at once, so a new enumerator needs a case here; the
// fallback return gives a null pointer.
std::unique_ptr<Label> make (Kind kind, const juce::String& text)
{
    switch (kind)
    {
        case Kind::integer: return std::make_unique<KVTouchKeypad::IntLabelWithDialpad> ("l", text);
        case Kind::note:    return std::make_unique<KVTouchKeypad::NoteLabelWithDialpad> ("l", text);
        case Kind::real:    return std::make_unique<KVTouchKeypad::DblLabelWithDialpad> ("l", text);
        case Kind::text:    return std::make_unique<KVTouchKeypad::StringLabelWithDialpad> ("l", text);
        case Kind::percent: return std::make_unique<KVTouchKeypad::DblMidiLabelWithDialpad> ("l", text);
        case Kind::ip:      return std::make_unique<KVTouchKeypad::IPAddressLabelWithDialpad> ("l", text);
        case Kind::barBeat: return std::make_unique<KVTouchKeypad::BarBeatLabelWithDialpad> ("l", text);
        case Kind::time:    return std::make_unique<KVTouchKeypad::HourMinuteSecondWithDialpad> ("l", text);
    }
    return {};
}

/** A label of a kind with what its owner heard. */
struct Field
{
    // The callback captures this, so a Field has to stay where it was built. Moving one would
    // leave the label writing into the old object's list.
    Field (Kind kind, const juce::String& text, bool ranged = false, double minimum = 0, double maximum = 0)
        : label (make (kind, text))
    {
        // Labels without a range never see setRange, so the rows marked none test the behaviour of
        // a label as built, not that of a range from 0 to 0.
        if (ranged)
            label->setRange (minimum, maximum, "-1234567890.:");

        label->onValueEntered = [this] (juce::String t, double v) { entered.push_back ({ t, v }); };
    }

    std::unique_ptr<Label> label;
    // One pair is added per callback, so the size doubles as the number of times the owner was
    // notified.
    std::vector<std::pair<juce::String, double>> entered;
};

// The flag is needed because 0 to 0 could itself be a range; minimum and maximum are ignored while
// it is false.
struct Range { bool set; double minimum, maximum; };
const Range none { false, 0, 0 };
} // namespace

TEST (DialpadLabels, EntriesAreValidatedAndApplied)
{
    // For a rejected entry, shown is "7", the text each label starts with, and value is not
    // checked.
    struct Case { Kind kind; Range range; juce::String entry; bool accepted; juce::String shown; double value; };
    // The shown text and the reported value are separate expectations. "3.14" is shown as "3.1"
    // but reported as 3.14, and "64m" gives 64 * 100 / 127 = 50.3937..., shown as "50.39". Note
    // names resolve to numbers: "C3" is 60 and "c-2", five octaves of 12 lower, is 0. Text,
    // address, bar and time rows report 0, so their owner has to use the text.
    const Case cases[] = {
        { Kind::integer, { true, 2, 128 }, "64",      true,  "64",      64 },
        { Kind::integer, { true, 2, 128 }, "129",     false, "7",       0 },
        { Kind::integer, { true, 2, 128 }, "1",       false, "7",       0 },
        { Kind::integer, none,             " -12 ",   true,  "-12",     -12 },
        { Kind::integer, none,             "1.5",     false, "7",       0 },
        { Kind::note,    none,             "60",      true,  "60",      60 },
        { Kind::note,    none,             "C3",      true,  "60",      60 },
        { Kind::note,    none,             "c-2",     true,  "0",       0 },
        { Kind::note,    none,             "128",     false, "7",       0 },
        { Kind::note,    { true, 0, 10 },  "100",     true,  "100",     100 },     // the note rule ignores the range
        { Kind::real,    none,             "1.5",     true,  "1.5",     1.5 },
        { Kind::real,    none,             "2,5",     true,  "2.5",     2.5 },
        { Kind::real,    none,             "3.14",    true,  "3.1",     3.14 },
        { Kind::real,    { true, 0, 10 },  "10.5",    false, "7",       0 },
        { Kind::real,    none,             "1e3",     false, "7",       0 },
        { Kind::text,    none,             "any text", true, "any text", 0 },
        { Kind::percent, none,             "64m",     true,  "50.39",   64.0 * 100.0 / 127.0 },
        { Kind::percent, none,             "50",      true,  "50.00",   50 },
        { Kind::percent, none,             "12,5",    true,  "12.50",   12.5 },
        { Kind::percent, none,             "150",     false, "7",       0 },
        { Kind::percent, none,             "200m",    false, "7",       0 },
        { Kind::ip,      none,             "192.168.1.10", true, "192.168.1.10", 0 },
        { Kind::ip,      none,             "256.1.1.1", false, "7",     0 },
        { Kind::ip,      none,             "1.2.3",   false, "7",       0 },
        { Kind::barBeat, none,             "12:3",    true,  "12:3",    0 },
        { Kind::barBeat, none,             "0:1",     false, "7",       0 },
        { Kind::time,    none,             "1:30",    true,  "1:30",    0 },
        { Kind::time,    none,             "1:75",    false, "7",       0 },
    };

    for (auto& c : cases)
    {
        // A new label per row keeps the text and the callback count from carrying over to the next
        // entry.
        Field f (c.kind, "7", c.range.set, c.range.minimum, c.range.maximum);

        // This call comes first, while the text is still "7". A callback from it would also be
        // caught below, where an accepted entry must have reported exactly once over both calls
        // and a rejected one not at all.
        f.label->applyKeypadEntry (c.entry, false);
        EXPECT_EQ (f.label->getText(), "7") << "without notify only validates: " << c.entry;

        f.label->applyKeypadEntry (c.entry, true);
        EXPECT_EQ (f.label->getText(), c.shown) << c.entry;

        if (c.accepted)
        {
            // An ASSERT, because the next line reads the first element. A failure here ends the
            // whole test, so the remaining rows are not run.
            ASSERT_EQ (f.entered.size(), 1u) << c.entry;
            EXPECT_NEAR (f.entered[0].second, c.value, 1.0e-9) << c.entry;
        }
        else
        {
            EXPECT_TRUE (f.entered.empty()) << c.entry;
        }
    }
}

TEST (DialpadLabels, StepsAreClampedToTheRange)
{
    // The number of calls is listed apart from the text because a step can notify without changing
    // anything: "1:1" by -1 stays "1:1" with one call, while "99999:1" stays with none.
    struct Case { Kind kind; Range range; juce::String start; int direction; bool shift; juce::String after; int calls; };
    // Clamping happens on the result: 120 + 16 = 136 becomes 128. A value with "m" is stepped
    // before it is converted: "64m" goes to 65, and 65 * 100 / 127 = 51.18, whereas a step on the
    // percentage would give 51.39. Likewise "127m" by 5 stops at 127, which is 100.00. A step on
    // "12:3" raises the first number and sets the second back to 1.
    const Case cases[] = {
        { Kind::integer, { true, 2, 128 }, "128", 1,  false, "128", 0 },   // at the limit: nothing
        { Kind::integer, { true, 2, 128 }, "128", -1, false, "127", 1 },
        { Kind::integer, { true, 2, 128 }, "2",   -1, false, "2",   0 },
        { Kind::integer, { true, 2, 128 }, "120", 16, false, "128", 1 },   // clamped
        { Kind::integer, { true, 2, 128 }, "50",  0,  false, "50",  0 },   // with a range a zero step does nothing
        { Kind::integer, none,             "5",   0,  false, "5",   1 },   // without one it applies again
        { Kind::note,    none,             "60",  -4, false, "56",  1 },
        { Kind::real,    none,             "1.5", 1,  false, "2.5", 1 },
        { Kind::real,    none,             "1.5", 1,  true,  "1.6", 1 },   // Shift: tenths
        { Kind::real,    { true, 0, 10 },  "9.5", 1,  false, "10.0", 1 },
        { Kind::percent, none,             "50.00", 1, false, "51.00", 1 },
        { Kind::percent, none,             "64m", 1,  false, "51.18", 1 },  // a MIDI value steps as one
        { Kind::percent, none,             "127m", 5, false, "100.00", 1 },
        { Kind::ip,      none,             "192.168.1.255", 1, false, "192.168.1.255", 1 },
        { Kind::ip,      none,             "192.168.1.9", 1,   false, "192.168.1.10", 1 },
        { Kind::ip,      none,             "no number", 1,     false, "no number", 0 },
        { Kind::barBeat, none,             "12:3", 1,     false, "13:1", 1 },
        { Kind::barBeat, none,             "1:1", -1,     false, "1:1", 1 },
        { Kind::barBeat, none,             "99999:1", -1, false, "99999:1", 0 },
        { Kind::time,    none,             "1:30", 1,     false, "1:30", 1 },
        { Kind::time,    none,             "1:75", 1,     false, "1:75", 0 },
        { Kind::text,    none,             "abc", 1,      false, "abc", 0 },
    };

    for (auto& c : cases)
    {
        Field f (c.kind, c.start, c.range.set, c.range.minimum, c.range.maximum);

        // stepValue takes no modifier argument, so Shift is simulated through JUCE's global state.
        // It has to be put back after the step, or the following rows would run with Shift held as
        // well.
        const auto saved = juce::ModifierKeys::currentModifiers;
        if (c.shift)
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

        f.label->stepValue (c.direction, true);
        juce::ModifierKeys::currentModifiers = saved;

        EXPECT_EQ (f.label->getText(), c.after) << c.start << " by " << c.direction;
        EXPECT_EQ ((int) f.entered.size(), c.calls) << c.start << " by " << c.direction;
    }

    // Stepping without notify changes nothing while the keypad is closed.
    Field quiet (Kind::integer, "5");
    quiet.label->stepValue (1, false);
    EXPECT_EQ (quiet.label->getText(), "5");
}

TEST (DialpadLabels, DraggingStepsQuadratically)
{
    Field f (Kind::integer, "0");
    auto& label = *f.label;
    // The height of 200 keeps the press at 100 and all the moves, 60 to 99, inside the label.
    label.setBounds (0, 0, 60, 200);

    const juce::Point<float> press (10.0f, 100.0f);
    label.mouseDown (uitest::mouseAt (label, press, juce::ModifierKeys::leftButtonModifier, press));

    // dragStartY is the position the next distance is measured from; -1 means that no drag has
    // begun.
    struct Move { float y; juce::String value; int dragStartY; };
    // The steps fit the squared distance divided by 25: 5 pixels give 1, 10 give 4, 20 give 16,
    // and 2 give 0.16, which is no step. Distances run from the last position that stepped, not
    // from the press: 90 to 80 counts as 10 pixels, although the press was at 100. The rows
    // therefore build on each other and cannot be reordered.
    const Move moves[] = {
        { 99.0f, "0",  -1 },   // under the 4-pixel threshold
        { 95.0f, "0",  95 },   // past it: the first position is remembered
        { 90.0f, "1",  90 },   // 5 pixels up: 1 step
        { 80.0f, "5",  80 },   // 10 pixels: 4 steps
        { 60.0f, "21", 60 },   // 20 pixels: 16 steps
        { 62.0f, "21", 60 },   // 2 pixels down: less than a step, the start stays
        { 65.0f, "20", 65 },   // 5 pixels down from there: 1 step down
    };

    for (auto& m : moves)
    {
        label.mouseDrag (uitest::mouseAt (label, { 10.0f, m.y }, juce::ModifierKeys::leftButtonModifier, press, true));
        EXPECT_EQ (label.getText(), m.value) << m.y;
        EXPECT_EQ (label.dragStartY, m.dragStartY) << m.y;
    }

    // Releasing has to clear the remembered position, or the next drag would measure its first
    // distance from 65.
    label.mouseUp (uitest::mouseAt (label, { 10.0f, 65.0f }, {}, press, true));
    EXPECT_EQ (label.dragStartY, -1);
    EXPECT_FALSE (KVTouchKeypad::isTouchKeypadShowingFor (&label)) << "a press that stepped opens no keypad";

    // A finer divisor, and the kinds that do not drag.
    label.setDragSensitivity (100.0f);
    // 100 is taken over as it is. The check after the next two calls covers both of them, since
    // either value getting through would replace it.
    EXPECT_EQ (label.dragDivisor, 100.0f);
    label.setDragSensitivity (250.0f);
    label.setDragSensitivity (0.5f);
    EXPECT_EQ (label.dragDivisor, 100.0f) << "outside [1, 250) ignored";

    Field time (Kind::time, "1:30");
    // The drag below covers 80 pixels, far beyond the threshold, so a start position still at -1
    // shows that this kind ignores drags.
    EXPECT_FALSE (time.label->dragStepping);
    time.label->mouseDown (uitest::mouseAt (*time.label, press, juce::ModifierKeys::leftButtonModifier, press));
    time.label->mouseDrag (uitest::mouseAt (*time.label, { 10.0f, 20.0f }, juce::ModifierKeys::leftButtonModifier, press, true));
    EXPECT_EQ (time.label->dragStartY, -1);

    // A Shift-click calls the owner instead of opening the keypad; without a function it does nothing.
    int shiftClicks = 0;
    label.onShiftClick = [&] { ++shiftClicks; };
    uitest::click (label, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (shiftClicks, 1);
    // Clearing the function tests the empty case and also drops the reference to the local
    // counter.
    label.onShiftClick = nullptr;
    uitest::click (label, juce::ModifierKeys::shiftModifier);
    // Unlike the earlier check for this label, this one concerns the shared keypad, so one left
    // over from other code in the same process would fail it too.
    EXPECT_EQ (KVTouchKeypad::getSharedKeypadIfExists(), nullptr) << "no keypad was made";
}

TEST (DialpadLabels, ValuesAreReadFromTheText)
{
    KVTouchKeypad::IntLabelWithDialpad integer ("i", "12 bars");
    // Only the leading number counts: " bars" is ignored here, and so are the leading space and
    // the "x" of " 2.75x" below. The text itself is returned unchanged.
    EXPECT_EQ (getLabelIntValue (&integer), 12);
    EXPECT_EQ (getLabelText (&integer), "12 bars");
    integer.setValue (-3, juce::dontSendNotification);
    EXPECT_EQ (integer.getText(), "-3");

    KVTouchKeypad::DblLabelWithDialpad real ("d", " 2.75x");
    EXPECT_DOUBLE_EQ (getLabelDoubleValue (&real), 2.75);
    real.setValue (0.25, juce::dontSendNotification);
    // The expected text is built with JUCE's own one-decimal formatting, so the test does not
    // depend on whether 0.25 becomes 0.2 or 0.3.
    EXPECT_EQ (real.getText(), juce::String (0.25, 1));

    // A null label reads as 0, so callers need no check of their own.
    EXPECT_EQ (getLabelIntValue (nullptr), 0);
    EXPECT_EQ (real.findColour (juce::Label::backgroundColourId), juce::Colour (0x20ffffff));
    // The two are integer and real; adding another label to this test changes the number.
    EXPECT_EQ (KVTouchKeypad::getLabelCount(), 2);
}
