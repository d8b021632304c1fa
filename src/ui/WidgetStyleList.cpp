/*
 * Keeps the palette's styles in one process-wide list that owns them, appending on arrival and
 * answering lookups by a scan in that order. No method removes a style, so pointers handed out
 * stay valid until the list is deleted.
 */
#include "ui/WidgetStyleList.h"

JUCE_IMPLEMENT_SINGLETON (WidgetStyleList)

WidgetStyleList::~WidgetStyleList()
{
    // Resets the static pointer, which would otherwise still point at the deleted list.
    clearSingletonInstance();
}

void WidgetStyleList::addStyle (WidgetStyle* style)
{
    if (style == nullptr)
        return;

    auto* list = getInstance();
    list->categories.addIfNotAlreadyThere (style->category);
    list->styles.emplace_back (style);
}

std::vector<const WidgetStyle*> WidgetStyleList::getAllStyles()
{
    std::vector<const WidgetStyle*> result;
    for (auto& style : getInstance()->styles)
        result.push_back (style.get());
    return result;
}

std::vector<const WidgetStyle*> WidgetStyleList::getStylesOfCategory (const juce::String& category)
{
    std::vector<const WidgetStyle*> result;
    for (auto& style : getInstance()->styles)
        if (style->category == category)
            result.push_back (style.get());
    return result;
}

juce::StringArray WidgetStyleList::getCategories()
{
    return getInstance()->categories;
}

const WidgetStyle* WidgetStyleList::findStyle (int widgetKind, int styleIndex)
{
    // Both must match, as different kinds may share an index; the earliest of any duplicates wins.
    for (auto& style : getInstance()->styles)
        if (style->widgetKind == widgetKind && style->styleIndex == styleIndex)
            return style.get();
    return nullptr;
}
