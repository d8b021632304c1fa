#include "widgets/VantorWidget.h"
#include "widgets/ParameterValueText.h"

#include "base/DocumentNames.h"
#include "base/FixedRecordQueue.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/StatusMessages.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GlobalParameterMapping.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPlugin.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpaceOSCCommands.h"
#include "engine/RackSpacePreset.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/RigManager.h"
#include "midicontrol/PluginParamListenerManager.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include "base/FileHelpers.h"
#include "base/MidiEventIdentity.h"
#include "engine/GigManager.h"
#include "ui/FontPropertiesXml.h"
#include "ui/MainWindowShortcuts.h"
#include "ui/TextValidators.h"
#include "widgets/KVPanelWidget.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorKnob.h"
#include "widgets/VantorLabel.h"
#include "widgets/VantorMeter.h"
#include "widgets/VantorSlider.h"
#include "widgets/WidgetActions.h"
#include "widgets/WidgetEditMenu.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetOSCOutput.h"

#include <cmath>
#include <optional>

namespace
{
    /** The ids of widgets with work for the message thread. A widget's id is queued at
        most once until its update runs, so the queue only overflows with more widgets
        than slots. */
    FixedRecordQueue<int, 8192>& pendingWidgetIds()
    {
        static FixedRecordQueue<int, 8192> queue;
        return queue;
    }

    /** Empties the queue of widget ids on the message thread. */
    class WidgetUpdateDispatcher : public juce::Timer,
                                   public juce::DeletedAtShutdown
    {
    public:
        WidgetUpdateDispatcher()    { startTimer (intervalMs); }
        ~WidgetUpdateDispatcher() override
        {
            stopTimer();
            clearSingletonInstance();
        }

        void timerCallback() override   { VantorWidget::deliverPendingUpdates(); }

        static constexpr int intervalMs = 5;

        JUCE_DECLARE_SINGLETON (WidgetUpdateDispatcher, false)
    };

    JUCE_IMPLEMENT_SINGLETON (WidgetUpdateDispatcher)

    juce::Thread::ThreadID messageThreadId = nullptr;

    /** A timer that calls a function. */
    struct CallbackTimer : juce::Timer
    {
        explicit CallbackTimer (std::function<void()> f) : callback (std::move (f)) {}
        void timerCallback() override   { callback(); }
        std::function<void()> callback;
    };

    /** A message at the address; none when the address is not a valid OSC address. */
    std::optional<juce::OSCMessage> makeMessage (const juce::String& address)
    {
        try
        {
            return juce::OSCMessage (juce::OSCAddressPattern (address));
        }
        catch (const juce::OSCFormatError&)
        {
            return std::nullopt;
        }
    }

    constexpr int temporaryCaptionMs = 1000;

    /** The widgets whose parameter this thread is writing, innermost last (no allocation:
        a write runs on MIDI and OSC threads too). */
    struct WritesInProgress
    {
        static constexpr int capacity = 16;
        const void* widgets[capacity] {};
        int size = 0;
    };

    thread_local WritesInProgress writesInProgress;
}

VantorWidget::ParameterWriteScope::ParameterWriteScope (const VantorWidget& w) noexcept
{
    auto& writes = writesInProgress;

    for (int i = 0; i < writes.size; ++i)
        if (writes.widgets[i] == &w)
            nested = true;

    // Deeper than any real chain of writes: treated as nested, so it ends here.
    if (writes.size == WritesInProgress::capacity)
        nested = true;

    if (! nested)
        writes.widgets[writes.size++] = &w;
}

VantorWidget::ParameterWriteScope::~ParameterWriteScope()
{
    if (! nested)
        --writesInProgress.size;
}

//==============================================================================
namespace
{
/** The widget follows what is changed elsewhere in its rackspace: the bypass and the
    editor window of the block it is bound to through a pseudo-parameter, the names of
    an audio mixer's strips, and the rackspace and variation names its caption shows. */
void subscribeToRackspaceBus (VantorWidget& w, RackSpace& rackspace)
{
    auto& bus = rackspace.getNotificationSystem();

    // The names looked up once, not once for each widget of every panel restored.
    using Name = KorvaneNotificationSystem::Name;
    static const Name bypassChanged (NotificationNames::pluginBypassChanged),
                              editorOpenedOrClosed (NotificationNames::pluginEditorOpenedOrClosed),
                              paramNameChanged (NotificationNames::internalPluginParamNameChanged),
                              rackspaceModified (NotificationNames::rackSpaceModified),
                              variationSwitched (NotificationNames::variationSwitched);

    bus.subscribe (bypassChanged, &w, [&w]
    {
        if (w.getMappedNodeId() != 0 && w.getMappedParameter() == VantorWidget::bypassParameter)
            w.refreshPseudoParameterValue();
    });

    bus.subscribe (editorOpenedOrClosed, &w, [&w]
    {
        if (w.getMappedNodeId() != 0 && w.getMappedParameter() == VantorWidget::editorParameter)
            w.refreshPseudoParameterValue();
    });

    // Only the audio mixer renames its parameters (after its strips).
    bus.subscribe (paramNameChanged, &w, [&w, &rackspace]
    {
        if (w.getMappedNodeId() == 0 || w.getMappedParameter() < 0 || w.isCaptionOverridden())
            return;

        auto* node = rackspace.getNodeForId (w.getMappedNodeId());
        auto* block = node != nullptr ? dynamic_cast<InternalPlugin*> (node->getProcessor()) : nullptr;

        if (block == nullptr || block->getPluginDescription().fileOrIdentifier != InternalPluginRegistry::audioMixerIdentifier)
            return;

        w.setCaption (w.getMappedParameterName(), true, false);
        w.updateOSCNameAddress();
    });

    // A rename of the rackspace or of a variation, and a switch of variations.
    bus.subscribe (rackspaceModified, &w, [&w] { w.refreshCaptionTokens(); });
    bus.subscribe (variationSwitched, &w, [&w] { w.refreshCaptionTokens(); });
}

/** The listener that learns for the rackspace's widgets: its context's (none for a
    widget of no rackspace). */
MIDIControlListener* learnListenerOf (RackSpace* rackspace)
{
    return rackspace != nullptr ? MIDIControlListener::find (rackspace->getContext()) : nullptr;
}
} // namespace

VantorWidget::VantorWidget (RackSpace* owner, int widgetType, int widgetStyle)
    : PanelWidget (owner), MIDIControlListenerCallback (learnListenerOf (owner)), type (widgetType), style (widgetStyle)
{
    if (messageThreadId == nullptr)
        messageThreadId = juce::Thread::getCurrentThreadId();

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        WidgetUpdateDispatcher::getInstance();

    scaleEditor = std::make_unique<KVVisualScaleEditor> (0.0, 100.0, 0.0, juce::String());
    scaleEditor->setSize (480, 300);

    // Every change of the curve the performer (or a script) makes is copied to the plain
    // curve the parameter writes read on any thread. The new editor's curve is the
    // straight line over 0..100 that the plain curve starts with, so there is nothing to
    // copy yet (a widget restored from a file copies the curve it reads).
    scaleEditor->onChange = [this] { model.getCurve().publish (*scaleEditor); };

    captionLabel.setJustificationType (juce::Justification::centred);
    // A caption a little too long for its widget is squeezed rather than cut: a fader's
    // "-85.8dB" or a button's "PrevRackspace" must read whole.
    captionLabel.setMinimumHorizontalScale (captionMinimumHorizontalScale);
    captionLabel.setBorderSize ({ 0, 0, 0, 0 });
    captionLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (captionLabel);

    captionConstrainer = std::make_unique<juce::ComponentBoundsConstrainer>();
    captionConstrainer->setMinimumHeight (captionMinimumHeight);
    captionResizer = std::make_unique<UndoableResizableBorderComponent> (*this, captionLabel, captionConstrainer.get());
    captionResizer->setBorderThickness ({ resizeBorderThickness, 0, 0, 0 });
    addChildComponent (*captionResizer);

    widgetConstrainer = std::make_unique<BoundsConstrainerWithGrid> (owner);
    widgetResizer = std::make_unique<UndoableResizableBorderComponent> (*this, *this, widgetConstrainer.get());
    widgetResizer->setBorderThickness (juce::BorderSize<int> (resizeBorderThickness));
    widgetResizer->setAlwaysOnTop (true);
    addChildComponent (*widgetResizer);

    temporaryValueTimer = std::make_unique<CallbackTimer> ([this]
    {
        temporaryValueTimer->stopTimer();
        showExpandedCaption();
    });

    // Scripts hold widgets by address and check it here before every use.
    KVSRTObjectRegistry::add (this, KVSRTObjectRegistry::Kind::widget);

    // The bus is the message thread's: widgets are made there (loading, pasting, the
    // panel editor, scripts through the message thread).
    if (owner != nullptr && juce::MessageManager::existsAndIsCurrentThread())
        subscribeToRackspaceBus (*this, *owner);
}

