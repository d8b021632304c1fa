#include "script/host/GigScript.h"

#include "app/DialogService.h"
#include "app/Globals.h"
#include "app/KorvaneNotificationSystem.h"
#include "app/LifecycleTrace.h"
#include "engine/EngineServices.h"

GigScript::GigScript()
    : KVScriptManager ("Gig", "GigScript")
{
    LifecycleTrace::created ("GigScript");
}

GigScript::~GigScript()
{
    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);

    clearOwnerCallbacks();
    LifecycleTrace::deleted ("GigScript");
}

KVScriptManager::CompileResult& GigScript::compile (CompileResult& result, bool runInitialization)
{
    if (compileEnabled)
        ++numCompiles;

    return KVScriptManager::compile (result, runInitialization);
}

void GigScript::compileAfterGigLoad()
{
    auto& services = EngineServices::getInstance();

    if (services.scriptingDisabled.load())
        return;

    CompileResult result;
    compile (result, true);

    if (result.status == 1 && ! services.getBoolOption ("KVScript_IgnoreScriptErrorsWhenLoading", false))
        DialogService::showMessage (DialogService::Icon::warning, "Error in Global Script",
                                    "The Global script has errors and cannot be compiled.\n\n"
                                    "After the gigfile has finished loading, please review the global script\n\n"
                                    + result.message);
}

void GigScript::fireDeviceStatusChanged (const juce::String& deviceName, int connected)
{
    const int address = deviceStatusCallback.exchange (-1);
    queueCallback (address, "$devicestatus " + deviceName + " " + juce::String (connected != 0 ? 1 : 0));
    deviceStatusCallback = address;
}

void GigScript::fireGigLoaded()
{
    const int address = gigLoadedCallback.exchange (-1);
    queueCallback (address, "$sysEvent_GigLoaded");
    gigLoadedCallback = address;
}

void GigScript::clearOwnerCallbacks()
{
    songCallback = songPartCallback = gigLoadedCallback = -1;
    rackspaceCallback = variationCallback = deviceStatusCallback = -1;
    markedKeystrokes.clear();
}

void GigScript::releaseEventSources()
{
    songCallback = songPartCallback = gigLoadedCallback = -1;
    rackspaceCallback = variationCallback = deviceStatusCallback = -1;
}
