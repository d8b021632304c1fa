#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/*
    One compiled formula of the curve designer over the variables x, a, b and c.

    The language: numbers as the C library's strtod reads them, the variables, the
    operators + - * / % ^ (all left-associative; unary signs bind tighter than "^", so
    -2^2 is 4 and 2^3^2 is 64), "," (the value of its right side), parentheses and the
    built-in functions abs acos asin atan atan2 cos cosh e exp fac ln log log10 ncr npr
    pi pow sign sin sinh sqrt tan tanh. A one-argument function takes the following
    power as its argument ("sin x^2" is (sin x)^2). Only lower-case letters form names.
    x/0 is 0; other domain errors give NaN or infinity.

    compile builds a tree of nodes and folds every part without variables into a
    constant. Formulas nesting deeper than maxDepth are refused, so that neither the
    parser nor evaluation can run out of stack on a hostile text.

    Threads: one thread at a time; a compiled expression holds no global state.
*/
class CurveExpression
{
public:
    /** The deepest tree a formula may make (nested parentheses, chains of operators). */
    static constexpr int maxDepth = 1000;

    /** The deepest nesting of parentheses and function arguments a formula may have. */
    static constexpr int maxNesting = 256;

    CurveExpression();
    ~CurveExpression();

    /** Compiles the text, dropping any earlier tree; false (and no tree) when the text
        is not a valid formula. Stores a, b and c on success. */
    bool compile (const juce::String& text, double a, double b, double c);

    /** The formula's value for the current x, a, b and c; NaN without a tree. */
    double evaluate() const;

    bool isCompiled() const noexcept   { return root != nullptr; }

    /** True when the compiled tree is a single constant (no variables remained). */
    bool isConstant() const noexcept;

    double x = 0.0, a = 0.0, b = 0.0, c = 0.0;

    /** One node of the tree: a constant, a variable or a function call. */
    struct ExpressionNode
    {
        enum class Kind { constant, variable, function };

        using Function0 = double (*)();
        using Function1 = double (*) (double);
        using Function2 = double (*) (double, double);

        Kind kind = Kind::constant;
        double value = 0.0;
        const double* variable = nullptr;
        int arity = 0;
        Function0 f0 = nullptr;
        Function1 f1 = nullptr;
        Function2 f2 = nullptr;
        bool pure = true;
        int depth = 1;
        std::vector<std::unique_ptr<ExpressionNode>> arguments;

        double evaluate() const;
    };

private:
    std::unique_ptr<ExpressionNode> root;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CurveExpression)
};
