#pragma once

#include "internalplugins/audiofileplayer/NumberPickerComponent.h"

class AudioFilePlayerAudioProcessor;

/**
    One number picker of the MIDI click panel: the MIDI channel, or the note, velocity
    or length of the accent or the beat click. Arrow buttons and vertical drags on the
    number step it by one; the value goes straight into the block (found through the
    click panel and the editor above it) and the block's update refreshes the editor.

    Threads: message thread.
*/
class NumWidgetComponent : public NumberPickerComponent,
                           public juce::ChangeBroadcaster
{
public:
    enum Kind { channelKind = 0, noteKind = 1, velocityKind = 2, lengthKind = 3 };

    NumWidgetComponent (int kind, bool isAccent);
    ~NumWidgetComponent() override;

    /** Shows a value (brought into the kind's range) without writing it to the block. */
    void setValue (int v);

    /** Writes the value (in range) to the block, shows it and tells the listeners. */
    void applyValue();

    /** The text of a note length 1..8: "1 beat", "1/2", "1/3", "1/4", "1/8" .. "1/64". */
    static juce::String lengthText (int length);

    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    AudioFilePlayerAudioProcessor* findProcessor() const;
    int limit (int v) const noexcept;

    const int kind;
    const bool isAccent;
};
