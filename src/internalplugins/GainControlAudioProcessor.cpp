/*
 * Scales one or two channels by a gain and a balance that move in steps towards their targets.
 * Parameter writes end in storeParameterValue, which sets atomic targets; processBlock reads them
 * once per block, steps its own current values and publishes the peaks in atomics that the
 * parameters and the editor read back. The variant fixes the buses and what each parameter index
 * means, so index 1 is the mute on variant 0 and the balance on the others. Saved state goes back
 * through the same targets.
 */
#include "internalplugins/GainControlAudioProcessor.h"

#include "base/NotificationNames.h"
#include "internalplugins/GainControlEditor.h"
#include "internalplugins/MixerLaws.h"
#include "internalplugins/UtilityBlockHost.h"

namespace
{
    juce::String blockNameFor (int variant)
    {
        switch (variant)
        {
            case 0:  return "Gain";
            case 1:  return "Gain and Balance (m->s)";
            case 2:  return "Gain and Balance";
            // The empty name marks an unknown variant; processBlock tests for it and then leaves
            // the buffer untouched.
            default: return {};
        }
    }
}

juce::AudioProcessor::BusesProperties GainControlAudioProcessor::gainBuses (int variant)
{
    // Variant 1 has one input but two outputs, and processBlock fills the second from the first.
    // An unknown variant falls back to mono on both sides.
    const auto in = variant == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    const auto out = (variant == 1 || variant == 2) ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    return BusesProperties().withInput ("Input", in, true).withOutput ("Output", out, true);
}

juce::String GainControlAudioProcessor::descriptionNameFor (int v)
{
    switch (v)
    {
        case 0:  return "Gain Control (mono)";
        case 1:  return "Gain and Balance Control (mono to stereo)";
        case 2:  return "Gain and Balance Control";
        default: return {};
    }
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "Gain", "Gain Control", "4242", 4242, 0, 0, false, false };
    const InternalBlockProcessor::BlockTraits traits { "PLUGINSTATE", true, false };
}

GainControlAudioProcessor::GainControlAudioProcessor (int v)
    : InternalBlockProcessor (gainBuses (v), description, traits),
      variant (v),
      blockName (blockNameFor (v)),
      targetVolume (MixerLaws::unityVolume())
{
    bypassable = true;
    busLayoutEditable = false;

    // Index 4 has no parameter object on variant 0, so the methods that accept it there turn it
    // into 1.
    const int count = variant == 0 ? 3 : 5;

    BlockParameter::addParameters (*this, *this, count);

    // The weak reference's shared part is made now, so that threads posting editor
    // updates only copy it.
    juce::WeakReference<GainControlAudioProcessor> self (this);
}

GainControlAudioProcessor::~GainControlAudioProcessor()
{
    // Weak references turn null here, before the members are destroyed, so an update still waiting
    // for this block can tell that it is gone.
    masterReference.clear();
}

//==============================================================================
void GainControlAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setPlayConfigDetails (numInputs(), numOutputs(), sampleRate, maximumBlockSize);
    // The step depends on the block size because the gain advances once per processBlock call. The
    // current gain and balance are not reset, so a ramp under way continues from where it stood.
    gainStep = MixerLaws::gainStepFor (maximumBlockSize);
}

void GainControlAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (blockName.isEmpty())
        return;

    const int m = buffer.getNumSamples();
    const bool isMuted = muted.load();
    // Muting only swaps the target for 0; targetGain keeps its value, so unmuting ramps back to
    // it.
    const float t = isMuted ? 0.0f : targetGain.load();
    const float c = currentGain;

    if (variant == 0)
    {
        if (buffer.getNumChannels() < 1)
            return;

        // A muted block still runs the ramp until currentGain has reached exactly 0. From then on
        // the buffer is just cleared, which skips the per-sample work.
        if (! isMuted || c != 0.0f)
            currentGain = MixerLaws::applyGain (buffer.getWritePointer (0), nullptr, m, c, t, gainStep, 1.0f, 1.0f, 1.0f, 1.0f);
        else
            buffer.clear (0, 0, m);

        // Measured after the gain, so the meter shows what leaves the block and falls to 0 once a
        // mute has faded out.
        leftLevel = MixerLaws::peakOf (buffer, 0, m);
        return;
    }

    if (buffer.getNumChannels() < 2)
        return;

    const bool pan = variant == 1;
    const float targetB = targetBalance.load();
    float left0, right0, left1, right1;
    // left0 and right0 are the factors before this block's balance step, left1 and right1 those
    // after it. Both pairs go to applyGain, and they are equal when the balance is at rest.
    MixerLaws::balanceFactors (currentBalance, pan, left0, right0);

    if (targetB != currentBalance)
    {
        // The balance gets half the gain's step: with the initial gainStep of 0.1 that is 0.05 per
        // block.
        currentBalance = MixerLaws::stepToward (currentBalance, targetB, gainStep * 0.5f);
        MixerLaws::balanceFactors (currentBalance, pan, left1, right1);
    }
    else
    {
        left1 = left0;
        right1 = right0;
    }

    // The mono signal must be in both channels before the two pan factors are applied, as variant
    // 1 has no second input.
    if (pan)
        buffer.copyFrom (1, 0, buffer, 0, 0, m);

    if (! isMuted || c != 0.0f)
    {
        currentGain = MixerLaws::applyGain (buffer.getWritePointer (0), buffer.getWritePointer (1), m, c, t, gainStep,
                                            left0, right0, left1, right1);
    }
    else
    {
        buffer.clear (0, 0, m);
        buffer.clear (1, 0, m);
    }

    leftLevel = MixerLaws::peakOf (buffer, 0, m);
    rightLevel = MixerLaws::peakOf (buffer, 1, m);
}

