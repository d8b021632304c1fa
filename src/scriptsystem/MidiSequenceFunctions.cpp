/*
 * Binds script calls to a MidiSequence and its file model. Loading fills the model and sets the
 * step size; each step() then moves on and renews the tracks' output lists, which a script reads
 * itself or has sent on by one of the two finger tap functions. Those check their arguments before
 * they step, so a rejected call does not use up a step. Failed loads and bad track numbers in
 * event reads raise a script exception, while finger tap problems are written to the script log
 * and the script carries on. The Link functions just read or set a flag of the gig manager.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/MidiSequence.h"
#include "engine/EngineServices.h"
#include "engine/GigManager.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MyMidiMessageCollector.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/KVScriptletBlock.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <stdexcept>

/*
    The MIDI sequence functions (a script loads a standard MIDI file and steps through
    it by hand, one step per call, reading the events per track or sending them into
    MIDI In blocks or out of its scriptlet block) and the two Link functions. They run
    on the script's thread; a sequence belongs to its script alone.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;
    using IntArray = KVSDynamicArrayInstance<int>;
    using BlockArray = KVSDynamicArrayInstance<KVNode*>;

    // Returns a separate copy, so the track and channel numbers stay fixed for the rest of the
    // call. An empty array gives an empty vector.
    std::vector<int> valuesOf (const IntArray& array)
    {
        return std::vector<int> (array.elements, array.elements + array.getLength());
    }

    // Strictly less: with a length of 1920, a next due tick of 1920 is not yet the end and 1921
    // is.
    bool hasEnded (const MidiSequence& sequence) noexcept
    {
        return sequence.model.length < sequence.model.nextDueTick;
    }

    void load (RuntimeEngine& e, bool pushTrackCount)
    {
        const auto path = e.popString();
        auto* sequence = e.popObject<MidiSequence>();
        const auto tracks = sequence->model.loadMidiFile (path);

        // A negative count means failure, and the exception leaves before stepSize is touched. A
        // file with no tracks (0) is accepted.
        if (tracks < 0)
            throwSystemFunctionRuntimeException ("MidiSequence_LoadMidiFile. File not found: " + path);

        // One step is a quarter note by default: at 480 ticks per quarter the step is 480. The
        // lower limit of 1 keeps the step from being zero or negative. As each load sets this
        // anew, a script must call MidiSequence_Quantize after loading for its step size to hold.
        sequence->stepSize = tracks > 0 ? juce::jmax (1, (int) sequence->model.ticksPerQuarter) : 1;

        // Pushed just for the function that returns a value; the other must leave nothing on the
        // stack.
        if (pushTrackCount)
            e.pushInt (tracks);
    }

    void addSequenceFunctions (Table& t)
    {
        t[{ G::midiSequences, "MidiSequence_LoadMidiFile" }] = [] (RuntimeEngine& e)            { load (e, true); };
        t[{ G::midiSequences, "MidiSequence_LoadStandardMidiFile" }] = [] (RuntimeEngine& e)    { load (e, false); };

        t[{ G::midiSequences, "MidiSequence_GetTrackCount" }] = [] (RuntimeEngine& e)
        {
            e.pushInt (e.popObject<MidiSequence>()->model.getNumTracks());
        };

        t[{ G::midiSequences, "MidiSequence_GetCurrentBar" }] = [] (RuntimeEngine& e)   { e.pushInt (e.popObject<MidiSequence>()->model.currentBar); };
        t[{ G::midiSequences, "MidiSequence_GetCurrentBeat" }] = [] (RuntimeEngine& e)  { e.pushInt (e.popObject<MidiSequence>()->model.currentBeat); };
        t[{ G::midiSequences, "MidiSequence_GetCurrentTick" }] = [] (RuntimeEngine& e)  { e.pushInt ((int) e.popObject<MidiSequence>()->model.stepPhase); };
        t[{ G::midiSequences, "MidiSequence_GetResolution" }] = [] (RuntimeEngine& e)   { e.pushInt ((int) e.popObject<MidiSequence>()->model.ticksPerQuarter); };

        t[{ G::midiSequences, "MidiSequence_GetSongLength" }] = [] (RuntimeEngine& e)
        {
            const auto& model = e.popObject<MidiSequence>()->model;
            auto array = std::make_unique<IntArray>();
            array->elements[0] = model.lastBar;
            array->elements[1] = model.lastNumerator;
            // The length is capped while still 64-bit and then narrowed: 3000000000 gives
            // 2147483647, where a plain cast would turn negative.
            array->elements[2] = model.getNumTracks() > 0 ? (int) juce::jmin ((juce::uint64) 0x7fffffff, model.length) : 0;
            array->setLength (3);
            // Until this point the unique_ptr frees the array if something throws; release() then
            // hands the bare pointer to the engine.
            e.pushNewObject (array.release());
        };

        t[{ G::midiSequences, "MidiSequence_MapOutputChannel" }] = [] (RuntimeEngine& e)
        {
            const auto channel = e.popInt();
            const auto track = e.popInt();
            auto& model = e.popObject<MidiSequence>()->model;

            // A channel 1..16 maps every channel message of the track to it; any other
            // number plays the track on its own channels again.
            if (track >= 0 && track < (int) model.tracks.size())
            {
                auto& t = *model.tracks[(size_t) track];
                // With channel 0 mapping goes off but mapChannel keeps its last value, which has
                // no effect until a valid channel is set. A track number out of range is ignored
                // without an error, here and in MidiSequence_FollowGlobalTranspose.
                t.mappingEnabled = channel >= 1 && channel <= 16;

                if (t.mappingEnabled)
                    t.mapChannel = channel;
            }
        };

        t[{ G::midiSequences, "MidiSequence_FollowGlobalTranspose" }] = [] (RuntimeEngine& e)
        {
            const auto follow = e.popInt() > 0;
            const auto track = e.popInt();
            auto& model = e.popObject<MidiSequence>()->model;

            if (track >= 0 && track < (int) model.tracks.size())
                model.tracks[(size_t) track]->followGlobalTranspose = follow;
        };

        // The track's own output list: the next step empties and refills it.
        t[{ G::midiSequences, "MidiSequence_GetCurrentEvents" }] = [] (RuntimeEngine& e)
        {
            const auto track = e.popInt();
            auto& model = e.popObject<MidiSequence>()->model;

            if (model.tracks.empty())
                throwSystemFunctionRuntimeException ("MidiSequence_GetCurrentEvents. No tracks available.");

            // Tracks count from 0. The test for an empty list comes earlier to give its own
            // message; this one must check the range before it indexes the vector.
            if (track < 0 || track >= (int) model.tracks.size() || model.tracks[(size_t) track]->outputList == nullptr)
                throwSystemFunctionRuntimeException ("MidiSequence_GetCurrentEvents. Invalid track number: " + juce::String (track));

            // Pushed as a reference, with get() and not release(): the track goes on owning the
            // list.
            e.pushReference (model.tracks[(size_t) track]->outputList.get());
        };

        t[{ G::midiSequences, "MidiSequence_EndOfSong" }] = [] (RuntimeEngine& e)
        {
            e.pushInt (hasEnded (*e.popObject<MidiSequence>()) ? 1 : 0);
        };

        t[{ G::midiSequences, "MidiSequence_CollectEventsNow" }] = [] (RuntimeEngine& e)
        {
            // Sends nothing by itself: the events wait in the tracks' lists for
            // MidiSequence_GetCurrentEvents.
            e.popObject<MidiSequence>()->step();
        };

        t[{ G::midiSequences, "MidiSequence_ResetToStart" }] = [] (RuntimeEngine& e)
        {
            e.popObject<MidiSequence>()->reset();
        };

        // A grid of q divisions of a quarter note; one finer than a tick keeps one tick.
        t[{ G::midiSequences, "MidiSequence_Quantize" }] = [] (RuntimeEngine& e)
        {
            const auto q = e.popInt();
            auto* sequence = e.popObject<MidiSequence>();
            sequence->model.setQuantization (q);
            // Read after setQuantization, which has to run first for quantStep to match q. Zero or
            // a negative q gives steps of a single tick, not the quarter note set by loading.
            sequence->stepSize = q > 0 ? sequence->model.quantStep : 1;
        };

        t[{ G::midiSequences, "MidiSequence_FingerTap" }] = [] (RuntimeEngine& e)
        {
            const auto resetAtEnd = e.popInt() > 0;
            auto* targets = e.popObject<BlockArray>();
            const auto tracks = valuesOf (*e.popObject<IntArray>());
            auto* sequence = e.popObject<MidiSequence>();

            // Rewinding before the step lets the tap that follows the end play the start of the
            // song at once. It happens even if the target list turns out to be empty.
            if (resetAtEnd && hasEnded (*sequence))
                sequence->reset();

            if (targets->getLength() == 0)
                return;

            if ((int) tracks.size() != targets->getLength())
            {
                ScriptRuntimeLog::postScriptLogLine ("Track count must match target count", true);
                return;
            }

            // One step for the whole call, outside the loop, so that all listed tracks deliver
            // events of the same step.
            sequence->step();

            for (size_t i = 0; i < tracks.size(); ++i)
            {
                auto* block = SystemFunctionBlocks::findMidiInBlock (e, targets->elements[i]);

                // Just this pair is skipped; the remaining tracks still play, and the step stays
                // taken.
                if (block == nullptr)
                {
                    ScriptRuntimeLog::postScriptLogLine ("MIDI In Block does not exist", true);
                    continue;
                }

                // Read once per track, so events of one track in this step share a time and a
                // chord stays together.
                const auto now = MyMidiMessageCollector::nowMs();

                sequence->forEachTrackEvent (tracks[i], [block, now] (const juce::MidiMessage& m)
                {
                    SystemFunctionBlocks::queueIntoMidiInBlock (*block, m, now, false);
                });
            }
        };
    }

    void addScriptletFingerTap (Table& t)
    {
        t[{ G::scriptletBlock, "MidiSequence_ScriptletFingerTap" }] = [] (RuntimeEngine& e)
        {
            const auto resetAtEnd = e.popInt() > 0;
            // Channels are the later argument and come off the stack before tracks; both are
            // integer arrays, so a swap would go unnoticed by the compiler.
            const auto channels = valuesOf (*e.popObject<IntArray>());
            const auto tracks = valuesOf (*e.popObject<IntArray>());
            auto* sequence = e.popObject<MidiSequence>();

            if (resetAtEnd && hasEnded (*sequence))
                sequence->reset();

            if (tracks.empty())
                return;

            if (tracks.size() != channels.size())
            {
                ScriptRuntimeLog::postScriptLogLine ("Track count must match target count", true);
                return;
            }

            // An engine may have no owner, and an owner may have no scriptlet block; both cases
            // end in the same log line, before the sequence moves.
            auto* owner = e.getOwner();
            auto* scriptlet = owner != nullptr ? owner->getScriptletBlock() : nullptr;

            if (scriptlet == nullptr)
            {
                ScriptRuntimeLog::postScriptLogLine ("This function can only be used in a scriptlet", true);
                return;
            }

            sequence->step();

            for (size_t i = 0; i < tracks.size(); ++i)
            {
                const auto channel = channels[i];

                sequence->forEachTrackEvent (tracks[i], [scriptlet, channel] (const juce::MidiMessage& m)
                {
                    // The event arrives as const and setChannel changes it in place, so the
                    // track's own event must be copied to stay as it is.
                    auto copy = m;

                    // Channel numbers outside 1..16 leave the event on its own channel. Statuses
                    // from 0xf0 up have no channel to replace, and the size test precedes the read
                    // of byte 0. With channel 5, status 0x92 becomes 0x94.
                    if (channel >= 1 && channel <= 16 && copy.getRawDataSize() > 0 && copy.getRawData()[0] < 0xf0)
                        copy.setChannel (channel);

                    scriptlet->scheduleMidiMessage (copy, 0.0);
                });
            }
        };
    }

    void addLinkFunctions (Table& t)
    {
        t[{ G::abletonLink, "AbletonLink_Enabled" }] = [] (RuntimeEngine& e)
        {
            auto* gig = EngineServices::getInstance().gigManager;
            // Without a gig manager the answer is 0, the same as for Link switched off.
            e.pushInt (gig != nullptr && gig->isLinkEnabled() ? 1 : 0);
        };

        t[{ G::abletonLink, "AbletonLink_Enable" }] = [] (RuntimeEngine& e)
        {
            // Popped before the gig manager is looked up, so the argument leaves the stack even
            // when there is none and the call does nothing.
            const auto enable = e.popInt() > 0;

            if (auto* gig = EngineServices::getInstance().gigManager)
                gig->setLinkEnabled (enable);
        };
    }
}

// Registers under three catalogue groups: the scriptlet finger tap belongs to the scriptlet block
// group and the Link functions to their own, although they are filled in here.
void SystemFunctionFamilies::addMidiSequenceFunctions (Table& t)
{
    addSequenceFunctions (t);
    addScriptletFingerTap (t);
    addLinkFunctions (t);
}
