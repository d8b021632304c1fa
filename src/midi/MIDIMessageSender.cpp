/*
 * Filters and re-channels incoming MIDI, turns parameter changes and rackspace events into MIDI
 * messages, and sends all of it through one queue per block. The audio callback pushes raw bytes
 * into that queue itself; the other senders go through queue(). A block gains an output only in
 * openOutputDevice, while a device change, a lost device or destruction detaches it, and canSend
 * follows from that. Hosted parameters reach the fields through parameterAccess, which ends in
 * storeParameter and getParameter. The three lookup and sender hooks are shared by all blocks; the
 * constructor already uses the output lookup, so it has to be set before blocks are made.
 */
#include "midi/MIDIMessageSender.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"

#include "base/AudioThreadMark.h"
#include "base/FileHelpers.h"
#include "midi/MIDIMessageSenderEditor.h"
#include "engine/EngineContext.h"

#include <cmath>
#include <mutex>

namespace
{
// Not recursive, and held while the output lookup itself runs, so that lookup must not call back
// into findOutput, openOutputDevice or the three setters. The OSC hooks are copied out first and
// run without it.
std::mutex lookupLock;
MIDIMessageSender::OutputLookup outputLookup;          // guarded by lookupLock
MIDIMessageSender::OSCMidiSender oscMidiSender;        // guarded by lookupLock
MIDIMessageSender::OSCTargetLookup oscTargetLookup;    // guarded by lookupLock

/** An OSC block's destination as its send queue sees it: the sender thread hands each
    message to the OSC sender with the address, host and port the block had when this
    destination was made (a change of settings makes a new one). */
class OSCDestination : public KVMidiOutput
{
public:
    OSCDestination (const juce::String& a, const juce::String& h, int p) : address (a), host (h), port (p) {}

    juce::String getName() const override   { return "OSC"; }

