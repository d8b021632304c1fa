#include "script/grammar/QuickScriptLexer.h"
#include "script/grammar/BrisaneScriptLexer.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

namespace
{
    using Lexer = AutoGen::BrisaneScriptLexer;

    // What each byte can be, looked up once per character in the lexer's loops.
    enum : unsigned char { letter = 1, digit = 2, underscore = 4, hexLetter = 8, blank = 16, skipStart = 32 };

    struct CharacterClasses
    {
        constexpr CharacterClasses() : of {}
        {
            for (int c = 'A'; c <= 'Z'; ++c)
                of[c] = of[c + 'a' - 'A'] = letter;
            for (int c = '0'; c <= '9'; ++c)
                of[c] = digit;
            for (int c = 'A'; c <= 'F'; ++c)
                of[c] = of[c + 'a' - 'A'] = letter | hexLetter;
            of[(int) '_'] = underscore;
            of[(int) ' '] = of[(int) '\t'] = blank;
            // What else may begin white space or a comment (or a character, for 0xC2).
            of[(int) '\n'] = of[(int) '\r'] = of[(int) '/'] = of[0xC2] = skipStart;
        }

        unsigned char of[256];
    };

    constexpr CharacterClasses classes;

    bool is (unsigned char c, unsigned char kinds) noexcept { return (classes.of[c] & kinds) != 0; }
    bool isLetter (unsigned char c) noexcept            { return is (c, letter); }
    bool isDigit (unsigned char c) noexcept             { return is (c, digit); }
    bool isIdentifierCharacter (unsigned char c) noexcept { return is (c, letter | digit | underscore); }
    bool isHexDigit (unsigned char c) noexcept          { return is (c, digit | hexLetter); }

    const std::string noText;
}

/*  The words of the generated lexer: every text of identifier characters that one of
    its rules matches, with the token type of the first rule (in the grammar's order)
    that matches it, for the rules that match a few fixed texts (keywords, note
    names). Texts with other characters (a note's sharp, "Pragma!") are left out:
    the lexer handles those itself. */
class QuickScriptLexer::WordTable
{
public:
    WordTable()
    {
        antlr4::ANTLRInputStream empty (std::string {});
        Lexer lexer (&empty);
        const auto& atn = lexer.getATN();

        // A rule after Identifier never wins a word from it: the table ends there.
        for (size_t rule = 0; rule < atn.ruleToStartState.size() && atn.ruleToTokenType[rule] != Lexer::Identifier; ++rule)
        {
            std::vector<std::string> texts;
            std::vector<antlr4::atn::ATNState*> path;
            std::string text;

            if (! collect (atn.ruleToStartState[rule], text, texts, path))
                continue;

            for (auto& t : texts)
            {
                if (t.empty() || ! isLetter ((unsigned char) t.front()))
                    continue;

                if (t.size() >= 64)
                    continue;   // no such word: the filter below counts lengths up to 63

                longest = std::max (longest, t.size());
                words.push_back (std::move (t));
                types.emplace_back (atn.ruleToTokenType[rule]);
            }
        }

        size_t slots = 64;
        while (slots < 4 * words.size())
            slots *= 2;
        byText.assign (slots, Slot {});

        for (size_t i = 0; i < words.size(); ++i)
        {
            const std::string_view word (words[i]);
            auto slot = hash (word) & (slots - 1);

            while (byText[slot].type != 0 && byText[slot].word != word)
                slot = (slot + 1) & (slots - 1);

            if (byText[slot].type == 0)
                byText[slot] = { word, types[i] };   // the first rule's type stays

            lengthsByFirst[(unsigned char) word.front()] |= word.size() < 64 ? std::uint64_t (1) << word.size() : 0;
        }
    }

