/*
 * Carries audio between the rackspaces and the global rackspace through two process-wide buffers,
 * and ties numbered global parameters to widgets. In processBlock a rackspace-side sender adds
 * into toGlobal, and the global receiver copies that sum out and clears it. The global sender
 * overwrites toRackspaces, which the rackspace-side receivers copy without clearing. The first
 * block makes the buffers if there are none, the last one releases them, and replacements are
 * swapped in under the audio-callback lock. A widget change goes through globalValueCallback to
 * the parameter listeners of the current rackspace's blocks, which are found in a registry keyed
 * by their owner.
 */
#include "engine/GlobalRackspace.h"
#include "base/AudioThreadCode.h"
#include "engine/RackSpaceState.h"

#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "engine/FixedBlockKinds.h"
#include "engine/GigManager.h"
#include "engine/IOAudioProcessor.h"
#include "engine/LocalGlobalInterAudioMIDIProcessorEditor.h"
#include "engine/PanelWidget.h"

#include <map>
#include <optional>

using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

namespace
{
    /** What every inter-rackspace block of the process shares. The buffers are used by
        the audio thread inside the device callback and replaced only under the
        audio-callback lock; the block count, the registry and the widget table change
        on the message thread (the registry under its own lock). */
    struct SharedState
    {
        std::unique_ptr<juce::AudioBuffer<float>> toGlobal, toRackspaces;
        int blockCount = 0;

        // The global rackspace's rest on the callback hub: while it rests the sum is
        // not sent (nobody would take it out and clear it).
        std::atomic<const AudioCallbackHub::RestFlags*> globalRest { nullptr };

        juce::CriticalSection registryLock;
        // Holds rackspace-side blocks only, and owns neither keys nor blocks. An entry is erased
        // as soon as its array is empty, so no key outlives the last block registered under it.
        std::map<const RackSpace*, juce::Array<InterBlock*>> registry;

        // Indexed by global parameter number. The references are weak: a deleted widget reads as
        // null here, the same as a number that was never assigned.
        std::array<juce::WeakReference<PanelWidget>, InterBlock::numGlobalParameters> widgets;
        // The value last seen for each number. globalValueCallback compares against it, so that a
        // repeated value is not announced again.
        std::array<float, InterBlock::numGlobalParameters> lastWidgetValues {};
    };

    SharedState& shared()
    {
        static SharedState s;
        return s;
    }

    int clampPairs (int pairs)
    {
        return juce::jlimit (1, InterBlock::maxPairs, pairs);
    }

    /** The block size the shared buffers need: the largest block any player is handed. */
    int wantedBufferSize (const EngineContext& services)
    {
        // Without a device there is no block size to ask for, so the fixed default stands in. The
        // hub's maximum is taken into account in both cases.
        int size = services.getCurrentDevice() != nullptr ? services.getBlockSize() : InterBlock::bufferSizeWithoutDevice;
        size = juce::jmax (size, services.getCallbackHub().getMaxBlockSize());

        return juce::jmax (1, size);
    }

    // k counts from 1: pair 1 is "Channel 1-2" and pair 3 is "Channel 5-6".
    juce::String pairName (int k)
    {
        return "Channel " + juce::String (2 * k - 1) + "-" + juce::String (2 * k);
    }

    /** The pair count a new block gets (the shared buffers decide while other blocks exist). */
    int pairsForNewBlock (int wanted)
    {
        auto& s = shared();

        if (s.blockCount > 0 && s.toGlobal != nullptr)
            return clampPairs (s.toGlobal->getNumChannels() / 2);

        if (wanted <= 0)
            return s.toGlobal != nullptr ? clampPairs (s.toGlobal->getNumChannels() / 2) : 2;

        return clampPairs (wanted);
    }

    // Declared ahead because assignWidgetToGlobalParameter hooks it to widgets before its
    // definition, which needs the complete block class.
    void globalValueCallback (PanelWidget* widget, float value);
}

//==============================================================================
/** One global parameter of a rackspace-side block: it reads and moves the widget of
    the global rackspace bound to its number. */
class GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::GlobalParameter : public juce::HostedAudioProcessorParameter
{
public:
    GlobalParameter (InterBlock& o, int n) : owner (o), number (n) {}

    float getValue() const override   { return owner.getGlobalParameter (number); }

    void setValue (float newValue) override
    {
        // The caller (setValueNotifyingHost) tells this block's listeners.
        if (auto* widget = InterBlock::getGlobalParameterWidget (number))
            if (widget->getValue() != newValue)
                widget->setValue (newValue, {});
    }

    float getDefaultValue() const override                          { return 0.0f; }
    juce::String getName (int maximumLength) const override        { return owner.getGlobalParameterName (number).substring (0, maximumLength); }
    juce::String getLabel() const override                          { return {}; }
    juce::String getText (float, int maximumLength) const override  { return owner.getGlobalParameterText (number).substring (0, maximumLength); }
    float getValueForText (const juce::String& text) const override  { return text.getFloatValue(); }
    juce::String getParameterID() const override                    { return "global" + juce::String (number); }

private:
    InterBlock& owner;
    const int number;
};

//==============================================================================
juce::AudioProcessor::BusesProperties GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::makeBuses (int pairs, bool isSender)
{
    BusesProperties buses;

    for (int k = 1; k <= pairs; ++k)
    {
        if (isSender)
            buses = buses.withInput (pairName (k), juce::AudioChannelSet::stereo(), true);
        else
            buses = buses.withOutput (pairName (k), juce::AudioChannelSet::stereo(), true);
    }

    return buses;
}

GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::LocalGlobalInterAudioMIDIProcessor (int pairs, bool isRackspaceSide,
                                                                                         bool isSender)
    : InternalPlugin (makeBuses (pairsForNewBlock (pairs), isSender)),
      sender (isSender),
      rackspaceSide (isRackspaceSide)
{
    bypassable = false;
    refreshWidgetsOnActivation = false;
    unloadable = false;
    busLayoutEditable = false;

    auto& s = shared();
    // The pair count is read back from the buses, not taken from the argument, because
    // pairsForNewBlock may have granted a different number.
    const int p = (isSender ? getBusCount (true) : getBusCount (false));
    ++s.blockCount;

    for (int k = 1; k <= p; ++k)
        pairNames.add (pairName (k));

    // The first block makes the buffers; nothing plays them before it is prepared,
    // which gives them the device's block size (prepareToPlay).
    if (s.toGlobal == nullptr || s.toRackspaces == nullptr)
    {
        const int channels = 2 * clampPairs (p);
        s.toGlobal = std::make_unique<juce::AudioBuffer<float>> (channels, InterBlock::bufferSizeWithoutDevice);
        s.toRackspaces = std::make_unique<juce::AudioBuffer<float>> (channels, InterBlock::bufferSizeWithoutDevice);
        s.toGlobal->clear();
        s.toRackspaces->clear();
    }

    // The parameters are added in number order, from 0 up. globalValueCallback looks a parameter
    // up by that index, so the order must stay.
    if (rackspaceSide)
        for (int n = 0; n < numGlobalParameters; ++n)
            addHostedParameter (std::make_unique<GlobalParameter> (*this, n));

    // The gain step per block for applyFollowGain, in proportion to the block size so that the
    // ramp lasts equally long: 256 samples give 0.1 and ten blocks, 512 give 0.2 and five blocks,
    // both 2560 samples. prepareToPlay works it out again from the real block size.
    rampStep = (float) getBlockSize() / 256.0f * 0.1f;
}

GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::~LocalGlobalInterAudioMIDIProcessor()
{
    auto& s = shared();

    // The registry holds raw pointers, so the block has to leave it before it is gone; otherwise
    // getBlocksOf would hand out a dangling pointer.
    if (registeredOwner != nullptr)
    {
        const juce::ScopedLock sl (s.registryLock);
        auto it = s.registry.find (registeredOwner);

        if (it != s.registry.end())
        {
            it->second.removeAllInstancesOf (this);

            if (it->second.isEmpty())
                s.registry.erase (it);
        }
    }

    if (--s.blockCount <= 0)
    {
        s.blockCount = 0;
        // Declared outside the locked scope on purpose: the buffers are moved into these under the
        // lock and freed after it is released, so the audio thread does not wait for the
        // deallocation.
        std::unique_ptr<juce::AudioBuffer<float>> oldToGlobal, oldToRackspaces;

        {
            // A block that was never in a rackspace has no device: no audio callback
            // reads the buffers it leaves behind as the last block.
            std::optional<juce::ScopedLock> sl;
            if (auto* context = findContext())
                sl.emplace (context->getAudioCallbackLock());
            oldToGlobal = std::move (s.toGlobal);
            oldToRackspaces = std::move (s.toRackspaces);
        }
    }
}

//==============================================================================
juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getKindName (bool isRackspaceSide, bool isSender)
{
    if (isRackspaceSide)
        return isSender ? "To Global Rackspace" : "From Global Rackspace";

    return isSender ? "To Rackspaces" : "From Rackspaces";
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getKindUid (bool isRackspaceSide, bool isSender)
{
    return FixedBlockKinds::interBlockUid (isRackspaceSide, isSender);
}

const juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getName() const
{
    return getKindName (rackspaceSide, sender);
}

const juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getInputChannelName (int channelIndex) const
{
    if (! sender || ! juce::isPositiveAndBelow (channelIndex, 2 * pairNames.size()))
        return {};

    // Two channels share one pair name: channel 3 gives index 1 and an odd remainder, hence "Input
    // Channel 3-4 (right)".
    return "Input " + pairNames[channelIndex / 2] + ((channelIndex % 2) == 0 ? " (left)" : " (right)");
}

const juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getOutputChannelName (int channelIndex) const
{
    if (sender || ! juce::isPositiveAndBelow (channelIndex, 2 * pairNames.size()))
        return {};

    return "Output " + pairNames[channelIndex / 2] + ((channelIndex % 2) == 0 ? " (left)" : " (right)");
}

// Accepts any number of buses, none included, as long as each one in the block's own direction has
// two channels and the other direction has no bus. The number of pairs is not checked against the
// shared buffers; processBlock limits itself to the smaller count.
bool GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::isBusesLayoutSupported (const BusesLayout& layout) const
{
    const auto& used = sender ? layout.inputBuses : layout.outputBuses;
    const auto& unused = sender ? layout.outputBuses : layout.inputBuses;

    if (! unused.isEmpty())
        return false;

    for (auto& bus : used)
        if (bus.size() != 2)
            return false;

    return true;
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::prepareToPlay (double, int blockSize)
{
    rampStep = (float) blockSize / 256.0f * 0.1f;

    // A device whose blocks grew since the buffers were made gets larger buffers, so
    // no block is ever cut short.
    auto& s = shared();

    // Buffers only grow here; a smaller block size leaves them alone. The pair count is kept, and
    // the new length comes from the device and the hub, not from blockSize.
    if (s.toGlobal != nullptr && s.toGlobal->getNumSamples() < blockSize)
        if (auto* context = findContext())
            allocateInterRackspaceBuffers (*context, s.toGlobal->getNumChannels() / 2);
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    const int uid = getKindUid (rackspaceSide, sender);
    describe (d, getName(), getName(), "Global", juce::String (uid), uid,
              getTotalNumInputChannels(), getTotalNumOutputChannels());
}

juce::AudioProcessorEditor* GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::createEditor()
{
    return new LocalGlobalInterAudioMIDIProcessorEditor (*this);
}

// Moves a rackspace-side block's registration from its old owner to the new one; a null owner just
// removes it. The base class runs first, because the lines below read owningRackSpace, which it
// sets.
void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::setOwningRackSpace (InternalBlockOwner* owner)
{
    InternalPlugin::setOwningRackSpace (owner);
    auto* rackspace = owningRackSpace;

    // A block prepared before it entered its rackspace (the graph prepares a node as it
    // is added) grows the buffers now that it reaches the device through the context.
    if (rackspace != nullptr)
        if (auto& s = shared(); s.toGlobal != nullptr && s.toGlobal->getNumSamples() < getBlockSize())
            allocateInterRackspaceBuffers (rackspace->getContext(), s.toGlobal->getNumChannels() / 2);

    // Blocks on the global side are not registered, since the registry serves only to find the
    // blocks that carry global parameters. A repeated call with the same owner has nothing to
    // move.
    if (! rackspaceSide || rackspace == registeredOwner)
        return;

    auto& s = shared();
    // Held across both the removal and the insertion, so another thread sees the block under its
    // old owner or its new one, not in between.
    const juce::ScopedLock sl (s.registryLock);

    if (registeredOwner != nullptr)
    {
        auto it = s.registry.find (registeredOwner);

        if (it != s.registry.end())
        {
            it->second.removeAllInstancesOf (this);

            if (it->second.isEmpty())
                s.registry.erase (it);
        }
    }

    registeredOwner = rackspace;

    if (rackspace != nullptr)
        s.registry[rackspace].addIfNotAlreadyThere (this);
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::rackspaceDeactivated()
{
    // applyFollowGain changes the same gain while audio is processed. Starting again from zero
    // makes the next activation fade in rather than jump to full level.
    const juce::ScopedLock sl (getCallbackLock());
    followGain = 0.0f;
}

//==============================================================================
void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::applyFollowGain (juce::AudioBuffer<float>& buffer, int numSamples,
                                                                           float fadeFactor) noexcept
{
    const int channels = buffer.getNumChannels();

    if (fadeFactor != 1.0f)
    {
        for (int c = 0; c < channels; ++c)
            buffer.applyGainRamp (c, 0, numSamples, followGain, fadeFactor);

        // Stored after the channel loop, so that all channels ramp from the same starting gain and
        // the next block continues where this one ended.
        followGain = fadeFactor;
    }
    else if (followGain < 1.0f)
    {
        const float target = juce::jmin (1.0f, followGain + rampStep);

        for (int c = 0; c < channels; ++c)
            buffer.applyGainRamp (c, 0, numSamples, followGain, target);

        followGain = target;
    }
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // These blocks carry audio only, so MIDI that arrives does not pass through.
    midi.clear();

    auto& s = shared();
    auto* toGlobal = s.toGlobal.get();
    auto* toRackspaces = s.toRackspaces.get();
    const int n = buffer.getNumSamples();

    if (toGlobal == nullptr || toRackspaces == nullptr)
    {
        // A receiver must still write its output, or whatever the buffer held before would be
        // heard. A sender has nothing to deliver.
        if (! sender)
            buffer.clear();

        return;
    }

    // A block can have more or fewer channels than the shared buffers, so the smallest count keeps
    // each access in range.
    const int channels = juce::jmin (buffer.getNumChannels(), toGlobal->getNumChannels(), toRackspaces->getNumChannels());

    // Never past the end of the shared buffers, whatever block the device delivers.
    const int m = juce::jmin (n, toGlobal->getNumSamples(), toRackspaces->getNumSamples());
    auto* owner = owningRackSpace;

    if (rackspaceSide && sender)
    {
        auto* out = owner != nullptr ? owner->getState().getAudioOutputBlock() : nullptr;

        // The fade goes on before the peak is measured and the audio sent, so the global rackspace
        // receives the faded signal and the level below describes what was really sent.
        if (out != nullptr)
            applyFollowGain (buffer, n, out->getFadeGain());

        float peak = 0.0f;
        const auto* globalRest = s.globalRest.load (std::memory_order_acquire);
        // With no flags set the global rackspace is taken to be running. The peak is measured
        // either way, so the fade-out decision does not depend on the rest.
        const bool globalTakesIt = globalRest == nullptr || ! globalRest->isResting();

        for (int c = 0; c < channels; ++c)
        {
            peak = juce::jmax (peak, buffer.getMagnitude (c, 0, m));

            // Adds instead of copying, because several senders may feed the global rackspace in
            // the same pass.
            if (globalTakesIt)
                toGlobal->addFrom (c, 0, buffer, c, 0, m);
        }

        // A rackspace fading out keeps sounding while what it sends is still loud.
        if (out != nullptr)
        {
            const float level = out->outputLevel.load (std::memory_order_relaxed);

            // Only ever raises the level, halfway towards the peak: a level of 0.2 and a peak of
            // 0.6 give 0.4. A quieter send leaves the stored value alone.
            if (peak > level)
                out->outputLevel.store ((level + peak) * 0.5f, std::memory_order_relaxed);
        }
    }
    else if (rackspaceSide)
    {
        // Silences the whole block first: channels or samples beyond the shared buffers are not
        // covered by the copy below.
        buffer.clear();

        // The shared buffer is left as it is, because receivers in other rackspaces may read the
        // same audio.
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, *toRackspaces, c, 0, m);

        if (auto* in = owner != nullptr ? owner->getState().getAudioInputBlock() : nullptr)
            applyFollowGain (buffer, n, in->getFadeGain());
    }
    else if (sender)
    {
        for (int c = 0; c < channels; ++c)
            toRackspaces->copyFrom (c, 0, buffer, c, 0, m);
    }
    else
    {
        buffer.clear();

        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, *toGlobal, c, 0, m);

        // The senders only add, so the sum has to be emptied once it is taken; otherwise the next
        // block would contain this one again.
        toGlobal->clear();
    }
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::setGlobalRestFlags (const AudioCallbackHub::RestFlags* flags) noexcept
{
    shared().globalRest.store (flags);
}

void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::clearGlobalRestFlags (const AudioCallbackHub::RestFlags* flags) noexcept
{
    // A local copy, because a failed exchange writes the current value into it. The pointer is
    // reset only while it still equals the caller's flags, so a global rackspace going away cannot
    // remove the flags another one has set since.
    auto* expected = flags;
    shared().globalRest.compare_exchange_strong (expected, nullptr);
}

KV_AUDIO_THREAD_CODE void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::clearSharedBuffers() noexcept
{
    auto& s = shared();

    // A buffer already clear is only flagged so: this costs nothing once it is.
    if (s.toGlobal != nullptr)
        s.toGlobal->clear();

    if (s.toRackspaces != nullptr)
        s.toRackspaces->clear();
}

//==============================================================================
void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::allocateInterRackspaceBuffers (EngineContext& context, int pairs)
{
    const int channels = 2 * clampPairs (pairs);
    const int size = wantedBufferSize (context);

    auto newToGlobal = std::make_unique<juce::AudioBuffer<float>> (channels, size);
    auto newToRackspaces = std::make_unique<juce::AudioBuffer<float>> (channels, size);
    newToGlobal->clear();
    newToRackspaces->clear();

    auto& s = shared();

    {
        const juce::ScopedLock sl (context.getAudioCallbackLock());
        std::swap (s.toGlobal, newToGlobal);
        std::swap (s.toRackspaces, newToRackspaces);
    }

    // The old buffers are freed here, outside the lock.
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce()
{
    auto& s = shared();
    // The fallback of 2 is the count pairsForNewBlock gives when there are no buffers and no wish.
    return s.toGlobal != nullptr ? s.toGlobal->getNumChannels() / 2 : 2;
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getSharedBufferSize()
{
    auto& s = shared();
    return s.toGlobal != nullptr ? s.toGlobal->getNumSamples() : 0;
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getNumBlocks()
{
    return shared().blockCount;
}

juce::Array<InterBlock*> GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getBlocksOf (const RackSpace* rackspace)
{
    auto& s = shared();
    const juce::ScopedLock sl (s.registryLock);
    auto it = s.registry.find (rackspace);
    // Returns a copy of the array, so the caller can go through it without the lock. The blocks
    // are not owned by the result and can be deleted later. An unknown rackspace gives an empty
    // array.
    return it != s.registry.end() ? it->second : juce::Array<InterBlock*>();
}

//==============================================================================
float GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameter (int n) const
{
    if (auto* widget = getGlobalParameterWidget (n))
        return widget->getValue();

    return 0.0f;
}

// Falls back in steps: the widget's caption, then the name of the parameter it is mapped to, then
// a placeholder.
juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterName (int n) const
{
    auto* widget = getGlobalParameterWidget (n);

    if (widget == nullptr)
        return "<not assigned>";

    if (widget->getCaption().isNotEmpty())
        return widget->getCaption();

    const auto mappedName = widget->getMappedParameterName();
    return mappedName.isNotEmpty() ? mappedName : juce::String ("<no name>");
}

juce::String GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterText (int n) const
{
    auto* widget = getGlobalParameterWidget (n);

    if (widget == nullptr)
        return {};

    if (widget->isMapped())
        if (auto* p = widget->getBoundProcessor())
            if (auto* param = p->getParameters()[widget->getMappedParameter()])
                if (auto text = param->getCurrentValueAsText(); text.isNotEmpty())
                    return text;

    return juce::String (widget->getValue());
}

PanelWidget* GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterWidget (int n)
{
    return juce::isPositiveAndBelow (n, numGlobalParameters) ? shared().widgets[(size_t) n].get() : nullptr;
}

int GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterNumber (const PanelWidget* widget)
{
    // Empty slots also read as null, so without this check a null widget would match the first
    // unassigned number.
    if (widget == nullptr)
        return -1;

    auto& s = shared();

    for (int n = 0; n < numGlobalParameters; ++n)
        if (s.widgets[(size_t) n].get() == widget)
            return n;

    return -1;
}

// Binds a widget to number n, or frees n when the widget is null. Moving a widget from 3 to 7
// empties entry 3, sets entry 7 and unhooks the widget that held 7 before.
void GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::assignWidgetToGlobalParameter (PanelWidget* widget, int n)
{
    if (! juce::isPositiveAndBelow (n, numGlobalParameters))
        return;

    auto& s = shared();

    if (auto* previous = s.widgets[(size_t) n].get(); previous != nullptr && previous != widget)
        previous->valueCallback = nullptr;

    // A widget carries one global number: it leaves any other entry.
    if (widget != nullptr)
        for (auto& entry : s.widgets)
            if (entry.get() == widget)
                entry = nullptr;

    s.widgets[(size_t) n] = widget;

    if (widget != nullptr)
    {
        // Recorded before the callback is hooked up, so the value the widget already has does not
        // count as a change.
        s.lastWidgetValues[(size_t) n] = widget->getValue();
        widget->valueCallback = globalValueCallback;
    }

    // The gig of the widget's rackspace (a caller clearing an entry refreshes its own).
    if (widget != nullptr && widget->owningRackSpace != nullptr)
        if (auto* g = widget->owningRackSpace->getContext().findGig())
            g->refreshWidgetsMappedToGlobalParameter (n);
}

namespace
{
    void globalValueCallback (PanelWidget* widget, float value)
    {
        const int n = InterBlock::getGlobalParameterNumber (widget);

        if (n < 0)
            return;

        auto& s = shared();
        auto& last = s.lastWidgetValues[(size_t) n];

        if (last == value)
            return;

        // Stored before the checks below, so a change made while a gig loads is remembered but not
        // announced later.
        last = value;

        if (widget->owningRackSpace == nullptr)
            return;

        auto& services = widget->owningRackSpace->getContext();
        auto* g = services.findGig();

        if (g == nullptr || services.isLoadingGig())
            return;

        auto* current = g->getCurrentRackspace (false);

        if (current == nullptr)
            return;

        // The widgets of the current rackspace bound to parameter n follow.
        const juce::ScopedLock sl (s.registryLock);
        auto it = s.registry.find (current);

        if (it == s.registry.end())
            return;

        for (auto* block : it->second)
            if (auto* param = block->getParameters()[n])
                param->sendValueChangedMessageToListeners (value);
    }
}
