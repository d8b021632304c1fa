/*
 * Exercises helpers for files and text, mostly on real files in temporary folders: telling a
 * library's architecture, appending to the script error log, decoding base 64, completing paths,
 * loading text, and carrying parameter values through XML. The architecture tests pass a library
 * path and a time limit to a separate probe program, and put small shell scripts in its place to
 * provoke a late or untidy answer. Many of the libraries are bare headers, so those results rest
 * on header fields and not on loadable code. The parameter test moves values from one processor
 * through an XML element into another.
 */
#include "QuietProcessor.h"
#include "base/FileHelpers.h"
#include "base/PlatformFolders.h"

#include "TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace
{
const juce::File probe (juce::String (kvtest::toolsDir()) + "/kvarchprobe");

// The smallest header the probe needs: an ELF shared object of the given class and machine.
juce::MemoryBlock elfHeader (int elfClass, int machine)
{
    // 64 bytes are the size of a 64-bit ELF header. A 32-bit one takes 52, so the block serves
    // both classes. It is zero-filled, so fields not set below read as 0.
    juce::MemoryBlock b (64, true);
    auto* p = static_cast<unsigned char*> (b.getData());
    p[0] = 0x7f; p[1] = 'E'; p[2] = 'L'; p[3] = 'F';
    p[4] = (unsigned char) elfClass; // 1: 32-bit, 2: 64-bit
    p[5] = 1;                        // little endian
    p[6] = 1;                        // version
    p[16] = 3;                       // ET_DYN
    // Only the low byte of the two-byte machine field is written, so machine must stay below 256.
    // The callers pass 3, 50, 62 and 183.
    p[18] = (unsigned char) machine;
    p[20] = 1;
    return b;
}

juce::MemoryBlock peHeader (int machine)
{
    juce::MemoryBlock b (0x100, true);
    auto* p = static_cast<unsigned char*> (b.getData());
    p[0] = 'M'; p[1] = 'Z';
    // The field at 0x3c holds the offset of the PE signature. With the signature at 0x80 and four
    // bytes long, the machine field starts at 0x84.
    p[0x3c] = 0x80;
    p[0x80] = 'P'; p[0x81] = 'E';
    // The low byte goes first: 0x8664 is stored as 64 86.
    p[0x84] = (unsigned char) (machine & 0xff);
    p[0x85] = (unsigned char) (machine >> 8);
    return b;
}

// Hands the file back so that a row of a table can create it and name it in one expression.
juce::File write (const juce::File& f, const juce::MemoryBlock& data)
{
    f.replaceWithData (data.getData(), data.getSize());
    return f;
}
} // namespace

TEST (ArchitectureProbe, TellsLibrariesApart)
{
    ASSERT_TRUE (probe.existsAsFile());
    kvtest::TempFolder temp;

    // A complete installed library backs up the hand-made headers. The test stops here on a
    // machine that does not have it.
    const juce::File realSynth ("/usr/lib/vst/Kars-vst.so");
    ASSERT_TRUE (realSynth.existsAsFile());

    struct Case { juce::File file; int expected; };
    // The write calls run while the table is being initialised, so those files exist before the
    // first probe starts. Itanium counts as 64 although it is not x86, while ARM gives -1. The
    // same -1 covers a file that ends before its header does, a text file and a missing file, so a
    // caller cannot tell these apart by the result.
    const Case cases[] = {
        { realSynth, 64 },                                                   // a real 64-bit x86 library
        { juce::File::getSpecialLocation (juce::File::currentExecutableFile), 64 },
        { write (temp / "old32.so", elfHeader (1, 3)), 32 },                  // 32-bit x86
        { write (temp / "itanium.so", elfHeader (2, 50)), 64 },
        { write (temp / "arm64.so", elfHeader (2, 183)), -1 },                // another machine
        { write (temp / "plugin32.dll", peHeader (0x014c)), 32 },
        { write (temp / "plugin64.dll", peHeader (0x8664)), 64 },
        { write (temp / "truncated.dll", juce::MemoryBlock ("MZ", 2)), -1 },
        { temp / "notes.txt", -1 },                                           // not a library
        { temp / "missing.so", -1 },
    };
    (temp / "notes.txt").replaceWithText ("just some text, not a library");

    for (auto& c : cases)
        EXPECT_EQ (getDllArchitecture (probe, c.file.getFullPathName(), 10000), c.expected) << c.file.getFileName();

    // A real 32-bit x86 library made by the toolchain, not just a header.
    if (const char* sample = kvtest::elf32Sample())
        EXPECT_EQ (getDllArchitecture (probe, sample, 10000), 32);

    // A file name is an argument, never shell text.
    const auto odd = write (temp / "$(touch pwned); a.so", elfHeader (2, 62));
    // Getting 64 shows that the probe received the name literally: the blanks, the brackets and
    // the semicolon neither split nor changed it.
    EXPECT_EQ (getDllArchitecture (probe, odd.getFullPathName(), 10000), 64);
    EXPECT_FALSE ((temp / "pwned").exists());
}

