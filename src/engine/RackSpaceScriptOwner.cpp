#include "engine/RackSpaceScriptOwner.h"

#include "engine/InternalPlugin.h"
#include "engine/PanelWidget.h"
#include "engine/RackPanelView.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "script/vm/SymbolType.h"

RackSpaceScriptOwner::RackSpaceScriptOwner (RackSpace& owner, const juce::String& displayName)
    : KVScriptManager (owner.getOSCTable(), displayName, "Rackspace"),
      rackspace (owner)
{
}

RackSpaceScriptOwner::~RackSpaceScriptOwner()
{
    // A stop job on the script thread calls these overrides: none reaches them now.
    detachLifeline();
}

juce::String RackSpaceScriptOwner::getScriptOwnerName() const   { return rackspace.getName(); }
KVScriptRackspace* RackSpaceScriptOwner::getOwningRackSpace()   { return &rackspace; }
void RackSpaceScriptOwner::markOwnerChanged()                   { rackspace.changed(); }

std::vector<std::pair<juce::String, int>> RackSpaceScriptOwner::getHandleDeclarations()
{
    std::vector<std::pair<juce::String, int>> declarations;

    for (auto* node : rackspace.getGraph()->getNodes())
    {
        const auto id = node->nodeID.uid;
        const auto handle = rackspace.getNodeHandleName (id);
        if (handle.isNotEmpty() && rackspace.isNodeKVScriptEnabled (id))
            declarations.emplace_back (handle, rackspace.getBlockKind (id));
    }

    if (auto* panels = rackspace.getState().getPanelView())
        panels->visitWidgets ([&declarations] (PanelWidget* w)
        {
            if (w->handle.isNotEmpty())
                declarations.emplace_back (w->handle, (int) ST_Widget);
            return false;
        });

    return declarations;
}

void RackSpaceScriptOwner::bindEventSources()
{
    KVScriptManager::bindEventSources();
    rackspace.bindBlockScriptCallbacks (false);
    rackspace.bindWidgetScriptCallbacks (false);
}

void RackSpaceScriptOwner::releaseEventSources()
{
    // The internal blocks let go of what the script bound in them first, in node order.
    rackspace.forEachInternalPlugin ([] (InternalPlugin* block, juce::uint32) { block->releaseScriptBindings(); });

    KVScriptManager::releaseEventSources();
    rackspace.bindBlockScriptCallbacks (true);
    rackspace.bindWidgetScriptCallbacks (true);
}

void RackSpaceScriptOwner::resolveOwnerCallbacks()   { rackspace.resolveOwnerCallbacks(); }
void RackSpaceScriptOwner::clearOwnerCallbacks()     { rackspace.clearOwnerCallbacks(); }
