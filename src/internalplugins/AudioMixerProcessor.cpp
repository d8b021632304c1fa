/*
 * Mixes stereo or mono input buses into an equal number of stereo output pairs and exposes the
 * strip controls as one flat table of parameters. Control threads write targets into atomics
 * through storeParameterValue; processBlock reads them for each block, moves its own current gain
 * and balance toward them and publishes the peak levels. readInputLayout caches where each strip's
 * channels lie in the buffer, so it has to run again whenever the bus layout changes. Loading a
 * state goes largely through the ordinary setters, so listeners and an open editor hear of it as
 * they do of a live change.
 */
#include "internalplugins/AudioMixerProcessor.h"

#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/XmlFileReader.h"
#include "engine/InternalPluginRegistry.h"
#include "internalplugins/AudioMixerEditor.h"
#include "internalplugins/MixerLaws.h"
#include "internalplugins/UtilityBlockHost.h"

namespace
{
    const juce::Identifier stateTag ("PLUGINSTATE");

    // Indexed by Kind, so the order here has to follow the enum.
    const char* const suffixes[] = { " volume", " balance", " solo", " mute", " output", " left meter", " right meter" };
}

//==============================================================================
int AudioMixerProcessor::channelsForVariant (int v)
{
    static const int counts[] = { 8, 16, 4, 20, 24, 32 };
    // An unknown variant gives 0 channels, and with that no strips, buses or parameters;
    // processBlock then puts out silence.
    return juce::isPositiveAndBelow (v, 6) ? counts[v] : 0;
}

juce::String AudioMixerProcessor::busNameFor (int strip)
{
    // Strip 0 gives "Channel 1-2" and strip 3 gives "Channel 7-8".
    return "Channel " + juce::String (2 * strip + 1) + "-" + juce::String (2 * strip + 2);
}

juce::AudioProcessor::BusesProperties AudioMixerProcessor::mixerBuses (int strips)
{
    // withInput and withOutput return a changed copy, so each result has to be assigned back.
    BusesProperties buses;

    for (int i = 0; i < strips; ++i)
        buses = buses.withInput (busNameFor (i), juce::AudioChannelSet::stereo(), true);

    for (int i = 0; i < strips; ++i)
        buses = buses.withOutput (busNameFor (i), juce::AudioChannelSet::stereo(), true);

    return buses;
}

namespace
{
    const InternalBlockProcessor::BlockDescription description { "Audio Mixer", "Audio Mixer", InternalPluginRegistry::audioMixerIdentifier, 4242, 0, 0, false, false };
    const InternalBlockProcessor::BlockTraits traits { nullptr, true, false };   // the mixer saves its own state
}

// The base class is constructed before numStrips exists, so the strip count is worked out from the
// variant separately for the buses.
AudioMixerProcessor::AudioMixerProcessor (int v)
    : InternalBlockProcessor (mixerBuses (channelsForVariant (v) / 2), description, traits),
      variant (v),
      numStrips (channelsForVariant (v) / 2)
{
    busLayoutEditable = true;

    // All sixteen slots are filled whatever the variant, because atomics in these arrays have no
    // dependable value of their own before C++20.
    for (int i = 0; i < maxStrips; ++i)
    {
        targetVolume[(size_t) i] = MixerLaws::unityVolume();
        targetGain[(size_t) i] = 1.0f;
        targetBalance[(size_t) i] = 0.5f;
        leftLevel[(size_t) i] = 0.0f;
        rightLevel[(size_t) i] = 0.0f;
        muted[(size_t) i] = false;
        soloed[(size_t) i] = false;
        outputPair[(size_t) i] = 0;
        // The current values start equal to the targets, so the first block has no ramp.
        currentGain[(size_t) i] = 1.0f;
        currentBalance[(size_t) i] = 0.5f;
    }

    for (int i = 0; i < numStrips; ++i)
        channelNames.add (busNameFor (i));

    // The count depends on the variant: 8 channels make 4 strips and 28 parameters.
    BlockParameter::addParameters (*this, *this, kindsPerStrip * numStrips);

    readInputLayout();

    // The weak reference's shared part is made now, so that threads posting editor
    // updates only copy it.
    juce::WeakReference<AudioMixerProcessor> self (this);
}

AudioMixerProcessor::~AudioMixerProcessor()
{
    // Weak references to this block read null from here on, while its members still exist.
    masterReference.clear();
}

const juce::String AudioMixerProcessor::getName() const
{
    if (numStrips == 0)
        return "Audio Mixer";

    return "Audio Mixer (" + juce::String (2 * numStrips) + "ch)";
}

