/*
 * Feeds a list box from the widget style catalogue and keeps the drop settings for a drag that
 * starts in it. The object is both the list and its own model: row counts, painting and selection
 * look styles up through currentStyles(), so a row number means the same style to them while
 * category and catalogue stay unchanged. Starting a drag resets the drop count and direction,
 * digit keys then change them while a mouse button is down, and getDropCount() and
 * isDropVertical() report the result.
 */
#include "mainwindow/panes/WidgetListBox.h"

#include "base/StatusMessages.h"
#include "ui/UIToolkitServices.h"
#include "ui/WidgetStyleList.h"

// The base is built with no model because the model part of this object does not exist yet at that
// point. It is attached in the body, once the members that getNumRows() reads are ready.
WidgetListBox::WidgetListBox()
    : juce::ListBox ("widgetList", nullptr)
{
    setModel (this);
    setRowHeight (juce::jmax (1, 32));
    // A vertical scroll step equals one row, so the row height has to be set first.
    getViewport()->setSingleStepSizes (20, getRowHeight());
}

// The ListBox base is destroyed after the model base and the members, so it must let go of the
// model while the object is still whole.
WidgetListBox::~WidgetListBox()
{
    setModel (nullptr);
}

std::vector<const WidgetStyle*> WidgetListBox::currentStyles() const
{
    return currentCategory.isEmpty() ? WidgetStyleList::getAllStyles() : WidgetStyleList::getStylesOfCategory (currentCategory);
}

// updateContent() asks for the row count again. The repaint is needed as well, since a category
// with the same number of rows would otherwise keep showing the old ones.
void WidgetListBox::setCategory (const juce::String& category)
{
    currentCategory = category;
    updateContent();
    repaint();
}

int WidgetListBox::getNumRows()
{
    return (int) currentStyles().size();
}

// With no selection the row is -1, which the range check turns into null, as it does a row beyond
// the current list.
const WidgetStyle* WidgetListBox::getSelectedStyle() const
{
    const int row = getSelectedRow();
    const auto styles = currentStyles();
    return juce::isPositiveAndBelow (row, (int) styles.size()) ? styles[(size_t) row] : nullptr;
}

void WidgetListBox::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ListBox::backgroundColourId));

    // Tests the whole catalogue, not the category: a category without styles shows a blank list
    // and no text.
    if (WidgetStyleList::getAllStyles().empty())
    {
        g.setColour (juce::Colour (0xff808080));
        g.setFont (13.0f);
        g.drawText ("empty", 0, 0, getWidth(), getHeight() / 2, juce::Justification::centred, true);
    }
}

void WidgetListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto styles = currentStyles();

    // A ListBox may ask for rows past the end to fill its visible area.
    if (! juce::isPositiveAndBelow (row, (int) styles.size()))
        return;

    const auto& style = *styles[(size_t) row];

    if (selected)
    {
        const auto highlight = getLookAndFeel().findColour (juce::TextEditor::highlightColourId);
        // The cast picks the 0 to 255 overload of withAlpha(); a float would be read as 0 to 1. An
        // alpha of 200 becomes 60.
        g.fillAll (highlight.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (highlight.getAlpha() * 0.3f))));
    }

    // In a 32-pixel row the picture area is 28 wide and 24 high, and the name starts at x 32.
    if (style.thumbnail.isValid())
        g.drawImageWithin (style.thumbnail, 0, pictureInset, height - pictureInset, height - 2 * pictureInset,
                           juce::RectanglePlacement::centred);

    const auto text = findColour (juce::ListBox::textColourId);
    g.setFont ((float) height * 0.5f);
    g.setColour (text.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (text.getAlpha() * 0.6f))));

    if (width > 2)
        g.drawText (style.name, height, 0, width - 2, height, juce::Justification::centredLeft, true);
}

// The count goes back to 0, meaning no digit typed yet, so that a first 1 sets the count and does
// not flip the direction. A void result tells the list not to start a drag.
juce::var WidgetListBox::getDragSourceDescription (const juce::SparseSet<int>& rows)
{
    // Every drag starts with one widget, lined up across.
    dropCount = 0;
    dropVertically = false;
    return rows.isEmpty() ? juce::var() : juce::var (rows[0]);
}

void WidgetListBox::listBoxItemDoubleClicked (int, const juce::MouseEvent& e)
{
    if (auto& bubble = UIToolkitServices::get().showBubbleMessage)
        bubble (doubleClickHint, e);
}

juce::String WidgetListBox::getDropCountText() const
{
    return "Will drop " + juce::String (juce::jmax (1, dropCount)) + " widget(s)" + (dropVertically ? " vertically" : " horizontally");
}

// Typing 3, 3, 5 gives three horizontally, three vertically, then five vertically, because a new
// count keeps the direction. Letters convert to 0 and are refused together with the digit 0.
bool WidgetListBox::takeDropCountKey (const juce::KeyPress& key, bool mouseButtonDown)
{
    if (! mouseButtonDown)
        return false;

    const int digit = juce::String::charToString (key.getTextCharacter()).getIntValue();

    if (digit < 1 || digit > 9)
        return false;

    if (digit == dropCount)
        dropVertically = ! dropVertically;
    else
        dropCount = digit;

    showStatusMessage (getDropCountText(), true);
    return true;
}

bool WidgetListBox::keyPressed (const juce::KeyPress& key)
{
    // The button state is read live from the system rather than from the last event. Keys that are
    // not taken go on to the list's own navigation.
    if (takeDropCountKey (key, juce::ModifierKeys::getCurrentModifiersRealtime().isAnyMouseButtonDown()))
        return true;

    return juce::ListBox::keyPressed (key);
}
