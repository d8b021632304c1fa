/*
 * Takes MIDI from devices, other callers and the audio thread's merge input, filters it and hands
 * it out block by block. Messages pass processIncomingMessage, then filterAndAddMessage,
 * processNote for notes, and forwardMessage or the mono handlers. Normally the result waits in
 * pending under pendingLock; during a merge it goes to audioStaging without a lock.
 * removeNextBlockOfMessages places both in the block. stateLock guards the held-note trackers and
 * the mono notes. The audio thread tries these locks instead of waiting, and a note that misses
 * stateLock is run again in the next block.
 */
#include "midi/MyMidiMessageCollector.h"
#include "base/AudioThreadCode.h"

#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/OrderedMidiAdder.h"
#include "midicontrol/MIDIControlListener.h"
#include "widgets/KVVisualScaleEditor.h"

#include <algorithm>
#include <cmath>

namespace
{
std::atomic<MyMidiMessageCollector::Clock> clockFunction { nullptr };

// Set while the audio thread runs the merge input: what it forwards goes into the
// audio thread's own staging buffer, at the merge event's position.
thread_local bool inAudioMerge = false;
thread_local int audioMergePosition = 0;

// The last "passUnusedPCMessages" read off the audio thread (the audio thread reads
// no option).
std::atomic<bool> passUnusedProgramChanges { false };

// A note-on of velocity 0 counts as a note-off. The first byte is read unchecked, so the message
// must not be empty.
bool isNoteOff (const juce::uint8* d, int size) noexcept
{
    const int kind = d[0] & 0xf0;
    return kind == 0x80 || (kind == 0x90 && size > 2 && d[2] == 0);
}

bool isNoteOnWithVelocity (const juce::uint8* d, int size) noexcept
{
    return (d[0] & 0xf0) == 0x90 && size > 2 && d[2] > 0;
}

// The state lock, waited for, or on the audio thread only tried.
struct StateGuard
{
    // The caller must look at locked before it touches the state: after a failed try the guard
    // holds nothing, and the destructor then leaves the lock alone.
    StateGuard (juce::SpinLock& l, bool tryOnly) : lock (l)
    {
        if (tryOnly)
            locked = lock.tryEnter();
        else
            lock.enter();
    }
    ~StateGuard()   { if (locked) lock.exit(); }

    juce::SpinLock& lock;
    bool locked = true;
};

// A copy of a note message for another note, with velocity 0.
juce::MidiMessage silenced (const juce::MidiMessage& m, int note)
{
    // The channel, time stamp and message kind are kept. A note-on with velocity 0 ends the note,
    // so this works for either kind.
    juce::MidiMessage copy (m);
    copy.setNoteNumber (note);
    copy.setVelocity (0.0f);
    return copy;
}

juce::MidiMessage rechannelised (const juce::MidiMessage& m, int outputChannel)
{
    juce::MidiMessage copy (m);
    copy.setChannel (juce::jlimit (1, 16, outputChannel));   // leaves system messages alone
    return copy;
}
} // namespace

const juce::String& MyMidiMessageCollector::unknownSource()
{
    static const juce::String name ("UNKNOWN");
    return name;
}

MyMidiMessageCollector::MyMidiMessageCollector (MIDIMessageReceiver& o) : owner (o)
{
    // The buffers get their full size here, and addWithinCapacity keeps them within it, so that
    // adding an event on the audio thread does not allocate.
    pending.ensureSize (pendingBytes);
    mergeBacklog.ensureSize (pendingBytes / 4);
    mergeRetry.ensureSize (pendingBytes / 4);
    audioStaging.ensureSize (pendingBytes / 4);
    reset (44100.0);
}

MyMidiMessageCollector::~MyMidiMessageCollector() = default;

void MyMidiMessageCollector::setClock (Clock clock) noexcept
{
    clockFunction = clock;
}

KV_AUDIO_THREAD_CODE double MyMidiMessageCollector::nowMs() noexcept
{
    if (auto c = clockFunction.load())
        return c();
    return juce::Time::getMillisecondCounterHiRes();
}

void MyMidiMessageCollector::reset (double rate)
{
    const juce::SpinLock::ScopedLockType l (pendingLock);
    sampleRate = rate > 0.0 ? rate : 44100.0;
    // Positions in pending were counted at the old rate, so what waits is thrown away with the
    // change.
    pending.clear();
    pendingWaiting.store (false, std::memory_order_relaxed);
}