VantorWidget::~VantorWidget()
{
    // MIDI learn aimed at this widget ends while the widget is whole: a controller
    // arriving now must not reach a widget whose members are going.
    if (auto* listener = getListener(); listener != nullptr
         && listener->getLearnTarget() == static_cast<MIDIControlListenerCallback*> (this))
        listener->stopLearning();

    KVSRTObjectRegistry::remove (this);

    // No MIDI dispatch may be inside the widget once its members start to go: the
    // assignment leaves the dispatch tables under the MIDI-callback lock first.
    MIDIControlListenerCallback::clearAssignment (*this);
    temporaryValueTimer->stopTimer();

    // The receive thread's OSC handlers hold the widget: they go, and one still running
    // is waited for. A rackspace being destroyed has passed that point for all of its
    // handlers already.
    scaleEditor->onChange = nullptr;

    if (owningRackSpace != nullptr && enableOSC.load() && handle.trim().isNotEmpty()
         && owningRackSpace->getOSCCommands() != nullptr && ! owningRackSpace->isBeingDestroyed())
    {
        owningRackSpace->getOSCCommands()->removeWidgetHandle (handle);
        const juce::ScopedWriteLock waitForHandlers (RackSpace::getOSCDispatchLock());
    }

    leaveLinkGroup();
    handle.clear();

    // A rackspace being destroyed has left the broadcaster already and drops its bus
    // with every subscription.
    if (owningRackSpace != nullptr && ! owningRackSpace->isBeingDestroyed()
         && juce::MessageManager::existsAndIsCurrentThread())
        owningRackSpace->getNotificationSystem().unsubscribeAll (this);

    if (owningRackSpace != nullptr)
    {
        if (mappedNodeId != 0 && mappedParameter >= 0 && mappedParameter <= noParameter)
            unregisterParameterListener (mappedNodeId, mappedParameter);

        owningRackSpace->removeWidget (this);
    }
}

VantorWidget* VantorWidget::findWidgetById (int widgetId)
{
    return dynamic_cast<VantorWidget*> (PanelWidget::findWidgetById (widgetId));
}

juce::String VantorWidget::getTypeName (int widgetType)
{
    static const char* const names[] = { "Knob", "Meter", "Slider", "Button", "Label", "Group" };
    return widgetType >= 0 && widgetType < 6 ? juce::String (names[widgetType]) : juce::String ("Unknown");
}

namespace
{
// The bodies of isOnMessageThread and isGigLoading, which every value write asks
// several times: calls of these are inlined, where calls of the member functions are
// not (everything is compiled position independent, so a member could be replaced at
// load time and the compiler keeps each such call).
bool onMessageThread() noexcept
{
    return juce::Thread::getCurrentThreadId() == messageThreadId;
}

bool gigLoadingIn (const RackSpace* rackspace) noexcept
{
    return rackspace != nullptr && rackspace->getContext().isLoadingGig();
}
} // namespace

bool VantorWidget::isOnMessageThread() const noexcept
{
    return onMessageThread();
}

bool VantorWidget::handlePlayModeMouseDown()
{
    // A Shift-click opens the widget's actions instead of moving it.
    if (WidgetActions::showWidgetActionsMenu (*this))
        return true;

    if (! getIgnoresMouse())
        return false;

    showStatusMessage ("Widget locked. Unlock from Widget Properties.", true);
    return true;
}

//==============================================================================
// Binding

juce::AudioProcessor* VantorWidget::getBoundProcessor() const
{
    if (model.getBoundDirectProcessor() != nullptr)
        return getDirectProcessor();

    if (owningRackSpace != nullptr && mappedNodeId != 0)
        return owningRackSpace->getProcessorForNode (mappedNodeId);

    return nullptr;
}

void VantorWidget::setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner, juce::uint32 ownerNodeId)
{
    model.setDirectProcessor (processor, owner, ownerNodeId);
}

void VantorWidget::registerParameterListener (int parameterIndex)
{
    if (model.isDirectlyBound() || owningRackSpace == nullptr || mappedNodeId == 0)
        return;

    if (auto* manager = dynamic_cast<PluginParamListenerManager*> (owningRackSpace->getParameterListeners()))
        manager->addListener (this, (int) mappedNodeId, parameterIndex);
}

void VantorWidget::unregisterParameterListener (juce::uint32 node, int parameterIndex)
{
    if (model.isDirectlyBound() || owningRackSpace == nullptr || node == 0)
        return;

    if (auto* manager = dynamic_cast<PluginParamListenerManager*> (owningRackSpace->getParameterListeners()))
        manager->removeListener (this, (int) node, parameterIndex);
}

void VantorWidget::setMappedNode (juce::uint32 nodeId)
{
    if (nodeId == mappedNodeId)
        return;

    if (mappedParameter >= 0 && mappedParameter < noParameter)
        unregisterParameterListener (mappedNodeId, mappedParameter);

    if (! overrideName)
        setCaption ({}, true, false);

    mappedNodeId = nodeId;
    mappedParameter = -1;
    mapped = false;
    parameterHasText = false;
    mappedNodeChanged();
}

void VantorWidget::setMappedParameter (int parameterIndex)
{
    mappedToGlobalBlock = false;

    if (parameterIndex == noParameter)
        parameterIndex = -1;

    if (parameterIndex == mappedParameter)
        return;

    if (groupName.isNotEmpty() && parameterIndex >= 0
         && hasLinkedWidgetOnParameter (groupName, mappedNodeId, parameterIndex))
        leaveLinkGroup();

    if (mappedParameter >= 0 && mappedParameter < noParameter)
        unregisterParameterListener (mappedNodeId, mappedParameter);

    if (parameterIndex >= 0 && parameterIndex < noParameter)
        registerParameterListener (parameterIndex);

    auto* processor = getBoundProcessor();

    if (parameterIndex >= 0 && parameterIndex < noParameter)
        if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
            if (internal->isWidgetDrivenParameter (parameterIndex))
            {
                ignoresVariations = true;
                storeValueInVariations (currentValue());
            }

    mappedParameter = parameterIndex;
    mapped = parameterIndex >= 0 && (mappedNodeId != 0 || model.getBoundDirectProcessor() != nullptr);

    if (! overrideName)
        setCaption (getMappedParameterName(), true, false);

    if (mappedParameter < 0 || processor == nullptr || dynamic_cast<ChameleonAudioProcessor*> (processor) != nullptr)
    {
        parameterHasText = false;
    }
    else
    {
        pluginParameterChanged (getMappedParameterValue());

        if (mappedParameter < noParameter)
        {
            auto* param = processor->getParameters()[mappedParameter];
            parameterHasText = dynamic_cast<InternalPlugin*> (processor) != nullptr
                                || (param != nullptr && param->getText (param->getValue(), 64).trim().isNotEmpty());
            mappedToGlobalBlock = dynamic_cast<GlobalRackspace::LocalGlobalInterAudioMIDIProcessor*> (processor) != nullptr;
        }
        else
        {
            parameterHasText = true;
        }
    }

    parameterBindingChanged();
}

float VantorWidget::getMappedParameterValue() const
{
    auto* processor = getBoundProcessor();

    if (processor == nullptr || mappedParameter < 0)
        return 0.0f;

    if (mappedParameter == bypassParameter)
    {
        if (owningRackSpace == nullptr || mappedNodeId == 0
             || mappedNodeId == owningRackSpace->getState().getAudioInputNodeId() || mappedNodeId == owningRackSpace->getState().getAudioOutputNodeId())
            return 0.0f;

        return owningRackSpace->isPluginBypassed (mappedNodeId) ? 1.0f : 0.0f;
    }

    if (mappedParameter == editorParameter)
        return owningRackSpace != nullptr && WidgetHost::get().isBlockEditorShown (*owningRackSpace, mappedNodeId) ? 1.0f : 0.0f;

    if (auto* param = processor->getParameters()[mappedParameter])
        return param->getValue();

    return 0.0f;
}

juce::String VantorWidget::getMappedParameterName() const
{
    auto* processor = getBoundProcessor();

    if (processor == nullptr || mappedParameter < 0)
        return {};

    if (mappedParameter == bypassParameter || mappedParameter == editorParameter)
    {
        const juce::String pseudoName (mappedParameter == bypassParameter ? "Bypass Plugin" : "Open/Close Plugin Editor");
        return pseudoName + " " + processor->getName();
    }

    if (auto* param = processor->getParameters()[mappedParameter])
    {
        const auto name = param->getName (64);
        return name.isNotEmpty() ? name : param->getLabel();
    }

    return {};
}

//==============================================================================
// Value

double VantorWidget::getCurveMiddle() const
{
    return model.getCurve().sample (0.0).middle();
}

// A widget reaches the engine through its rackspace; one outside any rackspace (a block
// editor's own fader) is never part of a gig being read, and nobody inspects its properties.

bool VantorWidget::isGigLoading() const
{
    return gigLoadingIn (owningRackSpace);
}

bool VantorWidget::isLoadingGigOlderThan (float version) const
{
    auto* gig = owningRackSpace != nullptr ? owningRackSpace->getContext().findGig() : nullptr;
    return gig != nullptr && isGigLoading() && gig->readingVersion < version;
}

void VantorWidget::announcePropertiesChanged() const
{
    if (owningRackSpace != nullptr)
        owningRackSpace->getContext().broadcast (NotificationNames::widgetPropertiesChanged);
}

void VantorWidget::setValue (float newValue, const juce::String& sourceGroup)
{
    if (std::isnan (newValue))
        return;

    const auto v = juce::jlimit (0.0f, 1.0f, newValue);

    // Link groups are walked on the message thread only: a value for a linked widget
    // from another thread (OSC) is set there.
    if (model.handOff().inLinkGroup.load() && ! onMessageThread())
    {
        model.handOff().pendingSetValue.store (v);
        requestUpdate();
        return;
    }

    model.restartCatch();
    valueSetBySystem = false;

    // A value from outside the group is never swallowed: the suppress counts belong to
    // the group's own echoes, each of which is taken by exactly one write.
    if (sourceGroup.isEmpty() && owningRackSpace != nullptr && groupName.isNotEmpty())
    {
        const auto group = groupName;
        const auto suppress = suppressTemporaryValue;

        owningRackSpace->getState().getWidgetGroups().forEachInGroup (group, [&] (PanelWidget* item)
        {
            if (auto* member = dynamic_cast<VantorWidget*> (item))
            {
                member->suppressTemporaryValue = suppress;
                ++member->model.handOff().linkSuppressCount;
                member->setValue (v, group);
            }
        });
        return;
    }

    if (mappedParameter >= 0)
    {
        model.markSelfSet();
        writeParameterFromValue (v);
    }
    else
    {
        model.setPreviousValue (currentValue());
        value = v;
        notifyValueChanged (v);
        propagateToLinkGroup (v);

        if (valueCallback != nullptr)
            valueCallback (this, v);
    }

    queueValue ((double) v + displayOnlyOffset);
}

