/*
 * Carries audio between the device buffers the graph holds and the graph's own channels: one type
 * copies the device input into the graph, the other mixes the graph's result into the device
 * output. Gain, mute and connection count are set per channel by parameters, the editor and the
 * stored state, and read by the audio thread in processBlock, which moves the applied gain there
 * in small steps. Fades are posted as a request that the next block picks up. When the channel
 * count changes, the channel array, stored state and parameter list are brought into line.
 */
#include "engine/IOAudioProcessor.h"
#include "base/AudioThreadCode.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"

#include "base/NotificationNames.h"

#include "engine/AudioBlockEditor.h"
#include "engine/AudioCallbackHub.h"
#include "engine/BlockGainRamp.h"
#include "engine/BlockPeak.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "base/OptionKeys.h"

#include <cmath>
#include <cstring>
#include <optional>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

namespace
{
    // A type other than audioInput is counted as output.
    int activeChannelsFor (EngineContext& services, int ioType)
    {
        return ioType == IOAudioProcessor::audioInput ? services.getNumActiveInputChannels()
                                                      : services.getNumActiveOutputChannels();
    }

    // Reads the text as a binary number, so the last character stands for channel 0: "0110" sets
    // channels 1 and 2. Characters other than 0 and 1 are dropped first, and text with neither
    // gives an empty set.
    juce::BigInteger parseChannelSet (const juce::String& text)
    {
        juce::BigInteger bits;
        bits.parseString (text.retainCharacters ("01"), 2);
        return bits;
    }

    // Sets bits 0 to 255, so without a stored option the first 256 channels are selected.
    juce::String defaultRecordChannels()
    {
        return juce::String::repeatedString ("1", 256);
    }
}

// Seen from the graph, the input block is a source and has just an output bus; the output block is
// a sink and has just an input bus.
juce::AudioProcessor::BusesProperties IOAudioProcessor::makeBuses (int type, int channels)
{
    // The bus is there without channels too (disabled): the block can take the
    // device's channels when they come.
    const auto set = juce::AudioChannelSet::discreteChannels (juce::jmax (1, channels));
    BusesProperties buses;

    if (type == audioInput)
        buses = buses.withOutput ("Output", set, channels > 0);
    else
        buses = buses.withInput ("Input", set, channels > 0);

    return buses;
}

//==============================================================================
class IOAudioProcessor::IOParameter : public juce::HostedAudioProcessorParameter
{
public:
    // The parameter holds a reference to its block and a fixed index, and no value of its own.
    // What the index means is worked out from the block's channel count at each call.
    IOParameter (IOAudioProcessor& o, int i) : owner (o), index (i) {}

    float getValue() const override                  { return owner.getParameterValue (index); }
    void setValue (float newValue) override;
    float getDefaultValue() const override           { return 0.0f; }
    juce::String getName (int maximumLength) const override   { return owner.getParameterNameFor (index).substring (0, maximumLength); }
    juce::String getLabel() const override           { return {}; }
    juce::String getText (float, int maximumLength) const override   { return owner.getParameterTextFor (index).substring (0, maximumLength); }
    float getValueForText (const juce::String& text) const override  { return text.getFloatValue(); }
    juce::String getParameterID() const override     { return juce::String (index); }

private:
    IOAudioProcessor& owner;
    const int index;
};

//==============================================================================
IOAudioProcessor::IOAudioProcessor (EngineContext& engineContext, int type, RackSpaceGraph* g)
    : InternalPlugin (makeBuses (type, activeChannelsFor (engineContext, type))),
      context (engineContext),
      ioType (type),
      graph (g),
      numChannels (activeChannelsFor (engineContext, type)),
      routeVirtualOutputs (engineContext.state().routeVirtualOutputs)
{
    bypassable = false;
    refreshWidgetsOnActivation = false;
    unloadable = false;
    busLayoutEditable = false;

    auto& services = context;

    // With a graph, the block takes the device's rate and block size right away; startFadeOut
    // later derives its fade step from these two.
    if (graph != nullptr)
    {
        setRateAndBufferSizeDetails (services.getSampleRate(), services.getBlockSize());
        updateHostDisplay();
    }

    refreshDeviceChannels();

    // A few channels' state lies in the block itself; more get an array of their own.
    const auto n = (size_t) juce::jmax (1, numChannels);
    channels = inlineChannels.data();
    channelCapacity = inlineChannels.size();

    // The array needs room for one channel even when the device has none, hence the minimum of 1
    // above.
    if (n > inlineChannels.size())
    {
        ownChannels.reset (new ChannelState[n]);
        channels = ownChannels.get();
        channelCapacity = n;
    }

    // The list is the channel count, n gains, n levels, the overall level and n mutes. With n = 2
    // that is 8 parameters: 0 is the count, 1-2 gains, 3-4 levels, 5 the overall level, 6-7 mutes.
    // The methods that take a parameter index rely on this order.
    for (int i = 0; i < 3 * numChannels + 2; ++i)
        addHostedParameter (std::make_unique<IOParameter> (*this, i));
}

// Without a device the names are empty and the flag is false, which makes startFadeOut fall back
// to an assumed block rate.
void IOAudioProcessor::refreshDeviceChannels()
{
    deviceChannelNames.clear();
    bool any = false;

    if (auto* device = context.getCurrentDevice())
    {
        deviceChannelNames = context.getActiveChannelNames (ioType == audioInput);
        any = ! (ioType == audioInput ? device->getActiveInputChannels() : device->getActiveOutputChannels()).isZero();
    }

    deviceHasChannels = any;
}

// The count the device has now. It can differ from numChannels until a new bus layout brings the
// block to adoptChannelCount.
int IOAudioProcessor::getDeviceChannelCount() const
{
    return activeChannelsFor (context, ioType);
}

// Returns a changed copy of the current layout and applies nothing. A count of 0 disables the bus
// instead of asking for a set without channels.
juce::AudioProcessor::BusesLayout IOAudioProcessor::getLayoutForChannels (int count) const
{
    auto layout = getBusesLayout();
    auto& buses = ioType == audioInput ? layout.outputBuses : layout.inputBuses;

    if (! buses.isEmpty())
        buses.getReference (0) = count > 0 ? juce::AudioChannelSet::discreteChannels (count) : juce::AudioChannelSet::disabled();

    return layout;
}

