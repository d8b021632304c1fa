#include "midi/MidiOutSendQueue.h"

#include "base/AudioThreadMark.h"

#include <pthread.h>
#include <sched.h>
#include <semaphore.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
std::atomic<juce::uint64> nextSequence { 1 };

/** The sender's scheduling priority: real-time, below an audio driver's thread (JACK
    runs its clients' process threads from about 70 up), so a message the audio thread
    queued leaves within a few microseconds of its wake-up instead of waiting for the
    ordinary scheduler's turn. */
constexpr int senderPriority = 60;

/** Asks for real-time scheduling for the calling thread; where the system refuses it
    (no privilege, no real-time budget), the thread goes on at ordinary priority and one
    line says so, once per process. */
std::atomic<bool> senderRealtime { false };

void raiseSenderPriority()
{
    sched_param param {};
    param.sched_priority = juce::jlimit (sched_get_priority_min (SCHED_FIFO), sched_get_priority_max (SCHED_FIFO), senderPriority);
    const int error = pthread_setschedparam (pthread_self(), SCHED_FIFO, &param);
    senderRealtime = error == 0;

    static std::atomic<bool> told { false };
    if (error != 0 && ! told.exchange (true))
        juce::Logger::writeToLog ("MIDI Out: real-time priority was refused for the sending thread (" + juce::String (std::strerror (error))
                                  + "); messages are sent at ordinary priority and may leave later");
}

/** The one sender thread of every queue. It runs while at least one queue exists. */
struct Sender
{
    Sender()   { sem_init (&wake, 0, 0); }
    ~Sender()  { sem_destroy (&wake); }

    void add (MidiOutSendQueue* queue)
    {
        std::thread finished;
        {
            const std::lock_guard<std::mutex> l (lock);
            queues.push_back (queue);
            if (! running)
            {
                // A thread that stopped before is joined outside the lock.
                if (thread.joinable())
                    finished = std::move (thread);
                running = true;
                thread = std::thread ([this] { run(); });
            }
        }
        if (finished.joinable())
            finished.join();
    }

    void remove (MidiOutSendQueue* queue)
    {
        std::thread stopping;
        {
            const std::lock_guard<std::mutex> l (lock);
            queues.erase (std::remove (queues.begin(), queues.end(), queue), queues.end());
            if (queues.empty() && running)
            {
                running = false;
                stopping = std::move (thread);
            }
        }
        if (stopping.joinable())
        {
            sem_post (&wake);
            stopping.join();
        }
    }

    void run()
    {
        juce::Thread::setCurrentThreadName ("KV MIDI Out");
        raiseSenderPriority();

        for (;;)
        {
            timespec until {};
            clock_gettime (CLOCK_REALTIME, &until);
            until.tv_nsec += 100 * 1000 * 1000;
            if (until.tv_nsec >= 1000 * 1000 * 1000)
            {
                until.tv_nsec -= 1000 * 1000 * 1000;
                ++until.tv_sec;
            }
            sem_timedwait (&wake, &until);

            const std::lock_guard<std::mutex> l (lock);
            if (! running)
                return;

            for (auto* queue : queues)
                queue->sendQueued();
        }
    }

    std::mutex lock;                          // the list of queues; held while sending
    std::vector<MidiOutSendQueue*> queues;    // guarded by lock
    bool running = false;                     // guarded by lock
    std::thread thread;                       // guarded by lock
    sem_t wake;
};

Sender& sender()
{
    static Sender s;
    return s;
}
} // namespace

MidiOutSendQueue::MidiOutSendQueue() : audioSlots ((size_t) numSlots)
{
    sender().add (this);
}

MidiOutSendQueue::~MidiOutSendQueue()
{
    sender().remove (this);
}

void MidiOutSendQueue::setOutput (std::shared_ptr<KVMidiOutput> newOutput)
{
    std::shared_ptr<KVMidiOutput> old;
    {
        const std::lock_guard<std::mutex> l (outputLock);
        old = std::move (output);
        output = std::move (newOutput);
        outputPresent = output != nullptr;
        audioThreadOutput = output != nullptr && output->takesMessagesFromAudioThread() ? output.get() : nullptr;
    }

    // The old output goes only once no audio thread still sends on it.
    while (audioThreadsSending.load() > 0)
        std::this_thread::yield();
}