    /** The type of a word, or Identifier. */
    size_t typeOf (std::string_view word) const
    {
        // Most words are no word of the lexer's: their first letter and length say so.
        if (word.size() > longest || word.size() >= 64
            || (lengthsByFirst[(unsigned char) word.front()] & (std::uint64_t (1) << word.size())) == 0)
            return Lexer::Identifier;

        const auto mask = byText.size() - 1;

        for (auto slot = hash (word) & mask;; slot = (slot + 1) & mask)
        {
            const auto& entry = byText[slot];

            if (entry.type == 0)
                return Lexer::Identifier;

            if (entry.word == word)
                return entry.type;
        }
    }

private:
    // Adds every text of identifier characters from state s to the rule's end. False
    // for a rule with a loop (no few fixed texts) or too many texts.
    static bool collect (antlr4::atn::ATNState* s, std::string& text, std::vector<std::string>& texts,
                         std::vector<antlr4::atn::ATNState*>& path)
    {
        using antlr4::atn::Transition;

        if (s->getStateType() == antlr4::atn::ATNState::RULE_STOP)
        {
            texts.push_back (text);
            return texts.size() <= 4096;
        }

        if (std::find (path.begin(), path.end(), s) != path.end())
            return false;

        path.push_back (s);

        for (auto* t : s->transitions)
        {
            switch (t->getSerializationType())
            {
                case Transition::EPSILON:
                case Transition::ACTION:
                    if (! collect (t->target, text, texts, path))
                        return false;
                    break;

                case Transition::ATOM:
                case Transition::RANGE:
                case Transition::SET:
                {
                    const auto label = t->label();   // by value: its intervals live as long as it

                    for (const auto& interval : label.getIntervals())
                        for (auto c = interval.a; c <= interval.b; ++c)
                        {
                            if (c < 0 || c > 127 || ! isIdentifierCharacter ((unsigned char) c))
                                continue;   // a text with this character is not a word

                            text.push_back ((char) c);
                            const bool ok = collect (t->target, text, texts, path);
                            text.pop_back();

                            if (! ok)
                                return false;
                        }
                    break;
                }

                default:
                    break;   // another rule, a predicate, any character: no word this way
            }
        }

        path.pop_back();
        return true;
    }

    static size_t hash (std::string_view word) noexcept
    {
        size_t h = 2166136261u;
        for (const auto c : word)
            h = (h ^ (unsigned char) c) * 16777619u;
        return h ^ (h >> 15);
    }

    struct Slot
    {
        std::string_view word;
        size_t type = 0;   // 0: an empty slot (no token has type 0)
    };

    std::vector<std::string> words;
    std::vector<size_t> types;
    std::vector<Slot> byText;   // open addressing, a power of two long, at most a quarter full
    std::uint64_t lengthsByFirst[256] {};   // bit n: a word of length n begins with the letter
    size_t longest = 0;
};

const QuickScriptLexer::WordTable& QuickScriptLexer::wordTable()
{
    static const WordTable table;
    return table;
}

QuickScriptLexer::QuickScriptLexer (const std::string& t, antlr4::CharStream& in, antlr4::TokenFactory<antlr4::CommonToken>& f)
    : text (t), input (in), factory (f), pooledFactory (dynamic_cast<PooledTokenFactory*> (&f)), words (wordTable())
{
}

bool QuickScriptLexer::advanceCharacter() noexcept
{
    const auto c = (unsigned char) text[position];

    if (c < 0x80)
    {
        ++position;
        ++index;

        if (c == '\n')
        {
            ++line;
            column = 0;
        }
        else
        {
            ++column;
        }

        return true;
    }

    // One character of two to four bytes; anything else is not for this lexer.
    const size_t length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;

    if (length == 0 || position + length > text.size())
        return false;

    for (size_t i = 1; i < length; ++i)
        if (((unsigned char) text[position + i] & 0xC0) != 0x80)
            return false;

    // Overlong forms and surrogates the decoder would not take as they stand.
    const auto second = (unsigned char) text[position + 1];
    if ((c == 0xE0 && second < 0xA0) || (c == 0xED && second > 0x9F) || (c == 0xF0 && second < 0x90) || (c == 0xF4 && second > 0x8F))
        return false;

    position += length;
    ++index;
    ++column;
    return true;
}

bool QuickScriptLexer::skipWhiteSpaceAndComments()
{
    const auto size = text.size();
    const auto* data = reinterpret_cast<const unsigned char*> (text.data());

    while (position < size)
    {
        const auto c = data[position];

        if (is (c, blank))
        {
            auto end = position + 1;
            while (is (data[end], blank))   // ends at the terminating NUL at the latest
                ++end;

            advance (end - position);
        }
        else if (c == '\n')
        {
            ++position;
            ++index;
            ++line;
            column = 0;
        }
        else if (c == '\r')
        {
            advance (1);
        }
        else if (c != 0xC2 && c != '/')
        {
            break;
        }
        else if (const auto next = position + 1 < size ? data[position + 1] : 0; c == 0xC2 && next == 0xA0)   // a no-break space
        {
            advanceCharacter();
        }
        else if (c == '/' && next == '/')
        {
            advance (2);

            while (position < size)
            {
                const auto d = data[position];

                if (d == '\n' || d == '\r')
                    break;

                if (d < 0x80)
                    advance (1);
                else if (! advanceCharacter())
                    return false;
            }
        }
        else if (c == '/' && next == '*')
        {
            advance (2);

            for (;;)
            {
                if (position + 1 >= size)
                    return false;                       // no end: for the full lexer

                if (text[position] == '*' && text[position + 1] == '/')
                    break;

                if (text[position] == '/' && text[position + 1] == '*')
                    return false;                       // nested: for the full lexer

                if (! advanceCharacter())
                    return false;
            }

            advance (2);
        }
        else
        {
            break;
        }
    }

    return true;
}

