#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class AutoSampleRecorderProcessor;

/**
    The editor of the Auto Sampler Recorder block: the block has nothing to set, so it
    says how the auto sampler is wired, with a link to the help page.

    Threads: message thread.
*/
class AutoSampleRecorderEditor : public juce::AudioProcessorEditor
{
public:
    explicit AutoSampleRecorderEditor (AutoSampleRecorderProcessor& block);
    ~AutoSampleRecorderEditor() override;

    void paint (juce::Graphics&) override;

    /** The items of the help page's link (WebLinks). */
    static juce::StringArray helpLinkItems();

private:
    juce::Label title, instructions;
    juce::HyperlinkButton learnMore;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoSampleRecorderEditor)
};
