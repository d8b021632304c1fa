#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AudioMixerProcessor;
class AudioMixerChannelComponent;

/**
    The editor of an audio mixer block: one channel strip per strip of the block, side
    by side. Strips wider together than the screen scroll sideways in the editor (which
    is then as wide as the screen allows, with room for the scroll bar). The meters are refreshed from the block's levels every 50 ms while the
    editor is visible; parameter changes of the block arrive through parameterChanged.

    Threads: message thread.
*/
class AudioMixerEditor : public juce::AudioProcessorEditor,
                         private juce::Timer
{
public:
    explicit AudioMixerEditor (AudioMixerProcessor& block);
    ~AudioMixerEditor() override;

    /** Shows a parameter change of the block (posted by the block). */
    void parameterChanged (int parameterIndex, float value);

    /** Reads the block's levels into the strips' meters. */
    void updateMeters();

    int getNumStrips() const noexcept   { return strips.size(); }

    /** The widest editor the screen takes (its user area less room for the frame). */
    static int getWidestEditor();

    /** The strips' viewport. */
    juce::Viewport& getViewport() noexcept   { return viewport; }
    AudioMixerChannelComponent* getStrip (int index) const noexcept   { return strips[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

private:
    void timerCallback() override   { updateMeters(); }

    AudioMixerProcessor& block;
    juce::Viewport viewport;
    juce::Component stripHolder;
    juce::OwnedArray<AudioMixerChannelComponent> strips;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMixerEditor)
};
