/*
 * Sets up, sizes, stripes and opens the tables of the side windows through static functions that
 * keep no state of their own. setUp gives each column a provisional width, which
 * sizeColumnsToContent replaces once the table has a model with rows to measure.
 */
#include "inspectors/SideWindowTable.h"

void SideWindowTable::setUp (juce::TableListBox& table, const juce::StringArray& columnTitles, bool sortable)
{
    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu
                    | (sortable ? juce::TableHeaderComponent::sortable : 0);

    // Ids start at 1 because JUCE reserves column id 0 as invalid. 50 is the starting width, 30
    // the least, and -1 sets no upper limit for dragging.
    for (int i = 0; i < columnTitles.size(); ++i)
        header.addColumn (columnTitles[i], i + 1, 50, 30, -1, flags);

    header.setPopupMenuActive (true);
    table.setAutoSizeMenuOptionShown (false);
    table.setHeaderHeight (24);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff4682b4).withAlpha ((juce::uint8) 0x7f));
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    table.setRowHeight (24);
}

void SideWindowTable::launch (juce::Component* content, const juce::String& title, juce::Component* centreAround)
{
    juce::DialogWindow::LaunchOptions launch;
    // The dialog owns the content from here and deletes it on closing, so the caller must not.
    launch.content.setOwned (content);
    launch.dialogTitle = title;
    launch.componentToCentreAround = centreAround;
    launch.escapeKeyTriggersCloseButton = true;
    launch.useNativeTitleBar = true;
    launch.resizable = true;
    launch.useBottomRightCornerResizer = true;
    launch.launchAsync();
}

void SideWindowTable::paintRowBackground (juce::Graphics& g, int row)
{
    if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 12));
}

void SideWindowTable::sizeColumnsToContent (juce::TableListBox& table, const juce::Font& cellFont,
                                            const std::function<juce::String (int, int)>& cellText, int maximumWidth)
{
    auto& header = table.getHeader();
    // Without a model there are no rows, and the titles alone decide the widths.
    const int rows = table.getModel() != nullptr ? table.getModel()->getNumRows() : 0;

    // The title as the header draws it: bold at half its height, 3 pixels each side, and
    // room for the sort arrow.
    const juce::Font titleFont ((float) table.getHeaderHeight() * 0.5f, juce::Font::bold);

    for (int i = 0; i < header.getNumColumns (false); ++i)
    {
        // Passing false counts hidden columns too, so a column shown later already fits.
        const int id = header.getColumnIdOfIndex (i, false);
        float width = titleFont.getStringWidthFloat (header.getColumnName (id)) + 6.0f + (float) table.getHeaderHeight() * 0.5f;

        for (int row = 0; row < rows; ++row)
            width = juce::jmax (width, cellFont.getStringWidthFloat (cellText (row, id)) + 4.0f);

        // A measured width of 20.3 becomes 21 + 4 = 25 and is raised to 30. maximumWidth must
        // therefore be at least 30.
        header.setColumnWidth (id, juce::jlimit (30, maximumWidth, (int) std::ceil (width) + 4));
    }
}
