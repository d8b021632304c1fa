/*
 * Holds MIDI in a buffer of fixed capacity until the next audio block takes it. add() turns a time
 * stamp into samples since lastBlockMs, and removeNextBlockOfMessages() moves that position into
 * the block and restarts the clock. Both positions and lastBlockMs change under the same lock.
 */
#include "internalplugins/ScriptletOutputCollector.h"
#include "midi/MyMidiMessageCollector.h"

ScriptletOutputCollector::ScriptletOutputCollector()
{
    waiting.ensureSize ((size_t) capacityBytes);
    lastBlockMs = MyMidiMessageCollector::nowMs();
}

void ScriptletOutputCollector::reset (double newSampleRate)
{
    const juce::SpinLock::ScopedLockType l (lock);

    if (newSampleRate > 0.0)
        sampleRate = newSampleRate;

    waiting.clear();
    lastBlockMs = MyMidiMessageCollector::nowMs();
}

bool ScriptletOutputCollector::addWithinCapacity (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int position) noexcept
{
    // An event takes its bytes plus a sample position and a size.
    const auto needed = (int) sizeof (juce::int32) + (int) sizeof (juce::uint16) + numBytes;

    // A three-byte message needs 4 + 2 + 3 = 9 bytes, so 3640 of them fit in 32768.
    if (buffer.data.size() + needed > capacityBytes)
        return false;

    buffer.addEvent (data, numBytes, position);
    return true;
}

bool ScriptletOutputCollector::add (const juce::MidiMessage& message)
{
    const juce::SpinLock::ScopedLockType l (lock);
    const auto offsetMs = message.getTimeStamp() * 1000.0 - lastBlockMs;
    // A stamp 10 ms after the last block at 44100 Hz gives 441. Earlier stamps give 0, and the
    // upper limit keeps the cast within int.
    const auto position = (int) juce::jlimit (0.0, 1.0e9, offsetMs * 0.001 * sampleRate);

    if (addWithinCapacity (waiting, message.getRawData(), message.getRawDataSize(), position))
        return true;

    dropped.fetch_add (1);
    return false;
}

void ScriptletOutputCollector::removeNextBlockOfMessages (juce::MidiBuffer& destination, int numSamples) noexcept
{
    const juce::SpinLock::ScopedTryLockType l (lock);

    // lastBlockMs stays as it was, so the next block's elapsed time covers this one too.
    if (! l.isLocked())
        return;

    const auto now = MyMidiMessageCollector::nowMs();
    const auto elapsedSamples = juce::jmax (1, juce::roundToInt ((now - lastBlockMs) * 0.001 * sampleRate));
    lastBlockMs = now;

    // What arrived during the last numSamples of the elapsed time keeps its distance
    // from the block's end; anything older starts the block, anything later ends it.
    const auto shift = elapsedSamples - numSamples;
    const auto last = juce::jmax (0, numSamples - 1);

    for (const auto metadata : waiting)
    {
        // With 600 samples elapsed and a block of 512, shift is 88: position 100 becomes 12, 50
        // becomes 0 and 650 becomes 511.
        const auto position = juce::jlimit (0, last, metadata.samplePosition - shift);

        if (! addWithinCapacity (destination, metadata.data, metadata.numBytes, position))
            dropped.fetch_add (1);
    }

    waiting.clear();
}

int ScriptletOutputCollector::getNumWaiting() const
{
    const juce::SpinLock::ScopedLockType l (const_cast<juce::SpinLock&> (lock));
    return waiting.getNumEvents();
}
