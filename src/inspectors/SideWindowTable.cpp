#include "inspectors/SideWindowTable.h"

void SideWindowTable::setUp (juce::TableListBox& table, const juce::StringArray& columnTitles, bool sortable)
{
    auto& header = table.getHeader();
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu
                    | (sortable ? juce::TableHeaderComponent::sortable : 0);

    for (int i = 0; i < columnTitles.size(); ++i)
        header.addColumn (columnTitles[i], i + 1, 50, 30, -1, flags);

    header.setPopupMenuActive (true);
    table.setAutoSizeMenuOptionShown (false);
    table.setHeaderHeight (24);
    header.setColour (juce::TableHeaderComponent::backgroundColourId, juce::Colour (0xff4682b4).withAlpha ((juce::uint8) 0x7f));
    header.setColour (juce::TableHeaderComponent::textColourId, juce::Colours::white);
    table.setRowHeight (24);
}

void SideWindowTable::paintRowBackground (juce::Graphics& g, int row)
{
    if (row % 2 == 1)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 12));
}
