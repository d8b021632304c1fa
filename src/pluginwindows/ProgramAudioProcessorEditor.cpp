/*
 * Builds one row per program on construction and hands them to a property panel, which owns them
 * and fills the editor. The list isn't rebuilt later.
 */
#include "pluginwindows/ProgramAudioProcessorEditor.h"

#include "pluginwindows/ProcessorProgramPropertyComp.h"

ProgramAudioProcessorEditor::ProgramAudioProcessorEditor (juce::AudioProcessor& processor)
    : juce::AudioProcessorEditor (processor)
{
    juce::Array<juce::PropertyComponent*> rows;
    int height = 0;

    for (int i = 0; i < processor.getNumPrograms(); ++i)
    {
        auto name = processor.getProgramName (i).trim();

        if (name.isEmpty())
            name = "Unnamed";

        auto* row = new ProcessorProgramPropertyComp (name, processor, i);
        height += row->getPreferredHeight();
        rows.add (row);
    }

    panel.addSection ({}, rows);
    addAndMakeVisible (panel);
    // Ten rows of 25 give a height of 250; thirty would need 750, are held at 400 and scroll; no
    // programs leave 25.
    setSize (400, juce::jlimit (25, 400, height));
}

ProgramAudioProcessorEditor::~ProgramAudioProcessorEditor()
{
    panel.clear();
}

void ProgramAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff808080));
}

void ProgramAudioProcessorEditor::resized()
{
    panel.setBounds (getLocalBounds());
}
