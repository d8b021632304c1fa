#pragma once

#include "engine/RackSpace.h"

#include "engine/AudioCallbackHub.h"

class MetronomeClickPlayer;

/**
    The background rackspace: hidden and always active. Its player is registered first,
    so its graph runs first in every device callback; that graph advances the global
    play head, whose beats (handled by the gig manager) play the metronome's clicks
    through the two headless Audio File Players it holds: the accent player on the
    first beat of a bar, the beat player on the others. Its audio output block carries
    the clicks to the outputs chosen in "metronomeChannels"; its audio input block is
    kept for recording.

    Threads: message thread, like every rackspace; the players' play, stop and rewind
    are called on the audio thread by the beat handler.
*/
class BackgroundRackspace : public RackSpace
{
public:
    /** Builds the rackspace, its two click players with their sounds and level, and
        their routing; the MIDI In block every rackspace gets is removed. */
    explicit BackgroundRackspace (EngineContext& context);
    ~BackgroundRackspace() override;

    bool isGlobalOrBackgroundRackspace() const override   { return true; }
    bool isBackgroundRackspace() const override           { return true; }
    bool isTunerRackspace() const override                { return false; }
    void changed() override {}
    void applyActivationSetting (bool) override {}

    /** True while neither click sounds nor is about to, the inputs are not recorded and
        the graph holds only its own blocks: the play head still moves on (the player
        advances it before asking), so beats and clicks come as before. */
    bool wouldPlayOnlySilence() const noexcept override;

    /** Once a block was left out, the player rests on the callback hub until the graph
        changes, a click player starts or the inputs are recorded (the input block wakes
        the player when its recording starts); the play head moves on meanwhile, since
        the hub moves it before every piece (the player's piece-start step), whether the
        player rests or not. */
    void playSilentBlock (int numSamples) noexcept override;
    void graphTopologyChanged() override;

    /** Loads the accent (beat) click from a file; a missing, empty or folder path, or
        a file that fails to load, gives the built-in click. */
    void loadMetronomeAccentSound (const juce::String& path);
    void loadMetronomeBeatSound (const juce::String& path);

    /** Connects channel 0 of both players to every output of "metronomeChannels"
        (a bit string, most significant digit first: "11" is outputs 1 and 2). */
    void routeMetronomeToOutputs();

    /** Sets the level of both clicks (percent, kept within 0..100). */
    void setMetronomeLevel (int percent);

    /** Stops both players and moves them to their start (audio thread safe). */
    void stopClicks() noexcept;

    /** Cuts a click still sounding and starts the accent or the beat click (audio
        thread safe). */
    void playClick (bool accent) noexcept;

    MetronomeClickPlayer* accentPlayer = nullptr;
    MetronomeClickPlayer* beatPlayer = nullptr;
    juce::uint32 accentNodeId = 0, beatNodeId = 0;

    //==============================================================================
    // Recording the show

    /** Starts recording the inputs (the audio input block's "I_" files), the final
        outputs (the OutputRecorder tap's "O_" files) and, with "recordMIDI", the
        incoming MIDI, into a new folder: "recordFolder" (or the user's default
        recordings folder), the gig's title, the date and minute; a second recording in
        the same minute gets a folder of its own. "MSG_REC" follows. True when both
        sides started, or a recording runs already; otherwise the reasons are in
        getRecordingProblems() and whatever did start keeps recording. Message thread. */
    bool startRecording();

    /** Stops every recorder (each completes its file); "MSG_REC" follows. Nothing
        happens while not recording. Message thread. */
    void stopRecording();

    /** True while the input recorders run (the test that every caller uses). */
    bool isRecording() const;

    /** The folder of the running or last recording. */
    juce::File getRecordingFolder() const   { return recordingFolder; }

    /** What failed when the last recording started. */
    juce::StringArray getRecordingProblems() const   { return recordingProblems; }

    /** The folder a recording starting now would use (before it is made unique). */
    juce::File makeRecordingFolder() const;

    /** The built-in click sounds, complete WAV files kept in the program. */
    static std::unique_ptr<juce::InputStream> createBuiltInClickStream (bool accent);

private:
    juce::File recordingFolder;
    juce::StringArray recordingProblems;
    bool outputRecording = false;

    // What wouldPlayOnlySilence reads of its own, side by side: the graph holds only
    // its own blocks; a click may sound, raised by a player whenever it starts and
    // lowered by the audio thread once it has found both silent, so that it reads the
    // players only while a click plays or is about to. That flag is the player's
    // sound-start flag on the callback hub, so that a click that starts ends a rest.
    std::atomic<bool> onlyOwnBlocks { false };
    AudioCallbackHub::SilenceAwareCallback* hubPlayer = nullptr;
    std::atomic<bool> ownClickFlag { true };   // used only without a player
    std::atomic<bool>* clickMaySound = &ownClickFlag;

    // The piece-start step of a rackspace made outside a gig: moves on the play head of
    // the gig it finds. (Within a gig the hub moves the gig's play head on directly.)
    static void pieceStarts (void* background, int numSamples) noexcept;

    MetronomeClickPlayer* addPlayer (juce::uint32& nodeId);
    void loadClickSound (MetronomeClickPlayer* player, const juce::String& path, bool accent);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundRackspace)
};
