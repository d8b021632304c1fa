#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

/**
    How the internal blocks are made. The engine knows every kind of internal block
    (the rows of the "Internal" format) but builds only its own: the audio input and
    output blocks here, the inter-rackspace blocks (the global rackspace's class) in
    the format (InternalPluginFormat::createBlockOfKind), so that the registry stays
    below the rackspaces. The layers that implement the other kinds register a factory
    for each at start-up, before the first format is built and the first rackspace
    made (the MIDI blocks, the utility and player plug-ins). A kind nobody registered
    has no description in the format and cannot be created.

    The background rackspace's metronome clicks are played by a headless player that
    is registered the same way.

    Threads: register on the message thread before the engine runs; create on the
    message thread (or the thread that loads a gig).
*/
class InternalPluginRegistry
{
public:
    /** The kinds of internal block, in the order of the format's descriptions. */
    enum Kind
    {
        audioInput = 0, audioOutput, midiIn, gainMono, gainStereo, gainMonoToStereo,
        midiFilePlayer, scriptlet, midiFilter, constrainer, systemActions,
        samplerGenerator, samplerRecorder, pitchDetector, midiOut, midiMonitor,
        audioFilePlayer, mixer8, mixer16, mixer4, mixer20, mixer24, mixer32,
        toGlobal, fromGlobal, comment, streamingPlayer,
        numKinds
    };

    /** The names of the MIDI In and MIDI Out blocks start with these. */
    static constexpr const char* midiInBaseName = "MIDI In";
    static constexpr const char* midiOutBaseName = "MIDI Out";

    /** The identifier in every audio mixer block's description. */
    static constexpr const char* audioMixerIdentifier = "424210";

    /** The identifier in the Comment block's description. */
    static constexpr const char* commentIdentifier = "4249";

    /** Makes a block of its kind; device: the MIDI device of a MIDI In or Out block. */
    using Factory = std::function<std::unique_ptr<juce::AudioPluginInstance> (const juce::String& device)>;

    /** Sets how blocks of a kind are made (replacing any earlier factory). */
    static void registerKind (Kind kind, Factory factory);

    /** True once the kind has a factory (the engine's own kinds always have one). */
    static bool isRegistered (Kind kind);

    /** A new block of the kind, not prepared; null when nobody registered the kind, and
        for the inter-rackspace kinds, which the format makes. */
    static std::unique_ptr<juce::AudioPluginInstance> create (Kind kind, const juce::String& device = {});

    /** Sets how the metronome's click players are made. */
    static void registerClickPlayer (std::function<std::unique_ptr<juce::AudioPluginInstance>()> factory);

    /** A new click player (a MetronomeClickPlayer), or null when none is registered. */
    static std::unique_ptr<juce::AudioPluginInstance> createClickPlayer();
};
