#include "scripthost/DevelopmentScriptHost.h"
#include "script/vm/KVSDynamicArray.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/KVScriptRuntimeException.h"
#include "script/vm/ScriptCallbackScheduler.h"

DevelopmentScriptHost::DevelopmentScriptHost (ScriptOwnerKind kind, const juce::String& name)
    : KVScriptManager (name.isNotEmpty() ? name : (kind == ScriptOwnerKind::gigScript ? juce::String ("Gig")
                                                                                       : juce::String (ScriptOwnerKinds::getKindWord (kind))),
                       ScriptOwnerKinds::getKindWord (kind)),
      ownerKind (kind),
      runner (kind, getRuntimeEngine(), getMessagePrefix())
{
}

DevelopmentScriptHost::~DevelopmentScriptHost()
{
    // A job or a callback run still under way may call this owner's overrides.
    detachLifeline();
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();
    unregisterOSCHandlers();
}

//==============================================================================
KVScriptCompiler::Result DevelopmentScriptHost::compile (const juce::String& source)
{
    runner.setPrelude (useOwnerPrelude ? KVScriptManager::getScriptPrelude() : juce::String());
    auto result = runner.compile (source);

    if (result.program != nullptr)
    {
        unregisterOSCHandlers();
        scriptingEnabled = true;
        runner.load (result);
    }

    return result;
}

//==============================================================================
bool DevelopmentScriptHost::start (int initializationWaitMs)
{
    if (getCompiledDocument() == nullptr)
        return false;

    auto& engine = getRuntimeEngine();
    int address = -1, extraData = 0;

    for (auto* name : { "$sysinit", "$timelineInit" })
        if (engine.findCallbackFunction (name, address, extraData))
            engine.execute (address);

    auto initialized = std::make_shared<juce::WaitableEvent>();
    int numQueued = 0;

    for (int i = 0; engine.findCallbackFunction ("$initialization" + juce::String (i), address, extraData); ++i)
    {
        engine.executeAsync (address);
        ++numQueued;
    }

    registerOSCCallbacks();
    engine.startGeneratorTimer();

    if (numQueued > 0 && ScriptCallbackScheduler::getInstance() != nullptr)
    {
        // The thread runs jobs in order: once this one has run, so have the entries. A
        // run-time error in them stops the script, which drops the queued jobs, this
        // one too: the wait ends then as well.
        scheduleScriptCallback ([initialized] { initialized->signal(); });
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + juce::jmax (0, initializationWaitMs);

        while (! initialized->wait (5.0))
            if (! engine.isRunnable() || juce::Time::getMillisecondCounterHiRes() >= deadline)
                break;
    }

    return true;
}

void DevelopmentScriptHost::stop()
{
    unregisterOSCHandlers();

    // A callback still running (perhaps in an endless loop) is halted, and the cleanup
    // of a script stopped that way is skipped.
    if (! getRuntimeEngine().haltRunInProgress() && getCompiledDocument() != nullptr && getRuntimeEngine().isRunnable())
        runCleanup();

    stopScript (true);
}

bool DevelopmentScriptHost::handleOSCMessage (const juce::OSCMessage& message)
{
    auto handler = getOSCTable().handleRealtimeMessage (message.getAddressPattern().toString());

    if (handler == nullptr)
        return false;

    handler (message);
    return true;
}

juce::StringArray DevelopmentScriptHost::getOSCAddresses() const
{
    return getOSCTable().getAddresses (OSCAddressHandler::Table::realtime);
}
