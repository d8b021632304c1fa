// Every outside XML document goes through one reader: these are the limits it keeps.

#include "base/XmlFileReader.h"

#include "TempFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
    // For example, nested (2, "x") gives <a><a>x</a></a>. Each level adds 7 bytes, which the size
    // limits below rely on.
    juce::String nested (int depth, const juce::String& inner = {})
    {
        return juce::String::repeatedString ("<a>", depth) + inner + juce::String::repeatedString ("</a>", depth);
    }

    bool within (const juce::String& text, int maxDepth)
    {
        return xmlNestingWithin (text.toRawUTF8(), text.getNumBytesAsUTF8(), maxDepth);
    }
}

TEST (XmlFileReader, NestingIsCountedOverElementsOnly)
{
    struct Case { juce::String text; int maxDepth; bool ok; const char* what; };
    // The quoting cases work in both directions. In <a x="/"><b></b></a> the slash belongs to the
    // value, so a stays open, b is at level 2 and a limit of 1 is broken. In <a><b/><b/><b/></a>
    // the empty elements do not add to the depth even at a limit of 1. The unfinished <a><a><a
    // reaches 3 against a limit of 2.
    const Case cases[] = {
        { nested (3), 3, true, "exactly at the limit" },
        { nested (4), 3, false, "one level deeper" },
        { "<a><b/><b/><b/></a>", 1, true, "empty elements add no level" },
        { "<a><b x='/'/><c x=\"a>b\"></c></a>", 2, true, "quoted '>' and '/' are no tag ends" },
        { "<a x=\"/\"><b></b></a>", 1, false, "a '/' in a value does not close the element" },
        { "<?xml version=\"1.0\"?><!-- <a><a><a> --><a/>", 1, true, "comments and declarations" },
        { "<a><![CDATA[<a><a><a>]]></a>", 1, true, "CDATA" },
        { "<!DOCTYPE a [<!ENTITY x \"<a>\">]><a></a>", 1, true, "a document type with an internal subset" },
        { "<a><a><a", 2, false, "an unfinished tag still counts" },
        { "text only, no tags", 0, true, "no elements" },
    };

    for (auto& c : cases)
        EXPECT_EQ (within (c.text, c.maxDepth), c.ok) << c.what;

    // The reader's own limit: what the program writes fits, a hostile file does not,
    // and the hostile one is refused quickly and without recursion.
    EXPECT_NE (parseXmlText (nested (XmlReadLimits::maxDepth)), nullptr);
    juce::String problem;
    // A depth like this could exhaust the stack of a parser that calls itself for each level, so
    // the nesting has to be judged before the text is parsed.
    EXPECT_EQ (parseXmlText (nested (100000), &problem), nullptr);
    EXPECT_TRUE (problem.contains ("nests deeper")) << problem;
}

TEST (XmlFileReader, OnlyRegularFilesOfBoundedSizeAreRead)
{
    kvtest::TempFolder temp;
    const auto good = temp / "good.gig";
    good.replaceWithText ("<VANTOR/>");
    const auto fifo = temp / "pipe.gig";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto deep = temp / "deep.gig";
    // 100000 levels take 700000 bytes, below the 1 << 20 (1048576) allowed, so the file is refused
    // for its depth and not for its size.
    deep.replaceWithText (nested (100000));

    struct Case { juce::File file; juce::int64 maxBytes; const char* reason; };
    // Each case must fail for its own reason. The good file has 9 bytes and is refused at a limit
    // of 4, yet it is read further down with the default limit.
    const Case refused[] = {
        { temp / "missing.gig", 1 << 20, "No such file" },
        { temp.get(), 1 << 20, "folder" },
        { fifo, 1 << 20, "not a regular file" },     // would block when opened
        { juce::File ("/dev/zero"), 1 << 20, "not a regular file" },  // would never end
        { good, 4, "too large" },
        { deep, 1 << 20, "nests deeper" },
    };

    for (auto& c : refused)
    {
        // A fresh text for each case, so that a reason left by the case before cannot satisfy the
        // check.
        juce::String problem;
        EXPECT_EQ (parseXmlFile (c.file, c.maxBytes, &problem), nullptr) << c.file.getFullPathName();
        EXPECT_TRUE (problem.contains (c.reason)) << c.file.getFullPathName() << ": " << problem;
    }

    auto root = parseXmlFile (good);
    ASSERT_NE (root, nullptr);
    EXPECT_TRUE (root->hasTagName ("VANTOR"));

    juce::String problem;
    // The name has 5000 characters, more than Linux accepts, so the system's own reason must come
    // through instead of being reported as a missing file.
    EXPECT_FALSE (checkRegularFile (juce::File ("/" + juce::String::repeatedString ("x", 5000)), problem));
    EXPECT_EQ (problem, std::strerror (ENAMETOOLONG));
}