// JUCE calls this when a layout change alters the channel totals. The input block's channels are
// its outputs, the output block's are its inputs.
void IOAudioProcessor::numChannelsChanged()
{
    adoptChannelCount (ioType == audioInput ? getTotalNumOutputChannels() : getTotalNumInputChannels());
}

// Brings the block to a new channel count without losing settings. Going from 4 channels to 2
// writes channels 2 and 3 into the stored state; going back to 4 resets those two slots and reads
// their gain and mute from there again.
void IOAudioProcessor::adoptChannelCount (int count)
{
    count = juce::jlimit (0, AudioCallbackHub::maxChannels, count);
    // Done before the early return below, because the device's names can change while the count
    // stays the same.
    refreshDeviceChannels();

    if (count == numChannels)
        return;

    // The channels that go keep their state in the stored state, for when they come back.
    if (count < numChannels)
    {
        // A block that was never given a state has nowhere to keep the departing channels yet.
        if (storedState == nullptr)
            storedState = std::make_unique<juce::XmlElement> (DocumentNames::internalBlockState);

        for (int i = count; i < numChannels; ++i)
        {
            storedState->setAttribute ("ch_" + juce::String (i), (double) channels[(size_t) i].gain.load());
            storedState->setAttribute ("mute_ch_" + juce::String (i), channels[(size_t) i].muted.load() ? "1" : "0");
        }
    }

    const auto needed = (size_t) juce::jmax (1, count);

    // The array grows but does not shrink: a smaller count goes on using the same one, and its
    // capacity then covers a later return.
    if (needed > channelCapacity)
    {
        std::unique_ptr<ChannelState[]> larger (new ChannelState[needed]);

        for (int i = 0; i < numChannels; ++i)
        {
            auto& from = channels[(size_t) i];
            auto& to = larger[(size_t) i];
            // Copied field by field, since gain, connections and muted are atomics and cannot be
            // copied as a whole. The ramp positions go along too, so that a gain on its way or a
            // running fade goes on from where it was.
            to.gain = from.gain.load();
            to.applied = from.applied;
            to.fadeStart = from.fadeStart;
            to.connections = from.connections.load();
            to.muted = from.muted.load();
        }

        // The array used until now is kept alive rather than freed, so a pointer to it taken
        // before the switch does not dangle. The inline array is part of the block and needs no
        // such care.
        if (ownChannels != nullptr)
            retiredChannels.push_back (std::move (ownChannels));

        ownChannels = std::move (larger);
        channels = ownChannels.get();
        channelCapacity = needed;
    }

    const int previous = numChannels;

    // Channels that come start as a new block's would (unity, not muted, unconnected),
    // then take what the stored state has for them.
    for (int i = previous; i < count; ++i)
    {
        // After an earlier shrink these slots still hold the values of the channels that left, so
        // each field is set anew.
        auto& c = channels[(size_t) i];
        c.gain = 1.0f;
        c.applied = 1.0f;
        c.fadeStart = 1.0f;
        c.connections = 0;
        c.muted = false;
    }

    // Raised after the new slots have been filled, because the processing loops use this count as
    // their limit.
    numChannels = count;
    applyStoredChannelState (previous, count);

    // The parameters are found by their index, whose meaning follows the count; a
    // larger count adds those it lacks (none is taken away: listeners hold them).
    const bool added = getParameters().size() < 3 * numChannels + 2;

    // From 2 to 4 channels the list grows from 8 to 14 parameters, and index 3 turns from the
    // level of channel 1 into the gain of channel 3. That is why the host is told below that the
    // parameter information changed.
    for (int i = getParameters().size(); i < 3 * numChannels + 2; ++i)
        addHostedParameter (std::make_unique<IOParameter> (*this, i));

    if (added)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

// Covers the zero-based channels from up to, but not including, to. Gain and mute are looked up
// separately, and a missing attribute leaves that value as it is.
void IOAudioProcessor::applyStoredChannelState (int from, int to)
{
    if (storedState == nullptr)
        return;

    for (int i = from; i < to; ++i)
    {
        const auto gainKey = "ch_" + juce::String (i);
        const auto muteKey = "mute_ch_" + juce::String (i);

        if (storedState->hasAttribute (gainKey))
            channels[(size_t) i].gain = (float) storedState->getDoubleAttribute (gainKey);

        if (storedState->hasAttribute (muteKey))
            channels[(size_t) i].muted = storedState->getBoolAttribute (muteKey);
    }
}

IOAudioProcessor::~IOAudioProcessor()
{
    inputRecorders.clear (true);
}

//==============================================================================
const juce::String IOAudioProcessor::getName() const
{
    // The name contains the current device's name, so it changes when the user picks another
    // device.
    juce::String deviceName;

    if (auto* dm = (&context.getDeviceManager()))
    {
        const auto setup = dm->getAudioDeviceSetup();
        deviceName = ioType == audioInput ? setup.inputDeviceName : setup.outputDeviceName;
    }

    return (ioType == audioInput ? "Audio In (" : "Audio Out (") + deviceName + ")";
}

// Scales the largest gain change per block with the block's length, so a ramp takes the same time
// whatever the size: 256 samples allow 0.1, 512 allow 0.2. A change from 0 to 1 takes about 2560
// samples in both cases.
void IOAudioProcessor::prepareToPlay (double, int blockSize)
{
    rampStep = (float) blockSize / 256.0f * 0.1f;
}

void IOAudioProcessor::releaseResources()
{
}

void IOAudioProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.descriptiveName = {};
    // The id is the hash of a name that includes the device, so the same block has another id on
    // another device.
    d.uniqueId = d.deprecatedUid = d.name.hashCode();
    d.category = "I/O devices";
    d.pluginFormatName = formatName;
    d.version = "1.0";
    d.manufacturerName = manufacturerName;
    d.isInstrument = false;
    d.numInputChannels = context.getNumActiveInputChannels();
    d.numOutputChannels = context.getNumActiveOutputChannels();
    d.fileOrIdentifier = {};
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
    d.hasSharedContainer = false;
}

