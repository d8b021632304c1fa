#include "scriptsystem/SystemFunctionFamilies.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"
#include "midi/MyMidiMessageCollector.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"

#include <algorithm>
#include <cmath>
#include <atomic>

/*
    The MIDI In and MIDI Out block functions of rackspace scripts. What a script sends
    into a MIDI In block waits in the block's timed queue (bounded: a full queue drops
    the message and says so once) until the block's audio processing takes it at its
    time; what it sends to a MIDI Out block leaves at once for the block's device or
    OSC target, through the block's own send queue.

    They run on the thread that runs the script.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using IntArray = KVSDynamicArrayInstance<int>;

    const char* const noMidiInBlock = "MIDI In Block does not exist";

    /** The processor of the block a handle names, when it is of class T and still one
        of the rackspace's blocks. A handle of -1 (a block missing or not enabled for
        scripts) stops the script. */
    template <typename T>
    T* blockOf (RuntimeEngine& e, const void* handle)
    {
        SystemFunctionBlocks::checkHandle (handle);

        auto* owner = e.getOwner();
        auto* rackspace = owner != nullptr ? owner->getOwningRackSpace() : nullptr;

        if (handle == nullptr || rackspace == nullptr || ! rackspace->containsNode (handle))
            return nullptr;

        return dynamic_cast<T*> (static_cast<const juce::AudioProcessorGraph::Node*> (handle)->getProcessor());
    }

    double nowMs() noexcept     { return MyMidiMessageCollector::nowMs(); }

    void queue (MIDIMessageReceiver& block, const juce::MidiMessage& message, double dueMs, bool runsInputPath = false)
    {
        SystemFunctionBlocks::queueIntoMidiInBlock (block, message, dueMs, runsInputPath);
    }

    /** A note-on of the functions that build notes: channel 1..16, note AND 127,
        velocity its low byte limited to 127 (0 is the release). */
    juce::MidiMessage builtNote (int note, int velocity, int channel)
    {
        const juce::uint8 bytes[] = { (juce::uint8) (0x90 + juce::jlimit (1, 16, channel) - 1), (juce::uint8) (note & 0x7f),
                                      (juce::uint8) juce::jmin (127, velocity & 0xff) };
        return juce::MidiMessage (bytes, 3, 0.0);
    }

    juce::MidiMessage withNoteNumber (const juce::MidiMessage& m, int note)
    {
        const auto status = m.getRawDataSize() > 1 ? (int) m.getRawData()[0] : 0;

        if (status < 0x80 || status > 0xaf || m.getRawDataSize() > 3)
            return m;

        juce::uint8 bytes[3] {};
        std::copy_n (m.getRawData(), m.getRawDataSize(), bytes);
        bytes[1] = (juce::uint8) (note & 0x7f);
        return juce::MidiMessage (bytes, m.getRawDataSize(), m.getTimeStamp());
    }

    std::vector<int> valuesOf (const IntArray& array)
    {
        return std::vector<int> (array.elements, array.elements + array.getLength());
    }

    /** Runs the function with the MIDI In block, or logs that there is none. */
    template <typename Function>
    void withMidiInBlock (RuntimeEngine& e, const void* handle, Function&& function)
    {
        if (auto* block = blockOf<MIDIMessageReceiver> (e, handle))
            function (*block);
        else
            ScriptRuntimeLog::postScriptLogLine (noMidiInBlock, true);
    }

    void addMidiInReaders (Table& t)
    {
        t[{ G::midiInBlocks, "GetVelocityCurveValue" }] = [] (RuntimeEngine& e)
        {
            const auto velocity = e.popInt();
            auto* block = blockOf<MIDIMessageReceiver> (e, e.popReference());

            if (velocity < 0)
            {
                e.pushInt (0);
                return;
            }

            const auto limited = juce::jmin (127, (int) velocity);

            if (limited == 0 || block == nullptr)
            {
                e.pushInt (limited);
                return;
            }

            e.pushInt ((int) std::round (block->mapVelocity (limited)));
        };

        t[{ G::midiInBlocks, "GetMinNoteFromMidiInBlock" }] = [] (RuntimeEngine& e)
        {
            auto* block = blockOf<MIDIMessageReceiver> (e, e.popReference());
            e.pushInt (block != nullptr ? block->minNote.load() : 0);
        };

        t[{ G::midiInBlocks, "GetMaxNoteFromMidiInBlock" }] = [] (RuntimeEngine& e)
        {
            auto* block = blockOf<MIDIMessageReceiver> (e, e.popReference());
            e.pushInt (block != nullptr ? block->maxNote.load() : 127);
        };

        t[{ G::midiInBlocks, "GetTransposeFromMidiInBlock" }] = [] (RuntimeEngine& e)
        {
            auto* block = blockOf<MIDIMessageReceiver> (e, e.popReference());
            e.pushInt (block != nullptr ? block->transpose.load() : 0);
        };
    }

    void addMidiInSending (Table& t)
    {
        t[{ G::midiInBlocks, "ScheduleMidiEvent" }] = [] (RuntimeEngine& e)
        {
            const auto delay = juce::jmax (0.0, e.popDouble());
            const auto message = e.popMidiMessage();
            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block) { queue (block, message, nowMs() + delay, true); });
        };

        t[{ G::midiInBlocks, "SendLater" }] = [] (RuntimeEngine& e)
        {
            const auto delay = juce::jmax (0.0, e.popDouble());
            const auto message = e.popMidiMessage();
            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block) { queue (block, message, nowMs() + delay); });
        };

        t[{ G::midiInBlocks, "SendNow" }] = [] (RuntimeEngine& e)
        {
            const auto message = e.popMidiMessage();
            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block) { queue (block, message, nowMs()); });
        };

        auto sysexNow = [] (RuntimeEngine& e)
        {
            const auto message = e.popObject<SysexMessageManager>()->message;
            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block) { queue (block, message, nowMs()); });
        };
        t[{ G::midiInBlocks, "SendSysexInternalNow" }] = sysexNow;
        t[{ G::midiInBlocks, "SendSysexInternal" }] = sysexNow;

        t[{ G::midiInBlocks, "SendSysexInternalLater" }] = [] (RuntimeEngine& e)
        {
            const auto delay = juce::jmax (0.0, e.popDouble());
            const auto message = e.popObject<SysexMessageManager>()->message;
            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block) { queue (block, message, nowMs() + delay); });
        };

        // The block comes last in the declaration, so it is popped first.
        t[{ G::midiInBlocks, "SM_SendMidiIn" }] = [] (RuntimeEngine& e)
        {
            const auto* handle = e.popReference();
            auto* sysex = e.popObject<SysexMessageManager>();

            withMidiInBlock (e, handle, [&] (MIDIMessageReceiver& block)
            {
                const auto now = nowMs();
                sysex->message.setTimeStamp (now);
                queue (block, sysex->message, now);
            });
        };

        t[{ G::midiInBlocks, "AllNotesOff" }] = [] (RuntimeEngine& e)
        {
            withMidiInBlock (e, e.popReference(), [] (MIDIMessageReceiver& block)
            {
                const auto now = nowMs();

                for (int channel = 1; channel <= 16; ++channel)
                    for (auto controller : { 123, 120, 121 })
                        queue (block, juce::MidiMessage::controllerEvent (channel, controller, 0), now);
            });
        };

        t[{ G::midiInBlocks, "SendNowRespectingParameters" }] = [] (RuntimeEngine& e)
        {
            auto message = e.popMidiMessage();

            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block)
            {
                message.setTimeStamp (nowMs() * 0.001);
                block.receiveMidiMessage (message, false);
            });
        };
    }

    void addMidiInNotes (Table& t)
    {
        // Transposed copies of one message; anything but a note or poly touch goes as it is.
        // Sent now, the copies keep the message's own time stamp (seconds of the clock the
        // block compares with): the copies of a note the script was handed land where that
        // note did, however long the script took (never later than now: a stamp from
        // another clock cannot hold them back). Sent later, they are due after the delay.
        auto transpositions = [] (bool later)
        {
            return [later] (RuntimeEngine& e)
            {
                const auto delay = later ? juce::jmax (0.0, e.popDouble()) : 0.0;
                const auto steps = valuesOf (*e.popObject<IntArray>());
                const auto message = e.popMidiMessage();
                const auto base = message.getRawDataSize() > 1 ? (int) message.getRawData()[1] : 0;

                withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block)
                {
                    const auto now = nowMs();
                    const auto due = later ? now + delay : juce::jmin (now, message.getTimeStamp() * 1000.0);

                    for (auto step : steps)
                        queue (block, withNoteNumber (message, base + step), due);
                });
            };
        };
        t[{ G::midiInBlocks, "SendNoteMessageWithTranspositionsNow" }] = transpositions (false);
        t[{ G::midiInBlocks, "SendNoteMessageWithTranspositionsLater" }] = transpositions (true);

        // A chord's note-ons (velocity 0: its releases) at once or after a delay; a
        // negative delay makes them due at once.
        auto chord = [] (bool later)
        {
            return [later] (RuntimeEngine& e)
            {
                const auto delay = later ? e.popDouble() : 0.0;
                const auto channel = e.popInt();
                const auto velocity = e.popInt();
                const auto notes = valuesOf (*e.popObject<IntArray>());

                withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block)
                {
                    const auto due = nowMs() + delay;

                    for (auto note : notes)
                        queue (block, builtNote (note, velocity, channel), due);
                });
            };
        };
        t[{ G::midiInBlocks, "SendNoteMessagesNow" }] = chord (false);
        t[{ G::midiInBlocks, "SendNoteMessagesLater" }] = chord (true);

        // Note-ons with their releases: PlayNote starts at now + start as given,
        // PlayNotes at now + max (0, start); a duration of 0 or less lasts 1 ms.
        t[{ G::midiInBlocks, "PlayNote" }] = [] (RuntimeEngine& e)
        {
            const auto duration = juce::jmax (1, (int) e.popInt());
            const auto start = e.popInt();
            const auto channel = e.popInt();
            const auto velocity = e.popInt();
            const auto note = e.popInt();

            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block)
            {
                const auto on = nowMs() + start;
                queue (block, builtNote (note, velocity, channel), on);
                queue (block, builtNote (note, 0, channel), on + duration);
            });
        };

        t[{ G::midiInBlocks, "PlayNotes" }] = [] (RuntimeEngine& e)
        {
            const auto duration = juce::jmax (1, (int) e.popInt());
            const auto start = juce::jmax (0, (int) e.popInt());
            const auto channel = e.popInt();
            const auto velocity = e.popInt();
            const auto notes = valuesOf (*e.popObject<IntArray>());

            withMidiInBlock (e, e.popReference(), [&] (MIDIMessageReceiver& block)
            {
                const auto on = nowMs() + start;

                for (auto note : notes)
                {
                    queue (block, builtNote (note, velocity, channel), on);
                    queue (block, builtNote (note, 0, channel), on + duration);
                }
            });
        };
    }

    void addMidiOutFunctions (Table& t)
    {
        // Straight to the block's device or OSC target, from the script's thread.
        auto send = [] (RuntimeEngine& e, const void* handle, juce::MidiMessage message, bool stampNow, const char* missing)
        {
            if (auto* block = blockOf<MIDIMessageSender> (e, handle))
            {
                if (stampNow)
                    message.setTimeStamp (nowMs());

                block->sendToDestination (message);
            }
            else
            {
                ScriptRuntimeLog::postScriptLogLine (missing, true);
            }
        };

        t[{ G::midiOutBlocks, "SendNowExternal" }] = [send] (RuntimeEngine& e)
        {
            const auto message = e.popMidiMessage();
            send (e, e.popReference(), message, true, "MidiOut Block does not exist");
        };

        t[{ G::midiOutBlocks, "SendSysexExternal" }] = [send] (RuntimeEngine& e)
        {
            const auto message = e.popObject<SysexMessageManager>()->message;
            send (e, e.popReference(), message, true, "MidiOut Block does not exist");
        };

        t[{ G::midiOutBlocks, "SM_SendMidiOut" }] = [send] (RuntimeEngine& e)
        {
            const auto* handle = e.popReference();
            const auto message = e.popObject<SysexMessageManager>()->message;
            send (e, handle, message, false, "MIDI Out Block does not exist");
        };

        t[{ G::midiOutBlocks, "SM_SendMidiOutNow" }] = [send] (RuntimeEngine& e)
        {
            const auto message = e.popObject<SysexMessageManager>()->message;
            send (e, e.popReference(), message, false, "MIDI Out Block does not exist");
        };
    }
}

