/*
 * Compiles a formula in x, a, b and c into a tree of nodes and evaluates it on demand. compile
 * runs the Parser, which looks one token ahead and builds the tree by recursive descent, then
 * folds constant subtrees, and only then installs the tree as root. Variable nodes point at
 * members of the CurveExpression, so a new x needs no new compile, but the tree is tied to that
 * object. Limits on depth and nesting bound the recursion that parses, folds, evaluates and frees
 * the tree. With no tree installed, evaluate gives NaN.
 */
#include "widgets/CurveExpression.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace
{
    using Node = CurveExpression::ExpressionNode;

    constexpr double uint32Max = 4294967295.0;
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

    double add (double l, double r)        { return l + r; }
    double subtract (double l, double r)   { return l - r; }
    double multiply (double l, double r)   { return l * r; }
    // Dividing by zero yields 0, so 1/x has a finite value at x = 0. The remainder below has no
    // such rule: fmod by 0 gives NaN.
    double divide (double l, double r)     { return r == 0.0 ? 0.0 : l / r; }
    double remainder (double l, double r)  { return std::fmod (l, r); }
    double power (double l, double r)      { return std::pow (l, r); }
    double negate (double v)               { return -v; }
    // Both sides are evaluated and the right one is the result: "1, 2" is 2.
    double comma (double, double r)        { return r; }

    double eConstant()   { return 2.718281828459045; }
    double piConstant()  { return 3.141592653589793; }

    double absolute (double v)   { return std::fabs (v); }
    double acosine (double v)    { return std::acos (v); }
    double asine (double v)      { return std::asin (v); }
    double atangent (double v)   { return std::atan (v); }
    double atangent2 (double y, double x) { return std::atan2 (y, x); }
    double cosine (double v)     { return std::cos (v); }
    double cosineH (double v)    { return std::cosh (v); }
    double exponential (double v) { return std::exp (v); }
    double naturalLog (double v) { return std::log (v); }
    double log10 (double v)      { return std::log10 (v); }
    double powFunction (double l, double r) { return std::pow (l, r); }
    double sine (double v)       { return std::sin (v); }
    double sineH (double v)      { return std::sinh (v); }
    double squareRoot (double v) { return std::sqrt (v); }
    double tangent (double v)    { return std::tan (v); }
    double tangentH (double v)   { return std::tanh (v); }

    double sign (double v)
    {
        return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
    }

    // Cuts a fraction off first, so 4.9 gives 4! = 24; 0 and 1 give 1. Results must fit 32 bits:
    // 12! = 479001600 does, 13! does not and becomes infinity. That early return also keeps the
    // loop short for a huge argument.
    double factorial (double v)
    {
        if (std::isnan (v) || v < 0.0)
            return notANumber;

        // Has to precede the cast below, because converting a double that is out of range to an
        // integer is undefined.
        if (v > uint32Max)
            return infinity;

        const auto n = (juce::uint32) v;
        juce::uint64 result = 1;

        for (juce::uint32 i = 2; i <= n; ++i)
        {
            result *= i;

            if (result > (juce::uint64) 4294967295u)
                return infinity;
        }

        return (double) result;
    }

    // Multiplies and divides in turn instead of forming factorials. For 5 over 3, bigR becomes 2
    // and the factors are 4 and 5: 1 * 4 / 1 = 4, then 4 * 5 / 2 = 10.
    double combinations (double n, double r)
    {
        if (std::isnan (n) || std::isnan (r) || n < 0.0 || r < 0.0 || n < r)
            return notANumber;

        if (n > uint32Max || r > uint32Max)
            return infinity;

        const auto bigN = (juce::uint64) (juce::uint32) n;
        auto bigR = (juce::uint64) (juce::uint32) r;

        // Choosing r of n gives as many ways as leaving r out, so the smaller of the two keeps the
        // loop short.
        if (bigR > bigN / 2)
            bigR = bigN - bigR;

        juce::uint64 result = 1;

        for (juce::uint64 i = 1; i <= bigR; ++i)
        {
            const auto factor = bigN - bigR + i;

            // Tests by division before multiplying, so the product below stays within 32 bits.
            if (result > (juce::uint64) 4294967295u / factor)
                return infinity;

            // The division leaves no remainder, because after step i the result is itself the
            // binomial coefficient of bigN - bigR + i over i.
            result = result * factor / i;
        }

        return (double) result;
    }

    // Choices times orderings: for 5 and 2 that is 10 * 2 = 20. NaN for r above n, and infinity
    // from either factor, carry over to the product.
    double permutations (double n, double r)
    {
        return combinations (n, r) * factorial (r);
    }

    // One row of the function table. Only the pointer that matches arity is set, and the parser
    // copies all three into the node. In the table "log" is the base-ten logarithm, the same as
    // "log10", while "ln" is the natural one.
    struct BuiltIn
    {
        const char* name;
        int arity;
        Node::Function0 f0;
        Node::Function1 f1;
        Node::Function2 f2;
    };

    // In byte order: names are found by bisection.
    const BuiltIn builtIns[] = {
        { "abs",   1, nullptr, absolute, nullptr },
        { "acos",  1, nullptr, acosine, nullptr },
        { "asin",  1, nullptr, asine, nullptr },
        { "atan",  1, nullptr, atangent, nullptr },
        { "atan2", 2, nullptr, nullptr, atangent2 },
        { "cos",   1, nullptr, cosine, nullptr },
        { "cosh",  1, nullptr, cosineH, nullptr },
        { "e",     0, eConstant, nullptr, nullptr },
        { "exp",   1, nullptr, exponential, nullptr },
        { "fac",   1, nullptr, factorial, nullptr },
        { "ln",    1, nullptr, naturalLog, nullptr },
        { "log",   1, nullptr, log10, nullptr },
        { "log10", 1, nullptr, log10, nullptr },
        { "ncr",   2, nullptr, nullptr, combinations },
        { "npr",   2, nullptr, nullptr, permutations },
        { "pi",    0, piConstant, nullptr, nullptr },
        { "pow",   2, nullptr, nullptr, powFunction },
        { "sign",  1, nullptr, sign, nullptr },
        { "sin",   1, nullptr, sine, nullptr },
        { "sinh",  1, nullptr, sineH, nullptr },
        { "sqrt",  1, nullptr, squareRoot, nullptr },
        { "tan",   1, nullptr, tangent, nullptr },
        { "tanh",  1, nullptr, tangentH, nullptr },
    };

    // The bisection returns the first entry not below the name, which need not be equal: "co"
    // lands on "cos". The comparison afterwards rejects such near hits.
    const BuiltIn* findBuiltIn (const std::string& name)
    {
        auto it = std::lower_bound (std::begin (builtIns), std::end (builtIns), name,
                                    [] (const BuiltIn& b, const std::string& n) { return std::strcmp (b.name, n.c_str()) < 0; });

        if (it != std::end (builtIns) && name == it->name)
            return it;

        return nullptr;
    }

    std::unique_ptr<Node> makeConstant (double value)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::constant;
        node->value = value;
        return node;
    }

    std::unique_ptr<Node> makeCall (Node::Function1 f, std::unique_ptr<Node> argument)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::function;
        node->arity = 1;
        node->f1 = f;
        // The depth must be read before the argument is moved into the node, as the pointer is
        // null afterwards.
        node->depth = argument->depth + 1;
        node->arguments.push_back (std::move (argument));
        return node;
    }

    std::unique_ptr<Node> makeCall (Node::Function2 f, std::unique_ptr<Node> left, std::unique_ptr<Node> right)
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Kind::function;
        node->arity = 2;
        node->f2 = f;
        node->depth = std::max (left->depth, right->depth) + 1;
        node->arguments.push_back (std::move (left));
        node->arguments.push_back (std::move (right));
        return node;
    }

    /** The recursive-descent compiler of one text. */
    class Parser
    {
    public:
        // Keeps references only: text and expression must outlive the parser, and the nodes it
        // makes keep pointing into the expression.
        Parser (const std::string& source, CurveExpression& owner)
            : text (source), expression (owner)
        {
        }

        // The first token must be read before the descent starts, as each rule expects its first
        // token to be loaded already.
        std::unique_ptr<Node> compile()
        {
            next();
            auto root = list();

            // Anything left over fails the formula, as in "2 3" or "x)"; so does an error met
            // further down, because the error token stays current. The depth is tested again here
            // because negations and function calls add levels without calling tooDeep.
            if (token != Token::end || root->depth > CurveExpression::maxDepth)
                return nullptr;

            return root;
        }

    private:
        enum class Token { end, separator, open, close, number, variable, infix, function, error };

        const std::string& text;
        CurveExpression& expression;
        size_t position = 0;
        int nesting = 0;

        // The current token. The four fields below hold what came with the latest token of their
        // kind and are overwritten by the next such token, so a rule that needs one after next()
        // has to save it first.
        Token token = Token::end;
        double number = 0.0;
        const double* variable = nullptr;
        Node::Function2 infix = nullptr;
        const BuiltIn* function = nullptr;

        // Names consist of lower-case letters, digits and underscores and start with a letter; "X"
        // or "Sin" therefore becomes an error token.
        static bool isLower (char ch) noexcept   { return ch >= 'a' && ch <= 'z'; }
        static bool isDigit (char ch) noexcept   { return ch >= '0' && ch <= '9'; }

        void next()
        {
            for (;;)
            {
                if (position >= text.size())
                {
                    token = Token::end;
                    return;
                }

                const auto ch = text[position];

                if (isDigit (ch) || ch == '.')
                {
                    char* stop = nullptr;
                    // strtod also takes an exponent, so "1e3" is one number, while "2e" stops
                    // after the 2 and leaves the e as a name of its own.
                    number = std::strtod (text.c_str() + position, &stop);
                    const auto consumed = (size_t) (stop - (text.c_str() + position));

                    // A lone "." reaches this point without being a number.
                    if (consumed == 0)
                    {
                        ++position;
                        token = Token::error;
                        return;
                    }

                    position += consumed;
                    token = Token::number;
                    return;
                }

                if (isLower (ch))
                {
                    const auto start = position;

                    // Takes the longest run, so "xa" is one unknown name and not x times a, and
                    // "atan2" keeps its digit.
                    while (position < text.size() && (isLower (text[position]) || isDigit (text[position]) || text[position] == '_'))
                        ++position;

                    const auto name = text.substr (start, position - start);

                    // Stores the member's address, not its value, so evaluation sees whatever the
                    // member holds at that time.
                    if (name == "x")       { token = Token::variable; variable = &expression.x; return; }
                    if (name == "a")       { token = Token::variable; variable = &expression.a; return; }
                    if (name == "b")       { token = Token::variable; variable = &expression.b; return; }
                    if (name == "c")       { token = Token::variable; variable = &expression.c; return; }

                    function = findBuiltIn (name);
                    token = function != nullptr ? Token::function : Token::error;
                    return;
                }

                ++position;

                switch (ch)
                {
                    case '+': token = Token::infix; infix = add; return;
                    case '-': token = Token::infix; infix = subtract; return;
                    case '*': token = Token::infix; infix = multiply; return;
                    case '/': token = Token::infix; infix = divide; return;
                    case '^': token = Token::infix; infix = power; return;
                    case '%': token = Token::infix; infix = remainder; return;
                    case '(': token = Token::open; return;
                    case ')': token = Token::close; return;
                    case ',': token = Token::separator; return;
                    // This continue belongs to the enclosing for loop, not to the switch: blanks
                    // are skipped and the scan goes on with the next character.
                    case ' ': case '\t': case '\n': case '\r': continue;
                    default: token = Token::error; return;
                }
            }
        }

        /** A chain of operators makes the tree one level deeper per operator; a tree
            beyond the limit stops the parse (and would cost too much stack to free). */
        bool tooDeep (const Node& node)
        {
            if (node.depth <= CurveExpression::maxDepth)
                return false;

            // No operator loop accepts the error token, so the enclosing rules unwind and
            // compile() returns null.
            token = Token::error;
            return true;
        }

        // Operators are told apart by the address of the function that carries them out, so each
        // operator symbol needs a function of its own.
        bool isInfix (Node::Function2 f) const noexcept   { return token == Token::infix && infix == f; }

        /** Guards the parser's own recursion against hostile nesting. */
        struct Nested
        {
            explicit Nested (Parser& p) : parser (p)   { ++parser.nesting; }
            ~Nested()                                  { --parser.nesting; }
            bool tooDeep() const noexcept              { return parser.nesting > CurveExpression::maxNesting; }
            Parser& parser;
        };

        // The lowest precedence, used for the whole text and inside plain brackets. Arguments of
        // two-argument functions are read with expr instead, so that their commas separate
        // arguments and do not become comma operators.
        std::unique_ptr<Node> list()
        {
            auto node = expr();

            while (token == Token::separator)
            {
                next();
                node = makeCall (comma, std::move (node), expr());

                if (tooDeep (*node))
                    break;
            }

            return node;
        }

        // Sums group from the left, because the tree so far becomes the left side of the next
        // operator: 8 - 3 - 2 is (8 - 3) - 2 = 3.
        std::unique_ptr<Node> expr()
        {
            auto node = term();

            while (isInfix (add) || isInfix (subtract))
            {
                // Saved before next() and term() run, since an operator read by them replaces
                // infix: in "8 - 3 + 1" it is already the plus when the subtraction node is made.
                const auto f = infix;
                next();
                node = makeCall (f, std::move (node), term());

                if (tooDeep (*node))
                    break;
            }

            return node;
        }

        // Remainder shares the level of times and divide, again from the left: 7 % 4 * 2 is 3 * 2
        // = 6.
        std::unique_ptr<Node> term()
        {
            auto node = factor();

            while (isInfix (multiply) || isInfix (divide) || isInfix (remainder))
            {
                const auto f = infix;
                next();
                node = makeCall (f, std::move (node), factor());

                if (tooDeep (*node))
                    break;
            }

            return node;
        }

        // Powers group from the left too, so 2^3^2 is 8^2 = 64. Signs belong to the operand and
        // bind tighter than the power: -2^2 is 4, and 2^-1 is 0.5.
        std::unique_ptr<Node> factor()
        {
            auto node = powerOperand();

            while (isInfix (power))
            {
                next();
                node = makeCall (power, std::move (node), powerOperand());

                if (tooDeep (*node))
                    break;
            }

            return node;
        }

        // Gathers a run of signs in a loop, not by recursion, so a long run adds no nesting and at
        // most one negate node: "--3" is plain 3 and "---3" is one negation.
        std::unique_ptr<Node> powerOperand()
        {
            int signs = 1;

            while (isInfix (add) || isInfix (subtract))
            {
                if (infix == subtract)
                    signs = -signs;

                next();
            }

            auto node = base();
            // The std::move in the second branch is needed: a plain node there would ask for a
            // copy, which unique_ptr does not allow.
            return signs < 0 ? makeCall (negate, std::move (node)) : std::move (node);
        }

        // Returns a placeholder node instead of null, so callers can go on using the result, for
        // instance to read its depth, until the error token has ended the parse.
        std::unique_ptr<Node> fail()
        {
            token = Token::error;
            return makeConstant (notANumber);
        }

        std::unique_ptr<Node> base()
        {
            // Brackets and function arguments both recurse through base, so counting here covers
            // every cycle of the descent; the destructor counts down again on each way out.
            Nested guard (*this);

            if (guard.tooDeep())
                return fail();

            switch (token)
            {
                case Token::number:
                {
                    auto node = makeConstant (number);
                    next();
                    return node;
                }

                case Token::variable:
                {
                    auto node = std::make_unique<Node>();
                    node->kind = Node::Kind::variable;
                    node->variable = variable;
                    next();
                    return node;
                }

                case Token::function:
                {
                    // Saved because next() can read another function name, as in "sin cos x", and
                    // overwrite the member.
                    const auto* f = function;
                    auto node = std::make_unique<Node>();
                    node->kind = Node::Kind::function;
                    node->arity = f->arity;
                    node->f0 = f->f0;
                    node->f1 = f->f1;
                    node->f2 = f->f2;
                    next();

                    // Brackets after a constant are optional but must be empty: "pi" and "pi()"
                    // are accepted, "pi(2)" is not.
                    if (f->arity == 0)
                    {
                        if (token == Token::open)
                        {
                            next();

                            if (token != Token::close)
                                return fail();

                            next();
                        }

                        return node;
                    }

                    if (f->arity == 1)
                    {
                        // A one-argument function takes just the next signed operand, with or
                        // without brackets. Thus "sin x + 1" is (sin x) + 1, "sin x^2" is (sin
                        // x)^2, and "sin -x" works.
                        auto argument = powerOperand();
                        node->depth = argument->depth + 1;
                        node->arguments.push_back (std::move (argument));
                        return node;
                    }

                    if (token != Token::open)
                        return fail();

                    int count = 0;

                    for (;;)
                    {
                        // Steps over the opening bracket on the first pass and over the comma on
                        // the second.
                        next();
                        auto argument = expr();
                        node->depth = std::max (node->depth, argument->depth + 1);
                        node->arguments.push_back (std::move (argument));
                        ++count;

                        // Stops once all the arguments are read, so a surplus one leaves a comma
                        // as the current token and "pow(2,3,4)" fails the check below. "pow(2)"
                        // fails there by its count.
                        if (token != Token::separator || count == f->arity)
                            break;
                    }

                    if (token != Token::close || count != f->arity)
                        return fail();

                    next();
                    return node;
                }

                case Token::open:
                {
                    next();
                    // The inner text is a full list, so "(1, 2) + 1" is 3.
                    auto node = list();

                    if (token != Token::close)
                        return fail();

                    next();
                    return node;
                }

                case Token::end:
                case Token::separator:
                case Token::close:
                case Token::infix:
                case Token::error:
                default:
                    return fail();
            }
        }
    };

    // Works from the leaves up, so a whole constant subtree shrinks to one number: "2 * 3 + x"
    // becomes 6 + x. Since sums group from the left, "x + 2 + 3" is (x + 2) + 3 and stays as it
    // is.
    void fold (Node& node)
    {
        if (node.kind != Node::Kind::function)
            return;

        // Stays true for a function without arguments, so a pure one such as pi folds as well.
        bool allConstant = true;

        for (auto& argument : node.arguments)
        {
            fold (*argument);
            allConstant = allConstant && argument->kind == Node::Kind::constant;
        }

        if (node.pure && allConstant)
        {
            // The value must be computed before the arguments are cleared, as evaluate reads them.
            const auto value = node.evaluate();
            node.arguments.clear();
            node.kind = Node::Kind::constant;
            node.value = value;
            node.depth = 1;
        }
    }
}

