#pragma once

#include "internalplugins/InternalBlockProcessor.h"

#include <atomic>
#include <functional>

class AutoSampleRecorderProcessor;

/**
    The Auto Sampler Generator block: plays an instrument note by note so that the
    Auto Sampler Recorder block of the same rackspace records each note into its own
    WAV file.

    Its MIDI output is wired to the instruments to sample; their audio goes into the
    recorder. A run (runSampling, started from the editor) plays one note for every
    note zone and velocity layer: zones of noteInterval keys from the lowest note up,
    each played at its top key (direction Down) or its bottom key (Up), which becomes
    the sample's root; layers from the lowest velocity up in steps of
    (highest - lowest) / velocityCount, the last one at the highest velocity. For each
    note it opens the recorder on a new file named by AutoSampleFileName, sends the
    note-on together with arming the recorder (under the device's audio and MIDI
    callback locks, so the file starts with the block that carries the note), waits
    the note length, sends the note-off, waits the release tail and closes the file.

    The run lives inside one call on the message thread and pumps the message loop
    while it waits, so the editor's Cancel and progress text stay alive. Anything may
    happen meanwhile, so the run holds on to its generator and recorder nodes (neither
    block is deleted under it) and stops at its next check when either has left the
    rackspace, dropping the sample it was recording.

    Settings that would make a run divide by zero or never end (a velocity count or
    note interval below 1, a velocity range too narrow for the count, notes or
    velocities out of range) are refused with a message before anything is recorded;
    a restored state is brought into range when it is read.

    State: PLUGINSTATE with the settings (texts in Base64).

    Threads: processBlock on the audio thread (it only emits the message the run or
    the editor's audition posted); everything else on the message thread.
*/
class AutoSampleGeneratorProcessor : public InternalBlockProcessor
{
public:
    AutoSampleGeneratorProcessor();
    ~AutoSampleGeneratorProcessor() override;

    /** What the block stores (the editor's values; beats, bpm and useBpm are only
        used by the editor). */
    struct Settings
    {
        int highestNote = 72, lowestNote = 60, noteInterval = 1;
        int highestVelocity = 127, lowestVelocity = 1, velocityCount = 1;
        int noteLength = 2000, releaseTail = 500;
        int sampleDirection = 0;           ///< 0 Down, 1 Up
        juce::String outputFolder, sampleName { "Sample" }, samplePrefix;
        int beats = 4;
        double bpm = 120.0;
        bool useBpm = false;
    };

    /** The ranges of the settings (the editor's and the state reader's). */
    static constexpr int minNoteLength = 250, maxNoteLength = 60000;
    static constexpr int minReleaseTail = 20, maxReleaseTail = 20000;

    const Settings& getSettings() const noexcept   { return settings; }

    /** Stores the editor's values: the notes and velocities ordered and clamped
        against the values held, an empty name made "Sample"; the rest as given. */
    void setSamplingParameters (int highestNote, int lowestNote, int noteInterval, int highestVelocity,
                                int lowestVelocity, int velocityCount, int noteLength, int releaseTail,
                                int direction, const juce::String& outputFolder,
                                const juce::String& sampleName, const juce::String& samplePrefix);

    void setTempoSettings (int beats, double bpm, bool useBpm);

    //==============================================================================
    /** The values of one run. */
    struct Run
    {
        juce::String folder, sampleName, samplePrefix;
        int direction = 0;
        int lowestNote = 60, highestNote = 72, noteInterval = 1;
        int lowestVelocity = 1, highestVelocity = 127, velocityCount = 1;
        int noteLength = 2000, releaseTail = 500;
    };

    /** Why a run with these values must not start, or "" when it may. */
    static juce::String findProblem (const Run& run);

    /** The notes a run plays, in order: root, zone ends, layer and velocity. */
    struct Note
    {
        int root, zoneLow, zoneHigh, layerLow, velocity;
    };
    static juce::Array<Note> planNotes (const Run& run);   ///< run must have no problem

    /** Runs the sampler (see above) and returns the names of the files recorded, in
        order. Progress texts go to showProgress (may be null); refusals and failures
        are shown as boxes. Message thread; pumps the message loop. */
    juce::StringArray runSampling (const Run& run, std::function<void (const juce::String&)> showProgress);

    /** Stops a run at its next check (before the next zone or layer). */
    void cancelSampling() noexcept   { cancelRequested = true; }
    bool isSampling() const noexcept { return sampling; }

    /** Has the message emitted at the start of the next audio block; a second post
        before then replaces the first. Any thread. */
    void postMidiMessage (const juce::MidiMessage& message) noexcept;

    //==============================================================================
    const juce::String getName() const override   { return "Auto Sampler Generator"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool supportsUserPresets() override            { return false; }
    const juce::String getInputChannelName (int channelIndex) const override   { return "Audio Input: " + juce::String (channelIndex); }
    const juce::String getOutputChannelName (int) const override               { return "MIDI Output"; }

private:
    struct RunGuard;
    enum class SampleResult { recorded, skipped, failed, interrupted };
    SampleResult recordOneSample (const Run& run, RunGuard& guard, AutoSampleRecorderProcessor& recorder,
                                  const Note& note, juce::StringArray& fileList);
    bool pause (RunGuard& guard, int milliseconds);

    Settings settings;
    std::atomic<bool> cancelRequested { false };
    bool sampling = false;

    // The posted message: status, data 1 and data 2 in the low bytes, bit 24 set while
    // it waits; the audio thread takes it with one exchange.
    std::atomic<juce::uint32> pendingMessage { 0 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (AutoSampleGeneratorProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleGeneratorProcessor)
};
