/*
 * Keeps the designer's rows in one vector whose order is the order of the curve's points, and
 * derives layout, curve and XML from it. An edit changes the vector first, then the sizes and
 * positions, and ends in recalculateCurve(), which hands the points to the scale editor and shows
 * its reply. The rows are child components too, but moving a row reorders only the vector, so a
 * row's place has to be read from items and not from the child order.
 */
#include "widgets/ExpressionDesignerToolListPanel.h"

#include "base/DocumentNames.h"
#include "base/FileHelpers.h"
#include "ui/EmbeddedFonts.h"
#include "widgets/ExpressionDesignerToolEditorComponent.h"
#include "widgets/ExpressionDesignerToolItem.h"

ExpressionDesignerToolListPanel::ExpressionDesignerToolListPanel (ExpressionDesignerToolEditorComponent& editor)
    : owner (editor), typeface (EmbeddedFonts::getSansTypeface (false))
{
}

ExpressionDesignerToolListPanel::~ExpressionDesignerToolListPanel()
{
    // Each row keeps a reference to this list, so the rows go while the list is still whole.
    items.clear();
}

ExpressionDesignerToolItem* ExpressionDesignerToolListPanel::getItem (int index) const
{
    return juce::isPositiveAndBelow (index, (int) items.size()) ? items[(size_t) index].get() : nullptr;
}

int ExpressionDesignerToolListPanel::indexOf (const ExpressionDesignerToolItem& item) const
{
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].get() == &item)
            return (int) i;

    return -1;
}

ExpressionDesignerToolItem* ExpressionDesignerToolListPanel::getItemAbove (const ExpressionDesignerToolItem& item) const
{
    // The first row asks for index -1 and a row that is not in the list for -2; getItem() answers
    // both with null.
    return getItem (indexOf (item) - 1);
}

ExpressionDesignerToolItem& ExpressionDesignerToolListPanel::appendItem()
{
    items.push_back (std::make_unique<ExpressionDesignerToolItem> (*this));
    auto& item = *items.back();
    // The row must be a child before updateSize() runs, because that counts the child components.
    addAndMakeVisible (item);
    updateSize();
    // setSize() lays out only when the size really changes, and a first row can be as high as the
    // empty view was, so the layout is run here as well.
    resized();
    return item;
}

void ExpressionDesignerToolListPanel::loadFromXml (const juce::XmlElement& list)
{
    if (! list.hasTagName (DocumentNames::userCurvePointList))
    {
        addNewItem();
        return;
    }

    for (auto* e : list.getChildWithTagNameIterator (DocumentNames::userCurveElement))
    {
        auto& item = appendItem();
        item.setValues (e->getDoubleAttribute ("knobX"), e->getDoubleAttribute ("knobY"),
                        decodeBase64Text (e->getStringAttribute ("expression")),
                        e->getDoubleAttribute ("knobA"), e->getDoubleAttribute ("knobB"),
                        e->getDoubleAttribute ("knobC"));
    }

    // Runs once after the last row, not per row. A list without elements leaves no rows, and the
    // scale editor then answers with its message about missing points.
    recalculateCurve();
    repaint();
}

ExpressionDesignerToolItem& ExpressionDesignerToolListPanel::addNewItem()
{
    auto& item = appendItem();

    if (items.size() == 1)
    {
        item.setValues (0.5, 0.75, {}, 0.0, 0.0, 0.0);
    }
    else
    {
        // The new row is already in the vector, so the one before it is at size - 2: index 1 of
        // three rows.
        const auto& before = *items[items.size() - 2];
        item.setValues (before.getKnobValue (ExpressionDesignerToolItem::knobX),
                        before.getKnobValue (ExpressionDesignerToolItem::knobY), {}, 0.0, 0.0, 0.0);
    }

    recalculateCurve();
    repaint();
    return item;
}

void ExpressionDesignerToolListPanel::recalculateCurve()
{
    std::vector<KVVisualScaleEditor::DesignerPoint> points;

    if (! items.empty())
    {
        // The first point is the origin, so a single row already gives the two points that a
        // segment needs.
        points.emplace_back();

        for (auto& item : items)
            item->fillPoint (points.emplace_back());
    }

    owner.showMessage ({});
    owner.showMessage (owner.getScaleEditor().applyCurveSegments (points));
}

void ExpressionDesignerToolListPanel::updateSize()
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();
    const int viewWidth = viewport != nullptr ? viewport->getMaximumVisibleWidth() : getWidth();
    const int viewHeight = viewport != nullptr ? viewport->getMaximumVisibleHeight() : getHeight();

    const int rowHeight = items.empty() ? 0 : items.front()->getHeight();
    // All rows are taken to be as high as the first: three rows of 120 pixels give 360.
    setSize (viewWidth, items.empty() ? viewHeight : getNumChildComponents() * rowHeight);
}

void ExpressionDesignerToolListPanel::removeItem (ExpressionDesignerToolItem& item)
{
    const int index = indexOf (item);

    if (index < 0)
        return;

    // The row is still running its button's click: it goes after the click.
    std::unique_ptr<ExpressionDesignerToolItem> removed = std::move (items[(size_t) index]);
    items.erase (items.begin() + index);
    // Has to come before updateSize(), which would otherwise still count this row.
    removeChildComponent (removed.get());
    // callAsync() takes a copyable function, so ownership moves into a shared_ptr; the row dies
    // with the lambda.
    juce::MessageManager::callAsync ([row = std::shared_ptr<ExpressionDesignerToolItem> (std::move (removed))] {});

    updateSize();
    resized();
    recalculateCurve();
    repaint();
}

void ExpressionDesignerToolListPanel::moveItem (ExpressionDesignerToolItem& item, int direction)
{
    const int index = indexOf (item);
    const int target = index + direction;

    // An unknown row has index -1, and moving it down would give the valid target 0, so the index
    // is tested too.
    if (index < 0 || ! juce::isPositiveAndBelow (target, (int) items.size()))
        return;

    std::swap (items[(size_t) index], items[(size_t) target]);
    resized();
    recalculateCurve();
    repaint();
}

std::unique_ptr<juce::XmlElement> ExpressionDesignerToolListPanel::createXml() const
{
    auto list = std::make_unique<juce::XmlElement> (DocumentNames::userCurvePointList);

    for (auto& item : items)
        list->addChildElement (item->createXml().release());

    return list;
}

void ExpressionDesignerToolListPanel::paint (juce::Graphics& g)
{
    if (! items.empty())
        return;

    const auto steelBlue = juce::Colour (0xff4682b4);
    g.setColour (steelBlue.withAlpha ((juce::uint8) 0x19));
    g.fillRoundedRectangle (50.0f, 50.0f, (float) getWidth() - 100.0f, (float) getHeight() - 100.0f, 25.0f);

    g.setColour (steelBlue);
    g.setFont (typeface != nullptr ? juce::Font (typeface).withHeight (24.0f)
                                   : juce::Font (24.0f));
    g.drawFittedText (emptyListHint, getLocalBounds(), juce::Justification::centred, 3);
}

void ExpressionDesignerToolListPanel::resized()
{
    if (items.empty())
        return;

    const int h1 = items.front()->getHeight();

    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i]->setBounds (0, (int) i * h1, getWidth(), h1);
        // setBounds() lays a row out only when its size changes, and a row that merely moved keeps
        // its size.
        items[i]->resized();
        items[i]->repaint();
    }
}