inline size_t QuickScriptLexer::identifierType (size_t length) const
{
    return words.typeOf (std::string_view (text.data() + position, length));
}

size_t QuickScriptLexer::operatorLength (size_t& type) const noexcept
{
    const auto size = text.size();
    const char c = text[position];
    const char next = position + 1 < size ? text[position + 1] : '\0';
    const char third = position + 2 < size ? text[position + 2] : '\0';

    switch (c)
    {
        case '<':
            if (next == '-' && third == '-')  { type = Lexer::AppendAssign; return 3; }
            if (next == '<')                  { type = Lexer::LeftShift; return 2; }
            if (next == '=')                  { type = Lexer::LE; return 2; }
            if (next == '>')                  { type = Lexer::NEQ; return 2; }
            type = Lexer::LT; return 1;
        case '>':
            if (next == '>')                  { type = Lexer::RightShift; return 2; }
            if (next == '=')                  { type = Lexer::GE; return 2; }
            type = Lexer::GT; return 1;
        case '!':
            if (next == '=')                  { type = Lexer::NEQ; return 2; }
            type = Lexer::Not; return 1;
        case '=':
            if (next == '=')                  { type = Lexer::EQ; return 2; }
            type = Lexer::Equals; return 1;
        case ':':
            if (next == '=')                  { type = Lexer::Assign; return 2; }
            type = Lexer::Colon; return 1;
        case '.':
            if (next == '.')                  { type = Lexer::DoubleDot; return 2; }
            type = Lexer::Period; return 1;
        case '&':
            if (next == '&')                  { type = Lexer::And; return 2; }
            return 0;
        case '|':
            if (next == '|')                  { type = Lexer::Or; return 2; }
            return 0;
        case '^':  type = Lexer::Xor; return 1;
        case '\'': type = Lexer::Quote; return 1;
        case ',':  type = Lexer::Comma; return 1;
        case '(':  type = Lexer::LeftParen; return 1;
        case ')':  type = Lexer::RightParen; return 1;
        case '[':  type = Lexer::LeftSquare; return 1;
        case ']':  type = Lexer::RightSquare; return 1;
        case '{':  type = Lexer::LeftBrace; return 1;
        case '}':  type = Lexer::RightBrace; return 1;
        case '+':  type = Lexer::Plus; return 1;
        case '-':  type = Lexer::Minus; return 1;
        case '*':  type = Lexer::Multiply; return 1;
        case '/':  type = Lexer::Divide; return 1;
        case '%':  type = Lexer::Modulo; return 1;
        case ';':  type = Lexer::Semicolon; return 1;
        default:   return 0;
    }
}

inline antlr4::CommonToken* QuickScriptLexer::make (size_t type, size_t startIndex, size_t startLine, size_t startColumn)
{
    // What the pooled factory's create makes of these, without the call.
    if (pooledFactory != nullptr)
        return new PooledTokenFactory::Token ({ this, &input }, type, antlr4::Token::DEFAULT_CHANNEL, startIndex, index - 1,
                                              startLine, startColumn);

    return factory.create ({ this, &input }, type, noText, antlr4::Token::DEFAULT_CHANNEL, startIndex, index - 1, startLine, startColumn)
        .release();
}

antlr4::CommonToken* QuickScriptLexer::giveUp()
{
    abandoned = true;
    return factory.create ({ this, &input }, antlr4::Token::EOF, noText, antlr4::Token::DEFAULT_CHANNEL, index, index - 1, line, column)
        .release();
}

