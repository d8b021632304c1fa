#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <array>
#include <atomic>
#include <vector>

/**
    The Pitch Detector block: one audio input passed through untouched, and five
    parameters that report the pitch of the latest stretch of input:

        0  "Detected Frequency"  reading it runs one analysis; the frequency in Hz
        1  "Detected Note"       the MIDI note number (-1: none)
        2  "Percent Change"      the deviation from that note in percent of a semitone
        3  "Signal strength"     1 when the last analysis heard a signal, else 0
        4  "A4 Frequency"        the reference; writing v makes A4 = 400 + 80 v

    The values read are plain quantities, not 0 ... 1. The analysis is a normalised
    autocorrelation over lags for 27.5 ... 1047 Hz, refined by a parabola and checked
    against octave errors (detectPeriod); the note comes from a table of the 128 MIDI
    notes built from A4 (findNote).

    The audio thread only copies its input into a window; a finished window is handed
    to the readers through three buffers and one atomic index, so the audio thread
    never waits for an analysis and takes no lock of ours. Analyses (parameter 0 read
    on any thread, mostly the tuner view's timer) are serialised by the readers' lock,
    which also guards the note table.

    State: an empty PITCHDETECTORSTATE element (the A4 reference is not stored).

    Threads: processBlock on the audio thread; prepareToPlay on the message thread;
    the readings on any thread.
*/
class PitchDetectorAudioProcessor : public InternalBlockProcessor,
                                    private BlockParameter::Owner
{
public:
    PitchDetectorAudioProcessor();
    ~PitchDetectorAudioProcessor() override;

    /** Note names with the octave number ("A3", the default) or without ("A"). Set
        before the block is read. */
    void setShowOctaveNumbers (bool shouldShow) noexcept   { showOctaveNumbers = shouldShow; }
    bool getShowOctaveNumbers() const noexcept               { return showOctaveNumbers; }

    /** Analyses the latest window (what reading parameter 0 does); returns the
        detected frequency, the last one when the window held no usable pitch. */
    float analyse();

    float getDetectedFrequency() const noexcept   { return frequency.load(); }
    int getNoteNumber() const noexcept            { return noteNumber.load(); }
    double getDeviation() const noexcept          { return deviation.load(); }
    bool hasSignal() const noexcept               { return signal.load() > 0.0f; }
    double getA4() const noexcept                 { return a4.load(); }

    /** The note name of the latest analysis ("(x)" when no note was found). */
    juce::String getNoteName() const;

    /** Rebuilds the note table from an A4 reference; one outside 400 ... 480 Hz (or not
        a number) is taken as 440. */
    void setA4 (double hertz);

    /** The window the detector analyses at the prepared rate and block size. */
    int getShortestLag() const noexcept     { return shortestLag; }
    int getLongestLag() const noexcept      { return longestLag; }
    int getBlocksPerWindow() const noexcept { return blocksPerWindow; }
    int getWindowLength() const noexcept    { return windowLength; }

    //==============================================================================
    /** The frequencies of MIDI notes 0 ... 127 for an A4 reference (not checked). */
    using NoteTable = std::array<double, 128>;
    static NoteTable makeNoteTable (double a4Hertz);

    /** The nearest note of a frequency: note -1 and deviation 0 when it lies below the
        lowest or at or above the highest entry; the deviation is linear in frequency,
        -50 exactly at the midpoint, which belongs to the upper note. */
    struct Note
    {
        int number = -1;
        double deviation = 0.0;
    };
    static Note findNote (const NoteTable& table, double frequency);

    /** The period in samples (fractional) of the window x (at least 2 L + 2 samples)
        searched between the lags a and L, or 0 when the correlation has no peak there.
        The scratch holds at least L + 2 values. */
    static double detectPeriod (const float* x, int a, int L, double* scratch);

    //==============================================================================
    const juce::String getName() const override   { return "Pitch Detector"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;
    const juce::String getInputChannelName (int channelIndex) const override    { return juce::String (channelIndex + 1); }
    const juce::String getOutputChannelName (int channelIndex) const override   { return juce::String (channelIndex + 1); }

    /** A frequency in general notation with at most six significant digits (261.626). */
    static juce::String frequencyText (double hertz);

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override;
    juce::String getParameterTextAt (int index) const override;

    void rebuildNoteTable (double hertz);   // under readersLock

    bool showOctaveNumbers = true;

    // Set by prepareToPlay (message thread, under both locks), read by both sides.
    double sampleRate = 44100.0;
    int blockSize = 0, shortestLag = 0, longestLag = 0, blocksPerWindow = 0, windowLength = 0;

    // The audio thread fills the slot it owns; a full window is published by swapping
    // it with the middle slot (fresh bit set), and a reader takes the middle slot in
    // exchange for the one it had.
    static constexpr int freshBit = 4, slotMask = 3;
    std::array<std::vector<float>, 3> slots;
    std::atomic<int> middleSlot { 1 };
    int writeSlot = 0;     // audio thread
    int blockCounter = 0;  // audio thread
    int readSlot = 2;      // readers, under readersLock

    // The readers' side.
    juce::CriticalSection readersLock;
    std::vector<double> correlation;
    NoteTable noteTable {};
    std::atomic<double> a4 { 440.0 };

    std::atomic<float> frequency { 0.0f }, signal { 0.0f };
    std::atomic<int> noteNumber { -1 };
    std::atomic<double> deviation { 0.0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchDetectorAudioProcessor)
};
