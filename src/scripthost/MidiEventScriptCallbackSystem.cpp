/*
 * Turns the MIDI callbacks of a compiled script into address tables and queues at most one of them
 * for each incoming message. A rebuild reads the callback names from the runtime engine, fills a
 * private set of addresses and publishes it through one atomic pointer, so a dispatch sees a whole
 * set without locking. The status byte selects a handler, which queues the most specific address
 * it finds; the blocking variant tests its flags first. An address of -1 means no callback.
 */
#include "scripthost/MidiEventScriptCallbackSystem.h"

#include "base/RegularExpressionManager.h"
#include "scripthost/KVScriptManager.h"
#include "script/vm/ScriptCallbackNames.h"
#include "script/vm/RuntimeEngine.h"

// One pair of tables serves all instances, so each handler receives the system as an argument. The
// index is the whole status byte.
std::array<MidiEventScriptCallbackSystem::HandlerA, 256> MidiEventScriptCallbackSystem::tableA;
std::array<MidiEventScriptCallbackSystem::HandlerB, 256> MidiEventScriptCallbackSystem::tableB;
std::atomic<bool> MidiEventScriptCallbackSystem::tablesFilled { false };

namespace
{
    /** The kinds with one entry per note or controller number. */
    bool isNumberedKind (int kind)   { return kind == 3 || kind == 4 || kind == 5 || kind == 7 || kind == 9; }

    /** Controllers other than modulation (1), volume (7), expression (11) and sustain (64). */
    bool isOtherController (int controller)
    {
        return controller != 1 && controller != 7 && controller != 11 && controller != 64;
    }

    /** Sets published before these many later rebuilds are freed (a reader holds a
        set only for the few microseconds of one dispatch). */
    constexpr int keptTableSets = 4096;
}

// An entry left at 0 would count as a code address, because the dispatch and the plain callback
// form treat only -1 as empty.
MidiEventScriptCallbackSystem::Tables::Tables()
{
    noteOn.fill (-1);
    noteOff.fill (-1);
    note.fill (-1);
    controlChange.fill (-1);
    polyTouch.fill (-1);
}

// The empty set published here makes current non-null before the first dispatch; the handlers
// dereference it without a check.
MidiEventScriptCallbackSystem::MidiEventScriptCallbackSystem()
{
    initialiseDispatchTables();
    reset();
}

MidiEventScriptCallbackSystem::~MidiEventScriptCallbackSystem()
{
    current = nullptr;
}

void MidiEventScriptCallbackSystem::reset()
{
    building = std::make_unique<Tables>();
    publish();
}

bool MidiEventScriptCallbackSystem::hasCallbacks() const noexcept
{
    auto* t = current.load();
    return t != nullptr && t->hasCallbacks;
}

// Binds one address to the numbers first to last, or to the single entry of a kind without
// numbers. Outside a rebuild it changes a copy of the published set and publishes that. No lock
// guards building here, so two writers must not overlap.
void MidiEventScriptCallbackSystem::setRange (int kind, int address, int first, int last)
{
    const bool ownSet = building == nullptr;

    if (ownSet)
        building = std::make_unique<Tables> (*current.load());

    auto& t = *building;

    if (isNumberedKind (kind))
    {
        std::array<int, 128>* table = kind == 3 ? &t.note : kind == 4 ? &t.noteOn : kind == 5 ? &t.noteOff
                                    : kind == 7 ? &t.controlChange : &t.polyTouch;
        // Only the upper end of last is limited: 120 to 200 fills 120 to 127, while 50 to 40 fills
        // nothing.
        first = juce::jlimit (0, 127, first);
        last = juce::jmin (127, last);

        for (int i = first; i <= last; ++i)
            (*table)[(size_t) i] = address;
    }
    else
    {
        switch (kind)
        {
            case 6:  t.pitchBend = address; break;
            case 8:  t.afterTouch = address; break;
            case 10: t.programChange = address; break;
            case 11: t.midiMessage = address; break;
            case 12: t.sysex = address; break;
            default: break;
        }
    }

    if (ownSet)
        publish();
}

