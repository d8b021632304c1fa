/*
 * Connects the gig-wide script to the events it can handle. resolveGigCallbacks() looks up the
 * script's callback addresses and registers its keystrokes, bindEventSources() gives open MIDI
 * inputs their callback tables, and the fire methods queue callbacks through the stored addresses.
 * releaseEventSources() undoes this through clearOwnerCallbacks(), which resets the addresses at
 * once on the calling thread but leaves the device tables, macros and marked keystrokes to the
 * message thread. bindingGeneration links the two sides: it lets a delayed clear notice that newer
 * bindings have replaced the ones it was meant for.
 */
#include "script/host/GigScript.h"

#include "base/DialogService.h"
#include "app/Globals.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "engine/EngineServices.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "midicontrol/KVKeyboardMacroManager.h"
#include "midicontrol/RigManager.h"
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
    // Ask first, then wait: the run has to be over before the members and the base class's engine
    // are destroyed.
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();

    if (auto* bus = getGlobalsNotificationSystem())
        bus->unsubscribeAll (this);

    // Called directly as well as through clearOwnerCallbacks(), which releases the tables itself
    // only on the message thread. The tables point to this script's engine, so they must not stay
    // on the devices. A second release finds empty pointers and changes nothing.
    releaseDeviceCallbackTables();
    clearOwnerCallbacks();
    LifecycleTrace::deleted ("GigScript");
}

KVScriptManager::CompileResult& GigScript::compile (CompileResult& result, bool runInitialization)
{
    // A call made while compileEnabled is false still goes to the base class but is not counted.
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

    // The option only silences the dialog; the compile has already been tried. It defaults to
    // false, so errors are shown unless the user has turned it on.
    if (result.status == 1 && ! services.getBoolOption ("KVScript_IgnoreScriptErrorsWhenLoading", false))
        DialogService::showMessage (DialogService::Icon::warning, "Error in Global Script",
                                    "The Global script has errors and cannot be compiled.\n\n"
                                    "After the gigfile has finished loading, please review the global script\n\n"
                                    + result.message);
}

