/*
 * Keeps the application's host in an atomic pointer and answers with a do-nothing default host
 * while none is set.
 */
#include "midicontrol/MidiControlHost.h"

#include <atomic>

namespace
{
std::atomic<MidiControlHost*> applicationHost { nullptr };
}

void MidiControlHost::setApplicationHost (MidiControlHost* host) noexcept
{
    applicationHost = host;
}

MidiControlHost& MidiControlHost::get() noexcept
{
    static MidiControlHost none;
    auto* host = applicationHost.load();
    return host != nullptr ? *host : none;
}
