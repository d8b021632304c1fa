/*
 * Passes played messages and the note-offs of sustained notes to the target block through one
 * process-wide sender function. Until a sender is installed and a target set, nothing is
 * delivered.
 */
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/NoteTracker.h"

#include <atomic>

namespace
{
    std::atomic<RackspaceAutoSustainer::Sender> installedSender { nullptr };
}

void RackspaceAutoSustainer::setSender (Sender sender) noexcept
{
    installedSender = sender;
}

bool RackspaceAutoSustainer::sendToBlock (KVScriptRackspace* rackspaceOfTarget, const void* node,
                                          const juce::MidiMessage& message, bool respect)
{
    // Loaded once, so the null check and the call use the same pointer even if setSender runs in
    // between.
    auto sender = installedSender.load();
    return sender != nullptr && rackspaceOfTarget != nullptr && node != nullptr
        && sender (*rackspaceOfTarget, node, message, respect);
}

void RackspaceAutoSustainer::setTarget (KVScriptRackspace* rackspaceOfTarget, const void* node) noexcept
{
    rackspace = node != nullptr ? rackspaceOfTarget : nullptr;
    target = node;
}

void RackspaceAutoSustainer::releaseSustained()
{
    // Leaves before releaseAll, which would forget the notes without any note-off reaching a
    // block.
    if (! hasTarget())
        return;

    sustained.releaseAll ([this] (int note) { sendToBlock (rackspace, target, NoteTracker::makeNoteOff (note, channel), respectParameters); },
                          [] {});
}

void RackspaceAutoSustainer::play (const juce::MidiMessage& message)
{
    if (! hasTarget())
        return;

    // The message is const, so the new time stamp goes on a copy.
    auto copy = message;
    copy.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    sendToBlock (rackspace, target, copy, respectParameters);
}
