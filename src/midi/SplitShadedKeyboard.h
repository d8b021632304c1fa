#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/**
    The keyboard strip of the MIDI blocks' editors: keys outside the block's key split
    are drawn darkened. Each editor says where its block's split lies.

    Threads: message thread.
*/
class SplitShadedKeyboard : public juce::MidiKeyboardComponent
{
public:
    explicit SplitShadedKeyboard (juce::MidiKeyboardState& state);
    ~SplitShadedKeyboard() override;

    /** Whether a key lies outside the block's split. */
    virtual bool outsideSplit (int note) const = 0;

    /** The note combo boxes of the split: every note by name with its number. */
    static void fillNoteChoices (juce::ComboBox& box);

protected:
    void drawWhiteNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int note, juce::Graphics&, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;

private:
    void shadeIfOutside (int note, juce::Graphics&, juce::Rectangle<float> area) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitShadedKeyboard)
};