void MidiEventScriptCallbackSystem::publish()
{
    current.store (sets.add (building.release()));

    // New sets go to the end and the oldest leave from the front, so the published set stays: the
    // 4097th publish frees the first. A setRange call outside a rebuild also takes a place.
    while (sets.size() > keptTableSets)
        sets.remove (0);
}

// Starts from an empty set, so callbacks the new program lacks disappear. While building is
// non-null, the calls below add to this one set and leave the publishing to the end.
void MidiEventScriptCallbackSystem::rebuild (const juce::String& prefix)
{
    building = std::make_unique<Tables>();

    for (int kind = 3; kind <= 12; ++kind)
        registerCallbacksOfKind (prefix, kind);

    // Published whole: readers see the old set or the new one.
    publish();
}

// Finds the callbacks of one kind by name and enters their addresses. Numbers given as a range or
// list win over the plain form; where two such callbacks overlap, the one read later stays.
void MidiEventScriptCallbackSystem::registerCallbacksOfKind (const juce::String& prefix, int kind)
{
    if (runtimeEngine == nullptr)
        return;

    const bool ownSet = building == nullptr;

    // Called outside a rebuild, this adds to a copy of the published set, where the plain form
    // cannot replace addresses already entered.
    if (ownSet)
        building = std::make_unique<Tables> (*current.load());

    static const RegularExpressionManager rangeForm (".*%r_(\\d+)_(\\d+)");
    static const RegularExpressionManager listForm (".*%s_(.*)");

    auto& t = *building;
    const auto base = "$" + prefix + "_" + getCallbackKindName (kind);

    for (auto& callbackName : runtimeEngine->getCallbackNamesStartingWith (base))
    {
        // Another kind whose name starts with this one's is not this kind.
        const auto rest = callbackName.substring (base.length());

        if (rest.isNotEmpty() && ! rest.startsWith ("%"))
            continue;

        t.hasCallbacks = true;

        int address = -1, extra = 0;

        if (! runtimeEngine->findCallbackFunction (callbackName, address, extra))
            address = -1;

        // The whole match counts as a group, so two numbers make three: a name ending in %r_36_48
        // covers 36 to 48. One ending in %s_1_7_11 sets three single numbers below.
        const auto range = rangeForm.getMatchGroups (callbackName);

        if (range.size() == 3)
        {
            setRange (kind, address, range[1].getIntValue(), range[2].getIntValue());
            continue;
        }

        const auto list = listForm.getMatchGroups (callbackName);

        if (list.size() == 2)
        {
            juce::StringArray values;
            values.addTokens (list[1], "_", {});

            for (auto& v : values)
                setRange (kind, address, v.getIntValue(), v.getIntValue());

            continue;
        }

        // The plain form only fills what no range or list callback took.
        if (isNumberedKind (kind))
        {
            std::array<int, 128>* table = kind == 3 ? &t.note : kind == 4 ? &t.noteOn : kind == 5 ? &t.noteOff
                                        : kind == 7 ? &t.controlChange : &t.polyTouch;

            // The order of the names does not matter. With %r_36_48 at address 500 and the plain
            // form at 200, a plain form read first takes all 128 entries and the range overwrites
            // its part; read second, it fills only the rest.
            for (auto& entry : *table)
                if (entry == -1)
                    entry = address;
        }
        else
        {
            int* single = kind == 6 ? &t.pitchBend : kind == 8 ? &t.afterTouch : kind == 10 ? &t.programChange
                        : kind == 11 ? &t.midiMessage : kind == 12 ? &t.sysex : nullptr;

            if (single != nullptr && *single == -1)
                *single = address;
        }
    }

    if (ownSet)
        publish();
}