void VantorWidget::applyStoredValue (float storedValue)
{
    if (refusesStoredValue())
        return;

    suppressTemporaryValue = true;
    setValue (storedValue);
    valueSetBySystem = true;
}

void VantorWidget::setWidgetValue (float newValue, bool displayOnly)
{
    const auto v = juce::jlimit (0.0f, 1.0f, newValue);

    // The generic widget's control is its value itself.
    if (displayOnly)
    {
        value = v;
    }
    else
    {
        model.markSelfSet();
        writeParameterFromValue (v);
    }

    repaint();
    showParameterValueTemporarily();
}

void VantorWidget::writeParameterFromValue (float v)
{
    // Only a write nested in this widget's own write on the same thread (a plug-in that
    // reports synchronously while it is written) is skipped: a MIDI thread's write and
    // the message thread's write of a link group value each run, or the member's
    // suppress count for that value would never be taken back.
    const ParameterWriteScope scope (*this);

    if (! scope.isNested() && v >= 0.0f && v <= 1.0f)
    {
        model.setPreviousValue (currentValue());
        value = v;
        propagateToLinkGroup (v);

        // The plain curve: this runs on MIDI and OSC threads too, where the scale
        // editor (a Component) must not be read.
        const auto p = model.parameterValueFor (v, mappedParameter < 0 || mappedParameter >= noParameter);

        notifyValueChanged (v);

        if (valueCallback != nullptr)
            valueCallback (this, v);

        // getBoundProcessor(), looked up here once per write.
        auto* processor = model.getBoundDirectProcessor() != nullptr ? model.getDirectProcessor()
                        : owningRackSpace != nullptr && mappedNodeId != 0 ? owningRackSpace->getProcessorForNode (mappedNodeId)
                        : nullptr;

        if (processor != nullptr)
        {
            if (mappedParameter >= 0 && mappedParameter < noParameter)
            {
                if (auto* param = processor->getParameters()[mappedParameter])
                    param->setValueNotifyingHost ((float) p.value);
            }
            else if (owningRackSpace != nullptr && mappedNodeId != 0)
            {
                const bool on = p.isOn();

                if (mappedParameter == bypassParameter)
                    owningRackSpace->setPluginBypassed (mappedNodeId, on);
                else if (mappedParameter == editorParameter)
                    switchEditor (on);
            }
        }
    }
}

void VantorWidget::switchEditor (bool open)
{
    // Windows open and close on the message thread only.
    if (! onMessageThread())
    {
        model.handOff().pendingEditorSwitch.store (open ? 1 : 0);
        requestUpdate();
        return;
    }

    if (owningRackSpace != nullptr && mappedNodeId != 0)
        WidgetHost::get().showBlockEditor (*owningRackSpace, mappedNodeId, open);
}

void VantorWidget::propagateToLinkGroup (float v)
{
    if (owningRackSpace == nullptr)
        return;

    if (! onMessageThread())
    {
        if (model.handOff().inLinkGroup.load())
        {
            model.handOff().pendingPropagation.store (v);
            requestUpdate();
        }

        return;
    }

    if (groupName.isNotEmpty())
    {
        if (auto& suppress = model.handOff().linkSuppressCount; suppress.load() >= 1)
        {
            --suppress;
        }
        else
        {
            // A member with a group value still waiting owes one echo already: the new
            // value replaces the waiting one without adding another.
            owningRackSpace->getState().getWidgetGroups().forEachInGroupExcept (groupName, this, [v] (PanelWidget* item)
            {
                if (auto* member = dynamic_cast<VantorWidget*> (item))
                {
                    if (member->model.handOff().linkedValue.exchange (v) < 0.0f)
                        ++member->model.handOff().linkSuppressCount;

                    member->requestUpdate();
                }
            });
        }
    }

    updateRadioGroup();
}

void VantorWidget::queueValue (double q)
{
    model.handOff().queuedValue.store (q);
    requestUpdate();
}

void VantorWidget::requestUpdate()
{
    auto& requested = model.handOff().updateRequested;

    if (! requested.exchange (true))
        if (! pendingWidgetIds().push (id))
            requested = false;
}

void VantorWidget::deliverPendingUpdates()
{
    auto& queue = pendingWidgetIds();
    int widgetId = 0;

    // Only what was queued before this call: an update may queue its widget again.
    for (auto n = (int) queue.capacity; --n >= 0 && queue.pop (widgetId);)
        if (auto* widget = findWidgetById (widgetId))
            widget->handleAsyncUpdate();
}

void VantorWidget::handleAsyncUpdate()
{
    auto& work = model.handOff();
    work.updateRequested = false;

    const auto setTo = work.pendingSetValue.exchange (nothingQueued);
    if (setTo >= 0.0f)
        setValue (setTo);

    const auto propagated = work.pendingPropagation.exchange (nothingQueued);
    if (propagated >= 0.0f)
        propagateToLinkGroup (propagated);

    const auto linked = work.linkedValue.exchange (nothingQueued);
    if (linked >= 0.0f)
        setWidgetValue (linked, false);

    const auto editor = work.pendingEditorSwitch.exchange (-1);
    if (editor >= 0)
        switchEditor (editor == 1);

    const auto notified = work.pendingNotification.exchange (nothingQueued);
    if (notified >= 0.0f)
        notifyOnMessageThread (notified);

    const auto q = work.queuedValue.exchange (nothingQueued);

    if (q >= 0.0f)
    {
        if (q < displayOnlyOffset)
        {
            setWidgetValue ((float) q, false);
        }
        else
        {
            setWidgetValue ((float) (q - displayOnlyOffset), true);
            propagateToLinkGroup ((float) (q - displayOnlyOffset));
        }
    }

    suppressTemporaryValue = false;

    // The inspector follows the value of the widget it shows (its value field and the
    // input cursor on the curve).
    const bool assignmentWasChanged = work.assignmentChanged.exchange (false);
    const bool shownValueChanged = q >= 0.0f && selected;

    if (editMode && (assignmentWasChanged || shownValueChanged))
        announcePropertiesChanged();

    if (work.rigSettingsChanged.exchange (false) && selected)
        refreshWidgetSelectionPanel();
}

void VantorWidget::pluginParameterChanged (float x)
{
    auto* internal = dynamic_cast<InternalPlugin*> (getBoundProcessor());

    if (internal == nullptr || ! internal->wantsUnthrottledParameterUpdates (mappedParameter))
        if (model.isEchoOfOwnWrite())
            return;

    if (gigLoadingIn (owningRackSpace))
        return;

    const auto output = juce::jlimit (0.0, 100.0, (double) juce::jlimit (0.0f, 1.0f, x) * 100.0);
    const auto index = scaleEditor->lookUpInputIndex (output);

    // A curve whose outputs all stay below the value: the widget goes to its top.
    const auto w = juce::jlimit (0.0f, 1.0f, index.has_value() ? (float) *index / 1000.0f : 1.0f);

    if (w == currentValue() || ! respondsToButtonOff())
        return;

    model.setPreviousValue (currentValue());
    value = w;
    queueValue ((double) w + displayOnlyOffset);
    notifyValueChanged (w);

    if (valueCallback != nullptr)
        valueCallback (this, w);
}

void VantorWidget::handleMidiControlValue (float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);

    if (model.turnsMidiOver())
        x = 1.0f - x;

    if (model.controllerMoves (currentValue(), x))
        applyMidiControlValue (x);
}

void VantorWidget::applyMidiControlValue (float x)
{
    const auto newValue = model.applyRelativeMode (currentValue(), x);

    if (usesMomentaryToLatching())
    {
        queueValue ((double) newValue);
        return;
    }

    if (mappedParameter < 0)
    {
        model.setPreviousValue (currentValue());
        value = newValue;
        notifyValueChanged (newValue);

        if (valueCallback != nullptr)
            valueCallback (this, newValue);
    }
    else
    {
        model.markSelfSet();
        writeParameterFromValue (newValue);
    }

    queueValue ((double) newValue + displayOnlyOffset);
}

void VantorWidget::storeValueInVariations (float newValue)
{
    if (owningRackSpace == nullptr)
        return;

    const auto current = owningRackSpace->getState().getActivePreset();

    for (int i = 0; i < owningRackSpace->getNumVariations(); ++i)
    {
        auto* variation = owningRackSpace->getVariation (i);

        if (i != current && ! ignoresVariations)
            continue;

        for (auto& entry : variation->entries)
        {
            if (entry.widget != this)
                continue;

            entry.value = newValue;

            if (i == current)
                entry.onLoadValue = newValue;
        }
    }
}

void VantorWidget::setUpdateOnLoadGig (bool shouldUpdate)
{
    updateOnLoadGig = shouldUpdate;

    if (! shouldUpdate || owningRackSpace == nullptr)
        return;

    for (int i = 0; i < owningRackSpace->getNumVariations(); ++i)
        for (auto& entry : owningRackSpace->getVariation (i)->entries)
        {
            auto* widget = dynamic_cast<VantorWidget*> (entry.widget);
            entry.onLoadValue = widget != nullptr && widget->ignoresVariations ? widget->currentValue() : entry.value;
        }
}

void VantorWidget::notifyValueChanged (double newValue)
{
    if (gigLoadingIn (owningRackSpace))
        return;

    // The script, the extensions and MIDI outputs are told on the message thread.
    if (! onMessageThread())
    {
        model.handOff().pendingNotification.store ((float) newValue);
        requestUpdate();
        return;
    }

    notifyOnMessageThread ((float) newValue);
}

