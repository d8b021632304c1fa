/*
 * Turns MIDI from an input device, OSC commands and its own parameters into the MIDI a rackspace
 * block puts out. Input goes to the collector, messages with a due time wait in a timed queue, and
 * processBlock has the collector fill the graph's buffer on the audio thread. Parameter changes
 * run through applyParameter, or wait in deferredChanges between resetBlockState and
 * rackspaceActivated. Threads share the state through atomics, short spin locks and the MIDI
 * callback lock. While restoring is set, parameter changes send no MIDI.
 */
#include "midi/MIDIMessageReceiver.h"
#include "base/AudioThreadCode.h"

#include "base/DocumentNames.h"
#include "base/FileHelpers.h"
#include "base/MusicalText.h"
#include "base/MidiEventIdentity.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceGraph.h"
#include "midi/MIDIMessageReceiverEditor.h"
#include "midi/MIDIMessageSender.h"
#include "midicontrol/MIDIControlListener.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "widgets/KVVisualScaleEditor.h"

#include <cmath>
#include <cstdio>

namespace
{
// One function pointer shared by all blocks, null until a sender is set; it is atomic so that it
// can be replaced while another thread reads it.
std::atomic<MIDIMessageReceiver::OSCMidiSender> oscMidiSender { nullptr };

// Rounds to the nearest integer with halves away from zero: 63.5 gives 64 and -63.5 gives -64.
int roundOf (float v)   { return (int) std::lround (v); }

float flag (bool b)     { return b ? 1.0f : 0.0f; }

juce::String yesNo (bool b)   { return b ? "Yes" : "No"; }
juce::String onOff (bool b)   { return b ? "On" : "Off"; }

juce::MidiMessage stampedNow (juce::MidiMessage m)
{
    // Time stamps are in seconds on the collector's millisecond clock, so 1500 ms becomes 1.5.
    m.setTimeStamp (MyMidiMessageCollector::nowMs() * 0.001);
    return m;
}

// The blocking flags in parameter order (288..298).
bool KVMidiEventBlockingManager::* const blockingFlags[] = {
    &KVMidiEventBlockingManager::blockNoteOn,           &KVMidiEventBlockingManager::blockNoteOff,
    &KVMidiEventBlockingManager::blockPitchBend,        &KVMidiEventBlockingManager::blockChannelPressure,
    &KVMidiEventBlockingManager::blockPolyTouch,        &KVMidiEventBlockingManager::blockOtherControllers,
    &KVMidiEventBlockingManager::blockModWheel,         &KVMidiEventBlockingManager::blockVolume,
    &KVMidiEventBlockingManager::blockSustain,          &KVMidiEventBlockingManager::blockExpression,
    &KVMidiEventBlockingManager::blockSysex
};
// Runs in step with blockingFlags: both are indexed by the parameter's distance from
// blockNoteOnParameter. The names are also attribute names in the saved state.
const char* const blockingNames[] = {
    "BlockNoteOn", "BlockNoteOff", "BlockPitchbend", "BlockAftertouch", "BlockPolytouch",
    "BlockAllOtherControllers", "BlockModWheel", "BlockVolume", "BlockSustain", "BlockExpression", "BlockSysex"
};
} // namespace

void MIDIMessageReceiver::setOSCMidiSender (OSCMidiSender sender) noexcept   { oscMidiSender = sender; }
MIDIMessageReceiver::OSCMidiSender MIDIMessageReceiver::getOSCMidiSender() noexcept   { return oscMidiSender.load(); }

MIDIMessageReceiver::MIDIMessageReceiver (const juce::String& device, EngineContext* outsideRackspace)
    : InternalPlugin (BusesProperties()), deviceName (device), collector (*this),
      velocityCurve (std::make_unique<KVVisualScaleEditor> (1.0, 127.0, 0.0, "BLOCK")),
      contextOutsideRackspace (outsideRackspace)
{
    // Outside a rackspace the listener comes from the context handed in; setOwningRackSpace looks
    // it up again when the owner changes.
    if (contextOutsideRackspace != nullptr)
        controlListener = MIDIControlListener::find (*contextOutsideRackspace);

    // Index 0 is input channel 1. The entry is the output channel 1..16, with 0 for off, so this
    // default passes the channels through unchanged.
    for (int i = 0; i < 16; ++i)
        channelMap[(size_t) i] = i + 1;

    blockSysex = true;
    // Allocated now so that the audio thread can swap this buffer in where it would otherwise have
    // to allocate.
    spareMidi.ensureSize (midiBufferBytes);
    velocityCurve->setSize (480, 300);
    // The OSC setters copy the current target before changing it, so there has to be one from the
    // start.
    std::atomic_store (&oscTarget, std::make_shared<const OSCPatchbayTarget>());
    // The reserved capacity is also the limit on waiting changes: the setter below compares
    // against it.
    deferredChanges.reserve (1024);

    parameterAccess.get = [this] (int i) { return getParameter (i); };
    parameterAccess.set = [this] (int i, float v)
    {
        if (deferParameters.load())
        {
            // Once the reserved space is full, further changes are dropped, so nothing is
            // allocated while the spin lock is held.
            const juce::SpinLock::ScopedLockType l (deferredLock);
            if (deferredChanges.size() < deferredChanges.capacity())
                deferredChanges.emplace_back (i, v);
            return;
        }
        applyParameter (i, v);
        // Just a flag, because this may run on a thread that must not touch the editor.
        editorRefreshWanted = true;
    };
    parameterAccess.name = [this] (int i) { return getParameterName (i); };
    parameterAccess.text = [this] (int i) { return getParameterText (i); };

    // Parameters are added in index order, because setParameter and notifyParameter find them by
    // position. Each holds a reference to parameterAccess, which therefore has to outlive them.
    for (int i = 0; i < numParameters; ++i)
        addHostedParameter (std::make_unique<IndexedBlockParameter> (parameterAccess, i));

    rebuildVelocityCurve();

    // The weak reference's shared part is made here, on the message thread.
    juce::WeakReference<MIDIMessageReceiver> self (this);
}

void MIDIMessageReceiver::bindScriptMidiCallbacks (RuntimeEngine* engine, const juce::String& handle)
{
    MidiEventScriptCallbackSystem::initialiseDispatchTables();

    // Without an engine or with a blank handle the block has no script callbacks, and those bound
    // earlier are dropped.
    if (engine == nullptr || handle.trim().isEmpty())
    {
        scriptCallbacks.reset();
        return;
    }

    // A rackspace's engine is the same for the block's whole life; the tables are
    // published whole, so a MIDI thread sees the old ones or the new ones.
    if (scriptCallbacks.runtimeEngine != engine)
        scriptCallbacks.runtimeEngine = engine;

    scriptCallbacks.rebuild (handle);
}

MIDIMessageReceiver::~MIDIMessageReceiver()
{
    // Callbacks and device input are cut off first, so that no new message arrives while the rest
    // is taken down. The deferred releases go next, under the lock they share with the listener.
    scriptCallbacks.reset();
    unregisterMidiInputCallback();

    {
        const juce::ScopedLock sl (getReleasesLock());
        deferredReleases.clear();
    }

    // A timer tick or posted update arriving later would reach a block that is already being
    // destroyed.
    stopTimer();
    cancelPendingUpdate();
}

void MIDIMessageReceiver::setOwningRackSpace (InternalBlockOwner* owner)
{
    InternalPlugin::setOwningRackSpace (owner);

    // The deferred releases belong to the listener they were handed to: they go before
    // the block changes to another one.
    auto* context = findEngineContext();
    auto* listener = context != nullptr ? MIDIControlListener::find (*context) : nullptr;
    if (listener != controlListener.load())
    {
        {
            // getReleasesLock still returns the old listener's lock here, because controlListener
            // changes only after the clear. In the other order the old listener's releases would
            // go without its lock.
            const juce::ScopedLock sl (getReleasesLock());
            deferredReleases.clear();
        }
        controlListener = listener;
    }
}

