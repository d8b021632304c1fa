/*
 * Keeps a rackspace's widget values as entries that pair a widget pointer with a normal value and
 * a load value, and moves them between the panel, the stored record and XML. Capturing reads the
 * panel and carries the load values over by widget id; applying picks one source per widget and
 * pushes it back. Entries hold plain pointers, so removeWidget has to run before a widget goes
 * away. Restoring matches saved ids to widgets, so the panel's widgets must exist by then.
 */
#include "engine/RackSpacePreset.h"

#include "base/DocumentNames.h"
#include "base/NotificationNames.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpacePlayback.h"
#include "engine/RackSpaceState.h"

#include <map>

RackSpacePreset::RackSpacePreset (RackSpace* o, const juce::String& presetName)
    : owner (o), name (presetName)
{
    captureWidgetValues();
}

RackSpacePreset::~RackSpacePreset() = default;

void RackSpacePreset::captureWidgetValues()
{
    // Load values exist only in the entries, so they are set aside by widget id before the list is
    // emptied. If a widget has several entries, the last one's load value is kept.
    std::map<int, float> loadValues;

    for (auto& e : entries)
        if (e.widget != nullptr)
            loadValues[e.widget->id] = e.onLoadValue;

    // Emptied ahead of the check below: with no owner or no panel view the record ends up without
    // entries.
    entries.clearQuick();

    if (owner == nullptr || owner->getState().getPanelView() == nullptr)
        return;

    const bool globalOrBackground = owner->isGlobalOrBackgroundRackspace();

    owner->getState().getPanelView()->visitWidgets ([&] (PanelWidget* w)
    {
        const float v = w->getValue();

        // Global and background rackspaces keep no separate load value: both follow the widget's
        // present position.
        if (globalOrBackground)
        {
            entries.add ({ w, v, v });
        }
        else
        {
            // A widget new to this record starts with its current value as load value. One at 0.7
            // with an earlier load value of 0.2 becomes { 0.7, 0.2 }.
            auto it = loadValues.find (w->id);
            entries.add ({ w, v, it != loadValues.end() ? it->second : v });
        }

        return false;
    });
}

void RackSpacePreset::apply (bool rackspaceActivation)
{
    jassert (owner != nullptr);   // a variation is applied to the rackspace it belongs to
    auto& services = owner->getContext();
    const bool loading = services.isLoadingGig();

    if (owner != nullptr)
        owner->getPlayback().setApplyingVariation (true);

    for (auto& e : entries)
    {
        auto* w = e.widget;

        if (w == nullptr)
            continue;

        // A widget that follows its hardware takes the controller's last position ahead of both
        // stored values. Status 0xB0 is a control change; the table has 16 channels per
        // controller, so controller 7 with status 0xB2 reads index 7 * 16 + 2 = 114.
        if (w->followHardware && (w->learnedStatus & 0xf0) == 0xb0 && w->lastControllerValues != nullptr
             && juce::isPositiveAndBelow (w->learnedData1, 128))
        {
            const auto last = w->lastControllerValues[w->learnedData1 * 16 + (w->learnedStatus & 0x0f)];

            // 255 lies outside the MIDI data range 0 to 127 and marks an entry without a position;
            // the widget then falls through to the stored values.
            if (last != 255)
            {
                w->applyStoredValue ((float) last / 127.0f);
                continue;
            }
        }

        // Tested before ignoresVariations, so a widget that ignores variations still receives its
        // load value on activation.
        if (rackspaceActivation && ((w->updateOnLoadGig && loading) || w->updateOnActivateRackspace))
            w->applyStoredValue (juce::jlimit (0.0f, 1.0f, e.onLoadValue));
        else if (w->ignoresVariations)
            continue;
        else
            w->applyStoredValue (juce::jlimit (0.0f, 1.0f, e.value));
    }

    if (! loading)
        services.broadcast (NotificationNames::pluginBypassChanged);

    if (owner != nullptr)
        owner->getPlayback().setApplyingVariation (false);
}