namespace
{
/** The extension manager, while one exists and the widget belongs to a rackspace. */
ExtensionEvents* extensionsOf (RackSpace* rackspace)
{
    return rackspace != nullptr ? rackspace->getContext().state().extensionEvents.load() : nullptr;
}

/** The same, for a widget's value (which every write tells): only while an extension
    listens to some widget's handle. */
ExtensionEvents* extensionsListeningTo (RackSpace* rackspace)
{
    if (rackspace == nullptr)
        return nullptr;

    auto& state = rackspace->getContext().state();
    return state.extensionsListenToWidgets.load (std::memory_order_relaxed) ? state.extensionEvents.load() : nullptr;
}
} // namespace

void VantorWidget::notifyOnMessageThread (float v)
{
    ++notificationCount;
    sendOSCState (v, false);

    if (auto* extensions = extensionsListeningTo (owningRackSpace))
        extensions->notifyWidgetValueChanged (handle, (double) v);

    if (owningRackSpace != nullptr && (v != lastSentScriptValue || isPressedValue (v)))
    {
        lastSentScriptValue = v;
        owningRackSpace->queueWidgetScriptCallback (*this, v);
    }

    sendReflectedMidi (v, false);
}

void VantorWidget::sendReflectedMidi (float v, bool force)
{
    if (! reflectMIDIOn || reflectMIDI.isEmpty())
        return;

    if (v == lastReflectedValue && ! force && ! isPressedValue (v))
        return;

    lastReflectedValue = v;
    const auto u = model.turnsMidiOver() ? 1.0f - v : v;

    const auto* learned = learnedMessage.getRawData();
    const auto learnedSize = learnedMessage.getRawDataSize();
    auto status = learnedSize > 0 ? (int) learned[0] : 0;
    const auto data1 = learnedSize > 1 ? (int) learned[1] : 0;

    if (learnedMessage.isNoteOn (false))
        status = 0x90 | (status & 0x0f);

    juce::MidiMessage message;

    if ((status & 0xf0) == 0xe0)
    {
        const auto bend = (int) (u * 16383.0f);
        message = juce::MidiMessage (status, bend & 0x7f, (bend >> 7) & 0x7f);
    }
    else if (status >= 0x80 && status < 0xf0)
    {
        message = juce::MidiMessage (status, data1 & 0x7f, juce::jlimit (0, 127, (int) (u * 127.0f)));
    }
    else
    {
        return;
    }

    WidgetHost::get().sendReflectedMidi (reflectMIDI, message);
}

void VantorWidget::refreshPseudoParameterValue()
{
    const auto s = model.getCurve().sample ((double) getMappedParameterValue() * 100.0);
    const auto w = s.output > s.middle() ? 1.0f : 0.0f;

    if (w == currentValue())
        return;

    model.setPreviousValue (currentValue());
    value = w;
    notifyValueChanged (w);

    if (valueCallback != nullptr)
        valueCallback (this, w);

    suppressTemporaryValue = true;
    setWidgetValue (w, true);
}

//==============================================================================
// MIDI control

juce::String VantorWidget::getControlName() const
{
    // "Volume (vol1)", "(vol1)" with only a handle, "Volume" with only a caption.
    auto name = captionText.trim();

    if (handle.isNotEmpty())
        name << (name.isNotEmpty() ? " " : "") << "(" << handle << ")";

    return name.isNotEmpty() ? name : juce::String ("(Unnamed widget)");
}

void VantorWidget::assignMidiMessage (const juce::MidiMessage& message, const juce::String& identity, const juce::String& device,
                                      juce::uint64 aliasUid, MidiAssignmentTable* table, ConsumedEventTable* consumedTable,
                                      bool momentaryFlag)
{
    reflectMIDI.clear();
    lastReflectedValue = -1.0f;
    MIDIControlListenerCallback::assignMidiMessage (message, identity, device, aliasUid, table, consumedTable, momentaryFlag);

    // Learning assigns on a MIDI input thread: the inspector hears of it on the message
    // thread, through the widget's own update.
    if (onMessageThread())
    {
        if (editMode)
            announcePropertiesChanged();
    }
    else
    {
        model.handOff().assignmentChanged = true;
        requestUpdate();
    }
}

void VantorWidget::applyRigControlSettings (int controlMode, int polarity)
{
    model.setRelativeMode (juce::jlimit (0, 4, controlMode));

    if (polarity == 0 || polarity == 1)
        model.setRigPolarityInverted (polarity == 1);

    // A rig is applied on the message thread, a learn completes on a MIDI input thread:
    // the inspector follows in the widget's own update, once per widget and only when
    // it shows this one.
    if (onMessageThread())
    {
        if (selected)
            refreshWidgetSelectionPanel();
    }
    else
    {
        model.handOff().rigSettingsChanged = true;
        requestUpdate();
    }
}

void VantorWidget::refreshReflectOutputFromRig()
{
    if (reflectMIDIOn)
    {
        if (midiDevice.isEmpty())
        {
            reflectMIDI.clear();
        }
        else
        {
            // The published snapshot: read without recording an association, so that a
            // learn on a MIDI input thread never writes the rig setup.
            const RigManager::SnapshotReader rigs;

            if (const auto* rig = rigs.currentRig())
            {
                auto* listener = learnListenerOf (owningRackSpace);
                reflectMIDI = rig->findAssociatedMidiOutput (midiDevice, reflectMIDI,
                                                             listener != nullptr ? listener->getHost().getMidiOutputNames() : juce::StringArray());
            }
        }
    }

    lastReflectedValue = -1.0f;
}

bool VantorWidget::isInGlobalRackspace() const
{
    return dynamic_cast<GlobalRackspace*> (owningRackSpace) != nullptr;
}

ConsumedEventTable* VantorWidget::getOwnConsumedTable() const
{
    return owningRackSpace != nullptr ? &owningRackSpace->getState().getConsumedMidiEvents() : nullptr;
}

//==============================================================================
// Link groups

bool VantorWidget::hasLinkedWidgetOnParameter (const juce::String& name, juce::uint32 node, int parameter) const
{
    if (owningRackSpace == nullptr || name.isEmpty() || parameter < 0)
        return false;

    bool found = false;

    owningRackSpace->getState().getWidgetGroups().forEachInGroupUntil (name, [&] (PanelWidget* item)
    {
        found = item != this && item->getMappedNodeId() == node && item->getMappedParameter() == parameter;
        return found;
    });

    return found;
}

int VantorWidget::setLinkGroup (const juce::String& name)
{
    if (owningRackSpace == nullptr || name.isEmpty() || name == groupName || getRadioGroup() != 0)
        return -2;

    if (hasLinkedWidgetOnParameter (name, mappedNodeId, mappedParameter))
        return -1;

    leaveLinkGroup();

    auto& groups = owningRackSpace->getState().getWidgetGroups();

    if (groups.groupSize (name) > 0)
        if (auto* first = dynamic_cast<VantorWidget*> (groups.getGroup (name).getFirst()))
            setWidgetValue (first->currentValue(), false);

    owningRackSpace->addWidgetToLinkGroup (name, this);
    groupName = name;
    model.handOff().inLinkGroup = true;
    repaint();
    return 0;
}

void VantorWidget::leaveLinkGroup()
{
    if (owningRackSpace == nullptr || groupName.isEmpty())
        return;

    if (owningRackSpace->getState().getWidgetGroups().hasGroup (groupName))
        owningRackSpace->getState().getWidgetGroups().getGroup (groupName).removeFirstMatchingValue (this);

    groupName.clear();
    model.handOff().inLinkGroup = false;
    model.handOff().linkSuppressCount = 0;
    model.handOff().linkedValue = nothingQueued;
    repaint();
}

//==============================================================================
// Layout

void VantorWidget::setEditMode (bool editing)
{
    setVisible (editing || ! hideInPresentationView);

    if (hideInPresentationView)
        setAlpha (0.35f);   // seen faded while editing

    for (auto* child : getChildren())
        if (child != widgetResizer.get() && child != captionResizer.get())
            child->setInterceptsMouseClicks (! editing, ! editing);

    setInterceptsMouseClicks (true, ! editing);
    editMode = editing;
}

void VantorWidget::showResizeFrames (bool shouldShow)
{
    widgetResizer->setVisible (shouldShow);
    captionResizer->setVisible (shouldShow && captionLabel.isVisible());

    if (shouldShow)
        widgetResizer->toFront (false);
}

void VantorWidget::setBackPlateVisible (bool shouldBeVisible)
{
    backPlateVisible = shouldBeVisible;
    repaint();
}

void VantorWidget::constrainToPanel()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || owningRackSpace == nullptr || model.isDirectlyBound())
        return;

    const auto panelWidth = parent->getWidth(), panelHeight = parent->getHeight();

    if (panelWidth <= 2 * panelMarginX || panelHeight <= 2 * panelMarginY)
        return;   // a panel not laid out yet
    auto bounds = getBounds();

    auto fit = [] (int& position, int& size, int margin, int extent)
    {
        if (position < margin)
            position = margin;

        if (position + size > extent - margin)
        {
            position = extent - margin - size;

            if (position < margin)
            {
                position = margin;
                size = extent - 2 * margin;
            }
        }
    };

    int x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    fit (x, w, panelMarginX, panelWidth);
    fit (y, h, panelMarginY, panelHeight);

    const juce::Rectangle<int> constrained (x, y, w, h);

    if (constrained != bounds)
        setBounds (constrained);
}

void VantorWidget::storeRelativePosition()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto usableWidth = (double) (parent->getWidth() - 2 * panelMarginX);
    const auto usableHeight = (double) (parent->getHeight() - 2 * panelMarginY);

    if (usableWidth <= 0.0 || usableHeight <= 0.0)
        return;

    const auto centreX = getX() + getWidth() / 2.0;
    const auto centreY = getY() + getHeight() / 2.0;
    relativeX = centreX > 0.0 ? (centreX - panelMarginX) / usableWidth : panelMarginX / usableWidth;
    relativeY = centreY > 0.0 ? (centreY - panelMarginY) / usableHeight : panelMarginY / usableHeight;
}