MIDIMessageReceiver* SystemFunctionBlocks::findMidiInBlock (RuntimeEngine& e, const void* handle)
{
    return blockOf<MIDIMessageReceiver> (e, handle);
}

void SystemFunctionBlocks::checkHandle (const void* handle)
{
    const auto value = reinterpret_cast<std::intptr_t> (handle);

    if (value == -1 || value == (std::intptr_t) 0xffffffffu)
        throwSystemFunctionRuntimeException ("Attempt to access plugin that is either missing or not enabled for KVScript");
}

void SystemFunctionBlocks::queueIntoMidiInBlock (MIDIMessageReceiver& block, const juce::MidiMessage& message,
                                                 double dueMs, bool runsInputPath)
{
    // The block whose full queue was reported last, until a message gets in again.
    static std::atomic<const MIDIMessageReceiver*> overflowing { nullptr };

    auto stamped = message;
    stamped.setTimeStamp (dueMs * 0.001);

    if (block.pushTimed (stamped, dueMs, runsInputPath))
    {
        const MIDIMessageReceiver* expected = &block;
        overflowing.compare_exchange_strong (expected, nullptr);
        return;
    }

    if (overflowing.exchange (&block) != &block)
        ScriptRuntimeLog::postScriptLogLine ("MIDI In Block '" + block.getName() + "': too many messages waiting, messages dropped", true);
}

void SystemFunctionFamilies::addMidiBlockFunctions (Table& t)
{
    addMidiInReaders (t);
    addMidiInSending (t);
    addMidiInNotes (t);
    addMidiOutFunctions (t);
}
