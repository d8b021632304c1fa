/*
 * Links each owner to a shared lifeline whose pointer is cleared, under its lock, before
 * destruction ends.
 */
#include "script/vm/ScriptOwner.h"

ScriptOwner::ScriptOwner() : lifeline (std::make_shared<Lifeline>())
{
    lifeline->owner = this;
}

ScriptOwner::~ScriptOwner()
{
    detachLifeline();
}

void ScriptOwner::detachLifeline()
{
    std::lock_guard<std::recursive_mutex> l (lifeline->lock);
    lifeline->owner = nullptr;
}