void VantorWidget::storeRelativeSize()
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return;

    const auto usableWidth = (double) (parent->getWidth() - 2 * panelMarginX);
    const auto usableHeight = (double) (parent->getHeight() - 2 * panelMarginY);

    relativeWidth = getWidth() > 0 && usableWidth > 0.0 ? getWidth() / usableWidth : 0.0;
    relativeHeight = getHeight() > 0 && usableHeight > 0.0 ? getHeight() / usableHeight : 0.0;
}

juce::Point<int> VantorWidget::limitMoveDelta (juce::Point<int> delta) const
{
    auto* parent = getParentComponent();

    if (parent == nullptr)
        return delta;

    if (lastPosition.x + delta.x < panelMarginX)
        delta.x = panelMarginX - lastPosition.x;
    else if (lastPosition.x + delta.x > parent->getWidth() - panelMarginX - getWidth())
        delta.x = parent->getWidth() - panelMarginX - getWidth() - lastPosition.x;

    if (lastPosition.y + delta.y < panelMarginY)
        delta.y = panelMarginY - lastPosition.y;
    else if (lastPosition.y + delta.y > parent->getHeight() - panelMarginY - getHeight())
        delta.y = parent->getHeight() - panelMarginY - getHeight() - lastPosition.y;

    return delta;
}

void VantorWidget::resized()
{
    if (! model.isDirectlyBound())
        constrainToPanel();

    const auto w = getWidth(), h = getHeight();

    if (captionHeightPending)
    {
        const auto c = (int) ((double) h * captionHeight);
        captionLabel.setBounds (0, (int) ((double) h - (double) h * captionHeight), w, c);
        captionHeightPending = false;
    }
    else
    {
        const auto c = captionPixels > 0 ? captionPixels : captionLabel.getHeight();
        captionLabel.setBounds (0, h - c, w, c);

        if (selected && h > 0)
        {
            lastPosition = getPosition();
            captionHeight = (double) c / (double) h;
            storeRelativePosition();
            storeRelativeSize();
        }
    }

    captionLabel.setVisible (captionVisible);
    imageOffset = getWidgetImageOffset (*this);

    if (widgetResizer == nullptr)
        return;   // still being made

    if (h / 2 > captionMinimumHeight)
        captionConstrainer->setMaximumHeight (h / 2);

    widgetResizer->setBounds (getLocalBounds());
    captionResizer->setBounds (0, captionLabel.getY(), captionLabel.getWidth(), resizeBorderThickness);
}

juce::Point<int> getWidgetImageOffset (const juce::Component& widget)
{
    if (auto* asWidget = dynamic_cast<const VantorWidget*> (&widget))
        return asWidget->computeImageOffset();

    return { -1, -1 };
}

juce::Point<int> VantorWidget::getFittedImageOffset (int width, int height, int imageWidth, int imageHeight)
{
    if (imageWidth <= 0 || imageHeight <= 0 || width <= 0)
        return {};

    const double e = (double) imageHeight / (double) imageWidth;

    if (e <= (double) height / (double) width)
        return { 0, (height - juce::roundToInt (width * e)) / 2 };

    return { (width - juce::roundToInt (height / e)) / 2, 0 };
}

void VantorWidget::moved()
{
    if (! captionHeightPending && selected)
        storeRelativePosition();
}

//==============================================================================
// The caption

void VantorWidget::setCaption (const juce::String& text, bool expandTokens, bool quiet)
{
    captionText = text;
    auto shown = text;

    if (expandTokens)
        expandCaptionTokens (text, shown);

    captionLabel.setText (shown, juce::sendNotification);
    setLabelText (shown);
    repaint();

    if (! quiet)
        if (auto* extensions = extensionsOf (owningRackSpace))
            extensions->notifyWidgetCaptionChanged (handle, shown);
}

void VantorWidget::showExpandedCaption()
{
    juce::String shown;
    expandCaptionTokens (captionText, shown);
    captionLabel.setText (shown, juce::sendNotification);
    setLabelText (shown);
    repaint();
}

void VantorWidget::setCaptionOverride (bool b)
{
    overrideName = b;

    if (! b)
    {
        setCaption (getMappedParameterName(), true, false);
        updateOSCNameAddress();
    }
}

bool VantorWidget::expandCaptionTokens (const juce::String& captionTemplate, juce::String& out) const
{
    static const juce::String valueToken ("[value]"), rackspaceToken ("[rackspace]"), variationToken ("[variation]");

    const auto source = captionIncludesAttribute ? valueToken : captionTemplate;
    bool dependsOnState = false;
    juce::String result;
    result.preallocateBytes (source.getNumBytesAsUTF8() + 16);

    // One pass from left to right: what a token is replaced by is not searched again.
    for (int i = 0; i < source.length();)
    {
        auto matches = [&] (const juce::String& token)
        {
            return source[i] == '[' && source.substring (i, i + token.length()) == token;
        };

        if (mappedParameter >= 0 && matches (valueToken))
        {
            result << getParameterValueText();
            dependsOnState = dependsOnState || ! captionIncludesAttribute;
            i += valueToken.length();
        }
        else if (owningRackSpace != nullptr && matches (rackspaceToken))
        {
            result << owningRackSpace->getName();
            dependsOnState = true;
            i += rackspaceToken.length();
        }
        else if (owningRackSpace != nullptr && matches (variationToken))
        {
            const auto index = owningRackSpace->getState().getActivePreset();
            if (juce::isPositiveAndBelow (index, owningRackSpace->getNumVariations()))
                result << owningRackSpace->getVariationName (index);
            i += variationToken.length();
        }
        else
        {
            result << juce::String::charToString (source[i]);
            ++i;
        }
    }

    out = result;
    return dependsOnState;
}

juce::String VantorWidget::getParameterValueText() const
{
    if (mappedParameter < 0)
        return {};

    auto* processor = getBoundProcessor();

    if (! parameterHasText || processor == nullptr)
        return juce::String::formatted ("%.1f", (double) juce::jlimit (0.0f, 1.0f, getMappedParameterValue()) * 100.0);

    if (mappedParameter == bypassParameter)
    {
        if (owningRackSpace == nullptr || mappedNodeId == 0)
            return {};

        const bool ioBlock = mappedNodeId == owningRackSpace->getState().getAudioInputNodeId() || mappedNodeId == owningRackSpace->getState().getAudioOutputNodeId();
        return ! ioBlock && owningRackSpace->isPluginBypassed (mappedNodeId) ? "Bypassed" : "Processing";
    }

    if (mappedParameter == editorParameter)
    {
        if (mappedNodeId == 0)
            return "No Plugin";

        return owningRackSpace != nullptr && WidgetHost::get().isBlockEditorShown (*owningRackSpace, mappedNodeId) ? "Open" : "Closed";
    }

    if (auto* param = processor->getParameters()[mappedParameter])
        return param->getCurrentValueAsText();

    return {};
}

void VantorWidget::showParameterValueTemporarily()
{
    auto text = getParameterValueText();

    // While it is turned: the plug-in's own text with the plug-in's unit, a long bare
    // number rounded for reading ("4.4 s", not "4.366899").
    if (auto* processor = getBoundProcessor(); processor != nullptr && parameterHasText && mappedParameter >= 0 && mappedParameter < noParameter)
        if (auto* param = processor->getParameters()[mappedParameter])
            text = ParameterValueText::format (text, param->getLabel());

    if (text.isNotEmpty())
        showTemporaryCaption (text);
}

void VantorWidget::showTemporaryCaption (const juce::String& text)
{
    if (! suppressTemporaryValue && ! hideTemporaryValueDisplay)
    {
        temporaryValueTimer->stopTimer();
        captionLabel.setText (text, juce::sendNotification);
        setLabelText (text);
        temporaryValueTimer->startTimer (temporaryCaptionMs);
        return;
    }

    suppressTemporaryValue = false;
    showExpandedCaption();
}

void VantorWidget::setHiddenInPresentation (bool hidden)
{
    hideInPresentationView = hidden;
    setVisible (editMode || ! hidden);
    setAlpha (hidden ? 0.35f : 1.0f);
}

//==============================================================================
// Handle and OSC

bool VantorWidget::setWidgetHandle (const juce::String& newHandle)
{
    if (newHandle == handle || owningRackSpace == nullptr)
        return false;

    lastSentScriptValue = -1.0f;
    lastSentOSCValue = -1.0f;

    // The widget's own handle does not count against the new one.
    const auto old = handle;
    handle.clear();
    const auto unique = newHandle.trim().isNotEmpty() ? owningRackSpace->makeUniqueHandleName (newHandle) : juce::String();
    auto* commands = owningRackSpace->getOSCCommands();

    if (old.trim().isNotEmpty() && enableOSC.load() && commands != nullptr)
        commands->removeWidgetHandle (old);

    handle = unique;

    if (unique.isEmpty())
    {
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress.clear();
    }
    else if (enableOSC.load() && commands != nullptr)
    {
        registerOSCCommands();
    }

    // The extensions listening to either handle: the old one has no widget now, the
    // new one has this one.
    if (auto* extensions = extensionsOf (owningRackSpace))
    {
        auto& context = owningRackSpace->getContext();
        if (old.trim().isNotEmpty() && ! context.state().shuttingDown.load() && ! context.isLoadingGig()
            && ! owningRackSpace->isBeingDestroyed())
            extensions->notifyWidgetStateChanged (old, 1);
        if (unique.isNotEmpty())
            extensions->notifyWidgetStateChanged (unique, 0);
    }

    return true;
}

void VantorWidget::registerOSCCommands()
{
    const bool registered = owningRackSpace->getOSCCommands()->registerWidgetHandle (*this, handle);

    {
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress = registered ? owningRackSpace->getOSCPrefix() + "/" + handle + "/SetValue" : juce::String();
    }

    updateOSCNameAddress();
}