//==============================================================================
bool AudioMixerProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    // An input bus may be disabled, mono or stereo. Outputs must be exactly stereo, because
    // processBlock finds pair o at channels 2 * o and 2 * o + 1.
    for (auto& set : layout.inputBuses)
        if (set.size() > 2)
            return false;

    for (auto& set : layout.outputBuses)
        if (set.size() != 2)
            return false;

    return true;
}

void AudioMixerProcessor::processorLayoutsChanged()
{
    readInputLayout();
}

void AudioMixerProcessor::readInputLayout()
{
    int offset = 0;

    // Offsets are running sums of the channel counts: stereo, mono and stereo buses give offsets
    // 0, 2 and 3. A disabled bus counts 0 and moves nothing along, and the slots beyond numStrips
    // are set to 0 channels too.
    for (int i = 0; i < maxStrips; ++i)
    {
        const auto* bus = i < numStrips ? getBus (true, i) : nullptr;
        const int count = bus != nullptr && bus->isEnabled() ? bus->getNumberOfChannels() : 0;
        inputOffset[(size_t) i] = offset;
        inputChannels[(size_t) i] = count;
        offset += count;
    }
}

bool AudioMixerProcessor::isMonoInput (int strip) const
{
    if (auto* bus = juce::isPositiveAndBelow (strip, numStrips) ? getBus (true, strip) : nullptr)
        return bus->getNumberOfChannels() == 1;

    return false;
}

void AudioMixerProcessor::prepareToPlay (double, int maximumBlockSize)
{
    // Gain moves by one step per block, so the step is chosen from the block size.
    gainStep = MixerLaws::gainStepFor (maximumBlockSize);
    readInputLayout();

    // The host's buffer carries inputs and outputs in the same channels, so scratch needs room for
    // the larger of the two totals.
    const int channels = juce::jmax (2, getTotalNumInputChannels(), getTotalNumOutputChannels());
    scratch.setSize (channels, juce::jmax (1, maximumBlockSize), false, true, true);
    monoStrip.setSize (2, juce::jmax (1, maximumBlockSize), false, true, true);
}

void AudioMixerProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const int m = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    // Larger than prepared, or not prepared at all: nothing may be allocated here.
    if (numStrips == 0 || m > scratch.getNumSamples() || m > monoStrip.getNumSamples()
         || numChannels > scratch.getNumChannels())
    {
        buffer.clear();
        return;
    }

    // The inputs are copied away first because outputs are written into the same buffer. Strip 0
    // sent to pair 1 would otherwise overwrite channels 2 and 3 before strip 1 had read them.
    for (int c = 0; c < numChannels; ++c)
        scratch.copyFrom (c, 0, buffer, c, 0, m);

    // Scratch channels the buffer did not supply would still hold an earlier block's audio.
    for (int c = numChannels; c < scratch.getNumChannels(); ++c)
        scratch.clear (c, 0, m);

    buffer.clear();

    // Read once, so all strips of this block are judged by the same solo flag.
    const bool someSolo = anySolo.load();
    const float step = gainStep;

    for (int i = 0; i < numStrips; ++i)
    {
        const auto s = (size_t) i;
        const int count = inputChannels[s];
        const int first = inputOffset[s];

        // Skips a strip without input, and one whose cached layout reaches beyond scratch; its
        // meters drop to zero instead of holding the last peak.
        if (count <= 0 || first + count > scratch.getNumChannels())
        {
            leftLevel[s] = 0.0f;
            rightLevel[s] = 0.0f;
            continue;
        }

        float* left;
        float* right;

        // A mono input is doubled into a buffer of its own, because gain is applied in place to
        // two channels. The channel after it in scratch may be the next strip's input.
        if (count == 1)
        {
            monoStrip.copyFrom (0, 0, scratch, first, 0, m);
            monoStrip.copyFrom (1, 0, scratch, first, 0, m);
            left = monoStrip.getWritePointer (0);
            right = monoStrip.getWritePointer (1);
        }
        else
        {
            left = scratch.getWritePointer (first);
            right = scratch.getWritePointer (first + 1);
        }

        const bool isSolo = soloed[s].load();
        // Without any solo only the mute decides. With one, a soloed strip sounds even if muted,
        // and the others are silent even if unmuted.
        const bool sounds = (! someSolo || isSolo) && (! muted[s].load() || isSolo);
        // A silenced strip gets a target of 0 and fades out rather than stopping at once.
        const float t = sounds ? targetGain[s].load() : 0.0f;
        const float targetB = targetBalance[s].load();
        const bool mono = count == 1;

        float left0, right0, left1, right1;
        // left0 and right0 are the balance factors at the start of the block, left1 and right1
        // those at its end; applyGain receives both pairs.
        MixerLaws::balanceFactors (currentBalance[s], mono, left0, right0);

        if (targetB != currentBalance[s])
        {
            // Balance moves at half the gain step: with a step of 0.1 it changes by at most 0.05
            // per block, so going from the centre to one side takes about ten blocks.
            currentBalance[s] = MixerLaws::stepToward (currentBalance[s], targetB, step * 0.5f);
            MixerLaws::balanceFactors (currentBalance[s], mono, left1, right1);
        }
        else
        {
            left1 = left0;
            right1 = right0;
        }

        // A silenced strip keeps being ramped until its gain is exactly 0. After that its samples
        // are cleared, so the metering and mixing below see silence and not the raw input.
        if (sounds || currentGain[s] != 0.0f)
        {
            currentGain[s] = MixerLaws::applyGain (left, right, m, currentGain[s], t, step, left0, right0, left1, right1);
        }
        else
        {
            juce::FloatVectorOperations::clear (left, m);
            juce::FloatVectorOperations::clear (right, m);
        }

        // Measured after gain and balance, so the meters show what the strip adds to the mix.
        leftLevel[s] = MixerLaws::peakOf (left, m);
        rightLevel[s] = MixerLaws::peakOf (right, m);

        // Adding lets several strips share a pair. Pair 3 needs channels 6 and 7, so it is dropped
        // if the buffer has fewer than 8.
        const int o = juce::jlimit (0, numStrips - 1, outputPair[s].load());

        if (2 * o + 1 < numChannels)
        {
            buffer.addFrom (2 * o, 0, left, m);
            buffer.addFrom (2 * o + 1, 0, right, m);
        }
    }
}

