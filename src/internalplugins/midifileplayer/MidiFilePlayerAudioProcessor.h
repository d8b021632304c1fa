#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/ManualMidiSequenceHelper.h"
#include "internalplugins/MidiFileManager.h"
#include "midi/MultiChannelMidiEventTracker.h"

#include <array>
#include <atomic>
#include <functional>

class MidiFilePlayerEngine;
class MidiFilePlayerAudioProcessor;

/** The MIDI File Player's stepping by hand over one song slot's file model. */
class FingerTapSequencer : public ManualMidiSequenceHelper
{
public:
    explicit FingerTapSequencer (MidiFileManager& model) : ManualMidiSequenceHelper (&model) {}
    ~FingerTapSequencer() override   { manager = nullptr; }
};

/** One of the player's 128 song slots: a MIDI file with its own settings. */
class MidiFilePlayerSongSlot
{
public:
    explicit MidiFilePlayerSongSlot (MidiFilePlayerAudioProcessor& owner);

    bool isLoaded() const noexcept   { return manager.isLoaded(); }

    /** The tick where playback ends: the end position when it is used, else the length. */
    juce::uint64 getEndTick() const noexcept    { return manager.useEnd ? manager.endTick : manager.length; }

    /** The tick where playback starts: the start position when it is used, else 0. */
    juce::uint64 getStartTick() const noexcept  { return manager.useStart ? manager.startTick : 0; }

    MidiFilePlayerAudioProcessor& owner;
    MidiFileManager manager;
    FingerTapSequencer fingerTap { manager };
    bool blockProgramChanges = false;
    bool generalMidiMode = false;
};