bool VantorWidget::setOSCEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enableOSC.load())
        return true;

    lastSentOSCValue = -1.0f;
    auto* commands = owningRackSpace != nullptr ? owningRackSpace->getOSCCommands() : nullptr;

    if (handle.trim().isEmpty() || commands == nullptr)
        return true;

    if (! shouldBeEnabled)
    {
        commands->removeWidgetHandle (handle);
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress.clear();
        enableOSC = false;
        return true;
    }

    if (owningRackSpace->getScriptOwner().isHandleInUse (handle))
    {
        enableOSC = false;
        return false;
    }

    registerOSCCommands();

    if (getOSCValueAddress().isEmpty())
        return false;   // the handle cannot be part of an OSC address

    enableOSC = true;
    return true;
}

void VantorWidget::updateOSCNameAddress()
{
    if (handle.trim().isEmpty() || owningRackSpace == nullptr || owningRackSpace->getOSCCommands() == nullptr)
        return;

    const auto address = owningRackSpace->getOSCPrefix() + "/" + handle + "Name";

    if (makeMessage (address).has_value())
    {
        const std::lock_guard<std::mutex> sl (oscLock);
        oscNameAddress = address;
    }
}

juce::String VantorWidget::getOSCValueAddress() const
{
    const std::lock_guard<std::mutex> sl (oscLock);
    return oscValueAddress;
}

juce::String VantorWidget::getOSCNameAddress() const
{
    const std::lock_guard<std::mutex> sl (oscLock);
    return oscNameAddress;
}

void VantorWidget::resendCurrentValue()
{
    sendOSCState (currentValue(), true);
}

void VantorWidget::getOSCStatePacket (juce::OSCBundle& bundle)
{
    appendStateMessages (currentValue(), bundle);
}

bool VantorWidget::appendStateMessages (float v, juce::OSCBundle& bundle)
{
    juce::String caption;
    expandCaptionTokens (captionText, caption);

    const std::lock_guard<std::mutex> sl (oscLock);

    if (oscValueAddress.trim().isEmpty())
        return false;

    auto valueMessage = makeMessage (oscValueAddress);
    auto nameMessage = makeMessage (oscNameAddress);

    if (! valueMessage.has_value() || ! nameMessage.has_value())
        return false;

    valueMessage->addFloat32 (v);
    nameMessage->addString (caption);
    bundle.addElement (*valueMessage);
    bundle.addElement (*nameMessage);
    return true;
}

void VantorWidget::sendOSCState (float v, bool force)
{
    const bool pressed = force || isPressedValue (v);

    if (! RuntimeFlags::oscEnabled.load() || (v == lastSentOSCValue && ! pressed))
        return;

    lastSentOSCValue = v;
    const auto w = model.isOSCInverted() ? 1.0f - v : v;

    if (auto* output = WidgetOSCOutput::get())
    {
        juce::OSCBundle bundle;

        if (appendStateMessages (w, bundle))
            output->sendBundleToRemoteClient (bundle);
    }

    sendDirectedOSC (w);
}

void VantorWidget::sendDirectedOSC (float v)
{
    if (! enableDirectedOSC || ! RuntimeFlags::widgetDirectOSCAllowed.load() || directedOSCAddressPattern.isEmpty())
        return;

    auto* output = WidgetOSCOutput::get();
    auto message = makeMessage (directedOSCAddressPattern);
    DirectOscRules::Argument argument;

    if (output == nullptr || ! message.has_value() || ! directedOSC.makeArgument ((double) v, argument))
        return;

    switch (argument.type)
    {
        case DirectOscRules::Type::integerType: message->addInt32 (argument.intValue); break;
        case DirectOscRules::Type::stringType:  message->addString (argument.stringValue); break;
        default:                                message->addFloat32 (argument.floatValue); break;
    }

    output->sendMessage (*message, directedOSCIPAddress, directedOSCPort);
}

void VantorWidget::setDirectedOSCAddressPattern (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty() || validateOscAddress (trimmed, false))
        directedOSCAddressPattern = trimmed;
}

void VantorWidget::setDirectedOSCIPAddress (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty() || isValidIpAddress (trimmed))
        directedOSCIPAddress = trimmed;
    else
        enableDirectedOSC = false;
}

void VantorWidget::setDirectedOSCTargetName (const juce::String& name)
{
    directedOSCTargetName = name.trim().isNotEmpty() ? name : juce::String();
    refreshDirectedOSCTarget();
}

void VantorWidget::refreshDirectedOSCTarget()
{
    auto* output = WidgetOSCOutput::get();
    juce::String address;
    int port = 0;

    if (directedOSCTargetName.trim().isEmpty() || output == nullptr || ! output->lookUpTarget (directedOSCTargetName, address, port))
        return;

    setDirectedOSCIPAddress (address);

    if (port >= 1024 && port <= 65535)
        directedOSCPort = port;
    else
        enableDirectedOSC = false;
}

void VantorWidget::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);

    if (backPlateVisible)
    {
        g.setColour (juce::Colour (bckgColor));
        g.fillRoundedRectangle (area, (float) outlineRound);
    }

    g.setColour (juce::Colours::orange);
    g.fillRect (area.removeFromBottom (area.getHeight() * currentValue()));
}

namespace
{
    RackView* panelViewOf (const juce::Component& widget)
    {
        auto* panel = dynamic_cast<RackUnit*> (widget.getParentComponent());
        return panel != nullptr ? &panel->getRackView() : nullptr;
    }
}

namespace
{
    /** The part of the current drag already applied when the dragged widget changed
        panels during it (there is one mouse drag at a time). */
    juce::Point<int> dragOffset;

    /** The selection's geometry is recorded for undo when the drag first moves it, so a
        click that moves nothing leaves no undo step behind. */
    bool geometryStepPending = false;
}

void VantorWidget::mouseDown (const juce::MouseEvent& e)
{
    dragOffset = {};
    geometryStepPending = false;
    auto* view = panelViewOf (*this);

    if (! editMode)
    {
        // A widget without a control of its own (a meter, a group) takes the click itself.
        WidgetActions::showWidgetActionsMenu (*this, e.mods);
        return;
    }

    if (view == nullptr)
        return;

    view->selectWidget (this, ! e.mods.isShiftDown());

    if (getParentComponent()->isShowing())
        getParentComponent()->grabKeyboardFocus();

    if (! e.mods.isRightButtonDown())
    {
        if (e.mods.isAltDown())
            forwardMouseDown (e);
        else
            geometryStepPending = true;

        return;
    }

    // Shift with the right button only adds the widget to the selection.
    if (! e.mods.isShiftDown())
        WidgetEditMenu::show (*this, *view);
}

namespace
{
    /** The drag distance so far, each coordinate rounded to the nearest whole pixel
        (halves to even). */
    juce::Point<int> dragDistance (const juce::MouseEvent& e)
    {
        const auto d = e.position - e.mouseDownPosition;
        return { (int) std::nearbyint (d.x), (int) std::nearbyint (d.y) };
    }

    /** The panel of the view under a point of the view (the panel of a widget under
        it too), or null. */
    RackUnit* panelAt (RackView& view, juce::Point<int> pointInView)
    {
        for (int i = 0; i < view.getNumPanels(); ++i)
            if (auto* panel = view.getPanel (i); panel->isVisible() && panel->getBounds().contains (pointInView))
                return panel;

        return nullptr;
    }
}

void VantorWidget::mouseDrag (const juce::MouseEvent& e)
{
    auto* panel = dynamic_cast<RackUnit*> (getParentComponent());

    if (! editMode || panel == nullptr || e.mods.isRightButtonDown())
        return;

    auto& view = panel->getRackView();

    if (e.mods.isAltDown())
    {
        forwardMouseDrag (e);
        announcePropertiesChanged();
        return;
    }

    const auto offset = dragDistance (e);

    if (geometryStepPending && ! offset.isOrigin())
    {
        geometryStepPending = false;
        view.prepareForWidgetBoundsChange();
    }

    // The only selected widget follows the mouse into another panel.
    if (view.getNumSelectedWidgets() == 1)
    {
        const auto inView = e.getEventRelativeTo (&view).getPosition();
        auto* target = panelAt (view, inView);

        if (target != nullptr && target != panel)
        {
            const bool fromBelow = panel->getY() >= target->getY();
            const int mouseX = e.getEventRelativeTo (target).getPosition().x;

            panel->releaseWidget (this);
            target->addWidget (std::unique_ptr<VantorWidget> (this));
            setTopLeftPosition (mouseX, fromBelow ? target->getHeight() - getHeight() / 2 : getHeight() / 2);
            constrainToPanel();
            storeRelativePosition();
            lastPosition = getPosition();
            storeRelativePosition();
            storeRelativeSize();
            dragOffset = offset;
            view.setCurrentPanel (target);

            if (auto* owner = view.getOwner())
                owner->changed();

            return;
        }
    }

    view.moveSelectedWidgets (offset - dragOffset, false);
}

void VantorWidget::mouseUp (const juce::MouseEvent& e)
{
    if (! editMode)
        return;

    if (e.mods.isAltDown())
    {
        forwardMouseUp (e);
        return;
    }

    const bool moved = e.mouseWasDraggedSinceMouseDown();
    auto place = [moved] (VantorWidget* w)
    {
        w->lastPosition = w->getPosition();

        if (moved)
        {
            w->storeRelativePosition();
            w->storeRelativeSize();
        }

        return false;
    };

    if (auto* view = panelViewOf (*this))
        view->forEachSelectedWidget (place);
    else if (dynamic_cast<RackUnit*> (getParentComponent()) == nullptr)
        place (this);
}

void VantorWidget::resetValueScale()
{
    scaleEditor->setOutputRange (0.0, 100.0);
    scaleEditor->resetToLinear (true);
}

void VantorWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editMode)
        WidgetActions::showPluginEditor (*this);
    else
        setValue ((float) model.getResetValue());
}

//==============================================================================
// The WIDGET element

namespace
{
    juce::String colourText (juce::uint32 argb)
    {
        return juce::String::toHexString ((juce::int64) argb);
    }

    juce::uint32 readColour (const juce::XmlElement& e, const char* name, juce::uint32 fallback)
    {
        return e.hasAttribute (name) ? (juce::uint32) e.getStringAttribute (name).getHexValue32() : fallback;
    }

    int readInt (const juce::XmlElement& e, const char* name, int fallback)
    {
        return e.hasAttribute (name) ? e.getStringAttribute (name).getIntValue() : fallback;
    }

    double readDouble (const juce::XmlElement& e, const char* name, double fallback)
    {
        if (! e.hasAttribute (name))
            return fallback;

        const auto v = e.getStringAttribute (name).getDoubleValue();
        return std::isfinite (v) ? v : 0.0;
    }

    /** The list of strings of the directed message: joined with line feeds, the UTF-8
        bytes in standard Base64. */
    juce::String encodeStringList (const juce::StringArray& strings)
    {
        return juce::Base64::toBase64 (strings.joinIntoString ("\n"));
    }

    juce::StringArray decodeStringList (const juce::String& base64)
    {
        juce::StringArray lines;
        const auto text = decodeBase64Text (base64);

        if (text.isNotEmpty())
            lines.addTokens (text.replace ("\r\n", "\n"), "\n", {});

        return lines;
    }
}

std::unique_ptr<juce::XmlElement> VantorWidget::createXml (bool forCopy) const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::widget);
    const auto b = [] (bool flag) { return flag ? "1" : "0"; };

    e->setAttribute ("type", type);
    e->setAttribute ("style", style);

    if (! forCopy)
        e->setAttribute ("id", id);

    e->setAttribute ("x", relativeX);
    e->setAttribute ("y", relativeY);
    e->setAttribute ("width", relativeWidth);
    e->setAttribute ("height", relativeHeight);
    e->setAttribute ("caption", captionText);
    e->setAttribute ("captionIncludesAttribute", b (captionIncludesAttribute));
    e->setAttribute ("hideTemporaryValueDisplay", b (hideTemporaryValueDisplay));
    e->setAttribute ("hideInPresentationView", b (hideInPresentationView));
    e->setAttribute ("widgetIgnoresMouse", b (getIgnoresMouse()));
    e->setAttribute ("overrideName", b (overrideName));
    e->setAttribute ("captionVisible", b (captionVisible));
    e->setAttribute ("captionHeight", captionHeight);
    e->setAttribute ("reflectMIDI", reflectMIDI);
    e->setAttribute ("reflectMIDIOn", b (reflectMIDIOn));
    e->setAttribute ("midiThru", b (midiThru));
    e->setAttribute ("midiSource", midiSource);
    e->setAttribute ("midiDevice", midiDevice);
    e->setAttribute ("midiData", isAssigned() ? getMidiMessageKey (learnedMessage) : 0);
    e->setAttribute ("rigId", juce::String (rigId));
    e->setAttribute ("textColor", colourText (textColour));

    if (! forCopy)
    {
        e->setAttribute ("nodeId", (int) mappedNodeId);
        e->setAttribute ("paramIndex", mappedParameter);
    }

    if (! forCopy)
    {
        double stored = currentValue();

        if (updateOnLoadGig && owningRackSpace != nullptr)
            if (auto* variation = owningRackSpace->getVariation (owningRackSpace->getState().getActivePreset()))
                stored = variation->getLoadValueForWidget (this);

        e->setAttribute ("widgetValue", stored);
    }
    else if (mappedParameter < 0)
    {
        e->setAttribute ("widgetValue", (double) currentValue());
    }

    e->setAttribute ("backPlate", backPlate);
    e->setAttribute ("backPlateVisible", b (backPlateVisible));

    if (auto scale = scaleEditor->createXml())
        e->addChildElement (scale.release());

    e->setAttribute ("invertMIDI", b (model.isMidiInverted()));
    e->setAttribute ("displayRange", displayRange);
    e->setAttribute ("ignoresVariations", b (ignoresVariations));
    e->setAttribute ("followHardware", b (followHardware));
    e->setAttribute ("relativeMode", model.getRelativeMode());
    e->setAttribute ("enableDirectedOSC", b (enableDirectedOSC));
    e->setAttribute ("directedOSCAddressPattern", directedOSCAddressPattern);
    e->setAttribute ("directedOSCIPAddress", directedOSCIPAddress);
    e->setAttribute ("directedOSCPort", directedOSCPort);
    e->setAttribute ("directedOSCTargetName", directedOSCTargetName);
    e->setAttribute ("widgetDirectedOSCType", (int) directedOSC.type);
    e->setAttribute ("widgetDirectedMinIntValue", directedOSC.minInt);
    e->setAttribute ("widgetDirectedMaxIntValue", directedOSC.maxInt);
    e->setAttribute ("widgetDirectedMinDoubleValue", directedOSC.minDouble);
    e->setAttribute ("widgetDirectedMaxDoubleValue", directedOSC.maxDouble);
    e->setAttribute ("widgetDirectedStringListValue", encodeStringList (directedOSC.strings));
    e->setAttribute ("widgetHandle", handle);
    e->setAttribute ("enableOSC", b (enableOSC.load()));
    e->setAttribute ("invertOSC", b (model.isOSCInverted()));
    e->setAttribute ("groupName", groupName);
    e->setAttribute ("widgetMoveBehavior", model.getMoveBehaviour());
    e->setAttribute ("updateOnLoadGig", b (updateOnLoadGig));
    e->setAttribute ("updateOnActivateRackspace", b (updateOnActivateRackspace));
    e->setAttribute ("setDefaultDoubleClickResetValue", model.getResetValue());

    if (owningRackSpace != nullptr && owningRackSpace->isGlobalRackspace())
    {
        const int n = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterNumber (this);

        if (! forCopy)
            e->setAttribute ("globalParam", n);

        if (! isGigLoading())
            e->setAttribute ("globalAssignedParameterNumber", n);
    }

    e->setAttribute ("bckgColor", colourText (bckgColor));
    e->setAttribute ("outlineColor", colourText (outlineColor));
    e->setAttribute ("outlineRound", outlineRound);
    e->setAttribute ("outlineThick", outlineThick);

    writeFontXml (*e);
    writeKindAttributes (*e);
    return e;
}

void VantorWidget::writeFontXml (juce::XmlElement& e) const
{
    e.addChildElement (createFontPropertiesXml (getWidgetFont()).release());
}

void VantorWidget::readFontXml (const juce::XmlElement& e)
{
    if (e.getChildByName (DocumentNames::fontProperties) != nullptr)
        setWidgetFont (readFontPropertiesXml (&e, getWidgetFont()));
}

