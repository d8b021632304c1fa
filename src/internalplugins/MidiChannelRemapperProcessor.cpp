/*
 * Filters and rewrites channel messages on the audio thread, using settings that other threads
 * store in atomics. Every write goes through storeParameterValue, which keeps the settings
 * consistent with each other and, if what passes through has changed, raises notesOffPending for
 * the next processBlock to act on. Bypassing is a handshake: deferBypass raises pendingBypass and
 * starts a timer, processBlock silences the channels and sets bypassSilenced, and timerCallback
 * completes the bypass. While a state is restored, the dependent channel updates and the silencing
 * are held back.
 */
#include "internalplugins/MidiChannelRemapperProcessor.h"

#include "base/NotificationNames.h"
#include "internalplugins/MidiChannelRemapperEditor.h"
#include "internalplugins/UtilityBlockHost.h"

#include <cmath>

namespace
{
    // In the order of the Parameter enum, which indexes this array. The names are also the
    // attribute names in the saved state, so renaming one would leave its saved values unread.
    const char* const parameterNames[] = { "InputChannel", "OutputChannel", "BlockAll", "RemapChannel", "OmniMode" };

    /** The channel a value of "InputChannel" or "OutputChannel" stands for, 1 ... 16. */
    int channelFor (float v) noexcept
    {
        // Rounds to the nearest channel, then limits it: 0.5 gives 8.5 and so channel 9, 1.2 gives
        // 19 and so channel 16.
        return juce::jlimit (1, 16, (int) std::lround (v * 15.0f + 1.0f));
    }

    float valueOfChannel (int channel) noexcept   { return (float) (channel - 1) / 15.0f; }
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "MIDI Channel Constrainer", "MIDI Utility", "424252", 424252, 0, 1, true, true };
    const InternalBlockProcessor::BlockTraits traits { "PLUGINSTATE", true, false, "MIDI Input", "MIDI Output mapped to new MIDI channel" };
}

MidiChannelRemapperProcessor::MidiChannelRemapperProcessor()
    : InternalBlockProcessor (BusesProperties(), description, traits)
{
    BlockParameter::addParameters (*this, *this, numParameters);

    // Room reserved up front, so that ordinary blocks need no allocation on the audio thread.
    output.ensureSize (2048);

    // JUCE creates the shared pointer behind weak references when the first one is taken. Taking
    // one here means later ones find it already made, whichever thread asks.
    juce::WeakReference<MidiChannelRemapperProcessor> self (this);
    juce::ignoreUnused (self);
}

MidiChannelRemapperProcessor::~MidiChannelRemapperProcessor()
{
    // No timer callback may reach the block once it starts to go; after that the weak references
    // to it are cleared.
    stopTimer();
    masterReference.clear();
}

//==============================================================================
float MidiChannelRemapperProcessor::getParameterValueAt (int index) const
{
    switch (index)
    {
        case inputChannelParameter:   return valueOfChannel (inputChannel.load());
        case outputChannelParameter:  return valueOfChannel (outputChannel.load());
        case blockAllParameter:       return blockAll.load() ? 1.0f : 0.0f;
        case remapChannelParameter:   return remapChannel.load() ? 1.0f : 0.0f;
        case omniModeParameter:       return omniMode.load() ? 1.0f : 0.0f;
        default:                      return 0.0f;
    }
}

juce::String MidiChannelRemapperProcessor::getParameterNameAt (int index) const
{
    return juce::isPositiveAndBelow (index, (int) numParameters) ? juce::String (parameterNames[index]) : juce::String();
}

juce::String MidiChannelRemapperProcessor::getParameterTextAt (int index) const
{
    switch (index)
    {
        case inputChannelParameter:   return juce::String (inputChannel.load());
        case outputChannelParameter:  return juce::String (outputChannel.load());
        case blockAllParameter:       return blockAll.load() ? "Blocked" : "Pass";
        case remapChannelParameter:   return remapChannel.load() ? "Yes" : "No";
        case omniModeParameter:       return omniMode.load() ? "On" : "Off";
        default:                      return juce::String (getParameterValueAt (index));
    }
}