TEST (ArchitectureProbe, MissingOrHangingProbes)
{
    kvtest::TempFolder temp;
    // A probe that does not exist gives -2, which keeps it apart from the -1 of a probe that ran
    // without a usable answer.
    EXPECT_EQ (getDllArchitecture (temp / "no-probe", "/usr/lib/vst/Kars-vst.so", 1000), -2);

    const auto hanging = temp / "hanging-probe";
    // The line end is given explicitly because a carriage return after /bin/sh would become part
    // of the interpreter's name. The script also needs the execute permission set below before it
    // can be started.
    hanging.replaceWithText ("#!/bin/sh\nsleep 30\necho AMD64\n", false, false, "\n");
    ::chmod (hanging.getFullPathName().toRawUTF8(), 0755);

    const auto start = juce::Time::getMillisecondCounter();
    // The script would answer AMD64 after 30 seconds, but the limit is 300 ms, so the result is -1
    // and not 64.
    EXPECT_EQ (getDllArchitecture (hanging, "/usr/lib/vst/Kars-vst.so", 300), -1);
    // The bound leaves room for a slow machine and is still far below the 30 seconds of the
    // script, so waiting for its end would fail here. The unsigned difference stays correct even
    // if the millisecond counter wraps around in between.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u) << "killed at its time limit";

    const auto chatty = temp / "chatty-probe";
    chatty.replaceWithText ("#!/bin/sh\necho '  AMD64  '\n", false, false, "\n");
    ::chmod (chatty.getFullPathName().toRawUTF8(), 0755);
    // The script ignores its argument, so "x" need not be a file.
    EXPECT_EQ (getDllArchitecture (chatty, "x", 5000), 64) << "the answer is trimmed";
}

TEST (ScriptErrorLog, OneEntryPerCallWithCrLfLineEnds)
{
    kvtest::TempFolder temp;
    const auto log = temp / "KVScriptErrors.log";

    EXPECT_TRUE (appendScriptErrorLog (log, "first error"));
    // The text mixes a bare \n with a \r\n. Both must come out as a single \r\n, without a doubled
    // carriage return.
    EXPECT_TRUE (appendScriptErrorLog (log, "second\nline two\r\nline three"));

    juce::MemoryBlock bytes;
    log.loadFileAsData (bytes);
    const auto text = bytes.toString();
    // Splitting at \n leaves the \r at the end of each piece, so the line ends can be checked line
    // by line.
    const auto entries = juce::StringArray::fromTokens (text, "\n", "");

    ASSERT_EQ (entries.size(), 5) << text; // four lines and the empty rest after the last line end
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE (entries[i].endsWith ("\r")) << "line " << i;
    EXPECT_FALSE (text.contains ("\r\r"));
    EXPECT_TRUE (entries[0].endsWith (": first error\r"));
    EXPECT_TRUE (entries[1].endsWith (": second\r"));
    // The time stamp stands only before the first line of an entry; the lines that follow are
    // written bare.
    EXPECT_EQ (entries[2], "line two\r");

    // "7 Mar 2024 9:05:07pm: text"
    const auto when = juce::Time (2024, 2, 7, 21, 5, 7);
    // juce::Time counts months from 0, so the 2 above is March. The hour 21 is shown on the
    // twelve-hour clock, and the day and hour get no leading zero.
    EXPECT_EQ (makeScriptErrorLogEntry ("boom", when), "7 Mar 2024 9:05:07pm: boom\r\n");

    EXPECT_FALSE (appendScriptErrorLog (temp.get(), "a folder cannot be appended to"));
    EXPECT_EQ (getScriptErrorLogFile(), PlatformFolders::getUserDocumentsFolder().getChildFile ("KVScriptErrors.log"));
}