//==============================================================================
void MyMidiMessageCollector::handleIncomingMidiMessage (const juce::String& deviceName, const juce::MidiMessage& message)
{
    // Placed in the block by the time it arrived here, on the collector's clock.
    juce::MidiMessage stamped (message);
    stamped.setTimeStamp (nowMs() * 0.001);
    processIncomingMessage (stamped, deviceName, false);

    if (owner.editorShowing.load())
    {
        const auto* d = message.getRawData();
        if (isNoteOnWithVelocity (d, message.getRawDataSize()))
            owner.learnSplitNote (d[1]);
        owner.keyboardState.processNextMidiEvent (message);
    }
}

void MyMidiMessageCollector::addMessageToQueue (const juce::MidiMessage& message)
{
    juce::MidiMessage stamped (message);
    stamped.setTimeStamp (nowMs() * 0.001);
    processIncomingMessage (stamped, unknownSource(), false);
}

void MyMidiMessageCollector::processIncomingMessage (const juce::MidiMessage& message, const juce::String& source, bool internal)
{
    if (message.getRawDataSize() < 1)
        return;

    // The audio thread's merge input takes no lock the message thread may hold: MIDI
    // learn and widget assignments (under the MIDI-callback lock) and the script
    // callbacks (queueing a job allocates) are left to the messages of devices, OSC
    // and the keyboard; the blocking flags apply to every message.
    const bool audio = inAudioMerge;
    auto* listener = audio ? nullptr : owner.getControlListener();

    if (listener != nullptr && listener->isLearning())
        return;

    if (! internal && listener != nullptr)
    {
        const auto& name = source.isNotEmpty() ? source : owner.getMidiInputDevice();
        if (listener->isConsumedByWidget (name, message))
            return;
    }

    if (MidiEventScriptCallbackSystem::dispatchWithBlocking (audio ? &blockingOnly : &owner.getScriptCallbacks(), owner, message))
        return;

    const auto* d = message.getRawData();
    // Runs before the filters, so a note that the channel map or the key range stops is shown too.
    if (isNoteOnWithVelocity (d, message.getRawDataSize()))
        owner.showIncomingNote ((d[0] & 0x0f) + 1, d[1], d[2]);

    filterAndAddMessage (message, true, source, false);
}

//==============================================================================
MultiChannelMidiEventTracker* MyMidiMessageCollector::trackerFor (const juce::String& source)
{
    // The caller must hold stateLock. A free slot is claimed after the whole search has found no
    // match, so a source has one tracker. Null means that all slots belong to other sources.
    Source* free = nullptr;

    for (auto& s : sources)
    {
        if (s.used && s.name == source)
            return &s.tracker;
        if (! s.used && free == nullptr)
            free = &s;
    }

    if (free == nullptr)
        return nullptr;

    free->used = true;
    free->name = source;
    free->tracker.clear();
    return &free->tracker;
}

bool MyMidiMessageCollector::trackHeldNotes (const juce::MidiMessage& message, const juce::String& source)
{
    // Notes are counted under the channel and number they came in with, so the settings that
    // change a note later do not affect the match. The result says whether to send the message: a
    // note-on always, a note-off when a counted note-on is waiting for it.
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();
    const int c = (d[0] & 0x0f) + 1;
    const int note = size > 1 ? d[1] & 0x7f : 0;
    auto* tracker = trackerFor (source);

    if (isNoteOnWithVelocity (d, size))
    {
        if (tracker != nullptr)
            tracker->noteOn (c, note);
        return true;
    }

    return tracker != nullptr && tracker->noteOff (c, note);
}