std::unique_ptr<VantorWidget> VantorWidget::restoreFromXml (RackSpace* owner, const juce::XmlElement& e,
                                                            MidiAssignmentTable* assignments,
                                                            ConsumedEventTable* consumedEvents)
{
    // 1. The kind.
    auto w = createWidget (owner, readInt (e, "type", 0), readInt (e, "style", 0), false);

    if (w == nullptr)
        return nullptr;

    // 2. The id: kept unless a live widget holds it; then the widget keeps the fresh id
    //    it was made with and remembers the stored one.
    if (e.hasAttribute ("id"))
    {
        const int stored = readInt (e, "id", 0);
        auto* holder = PanelWidget::findWidgetById (stored);

        if (holder != nullptr && holder != w.get())
        {
            w->idFromFile = stored;
        }
        else if (stored > 0 && stored != w->id)
        {
            const int fresh = w->id;
            w->setId (stored);
            w->idFromFile = 0;

            if (stored > fresh)
                PanelWidget::resetIdCounter (stored);
        }
    }

    // 3. Loading behaviour.
    w->setUpdateOnLoadGig (e.getBoolAttribute ("updateOnLoadGig", false));
    w->updateOnActivateRackspace = w->updateOnLoadGig && e.getBoolAttribute ("updateOnActivateRackspace", false);

    // 4. Geometry relative to the panel's usable area.
    w->relativeX = readDouble (e, "x", 0.0);
    w->relativeY = readDouble (e, "y", 0.0);
    w->relativeWidth = readDouble (e, "width", 0.0);
    w->relativeHeight = readDouble (e, "height", 0.0);

    // 5. Binding.
    w->setMappedNode ((juce::uint32) readInt (e, "nodeId", 0));
    w->setMappedParameter (juce::jmax (-1, readInt (e, "paramIndex", -1)));

    // 6, 7. The learned message.
    w->midiThru = e.getBoolAttribute ("midiThru", false);
    const auto aliasUid = (juce::uint64) e.getStringAttribute ("rigId").getLargeIntValue();
    const auto source = e.getStringAttribute ("midiSource");
    const auto device = e.getStringAttribute ("midiDevice");
    w->assignMidiMessage (makeMidiMessageFromKey (readInt (e, "midiData", 0)), source, device, aliasUid,
                          assignments, consumedEvents, false);

    // 8. Reflected MIDI.
    w->reflectMIDI = e.getStringAttribute ("reflectMIDI");
    w->lastReflectedValue = -1.0f;
    w->reflectMIDIOn = e.getBoolAttribute ("reflectMIDIOn", false);

    // 9. The scale curve, or the range of elements that had none.
    if (auto* scale = e.getChildByName (DocumentNames::scaleCurve))
    {
        w->scaleEditor->restoreFromXml (*scale, true);
    }
    else
    {
        double minimum = readDouble (e, "min", -1.0), maximum = readDouble (e, "max", -1.0);
        bool invert = e.getBoolAttribute ("invert", false);

        if (minimum > maximum)
        {
            std::swap (minimum, maximum);
            invert = ! invert;
        }

        if (minimum > -1.0)
            w->scaleEditor->setMinimum (minimum * 100.0, false);
        if (maximum > -1.0)
            w->scaleEditor->setMaximum (maximum * 100.0, false);

        w->scaleEditor->resetToLinear (false);

        if (invert)
            w->scaleEditor->reverseCurve();
    }

    // 10. The value.
    if (e.hasAttribute ("widgetValue"))
        w->setValue ((float) juce::jlimit (0.0, 1.0, readDouble (e, "widgetValue", 0.0)), {});

    // 11. The double-click value: percent in older elements.
    if (e.hasAttribute ("setDefaultDoubleClickResetValue"))
    {
        auto reset = readDouble (e, "setDefaultDoubleClickResetValue", 0.0);

        if (reset > 1.0)
            reset /= 100.0;

        w->model.setResetValue (reset);
        w->setResetValue (w->model.getResetValue());
    }

    // 12, 13. Display flags and the lock.
    w->model.setMidiInverted (e.getBoolAttribute ("invertMIDI", false));
    w->hideTemporaryValueDisplay = e.getBoolAttribute ("hideTemporaryValueDisplay", false);
    w->hideInPresentationView = e.getBoolAttribute ("hideInPresentationView", false);
    w->setHiddenInPresentation (w->hideInPresentationView);
    w->setIgnoresMouse (e.getBoolAttribute ("widgetIgnoresMouse", w->isLabelKind()));

    // 14, 15. The caption.
    w->captionIncludesAttribute = e.getBoolAttribute ("captionIncludesAttribute", false);
    w->setCaption (e.getStringAttribute ("caption"), true, false);
    w->updateOSCNameAddress();
    w->overrideName = e.getBoolAttribute ("overrideName", false);
    w->captionVisible = e.getBoolAttribute ("captionVisible", false);
    w->captionLabel.setVisible (w->captionVisible);

    // 16, 17. Text colour and caption height.
    w->textColour = readColour (e, "textColor", w->textColour);
    w->captionLabel.setColour (juce::Label::textColourId, juce::Colour (w->textColour));
    w->captionHeight = readDouble (e, "captionHeight", 0.0);

    // 18. The back plate.
    if (w->type != group)
    {
        if (w->type != label)
            w->backPlate = readInt (e, "backPlate", 7);

        w->setBackPlateVisible (e.getBoolAttribute ("backPlateVisible", true));

        if (w->type == button && (w->style == 0 || w->style == 7 || w->style == 8 || w->style == 17) && w->backPlate == 7)
        {
            w->backPlate = 11;
            w->setBackPlateVisible (true);
        }
    }

    // 19. The value display range.
    if (const int range = readInt (e, "displayRange", 0); range == 1 || range == 2)
        w->displayRange = range;

    // 20. Variations.
    auto* internal = dynamic_cast<InternalPlugin*> (w->getBoundProcessor());

    if (internal != nullptr && w->mappedParameter >= 0 && internal->isWidgetDrivenParameter (w->mappedParameter))
        w->ignoresVariations = true;
    else
        w->ignoresVariations = e.getBoolAttribute ("ignoresVariations", false);

    if (w->ignoresVariations && owner != nullptr)
        w->storeValueInVariations (w->currentValue());

    // 21. Hardware following and relative MIDI.
    w->followHardware = e.getBoolAttribute ("followHardware", false);
    w->model.setRelativeMode (juce::jlimit (0, 4, readInt (e, "relativeMode", 0)));

    // 22. Directed OSC: switched on only with a valid address and IP address.
    w->setDirectedOSCAddressPattern (e.getStringAttribute ("directedOSCAddressPattern"));
    w->setDirectedOSCIPAddress (e.getStringAttribute ("directedOSCIPAddress"));

    if (const int port = readInt (e, "directedOSCPort", 8020); port >= 1024 && port <= 65535)
        w->directedOSCPort = port;

    w->setDirectedOSCTargetName (e.getStringAttribute ("directedOSCTargetName"));
    w->enableDirectedOSC = e.getBoolAttribute ("enableDirectedOSC", false)
                            && validateOscAddress (w->directedOSCAddressPattern, false)
                            && isValidIpAddress (w->directedOSCIPAddress);

    // 23. What the directed message carries.
    w->directedOSC.type = (DirectOscRules::Type) juce::jlimit (0, 3, readInt (e, "widgetDirectedOSCType", 0));
    w->directedOSC.minInt = readInt (e, "widgetDirectedMinIntValue", 0);
    w->directedOSC.maxInt = readInt (e, "widgetDirectedMaxIntValue", 127);
    w->directedOSC.minDouble = readDouble (e, "widgetDirectedMinDoubleValue", 0.0);
    w->directedOSC.maxDouble = readDouble (e, "widgetDirectedMaxDoubleValue", 1.0);
    w->directedOSC.strings = decodeStringList (e.getStringAttribute ("widgetDirectedStringListValue"));

    // 24, 25. Handle and OSC (files older than 2.0 had OSC on for every handle).
    auto widgetHandle = e.getStringAttribute ("widgetHandle");

    if (widgetHandle.isEmpty())
        widgetHandle = e.getStringAttribute ("widgetoscname");
    if (widgetHandle.isEmpty())
        widgetHandle = e.getStringAttribute ("widgetobjectscriptingname");

    w->setWidgetHandle (widgetHandle);

    bool oscOn = false;

    if (widgetHandle.trim().isNotEmpty())
    {
        oscOn = w->isLoadingGigOlderThan (2.0f) || e.getBoolAttribute ("enableOSC", false);
    }

    w->setOSCEnabled (oscOn);
    w->model.setOSCInverted (e.getBoolAttribute ("invertOSC", false));
    w->sendOSCState (w->currentValue(), false);

    // 26, 27. Move behaviour and link group.
    w->model.setMoveBehaviour (juce::jlimit (0, 1, readInt (e, "widgetMoveBehavior", 0)));

    if (const auto linkGroup = e.getStringAttribute ("groupName"); linkGroup.isNotEmpty())
        w->setLinkGroup (linkGroup);

    // 28. The global rackspace's parameters. A copy of a global widget pasted with
    // Shift held into another rackspace drives that global widget.
    if (owner != nullptr && owner->isGlobalRackspace())
    {
        if (const int n = readInt (e, "globalParam", -1); n >= 0)
            GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::assignWidgetToGlobalParameter (w.get(), n);
    }
    else if (owner != nullptr && ! w->isGigLoading())
    {
        if (const int n = readInt (e, "globalAssignedParameterNumber", -1);
            n >= 0 && juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown()
            && GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (*owner, *w, n))
            w->resetValueScale();
    }

    // 29, 30. Frame colours and shape.
    w->bckgColor = readColour (e, "bckgColor", w->bckgColor);
    w->outlineColor = readColour (e, "outlineColor", w->outlineColor);
    w->outlineRound = readInt (e, "outlineRound", w->outlineRound);
    w->outlineThick = readInt (e, "outlineThick", w->outlineThick);

    // 31. Font and the kind's own attributes.
    w->readFontXml (e);
    w->readKindAttributes (e);

    // 32. Not selected.
    w->selected = false;
    w->repaint();
    return w;
}

//==============================================================================
// Drawing

WidgetLook VantorWidget::getWidgetLook() const
{
    WidgetLook look;
    look.kind = (WidgetLook::Kind) juce::jlimit (0, 5, type);
    look.width = getWidth();
    look.height = getHeight() - (captionVisible ? captionLabel.getHeight() : 0);
    look.styleIndex = style;
    look.backPlate = backPlate;
    look.backPlateVisible = backPlateVisible;
    look.displayRange = displayRange;
    look.groupName = groupName;
    look.radioGroup = getRadioGroup();
    look.ignoresMouse = getIgnoresMouse();
    look.inRackspace = owningRackSpace != nullptr;
    look.imageOffset = imageOffset;
    look.backgroundColour = juce::Colour (bckgColor);
    look.outlineColour = juce::Colour (outlineColor);
    look.outlineThickness = outlineThick;
    look.outlineRoundness = outlineRound;
    look.rangeMinimumPercent = (float) scaleEditor->getOutputLow();
    look.rangeMaximumPercent = (float) scaleEditor->getOutputHigh();
    return look;
}

void VantorWidget::sendUserChange (float newValue)
{
    model.markSelfSet();
    writeParameterFromValue (newValue);
    showParameterValueTemporarily();
}

juce::AudioProcessorParameter* VantorWidget::getDirectParameter() const
{
    if (! model.isDirectlyBound() || mappedParameter < 0 || mappedParameter >= noParameter)
        return nullptr;

    auto* processor = getDirectProcessor();
    return processor != nullptr ? processor->getParameters()[mappedParameter] : nullptr;
}

float VantorWidget::opacityForValue (float v) noexcept
{
    return (float) juce::jlimit (0, 255, juce::roundToInt ((v * 0.9f + 0.1f) * 255.0f)) / 255.0f;
}

std::unique_ptr<VantorWidget> VantorWidget::createWidget (RackSpace* owner, int widgetType, int widgetStyle, bool editing)
{
    std::unique_ptr<VantorWidget> w;

    switch (widgetType)
    {
        case knob:   w = std::make_unique<VantorKnob> (owner, widgetStyle); break;
        case meter:  w = std::make_unique<VantorMeter> (owner, widgetStyle); break;
        case slider: w = std::make_unique<VantorSlider> (owner, widgetStyle); break;
        case button: w = std::make_unique<VantorButton> (owner, widgetStyle); break;
        case label:  w = std::make_unique<VantorLabel> (owner, widgetStyle); break;
        case group:  w = std::make_unique<KVPanelWidget> (owner, widgetStyle); break;
        default:     return nullptr;
    }

    w->setEditMode (editing);
    return w;
}
