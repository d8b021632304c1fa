/*
 * Recompiles the gig script on the message thread, either at once or by handing the work over and
 * blocking the caller.
 */
#include "app/ScriptRecompilation.h"

#include "base/AppProperties.h"
#include "app/Globals.h"
#include "script/host/GigScript.h"
#include "base/OptionReads.h"

void recompileScriptsOnMessageThread (bool force)
{
    if (! force && ! OptionKeys::readBool (*getAppProperties().getPropertiesFile(), OptionKeys::recompileafterglobalchanges))
        return;

    // Captures nothing, so it converts to the plain function pointer that
    // callFunctionOnMessageThread takes.
    auto recompile = [] (void*) -> void*
    {
        if (auto* script = getGigScript())
            script->compile();
        return nullptr;
    };

    auto* mm = juce::MessageManager::getInstance();
    if (mm->isThisTheMessageThread())
        recompile (nullptr);
    else
        mm->callFunctionOnMessageThread (recompile, nullptr);
}
