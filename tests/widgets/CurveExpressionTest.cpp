/*
 * Checks the curve formulas from their text up to the curve they draw. The first tests compile
 * texts with CurveExpression and compare the result with worked values, refused texts and domain
 * errors included. The later ones hand formulas and points to KVVisualScaleEditor and read the
 * curve back by index. An expression is used in a fixed order: compile() takes the text with the
 * values of a, b and c, then x is set, then evaluate() is called. The curve runs over the indices
 * 0 to 1000, so 50 on the designer's 0..100 axis is index 500.
 */
#include "widgets/CurveExpression.h"
#include "widgets/KVVisualScaleEditor.h"

#include <gtest/gtest.h>
#include <cmath>
#include <limits>

namespace
{
    constexpr double inf = std::numeric_limits<double>::infinity();

    // Compiles with a, b and c at 0 and evaluates at x. A text that does not compile is recorded
    // as a failure here, because evaluate() then gives NaN and the tests that expect NaN would
    // otherwise pass on it.
    double valueOf (const juce::String& text, double x = 0.0)
    {
        CurveExpression e;

        if (! e.compile (text, 0.0, 0.0, 0.0))
            ADD_FAILURE() << "did not compile: " << text;

        e.x = x;
        return e.evaluate();
    }

    bool compiles (const juce::String& text)
    {
        CurveExpression e;
        return e.compile (text, 0.0, 0.0, 0.0);
    }
}

TEST (CurveExpression, PrecedenceAndAssociativity)
{
    // Powers group from the left: 2^3^2 is (2^3)^2 = 64, not 2^9 = 512. A sign binds tighter than
    // a power, so -2^2 is (-2)^2 = 4. % ranks with * and /, so 7%4*2 is 3*2 = 6. A comma outside
    // an argument list gives its last value.
    const std::vector<std::pair<const char*, double>> cases {
        { "2^3^2", 64.0 }, { "-2^2", 4.0 }, { "2^-1", 0.5 }, { "--3", 3.0 }, { "+-+3", -3.0 },
        { "1+2*3", 7.0 }, { "(1+2)*3", 9.0 }, { "10-4-3", 3.0 }, { "64/4/2", 8.0 }, { "7%4*2", 6.0 },
        { "1,2", 2.0 }, { "(1,2)*3", 6.0 }, { "2*-3", -6.0 }, { " 1 +\t2\r\n", 3.0 },
        { ".5", 0.5 }, { "1e-1", 0.1 }, { "2.5e1", 25.0 },
        { "sin 0", 0.0 }, { "sqrt 4^2", 4.0 }, { "abs -3", 3.0 },
    };

    for (auto [text, expected] : cases)
        EXPECT_DOUBLE_EQ (valueOf (text), expected) << text;
}

TEST (CurveExpression, BuiltIns)
{
    // log is the base 10 logarithm and ln the natural one. fac(12) = 479001600 is the last
    // factorial that fits a signed 32-bit integer, and from 13 on the result is infinity instead
    // of a wrapped number, for huge arguments too.
    const std::vector<std::pair<const char*, double>> cases {
        { "pi", 3.141592653589793 }, { "pi()", 3.141592653589793 }, { "e", 2.718281828459045 },
        { "log(100)", 2.0 }, { "log10(1000)", 3.0 }, { "ln(e)", 1.0 }, { "exp(0)", 1.0 },
        { "atan2(1,1)", std::atan2 (1.0, 1.0) }, { "pow(2,10)", 1024.0 }, { "cos(0)", 1.0 }, { "cosh(0)", 1.0 },
        { "tan(0)", 0.0 }, { "tanh(0)", 0.0 }, { "sinh(0)", 0.0 }, { "asin(1)", std::asin (1.0) },
        { "acos(1)", 0.0 }, { "atan(1)", std::atan (1.0) },
        { "sign(-4)", -1.0 }, { "sign(4)", 1.0 }, { "sign(0)", 0.0 }, { "sign(0/0)", 0.0 },
        { "fac(0)", 1.0 }, { "fac(5)", 120.0 }, { "fac(12)", 479001600.0 }, { "fac(13)", inf }, { "fac(5000000000)", inf },
        { "ncr(5,2)", 10.0 }, { "ncr(10,0)", 1.0 }, { "ncr(10,10)", 1.0 }, { "ncr(20,10)", 184756.0 }, { "ncr(34,17)", inf } /* an intermediate product overflows */,
        { "npr(5,2)", 20.0 },
    };

    for (auto [text, expected] : cases)
        EXPECT_DOUBLE_EQ (valueOf (text), expected) << text;
}

