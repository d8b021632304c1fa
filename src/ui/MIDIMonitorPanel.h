#pragma once

#include "ui/MidiMonitorQueue.h"
#include "ui/KVClickableLabel.h"
#include "ui/KVToggleSwitch.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The list of MIDI messages as they arrive: the time in milliseconds since the first
    message, the source and a readable text of the message, newest at the bottom, under
    the columns' headings "Time", "Source" and "Message", with a "Clear" button, a "SysEx indices" switch (each byte of a system exclusive message
    with its position) and a "MIDI Out" switch (outgoing MIDI in the global monitor).

    The list keeps at most 1000 messages: when one more arrives, the oldest 500 go.
    A double click copies the row (Shift: every row; Alt: with the source names) to the
    clipboard.

    Threads: addMidiMessage from any thread (MIDI input, MIDI sending, audio): it only
    copies the message into a queue allocated once (no allocation, no lock the message
    thread takes); a timer on the message thread moves queued messages into the list,
    and so does every read of the list. Everything else on the message thread.
*/
class MIDIMonitorPanel : public juce::Component,
                         private juce::Timer,
                         private juce::Button::Listener
{
public:
    MIDIMonitorPanel();
    ~MIDIMonitorPanel() override;

    /** One listed message; its time stamp is milliseconds since the first message. */
    struct Item
    {
        juce::String source;
        juce::MidiMessage message;
    };

    /** Appends a message with its source name (an outgoing one is listed as
        "source >"). Any thread. */
    void addMidiMessage (const juce::String& source, const juce::MidiMessage& message, bool outgoing = false);

    /** The same for a message given by its bytes: neither allocates (the audio thread's
        form). */
    void addMidiMessage (const juce::String& source, const juce::uint8* data, int size, bool outgoing = false);

    /** Empties the list; the next message starts the time at 0. */
    void clear();

    /** A copy of the listed messages, oldest first (after taking in what is queued). */
    juce::Array<Item> getItems();
    int getNumItems();

    /** The "SysEx indices" and "MIDI Out" switches (owners set the first with
        notification, and read it to keep it). */
    juce::ToggleButton& getSysexIndicesToggle() noexcept   { return tglShowSysexIndices; }
    juce::ToggleButton& getIncludeMidiOutToggle() noexcept { return tglIncludeMidiOut; }
    KVClickableLabel& getIncludeMidiOutLabel() noexcept    { return labelIncludeMidiOut; }

    /** Whether system exclusive rows show their byte positions. */
    bool isShowingSysexIndices() const noexcept   { return list.showSysexIndices; }

    /** Gives the source column no width and no heading (for a single source). */
    void setSourceColumnHidden (bool hidden);

    /** The headings over the list's columns, lined up with the rows' texts. */
    juce::TableHeaderComponent& getColumnHeadings() noexcept   { return *list.headings; }

    /** The ids of the columns in getColumnHeadings(). */
    enum ColumnId { timeColumn = 1, sourceColumn = 2, messageColumn = 3 };

    /** The text of a row's message: hex bytes with positions for system exclusive
        messages while the indices show, else the message's description. */
    static juce::String getRowText (const juce::MidiMessage& message, bool showSysexIndices);

    /** Upper-case hex bytes, each followed by "," and its position, four spaces apart. */
    static juce::String formatHexWithIndices (const juce::MidiMessage& message);

    /** The lines a double click on a row copies (Shift: all rows, Alt: with sources). */
    juce::StringArray getCopyLines (int row, bool allRows, bool withSources);

    /** The log line after a copy: "12 MIDI messages with source device names copied to
        clipboard" (no "s" for one line; the sources part only with them). */
    static juce::String describeCopy (int lines, bool withSources);

    static constexpr int maxItems = 1000;
    static constexpr int itemsDroppedWhenFull = 500;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void timerCallback() override;
    void takeQueuedMessages();
    void showNewRows();
    void buttonClicked (juce::Button*) override;

    struct ItemsList : public juce::ListBox,
                       public juce::ListBoxModel
    {
        explicit ItemsList (MIDIMonitorPanel& owner);
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        /** Lines the headings up with the columns the rows draw: the time's, the
            source's (none while hidden) and the message's, which takes the rest. */
        void updateColumns();

        /** The width of the source column: wide enough for the widest source name
            (ports told apart by their last word, "In 1" and "In 2", show whole), at
            least 30 and at most 50 per cent of what the time column leaves. */
        int getSourceColumnWidth (int rowWidth, float fontHeight) const;

        /** The headings, in the list's text colour on the list's background. */
        struct Headings : public juce::TableHeaderComponent
        {
            void lookAndFeelChanged() override;
            void parentHierarchyChanged() override   { lookAndFeelChanged(); }
        };

        /** The time column (its text at 2, 70 wide, the next column at 74) and the
            headings' height. */
        static constexpr int timeColumnWidth = 74;
        static constexpr int headingsHeight = 24;

        MIDIMonitorPanel& owner;
        Headings* headings = nullptr;   ///< owned by the list (its header component)
        bool hideSourceColumn = false;
        bool showSysexIndices = false;
    };

    MidiMonitorQueue queue;
    juce::Array<Item> items;
    juce::StringArray sourceNames;   ///< the sources listed since the last clear, each once
    std::atomic<double> timeOrigin { 0.0 };
    bool needsFullRepaint = false;

    juce::TextButton btnClear { "Clear" };
    ItemsList list { *this };
    KVToggleSwitch tglShowSysexIndices { "tglShowSysexIndices" };
    KVClickableLabel labelShowSysexIndices { "labelShowSysexIndices", "SysEx indices" };
    KVToggleSwitch tglIncludeMidiOut { "tglIncludeMidiOut" };
    KVClickableLabel labelIncludeMidiOut { "labelIncludeMidiOut", "MIDI Out" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MIDIMonitorPanel)
};
