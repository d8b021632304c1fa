/*
 * Fills the math group of the function table with lambdas that scripts reach by name. A lambda
 * takes its arguments off the engine in reverse, the last declared one first, and pushes its
 * result before it returns; ThresholdDetector_Setup pushes nothing. The scalings work in double,
 * and those with an Integer result pass through toInt, directly or by way of roundToInt, so that
 * an out-of-range value is limited. The curve and detector functions pop an object after their
 * plain arguments and work on the state it keeps between calls.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/CurveComponentManager.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/ThresholdDetector.h"
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ctime>

/*
    The math functions: rounding, elementary functions, random numbers, the scalings
    between MIDI values and parameter values, curve components and threshold
    detectors. Run on the thread that runs the script; the random functions share the
    C library's generator, which every prelude build reseeds.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** A double as an Integer result: values beyond the 32-bit range give its ends
        and a NaN gives 0, so that no conversion is ever undefined. */
    std::int32_t toInt (double value) noexcept
    {
        // The NaN test is needed because a NaN compares false with both limits below and would
        // otherwise reach the cast.
        if (std::isnan (value))
            return 0;

        // Both limits are exact as doubles, so only values strictly between them get as far as the
        // cast.
        if (value >= 2147483647.0)
            return std::numeric_limits<std::int32_t>::max();

        if (value <= -2147483648.0)
            return std::numeric_limits<std::int32_t>::min();

        // The cast drops the fraction towards zero: 6.67 gives 6 and -6.67 gives -6. Callers that
        // want rounding use roundToInt.
        return (std::int32_t) value;
    }

    /** Rounds to the nearest integer, halves away from zero. */
    std::int32_t roundToInt (double value) noexcept     { return toInt (std::round (value)); }

    // Integer arguments are converted on the way in, so the result is a double for them too. A NaN
    // fails both comparisons and comes back unchanged.
    double clamp (double v, double lo, double hi) noexcept
    {
        return v < lo ? lo : (v > hi ? hi : v);
    }

    // Registers a function of one double. The captureless lambdas handed in convert to this
    // pointer type, and their double parameter settles which overload of the C++ library function
    // they call.
    void addUnary (Table& t, const char* name, double (*function) (double))
    {
        t[{ G::math, name }] = [function] (RuntimeEngine& e)
        {
            e.pushDouble (function (e.popDouble()));
        };
    }

    double curveValue (const KVVisualScaleEditor& curve, double x)
    {
        // Written as a negation so that a NaN, which fails both comparisons, throws as well.
        if (! (x >= 0.0 && x <= 1.0))
            throw std::out_of_range ("Curve index must be between 0.0 and 1.0");

        // Scripts count from 0 to 1, the curve from 0 to 100 on both axes: x = 0.25 is looked up
        // at 25, and an output of 40 comes back as 0.4.
        return curve.lookUpOutput (100.0 * x) / 100.0;
    }
}

int SystemFunctionRandom::next() noexcept
{
    // The C library's generator gives 31 bits here; its top 15 bits make the range
    // 0 to 32767 that the random functions are defined on.
    return (std::rand() >> 16) & 0x7fff;
}

void SystemFunctionRandom::reseed()
{
    // The seed is the time in whole seconds, so two reseeds within the same second start the same
    // sequence.
    std::srand ((unsigned int) std::time (nullptr));
    (void) std::rand();
}

