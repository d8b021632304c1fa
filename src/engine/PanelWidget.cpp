#include "engine/PanelWidget.h"

#include <map>

namespace
{
    struct WidgetRegistry
    {
        juce::CriticalSection lock;
        std::map<int, PanelWidget*> widgets;
        int lastId = 0;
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

    while (r.widgets.count (r.lastId + 1) != 0)
        ++r.lastId;

    id = ++r.lastId;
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