EngineContext* MIDIMessageReceiver::findEngineContext() const noexcept
{
    // The context found through findContext wins; the one given at construction is the fallback.
    auto* context = findContext();
    return context != nullptr ? context : contextOutsideRackspace;
}

juce::CriticalSection& MIDIMessageReceiver::getReleasesLock() const
{
    // With a listener, the releases are guarded by the listener's own MIDI lock, the same one
    // releaseHeldNotes takes while it registers them. The block's own lock serves when there is no
    // listener.
    if (auto* listener = controlListener.load())
        return listener->getMidiCallbackLock();
    return ownReleasesLock;
}

//==============================================================================
juce::String MIDIMessageReceiver::noteName (int note)
{
    // The same flat names as the MIDI Out block's split.
    return MIDIMessageSender::noteName (note);
}

juce::String MIDIMessageReceiver::getParameterName (int i) const
{
    // These names are the attribute names of the saved state as well as display text:
    // setStateInformation looks values up by them, so a renamed parameter is no longer found in
    // older states.
    if (i >= firstChannelParameter && i < firstChannelParameter + 16)
        return "Channel" + juce::String (i + 1) + "Output";
    if (i >= firstNoteParameter && i < firstNoteParameter + 128)
        return noteName (i - firstNoteParameter) + "_NoteOn_" + juce::String (i - firstNoteParameter);
    if (i >= firstControllerParameter && i < firstControllerParameter + 128)
        return "CC" + juce::String (i - firstControllerParameter);
    if (i >= blockNoteOnParameter && i <= blockSysexParameter)
        return blockingNames[i - blockNoteOnParameter];

    switch (i)
    {
        case minNoteParameter:               return "MinNote";
        case maxNoteParameter:               return "MaxNote";
        case transposeParameter:             return "Transpose";
        case stopAllNotesParameter:          return "StopAllNotes";
        case stickyChannelParameter:         return "StickyNoteChannel";
        case stickyVelocityParameter:        return "StickyNoteVelocity";
        case minVelocityParameter:           return "MinNoteVelocity";
        case maxVelocityParameter:           return "MaxNoteVelocity";
        case minScaledVelocityParameter:     return "MinScaledNoteVelocity";
        case maxScaledVelocityParameter:     return "MaxScaledNoteVelocity";
        case outputVelocityModeParameter:    return "OutputVelocityMode";
        case programChangeParameter:         return "PC";
        case pitchbendParameter:             return "Pitchbend";
        case aftertouchParameter:            return "Aftertouch";
        case monoLowestParameter:            return "MonoLowestOnly";
        case monoHighestParameter:           return "MonoHighestOnly";
        case noteFollowParameter:            return "NoteFollow";
        case noteFollowValueParameter:       return "NoteFollowValue";
        case velocityFollowParameter:        return "VelocityFollow";
        case velocityFollowValueParameter:   return "VelocityFollowValue";
        case releaseFollowParameter:         return "ReleaseFollow";
        case releaseFollowValueParameter:    return "ReleaseFollowValue";
        case ignoreGlobalTransposeParameter: return "IgnoreGlobalTranspose";
        case transposeUpParameter:           return "TransposeUp";
        case transposeDownParameter:         return "TransposeDown";
        case invertKeyboardParameter:        return "InvertKeyboard";
        case stopAfterChannelChangeParameter: return "StopAfterChannelChange";
        default:                             return {};
    }
}

float MIDIMessageReceiver::getParameter (int i) const
{
    // Values are normalised to 0..1 and applyParameter does the reverse. channelMap is indexed by
    // the parameter index itself, since the channel parameters are the first sixteen; output
    // channel 8 reads as 0.5.
    if (i >= firstChannelParameter && i < firstChannelParameter + 16)
        return (float) channelMap[(size_t) i].load() / 16.0f;
    if (i >= firstNoteParameter && i < firstNoteParameter + 128)
        return flag (stickyHeld[(size_t) (i - firstNoteParameter)].load());
    if (i >= firstControllerParameter && i < firstControllerParameter + 128)
        return (float) ccValues[(size_t) (i - firstControllerParameter)].load() / 127.0f;
    if (i >= blockNoteOnParameter && i <= blockSysexParameter)
        return flag (this->*blockingFlags[i - blockNoteOnParameter]);

    switch (i)
    {
        case minNoteParameter:               return (float) minNote.load() / 127.0f;
        case maxNoteParameter:               return (float) maxNote.load() / 127.0f;
        // Transpose -127..127 is spread over 0..1 with no transposition at 0.5: +12 reads as 12 /
        // 254 + 0.5, about 0.547, and applyParameter turns that back into 12.
        case transposeParameter:             return (float) transpose.load() / 254.0f + 0.5f;
        case stickyChannelParameter:         return (float) stickyChannel.load() / 15.0f;
        // Velocities run from 1 to 127, hence the offset: 64 reads as 63 / 126 = 0.5.
        case stickyVelocityParameter:        return (float) (stickyVelocity.load() - 1) / 126.0f;
        case minVelocityParameter:           return (float) (minVelocity.load() - 1) / 126.0f;
        case maxVelocityParameter:           return (float) (maxVelocity.load() - 1) / 126.0f;
        case minScaledVelocityParameter:     return (float) (minScaledVelocity.load() - 1) / 126.0f;
        case maxScaledVelocityParameter:     return (float) (maxScaledVelocity.load() - 1) / 126.0f;
        case outputVelocityModeParameter:    return flag (constrainVelocity.load());
        case programChangeParameter:         return (float) programValue.load() / 127.0f;
        case pitchbendParameter:             return (float) pitchbendValue.load() / 16383.0f;
        case aftertouchParameter:            return (float) aftertouchValue.load() / 127.0f;
        case monoLowestParameter:            return flag (monoLowestOnly.load());
        case monoHighestParameter:           return flag (monoHighestOnly.load());
        case noteFollowParameter:            return flag (noteFollow.load());
        case noteFollowValueParameter:       return (float) noteFollowValue.load() / 127.0f;
        case velocityFollowParameter:        return flag (velocityFollow.load());
        case velocityFollowValueParameter:   return (float) velocityFollowValue.load() / 127.0f;
        case releaseFollowParameter:         return flag (releaseFollow.load());
        case releaseFollowValueParameter:    return (float) releaseFollowValue.load() / 127.0f;
        case ignoreGlobalTransposeParameter: return flag (ignoreGlobalTranspose.load());
        case invertKeyboardParameter:        return flag (invertKeyboard.load());
        case stopAfterChannelChangeParameter: return flag (stopAfterChannelChange.load());
        // StopAllNotes, TransposeUp and TransposeDown end here too: they are triggers with no
        // value of their own to report.
        default:                             return 0.0f;
    }
}

