// Any text must compile or fail with a message, never crash or hang the compiler:
// sources generated from the language's own shapes (declarations, callbacks,
// statements and expressions, some nested or chained far past the compiler's limits)
// and valid scripts mutated token by token, compiled for a bounded time.
//
// KV_FUZZ_SECONDS sets the time budget (default 2 s); KV_FUZZ_SEED a starting seed.

#include "CompilerTestSupport.h"

#include <chrono>
#include <random>

using namespace kvtest;

namespace
{
    // Builds random scripts by recursive descent, with a depth counter that ends the ordinary
    // recursion. Every choice draws from one random stream, so a seed repeats the same sources in
    // the same build, and an added or removed draw changes everything generated after it.
    class SourceGenerator
    {
    public:
        explicit SourceGenerator (std::uint32_t seed) : random (seed) {}

        // Puts together the fixed variables, an optional initialized variable, at most one
        // function and exactly one callback. Generated bodies use v0 to v4 but never w or the
        // parameters.
        juce::String script()
        {
            // Every script declares the same variables, so that generated statements
            // often pass the name checks and reach the code generator.
            juce::String text ("var v0 : Integer\nvar v1 : Double\nvar v2 : String\nvar v3 : Integer Array\nvar v4 : Boolean\n");

            if (chance (30))
                text << "var w : Integer = " << expression (0) << "\n";

            // The function is named f0 or f1, while expressions may call either, so some calls
            // refer to a function that the script does not declare.
            if (chance (40))
                text << "Function f" << pick (0, 1) << "(" << parameters() << ")"
                     << (chance (50) ? " Returns Integer" : "") << "\n" << statements (0) << "End\n";

            text << oneOf ({ "Initialization", "On Activate", "On Deactivate", "On TimerTick(ms : Double)" }) << "\n"
                 << statements (0) << "End\n";
            return text;
        }

        // Makes one to six random edits to the token list and joins the result with single spaces.
        juce::String mutate (const juce::String& source)
        {
            juce::StringArray tokens;
            // The split characters are not kept, so line breaks and parentheses outside quotes
            // disappear even before the first edit. Quoted text stays in one token.
            tokens.addTokens (source, " \n()", "\"");

            const int edits = pick (1, 6);

            // Removals can empty the list, and picking an index from an empty range is not
            // allowed, so the loop ends early then.
            for (int e = 0; e < edits && ! tokens.isEmpty(); ++e)
            {
                const int at = pick (0, tokens.size() - 1);

                // In order: remove a token, repeat one from elsewhere, insert a stray symbol or
                // keyword, double a token in place (v0 becomes v0v0), and insert up to 3,000
                // opening parentheses or minus signs in a row.
                switch (pick (0, 5))
                {
                    case 0:  tokens.remove (at); break;
                    case 1:  tokens.insert (at, tokens[pick (0, tokens.size() - 1)]); break;
                    case 2:  tokens.insert (at, oneOf ({ "(", ")", "End", "If", "Then", ",", "+", "not", "-", "\"", "[", "]", ":=", ";" })); break;
                    case 3:  tokens.set (at, tokens[at] + tokens[at]); break;
                    case 4:  tokens.insert (at, juce::String::repeatedString ("(", pick (1, 3000))); break;
                    default: tokens.insert (at, juce::String::repeatedString ("- ", pick (1, 3000))); break;
                }
            }

            return tokens.joinIntoString (" ");
        }

    private:
        // Gives zero to three statements, so empty blocks occur. Each is one level deeper than the
        // block: the callback body starts at depth 0, its statements are at 1, and those at depth
        // 5 can no longer open an ordinary block.
        juce::String statements (int depth)
        {
            juce::String text;
            const int count = pick (0, 3);

            for (int i = 0; i < count; ++i)
                text << statement (depth + 1) << "\n";

            return text;
        }

        juce::String statement (int depth)
        {
            // Now and then a statement nested (or an expression chained) far deeper
            // than any script would be: the compiler must refuse it, not overflow.
            if (chance (2))
                return juce::String::repeatedString ("If true Then\n", pick (100, 3000)) + "v0 = 1\n"
                     + juce::String::repeatedString ("End\n", pick (100, 3000));

            if (depth > 4)
                return "v0 = " + expression (depth);

            // The last case assigns to v1 to v4, whose types differ, without regard to the type of
            // the expression, so type errors are frequent.
            switch (pick (0, 5))
            {
                case 0:  return "If " + expression (depth) + " Then\n" + statements (depth)
                              + (chance (50) ? "Elsif " + expression (depth) + " Then\n" + statements (depth) : juce::String())
                              + (chance (50) ? "Else\n" + statements (depth) : juce::String()) + "End";
                case 1:  return "While " + expression (depth) + " Do\n" + statements (depth) + "End";
                case 2:  return "For v0 = 0; v0 < " + expression (depth) + "; v0 = v0 + 1 Do\n" + statements (depth) + "End";
                case 3:  return "Print(" + expression (depth) + ")";
                case 4:  return "v0 = " + expression (depth);
                default: return "v" + juce::String (pick (1, 4)) + " = " + expression (depth);
            }
        }

