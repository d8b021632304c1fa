/*
 * Holds the single installed access in an atomic pointer; installing another replaces the pointer
 * and deletes nothing.
 */
#include "script/system/ScriptWindowAccess.h"
#include <atomic>

namespace
{
    std::atomic<ScriptWindowAccess*> installedAccess { nullptr };
}

ScriptWindowAccess* ScriptWindowAccess::getInstance() noexcept                 { return installedAccess.load(); }
void ScriptWindowAccess::setInstance (ScriptWindowAccess* access) noexcept     { installedAccess = access; }
