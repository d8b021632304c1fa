/*
 * Keeps a table of block descriptions and uses it in both directions: to list menu entries and to
 * turn a chosen entry back into a block. The constructor fills the table and nothing here changes
 * it afterwards; a row whose block could not be made keeps an empty name, which the listing and
 * the lookup both treat as absent. For MIDI entries the device travels in descriptiveName, while
 * name carries a readable suffix, so listTypes and createInternalBlock must agree on these two
 * fields.
 */
#include "engine/InternalPluginFormat.h"

#include "base/LifecycleTrace.h"

#include "engine/EngineContext.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/MidiPortDirectory.h"
#include "mididevice/JuceMidiDeviceBackend.h"
#include "mididevice/KVAudioDeviceManager.h"

namespace
{
    using Registry = InternalPluginRegistry;

    // Table rows: the kinds, in the order of the descriptions in the format.
    enum Row
    {
        // Each row takes its value from the registry's kind, so one number serves as index into
        // descriptions and as argument to createBlockOfKind.
        audioInputRow = Registry::audioInput, audioOutputRow = Registry::audioOutput, midiInRow = Registry::midiIn,
        gainMonoRow = Registry::gainMono, gainStereoRow = Registry::gainStereo, gainMonoToStereoRow = Registry::gainMonoToStereo,
        midiFilePlayerRow = Registry::midiFilePlayer, scriptletRow = Registry::scriptlet, midiFilterRow = Registry::midiFilter,
        constrainerRow = Registry::constrainer, systemActionsRow = Registry::systemActions,
        samplerGeneratorRow = Registry::samplerGenerator, samplerRecorderRow = Registry::samplerRecorder,
        pitchDetectorRow = Registry::pitchDetector, midiOutRow = Registry::midiOut, midiMonitorRow = Registry::midiMonitor,
        audioFilePlayerRow = Registry::audioFilePlayer, mixer8Row = Registry::mixer8, mixer16Row = Registry::mixer16,
        mixer4Row = Registry::mixer4, mixer20Row = Registry::mixer20, mixer24Row = Registry::mixer24, mixer32Row = Registry::mixer32,
        toGlobalRow = Registry::toGlobal, fromGlobalRow = Registry::fromGlobal, commentRow = Registry::comment,
        streamingPlayerRow = Registry::streamingPlayer
    };

    // The constructor passes every index below numDescriptions as a kind, so the table and the
    // registry must grow together; this stops the build when they differ.
    static_assert ((int) Registry::numKinds == InternalPluginFormat::numDescriptions);

    bool hasMidiOutputDevice()
    {
        // The service is checked first, and the short circuit keeps the device query from running
        // when it is unavailable.
        return JuceMidiDeviceBackend::isServiceAvailable() && ! juce::MidiOutput::getAvailableDevices().isEmpty();
    }

    juce::StringArray serviceDeviceNames (bool input)
    {
        juce::StringArray names;
        if (! JuceMidiDeviceBackend::isServiceAvailable())
            return names;

        for (auto& device : input ? juce::MidiInput::getAvailableDevices() : juce::MidiOutput::getAvailableDevices())
            names.add (device.name);
        return names;
    }