void MidiChannelRemapperProcessor::tell (int index, float value)
{
    // Only notifies the listeners and stores nothing, so storeParameterValue can report a side
    // effect on another parameter without calling itself again. An index outside the list yields
    // null and is ignored.
    if (auto* p = getParameters()[index])
        p->sendValueChangedMessageToListeners (value);
}

void MidiChannelRemapperProcessor::storeParameterValue (int index, float v)
{
    // A NaN has no channel to round to and would read as "off" in the switches.
    if (std::isnan (v))
        return;

    // The settings before the change, compared at the end to decide whether sounding notes could
    // be left hanging.
    const bool wasBlocking = blockAll.load();
    const int wasInput = inputChannel.load();
    const int wasOutput = outputChannel.load();
    const bool wasOmni = omniMode.load();
    const int c = channelFor (v);

    switch (index)
    {
        case inputChannelParameter:
            // Picking a channel leaves OMNI, and the listeners hear of it because they did not ask
            // for that change themselves.
            omniMode = false;
            tell (omniModeParameter, 0.0f);
            inputChannel = c;
            // Without remapping, both channels move together: input 3 to 5 also takes the output
            // to 5. During a restore the output comes from its own saved value instead.
            if (! restoringState && ! remapChannel.load())
                outputChannel = c;
            break;

        case outputChannelParameter:
            // Refused while remapping is off, since the output must then equal the input. A
            // restore is let through because OutputChannel is read before RemapChannel.
            if (remapChannel.load() || restoringState)
                outputChannel = c;
            break;

        case blockAllParameter:
            blockAll = v >= 0.5f;
            break;

        case remapChannelParameter:
            // While OMNI is on, a request to switch remapping off has no effect.
            remapChannel = wasOmni || v >= 0.5f;
            // Switching remapping off brings the output back to the input channel: input 3 and
            // output 5 become 3 and 3.
            if (! remapChannel.load() && ! restoringState)
                outputChannel = wasInput;
            break;

        case omniModeParameter:
            omniMode = v >= 0.5f;
            if (omniMode.load())
            {
                // OMNI has no single input channel for the output to follow, so it depends on
                // remapping being on.
                remapChannel = true;
                tell (remapChannelParameter, 1.0f);
            }
            break;

        default:
            break;
    }

    if (! UtilityBlockHost::isLoadingGig (*this))
        UtilityBlockHost::broadcast (*this, NotificationNames::updateConnectionsView);

    // readState silences nothing and posts one editor update when all its values are in, not one
    // for each.
    if (restoringState)
        return;

    // remapChannel isn't compared, because by itself it alters no message; if switching it off
    // moves the output channel, the comparison of outputs catches that.
    if (blockAll.load() != wasBlocking || inputChannel.load() != wasInput
         || outputChannel.load() != wasOutput || omniMode.load() != wasOmni)
        notesOffPending = true;

    postEditorUpdate();
}

void MidiChannelRemapperProcessor::setParameterValue (int index, float value)
{
    if (std::isnan (value))
        return;

    storeParameterValue (index, value);
    // Told after storing, so a listener that reads the block back finds the stored settings.
    tell (index, value);
}

//==============================================================================
void MidiChannelRemapperProcessor::postEditorUpdate()
{
    postToActiveEditor<MidiChannelRemapperEditor> (*this, [] (MidiChannelRemapperEditor& e) { e.updateControls(); });
}

juce::AudioProcessorEditor* MidiChannelRemapperProcessor::createEditor()
{
    return new MidiChannelRemapperEditor (*this);
}

//==============================================================================
void MidiChannelRemapperProcessor::addSilencingMessages (juce::MidiBuffer& midi)
{
    // Controller 123 is all notes off and 120 all sound off. All go at sample 0 on all 16
    // channels, since notes may still sound on a channel that was just left.
    for (int ch = 1; ch <= 16; ++ch)
    {
        midi.addEvent (juce::MidiMessage::controllerEvent (ch, 123, 0), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (ch, 120, 0), 0);
    }
}

