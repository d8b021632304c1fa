/*
 * Holds the one registered monitor in an atomic pointer, which neither owns nor deletes the sink.
 */
#include "midicontrol/MidiMonitorSink.h"

#include <atomic>

namespace
{
std::atomic<MidiMonitorSink*> globalMonitor { nullptr };
}

void MidiMonitorSink::setGlobalMonitor (MidiMonitorSink* sink) noexcept   { globalMonitor = sink; }
MidiMonitorSink* MidiMonitorSink::getGlobalMonitor() noexcept             { return globalMonitor.load(); }
