/*
 * Sends notes to the owning scriptlet block and releases the sustained ones on destruction.
 */
#include "script/vm/ScriptletAutoSustainer.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/NoteTracker.h"
#include "script/vm/KVSRTObjectRegistry.h"

ScriptletAutoSustainer::~ScriptletAutoSustainer()
{
    releaseSustained();
}

void ScriptletAutoSustainer::releaseSustained()
{
    NoteTracker::releaseViaScriptlet (sustained, scriptlet, channel);
}

void ScriptletAutoSustainer::play (const juce::MidiMessage& message)
{
    // The pointer is never cleared, so the registry must confirm the block still exists before it
    // is used.
    if (! KVSRTObjectRegistry::contains (scriptlet, KVSRTObjectRegistry::Kind::scriptlet))
        return;

    auto copy = message;
    copy.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    scriptlet->scheduleMidiMessage (copy, 0.0);
}