void MidiChannelRemapperProcessor::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    // Silenced for a bypass the message thread has still to finish: MIDI passes as it
    // will once the block is suspended.
    if (bypassSilenced.load())
        return;

    if (pendingBypass.exchange (false))
    {
        // The bypass asked for by the rackspace: this block only silences; the message
        // thread's timer then suspends the block (under its graph's lock, which the
        // audio thread never takes here) and tells the views.
        notesOffPending = false;
        midi.clear();
        addSilencingMessages (midi);
        bypassSilenced = true;
        return;
    }

    // The exchange takes the request and clears it in one step, so each request silences one
    // block, and a change that arrives during this block is kept for the next.
    if (notesOffPending.exchange (false))
    {
        midi.clear();
        addSilencingMessages (midi);
        return;
    }

    if (midi.isEmpty())
        return;

    if (blockAll.load())
    {
        midi.clear();
        return;
    }

    const bool omni = omniMode.load();
    // Zero-based, to match the channel in the low four bits of a status byte.
    const int in = inputChannel.load() - 1;
    const int out = outputChannel.load() - 1;
    // Clearing a MidiBuffer keeps its storage, so refilling it normally allocates nothing.
    output.clear();

    for (const auto metadata : midi)
    {
        const int size = metadata.numBytes;
        if (size < 1)
            continue;

        const auto status = metadata.data[0];

        // Statuses from 0xf0 up are system messages. Their low four bits are not a channel, so
        // they are copied whole and at any length, system exclusive included.
        if (status >= 0xf0)
        {
            output.addEvent (metadata.data, size, metadata.samplePosition);
            continue;
        }

        if (! omni && (status & 0x0f) != in)
            continue;

        // Keeps the message type and replaces the channel: 0x93 with out = 9 becomes 0x99. Without
        // remapping, out equals in and the byte is unchanged, so no separate path is needed.
        juce::uint8 bytes[3] = { (juce::uint8) ((status & 0xf0) | out), 0, 0 };
        for (int i = 1; i < juce::jmin (size, 3); ++i)
            bytes[i] = metadata.data[i];

        output.addEvent (bytes, juce::jmin (size, 3), metadata.samplePosition);
    }

    // Hands over the result without copying; the host's old buffer becomes the scratch buffer and
    // is cleared in the next block that gets this far.
    midi.swapWith (output);
}

void MidiChannelRemapperProcessor::timerCallback()
{
    // The next block silences; a block not played for 100 ms (its rackspace rests or
    // stops) has nothing sounding to silence.
    if (! bypassSilenced.load() && ++bypassWaits < 20)
        return;

    stopTimer();
    finishDeferredBypass();

    // Suspended: processBlock is not called again until the bypass ends.
    pendingBypass = false;
    // If this stayed set, processBlock would return at its first check and pass MIDI unfiltered
    // after the bypass ends.
    bypassSilenced = false;
    UtilityBlockHost::broadcast (*this, NotificationNames::pluginBypassChanged);
}

bool MidiChannelRemapperProcessor::deferBypass()
{
    pendingBypass = true;
    // The count starts again with each request, so a repeated one gets the full wait.
    bypassWaits = 0;
    startTimer (5);
    return true;
}

//==============================================================================
void MidiChannelRemapperProcessor::writeState (juce::XmlElement& xml) const
{
    // Values are saved as the 0 ... 1 numbers the parameters use, so channel 10 is written as
    // about 0.6.
    for (int i = 0; i < numParameters; ++i)
        xml.setAttribute (parameterNames[i], (double) getParameterValueAt (i));
}

void MidiChannelRemapperProcessor::readState (const juce::XmlElement& xml)
{
    restoringState = true;

    // Index order matters. InputChannel comes first and switches OMNI off, and OmniMode comes
    // last, so a saved OMNI survives. A missing attribute leaves its setting as it is.
    for (int i = 0; i < numParameters; ++i)
        if (xml.hasAttribute (parameterNames[i]))
            setParameterValue (i, (float) xml.getDoubleAttribute (parameterNames[i]));

    restoringState = false;
    postEditorUpdate();
}
