/*
 * Turns the operands of one send instruction into a batch of OSC messages. The stack gives
 * everything back in reverse, so the batch settings come first, then the last message, and within
 * a message its last argument first and its address at the end. Arguments are therefore collected
 * in groups and added backwards once the address is known, and the message list is reversed at the
 * end. The pops must mirror the pushes exactly, since one pop too many or too few misreads every
 * operand after it.
 */
#include "script/vm/OSCMessageBuilder.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/SysexMessageManager.h"
#include "script/vm/SymbolType.h"

#include <algorithm>

OSCMessageBuilder::Batch OSCMessageBuilder::popMessages (RuntimeEngine& e)
{
    Batch batch;
    batch.synced = e.popInt() > 0;
    batch.port = e.popInt();
    batch.host = e.popString();
    const auto numMessages = e.popInt();
    auto& messages = batch.messages;

    for (int m = 0; m < numMessages; ++m)
    {
        const auto itemCount = e.popInt();
        std::vector<std::vector<juce::OSCArgument>> argumentGroups;   // in pop order

        // The address counts as an item too: an itemCount of 3 means two arguments here, with the
        // address popped after the loop.
        for (int i = 0; i < itemCount - 1; ++i)
        {
            const auto tag = e.popInt();
            std::vector<juce::OSCArgument> group;

            auto midiArguments = [&] (std::initializer_list<int> values)
            {
                for (auto v : values)
                    group.emplace_back ((juce::int32) v);
            };

            switch (tag)
            {
                case ST_String:     group.emplace_back (e.popString()); break;
                case ST_Integer:    group.emplace_back ((juce::int32) e.popInt()); break;
                case ST_Double:     group.emplace_back ((float) e.popDouble()); break;

                case ST_Note: case ST_PitchBend: case ST_ControlChange: case ST_AfterTouch:
                case ST_PolyTouch: case ST_ProgramChange: case ST_MidiMessage:
                {
                    const auto message = e.popMidiMessage();
                    const auto* bytes = message.getRawData();
                    const int size = message.getRawDataSize();
                    // A data byte the message doesn't have reads as 0, so a short message still
                    // yields the full number of arguments for its type tag.
                    auto byte = [&] (int index) { return index < size ? (int) bytes[index] : 0; };
                    const int status = byte (0);
                    // Channels are 1-based: status 0x93 gives 4. System messages have no channel
                    // and give 0.
                    const int channel = status >= 0xF0 ? 0 : (status & 0x0F) + 1;
                    const int kind = status & 0xF0;

                    switch (tag)
                    {
                        case ST_Note:           midiArguments ({ byte (1), (kind == 0x90 || kind == 0x80) ? byte (2) : 0, channel }); break;
                        // The second data byte is the high part: bytes 0 and 64 give 64 * 128 + 0
                        // = 8192, the centre position.
                        case ST_PitchBend:      midiArguments ({ byte (2) * 128 + byte (1), channel }); break;
                        case ST_ControlChange:  midiArguments ({ byte (1), byte (2), channel }); break;
                        case ST_AfterTouch:     midiArguments ({ byte (1), channel }); break;
                        case ST_PolyTouch:      midiArguments ({ byte (1), byte (2), channel }); break;
                        case ST_ProgramChange:  midiArguments ({ byte (1), channel }); break;
                        default:
                            for (int b = size - 1; b >= 0; --b)
                                group.emplace_back ((juce::int32) bytes[b]);
                            break;
                    }
                    break;
                }

                case ST_SysexMessage:
                {
                    auto* sysex = e.popObject<SysexMessageManager>();
                    juce::StringArray hex;

                    for (int b = 0; b < sysex->message.getRawDataSize(); ++b)
                        hex.add (juce::String::toHexString ((int) sysex->message.getRawData()[b]).paddedLeft ('0', 2));

                    group.emplace_back (hex.joinIntoString (" "));
                    break;
                }

                default:
                    break;   // the tag alone was pushed for an unknown type
            }

            // Added even when empty, which contributes no argument to the message.
            argumentGroups.push_back (std::move (group));
        }

        e.popInt();   // the address's type tag, pushed after it
        const auto address = e.popString();

        // An address that is not a valid pattern throws juce::OSCFormatError here, so no batch is
        // returned; the engine logs it and the script keeps running.
        juce::OSCMessage message { juce::OSCAddressPattern (address) };

        // Only the groups are reversed. Inside a group the order stands, so a note stays number,
        // velocity, channel.
        for (auto group = argumentGroups.rbegin(); group != argumentGroups.rend(); ++group)
            for (auto& argument : *group)
                message.addArgument (argument);

        messages.push_back (std::move (message));
    }

    // The message pushed last was popped first.
    std::reverse (messages.begin(), messages.end());
    return batch;
}