juce::String MIDIMessageReceiver::getParameterText (int i) const
{
    if (i >= firstChannelParameter && i < firstChannelParameter + 16)
    {
        // A map entry of 0 means the input channel is switched off.
        const int c = channelMap[(size_t) i].load();
        return c > 0 ? "Channel " + juce::String (c) : juce::String ("Off");
    }
    if (i >= firstNoteParameter && i < firstNoteParameter + 128)
        return onOff (stickyHeld[(size_t) (i - firstNoteParameter)].load());
    if (i >= firstControllerParameter && i < firstControllerParameter + 128)
        return juce::String (ccValues[(size_t) (i - firstControllerParameter)].load());
    if (i >= blockNoteOnParameter && i <= blockSysexParameter)
        return yesNo (this->*blockingFlags[i - blockNoteOnParameter]);

    const auto number = [] (int n) { return juce::String (n) + " "; };

    switch (i)
    {
        case minNoteParameter:               return noteName (minNote.load());
        case maxNoteParameter:               return noteName (maxNote.load());
        case transposeParameter:
        {
            const int t = transpose.load();
            // Gives "+5 semitones", "0 semitones" or "-3 semitones"; the minus sign comes from the
            // number itself.
            return (t > 0 ? "+" : "") + juce::String (t) + " semitones";
        }
        case stopAllNotesParameter:          return "Stop All Notes";
        // Stored as 0..15 and shown as 1..16.
        case stickyChannelParameter:         return number (stickyChannel.load() + 1);
        case stickyVelocityParameter:        return number (stickyVelocity.load());
        case minVelocityParameter:           return number (minVelocity.load());
        case maxVelocityParameter:           return number (maxVelocity.load());
        case minScaledVelocityParameter:     return number (minScaledVelocity.load());
        case maxScaledVelocityParameter:     return number (maxScaledVelocity.load());
        case outputVelocityModeParameter:    return constrainVelocity.load() ? "Constrain" : "Scale";
        case programChangeParameter:         return number (programValue.load());
        case pitchbendParameter:             return juce::String (pitchbendValue.load());
        case aftertouchParameter:            return juce::String (aftertouchValue.load());
        case monoLowestParameter:            return yesNo (monoLowestOnly.load());
        case monoHighestParameter:           return yesNo (monoHighestOnly.load());
        case noteFollowParameter:            return onOff (noteFollow.load());
        case noteFollowValueParameter:       return juce::String (noteFollowValue.load());
        case velocityFollowParameter:        return onOff (velocityFollow.load());
        case velocityFollowValueParameter:   return juce::String (velocityFollowValue.load());
        case releaseFollowParameter:         return onOff (releaseFollow.load());
        case releaseFollowValueParameter:    return juce::String (releaseFollowValue.load());
        case ignoreGlobalTransposeParameter: return yesNo (ignoreGlobalTranspose.load());
        case transposeUpParameter:           return "+1";
        case transposeDownParameter:         return "-1";
        case invertKeyboardParameter:        return onOff (invertKeyboard.load());
        case stopAfterChannelChangeParameter: return onOff (stopAfterChannelChange.load());
        default:                             return {};
    }
}

void MIDIMessageReceiver::setParameter (int index, float value)
{
    // Goes through the hosted parameter, so the host and listeners hear of the change and the
    // value then arrives in applyParameter or among the deferred changes. An index outside the
    // list gives null and does nothing.
    if (auto* parameter = getParameters()[index])
        parameter->setValueNotifyingHost (value);
}

void MIDIMessageReceiver::notifyParameter (int index, float value)
{
    // Only reports a value the block has already taken over. setParameter would apply it a second
    // time, which for transpose would mean a second reset.
    if (auto* parameter = getParameters()[index])
        parameter->sendValueChangedMessageToListeners (value);
}

int MIDIMessageReceiver::stickyOutputChannel() const noexcept
{
    // Sends the sticky channel through the channel map and returns a zero-based channel: sticky
    // index 2 mapped to output 5 gives 4. An entry of 0 is held at 0.
    return juce::jlimit (0, 15, channelMap[(size_t) juce::jlimit (0, 15, stickyChannel.load())].load() - 1);
}

void MIDIMessageReceiver::sendGenerated (const juce::MidiMessage& message)
{
    // Put in the collector's pending buffer with the current time, whereas scheduleMidiMessage
    // uses the timed queue.
    collector.addToPendingBuffer (stampedNow (message));
}

void MIDIMessageReceiver::applyParameter (int i, float v)
{
    // While a state is being restored the values are taken over, but the notes, controllers and
    // program changes they stand for are not sent.
    const bool generate = ! restoring.load();
    // One-based, as the juce::MidiMessage factories expect; sendStickyNote takes it zero-based.
    const int sticky = juce::jlimit (0, 15, stickyChannel.load()) + 1;

    if (i >= firstChannelParameter && i < firstChannelParameter + 16)
    {
        // Comes before the new entry is stored, because reset walks channelMap to find which
        // output channels to silence. Afterwards the old channel could be missing from it.
        if (stopAfterChannelChange.load())
            reset();
        // 0.5 gives channel 8. A value below about 0.03 rounds to 0, which is off, and so does a
        // value outside 0..1.
        channelMap[(size_t) i] = (v > 0.0f && v <= 1.0f) ? juce::jlimit (0, 16, roundOf (v * 16.0f)) : 0;
        return;
    }

    if (i >= firstNoteParameter && i < firstNoteParameter + 128)
    {
        const int n = i - firstNoteParameter;
        auto& held = stickyHeld[(size_t) n];

        // Only a change of state sends a note, so a repeated "on" does not strike it again.
        // Exactly 0.5 changes nothing. The held flag follows the value even during a restore.
        if (v > 0.5f && ! held.load())
        {
            held = true;
            if (generate)
                sendStickyNote (n, stickyVelocity.load(), sticky - 1, 0.0);
        }
        else if (v < 0.5f && held.load())
        {
            held = false;
            if (generate)
                sendStickyNote (n, 0, sticky - 1, 0.0);
        }
        return;
    }

    if (i >= firstControllerParameter && i < firstControllerParameter + 128)
    {
        const int n = i - firstControllerParameter;
        // Truncated, with a hair of slack so that a value read back (n / 127) is n again.
        const int value = juce::jlimit (0, 127, (int) (v * 127.0f + 1.0e-4f));
        // exchange returns the previous value, so setting the same value twice sends one message.
        // With the truncation 0.5 gives 63, not 64.
        if (ccValues[(size_t) n].exchange (value) != value && generate)
            sendGenerated (juce::MidiMessage::controllerEvent (sticky, n, value));
        return;
    }

    if (i >= blockNoteOnParameter && i <= blockSysexParameter)
    {
        this->*blockingFlags[i - blockNoteOnParameter] = v > 0.5f;
        return;
    }

    // Maps 0..1 to 1..127, so 0.5 gives 64. It does not reach 0, which in a MIDI note-on means
    // note-off.
    const auto velocityOf = [v] { return juce::jlimit (1, 127, roundOf (v * 126.0f) + 1); };
    const auto noteOf = [v] { return juce::jlimit (0, 127, roundOf (v * 127.0f)); };

    switch (i)
    {
        case minNoteParameter:            minNote = noteOf(); break;
        case maxNoteParameter:            maxNote = noteOf(); break;
        case transposeParameter:
            // 0.5 gives 0 and 0.25 gives -64, from -63.5. Sounding notes are stopped afterwards,
            // because a later note-off would be transposed by the new amount and miss them.
            transpose = juce::jlimit (-127, 127, roundOf ((v - 0.5f) * 254.0f));
            reset();
            break;
        // Acts on whatever value comes in, 0 included.
        case stopAllNotesParameter:       reset(); break;
        case stickyChannelParameter:      stickyChannel = juce::jlimit (0, 15, roundOf (v * 15.0f)); break;
        case stickyVelocityParameter:     stickyVelocity = velocityOf(); break;
        // This limit, the next three and the mode all shape the velocity curve, so each asks for a
        // rebuild.
        case minVelocityParameter:        minVelocity = velocityOf(); postCurveRebuild(); break;
        case maxVelocityParameter:        maxVelocity = velocityOf(); postCurveRebuild(); break;
        case minScaledVelocityParameter:  minScaledVelocity = velocityOf(); postCurveRebuild(); break;
        case maxScaledVelocityParameter:  maxScaledVelocity = velocityOf(); postCurveRebuild(); break;
        case outputVelocityModeParameter: constrainVelocity = v > 0.5f; postCurveRebuild(); break;
        // Unlike pitch bend and aftertouch, a repeated value is sent again, so the same program
        // can be recalled. The message goes out on the mapped output channel by way of the timed
        // queue.
        case programChangeParameter:
            programValue = noteOf();
            if (generate)
                scheduleMidiMessage (juce::MidiMessage::programChange (stickyOutputChannel() + 1, programValue.load() & 0x7f), 0.0);
            break;
        case pitchbendParameter:
        {
            // The middle position comes out exactly: 0.5 gives 8191.5, rounded to the pitch
            // wheel's centre of 8192.
            const int value = juce::jlimit (0, 16383, roundOf (v * 16383.0f));
            if (pitchbendValue.exchange (value) != value && generate)
                sendGenerated (juce::MidiMessage::pitchWheel (sticky, value));
            break;
        }
        case aftertouchParameter:
        {
            const int value = noteOf();
            if (aftertouchValue.exchange (value) != value && generate)
                sendGenerated (juce::MidiMessage::channelPressureChange (sticky, value));
            break;
        }
        case monoLowestParameter:            monoLowestOnly = v > 0.5f; break;
        case monoHighestParameter:           monoHighestOnly = v > 0.5f; break;
        case noteFollowParameter:            noteFollow = v > 0.5f; break;
        case noteFollowValueParameter:       noteFollowValue = noteOf(); break;
        case velocityFollowParameter:        velocityFollow = v > 0.5f; break;
        case velocityFollowValueParameter:   velocityFollowValue = noteOf(); break;
        case releaseFollowParameter:         releaseFollow = v > 0.5f; break;
        case releaseFollowValueParameter:    releaseFollowValue = noteOf(); break;
        case ignoreGlobalTransposeParameter: ignoreGlobalTranspose = v > 0.5f; break;
        case transposeUpParameter:
        case transposeDownParameter:
        {
            const int step = i == transposeUpParameter ? 1 : -1;
            const int t = transpose.load();
            // Acts as a button press at 0.5 or above and stops at the ends: from 126 one step up
            // gives 127, and a further one does nothing, not even a reset.
            if (v >= 0.5f && (step > 0 ? t < 127 : t > -127))
            {
                transpose = t + step;
                reset();
                notifyParameter (transposeParameter, getParameter (transposeParameter));
            }
            break;
        }
        // Notes sounding now were sent with the old keyboard direction, so they are stopped
        // instead of waiting for note-offs that would land on other keys.
        case invertKeyboardParameter:        invertKeyboard = v > 0.5f; reset(); break;
        case stopAfterChannelChangeParameter: stopAfterChannelChange = v > 0.5f; break;
        default: break;
    }
}

