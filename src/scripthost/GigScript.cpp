/*
 * Connects the gig-wide script to the events of the host. After a start, resolveGigCallbacks looks
 * up code addresses in the loaded program and bindEventSources hangs per-device tables on the MIDI
 * inputs; from then on the fire methods and the MIDI path only queue jobs against those addresses.
 * Stopping reverses this through releaseEventSources and clearOwnerCallbacks. Because a stop may
 * happen on the script thread while the tables and key actions belong to the message thread, part
 * of the clearing is posted, and bindingGeneration tells such a late clearing whether it still
 * applies.
 */
#include "scripthost/GigScript.h"

#include "scripthost/ScriptHostServices.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/MidiEventScriptCallbackSystem.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"

GigScript::GigScript()
    : KVScriptManager ("Gig", "GigScript")
{
    LifecycleTrace::created ("GigScript");
}

GigScript::~GigScript()
{
    // A job or a callback run still under way may call this owner's overrides.
    detachLifeline();
    // The request comes before the wait; in the other order the wait would last as long as the
    // script chose to run.
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();

    if (auto* services = ScriptHostServices::getInstance())
        if (auto* bus = services->getNotificationBus())
            bus->unsubscribeAll (this);

    // The attached tables point to this object's engine, so they have to leave the inputs before
    // it is destroyed. They are released directly because clearOwnerCallbacks, off the message
    // thread, would only post that work.
    releaseDeviceCallbackTables();
    clearOwnerCallbacks();
    LifecycleTrace::deleted ("GigScript");
}

KVScriptManager::CompileResult& GigScript::compile (CompileResult& result, bool runInitialization)
{
    // Counts attempts, including those that end in errors; with compiling disabled the base is
    // still called, but the count stays put.
    if (compileEnabled)
        ++numCompiles;

    return KVScriptManager::compile (result, runInitialization);
}

void GigScript::compileAfterGigLoad (bool ignoreErrors)
{
    CompileResult result;
    compile (result, true);

    // Only the status "failed" brings up the box; any other outcome passes silently.
    if (result.status == CompileStatus::failed && ! ignoreErrors)
        DialogService::showMessage (DialogService::Icon::warning, "Error in Global Script",
                                    "The Global script has errors and cannot be compiled.\n\n"
                                    "After the gigfile has finished loading, please review the global script\n\n"
                                    + result.message);
}

void GigScript::fireDeviceStatusChanged (const juce::String& deviceName, int connected)
{
    queueCallback (deviceStatusCallback, { "$devicestatus", deviceName, connected },
                   [deviceName, connected] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        // Any non-zero connected value reaches the script as true, and the third argument is the
        // constant 0.
        return engine.makeCallbackJob (address, { Argument::text (deviceName),
                                                  Argument::boolean (connected != 0),
                                                  Argument::integer (0) });
    });
}

void GigScript::fireGigLoaded()
{
    queueCallback (gigLoadedCallback, "$sysEvent_GigLoaded");
}

