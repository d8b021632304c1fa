#pragma once

#include "ui/IntLabelWithDialpad.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;

/**
    What the editors of single MIDI messages share (the MIDI helper tool's rows): the
    target chooser, the event-kind chooser over MidiEventKind's table, and Layout, which
    shows the value fields a kind needs, fills them from a message and builds a message
    from them.

    Threads: message thread.
*/
struct MidiHelperUtils
{
    /** Where a message can go: MIDI outputs, the local port, and the MIDI Out and MIDI
        In blocks with handles of the current and of the global rackspace (handles in
        the rackspace's block order). */
    struct Targets
    {
        juce::StringArray outputs;
        juce::StringArray outBlocks, inBlocks;               ///< the current rackspace's
        juce::StringArray globalOutBlocks, globalInBlocks;   ///< the global rackspace's

        /** The targets the context offers now: the outputs its device layer lists
            (without those the performer excluded) and the blocks of its gig. */
        static Targets gather (const EngineContext& context);
    };

    /** Fills the target chooser with what gather() finds in the context. */
    static void fillMidiTargetComboBox (juce::ComboBox& box, const juce::String& onlyTarget, const EngineContext& context);

    /** Fills the target chooser: with onlyTarget set, that one name, selected, and the
        box disabled; otherwise the outputs, "Local KV Port" and the blocks under their
        headings, item ids counting up from 1, and the second item selected when more
        than the local port is listed. Selections notify asynchronously. */
    static void fillMidiTargetComboBox (juce::ComboBox& box, const juce::String& onlyTarget, const Targets& targets);

    /** The kinds 1 .. 16 by name, their ids as item ids; nothing selected. */
    static void fillMidiEventKindComboBox (juce::ComboBox& box);

    /** Fills both choosers; the targets come from the context (null: only the target
        given, or none). */
    static void fillCombos (juce::ComboBox& targetBox, juce::ComboBox& kindBox, const juce::String& target,
                            const EngineContext* context);

    /** The note name a value shows in the information text: "C3" for 60; empty outside 0 .. 127. */
    static juce::String noteNameForValue (int value);

    /**
        The value fields of one message editor, which it does not own: an information
        label, three value captions, three value fields (first and second data byte
        0 .. 127, channel 1 .. 16), the SysEx field between its "F0" and "F7" labels,
        the target box and the event-kind box (item id = kind id).
    */
    struct Layout
    {
        Layout (juce::Label& labelInfo, juce::Label& label1, juce::Label& label2, juce::Label& label3,
                KVTouchKeypad::IntLabelWithDialpad& slider1, KVTouchKeypad::IntLabelWithDialpad& slider2,
                KVTouchKeypad::IntLabelWithDialpad& slider3, juce::Label& labelSysexStart, juce::Label& labelSysexEnd,
                juce::TextEditor& teSysex, juce::ComboBox& comboMidiOutSelector, juce::ComboBox& comboMidiEventKind);
        virtual ~Layout() = default;

        /** Hides every value field, gives the fields their ranges and characters, and
            makes the SysEx field check its text as it is typed (green when valid, red
            when not) and the first value refresh the information text. */
        void setUpFields();

        /** Shows the captions and fields the selected kind uses. */
        void updateForEventKind();

        /** The information text for the first value (note or controller name); a
            "Note Off" also gets its release value reset to 0. */
        void updateInfoText (int value);

        /** Shows the target and the message: its kind, its values or SysEx bytes. A
            status byte of no kind leaves the kind and the values as they are. */
        void setMessage (const juce::String& target, const juce::MidiMessage& message);

        /** The target shown and the message the fields make; false with no kind chosen
            or invalid SysEx text. */
        bool buildMessage (juce::String& target, juce::MidiMessage& message) const;

        /** Whether the SysEx text is valid between F0 and F7. */
        bool isSysexTextValid() const;

        juce::Label& labelInfo;
        juce::Label &label1, &label2, &label3;
        KVTouchKeypad::IntLabelWithDialpad &slider1, &slider2, &slider3;
        juce::Label &labelSysexStart, &labelSysexEnd;
        juce::TextEditor& teSysex;
        juce::ComboBox& comboMidiOutSelector;
        juce::ComboBox& comboMidiEventKind;

    private:
        int selectedKind() const;
        void showInfoFor (int value);
    };
};