//==============================================================================
double MIDIMessageReceiver::mapVelocity (int velocity) const noexcept
{
    // Both velocity modes are built into the curve, so playing a note needs just this lookup.
    return velocityCurve->lookUpOutput ((double) velocity);
}

void MIDIMessageReceiver::postCurveRebuild()
{
    // A restore sets many values in a row; setStateInformation reads or rebuilds the curve once
    // after them.
    if (restoring.load())
        return;

    // The curve is a GUI component, so other threads leave a flag and have handleAsyncUpdate do
    // the work. Several posts before it runs end in one rebuild.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        rebuildVelocityCurve();
        return;
    }

    curveRebuildPosted = true;
    triggerAsyncUpdate();
}

void MIDIMessageReceiver::rebuildVelocityCurve()
{
    auto& c = *velocityCurve;
    const int lowIn = minVelocity.load(), highIn = maxVelocity.load();
    const int scaledA = minScaledVelocity.load(), scaledB = maxScaledVelocity.load();
    // Sorted so that the curve is first built rising, even when the scaled minimum is above the
    // maximum; the last step turns it round in that case.
    const double lo = juce::jmin (scaledA, scaledB), hi = juce::jmax (scaledA, scaledB);

    if (constrainVelocity.load())
    {
        // Constrain starts from a straight line over 1..127 and then bounds its output by lo and
        // hi. An input limit at its end, 1 or 127, needs no extra points.
        c.setOutputRange (1.0, 127.0);
        c.resetToLinear (true);
        if (lowIn > 1)
            c.setCurvePoints (1.0, lowIn, 0.0);
        if (highIn < 127)
            c.setCurvePoints (highIn, 127.0, 0.0);
        c.setMinimum (lo, false);
        c.setMaximum (hi, false);
    }
    else
    {
        // Scale stretches the input range over the whole output range. With input limits 20 and
        // 100 and outputs 40 to 120, velocity 60 lies halfway and gives 40 + 80 * 0.5 = 80.
        c.setOutputRange (lo, hi);
        // Converts velocities into curve indices: with a minimum of 1 and an input scale of 1,
        // velocity 20 is index 19.
        const int i1 = (int) std::lround ((lowIn - c.getMinimum()) * c.getInputScale());
        const int i2 = (int) std::lround ((highIn - c.getMinimum()) * c.getInputScale());
        c.setCurveFromFunction ([i1, i2] (int i, double low, double high)
        {
            if (i < i1 || i > i2)
                return 0.0;
            // Equal input limits would divide by zero; the single point left gets the high value.
            return i2 == i1 ? high : low + (high - low) * (double) (i - i1) / (double) (i2 - i1);
        }, c.getOutputLow(), c.getOutputHigh(), false);
    }

    if (scaledA > scaledB)
        c.reverseCurve();
}

//==============================================================================
void MIDIMessageReceiver::receiveMidiMessage (const juce::MidiMessage& message, bool keepProgramChanges)
{
    // The message's own time stamp is replaced by the current time, so a caller cannot delay a
    // message by stamping it; scheduleMidiMessage is there for that.
    collector.filterAndAddMessage (stampedNow (message), false, {}, keepProgramChanges);
}

bool MIDIMessageReceiver::pushTimed (const juce::MidiMessage& message, double dueMs, bool runsInputPath)
{
    const juce::SpinLock::ScopedLockType l (timedLock);
    const bool pushed = timedQueue.push (message, dueMs, runsInputPath);
    // Stored while the lock is still held, so the count matches the queue for a reader that checks
    // it without taking the lock.
    numTimed.store (timedQueue.size(), std::memory_order_release);
    return pushed;
}

int MIDIMessageReceiver::getNumTimedMessages() const
{
    const juce::SpinLock::ScopedLockType l (timedLock);
    return timedQueue.size();
}

void MIDIMessageReceiver::scheduleMidiMessage (const juce::MidiMessage& message, double delayMs)
{
    // At 5000 ms a delay of 250 makes the message due at 5250 with a stamp of 5.25 s. A delay of 0
    // still goes through the timed queue. The final false marks it as not running the input path.
    const double due = MyMidiMessageCollector::nowMs() + delayMs;
    auto m = message;
    m.setTimeStamp (due * 0.001);
    pushTimed (m, due, false);
}

void MIDIMessageReceiver::sendStickyNote (int note, int velocity, int channel, double delayMs)
{
    // The channel is zero-based: 2 gives the status byte 0x92, which is channel 3. A release is
    // sent as a note-on with velocity 0, which MIDI defines as a note-off.
    const juce::uint8 bytes[] = { (juce::uint8) (0x90 | (channel & 0x0f)), (juce::uint8) (note & 0x7f),
                                  (juce::uint8) juce::jlimit (0, 127, velocity) };
    const juce::MidiMessage m (bytes, 3, 0.0);

    if (delayMs <= 0.0)
        sendGenerated (m);
    else
        scheduleMidiMessage (m, delayMs);
}