void MyMidiMessageCollector::filterAndAddMessage (const juce::MidiMessage& message, bool applyNoteProcessing,
                                                  const juce::String& source, bool keepProgramChanges)
{
    const auto* d = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 1)
        return;

    const int status = d[0];

    // System messages carry no channel: they pass whatever the map says.
    if (status >= 0xf0)
    {
        forwardMessage (message);
        return;
    }

    // The map turns the incoming channel into an output channel, and 0 or less blocks it: status
    // 0x92, which is channel 3, looks up entry 2.
    const int outputChannel = owner.channelMap[(size_t) (status & 0x0f)].load (std::memory_order_relaxed);
    if (outputChannel <= 0)
        return;

    const int kind = status & 0xf0;

    if (kind == 0x80 || kind == 0x90)
    {
        // Filled under the lock and applied after it, so that setParameter does not run while this
        // function holds the spin lock.
        FollowerValues followers;
        {
            const StateGuard l (stateLock, inAudioMerge);
            if (! l.locked)
            {
                // The original bytes are kept, as the note runs the whole path again. It goes to
                // mergeRetry because runMergeEvents may be iterating over mergeBacklog at this
                // moment.
                addWithinCapacity (mergeRetry, d, size, 0);
                return;
            }
            // The tracker must see the note before its channel changes. An unmatched note-off
            // still reaches processNote with forward false, which can move the release follower
            // but sends nothing.
            const bool forward = applyNoteProcessing ? trackHeldNotes (message, source) : true;
            processNote (rechannelised (message, outputChannel), forward, followers);
        }
        applyFollowers (followers);
        return;
    }

    if (kind == 0xc0)
    {
        if (! keepProgramChanges)
        {
            bool pass = passUnusedProgramChanges.load();
            if (! inAudioMerge)
            {
                if (auto* context = owner.findContext())
                {
                    pass = context->getBoolOption (OptionKeys::passUnusedPCMessages);
                    passUnusedProgramChanges = pass;
                }
            }
            if (! pass || programChangeUsedByGig (message))
                return;
        }
        forwardMessage (rechannelised (message, outputChannel));
        return;
    }

    if (kind == 0xa0)
    {
        const int note = size > 1 ? d[1] & 0x7f : 0;
        const int k = owner.invertKeyboard.load() ? 127 - note : note;
        if (k < owner.minNote.load() || k > owner.maxNote.load())
            return;
        forwardMessage (rechannelised (message, outputChannel));
        return;
    }

    forwardMessage (rechannelised (message, outputChannel));

    // The pedal counts as down from 64 upwards: 63 is a release, 64 a press. It is booked under
    // the incoming channel, as the notes are.
    if (applyNoteProcessing && kind == 0xb0 && size > 2 && d[1] == 64)
    {
        const StateGuard l (stateLock, inAudioMerge);
        if (auto* tracker = l.locked ? trackerFor (source) : nullptr)
            tracker->sustain ((status & 0x0f) + 1, d[2] >= 64);
    }
}

bool MyMidiMessageCollector::programChangeUsedByGig (const juce::MidiMessage& message) const
{
    auto* context = owner.findContext();
    auto* gig = context != nullptr ? context->findGig() : nullptr;
    if (gig == nullptr)
        return false;

    const int program = message.getProgramChangeNumber();
    int rackspaceIndex = -1, variationIndex = -1;
    bool used = gig->getProgramChangeMap().find (ProgramChangeKey (program, gig->getCurrentBank()).getPacked(), rackspaceIndex, variationIndex);

    // When the map holds no keys for it, a program picks the rackspace at the same position: with
    // five rackspaces, 0 to 4 are used and 5 is not.
    if (! used && program < 128 && ! gig->getProgramChangeMap().ownsKeys (program))
        used = program < gig->getNumRackspaces();

    if (! used || ! RuntimeFlags::useSpecificMidiChannelForPCMessages.load())
        return used;

    return message.getChannel() == RuntimeFlags::specificPCMidiChannelNumber.load();
}

