#include "engine/PanelWidget.h"

#include <map>

namespace
{
    struct WidgetRegistry
    {
        juce::CriticalSection lock;
        std::map<int, PanelWidget*> widgets;
        int lastId = 0;
        int lastOwnerlessId = 0;
    };

    WidgetRegistry& registry()
    {
        static WidgetRegistry r;
        return r;
    }
}

PanelWidget::PanelWidget (RackSpace* owner)
    : owningRackSpace (owner)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    if (owner == nullptr)
    {
        // A widget of no rackspace (a block editor's fader, the bottom panel's sliders)
        // counts down from -1: such widgets come and go with windows and devices at any
        // time, and an id of the gig's range held by one would make a widget loaded from
        // a file give its stored id up.
        while (r.widgets.count (r.lastOwnerlessId - 1) != 0)
            --r.lastOwnerlessId;

        id = --r.lastOwnerlessId;
    }
    else
    {
        while (r.widgets.count (r.lastId + 1) != 0)
            ++r.lastId;

        id = ++r.lastId;
    }
    idFromFile = id;
    r.widgets[id] = this;
}

PanelWidget::~PanelWidget()
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    auto it = r.widgets.find (id);

    if (it != r.widgets.end() && it->second == this)
        r.widgets.erase (it);
}

PanelWidget* PanelWidget::findWidgetById (int widgetId)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    auto it = r.widgets.find (widgetId);
    return it != r.widgets.end() ? it->second : nullptr;
}

void PanelWidget::resetIdCounter (int nextIdMinusOne)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);
    r.lastId = nextIdMinusOne;
}

void PanelWidget::setId (int newId)
{
    auto& r = registry();
    const juce::ScopedLock sl (r.lock);

    auto it = r.widgets.find (id);
    if (it != r.widgets.end() && it->second == this)
        r.widgets.erase (it);

    idFromFile = id;
    id = newId;
    r.widgets[id] = this;
}

void PanelWidget::forgetLastSentValues() noexcept
{
    lastSentMidiValue = lastSentScriptValue = lastSentOSCValue = -1.0f;
}