juce::AudioProcessorEditor* IOAudioProcessor::createEditor()
{
    // The pointer is kept so that updateEditorFader can reach the open editor when a gain changes
    // from elsewhere.
    auto* editor = context.getAttachments().createAudioBlockEditor (*this);
    openEditor = editor;
    return editor;
}

//==============================================================================
namespace
{
    /** The input block's copy of a channel at a settled gain: one pass, four samples at
        a time where the processor allows. At unity it is the C library's copy, which
        moves a block in a few wide steps; at 0 the channel is cleared without reading the
        source (a faded or turned-down input's silence). */
    inline void copyWithGain (float* destination, const float* source, float gain, int numSamples) noexcept
    {
        // The comparisons are exact on purpose: a gain merely close to 1 or 0 still has to be
        // multiplied. Source and destination must not overlap, as memcpy does not allow it.
        if (gain == 1.0f || gain == 0.0f)
        {
            // A negative count would turn into a huge size in the conversion to size_t.
            if (numSamples > 0)
            {
                if (gain == 0.0f)
                    std::memset (destination, 0, (size_t) numSamples * sizeof (float));
                else
                    std::memcpy (destination, source, (size_t) numSamples * sizeof (float));
            }

            return;
        }

        int i = 0;

       #if defined (__SSE2__)
        {
            // The unaligned load and store are used because nothing here guarantees 16-byte
            // aligned buffers. With 10 samples this loop handles 8 and the plain loop below the
            // last 2.
            const auto g = _mm_set1_ps (gain);

            for (; i + 4 <= numSamples; i += 4)
                _mm_storeu_ps (destination + i, _mm_mul_ps (_mm_loadu_ps (source + i), g));
        }
       #endif

        for (; i < numSamples; ++i)
            destination[i] = source[i] * gain;
    }
}

// Gives the gain at the start and end of this block and advances the channel's state, so it must
// run once per channel and block. With a rampStep of 0.1, an applied gain of 0.5 and a target of
// 1, the block runs from 0.5 to 0.6 and the next one starts at 0.6.
KV_AUDIO_THREAD_STRETCH_CODE IOAudioProcessor::BlockGains IOAudioProcessor::nextGains (int c, float target) noexcept
{
    auto& channel = channels[(size_t) c];
    const float a = channel.applied;
    BlockGains gains { target, target };

    if (target != a)
    {
        // The gain moves towards its target by at most rampStep per block.
        if (target - a > rampStep)
            gains = { a, a + rampStep };
        else if (target - a < -rampStep)
            gains = { a, a - rampStep };
        else
            // The last step: the output block ramps into it, the input block takes it.
            gains = { ioType == audioOutput ? a : target, target };

        // The gain is stored without the fade's factor, so when a fade is called off the channel
        // goes on from its own gain.
        channel.applied = gains.end;
    }

    // A fade scales whatever the gain is doing: a gain that moves while the rackspace
    // fades out still fades with it.
    const float fg = fadeGain.load (std::memory_order_relaxed);

    // fadeStart is where the previous block ended, which keeps the joins between blocks free of
    // steps. With a settled gain of 0.5 and a fade going from 0.9 to 0.8, the block runs from 0.45
    // to 0.4.
    if (fg != 1.0f)
    {
        const float from = channel.fadeStart;
        channel.fadeStart = fg * gains.end;
        return { from, channel.fadeStart };
    }

    return gains;
}

// Moves the fade on by one block. With a step of 0.25 the blocks end at 0.75, 0.5, 0.25 and 0; the
// fifth finds the fade already at 0 and reports silence. The report comes one block after the gain
// reaches 0, since the fourth block still holds sound.
KV_AUDIO_THREAD_STRETCH_CODE void IOAudioProcessor::advanceFade (juce::AudioBuffer<float>& buffer) noexcept
{
    const float before = fadeGain.load (std::memory_order_relaxed);
    float fg = before - fadeStep.load (std::memory_order_relaxed);

    // A step that does not divide 1 evenly overshoots, as in 0.2 - 0.4, and is held at 0 so that
    // later blocks do not get a negative gain.
    if (fg < 0.0f)
    {
        buffer.clear();
        fg = 0.0f;
    }

    fadeGain.store (fg, std::memory_order_relaxed);

    // The previous block ended at gain 0, so this whole block is silent.
    if (before <= 0.0f && ! fadedToSilence.load (std::memory_order_relaxed))
        fadedToSilence.store (true, std::memory_order_relaxed);
}

// Returns the level for the meter. It is also called with a null destination, for a channel that
// is muted or has nowhere to go, so that its gain keeps moving.
KV_AUDIO_THREAD_STRETCH_CODE float IOAudioProcessor::rampOutputChannel (int c, float target, float* samples,
                                                                      float* destination, int numSamples) noexcept
{
    const auto gains = nextGains (c, target);
    return BlockGainRamp::applyAndAdd (samples, gains.start, gains.end, destination, numSamples);
}

KV_AUDIO_THREAD_STRETCH_CODE void IOAudioProcessor::rampInputChannel (int c, float target, float* samples,
                                                                    const float* source, int numSamples) noexcept
{
    const auto gains = nextGains (c, target);

    // Equal ends mean the gain is constant over the block, and the plain copy gives the same
    // result as a ramp.
    if (gains.start == gains.end)
    {
        copyWithGain (samples, source, gains.start, numSamples);
    }
    else
    {
        BlockGainRamp::copyAndApply (samples, source, gains.start, gains.end, numSamples);
    }
}

