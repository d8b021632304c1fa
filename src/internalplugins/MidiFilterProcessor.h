#pragma once

#include "internalplugins/InternalBlockProcessor.h"
#include "internalplugins/BlockParameter.h"

#include <array>
#include <atomic>

/**
    The MIDI Filter block: every MIDI message passes unchanged, is dropped, or becomes a
    message of another kind, decided by one row of a table of 136 rows:

        0 "Pitchbend"   1 "Aftertouch"   2 "Polyphonic Key Aftertouch"
        3 "Program Change"   4 "Notes"   5 ... 132 the controllers 0 ... 127
        133 "Note On"   134 "Note Off"   135 "Active Sense" (block only)

    Each row holds its choice: 0 passes, 256 blocks, 1 ... 136 maps to the kind of row
    (choice - 1). The rows are the block's 136 parameters, so widgets and variations
    drive them. The stored choice is exact: a parameter value is only the choice seen
    from outside, and reading a row and writing the value back gives the same choice
    (pass reads 0.0941, block 1.0, a mapping (choice - 1) / 170 + 0.1; a value below 0.1
    passes, above 0.9 blocks, between picks the nearest mapping). So capturing and
    applying a variation, or a widget echoing a value, never changes a mapping.

    State: PLUGINSTATE with "param_0" ... "param_135", each a row's choice.

    Threads: processBlock on the audio thread reads the table without a lock (each row
    one aligned word written whole); rows are written from the message, MIDI, OSC and
    script threads; the editor's refresh is posted to the message thread.
*/
class MidiFilterProcessor : public InternalBlockProcessor,
                            private BlockParameter::Owner
{
public:
    MidiFilterProcessor();
    ~MidiFilterProcessor() override;

    static constexpr int numRows = 136;
    static constexpr int pass = 0;
    static constexpr int blocked = 256;

    enum Row
    {
        pitchbendRow = 0, aftertouchRow = 1, polyAftertouchRow = 2, programChangeRow = 3, notesRow = 4,
        firstControllerRow = 5, noteOnRow = 133, noteOffRow = 134, activeSenseRow = 135
    };

    /** A row's choice (0 pass, 256 blocked, 1 ... 136 mapped to row choice - 1). */
    int getRowChoice (int row) const noexcept;

    /** Sets a row's choice as the editor does, and tells the listeners the value that
        the row now reads. Choices outside 0, 1 ... 136 and 256 are refused. */
    void setRowChoice (int row, int choice);

    /** Writes a parameter value as a host would, and tells the listeners. */
    void setParameterValue (int index, float value);
    float getParameterValue (int index) const   { return getParameterValueAt (index); }

    /** The parameter value of a choice on a row, and the choice a value stands for. */
    static float choiceToValue (int choice) noexcept;
    static int valueToChoice (int row, float value) noexcept;

    /** A row's parameter name ("Pitchbend", "CC# 1 Modulation Wheel" ...). */
    static juce::String getRowName (int row);

    /** "Passthru", "Blocked" or "Mapped to " + the target row's name. */
    static juce::String getChoiceText (int choice);

    //==============================================================================
    const juce::String getName() const override   { return "MIDI Filter"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    juce::AudioProcessorEditor* createEditor() override;

    /** Restores the rows as readState does, then refreshes the open editor (also when
        the state was not read). */
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    float getParameterValueAt (int index) const override;
    void storeParameterValue (int index, float value) override;
    juce::String getParameterNameAt (int index) const override   { return getRowName (index); }
    juce::String getParameterTextAt (int index) const override;

    void refreshEditor();
    bool convert (const juce::uint8* data, int size, int choice, float value, int samplePosition);
    void writeState (juce::XmlElement& state) const override;
    void readState (const juce::XmlElement& state) override;

    std::array<std::atomic<int>, numRows> rows;
    juce::MidiBuffer output;   // the audio thread's: sized once, filled and swapped each block

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiFilterProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterProcessor)
};