[[gnu::always_inline]] inline antlr4::CommonToken* QuickScriptLexer::lexToken()
{
    if (abandoned)
        return giveUp();

    // A token that follows the one before at once, or after a lone space (most do),
    // needs no call to pass what lies between.
    if (const auto* data = reinterpret_cast<const unsigned char*> (text.data()); is (data[position], blank | skipStart))
    {
        if (data[position] == ' ' && ! is (data[position + 1], blank | skipStart))   // the text's NUL ends it at the latest
            advance (1);
        else if (! skipWhiteSpaceAndComments())
            return giveUp();
    }

    const auto size = text.size();
    const auto startIndex = index, startLine = line, startColumn = column;

    if (position >= size)
        return factory.create ({ this, &input }, antlr4::Token::EOF, noText, antlr4::Token::DEFAULT_CHANNEL, index, index - 1, line, column)
            .release();

    auto at = [&] (size_t offset) { return position + offset < size ? (unsigned char) text[position + offset] : (unsigned char) 0; };
    const auto c = at (0);

    // A run of characters of one class ends at the text's terminating NUL at the latest
    // (a string's characters are followed by one): its loop needs no bounds test.
    const auto* here = reinterpret_cast<const unsigned char*> (text.data()) + position;

    if (isLetter (c))
    {
        size_t length = 1;
        while (isIdentifierCharacter (here[length]))
            ++length;

        const std::string_view word (text.data() + position, length);

        if (word == "include" || word == "Include")
            return giveUp();                            // an include line the expansion left

        auto type = identifierType (length);

        if ((word == "pragma" || word == "Pragma") && at (length) == '!')
        {
            type = Lexer::Pragma;
            ++length;
        }
        else if (c >= 'A' && c <= 'G')
        {
            // A note name with a sharp or a minus reaches past the word.
            size_t note = 1;
            if (at (note) == '#' || at (note) == 'b')
                ++note;
            if (at (note) == '-')
                ++note;
            if (at (note) >= '0' && at (note) <= '8' && note + 1 > length)
            {
                type = Lexer::MidiNoteName;
                length = note + 1;
            }
        }

        advance (length);
        return make (type, startIndex, startLine, startColumn);
    }

    if (isDigit (c))
    {
        size_t length = 0;
        size_t type = Lexer::Integer;

        if (c == '0' && at (1) == 'x' && isHexDigit (at (2)))
        {
            length = 3;
            while (isHexDigit (here[length]))
                ++length;
        }
        else
        {
            while (isDigit (here[length]))
                ++length;

            if (at (length) == '.' && isDigit (at (length + 1)))
            {
                type = Lexer::Floating;
                length += 2;
                while (isDigit (here[length]))
                    ++length;
            }
        }

        advance (length);
        return make (type, startIndex, startLine, startColumn);
    }

    if (c == '"')
    {
        advance (1);

        for (;;)
        {
            const auto d = at (0);

            if (position >= size || d == '\n' || d == '\r')
                return giveUp();

            if (d == '"')
                break;

            if (d == '\\')
            {
                if (at (1) != '"' && at (1) != '\\')
                    return giveUp();

                advance (2);
            }
            else if (! advanceCharacter())
            {
                return giveUp();
            }
        }

        advance (1);
        return make (Lexer::StringConstant, startIndex, startLine, startColumn);
    }

    if (c == '<' && at (1) == '<' && at (2) == '<')
    {
        const auto end = text.find (">>>", position + 3);

        if (end == std::string::npos)
            return giveUp();

        while (position < end + 3)
            if (! advanceCharacter())
                return giveUp();

        return make (Lexer::StringConstant, startIndex, startLine, startColumn);
    }

    if (c == '#')
    {
        size_t length = 1;
        while (at (length) == ' ')
            ++length;

        if ((at (length) != 'F' && at (length) != 'f') || at (length + 1) != '0')
        {
            advance (1);
            return make (Lexer::Hashsign, startIndex, startLine, startColumn);
        }

        // A sysex constant: pairs of hex digits (the first 0-7) and white space up to F7.
        length += 2;

        for (;;)
        {
            const auto d = at (length);

            if ((d == 'F' || d == 'f') && at (length + 1) == '7')
                break;

            if (d >= '0' && d <= '7' && isHexDigit (at (length + 1)))
                length += 2;
            else if (d == ' ' || d == '\t' || d == '\n' || d == '\r')
                ++length;
            else
                return giveUp();
        }

        length += 2;

        while (length-- > 0)
            advanceCharacter();

        return make (Lexer::SysexConstant, startIndex, startLine, startColumn);
    }

    size_t type = 0;

    if (const auto length = operatorLength (type); length > 0)
    {
        advance (length);
        return make (type, startIndex, startLine, startColumn);
    }

    return giveUp();
}

std::unique_ptr<antlr4::Token> QuickScriptLexer::nextToken()
{
    return std::unique_ptr<antlr4::Token> (lexToken());
}

size_t QuickScriptLexer::lexInto (std::vector<std::unique_ptr<antlr4::Token>>& tokens, std::vector<size_t>& types, size_t n)
{
    size_t lexed = 0;

    while (lexed < n)
    {
        auto* common = lexToken();
        std::unique_ptr<antlr4::Token> token (common);
        size_t type = 0;

        if (pooledFactory != nullptr)
        {
            auto* pooled = static_cast<PooledTokenFactory::Token*> (common);   // every token the factory makes is one
            pooled->numberAs (tokens.size());
            type = pooled->typeNow();
        }
        else
        {
            common->setTokenIndex (tokens.size());
            type = common->getType();
        }

        tokens.push_back (std::move (token));
        types.push_back (type);
        ++lexed;

        if (type == antlr4::Token::EOF)
            break;
    }

    return lexed;
}