void GigScript::fireRackspaceChanged (int oldIndex, int newIndex)
{
    // The job is built from the address handed to the lambda, not by reading the slot again, since
    // a stop on another thread may set the slot to -1 in between.
    queueCallback (rackspaceCallback, { "$rackspace", oldIndex, newIndex },
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void GigScript::fireVariationChanged (int oldIndex, int newIndex)
{
    queueCallback (variationCallback, { "$variation", oldIndex, newIndex },
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void GigScript::clearOwnerCallbacks()
{
    // The slots are emptied first and on whichever thread calls, so new events find no callback
    // even while the message-thread part is still waiting to run.
    for (auto* slot : { &songCallback, &songPartCallback, &gigLoadedCallback,
                        &rackspaceCallback, &variationCallback, &deviceStatusCallback })
        *slot = -1;

    // The device tables, the macros and the marked keystrokes belong to the message
    // thread; a stop on the script thread (a run-time error) clears them there, unless
    // the script has been started again meanwhile.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        clearMessageThreadBindings();
        return;
    }

    // The generation is read now, when the clearing is posted, not when it runs. If it is 3 here
    // and a restart raises it to 4 before the message is delivered, the comparison fails and the
    // new script's bindings stay. The lifeline replaces a raw pointer because the message can
    // arrive after the destructor has detached it.
    juce::MessageManager::callAsync ([weak = getLifeline(), generation = bindingGeneration.load()]
    {
        weak->callAs<GigScript> ([generation] (GigScript& gig)
        {
            if (gig.bindingGeneration.load() == generation)
                gig.clearMessageThreadBindings();
        });
    });
}

void GigScript::clearMessageThreadBindings()
{
    releaseDeviceCallbackTables();
    if (auto* services = ScriptHostServices::getInstance())
        services->resetKeyActions();

    markedKeystrokes.clear();
}

void GigScript::releaseEventSources()
{
    KVScriptManager::releaseEventSources();
    clearOwnerCallbacks();
}

void GigScript::resolveGigCallbacks()
{
    // Raised before anything new is registered, so a clearing posted by an earlier stop no longer
    // matches and can't remove what follows.
    ++bindingGeneration;
    auto& engine = getRuntimeEngine();

    // Folds the engine's found-or-not answer into one value, -1 for a missing callback, which is
    // what the slots expect; the extra data is dropped.
    auto lookUp = [&engine] (const juce::String& name)
    {
        int address = -1, extra = 0;
        return engine.findCallbackFunction (name, address, extra) ? address : -1;
    };

    songCallback = lookUp ("$song");
    songPartCallback = lookUp ("$songpart");
    gigLoadedCallback = lookUp ("$sysEvent_GigLoaded");
    rackspaceCallback = lookUp ("$rackspace");
    variationCallback = lookUp ("$variation");
    deviceStatusCallback = lookUp ("$devicestatus");

    getFunctionGeneratorManager().resolveCallbackAddresses();

    auto* services = ScriptHostServices::getInstance();

    // Earlier key actions hold addresses of the program they were registered for, so they go
    // before the new ones are added.
    if (services != nullptr)
        services->resetKeyActions();

    markedKeystrokes.clear();

    const juce::String prefix ("$keystroke_");

    for (auto& name : engine.getCallbackNamesStartingWith (prefix))
    {
        // The key text is what follows the prefix: "$keystroke_F5" gives "F5".
        const auto keyText = name.substring (prefix.length());
        const int address = lookUp (name);

        if (address < 0)
            continue;

        auto description = engine.getKeystrokeDescription (keyText);
        const bool marked = description.contains (menuMarker);

        // The marker is removed before the action is registered, so both the key action and
        // markedKeystrokes get the bare description.
        if (marked)
            description = description.replaceFirstOccurrenceOf (menuMarker, {});

        // The action only queues the callback; it runs on the script callback thread.
        if (services != nullptr)
            services->addKeyAction (keyText, [&engine, address] { engine.executeAsync (address); }, description);

        if (marked)
            markedKeystrokes.set (address, description);
    }
}

//==============================================================================
namespace
{
// One pointer for the whole process, not owned here. It is atomic because it is set by one thread
// and read by the MIDI thread for each message.
std::atomic<KVMidiInputInterceptor*> extensionInterceptor { nullptr };
}

void GigScript::setExtensionInterceptor (KVMidiInputInterceptor* interceptor) noexcept
{
    extensionInterceptor = interceptor;
}

bool GigScript::sendMidiInputToExtensions (MidiInputProxy& device, const juce::MidiMessage& message)
{
    // The extensions that listen to the device first; a message one of them consumed
    // goes no further.
    if (auto* extensions = extensionInterceptor.load())
        if (extensions->interceptIncomingMidi (device, message))
            return true;

    // The table's own answer decides whether the message counts as consumed; an input without a
    // table lets it through.
    if (auto* table = device.scriptCallbacks.get())
        return table->dispatchMessage (message);

    return false;
}

void GigScript::bindEventSources()
{
    auto* services = ScriptHostServices::getInstance();
    auto* manager = services != nullptr ? services->getDeviceManager() : nullptr;

    if (manager == nullptr)
        return;

    // Done before any table is attached, so that the first message to reach one finds the dispatch
    // tables ready.
    MidiEventScriptCallbackSystem::initialiseDispatchTables();

    for (auto& name : services->getMidiInputNames())
    {
        const auto alias = services->getRigAliasForMidiDevice (name);

        if (alias.isEmpty())
            continue;

        // The table is filled before the lock is taken, so MIDI delivery is not held up by the
        // callback lookup. If it turns out to have no callbacks, or the input isn't open, it is
        // simply deleted at the end of this pass.
        auto table = std::make_unique<MidiEventScriptCallbackSystem>();
        table->runtimeEngine = &getRuntimeEngine();
        table->rebuild (alias);

        // Declared ahead of the lock on purpose: locals are destroyed in reverse order, so the
        // lock is released first and the old table is deleted afterwards, without blocking the
        // MIDI thread.
        std::unique_ptr<MidiInputCallbackTable> replaced;
        const juce::ScopedLock sl (manager->getMidiCallbackLock());

        if (table->hasCallbacks())
            if (auto* input = manager->findOpenMidiInput (name))
                replaced = std::exchange (input->scriptCallbacks, std::unique_ptr<MidiInputCallbackTable> (std::move (table)));
    }
}

void GigScript::releaseDeviceCallbackTables()
{
    auto* services = ScriptHostServices::getInstance();
    auto* manager = services != nullptr ? services->getDeviceManager() : nullptr;

    if (manager == nullptr)
        return;

    for (auto& name : services->getMidiInputNames())
    {
        // As in bindEventSources, the table is taken off under the lock but deleted after it.
        // Moving from the pointer leaves the input's one null, so a second release finds nothing
        // to do.
        std::unique_ptr<MidiInputCallbackTable> released;
        const juce::ScopedLock sl (manager->getMidiCallbackLock());

        if (auto* input = manager->findOpenMidiInput (name))
            released = std::move (input->scriptCallbacks);
    }
}