KV_AUDIO_THREAD_RARE_CODE void IOAudioProcessor::clearUnusedChannels (juce::AudioBuffer<float>& buffer, int from) noexcept
{
    for (int c = from; c < buffer.getNumChannels(); ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

KV_AUDIO_THREAD_CODE void IOAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Almost every block finds no request: a load costs less than the exchange.
    if (fadeRequest.load (std::memory_order_acquire) != noFadeRequest)
        applyFadeRequest();

    // Tested after the request has been taken, so a request does not wait for the suspension to
    // end. Gains and fade stand still while the block is suspended.
    if (isSuspended())
    {
        buffer.clear();
        return;
    }

    // Runs once per block and before the channels, because nextGains scales them by the fade gain
    // this leaves behind.
    if (fading.load (std::memory_order_relaxed))
        advanceFade (buffer);

    if (ioType == audioOutput)
        processOutputBlock (buffer);
    else
        processInputBlock (buffer);
}

// In the common block every channel's gain has settled and no fade moves it: each
// channel is then one pass of the copy or the mix (and the meter) right here; a gain on
// its way or a fade takes the ramps out of line, and so does what only some blocks do.
KV_AUDIO_THREAD_CODE void IOAudioProcessor::processOutputBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Read after advanceFade, so the first block of a fade already counts as fading and takes the
    // ramps.
    const bool noFade = fadeGain.load (std::memory_order_relaxed) == 1.0f;
    const int n = buffer.getNumSamples();
    const int bufferChannels = buffer.getNumChannels();
    const float master = context.state().masterGain.load (std::memory_order_relaxed);
    auto* out = graph != nullptr ? graph->getCurrentOutput() : nullptr;
    const int outChannels = out != nullptr ? out->getNumChannels() : 0;
    // The buffer can have more or fewer channels than the block has state for; the loop stays
    // within both.
    const int top = juce::jmin (bufferChannels, numChannels);
    float largest = 0.0f;

    for (int c = 0; c < top; ++c)
    {
        auto& channel = channels[(size_t) c];
        // The master gain is part of the target, so moving it is smoothed by the same ramp as a
        // channel's own gain.
        const float target = channel.gain.load (std::memory_order_relaxed) * master;
        // Stays null for a muted channel, one beyond the device's outputs without virtual routing,
        // or when the graph has no output buffer.
        float* destination = nullptr;

        if (out != nullptr && ! channel.muted.load (std::memory_order_relaxed))
        {
            // Channels beyond the device's outputs are folded onto its first two when virtual
            // routing is on. With 2 outputs, channel 2 goes to output 0 and channel 3 to output 1;
            // with a single output they go to output 0.
            if (c < outChannels)
                destination = out->getWritePointer (c);
            else if (routeVirtualOutputs && outChannels > 0)
                destination = out->getWritePointer (juce::jmin (bufferChannels, outChannels) < 2 ? 0 : c % 2);
        }

        // The gain, the mix and the meter in one pass.
        float* samples = buffer.getWritePointer (c);
        // The short path needs an exact match, which nextGains provides by ending a ramp on the
        // target itself. A muted channel has no destination and takes the other path even when its
        // gain has settled.
        const float level = noFade && channel.applied == target && destination != nullptr
                                ? BlockPeak::scaleAndAdd (samples, target, destination, n)
                                : rampOutputChannel (c, target, samples, destination, n);

        largest = juce::jmax (largest, level);
    }

    // Channels the block has no state for carry nothing.
    if (top < bufferChannels)
        clearUnusedChannels (buffer, top);

    // Averages the loudest channel with the previous value, so the meter falls off gradually: from
    // 0.8, silent blocks give 0.4, then 0.2.
    outputLevel.store ((largest + outputLevel.load (std::memory_order_relaxed)) * 0.5f, std::memory_order_relaxed);
}

KV_AUDIO_THREAD_CODE void IOAudioProcessor::processInputBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    // Limited by the buffer, the graph's device inputs and the channels with state. Without a
    // graph it is 0, and the whole buffer is cleared at the end.
    const int top = numChannels > 0 && graph != nullptr ? juce::jmin (buffer.getNumChannels(), graph->getNumDeviceInputs(), numChannels) : 0;
    const auto* in = graph != nullptr ? graph->getCurrentInput() : nullptr;

    // Recorders get the device's signal before gain, mute and fade, so none of these affects a
    // recording.
    if (in != nullptr && recordingInputs.load (std::memory_order_relaxed))
        recordInputs (*in, top);

    if (loudestChannelOnly.load (std::memory_order_relaxed))
    {
        processLoudestInputOnly (buffer, top);
    }
    else
    {
        const bool noFade = fadeGain.load (std::memory_order_relaxed) == 1.0f;
        const int n = buffer.getNumSamples();
        // A buffer marked as cleared counts as having no channels, which saves copying silence.
        const int inputChannels = in != nullptr && ! in->hasBeenCleared() ? in->getNumChannels() : 0;

        for (int c = top; --c >= 0;)
        {
            auto& channel = channels[(size_t) c];
            const float target = channel.gain.load (std::memory_order_relaxed);
            // A channel without connections has no listener in the graph, so it is treated like a
            // muted one.
            const bool heard = ! channel.muted.load (std::memory_order_relaxed)
                                && channel.connections.load (std::memory_order_relaxed) > 0;

            // The copy and a settled gain in one pass. A channel nobody hears (or
            // without input) is only cleared; its gain still moves on.
            if (noFade && channel.applied == target && heard && c < inputChannels)
                copyWithGain (buffer.getWritePointer (c), in->getReadPointer (c), target, n);
            else
                processInputChannel (buffer, c, target, heard, c < inputChannels ? in : nullptr);
        }
    }

    // Virtual inputs have no source here: they are silence, not whatever the graph's
    // scratch buffers held before.
    if (top < buffer.getNumChannels())
        clearUnusedChannels (buffer, top);
}

// The recorder's position in the array is the device channel. Positions without a recorder hold
// null and are skipped.
KV_AUDIO_THREAD_RARE_CODE void IOAudioProcessor::recordInputs (const juce::AudioBuffer<float>& in, int top) noexcept
{
    for (int c = top; --c >= 0;)
        if (auto* recorder = inputRecorders[c])
            recorder->addBlock (in, c);
}