void RackSpacePreset::setWidgetValue (PanelWidget* widget, float value, bool captureFirst)
{
    if (captureFirst)
        captureWidgetValues();

    // The normal value stays as it is; a widget without an entry gets none here.
    for (auto& e : entries)
        if (e.widget == widget)
            e.onLoadValue = value;
}

float RackSpacePreset::getLoadValueForWidget (const PanelWidget* widget) const
{
    for (auto& e : entries)
        if (e.widget == widget)
            return e.onLoadValue;

    return 0.0f;
}

void RackSpacePreset::removeWidget (const PanelWidget* widget)
{
    // Runs backwards, so a removal shifts only entries already checked.
    for (int i = entries.size(); --i >= 0;)
        if (entries.getReference (i).widget == widget)
            entries.remove (i);

    // The storage shrinks with the entries, to no less than room for four.
    entries.minimiseStorageOverheads();
    entries.ensureStorageAllocated (4);
}

std::unique_ptr<juce::XmlElement> RackSpacePreset::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> (DocumentNames::variation);
    xml->setAttribute ("name", name);

    if (owner != nullptr)
    {
        if (auto* gig = owner->getContext().findGig())
        {
            const int variationIndex = owner->variations().getList().indexOf (const_cast<RackSpacePreset*> (this));
            const int rackspaceIndex = gig->getRackspaceIndex (owner);
            const int pc = gig->getProgramChangeForVariation (rackspaceIndex, variationIndex);

            // The number is left out unless both indices and the program change are valid;
            // restoreFromXml then reports -1.
            if (rackspaceIndex >= 0 && variationIndex >= 0 && pc >= 0)
                xml->setAttribute ("pcNumber", pc);
        }
    }

    for (auto& e : entries)
    {
        if (e.widget == nullptr)
            continue;

        auto* param = xml->createNewChildElement (DocumentNames::variationParameter);
        param->setAttribute ("widgetId", e.widget->id);
        param->setAttribute ("value", (double) e.value);
        param->setAttribute ("onLoadValue", (double) e.onLoadValue);
    }

    return xml;
}

std::unique_ptr<RackSpacePreset> RackSpacePreset::restoreFromXml (const juce::XmlElement& element, RackSpace* o, int& pcNumber)
{
    auto preset = std::make_unique<RackSpacePreset> (o, juce::String());
    preset->name = element.getStringAttribute ("name");
    pcNumber = element.getIntAttribute ("pcNumber", -1);
    // Replaces the entries the constructor has just captured from the panel.
    preset->restoreParamsFromXml (element);
    return preset;
}

void RackSpacePreset::restoreParamsFromXml (const juce::XmlElement& element)
{
    entries.clearQuick();

    for (auto* param : element.getChildWithTagNameIterator (DocumentNames::variationParameter))
    {
        const int widgetId = param->getIntAttribute ("widgetId", 0);

        if (widgetId <= 0)
            continue;

        PanelWidget* widget = PanelWidget::findWidgetById (widgetId);

        // A widget of another rackspace that happens to carry this id is rejected, and the search
        // goes on by the id saved in the file.
        if (widget != nullptr && widget->owningRackSpace != owner)
            widget = nullptr;

        if (widget == nullptr && owner != nullptr && owner->getState().getPanelView() != nullptr)
        {
            owner->getState().getPanelView()->visitWidgets ([&] (PanelWidget* w)
            {
                if (w->idFromFile == widgetId)
                {
                    widget = w;
                    return true;
                }

                return false;
            });
        }

        if (widget == nullptr)
            continue;

        // A missing value becomes -1, which apply clamps to 0.
        const float value = (float) param->getDoubleAttribute ("value", -1.0);
        const float onLoadValue = param->hasAttribute ("onLoadValue") ? (float) param->getDoubleAttribute ("onLoadValue")
                                                                       : value;

        // Here the load value takes the place of the normal one: a stored value of 0.2 with
        // onLoadValue 0.8 gives { 0.8, 0.8 }.
        if (widget->updateOnLoadGig || (owner != nullptr && owner->isGlobalRackspace()))
            entries.add ({ widget, onLoadValue, onLoadValue });
        else
            entries.add ({ widget, value, onLoadValue });
    }
}
