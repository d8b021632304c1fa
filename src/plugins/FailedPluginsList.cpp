#include "plugins/FailedPluginsList.h"

namespace
{
    constexpr int rowHeight = 24;
    constexpr float fontHeight = rowHeight * 0.62f;
    constexpr int cellPadding = 16;
}

FailedPluginsList::FailedPluginsList (std::vector<Entry> e)
    : entries (std::move (e))
{
    auto& header = table.getHeader();
    header.addColumn (juce::translate ("File"), 1, 200, 80, -1, juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    header.addColumn (juce::translate ("Reason"), 2, 400, 80, -1, juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable);
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colours::transparentBlack);
    table.setHeaderHeight (24);
    table.setRowHeight (rowHeight);
    table.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff262626));
    for (int column = 1; column <= 2; ++column)
        header.setColumnWidth (column, getColumnAutoSizeWidth (column));
    addAndMakeVisible (table);

    // As wide as the columns, within reason: a wider table scrolls.
    const auto wanted = header.getTotalWidth() + 16 + table.getVerticalScrollBar().getWidth();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr
                            ? juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getWidth() : 1280;
    setSize (juce::jlimit (480, juce::jmax (480, screen - 80), wanted),
             juce::jlimit (160, 600, 16 + 24 + rowHeight * (int) entries.size() + table.getHorizontalScrollBar().getHeight() + 4));
}

FailedPluginsList::~FailedPluginsList() = default;

juce::Component* FailedPluginsList::show (std::vector<Entry> entries, juce::Component* over)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new FailedPluginsList (std::move (entries)));
    options.dialogTitle = juce::translate ("Failed Plugins");
    options.dialogBackgroundColour = juce::Colour (0xff2b2b2b);
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = true;
    options.componentToCentreAround = over;
    return options.launchAsync();
}

juce::String FailedPluginsList::getCellText (int row, int column) const
{
    if (! juce::isPositiveAndBelow (row, (int) entries.size()))
        return {};
    const auto& e = entries[(size_t) row];
    if (column == 1)
        return e.file;
    return e.reason.isNotEmpty() ? e.reason : juce::translate ("No reason was recorded (the file failed in an earlier scan).");
}

void FailedPluginsList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2b2b2b));
}

void FailedPluginsList::resized()
{
    table.setBounds (getLocalBounds().reduced (8));
}

void FailedPluginsList::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (0xff32506e));
    else
        g.fillAll (juce::Colour (0xffff0000).withAlpha (row % 2 != 0 ? 0.2f : 0.15f));
}

void FailedPluginsList::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    g.setColour (column == 1 ? juce::Colours::white : juce::Colour (0xffd3d3d3));
    g.setFont (fontHeight);
    g.drawText (getCellText (row, column), 6, 0, width - 8, height, juce::Justification::centredLeft, true);
}

int FailedPluginsList::getColumnAutoSizeWidth (int column)
{
    const juce::Font font (fontHeight);
    int widest = font.getStringWidth (column == 1 ? juce::translate ("File") : juce::translate ("Reason")) + 24;
    for (int row = 0; row < (int) entries.size(); ++row)
        widest = juce::jmax (widest, font.getStringWidth (getCellText (row, column)) + cellPadding);
    return widest;
}
