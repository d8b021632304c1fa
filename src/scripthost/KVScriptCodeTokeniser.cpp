/*
 * Splits script text into typed tokens for the code editor, which colours them through the scheme
 * built near the end. Each call skips white space, picks a branch from the next character and
 * leaves the iterator behind the token, so the following call carries on from there. Nothing is
 * remembered between calls; the iterator position alone decides the result. Numbers are tried on
 * copies of the iterator, while words are upper-cased and looked up in a table grouped by length.
 * Unless the text has ended, a call consumes at least one character, so a caller's loop advances
 * even over characters that fit no token.
 */
#include "scripthost/KVScriptCodeTokeniser.h"

#include <array>
#include <cwctype>
#include <set>

namespace
{
using Iterator = juce::CodeDocument::Iterator;

// The zero test matters to the loops built on these helpers: peekNextChar gives 0 at the end of
// the document, and no class here accepts 0, so the loops stop there.
bool isSpace (juce::juce_wchar c)      { return c != 0 && std::iswspace ((wint_t) c) != 0; }
bool isDigit (juce::juce_wchar c)      { return c >= '0' && c <= '9'; }
bool isOctalDigit (juce::juce_wchar c) { return c >= '0' && c <= '7'; }
bool isHexDigit (juce::juce_wchar c)   { return isDigit (c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isAlnum (juce::juce_wchar c)      { return c != 0 && std::iswalnum ((wint_t) c) != 0; }
bool isAlpha (juce::juce_wchar c)      { return c != 0 && std::iswalpha ((wint_t) c) != 0; }

bool isIdentifierStart (juce::juce_wchar c)  { return isAlpha (c) || c == '_' || c == '@'; }
// A digit or '#' may continue a word but not begin one: "C#3" is one identifier, while a leading
// '#' becomes a one-character error token.
bool isIdentifierBody (juce::juce_wchar c)   { return isAlnum (c) || c == '#' || c == '@' || c == '_'; }

//==============================================================================
// The keyword table: one list per length (2 to 7), the last for 8 to 25 letters.
const std::array<std::set<juce::String>, 7>& keywordLists()
{
    // Built on first use and then shared by reference, since the lookup runs for each word read.
    // Entries must be upper case and stand in the list for their length; a word in the wrong list
    // would never be found.
    static const std::array<std::set<juce::String>, 7> lists
    {{
        { "DO", "IF", "ON", "TO" },
        { "END", "FOR", "INT", "LFO", "VAR", "TAP" },
        { "ADSR", "ELSE", "FROM", "KNOB", "RAMP", "REAL", "SAME", "SIZE", "STEP", "THEN", "TRUE" },
        { "ARRAY", "BLOCK", "CONST", "ELSIF", "FLOAT", "WHILE", "WRITE", "FALSE" },
        { "BUTTON", "DOUBLE", "DOWNTO", "RESULT", "SELECT", "SLIDER", "STRING", "SYNCED", "WIDGET" },
        { "ATEVENT", "BOOLEAN", "CCEVENT", "INCLUDE", "INTEGER", "INVOKES", "PBEVENT", "RETURNS", "TOOLTIP" },
        {
            "ACTIVATE", "AFTERTOUCHEVENT", "AFTERTOUCHMESSAGE", "ASNOTENAMES", "ATMESSAGE", "AUDIOMIXERBLOCK",
            "AUTOSUSTAINER", "AUTOTYPE", "BEATCHANGED", "CCMESSAGE", "CHORDRECOGNIZER", "CONTINUOUS",
            "CONTROLCHANGEEVENT", "CONTROLCHANGEMESSAGE", "CURVECOMPONENT", "DEACTIVATE", "DISCRETE", "EVERYBEAT",
            "EXTERNALAPPLICATION", "EXTERNALWIDGET", "FUNCTION", "GIGLOADED", "GLOBALTRANSPOSECHANGED",
            "INITIALIZATION", "KEYSTROKE", "KEYSTROKES", "MATCHING", "MIDIEVENT", "MIDIINBLOCK", "MIDIINDEVICE",
            "MIDIMESSAGE", "MIDIOUTBLOCK", "MIDISEQUENCE", "MULTICHANNELNOTETRACKER", "NOTEEVENT", "NOTEMAPPER",
            "NOTEMESSAGE", "NOTEOFFEVENT", "NOTEOFFMESSAGE", "NOTEONEVENT", "NOTEONMESSAGE", "NOTETRACKER",
            "OSCMESSAGE", "OSCMESSAGERECEIVED", "PARAMETER", "PARAMETERVALUECHANGED", "PBMESSAGE", "PCMESSAGE",
            "PITCHBENDEVENT", "PITCHBENDMESSAGE", "PLAYHEAD", "PLAYHEADSTATECHANGED", "PLUGINBLOCK",
            "POLYTOUCHEVENT", "POLYTOUCHMESSAGE", "PROGRAMCHANGEEVENT", "PROGRAMCHANGEMESSAGE", "RACKSPACE",
            "SCRIPTLETENABLED", "SENDOSCMESSAGE", "SQUAREWAVE", "STREAMINGFILEPLAYERBLOCK", "SUBRANGE",
            "SYSEXMESSAGE", "SYSTEMEVENT", "TEMPOCHANGED", "THRESHOLDDETECTOR", "TIMELINE", "TIMEPASSING",
            "TIMERTICK", "VARIATION", "WIDGETVALUECHANGED"
        }
    }};
    return lists;
}

// Expects text that is already upper case. The length may be larger than what the caller stored,
// as parseIdentifier counts past its buffer, so the range test has to come before the characters
// are read.
bool isKeywordText (const juce::juce_wchar* upper, int length)
{
    if (length < 2 || length > KVScriptCodeTokeniser::maxKeywordLength)
        return false;

    // Lengths from 8 up share the last list: "ELSIF" has 5 letters and uses index 3, "RACKSPACE"
    // has 9, is capped to 8 and uses index 6.
    const auto& list = keywordLists()[(size_t) juce::jmin (length, 8) - 2];
    const juce::String word (juce::CharPointer_UTF32 (reinterpret_cast<const juce::CharPointer_UTF32::CharType*> (upper)), (size_t) length);
    return list.count (word) > 0;
}

//==============================================================================
// Numbers: each form is tried from the same start; a form that fails leaves the
// iterator where it was (the caller passes a copy).

int skipDigits (Iterator& source, bool (*digit) (juce::juce_wchar))
{
    int n = 0;
    while (digit (source.peekNextChar()))
    {
        source.skip();
        ++n;
    }
    return n;
}

void skipMinus (Iterator& source)
{
    if (source.peekNextChar() == '-')
        source.skip();
}

// Takes at most one suffix letter, then refuses the number if a letter or digit still follows.
// "10L" passes; "12ab" does not, so an integer is never cut out of the front of a longer run.
bool skipSuffix (Iterator& source)
{
    const auto c = source.peekNextChar();
    if (c == 'l' || c == 'L' || c == 'u' || c == 'U')
        source.skip();

    return ! isAlnum (source.peekNextChar());
}

// Accepts only text that shows it is a float by a point, an exponent or an 'f'. "12" is refused
// and left to the integer forms, while "5.", ".5", "1e5" and "2f" pass.
bool parseFloat (Iterator& source)
{
    skipMinus (source);
    int digits = skipDigits (source, isDigit);
    const bool hasPoint = source.peekNextChar() == '.';

    if (hasPoint)
    {
        source.skip();
        digits += skipDigits (source, isDigit);
    }

    // Digits on both sides of the point are counted together, so ".5" is a number but a lone "."
    // is not and can become punctuation.
    if (digits == 0)
        return false;

    bool hasExponent = false;
    if (source.peekNextChar() == 'e' || source.peekNextChar() == 'E')
    {
        source.skip();
        if (source.peekNextChar() == '+' || source.peekNextChar() == '-')
            source.skip();
        // An exponent without digits fails the whole form, so "1e" is not read as a float.
        if (skipDigits (source, isDigit) == 0)
            return false;
        hasExponent = true;
    }

    bool hasSuffix = false;
    if (source.peekNextChar() == 'f' || source.peekNextChar() == 'F')
    {
        source.skip();
        hasSuffix = true;
    }

    return hasPoint || hasExponent || hasSuffix;
}

bool parseHex (Iterator& source)
{
    skipMinus (source);
    if (source.nextChar() != '0')
        return false;
    const auto x = source.nextChar();
    if (x != 'x' && x != 'X')
        return false;
    // At least one digit must follow the prefix, so a bare "0x" fails. In "0x1F" the F is taken as
    // a digit before any suffix is looked for.
    return skipDigits (source, isHexDigit) > 0 && skipSuffix (source);
}

bool parseOctal (Iterator& source)
{
    skipMinus (source);
    // A lone "0" and "08" fail here because no octal digit follows the zero; parseDecimal then
    // takes them. "018" passes this test but stops at the 8, fails in skipSuffix and also ends up
    // as decimal.
    if (source.nextChar() != '0' || ! isOctalDigit (source.peekNextChar()))
        return false;
    skipDigits (source, isOctalDigit);
    return skipSuffix (source);
}

bool parseDecimal (Iterator& source)
{
    skipMinus (source);
    return skipDigits (source, isDigit) > 0 && skipSuffix (source);
}

/** The type of the number at the iterator (which then stands after it), or
    tokenType_error with the iterator unmoved. */
int parseNumber (Iterator& source)
{
    using T = KVScriptCodeTokeniser;
    // Order counts: the float form goes first, because the decimal form would accept the "1" of
    // "1.5" and stop before the point.
    const std::pair<bool (*) (Iterator&), int> forms[] = {
        { parseFloat, T::tokenType_float }, { parseHex, T::tokenType_integer },
        { parseOctal, T::tokenType_integer }, { parseDecimal, T::tokenType_integer }
    };

    for (auto& form : forms)
    {
        // A failed form may have moved far ahead, so each one works on a fresh copy and only a
        // success is written back to the caller's iterator.
        auto attempt = source;
        if (form.first (attempt))
        {
            source = attempt;
            return form.second;
        }
    }
    return T::tokenType_error;
}

int parseIdentifier (Iterator& source)
{
    juce::juce_wchar upper[KVScriptCodeTokeniser::maxKeywordLength + 1] = {};
    int length = 0;

    while (isIdentifierBody (source.peekNextChar()))
    {
        const auto c = source.nextChar();
        // Letters beyond the buffer are still consumed and counted but not stored. The count then
        // exceeds maxKeywordLength, which makes isKeywordText reject the word, so a long name
        // can't match by its first letters.
        if (length < KVScriptCodeTokeniser::maxKeywordLength)
            upper[length] = (juce::juce_wchar) std::towupper ((wint_t) c);
        ++length;
    }

    return isKeywordText (upper, length) ? KVScriptCodeTokeniser::tokenType_keyword
                                         : KVScriptCodeTokeniser::tokenType_identifier;
}

void skipQuoted (Iterator& source)
{
    // The opening character is kept because only the same one closes the string: in "it's" within
    // double quotes, the apostrophe is ordinary text. Without a closing quote the string runs over
    // line breaks to the end of the document.
    const auto quote = source.nextChar();

    while (! source.isEOF())
    {
        const auto c = source.nextChar();
        if (c == quote)
            return;
        // The character after a backslash is passed over unseen, so an escaped quote doesn't end
        // the string and a doubled backslash doesn't escape what follows it.
        if (c == '\\')
            source.skip();
    }
}

void skipBlockComment (Iterator& source)
{
    bool lastWasStar = false;

    while (! source.isEOF())
    {
        const auto c = source.nextChar();
        if (lastWasStar && c == '/')
            return;
        lastWasStar = c == '*';
    }
}

int readScriptToken (Iterator& source)
{
    using T = KVScriptCodeTokeniser;

    // Leading white space becomes part of the token that follows it. If only white space is left,
    // the end test below reports the error type.
    while (isSpace (source.peekNextChar()))
        source.skip();

    if (source.isEOF())
        return T::tokenType_error;

    const auto c = source.peekNextChar();

    switch (c)
    {
        case '0': case '1': case '2': case '3': case '4':
        case '5': case '6': case '7': case '8': case '9':
        case '.':
        {
            const auto type = parseNumber (source);
            if (type != T::tokenType_error)
                return type;
            // parseNumber left the iterator unmoved, so one character is consumed here to make
            // progress. "12ab" thus gives two error tokens, "1" and "2", and then the identifier
            // "ab".
            source.skip();
            return c == '.' ? T::tokenType_punctuation : T::tokenType_error;
        }

        case ',': case ';': case ':':
            source.skip();
            return T::tokenType_punctuation;

        case '(': case ')': case '{': case '}': case '[': case ']':
            source.skip();
            return T::tokenType_bracket;

        case '"': case '\'':
            skipQuoted (source);
            return T::tokenType_string;

        case '+':
            source.skip();
            if (source.peekNextChar() == '+' || source.peekNextChar() == '=')
                source.skip();
            return T::tokenType_operator;

        // The sign is taken whatever stands before it: "a-1" reads as the identifier "a" and the
        // integer "-1", whereas "a - 1" yields an operator because a space follows the minus.
        case '-':
        {
            // A number that follows takes the minus as its sign.
            const auto type = parseNumber (source);
            if (type != T::tokenType_error)
                return type;
            source.skip();
            if (source.peekNextChar() == '-' || source.peekNextChar() == '=')
                source.skip();
            return T::tokenType_operator;
        }

        case '*': case '%': case '=': case '!':
            source.skip();
            if (source.peekNextChar() == '=')
                source.skip();
            return T::tokenType_operator;

        case '/':
            source.skip();
            if (source.peekNextChar() == '/')
            {
                source.skipToEndOfLine();
                return T::tokenType_comment;
            }
            if (source.peekNextChar() == '*')
            {
                source.skip();
                skipBlockComment (source);
                return T::tokenType_comment;
            }
            if (source.peekNextChar() == '=')
                source.skip();
            return T::tokenType_operator;

        case '?': case '~':
            source.skip();
            return T::tokenType_operator;

        case '<': case '>': case '|': case '&': case '^':
            source.skip();
            // The doubled character is tested before '=', so one pass covers "<", "<<", "<=" and
            // "<<=" as single operators.
            if (source.peekNextChar() == c)
                source.skip();
            if (source.peekNextChar() == '=')
                source.skip();
            return T::tokenType_operator;

        default:
            break;
    }

    if (isIdentifierStart (c))
        return parseIdentifier (source);

    source.skip();
    return T::tokenType_error;
}
} // namespace

int KVScriptCodeTokeniser::readNextToken (juce::CodeDocument::Iterator& source)
{
    return readScriptToken (source);
}

juce::CodeEditorComponent::ColourScheme KVScriptCodeTokeniser::getDefaultColourScheme()
{
    // The editor uses a token type as an index into the scheme, so the rows must stay in the order
    // of the tokenType_ constants. Names must differ too, since setting an existing name replaces
    // its colour instead of adding a row.
    static const std::pair<const char*, juce::uint32> types[numTokenTypes] = {
        { "Error",             0xffcc0000 },
        { "Comment",           0xff00aa00 },
        { "Keyword",           0xff0000cc },
        { "Operator",          0xff225500 },
        { "Identifier",        0xff000000 },
        { "Integer",           0xff880000 },
        { "Float",             0xff885500 },
        { "String",            0xff990099 },
        { "Bracket",           0xff000055 },
        { "Punctuation",       0xff004400 },
        { "Preprocessor Text", 0xff660000 }
    };

    juce::CodeEditorComponent::ColourScheme scheme;
    for (auto& type : types)
        scheme.set (type.first, juce::Colour (type.second));
    return scheme;
}

bool KVScriptCodeTokeniser::isKeyword (const juce::String& word)
{
    const int length = word.length();
    // Checked before the copy below, which writes one element per character into a buffer of fixed
    // size. Case is ignored: "ElsIf" becomes "ELSIF" and matches, as it would in parseIdentifier.
    if (length < 2 || length > maxKeywordLength)
        return false;

    juce::juce_wchar upper[maxKeywordLength + 1] = {};
    auto p = word.getCharPointer();
    for (int i = 0; i < length; ++i)
        upper[i] = (juce::juce_wchar) std::towupper ((wint_t) p.getAndAdvance());

    return isKeywordText (upper, length);
}
