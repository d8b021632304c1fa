#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/*
    What a running script asks of the scriptlet block that owns it: the block's
    parameter slots, which the script declares (continuous, integer-range and
    discrete parameters), reads and writes. ScriptletProcessor implements it.

    A slot holds one parameter or nothing. Every parameter has a normalised value
    0..1, a name, a second text, a first index and a callback index (both -1 until
    set). An integer-range parameter adds its minimum and maximum, a discrete one its
    texts.

    Threads: the script's thread; implementations lock what the audio thread shares.
*/
class KVScriptletBlock
{
public:
    /** The kinds of script-declared parameters. */
    enum class ParameterKind
    {
        none,       ///< an empty slot, or no slot
        direct,     ///< continuous 0..1
        subRange,   ///< integers from a minimum to a maximum
        discrete    ///< one of a list of texts
    };

    virtual ~KVScriptletBlock() = default;

    /** Grows the slot list with empty slots up to the index and empties that slot. */
    virtual void clearParameterSlot (int index) = 0;

    /** Puts a new parameter into an (emptied) slot, with the normalised value 0.
        For subRange, minimum and maximum are its range; for discrete, texts are its
        choices. */
    virtual void createParameter (int index, ParameterKind kind, const juce::String& name,
                                  int minimum, int maximum, const juce::StringArray& texts) = 0;

    /** The kind of the parameter in a slot; none for an empty slot or a bad index. */
    virtual ParameterKind getParameterKind (int index) const = 0;

    /** The parameter's normalised value, 0 for an empty slot or a bad index. */
    virtual float getParameterValue (int index) const = 0;

    /** Gives the parameter the value clamped to 0..1 when it differs from the current
        one; nothing for an empty slot or a bad index. */
    virtual void setParameterValue (int index, float value) = 0;

    /** The range of an integer-range parameter (false for another kind). */
    virtual bool getSubRange (int index, int& minimum, int& maximum) const = 0;

    /** The texts of a discrete parameter (empty for another kind). */
    virtual juce::StringArray getDiscreteTexts (int index) const = 0;

    /** For an integer-range parameter: (value - minimum) / (maximum - minimum) clamped to
        0..1 (0 for an empty range) becomes its value; false for another kind. */
    virtual bool setSubRangeParameterValue (int index, int value) = 0;

    /** For a discrete parameter: the text's position divided by (number of texts - 1),
        0 when the text is unknown or there are fewer than two texts; false for another
        kind. */
    virtual bool getDiscreteParameterValue (int index, const juce::String& choice, double& normalisedValue) const = 0;

    /** Set the parameter's first index, second text and callback index; nothing for an
        empty slot. */
    virtual void setParameterFirstIndex (int index, int firstIndex) = 0;
    virtual void setParameterSecondText (int index, const juce::String& text) = 0;
    virtual void setParameterCallbackIndex (int index, int callbackIndex) = 0;

    /** Sends the message out of the block after the delay (0: in the block being
        processed). False when it was dropped. */
    virtual bool scheduleMidiMessage (const juce::MidiMessage& message, double delayMs) = 0;
};