//==============================================================================
float AudioMixerProcessor::getParameterValueAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, kindsPerStrip * numStrips))
        return 0.0f;

    const auto s = (size_t) (index / kindsPerStrip);

    switch (index % kindsPerStrip)
    {
        case volume:     return targetVolume[s].load();
        case balance:    return targetBalance[s].load();
        case solo:       return soloed[s].load() ? 1.0f : 0.0f;
        case mute:       return muted[s].load() ? 1.0f : 0.0f;
        // Normalised over the pairs: pair 2 of 4 strips reads as 2/3. The smallest known variant
        // has 2 strips, so the divisor is at least 1 once the index check has passed.
        case output:     return (float) getOutputPair ((int) s) / (float) (numStrips - 1);
        case leftMeter:  return leftLevel[s].load();
        case rightMeter: return rightLevel[s].load();
        default:         return 0.0f;
    }
}

void AudioMixerProcessor::storeParameterValue (int index, float value)
{
    // Non-finite values are refused here because jlimit lets NaN through, and converting NaN to
    // int is undefined.
    if (! juce::isPositiveAndBelow (index, kindsPerStrip * numStrips) || ! std::isfinite (value))
        return;

    const float v = juce::jlimit (0.0f, 1.0f, value);
    const auto s = (size_t) (index / kindsPerStrip);

    switch (index % kindsPerStrip)
    {
        // The gain is computed here, on the writing thread, so the audio thread only loads it.
        case volume:  targetVolume[s] = v; targetGain[s] = MixerLaws::volumeToGain (v); break;
        case balance: targetBalance[s] = v; break;
        case solo:    soloed[s] = v > 0.5f; updateAnySolo(); break;
        case mute:    muted[s] = v > 0.5f; break;
        // The product is truncated: with 4 strips, 0.5 gives 1.5 and so pair 1, while 1.0 gives
        // pair 3.
        case output:  outputPair[s] = juce::jlimit (0, numStrips - 1, (int) ((float) (numStrips - 1) * v)); break;
        default:      break;
    }

    postToEditor (index, v);
}

void AudioMixerProcessor::setParameterValue (int index, float value)
{
    // Checked here as well as in storeParameterValue, because a value refused there must not be
    // reported to the listeners.
    if (! juce::isPositiveAndBelow (index, kindsPerStrip * numStrips) || ! std::isfinite (value))
        return;

    storeParameterValue (index, value);
    reportParameter (index, juce::jlimit (0.0f, 1.0f, value));
}

void AudioMixerProcessor::reportParameter (int index, float value)
{
    // Only sends the message; setValueNotifyingHost would store the value a second time.
    if (auto* p = getParameters()[index])
        p->sendValueChangedMessageToListeners (value);
}

