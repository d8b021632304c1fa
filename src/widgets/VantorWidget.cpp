#include "widgets/VantorWidget.h"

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
#include "widgets/WidgetXmlAttributes.h"

#include <cmath>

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

    constexpr int temporaryCaptionMs = 1000;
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
        if (w.getMappedNodeId() == 0 || w.getMappedParameter() < 0 || w.look().isCaptionOverridden())
            return;

        auto* node = rackspace.getNodeForId (w.getMappedNodeId());
        auto* block = node != nullptr ? dynamic_cast<InternalPlugin*> (node->getProcessor()) : nullptr;

        if (block == nullptr || block->getPluginDescription().fileOrIdentifier != InternalPluginRegistry::audioMixerIdentifier)
            return;

        w.setCaption (w.getMappedParameterName(), true, false);
        w.binding().updateOSCNameAddress();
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
        setCaption (lookPart.getCaptionText(), true, true);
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
    bindingPart.unregisterOSC();
    valuePart.leaveLinkGroup();
    handle.clear();

    // A rackspace being destroyed has left the broadcaster already and drops its bus
    // with every subscription.
    if (owningRackSpace != nullptr && ! owningRackSpace->isBeingDestroyed()
         && juce::MessageManager::existsAndIsCurrentThread())
        owningRackSpace->getNotificationSystem().unsubscribeAll (this);

    if (owningRackSpace != nullptr)
    {
        if (mappedNodeId != 0 && mappedParameter >= 0 && mappedParameter <= noParameter)
            bindingPart.listenToParameter (mappedNodeId, mappedParameter, false);

        owningRackSpace->widgets().removeWidget (this);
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

//==============================================================================
// Binding

juce::AudioProcessor* VantorWidget::getBoundProcessor() const
{
    if (valuePart.getModel().getBoundDirectProcessor() != nullptr)
        return bindingPart.getDirectProcessor();

    if (owningRackSpace != nullptr && mappedNodeId != 0)
        return owningRackSpace->getProcessorForNode (mappedNodeId);

    return nullptr;
}

void VantorWidget::setMappedNode (juce::uint32 nodeId)
{
    if (nodeId == mappedNodeId)
        return;

    if (mappedParameter >= 0 && mappedParameter < noParameter)
        bindingPart.listenToParameter (mappedNodeId, mappedParameter, false);

    if (! lookPart.isCaptionOverridden())
        setCaption ({}, true, false);

    mappedNodeId = nodeId;
    mappedParameter = -1;
    mapped = false;
    bindingPart.forgetParameterText();
    bindingChanged (BindingChange::node);
}

void VantorWidget::setMappedParameter (int parameterIndex)
{
    if (parameterIndex == noParameter)
        parameterIndex = -1;

    if (parameterIndex == mappedParameter)
        return;

    if (const auto& group = valuePart.getLinkGroup(); group.isNotEmpty() && parameterIndex >= 0
         && valuePart.hasLinkedWidgetOnParameter (group, mappedNodeId, parameterIndex))
        valuePart.leaveLinkGroup();

    if (mappedParameter >= 0 && mappedParameter < noParameter)
        bindingPart.listenToParameter (mappedNodeId, mappedParameter, false);

    if (parameterIndex >= 0 && parameterIndex < noParameter)
        bindingPart.listenToParameter (mappedNodeId, parameterIndex, true);

    auto* processor = getBoundProcessor();

    if (parameterIndex >= 0 && parameterIndex < noParameter)
        if (auto* internal = dynamic_cast<InternalPlugin*> (processor))
            if (internal->isWidgetDrivenParameter (parameterIndex))
            {
                ignoresVariations = true;
                valuePart.storeInVariations (currentValue());
            }

    mappedParameter = parameterIndex;
    mapped = parameterIndex >= 0 && (mappedNodeId != 0 || valuePart.getModel().getBoundDirectProcessor() != nullptr);

    if (! lookPart.isCaptionOverridden())
        setCaption (getMappedParameterName(), true, false);

    if (mappedParameter >= 0 && processor != nullptr && dynamic_cast<ChameleonAudioProcessor*> (processor) == nullptr)
        pluginParameterChanged (bindingPart.getParameterValue());

    bindingPart.refreshParameterText (processor, mappedParameter);

    bindingChanged (BindingChange::parameter);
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

// A widget reaches the engine through its rackspace; one outside any rackspace (a block
// editor's own fader) is never part of a gig being read, and nobody inspects its properties.
namespace
{
bool isLoadingGigOlderThan (const RackSpace* rackspace, float version)
{
    auto* gig = rackspace != nullptr ? rackspace->getContext().findGig() : nullptr;
    return gig != nullptr && gigLoadingIn (rackspace) && gig->readingVersion < version;
}

void announcePropertiesChanged (const RackSpace* rackspace)
{
    if (rackspace != nullptr)
        rackspace->getContext().broadcast (NotificationNames::widgetPropertiesChanged);
}
} // namespace

void VantorWidget::setValue (float newValue, const juce::String& sourceGroup)
{
    if (std::isnan (newValue))
        return;

    const auto v = juce::jlimit (0.0f, 1.0f, newValue);

    // Link groups are walked on the message thread only: a value for a linked widget
    // from another thread (OSC) is set there.
    if (valuePart.getModel().handOff().inLinkGroup.load() && ! onMessageThread())
    {
        valuePart.getModel().handOff().pendingSetValue.store (v);
        requestUpdate();
        return;
    }

    valuePart.getModel().restartCatch();
    valueSetBySystem = false;

    // A value from outside the group is never swallowed: the suppress counts belong to
    // the group's own echoes, each of which is taken by exactly one write.
    if (sourceGroup.isEmpty() && owningRackSpace != nullptr && valuePart.getLinkGroup().isNotEmpty())
    {
        const auto group = valuePart.getLinkGroup();
        const auto suppress = suppressTemporaryValue;

        owningRackSpace->widgets().getWidgetGroups().forEachInGroup (group, [&] (PanelWidget* item)
        {
            if (auto* member = dynamic_cast<VantorWidget*> (item))
            {
                member->suppressTemporaryValue = suppress;
                ++member->valueState().getModel().handOff().linkSuppressCount;
                member->setValue (v, group);
            }
        });
        return;
    }

    if (mappedParameter >= 0)
    {
        valuePart.getModel().markSelfSet();
        writeParameterFromValue (v);
    }
    else
    {
        valuePart.getModel().setPreviousValue (currentValue());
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
        valuePart.getModel().markSelfSet();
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
    const WidgetValue::ParameterWriteScope scope (*this);

    if (! scope.isNested() && v >= 0.0f && v <= 1.0f)
    {
        valuePart.getModel().setPreviousValue (currentValue());
        value = v;
        propagateToLinkGroup (v);

        // The plain curve: this runs on MIDI and OSC threads too, where the scale
        // editor (a Component) must not be read.
        const auto p = valuePart.getModel().parameterValueFor (v, mappedParameter < 0 || mappedParameter >= noParameter);

        notifyValueChanged (v);

        if (valueCallback != nullptr)
            valueCallback (this, v);

        // getBoundProcessor(), looked up here once per write.
        auto* processor = valuePart.getModel().getBoundDirectProcessor() != nullptr ? valuePart.getModel().getDirectProcessor()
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
        valuePart.getModel().handOff().pendingEditorSwitch.store (open ? 1 : 0);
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
        if (valuePart.getModel().handOff().inLinkGroup.load())
        {
            valuePart.getModel().handOff().pendingPropagation.store (v);
            requestUpdate();
        }

        return;
    }

    if (const auto& groupName = valuePart.getLinkGroup(); groupName.isNotEmpty())
    {
        if (auto& suppress = valuePart.getModel().handOff().linkSuppressCount; suppress.load() >= 1)
        {
            --suppress;
        }
        else
        {
            // A member with a group value still waiting owes one echo already: the new
            // value replaces the waiting one without adding another.
            owningRackSpace->widgets().getWidgetGroups().forEachInGroupExcept (groupName, this, [v] (PanelWidget* item)
            {
                if (auto* member = dynamic_cast<VantorWidget*> (item))
                {
                    if (member->valueState().getModel().handOff().linkedValue.exchange (v) < 0.0f)
                        ++member->valueState().getModel().handOff().linkSuppressCount;

                    member->requestUpdate();
                }
            });
        }
    }

    updateRadioGroup();
}

void VantorWidget::queueValue (double q)
{
    valuePart.getModel().handOff().queuedValue.store (q);
    requestUpdate();
}

void VantorWidget::requestUpdate()
{
    auto& requested = valuePart.getModel().handOff().updateRequested;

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
    auto& work = valuePart.getModel().handOff();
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
    const bool shownValueChanged = q >= 0.0f && placementPart.isSelected();

    if (editMode && (assignmentWasChanged || shownValueChanged))
        announcePropertiesChanged (owningRackSpace);

    if (work.rigSettingsChanged.exchange (false) && placementPart.isSelected())
        refreshWidgetSelectionPanel();
}

void VantorWidget::pluginParameterChanged (float x)
{
    auto* internal = dynamic_cast<InternalPlugin*> (getBoundProcessor());

    if (internal == nullptr || ! internal->wantsUnthrottledParameterUpdates (mappedParameter))
        if (valuePart.getModel().isEchoOfOwnWrite())
            return;

    if (gigLoadingIn (owningRackSpace))
        return;

    const auto output = juce::jlimit (0.0, 100.0, (double) juce::jlimit (0.0f, 1.0f, x) * 100.0);
    const auto index = valuePart.getScaleEditor().lookUpInputIndex (output);

    // A curve whose outputs all stay below the value: the widget goes to its top.
    const auto w = juce::jlimit (0.0f, 1.0f, index.has_value() ? (float) *index / 1000.0f : 1.0f);

    if (w == currentValue() || ! respondsToButtonOff())
        return;

    valuePart.getModel().setPreviousValue (currentValue());
    value = w;
    queueValue ((double) w + displayOnlyOffset);
    notifyValueChanged (w);

    if (valueCallback != nullptr)
        valueCallback (this, w);
}

void VantorWidget::handleMidiControlValue (float x)
{
    x = juce::jlimit (0.0f, 1.0f, x);

    if (valuePart.getModel().turnsMidiOver())
        x = 1.0f - x;

    if (valuePart.getModel().controllerMoves (currentValue(), x))
        applyMidiControlValue (x);
}

void VantorWidget::applyMidiControlValue (float x)
{
    const auto newValue = valuePart.getModel().applyRelativeMode (currentValue(), x);

    if (usesMomentaryToLatching())
    {
        queueValue ((double) newValue);
        return;
    }

    if (mappedParameter < 0)
    {
        valuePart.getModel().setPreviousValue (currentValue());
        value = newValue;
        notifyValueChanged (newValue);

        if (valueCallback != nullptr)
            valueCallback (this, newValue);
    }
    else
    {
        valuePart.getModel().markSelfSet();
        writeParameterFromValue (newValue);
    }

    queueValue ((double) newValue + displayOnlyOffset);
}

void VantorWidget::notifyValueChanged (double newValue)
{
    if (gigLoadingIn (owningRackSpace))
        return;

    // The script, the extensions and MIDI outputs are told on the message thread.
    if (! onMessageThread())
    {
        valuePart.getModel().handOff().pendingNotification.store ((float) newValue);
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
    valuePart.countNotification();
    bindingPart.sendOSCState (v, false);

    if (auto* extensions = extensionsListeningTo (owningRackSpace))
        extensions->notifyWidgetValueChanged (handle, (double) v);

    if (owningRackSpace != nullptr && (v != lastSentScriptValue || isPressedValue (v)))
    {
        lastSentScriptValue = v;
        owningRackSpace->getScriptOwner().queueWidgetScriptCallback (*this, v);
    }

    bindingPart.sendReflectedMidi (v, false);
}

void VantorWidget::refreshPseudoParameterValue()
{
    const auto s = valuePart.getModel().getCurve().sample ((double) bindingPart.getParameterValue() * 100.0);
    const auto w = s.output > s.middle() ? 1.0f : 0.0f;

    if (w == currentValue())
        return;

    valuePart.getModel().setPreviousValue (currentValue());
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
    auto name = lookPart.getCaptionText().trim();

    if (handle.isNotEmpty())
        name << (name.isNotEmpty() ? " " : "") << "(" << handle << ")";

    return name.isNotEmpty() ? name : juce::String ("(Unnamed widget)");
}

void VantorWidget::assignMidiMessage (const juce::MidiMessage& message, const juce::String& identity, const juce::String& device,
                                      juce::uint64 aliasUid, MidiAssignmentTable* table, ConsumedEventTable* consumedTable,
                                      bool momentaryFlag)
{
    bindingPart.setReflectedMidiOutput ({});
    bindingPart.forgetLastReflectedValue();
    MIDIControlListenerCallback::assignMidiMessage (message, identity, device, aliasUid, table, consumedTable, momentaryFlag);

    // Learning assigns on a MIDI input thread: the inspector hears of it on the message
    // thread, through the widget's own update.
    if (onMessageThread())
    {
        if (editMode)
            announcePropertiesChanged (owningRackSpace);
    }
    else
    {
        valuePart.getModel().handOff().assignmentChanged = true;
        requestUpdate();
    }
}

void VantorWidget::applyRigControlSettings (int controlMode, int polarity)
{
    valuePart.getModel().setRelativeMode (juce::jlimit (0, 4, controlMode));

    if (polarity == 0 || polarity == 1)
        valuePart.getModel().setRigPolarityInverted (polarity == 1);

    // A rig is applied on the message thread, a learn completes on a MIDI input thread:
    // the inspector follows in the widget's own update, once per widget and only when
    // it shows this one.
    if (onMessageThread())
    {
        if (placementPart.isSelected())
            refreshWidgetSelectionPanel();
    }
    else
    {
        valuePart.getModel().handOff().rigSettingsChanged = true;
        requestUpdate();
    }
}

bool VantorWidget::isInGlobalRackspace() const
{
    return dynamic_cast<GlobalRackspace*> (owningRackSpace) != nullptr;
}

ConsumedEventTable* VantorWidget::getOwnConsumedTable() const
{
    return RackSpace::getMidiTables (owningRackSpace).consumed;
}

//==============================================================================
// Layout

void VantorWidget::setEditMode (bool editing)
{
    setVisible (editing || ! lookPart.isHiddenInPresentation());

    if (lookPart.isHiddenInPresentation())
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

void VantorWidget::constrainToPanel()
{
    auto* parent = getParentComponent();

    if (parent == nullptr || owningRackSpace == nullptr || bindingPart.isDirectlyBound())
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

void VantorWidget::resized()
{
    if (! bindingPart.isDirectlyBound())
        constrainToPanel();

    const auto w = getWidth(), h = getHeight();

    if (lookPart.isCaptionHeightPending())
    {
        const auto proportion = lookPart.getCaptionProportion();
        const auto c = (int) ((double) h * proportion);
        captionLabel.setBounds (0, (int) ((double) h - (double) h * proportion), w, c);
        lookPart.setCaptionHeightPending (false);
    }
    else
    {
        const auto c = lookPart.getCaptionHeight() > 0 ? lookPart.getCaptionHeight() : captionLabel.getHeight();
        captionLabel.setBounds (0, h - c, w, c);

        if (placementPart.isSelected() && h > 0)
        {
            placementPart.setLastPosition (getPosition());
            lookPart.setCaptionProportion ((double) c / (double) h);
            placementPart.storeRelativePosition();
            placementPart.storeRelativeSize();
        }
    }

    captionLabel.setVisible (lookPart.isCaptionShown());
    placementPart.setImageOffset (getWidgetImageOffset (*this));

    if (widgetResizer == nullptr)
        return;   // still being made

    if (h / 2 > captionMinimumHeight)
        captionConstrainer->setMaximumHeight (h / 2);

    widgetResizer->setBounds (getLocalBounds());
    captionResizer->setBounds (0, captionLabel.getY(), captionLabel.getWidth(), resizeBorderThickness);
}

void VantorWidget::moved()
{
    if (! lookPart.isCaptionHeightPending() && placementPart.isSelected())
        placementPart.storeRelativePosition();
}

//==============================================================================
// The caption

void VantorWidget::setCaption (const juce::String& text, bool expandTokens, bool quiet)
{
    lookPart.setCaptionText (text);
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

void VantorWidget::setCaptionOverride (bool b)
{
    lookPart.markCaptionOverridden (b);

    if (! b)
    {
        setCaption (getMappedParameterName(), true, false);
        bindingPart.updateOSCNameAddress();
    }
}

bool VantorWidget::expandCaptionTokens (const juce::String& captionTemplate, juce::String& out) const
{
    static const juce::String valueToken ("[value]"), rackspaceToken ("[rackspace]"), variationToken ("[variation]");

    const bool valueAlone = lookPart.getCaptionIncludesAttribute();
    const auto source = valueAlone ? valueToken : captionTemplate;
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
            result << bindingPart.getParameterValueText();
            dependsOnState = dependsOnState || ! valueAlone;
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
            const auto index = owningRackSpace->variations().getCurrentVariationIndex();
            if (juce::isPositiveAndBelow (index, owningRackSpace->variations().getNumVariations()))
                result << owningRackSpace->variations().getVariationName (index);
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

void VantorWidget::showParameterValueTemporarily()
{
    const auto text = bindingPart.getTemporaryValueText();

    if (text.isEmpty())
        return;

    if (! suppressTemporaryValue && ! lookPart.isTemporaryValueDisplayHidden())
    {
        temporaryValueTimer->stopTimer();
        captionLabel.setText (text, juce::sendNotification);
        setLabelText (text);
        temporaryValueTimer->startTimer (temporaryCaptionMs);
        return;
    }

    suppressTemporaryValue = false;
    setCaption (lookPart.getCaptionText(), true, true);
}

void VantorWidget::setHiddenInPresentation (bool hidden)
{
    lookPart.markHiddenInPresentation (hidden);
    setVisible (editMode || ! hidden);
    setAlpha (hidden ? 0.35f : 1.0f);
}

void VantorWidget::resendCurrentValue()
{
    bindingPart.sendOSCState (currentValue(), true);
}

void VantorWidget::paint (juce::Graphics& g)
{
    auto area = getLocalBounds().toFloat().reduced (1.0f);

    if (lookPart.isBackPlateVisible())
    {
        g.setColour (juce::Colour (lookPart.getBackgroundColour()));
        g.fillRoundedRectangle (area, (float) lookPart.getOutlineRoundness());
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
            forwardMouse (MousePhase::down, e);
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
        forwardMouse (MousePhase::drag, e);
        announcePropertiesChanged (owningRackSpace);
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
            placementPart.storeRelativePosition();
            placementPart.setLastPosition (getPosition());
            placementPart.storeRelativePosition();
            placementPart.storeRelativeSize();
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
        forwardMouse (MousePhase::up, e);
        return;
    }

    const bool moved = e.mouseWasDraggedSinceMouseDown();
    auto place = [moved] (VantorWidget* w)
    {
        w->placement().setLastPosition (w->getPosition());

        if (moved)
        {
            w->placement().storeRelativePosition();
            w->placement().storeRelativeSize();
        }

        return false;
    };

    if (auto* view = panelViewOf (*this))
        view->forEachSelectedWidget (place);
    else if (dynamic_cast<RackUnit*> (getParentComponent()) == nullptr)
        place (this);
}

void VantorWidget::mouseDoubleClick (const juce::MouseEvent&)
{
    if (editMode)
        WidgetActions::showPluginEditor (*this);
    else
        setValue ((float) valuePart.getModel().getResetValue());
}

//==============================================================================
// The WIDGET element

using namespace WidgetXmlAttributes;

std::unique_ptr<juce::XmlElement> VantorWidget::createXml (bool forCopy) const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::widget);
    const auto b = [] (bool flag) { return flag ? "1" : "0"; };

    e->setAttribute ("type", type);
    e->setAttribute ("style", style);

    if (! forCopy)
        e->setAttribute ("id", id);

    placementPart.writeGeometryXml (*e);
    e->setAttribute ("caption", lookPart.getCaptionText());
    e->setAttribute ("captionIncludesAttribute", b (lookPart.getCaptionIncludesAttribute()));
    e->setAttribute ("hideTemporaryValueDisplay", b (lookPart.isTemporaryValueDisplayHidden()));
    e->setAttribute ("hideInPresentationView", b (lookPart.isHiddenInPresentation()));
    e->setAttribute ("widgetIgnoresMouse", b (getIgnoresMouse()));
    e->setAttribute ("overrideName", b (lookPart.isCaptionOverridden()));
    e->setAttribute ("captionVisible", b (lookPart.isCaptionShown()));
    e->setAttribute ("captionHeight", lookPart.getCaptionProportion());
    e->setAttribute ("reflectMIDI", bindingPart.getReflectedMidiOutput());
    e->setAttribute ("reflectMIDIOn", b (bindingPart.isReflectingMidi()));
    e->setAttribute ("midiThru", b (midiThru));
    e->setAttribute ("midiSource", midiSource);
    e->setAttribute ("midiDevice", midiDevice);
    e->setAttribute ("midiData", isAssigned() ? getMidiMessageKey (learnedMessage) : 0);
    e->setAttribute ("rigId", juce::String (rigId));
    e->setAttribute ("textColor", colourText (lookPart.getTextColour()));

    if (! forCopy)
    {
        e->setAttribute ("nodeId", (int) mappedNodeId);
        e->setAttribute ("paramIndex", mappedParameter);
    }

    if (! forCopy)
    {
        double stored = currentValue();

        if (updateOnLoadGig && owningRackSpace != nullptr)
            if (auto* variation = owningRackSpace->variations().getVariation (owningRackSpace->variations().getCurrentVariationIndex()))
                stored = variation->getLoadValueForWidget (this);

        e->setAttribute ("widgetValue", stored);
    }
    else if (mappedParameter < 0)
    {
        e->setAttribute ("widgetValue", (double) currentValue());
    }

    e->setAttribute ("backPlate", lookPart.getBackPlate());
    e->setAttribute ("backPlateVisible", b (lookPart.isBackPlateVisible()));

    if (auto scale = valuePart.getScaleEditor().createXml())
        e->addChildElement (scale.release());

    e->setAttribute ("invertMIDI", b (valuePart.getModel().isMidiInverted()));
    e->setAttribute ("displayRange", lookPart.getDisplayRange());
    e->setAttribute ("ignoresVariations", b (ignoresVariations));
    e->setAttribute ("followHardware", b (followHardware));
    e->setAttribute ("relativeMode", valuePart.getModel().getRelativeMode());
    bindingPart.writeDirectedOSCXml (*e);
    e->setAttribute ("widgetHandle", handle);
    e->setAttribute ("enableOSC", b (bindingPart.isOSCEnabled()));
    e->setAttribute ("invertOSC", b (valuePart.getModel().isOSCInverted()));
    e->setAttribute ("groupName", valuePart.getLinkGroup());
    e->setAttribute ("widgetMoveBehavior", valuePart.getModel().getMoveBehaviour());
    e->setAttribute ("updateOnLoadGig", b (updateOnLoadGig));
    e->setAttribute ("updateOnActivateRackspace", b (updateOnActivateRackspace));
    e->setAttribute ("setDefaultDoubleClickResetValue", valuePart.getModel().getResetValue());

    if (owningRackSpace != nullptr && owningRackSpace->isGlobalRackspace())
    {
        const int n = GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getGlobalParameterNumber (this);

        if (! forCopy)
            e->setAttribute ("globalParam", n);

        if (! gigLoadingIn (owningRackSpace))
            e->setAttribute ("globalAssignedParameterNumber", n);
    }

    lookPart.writeFrameXml (*e);
    e->addChildElement (createFontPropertiesXml (getWidgetFont()).release());
    writeKindAttributes (*e);
    return e;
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
    w->valuePart.setUpdateOnLoadGig (e.getBoolAttribute ("updateOnLoadGig", false));
    w->updateOnActivateRackspace = w->updateOnLoadGig && e.getBoolAttribute ("updateOnActivateRackspace", false);

    // 4. Geometry relative to the panel's usable area.
    w->placementPart.readGeometryXml (e);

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
    w->bindingPart.setReflectedMidiOutput (e.getStringAttribute ("reflectMIDI"));
    w->bindingPart.forgetLastReflectedValue();
    w->bindingPart.setReflectingMidi (e.getBoolAttribute ("reflectMIDIOn", false));

    // 9. The scale curve, or the range of elements that had none.
    if (auto* scale = e.getChildByName (DocumentNames::scaleCurve))
    {
        w->valueState().getScaleEditor().restoreFromXml (*scale, true);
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
            w->valueState().getScaleEditor().setMinimum (minimum * 100.0, false);
        if (maximum > -1.0)
            w->valueState().getScaleEditor().setMaximum (maximum * 100.0, false);

        w->valueState().getScaleEditor().resetToLinear (false);

        if (invert)
            w->valueState().getScaleEditor().reverseCurve();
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

        w->valueState().getModel().setResetValue (reset);
        w->setResetValue (w->valueState().getModel().getResetValue());
    }

    // 12, 13. Display flags and the lock.
    w->valueState().getModel().setMidiInverted (e.getBoolAttribute ("invertMIDI", false));
    w->lookPart.setTemporaryValueDisplayHidden (e.getBoolAttribute ("hideTemporaryValueDisplay", false));
    w->setHiddenInPresentation (e.getBoolAttribute ("hideInPresentationView", false));
    w->setIgnoresMouse (e.getBoolAttribute ("widgetIgnoresMouse", w->type == label));

    // 14, 15. The caption.
    w->lookPart.setCaptionIncludesAttribute (e.getBoolAttribute ("captionIncludesAttribute", false));
    w->setCaption (e.getStringAttribute ("caption"), true, false);
    w->bindingPart.updateOSCNameAddress();
    w->lookPart.markCaptionOverridden (e.getBoolAttribute ("overrideName", false));
    w->lookPart.setCaptionShown (e.getBoolAttribute ("captionVisible", false));
    w->captionLabel.setVisible (w->lookPart.isCaptionShown());

    // 16, 17. Text colour and caption height.
    w->lookPart.setTextColour (readColour (e, "textColor", w->lookPart.getTextColour()));
    w->captionLabel.setColour (juce::Label::textColourId, juce::Colour (w->lookPart.getTextColour()));
    w->lookPart.setCaptionProportion (readDouble (e, "captionHeight", 0.0));

    // 18. The back plate.
    if (w->type != group)
    {
        auto& look = w->lookPart;

        if (w->type != label)
            look.setBackPlate (readInt (e, "backPlate", 7));

        look.setBackPlateVisible (e.getBoolAttribute ("backPlateVisible", true));

        if (w->type == button && (w->style == 0 || w->style == 7 || w->style == 8 || w->style == 17) && look.getBackPlate() == 7)
        {
            look.setBackPlate (11);
            look.setBackPlateVisible (true);
        }
    }

    // 19. The value display range.
    if (const int range = readInt (e, "displayRange", 0); range == 1 || range == 2)
        w->lookPart.setDisplayRange (range);

    // 20. Variations.
    auto* internal = dynamic_cast<InternalPlugin*> (w->getBoundProcessor());

    if (internal != nullptr && w->mappedParameter >= 0 && internal->isWidgetDrivenParameter (w->mappedParameter))
        w->ignoresVariations = true;
    else
        w->ignoresVariations = e.getBoolAttribute ("ignoresVariations", false);

    if (w->ignoresVariations && owner != nullptr)
        w->valuePart.storeInVariations (w->currentValue());

    // 21. Hardware following and relative MIDI.
    w->followHardware = e.getBoolAttribute ("followHardware", false);
    w->valueState().getModel().setRelativeMode (juce::jlimit (0, 4, readInt (e, "relativeMode", 0)));

    // 22. Directed OSC: switched on only with a valid address and IP address.
    // 23. What the directed message carries.
    w->bindingPart.readDirectedOSCXml (e);

    // 24, 25. Handle and OSC (files older than 2.0 had OSC on for every handle).
    auto widgetHandle = e.getStringAttribute ("widgetHandle");

    if (widgetHandle.isEmpty())
        widgetHandle = e.getStringAttribute ("widgetoscname");
    if (widgetHandle.isEmpty())
        widgetHandle = e.getStringAttribute ("widgetobjectscriptingname");

    w->bindingPart.setHandle (widgetHandle);

    bool oscOn = false;

    if (widgetHandle.trim().isNotEmpty())
    {
        oscOn = isLoadingGigOlderThan (owner, 2.0f) || e.getBoolAttribute ("enableOSC", false);
    }

    w->bindingPart.setOSCEnabled (oscOn);
    w->valueState().getModel().setOSCInverted (e.getBoolAttribute ("invertOSC", false));
    w->bindingPart.sendOSCState (w->currentValue(), false);

    // 26, 27. Move behaviour and link group.
    w->valueState().getModel().setMoveBehaviour (juce::jlimit (0, 1, readInt (e, "widgetMoveBehavior", 0)));

    if (const auto linkGroup = e.getStringAttribute ("groupName"); linkGroup.isNotEmpty())
        w->valuePart.setLinkGroup (linkGroup);

    // 28. The global rackspace's parameters. A copy of a global widget pasted with
    // Shift held into another rackspace drives that global widget.
    if (owner != nullptr && owner->isGlobalRackspace())
    {
        if (const int n = readInt (e, "globalParam", -1); n >= 0)
            GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::assignWidgetToGlobalParameter (w.get(), n);
    }
    else if (owner != nullptr && ! gigLoadingIn (owner))
    {
        if (const int n = readInt (e, "globalAssignedParameterNumber", -1);
            n >= 0 && juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown()
            && GlobalParameterMapping::mapWidgetToGlobalRackspaceParameter (*owner, *w, n))
            w->valuePart.resetScale();
    }

    // 29, 30. Frame colours and shape.
    w->lookPart.readFrameXml (e);

    // 31. Font and the kind's own attributes.
    if (e.getChildByName (DocumentNames::fontProperties) != nullptr)
        w->setWidgetFont (readFontPropertiesXml (&e, w->getWidgetFont()));

    w->readKindAttributes (e);

    // 32. Not selected.
    w->placementPart.setSelected (false);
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
    look.height = getHeight() - (lookPart.isCaptionShown() ? captionLabel.getHeight() : 0);
    look.styleIndex = style;
    lookPart.describeTo (look);
    look.groupName = valuePart.getLinkGroup();
    look.radioGroup = getRadioGroup();
    look.ignoresMouse = getIgnoresMouse();
    look.inRackspace = owningRackSpace != nullptr;
    look.imageOffset = placementPart.getImageOffset();
    look.rangeMinimumPercent = (float) valuePart.getScaleEditor().getOutputLow();
    look.rangeMaximumPercent = (float) valuePart.getScaleEditor().getOutputHigh();
    return look;
}

void VantorWidget::sendUserChange (float newValue)
{
    valuePart.getModel().markSelfSet();
    writeParameterFromValue (newValue);
    showParameterValueTemporarily();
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
