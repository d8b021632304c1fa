/*
 * Leads the gig script to the engine through one atomic pointer, which attachContext sets and both
 * getters read. Before it is set, findEngineContext throws while getOwningRackSpace answers null.
 */
#include "app/ApplicationGigScript.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"

#include <stdexcept>

void ApplicationGigScript::attachContext (EngineContext& engineContext)
{
    context = &engineContext;
}

EngineContext* ApplicationGigScript::findEngineContext()
{
    if (auto* c = context.load())
        return c;

    throw std::logic_error ("The gig script reached the engine before its engine context was attached");
}

KVScriptRackspace* ApplicationGigScript::getOwningRackSpace()
{
    // Loaded once into a local, so the null test and the use see the same pointer.
    auto* c = context.load();
    auto* gig = c != nullptr ? c->findGig() : nullptr;

    if (gig == nullptr)
        return nullptr;

    if (gig->globalRackspaceSelected)
        return gig->getGlobalRackspace();

    return gig->getCurrentRackspace (false);
}
