/*
 * Supplies the common behaviour of internal blocks: neutral answers for the optional hooks, the
 * link to the owner, and user presets presented as programs. The owner pointer set by
 * setOwningRackSpace decides what findContext returns and how finishDeferredBypass suspends. The
 * preset list is shared state: getNumPrograms rebuilds it, and setCurrentProgram and
 * getProgramName read whatever it left there, so a host must ask for the count before it uses an
 * index.
 */
#include "engine/InternalPlugin.h"
#include "base/AudioThreadCode.h"

#include "base/UserFolders.h"
#include "engine/InternalBlockOwner.h"
#include "engine/PluginPresetFiles.h"


void InternalPlugin::describe (juce::PluginDescription& d, const juce::String& name,
                               const juce::String& descriptiveName, const juce::String& category,
                               const juce::String& identifier, int uniqueId,
                               int numInputChannels, int numOutputChannels, bool isInstrument)
{
    d.name = name;
    d.descriptiveName = descriptiveName;
    d.pluginFormatName = formatName;
    d.category = category;
    d.manufacturerName = manufacturerName;
    d.version = "1.0";
    d.fileOrIdentifier = identifier;
    d.uniqueId = d.deprecatedUid = uniqueId;
    d.isInstrument = isInstrument;
    d.numInputChannels = numInputChannels;
    d.numOutputChannels = numOutputChannels;
    d.hasSharedContainer = false;
    d.lastFileModTime = {};
    d.lastInfoUpdateTime = {};
}

InternalPlugin::InternalPlugin (const BusesProperties& ioLayouts)
    : juce::AudioPluginInstance (ioLayouts)
{
}

InternalPlugin::~InternalPlugin() = default;

namespace
{
    // One flag per thread, so a thread that primes a graph does not make blocks playing on another
    // thread believe they are being primed.
    thread_local bool primingGraph = false;
}

bool InternalPlugin::growsGraphBuffers() const noexcept   { return false; }
bool InternalPlugin::mayRestWhenFaded() const noexcept    { return false; }
bool InternalPlugin::takesItsCallbackLock() const noexcept   { return true; }
KV_AUDIO_THREAD_CODE bool InternalPlugin::isPrimingGraph() noexcept            { return primingGraph; }

// The destructor sets the flag to false instead of restoring an earlier value, so scopes must not
// be nested on one thread: the inner one would end the marking for the outer one too.
InternalPlugin::PrimingScope::PrimingScope() noexcept    { primingGraph = true; }
InternalPlugin::PrimingScope::~PrimingScope() noexcept   { primingGraph = false; }

//==============================================================================
void InternalPlugin::setOwningRackSpace (InternalBlockOwner* newOwner)
{
    owner = newOwner;
    // Derived from the same argument as owner, so that both pointers are set or null together. The
    // new owner is asked at once and must already be able to answer.
    owningRackSpace = newOwner != nullptr ? &newOwner->getOwningRackSpace() : nullptr;
}

EngineContext* InternalPlugin::findContext() const noexcept
{
    return owner != nullptr ? &owner->getContext() : nullptr;
}
bool InternalPlugin::registerOSCHandlers (const juce::String&)   { return false; }
bool InternalPlugin::wantsUnthrottledParameterUpdates (int)      { return false; }
bool InternalPlugin::isWidgetDrivenParameter (int)               { return false; }
bool InternalPlugin::supportsSoundDesigner()                     { return false; }
bool InternalPlugin::supportsUserPresets()                       { return true; }
void InternalPlugin::rackspaceAboutToActivate()                  {}
void InternalPlugin::rackspaceActivated()                        {}
bool InternalPlugin::resetBlockState (bool)                      { return false; }
void InternalPlugin::rackspaceDeactivated()                      {}
void InternalPlugin::blockDuplicated()                           {}
void InternalPlugin::midiDeviceChanged()                         {}
bool InternalPlugin::deferBypass()                               { return false; }

void InternalPlugin::finishDeferredBypass()
{
    // Without an owner there is nobody to take a graph lock, so the block suspends itself
    // directly; both paths leave it suspended.
    if (owner != nullptr)
        owner->suspendBlockUnderGraphLock (*this);
    else
        suspendProcessing (true);
}

//==============================================================================
int InternalPlugin::getNumPrograms()
{
    userPresetNames = getPluginUserPresetNames (*this);
    // Placing "---" first shifts the presets by one: with two presets the list has three entries
    // and they are programs 1 and 2.
    userPresetNames.insert (0, "---");
    return juce::jmax (1, userPresetNames.size());
}

int InternalPlugin::getCurrentProgram()
{
    return 0;
}

void InternalPlugin::setCurrentProgram (int index)
{
    // The bound is the list as last built. Before the first getNumPrograms call it is empty, so
    // every index is ignored.
    if (index <= 0 || index >= userPresetNames.size())
        return;

    loadUserPreset (userPresetNames[index]);
}

const juce::String InternalPlugin::getProgramName (int index)
{
    // juce::StringArray returns an empty string for an index outside the array, so no range check
    // is needed.
    return userPresetNames[index];
}

void InternalPlugin::changeProgramName (int, const juce::String&)
{
}

//==============================================================================
juce::File InternalPlugin::getUserPresetFolder() const
{
    return juce::File (getPluginPresetFolder (*this));
}

bool InternalPlugin::loadUserPreset (const juce::String& presetName)
{
    return loadPluginPresetFile (this, presetName);
}