KV_AUDIO_THREAD_STRETCH_CODE void IOAudioProcessor::processInputChannel (juce::AudioBuffer<float>& buffer, int c, float target,
                                                                       bool heard, const juce::AudioBuffer<float>* in) noexcept
{
    const int n = buffer.getNumSamples();

    if (heard && in != nullptr)
    {
        rampInputChannel (c, target, buffer.getWritePointer (c), in->getReadPointer (c), n);
    }
    else
    {
        // Called for its effect on the channel's state and not for its result. Without it, a
        // channel unmuted later would start from an outdated gain, or jump into the middle of a
        // fade.
        nextGains (c, target);
        buffer.clear (c, 0, n);
    }
}

// Applies gain to the channels, measures them, then keeps the loudest one. Muted and unconnected
// channels take part in the comparison, so if one of them is loudest the whole block is silent.
KV_AUDIO_THREAD_RARE_CODE void IOAudioProcessor::processLoudestInputOnly (juce::AudioBuffer<float>& buffer, int top) noexcept
{
    // Passing the loudest channel only compares every channel first, heard or not.
    const auto* in = graph != nullptr ? graph->getCurrentInput() : nullptr;
    const int n = buffer.getNumSamples();
    const bool hasInput = in != nullptr && ! in->hasBeenCleared();
    const int inputChannels = in != nullptr ? in->getNumChannels() : 0;
    // With silence on every channel this stays 0, which does no harm as channel 0 is then silent
    // too.
    int loudest = 0;
    float loudestPeak = 0.0f;

    for (int c = top; --c >= 0;)
    {
        auto& channel = channels[(size_t) c];
        const float target = channel.gain.load (std::memory_order_relaxed);
        const bool silenced = channel.muted.load (std::memory_order_relaxed)
                               || channel.connections.load (std::memory_order_relaxed) <= 0;

        if (hasInput && c < inputChannels)
        {
            rampInputChannel (c, target, buffer.getWritePointer (c), in->getReadPointer (c), n);
        }
        else
        {
            nextGains (c, target);
            buffer.clear (c, 0, n);
        }

        // Measured after the gain and before a muted channel is cleared below. Measuring
        // afterwards would take muted channels out of the comparison.
        const float peak = buffer.getMagnitude (c, 0, n);

        // The loop counts down and the test is strict, so of two equally loud channels the higher
        // one wins.
        if (peak > loudestPeak)
        {
            loudestPeak = peak;
            loudest = c;
        }

        if (silenced)
            buffer.clear (c, 0, n);
    }

    // Needs its own pass, because the loudest channel is not known until the last one has been
    // measured.
    for (int c = 0; c < top; ++c)
        if (c != loudest)
            buffer.clear (c, 0, n);
}

//==============================================================================
float IOAudioProcessor::gainToParameterValue (int type, float gain)
{
    // For an input the parameter is proportional to the gain. For an output it follows a power
    // curve, which parameterValueToGain undoes.
    const float q = gain / maxChannelGain;

    if (type == audioInput)
        return q;

    // A negative base with a fractional exponent would make pow return NaN.
    if (q < 0.0f)
        return 0.0f;

    return juce::jmin (1.0f, std::pow (q, gainCurveExponent));
}

// The way back from gainToParameterValue. It is not exact for small input gains: a result below
// 0.1 becomes 0, so the low end of the control is a true off.
float IOAudioProcessor::parameterValueToGain (int type, float value)
{
    if (type == audioInput)
    {
        const float g = maxChannelGain * value;
        return g < 0.1f ? 0.0f : g;
    }

    if (value >= 1.0f)
        return maxChannelGain;

    // Also keeps log away from 0 and negative values. The last line is then the inverse power, as
    // exp (log (v) / e) equals v to the power 1 / e.
    if (value <= 0.0f)
        return 0.0f;

    return juce::jmax (0.0f, maxChannelGain * std::exp (std::log (value) / gainCurveExponent));
}

// Names count channels from 1 while the arrays count from 0. With n = 2, index 6 gives "Channel 1
// Muting", from 6 - 4 - 1.
juce::String IOAudioProcessor::getParameterNameFor (int index) const
{
    const int n = numChannels;
    const bool in = ioType == audioInput;

    if (index == 0)
        return "Number of channels";

    if (index >= 1 && index <= n)
        return (in ? "Input Gain (Channel " : "Output Volume (Channel ") + juce::String (index) + ")";

    if (index >= n + 1 && index <= 2 * n)
        return (in ? "Input Level (Channel " : "Output Level (Channel ") + juce::String (index - n) + ")";

    if (index == 2 * n + 1)
        return in ? "Overall Input Level" : "Overall Output Level";

    if (index >= 2 * n + 2 && index <= 3 * n + 1)
        return "Channel " + juce::String (index - 2 * n - 1) + " Muting";

    return {};
}

// Reads the live state, so nothing has to be kept in step. Levels come from the callback hub,
// gains and mutes from the channels; an index beyond the list gives 0.
float IOAudioProcessor::getParameterValue (int index) const
{
    const int n = numChannels;
    auto* hub = (&context.getCallbackHub());
    const bool in = ioType == audioInput;

    // The device's channel count as it stands, not scaled to the range 0 to 1 as parameter values
    // usually are.
    if (index == 0)
        return (float) activeChannelsFor (context, ioType);

    if (index >= 1 && index <= n)
        return gainToParameterValue (ioType, channels[(size_t) index - 1].gain.load());

    if (index >= n + 1 && index <= 2 * n)
        return hub == nullptr ? 0.0f : (in ? hub->getInputLevel (index - n - 1) : hub->getOutputLevel (index - n - 1));

    if (index == 2 * n + 1)
        return getOverallLevel();

    if (index >= 2 * n + 2 && index <= 3 * n + 1)
        return channels[(size_t) (index - 2 * n - 2)].muted.load() ? 1.0f : 0.0f;

    return 0.0f;
}