/**
    The internal block "MIDI File Player": plays standard MIDI files from 128 song slots
    into its MIDI output at its own tempo (the song's, the gig's or a manual one),
    starting and stopping with the global play head when asked. Everything it does is a
    plug-in parameter (537 of them, by index), so widgets, MIDI learn, OSC and scripts
    drive it like any plug-in.

    Its position is not the play head's: every block adds the time since the previous
    block, at the player's tempo, to a tick position (the tick at the block's start).
    The time is the block's own audio clock (the samples it has processed), so the song
    keeps in step with the audio it is heard with even when the device runs a little
    slower or faster than the wall clock: each block plays the events whose ticks fall
    within the ticks it spans, each at its own sample (a quantisation step's events all
    at the step's sample). On a clock of its own (setClock, tests) a block plays what
    became due by its start, all at the block's start.

    Play states: Stopped -> (Play 1) StartRequested -> (next block: rewind, tempo)
    Playing -> (Play 0, another song, the play head's stop with sync) StopRequested ->
    (next block: panic) Stopped; at the end without loop it stops, or with start/stop
    sync it waits silently for the play head to stop.

    Threads and locks:
    - processBlock on the audio thread under the processor's callback lock. It allocates
      nothing for messages of up to 8 bytes and takes no lock of ours: what it reports
      to parameter listeners, the editor and the gig's tempo it leaves in atomics that
      the player's timer delivers on the message thread.
    - setParameter on any thread; changes of a song's settings, song selection and
      loading take the callback lock (re-entrant), so they land between blocks.
    - Messages made off the audio thread (finger taps, resets, the release of a disabled
      track) go through a small queue under a spin lock that the audio thread only tries;
      what it cannot take waits for the next block.
*/
class MidiFilePlayerAudioProcessor : public InternalBlockProcessor,
                                     public MidiFileManagerChangeListener,
                                     private juce::Timer
{
public:
    static constexpr int numSlots = 128;
    static constexpr int numTrackParameters = 128;

    enum ParameterIndex
    {
        songNumberParameter = 0, songDisplayModeParameter, reserved1Parameter, playParameter,
        prevSongNameParameter, nextSongNameParameter, gotoPrevSongParameter, gotoNextSongParameter,
        loopParameter, midiTempoParameter, quantizationParameter, startStopSyncParameter,
        loopStartParameter, loopEndParameter,
        blockProgramChangesParameter = 18, generalMidiModeParameter, barBeatDisplayParameter, currentPositionParameter,
        firstTrackParameter = 22,
        lastTrackParameter = firstTrackParameter + 4 * numTrackParameters - 1,
        stepForwardParameter = 534, stepResetParameter, manualBpmParameter,
        numParameters
    };

    /** Offsets within a track's group of four parameters. */
    enum TrackParameter { trackEnable = 0, trackName, mappingEnable, mapChannelNumber };

    enum class PlayState { StartRequested, Playing, StopRequested, Stopped };

    /** A millisecond clock (tests set a manual one). */
    using Clock = double (*)();

    /** createSongSlots false makes the instance the format describes itself with. */
    explicit MidiFilePlayerAudioProcessor (bool createSongSlots, MidiFilePlayerEngine* engine = nullptr);
    ~MidiFilePlayerAudioProcessor() override;

    /** Leads the gig of the rackspace the player is in (the application's players),
        instead of the engine handed to the constructor. */
    void leadGigOfRackspace();

    //==============================================================================
    const juce::String getName() const override                 { return "MIDI File Player"; }
    void prepareToPlay (double sampleRate, int maxBlockSize) override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock&) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool supportsUserPresets() override                          { return true; }
    bool supportsSoundDesigner() override                        { return false; }
    bool wantsUnthrottledParameterUpdates (int index) override;

    int getNumParameters() override                              { return numParameters; }
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float value) override;

    //==============================================================================
    /** The slot of the selected song, or null. */
    MidiFilePlayerSongSlot* getCurrentSong() const noexcept;
    MidiFilePlayerSongSlot* getSlot (int slot) const noexcept    { return songSlots[slot]; }
    int getNumSlots() const noexcept                             { return songSlots.size(); }
    int getSelectedSongIndex() const noexcept                    { return songIndex.load(); }

    /** Makes the slot (0..127) the current song; stops playback. */
    void selectSong (int slot);

    /** Loads the file (or, when it does not exist, the stored bytes) into the slot (-1:
        the first free one); returns the slot or -1. The settings start from defaults. */
    int loadMidiFileIntoSlot (const juce::String& path, const juce::MemoryBlock* storedData, int slot);

    /** Why the last load of loadMidiFileIntoSlot failed (empty after a success). */
    juce::String getLastLoadError() const                        { return lastLoadError; }

    void requestStop();
    void requestPanic() noexcept                                 { panicRequested = true; }

    juce::String getTotalLengthText() const;
    static juce::String getTempoModeName (int mode);
    static juce::String getQuantizationName (int index);
    static int quantizationToChoiceIndex (int divisions) noexcept;

    PlayState getPlayState() const noexcept                      { return playState.load(); }
    bool isPlayingSide() const noexcept;
    double getPosition() const noexcept                          { return position.load(); }
    double getCurrentTempo() const noexcept                      { return currentTempo.load(); }
    double getManualBpm() const noexcept                         { return manualBpm.load(); }
    int getTempoMode() const noexcept                            { return tempoMode.load(); }
    bool isStartStopSync() const noexcept                        { return startStopSync.load(); }

    /** Sets the manual tempo (20..640) as the editor's BPM field does. */
    void applyManualTempo (double bpm);

    /** Announces the value 0 of every track parameter to the listeners, without
        changing the tracks (before a song is removed). Message thread. */
    void announceTrackParametersCleared();

    /** Tells the editor about a new tempo and reports ManualBPM. */
    void notifyTempoChanged();

    /** Delivers what other threads left for the message thread: parameter reports, the
        gig's tempo, instrument names and the editor's updates (the timer calls it). */
    void deliverPendingUpdates();

    /** The clock; null: the milliseconds of audio the block has processed. */
    void setClock (Clock c) noexcept                             { clock = c; }

    //==============================================================================
    void positionChanged (int bar, int beat, int numerator, int denominator) override;
    void trackInstrumentChanged (int track) override;

    /** Shows a song of a restored state that could not be loaded (the title is "MIDI
        Songfile Missing" when neither its file nor a stored copy was found, else
        songNotLoadedTitle with the reason); tests catch it here. Empty: a warning box. */
    std::function<void (const juce::String& message)> onWarning;

    /** The title of the box for a song whose file was there but refused. */
    static constexpr const char* songNotLoadedTitle = "MIDI Songfile Not Loaded";

    /** The General MIDI Level 1 name of the program (0..127). */
    static juce::String getGeneralMidiName (int program);

