#include "base/RealtimeWakeup.h"

#include <cerrno>
#include <ctime>

RealtimeWakeup::RealtimeWakeup() noexcept
{
    sem_init (&semaphore, 0, 0);
}

RealtimeWakeup::~RealtimeWakeup()
{
    sem_destroy (&semaphore);
}

void RealtimeWakeup::post() noexcept
{
    sem_post (&semaphore);
}

bool RealtimeWakeup::wait (int timeoutMs) noexcept
{
    if (timeoutMs < 0)
    {
        while (sem_wait (&semaphore) != 0)
            if (errno != EINTR)
                return false;
        return true;
    }

    timespec until {};
    clock_gettime (CLOCK_REALTIME, &until);
    until.tv_sec += timeoutMs / 1000;
    until.tv_nsec += (long) (timeoutMs % 1000) * 1000000L;

    if (until.tv_nsec >= 1000000000L)
    {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
    }

    while (sem_timedwait (&semaphore, &until) != 0)
        if (errno != EINTR)
            return false;

    return true;
}
