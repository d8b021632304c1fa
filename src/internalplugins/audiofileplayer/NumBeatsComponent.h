#pragma once

#include "internalplugins/audiofileplayer/NumberPickerComponent.h"

class AudioFilePlayerAudioProcessor;

/**
    A lane's beats-per-bar or bars picker: how many beats and bars the lane's file
    spans, which sets the tempo when the lane is the master. Arrow buttons and vertical
    drags step it by one. The block refuses a value for an empty lane or one that would
    make a beat shorter than the click can divide; the refused number stays shown until
    the editor's next refresh.

    Threads: message thread.
*/
class NumBeatsComponent : public NumberPickerComponent
{
public:
    NumBeatsComponent (int lane, bool isBeats);
    ~NumBeatsComponent() override;

    /** Shows a value only. */
    void setDisplayedValue (int v);

    /** Shows a value and gives it to the block (which may refuse it). */
    void setValue (int v);

    void resized() override;
    void mouseDrag (const juce::MouseEvent&) override;

private:
    void buttonClicked (juce::Button*) override;
    AudioFilePlayerAudioProcessor* findProcessor() const;

    const int lane;
    const bool isBeats;
};
