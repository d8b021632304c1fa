/*
 * Gives the engine one place to reach its shared services, the current gig and the device
 * settings. The pieces are checked on construction, whereas the gig, its script and its setlists
 * are attached afterwards, and asking for one of these too early throws MissingPiece. Device
 * questions are passed to the device manager on each call, with values from the engine state
 * filling in when no device answers. Options are read through the property set that is current at
 * the time of the call.
 */
#include "engine/EngineContext.h"

#include "base/OptionReads.h"

// Returns the first gap in the order below, or an empty string when complete. If both callbackHub
// and host are null, the answer is "callbackHub", and host shows up only once that is supplied. A
// new required piece needs a line here, or its absence goes unnoticed.
juce::String EngineContext::findMissingPiece (const Pieces& p)
{
    if (p.deviceManager == nullptr)     return "deviceManager";
    if (p.callbackHub == nullptr)       return "callbackHub";
    if (p.formatManager == nullptr)     return "formatManager";
    if (p.broadcaster == nullptr)       return "broadcaster";
    if (p.midiControl == nullptr)       return "midiControl";
    if (p.options == nullptr)           return "options";
    if (p.blockWindows == nullptr)      return "blockWindows";
    if (p.host == nullptr)              return "host";
    if (p.midiPorts == nullptr)         return "midiPorts";
    if (p.attachments == nullptr)       return "attachments";
    if (p.parameterFeedback == nullptr) return "parameterFeedback";
    return {};
}

// Does not return, which lets the getters below dereference their pointer straight after the null
// test.
static void throwMissing (const juce::String& piece)
{
    throw EngineContext::MissingPiece (("The engine context is incomplete: \"" + piece + "\" was not handed over.").toStdString());
}

EngineContext::EngineContext (const Pieces& p)
    : pieces (p)
{
    // Methods below use the pieces without testing them for null and rely on this check. After a
    // throw here no context exists.
    if (auto missing = findMissingPiece (p); missing.isNotEmpty())
        throwMissing (missing);
}

EngineContext::~EngineContext() = default;

void EngineContext::setOptions (juce::PropertySet& newOptions)
{
    // Only the address is kept, so the new set must outlive its use here. Later option reads go to
    // it; the former set is not deleted.
    pieces.options = &newOptions;
}

void EngineContext::attachGig (GigManager& newGig, GigSetlists& newSetlists, GigScript& newScript)
{
    attachGig (newGig, newScript);
    attachSetlists (newSetlists);
}

// Leaves the setlists as they are, so they can be attached or detached on their own while the gig
// stays.
void EngineContext::attachGig (GigManager& newGig, GigScript& newScript)
{
    gig = &newGig;
    gigScript = &newScript;
}

void EngineContext::attachSetlists (GigSetlists& newSetlists)
{
    setlists = &newSetlists;
}

void EngineContext::detachSetlists() noexcept
{
    // From here on getSetlists and checkComplete throw until setlists are attached again.
    setlists = nullptr;
}

GigManager& EngineContext::getGig() const
{
    if (gig == nullptr)
        throwMissing ("gig");

    return *gig;
}

GigSetlists& EngineContext::getSetlists() const
{
    if (setlists == nullptr)
        throwMissing ("setlists");

    return *setlists;
}

GigScript& EngineContext::getGigScript() const
{
    if (gigScript == nullptr)
        throwMissing ("gigScript");

    return *gigScript;
}

void EngineContext::checkComplete() const
{
    if (auto missing = findMissingPiece (pieces); missing.isNotEmpty())
        throwMissing (missing);

    // Called only for their exceptions; the returned references are dropped. The first one
    // missing, in this order, is the one reported.
    getGig();
    getSetlists();
    getGigScript();
}

juce::AudioIODevice* EngineContext::getCurrentDevice() const
{
    return pieces.deviceManager->getCurrentAudioDevice();
}

double EngineContext::getSampleRate() const
{
    if (auto* device = getCurrentDevice())
        if (device->getCurrentSampleRate() > 0)
            return device->getCurrentSampleRate();

    return engineState.fallbackSampleRate;
}

int EngineContext::getBlockSize() const
{
    if (auto* device = getCurrentDevice())
        if (device->getCurrentBufferSizeSamples() > 0)
            return device->getCurrentBufferSizeSamples();

    return engineState.fallbackBlockSize;
}

int EngineContext::getNumActiveInputChannels() const
{
    int n = 0;

    if (auto* device = getCurrentDevice())
        n = device->getActiveInputChannels().countNumberOfSetBits();

    // With device channels 0, 1 and 3 active and 2 virtual ones the result is 5. A negative
    // virtual count adds nothing, and without a device only the virtual channels remain.
    return n + juce::jmax (0, engineState.virtualInputChannels);
}

int EngineContext::getNumActiveOutputChannels() const
{
    int n = 0;

    if (auto* device = getCurrentDevice())
        n = device->getActiveOutputChannels().countNumberOfSetBits();

    return n + juce::jmax (0, engineState.virtualOutputChannels);
}

juce::StringArray EngineContext::getActiveChannelNames (bool inputs) const
{
    juce::StringArray result;

    if (auto* device = getCurrentDevice())
    {
        auto names = inputs ? device->getInputChannelNames() : device->getOutputChannelNames();
        auto active = inputs ? device->getActiveInputChannels() : device->getActiveOutputChannels();

        // Runs from the end so that a removal does not shift the names still to be checked. With
        // names A, B, C and channels 0 and 2 active, B goes and A, C remain. Virtual channels have
        // no name here, so the list can be shorter than the channel count above.
        for (int i = names.size(); --i >= 0;)
            if (! active[i])
                names.remove (i);

        result = names;
    }

    return result;
}

juce::CriticalSection& EngineContext::getAudioCallbackLock() const
{
    // This is the device manager's own lock, which its audio callback also takes: whoever holds it
    // keeps the audio thread waiting, so hold it briefly.
    return const_cast<juce::CriticalSection&> (pieces.deviceManager->getAudioCallbackLock());
}

juce::CriticalSection& EngineContext::getMidiCallbackLock() const
{
    // Incoming MIDI messages are delivered under this lock, so data changed while holding it is
    // not read by a MIDI callback at the same time.
    return const_cast<juce::CriticalSection&> (pieces.deviceManager->getMidiCallbackLock());
}

void EngineContext::setMasterGain (float gain)
{
    {
        const juce::ScopedLock sl (getAudioCallbackLock());
    }

    engineState.masterGain.store (gain);
}

void EngineContext::broadcast (const juce::String& messageName) const
{
    pieces.broadcaster->sendActionMessage (messageName);
}

bool EngineContext::getBoolOption (const char* key) const
{
    return OptionKeys::readBool (*pieces.options, key);
}

int EngineContext::getIntOption (const char* key) const
{
    return OptionKeys::readInt (*pieces.options, key);
}

juce::String EngineContext::getStringOption (const char* key) const
{
    return OptionKeys::readText (*pieces.options, key);
}

juce::String EngineContext::getStringOption (const char* key, const juce::String& computedDefault) const
{
    // Only for keys whose default is computed, not given by the catalogue.
    jassert (OptionKeys::getDefaultText (key).isEmpty());
    // A stored value wins over computedDefault, even when it is an empty text. This bypasses the
    // catalogue lookup of the other overload, so a key with a catalogue default would get two
    // differing defaults; the assertion catches that in debug builds.
    return pieces.options->getValue (key, computedDefault);
}

