// The text form of targeted MIDI message lists, as gig and song files store them:
// what each kind of entry reads to, the first error that ends a read, and lists
// written and read back.

#include "midi/TargetedMidiMessage.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
struct ReadCase
{
    const char* text;
    const char* error;      // the error returned, "" when none
    const char* readBack;   // the entries read, in their written form
};

juce::String read (const juce::String& text, juce::String& written)
{
    juce::Array<TargetedMidiMessage> list;
    const auto error = TargetedMidiMessage::parseList (text, list, ",;");
    written = TargetedMidiMessage::listToText (list);
    return error;
}
} // namespace

TEST (TargetedMidiMessage, EachKindOfEntryReadsToItsBytesOrTheFirstError)
{
    const ReadCase cases[] = {
        // channel messages: the length follows the status, decimal bytes modulo 256
        { "A: 0xC0 5 6", "", "A: 0xC0 0x05" },
        { "A: 0x90 60", "", "A: 0x90 0x3C 0x00" },
        { "A: 144 60 100", "", "A: 0x90 0x3C 0x64" },
        { "A: 0x90 300 100", "", "A: 0x90 0x2C 0x64" },
        { "A: 0x90 200 100", "Error in A: 0x90 200 100", "" },
        { "A: x90 x3C x64", "", "A: 0x90 0x3C 0x64" },
        // system exclusive and the other system messages
        { "A: 0xF0 0x7E 0x7F 0xF7", "", "A: 0xF0 0x7E 0x7F 0xF7" },
        { "A: 0xF0 0xF7", "", "A: 0xF0 0xF7" },
        { "A: 0xFA", "", "A: 0xFA" },
        { "A: 0xF2 0x10 0x20", "", "A: 0xF2 0x10 0x20" },
        { "A: 0xF2 0x10 0x20 0x30", "Error in A: 0xF2 0x10 0x20 0x30", "" },
        // targets: an entry without one takes the latest, none at all is an error
        { "A: 0x90 0x3C 0x64, 0x80 0x3C 0x00", "", "A: 0x90 0x3C 0x64, A: 0x80 0x3C 0x00" },
        { "Synth: 0x90 60 100; 0x80 60 0", "", "Synth: 0x90 0x3C 0x64, Synth: 0x80 0x3C 0x00" },
        { "A: 0xFA, B: 0xFC; 0xFB", "", "A: 0xFA, B: 0xFC, B: 0xFB" },
        { "0x90 60 100", "Error: no MIDI Block defined before 0x90 60 100", "" },
        { "0xFA", "Error: no MIDI Block defined before 0xFA", "" },
        { "0xF0 0x01 0xF7", "Error: no MIDI Block defined before 0xF0 0x01 0xF7", "" },
        // the first bad entry ends the read; what came before it stays
        { "A: 0xFA, hello, B: 0xFC", "Invalid message: hello", "A: 0xFA" },
        // The target ends at the first colon: what follows it is no message.
        { "Synth:Layer: 0x90 60 100", "Invalid message: Synth:Layer: 0x90 60 100", "" },
        { "A: 0xFA, B:C: 0xFC", "Invalid message: B:C: 0xFC", "A: 0xFA" },
        { "A: 0xFA,", "Invalid message: ", "A: 0xFA" },
        { "A: 0xFA,, B: 0xFC", "Invalid message: ", "A: 0xFA" },
        { "", "", "" },
    };

    for (const auto& c : cases)
    {
        juce::String written;
        EXPECT_EQ (read (c.text, written), juce::String (c.error)) << c.text;
        EXPECT_EQ (written, juce::String (c.readBack)) << c.text;
    }
}

TEST (TargetedMidiMessage, AWrittenListReadsBackToTheSameEntriesAndText)
{
    juce::Array<TargetedMidiMessage> list;
    list.add ({ juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), "Synth" });
    list.add ({ juce::MidiMessage::controllerEvent (1, 7, 127), "Synth" });
    list.add ({ juce::MidiMessage::programChange (16, 127), "Local KV Port" });
    const juce::uint8 sysex[] = { 0xf0, 0x43, 0x10, 0x4c, 0x00, 0x00, 0x7e, 0x00, 0xf7 };
    list.add ({ juce::MidiMessage (sysex, (int) sizeof (sysex)), "JACK MIDI Out 1" });

    const auto text = TargetedMidiMessage::listToText (list);
    EXPECT_EQ (text, "Synth: 0x90 0x3C 0x64, Synth: 0xB0 0x07 0x7F, Local KV Port: 0xCF 0x7F, "
                     "JACK MIDI Out 1: 0xF0 0x43 0x10 0x4C 0x00 0x00 0x7E 0x00 0xF7");

    juce::Array<TargetedMidiMessage> again;
    ASSERT_EQ (TargetedMidiMessage::parseList (text, again, ",;"), juce::String());
    ASSERT_EQ (again.size(), list.size());
    for (int i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (again[i].target, list[i].target);
        EXPECT_TRUE (again[i].message.getRawDataSize() == list[i].message.getRawDataSize()
                     && std::memcmp (again[i].message.getRawData(), list[i].message.getRawData(), (size_t) list[i].message.getRawDataSize()) == 0)
            << TargetedMidiMessage::toHexText (again[i].message);
    }
    EXPECT_EQ (TargetedMidiMessage::listToText (again), text);
}

TEST (TargetedMidiMessage, ALongSysexDumpIsReadWhole)
{
    // A patch bank sent by a song part: tens of kilobytes in one entry.
    juce::String text ("Synth: 0xF0");
    const int numData = 32768;
    for (int i = 0; i < numData; ++i)
        text << " 0x" << juce::String::toHexString (i & 0x7f).paddedLeft ('0', 2).toUpperCase();
    text << " 0xF7";

    juce::Array<TargetedMidiMessage> list;
    ASSERT_EQ (TargetedMidiMessage::parseList (text, list, ",;"), juce::String());
    ASSERT_EQ (list.size(), 1);
    EXPECT_EQ (list[0].message.getRawDataSize(), numData + 2);
    EXPECT_EQ (TargetedMidiMessage::listToText (list), text);
}
