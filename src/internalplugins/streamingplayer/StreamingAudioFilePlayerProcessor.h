#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/TrackStreamer.h"

#include <array>
#include <atomic>

/**
    The Streaming Audio File Player block: plays long audio files from disk, one track
    of a track list at a time, into a stereo output. Tracks carry cue markers, whose
    actions are queued for the "ActionScheduler" thread when playback enters them and
    which serve as jump targets, and at most one loop region. Everything a performer
    controls is one of 22 parameters, so widgets, MIDI learn, OSC and scripts reach it
    alike; trigger parameters act once per change and are re-armed (set back to 0) by
    the next audio block.

    The audio thread neither opens files, allocates nor waits: the current file is read
    ahead by the block's worker thread (TrackStreamer), a track is opened by the thread
    that selects it (the worker when Auto Play Next Track moves on at the end of a
    track), the markers are read under a lock the audio thread only tries, fired
    markers are handed to the worker through a lock-free queue (the worker copies their
    actions into the scheduler), and parameter reports made on the audio thread are
    delivered by a timer on the message thread.

    What the performer edits in the editor (tracks added, removed, moved or given a
    volume; markers added, moved, renamed or removed; a marker's actions saved) marks
    the gig of the block's rackspace changed, so that closing it asks to save.

    Threads: processBlock on the audio thread; parameter changes on any thread (they
    run audioProcessorParameterChanged there, never on the audio thread); the track
    list and the state on the message thread; the worker thread reads ahead, stops,
    moves to the next track and hands fired markers on.
*/
class StreamingAudioFilePlayerProcessor : public InternalBlockProcessor,
                                          public juce::AudioProcessorListener,
                                          private juce::Timer,
                                          private juce::Thread
{
public:
    StreamingAudioFilePlayerProcessor();
    ~StreamingAudioFilePlayerProcessor() override;

    enum ParameterIndex
    {
        muteParameter = 0,
        loopParameter,
        autoPlayNextParameter,
        playParameter,
        nextTrackParameter,
        previousTrackParameter,
        rewindParameter,
        rewindToBeginningParameter,
        forwardParameter,
        volumeParameter,
        notifyPositionParameter,
        positionParameter,
        trackIndexParameter,
        trackNameParameter,
        numberOfTracksParameter,
        hostSyncParameter,
        nextMarkerParameter,
        previousMarkerParameter,
        triggeredMarkerParameter,
        goToMarkerParameter,
        triggerMarkerActionsParameter,
        numberOfMarkersParameter,
        numParameters
    };

    static constexpr float minimumVolume = 0.00025119f, maximumVolume = 1.9953f;

    //==============================================================================
    const juce::String getName() const override   { return "Streaming Audio File Player"; }
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    static void fillDescription (juce::PluginDescription& description);
    bool wantsUnthrottledParameterUpdates (int index) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    int getNumPrograms() override                             { return 1; }
    const juce::String getProgramName (int) override          { return {}; }
    void setCurrentProgram (int) override                     {}

    /** Sets a parameter by index and tells its listeners (the old index-based call). */
    void setParameterByIndex (int index, float value);

    /** The value of a parameter by index. */
    float getParameterValue (int index) const;

    //==============================================================================
    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}

    //==============================================================================
    /** Moves the play position (seconds; ignored before prepareToPlay), updates the
        Position parameter and, when notify is true, sends positionBroadcaster. */
    void setPlayPosition (float seconds, bool notify);

    /** Starts or stops playback (see the Play parameter). Not on the audio thread. */
    void setPlaying (bool play);

    /** Previous Marker: to the start of the current section, one further when pressed twice. */
    void jumpToPreviousMarker (bool pressedTwice);

    /** Rewind: back by the seek step, to 0 with toBeginning or while Shift is held. */
    void stepBack (bool toBeginning);

    /** Forgets the marker region last entered (so the region at the position may fire again). */
    void resetMarkerMemory() noexcept           { lastMarkerIndex.store (-1); }

    StreamingTrackList& getTrackList() noexcept     { return trackList; }
    TrackStreamer& getStreamer() noexcept           { return streamer; }
    juce::AudioFormatManager& getFormatManager() noexcept   { return formatManager; }

    bool isPlaying() const noexcept                 { return streamer.isPlaying(); }
    double getPositionSeconds() const noexcept      { return streamer.getPositionSeconds(); }

    /** Waits until the current track is read ahead by at least frames (tests, benchmarks). */
    bool waitForReadAhead (int frames, int timeoutMs = 2000) const;

    /** Waits until the worker has carried out what the audio thread handed it (a stop,
        the next track, fired markers). For tests and benchmarks. */
    bool waitForWorker (int timeoutMs = 2000) const;

    /** Delivers the parameter reports the audio thread left for the timer now. Message thread. */
    void deliverDeferredReports();

    juce::ChangeBroadcaster positionBroadcaster;
    std::atomic<float> levelLeft { 0.0f }, levelRight { 0.0f };
    std::atomic<bool> clipLeft { false }, clipRight { false };
    /** The thumbnail caches of the editor's overview strip and waveform view. Each cache
        runs a thread, so they are made when an editor first asks (message thread), not by a
        block made only to be described. */
    juce::AudioThumbnailCache& getOverviewThumbnailCache();
    juce::AudioThumbnailCache& getWaveformThumbnailCache();
    std::atomic<float> seekStepSeconds { 10.0f };

private:
    std::unique_ptr<juce::AudioThumbnailCache> overviewThumbnailCache, waveformThumbnailCache;

    static constexpr int numTriggers = 7;
    static constexpr int maxScannedMarkers = 1000;
    static constexpr int firedCapacity = 256;

    void createParameters();
    int triggerSlot (int parameterIndex) const noexcept;
    bool isOn (int index) const noexcept              { return getParameterValue (index) >= 0.5f; }
    static int indexFromValue (float value) noexcept  { return (int) std::lround (value * 1000.0f); }

    /** Sets a parameter's value without telling anyone and leaves the report to the
        timer (any thread, the audio thread included). */
    void setQuietly (int index, float value) noexcept;
    void publishSelection();

    /** Hands the loop region (Loop on: the active region, else the whole file) to the
        streamer; a lock-free call, also on the audio thread. */
    void applyLoop (const Track* track) noexcept;
    void selectNeighbour (bool forwards);

    void timerCallback() override;
    void run() override;
    void runWorkerRequests();

    juce::AudioFormatManager formatManager;
    TrackStreamer streamer;
    StreamingTrackList trackList;
    std::array<juce::RangedAudioParameter*, numParameters> parameters {};
    std::vector<bool> unthrottledParameters;

    juce::AudioPlayHead* hostPlayHead = nullptr;
    std::array<std::atomic<bool>, numTriggers> triggerHandled {};
    std::atomic<bool> playRequested { false };
    std::atomic<bool> stopRequested { false }, nextTrackRequested { false }, playAfterNextTrack { false };
    std::atomic<int> lastMarkerCount { -1 };
    std::atomic<float> secondsSincePreviousMarkerPress { 0.0f };
    std::atomic<float> lastNotifiedPosition { 0.0f };
    std::atomic<bool> positionUpdatePending { false };
    int currentMarkerIndex = -1;
    std::atomic<int> lastMarkerIndex { -1 };
    std::atomic<juce::uint32> deferredReports { 0 };
    std::atomic<int> workerBusy { 0 };

    // Markers fired on the audio thread, for the worker to queue their actions.
    juce::AbstractFifo firedFifo { firedCapacity };
    std::array<const Marker*, firedCapacity> firedMarkers {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamingAudioFilePlayerProcessor)
};