void MIDIMessageReceiver::showIncomingNote (int channel, int note, int velocity) noexcept
{
    // Notes on an input channel that is switched off are not shown.
    if (channel < 1 || channel > 16 || channelMap[(size_t) (channel - 1)].load() == 0)
        return;

    // The counter makes the same note played twice look like two different values. It fills the
    // upper 16 bits, with the note and the velocity below: the third note, 60 at velocity 100, is
    // stored as 0x00033C64. One atomic word keeps the three parts together without a lock.
    const auto sequence = (shownNoteCounter.fetch_add (1, std::memory_order_relaxed) + 1) & 0xffffu;
    lastShownNote.store ((sequence << 16) | ((juce::uint32) (note & 0x7f) << 8) | (juce::uint32) (velocity & 0x7f),
                         std::memory_order_relaxed);
}

void MIDIMessageReceiver::learnSplitNote (int note)
{
    const int target = splitLearnTarget.load();
    // Notes count just while a split limit is being learned, and only in the range 0..127.
    if (target == learnNothing || ! juce::isPositiveAndBelow (note, 128))
        return;

    // Divided by 127 because noteOf multiplies by it again, so note 60 comes back as 60. Going
    // through the parameter also tells the host.
    setParameter (target == learnMinNote ? minNoteParameter : maxNoteParameter, (float) note / 127.0f);
}

juce::AudioProcessorEditor* MIDIMessageReceiver::createEditor()
{
    return new MIDIMessageReceiverEditor (*this);
}

//==============================================================================
KVAudioDeviceManager* MIDIMessageReceiver::findDeviceManager() const
{
    // A block outside any rackspace (used on its own) listens on the devices of the
    // context it was made with.
    auto* context = findEngineContext();

    // Null without a context or when its manager is of another type; callers then treat the block
    // as having no devices.
    return context != nullptr ? dynamic_cast<KVAudioDeviceManager*> (&context->getDeviceManager()) : nullptr;
}

bool MIDIMessageReceiver::isListedInput (const juce::String& name) const
{
    auto* manager = findDeviceManager();
    return manager != nullptr && manager->getMidiInputDeviceNames().contains (name);
}

void MIDIMessageReceiver::registerMidiInputCallback()
{
    if (deviceName.isEmpty())
        return;

    {
        // The block is about to listen for itself again, so releases still waiting from its last
        // rest are dropped.
        const juce::ScopedLock sl (getReleasesLock());
        deferredReleases.clear();
    }

    // Takes the collector off the old manager first, so that registering twice does not deliver
    // each message twice.
    unregisterMidiInputCallback();
    // Set even if no device is found below: it records that the block should be listening, which
    // setMidiInputDevice checks to decide whether to register again.
    listening = true;

    if (auto* manager = findDeviceManager())
    {
        if (isOmni())
        {
            // An empty identifier registers the collector for all enabled MIDI inputs.
            manager->addMidiInputDeviceCallback ({}, &collector);
            registered = true;
            registeredManager = manager;
        }
        else if (! isOSC() && isListedInput (deviceName))
        {
            manager->addMidiInputDeviceCallback (deviceName, &collector);
            registered = true;
            registeredManager = manager;
        }

        // Without an open audio device there is no rate to take over; prepareToPlay sets it as
        // well.
        if (auto* device = manager->getCurrentAudioDevice())
            collector.reset (device->getCurrentSampleRate());
    }
}

void MIDIMessageReceiver::unregisterMidiInputCallback()
{
    if (! registered)
        return;

    registered = false;

    // Uses the manager remembered at registration, since the block may have moved to another
    // context in the meantime. The pointer is cleared in the same step.
    if (auto* manager = std::exchange (registeredManager, nullptr))
        manager->removeMidiInputDeviceCallback ({}, &collector);
}

void MIDIMessageReceiver::setMidiInputDevice (const juce::String& newDeviceName)
{
    // A block that is not listening (its rackspace is inactive) starts listening only
    // when its rackspace activates.
    const bool wasListening = listening;
    // Both calls come before the name changes, so the old device's notes are ended at once, under
    // the old name. releaseHeldNotes also clears listening, which is why its value was read first.
    reset();
    releaseHeldNotes (false);
    deviceName = newDeviceName;

    if (wasListening)
        registerMidiInputCallback();

    updateHostDisplay();
}

const juce::String MIDIMessageReceiver::getName() const
{
    if (deviceName.isEmpty())
        return baseName;
    if (isOmni())
        return juce::String (baseName) + " (OMNI)";
    if (isOSC())
        return juce::String (baseName) + " (OSC)";

    // findContext is used here without the fallback context, so a block outside a rackspace shows
    // the device's own name and not an alias.
    if (auto* context = findContext())
    {
        const auto alias = context->getMidiPorts().getRigAliasForMidiDevice (deviceName);
        if (alias.isNotEmpty())
            return juce::String (baseName) + " (" + alias + ")";
    }

    return juce::String (baseName) + " (" + deviceName + ")";
}

//==============================================================================
void MIDIMessageReceiver::prepareToPlay (double sampleRate, int blockSize)
{
    setRateAndBufferSizeDetails (sampleRate, blockSize);
    collector.reset (sampleRate);
}

// The quick way out also requires that no bypass is pending: the handover to bypassSilenced
// happens in processWaitingMessages, and skipping it would leave timerCallback waiting for its
// time limit.
KV_AUDIO_THREAD_CODE void MIDIMessageReceiver::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();

    // Bypassed, with the message thread still to suspend the block: it plays as a
    // suspended block does, leaving the MIDI buffer as it was handed in.
    if (bypassSilenced.load (std::memory_order_relaxed))
        return;

    // The common block: nothing waits, nothing comes in and the buffer has its storage.
    // It stays empty; a buffer still short of the size is grown as it would be below
    // (here too while the graph primes).
    if (midi.data.isEmpty() && midi.data.getRawDataPointer() != nullptr && collector.holdsNothing()
         && ! hasTimedMessages() && ! pendingBypass.load (std::memory_order_relaxed))
    {
        midi.data.ensureStorageAllocated (midiBufferBytes);
        return;
    }

    processWaitingMessages (buffer, midi);
}

KV_AUDIO_THREAD_RARE_CODE void MIDIMessageReceiver::processWaitingMessages (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // With merging off, MIDI arriving from other blocks is dropped before this block's own
    // messages are added.
    if (! midiMerge.load())
        midi.clear();

    // The graph's MIDI buffers start small; this one grows in the block the rackspace
    // primes its graph with before it plays (that block does nothing else). A plug-in
    // wrapper may swap its own MIDI buffer with the graph's in every block; the first
    // time, that buffer has no storage yet and the spare (grown when the block is made)
    // takes its place.
    if (isPrimingGraph())
    {
        midi.ensureSize (midiBufferBytes);
        return;
    }

    if (midi.data.getRawDataPointer() == nullptr && spareMidi.data.getRawDataPointer() != nullptr)
        midi.swapWith (spareMidi);

    midi.ensureSize (midiBufferBytes);   // allocates only when neither grew it
    collector.processMergeInputAndFillBlock (midi, buffer.getNumSamples());

    // The bypass's last block has gone out: the message thread's timer suspends the
    // block (under its graph's lock, which the audio thread never takes here).
    if (pendingBypass.load (std::memory_order_relaxed) && pendingBypass.exchange (false))
        bypassSilenced.store (true);
}