juce::String IOAudioProcessor::getParameterTextFor (int index) const
{
    if (index >= 1 && index <= numChannels)
    {
        const float gain = channels[(size_t) index - 1].gain.load();

        // The limit is -99 dB, as 20 * -4.95 = -99. It also keeps a gain of 0 or less away from
        // the logarithm.
        if (gain <= std::pow (10.0f, -4.95f))
            return juce::String::fromUTF8 ("-\xe2\x88\x9e");

        double dB = 20.0 * std::log10 ((double) gain);

        if (dB < -100.0)
            dB = -100.0;

        // Rounds to one decimal and leaves it out when it is zero: a gain of 0.5 is -6.02 dB and
        // reads "-6dB", a gain of 0.7 is -3.098 dB and reads "-3.1dB".
        const double rounded = std::floor (dB * 10.0 + 0.5) / 10.0;
        const double whole = std::round (rounded);
        const juce::String number = std::abs (rounded - whole) < 1.0e-9 ? juce::String ((int) whole)
                                                                        : juce::String (rounded, 1);
        return number + "dB";
    }

    return juce::String (getParameterValue (index));
}

void IOAudioProcessor::setParameterValue (int index, float value)
{
    const int n = numChannels;

    // Gains and mutes can be set; the channel count and the levels are readings, and a value sent
    // to them changes nothing in the block.
    if (index >= 1 && index <= n)
    {
        channels[(size_t) index - 1].gain = parameterValueToGain (ioType, value);
        updateEditorFader (index - 1);
    }
    else if (index >= 2 * n + 2 && index <= 3 * n + 1)
    {
        const bool muted = value >= 0.5f;
        channels[(size_t) (index - 2 * n - 2)].muted = muted;

        if (auto* p = getParameters()[index])
            p->sendValueChangedMessageToListeners (muted ? 1.0f : 0.0f);

        announceMuting();
    }

    if (auto* p = getParameters()[index])
        p->sendValueChangedMessageToListeners (value);
}

void IOAudioProcessor::IOParameter::setValue (float newValue)
{
    // The host notifies the listeners itself (setValueNotifyingHost).
    const int n = owner.numChannels;

    // The same two ranges as in setParameterValue. A write to the count or to a level is ignored.
    if (index >= 1 && index <= n)
    {
        owner.channels[(size_t) index - 1].gain = parameterValueToGain (owner.ioType, newValue);
        owner.updateEditorFader (index - 1);
    }
    else if (index >= 2 * n + 2 && index <= 3 * n + 1)
    {
        owner.channels[(size_t) (index - 2 * n - 2)].muted = newValue >= 0.5f;
        owner.announceMuting();
    }
}

//==============================================================================
void IOAudioProcessor::setChannelMuted (int channel, bool muted)
{
    // Channels are counted from 1 here and in isChannelMuted, unlike in the gain methods.
    if (channel < 1 || channel > numChannels)
        return;

    channels[(size_t) channel - 1].muted = muted;

    // The mutes begin at index 2n + 2: with n = 2, channel 1 is parameter 1 + 4 + 1 = 6.
    if (auto* p = getParameters()[channel + 2 * numChannels + 1])
        p->sendValueChangedMessageToListeners (muted ? 1.0f : 0.0f);

    announceMuting();
}

bool IOAudioProcessor::isChannelMuted (int channel) const
{
    return channel >= 1 && channel <= numChannels && channels[(size_t) channel - 1].muted.load();
}

// Goes through setChannelMuted, so listeners hear about each channel and the muting broadcast is
// sent once per channel.
int IOAudioProcessor::setAllChannelsMuted (bool muted)
{
    for (int c = 1; c <= numChannels; ++c)
        setChannelMuted (c, muted);

    return numChannels;
}

// Takes a linear gain, which is stored without a limit; listeners get it converted to the
// parameter's scale.
void IOAudioProcessor::setAllChannelGains (float gain)
{
    for (int c = 0; c < numChannels; ++c)
    {
        channels[(size_t) c].gain = gain;

        if (auto* p = getParameters()[c + 1])
            p->sendValueChangedMessageToListeners (gainToParameterValue (ioType, gain));

        updateEditorFader (c);
    }
}

float IOAudioProcessor::getChannelGain (int channelIndex) const
{
    return juce::isPositiveAndBelow (channelIndex, numChannels) ? channels[(size_t) channelIndex].gain.load() : 0.0f;
}

// The channel counts from 0. The editor's fader follows, but the parameter's listeners are not
// told, unlike in setAllChannelGains.
void IOAudioProcessor::setChannelGain (int channelIndex, float gain)
{
    if (juce::isPositiveAndBelow (channelIndex, numChannels))
    {
        channels[(size_t) channelIndex].gain = gain;
        updateEditorFader (channelIndex);
    }
}

void IOAudioProcessor::announceMuting()
{
    context.broadcast (NotificationNames::channelMutingChanged);
}

// Can be called from any thread that sets a gain. The value is read here, so a delayed update
// shows the gain as it was at the time of the call.
void IOAudioProcessor::updateEditorFader (int channelIndex)
{
    juce::Component::SafePointer<juce::AudioProcessorEditor> editor (openEditor);
    const float value = gainToParameterValue (ioType, getChannelGain (channelIndex));

    auto update = [editor, channelIndex, value]
    {
        // Looked up again when the update runs, because the editor may have been closed while the
        // message waited. The cast also skips an editor of another kind.
        if (auto* e = dynamic_cast<AudioBlockEditor*> (editor.getComponent()))
            e->showFaderValue (channelIndex, value);
    };

    if (editor == nullptr)
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
        update();
    else
        juce::MessageManager::callAsync (update);
}

//==============================================================================
void IOAudioProcessor::connectionAdded (int channel)
{
    // The bus can name a channel the block has no state for; such a connection is not counted.
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return;

    if (graph != nullptr)
    {
        const RackSpaceGraph::LockScope locked (*graph);
        const juce::ScopedLock sl (graph->getCallbackLock());
        // The count decides whether an input channel is heard at all: processInputBlock clears a
        // channel whose count is 0.
        ++channels[(size_t) channel].connections;
    }
    else
    {
        ++channels[(size_t) channel].connections;
    }
}

void IOAudioProcessor::connectionRemoved (int channel)
{
    if (! juce::isPositiveAndBelow (channel, numChannels))
        return;

    if (graph != nullptr)
    {
        const RackSpaceGraph::LockScope locked (*graph);
        const juce::ScopedLock sl (getCallbackLock());
        --channels[(size_t) channel].connections;
    }
    else
    {
        --channels[(size_t) channel].connections;
    }
}

