#pragma once

#include "internalplugins/midifileplayer/MidiFilePlayerEditorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** The MIDI File Player block's editor window: 800 wide, 640 to 10640 high, filled by
    its MidiFilePlayerEditorComponent. Message thread. */
class MidiFilePlayerEditor : public juce::AudioProcessorEditor
{
public:
    explicit MidiFilePlayerEditor (MidiFilePlayerAudioProcessor&);
    ~MidiFilePlayerEditor() override;

    void resized() override;

    MidiFilePlayerEditorComponent& getComponent() noexcept   { return *component; }

private:
    std::unique_ptr<MidiFilePlayerEditorComponent> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilePlayerEditor)
};
