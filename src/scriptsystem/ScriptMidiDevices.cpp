/*
 * Keeps the one installed ScriptMidiDevices in an atomic pointer, which install replaces and the
 * getters read from other threads; the pointer does not own the object, so nothing here deletes
 * it.
 */
#include "scriptsystem/ScriptMidiDevices.h"

#include "script/vm/ScriptRuntimeLog.h"

#include <atomic>

namespace
{
    std::atomic<ScriptMidiDevices*> installed { nullptr };
}

void ScriptMidiDevices::install (ScriptMidiDevices* devices) noexcept
{
    installed = devices;
}

ScriptMidiDevices* ScriptMidiDevices::getInstance() noexcept
{
    return installed.load();
}

ScriptMidiDevices* ScriptMidiDevices::getOrReportMissing()
{
    // Loaded once, so the pointer tested is also the one returned.
    auto* devices = installed.load();

    if (devices == nullptr)
        ScriptRuntimeLog::postScriptLogLine (getMissingMessage(), true);

    return devices;
}

juce::String ScriptMidiDevices::getMissingMessage()
{
    return "The MIDI devices are not connected to scripts (ScriptMidiDevices was not installed at start-up)";
}
