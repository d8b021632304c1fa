/*
 * Keeps the installed services in one atomic pointer, null until setInstance runs; nothing here
 * deletes the object.
 */
#include "scripthost/ScriptHostServices.h"
#include <atomic>

namespace
{
    std::atomic<ScriptHostServices*> installedServices { nullptr };
}

ScriptHostServices* ScriptHostServices::getInstance() noexcept               { return installedServices.load(); }
void ScriptHostServices::setInstance (ScriptHostServices* services) noexcept { installedServices = services; }