    /** The MIDI ports the block menu offers: the names the device layer reports (with the
        JACK MIDI ports and the local port; without the system's device manager, the MIDI
        service's own), without the excluded ones, inputs shown by their rig alias. */
    template <typename IsDisabled, typename AliasOf>
    InternalPluginFormat::MidiPorts collectPorts (juce::AudioDeviceManager* deviceManager, IsDisabled isDisabled, AliasOf aliasOf)
    {
        InternalPluginFormat::MidiPorts ports;
        // The cast gives null for a null pointer or another kind of manager; the loops below then
        // fall back to the MIDI service's list.
        auto* devices = dynamic_cast<KVAudioDeviceManager*> (deviceManager);

        for (auto& device : devices != nullptr ? devices->getMidiInputDeviceNames() : serviceDeviceNames (true))
        {
            if (isDisabled (device, true))
                continue;

            const auto alias = aliasOf (device);
            // The two lists grow together, so the same index in inputs and shownInputs means the
            // same port. An empty alias falls back to the device name to keep them aligned.
            ports.inputs.add (device);
            ports.shownInputs.add (alias.isNotEmpty() ? alias : device);
        }

        for (auto& device : devices != nullptr ? devices->getMidiOutputDeviceNames() : serviceDeviceNames (false))
            if (! isDisabled (device, false))
                ports.outputs.add (device);

        return ports;
    }
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::createBlockOfKind (int kind, const juce::String& device)
{
    using InterBlock = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor;

    // The two inter-rackspace kinds share one class and differ only in the last argument. Any
    // other number goes to the registry, and callers must be ready for a null result.
    switch (kind)
    {
        case toGlobalRow:    return std::make_unique<InterBlock> (-1, true, true);
        case fromGlobalRow:  return std::make_unique<InterBlock> (-1, true, false);
        default:             return Registry::create ((Registry::Kind) kind, device);
    }
}

InternalPluginFormat::InternalPluginFormat()
{
    LifecycleTrace::created ("InternalPluginFormat");

    for (int row = 0; row < numDescriptions; ++row)
    {
        // The skipped row keeps its empty name, which listTypes later takes as the sign to build a
        // MIDI Out description itself.
        if (row == midiOutRow && ! hasMidiOutputDevice())
            continue;

        if (auto block = createBlockOfKind (row, {}))
        {
            // The block exists only to describe itself and is destroyed at the end of this scope,
            // without being prepared. The fields set after its own description override whatever
            // it wrote there.
            auto& d = descriptions[row];
            block->fillInPluginDescription (d);
            d.pluginFormatName = InternalPlugin::formatName;
            d.version = "1.0";
            d.lastFileModTime = {};
            d.lastInfoUpdateTime = {};
            d.hasSharedContainer = false;

            if (row == audioInputRow || row == audioOutputRow)
            {
                d.category = "I/O devices";
                // The id is computed from the name, so changing the name of an audio input or
                // output block changes its id as well.
                d.uniqueId = d.deprecatedUid = d.name.hashCode();
                // With no identifier, these two kinds can be found again only by name in
                // createInternalBlock.
                d.fileOrIdentifier = {};
            }
            else
            {
                d.manufacturerName = InternalPlugin::manufacturerName;
            }
        }
    }
}

InternalPluginFormat::~InternalPluginFormat()
{
    LifecycleTrace::deleted ("InternalPluginFormat");
}

const juce::PluginDescription* InternalPluginFormat::getDescription (int index) const
{
    // A valid index can still give a description with an empty name, when no block could be made
    // for that row.
    return juce::isPositiveAndBelow (index, numDescriptions) ? &descriptions[index] : nullptr;
}

void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>& results, const EngineContext& context)
{
    auto& ports = context.getMidiPorts();
    // The lambdas hold references to locals, which is sound because collectPorts calls them before
    // it returns and does not keep them.
    listTypes (results, collectPorts (&context.getDeviceManager(),
                                      [&] (const juce::String& device, bool input) { return ports.isMidiPortDisabled (device, input); },
                                      [&] (const juce::String& device) { return ports.getRigAliasForMidiDevice (device); }));
}