    void sendMessageNow (const juce::MidiMessage& message) override
    {
        // The function is copied under the lock and called after it is released, so a slow network
        // send cannot hold up a block that is opening its output.
        MIDIMessageSender::OSCMidiSender send;
        {
            const std::lock_guard<std::mutex> l (lookupLock);
            send = oscMidiSender;
        }
        // With no sender set the message is dropped.
        if (send)
            send (message, address, host, port);
    }

private:
    // Constant for the object's life, so the sender thread can read them without a lock while the
    // settings change on another thread.
    const juce::String address, host;
    const int port;
};

// Raised by every block that sends, lowered by whoever shows it (the MIDI-out lamp).
std::atomic<bool> sentSinceLastLook { false };

// Relaxed order is enough: the flag stands alone and publishes no other data.
void pulseLamp() noexcept   { sentSinceLastLook.store (true, std::memory_order_relaxed); }

// Under the default rounding mode ties go to the even number: a parameter at 0.5 gives 127 * 0.5 =
// 63.5 and so 64, while 62.5 would give 62.
int roundHalfEven (float v)   { return (int) std::nearbyint (v); }

// Looks at the first non-blank character only, so "1", "1.0", "True" and "yes" all count as true,
// and "0.0" as false. An empty text yields a null character and so false, which makes a missing
// XML attribute read as off.
bool startsTrue (const juce::String& text)
{
    const auto c = text.trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

bool isValidIpAddress (const juce::String& ip)
{
    juce::StringArray groups;
    groups.addTokens (ip, ".", "");
    if (groups.size() != 4)
        return false;
    for (auto& g : groups)
        if (g.isEmpty() || ! g.containsOnly ("0123456789"))
            return false;
    return true;
}

bool isValidOscAddress (const juce::String& address)
{
    // The length check is needed for a bare "/": the rest would be empty, give no segments, and
    // pass the loop below unchecked.
    if (! address.startsWithChar ('/') || address.length() < 2)
        return false;
    juce::StringArray segments;
    segments.addTokens (address.substring (1), "/", "");
    // Empty segments are refused, so "/a//b" fails, as do spaces and pattern characters such as
    // "*".
    for (auto& s : segments)
        if (s.isEmpty() || ! s.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_+-"))
            return false;
    return true;
}
} // namespace

// Blocks that already exist keep the output they hold; the new lookup is used when a block next
// opens its device.
void MIDIMessageSender::setOutputLookup (OutputLookup lookup)
{
    const std::lock_guard<std::mutex> l (lookupLock);
    outputLookup = std::move (lookup);
}

// Read afresh for each message, so a replacement takes effect from the next one sent, without
// reopening any block.
void MIDIMessageSender::setOSCMidiSender (OSCMidiSender sender)
{
    const std::lock_guard<std::mutex> l (lookupLock);
    oscMidiSender = std::move (sender);
}

void MIDIMessageSender::setOSCTargetLookup (OSCTargetLookup lookup)
{
    const std::lock_guard<std::mutex> l (lookupLock);
    oscTargetLookup = std::move (lookup);
}

std::shared_ptr<KVMidiOutput> MIDIMessageSender::findOutput (const juce::String& deviceName)
{
    const std::lock_guard<std::mutex> l (lookupLock);
    return outputLookup ? outputLookup (deviceName) : nullptr;
}

MIDIMessageSender::MIDIMessageSender (const juce::String& device)
    : InternalPlugin (BusesProperties()), deviceName (device), isOSC (device == "OSC")
{
    refreshWidgetsOnActivation = true;

    parameterAccess.get = [this] (int i) { return getParameter (i); };
    parameterAccess.set = [this] (int i, float v) { storeParameter (i, v); };
    parameterAccess.name = [this] (int i) { return getParameterName (i); };
    parameterAccess.text = [this] (int i) { return getParameterText (i); };

    // Added in index order, because setParameter finds a parameter by its position in the list.
    for (int i = 0; i < numParameters; ++i)
        addHostedParameter (std::make_unique<IndexedBlockParameter> (parameterAccess, i));

    openOutputDevice();

    // The weak reference's shared part is made here, on the message thread, so that
    // refreshes posted from other threads only copy it.
    juce::WeakReference<MIDIMessageSender> self (this);
}

// Takes a normalised value from 0 to 1, converts it to the setting's own range and clamps it.
// Controllers and the program change also send; the other parameters only change how later
// messages are treated.
void MIDIMessageSender::storeParameter (int i, float v)
{
    const bool send = sendingAllowed();

    if (i >= firstControllerParameter && i < firstControllerParameter + 128)
    {
        const int n = i - firstControllerParameter;
        // Stored even when nothing may be sent, so a value set while a gig loads is kept without
        // reaching the device.
        ccValues[n] = juce::jlimit (0, 127, roundHalfEven (127.0f * v));
        if (send)
            queue (juce::MidiMessage::controllerEvent (channelByte() + 1, n, ccValues[n]));
        postEditorRefresh();
        return;
    }

    switch (i)
    {
        // Truncates where the others round: 0.5 gives 1 + 7 = 8, and channel 16 needs the full
        // 1.0.
        case channelParameter:   channelNumber = juce::jlimit (1, 16, 1 + (int) (15.0f * v)); break;
        case minNoteParameter:   minNote = juce::jlimit (0, 127, roundHalfEven (127.0f * v)); break;
        case maxNoteParameter:   maxNote = juce::jlimit (0, 127, roundHalfEven (127.0f * v)); break;
        // The middle of the range means no transposition: 0.62 gives 0.12 * 100 = 12 semitones up,
        // and 0 and 1 give -50 and +50.
        case transposeParameter: transpose = juce::jlimit (-50, 50, roundHalfEven ((v - 0.5f) * 100.0f)); break;
        case forceChannelParameter:   mapAllToChannel = v >= 0.5f; break;
        case passThroughProgramChangeParameter: passThruIncomingPC = v >= 0.5f; break;
        case resetOnSwitchParameter:  resetOnSwitch = v >= 0.5f; break;
        case programChangeParameter:
            if (send)
            {
                // Kept and sent together: when sending is not allowed, the stored program number
                // stays as it was.
                programChangeValue = juce::jlimit (0, 127, roundHalfEven (127.0f * v));
                queue (juce::MidiMessage::programChange (channelByte() + 1, programChangeValue));
            }
            break;
        default: break;
    }
    postEditorRefresh();
}

MIDIMessageSender::~MIDIMessageSender()
{
    sendQueue.setOutput (nullptr);
}

// Finds the destination for the current deviceName and isOSC, so both must be up to date before
// the call. A device that is not found, or an OSC block with invalid settings, ends with a null
// output, and canSend is then false.
void MIDIMessageSender::openOutputDevice()
{
    std::shared_ptr<KVMidiOutput> output;

    if (isOSC)
    {
        if (oscOutputValid)
            output = std::make_shared<OSCDestination> (oscAddress, oscIPAddress, oscPort);
    }
    else
    {
        const std::lock_guard<std::mutex> l (lookupLock);
        if (outputLookup)
            output = outputLookup (deviceName);
    }

    // The caption gains the device name only once the device is found. An OSC block keeps the
    // plain name here, since getName adds its suffix.
    if (output != nullptr && ! isOSC)
        displayName = juce::String (baseName) + " (" + deviceName + ")";

    // Called with null too, so that a failed lookup does not leave the previous output in use.
    sendQueue.setOutput (std::move (output));
}

void MIDIMessageSender::setMidiDeviceName (const juce::String& newDeviceName)
{
    // Must come first: reset sends only while the block has an output, and these messages are
    // meant for the old device.
    reset();
    sendQueue.setOutput (nullptr);
    deviceName = newDeviceName;
    isOSC = newDeviceName == "OSC";
    // The caption follows the device: a block moved to OSC or to a device that is not
    // there now no longer names the old one.
    displayName = baseName;
    openOutputDevice();
    midiDeviceChanged();
}

void MIDIMessageSender::outputDeviceUnavailable (const juce::String& unavailableDevice)
{
    // deviceName is kept, so that outputDeviceAvailable can recognise the device when it returns.
    if (deviceName == unavailableDevice)
        sendQueue.setOutput (nullptr);
}

void MIDIMessageSender::outputDeviceAvailable (const juce::String& availableDevice)
{
    if (deviceName != availableDevice || isOSC)
        return;

    // openOutputDevice may rewrite the caption. One that already differed from the base name is
    // put back afterwards; a block that still had the plain base name takes the new one.
    const auto previousName = displayName;
    openOutputDevice();
    displayName = previousName == baseName ? displayName : previousName;
}

bool MIDIMessageSender::sendingAllowed() const
{
    // Nothing goes out while a gig is read; a block outside any rackspace follows canSend.
    auto* context = findContext();
    // The gate for parameter changes, activation messages, resets and single messages to a device.
    // processBlock does not ask it: routed MIDI depends on the block being unsuspended and having
    // an output.
    return canSend() && (context == nullptr || ! context->isLoadingGig());
}

void MIDIMessageSender::queue (const juce::MidiMessage& message)
{
    sendQueue.push (message);
}

//==============================================================================
float MIDIMessageSender::getParameter (int index) const
{
    // The inverse of storeParameter, back to 0..1. A controller at 64 reads as 64 / 127, about
    // 0.504, which rounds to 64 again when stored.
    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
        return (float) ccValues[index - firstControllerParameter] / 127.0f;

    switch (index)
    {
        case channelParameter:   return (float) (channelNumber - 1) / 15.0f;
        case minNoteParameter:   return (float) minNote / 127.0f;
        case maxNoteParameter:   return (float) maxNote / 127.0f;
        // Undoes the centring in storeParameter: +12 reads as 0.62, and 0 as 0.5.
        case transposeParameter: return (float) transpose / 100.0f + 0.5f;
        case forceChannelParameter: return mapAllToChannel ? 1.0f : 0.0f;
        case programChangeParameter: return (float) programChangeValue / 127.0f;
        case passThroughProgramChangeParameter: return passThruIncomingPC ? 1.0f : 0.0f;
        case resetOnSwitchParameter: return resetOnSwitch ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

void MIDIMessageSender::setParameter (int index, float value)
{
    // An index outside the list yields a null pointer and is ignored. Going through the hosted
    // parameter, not straight to storeParameter, lets its listeners hear of the change.
    if (auto* parameter = getParameters()[index])
        parameter->setValueNotifyingHost (value);
}

juce::String MIDIMessageSender::getParameterName (int index) const
{
    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
    {
        const int n = index - firstControllerParameter;
        // JUCE returns null for controllers it has no name for, which becomes an empty string;
        // controller 3 is then just "CC 3".
        const juce::String controllerName (juce::MidiMessage::getControllerName (n));
        return "CC " + juce::String (n) + (controllerName.isNotEmpty() ? " - " + controllerName : juce::String());
    }

    switch (index)
    {
        case channelParameter:   return "Channel Number";
        case minNoteParameter:   return "MinNote";
        case maxNoteParameter:   return "MaxNote";
        case transposeParameter: return "Transpose";
        case forceChannelParameter: return "Force MIDI Channel";
        case programChangeParameter: return "PC";
        case passThroughProgramChangeParameter: return "Pass through incoming PC messages";
        case resetOnSwitchParameter: return "Reset On Switch";
        default: return {};
    }
}

juce::String MIDIMessageSender::noteName (int note)
{
    static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    if (! juce::isPositiveAndBelow (note, 128))
        return {};
    // Octaves count from -2: note 0 is "C-2", 60 is "C3" (60 / 12 - 2 = 3) and 127 is "G8".
    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}

juce::String MIDIMessageSender::getParameterText (int index) const
{
    auto truth = [] (bool b) { return juce::String (b ? "True" : "False"); };

    if (index >= firstControllerParameter && index < firstControllerParameter + 128)
        return juce::String (ccValues[index - firstControllerParameter]) + " ";

    switch (index)
    {
        case channelParameter:   return juce::String (channelNumber) + " ";
        case minNoteParameter:   return noteName (minNote);
        case maxNoteParameter:   return noteName (maxNote);
        // Only positive values need a sign added: "+5 semitones", "0 semitones", "-5 semitones".
        case transposeParameter: return (transpose >= 1 ? "+" : "") + juce::String (transpose) + " semitones";
        case forceChannelParameter: return truth (mapAllToChannel);
        case programChangeParameter: return juce::String (programChangeValue) + " ";
        case passThroughProgramChangeParameter: return truth (passThruIncomingPC);
        case resetOnSwitchParameter: return truth (resetOnSwitch);
        default: return {};
    }
}

//==============================================================================
void MIDIMessageSender::setOSCAddress (const juce::String& address)
{
    // Trimmed before the check, since a leading blank would hide the slash that the address must
    // start with.
    oscAddress = address.trim();
    updateOSCValidity();
}

void MIDIMessageSender::setOSCHostAndPort (const juce::String& ip, int port)
{
    oscIPAddress = ip.trim();
    oscPort = port;
    updateOSCValidity();
}

void MIDIMessageSender::setOSCTargetName (const juce::String& name)
{
    // The name is kept even when no such target is known; host and port then stay as they were.
    oscTargetName = name;
    refreshOSCTarget();
}

bool MIDIMessageSender::lookUpOSCTarget (const juce::String& name, juce::String& address, int& port)
{
    // Copied out so that the lookup runs without the lock and may take as long as it needs.
    OSCTargetLookup lookup;
    {
        const std::lock_guard<std::mutex> l (lookupLock);
        lookup = oscTargetLookup;
    }
    return lookup && lookup (name, address, port);
}

void MIDIMessageSender::refreshOSCTarget()
{
    // What the lookup returns as the address is the target's host, not the OSC path; oscAddress is
    // left alone.
    juce::String ip;
    int port = 0;
    if (lookUpOSCTarget (oscTargetName, ip, port))
        setOSCHostAndPort (ip, port);
}

void MIDIMessageSender::updateOSCValidity()
{
    // Needs both a well-formed host and a well-formed OSC path. For an OSC block the flag decides
    // whether openOutputDevice makes a destination, so it has to be set before the call below.
    oscOutputValid = isValidIpAddress (oscIPAddress.trim()) && isValidOscAddress (oscAddress);

    // The destination the sender thread uses follows the settings.
    if (isOSC)
        openOutputDevice();
}

//==============================================================================
const juce::String MIDIMessageSender::getName() const
{
    if (deviceName.equalsIgnoreCase ("OSC"))
        return displayName + " (OSC)";
    return displayName;
}

const juce::String MIDIMessageSender::getInputChannelName (int) const
{
    return "MIDI messages received here are sent to external MIDI devices";
}

void MIDIMessageSender::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Audio thread: raw bytes to an output that takes them here, at their sample, or
    // into the preallocated ring for the sender; nothing allocated or locked.
    if (isSuspended() || ! sendQueue.hasOutput() || midi.isEmpty())
        return;

    // Read once, so that every message of this buffer goes to the same channel even if the setting
    // changes meanwhile.
    const int channelBits = channelByte();
    // Set when at least one message was left for the sender thread; those the output took directly
    // need no wake-up.
    bool queued = false;
    pulseLamp();

    for (const auto metadata : midi)
    {
        const int size = metadata.numBytes;
        if (size <= 0)
            continue;

        // Channel messages have at most three bytes. A system exclusive of three bytes or fewer
        // takes the path below, where its 0xf0 status keeps it unchanged too.
        if (size > 3)
        {
            // System exclusive: never re-channelled, split or transposed.
            queued |= sendQueue.pushFromAudioThread (metadata.data, size, metadata.samplePosition) == MidiOutSendQueue::AudioPush::queued;
            continue;
        }

        // A copy, so the edits below leave the incoming buffer as it was. Missing bytes are padded
        // with zero, but only size bytes are pushed, so the padding does not go out.
        juce::uint8 bytes[3] { metadata.data[0], size > 1 ? metadata.data[1] : (juce::uint8) 0,
                               size > 2 ? metadata.data[2] : (juce::uint8) 0 };
        // The upper four bits give the message type and the lower four the channel: 0x93, a
        // note-on for channel 4, gives 0x90.
        const int kind = bytes[0] & 0xf0;

        if (kind == 0xc0)
        {
            if (! passThruIncomingPC)
                continue;
        }

        // System messages are left out because their low four bits are part of the type, not a
        // channel: clock, 0xf8, would turn into something else. With channel 2 set, 0x93 becomes
        // 0x90 | 1 = 0x91.
        if (mapAllToChannel && kind != 0xf0)
            bytes[0] = (juce::uint8) (kind | channelBits);

        if ((kind == 0x90 || kind == 0x80) && size > 1)
        {
            // The split is tested on the note as it arrives, before transposition, and in the same
            // way for note-on and note-off so that both halves of a note pass or drop together.
            const int note = bytes[1];
            if (note < minNote || note > maxNote)
                continue;
            // A result outside 0..127 would not fit a data byte, so such a note keeps its own
            // number: 120 with +12 would be 132 and goes out as 120.
            if (juce::isPositiveAndBelow (note + transpose, 128))
                bytes[1] = (juce::uint8) (note + transpose);
        }
        else if (kind == 0xa0 && size > 1)
        {
            // Key pressure carries a note number as well, so the split applies to it.
            if (bytes[1] < minNote || bytes[1] > maxNote)
                continue;
        }

        queued |= sendQueue.pushFromAudioThread (bytes, size, metadata.samplePosition) == MidiOutSendQueue::AudioPush::queued;
    }

    // Once for the whole buffer, after the loop, not once per message.
    if (queued)
        MidiOutSendQueue::wakeSender();
}

void MIDIMessageSender::sendMidiMessage (const juce::MidiMessage& message)
{
    // Single messages go to a device; an OSC block sends them through sendToDestination.
    if (! isOSC && sendingAllowed())
    {
        queue (message);
        pulseLamp();
    }
}

bool MIDIMessageSender::takeSentSinceLastLook() noexcept
{
    // The plain load spares a write when nothing was sent. The exchange then reads and clears in
    // one step, so two callers cannot both report the same pulse.
    return sentSinceLastLook.load (std::memory_order_relaxed) && sentSinceLastLook.exchange (false);
}

void MIDIMessageSender::sendToDestination (const juce::MidiMessage& message)
{
    // The OSC branch asks for valid settings and an output, but not whether a gig is loading.
    if (! isOSC)
        sendMidiMessage (message);
    else if (oscOutputValid && canSend())
        queue (message);
}

void MIDIMessageSender::sendProgramAndBankSelect()
{
    if (! sendingAllowed())
        return;

    // channelByte is 0..15 as in a status byte, while JUCE's message factories count channels from
    // 1.
    const int channel = channelByte() + 1;
    if (sendBank)
    {
        // Bank select goes out before the program change, since a receiver applies the bank with
        // the program change that follows. Controller 0 carries the high part and 32 the low part;
        // the mask keeps each value within seven bits, so 128 would be sent as 0.
        queue (juce::MidiMessage::controllerEvent (channel, 0, bankMSB & 0x7f));
        queue (juce::MidiMessage::controllerEvent (channel, 32, bankLSB & 0x7f));
        pulseLamp();
    }
    if (sendPC)
    {
        queue (juce::MidiMessage::programChange (channel, pcToSend & 0x7f));
        pulseLamp();
    }
}

void MIDIMessageSender::sendExtraMessages (const juce::Array<TargetedMidiMessage>& messages)
{
    // A device block sends them only while armed (from activation to the reset of the
    // deactivation); an OSC block whenever its settings are valid.
    if (isOSC ? ! (oscOutputValid && canSend()) : (! armedForReset.load() || ! canSend()))
        return;

    // Sent in list order, each as a copy stamped with the current time in place of its own
    // timestamp.
    for (auto& entry : messages)
        queue (juce::MidiMessage (entry.message, juce::Time::getMillisecondCounterHiRes()));
}

// Does nothing unless the block is armed. It does not disarm the block itself, so panic can send
// the messages repeatedly while the rackspace is active; after resetBlockState it sends nothing
// until the next activation.
void MIDIMessageSender::reset()
{
    if (! armedForReset.load() || ! resetOnSwitch || ! sendingAllowed())
        return;

    auto resetChannel = [this] (int c)
    {
        // All notes off (123), all sound off (120), reset all controllers (121), sustain pedal up
        // (64), and then the pitch wheel to its centre, 0x2000 of 0..0x3fff.
        queue (juce::MidiMessage::controllerEvent (c + 1, 123, 0));
        queue (juce::MidiMessage::controllerEvent (c + 1, 120, 0));
        queue (juce::MidiMessage::controllerEvent (c + 1, 121, 0));
        queue (juce::MidiMessage::controllerEvent (c + 1, 64, 0));
        queue (juce::MidiMessage::pitchWheel (c + 1, 0x2000));
    };

    // Without a forced channel, notes may have gone out on any of the sixteen, so each gets the
    // five messages, 80 in all.
    if (mapAllToChannel)
        resetChannel (channelByte());
    else
        for (int c = 0; c < 16; ++c)
            resetChannel (c);
}

void MIDIMessageSender::rackspaceAboutToActivate()
{
    // Armed before anything is sent: sendExtraMessages refuses to send from a device block that is
    // not armed.
    armedForReset = true;
    sendProgramAndBankSelect();
    sendExtraMessages (extraMessages);
}

bool MIDIMessageSender::resetBlockState (bool)
{
    // reset has to run before the flag is cleared, or it would return at its first check and leave
    // notes sounding.
    reset();
    armedForReset = false;
    return false;
}

//==============================================================================
void MIDIMessageSender::getStateInformation (juce::MemoryBlock& destData)
{
    // Holds the parameters twice: as a parameter list, and as single attributes with the same
    // normalised values. setStateInformation reads the controller, channel, split and transpose
    // attributes only when the list cannot be restored.
    juce::XmlElement xml (DocumentNames::internalBlockState);
    xml.addChildElement (createParameterListXml (*this).release());

    for (int n = 0; n < 128; ++n)
        xml.setAttribute ("paramCC" + juce::String (n), (double) getParameter (firstControllerParameter + n));

    xml.setAttribute ("ChannelNumber", (double) getParameter (channelParameter));
    xml.setAttribute ("MapAllToChannel", (double) getParameter (forceChannelParameter));
    xml.setAttribute ("ResetOnSwitch", (double) getParameter (resetOnSwitchParameter));
    xml.setAttribute ("MinNote", (double) getParameter (minNoteParameter));
    xml.setAttribute ("MaxNote", (double) getParameter (maxNoteParameter));
    xml.setAttribute ("Transpose", (double) getParameter (transposeParameter));
    xml.setAttribute ("sendPC", sendPC ? 1 : 0);
    xml.setAttribute ("sendBank", sendBank ? 1 : 0);
    xml.setAttribute ("pcToSend", pcToSend);
    xml.setAttribute ("bankMSB", bankMSB);
    xml.setAttribute ("bankLSB", bankLSB);
    xml.setAttribute ("passThruIncomingPC", passThruIncomingPC ? 1 : 0);
    xml.setAttribute ("instrumentPatchName", instrumentPatchName);
    xml.setAttribute ("InstrumentFileName", instrumentFileName);

    // Written for an OSC block only; the reading side likewise looks at these attributes only when
    // the block is already OSC.
    if (isOSC)
    {
        xml.setAttribute ("OUTGOING_OSC_ADDRESS_PATTERN", oscAddress);
        xml.setAttribute ("OUTGOING_OSC_IP_ADDRESS", oscIPAddress);
        xml.setAttribute ("OUTGOING_OSC_PORT", oscPort);
        xml.setAttribute ("OUTGOING_OSC_TARGET_NAME", oscTargetName);
    }

    xml.setAttribute ("MidiOutExtraMessages", TargetedMidiMessage::listToText (extraMessages));
    copyXmlToBinary (xml, destData);
}

void MIDIMessageSender::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size is treated as empty. A block of data that gives no XML leaves all settings
    // untouched.
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));
    if (xml == nullptr)
        return;