// Only looks the address up. The number is ignored for kinds without numbers and otherwise
// clamped, so 200 reads entry 127.
int MidiEventScriptCallbackSystem::getCallback (int kind, int number) const noexcept
{
    auto* t = current.load();

    if (t == nullptr)
        return -1;

    const auto n = (size_t) juce::jlimit (0, 127, number);

    switch (kind)
    {
        case 3:  return t->note[n];
        case 4:  return t->noteOn[n];
        case 5:  return t->noteOff[n];
        case 6:  return t->pitchBend;
        case 7:  return t->controlChange[n];
        case 8:  return t->afterTouch;
        case 9:  return t->polyTouch[n];
        case 10: return t->programChange;
        case 11: return t->midiMessage;
        case 12: return t->sysex;
        default: return -1;
    }
}

void MidiEventScriptCallbackSystem::queueCallback (int address, const juce::MidiMessage& message, bool asSysex) const
{
    if (runtimeEngine == nullptr)
        return;

    // Never run here: the callback is a job on the script callback thread.
    if (asSysex)
        runtimeEngine->executeAsyncWithSysex (address, message);
    else
        runtimeEngine->executeAsyncWithMidiMessage (address, message);
}

// The order of the list is the priority. Given -1, 120 and 300, it queues 120 and the callback at
// 300 does not get the message. True means an address was found, not that the callback has run.
bool MidiEventScriptCallbackSystem::runFirst (const juce::MidiMessage& message, std::initializer_list<int> addresses) const
{
    for (int address : addresses)
    {
        if (address != -1)
        {
            queueCallback (address, message, false);
            return true;
        }
    }

    return false;
}