TEST (CurveExpression, DomainErrors)
{
    // Division by zero gives 0 whatever the sign of the zero, while the remainder by zero gives
    // NaN. The curve tests below depend on this difference.
    EXPECT_EQ (valueOf ("x/0", 5.0), 0.0);
    EXPECT_EQ (valueOf ("x/-0", 5.0), 0.0);
    EXPECT_TRUE (std::isnan (valueOf ("x%0", 5.0)));
    EXPECT_TRUE (std::isnan (valueOf ("sqrt(-1)")));
    EXPECT_EQ (valueOf ("ln(0)"), -inf);
    EXPECT_TRUE (std::isnan (valueOf ("fac(-1)")));
    EXPECT_TRUE (std::isnan (valueOf ("ncr(2,3)")));
    EXPECT_TRUE (std::isnan (valueOf ("ncr(-1,0)")));
}

TEST (CurveExpression, MalformedTextIsRefused)
{
    // Names are case-sensitive, a product needs its *, and the argument count must match. The form
    // without brackets works for one argument, as "sin 0" above, but not for two, so "atan2 1,2"
    // is refused.
    for (auto text : { "", "pi(", "pi(1)", "Sin(x)", "ceil(x)", "floor(x)", "atan2(1)", "atan2(1,2,3)", "atan2 1,2",
                       "(1+2", "1+2)", "1+", "*2", "2x", "x y", "foo", "#", "1 $ 2", "sin", "(", ",", "x__", "é" })
        EXPECT_FALSE (compiles (text)) << text;

    // The same object is compiled twice: a refused text must not leave the earlier x+1 in place,
    // or a caller would go on drawing the old formula.
    CurveExpression e;
    ASSERT_TRUE (e.compile ("x+1", 0, 0, 0));
    EXPECT_FALSE (e.compile ("x+", 0, 0, 0));
    EXPECT_FALSE (e.isCompiled()) << "a failed compile leaves no tree";
    EXPECT_TRUE (std::isnan (e.evaluate()));
}

TEST (CurveExpression, HostileNestingIsRefusedNotACrash)
{
    // Nesting is bounded for brackets, for bracketless calls and for long sums, as 1+1+1 also
    // grows one level per term. The bound lies somewhere between the 100 brackets accepted at the
    // end and the 100000 refused here.
    EXPECT_FALSE (compiles (juce::String::repeatedString ("(", 100000) + "1" + juce::String::repeatedString (")", 100000)));
    EXPECT_FALSE (compiles ("1" + juce::String::repeatedString ("+1", 100000)));
    EXPECT_FALSE (compiles (juce::String::repeatedString ("sin ", 100000) + "x"));
    EXPECT_TRUE (compiles (juce::String::repeatedString ("-", 100000) + "x")) << "signs fold into one negation";
    EXPECT_DOUBLE_EQ (valueOf (juce::String::repeatedString ("(", 100) + "2" + juce::String::repeatedString (")", 100)), 2.0);
}

TEST (CurveExpression, VariablesAndFolding)
{
    CurveExpression e;
    ASSERT_TRUE (e.compile ("a*x+b-c", 2.0, 3.0, 1.0));
    // a, b and c are fixed by compile(), x may change between evaluations: 2*5+3-1 = 12.
    e.x = 5.0;
    EXPECT_DOUBLE_EQ (e.evaluate(), 12.0);
    EXPECT_FALSE (e.isConstant());

    ASSERT_TRUE (e.compile ("sin(pi/2)*4+ncr(4,2)", 0, 0, 0));
    EXPECT_TRUE (e.isConstant()) << "a formula without variables folds into one constant";
    // sin(pi/2)*4 is 4 and ncr(4,2) is 6.
    EXPECT_DOUBLE_EQ (e.evaluate(), 10.0);
}

//==============================================================================
TEST (CurveDesignerSegments, PrepareExpressionText)
{
    // An x is replaced unless it is part of a word: "exp", "max" and "xx" keep theirs, but a digit
    // before or after does not protect it. Dividing by 1000.0 turns the point index into a
    // fraction from 0 to 1.
    const std::vector<std::pair<const char*, const char*>> cases {
        { "x", "(x/1000.0)" }, { "exp(x)", "exp((x/1000.0))" }, { "2x", "2(x/1000.0)" }, { "max", "max" },
        { "x^2+x", "(x/1000.0)^2+(x/1000.0)" }, { "xx", "xx" }, { "x1", "(x/1000.0)1" },
    };

    for (auto [text, expected] : cases)
        EXPECT_EQ (KVVisualScaleEditor::prepareExpressionText (text), juce::String (expected)) << text;

    KVVisualScaleEditor curve (0.0, 100.0, 0.0, {});
    // "2x" becomes "2(x/1000.0)", which the parser refuses because it knows no implied product.
    EXPECT_EQ (curve.applyExpressionToRange (0, 1000, "2x", 0, 0, 0), "Invalid expression.");
}

