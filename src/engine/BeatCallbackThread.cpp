#include "engine/BeatCallbackThread.h"

BeatCallbackThread::BeatCallbackThread (std::function<void (int, int)> q)
    : juce::Thread ("Beat callbacks"), queueBeat (std::move (q))
{
    startThread();
}

BeatCallbackThread::~BeatCallbackThread()
{
    signalThreadShouldExit();
    wakeUp.post();
    stopThread (5000);

    // The thread's last act signals the idle event: waiting for it here orders all the
    // thread did before the members go (the thread's end alone is seen by polling).
    idle.wait (1000);
}

void BeatCallbackThread::push (int bar, int beat) noexcept
{
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 + scope.blockSize2 == 0)
            return;

        beats[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = { bar, beat };
        pending.fetch_add (1);
    }

    // The beat is readable once the write above has finished.
    wakeUp.post();
}

bool BeatCallbackThread::waitUntilIdle (int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

    while (pending.load() > 0)
    {
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= end || ! idle.wait ((int) (end - now)))
            return pending.load() == 0;
    }

    return true;
}

void BeatCallbackThread::run()
{
    while (! threadShouldExit())
    {
        while (fifo.getNumReady() > 0 && ! threadShouldExit())
        {
            Beat next;

            {
                const auto scope = fifo.read (1);
                next = beats[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)];
            }

            queueBeat (next.bar, next.beat);
            pending.fetch_sub (1);
        }

        idle.signal();
        wakeUp.wait (-1);
    }

    idle.signal();
}
