#pragma once

#include "midi/MIDIMessageSenderEditorComponent.h"
#include "midi/SplitShadedKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>

/**
    The MIDI Out block's own editor: the settings panel above a 60-pixel keyboard. Any
    window that shows the block's editor (the plug-in window, the wiring view's
    double-click) shows this.

    The keyboard marks the keys outside the block's key split; Shift-click sets the
    lower split note, Alt-click the upper one. Notes played on it go straight to the
    block's destination (device or OSC) on channel 1, past split, transposition and
    re-channelling.

    Threads: message thread.
*/
class MIDIMessageSenderEditor : public juce::AudioProcessorEditor
{
public:
    explicit MIDIMessageSenderEditor (MIDIMessageSender& block);
    ~MIDIMessageSenderEditor() override;

    /** Sets every control from the block (the block posts this after its changes). */
    void refreshFromBlock();

    MIDIMessageSenderEditorComponent& getPanel() noexcept   { return panel; }

    void resized() override;

    static constexpr int keyboardHeight = 60;

    /** The keyboard strip with the key split marked. */
    class MidiKeyboardWithRange : public SplitShadedKeyboard
    {
    public:
        explicit MidiKeyboardWithRange (MIDIMessageSender& block);
        ~MidiKeyboardWithRange() override;

        void mouseDown (const juce::MouseEvent&) override;

        /** A key the keyboard's own mouse handling switched on or off. */
        void keyboardNoteOn (int channel, int note, float velocity);
        void keyboardNoteOff (int channel, int note);

    private:
        /** Hears the keys this keyboard switches (its state is fed by nothing else). */
        struct KeyListener : public juce::MidiKeyboardState::Listener
        {
            explicit KeyListener (MidiKeyboardWithRange& k) : keyboard (k) {}
            void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override
            {
                keyboard.keyboardNoteOn (channel, note, velocity);
            }
            void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override
            {
                keyboard.keyboardNoteOff (channel, note);
            }
            MidiKeyboardWithRange& keyboard;
        };

        MIDIMessageSender& block;
        KeyListener keys { *this };

        bool outsideSplit (int note) const override;
    };

private:
    MIDIMessageSender& block;
    MIDIMessageSenderEditorComponent panel;
    MidiKeyboardWithRange keyboard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageSenderEditor)
};
