/*
 * Fills the engine's registry with factories for the plug-in kinds listed below, so that a block
 * can be built from its kind alone. Registering builds no block: a lambda makes a new instance
 * when the registry calls it. Several kinds share one class and differ only in the constructor
 * argument.
 */
#include "internalplugins/InternalPluginKinds.h"

#include "engine/InternalPluginRegistry.h"
#include "internalplugins/AudioMixerProcessor.h"
#include "internalplugins/autosampler/AutoSampleGeneratorProcessor.h"
#include "internalplugins/autosampler/AutoSampleRecorderProcessor.h"
#include "internalplugins/CommentProcessor.h"
#include "internalplugins/GainControlAudioProcessor.h"
#include "internalplugins/KVSystemControlProcessor.h"
#include "internalplugins/MIDIMonitorProcessor.h"
#include "internalplugins/MidiChannelRemapperProcessor.h"
#include "internalplugins/MidiFilterProcessor.h"
#include "internalplugins/PitchDetectorAudioProcessor.h"
#include "internalplugins/ScriptletProcessor.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/audiofileplayer/AudioFilePlayerAudioProcessor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "internalplugins/midifileplayer/MidiFilePlayerEngine.h"

void registerInternalPluginKinds()
{
    using R = InternalPluginRegistry;

    // Adapts a maker without parameters to the registry's signature: the string passed in is
    // ignored, and make is copied into the stored function, so it outlives this call.
    auto kind = [] (R::Kind k, std::function<std::unique_ptr<juce::AudioPluginInstance>()> make)
    {
        R::registerKind (k, [make] (const juce::String&) { return make(); });
    };

    // The argument picks the variant and does not follow the order of the lines: 0 is mono, 2
    // stereo, 1 mono to stereo.
    kind (R::gainMono,          [] { return std::make_unique<GainControlAudioProcessor> (0); });
    kind (R::gainStereo,        [] { return std::make_unique<GainControlAudioProcessor> (2); });
    kind (R::gainMonoToStereo,  [] { return std::make_unique<GainControlAudioProcessor> (1); });
    kind (R::midiFilePlayer,    []
    {
        auto player = std::make_unique<MidiFilePlayerAudioProcessor> (true);
        // Called before the player is handed over, so the caller never gets one without it.
        player->leadGigOfRackspace();
        return player;
    });
    kind (R::scriptlet,         [] { return std::make_unique<ScriptletProcessor>(); });
    kind (R::midiFilter,        [] { return std::make_unique<MidiFilterProcessor>(); });
    kind (R::constrainer,       [] { return std::make_unique<MidiChannelRemapperProcessor>(); });
    kind (R::systemActions,     [] { return std::make_unique<KVSystemControlProcessor>(); });
    kind (R::samplerGenerator,  [] { return std::make_unique<AutoSampleGeneratorProcessor>(); });
    kind (R::samplerRecorder,   [] { return std::make_unique<AutoSampleRecorderProcessor>(); });
    kind (R::pitchDetector,     [] { return std::make_unique<PitchDetectorAudioProcessor>(); });
    kind (R::midiMonitor,       [] { return std::make_unique<MIDIMonitorProcessor>(); });
    kind (R::audioFilePlayer,   [] { return std::make_unique<AudioFilePlayerAudioProcessor> (false); });
    // The argument is a variant number, not a channel count: mixer8 is 0 and mixer4 is 2. Swapping
    // two of them would build the wrong mixer for a kind.
    kind (R::mixer8,            [] { return std::make_unique<AudioMixerProcessor> (0); });
    kind (R::mixer16,           [] { return std::make_unique<AudioMixerProcessor> (1); });
    kind (R::mixer4,            [] { return std::make_unique<AudioMixerProcessor> (2); });
    kind (R::mixer20,           [] { return std::make_unique<AudioMixerProcessor> (3); });
    kind (R::mixer24,           [] { return std::make_unique<AudioMixerProcessor> (4); });
    kind (R::mixer32,           [] { return std::make_unique<AudioMixerProcessor> (5); });
    kind (R::comment,           [] { return std::make_unique<CommentProcessor>(); });
    kind (R::streamingPlayer,   [] { return std::make_unique<StreamingAudioFilePlayerProcessor>(); });

    // The same class as audioFilePlayer, made with true instead of false and registered apart from
    // the kinds.
    R::registerClickPlayer ([] { return std::make_unique<AudioFilePlayerAudioProcessor> (true); });
}
