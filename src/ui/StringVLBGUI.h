#pragma once

#include "ui/BaseVLBGUI.h"

#include <deque>

/**
    A line list holding its rows as strings, for logs that any thread may write to.

    addLine splits a text at each "\n" and appends the pieces under the lock; the list
    box learns of new rows through one coalesced update on the message thread, however
    many lines arrive before it runs, so a script printing in a loop posts at most one
    message at a time. After an update the list polls for further lines at the display
    rate until a poll finds none, and writers post nothing while it polls: a steady
    stream of lines costs its writers a lock and an append, never a post. The update brings the first row of the latest addLine into view
    when auto-scroll is on.

    The list keeps at most getMaximumRows() rows: when a line would pass that number the
    oldest rows are dropped first, so a script printing in a loop cannot exhaust the
    memory of a running show.

    Threads: addLine, clear, getAllText, getLines and getNumLines on any thread; the
    list box and its model callbacks on the message thread.
*/
class StringVLBGUI : public BaseVLBGUI,
                     private juce::AsyncUpdater,
                     private juce::Timer
{
public:
    /** The default bound on the number of rows. */
    static constexpr int defaultMaximumRows = 10000;

    explicit StringVLBGUI (int maximumRows = defaultMaximumRows);
    ~StringVLBGUI() override;

    /** Appends the text's lines (an empty text adds none, a final line feed adds an
        empty last line). Any thread; never waits for the message thread. */
    void addLine (const juce::String& text);

    void clear() override;
    juce::String getAllText() override;

    /** A copy of the rows. Any thread. */
    juce::StringArray getLines() const;

    /** The number of rows. Any thread. */
    int getNumLines() const noexcept            { return lineCount.load(); }

    int getMaximumRows() const noexcept         { return maximumRows; }

    /** True while an update of the list box is waiting for the message thread. */
    bool isUpdatePending() const noexcept       { return juce::AsyncUpdater::isUpdatePending(); }

    /** True while added lines are not yet in the list box: an update is posted, or the
        list is polling and its next tick will take them in. */
    bool isRefreshPending() const noexcept      { return isUpdatePending() || linesWaiting.load(); }

    int getNumRows() override                   { return getNumLines(); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;

private:
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void refreshRows();

    static constexpr int pollIntervalMs = 16;

    const int maximumRows;
    std::deque<juce::String> lines;
    std::atomic<int> lineCount { 0 };
    int rowToShow = -1;                         ///< first row of the latest addLine, under lock
    std::atomic<bool> linesWaiting { false };   ///< set by writers, taken by the message thread
    std::atomic<bool> polling { false };        ///< true while the poll timer runs: writers post nothing

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringVLBGUI)
};