void MIDIMessageReceiver::handleAsyncUpdate()
{
    // The flag is cleared before the rebuild, so a change that comes in during the rebuild sets it
    // again and gets one of its own.
    if (curveRebuildPosted.exchange (false))
        rebuildVelocityCurve();
}

void MIDIMessageReceiver::timerCallback()
{
    // A block not played for 100 ms (its rackspace rests or stops) has nothing waiting
    // to deliver.
    if (! bypassSilenced.load() && ++bypassWaits < 20)
        return;

    stopTimer();
    // The block is suspended before the flags are cleared. Cleared earlier, bypassSilenced would
    // let processBlock play again in between.
    finishDeferredBypass();

    // Suspended: processBlock is not called again until the bypass ends.
    pendingBypass = false;
    bypassSilenced = false;

    if (auto* context = findContext())
        context->broadcast (NotificationNames::pluginBypassChanged);
}

bool MIDIMessageReceiver::deferBypass()
{
    // Starts a handover between two threads: the audio thread plays one more block to deliver what
    // is waiting and sets bypassSilenced, and the 5 ms timer sees that and finishes the bypass.
    // The true returned says the bypass comes later.
    bypassSilenced = false;
    pendingBypass = true;
    bypassWaits = 0;
    startTimer (5);
    return true;
}

void MIDIMessageReceiver::reset()
{
    {
        // Scheduled messages go first; a note-on left in the queue would sound after the silence
        // below.
        const juce::SpinLock::ScopedLockType l (timedLock);
        timedQueue.clear();
        numTimed.store (0, std::memory_order_relaxed);
    }

    // During a restore nothing is sent, but the queue, the trackers and the channel marks are
    // still cleared.
    if (! restoring.load())
    {
        // Indexed by channel 1..16, with entry 0 unused. Inputs 1 and 2 may both map to output 3,
        // which then gets its messages once.
        bool done[17] {};

        for (auto& entry : channelMap)
        {
            const int c = entry.load();
            if (c < 1 || c > 16 || done[c])
                continue;

            done[c] = true;
            // In MIDI these are all notes off, all sound off, reset all controllers and the
            // sustain pedal, here released with 0. The pitch wheel message that follows returns
            // the bend to its centre.
            for (int controller : { 123, 120, 121, 64 })
                collector.forwardMessage (stampedNow (juce::MidiMessage::controllerEvent (c, controller, 0)));
            collector.forwardMessage (stampedNow (juce::MidiMessage::pitchWheel (c, 8192)));
        }
    }

    collector.clearTrackers();

    for (int c = 1; c <= 16; ++c)
        collector.channelUsed[(size_t) c] = 0;
}

//==============================================================================
bool MIDIMessageReceiver::releaseHeldNotes (bool defer)
{
    // A block without a device returns before anything is released, and its listening flag stays
    // as it is.
    if (deviceName.isEmpty())
        return false;

    auto* listener = controlListener.load();

    // Releases come grouped by the device that played the notes, because a deferred release is
    // later matched by source as well as by message.
    for (auto& source : collector.takeReleaseMessages())
    {
        // A release can wait only when the listener can tie it to a device. Notes of unknown
        // source would have nobody to end them later, so they are released now.
        if (defer && listener != nullptr && ! source.source.equalsIgnoreCase (MyMidiMessageCollector::unknownSource()))
        {
            const juce::ScopedLock sl (listener->getMidiCallbackLock());
            // The block's array owns the callback and the listener gets the pointer. Both are
            // updated under the listener's lock, the one getReleasesLock returns, so neither is
            // seen without the other.
            for (auto& m : source.messages)
                listener->addNoteTrackerCallback (deferredReleases.add (new MIDINoteTrackerCallback (*listener, source.source, m, this)));
        }
        else
        {
            for (auto& m : source.messages)
                collector.processIncomingMessage (stampedNow (m), source.source, false);
        }
    }

    // Returns the bend to centre on the output channels that were in use.
    for (int c = 1; c <= 16; ++c)
        if (collector.channelUsed[(size_t) c].load() != 0)
            collector.forwardMessage (stampedNow (juce::MidiMessage::pitchWheel (c, 8192)));

    unregisterMidiInputCallback();
    listening = false;

    // True tells the caller that notes are still sounding and wait for their release.
    return defer && getNumDeferredReleases() > 0;
}

int MIDIMessageReceiver::getNumDeferredReleases() const
{
    const juce::ScopedLock sl (getReleasesLock());
    return deferredReleases.size();
}

void MIDIMessageReceiver::noteTrackerEvent (const juce::MidiMessage& message, const juce::String& source)
{
    // Delivers the release first, then drops the waiting entries for the same message and device.
    collector.processIncomingMessage (stampedNow (message), source, true);

    const int key = getMidiMessageKey (message);
    const juce::ScopedLock sl (getReleasesLock());

    // Runs backwards so that removing an entry does not shift those still to be checked.
    for (int i = deferredReleases.size(); --i >= 0;)
        if (getMidiMessageKey (deferredReleases[i]->message) == key && deferredReleases[i]->deviceName == source)
            deferredReleases.remove (i);
}

bool MIDIMessageReceiver::resetBlockState (bool holdNotes)
{
    // Set before the list is cleared: parameter changes from here on wait for rackspaceActivated,
    // and those left from an earlier rest are forgotten.
    deferParameters = true;

    {
        const juce::SpinLock::ScopedLockType l (deferredLock);
        deferredChanges.clear();
    }

    return releaseHeldNotes (holdNotes);
}

void MIDIMessageReceiver::rackspaceActivated()
{
    registerMidiInputCallback();

    // deferParameters is still true here, so these "off" values join the end of the waiting list
    // and are applied by the last loop, after the changes made during the rest.
    for (int n = 0; n < 128; ++n)
        if (stickyHeld[(size_t) n].load())
            setParameter (firstNoteParameter + n, 0.0f);

    deferParameters = false;

    std::vector<std::pair<int, float>> changes;
    {
        const juce::SpinLock::ScopedLockType l (deferredLock);
        // Copied, not swapped, so that deferredChanges keeps its reserved storage, whose capacity
        // limits how many changes can wait.
        changes = deferredChanges;
        deferredChanges.clear();
    }

    // Applied in the order they were made and outside the spin lock, since setting a parameter can
    // send MIDI and call the host's listeners.
    for (auto& [index, value] : changes)
        setParameter (index, value);
}

//==============================================================================
void MIDIMessageReceiver::setMidiMergeEnabled (bool enabled)
{
    // An unchanged setting returns here, so the rackspace is not marked as changed for nothing.
    if (midiMerge.load() == enabled)
        return;

    midiMerge = enabled;
    editorRefreshWanted = true;

    if (owningRackSpace == nullptr)
        return;

    // With merging off the block ignores incoming MIDI, so the cables into its MIDI input are
    // removed as well. getConnections returns a copy, which makes it possible to remove
    // connections inside the loop.
    if (! enabled && owningRackSpace->getGraph() != nullptr)
    {
        constexpr int midiChannel = juce::AudioProcessorGraph::midiChannelIndex;

        for (auto& c : owningRackSpace->getGraph()->getConnections())
            if (c.destination.channelIndex == midiChannel)
                if (auto* node = owningRackSpace->getGraph()->getNodeForId (c.destination.nodeID); node != nullptr && node->getProcessor() == this)
                    owningRackSpace->removeConnection (c.source.nodeID.uid, c.source.channelIndex, c.destination.nodeID.uid, midiChannel);
    }

    owningRackSpace->changed();
}