void AudioMixerProcessor::updateAnySolo() noexcept
{
    // Looks at every strip, because ending one solo must leave the flag set while another strip is
    // still soloed.
    bool any = false;

    for (int i = 0; i < numStrips; ++i)
        any = any || soloed[(size_t) i].load();

    anySolo = any;
}

juce::String AudioMixerProcessor::getParameterNameAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, kindsPerStrip * numStrips))
        return {};

    const int strip = index / kindsPerStrip;
    auto name = getChannelName (strip);

    // A strip with an empty label is named after its output bus. Index 8 is strip 1, kind 1, which
    // reads "Channel 3-4 balance" until the strip is renamed.
    if (name.isEmpty())
        if (auto* bus = getBus (false, strip))
            name = bus->getName();

    return name + suffixes[index % kindsPerStrip];
}

juce::String AudioMixerProcessor::getParameterTextAt (int index) const
{
    if (! juce::isPositiveAndBelow (index, kindsPerStrip * numStrips))
        return {};

    const auto s = (size_t) (index / kindsPerStrip);

    switch (index % kindsPerStrip)
    {
        case volume:  return MixerLaws::gainText (targetGain[s].load());
        case balance: return MixerLaws::balanceText (targetBalance[s].load());
        case solo:    return soloed[s].load() ? "Soloed" : "Not soloed";
        case mute:    return muted[s].load() ? "Muted" : "Not muted";
        case output:
        {
            const int pair = getOutputPair ((int) s);
            return "Output " + juce::String (2 * pair + 1) + "-" + juce::String (2 * pair + 2);
        }
        default:      return juce::String (getParameterValueAt (index));
    }
}

//==============================================================================
juce::String AudioMixerProcessor::getChannelName (int strip) const
{
    const juce::ScopedLock sl (namesLock);
    // StringArray returns an empty string for an index out of range, so no check is needed.
    return channelNames[strip];
}

void AudioMixerProcessor::setChannelName (int strip, const juce::String& name)
{
    if (! juce::isPositiveAndBelow (strip, numStrips))
        return;

    {
        // The inner scope releases the lock before the broadcast, so no other thread waits for the
        // names while receivers run.
        const juce::ScopedLock sl (namesLock);
        channelNames.set (strip, name);
    }

    if (! UtilityBlockHost::isLoadingGig (*this))
        UtilityBlockHost::broadcast (*this, NotificationNames::internalPluginParamNameChanged);
}

int AudioMixerProcessor::getOutputPair (int strip) const noexcept
{
    if (! juce::isPositiveAndBelow (strip, numStrips))
        return 0;

    return juce::jlimit (0, numStrips - 1, outputPair[(size_t) strip].load());
}

float AudioMixerProcessor::getLeftLevel (int strip) const noexcept
{
    return juce::isPositiveAndBelow (strip, numStrips) ? leftLevel[(size_t) strip].load() : 0.0f;
}

float AudioMixerProcessor::getRightLevel (int strip) const noexcept
{
    return juce::isPositiveAndBelow (strip, numStrips) ? rightLevel[(size_t) strip].load() : 0.0f;
}

float AudioMixerProcessor::getTargetGain (int strip) const noexcept
{
    return juce::isPositiveAndBelow (strip, numStrips) ? targetGain[(size_t) strip].load() : 0.0f;
}

const juce::String AudioMixerProcessor::getInputChannelName (int channelIndex) const
{
    int first = 0;

    for (int b = 0; b < numStrips; ++b)
    {
        const auto* bus = getBus (true, b);
        const int count = bus != nullptr ? bus->getNumberOfChannels() : 0;

        // With stereo, mono and stereo inputs, channel 2 belongs to strip 1 and reads "Input
        // Channel 3-4 (mono)". Renamed to "Keys" it reads "Input (3-4) Keys (mono)": the range is
        // added only if the label lacks it. The range follows the strip number, not the channel's
        // position in the buffer.
        if (channelIndex >= first && channelIndex < first + count)
        {
            const int c = 2 * b + 1;
            const auto range = juce::String (c) + "-" + juce::String (c + 1);
            const auto name = getChannelName (b);
            juce::String text ("Input ");

            if (! name.contains (range))
                text << "(" << range << ") ";

            text << name;

            if (count == 1)
                text << " (mono)";
            else
                text << (channelIndex == first ? " (left)" : " (right)");

            return text;
        }

        first += count;
    }

    return "Input ";
}

const juce::String AudioMixerProcessor::getOutputChannelName (int channelIndex) const
{
    // Outputs are all stereo, so halving finds the bus: channel 5 is the right side of strip 2.
    // The bus name is used here, not the strip's label.
    const int b = channelIndex / 2;

    if (auto* bus = juce::isPositiveAndBelow (b, numStrips) ? getBus (false, b) : nullptr)
        return "Output " + bus->getName() + (channelIndex % 2 == 0 ? " (left)" : " (right)");

    return "Output ";
}