void SystemFunctionFamilies::addMathFunctions (Table& t)
{
    t[{ G::math, "Round" }] = [] (RuntimeEngine& e)      { e.pushInt (roundToInt (e.popDouble())); };
    t[{ G::math, "IntToFloat" }] = [] (RuntimeEngine& e) { e.pushDouble ((double) e.popInt()); };

    t[{ G::math, "Scale" }] = [] (RuntimeEngine& e)
    {
        // The variables of one declaration are initialised from left to right, so the pops keep
        // their order; as arguments of a single call they would have none that is guaranteed.
        const auto yMax = e.popDouble(), yMin = e.popDouble(), xMax = e.popDouble(), xMin = e.popDouble(), x = e.popDouble();
        // The result is not limited to the target range: with 0..10 mapped to 100..200, x = 5
        // gives 150 and x = 20 gives 300.
        e.pushDouble ((x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin);
    };

    t[{ G::math, "ScaleInt" }] = [] (RuntimeEngine& e)
    {
        const double yMax = e.popInt(), yMin = e.popInt(), xMax = e.popInt(), xMin = e.popInt(), x = e.popInt();
        // Truncates where ScaleRangeEx rounds: 2 from 0..3 to 0..10 is 6.67 and gives 6. The
        // operands are doubles, so the product cannot overflow 32 bits.
        e.pushInt (toInt ((x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin));
    };

    t[{ G::math, "ScaleRangeEx" }] = [] (RuntimeEngine& e)
    {
        const double yMax = e.popInt(), yMin = e.popInt();
        const auto xMax = e.popDouble(), xMin = e.popDouble();
        auto x = e.popDouble();

        // Limits x to the source range, which takes xMin to be no greater than xMax.
        if (x < xMin)
            x = xMin;
        else if (x > xMax)
            x = xMax;

        e.pushInt (roundToInt ((x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin));
    };

    t[{ G::math, "ScaleRange" }] = [] (RuntimeEngine& e)
    {
        const double yMax = e.popInt(), yMin = e.popInt();
        const auto x = e.popDouble();
        // yMin may be the larger end, which turns the direction round: for 127 to 0, x = 0.25
        // gives 95.25, rounded to 95.
        e.pushInt (roundToInt (clamp (x, 0.0, 1.0) * (yMax - yMin) + yMin));
    };

    t[{ G::math, "Ceiling" }] = [] (RuntimeEngine& e)    { e.pushInt (toInt (std::ceil (e.popDouble()))); };
    t[{ G::math, "Floor" }] = [] (RuntimeEngine& e)      { e.pushInt (toInt (std::floor (e.popDouble()))); };

    t[{ G::math, "Sign" }] = [] (RuntimeEngine& e)
    {
        const auto x = e.popDouble();
        // A NaN is neither above nor below zero and gives 0.
        e.pushInt (x > 0.0 ? 1 : (x < 0.0 ? -1 : 0));
    };

    t[{ G::math, "Random" }] = [] (RuntimeEngine& e)
    {
        // Dividing by the largest draw, 32767, makes both 0.0 and 1.0 possible results.
        e.pushDouble (SystemFunctionRandom::next() / 32767.0);
    };

    t[{ G::math, "RandomRange" }] = [] (RuntimeEngine& e)
    {
        const double max = e.popInt(), min = e.popInt();
        // Both ends can come up, but each covers half a rounding step: for 1 to 3 the scaled draw
        // runs from 0 to 2, and only values below 0.5 give 1. Doubles keep max - min from
        // overflowing.
        e.pushInt (toInt (std::round (SystemFunctionRandom::next() / 32767.0 * (max - min)) + min));
    };

    addUnary (t, "Abs",  [] (double x) { return std::fabs (x); });
    addUnary (t, "Sin",  [] (double x) { return std::sin (x); });
    addUnary (t, "ASin", [] (double x) { return std::asin (x); });
    addUnary (t, "Cos",  [] (double x) { return std::cos (x); });
    addUnary (t, "ACos", [] (double x) { return std::acos (x); });
    addUnary (t, "Tan",  [] (double x) { return std::tan (x); });
    addUnary (t, "ATan", [] (double x) { return std::atan (x); });
    addUnary (t, "Exp",  [] (double x) { return std::exp (x); });
    addUnary (t, "Ln",   [] (double x) { return std::log (x); });
    addUnary (t, "Log",  [] (double x) { return std::log10 (x); });
    // As with the other entries here, a result outside the function's domain, such as the NaN for
    // -1, is pushed as it is.
    addUnary (t, "Sqrt", [] (double x) { return std::sqrt (x); });

    t[{ G::math, "Min" }] = [] (RuntimeEngine& e)
    {
        const auto b = e.popDouble(), a = e.popDouble();
        // If either value is a NaN the comparison is false and b, the later argument, is the
        // result; Max behaves the same way.
        e.pushDouble (a < b ? a : b);
    };

    t[{ G::math, "Max" }] = [] (RuntimeEngine& e)
    {
        const auto b = e.popDouble(), a = e.popDouble();
        e.pushDouble (a > b ? a : b);
    };

    t[{ G::math, "Power" }] = [] (RuntimeEngine& e)
    {
        const auto exponent = e.popDouble(), base = e.popDouble();
        e.pushDouble (std::pow (base, exponent));
    };

    t[{ G::math, "MidiToParamEx" }] = [] (RuntimeEngine& e)
    {
        const auto yMax = clamp (e.popDouble(), 0.0, 1.0), yMin = clamp (e.popDouble(), 0.0, 1.0);
        // clamp returns doubles, so the division below keeps its fraction although the arguments
        // are integers: 64 from 0..127 to 0..1 gives about 0.504.
        const auto xMax = clamp (e.popInt(), 0, 127), xMin = clamp (e.popInt(), 0, 127), x = clamp (e.popInt(), 0, 127);
        e.pushDouble ((x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin);
    };

    t[{ G::math, "ParamToMidi" }] = [] (RuntimeEngine& e)
    {
        // Rounding makes this the inverse of MidiToParam: 64 becomes 64 / 127 there and comes back
        // as 64 here.
        e.pushInt (roundToInt (clamp (e.popDouble(), 0.0, 1.0) * 127.0));
    };

    t[{ G::math, "ParamToMidiEx" }] = [] (RuntimeEngine& e)
    {
        const auto yMax = clamp (e.popInt(), 0, 127), yMin = clamp (e.popInt(), 0, 127);
        const auto xMax = clamp (e.popDouble(), 0.0, 1.0), xMin = clamp (e.popDouble(), 0.0, 1.0), x = clamp (e.popDouble(), 0.0, 1.0);
        e.pushInt (roundToInt ((x - xMin) * (yMax - yMin) / (xMax - xMin) + yMin));
    };

    t[{ G::math, "MidiToParam" }] = [] (RuntimeEngine& e)
    {
        e.pushDouble (clamp (e.popInt(), 0, 127) / 127.0);
    };

    t[{ G::math, "CC_LoadFromFile" }] = [] (RuntimeEngine& e)
    {
        const auto fileName = e.popString();
        auto* curve = e.popObject<CurveComponentManager>();
        juce::String problem;
        const bool loaded = curve->editor.loadFromFile (fileName, &problem);

        // A damaged or repaired curve file is worth a line in the log; a wrong name or
        // a missing file is what the result already says.
        if (problem.contains ("The curve"))
            ScriptRuntimeLog::postScriptLogLine ("CC_LoadFromFile: " + problem, false);

        e.pushInt (loaded ? 1 : 0);
    };

    t[{ G::math, "CC_SaveToFile" }] = [] (RuntimeEngine& e)
    {
        const auto fileName = e.popString();
        auto* curve = e.popObject<CurveComponentManager>();
        // The script learns of a failure only through the 0; the reason is not logged here.
        e.pushInt (curve->editor.saveToFile (fileName).wasOk() ? 1 : 0);
    };

    t[{ G::math, "CC_Scale" }] = [] (RuntimeEngine& e)
    {
        // Both arguments are off the engine before curveValue can throw for an x outside 0 to 1.
        const auto x = e.popDouble();
        auto* curve = e.popObject<CurveComponentManager>();
        e.pushDouble (curveValue (curve->editor, x));
    };

    t[{ G::math, "ThresholdDetector_Setup" }] = [] (RuntimeEngine& e)
    {
        const auto upDirection = e.popInt();
        const auto initialValue = e.popDouble(), crossOver = e.popDouble();
        // The detector was declared first, so it is popped last, once the three settings are in
        // variables.
        e.popObject<ThresholdDetector>()->setup (crossOver, initialValue, upDirection);
    };

    t[{ G::math, "ThresholdDetector_Detect" }] = [] (RuntimeEngine& e)
    {
        const auto newValue = e.popDouble();
        e.pushInt (e.popObject<ThresholdDetector>()->detect (newValue) ? 1 : 0);
    };
}
