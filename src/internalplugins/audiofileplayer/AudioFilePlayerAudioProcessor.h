#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "engine/MetronomeClickPlayer.h"
#include "internalplugins/audiofileplayer/SamplerLaneSet.h"

#include <atomic>

/**
    The Audio File Player block: eight sample lanes decoded into memory that start and
    loop together, the longest one (the master lane) setting the loop length and the
    block's own tempo; bar, beat, sixteenth and tick counters of that tempo; a MIDI
    click on every beat, added to the MIDI that passes through the block; lanes heard together ("Multi") or one at a time ("Single");
    and, optionally, following the start and stop of the host's play head. Everything a
    performer can change is one of 58 parameters, so widgets, scripts and OSC drive it.

    The same class is the metronome's click player (headless: no reports, no timer, no
    MIDI clicks; loop off and lane 1 on output 1).

    Loading decodes into a new lane first and swaps it in without stopping the block
    (SamplerLaneSet), so other lanes keep playing while a file loads.

    Threads: loading, state and editor calls on the message thread; processBlock on the
    audio thread. Transport calls (play, stop, rewindToStart, setPlayheadPosition) may
    come from any thread, the metronome's from the audio thread: they only post
    requests that the next audio block carries out. Reports to parameter listeners made
    on the audio thread are delivered later by the block's timer.
*/
class AudioFilePlayerAudioProcessor : public InternalBlockProcessor,
                                      public MetronomeClickPlayer,
                                      private juce::AsyncUpdater,
                                      private juce::Timer
{
public:
    explicit AudioFilePlayerAudioProcessor (bool headless);
    ~AudioFilePlayerAudioProcessor() override;

    enum ParameterIndex
    {
        playStopParameter = 0,
        playFromBeginningParameter = 1,
        playFromMarkerParameter = 2,
        loopParameter = 3,
        playheadParameter = 4,
        markerParameter = 5,
        setMarkerParameter = 6,
        clickParameter = 7,
        playModeParameter = 8,
        laneActiveParameter = 9,
        laneOneShotParameter = 17,
        laneVolumeParameter = 25,
        laneOutputParameter = 33,
        laneFilenameParameter = 41,
        laneLengthParameter = 49,
        largestLengthParameter = 57,
        numParameters = 58
    };

    static constexpr int firstLaneVolumeParameter = laneVolumeParameter;
    static constexpr int numLanes = SamplerLaneSet::numLanes;

    //==============================================================================
    // Host overrides
    const juce::String getName() const override   { return "Audio File Player"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    bool hasEditor() const override                { return ! headless; }
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool wantsUnthrottledParameterUpdates (int index) override;

    int getNumParameters() override   { return numParameters; }
    float getParameter (int index) override;
    void setParameter (int index, float value) override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;

    //==============================================================================
    // Transport
    void play() noexcept;
    void stop() noexcept;
    void rewindToStart() noexcept;
    void setPlayheadPosition (float fraction) noexcept;
    bool isPlaying() const noexcept   { return playing.load(); }
    bool isHeadless() const noexcept  { return headless; }
    float getPlayheadFraction() const noexcept   { return playheadPosition.load(); }

    /** Whether the block starts and stops with the host's play head (no parameter). */
    bool isFollowingGlobalPlayhead() const noexcept   { return useGlobalPlayhead.load(); }
    void setFollowsGlobalPlayhead (bool follow) noexcept   { useGlobalPlayhead = follow; }

    //==============================================================================
    // Lanes
    /** Switches a lane on or off; in single-lane mode switching one on switches the
        others off, from the next audio block. */
    void setLaneActive (int lane, bool active);

    /** Loads a sound file into a lane; `path` is what the lane keeps and the state
        stores. Shows the "Error" alert and returns false when it cannot. */
    bool loadLaneFile (int lane, const juce::String& path, const juce::File& file);

    /** Loads WAV data into lane 1 (no alert when it cannot be read). */
    bool loadFirstLaneFromStream (std::unique_ptr<juce::InputStream> wavData);

    /** Empties a lane, keeping its settings; its beats and bars go back to 4 and 1. */
    void unloadLane (int lane);

    const SamplerLaneSet& getLanes() const noexcept   { return lanes; }
    SamplerLaneSet& getLanes() noexcept               { return lanes; }

    /** Beats per bar and bars of a lane's file; the tempo follows when it is master.
        Values below 1 count as 1. */
    void setLaneBeatsAndBars (int lane, int beats, int bars);

    /** The same from the editor's pickers: refused (false, nothing stored) for an empty
        lane, a value below 1, or a beat the click could not divide (under 964 samples
        at the file's own rate); the editor is refreshed either way. */
    bool trySetLaneBeatsAndBars (int lane, int beats, int bars);

    int getMasterLane() const noexcept                 { return masterLane.load(); }
    float getBpm() const noexcept                      { return bpm.load(); }
    juce::uint64 getSamplesPerBeat() const noexcept    { return samplesPerBeat.load(); }
    bool isLooping() const noexcept                    { return loop.load(); }
    bool isClickActive() const noexcept                { return clickActive.load(); }
    double getPositionSamples() const noexcept         { return positionSamples.load(); }

    struct Counters { juce::int64 bar = 1, beat = 1, sixteenth = 0, tick = 0; int tickCount = 0; };
    Counters getCounters() const noexcept;

    /** The MIDI click notes (channel 1..16, note, velocity, length in fractions of a beat). */
    struct ClickNote { int channel = 1, note = 60, velocity = 64, length = 1; };
    ClickNote getClickNote (bool accent) const noexcept;
    void setClickNote (bool accent, ClickNote note);

    //==============================================================================
    /** "no output", "Output 1 & 2" .. "Output 7 & 8", "Output 1" .. "Output 8". */
    static juce::String getOutputName (int output);

    /** The block's output channels of an assignment (first -1 for none; second -1 for
        the mono ones); false and nothing written outside 0..12. */
    static bool getOutputChannels (int output, int& first, int& second, bool& stereo);

    /** "hh:mm:ss:cc". */
    static juce::String formatTime (float seconds);

    /** The volume text: "-∞" or the level in dB with one decimal directly followed by "dB". */
    static juce::String volumeText (float gain);

    //==============================================================================
    // The lane set as the metronome's click
    bool loadClickFile (const juce::String& name, const juce::String& path) override   { return loadLaneFile (0, name, juce::File (path)); }
    bool loadClickFromStream (std::unique_ptr<juce::InputStream> wavData) override       { return loadFirstLaneFromStream (std::move (wavData)); }
    void setClickActive (bool active) override                                          { setLaneActive (0, active); }
    void setClickLevel (float level) override                                           { setParameter (firstLaneVolumeParameter, level); }
    void playClick() noexcept override                                                  { play(); }
    void stopClick() noexcept override                                                  { stop(); }
    void rewindClick() noexcept override                                                { rewindToStart(); }
    bool isClickSilent() const noexcept override                                        { return ! playing.load() && voicesStopped.load(); }
    void setStartFlag (std::atomic<bool>* flag) noexcept override                       { startFlag.store (flag); }

    /** Called on the message thread after every change that an editor shows. */
    std::function<void()> onRefresh;

    /** The format manager that decodes lane files, shared by every player. */
    static juce::AudioFormatManager& formatManager();

private:
    class Parameter;

    static BusesProperties makeBuses();
    void report (int index, float value);
    void reportLaneFile (int lane);
    void showLoadAlert (const juce::String& message);

    /** The lanes' memory budget as the block's engine context gives it. */
    juce::int64 getMemoryBudgetBytes() const;

    void findMasterLane();
    void setMasterLane (int lane);
    void updateTempo (juce::uint64 newSamplesPerBeat);
    void updatePlayheadCounters (double position) noexcept;
    double pitchRatioFor (const SamplerLaneProcessor& lane) const noexcept;

    // Audio thread.
    void applyTransportRequests() noexcept;
    void startAllLanes (juce::int64 position) noexcept;
    void stopAllVoices() noexcept;
    void mixLanes (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    void renderLanes (juce::AudioBuffer<float>& buffer, int start, int n) noexcept;
    void generateClicks (juce::MidiBuffer& midi, int n) noexcept;
    void endOfRun() noexcept;
    void rewindNow() noexcept;

    /** True while the block's editor is open and MIDI learn, or the widget inspector's
        parameter learn, waits for something to move (message thread). */
    bool isLearningWithEditorOpen() const;

    void handleAsyncUpdate() override;
    void timerCallback() override;

    const bool headless;
    SamplerLaneSet lanes;

    std::atomic<bool> playing { false }, clickActive { false }, loop { true }, useGlobalPlayhead { false };

    // False from a start of the lanes' voices until they are stopped again (audio thread).
    std::atomic<bool> voicesStopped { true };

    // Raised after every start (setStartFlag).
    std::atomic<std::atomic<bool>*> startFlag { nullptr };
    std::atomic<float> playheadPosition { 0.0f }, markerPosition { 0.0f };
    std::atomic<double> positionSamples { 0.0 };
    std::atomic<int> masterLane { -1 };
    std::atomic<juce::int64> masterLengthSamples { -1 };
    std::atomic<double> speedRatio { 1.0 };
    double preparedSampleRate = 44100.0;
    std::atomic<float> bpm { 120.0f };
    std::atomic<juce::uint64> samplesPerBeat { 0 };
    std::atomic<int> masterBeats { 4 };

    // Counters (written by the audio thread, or the message thread while stopped).
    std::atomic<juce::int64> bar { 1 }, beat { 1 }, sixteenth { 0 }, tick { 0 };
    std::atomic<int> tickCount { 0 };

    std::atomic<int> beatChannel { 1 }, beatNote { 60 }, beatVelocity { 64 }, beatNoteLength { 1 };
    std::atomic<int> accentChannel { 1 }, accentNote { 60 }, accentVelocity { 127 }, accentNoteLength { 2 };

    // Click state (audio thread).
    juce::int64 lastClickBeat = 0;
    juce::uint64 clickCountdown = 0;
    bool accentNoteOn = false, beatNoteOn = false;

    // Requests for the next audio block.
    std::atomic<double> seekRequest { -1.0 };
    std::atomic<bool> restartRequest { false }, resetClickRequest { false };

    // Reports and refreshes asked for on the audio thread, delivered by the timer.
    std::atomic<juce::uint64> deferredReports { 0 };
    std::atomic<bool> refreshRequested { false };
    int timerTicks = 0;
    bool restoringState = false;

    std::atomic<int> pendingMomentaryParameter { -1 };

    juce::AudioBuffer<float> scratch;
    int scratchSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerAudioProcessor)
};
