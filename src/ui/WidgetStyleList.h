#pragma once

#include "ui/WidgetStyle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/**
    The widget palette's list of styles, filled once per process by the widget style
    catalogue and read by the main window's widget palette. Every style appears in the
    list of all styles and in the list of its category, in the order of arrival; the
    categories keep the order in which their first style arrived.

    Threads: message thread. The list lives until JUCE shuts down.
*/
class WidgetStyleList : private juce::DeletedAtShutdown
{
public:
    /** Takes ownership of the style and appends it to the list of its category and to
        the list of all styles. A null style is ignored. */
    static void addStyle (WidgetStyle* style);

    /** Every style, in the order of arrival. */
    static std::vector<const WidgetStyle*> getAllStyles();

    /** The styles of one category, in the order of arrival. */
    static std::vector<const WidgetStyle*> getStylesOfCategory (const juce::String& category);

    /** The categories in the order in which their first style arrived. */
    static juce::StringArray getCategories();

    /** The style of a kind with that style index, or null. */
    static const WidgetStyle* findStyle (int widgetKind, int styleIndex);

    ~WidgetStyleList() override;

    JUCE_DECLARE_SINGLETON (WidgetStyleList, false)

private:
    WidgetStyleList() = default;

    std::vector<std::unique_ptr<WidgetStyle>> styles;
    juce::StringArray categories;

    JUCE_DECLARE_NON_COPYABLE (WidgetStyleList)
};
