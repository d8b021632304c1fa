#include "ui/StringVLBGUI.h"

StringVLBGUI::StringVLBGUI (int maxRows) : maximumRows (juce::jmax (1, maxRows)) {}

StringVLBGUI::~StringVLBGUI()
{
    stopTimer();
    cancelPendingUpdate();
}

void StringVLBGUI::addLine (const juce::String& text)
{
    if (text.isEmpty())
        return;

    // Most lines hold no line feed: they are appended as they are, with no copy.
    juce::StringArray pieces;
    const bool single = ! text.containsChar ('\n');

    if (! single)
        pieces.addTokens (text, "\n", {});

    {
        const juce::ScopedLock sl (lock);
        rowToShow = (int) lines.size();

        if (single)
            lines.push_back (text);
        else
            for (auto& piece : pieces)
                lines.push_back (piece);

        const int excess = (int) lines.size() - maximumRows;

        if (excess > 0)
        {
            lines.erase (lines.begin(), lines.begin() + excess);
            rowToShow = juce::jmax (0, rowToShow - excess);
        }

        lineCount = (int) lines.size();
    }

    // Written before polling is read; the message thread writes polling before it reads
    // linesWaiting, so one of the two always sees the other and no line is left unshown.
    linesWaiting.store (true);

    if (! polling.load())
        triggerAsyncUpdate();
}

void StringVLBGUI::clear()
{
    {
        const juce::ScopedLock sl (lock);
        std::deque<juce::String>().swap (lines);
        lineCount = 0;
        rowToShow = -1;
    }

    repaintOnNextLine = true;
    triggerAsyncUpdate();
}

juce::String StringVLBGUI::getAllText()
{
    return getLines().joinIntoString ("\n");
}

juce::StringArray StringVLBGUI::getLines() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray result;
    result.ensureStorageAllocated ((int) lines.size());

    for (auto& line : lines)
        result.add (line);

    return result;
}

void StringVLBGUI::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (row < 0 || row >= getNumLines())
        return;

    g.setFont (getFont());

    if (selected)
        g.fillAll (findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    juce::String text;

    {
        const juce::ScopedLock sl (lock);

        if (row >= (int) lines.size())
            return;

        text = lines[(size_t) row];
    }

    g.setColour (findColour (juce::ListBox::textColourId, true).withMultipliedAlpha (isEnabled() ? 1.0f : 0.2f));
    g.drawText (text, 1, 0, width - 3, height, juce::Justification::centredLeft, true);
}

void StringVLBGUI::handleAsyncUpdate()
{
    polling.store (true);
    linesWaiting.store (false);
    refreshRows();

    if (! isTimerRunning())
        startTimer (pollIntervalMs);
}

void StringVLBGUI::timerCallback()
{
    if (linesWaiting.exchange (false))
    {
        refreshRows();
        return;
    }

    stopTimer();
    polling.store (false);

    if (linesWaiting.load())
        triggerAsyncUpdate();
}

void StringVLBGUI::refreshRows()
{
    int row;

    {
        const juce::ScopedLock sl (lock);
        row = rowToShow;
        rowToShow = -1;
    }

    updateContent();

    // Rows keep their components when lines arrive or old ones are dropped, so the
    // visible rows are redrawn on every update (at most one per message loop cycle).
    repaintOnNextLine = false;
    repaint();

    if (row >= 0 && autoScroll.load())
        scrollToEnsureRowIsOnscreen (row);
}
