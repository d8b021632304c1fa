#include "mainwindow/panes/WidgetPanel.h"

#include "ui/VantorLookAndFeel.h"
#include "ui/WidgetStyleList.h"

WidgetPanel::WidgetPanel()
{
    setName ("widgetPalette");

    if (auto* lf = dynamic_cast<VantorLookAndFeel*> (&getLookAndFeel()))
        background = lf->getBackgroundImage();

    categoryBox.setTooltip ("Select widget type");
    categoryBox.setEditableText (false);
    categoryBox.setJustificationType (juce::Justification::centredLeft);
    categoryBox.setTextWhenNothingSelected ({});
    categoryBox.setTextWhenNoChoicesAvailable ("(no choices)");
    categoryBox.addListener (this);

    auto entries = WidgetStyleList::getCategories();
    entries.add (WidgetListBox::allEntry);
    entries.sort (false);

    for (int i = 0; i < entries.size(); ++i)
        categoryBox.addItem (entries[i], i + 1);

    categoryBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (categoryBox);
    addAndMakeVisible (list);
    setSize (600, 400);
}

WidgetPanel::~WidgetPanel()
{
    categoryBox.removeListener (this);
}

void WidgetPanel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.setTiledImageFill (background, 0, 0, 1.0f);
    else
        g.setColour (findColour (juce::ResizableWindow::backgroundColourId));

    g.fillAll();
}

void WidgetPanel::resized()
{
    categoryBox.setBounds (8, 0, getWidth() - 14, 24);
    list.setBounds (8, 32, getWidth() - 13, getHeight() - 39);
}

void WidgetPanel::comboBoxChanged (juce::ComboBox*)
{
    const auto chosen = categoryBox.getText();
    list.setCategory (chosen == WidgetListBox::allEntry ? juce::String() : chosen);
}
