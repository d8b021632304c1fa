#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class MidiFilterProcessor;

/**
    The editor of a MIDI Filter block: the block's 136 rows as a list, each with its
    choice in words and colour (dark green passes, green maps, dark red blocks). A
    click on a row offers "Passthru", "Block", a "Map to..." sub-menu (not on the note
    and active sensing rows) and "Cancel"; "Allow All" and "Block All" set every row.
    It reads and writes the block's table directly.

    Threads: message thread.
*/
class MidiFilterEditor : public juce::AudioProcessorEditor,
                         private juce::Button::Listener
{
public:
    explicit MidiFilterEditor (MidiFilterProcessor& block);
    ~MidiFilterEditor() override;

    /** Repaints every row from the block's table. */
    void refreshRows();

    /** The menu a click on a row shows, and what choosing one of its results does
        (1000 pass, 1001 block, 1 ... 136 map; -1 and 0 change nothing). */
    juce::PopupMenu createRowMenu (int row) const;
    void applyMenuResult (int row, int result);

    /** A row's text and colour as the list paints them. */
    juce::String getRowText (int row) const;
    juce::Colour getRowColour (int row) const;

    /** The labels of the rows (the parameter names, "NoteOn" and "NoteOff"). */
    static juce::String getRowLabel (int row);

    juce::ListBox& getList() noexcept          { return list; }
    juce::TextButton& getAllowAllButton() noexcept { return btnAllowAll; }
    juce::TextButton& getBlockAllButton() noexcept { return btnBlockAll; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    class RowList : public juce::ListBox,
                    private juce::ListBoxModel
    {
    public:
        explicit RowList (MidiFilterEditor& owner);
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    private:
        MidiFilterEditor& owner;
    };

    void buttonClicked (juce::Button*) override;
    void setAll (float value);

    MidiFilterProcessor& block;
    RowList list { *this };
    juce::Label titleLabel { "new label", "Block or remap incoming MIDI messages" };
    juce::TextButton btnAllowAll { "Allow All" }, btnBlockAll { "Block All" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiFilterEditor)
};
