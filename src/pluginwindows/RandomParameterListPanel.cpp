/*
 * Stacks parameter rows of equal height from top to bottom and sizes itself to hold them, normally
 * inside a viewport. The rows and the set of their parameter indices are changed together in each
 * method that adds or removes, and must stay in step. A timer lets the rows follow their
 * parameters.
 */
#include "pluginwindows/RandomParameterListPanel.h"

#include "pluginwindows/ParameterRandomizerEditorComponent.h"
#include "pluginwindows/ParameterRandomizerItem.h"

RandomParameterListPanel::RandomParameterListPanel (ParameterRandomizerEditorComponent& e) : editor (e)
{
    startTimerHz (30);
}

RandomParameterListPanel::~RandomParameterListPanel()
{
    stopTimer();
    items.clear();
}

ParameterRandomizerItem* RandomParameterListPanel::findItem (int parameterIndex) const
{
    for (auto* item : items)
        if (item->getParameterIndex() == parameterIndex)
            return item;

    return nullptr;
}

void RandomParameterListPanel::addItem (ParameterRandomizerItem* item)
{
    items.add (item);
    indices.insert (item->getParameterIndex());
    addAndMakeVisible (item);
    // Must come before the scrolling below, which reads the position this layout gives the new
    // row.
    updateSize();

    if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        viewport->setViewPosition (0, item->getBottom());
}

void RandomParameterListPanel::removeItem (int parameterIndex)
{
    indices.erase (parameterIndex);

    if (auto* item = findItem (parameterIndex))
        items.removeObject (item);

    updateSize();
}

void RandomParameterListPanel::clear()
{
    // Goes from the back, so a removal never shifts a row still to be visited.
    for (int i = items.size(); --i >= 0;)
        items.remove (i);

    indices.clear();

    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), juce::jmax (0, parent->getHeight() - 24));

    resized();
}

void RandomParameterListPanel::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    const int width = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    const int visibleHeight = viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight();
    // The first row's height counts for all of them, so a row needs its height before it is added.
    const int itemHeight = items.isEmpty() ? 0 : items[0]->getHeight();

    // An empty list fills the visible area, which centres the hint there; five rows of 30 make it
    // 150 high.
    setSize (width, items.isEmpty() ? visibleHeight : items.size() * itemHeight);
    // Rows may have changed without a change of size, for instance when the height is unchanged,
    // so the layout is run explicitly.
    resized();
}

void RandomParameterListPanel::resized()
{
    const int itemHeight = items.isEmpty() ? 0 : items[0]->getHeight();

    for (int i = 0; i < items.size(); ++i)
        items[i]->setBounds (0, i * itemHeight, getWidth(), itemHeight);
}

void RandomParameterListPanel::paint (juce::Graphics& g)
{
    if (! items.isEmpty())
        return;

    const juce::Colour steelBlue (0xff4682b4);
    const auto box = juce::Rectangle<int> (50, 50, getWidth() - 100, getHeight() - 100).toFloat();

    // A panel no more than 100 pixels wide or high has no room for the box and shows the text
    // alone.
    if (! box.isEmpty())
    {
        g.setColour (steelBlue.withAlpha ((juce::uint8) 0x19));
        g.fillRoundedRectangle (box, 25.0f);
    }

    g.setColour (steelBlue);
    g.setFont (24.0f);
    g.drawFittedText ("Click plugin parameters to add them to this list,\nthen click the Randomize button.",
                      getLocalBounds(), juce::Justification::centred, 3);
}

void RandomParameterListPanel::timerCallback()
{
    for (auto* item : items)
        item->followParameter();
}
