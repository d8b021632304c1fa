/*
 * Lets the user pick a category of widget styles and drag a style out of the list below. A change
 * in the category box goes through comboBoxChanged to the list, which does its own filtering.
 * While a drag runs, key presses reach the list either from the focused component outside the page
 * or through keyPressed, and they set its drop count.
 */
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

    // Ids start at 1 because a ComboBox keeps 0 for "nothing selected".
    for (int i = 0; i < entries.size(); ++i)
        categoryBox.addItem (entries[i], i + 1);

    // Selects whichever entry sorted first, without running comboBoxChanged.
    categoryBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (categoryBox);
    addAndMakeVisible (list);
    setSize (600, 400);
}

WidgetPanel::~WidgetPanel()
{
    categoryBox.removeListener (this);
    stopListeningToTheDrag();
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

bool WidgetPanel::keyPressed (const juce::KeyPress& key)
{
    // A drag of this container lasts only while its mouse button is held.
    return list.takeDropCountKey (key, isDragAndDropActive());
}

void WidgetPanel::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    // Drops a listener left from an earlier drag, so the keys are heard from one component at a
    // time.
    stopListeningToTheDrag();

    // The drag's image has just taken the focus; outside this page nothing passes its
    // keys on to the list.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && ! isParentOf (focused))
    {
        dragKeysSource = focused;
        focused->addKeyListener (&dropCountKeys);
    }
}

void WidgetPanel::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    stopListeningToTheDrag();
}

void WidgetPanel::stopListeningToTheDrag()
{
    // The SafePointer turns null when the focused component is deleted, and then there is nothing
    // to unregister from.
    if (dragKeysSource != nullptr)
        dragKeysSource->removeKeyListener (&dropCountKeys);

    dragKeysSource = nullptr;
}

void WidgetPanel::comboBoxChanged (juce::ComboBox*)
{
    const auto chosen = categoryBox.getText();
    // The list takes an empty category to mean all styles.
    list.setCategory (chosen == WidgetListBox::allEntry ? juce::String() : chosen);
}