private:
    class Parameter;

    juce::OwnedArray<MidiFilePlayerSongSlot> songSlots;
    MidiFilePlayerEngine* engine = nullptr;
    std::unique_ptr<MidiFilePlayerEngine> ownEngine;
    Clock clock = nullptr;

    std::atomic<int> songIndex { -1 };
    int bankIndex = 0;
    std::atomic<PlayState> playState { PlayState::Stopped };
    std::atomic<double> position { 0.0 };
    double lastClockTime = -1.0;
    double processedMs = 0.0;   // audio thread
    std::atomic<double> songTempo { 120.0 }, currentTempo { 120.0 }, manualBpm { 120.0 };
    std::atomic<int> tempoMode { 0 }, songDisplayMode { 0 };
    std::atomic<bool> startStopSync { false };
    std::atomic<int> displayBar { 1 }, displayBeat { 1 };
    std::array<bool, 16> usedChannels {};
    MultiChannelMidiEventTracker tracker;
    std::atomic<bool> panicRequested { false };
    juce::String lastLoadError;
    bool lastLoadFoundNothing = false;   ///< the last failed load found neither file nor copy

    // Messages queued off the audio thread for the next block.
    static constexpr int queueCapacity = 1024;
    juce::SpinLock queueLock;
    std::array<juce::MidiMessage, queueCapacity> queued;
    int numQueued = 0;
    void queueMessage (const juce::MidiMessage&);
    void queueChannelResets();

    // Left for the message thread by other threads.
    enum PendingReport : juce::uint32
    {
        reportPlay = 1, reportBarBeat = 2, reportPosition = 4, reportManualBpm = 8,
        reportAllTracks = 16, reportSongNames = 32, editorRefresh = 64, editorTempo = 128,
        editorSongItems = 256
    };
    std::atomic<juce::uint32> pendingReports { 0 };
    std::atomic<double> pendingGigTempo { 0.0 };
    std::array<std::atomic<juce::uint32>, 4> pendingTrackItems {};
    std::array<std::atomic<int>, numTrackParameters> pendingInstrument {};
    std::atomic<bool> positionPending { false };
    std::atomic<int> shownBar { 1 }, shownBeat { 1 }, shownNumerator { 4 }, shownDenominator { 4 };

    double now() const noexcept;
    bool onMessageThread() const noexcept;
    void report (int index, float value);
    void leaveForMessageThread (juce::uint32 what) noexcept   { pendingReports.fetch_or (what); }
    void setGigTempo (double bpm);
    void postTrackItem (int track) noexcept;
    void postRefresh() noexcept                               { leaveForMessageThread (editorRefresh); }
    void timerCallback() override                             { deliverPendingUpdates(); }

    void rewindSong (MidiFilePlayerSongSlot&);
    void applyTempoMode (MidiFilePlayerSongSlot&);
    void advanceClock (MidiFilePlayerSongSlot&, juce::MidiBuffer&, int numSamples, double hostBpm);
    void playStep (MidiFilePlayerSongSlot&, juce::MidiBuffer&, int numSamples, double hostBpm, double ticksPerSample, double endTick);
    void emitMessage (MidiFilePlayerSongSlot&, const juce::MidiMessage&, MultiChannelMidiEventTracker& trackTracker,
                      int track, int samplePosition, juce::MidiBuffer&);
    void stopAtEnd (juce::MidiBuffer&);
    void releaseHeldNotes (juce::MidiBuffer&);
    void sendPanic (juce::MidiBuffer&);
    void stepForward();
    void fingerTapStep (MidiFilePlayerSongSlot&);
    void stepReset();
    static bool isSongSettingParameter (int index) noexcept;
    float getSongParameter (const MidiFilePlayerSongSlot&, int index);
    void showMissingSongWarning (const juce::String& message, const juce::String& title = "MIDI Songfile Missing");
    void setTrackParameter (MidiFilePlayerSongSlot&, int track, int which, float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerAudioProcessor)
};
