/*
 * Connects the block's atomics and keyboard state to the screen, and clicked keys back to the
 * block. A timer compares the block's refresh flag and packed last note with what was handled
 * before and updates the panel from them. In the other direction, the mouse overrides run the base
 * keyboard's handling inside a counting scope, the keyboard state calls the listener during it,
 * and the listener queues a MIDI message in the block's collector. The scope and a per-key flag
 * separate clicks from device notes, which share the same keyboard state.
 */
#include "midi/MIDIMessageReceiverEditor.h"

#include "ui/VantorLookAndFeel.h"

#include <cmath>

namespace
{
const juce::Colour steelBlue (0xff4682b4);
constexpr int pollIntervalMs = 20;
} // namespace

MIDIMessageReceiverEditor::MIDIMessageReceiverEditor (MIDIMessageReceiver& b)
    : juce::AudioProcessorEditor (b), block (b), panel (b), keyboard (b)
{
    // With another look and feel the tile stays invalid, and paint falls back to the plain window
    // colour.
    if (auto* look = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        tile = look->getWindowBackgroundImage();

    addAndMakeVisible (panel);
    addAndMakeVisible (keyboard);
    // Reads the panel's size, so the panel must have sized itself in its own constructor.
    setSize (panel.getWidth(), panel.getHeight() + keyboardHeight);

    // Counts the last note as already seen, so that opening the editor doesn't show an old one.
    shownNotes = MIDIMessageReceiver::shownNoteSequence (block.lastShownNote.load());
    block.editorRefreshWanted = false;
    block.editorShowing = true;
    startTimer (pollIntervalMs);
}

// Switches learning off as well, otherwise a note played after closing could still move the split.
MIDIMessageReceiverEditor::~MIDIMessageReceiverEditor()
{
    stopTimer();
    block.editorShowing = false;
    block.splitLearnTarget = MIDIMessageReceiver::learnNothing;
    block.editorBeingDeleted (this);
}

void MIDIMessageReceiverEditor::refreshFromBlock()
{
    panel.refreshFromBlock();
    keyboard.repaint();
}

void MIDIMessageReceiverEditor::catchUpWithBlock()
{
    // Reads and clears in one step: a change raised during the refresh sets the flag again and is
    // picked up at the next tick.
    if (block.editorRefreshWanted.exchange (false))
        refreshFromBlock();

    const auto shown = block.lastShownNote.load();
    // One load serves all three fields, so they belong to the same note: 0x00053C64 is sequence 5,
    // note 60, velocity 100. Of several notes between two ticks only the last is shown.
    if (MIDIMessageReceiver::shownNoteSequence (shown) != shownNotes)
    {
        shownNotes = MIDIMessageReceiver::shownNoteSequence (shown);
        panel.showIncomingNote (MIDIMessageReceiver::shownNoteNumber (shown), MIDIMessageReceiver::shownNoteVelocity (shown));
    }
}

void MIDIMessageReceiverEditor::timerCallback()
{
    catchUpWithBlock();
}

void MIDIMessageReceiverEditor::paint (juce::Graphics& g)
{
    if (tile.isValid())
        g.setTiledImageFill (tile, 0, 0, 1.0f);
    else
        g.setColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.fillAll();
}

void MIDIMessageReceiverEditor::resized()
{
    panel.setBounds (0, 0, getWidth(), getHeight() - keyboardHeight);
    keyboard.setBounds (0, getHeight() - keyboardHeight, getWidth(), keyboardHeight);
}

//==============================================================================
MIDIMessageReceiverEditor::MidiKeyboardWithRange::MidiKeyboardWithRange (MIDIMessageReceiver& b)
    : SplitShadedKeyboard (b.keyboardState), block (b)
{
    setLowestVisibleKey (30);
    setColour (keyDownOverlayColourId, steelBlue.withAlpha ((juce::uint8) 0xcc));
    setColour (mouseOverKeyOverlayColourId, steelBlue.withAlpha ((juce::uint8) 0x7f));
    b.keyboardState.addListener (&keys);
}

MIDIMessageReceiverEditor::MidiKeyboardWithRange::~MidiKeyboardWithRange()
{
    // The state belongs to the block and outlives this keyboard, so it must not keep a pointer to
    // the listener.
    block.keyboardState.removeListener (&keys);
}

bool MIDIMessageReceiverEditor::MidiKeyboardWithRange::outsideSplit (int note) const
{
    // Parameters run from 0 to 1, so 0.5 gives 63.5 and rounds to key 64. Both end keys count as
    // inside.
    return note < (int) std::lround (block.getParameter (MIDIMessageReceiver::minNoteParameter) * 127.0f)
        || note > (int) std::lround (block.getParameter (MIDIMessageReceiver::maxNoteParameter) * 127.0f);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseDown (const juce::MouseEvent& e)
{
    // The note is negative when the click misses the keys. Learning comes before the base class
    // plays the key.
    const int note = getNoteAndVelocityAtPosition (e.position).note;
    if (juce::isPositiveAndBelow (note, 128))
        block.learnSplitNote (note);

    // Needed around each base handler that can press a key: without it the listener drops the
    // note-on.
    const Acting scope (*this);
    SplitShadedKeyboard::mouseDown (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseDrag (const juce::MouseEvent& e)
{
    const Acting scope (*this);
    SplitShadedKeyboard::mouseDrag (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseUp (const juce::MouseEvent& e)
{
    const Acting scope (*this);
    SplitShadedKeyboard::mouseUp (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseMove (const juce::MouseEvent& e)
{
    const Acting scope (*this);
    SplitShadedKeyboard::mouseMove (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseEnter (const juce::MouseEvent& e)
{
    const Acting scope (*this);
    SplitShadedKeyboard::mouseEnter (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::mouseExit (const juce::MouseEvent& e)
{
    const Acting scope (*this);
    SplitShadedKeyboard::mouseExit (e);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::focusLost (juce::Component::FocusChangeType cause)
{
    const Acting scope (*this);
    SplitShadedKeyboard::focusLost (cause);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::KeyListener::handleNoteOn (juce::MidiKeyboardState*, int channel, int note,
                                                                                  float velocity)
{
    // Device notes change the same state, and playing them here would feed them into the block a
    // second time.
    if (keyboard.acting > 0 && juce::MessageManager::existsAndIsCurrentThread())
        keyboard.keyboardNoteOn (channel, note, velocity);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::KeyListener::handleNoteOff (juce::MidiKeyboardState*, int channel, int note,
                                                                                   float)
{
    // Tests the key's flag instead of the scope, so a release that comes outside a mouse handler
    // still ends a clicked note.
    if (juce::MessageManager::existsAndIsCurrentThread() && juce::isPositiveAndBelow (note, 128)
        && keyboard.playedHere[(size_t) note])
        keyboard.keyboardNoteOff (channel, note);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::keyboardNoteOn (int channel, int note, float velocity)
{
    // Channel 1, note 60, velocity 0.5 becomes 0x90 0x3C 0x40. The time stamp is the millisecond
    // counter in seconds.
    const juce::uint8 bytes[] = { (juce::uint8) (0x90 + juce::jlimit (0, 15, channel - 1)), (juce::uint8) (note & 0x7f),
                                  (juce::uint8) juce::jlimit (0, 127, (int) std::lround (velocity * 127.0f)) };
    juce::MidiMessage m (bytes, 3, juce::Time::getMillisecondCounterHiRes() * 0.001);
    playedHere[(size_t) (note & 0x7f)] = true;
    block.getCollector().addMessageToQueue (m);
}

void MIDIMessageReceiverEditor::MidiKeyboardWithRange::keyboardNoteOff (int channel, int note)
{
    const juce::uint8 bytes[] = { (juce::uint8) (0x80 + juce::jlimit (0, 15, channel - 1)), (juce::uint8) (note & 0x7f), 0 };
    juce::MidiMessage m (bytes, 3, juce::Time::getMillisecondCounterHiRes() * 0.001);
    // Cleared before queueing, so a repeated release of this key sends nothing more.
    playedHere[(size_t) (note & 0x7f)] = false;
    block.getCollector().addMessageToQueue (m);
}
