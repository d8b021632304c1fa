/*
 * Binds a target to a learned MIDI event and keeps the assignment tables in step with that
 * binding. Assigning, clearing and restoring all go through assignMidiMessage: it unregisters the
 * old event, stores the new fields, lets resolveRigAlias swap or drop the event to suit the
 * current rig, and registers what is left. resolveRigAlias can call assignMidiMessage in turn,
 * which works because the MIDI-callback lock is re-entrant. registeredTable and
 * registeredConsumedTable record where the callback is entered, and the destructor relies on them.
 */
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MidiControlHost.h"
#include "midicontrol/RigManager.h"

#include "base/MidiEventIdentity.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"

namespace
{
/** The length of a message that starts with this byte (a data byte counts as the
    status byte 80 hexadecimal above it). */
int lengthFromStatus (int s)
{
    // In hexadecimal, 90 gives 3, the data byte 40 becomes C0 and gives 2, and F8 falls through
    // both tests to 1.
    s = (s & 0xff) | 0x80;
    if (s < 0xc0 || (s >= 0xe0 && s < 0xf0) || s == 0xf2)
        return 3;
    if (s < 0xe0 || s == 0xf1 || s == 0xf3)
        return 2;
    return 1;
}

/** Takes a callback out of a table it was entered in directly (not through a
    listener), with its consumed key when no other callback keeps it. */
void leaveOwnTable (MIDIControlListenerCallback* callback, MidiAssignmentTable*& table, ConsumedEventTable*& consumed,
                    const juce::String& source, const juce::String& device, int key)
{
    if (table == nullptr)
        return;

    table->remove (source, callback);
    if (! table->contains (source) && consumed != nullptr)
        consumed->remove (device, key);
    table = nullptr;
    consumed = nullptr;
}

void announceChange (const MIDIControlListenerCallback& callback)
{
    // Only a listener attached to an engine context has views that show assignments
    // to tell.
    auto* listener = callback.getListener();
    auto* context = listener != nullptr ? listener->findContext() : nullptr;
    if (context == nullptr)
        return;

    if (callback.isGlobal)
        context->broadcast (NotificationNames::globalMidiCallbackChanged);
    else if (listener->getHost().isPanelEditMode())
        context->broadcast (NotificationNames::widgetPropertiesChanged);
}
} // namespace

juce::MidiMessage makeMidiMessageFromKey (int key)
{
    if (key <= 0)
        return juce::MidiMessage (0xf0, 0xf7);

    // The low byte is the status and the next one the first data byte: 07B0 hexadecimal gives B0
    // 07 00, and 05C0 gives the two bytes C0 05.
    const auto s = (juce::uint8) (key & 0xff);
    const auto d = (juce::uint8) ((key >> 8) & 0x7f);
    const juce::uint8 bytes[] = { s, d, 0 };
    return juce::MidiMessage (bytes, lengthFromStatus (s), 0.0);
}

MIDIControlListenerCallback::MIDIControlListenerCallback (MIDIControlListener* listenerToUse)
    : listener (listenerToUse)
{
}

juce::CriticalSection& MIDIControlListenerCallback::midiLock() const
{
    if (listener != nullptr)
        return listener->getMidiCallbackLock();

    static juce::CriticalSection ownTablesLock;
    return ownTablesLock;
}

MIDIControlListenerCallback::~MIDIControlListenerCallback()
{
    // Dispatch must never reach a callback that is being freed.
    const juce::ScopedLock sl (midiLock());

    if (registeredTable != nullptr)
    {
        // Removal comes first, so that the test below tells whether another callback still holds
        // the same source; the consumed key goes only with the last one.
        registeredTable->remove (midiSource, this);

        if (! registeredTable->contains (midiSource) && registeredConsumedTable != nullptr)
            registeredConsumedTable->remove (midiDevice, midiData);
    }

    // Learning must end here, or the listener would keep a freed callback as its learn target.
    if (listener != nullptr && listener->getLearnTarget() == this)
        listener->stopLearning();
}

void MIDIControlListenerCallback::assignMidiMessage (const juce::MidiMessage& message,
                                                     const juce::String& identity,
                                                     const juce::String& device,
                                                     juce::uint64 aliasUid,
                                                     MidiAssignmentTable* table,
                                                     ConsumedEventTable* consumedTable,
                                                     bool momentaryFlag)
{
    {
        // The fields change only while no MIDI thread dispatches.
        const juce::ScopedLock sl (midiLock());

        // The old registration is found by the old source, device and key, so it has to go before
        // those fields are overwritten below.
        if (midiSource.isNotEmpty() || registeredTable != nullptr)
        {
            if (listener != nullptr)
                listener->removeListener (this, table, consumedTable);

            // Registered in a table the listener does not know (a listener of its own).
            leaveOwnTable (this, registeredTable, registeredConsumedTable, midiSource, midiDevice, midiData);
        }

        midiSource = identity == "(not assigned yet)" ? juce::String() : identity;
        midiDevice = device;
        learnedMessage = message;
        learnedMessage.setTimeStamp (0.0);
        // Taken from the message as it arrived; the note rewrite below changes learnedMessage but
        // not this key.
        midiData = getMidiMessageKey (message);

        // Notes are kept as the event itself with a fixed velocity, so that note on
        // and note off of one key stay apart. Only an identity with a device prefix
        // has the leading blank.
        const auto lower = identity.toLowerCase();
        const bool noteOn = lower.contains (" note on");
        if (noteOn || lower.contains (" note off"))
        {
            const auto* raw = message.getRawData();
            const int size = message.getRawDataSize();
            const int first = size > 0 ? raw[0] : 0;
            const int channelNibble = first >= 0xf0 ? 0 : (first & 0x0f);
            const int note = size > 1 ? (raw[1] & 0x7f) : 0;
            // The identity, not the status byte, decides between on and off: 93 3C 00 under an
            // identity naming a note off is stored as 83 3C 40.
            learnedMessage = juce::MidiMessage ((noteOn ? 0x90 : 0x80) | channelNibble, note, 64);
        }

        momentary = momentaryFlag;
        rigId = aliasUid;

        // Runs before registration because it may replace the event with the rig's or empty
        // midiSource, and the test below must see the final state.
        resolveRigAlias (table, consumedTable);

        if (midiSource.isNotEmpty())
        {
            if (listener != nullptr)
                listener->addListener (this, table, consumedTable);
            else if (table != nullptr && table->add (midiSource, this))
            {
                registeredTable = table;
                registeredConsumedTable = consumedTable;
                if (! midiThru && consumedTable != nullptr)
                    consumedTable->add (midiDevice, midiData);
            }
        }
    }

    announceChange (*this);
}

