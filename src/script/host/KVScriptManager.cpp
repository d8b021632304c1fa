#include "script/host/KVScriptManager.h"
#include "script/vm/RuntimeEngine.h"

namespace
{
    std::atomic<bool> keepLineInfoAtRuntime { false };
}

KVScriptManager::KVScriptManager (const juce::String& name, const juce::String& kind)
    : displayName (name), kindWord (kind)
{
    engine = std::make_unique<RuntimeEngine> (this);
}

KVScriptManager::~KVScriptManager()
{
    engine.reset();
}

juce::String KVScriptManager::getMessagePrefix() const
{
    return displayName + " (" + kindWord + ") - ";
}

void KVScriptManager::setKeepLineInfoAtRuntime (bool shouldKeep) noexcept   { keepLineInfoAtRuntime = shouldKeep; }
bool KVScriptManager::getKeepLineInfoAtRuntime() noexcept                   { return keepLineInfoAtRuntime; }

void KVScriptManager::addSourceLineInfo (int codeAddress, const juce::String& sourceName, int line)
{
    if (! keepLineInfoAtRuntime)
        return;

    const juce::ScopedLock sl (sourceLinesLock);
    sourceLines.add ({ codeAddress, line, sourceName });
}

void KVScriptManager::clearSourceLineInfo()
{
    const juce::ScopedLock sl (sourceLinesLock);
    sourceLines.clear();
}

juce::String KVScriptManager::getSourceLocationText (int codeAddress) const
{
    const juce::ScopedLock sl (sourceLinesLock);
    const SourceLine* best = nullptr;

    // The run time passes its instruction pointer, which has already moved past the
    // opcode of the failing instruction: the statement that holds that instruction is
    // the last one that starts before the address.
    for (auto& record : sourceLines)
        if (record.codeAddress < codeAddress && (best == nullptr || record.codeAddress >= best->codeAddress))
            best = &record;

    if (best == nullptr && ! sourceLines.isEmpty())
        best = &sourceLines.getReference (0);

    if (best == nullptr)
        return "No source information available - check KVScript options";

    return "Error near line " + juce::String (best->line) + " in file: " + best->sourceName;
}

void KVScriptManager::stopScript (bool keepScriptingEnabled)
{
    if (! keepScriptingEnabled)
        scriptingEnabled = false;

    engine->requestStop();
}

void KVScriptManager::resetVirtualMachine()
{
    engine->resetEngine();
}
