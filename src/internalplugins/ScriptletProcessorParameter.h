#pragma once

#include <juce_core/juce_core.h>

/**
    What a scriptlet's script declared for one parameter slot: its kind, name, alias
    and the kind's data (the range of an integer-range parameter, the choices of a
    discrete one). A saved state brings back name-only placeholders until the script
    declares its parameters again.

    A declaration never changes once made: the slot's value, previous value, callback
    and override text live beside it in the parameter manager, so that any thread may
    read a declaration without a lock while the message thread replaces it.
*/
class ScriptletProcessorParameter
{
public:
    enum class Kind
    {
        direct,     ///< continuous 0..1
        subRange,   ///< the integers low..high (high may be below low)
        discrete,   ///< one of a list of texts
        nameOnly    ///< a saved name waiting for the script's declaration
    };

    ScriptletProcessorParameter (Kind kind, const juce::String& name, const juce::String& alias,
                                 int low = 0, int high = 0, const juce::StringArray& choices = {});

    const Kind kind;
    const juce::String name, alias;
    const int low, high;
    const juce::StringArray choices;

    /** -1 continuous, |high - low| + 1 for a range, the number of choices, 0 for a
        placeholder. */
    int getNumSteps() const noexcept;

    /** Whether the normalised value x means something else than the current value: a
        range compares the integers, a discrete parameter the choice texts. */
    bool valueDiffers (double x, double current) const;

    /** The text of a normalised value: the number, the integer, the choice, or
        "-pending-" for a placeholder. */
    juce::String getValueText (double value) const;

    /** The integer of a normalised value of a range (round half away from zero). */
    int rangeValueFor (double value) const noexcept;

    /** The choice position of a normalised value (clamped into the list); -1 without
        choices. */
    int choiceIndexFor (double value) const noexcept;

    /** For a discrete parameter: the normalised value of the text, 0 when the text is
        not a choice or there are fewer than two choices. */
    double normalisedValueOfChoice (const juce::String& text) const;

private:
    JUCE_DECLARE_NON_COPYABLE (ScriptletProcessorParameter)
};
