// The plain copy of a widget's scale curve that parameter writes read on any thread:
// it must give what the editor's own look-up gives, for the straight line a widget
// starts with and for every curve published after it, whichever slot holds it.

#include "widgets/WidgetScaleCurve.h"

#include <gtest/gtest.h>

namespace
{
/** Every index's input, a half either side of some, and inputs outside the range. */
std::vector<double> inputsOf (const KVVisualScaleEditor& editor)
{
    std::vector<double> inputs { editor.getMinimum() - 1.0, editor.getMaximum() + 1.0,
                                 editor.getMinimum() - 0.4 / editor.getInputScale() };

    for (int i = 0; i <= KVVisualScaleEditor::lastIndex; ++i)
    {
        const auto input = editor.getMinimum() + i / editor.getInputScale();
        inputs.push_back (input);
        inputs.push_back (input + 0.5 / editor.getInputScale());
    }

    return inputs;
}

void expectSamplesOf (const WidgetScaleCurve& curve, const KVVisualScaleEditor& editor, const char* what)
{
    for (const auto input : inputsOf (editor))
    {
        const auto s = curve.sample (input);
        ASSERT_EQ (s.output, editor.lookUpOutput (input)) << what << ", input " << input;
        ASSERT_EQ (curve.output (input), s.output) << what << ", input " << input;
        ASSERT_EQ (s.outputLow, editor.getOutputLow()) << what;
        ASSERT_EQ (s.outputHigh, editor.getOutputHigh()) << what;
    }
}
} // namespace

TEST (WidgetScaleCurve, SamplesAsTheEditorsLookUpThroughEveryPublishInBothSlots)
{
    KVVisualScaleEditor editor (0.0, 100.0, 0.0, {});
    WidgetScaleCurve curve;

    expectSamplesOf (curve, editor, "the new widget's straight line");

    // The first publish fills the other slot, the second the slot the straight line was
    // published in: neither may still read the straight line.
    editor.reverseCurve();
    curve.publish (editor);
    expectSamplesOf (curve, editor, "the reversed curve");

    editor.setCurveFromFunction (KVVisualScaleEditor::sineShape, 20.0, 70.0, true);
    curve.publish (editor);
    expectSamplesOf (curve, editor, "a sine between 20 and 70");

    editor.setCurveFromFunction (KVVisualScaleEditor::linearShape, 0.0, 100.0, true);
    curve.publish (editor);
    expectSamplesOf (curve, editor, "the straight line published from the editor");
    EXPECT_EQ (curve.getPublishCount(), 4u);
}
