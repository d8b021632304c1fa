#include "app/ApplicationGigScript.h"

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