std::shared_ptr<KVMidiOutput> MidiOutSendQueue::getOutput() const
{
    const std::lock_guard<std::mutex> l (outputLock);
    return output;
}

MidiOutSendQueue::AudioPush MidiOutSendQueue::pushFromAudioThread (const juce::uint8* data, int numBytes, int samplePosition) noexcept
{
    if (numBytes <= 0)
    {
        ++dropped;
        return AudioPush::dropped;
    }

    // Straight to an output that takes it here, unless older messages still wait.
    if (pending.load() == 0)
    {
        audioThreadsSending.fetch_add (1);
        auto* out = audioThreadOutput.load();
        const bool taken = out != nullptr
                        && out->sendFromAudioThread (data, numBytes, AudioThreadMark::getPieceStart() + samplePosition);
        audioThreadsSending.fetch_sub (1);

        if (taken)
        {
            handedToOutput.fetch_add (1, std::memory_order_relaxed);
            return AudioPush::handedToOutput;
        }
    }

    if (numBytes > slotBytes)
    {
        ++dropped;
        return AudioPush::dropped;
    }

    int start1, size1, start2, size2;
    audioFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 + size2 < 1)
    {
        ++dropped;
        return AudioPush::dropped;
    }

    auto& slot = audioSlots[size1 > 0 ? start1 : start2];
    slot.sequence = nextSequence.fetch_add (1);
    slot.numBytes = numBytes;
    std::memcpy (slot.bytes, data, (size_t) numBytes);
    ++pending;
    audioFifo.finishedWrite (1);
    return AudioPush::queued;
}

void MidiOutSendQueue::push (const juce::MidiMessage& message)
{
    {
        const std::lock_guard<std::mutex> l (otherLock);

        // An output that takes messages on the audio thread never waits either: with
        // nothing older still queued, the message goes to it from here, in order.
        if (pending.load() == 0 && audioThreadOutput.load() != nullptr)
        {
            if (const auto out = getOutput(); out != nullptr && out->takesMessagesFromAudioThread())
            {
                out->sendMessageNow (message);
                return;
            }
        }

        otherMessages.emplace_back (nextSequence.fetch_add (1), message);
        ++pending;
    }
    wakeSender();
}

void MidiOutSendQueue::wakeSender() noexcept
{
    sem_post (&sender().wake);
}

bool MidiOutSendQueue::senderHasRealtimePriority() noexcept
{
    return senderRealtime.load();
}

bool MidiOutSendQueue::waitUntilSent (int timeoutMs) const
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (pending.load() > 0)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        wakeSender();
        juce::Thread::sleep (1);
    }
    return true;
}

void MidiOutSendQueue::sendQueued()
{
    const auto out = getOutput();

    for (;;)
    {
        // The next message of either queue, by the order it was queued in.
        int start1, size1, start2, size2;
        audioFifo.prepareToRead (1, start1, size1, start2, size2);
        const Slot* audioHead = size1 + size2 > 0 ? &audioSlots[size1 > 0 ? start1 : start2] : nullptr;

        std::pair<juce::uint64, juce::MidiMessage> other { 0, {} };
        bool haveOther = false;
        {
            const std::lock_guard<std::mutex> l (otherLock);
            if (! otherMessages.empty()
                && (audioHead == nullptr || otherMessages.front().first < audioHead->sequence))
            {
                other = std::move (otherMessages.front());
                otherMessages.pop_front();
                haveOther = true;
            }
        }

        if (haveOther)
        {
            if (out != nullptr)
                out->sendMessageNow (other.second);
        }
        else if (audioHead != nullptr)
        {
            if (out != nullptr)
                out->sendMessageNow (juce::MidiMessage (audioHead->bytes, audioHead->numBytes));
            audioFifo.finishedRead (1);
        }
        else
        {
            return;
        }

        --pending;
    }
}
