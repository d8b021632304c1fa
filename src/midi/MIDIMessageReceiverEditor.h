#pragma once

#include "midi/MIDIMessageReceiverEditorComponent.h"
#include "midi/SplitShadedKeyboard.h"

#include <juce_audio_utils/juce_audio_utils.h>

/**
    The MIDI In block's editor: the settings panel above a 60-pixel keyboard. The
    keyboard shows the keys held on the block's device, shades the keys outside the
    split, plays clicked notes into the block's input path (source "UNKNOWN") and,
    while a Learn button is lit, sets that end of the split from the key clicked.

    The block never calls the editor from its MIDI or audio threads: it raises flags
    and counters (a change to show, a note that passed) that the editor's timer reads
    on the message thread.

    Threads: message thread.
*/
class MIDIMessageReceiverEditor : public juce::AudioProcessorEditor,
                                  private juce::Timer
{
public:
    explicit MIDIMessageReceiverEditor (MIDIMessageReceiver& block);
    ~MIDIMessageReceiverEditor() override;

    /** Sets every control from the block and repaints the keyboard. */
    void refreshFromBlock();

    /** Runs what the block raised since the last look (refresh, shown note). */
    void catchUpWithBlock();

    MIDIMessageReceiverEditorComponent& getPanel() noexcept   { return panel; }

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int keyboardHeight = 60;

    /** The keyboard strip: the split shaded, clicked keys played into the block. */
    class MidiKeyboardWithRange : public SplitShadedKeyboard
    {
    public:
        explicit MidiKeyboardWithRange (MIDIMessageReceiver& block);
        ~MidiKeyboardWithRange() override;

        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseMove (const juce::MouseEvent&) override;
        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void focusLost (juce::Component::FocusChangeType) override;

        /** A key the keyboard's own mouse handling switched on or off. */
        void keyboardNoteOn (int channel, int note, float velocity);
        void keyboardNoteOff (int channel, int note);

        /** Whether a key lies outside the block's split. */
        bool outsideSplit (int note) const override;

    private:
        /** Hears the keyboard state; only what this keyboard itself switches on the
            message thread is played (device notes shown on it are not). */
        struct KeyListener : public juce::MidiKeyboardState::Listener
        {
            explicit KeyListener (MidiKeyboardWithRange& k) : keyboard (k) {}
            void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
            void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float) override;
            MidiKeyboardWithRange& keyboard;
        };

        /** Marks the keyboard's own handling while it runs. */
        struct Acting
        {
            explicit Acting (MidiKeyboardWithRange& k) : keyboard (k)   { ++keyboard.acting; }
            ~Acting()                                                    { --keyboard.acting; }
            MidiKeyboardWithRange& keyboard;
        };

        MIDIMessageReceiver& block;
        KeyListener keys { *this };
        int acting = 0;
        std::array<bool, 128> playedHere {};
    };

    MidiKeyboardWithRange& getKeyboard() noexcept   { return keyboard; }

private:
    void timerCallback() override;

    MIDIMessageReceiver& block;
    juce::Image tile;
    MIDIMessageReceiverEditorComponent panel;
    MidiKeyboardWithRange keyboard;
    juce::uint32 shownNotes = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMessageReceiverEditor)
};
