#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KVSystemControlProcessor;

/**
    The editor of a System Actions block: an information panel with the logo, the title
    "System Actions" and a hint that the block is driven by widgets bound to its
    parameters (chosen in the widget inspector's parameter mapping). It has no controls
    and does not follow the block's parameters.

    Threads: message thread.
*/
class KVSystemControlEditor : public juce::AudioProcessorEditor
{
public:
    explicit KVSystemControlEditor (KVSystemControlProcessor& block);
    ~KVSystemControlEditor() override;

    juce::Label& getTitleLabel() noexcept         { return titleLabel; }
    juce::Label& getDescriptionLabel() noexcept   { return descriptionLabel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    KVSystemControlProcessor& block;
    juce::Image logo;
    juce::Label titleLabel { "new label" }, descriptionLabel { "new label" };
    juce::Component logoPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSystemControlEditor)
};
