#pragma once

#include "midi/TargetedMidiMessage.h"

#include <juce_gui_basics/juce_gui_basics.h>

class EngineContext;
class MidiHelperToolItem;

/**
    The scrolled list of the MIDI helper tool: one MidiHelperToolItem per message, in
    the order the messages are sent. The rows of the list being edited appear one
    message-loop turn after the panel is made, so that the opener can set fixedTarget
    first.

    Threads: message thread.
*/
class MidiHelperToolListPanel : public juce::Component
{
public:
    /** The rows offer the targets of the context (null: none but fixedTarget). */
    MidiHelperToolListPanel (const juce::Array<TargetedMidiMessage>& messages, const EngineContext* context);
    ~MidiHelperToolListPanel() override;

    const EngineContext* getContext() const noexcept   { return context; }

    /** When not empty, every row made from now on offers only this target. */
    juce::String fixedTarget;

    /** Appends a row with no kind chosen. */
    MidiHelperToolItem& addEmptyItem();

    /** Appends a row showing the message. */
    void addItem (const juce::String& target, const juce::MidiMessage& message);

    /** Appends a copy of the row's message at the end; a warning when the row makes none. */
    void duplicateItem (MidiHelperToolItem& row);

    void removeItem (MidiHelperToolItem& row);

    /** Moves the row one place up (-1) or down (+1), when there is a place. */
    void moveItem (MidiHelperToolItem& row, int direction);

    /** The rows as a list of messages: rows without target or kind are skipped; false
        (the list untouched) when a row's SysEx text is invalid. */
    bool buildList (juce::Array<TargetedMidiMessage>& list) const;

    /** Fits the panel to the viewport's width and the rows' height. */
    void updateSize();

    int getNumItems() const noexcept   { return rows.size(); }
    MidiHelperToolItem* getItem (int index) const noexcept   { return rows[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    const EngineContext* const context;
    juce::OwnedArray<MidiHelperToolItem> rows;

    MidiHelperToolItem& append();
    void layOutRows();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiHelperToolListPanel)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHelperToolListPanel)
};
