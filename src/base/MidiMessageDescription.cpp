/*
 * Builds the display text of a MIDI message from its status byte, with a hex dump for kinds that
 * have no wording here. getMidiMessageDescription hands status 0xff to describeMetaEvent, which
 * reads the event's data through findMetaData. That helper limits the declared length to the bytes
 * really held, so a truncated event still gets a text. Some tests are special cases of later ones,
 * so their order matters.
 */
#include "base/MidiMessageDescription.h"
#include "base/MusicalText.h"

#include <locale>
#include <sstream>

namespace
{
    /** Byte i of the message, 0 when the message is shorter. */
    int byteAt (const juce::MidiMessage& message, int i)
    {
        return i < message.getRawDataSize() ? message.getRawData()[i] : 0;
    }

    juce::String channelText (int status)
    {
        return " Channel " + juce::String ((status & 0x0f) + 1);
    }

    juce::String noteText (int note)
    {
        return getMidiNoteName (note, true);
    }

    /** Where a meta event's data starts and how many of its bytes the message really holds. */
    struct MetaData
    {
        int start = 0;
        int length = 0;
    };

    // The data follows the 0xff, the type byte and a length stored seven bits to a byte, where a
    // set high bit means another byte follows. For ff 51 03 07 a1 20 the result is start 3, length
    // 3. Length bytes 81 00 mean 128, cut down to what is left in the message.
    MetaData findMetaData (const juce::MidiMessage& message)
    {
        const int size = message.getRawDataSize();
        const auto* data = message.getRawData();
        int declared = 0;
        int pos = 2;

        // Variable-length quantity of at most four bytes.
        for (int i = 0; i < 4 && pos < size; ++i)
        {
            const int b = data[pos++];
            declared = (declared << 7) | (b & 0x7f);

            if ((b & 0x80) == 0)
                break;
        }

        return { pos, juce::jlimit (0, juce::jmax (0, size - pos), declared) };
    }

    juce::String metaText (const juce::MidiMessage& message)
    {
        const auto meta = findMetaData (message);
        const auto* start = reinterpret_cast<const char*> (message.getRawData() + meta.start);
        return juce::String::fromUTF8 (start, meta.length);
    }

    int metaDataByte (const juce::MidiMessage& message, int index)
    {
        const auto meta = findMetaData (message);
        return index < meta.length ? message.getRawData()[meta.start + index] : 0;
    }

    /** A number in the default floating-point form: up to six significant digits. */
    juce::String defaultFloatText (double value)
    {
        std::ostringstream stream;
        // The classic locale keeps the decimal separator a point, whatever the program's global
        // locale is.
        stream.imbue (std::locale::classic());
        stream << value;
        return juce::String (stream.str());
    }
}

juce::String describeMetaEvent (const juce::MidiMessage& message)
{
    // A lone 0xff is the real-time reset message; a meta event has at least a type byte after it.
    if (message.getRawDataSize() <= 1)
        return "Reset";

    const int type = byteAt (message, 1);
    juce::String text ("Meta type " + juce::String (type) + ": ");

    if (type == 0)
        return text + "Track meta event";

    if (type == 3)
        return text + "Trackname: " + metaText (message);

    if (type == 4)
        return text + "Instrument: " + metaText (message);

    if (type == 0x2f)
        return text + "End of Track:";

    // Types 3 and 4 also lie in this range, so their own labels have to be chosen before it.
    if (type >= 1 && type <= 15)
        return text + "Text: " + metaText (message);

    if (type == 0x51)
    {
        // The tempo is a 24-bit number, high byte first: 07 a1 20 is 500000 microseconds per
        // quarter note, or 0.5 s, shown as 120 BPM. A tempo of zero shows 0 instead of dividing by
        // it.
        const int microseconds = (metaDataByte (message, 0) << 16)
                               | (metaDataByte (message, 1) << 8)
                               |  metaDataByte (message, 2);
        const double secondsPerQuarter = microseconds / 1000000.0;
        const double bpm = secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 0.0;
        return text + "Tempo: " + defaultFloatText (bpm) + " BPM";
    }

    if (type == 0x58)
    {
        // The second byte is a power of two: data 6, 3 gives 1 << 3 = 8, shown as 6/8. The mask
        // keeps the shift below the width of the 64-bit number.
        const auto denominator = (juce::int64) 1 << (metaDataByte (message, 1) & 31);
        return text + "Time signature: " + juce::String (metaDataByte (message, 0))
                    + "/" + juce::String (denominator);
    }

    if (type == 0x59)
        return text + "Key signature";

    if (type == 0x20 && byteAt (message, 2) == 1)
        return text + "Midi Channel prefix assignment event!";

    if (type == 0x54)
        return text + "SMPTE Offset event";

    return "Unknown meta event";
}

juce::String getMidiMessageDescription (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();

    if (size <= 0)
        return {};

    const int first = byteAt (message, 0);
    const int kind = first & 0xf0;
    const int d1 = byteAt (message, 1);
    const int d2 = byteAt (message, 2);

    if (kind == 0x90 && d2 != 0)
        return "Note on " + noteText (d1) + " (" + juce::String (d1) + ") Velocity " + juce::String (d2) + channelText (first);

    if (kind == 0x80 || kind == 0x90)
        return "Note off " + noteText (d1) + " (" + juce::String (d1) + ") Velocity " + juce::String (d2) + channelText (first);

    if (kind == 0xc0)
        return "Program change " + juce::String (d1) + channelText (first);

    // The low seven bits come first, so data bytes 0 and 64 give 8192, the wheel's centre.
    if (kind == 0xe0)
        return "Pitch wheel " + juce::String (d1 + 128 * d2) + channelText (first);

    if (kind == 0xa0)
        return "Polyphonic aftertouch " + noteText (d1) + ": " + juce::String (d2) + channelText (first);

    if (kind == 0xd0)
        return "Channel pressure " + juce::String (d1) + channelText (first);

    // This and the next test must precede the general controller text at the end, which would
    // otherwise show them as plain "CC" lines.
    if (kind == 0xb0 && d1 == 123)
        return "All notes off" + channelText (first);

    if (kind == 0xb0 && d1 == 120)
        return "All sound off" + channelText (first);

    if (first == 0xff)
        return describeMetaEvent (message);

    // Past this test only controllers remain. It has to follow the 0xff test, or meta events would
    // come out as hex.
    if (kind != 0xb0)
        return juce::String::toHexString (message.getRawData(), size, 1);

    juce::String text ("CC " + juce::String (d1));

    // The name is null for controller numbers the library has no name for; the text then shows the
    // number alone.
    if (const char* name = juce::MidiMessage::getControllerName (d1))
        text << " " << name;

    return text + ": " + juce::String (d2) + channelText (first);
}