TEST (CurveDesignerSegments, ExpressionFillsAFractionOfTheOutputRange)
{
    // The formula's result is a share of the narrowed output range 20..60, not of 0..100: the
    // value is 20 + result * 40, so 0.5 at index 500 gives 40.
    KVVisualScaleEditor curve (0.0, 100.0, 0.0, {});
    curve.setMinimum (20.0, true);
    curve.setMaximum (60.0, true);

    EXPECT_EQ (curve.applyExpressionToRange (0, 1000, "x", 0, 0, 0), "");
    EXPECT_DOUBLE_EQ (curve.getPoint (0), 20.0);
    EXPECT_DOUBLE_EQ (curve.getPoint (500), 40.0);
    EXPECT_DOUBLE_EQ (curve.getPoint (1000), 60.0);

    curve.applyExpressionToRange (0, 1000, "x/0", 0, 0, 0);
    EXPECT_EQ (curve.getPoint (700), 20.0);
    curve.applyExpressionToRange (0, 1000, "x%0", 0, 0, 0);
    EXPECT_EQ (curve.getPoint (700), 20.0) << "NaN takes the output low";
    curve.applyExpressionToRange (0, 1000, "fac(13)", 0, 0, 0);
    EXPECT_EQ (curve.getPoint (700), 60.0) << "infinity is clamped to the output high";
    curve.applyExpressionToRange (0, 1000, "a*2", 0.25, 0, 0);
    EXPECT_DOUBLE_EQ (curve.getPoint (700), 40.0);

    // Indices outside the curve are kept inside it.
    curve.applyExpressionToRange (-500, 5000, "0", 0, 0, 0);
    EXPECT_EQ (curve.getPoint (0), 20.0);
    EXPECT_EQ (curve.getPoint (1000), 20.0);
}

TEST (CurveDesignerSegments, Segments)
{
    KVVisualScaleEditor curve (0.0, 100.0, 0.0, {});
    // Points are given in the 0..100 units of the designer's axes, ten curve indices to the unit.
    // The expression of a point shapes the segment that ends there.
    const auto P = [] (double x, double y, const char* expression = "")
    {
        KVVisualScaleEditor::DesignerPoint point;
        point.x = x;
        point.y = y;
        point.expression = expression;
        return point;
    };

    EXPECT_EQ (curve.applyCurveSegments ({ P (0, 0) }), "You must define at least two points.");
    EXPECT_DOUBLE_EQ (curve.getPoint (500), 50.0) << "nothing changes";

    // Points out of order: the segment runs from the smaller x.
    EXPECT_EQ (curve.applyCurveSegments ({ P (80, 90), P (20, 10) }), "");
    EXPECT_EQ (curve.getPoint (100), 0.0) << "outside every segment: the zero fill";
    EXPECT_DOUBLE_EQ (curve.getPoint (200), 10.0);
    // Between (20, 10) and (80, 90) index 500 is half way: 10 + 80 * 300 / 600 = 50.
    EXPECT_DOUBLE_EQ (curve.getPoint (500), 50.0);
    EXPECT_DOUBLE_EQ (curve.getPoint (800), 90.0);
    EXPECT_EQ (curve.getPoint (900), 0.0);
    EXPECT_EQ (curve.lookUpInputIndex (50.0), 500) << "the map follows the segments";

    // An invalid first formula keeps the zero fill; a valid second one clears the message.
    EXPECT_EQ (curve.applyCurveSegments ({ P (0, 0), P (50, 50, "Sin(x)"), P (100, 100, "x") }), "");
    EXPECT_EQ (curve.getPoint (250), 0.0);
    // The formula x is taken along the whole curve, not from the start of its segment: index 750
    // gives 0.75, so 75.
    EXPECT_DOUBLE_EQ (curve.getPoint (750), 75.0);

    EXPECT_EQ (curve.applyCurveSegments ({ P (0, 0), P (100, 100, "ceil(x)") }), "Invalid expression.");

    // Designer points beyond the axes stay within the curve.
    EXPECT_EQ (curve.applyCurveSegments ({ P (-20, 0), P (150, 100) }), "");
    // The line is laid through the points as given and then cut to the curve, not drawn between
    // clamped ends: index 1000 is 1200 of 1700 steps along, about 70.59.
    EXPECT_EQ (curve.getPoint (1000), 100.0 * (1500.0 - (-200.0) - 500.0) / 1700.0);

    // The block curve starts all marker ("BLOCK") under the zero fill.
    KVVisualScaleEditor block (1.0, 127.0, 0.0, "BLOCK");
    block.applyCurveSegments ({ P (50, 0), P (60, 100) });
    // Index 100 lies outside the one segment and holds the fill value 0, which is below this
    // curve's own minimum of 1.
    EXPECT_EQ (block.getPoint (100), 0.0);
    EXPECT_DOUBLE_EQ (block.getPoint (600), 127.0);
}
