#include "midicontrol/PluginParamListener.h"
#include "midicontrol/MIDIControlListener.h"

#include "base/NotificationNames.h"
#include "engine/EngineContext.h"

PluginParamListener::PluginParamListener (EngineContext* engineContext, int id, juce::AudioProcessor* p, int queueCapacity)
    : context (engineContext), nodeId (id), processor (p), queue (queueCapacity)
{
    publishListenedSet();

    if (p != nullptr)
        p->addListener (this);

    startTimer (deliveryIntervalMs);
}

PluginParamListener::~PluginParamListener()
{
    stopTimer();
    detachFromProcessor();
}

void PluginParamListener::setProcessorCheck (std::function<bool (juce::AudioProcessor*)> stillExists)
{
    processorExists = std::move (stillExists);
}

juce::AudioProcessor* PluginParamListener::getLiveProcessor()
{
    auto* p = processor.load();
    if (p != nullptr && processorExists != nullptr && ! processorExists (p))
    {
        processor = nullptr;   // gone with its block: it calls nobody any more
        return nullptr;
    }
    return p;
}

void PluginParamListener::detachFromProcessor()
{
    // Once removeListener returns, the processor calls this listener no more (JUCE
    // removes listeners under the lock it reports under).
    if (auto* p = getLiveProcessor())
        p->removeListener (this);

    processor = nullptr;
}

void PluginParamListener::publishListenedSet()
{
    auto set = std::make_unique<IndexSet>();
    for (auto& entry : listeners)
        set->indexes.push_back (entry.first);

    // Readers may still look at an older set; every set lives as long as the listener.
    listened.store (set.get(), std::memory_order_release);
    publishedSets.push_back (std::move (set));
}

void PluginParamListener::addCallback (PluginParamListenerCallback* callback, int parameterIndex)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    // The special bindings of widgets (bypass, editor window) are not plug-in parameters.
    if (callback == nullptr || parameterIndex < 0 || parameterIndex > 0x3fffffff)
        return;

    auto& list = listeners[parameterIndex];
    const bool isNewIndex = list.isEmpty();
    list.addIfNotAlreadyThere (callback);

    if (isNewIndex)
        publishListenedSet();
}

bool PluginParamListener::removeCallback (PluginParamListenerCallback* callback, int parameterIndex)
{
    auto it = listeners.find (parameterIndex);
    if (it == listeners.end() || ! it->second.contains (callback))
        return false;

    it->second.removeFirstMatchingValue (callback);

    if (it->second.isEmpty())
    {
        listeners.erase (it);
        publishListenedSet();
    }
    return true;
}

//==============================================================================
void PluginParamListener::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    if (auto* set = listened.load (std::memory_order_acquire))
        if (set->contains (index))
            if (! queue.push (index, value))
                refreshAll.store (true, std::memory_order_release);

    lastTouchedParameter.store (index, std::memory_order_relaxed);
    touched.store (true, std::memory_order_release);
}

void PluginParamListener::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    refreshAll.store (true, std::memory_order_release);
}

void PluginParamListener::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    lastTouchedParameter.store (index, std::memory_order_relaxed);
    touched.store (true, std::memory_order_release);
}

void PluginParamListener::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    lastTouchedParameter.store (index, std::memory_order_relaxed);
    touched.store (true, std::memory_order_release);
}

//==============================================================================
void PluginParamListener::timerCallback()
{
    deliverPendingChanges();
}

void PluginParamListener::deliverToCallbacks (int index, float value)
{
    // The list is looked up again for every call: a callback may unbind itself or
    // others while it runs.
    for (int j = 0;; ++j)
    {
        auto it = listeners.find (index);
        if (it == listeners.end() || j >= it->second.size())
            break;

        it->second.getUnchecked (j)->pluginParameterChanged (value);
    }
}

void PluginParamListener::deliverPendingChanges()
{
    // Told to the views of the context (none without one, in tests).
    if (touched.exchange (false, std::memory_order_acq_rel) && context != nullptr && MIDIControlListener::hostOf (*context).isPanelEditMode())
        context->broadcast (NotificationNames::pluginParameterTouched);

    // Take out what is queued now; changes added meanwhile wait for the next delivery,
    // which keeps their order.
    ParameterChangeQueue::Change change;
    for (int n = queue.getCapacity(); n > 0 && queue.pop (change); --n)
        deliverToCallbacks (change.index, change.value);

    if (const int dropped = queue.takeDroppedCount(); dropped > 0)
    {
        totalDropped += dropped;
        DBG ("Parameter changes of node " << nodeId << " dropped: " << dropped);
        juce::Logger::writeToLog ("Plug-in parameter reports dropped (queue full): " + juce::String (dropped)
                                  + " of node " + juce::String (nodeId) + "; bound parameters read again");
    }

    if (refreshAll.exchange (false, std::memory_order_acq_rel))
        if (auto* p = getLiveProcessor())
        {
            const auto& parameters = p->getParameters();
            std::vector<int> indexes;
            for (auto& entry : listeners)
                indexes.push_back (entry.first);

            for (int index : indexes)
                if (auto* parameter = parameters[index])
                    deliverToCallbacks (index, parameter->getValue());
        }
}
