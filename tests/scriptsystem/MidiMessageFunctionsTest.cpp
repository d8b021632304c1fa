// The MIDI message functions run in scripts: one table of expressions and what the
// script prints for them (messages as their bytes in hexadecimal and their size).
#include "ScriptOwnerHarness.h"

using namespace kvtest;

namespace
{
    /** An expression of a message (a call "B(...)") as its first three bytes in
        hexadecimal and its size: "90 3c 64 /3". */
    juce::String expand (const juce::String& expression)
    {
        // An expression that is not a "B(...)" call must already yield a string in the script,
        // since it goes into Print unchanged.
        if (! expression.startsWith ("B("))
            return expression;

        // Cuts off the leading "B(" and the last ")": "B(MakeMidiMessage1(0x105))" becomes
        // "MakeMidiMessage1(0x105)".
        const auto m = expression.substring (2, expression.length() - 1);
        juce::String text;

        // The message expression is pasted into the script again for each byte and once more for
        // the size, so it must give the same message whenever it is evaluated. Three bytes are
        // read even from shorter messages; the missing ones come back as 0, as in "f8 00 00 /1".
        for (int i = 0; i < 3; ++i)
            text << "IntToHexString(GetByte(" << m << ", " << i << ")) + \" \" + ";

        // Each part from the loop ends in " + ", so the text is not a complete expression until
        // this literal and the size follow it.
        return text + "\"/\" + IntToString(GetMidiMessageSize(" + m + "))";
    }

    struct Case { const char* expression; const char* printed; };

    // Runs a whole table as one script with one Print per case, and matches the printed lines to
    // the cases by position.
    void expectPrinted (const Case* cases, size_t count)
    {
        juce::String body;

        for (size_t i = 0; i < count; ++i)
            body << "Print(" << expand (cases[i].expression) << ")\n";

        // The printed lines arrive joined by "|", so no expected text in a table may contain that
        // character.
        const auto lines = juce::StringArray::fromTokens (printedBy (body), "|", "");
        // A missing or extra line would shift the later comparisons onto the wrong cases, so a
        // wrong count ends the check here and shows what was printed.
        ASSERT_EQ ((size_t) lines.size(), count) << lines.joinIntoString ("|");

        for (size_t i = 0; i < count; ++i)
            EXPECT_EQ (lines[(int) i], cases[i].printed) << cases[i].expression;
    }
}

TEST (MidiMessageFunctions, TestsAndReaders)
{
    // A note-on with velocity 0 counts as a note-off here. The channel is the low half of the
    // status plus one (0xB5 gives 6), and 0 for a message without one, such as 0xF8. GetByte holds
    // its index within 0 to 2, so 7 reads the third byte and -1 the first. Some rows pack two
    // results into one number: controller 7 with value 99 prints as 7 * 1000 + 99 = 7099.
    const Case cases[] =
    {
        { "BoolToString(IsNoteOff(MakeNoteMessage(60, 0)))",                        "true" },
        { "BoolToString(IsNoteOn(MakeNoteMessage(60, 0)))",                         "false" },
        { "BoolToString(IsNoteOff(MakeMidiMessage3(0x80, 60, 64)))",                "true" },
        { "BoolToString(IsNote(MakeMidiMessage3(0x9F, 60, 0)))",                    "true" },
        { "BoolToString(IsNote(MakeMidiMessage3(0xA0, 60, 1)))",                    "false" },
        { "BoolToString(IsController(MakeControlChangeMessage(7, 100)))",           "true" },
        { "BoolToString(IsAfterTouch(MakeAfterTouchMessage(3)) and IsPolyTouch(MakePolyTouchMessage(1, 2)))", "true" },
        { "BoolToString(IsPitchBend(MakePitchBendMessage(0)) and IsProgramChange(MakeProgramChangeMessage(5)))", "true" },
        { "IntToString(GetVelocity(MakeNoteMessage(60, 0)))",                       "0" },
        { "IntToString(GetReleaseVelocity(MakeNoteMessage(60, 0)))",                "0" },
        { "IntToString(GetReleaseVelocity(ReinterpretAsNoteOffMessage(MakeMidiMessage3(0x80, 0x3C, 0x40))))", "64" },
        { "IntToString(GetChannel(MakeMidiMessage3(0xB5, 7, 100)))",                "6" },
        { "IntToString(GetChannel(MakeMidiMessage1(0xF8)))",                        "0" },
        { "IntToString(GetPitchBendValue(MakePitchBendMessage(8192)))",          "8192" },
        { "IntToString(GetByte(MakeMidiMessage3(1, 2, 3), 7))",                     "3" },
        { "IntToString(GetByte(MakeMidiMessage3(1, 2, 3), -1))",                    "1" },
        { "IntToString(GetByte(MakeMidiMessage1(0xF8), 2))",                        "0" },
        { "IntToString(GetCCNumber(MakeControlChangeMessage(7, 99)) * 1000 + GetCCValue(MakeControlChangeMessage(7, 99)))", "7099" },
        { "IntToString(GetPolyTouchNoteNumber(MakePolyTouchMessage(61, 9)) * 1000 + GetPolyTouchNotePressure(MakePolyTouchMessage(61, 9)))", "61009" },
        { "IntToString(GetAfterTouchValue(MakeAfterTouchMessage(33)) * 1000 + GetProgramChangeNumber(MakeProgramChangeMessage(12)))", "33012" },
        { "BoolToString(BetweenNotes(60, MakeNoteMessage(60, 1), 64) and BetweenNotes(60, MakeNoteMessage(64, 1), 64))", "true" },
        { "BoolToString(BetweenNotes(60, MakeNoteMessage(65, 1), 64))",             "false" },
    };

    expectPrinted (cases, std::size (cases));
}