void MIDIMessageReceiver::setOSCAddress (const juce::String& address)
{
    // The published target is not modified: a changed copy replaces it, so a thread that holds the
    // old one can go on reading it.
    auto t = std::make_shared<OSCPatchbayTarget> (*getOSCTarget());
    t->address = address;
    std::atomic_store (&oscTarget, std::shared_ptr<const OSCPatchbayTarget> (std::move (t)));
}

void MIDIMessageReceiver::setOSCTarget (const juce::String& host, int port)
{
    auto t = std::make_shared<OSCPatchbayTarget> (*getOSCTarget());
    // Host and port are published together, so no reader pairs the new host with the old port.
    t->host = host;
    t->port = port;
    std::atomic_store (&oscTarget, std::shared_ptr<const OSCPatchbayTarget> (std::move (t)));
}

void MIDIMessageReceiver::setOSCTargetName (const juce::String& name)
{
    oscTargetName = name;
}

void MIDIMessageReceiver::resolveOSCTarget()
{
    juce::String host;
    int port = 0;

    // A blank or unknown name leaves the address and port already set in place.
    if (oscTargetName.trim().isNotEmpty() && MIDIMessageSender::lookUpOSCTarget (oscTargetName, host, port))
        setOSCTarget (host, port);
}

void MIDIMessageReceiver::refreshOSCSettings()
{
    // Outside a rackspace the option reads as its default (off).
    auto* context = findContext();
    // The option can only switch the patchbay off; when it is on, the block's own setting stands.
    if (context == nullptr || ! context->getBoolOption (OptionKeys::MidiInOSCPatchbayAllowed))
        oscPatchbayEnabled = false;
    editorRefreshWanted = true;

    resolveOSCTarget();
}

//==============================================================================
namespace
{
struct OSCInputKind
{
    const char* suffix;
    int numArguments;   // -1: "/Midi" (1 to 3)
    // True for the command whose handler goes to the message thread instead of the realtime table.
    bool messageThread;
};

// Drives both the argument check and the registration of handlers, so a new command needs a row
// here and a branch in makeMessageFromOSC.
const OSCInputKind oscInputKinds[] = {
    { "/Midi", -1, false }, { "/NoteOn", 3, false }, { "/NoteOff", 3, false }, { "/Note", 4, false },
    { "/CC", 3, false },    { "/PP", 3, false },     { "/PB", 2, false },      { "/AT", 2, false },
    { "/PC", 2, false },    { "/SysEx", 1, true },   { "/SysExRT", 1, false }
};

// Thrown by intArgument and caught in makeMessageFromOSC, so one argument of the wrong type
// discards the whole command.
struct WrongArgumentKind {};

int intArgument (const juce::OSCMessage& m, int i)
{
    // The index has to be below the argument count, which the caller has checked against the
    // table.
    if (! m[i].isInt32())
        throw WrongArgumentKind();
    return m[i].getInt32();
}

// Channels out of range are moved to the nearest end: 0 becomes 1 and 20 becomes 16.
int channelArgument (const juce::OSCMessage& m, int i)   { return juce::jlimit (1, 16, intArgument (m, i)); }

// 100 stays 100, while 200 has bit 7 set and becomes the maximum, 127.
juce::uint8 velocityByte (int v)   { return (juce::uint8) ((v & 0x80) != 0 ? 127 : (v & 0xff)); }
} // namespace

std::optional<juce::MidiMessage> MIDIMessageReceiver::makeMessageFromOSC (const juce::String& suffix, const juce::OSCMessage& m,
                                                                         double& durationMs)
{
    const int n = m.size();
    // -1 means no note end is to be scheduled; "/Note" is the one command that replaces it.
    durationMs = -1.0;

    for (auto& kind : oscInputKinds)
    {
        if (suffix != kind.suffix)
            continue;

        if (kind.numArguments < 0 ? (n < 1 || n > 3) : n != kind.numArguments)
            return std::nullopt;

        // Covers "/SysEx" and "/SysExRT", which differ only in the thread they are handled on.
        if (suffix.startsWith ("/SysEx"))
        {
            if (! m[0].isString())
                return std::nullopt;

            // Text from the network: only a well-formed F0 ... F7 of data bytes is sent.
            // The reader's own separators ("0x", "#", ";") are taken out first.
            auto text = m[0].getString().replace ("0x", " ").replace ("#", " ").replace (";", " ");
            if (! validateSysexText (text))
                return std::nullopt;

            return createSysexFromText (text);
        }

        try
        {
            // Keeps the low seven bits, as MIDI data bytes require: 130 becomes 2.
            const auto byte = [&m] (int i) { return (juce::uint8) (intArgument (m, i) & 0x7f); };

            if (suffix == "/Midi")
            {
                juce::uint8 bytes[3] {};
                for (int i = 0; i < n; ++i)
                    bytes[i] = (juce::uint8) (intArgument (m, i) & 0xff);
                // The first byte has to be a channel message's status; data bytes and system
                // messages are refused. The arguments 144, 60, 100 make a note-on for note 60 on
                // channel 1.
                if (bytes[0] < 0x80 || bytes[0] > 0xef)
                    return std::nullopt;
                return juce::MidiMessage (bytes, n, 0.0);
            }

            if (suffix == "/NoteOn" || suffix == "/Note" || suffix == "/NoteOff")
            {
                const int channel = channelArgument (m, 2);
                // The arguments are note, velocity and channel: "/NoteOn" with 60, 100, 3 has the
                // status 0x90 | 2 = 0x92.
                const juce::uint8 status = (juce::uint8) ((suffix == "/NoteOff" ? 0x80 : 0x90) | (channel - 1));
                const juce::uint8 bytes[] = { status, byte (0), velocityByte (intArgument (m, 1)) };
                if (suffix == "/Note")
                    durationMs = (double) intArgument (m, 3);
                return juce::MidiMessage (bytes, 3, 0.0);
            }

            if (suffix == "/CC")
                return juce::MidiMessage::controllerEvent (channelArgument (m, 2), byte (0), byte (1));
            if (suffix == "/PP")
                return juce::MidiMessage::aftertouchChange (channelArgument (m, 2), byte (0), byte (1));
            if (suffix == "/PB")
            {
                // Rebuilds the low 14 bits from two groups of seven: 8192 is 0 and 64, which gives
                // 64 << 7 = 8192 again.
                const int value = intArgument (m, 0);
                return juce::MidiMessage::pitchWheel (channelArgument (m, 1), (value & 0x7f) | (((value >> 7) & 0x7f) << 7));
            }
            if (suffix == "/AT")
                return juce::MidiMessage::channelPressureChange (channelArgument (m, 1), byte (0));
            if (suffix == "/PC")
                return juce::MidiMessage::programChange (channelArgument (m, 1), byte (0));
        }
        catch (const WrongArgumentKind&)
        {
            std::fputs ("OSC parse exception caught\n", stdout);
            std::fflush (stdout);
        }

        return std::nullopt;
    }

    return std::nullopt;
}

void MIDIMessageReceiver::receiveOSCInput (const juce::MidiMessage& message, double durationMs)
{
    const double now = MyMidiMessageCollector::nowMs();
    auto stamped = message;
    stamped.setTimeStamp (now * 0.001);

    // With the patchbay on, the message is due at once and skips the input path; otherwise it is
    // queued like device input.
    if (oscPatchbayEnabled.load())
        pushTimed (stamped, now, false);
    else
        collector.addMessageToQueue (stamped);

    // Without a duration the sender ends the note itself. A duration of 0 still gets an end, due
    // at the same time as the note.
    if (durationMs < 0.0 || stamped.getRawDataSize() < 3)
        return;

    // The note's end waits in the timed queue for its time; with the patchbay off it
    // then runs the input path like the note-on did.
    stamped.setVelocity (0.0f);
    // A note received at 1000 ms with a duration of 250 gets its end stamped 1.25 s and due at
    // 1250 ms.
    stamped.setTimeStamp ((now + durationMs) * 0.001);
    pushTimed (stamped, now + durationMs, ! oscPatchbayEnabled.load());
}

