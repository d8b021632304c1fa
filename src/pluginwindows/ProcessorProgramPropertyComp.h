#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    One row of the program list: a program's name, 25 pixels high. It listens to its
    processor while it lives; the row itself does nothing when clicked.

    Threads: message thread.
*/
class ProcessorProgramPropertyComp : public juce::PropertyComponent,
                                     public juce::AudioProcessorListener
{
public:
    ProcessorProgramPropertyComp (const juce::String& name, juce::AudioProcessor& processor, int programIndex);
    ~ProcessorProgramPropertyComp() override;

    int getProgramIndex() const noexcept   { return programIndex; }

    void refresh() override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

private:
    juce::AudioProcessor& processor;
    int programIndex;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorProgramPropertyComp)
};
