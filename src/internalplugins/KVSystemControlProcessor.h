#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <atomic>

class EngineContext;
class GigManager;
class KorvaneNotificationSystem;

/**
    The System Actions block: widgets bound to its 87 parameters drive the application
    (transport, tempo, transpose, master trim, metronome, tap tempo, Link, program
    changes, the tuner, panic, rackspaces, variations, songs and song parts, snapshots,
    scripts, the views and the main window); other parameters only report state (the
    names of the current rackspace, variation, song and part, the song key, the bar and
    beat) for widgets to show. A beat engine pulses "Beat" and "Accent" and can send a
    note on each beat of the global play head. The block keeps no saved state: its
    settings come back through the widgets bound to it.

    Every setting is refused (with a red status line) while MIDI learn is armed and for
    the whole run after the start-up choice "Disable system actions".

    "MasterTrim" sets the master volume position v x 0.706 and reads the position back
    from the master gain divided by 0.706 (within 0 ... 1), so a widget and the block
    agree on the value.

    Threads: setParameter runs on the caller's thread (message, MIDI, OSC or script) and
    does the engine operation there; window work is posted to the message thread.
    processBlock (audio thread) only reads the play head, notes beats and adds the
    pending beat note: the refreshes of "Beat", "Accent" and "CurrentBarAndBeat" and the
    end of each beat are carried out by the block's timer on the message thread, so the
    audio thread neither allocates nor locks, and nothing runs after the block is gone.
    The timer runs only while "BeatMode" or "DisplayBarBeat" is on (and until the last
    beat has ended).
*/
class KVSystemControlProcessor : public InternalBlockProcessor,
                                 private BlockParameter::Owner,
                                 private juce::Timer
{
public:
    KVSystemControlProcessor();
    ~KVSystemControlProcessor() override;

    static constexpr int numParameters = 87;

    enum Parameter
    {
        play = 0, stop, playStop, globalBPM, globalBPMUp, globalBPMDown, globalTranspose, globalTransposeUp,
        globalTransposeDown, masterTrim, metronome, metronomeVolume, tapTempo, abletonLink, rackspaceName,
        variationName, rackspaceVariationName, songName, songpartName, songSongpartName, programChange,
        reserved1, reserved2, beatMode, beat, accent, midiBeat, midiBeatNoteNumber, midiBeatNoteVelocity,
        midiBeatAccentNoteNumber, midiBeatAccentNoteVelocity, tuner, panic, next, prev, nextRackspace,
        prevRackspace, nextVariation, prevVariation, nextSong, prevSong, nextSongpart, prevSongpart,
        selectPartOrVar, firstSelectPartOrVar, lastSelectPartOrVar = firstSelectPartOrVar + 23, songKey,
        chordProPageOffset, scrollFrontPanel, prevSongName, nextSongName, recordAudio, togglePanelSetlistView,
        takeSnapshot, cancelSnapshot, pushSnapshot, recompileAllScripts, displayBarBeat, currentBarAndBeat,
        fullScreen, kioskMode, setGlobalTranspose, getGlobalTranspose, setGlobalBPM, getGlobalBPM
    };

    /** The master volume position that "MasterTrim" 1.0 gives. */
    static constexpr float masterTrimTop = 0.706f;

    /** Writes a parameter as a host would (the setting, then the listeners told v). */
    void setParameterValue (int index, float value);
    float getParameterValue (int index) const   { return getParameterValueAt (index); }
    juce::String getParameterTextOf (int index) const   { return getParameterTextAt (index); }

    /** Tells the listeners the parameter's value again (with a nudge first for the
        parameters that do not echo). */
    void refreshParameter (int index);

    /** The sets that classify the parameters. */
    static bool isEchoParameter (int index) noexcept;
    bool wantsUnthrottledParameterUpdates (int index) override;
    bool isWidgetDrivenParameter (int index) override;

    /** True while the block's message-thread timer runs: while "BeatMode" or
        "DisplayBarBeat" is on, and until the last beat noted has ended. */
    bool isFollowingBeats() const noexcept   { return isTimerRunning(); }

    /** The beat notes as they are now (for the editor and tests). */
    juce::MidiMessage getBeatNoteOn() const noexcept     { return juce::MidiMessage (0x90, beatNoteNumber.load(), juce::jmin (127, beatNoteVelocity.load())); }
    juce::MidiMessage getAccentNoteOn() const noexcept   { return juce::MidiMessage (0x90, accentNoteNumber.load(), juce::jmin (127, accentNoteVelocity.load())); }

    //==============================================================================
    const juce::String getName() const override   { return "System Actions"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override;
    juce::String getParameterTextAt (int index) const override;

    void performAction (int index, float v);
    void tell (int index, float value);
    void post (std::function<void (KVSystemControlProcessor&)> work);
    void subscribe();
    void unsubscribe();

    // The beat engine's two halves: noted on the audio thread, finished on the timer,
    // which runs only while "BeatMode" or "DisplayBarBeat" is on or a beat has to end.
    void onBeat (bool isAccent) noexcept;
    void onBeatEnd (bool isAccent);
    void timerCallback() override;
    bool isBeatEngineOn() const noexcept;
    void followBeatEngine();

    // What the parameters read and act on.
    EngineContext* context() const noexcept   { return findContext(); }
    GigManager* gig() const noexcept;
    double currentTempo() const;
    void selectPartOrVariation (float x);
    float getCurrentPartOrVariationIndex() const;
    juce::String getPartOrVariationName (float x) const;
    juce::String songText (int index) const;
    void setTempoFromValue (float v);
    void setTransposeFromValue (float v);

    std::atomic<int> lastBeatIndex { -1 };
    std::atomic<double> beatValue { 0.0 }, accentValue { 0.0 };
    bool wasPlaying = false;
    std::atomic<double> beatModeValue { 0.0 };
    int beatsRemaining = 0;
    std::atomic<bool> displayBarBeatOn { false }, midiBeatOn { false };
    std::atomic<int> beatNoteNumber { 60 }, beatNoteVelocity { 64 }, accentNoteNumber { 60 }, accentNoteVelocity { 100 };
    std::atomic<double> scrollFrontPanelValue { 0.0 }, chordProPageOffsetValue { 0.0 };
    std::atomic<int> pendingBeatMessage { 0 };

    // Set by the audio thread, taken by the timer: refreshes to send and a beat to end.
    std::atomic<bool> refreshBarBeatPending { false }, beatRefreshPending { false }, accentRefreshPending { false };
    std::atomic<double> beatStartMs { 0.0 };
    std::atomic<bool> beatEndPending { false }, beatEndIsAccent { false };
    std::atomic<float> beatEndDelayMs { 100.0f };

    KorvaneNotificationSystem* subscribedBus = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KVSystemControlProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSystemControlProcessor)
};