bool MIDIMessageReceiver::registerOSCHandlers (const juce::String& handle)
{
    auto* rackspace = owningRackSpace;

    if (rackspace == nullptr || handle.isEmpty())
        return false;

    // The handlers hold the handle, never the block: each message finds the block
    // through the rackspace's handle cache, under the lock that every removal and
    // rename of a block waits for, so a deleted block is never reached. They live
    // behind the rackspace's own prefix, where the rackspace removes the handle's
    // commands ("/GlobalRackspace/<handle>/..." in the global rackspace).
    const auto base = rackspace->getOSCPrefix() + "/" + handle;

    for (auto& kind : oscInputKinds)
    {
        const juce::String suffix (kind.suffix);
        auto handler = [rackspace, handle, suffix] (const juce::OSCMessage& m)
        {
            double durationMs = -1.0;
            // The command is decoded before the block is looked up, so the handle cache's lock is
            // held just for the delivery.
            const auto message = makeMessageFromOSC (suffix, m, durationMs);
            if (! message.has_value())
                return;

            rackspace->blockNames().withNodeForHandle (handle, [&] (juce::AudioProcessorGraph::Node* node)
            {
                // The handle may by now belong to no block, or to one of another type; the message
                // is then dropped.
                if (node != nullptr)
                    if (auto* block = dynamic_cast<MIDIMessageReceiver*> (node->getProcessor()))
                        block->receiveOSCInput (*message, durationMs);
            });
        };

        if (kind.messageThread)
            rackspace->getOSCTable().addMessageThreadHandler (base + suffix, std::move (handler));
        else
            rackspace->getOSCTable().addRealtimeHandler (base + suffix, std::move (handler));
    }

    // The block commands every block answers (parameters, bypass) come from the
    // rackspace as for any block.
    return false;
}

//==============================================================================
void MIDIMessageReceiver::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (DocumentNames::internalBlockState);

    // Written by name as well as in the parameter list below; the reader falls back on these
    // attributes when it cannot restore the list.
    for (int i = 0; i < numParameters; ++i)
        xml.setAttribute (getParameterName (i), (double) getParameter (i));

    const auto target = getOSCTarget();
    xml.setAttribute ("rig_uid", juce::String (rigAliasUid));
    xml.setAttribute ("OUTGOING_OSC_ADDRESS_PATTERN", target->address);
    xml.setAttribute ("OUTGOING_OSC_TARGET_IP_ADDRESS", target->host);
    xml.setAttribute ("OUTGOING_OSC_PORT", target->port);
    xml.setAttribute ("OSC_TARGET_NAME", oscTargetName);
    xml.setAttribute ("XML_MIDI_MERGE_ENABLED", midiMerge.load() ? 1 : 0);
    xml.setAttribute ("XML_OSC_PATCHBAY_ENABLED", oscPatchbayEnabled.load() ? 1 : 0);
    // Tells setStateInformation how transpose was scaled when the state was saved.
    xml.setAttribute ("VERSION_NUMBER", stateVersion);

    // release hands the element to the parent, which deletes its children.
    xml.addChildElement (createParameterListXml (*this).release());
    xml.addChildElement (velocityCurve->createXml().release());

    copyXmlToBinary (xml, destData);
}

void MIDIMessageReceiver::setStateInformation (const void* data, int sizeInBytes)
{
    // Set before the first value is applied, so that loading does not send notes or controllers,
    // and velocity limits do not rebuild the curve one by one.
    restoring = true;
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));
    bool resetChannelMap = false;

    if (xml != nullptr && xml->hasTagName (DocumentNames::internalBlockState))
    {
        const int version = xml->getIntAttribute ("VERSION_NUMBER", 0);

        // The parameter list is tried first; without it, the values that are present as attributes
        // are applied one at a time, and missing ones keep their current value.
        if (! restoreParameterListXml (*this, *xml))
        {
            for (int i = 0; i < numParameters; ++i)
            {
                const auto name = getParameterName (i);
                if (xml->hasAttribute (name))
                    setParameter (i, (float) xml->getDoubleAttribute (name));
            }

            // A state without a usable entry for channel 16 has no full channel map. The map is
            // then set back to pass-through further down.
            resetChannelMap = ! (xml->hasAttribute ("Channel16Output") && xml->getDoubleAttribute ("Channel16Output") != -1.0);
        }

        bool curveRead = false;
        if (auto* scale = xml->getChildByName (DocumentNames::scaleCurve))
            curveRead = velocityCurve->restoreFromXml (*scale, true).wasOk();

        // A saved curve wins over one computed from the velocity limits; the limits are used when
        // it is missing or cannot be read.
        if (! curveRead)
            rebuildVelocityCurve();

        if (version < 2)
        {
            // States before version 2 spread 100 semitones over 0..1. A saved 0.62 meant 0.62 *
            // 100 - 50 = +12 but was just read as 30; (30 + 127) * 100 / 254 - 50 is 11.8, which
            // rounds to the 12 that was meant.
            transpose = juce::jlimit (-127, 127, (int) std::lround ((transpose.load() + 127) * 100.0 / 254.0 - 50.0));
            // Lifted for this one call so that the corrected value is applied and reported as an
            // ordinary change, which includes the reset that goes with a transposition.
            restoring = false;
            setParameter (transposeParameter, getParameter (transposeParameter));
            restoring = true;
        }
    }
    else if (xml != nullptr && xml->hasTagName (DocumentNames::midiInBlock) && xml->hasAttribute ("device"))
    {
        // The form earlier builds wrote: the device alone.
        deviceName = xml->getStringAttribute ("device");
    }

    if (xml != nullptr)
    {
        if (xml->hasAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"))
            setOSCAddress (xml->getStringAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"));

        // Host and port are taken over only as a pair. The saved address is set first, and a
        // target name that can be looked up then replaces it with the current one.
        if (xml->hasAttribute ("OUTGOING_OSC_TARGET_IP_ADDRESS") && xml->hasAttribute ("OUTGOING_OSC_PORT"))
        {
            setOSCTarget (xml->getStringAttribute ("OUTGOING_OSC_TARGET_IP_ADDRESS"), xml->getIntAttribute ("OUTGOING_OSC_PORT"));
            oscTargetName = xml->getStringAttribute ("OSC_TARGET_NAME");
            resolveOSCTarget();
        }

        if (xml->hasAttribute ("XML_MIDI_MERGE_ENABLED"))
            setMidiMergeEnabled (xml->getBoolAttribute ("XML_MIDI_MERGE_ENABLED"));

        // A missing attribute switches the patchbay off, whereas a missing merge attribute leaves
        // merging as it was.
        oscPatchbayEnabled = xml->getBoolAttribute ("XML_OSC_PATCHBAY_ENABLED", false);

        if (resetChannelMap)
            for (int i = 0; i < 16; ++i)
                channelMap[(size_t) i] = i + 1;

        if (xml->hasAttribute ("rig_uid"))
            rigAliasUid = (juce::uint64) xml->getStringAttribute ("rig_uid").getLargeIntValue();
    }

    // Cleared last: from here on parameter changes send MIDI again.
    restoring = false;
    editorRefreshWanted = true;
}

void MIDIMessageReceiver::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, getName(), deviceName, "MIDI IN Processor", "424242", 424242, 0, 0);
}
