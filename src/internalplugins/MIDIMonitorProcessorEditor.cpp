/*
 * Embeds a monitor panel in the block's editor: the constructor fits and sizes it before attaching
 * it to the block, and the destructor detaches it before it is destroyed.
 */
#include "internalplugins/MIDIMonitorProcessorEditor.h"

#include "internalplugins/MIDIMonitorProcessor.h"
#include "ui/MIDIMonitorPanel.h"

MIDIMonitorProcessorEditor::MIDIMonitorProcessorEditor (MIDIMonitorProcessor& b)
    : juce::AudioProcessorEditor (b), block (b), panel (std::make_unique<MIDIMonitorPanel>())
{
    addAndMakeVisible (*panel);
    panel->setSourceColumnHidden (true);
    panel->getIncludeMidiOutToggle().setVisible (false);
    panel->getIncludeMidiOutLabel().setVisible (false);

    const int w = panel->getWidth(), h = panel->getHeight();
    setResizable (true, true);
    setResizeLimits (w, h, w + 10000, h + 10000);
    setSize (w, h);

    // Attached last, once the panel has been laid out by the resized call that setSize causes.
    block.attachPanel (panel.get());
}

MIDIMonitorProcessorEditor::~MIDIMonitorProcessorEditor()
{
    // Detached before anything else, so the block no longer holds the pointer when panel.reset()
    // runs; the toggle still has to be read in between.
    block.attachPanel (nullptr);
    block.setShowingSysexIndices (panel->getSysexIndicesToggle().getToggleState());
    block.editorBeingDeleted (this);
    panel.reset();
}

void MIDIMonitorProcessorEditor::resized()
{
    panel->setBounds (getLocalBounds());
    panel->getSysexIndicesToggle().setToggleState (block.isShowingSysexIndices(), juce::sendNotificationSync);
}
