#pragma once

#include "midicontrol/ParameterChangeQueue.h"
#include "midicontrol/PluginParamListenerCallback.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <map>

class EngineContext;

/**
    Listens to one plug-in's parameter reports and delivers each change to the
    callbacks bound to that parameter (widgets), once and in order, on the message
    thread.

    Plug-ins report on whatever thread changes a parameter, mostly the audio thread.
    The reporting path allocates nothing and takes no lock of ours: it looks the index
    up in an immutable copy of the set of listened parameters (published atomically
    whenever the message thread changes the registrations) and adds the change to a
    preallocated lock-free queue. A timer on the message thread takes the queued
    changes out and calls the callbacks. When the queue overflows, the dropped count is
    logged and every bound parameter is read again from the plug-in, so the widgets end
    on the plug-in's values. A processor change (a preset inside the plug-in) is only
    noted on the reporting thread; the message thread then reads every bound parameter.

    The index of the last parameter changed or touched is kept for the widget
    inspector, which hears of it through "MSG_PLUGIN_PARAMETER_TOUCHED" while panel
    edit mode is on.

    Threads: registration, delivery and destruction on the message thread; the
    AudioProcessorListener calls on any thread.
*/
class PluginParamListener : public juce::AudioProcessorListener,
                            private juce::Timer
{
public:
    /** Listens to the processor (which must outlive the listener or be detached
        first); nodeId names it for the owner. The touched parameter is told through
        the context's bus (null: to no one). */
    PluginParamListener (EngineContext* context, int nodeId, juce::AudioProcessor* processor, int queueCapacity = 4096);
    ~PluginParamListener() override;

    /** Stops listening to the processor; nothing is read from it any more. */
    void detachFromProcessor();

    /** Tells how to find out whether the processor still exists (its block may be
        removed while callbacks are bound); without it the processor is trusted to
        outlive the listener. Message thread. */
    void setProcessorCheck (std::function<bool (juce::AudioProcessor*)> stillExists);

    /** Binds a callback to a parameter (once per parameter). */
    void addCallback (PluginParamListenerCallback* callback, int parameterIndex);

    /** Removes a callback's binding; false when it was not bound there. */
    bool removeCallback (PluginParamListenerCallback* callback, int parameterIndex);

    /** True while any parameter has a callback. */
    bool hasCallbacks() const noexcept   { return ! listeners.empty(); }

    /** Delivers everything queued so far now (the timer does it otherwise). */
    void deliverPendingChanges();

    int getNodeId() const noexcept                 { return nodeId; }
    int getLastTouchedParameter() const noexcept   { return lastTouchedParameter.load(); }

    /** The changes dropped because the queue was full, since creation. */
    int getNumDroppedChanges() const noexcept      { return totalDropped; }

    /** How often the pending changes are delivered. */
    static constexpr int deliveryIntervalMs = 10;

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

private:
    /** The listened indexes, sorted; never changed once published. */
    struct IndexSet
    {
        std::vector<int> indexes;
        bool contains (int index) const noexcept   { return std::binary_search (indexes.begin(), indexes.end(), index); }
    };

    EngineContext* const context;
    const int nodeId;
    std::atomic<juce::AudioProcessor*> processor;
    std::function<bool (juce::AudioProcessor*)> processorExists;   // message thread
    std::map<int, juce::Array<PluginParamListenerCallback*>> listeners;   // message thread
    std::atomic<const IndexSet*> listened { nullptr };
    std::vector<std::unique_ptr<const IndexSet>> publishedSets;          // kept until destruction
    ParameterChangeQueue queue;
    std::atomic<bool> refreshAll { false }, touched { false };
    std::atomic<int> lastTouchedParameter { -1 };
    int totalDropped = 0;

    void publishListenedSet();
    juce::AudioProcessor* getLiveProcessor();
    void deliverToCallbacks (int index, float value);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginParamListener)
};