//==============================================================================
float GainControlAudioProcessor::getParameterValueAt (int index) const
{
    if (variant == 0 && index == 4)
        index = 1;

    switch (index)
    {
        case 0:  return targetVolume.load();
        // A mute reads as 1 or 0, and storeParameterValue takes it back with a threshold of 0.5.
        case 1:  return variant == 0 ? (muted.load() ? 1.0f : 0.0f) : targetBalance.load();
        case 2:  return leftLevel.load();
        case 3:  return variant == 0 ? 0.0f : rightLevel.load();
        case 4:  return muted.load() ? 1.0f : 0.0f;
        default: return 0.0f;
    }
}

void GainControlAudioProcessor::storeParameterValue (int index, float value)
{
    // A value that is not a number changes nothing; any other is brought into 0 ... 1.
    if (! std::isfinite (value))
        return;

    // For example 1.7 is stored as 1.0 and -0.2 as 0.0.
    const float v = juce::jlimit (0.0f, 1.0f, value);

    if (variant == 0 && index == 4)
        index = 1;

    if (index == 0)
    {
        // The fader position is kept beside the gain derived from it, so reading the parameter
        // gives back the value that was set without a round trip through the law.
        targetVolume = v;
        targetGain = MixerLaws::volumeToGain (v);
    }
    else if (index == 1 && variant != 0)
        targetBalance = v;
    else if (index == 4 || (index == 1 && variant == 0))
        setMuted (v > 0.5f);

    // Index and value are posted as remapped and clamped above. Indexes 2 and 3 are measured
    // levels, so a write to them stores nothing.
    postToEditor (index, v);
}

void GainControlAudioProcessor::setParameterValue (int index, float value)
{
    if (! std::isfinite (value))
        return;

    storeParameterValue (index, value);

    // storeParameterValue remaps only its own copy of the index. Without the same step here, index
    // 4 on variant 0 would find no parameter object and the listeners would miss the mute.
    const int reported = (variant == 0 && index == 4) ? 1 : index;

    if (auto* p = getParameters()[reported])
        p->sendValueChangedMessageToListeners (juce::jlimit (0.0f, 1.0f, value));
}

void GainControlAudioProcessor::setMuted (bool shouldMute)
{
    muted = shouldMute;

    // Skipped while a gig loads; otherwise each call broadcasts, even if the mute did not change.
    if (! UtilityBlockHost::isLoadingGig (*this))
        UtilityBlockHost::broadcast (*this, NotificationNames::updateConnectionsView);
}

juce::String GainControlAudioProcessor::getParameterNameAt (int index) const
{
    if (variant == 0)
    {
        switch (index)
        {
            case 0:  return "Gain";
            case 1:  return "Muted";
            case 2:  return "Magnitude";
            default: return {};
        }
    }

    switch (index)
    {
        case 0:  return "Gain";
        case 1:  return "Balance";
        case 2:  return "Channel 1 Magnitude";
        case 3:  return "Channel 2 Magnitude";
        case 4:  return "Muted";
        default: return {};
    }
}

juce::String GainControlAudioProcessor::getParameterTextAt (int index) const
{
    // The text comes from the linear gain, not from the fader position that getParameterValueAt
    // returns.
    if (index == 0)
        return MixerLaws::gainText (targetGain.load());

    if ((index == 1 && variant == 0) || (index == 4 && variant != 0))
        return muted.load() ? "Muted" : "Not muted";

    if (index == 1)
        return MixerLaws::balanceText (targetBalance.load());

    return juce::String (getParameterValueAt (index));
}

//==============================================================================
void GainControlAudioProcessor::postToEditor (int index, float value)
{
    updateOpenEditor<GainControlEditor> (*this, [index, value] (GainControlEditor& e) { e.parameterChanged (index, value); });
}

juce::AudioProcessorEditor* GainControlAudioProcessor::createEditor()
{
    return new GainControlEditor (*this);
}

//==============================================================================
void GainControlAudioProcessor::writeState (juce::XmlElement& xml) const
{
    xml.setAttribute ("gain", (double) targetGain.load());
    xml.setAttribute ("balance", (double) targetBalance.load());
    xml.setAttribute ("muted", muted.load() ? "1" : "0");
}

void GainControlAudioProcessor::readState (const juce::XmlElement& xml)
{
    // The stored gain is linear: it is limited to the fader's range (0 ... +6 dB) and
    // the fader takes the place that gives it.
    const double gain = xml.getDoubleAttribute ("gain", (double) targetGain.load());

    // A missing attribute yields the current gain, and a value that is not finite leaves gain and
    // fader as they are.
    if (std::isfinite (gain))
    {
        targetGain = juce::jlimit (0.0f, MixerLaws::maxGain(), (float) gain);
        targetVolume = MixerLaws::gainToVolume (targetGain.load());
    }

    postToEditor (0, targetVolume.load());

    // Listeners are told directly because setParameterValue would take a fader position and derive
    // the gain from it again, replacing the stored one.
    if (auto* p = getParameters()[0])
        p->sendValueChangedMessageToListeners (targetVolume.load());

    // The order of these two calls matters. On variant 0 index 1 is the mute, so the balance lands
    // there first and the muted value written after it decides the final state.
    setParameterValue (1, (float) xml.getDoubleAttribute ("balance", (double) targetBalance.load()));
    setParameterValue (4, xml.getBoolAttribute ("muted", muted.load()) ? 1.0f : 0.0f);
}

void GainControlAudioProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, descriptionNameFor (variant), blockDescription);
    d.numInputChannels = numInputs();
    d.numOutputChannels = numOutputs();
}
