#include "ui/StringVLBGUI.h"

StringVLBGUI::StringVLBGUI (int maxRows) : maximumRows (juce::jmax (1, maxRows)) {}

StringVLBGUI::~StringVLBGUI()
{
    cancelPendingUpdate();
}

void StringVLBGUI::addLine (const juce::String& text)
{
    juce::StringArray pieces;
    pieces.addTokens (text, "\n", {});

    if (pieces.isEmpty())
        return;

    {
        const juce::ScopedLock sl (lock);
        rowToShow = (int) lines.size();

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
