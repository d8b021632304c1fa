#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class ScriptletProcessor;
class ScriptletPanel;

/**
    The Scriptlet block's editor: its panel on the look-and-feel's background tile,
    as wide as the panel and from 120 to 10120 pixels high.

    Threads: message thread.
*/
class ScriptletProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit ScriptletProcessorEditor (ScriptletProcessor& block);
    ~ScriptletProcessorEditor() override;

    /** Shows the value on row index's slider and label; nothing for another index. */
    void setParameterRowValue (int index, float value);

    /** Rebuilds the rows from the block's parameters. */
    void rebuildParameterRows();

    /** Shows the text in the message line. */
    void setDisplayMessage (const juce::String& text);

    ScriptletPanel& getPanel() noexcept     { return *panel; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    std::unique_ptr<ScriptletPanel> panel;
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletProcessorEditor)
};