int IOAudioProcessor::getConnectionCount (int channel) const
{
    return juce::isPositiveAndBelow (channel, numChannels) ? channels[(size_t) channel].connections.load() : 0;
}

//==============================================================================
void IOAudioProcessor::startFadeOut (float seconds)
{
    const double rate = getSampleRate();
    const int block = getBlockSize();
    // Without device channels, a rate or a block size, 50 blocks a second are assumed, which also
    // avoids a division by zero.
    const double blocksPerSecond = (deviceHasChannels.load() && rate > 0 && block > 0)
                                       ? rate / block : 50.0;
    const double n = blocksPerSecond * (double) seconds;

    // A fade time of zero silences the block within the next block.
    requestedFadeStep = n > 0.0 ? (float) (1.0 / n) : 1.0f;
    // Stored after the step, because the audio thread reads the step once it sees the request. The
    // other order could start a fade with the previous step.
    fadeRequest = startFadeRequest;

    // A player resting after an earlier fade looks again, and finds the request.
    if (graph != nullptr)
        graph->owner.wakeFromRest();
}

void IOAudioProcessor::resetFade()
{
    // A block coming back from suspension starts its gains from silence. Only a block
    // whose fade ended is suspended: one still fading is not waited for.
    const bool wasSuspended = isSuspended();
    // Posted before the suspension is lifted, so the first block that runs finds the request and
    // does not start at full gain.
    fadeRequest = wasSuspended ? resetFromSilenceRequest : resetFadeRequest;

    if (wasSuspended)
    {
        if (graph != nullptr)
        {
            const RackSpaceGraph::LockScope locked (*graph);
            suspendProcessing (false);
        }
        else
        {
            suspendProcessing (false);
        }
    }

    if (graph != nullptr)
        graph->owner.wakeFromRest();
}

// A waiting request counts as if it had been applied already, so a caller gets the right answer
// between posting it and the next block.
bool IOAudioProcessor::isFading() const noexcept
{
    switch (fadeRequest.load())
    {
        case startFadeRequest:          return true;
        case resetFadeRequest:
        case resetFromSilenceRequest:   return false;
        default:                        return fading.load();
    }
}

// Each kind of request sets the fade gain to 1 when it is applied, so 1 is the answer while one is
// waiting.
float IOAudioProcessor::getFadeGain() const noexcept
{
    return fadeRequest.load() != noFadeRequest ? 1.0f : fadeGain.load();
}

float IOAudioProcessor::getFadeStep() const noexcept
{
    return fadeRequest.load() == startFadeRequest ? requestedFadeStep.load() : fadeStep.load();
}

KV_AUDIO_THREAD_STRETCH_CODE void IOAudioProcessor::applyFadeRequest() noexcept
{
    // Almost every block finds no request: a load costs less than the exchange.
    if (fadeRequest.load (std::memory_order_acquire) == noFadeRequest)
        return;

    // Cleared for a new fade as well as for a reset; otherwise the silence of the previous fade
    // would be taken for the end of the new one.
    fadedToSilence.store (false, std::memory_order_relaxed);

    // The exchange takes the request and empties the slot in one step, so a request posted a
    // moment later is kept for the next block. If two arrive before a block, the later one counts.
    switch (fadeRequest.exchange (noFadeRequest))
    {
        case startFadeRequest:
        {
            fadeStep = requestedFadeStep.load();
            fadeGain = 1.0f;

            // The fade starts from the gain the last block ended on, which is the set
            // gain unless it was still moving.

            for (int c = 0; c < numChannels; ++c)
                channels[(size_t) c].fadeStart = channels[(size_t) c].applied;

            // Set once step, gain and starting points are in place. From here on processBlock
            // calls advanceFade, for this very block too.
            fading = true;
            break;
        }

        case resetFromSilenceRequest:
            // With the applied gain at 0, nextGains climbs back to the set gain by rampStep per
            // block instead of jumping there.
            for (int c = 0; c < numChannels; ++c)
                channels[(size_t) c].applied = 0.0f;

            fadeGain = 1.0f;
            fading = false;
            break;

        // The block was still running, so the applied gains are left alone and the channels
        // continue at their own gain without the fade's factor.
        case resetFadeRequest:
            fadeGain = 1.0f;
            fading = false;
            break;

        default:
            break;
    }
}

float IOAudioProcessor::getOverallLevel() const
{
    if (auto* hub = (&context.getCallbackHub()))
        return hub->getOverallLevel (ioType == audioInput);

    return 0.0f;
}

//==============================================================================
void IOAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (DocumentNames::internalBlockState);

    // The same attribute names are read by setStateInformation and applyStoredChannelState, so the
    // three must change together.
    for (int i = 0; i < numChannels; ++i)
    {
        xml.setAttribute ("ch_" + juce::String (i), (double) channels[(size_t) i].gain.load());
        xml.setAttribute ("mute_ch_" + juce::String (i), channels[(size_t) i].muted.load() ? "1" : "0");
    }

    // The stored state of channels the device does not have (yet) is written back as
    // it came, after the block's own.
    if (storedState != nullptr)
    {
        // With 2 channels and a stored state for 8, channels 2 to 7 are copied here, so saving on
        // a smaller device does not lose them.
        for (int i = numChannels; i < AudioCallbackHub::maxChannels; ++i)
        {
            const auto gainKey = "ch_" + juce::String (i);
            const auto muteKey = "mute_ch_" + juce::String (i);

            // Stored channels are expected without gaps: the first one that has neither attribute
            // ends the search.
            if (! storedState->hasAttribute (gainKey) && ! storedState->hasAttribute (muteKey))
                break;

            // Copied as text, so the number does not change through a conversion.
            if (storedState->hasAttribute (gainKey))
                xml.setAttribute (gainKey, storedState->getStringAttribute (gainKey));

            if (storedState->hasAttribute (muteKey))
                xml.setAttribute (muteKey, storedState->getStringAttribute (muteKey));
        }
    }

    copyXmlToBinary (xml, destData);
}

