#include "mainwindow/panes/LeftPane.h"
#include "mainwindow/panes/PanePlaceholder.h"

LeftPane::LeftPane()
{
    setName ("leftPane");
    tabs.setName ("tabs");
    tabs.setTabBarDepth (30);

    const juce::Colour tabColour (0xffd3d3d3);
    const char* const names[] = { "Racks/Variations", "Widgets", "Setlist" };
    const char* const pageNames[] = { "racksAndVariations", "widgetPalette", "setlistPanel" };

    for (int i = 0; i < 3; ++i)
    {
        auto* page = new PanePlaceholder (pageNames[i]);
        tabs.addTab (names[i], tabColour, page, true);
    }

    tabs.setCurrentTabIndex (0);
    tabs.setTabBarDepth (0);
    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff3c3c3c));
    addAndMakeVisible (tabs);
    setSize (600, 400);
}

LeftPane::~LeftPane() = default;

void LeftPane::resized()
{
    tabs.setBounds (getLocalBounds());
}