TEST (XmlFileReader, StoredXmlStatesAreCheckedLikeFiles)
{
    juce::XmlElement state ("MIXER");
    state.setAttribute ("gain", 0.5);
    juce::MemoryBlock block;
    // JUCE's layout is a magic number, the text length, the text and a closing zero byte; both
    // numbers are 32-bit and little-endian.
    juce::AudioProcessor::copyXmlToBinary (state, block);

    auto back = parseXmlStateBlock (block.getData(), block.getSize());
    ASSERT_NE (back, nullptr);
    EXPECT_TRUE (back->isEquivalentTo (&state, false));

    // A length that runs past the block, a missing magic number, too short a block,
    // and deep nesting inside a well-formed block are all refused.
    auto withLength = [&block] (juce::uint32 length)
    {
        juce::MemoryBlock b (block);
        // Index 1 is the length, right after the magic number. Just the copy is changed, so each
        // case starts from the valid block.
        static_cast<juce::uint32*> (b.getData())[1] = juce::ByteOrder::swapIfBigEndian (length);
        return b;
    };

    // The text starts 8 bytes in, so a length equal to the whole block already runs 8 bytes past
    // its end. 0xffffffff reads as -1 in a signed int, 0x7fffffff is the largest positive one and
    // overflows once the header is added, and 0 leaves no text.
    for (auto length : { (juce::uint32) block.getSize(), 0xffffffffu, 0x7fffffffu, 0u })
    {
        const auto b = withLength (length);
        EXPECT_EQ (parseXmlStateBlock (b.getData(), b.getSize()), nullptr) << length;
    }

    // Eight bytes hold the header and nothing of the text.
    EXPECT_EQ (parseXmlStateBlock (block.getData(), 8), nullptr);
    EXPECT_EQ (parseXmlStateBlock ("not a state block at all", 24), nullptr);

    juce::MemoryBlock deepBlock;
    {
        // The stream has its own scope because the block gets its final size when the stream is
        // destroyed; read earlier, it could be longer than what was written.
        juce::MemoryOutputStream out (deepBlock, false);
        const auto text = nested (50000);
        // The header is written by hand so that magic number and length are right and the nesting
        // is the one thing wrong.
        out.writeInt (0x21324356);
        out.writeInt (text.getNumBytesAsUTF8());
        out << text;
        out.writeByte (0);
    }
    EXPECT_EQ (parseXmlStateBlock (deepBlock.getData(), deepBlock.getSize()), nullptr);
}

