#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ChameleonAudioProcessor;

/**
    The editor of a placeholder block (480 x 320): tells the performer that the plug-in
    is missing or disabled, names it and its maker, says what can be done, and offers a
    button that opens the plug-in's information page.

    Threads: message thread.
*/
class ChameleonEditor : public juce::AudioProcessorEditor,
                        private juce::Button::Listener
{
public:
    explicit ChameleonEditor (ChameleonAudioProcessor& block);
    ~ChameleonEditor() override;

    juce::Label& getInfoLabel() noexcept          { return infoLabel; }
    juce::TextButton& getDeveloperButton() noexcept   { return developerButton; }

    /** The items the developer-page button opens the information page with. */
    juce::StringArray getWebLinkItems() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::PluginDescription description;
    std::unique_ptr<juce::Drawable> picture;
    juce::Label titleLabel { "new label" }, pluginLabel { "new label" }, infoLabel { "lblPluginInfo" }, helpLabel { "new label" };
    juce::Component logoArea;
    juce::TextButton developerButton { "btnOpenDeveloperPage" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChameleonEditor)
};
