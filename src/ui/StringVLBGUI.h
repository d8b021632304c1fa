#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <deque>

class VirtualListBox;

/**
    A list of text rows for a VirtualListBox: rows kept under their own lock, a font
    and an auto-scroll flag.

    Rows are added from any thread; the list box is updated on the message thread
    through one coalesced update. The list keeps at most getMaximumRows() rows: when a
    line would pass that number, the oldest rows are dropped first, so that a script
    printing in a loop cannot exhaust the memory of a running show.

    Threads: addLine, clear, getText and getNumLines on any thread; the list box
    callbacks on the message thread.
*/
class StringVLBGUI : public juce::ListBoxModel,
                     private juce::AsyncUpdater
{
public:
    /** The default bound on the number of rows. */
    static constexpr int defaultMaximumRows = 10000;

    explicit StringVLBGUI (int maximumRows = defaultMaximumRows);
    ~StringVLBGUI() override;

    /** Splits the text at each line feed (an empty text gives no row, a final line feed
        an empty last row) and appends the pieces. Any thread. */
    void addLine (const juce::String& text);

    /** Removes every row. Any thread. */
    void clear();

    /** All rows joined with line feeds. Any thread. */
    juce::String getText() const;

    /** The rows. Any thread. */
    juce::StringArray getLines() const;
    int getNumLines() const;

    int getMaximumRows() const noexcept                     { return maximumRows; }

    /** Scroll to show new rows as they arrive (on when created). */
    bool getAutoScroll() const noexcept                     { return autoScroll.load(); }
    void setAutoScroll (bool shouldScroll) noexcept         { autoScroll = shouldScroll; }

    juce::Font getFont() const;
    void setFont (const juce::Font& newFont);

    /** The list box that shows this list (set by VirtualListBox). */
    void setListBox (juce::ListBox* box) noexcept           { listBox = box; }

    //==============================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

private:
    void handleAsyncUpdate() override;

    const int maximumRows;
    mutable juce::CriticalSection lock;
    std::deque<juce::String> rows;
    int firstNewRow = -1;
    std::atomic<bool> autoScroll { true };
    juce::Font font { 14.0f };
    juce::ListBox* listBox = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringVLBGUI)
};
