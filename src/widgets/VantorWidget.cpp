#include "widgets/VantorWidget.h"

#include "engine/EngineServices.h"
#include "engine/RackSpace.h"

VantorWidget::VantorWidget (RackSpace* owner)
    : PanelWidget (owner)
{
}

VantorWidget::~VantorWidget()
{
    if (owningRackSpace != nullptr)
        owningRackSpace->removeWidget (this);
}

VantorWidget* VantorWidget::findWidgetById (int widgetId)
{
    return dynamic_cast<VantorWidget*> (PanelWidget::findWidgetById (widgetId));
}

//==============================================================================
void VantorWidget::setValue (float newValue, const juce::String&)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);
    valueSetBySystem = false;
    applyToParameter();

    if (valueCallback != nullptr)
        valueCallback (this, value);

    notifyValueChanged (value);
    repaint();
}

void VantorWidget::applyStoredValue (float storedValue)
{
    value = juce::jlimit (0.0f, 1.0f, storedValue);
    valueSetBySystem = true;
    applyToParameter();

    if (valueCallback != nullptr)
        valueCallback (this, value);

    notifyValueChanged (value);
    repaint();
}

void VantorWidget::setWidgetValue (float newValue, bool displayOnly)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);

    if (! displayOnly)
        applyToParameter();

    repaint();
}

void VantorWidget::notifyValueChanged (double newValue)
{
    if (EngineServices::getInstance().isLoadingGig())
        return;

    ++notificationCount;

    // The script hears a value once, however many paths report it.
    if (owningRackSpace != nullptr && (float) newValue != lastSentScriptValue)
    {
        lastSentScriptValue = (float) newValue;
        owningRackSpace->queueWidgetScriptCallback (*this, newValue);
    }
}

//==============================================================================
void VantorWidget::setMappedNode (juce::uint32 nodeId)
{
    if (nodeId == mappedNodeId)
        return;

    mappedNodeId = nodeId;
    mappedParameter = -1;
    mapped = false;
}

void VantorWidget::setMappedParameter (int parameterIndex)
{
    mappedParameter = parameterIndex;
    mapped = parameterIndex >= 0 && (mappedNodeId != 0 || plugin != nullptr);

    if (caption.isEmpty())
        caption = getMappedParameterName();
}

juce::AudioProcessor* VantorWidget::getBoundProcessor() const
{
    if (plugin != nullptr)
        return plugin;

    if (owningRackSpace != nullptr && mappedNodeId != 0)
        return owningRackSpace->getProcessorForNode (mappedNodeId);

    return nullptr;
}

juce::String VantorWidget::getMappedParameterName() const
{
    if (auto* p = getBoundProcessor())
        if (auto* param = p->getParameters()[mappedParameter])
            return param->getName (64);

    return {};
}

void VantorWidget::applyToParameter()
{
    if (! mapped)
        return;

    if (auto* p = getBoundProcessor())
        if (auto* param = p->getParameters()[mappedParameter])
            param->setValueNotifyingHost (value);
}

//==============================================================================
void VantorWidget::setCaption (const juce::String& text, bool, bool)
{
    caption = text;
    repaint();
}

void VantorWidget::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::darkgrey);
    g.fillRoundedRectangle (area, 3.0f);
    g.setColour (juce::Colours::orange);
    g.fillRect (area.removeFromBottom (area.getHeight() * value));
}

void VantorWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    setValue ((float) resetValue);
}