        // Ordinary recursion ends at depth 7 with a plain value. The two oversized forms are tried
        // before that limit and can therefore turn up at any depth.
        juce::String expression (int depth)
        {
            // Opening and closing counts are drawn separately, so the parentheses are usually
            // unbalanced as well as deep.
            if (chance (2))
                return juce::String::repeatedString ("(", pick (100, 30000)) + "1" + juce::String::repeatedString (")", pick (100, 30000));

            if (chance (2))
            {
                juce::StringArray terms;

                // Counts down to 0, so a pick of 100 gives the terms 99 to 0. Joined with an
                // operator they form one long flat chain instead of a nest.
                for (int i = pick (100, 30000); --i >= 0;)
                    terms.add (juce::String (i));

                return terms.joinIntoString (oneOf ({ " + ", " * ", " and ", ", " }));
            }

            // The plain values mix numbers, text, booleans and calls, so operators often meet
            // operands of the wrong type.
            if (depth > 6 || chance (30))
                return oneOf ({ "1", "2.5", "\"text\"", "true", "v0", "v1", "v2", "v3[0]", "v4", "Length(v2)", "Size(v3)" });

            switch (pick (0, 6))
            {
                case 0:  return "(" + expression (depth + 1) + ")";
                case 1:  return oneOf ({ "-", "not " }) + expression (depth + 1);
                case 2:  return expression (depth + 1) + oneOf ({ " + ", " - ", " * ", " / ", " % ", " == ", " <> ", " < ", " and ", " or ", " xor " })
                              + expression (depth + 1);
                case 3:  return oneOf ({ "Length", "Size", "f0", "f1" }) + "(" + arguments (depth + 1) + ")";
                case 4:  return "[" + arguments (depth + 1) + "]";
                case 5:  return expression (depth + 1) + " in [" + expression (depth + 1) + " .. " + expression (depth + 1) + "]";
                default: return "Select " + expression (depth + 1) + " Do " + expression (depth + 1) + " End";
            }
        }

        // Zero items are possible, which gives calls such as "f0()" and the empty list "[]".
        juce::String arguments (int depth)
        {
            juce::StringArray items;

            for (int i = pick (0, 3); --i >= 0;)
                items.add (expression (depth));

            return items.joinIntoString (", ");
        }

        juce::String parameters()
        {
            juce::StringArray items;

            // The names count down, so three parameters are p2, p1 and p0, without duplicates.
            for (int i = pick (0, 3); --i >= 0;)
                items.add ("p" + juce::String (i) + " : " + oneOf ({ "Integer", "Double", "String", "Integer Array" }));

            return items.joinIntoString (", ");
        }

        // Both ends are included, and low must not be greater than high.
        int pick (int low, int high)                { return std::uniform_int_distribution<int> (low, high) (random); }
        bool chance (int percent)                   { return pick (1, 100) <= percent; }

        // The list must not be empty. Returning a juce::String rather than the pointer lets
        // callers join the result with +.
        juce::String oneOf (std::initializer_list<const char*> items)
        {
            return items.begin()[pick (0, (int) items.size() - 1)];
        }

        std::mt19937 random;
    };

    // Text that is not a number reads as 0, which the lower bound raises to 0.1 seconds.
    double getBudgetSeconds()
    {
        const auto text = juce::SystemStats::getEnvironmentVariable ("KV_FUZZ_SECONDS", "2");
        return juce::jmax (0.1, text.getDoubleValue());
    }
}

TEST (CompilerFuzz, GeneratedAndMutatedSourcesCompileOrFailCleanly)
{
    const auto seedText = juce::SystemStats::getEnvironmentVariable ("KV_FUZZ_SEED", {});
    const auto seed = seedText.isNotEmpty() ? (std::uint32_t) seedText.getLargeIntValue() : (std::uint32_t) std::random_device{}();
    // Printed and flushed before the first compile, so the seed is known even when a source
    // crashes or hangs the compiler.
    std::cout << "KV_FUZZ_SEED=" << seed << std::endl;

    SourceGenerator generator (seed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (getBudgetSeconds());
    int compiled = 0, succeeded = 0, failed = 0;

    // At least 20 sources are compiled, however short the budget. The time is checked between
    // compiles, so a slow one can run past the deadline.
    while (std::chrono::steady_clock::now() < deadline || compiled < 20)
    {
        auto source = generator.script();

        // Every second source is mutated, beginning with the second; it is a newly generated
        // script, not the one just compiled.
        if (compiled % 2 == 1)
            source = generator.mutate (source);

        auto result = compileScript (ScriptOwnerKind::gigScript, source).result;
        ++compiled;

        if (result.succeeded())
        {
            ++succeeded;
        }
        else
        {
            ++failed;
            // A refusal must be a real failure with a message. The internal-issue text marks
            // errors in the prelude, which no user source should cause. Each check prints the
            // source and ends the test at the first one that breaks the rule.
            ASSERT_EQ (result.status, CompileStatus::failed) << source;
            ASSERT_TRUE (result.message.isNotEmpty()) << source;
            ASSERT_FALSE (result.message.contains ("Internal compilation issue")) << result.message << "\n" << source;
        }
    }

    std::cout << compiled << " sources: " << succeeded << " compiled, " << failed << " refused" << std::endl;
    // Some sources must be refused, but no number of successes is demanded.
    EXPECT_GT (failed, 0);
}