void InternalPluginFormat::listTypes (juce::OwnedArray<juce::PluginDescription>& results, const MidiPorts& ports)
{
    // Passing true deletes the old descriptions too, so pointers a caller took from an earlier
    // listing into the same array are invalid afterwards.
    results.clear (true);

    // The array order is the menu order, independent of the row numbers. Audio input, audio output
    // and the pitch detector are left out yet can still be created by name; MIDI In and MIDI Out
    // are added below, per device.
    static const int menuRows[] = { gainStereoRow, gainMonoRow, gainMonoToStereoRow, mixer4Row, mixer8Row, mixer16Row,
                                    mixer20Row, mixer24Row, mixer32Row, midiMonitorRow, midiFilterRow, constrainerRow,
                                    scriptletRow, audioFilePlayerRow, midiFilePlayerRow, toGlobalRow, fromGlobalRow,
                                    systemActionsRow, samplerGeneratorRow, samplerRecorderRow, commentRow,
                                    streamingPlayerRow };

    // Kinds that nobody registered (see InternalPluginRegistry) are not offered.
    for (auto row : menuRows)
        if (descriptions[row].name.isNotEmpty())
            results.add (new juce::PluginDescription (descriptions[row]));

    // The real device name goes into descriptiveName, from which the block is later created, and
    // the shown name only into the suffix. A device "Port 1" with the alias "Keys" is listed with
    // " (Keys)" at the end but still opens "Port 1".
    auto midiInEntry = [&] (const juce::String& device, const juce::String& shownName)
    {
        if (descriptions[midiInRow].name.isEmpty())
            return;

        auto* d = results.add (new juce::PluginDescription (descriptions[midiInRow]));
        d->descriptiveName = device;
        d->name << " (" << shownName << ")";
    };

    midiInEntry ("OMNI", "OMNI");

    for (int i = 0; i < ports.inputs.size(); ++i)
        midiInEntry (ports.inputs[i], ports.shownInputs[i]);

    // Without a MIDI output the service lists, the MIDI Out row was left empty when the
    // format was built; the entries of the other outputs (JACK's) and of OSC are then
    // built from a block of their own, so that they can be created.
    auto midiOut = descriptions[midiOutRow];

    // Only the local copy is filled, so the table row stays empty and this is repeated on each
    // listing. If no block can be made, the name remains empty and the MIDI Out entries are
    // dropped.
    if (midiOut.name.isEmpty())
        if (auto sender = createBlockOfKind (midiOutRow, {}))
            sender->fillInPluginDescription (midiOut);

    for (auto& device : ports.outputs)
    {
        if (midiOut.name.isEmpty())
            continue;

        auto* d = results.add (new juce::PluginDescription (midiOut));
        d->descriptiveName = device;
        d->name << " (" << device << ")";
    }

    midiInEntry ("OSC", "OSC");

    if (midiOut.name.isEmpty())
        return;

    // Starts from the same description as the device entries, but also replaces the category;
    // "OSC" takes the place of a device name in descriptiveName.
    auto* osc = results.add (new juce::PluginDescription (midiOut));
    osc->descriptiveName = "OSC";
    osc->category = "MIDI OUT Processor";
    osc->name << " (OSC)";
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::createInternalBlock (const juce::PluginDescription& d,
                                                                                     double sampleRate, int blockSize) const
{
    // The lookups run in a fixed order and each later one is tried only while block is null, so
    // the first match that yields a block wins.
    std::unique_ptr<juce::AudioPluginInstance> block;
    const auto& n = d.name;

    // The check for an empty name matters because absent rows have empty names too: a description
    // without a name would otherwise match one of them.
    auto named = [&] (int row) { return n == descriptions[row].name && n.isNotEmpty(); };

    if (named (audioOutputRow))
        block = createBlockOfKind (audioOutputRow, {});
    else if (named (audioInputRow))
        block = createBlockOfKind (audioInputRow, {});
    else if (n.startsWith (Registry::midiInBaseName))
        block = createBlockOfKind (midiInRow, d.descriptiveName);

    if (block == nullptr)
        for (int row : { pitchDetectorRow, gainMonoRow, gainStereoRow, gainMonoToStereoRow, midiFilePlayerRow,
                         scriptletRow, midiFilterRow, constrainerRow, systemActionsRow, samplerGeneratorRow,
                         samplerRecorderRow, commentRow, midiMonitorRow })
            if (named (row))
            {
                block = createBlockOfKind (row, {});
                break;
            }

    // A prefix is compared, not the whole name, because listed entries carry a device suffix. It
    // comes after the exact names above, so these take precedence over the prefix.
    if (block == nullptr && n.startsWith (Registry::midiOutBaseName))
        block = createBlockOfKind (midiOutRow, d.descriptiveName);

    if (block == nullptr)
        for (int row : { audioFilePlayerRow, streamingPlayerRow, mixer4Row, mixer8Row, mixer16Row, mixer20Row,
                         mixer24Row, mixer32Row })
            if (named (row))
            {
                block = createBlockOfKind (row, {});
                break;
            }

    // Reached only when no name produced a block. An empty identifier is excluded since it would
    // equal that of a row that was never filled.
    if (block == nullptr && d.fileOrIdentifier.isNotEmpty())
    {
        if (d.fileOrIdentifier == descriptions[toGlobalRow].fileOrIdentifier)
            block = createBlockOfKind (toGlobalRow, {});
        else if (d.fileOrIdentifier == descriptions[fromGlobalRow].fileOrIdentifier)
            block = createBlockOfKind (fromGlobalRow, {});
    }

    if (block != nullptr)
    {
        // The rate and block size are stored first so that a block can already read them through
        // getSampleRate and getBlockSize inside its prepareToPlay.
        block->setRateAndBufferSizeDetails (sampleRate, blockSize);
        block->prepareToPlay (sampleRate, blockSize);
    }

    return block;
}

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                                                 int initialBufferSize, PluginCreationCallback callback)
{
    // Creation is synchronous: the callback runs once, on the calling thread, before this method
    // returns. It receives either ownership of a prepared block with an empty error, or null with
    // creationError.
    auto block = createInternalBlock (description, initialSampleRate, initialBufferSize);

    if (block != nullptr)
        callback (std::move (block), {});
    else
        callback (nullptr, creationError);
}