//==============================================================================
void MidiEventScriptCallbackSystem::initialiseDispatchTables()
{
    if (tablesFilled.load())
        return;

    static juce::CriticalSection fillLock;
    const juce::ScopedLock sl (fillLock);

    // Tested again under the lock, because another thread may have filled the tables while this
    // one waited for it.
    if (tablesFilled.load())
        return;

    auto returnFalseA = [] (const MidiEventScriptCallbackSystem*, const juce::MidiMessage&) { return false; };
    auto returnFalseB = [] (const MidiEventScriptCallbackSystem*, KVMidiEventBlockingManager&, const juce::MidiMessage&) { return false; };

    tableA.fill (returnFalseA);
    tableB.fill (returnFalseB);

    // Like the other handlers, this loads current once, so the addresses it compares come from one
    // set even if another is published meanwhile.
    auto noteOff = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
    {
        auto* t = s->current.load();
        const auto n = (size_t) (m.getNoteNumber() & 127);
        return s->runFirst (m, { t->noteOff[n], t->note[n], t->midiMessage });
    };

    // In MIDI a note-on with velocity 0 is a note-off. The mask clears the note-on bit and keeps
    // the channel, so 0x95 becomes 0x85; the script receives velocity 127 and the original time
    // stamp.
    auto toNoteOff = [] (const juce::MidiMessage& m)
    {
        const auto* d = m.getRawData();
        return juce::MidiMessage ((juce::uint8) (d[0] & 0x8F), d[1], (juce::uint8) 127, m.getTimeStamp());
    };

    // The low four bits of these status bytes hold the channel. Sixteen equal entries per kind let
    // dispatch use the byte unmasked.
    for (int channel = 0; channel < 16; ++channel)
    {
        tableA[(size_t) (0x90 + channel)] = [noteOff, toNoteOff] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            if (m.getVelocity() == 0)
                return noteOff (s, toNoteOff (m));

            auto* t = s->current.load();
            const auto n = (size_t) (m.getNoteNumber() & 127);
            return s->runFirst (m, { t->noteOn[n], t->note[n], t->midiMessage });
        };

        tableA[(size_t) (0x80 + channel)] = noteOff;

        tableA[(size_t) (0xA0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            auto* t = s->current.load();
            return s->runFirst (m, { t->polyTouch[(size_t) (m.getNoteNumber() & 127)], t->midiMessage });
        };

        tableA[(size_t) (0xB0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            auto* t = s->current.load();
            return s->runFirst (m, { t->controlChange[(size_t) (m.getControllerNumber() & 127)], t->midiMessage });
        };

        tableA[(size_t) (0xC0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            auto* t = s->current.load();
            return s->runFirst (m, { t->programChange, t->midiMessage });
        };

        tableA[(size_t) (0xD0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            auto* t = s->current.load();
            return s->runFirst (m, { t->afterTouch, t->midiMessage });
        };

        tableA[(size_t) (0xE0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
        {
            auto* t = s->current.load();
            return s->runFirst (m, { t->pitchBend, t->midiMessage });
        };

        // Table B: the blocking flags first.
        tableB[(size_t) (0x80 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            // A blocked message also returns true, although nothing is queued. The channel 0 entry
            // serves every channel, since the handlers do not look at it.
            return b.blockNoteOff || tableA[0x80] (s, m);
        };

        tableB[(size_t) (0x90 + channel)] = [toNoteOff] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            // Converted before a flag is tested, so a velocity 0 note-on obeys blockNoteOff and
            // not blockNoteOn.
            if (m.getVelocity() == 0)
                return tableB[0x80] (s, b, toNoteOff (m));

            return b.blockNoteOn || tableA[0x90] (s, m);
        };

        tableB[(size_t) (0xA0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            return b.blockPolyTouch || tableA[0xA0] (s, m);
        };

        tableB[(size_t) (0xB0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            const int cc = m.getControllerNumber();

            if ((cc == 1 && b.blockModWheel) || (cc == 7 && b.blockVolume) || (cc == 64 && b.blockSustain)
                 || (cc == 11 && b.blockExpression) || (isOtherController (cc) && b.blockOtherControllers))
                return true;

            return tableA[0xB0] (s, m);
        };

        tableB[(size_t) (0xC0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager&, const juce::MidiMessage& m)
        {
            return tableA[0xC0] (s, m);
        };

        tableB[(size_t) (0xD0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            return b.blockChannelPressure || tableA[0xD0] (s, m);
        };

        tableB[(size_t) (0xE0 + channel)] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
        {
            return b.blockPitchBend || tableA[0xE0] (s, m);
        };
    }

    auto fallbackA = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
    {
        return s->runFirst (m, { s->current.load()->midiMessage });
    };

    for (int status = 0xF0; status <= 0xFF; ++status)
    {
        tableA[(size_t) status] = fallbackA;
        tableB[(size_t) status] = [status] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager&, const juce::MidiMessage& m)
        {
            return tableA[(size_t) status] (s, m);
        };
    }

    tableA[0xF0] = [] (const MidiEventScriptCallbackSystem* s, const juce::MidiMessage& m)
    {
        // Without a sysex callback the message is refused; the general MIDI callback is not tried.
        const int address = s->current.load()->sysex;

        if (address == -1)
            return false;

        s->queueCallback (address, m, true);
        return true;
    };

    tableB[0xF0] = [] (const MidiEventScriptCallbackSystem* s, KVMidiEventBlockingManager& b, const juce::MidiMessage& m)
    {
        return b.blockSysex || tableA[0xF0] (s, m);
    };

    // Must follow the loop above, which gave these entries the general handler. Timing clock and
    // active sensing are among them.
    for (int status : { 0xF8, 0xFE, 0xFF })
        tableA[(size_t) status] = returnFalseA;

    // 0xF7 is refused only in this table; table A keeps the general handler for it.
    for (int status : { 0xF7, 0xF8, 0xFE, 0xFF })
        tableB[(size_t) status] = returnFalseB;

    // Set last, because a constructor that sees the flag returns without locking and relies on
    // complete tables.
    tablesFilled = true;
}

bool MidiEventScriptCallbackSystem::dispatch (const MidiEventScriptCallbackSystem* system, const juce::MidiMessage& message)
{
    if (system == nullptr || message.getRawDataSize() < 1)
        return false;

    return tableA[message.getRawData()[0]] (system, message);
}

// Use this instead of dispatch, not as well: an unblocked message goes on to table A from here, so
// calling both could queue its callback twice.
bool MidiEventScriptCallbackSystem::dispatchWithBlocking (const MidiEventScriptCallbackSystem* system,
                                                          KVMidiEventBlockingManager& blocking, const juce::MidiMessage& message)
{
    if (system == nullptr || message.getRawDataSize() < 1)
        return false;

    return tableB[message.getRawData()[0]] (system, blocking, message);
}