    if (xml->getTagName().equalsIgnoreCase (DocumentNames::internalBlockState))
    {
        if (! restoreParameterListXml (*this, *xml))
        {
            // Written straight to the array and not through setParameter, which would send a
            // control change for each value restored.
            for (int n = 0; n < 128; ++n)
                if (xml->hasAttribute ("paramCC" + juce::String (n)))
                    ccValues[n] = juce::jlimit (0, 127, roundHalfEven (127.0f * (float) xml->getDoubleAttribute ("paramCC" + juce::String (n))));

            // A missing attribute leaves the setting as it is.
            auto number = [&] (const char* name, int index)
            {
                if (xml->hasAttribute (name))
                    setParameter (index, (float) xml->getDoubleAttribute (name));
            };
            // A missing attribute counts as on, unlike the startsTrue reads further down, where it
            // counts as off.
            auto flag = [&] (const char* name, int index)
            {
                setParameter (index, ! xml->hasAttribute (name) || startsTrue (xml->getStringAttribute (name)) ? 1.0f : 0.0f);
            };

            number ("ChannelNumber", channelParameter);
            flag ("MapAllToChannel", forceChannelParameter);
            flag ("ResetOnSwitch", resetOnSwitchParameter);
            number ("MinNote", minNoteParameter);
            number ("MaxNote", maxNoteParameter);
            number ("Transpose", transposeParameter);
        }

        sendPC = startsTrue (xml->getStringAttribute ("sendPC"));
        sendBank = startsTrue (xml->getStringAttribute ("sendBank"));
        // Read after the parameter list, so this attribute has the last word on the setting, and
        // its absence turns it off.
        passThruIncomingPC = startsTrue (xml->getStringAttribute ("passThruIncomingPC"));
        // Taken unchecked, with 0 when missing; sendProgramAndBankSelect masks the three numbers
        // when it sends them.
        pcToSend = xml->getIntAttribute ("pcToSend");
        bankMSB = xml->getIntAttribute ("bankMSB");
        bankLSB = xml->getIntAttribute ("bankLSB");
        instrumentPatchName = xml->getStringAttribute ("instrumentPatchName");
        instrumentFileName = xml->getStringAttribute ("InstrumentFileName");

        if (isOSC)
        {
            if (xml->hasAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"))
                setOSCAddress (xml->getStringAttribute ("OUTGOING_OSC_ADDRESS_PATTERN"));
            if (xml->hasAttribute ("OUTGOING_OSC_IP_ADDRESS") && xml->hasAttribute ("OUTGOING_OSC_PORT"))
                setOSCHostAndPort (xml->getStringAttribute ("OUTGOING_OSC_IP_ADDRESS"), xml->getIntAttribute ("OUTGOING_OSC_PORT"));
            // Last of the three: if the named target is known now, its host and port replace the
            // saved ones just read; if not, the saved ones stay.
            if (xml->hasAttribute ("OUTGOING_OSC_TARGET_NAME"))
                setOSCTargetName (xml->getStringAttribute ("OUTGOING_OSC_TARGET_NAME"));
        }
        else
        {
            oscOutputValid = false;
        }

        TargetedMidiMessage::parseList (xml->getStringAttribute ("MidiOutExtraMessages"), extraMessages, ",;");
    }
    else if (xml->hasTagName (DocumentNames::midiOutBlock) && xml->hasAttribute ("device"))
    {
        // The short state of earlier builds: the device name alone.
        deviceName = xml->getStringAttribute ("device");
        // Worked out again before the output is opened, because openOutputDevice chooses its
        // branch by it.
        isOSC = deviceName == "OSC";
        openOutputDevice();
    }

    postEditorRefresh();
}

juce::AudioProcessorEditor* MIDIMessageSender::createEditor()
{
    return new MIDIMessageSenderEditor (*this);
}

void MIDIMessageSender::postEditorRefresh()
{
    // The exchange must stay last. Were the flag raised by a call that then returned early, no
    // refresh would be posted to lower it, and every later request would be swallowed.
    if (AudioThreadMark::isAudioThread() || getActiveEditor() == nullptr || editorRefreshPosted.exchange (true))
        return;

    juce::WeakReference<MIDIMessageSender> block (this);
    juce::MessageManager::callAsync ([block]
    {
        auto* b = block.get();
        if (b == nullptr)
            return;
        // Lowered before the refresh runs, so a change that arrives during it posts another one
        // and is not lost.
        b->editorRefreshPosted = false;
        // The editor may have closed between the post and this call, in which case the cast gives
        // null and nothing is done.
        if (auto* editor = dynamic_cast<MIDIMessageSenderEditor*> (b->getActiveEditor()))
            editor->refreshFromBlock();
    });
}

void MIDIMessageSender::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, displayName, deviceName, "MIDI OUT Processor", "434343", 434343, 0, 0);
}