double CurveExpression::ExpressionNode::evaluate() const
{
    switch (kind)
    {
        case Kind::constant:
            return value;

        case Kind::variable:
            // Reads the member at the time of the call, which is how a changed x takes effect.
            return variable != nullptr ? *variable : notANumber;

        case Kind::function:
            // Each case checks arity, pointer and argument count together; a node in which they
            // disagree gives NaN instead of calling through a null pointer.
            if (arity == 0 && f0 != nullptr)
                return f0();

            if (arity == 1 && f1 != nullptr && arguments.size() == 1)
                return f1 (arguments[0]->evaluate());

            if (arity == 2 && f2 != nullptr && arguments.size() == 2)
                return f2 (arguments[0]->evaluate(), arguments[1]->evaluate());

            return notANumber;

        default:
            return notANumber;
    }
}

CurveExpression::CurveExpression() = default;
CurveExpression::~CurveExpression() = default;

bool CurveExpression::compile (const juce::String& source, double newA, double newB, double newC)
{
    // The old tree goes first, so a failed compile leaves no formula behind, and evaluate then
    // gives NaN. In that case a, b and c keep their earlier values.
    root.reset();

    // The parser only refers to this text, so it needs a named copy that lives until parsing ends.
    // The finished tree keeps nothing from it.
    const std::string utf8 (source.toRawUTF8());
    Parser parser (utf8, *this);
    auto tree = parser.compile();

    if (tree == nullptr)
        return false;

    // May run before a, b and c are set, because variable nodes are not folded and their values
    // are not read here.
    fold (*tree);
    root = std::move (tree);
    a = newA;
    b = newB;
    c = newC;
    return true;
}

double CurveExpression::evaluate() const
{
    return root != nullptr ? root->evaluate() : notANumber;
}

// Tells whether folding reduced the whole formula to one number. It judges by form, not by
// behaviour: "x, 5" is 5 for every x but still counts as not constant.
bool CurveExpression::isConstant() const noexcept
{
    return root != nullptr && root->kind == ExpressionNode::Kind::constant;
}