void MIDIControlListenerCallback::resolveRigAlias (MidiAssignmentTable* table, ConsumedEventTable* consumedTable)
{
    const RigManager::SnapshotReader rigs;
    const auto* rig = rigs.currentRig();

    // An alias takes precedence over a directly learned event. Without a current rig neither
    // branch runs and the assignment stays as it is.
    if (rig != nullptr && rigId != 0)
    {
        const auto* control = rig->findControlItem (rigId);
        const auto identity = control != nullptr ? control->midiMessage : juce::String();

        if (identity.isNotEmpty())
        {
            // Skipping an equal identity also ends the recursion: once the nested assignment has
            // stored the rig's identity, its own pass through here finds the two equal.
            if (midiSource != identity)
                assignMidiMessage (makeMidiMessageFromKey (control->midiData), identity, control->midiDevice,
                                   rigId, table, consumedTable, momentary);

            // Applied even when the event is unchanged, since another rig can map the same event
            // with a different mode or polarity.
            applyRigControlSettings (control->controlMode, control->rigItemPolarityOption);
        }
        else
        {
            // An alias that still has a name is kept although this rig does not map it, so a later
            // rig that does can bind the target again.
            if (rigs->getControlAliasName (rigId).isEmpty())
                rigId = 0;

            auto* context = listener != nullptr ? listener->findContext() : nullptr;
            auto* gig = context != nullptr ? context->findGig() : nullptr;
            const bool loading = gig != nullptr && gig->isLoadInProgress();

            // While a gig is loading, the present event stays assigned even though the rig gives
            // none for the alias.
            if (! loading)
            {
                const juce::ScopedLock sl (midiLock());

                if (midiSource.isNotEmpty() && listener != nullptr)
                    listener->removeListener (this, nullptr, nullptr);

                leaveOwnTable (this, registeredTable, registeredConsumedTable, midiSource, midiDevice, midiData);

                midiSource = {};
                midiDevice = {};
                // learnedMessage keeps its old bytes; the key of 0 tells
                // editMidiAssignmentManually not to start from them.
                midiData = 0;
            }
        }
    }
    else if (rig != nullptr && midiSource.isNotEmpty())
    {
        for (auto* control : rig->controls)
        {
            if (control->midiMessage == midiSource && rigs->getControlAliasName (control->nameUid).isNotEmpty())
            {
                // The target already listens to this control's event, so taking over the alias is
                // enough and nothing is registered again. The first match wins.
                rigId = control->nameUid;
                break;
            }
        }
    }

    refreshReflectOutputFromRig();
}

void MIDIControlListenerCallback::clearAssignment (MIDIControlListenerCallback& callback)
{
    // An empty identity with alias 0 enters neither branch of resolveRigAlias, so the old event is
    // unregistered and nothing takes its place. The thru flag is not touched.
    callback.assignMidiMessage (juce::MidiMessage (0xf0, 0xf7), {}, {}, 0, nullptr, nullptr, false);
}

void MIDIControlListenerCallback::setMomentary (bool shouldBeMomentary)
{
    {
        const juce::ScopedLock sl (midiLock());
        momentary = shouldBeMomentary;
    }
    announceChange (*this);
}

void MIDIControlListenerCallback::setThru (bool thru, bool onlyThisOne)
{
    const juce::ScopedLock sl (midiLock());
    midiThru = thru;

    if (auto* consumed = getOwnConsumedTable())
    {
        if (thru)
            consumed->remove (midiDevice, midiData);
        else
            consumed->add (midiDevice, midiData);
    }

    // Siblings are matched by device and key, not by identity text. Passing true for onlyThisOne
    // stops them from calling back here in turn.
    if (! onlyThisOne)
        for (auto* other : getSiblingCallbacks())
            if (other != nullptr && other != this && other->midiDevice == midiDevice && other->midiData == midiData)
                other->setThru (thru, true);
}

juce::String MIDIControlListenerCallback::getAssignmentText() const
{
    if (rigId != 0)
    {
        const RigManager::SnapshotReader rigs;
        return rigs ? rigs->getControlAliasName (rigId) : juce::String();
    }

    return midiSource;
}

GlobalActionMidiAssignment MIDIControlListenerCallback::getStoredAssignment() const
{
    const juce::ScopedLock sl (midiLock());
    GlobalActionMidiAssignment a;
    a.message = learnedMessage;
    a.identity = midiSource;
    a.device = midiDevice;
    a.momentary = momentary;
    a.alias = rigId;
    a.data = midiData;
    return a;
}

void MIDIControlListenerCallback::assignStoredAssignment (const GlobalActionMidiAssignment& a)
{
    // A stored alias is resolved against the current rig on the way, so the event kept afterwards
    // can differ from the stored one.
    assignMidiMessage (a.message, a.identity, a.device, a.alias, nullptr, nullptr, a.momentary);
}
