#include "engine/InternalPluginFormat.h"

#include "base/LifecycleTrace.h"

#include "engine/EngineServices.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/AutoSampleGeneratorProcessor.h"
#include "internalplugins/AutoSampleRecorderProcessor.h"
#include "internalplugins/CommentProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MIDIMonitorProcessor.h"
#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "internalplugins/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/ScriptletProcessor.h"
#include "internalplugins/StreamingAudioFilePlayerProcessor.h"
#include "midi/MIDIMessageReceiver.h"
#include "midi/MIDIMessageSender.h"

namespace
{
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

    // Table rows; the order of the descriptions in the format.
    enum Row
    {
        audioInputRow = 0, audioOutputRow, midiInRow, gainMonoRow, gainStereoRow, gainMonoToStereoRow,
        midiFilePlayerRow, scriptletRow, midiFilterRow, constrainerRow, systemActionsRow,
        samplerGeneratorRow, samplerRecorderRow, pitchDetectorRow, midiOutRow, midiMonitorRow,
        audioFilePlayerRow, mixer8Row, mixer16Row, mixer4Row, mixer20Row, mixer24Row, mixer32Row,
        toGlobalRow, fromGlobalRow, commentRow, streamingPlayerRow
    };

    std::unique_ptr<juce::AudioPluginInstance> makeBlock (int row, const juce::String& device)
    {
        switch (row)
        {
            case audioInputRow:        return std::make_unique<IOProcessor> (IOProcessor::audioInputNode);
            case audioOutputRow:       return std::make_unique<IOProcessor> (IOProcessor::audioOutputNode);
            case midiInRow:            return std::make_unique<MIDIMessageReceiver> (device);
            case gainMonoRow:          return std::make_unique<GainControlAudioProcessor> (0);
            case gainStereoRow:        return std::make_unique<GainControlAudioProcessor> (2);
            case gainMonoToStereoRow:  return std::make_unique<GainControlAudioProcessor> (1);
            case midiFilePlayerRow:    return std::make_unique<MidiFilePlayerAudioProcessor> (true);
            case scriptletRow:         return std::make_unique<ScriptletProcessor>();
            case midiFilterRow:        return std::make_unique<MidiFilterProcessor>();
            case constrainerRow:       return std::make_unique<MidiChannelRemapperProcessor>();
            case systemActionsRow:     return std::make_unique<KVSystemControlProcessor>();
            case samplerGeneratorRow:  return std::make_unique<AutoSampleGeneratorProcessor>();
            case samplerRecorderRow:   return std::make_unique<AutoSampleRecorderProcessor>();
            case pitchDetectorRow:     return std::make_unique<PitchDetectorAudioProcessor>();
            case midiOutRow:           return std::make_unique<MIDIMessageSender> (device);
            case midiMonitorRow:       return std::make_unique<MIDIMonitorProcessor>();
            case audioFilePlayerRow:   return std::make_unique<AudioFilePlayerAudioProcessor> (false);
            case mixer8Row:            return std::make_unique<AudioMixerProcessor> (0);
            case mixer16Row:           return std::make_unique<AudioMixerProcessor> (1);
            case mixer4Row:            return std::make_unique<AudioMixerProcessor> (2);
            case mixer20Row:           return std::make_unique<AudioMixerProcessor> (3);
            case mixer24Row:           return std::make_unique<AudioMixerProcessor> (4);
            case mixer32Row:           return std::make_unique<AudioMixerProcessor> (5);
            case toGlobalRow:          return std::make_unique<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor> (-1, true, true);
            case fromGlobalRow:        return std::make_unique<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor> (-1, true, false);
            case commentRow:           return std::make_unique<CommentProcessor>();
            case streamingPlayerRow:   return std::make_unique<StreamingAudioFilePlayerProcessor>();
            default:                   return nullptr;
        }
    }

    bool hasMidiOutputDevice()
    {
        return ! juce::MidiOutput::getAvailableDevices().isEmpty();
    }

    bool isDisabled (const juce::String& device, bool input)
    {
        auto& services = EngineServices::getInstance();
        return services.isMidiPortDisabled != nullptr && services.isMidiPortDisabled (device, input);
    }
}

