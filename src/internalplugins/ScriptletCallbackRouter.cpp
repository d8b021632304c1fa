/*
 * Turns callbacks decided on by one thread into script jobs made on another. The posting methods
 * fill a fixed-size record, stamp it with the engine's program generation and push it to the
 * pending queue; deliverPending() pops the records, discards those whose generation no longer
 * matches and schedules the rest. MIDI and sysex posts only set a flag that wakePump() turns into
 * a wake-up, so they rely on that call following.
 */
#include "internalplugins/ScriptletCallbackRouter.h"
#include "internalplugins/ScriptletCallbackPump.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"

#include <cstring>

ScriptletCallbackRouter::ScriptletCallbackRouter()
{
    ScriptletCallbackPump::registerRouter (*this);
}

ScriptletCallbackRouter::~ScriptletCallbackRouter()
{
    // Done in the destructor body, while the queue still exists: the pump may be inside
    // deliverPending() until this returns.
    ScriptletCallbackPump::unregisterRouter (*this);
}

bool ScriptletCallbackRouter::post (const Record& record) const noexcept
{
    if (! pending.push (record))
        return false;

    // MIDI callbacks wake the pump once per audio block (wakePump); a parameter
    // change wakes it at once.
    if (record.kind == 2)
        ScriptletCallbackPump::wake();
    else
        postedSinceWake.store (true, std::memory_order_relaxed);

    return true;
}

void ScriptletCallbackRouter::wakePump() noexcept
{
    // The exchange reads and clears the flag in one step, so a block that posted nothing wakes
    // nobody.
    if (postedSinceWake.exchange (false, std::memory_order_relaxed))
        ScriptletCallbackPump::wake();
}

void ScriptletCallbackRouter::queueCallback (int address, const juce::MidiMessage& message, bool asSysex) const
{
    postMessage (address, message.getRawData(), message.getRawDataSize(), asSysex);
}

bool ScriptletCallbackRouter::dispatchSysex (const juce::uint8* data, int numBytes) noexcept
{
    const auto address = getCallback (12, 0);

    if (address == -1)
        return false;

    postMessage (address, data, numBytes, true);
    return true;
}

void ScriptletCallbackRouter::postMessage (int address, const juce::uint8* data, int numBytes, bool asSysex) const noexcept
{
    Record record;
    record.address = address;
    record.kind = asSysex ? 1 : 0;
    // Without an engine the generation is 0 and the record is still queued; delivery decides what
    // becomes of it.
    record.generation = runtimeEngine != nullptr ? runtimeEngine->getProgramGeneration() : 0;
    record.numBytes = numBytes;

    // Checked before the copy because bytes holds maxMessageBytes: 248 bytes fit, 249 are counted
    // as dropped and not queued.
    if (numBytes > maxMessageBytes || numBytes < 0)
    {
        dropped.fetch_add (1);
        return;
    }

    std::memcpy (record.bytes, data, (size_t) numBytes);
    post (record);
}

void ScriptletCallbackRouter::postParameterCallback (int address, int slot, int callbackIndex) noexcept
{
    Record record;
    record.address = address;
    record.kind = 2;
    record.generation = runtimeEngine != nullptr ? runtimeEngine->getProgramGeneration() : 0;
    record.first = slot;
    record.second = callbackIndex;
    post (record);
}

void ScriptletCallbackRouter::deliverPending()
{
    Record record;

    while (pending.pop (record))
    {
        auto* engine = runtimeEngine;

        // The record has already been popped, so continue discards it for good.
        if (engine == nullptr || record.address < 0 || engine->getProgramGeneration() != record.generation)
            continue;

        using Argument = RuntimeEngine::CallbackArgument;
        // The stamp is read at delivery, not at posting, and is in seconds: a counter of 2500 ms
        // gives 2.5.
        const auto timeStamp = record.kind == 2 ? 0.0 : juce::Time::getMillisecondCounterHiRes() * 0.001;

        // A MIDI message's callback is a record of its own, with the message's bytes
        // (no message object, no callable).
        if (record.kind == 0)
        {
            auto job = engine->makeMidiEventJob (record.address, record.bytes, record.numBytes, timeStamp);

            // The address belongs to the program that ran when the callback was decided on:
            // a program loaded since (a recompile) never gets it.
            if (engine->getProgramGeneration() == record.generation)
                scheduleScriptCallback (std::move (job));

            continue;
        }

        auto job = record.kind == 2
                     ? engine->makeCallbackJob (record.address, { Argument::integer (record.first), Argument::integer (record.second) })
                     : engine->makeCallbackJob (record.address, { Argument::sysex (juce::MidiMessage (record.bytes, record.numBytes, timeStamp)) });

        if (engine->getProgramGeneration() == record.generation)
            scheduleScriptCallback (std::move (job));
    }
}