void MyMidiMessageCollector::processNote (juce::MidiMessage note, bool forward, FollowerValues& followers)
{
    const auto* d = note.getRawData();
    const int size = note.getRawDataSize();
    const int number = size > 1 ? d[1] & 0x7f : 0;
    const int k = owner.invertKeyboard.load() ? 127 - number : number;
    const int lo = owner.minNote.load(), hi = owner.maxNote.load();

    // The range applies to the inverted key before transposition. A key outside it moves no
    // follower either.
    if (k < lo || k > hi)
        return;

    const bool noteOn = isNoteOnWithVelocity (d, size);
    double mapped = 0.0;

    if (noteOn)
    {
        mapped = owner.mapVelocity (d[2]);
        if (mapped <= 0.0)
            return;
    }

    int t = owner.transpose.load() + k;
    if (! owner.ignoreGlobalTranspose.load())
        t += GigManager::effectiveTranspose.load();

    // Key 120 with a transposition of 12 gives 132, which no MIDI note can have: nothing is sent,
    // but the follower code below still runs.
    if (t >= 0 && t <= 127)
    {
        note.setNoteNumber (t);
        // The lower limit of 1 matters: a mapped velocity of 0.3 rounds to 0, and a note-on of
        // velocity 0 would end the note instead.
        if (noteOn)
            note.setVelocity ((float) juce::jlimit (1, 127, (int) std::lround (mapped)) / 127.0f);
        d = note.getRawData();

        if (forward)
        {
            const bool highest = owner.monoHighestOnly.load(), lowest = owner.monoLowestOnly.load();
            if (highest)
                playMonoNote (monoHighest, note, true);
            if (lowest)
                playMonoNote (monoLowest, note, false);
            if (! highest && ! lowest)
                forwardMessage (note);
        }
    }

    const int n = d[1];
    if (noteOn && owner.noteFollow.load())
    {
        // An empty key range (MinNote equal to MaxNote) follows as the top of the range.
        const int span = hi - lo;
        // With a range of 36 to 84, note 60 gives 24 / 48 = 0.5.
        followers.note = span != 0 ? (float) (n - lo) / (float) span : 1.0f;
        followers.noteSet = true;
    }
    if (noteOn && owner.velocityFollow.load())
    {
        followers.velocity = (float) (d[2] - 1) / 126.0f;
        followers.velocitySet = true;
    }
    if (isNoteOff (d, size) && owner.releaseFollow.load())
    {
        // A note-on of velocity 0 carries no release velocity and is treated like a note-off of
        // velocity 0.
        followers.release = (float) ((d[0] & 0xf0) == 0x90 ? -1 : (int) d[2] - 1) / 126.0f;
        followers.releaseSet = true;
    }
}

void MyMidiMessageCollector::applyFollowers (const FollowerValues& f)
{
    if (f.noteSet)
        owner.setParameter (MIDIMessageReceiver::noteFollowValueParameter, f.note);
    if (f.velocitySet)
        owner.setParameter (MIDIMessageReceiver::velocityFollowValueParameter, f.velocity);
    if (f.releaseSet)
        owner.setParameter (MIDIMessageReceiver::releaseFollowValueParameter, f.release);
}

void MyMidiMessageCollector::releaseMonoNote (MonoNoteHandler& h, const juce::MidiMessage& message, int note)
{
    if (h.held[(size_t) note] <= 0)
        return;

    addToPendingBuffer (silenced (message, note));
    h.held[(size_t) note] = 0;
}

void MyMidiMessageCollector::playMonoNote (MonoNoteHandler& h, const juce::MidiMessage& m, bool highest)
{
    const auto* d = m.getRawData();
    const int n = d[1];
    const int v = isNoteOnWithVelocity (d, m.getRawDataSize()) ? d[2] : 0;
    h.lowestSeen = juce::jmin (h.lowestSeen, n);
    h.highestSeen = juce::jmax (h.highestSeen, n);

    if (v == 0)
    {
        releaseMonoNote (h, m, n);
        return;
    }

    // The held note that wins so far: the highest or the lowest, -1 when none.
    int sounding = -1;
    for (int i = h.lowestSeen; i <= h.highestSeen; ++i)
        if (h.held[(size_t) i] > 0 && (sounding < 0 || highest))
            sounding = i;

    // In highest mode with 60 sounding, 64 first silences 60 and then plays, while 55 is just
    // remembered. Silencing comes first so that the two notes do not overlap.
    if (sounding < 0 || (highest ? sounding < n : n < sounding))
    {
        if (sounding >= 0)
            addToPendingBuffer (silenced (m, sounding));
        addToPendingBuffer (m);
    }
    // Stored after the search, so the new note is not compared with itself.
    h.held[(size_t) n] = v;
}

//==============================================================================
void MyMidiMessageCollector::forwardMessage (const juce::MidiMessage& message)
{
    const int status = message.getRawData()[0];
    // Slot 0 stands for system messages and 1 to 16 for the channels: 0x93 marks slot 4.
    channelUsed[(size_t) (status >= 0xf0 ? 0 : (status & 0x0f) + 1)].store (1, std::memory_order_relaxed);

    // The OSC route replaces the audio block: with the patchbay on, a message is not queued here
    // even if there is no sender or target.
    if (owner.oscPatchbayEnabled.load())
    {
        if (auto send = MIDIMessageReceiver::getOSCMidiSender())
            if (auto target = owner.getOSCTarget())
                send (message, target->address, target->host, target->port);
        return;
    }

    addToPendingBuffer (message);
}