void GigScript::fireDeviceStatusChanged (const juce::String& deviceName, int connected)
{
    // The text names the event with its values, such as "$devicestatus Keys 1". The job builder
    // holds its own copies of the name and state and receives the callback's address as a
    // parameter; any non-zero connected value becomes true.
    queueCallback (deviceStatusCallback, "$devicestatus " + deviceName + " " + juce::String (connected),
                   [deviceName, connected] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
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
    // The old index comes first in both the text and the arguments: a change from 2 to 5 gives
    // "$rackspace 2 5" and the integers 2 and 5.
    queueCallback (rackspaceCallback, "$rackspace " + juce::String (oldIndex) + " " + juce::String (newIndex),
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void GigScript::fireVariationChanged (int oldIndex, int newIndex)
{
    queueCallback (variationCallback, "$variation " + juce::String (oldIndex) + " " + juce::String (newIndex),
                   [oldIndex, newIndex] (RuntimeEngine& engine, int address)
    {
        using Argument = RuntimeEngine::CallbackArgument;
        return engine.makeCallbackJob (address, { Argument::integer (oldIndex), Argument::integer (newIndex) });
    });
}

void GigScript::clearOwnerCallbacks()
{
    // -1 is also what resolveGigCallbacks() stores for a callback the script does not have, so a
    // stopped script looks like one without these callbacks.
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

    // The generation is read now, when the clear is posted, and compared when it runs. If it was 4
    // here and a restart has raised it to 5 meanwhile, the clear does nothing and the new script
    // keeps its bindings. The owner is reached through the lifeline instead of a captured this, as
    // it may be gone by then.
    juce::MessageManager::callAsync ([weak = getLifeline(), generation = bindingGeneration.load()]
    {
        weak->call ([generation] (KVScriptManager& owner)
        {
            auto& gig = static_cast<GigScript&> (owner);

            if (gig.bindingGeneration.load() == generation)
                gig.clearMessageThreadBindings();
        });
    });
}

void GigScript::clearMessageThreadBindings()
{
    releaseDeviceCallbackTables();
    // The key actions hold a reference to this script's engine, so they have to go before the
    // engine does.
    KVKeyboardMacroManager::getInstance().resetKeyActions();
    markedKeystrokes.clear();
}

void GigScript::releaseEventSources()
{
    KVScriptManager::releaseEventSources();
    clearOwnerCallbacks();
}

void GigScript::resolveGigCallbacks()
{
    // Raised before anything is bound, so that a clear still pending from an earlier stop is
    // already out of date when the new bindings appear.
    ++bindingGeneration;
    auto& engine = getRuntimeEngine();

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

    auto& macros = KVKeyboardMacroManager::getInstance();
    // Actions of the previous script are dropped first; otherwise a key that the new script no
    // longer handles would keep queuing an old address.
    macros.resetKeyActions();
    markedKeystrokes.clear();

    const juce::String prefix ("$keystroke_");

    for (auto& name : engine.getCallbackNamesStartingWith (prefix))
    {
        // The rest of the callback's name is the key: "$keystroke_F5" gives "F5".
        const auto keyText = name.substring (prefix.length());
        const int address = lookUp (name);

        if (address < 0)
            continue;

        auto description = engine.getKeystrokeDescription (keyText);
        // Noted before the marker is cut out, since the description is tested only once and both
        // the macro list and markedKeystrokes get the text without the marker.
        const bool marked = description.contains (menuMarker);

        if (marked)
            description = description.replaceFirstOccurrenceOf (menuMarker, {});

        // The action only queues the callback; it runs on the script callback thread.
        macros.addKeyAction (keyText, [&engine, address] { engine.executeAsync (address); }, description);

        if (marked)
            markedKeystrokes.set (address, description);
    }
}

//==============================================================================
bool GigScript::sendMidiInputToExtensions (MidiInputProxy& device, const juce::MidiMessage& message)
{
    // No extension library can ask for a device's MIDI yet, so the per-device
    // callbacks come next whether or not the extension manager exists.
    if (auto* table = device.scriptCallbacks.get())
        return MidiEventScriptCallbackSystem::dispatch (table, message);

    // bindEventSources() installs a table only when it has callbacks, so a device without one is
    // an ordinary case.
    return false;
}

void GigScript::bindEventSources()
{
    auto* globals = Globals::getInstanceIfExists();
    // The cast gives nullptr both when there is no device manager and when it is of another type,
    // so one test covers both.
    auto* manager = dynamic_cast<KVAudioDeviceManager*> (EngineServices::getInstance().deviceManager);

    if (globals == nullptr || manager == nullptr)
        return;

    MidiEventScriptCallbackSystem::initialiseDispatchTables();

    for (auto& name : globals->getMidiInputNames())
    {
        const auto alias = globals->rigManager != nullptr ? globals->rigManager->getAliasForMidiDevice (name)
                                                          : juce::String();
        // The script's device callbacks are matched by alias, so an input without one gets no
        // table.
        if (alias.isEmpty())
            continue;

        auto table = std::make_unique<MidiEventScriptCallbackSystem>();
        table->runtimeEngine = &getRuntimeEngine();
        // The table is filled completely before the lock is taken, which keeps the time the MIDI
        // callback can be held up down to a pointer exchange.
        table->rebuild (alias);

        // Declared before the lock so that it is destroyed after it: locals go in reverse order,
        // and the old table is therefore deleted with the MIDI callback lock already released.
        std::unique_ptr<MidiEventScriptCallbackSystem> replaced;
        const juce::ScopedLock sl (manager->getMidiCallbackLock());

        if (table->hasCallbacks())
            if (auto* input = manager->findOpenMidiInput (name))
                replaced = std::exchange (input->scriptCallbacks, std::move (table));
    }
}

void GigScript::releaseDeviceCallbackTables()
{
    auto* globals = Globals::getInstanceIfExists();
    auto* manager = dynamic_cast<KVAudioDeviceManager*> (EngineServices::getInstance().deviceManager);

    if (globals == nullptr || manager == nullptr)
        return;

    for (auto& name : globals->getMidiInputNames())
    {
        // As in bindEventSources(), the table outlives the lock: it is detached while the lock is
        // held and deleted after it is released.
        std::unique_ptr<MidiEventScriptCallbackSystem> released;
        const juce::ScopedLock sl (manager->getMidiCallbackLock());

        if (auto* input = manager->findOpenMidiInput (name))
            released = std::move (input->scriptCallbacks);
    }
}
