/*
 * Fills the catalogue's table with lambdas keyed by group and name, through which scripts work on
 * note trackers, sustainers, mappers and chord recognizers. Each lambda takes its arguments off
 * the RuntimeEngine's stack in reverse order, calls the native object and, if it has a result,
 * pushes it back. Lists of notes go out through pushNotes and come in through valuesOf. Note-offs
 * reach a MIDI In block through midiInBlockOf, which vets the block, and sendToMidiInBlock, which
 * delivers the message. The lambdas keep no state of their own: what lasts between calls sits in
 * the popped objects.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "midi/MIDIMessageReceiver.h"
#include "script/vm/ChordRecognizer.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptRackspace.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteMapper.h"
#include "script/vm/NoteTracker.h"
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/ScriptOwner.h"

#include <stdexcept>

/*
    The functions of the note trackers, the auto sustainers, the note mapper and the
    chord recognizer, and the trackers' release into a MIDI In block or out of a
    scriptlet block. They run on the thread that runs the script. A channel outside
    0..16 changes nothing and counts nothing.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using IntArray = KVSDynamicArrayInstance<int>;

    /** The notes as a new integer array (at most the append limit of an array). */
    template <typename Notes>
    void pushNotes (RuntimeEngine& e, Notes&& forEach)
    {
        // The unique_ptr owns the array until it is handed to the engine, so an exception during
        // the walk frees it.
        auto array = std::make_unique<IntArray>();
        int length = 0;

        // The caller supplies the walk and receives this callback to call once per note, which
        // lets a tracker's held notes and a plain vector share one way out.
        forEach ([&] (int note)
        {
            // The elements are written directly, so this test is what keeps the writes within the
            // limit. Notes beyond it are still visited but dropped without an error.
            if (length < KVSDynamicArray::appendLimit)
                array->elements[length++] = note;
        });

        // The direct writes above do not tell the array how many elements count, so the length is
        // set once the walk is over. A walk without notes gives an array of length 0, not a null
        // object.
        array->setLength (length);
        e.pushNewObject (array.release());
    }

    // Copies the elements out, so callers work on their own values and no longer depend on the
    // script's array. An array of length 0 gives an empty vector.
    std::vector<int> valuesOf (const IntArray& array)
    {
        return std::vector<int> (array.elements, array.elements + array.getLength());
    }

    // Null when the script has no owner or the owner names no rackspace, so callers have to expect
    // null.
    KVScriptRackspace* rackspaceOf (RuntimeEngine& e)
    {
        auto* owner = e.getOwner();
        return owner != nullptr ? owner->getOwningRackSpace() : nullptr;
    }

    // Null when the script has no owner or the owner has no scriptlet block.
    KVScriptletBlock* scriptletOf (RuntimeEngine& e)
    {
        auto* owner = e.getOwner();
        return owner != nullptr ? owner->getScriptletBlock() : nullptr;
    }

    /** A message into a MIDI In block of the rackspace: through its input (its filters
        apply) or out of it as it stands. False when the node is no MIDI In block of it. */
    bool sendToMidiInBlock (KVScriptRackspace& rackspace, const void* node, const juce::MidiMessage& message, bool respect)
    {
        // This test has to come before the cast: the node arrives as an untyped pointer and
        // static_cast checks nothing, so only its presence in the rackspace shows that it may be
        // dereferenced.
        if (! rackspace.containsNode (node))
            return false;

        auto* processor = static_cast<const juce::AudioProcessorGraph::Node*> (node)->getProcessor();
        // A dynamic_cast of a null processor gives null too, so a node without a processor and one
        // of another kind both end in the same false.
        auto* receiver = dynamic_cast<MIDIMessageReceiver*> (processor);

        if (receiver == nullptr)
            return false;

        // The stop functions of both trackers pass false, so their note-offs take the second path,
        // with a time of 0.0.
        if (respect)
            receiver->receiveMidiMessage (message, true);
        else
            receiver->scheduleMidiMessage (message, 0.0);

        return true;
    }

    /** The MIDI In block a script names, when the rackspace still holds it. */
    const void* midiInBlockOf (RuntimeEngine& e, const void* reference)
    {
        // The handle is checked before anything else is done with it. After that, a null
        // reference, a script without a rackspace and a block that is gone all give the same null,
        // which callers take as nothing to send to.
        SystemFunctionBlocks::checkHandle (reference);
        auto* rackspace = rackspaceOf (e);
        return rackspace != nullptr && reference != nullptr && rackspace->containsNode (reference) ? reference : nullptr;
    }

    void addNoteTrackerFunctions (Table& t)
    {
        auto gotNote = [] (RuntimeEngine& e)
        {
            // The message lies above the tracker on the stack, so it is popped into a local first.
            // Popping both within one expression could take them in the wrong order.
            const auto message = e.popMidiMessage();
            e.popObject<NoteTracker>()->update (message);
        };
        // One lambda serves the short and the prefixed name, so both behave alike; a change to it
        // reaches both.
        t[{ G::noteMapping, "GotNote" }] = gotNote;
        t[{ G::noteMapping, "NoteTracker_GotNote" }] = gotNote;

        auto gotNoteOn = [] (RuntimeEngine& e)
        {
            // Takes a bare note number and goes straight to the tracker's notes, where GotNote
            // hands a whole message to update.
            const auto note = e.popInt();
            e.popObject<NoteTracker>()->notes.noteOn (note);
        };
        t[{ G::noteMapping, "GotNoteOn" }] = gotNoteOn;
        t[{ G::noteMapping, "NoteTracker_GotNoteOn" }] = gotNoteOn;

        auto gotNoteOff = [] (RuntimeEngine& e)
        {
            const auto note = e.popInt();
            e.popObject<NoteTracker>()->notes.noteOff (note);
        };
        t[{ G::noteMapping, "GotNoteOff" }] = gotNoteOff;
        t[{ G::noteMapping, "NoteTracker_GotNoteOff" }] = gotNoteOff;

        auto noteOnCount = [] (RuntimeEngine& e)
        {
            // The tracker is popped while the argument is worked out, so the result is pushed onto
            // a stack the tracker has already left.
            e.pushInt (e.popObject<NoteTracker>()->notes.getNumHeldNotes());
        };
        t[{ G::noteMapping, "NoteOnCount" }] = noteOnCount;
        t[{ G::noteMapping, "NoteTracker_NoteOnCount" }] = noteOnCount;

        auto clear = [] (RuntimeEngine& e)
        {
            e.popObject<NoteTracker>()->notes.clear();
        };
        t[{ G::noteMapping, "ClearNoteTracker" }] = clear;
        t[{ G::noteMapping, "NoteTracker_Clear" }] = clear;

        t[{ G::noteMapping, "NoteTracker_GetSpecificNoteOnCount" }] = [] (RuntimeEngine& e)
        {
            const auto note = e.popInt();
            e.pushInt (e.popObject<NoteTracker>()->notes.getCount (note));
        };

        t[{ G::noteMapping, "NoteTracker_IsNoteOffPending" }] = [] (RuntimeEngine& e)
        {
            const auto note = e.popInt();
            // A note-off counts as pending while the note is held, so this is the yes-or-no form
            // of the count above.
            e.pushInt (e.popObject<NoteTracker>()->notes.isHeld (note) ? 1 : 0);
        };

        t[{ G::noteMapping, "NoteTracker_GetHeldNotes" }] = [] (RuntimeEngine& e)
        {
            auto* tracker = e.popObject<NoteTracker>();
            // The tracker is captured as a plain pointer, which is enough because pushNotes runs
            // the walk before it returns.
            pushNotes (e, [tracker] (auto&& add) { tracker->notes.forEachHeldNote (add); });
        };

        // Into a MIDI In block: out of it as the note-offs stand, on channel 1.
        auto stopIntoBlock = [] (RuntimeEngine& e)
        {
            // The tracker is popped before the block here, the reverse of AutoSustainer_SetTarget.
            // Keep each order as it is, since it has to match the way the arguments were pushed.
            auto* tracker = e.popObject<NoteTracker>();
            auto* rackspace = rackspaceOf (e);

            // The rackspace needs no null test of its own: midiInBlockOf returns a block only when
            // the same lookup found a rackspace. Without a block releaseAll is not called and the
            // tracker is left as it was.
            if (auto* block = midiInBlockOf (e, e.popReference()))
                tracker->releaseAll (1, [&] (const juce::MidiMessage& m) { sendToMidiInBlock (*rackspace, block, m, false); });
        };
        t[{ G::midiInBlocks, "StopAllPendingNotes" }] = stopIntoBlock;
        t[{ G::midiInBlocks, "NoteTracker_StopAllPendingNotes" }] = stopIntoBlock;

        // Out of the scriptlet block that owns the script, on channel 1.
        auto stopOutOfScriptlet = [] (RuntimeEngine& e)
        {
            // The scriptlet pointer is passed on even when it is null, so the case of no block is
            // left to the tracker's method.
            e.popObject<NoteTracker>()->sendNoteOffsViaScriptlet (scriptletOf (e), 1);
        };
        // These names are also registered under midiInBlocks. The group is part of the key, so the
        // two sets of entries do not replace each other.
        t[{ G::scriptletBlock, "StopAllPendingNotes" }] = stopOutOfScriptlet;
        t[{ G::scriptletBlock, "NoteTracker_StopAllPendingNotes" }] = stopOutOfScriptlet;
    }

    void addMultiChannelTrackerFunctions (Table& t)
    {
        t[{ G::noteMapping, "MultiChannelNoteTracker_GotNote" }] = [] (RuntimeEngine& e)
        {
            const auto message = e.popMidiMessage();
            e.popObject<MultiChannelNoteTracker>()->update (message);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_GotMidiMessage" }] = [] (RuntimeEngine& e)
        {
            const auto message = e.popMidiMessage();
            // Goes to handleMessage, where GotNote above goes to update, so the two are separate
            // ways into the tracker and not aliases.
            e.popObject<MultiChannelNoteTracker>()->handleMessage (message);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_GotNoteOn" }] = [] (RuntimeEngine& e)
        {
            // The channel was pushed last and comes off first, while noteOn takes the note first.
            // A script passing note 60 and channel 2 has 2 popped, then 60, and noteOn (60, 2) is
            // called.
            const auto channel = e.popInt();
            const auto note = e.popInt();
            e.popObject<MultiChannelNoteTracker>()->noteOn (note, channel);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_GotNoteOff" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            const auto note = e.popInt();
            e.popObject<MultiChannelNoteTracker>()->noteOff (note, channel);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_NoteOnCount" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            e.pushInt (e.popObject<MultiChannelNoteTracker>()->getPendingNoteCount (channel));
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_GetSpecificNoteOnCount" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            const auto note = e.popInt();
            const auto* tracker = e.popObject<MultiChannelNoteTracker>()->getChannel (channel);
            // getChannel can give null, and such a channel reports 0 instead of stopping the
            // script.
            e.pushInt (tracker != nullptr ? tracker->getCount (note) : 0);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_IsNoteOffPending" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            const auto note = e.popInt();
            const auto* tracker = e.popObject<MultiChannelNoteTracker>()->getChannel (channel);
            e.pushInt (tracker != nullptr && tracker->isHeld (note) ? 1 : 0);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_Clear" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            e.popObject<MultiChannelNoteTracker>()->clearChannel (channel);
        };

        t[{ G::noteMapping, "MultiChannelNoteTracker_GetHeldNotes" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            auto* tracker = e.popObject<MultiChannelNoteTracker>();
            // Only channels from 1 up are looked up here, so channel 0 gives an empty list,
            // whereas the count and pending functions pass 0 on to getChannel. The null is caught
            // inside the walk, so the script still receives an array.
            const auto* notes = channel >= 1 ? tracker->getChannel (channel) : nullptr;
            pushNotes (e, [notes] (auto&& add) { if (notes != nullptr) notes->forEachHeldNote (add); });
        };

        t[{ G::midiInBlocks, "MultiChannelNoteTracker_StopAllPendingNotes" }] = [] (RuntimeEngine& e)
        {
            auto* tracker = e.popObject<MultiChannelNoteTracker>();
            auto* rackspace = rackspaceOf (e);

            // Unlike the single tracker, which is told to use channel 1, this releaseAll takes no
            // channel from the caller.
            if (auto* block = midiInBlockOf (e, e.popReference()))
                tracker->releaseAll ([&] (const juce::MidiMessage& m) { sendToMidiInBlock (*rackspace, block, m, false); });
        };

        t[{ G::scriptletBlock, "MultiChannelNoteTracker_StopAllPendingNotes" }] = [] (RuntimeEngine& e)
        {
            auto* tracker = e.popObject<MultiChannelNoteTracker>();

            // Without a scriptlet block the release is skipped altogether, so the tracker keeps
            // its state.
            if (auto* scriptlet = scriptletOf (e))
                tracker->releaseAll ([scriptlet] (const juce::MidiMessage& m) { scriptlet->scheduleMidiMessage (m, 0.0); });
        };
    }

    void addAutoSustainerFunctions (Table& t)
    {
        // Only the rackspace variant has a target; a scriptlet's plays out of its block.
        t[{ G::midiInBlocks, "AutoSustainer_SetTarget" }] = [] (RuntimeEngine& e)
        {
            const auto* block = e.popReference();
            // The cast gives null for another kind of sustainer, and the call then does nothing.
            // Both arguments are off the stack by then, so the stack stays balanced either way.
            auto* sustainer = dynamic_cast<RackspaceAutoSustainer*> (e.popObject<AutoSustainer>());

            if (sustainer != nullptr)
            {
                // The sender is set on the class, not on this object, and before the target, so a
                // sustainer with a target has a way to deliver to it.
                RackspaceAutoSustainer::setSender (&sendToMidiInBlock);
                // A null block or one the rackspace no longer holds arrives here as null, so such
                // a call replaces an earlier target with none.
                sustainer->setTarget (rackspaceOf (e), midiInBlockOf (e, block));
            }
        };

        t[{ G::midiInBlocks, "AutoSustainer_RespectParameters" }] = [] (RuntimeEngine& e)
        {
            const auto respect = e.popInt();

            if (auto* sustainer = dynamic_cast<RackspaceAutoSustainer*> (e.popObject<AutoSustainer>()))
                sustainer->respectParameters = respect > 0;
        };

        t[{ G::autoSustainer, "AutoSustainer_Play" }] = [] (RuntimeEngine& e)
        {
            const auto message = e.popMidiMessage();
            e.popObject<AutoSustainer>()->processMidiMessage (message);
        };

        t[{ G::autoSustainer, "AutoSustainer_Stop" }] = [] (RuntimeEngine& e)
        {
            e.popObject<AutoSustainer>()->releaseSustained();
        };

        t[{ G::autoSustainer, "AutoSustainer_GetHeldNotes" }] = [] (RuntimeEngine& e)
        {
            auto* sustainer = e.popObject<AutoSustainer>();
            pushNotes (e, [sustainer] (auto&& add) { sustainer->sustained.forEachHeldNote (add); });
        };
    }

    void addNoteMapperFunctions (Table& t)
    {
        t[{ G::noteMapping, "NoteMapper_CreateScale" }] = [] (RuntimeEngine& e)
        {
            // Popped in the order scale, root, mapper, while setScale takes the root first.
            const auto scale = valuesOf (*e.popObject<IntArray>());
            const auto root = e.popInt();
            e.popObject<NoteMapper>()->setScale (root, scale);
        };

        t[{ G::noteMapping, "NoteMapper_Reset" }] = [] (RuntimeEngine& e)
        {
            e.popObject<NoteMapper>()->reset();
        };

        t[{ G::noteMapping, "NoteMapper_MapNote" }] = [] (RuntimeEngine& e)
        {
            // The target lies on top, the source note beneath it, and mapNote wants them the other
            // way round.
            const auto target = e.popInt();
            const auto note = e.popInt();
            e.popObject<NoteMapper>()->mapNote (note, target);
        };

        t[{ G::noteMapping, "NoteMapper_MapNotes" }] = [] (RuntimeEngine& e)
        {
            const auto targets = valuesOf (*e.popObject<IntArray>());
            const auto sources = valuesOf (*e.popObject<IntArray>());
            auto* mapper = e.popObject<NoteMapper>();

            // Checked after all three pops and before the first mapping, so arrays of, say, 3 and
            // 2 notes raise the error with the mapper unchanged instead of half mapped.
            if (sources.size() != targets.size())
                throw std::out_of_range ("NoteMapper: arrays have different sizes");

            // Notes pair up by position: sources 60, 62 with targets 48, 50 map 60 to 48 and 62 to
            // 50. Two empty arrays pass the size test and map nothing.
            for (size_t i = 0; i < sources.size(); ++i)
                mapper->mapNote (sources[i], targets[i]);
        };

        t[{ G::noteMapping, "NoteMapper_MapNoteToChord" }] = [] (RuntimeEngine& e)
        {
            const auto chord = valuesOf (*e.popObject<IntArray>());
            const auto note = e.popInt();
            e.popObject<NoteMapper>()->mapNoteToChord (note, chord);
        };

        t[{ G::noteMapping, "NoteMapper_GetMappedNotes" }] = [] (RuntimeEngine& e)
        {
            const auto note = e.popInt();
            // The result is kept in a local because the walk below refers to it and must find it
            // alive until pushNotes returns.
            const auto notes = e.popObject<NoteMapper>()->getMappedNotes (note);
            pushNotes (e, [&notes] (auto&& add) { for (auto n : notes) add (n); });
        };
    }

    void addChordFunctions (Table& t)
    {
        t[{ G::noteMapping, "AddChordInterval" }] = [] (RuntimeEngine& e)
        {
            const auto name = e.popString();
            const auto intervals = valuesOf (*e.popObject<IntArray>());
            e.popObject<ChordRecognizer>()->addChord (intervals, name);
        };

        t[{ G::noteMapping, "RemoveChordInterval" }] = [] (RuntimeEngine& e)
        {
            // A chord is removed by its intervals alone; the name given to AddChordInterval plays
            // no part.
            const auto intervals = valuesOf (*e.popObject<IntArray>());
            e.popObject<ChordRecognizer>()->removeChord (intervals);
        };

        t[{ G::noteMapping, "FindChordName" }] = [] (RuntimeEngine& e)
        {
            auto* tracker = e.popObject<NoteTracker>();
            // The recognizer lies beneath the tracker and is popped here. It is given the
            // tracker's notes directly, so the name reflects what is held at the time of the call.
            e.pushString (e.popObject<ChordRecognizer>()->getChordName (tracker->notes));
        };
    }
}

void SystemFunctionFamilies::addNoteTrackingFunctions (Table& t)
{
    // The helpers write different keys, so their order is free. A new entry that reuses a group
    // and name would silently replace the one assigned earlier.
    addNoteTrackerFunctions (t);
    addMultiChannelTrackerFunctions (t);
    addAutoSustainerFunctions (t);
    addNoteMapperFunctions (t);
    addChordFunctions (t);
}
