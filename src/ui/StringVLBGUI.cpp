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

        if (firstNewRow < 0)
            firstNewRow = (int) rows.size();

        for (auto& piece : pieces)
            rows.push_back (piece);

        const int excess = (int) rows.size() - maximumRows;

        if (excess > 0)
        {
            rows.erase (rows.begin(), rows.begin() + excess);
            firstNewRow = juce::jmax (0, firstNewRow - excess);
        }
    }

    triggerAsyncUpdate();
}

void StringVLBGUI::clear()
{
    {
        const juce::ScopedLock sl (lock);
        rows.clear();
        firstNewRow = -1;
    }

    triggerAsyncUpdate();
}

juce::String StringVLBGUI::getText() const
{
    return getLines().joinIntoString ("\n");
}

juce::StringArray StringVLBGUI::getLines() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray result;
    result.ensureStorageAllocated ((int) rows.size());

    for (auto& r : rows)
        result.add (r);

    return result;
}

int StringVLBGUI::getNumLines() const
{
    const juce::ScopedLock sl (lock);
    return (int) rows.size();
}

juce::Font StringVLBGUI::getFont() const
{
    const juce::ScopedLock sl (lock);
    return font;
}

void StringVLBGUI::setFont (const juce::Font& newFont)
{
    {
        const juce::ScopedLock sl (lock);
        font = newFont;
    }

    if (listBox != nullptr)
    {
        listBox->setRowHeight (juce::jmax (8, juce::roundToInt (newFont.getHeight() * 1.25f)));
        listBox->repaint();
    }
}

int StringVLBGUI::getNumRows()
{
    return getNumLines();
}

void StringVLBGUI::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    juce::String text;
    juce::Font f;

    {
        const juce::ScopedLock sl (lock);

        if (row < 0 || row >= (int) rows.size())
            return;

        text = rows[(size_t) row];
        f = font;
    }

    if (listBox != nullptr && selected)
        g.fillAll (listBox->findColour (juce::TextEditor::highlightColourId).withMultipliedAlpha (0.3f));

    auto colour = listBox != nullptr ? listBox->findColour (juce::ListBox::textColourId) : juce::Colours::black;

    if (listBox != nullptr && ! listBox->isEnabled())
        colour = colour.withMultipliedAlpha (0.2f);

    // Rows are plain text: a leading colour prefix means nothing here.
    g.setColour (colour);
    g.setFont (f);
    g.drawText (text, 1, 0, width - 3, height, juce::Justification::centredLeft, true);
}

void StringVLBGUI::handleAsyncUpdate()
{
    int scrollTo;

    {
        const juce::ScopedLock sl (lock);
        scrollTo = firstNewRow;
        firstNewRow = -1;
    }

    if (listBox == nullptr)
        return;

    listBox->updateContent();

    if (scrollTo >= 0 && autoScroll.load())
        listBox->scrollToEnsureRowIsOnscreen (scrollTo);

    listBox->repaint();
}
