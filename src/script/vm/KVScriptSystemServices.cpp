/*
 * Holds the services pointer in an atomic that any thread can read or replace; replacing it does
 * not delete the previous object.
 */
#include "script/vm/KVScriptSystemServices.h"

#include <atomic>

namespace
{
    std::atomic<KVScriptSystemServices*> installedServices { nullptr };
}

KVScriptSystemServices* KVScriptSystemServices::getInstance() noexcept       { return installedServices.load(); }
void KVScriptSystemServices::setInstance (KVScriptSystemServices* s) noexcept { installedServices = s; }