bool MyMidiMessageCollector::addWithinCapacity (juce::MidiBuffer& buffer, const juce::uint8* data, int numBytes, int position)
{
    // An event takes its bytes plus a position and a size; past the reserve it would
    // allocate, so it is dropped instead.
    const int needed = numBytes + (int) (sizeof (juce::int32) + sizeof (juce::uint16));
    // These are the sizes the constructor reserved; a three-byte message takes 3 + 4 + 2 = 9 bytes
    // of them.
    const int reserved = &buffer == &pending ? pendingBytes : pendingBytes / 4;
    if (buffer.data.size() + needed > reserved)
    {
        ++dropped;
        return false;
    }
    buffer.addEvent (data, numBytes, position);
    return true;
}

void MyMidiMessageCollector::addToPendingBuffer (const juce::MidiMessage& message)
{
    if (inAudioMerge)
    {
        addWithinCapacity (audioStaging, message.getRawData(), message.getRawDataSize(), audioMergePosition);
        return;
    }

    const juce::SpinLock::ScopedLockType l (pendingLock);
    addToPendingLocked (message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
}

void MyMidiMessageCollector::addToPendingLocked (const juce::uint8* data, int numBytes, double timeStampSeconds)
{
    // The first message that waits sets the time the positions count from.
    if (pending.isEmpty())
        pendingBaseMs = timeStampSeconds * 1000.0;

    // With a base of 1000 ms, a stamp of 1.010 s at 44100 Hz lands at 441. A stamp before the base
    // is moved to 0.
    int position = juce::jmax (0, juce::roundToInt ((timeStampSeconds - pendingBaseMs * 0.001) * sampleRate));

    // Nobody took the block's output for more than a second since the first message
    // came (the audio stopped): what waits is stale. (Cleared in place: the reserve is
    // kept.)
    if (position > (int) sampleRate)
    {
        pending.clear();
        pendingBaseMs = timeStampSeconds * 1000.0;
        position = 0;
    }

    addWithinCapacity (pending, data, numBytes, position);
    // Pairs with the acquire load in removeNextBlockOfMessages, which looks at the flag before it
    // tries the lock.
    pendingWaiting.store (! pending.isEmpty(), std::memory_order_release);
}

//==============================================================================
void MyMidiMessageCollector::runMergeEvents (const juce::MidiBuffer& events)
{
    const double stamp = nowMs() * 0.001;

    for (const auto meta : events)
    {
        auto m = meta.getMessage();
        m.setTimeStamp (stamp);
        audioMergePosition = meta.samplePosition;
        processIncomingMessage (m, unknownSource(), false);
    }
}

KV_AUDIO_THREAD_CODE void MyMidiMessageCollector::processMergeInputAndFillBlock (juce::MidiBuffer& buffer, int numSamples)
{
    if (! buffer.isEmpty() || ! mergeBacklog.isEmpty())
    {
        inAudioMerge = true;
        // The backlog holds notes put off in the previous block, so it runs before the new input
        // to keep the order.
        runMergeEvents (mergeBacklog);
        mergeBacklog.clear();
        runMergeEvents (buffer);
        inAudioMerge = false;
    }

    // The same buffer brings the input and takes the output. Its events have been run or put off
    // by now, so clearing it keeps the raw input from appearing beside the filtered result.
    buffer.clear();
    removeNextBlockOfMessages (buffer, numSamples);

    // Notes that found the state lock taken run again in the next block (the backlog
    // has run and is empty here).
    if (! mergeRetry.isEmpty())
    {
        mergeBacklog.swapWith (mergeRetry);
        mergeRetry.clear();
    }
}

KV_AUDIO_THREAD_CODE void MyMidiMessageCollector::removeNextBlockOfMessages (juce::MidiBuffer& buffer, int numSamples)
{
    // Nothing waits: no lock is taken and no clock read.
    if (pendingWaiting.load (std::memory_order_acquire) || owner.hasTimedMessages())
    {
        // If another thread holds the lock, the messages stay for a later block rather than make
        // the audio thread wait.
        const juce::SpinLock::ScopedTryLockType l (pendingLock);

        if (l.isLocked())
        {
            const double now = nowMs();

            owner.drainDueTimed (now, [this] (const MidiMessagePriorityQueue::Entry& e)
            {
                if (! e.runsInputPath)
                {
                    // pendingLock is held already, so the entry goes straight in, past the
                    // filters, stamped with the time it was due.
                    addToPendingLocked (e.message.getRawData(), e.message.getRawDataSize(), e.dueMs * 0.001);
                    return;
                }

                // An entry that enters as if played runs the path here, as the merge
                // input does: what it forwards goes into the audio thread's staging.
                const bool wasMerging = inAudioMerge;
                // Without the flag, addToPendingBuffer would wait for pendingLock, which this
                // thread holds, and never return.
                inAudioMerge = true;
                audioMergePosition = 0;
                processIncomingMessage (e.message, unknownSource(), true);
                inAudioMerge = wasMerging;
            });

            if (! pending.isEmpty() && numSamples > 0)
            {
                // The block covers the block's length of time before now: a message
                // lands as far from the block's end as it came before now. Messages
                // that waited longer are squeezed in, keeping their order (older ones
                // at the start, none dropped).
                const double elapsedMs = now - pendingBaseMs;
                int numSourceSamples = juce::jmax (1, juce::roundToInt (elapsedMs * 0.001 * sampleRate));

                if (numSourceSamples > numSamples)
                {
                    // Fixed point with 10 fractional bits. With a block of 512 and 882 source
                    // samples, scale is 524288 / 882 = 594, and position 441 lands at 441 * 594 /
                    // 1024 = 255.
                    const juce::int64 scale = ((juce::int64) numSamples << 10) / numSourceSamples;
                    OrderedMidiAdder (buffer).addAll (pending, [scale, numSamples] (int position)
                    {
                        return juce::jlimit (0, numSamples - 1, (int) (((juce::int64) position * scale) >> 10));
                    });
                }
                else
                {
                    // With 441 source samples and a block of 512, start is 71: a message at
                    // position 0 lands at 71, and one that came just now is held to 511.
                    const int start = numSamples - numSourceSamples;
                    OrderedMidiAdder (buffer).addAll (pending, [start, numSamples] (int position)
                    {
                        return juce::jlimit (0, numSamples - 1, position + start);
                    });
                }

                pending.clear();
            }

            // A call with no samples leaves the messages waiting, so the flag follows the buffer
            // and is not simply cleared.
            pendingWaiting.store (! pending.isEmpty(), std::memory_order_relaxed);
        }
    }

    if (! audioStaging.isEmpty())
    {
        // Staged events keep their merge positions. No lock is needed, because staging is filled
        // while inAudioMerge is set, which happens on this thread.
        const int lastSample = juce::jmax (0, numSamples - 1);
        OrderedMidiAdder (buffer).addAll (audioStaging, [lastSample] (int position)
        {
            return juce::jlimit (0, lastSample, position);
        });
        audioStaging.clear();
    }
}

//==============================================================================
void MyMidiMessageCollector::clearTrackers()
{
    // The slots keep their names, so a source finds its old tracker again; no note-offs are sent.
    const juce::SpinLock::ScopedLockType l (stateLock);
    for (auto& s : sources)
        s.tracker.clear();
}

juce::Array<MyMidiMessageCollector::SourceReleases> MyMidiMessageCollector::takeReleaseMessages() const
{
    // The counts are left as they are, so calling this again gives the same list until something
    // changes them.
    juce::Array<SourceReleases> result;
    juce::Array<const Source*> used;

    {
        const juce::SpinLock::ScopedLockType l (stateLock);
        for (auto& s : sources)
            if (s.used && s.tracker.isHoldingAnything())
                used.add (&s);

        // Slot order depends on which source came first; sorting by name makes the list
        // independent of that.
        std::sort (used.begin(), used.end(), [] (const Source* a, const Source* b) { return a->name.compare (b->name) < 0; });

        for (auto* s : used)
        {
            SourceReleases r;
            r.source = s->name;
            s->tracker.getReleaseMessages (r.messages);
            result.add (std::move (r));
        }
    }

    return result;
}

int MyMidiMessageCollector::getNumHeldNotes() const
{
    int held = 0;
    const juce::SpinLock::ScopedLockType l (stateLock);
    // Release messages for notes are note-ons of velocity 0, which isNoteOn (true) accepts; the
    // pedal's controller is not counted. A note held twice on one channel counts once.
    for (auto& s : sources)
        if (s.used)
            s.tracker.forEachReleaseMessage ([&held] (const juce::MidiMessage& m) { held += m.isNoteOn (true) ? 1 : 0; });
    return held;
}

const MultiChannelMidiEventTracker* MyMidiMessageCollector::findTracker (const juce::String& source) const
{
    // Unlike trackerFor, this claims no slot for an unknown name. It takes no lock itself.
    for (auto& s : sources)
        if (s.used && s.name == source)
            return &s.tracker;
    return nullptr;
}
