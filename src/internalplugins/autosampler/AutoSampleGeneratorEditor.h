#pragma once

#include "internalplugins/autosampler/AutoSampleGeneratorEditorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The editor window of the Auto Sampler Generator block: the textured background
    with the editor component (AutoSampleGeneratorEditorComponent) filling it.

    Threads: message thread.
*/
class AutoSampleGeneratorEditor : public juce::AudioProcessorEditor
{
public:
    explicit AutoSampleGeneratorEditor (AutoSampleGeneratorProcessor& block);
    ~AutoSampleGeneratorEditor() override;

    AutoSampleGeneratorEditorComponent& getComponent() noexcept   { return *component; }

    /** The component's controls into the block, and back. */
    void storeToProcessor()   { component->storeToProcessor(); }
    void loadFromProcessor()  { component->loadFromProcessor(); }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<AutoSampleGeneratorEditorComponent> component;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleGeneratorEditor)
};