//==============================================================================
void AudioMixerProcessor::postToEditor (int index, float value)
{
    // Index and value are captured by copy because the update may run after this call has
    // returned.
    updateOpenEditor<AudioMixerEditor> (*this, [index, value] (AudioMixerEditor& e) { e.parameterChanged (index, value); });
}

juce::AudioProcessorEditor* AudioMixerProcessor::createEditor()
{
    return new AudioMixerEditor (*this);
}

//==============================================================================
void AudioMixerProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (stateTag);

    for (int i = 0; i < numStrips; ++i)
    {
        const auto n = juce::String (i);
        const int p = kindsPerStrip * i;
        // Despite its name, "gain" holds the normalised volume, not the linear gain. "output"
        // holds the pair's index, not its normalised value.
        xml.setAttribute ("gain" + n, (double) getParameterValueAt (p + volume));
        xml.setAttribute ("balance" + n, (double) getParameterValueAt (p + balance));
        xml.setAttribute ("solo" + n, (double) getParameterValueAt (p + solo));
        xml.setAttribute ("mute" + n, (double) getParameterValueAt (p + mute));
        xml.setAttribute ("output" + n, getOutputPair (i));
        xml.setAttribute ("name" + n, getChannelName (i));
    }

    copyXmlToBinary (xml, destData);
}

void AudioMixerProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would turn into a huge one when converted to size_t.
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr)
        return;

    if (xml->hasTagName (DocumentNames::mixer))
    {
        readInterimState (*xml);
        return;
    }

    if (! xml->getTagName().equalsIgnoreCase (stateTag.toString()))
        return;

    // A value that is not a number takes the default, as a missing one does.
    auto read = [&xml] (const juce::String& name, double fallback)
    {
        const double v = xml->getDoubleAttribute (name, fallback);
        return (float) (std::isfinite (v) ? v : fallback);
    };

    // Runs over this mixer's own strips: entries from a larger mixer are ignored, and strips
    // missing from a smaller one's state get the defaults but keep their present names.
    for (int i = 0; i < numStrips; ++i)
    {
        const auto n = juce::String (i);
        const int p = kindsPerStrip * i;
        setParameterValue (p + volume, read ("gain" + n, MixerLaws::unityVolume()));
        setParameterValue (p + balance, read ("balance" + n, 0.5));
        setParameterValue (p + solo, read ("solo" + n, 0.0));
        setParameterValue (p + mute, read ("mute" + n, 0.0));
        setChannelName (i, xml->getStringAttribute ("name" + n, getChannelName (i)));

        // A pair from a larger mixer or from edited data is brought into this mixer's range.
        outputPair[(size_t) i] = juce::jlimit (0, numStrips - 1, xml->getIntAttribute ("output" + n, 0));
        // The pair is stored directly as an integer, bypassing setParameterValue, so listeners and
        // editor are told separately, with the normalised value.
        const float value = getParameterValueAt (p + output);
        reportParameter (p + output, value);
        postToEditor (p + output, value);
    }
}

void AudioMixerProcessor::readInterimState (const juce::XmlElement& xml)
{
    // The earlier form kept one linear volume (0 ... 1) per channel, "v0", "v1" ...; a
    // strip takes the louder of its two channels.
    for (int i = 0; i < numStrips; ++i)
    {
        const double left = xml.getDoubleAttribute ("v" + juce::String (2 * i), 1.0);
        // A missing right volume takes the left one: "v0" = 0.25 alone gives 0.25, and with "v1" =
        // 0.5 the strip gets 0.5. Values that are not finite count as 1.
        const double right = xml.getDoubleAttribute ("v" + juce::String (2 * i + 1), left);
        double gain = juce::jmax (std::isfinite (left) ? left : 1.0, std::isfinite (right) ? right : 1.0);
        gain = juce::jlimit (0.0, 1.0, gain);
        // The old value is a linear gain while the parameter is a normalised volume, hence the
        // conversion. The strip's other settings stay as they are.
        setParameterValue (kindsPerStrip * i + volume, MixerLaws::gainToVolume ((float) gain));
    }
}

void AudioMixerProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    // Called first, so that the actual bus totals below replace the channel counts it sets.
    InternalBlockProcessor::fillInPluginDescription (d);
    d.numInputChannels = getTotalNumInputChannels();
    d.numOutputChannels = getTotalNumOutputChannels();
}
