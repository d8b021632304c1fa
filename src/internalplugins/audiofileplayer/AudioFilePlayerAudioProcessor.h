#pragma once

#include "engine/InternalBlockPlaceholder.h"
#include "engine/MetronomeClickPlayer.h"

#include <atomic>

/**
    The Audio File Player block: sample lanes and a click lane.

    This is the minimal form that its own subsystem will replace. It has the block's
    name, description and eight outputs, and plays the sound of its first lane (a
    stereo one-shot: channels 0 and 1) with that lane's volume (parameter 25), which is
    what the metronome's two headless players need. Other lanes are not kept.

    Threads: processBlock, play, stop and rewindToStart on the audio thread (they only
    set flags); loading, setLaneActive and setParameter on the message thread. The
    lane's sound is exchanged under a lock that the audio thread only tries.
*/
class AudioFilePlayerAudioProcessor : public InternalBlockPlaceholder,
                                      public MetronomeClickPlayer
{
public:
    /** A player; a headless one (the metronome's) has no editor notifications and no
        refresh timer. */
    explicit AudioFilePlayerAudioProcessor (bool headless);
    ~AudioFilePlayerAudioProcessor() override;

    /** Replaces the first lane's sound with WAV data from the stream; false when the
        data cannot be read (the lane then keeps its sound). */
    bool loadFirstLaneFromStream (std::unique_ptr<juce::InputStream> wavData);

    /** Loads a sound file into a lane; an empty path or a folder shows the player's
        "Error" box. Only lane 0 keeps a sound here; false for others. */
    bool loadLaneFile (int lane, const juce::String& name, const juce::String& path);

    /** Starts playing from the saved position. Safe on the audio thread. */
    void play() noexcept;

    /** Moves all lanes to position 0. Safe on the audio thread. */
    void rewindToStart() noexcept;

    /** Stops all lanes. Safe on the audio thread. */
    void stop() noexcept;

    /** Switches a lane on or off (an inactive lane is silent). */
    void setLaneActive (int lane, bool active);

    /** Sets a parameter from a value 0..1; parameter 25 is the first lane's volume. */
    void setParameter (int index, float value);

    /** A parameter's value; 0 for those the stand-in does not keep. */
    float getParameter (int index) const;

    /** The sample count of the first lane's sound, 0 without one. */
    int getFirstLaneLength() const;

    /** The name of the first lane's sound as it was loaded. */
    juce::String getFirstLaneName() const;

    bool isPlaying() const noexcept   { return playing.load(); }
    bool isHeadless() const noexcept  { return headless; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalBlockPlaceholder::processBlock;
    bool wantsUnthrottledParameterUpdates (int) override     { return true; }

    static constexpr int firstLaneVolumeParameter = 25;

    //==============================================================================
    // The first lane as the metronome's click
    bool loadClickFile (const juce::String& name, const juce::String& path) override   { return loadLaneFile (0, name, path); }
    bool loadClickFromStream (std::unique_ptr<juce::InputStream> wavData) override       { return loadFirstLaneFromStream (std::move (wavData)); }
    void setClickActive (bool active) override                                          { setLaneActive (0, active); }
    void setClickLevel (float level) override                                           { setParameter (firstLaneVolumeParameter, level); }
    void playClick() noexcept override                                                  { play(); }
    void stopClick() noexcept override                                                  { stop(); }
    void rewindClick() noexcept override                                                { rewindToStart(); }

private:
    static Kind makeKind();
    bool replaceFirstLane (juce::AudioFormatReader& reader, const juce::String& name);

    const bool headless;
    juce::SpinLock laneLock;
    juce::AudioBuffer<float> laneSound;
    juce::String laneName;
    std::atomic<bool> laneActive { true }, playing { false }, rewindRequested { false };
    std::atomic<float> laneVolume { 1.0f };
    int position = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioFilePlayerAudioProcessor)
};