TEST (TextHelpers, DecodeBase64Text)
{
    auto encode = [] (const void* data, size_t size) { return juce::Base64::toBase64 (data, size); };
    // The last letter takes two bytes in UTF-8, so the four characters make five bytes. Passing 5
    // below leaves out the terminating zero.
    const char utf8[] = "caf\xc3\xa9";
    // A byte order mark selects the decoding and is not part of the result: EF BB BF for UTF-8, FF
    // FE for UTF-16 with the low byte first, FE FF with the high byte first. Bytes without a mark
    // are read as UTF-8.
    const unsigned char utf8Bom[] = { 0xef, 0xbb, 0xbf, 'h', 'i' };
    const unsigned char utf16le[] = { 0xff, 0xfe, 'h', 0, 'i', 0 };
    const unsigned char utf16be[] = { 0xfe, 0xff, 0, 'h', 0, 'i' };

    EXPECT_EQ (decodeBase64Text (encode (utf8, 5)), juce::String (juce::CharPointer_UTF8 (utf8)));
    EXPECT_EQ (decodeBase64Text (encode (utf8Bom, sizeof (utf8Bom))), "hi");
    EXPECT_EQ (decodeBase64Text (encode (utf16le, sizeof (utf16le))), "hi");
    EXPECT_EQ (decodeBase64Text (encode (utf16be, sizeof (utf16be))), "hi");
    EXPECT_EQ (decodeBase64Text ("SGVsbG8="), "Hello");
    // Malformed text and empty text both give an empty string, so the result alone does not tell a
    // caller which it was.
    EXPECT_EQ (decodeBase64Text ("not*base64!"), "");
    EXPECT_EQ (decodeBase64Text (""), "");
}

TEST (TextHelpers, TrailingSeparatorAndTextFiles)
{
    // An empty path stays empty, since a lone separator would name the root folder. The separator
    // added here is a forward slash, and one that is already there is not doubled.
    EXPECT_EQ (withTrailingBackslash (""), "");
    EXPECT_EQ (withTrailingBackslash ("/music/sets"), "/music/sets/");
    EXPECT_EQ (withTrailingBackslash ("/music/sets/"), "/music/sets/");

    kvtest::TempFolder temp;
    (temp / "a.txt").replaceWithText ("hello");
    // Filled beforehand to show that a failed load, whether from an empty path, a missing file or
    // a folder, leaves the caller's string as it was.
    juce::String contents = "untouched";
    EXPECT_FALSE (loadTextFileIfExists ("", contents));
    EXPECT_FALSE (loadTextFileIfExists ((temp / "none.txt").getFullPathName(), contents));
    EXPECT_FALSE (loadTextFileIfExists (temp.get().getFullPathName(), contents));
    EXPECT_EQ (contents, "untouched");
    EXPECT_TRUE (loadTextFileIfExists ((temp / "a.txt").getFullPathName(), contents));
    EXPECT_EQ (contents, "hello");
}

namespace
{
// A processor with three parameters and no audio work. The range 0 to 1 makes plain and normalised
// values the same, so numbers can be compared directly. The parameters share the name "P", so the
// attributes P_0 to P_2 are told apart by the index alone.
class ThreeKnobs : public kvtest::QuietProcessor<juce::AudioProcessor>
{
public:
    ThreeKnobs()
    {
        // The processor takes ownership of each parameter added.
        for (int i = 0; i < 3; ++i)
            addParameter (new juce::AudioParameterFloat (juce::ParameterID ("p" + juce::String (i), 1), "P", 0.0f, 1.0f, 0.5f));
    }

    const juce::String getName() const override   { return "ThreeKnobs"; }
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};
} // namespace

TEST (ParameterListXml, RoundTripAndMissingValues)
{
    ThreeKnobs source;
    // Parameter 1 is left at its default of 0.5, so the 0 found in the target later comes neither
    // from the source nor from a default.
    source.getParameters()[0]->setValue (0.25f);
    source.getParameters()[2]->setValue (1.0f);

    auto xml = createParameterListXml (source);
    EXPECT_EQ (xml->getTagName(), "plugin_parameter_list");
    EXPECT_EQ (xml->getNumAttributes(), 3);
    EXPECT_DOUBLE_EQ (xml->getDoubleAttribute ("P_0"), 0.25);

    juce::XmlElement state ("STATE");
    // The parent takes ownership of the child, hence the release. xml is null from here on, so the
    // next line reaches the list through state.
    state.addChildElement (xml.release());
    state.getChildByName ("plugin_parameter_list")->removeAttribute ("P_1");

    ThreeKnobs target;
    EXPECT_TRUE (restoreParameterListXml (target, state));
    EXPECT_FLOAT_EQ (target.getParameters()[0]->getValue(), 0.25f);
    EXPECT_FLOAT_EQ (target.getParameters()[1]->getValue(), 0.0f) << "a missing attribute sets 0";
    EXPECT_FLOAT_EQ (target.getParameters()[2]->getValue(), 1.0f);

    ThreeKnobs untouched;
    // Without the list element the call reports false and the default of 0.5 survives, unlike a
    // list that merely lacks one attribute.
    EXPECT_FALSE (restoreParameterListXml (untouched, juce::XmlElement ("STATE")));
    EXPECT_FLOAT_EQ (untouched.getParameters()[0]->getValue(), 0.5f);
}