InternalPluginFormat::InternalPluginFormat()
{
    LifecycleTrace::created ("InternalPluginFormat");

    for (int row = 0; row < numDescriptions; ++row)
    {
        if (row == midiOutRow && ! hasMidiOutputDevice())
            continue;

        if (auto block = makeBlock (row, {}))
        {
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
                d.uniqueId = d.deprecatedUid = d.name.hashCode();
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
    return juce::isPositiveAndBelow (index, numDescriptions) ? &descriptions[index] : nullptr;
}

void InternalPluginFormat::getAllTypes (juce::OwnedArray<juce::PluginDescription>& results)
{
    results.clear (true);

    static const int menuRows[] = { gainStereoRow, gainMonoRow, gainMonoToStereoRow, mixer4Row, mixer8Row, mixer16Row,
                                    mixer20Row, mixer24Row, mixer32Row, midiMonitorRow, midiFilterRow, constrainerRow,
                                    scriptletRow, audioFilePlayerRow, midiFilePlayerRow, toGlobalRow, fromGlobalRow,
                                    systemActionsRow, samplerGeneratorRow, samplerRecorderRow, commentRow,
                                    streamingPlayerRow };

    for (auto row : menuRows)
        results.add (new juce::PluginDescription (descriptions[row]));

    auto midiInEntry = [&] (const juce::String& device, const juce::String& shownName)
    {
        auto* d = results.add (new juce::PluginDescription (descriptions[midiInRow]));
        d->descriptiveName = device;
        d->name << " (" << shownName << ")";
    };

    midiInEntry ("OMNI", "OMNI");

    auto& services = EngineServices::getInstance();

    for (auto& device : juce::MidiInput::getAvailableDevices())
    {
        if (isDisabled (device.name, true))
            continue;

        auto alias = services.getRigAliasForMidiDevice != nullptr ? services.getRigAliasForMidiDevice (device.name)
                                                                  : juce::String();
        midiInEntry (device.name, alias.isNotEmpty() ? alias : device.name);
    }

    for (auto& device : juce::MidiOutput::getAvailableDevices())
    {
        if (isDisabled (device.name, false))
            continue;

        auto* d = results.add (new juce::PluginDescription (descriptions[midiOutRow]));
        d->descriptiveName = device.name;
        d->name << " (" << device.name << ")";
    }

    midiInEntry ("OSC", "OSC");

    // Without a MIDI output device the MIDI Out row is empty; the OSC entry is still
    // offered, built from a block of its own, so that it can be created.
    auto midiOut = descriptions[midiOutRow];

    if (midiOut.name.isEmpty())
    {
        MIDIMessageSender sender ({});
        sender.fillInPluginDescription (midiOut);
    }

    auto* osc = results.add (new juce::PluginDescription (midiOut));
    osc->descriptiveName = "OSC";
    osc->category = "MIDI OUT Processor";
    osc->name << " (OSC)";
}

std::unique_ptr<juce::AudioPluginInstance> InternalPluginFormat::createInternalBlock (const juce::PluginDescription& d,
                                                                                     double sampleRate, int blockSize) const
{
    std::unique_ptr<juce::AudioPluginInstance> block;
    const auto& n = d.name;

    auto named = [&] (int row) { return n == descriptions[row].name && n.isNotEmpty(); };

    if (named (audioOutputRow))
        block = makeBlock (audioOutputRow, {});
    else if (named (audioInputRow))
        block = makeBlock (audioInputRow, {});
    else if (n.startsWith (MIDIMessageReceiver::baseName))
        block = makeBlock (midiInRow, d.descriptiveName);

    if (block == nullptr)
        for (int row : { pitchDetectorRow, gainMonoRow, gainStereoRow, gainMonoToStereoRow, midiFilePlayerRow,
                         scriptletRow, midiFilterRow, constrainerRow, systemActionsRow, samplerGeneratorRow,
                         samplerRecorderRow, commentRow, midiMonitorRow })
            if (named (row))
            {
                block = makeBlock (row, {});
                break;
            }

    if (block == nullptr && n.startsWith (MIDIMessageSender::baseName))
        block = makeBlock (midiOutRow, d.descriptiveName);

    if (block == nullptr)
        for (int row : { audioFilePlayerRow, streamingPlayerRow, mixer4Row, mixer8Row, mixer16Row, mixer20Row,
                         mixer24Row, mixer32Row })
            if (named (row))
            {
                block = makeBlock (row, {});
                break;
            }

    if (block == nullptr && d.fileOrIdentifier.isNotEmpty())
    {
        if (d.fileOrIdentifier == descriptions[toGlobalRow].fileOrIdentifier)
            block = makeBlock (toGlobalRow, {});
        else if (d.fileOrIdentifier == descriptions[fromGlobalRow].fileOrIdentifier)
            block = makeBlock (fromGlobalRow, {});
    }

    if (block != nullptr)
    {
        block->setRateAndBufferSizeDetails (sampleRate, blockSize);
        block->prepareToPlay (sampleRate, blockSize);
    }

    return block;
}

void InternalPluginFormat::createPluginInstance (const juce::PluginDescription& description, double initialSampleRate,
                                                 int initialBufferSize, PluginCreationCallback callback)
{
    auto block = createInternalBlock (description, initialSampleRate, initialBufferSize);

    if (block != nullptr)
        callback (std::move (block), {});
    else
        callback (nullptr, creationError);
}
