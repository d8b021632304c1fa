/*
 * Hosts a single child component and stretches it over the whole window on every resize.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerEditor.h"

#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"

MidiFilePlayerEditor::MidiFilePlayerEditor (MidiFilePlayerAudioProcessor& processor)
    : juce::AudioProcessorEditor (processor),
      component (std::make_unique<MidiFilePlayerEditorComponent> (processor))
{
    addAndMakeVisible (*component);
    setResizable (true, true);
    // Equal minimum and maximum widths fix the width, so dragging changes only the height.
    setResizeLimits (MidiFilePlayerEditorComponent::width, MidiFilePlayerEditorComponent::height,
                     MidiFilePlayerEditorComponent::width, MidiFilePlayerEditorComponent::height + 10000);
    setSize (MidiFilePlayerEditorComponent::width, MidiFilePlayerEditorComponent::height);
}

MidiFilePlayerEditor::~MidiFilePlayerEditor()
{
    // The processor must hear of the deletion while this editor is still intact, hence before the
    // component goes.
    processor.editorBeingDeleted (this);
    component.reset();
}

void MidiFilePlayerEditor::resized()
{
    component->setBounds (0, 0, getWidth(), getHeight());
}
