#pragma once

#include "engine/GlobalRackspace.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The editor of an inter-rackspace block (400 x 100): a picture, what the block does,
    and the number of channels that every inter-rackspace block of the gig carries
    (2 to 64). Choosing another count asks first, naming the rackspaces that would lose
    connections; on yes every inter-rackspace block in the gig is replaced by one with
    the new count (this editor is closed on the way, so nothing of it is used after).

    Threads: message thread.
*/
class GlobalRackspace::LocalGlobalInterAudioMIDIProcessorEditor : public juce::AudioProcessorEditor,
                                                                 private juce::ComboBox::Listener
{
public:
    explicit LocalGlobalInterAudioMIDIProcessorEditor (LocalGlobalInterAudioMIDIProcessor& block);
    ~LocalGlobalInterAudioMIDIProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The confirmation text for a change to the channel count. */
    juce::String makeConfirmationText (int newChannelCount) const;

    juce::Label& getTitleLabel() noexcept         { return title; }
    juce::Label& getDescriptionLabel() noexcept   { return description; }
    juce::ComboBox& getChannelCountBox() noexcept { return channelCount; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    EngineContext* const engine;   // of the block's rackspace; null while it is in none
    int currentChannelCount = 0;
    juce::Image picture;
    juce::Label title { "fLblTitle" }, description, channelCountLabel { "lblChannelCount" };
    juce::ComboBox channelCount { "cbChannelCount" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LocalGlobalInterAudioMIDIProcessorEditor)
};
