/*
 * Turns what a script holds, a raw handle or its engine's owner, into live objects, and carries
 * work over to the message thread. Handles are checked as bare addresses before they are cast and
 * used. Posted jobs repeat the check when they run, since the target may be deleted between
 * posting and running, and then end without effect. External widgets follow the same idea by
 * keeping a widget id beside their pointer, which bind and boundWidget must keep in step.
 */
#include "scriptsystem/ScriptTargets.h"
#include "script/vm/ExternalWidget.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/ScriptOwner.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "scriptsystem/ScriptContextProvider.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "widgets/VantorWidget.h"

VantorWidget* ScriptTargets::widgetOf (const void* handle) noexcept
{
    return KVSRTObjectRegistry::contains (handle, KVSRTObjectRegistry::Kind::widget)
             ? static_cast<VantorWidget*> (const_cast<void*> (handle))
             : nullptr;
}

// A reference is returned only for a registered widget; otherwise the exception ends the call, so
// callers need no null test.
VantorWidget& ScriptTargets::requireWidget (const void* handle)
{
    if (auto* w = widgetOf (handle))
        return *w;

    throwSystemFunctionRuntimeException (missingWidgetMessage);
}

void ScriptTargets::postToWidget (const VantorWidget& widget, std::function<void (VantorWidget&)> job)
{
    // The id and the address together: a widget made later may get the address or
    // (after a new gig) the id of a deleted one, hardly both.
    juce::MessageManager::callAsync ([id = widget.id, address = &widget, job = std::move (job)]
    {
        if (auto* live = VantorWidget::findWidgetById (id); live != nullptr && live == address)
            job (*live);
    });
}

void ScriptTargets::postWidgetBounds (const VantorWidget& widget, juce::Rectangle<int> panelArea)
{
    const auto area = panelArea.translated (VantorWidget::panelMarginX, VantorWidget::panelMarginY);

    postToWidget (widget, [area] (VantorWidget& live)
    {
        // The order matters: the bounds are constrained first, so that the stored position and
        // relative values describe where the widget ended up, not the area asked for.
        live.setBounds (area);
        live.constrainToPanel();
        live.placement().setLastPosition (live.getPosition());
        live.placement().storeRelativePosition();
        live.placement().storeRelativeSize();
    });
}

KVScriptRackspace* ScriptTargets::rackspaceOf (RuntimeEngine& e)
{
    auto* owner = e.getOwner();
    return owner != nullptr ? owner->getOwningRackSpace() : nullptr;
}

EngineContext* ScriptTargets::contextOf (RuntimeEngine& e)
{
    auto* owner = e.getOwner();
    if (owner == nullptr)
        return nullptr;

    // The rackspace is asked first, so a song that has one gets its context there and falls back
    // on findContext only without it.
    if (auto* rackspace = dynamic_cast<RackSpace*> (owner->getOwningRackSpace()))
        return &rackspace->getContext();

    if (auto* song = dynamic_cast<Song*> (owner))
        return song->findContext();

    if (auto* provider = dynamic_cast<ScriptContextProvider*> (owner))
        return provider->findEngineContext();

    return nullptr;
}

juce::AudioProcessorGraph::Node& ScriptTargets::requireBlock (RuntimeEngine& e, const void* handle)
{
    auto* rackspace = rackspaceOf (e);

    // The null and -1 tests come before containsNode, and the cast below is reached only once the
    // rackspace has confirmed the address.
    if (handle == nullptr || handle == reinterpret_cast<const void*> (-1) || rackspace == nullptr
         || ! rackspace->containsNode (handle))
        throwSystemFunctionRuntimeException (missingPluginMessage);

    return *static_cast<juce::AudioProcessorGraph::Node*> (const_cast<void*> (handle));
}

void ScriptTargets::postToBlock (RuntimeEngine& e, const juce::AudioProcessorGraph::Node& node,
                                 std::function<void (RackSpace&, juce::AudioProcessorGraph::Node&)> job)
{
    auto* rackspace = dynamic_cast<RackSpace*> (rackspaceOf (e));

    if (rackspace == nullptr)
        return;

    // The context outlives every rackspace built with it: the gig is looked up when the
    // job runs, and the rackspace only compared with the gig's.
    juce::MessageManager::callAsync ([rackspace, context = &rackspace->getContext(), nodeId = node.nodeID.uid, job = std::move (job)]
    {
        auto* gig = context->findGig();

        if (gig == nullptr)
            return;

        bool held = false;
        // Returning held asks the walk to stop at the match. Each step overwrites held, so a walk
        // that went on would lose the match at the next rackspace.
        gig->forEachRackspace ([&] (RackSpace* r) { held = r == rackspace; return held; });

        if (! held)
            return;

        // Looked up by id, so the node passed in at posting time is never touched here.
        if (auto* live = rackspace->getNodeForId (nodeId))
            job (*rackspace, *live);
    });
}

VantorWidget* ScriptTargets::boundWidget (ExternalWidget& external) noexcept
{
    if (external.widget == nullptr)
        return nullptr;

    auto* live = VantorWidget::findWidgetById (external.widgetId);

    // The stored pointer is only compared, never followed, because it may be stale. Both fields
    // are cleared together, and later calls return at the first test.
    if (live != external.widget)
    {
        external.widget = nullptr;
        external.widgetId = 0;
        return nullptr;
    }

    return live;
}

bool ScriptTargets::bind (ExternalWidget& external, const juce::String& rackspaceName, const juce::String& widgetName)
{
    const auto found = external.bind (rackspaceName, widgetName);

    // The id is read through the pointer only after a successful bind. A failed bind that left a
    // pointer may have left a stale one, so it is not followed here.
    if (found || external.widget == nullptr)
        external.widgetId = external.widget != nullptr ? external.widget->id : 0;

    // Not found because the rackspace is unknown: the earlier binding (and its id)
    // stays, unless that widget is gone meanwhile.
    boundWidget (external);
    // This tells whether the names asked for were found; after false, an earlier binding may still
    // be in place.
    return found;
}
