/*
 * Stacks the settings panel over a keyboard strip and turns played keys into MIDI for the block. A
 * key runs from the block's keyboardState through KeyListener to keyboardNoteOn or
 * keyboardNoteOff, which stamp a message with the time and hand it to the block. The strip reads
 * the split from the block's parameters and keeps no copy, so a change needs just a repaint.
 */
#include "midi/MIDIMessageSenderEditor.h"

#include <cmath>

MIDIMessageSenderEditor::MIDIMessageSenderEditor (MIDIMessageSender& b)
    : juce::AudioProcessorEditor (b), block (b), panel (b), keyboard (b)
{
    addAndMakeVisible (panel);
    addAndMakeVisible (keyboard);
    setSize (panel.getWidth(), panel.getHeight() + keyboardHeight);
}

MIDIMessageSenderEditor::~MIDIMessageSenderEditor()
{
    // The panel is destroyed after this body and its destructor can still write to the block, so
    // the block must outlive the editor.
    block.editorBeingDeleted (this);
}

void MIDIMessageSenderEditor::refreshFromBlock()
{
    panel.refreshFromBlock();
    keyboard.repaint();
}

void MIDIMessageSenderEditor::resized()
{
    auto area = getLocalBounds();
    keyboard.setBounds (area.removeFromBottom (keyboardHeight));
    panel.setBounds (area);
}

//==============================================================================
MIDIMessageSenderEditor::MidiKeyboardWithRange::MidiKeyboardWithRange (MIDIMessageSender& b)
    : SplitShadedKeyboard (b.keyboardState), block (b)
{
    setMidiChannel (1);
    b.keyboardState.addListener (&keys);
}

MIDIMessageSenderEditor::MidiKeyboardWithRange::~MidiKeyboardWithRange()
{
    block.keyboardState.removeListener (&keys);
}

bool MIDIMessageSenderEditor::MidiKeyboardWithRange::outsideSplit (int note) const
{
    // Rounding restores the note that was stored as note / 127; both ends count as inside. With
    // low 60 and high 50, every note is outside.
    const int low = (int) std::nearbyint (127.0f * block.getParameter (MIDIMessageSender::minNoteParameter));
    const int high = (int) std::nearbyint (127.0f * block.getParameter (MIDIMessageSender::maxNoteParameter));
    return note < low || note > high;
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::mouseDown (const juce::MouseEvent& e)
{
    const auto mods = e.mods;
    if (mods.isShiftDown() || mods.isAltDown())
    {
        const int note = getNoteAndVelocityAtPosition (e.position).note;
        // A point off the keys gives note -1, which this check drops. Shift wins if both modifiers
        // are down, and the early return keeps the click from sounding a note.
        if (juce::isPositiveAndBelow (note, 128))
            block.setParameter (mods.isShiftDown() ? MIDIMessageSender::minNoteParameter : MIDIMessageSender::maxNoteParameter,
                                (float) note / 127.0f);
        repaint();
        return;
    }

    SplitShadedKeyboard::mouseDown (e);
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::keyboardNoteOn (int channel, int note, float velocity)
{
    const auto v = (juce::uint8) juce::jlimit (0, 127, (int) std::nearbyint (127.0f * velocity));
    auto m = juce::MidiMessage::noteOn (juce::jlimit (1, 16, channel), note & 0x7f, v);
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    block.sendToDestination (m);
}

void MIDIMessageSenderEditor::MidiKeyboardWithRange::keyboardNoteOff (int channel, int note)
{
    auto m = juce::MidiMessage::noteOff (juce::jlimit (1, 16, channel), note & 0x7f, (juce::uint8) 0);
    m.setTimeStamp (juce::Time::getMillisecondCounterHiRes());
    block.sendToDestination (m);
}