// Data that is not readable XML, or has another root tag, leaves the present settings and the
// stored state untouched.
void IOAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (DocumentNames::internalBlockState))
        return;

    // Kept for channels the device has not reported yet (or no longer has).
    storedState = std::make_unique<juce::XmlElement> (*xml);

    // The values are not lost: adoptChannelCount applies them from the stored state once channels
    // arrive.
    if (numChannels < 1)
        return;

    const bool loading = context.isLoadingGig();

    for (int i = 0; i < numChannels; ++i)
    {
        const auto gainKey = "ch_" + juce::String (i);
        const auto muteKey = "mute_ch_" + juce::String (i);

        if (xml->hasAttribute (gainKey))
        {
            channels[(size_t) i].gain = (float) xml->getDoubleAttribute (gainKey);
            updateEditorFader (i);
        }

        if (xml->hasAttribute (muteKey))
            channels[(size_t) i].muted = xml->getBoolAttribute (muteKey);

        // While a gig loads, the muting broadcast is held back.
        if (! loading)
            announceMuting();
    }
}

// The output block's inputs lead to the device, so they carry the device's channel names. An index
// without a name gives the plain number, counted from 1.
const juce::String IOAudioProcessor::getInputChannelName (int i) const
{
    auto text = "Channel " + juce::String (i + 1);

    if (ioType == audioOutput && juce::isPositiveAndBelow (i, deviceChannelNames.size()))
        text << " (" << deviceChannelNames[i] << ")";

    return text;
}

const juce::String IOAudioProcessor::getOutputChannelName (int i) const
{
    auto text = "Channel " + juce::String (i + 1);

    if (ioType == audioInput && juce::isPositiveAndBelow (i, deviceChannelNames.size()))
        text << " (" << deviceChannelNames[i] << ")";

    return text;
}

//==============================================================================
bool IOAudioProcessor::startInputRecording (const juce::File& folder)
{
    // Only the input block has a device input to record, and an empty path names no folder.
    if (ioType != audioInput || folder == juce::File())
        return false;

    if (! folder.isDirectory() && ! folder.createDirectory())
        return false;

    auto& services = context;
    const auto names = services.getActiveChannelNames (true);
    const auto record = parseChannelSet (services.getStringOption (OptionKeys::recordChannels, defaultRecordChannels()));
    const auto stereoPairs = parseChannelSet (services.getStringOption (OptionKeys::recordStereo, "0"));
    const int numInputs = services.getNumActiveInputChannels();

    juce::OwnedArray<AudioRecorder> recorders;
    bool success = true;

    for (int i = 0; i < numInputs; ++i)
    {
        // Bit i joins channels i and i + 1 in one stereo recorder, so the last channel cannot
        // start a pair. With 4 inputs and only bit 0 set, channel 0 gets the stereo recorder,
        // channel 1 none, and 2 and 3 one each if selected.
        const bool stereo = i < numInputs - 1 && stereoPairs[i];
        const bool rightHalf = i >= 1 && stereoPairs[i - 1];

        if (i < names.size() && record[i] && ! rightHalf)
        {
            auto recorder = std::make_unique<AudioRecorder> (stereo);
            auto name = names[i];

            if (stereo && i + 1 < names.size())
                name << "-" << names[i + 1];

            recorder->stop();
            recorder->targetPath = folder.getChildFile (AudioRecorder::makeRecordingFileName ("I_", name)).getFullPathName();
            recorder->setState (AudioRecorder::stateStopped);

            // After the first failure the remaining recorders are still created, but no longer
            // started.
            if (success)
            {
                if (recorder->start (context))
                    recorder->setState (AudioRecorder::stateWriterReady);
                else
                    success = false;
            }

            recorders.add (recorder.release());
        }
        else
        {
            // The empty place keeps the array's index equal to the device channel, which
            // recordInputs and getInputRecorder rely on.
            recorders.add (nullptr);
        }
    }

    // Declared outside the locked block, so the previous recorders are destroyed after the locks
    // are released and the audio thread does not wait for that.
    juce::OwnedArray<AudioRecorder> old;

    {
        // The audio thread reads the recorders in every block: they are exchanged and
        // switched on together, between two blocks.
        std::optional<RackSpaceGraph::LockScope> locked;

        // Optional because a block without a graph has no such lock. It is taken before the
        // block's own callback lock.
        if (graph != nullptr)
            locked.emplace (*graph);

        const juce::ScopedLock sl (getCallbackLock());

        for (auto* r : recorders)
        {
            if (! success)
                break;

            if (r == nullptr)
                continue;

            if (r->getState() == AudioRecorder::stateWriterReady)
                r->setState (AudioRecorder::stateRecording);
            else
                success = false;
        }

        // The first swap moves the previous recorders out and leaves the member empty; the second
        // puts the new set in.
        inputRecorders.swapWith (old);
        inputRecorders.swapWith (recorders);
        recordingInputs.store (! inputRecorders.isEmpty());
    }

    // Recording needs the graph to run: a player resting after its rackspace fell
    // silent looks again and finds the recorders.
    if (graph != nullptr && recordingInputs.load())
        graph->owner.wakeFromRest();

    return success;
}

// Takes the recorders away while both locks keep the audio thread out, so no block can be using
// one when it is deleted.
void IOAudioProcessor::stopInputRecording()
{
    juce::OwnedArray<AudioRecorder> old;

    {
        const juce::ScopedLock sl (context.getAudioCallbackLock());
        const juce::ScopedLock sl2 (getCallbackLock());
        inputRecorders.swapWith (old);
        recordingInputs.store (false);
    }

    // Deletes the recorders after the locks are released, for the same reason as in
    // startInputRecording.
    old.clear (true);
}

// Empty places count too, so this can be true although no selected channel is being recorded.
bool IOAudioProcessor::hasInputRecorders() const
{
    return ! inputRecorders.isEmpty();
}

AudioRecorder* IOAudioProcessor::getInputRecorder (int channel) const
{
    // Null for a channel without a recorder, including the right half of a stereo pair, and for an
    // index out of range. The block keeps ownership, so the pointer is good until recording is
    // started anew or stopped.
    return inputRecorders[channel];
}