TEST (MidiMessageFunctions, ChangingFunctions)
{
    // Out-of-range values are treated in two ways. Transposing and WithCCValue stop at the ends:
    // 120 + 12 gives 127 (7f) and 5 - 12 gives 0. Note numbers, velocities and controller numbers
    // keep their low seven bits: 130 becomes 2 and 200 becomes 72 (48). For channels, 0, -5 and
    // 129 give channel 1, while 20 gives 16. A message without a channel, f8, comes back
    // unchanged.
    const Case cases[] =
    {
        { "B(WithTranspose(MakeNoteMessage(120, 100), 12))",                "90 7f 64 /3" },
        { "B(WithTranspose(MakeNoteMessage(5, 100), -12))",                 "90 00 64 /3" },
        { "B(Transpose(MakeNoteMessageEx(60, 5, 2), 2))",                   "91 3e 05 /3" },
        { "B(WithNoteNumber(MakeNoteMessage(60, 100), 130))",               "90 02 64 /3" },
        { "B(WithVelocity(MakeNoteMessage(60, 5), 200))",                   "90 3c 48 /3" },
        { "B(WithNoteNumberAndVelocity(ReinterpretAsNoteOffMessage(MakeMidiMessage3(0x83, 1, 2)), 200, 129))", "83 48 01 /3" },
        { "B(WithChannel(MakeNoteMessage(60, 1), 0))",                      "90 3c 01 /3" },
        { "B(WithChannel(MakeNoteMessage(60, 1), -5))",                     "90 3c 01 /3" },
        { "B(WithChannel(MakeNoteMessage(60, 1), 20))",                     "9f 3c 01 /3" },
        { "B(WithChannel(MakeNoteMessage(60, 1), 129))",                    "90 3c 01 /3" },
        { "B(WithChannel(MakeProgramChangeMessage(4), 3))",                 "c2 04 00 /2" },
        { "B(WithChannel(MakeMidiMessage1(0xF8), 3))",                      "f8 00 00 /1" },
        { "B(WithCCNumber(MakeControlChangeMessage(7, 100), 130))",         "b0 02 64 /3" },
        { "B(WithCCValue(MakeControlChangeMessageEx(7, 100, 4), 255))",     "b3 07 7f /3" },
    };

    expectPrinted (cases, std::size (cases));
}

TEST (MidiMessageFunctions, Constructors)
{
    // The named constructors limit their data to 0 to 127 and the channel to 1 to 16, but a pitch
    // bend wraps at 14 bits: 8192 is 64 * 128, so the low byte is 00 and the high byte 40, while
    // 16384 gives 0. The raw MakeMidiMessage functions keep the low eight bits, so 300 (0x12C)
    // becomes 2c and -1 becomes ff, and a data byte such as 0x85 stays above 127.
    const Case cases[] =
    {
        { "B(MakeNoteMessage(200, -3))",                    "90 7f 00 /3" },
        { "B(MakeNoteMessageEx(60, 100, 0))",               "90 3c 64 /3" },
        { "B(MakeNoteMessageEx(60, 100, 17))",              "9f 3c 64 /3" },
        { "B(MakeControlChangeMessage(7, 300))",            "b0 07 7f /3" },
        { "B(MakeControlChangeMessageEx(7, 1, 10))",        "b9 07 01 /3" },
        { "B(MakePolyTouchMessageEx(60, 70, 2))",           "a1 3c 46 /3" },
        { "B(MakeAfterTouchMessageEx(200, 16))",            "df 7f 00 /2" },
        { "B(MakeProgramChangeMessageEx(5, 3))",            "c2 05 00 /2" },
        { "B(MakePitchBendMessage(8192))",                  "e0 00 40 /3" },
        { "B(MakePitchBendMessage(16384))",                 "e0 00 00 /3" },
        { "B(MakePitchBendMessageEx(16383, 2))",            "e1 7f 7f /3" },
        { "B(MakeMidiMessage(0x1F0, 300, -1))",             "f0 2c ff /3" },
        { "B(MakeMidiMessage2(0xC0, 0x85))",                "c0 85 00 /2" },
        { "B(MakeMidiMessage1(0x105))",                     "05 00 00 /1" },
    };

    expectPrinted (cases, std::size (cases));
}

TEST (MidiMessageFunctions, Reinterpretations)
{
    // The kind of message changes while the channel stays. A controller turned into a program
    // change takes its program from the second data byte, so value 2 on channel 5 gives "c4 02". A
    // note-on with velocity 0 already counts as a note-off and keeps its status 93; with velocity
    // 5 it becomes 83.
    const Case cases[] =
    {
        { "B(ReinterpretAsProgramChange(MakeProgramChangeMessageEx(9, 3), true))",  "c2 09 00 /2" },
        { "B(ReinterpretAsProgramChange(MakeControlChangeMessageEx(1, 2, 5), true))", "c4 02 00 /2" },
        { "B(ReinterpretAsNoteOnMessage(MakeMidiMessage3(0x82, 60, 10)))",          "92 3c 0a /3" },
        { "B(ReinterpretAsNoteOffMessage(MakeNoteMessageEx(60, 0, 4)))",            "93 3c 00 /3" },
        { "B(ReinterpretAsNoteOffMessage(MakeNoteMessageEx(60, 5, 4)))",            "83 3c 05 /3" },
        { "B(ReinterpretAsPolyTouchMessage(MakeNoteMessage(60, 5)))",               "a0 3c 05 /3" },
        { "B(ReinterpretAsControllerMessage(MakePolyTouchMessageEx(1, 2, 7)))",     "b6 01 02 /3" },
    };

    expectPrinted (cases, std::size (cases));
}