TEST (XmlFileReader, TextFilesAreReadInTheirEncodingOrRefusedWithTheReason)
{
    kvtest::TempFolder temp;
    // EXPECT is used inside because ASSERT returns without a value, which a lambda returning a
    // file does not allow.
    const auto write = [&] (const char* name, std::initializer_list<int> bytes)
    {
        const auto file = temp / name;
        juce::MemoryBlock block;
        for (auto b : bytes)
            block.append (&b, 1);   // little-endian: the low byte
        // JUCE's replaceWithData deletes the file when given no bytes, so the empty one is made
        // with create().
        EXPECT_TRUE (block.isEmpty() ? file.create().wasOk() : file.replaceWithData (block.getData(), block.getSize()));
        return file;
    };

    // "é" and the clef (a character outside the first plane) in each encoding.
    const juce::String text = juce::String::fromUTF8 ("\xc3\xa9\xf0\x9d\x84\x9e");
    struct Read { juce::File file; juce::String text; };
    // The clef needs a surrogate pair in UTF-16, d834 dd1e, stored low byte first in one file and
    // high byte first in the other. In the cp1252 file e9 is followed by 80 and then the end,
    // which is not valid UTF-8, so the bytes are read as Windows-1252; there 80 is the euro sign,
    // which Latin-1 does not have.
    const Read read[] = {
        { write ("utf8.txt", { 0xc3, 0xa9, 0xf0, 0x9d, 0x84, 0x9e }), text },
        { write ("utf8-bom.txt", { 0xef, 0xbb, 0xbf, 0xc3, 0xa9, 0xf0, 0x9d, 0x84, 0x9e }), text },
        { write ("utf16le.txt", { 0xff, 0xfe, 0xe9, 0x00, 0x34, 0xd8, 0x1e, 0xdd }), text },
        { write ("utf16be.txt", { 0xfe, 0xff, 0x00, 0xe9, 0xd8, 0x34, 0xdd, 0x1e }), text },
        { write ("cp1252.txt", { 0x63, 0x61, 0x66, 0xe9, 0x80 }), juce::String::fromUTF8 ("caf\xc3\xa9\xe2\x82\xac") },
        { write ("empty.txt", {}), {} },
    };

    for (auto& r : read)
    {
        juce::String got, problem;
        EXPECT_TRUE (readRegularTextFile (r.file, 1 << 20, got, &problem)) << r.file.getFileName() << ": " << problem;
        EXPECT_EQ (got, r.text) << r.file.getFileName();
    }

    const auto fifo = temp / "pipe.txt";
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    struct Refused { juce::File file; juce::int64 maxBytes; const char* reason; };
    // The first text file has 6 bytes against a limit of 5. After its two-byte mark the odd file
    // holds 3 bytes, one and a half units. In the last file the high surrogate d834 is followed by
    // "A" instead of its second half.
    const Refused refused[] = {
        { fifo, 1 << 20, "not a regular file" },
        { juce::File ("/dev/zero"), 1 << 20, "not a regular file" },
        { read[0].file, 5, "too large" },
        { write ("odd-utf16.txt", { 0xff, 0xfe, 0x41, 0x00, 0x42 }), 1 << 20, "not UTF-16" },
        { write ("lone-surrogate.txt", { 0xff, 0xfe, 0x34, 0xd8, 0x41, 0x00 }), 1 << 20, "not UTF-16" },
    };

    for (auto& r : refused)
    {
        // The starting text shows whether a refused read leaves the caller's string alone.
        juce::String got = "untouched", problem;
        EXPECT_FALSE (readRegularTextFile (r.file, r.maxBytes, got, &problem)) << r.file.getFileName();
        EXPECT_TRUE (problem.contains (r.reason)) << r.file.getFileName() << ": " << problem;
        EXPECT_EQ (got, "untouched") << r.file.getFileName();
    }
}

TEST (XmlFileReader, ADocumentCutShortIsRefusedWhereverItEnds)
{
    const juce::String whole ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT a=\"1\"><CHILD b=\"2\"/></ROOT>\n<!-- end -->\n");
    ASSERT_NE (parseXmlText (whole), nullptr);

    // The parser alone takes a text cut inside a start tag for a whole element of
    // another name; every cut short of the root's end tag must be refused.
    const int rootClosed = whole.indexOf ("</ROOT>") + 7;
    // The longest cut lacks just the final ">" of </ROOT>. Cuts in the trailing comment are left
    // out, because the root is complete by then.
    for (int cut = 1; cut < rootClosed; ++cut)
    {
        const auto text = whole.substring (0, cut);
        juce::String problem;
        EXPECT_EQ (parseXmlText (text, &problem), nullptr) << cut << ": " << text;
        // The text is plain ASCII, so a cut by characters is the same cut in bytes for this second
        // way in.
        EXPECT_EQ (parseXmlBytes (text.toRawUTF8(), text.getNumBytesAsUTF8(), &problem), nullptr) << cut;
        EXPECT_TRUE (problem.startsWith ("The document is not well-formed XML")) << cut << ": " << problem;
    }
}
