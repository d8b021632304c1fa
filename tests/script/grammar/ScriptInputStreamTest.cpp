// The script input stream: the same characters as the runtime's ANTLRInputStream for
// every text, whether it takes the plain-ASCII way or hands the text to the runtime.
#include "script/grammar/ScriptInputStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// What a stream holds: its characters (as LA sees them) and its whole text, or the kind of
// failure its construction ended in.
std::string contents (antlr4::CharStream& stream)
{
    std::string out = std::to_string (stream.size()) + ":";
    for (size_t i = 1; i <= stream.size(); ++i)
        out += std::to_string (stream.LA ((ssize_t) i)) + ",";
    out += " LA(end)=" + std::to_string (stream.LA ((ssize_t) stream.size() + 1));
    if (stream.size() > 0)
        out += " text=" + stream.getText (antlr4::misc::Interval ((size_t) 0, stream.size() - 1));
    return out;
}

template <typename Stream>
std::string load (const std::string& text)
{
    try
    {
        Stream stream (text);
        return contents (stream);
    }
    catch (const std::exception& e)
    {
        return std::string ("throws ") + typeid (e).name();
    }
}
}

TEST (ScriptInputStream, HoldsWhatTheRuntimesStreamHoldsForEveryKindOfText)
{
    const std::vector<std::string> texts {
        "",
        "var x : Integer = 1 // note\n\tend\r\n",
        std::string ("a\0b", 3),                 // a NUL inside the text
        "\x7f~",                                  // the highest ASCII character
        "SetWidgetLabel(w, \"n\xc3\xa9\")",       // two-byte UTF-8
        "\xe2\x82\xac \xf0\x9f\x8e\xb9",          // three and four bytes
        "\xef\xbb\xbfvar x : Integer",            // byte order mark
        "\xef\xbb\xbf",
        "x \xff y",                               // not UTF-8 at all
        "x \xc3",                                 // a sequence cut short at the end
        "\xc0\xaf",                               // an overlong form
        "\xed\xa0\x80",                           // a surrogate
        "12345678",                               // ASCII of whole words of eight bytes,
        "1234567812345678x",                      // and a byte past them
        "abcdefg\xc3\xa9 after the word",          // a character across two words
        "0123456789abcdef0123456789abcdef\xc3\xa9",  // one at the very end
    };

    for (const auto& text : texts)
        EXPECT_EQ (load<ScriptInputStream> (text), load<antlr4::ANTLRInputStream> (text)) << "text: " << text;
}

// Loading again replaces the characters and starts from the beginning, on either way.
TEST (ScriptInputStream, LoadingAgainStartsOverWithTheNewText)
{
    ScriptInputStream stream ("abc");
    stream.consume();
    stream.consume();
    ASSERT_EQ (stream.index(), 2u);

    stream.load ("d\xc3\xa9");
    EXPECT_EQ (stream.index(), 0u);
    EXPECT_EQ (stream.size(), 2u);
    EXPECT_EQ (stream.LA (2), 0xe9);

    stream.consume();
    stream.load ("xy");
    EXPECT_EQ (stream.index(), 0u);
    EXPECT_EQ (contents (stream), "2:120,121, LA(end)=" + std::to_string (antlr4::IntStream::EOF) + " text=xy");
}
