#pragma once

#include "scripthost/KVScriptManager.h"
#include "mididevice/MidiInputProxy.h"

/**
    The gig-wide script (its texts call it the Global script). Globals creates it at
    start-up and subscribes it on the "Globals" bus; its destructor removes those
    subscriptions. It is saved with the gig, compiled after a gig has been loaded,
    and receives the gig-level events: song, song part, rackspace and variation
    switches, the gig-loaded event, MIDI device connection changes, keystroke macros
    and the MIDI of aliased input devices (per-device callback tables attached to the
    inputs, which it sees before the device layer processes them).

    The callback addresses are -1 when the script has no such callback; the owners
    of the events queue their jobs through them (queueCallback with the slot).

    Threads: message thread; the callback fields are read on the threads that fire
    the events.
*/
class GigScript : public KVScriptManager,
                  public KVMidiInputInterceptor
{
public:
    GigScript();
    ~GigScript() override;

    juce::String getScriptOwnerName() const override   { return "Gig"; }

    /** Marks the gig changed when the script is edited (the application sets it). */
    std::function<void()> onSourceEdited;
    void markOwnerChanged() override                    { if (onSourceEdited) onSourceEdited(); }
    ScriptOwnerKind getScriptOwnerKind() const override     { return ScriptOwnerKind::gigScript; }

    /** Compiles the script after the gig reader has put the gig's text into it (the
        reader does not call it while scripting is switched off for this run); compile
        errors are shown in a warning box unless ignoreErrors (the option
        "KVScript_IgnoreScriptErrorsWhenLoading") is set. */
    void compileAfterGigLoad (bool ignoreErrors);

    /** Queues "$devicestatus" (device name, connected, 0) when the script has it. */
    void fireDeviceStatusChanged (const juce::String& deviceName, int connected);

    /** Queues "$sysEvent_GigLoaded" when the script has it (the gig file was opened). */
    void fireGigLoaded();

    /** Queues "$rackspace" (old index, new index) when the script has it: the gig
        switched rackspace (old is -1 when none was current). Any thread. */
    void fireRackspaceChanged (int oldIndex, int newIndex);

    /** Queues "$variation" (old index, new index) when the script has it: the current
        rackspace switched variation. Any thread. */
    void fireVariationChanged (int oldIndex, int newIndex);

    /** The six callback addresses (-1: none). Queue them with queueCallback (slot, ...),
        which parks the address while the job is handed over and keeps a recompiled
        program's address. */
    CallbackSlot songCallback, songPartCallback, gigLoadedCallback,
                 rackspaceCallback, variationCallback, deviceStatusCallback;

    /** Keystroke callbacks whose description carried the menu marker: code address ->
        description. */
    juce::HashMap<int, juce::String> markedKeystrokes { 101 };

    /** Sees every message of a physical input before the device layer processes it
        (MIDI thread, under the MIDI-callback lock): the extensions that listen to the
        device first, then the per-device callback table attached to the input, whose
        callback is queued on the script callback thread. True: consumed. */
    bool sendMidiInputToExtensions (MidiInputProxy& device, const juce::MidiMessage& message);

    /** The extension manager, which sees each message before the per-device callbacks
        (null: none). Set under the MIDI-callback lock. */
    static void setExtensionInterceptor (KVMidiInputInterceptor* interceptor) noexcept;

    bool interceptIncomingMidi (MidiInputProxy& input, const juce::MidiMessage& message) override
    {
        return sendMidiInputToExtensions (input, message);
    }

    /** Builds the per-device MIDI callback tables from the loaded program: for each
        enabled MIDI input, in list order, that the current rig gives an alias, the
        callbacks "From" that alias; a table with callbacks is attached to the open
        input, under the MIDI-callback lock (ScriptHostServices: the inputs, the rig's
        aliases and the device layer). Message thread. */
    void bindEventSources() override;

    /** Deletes the callback table attached to each enabled input, under the
        MIDI-callback lock. Message thread. */
    void releaseDeviceCallbackTables();

    /** After the script has started: looks the six gig callbacks up, resolves the
        function generators' callbacks, resets the keyboard macros and registers one
        macro per keystroke callback ("$keystroke_" + key text), whose action queues
        the callback on the script callback thread. A description carrying the menu
        marker "$$$unem$$$" loses it and enters markedKeystrokes. Message thread. */
    void resolveGigCallbacks();

    /** The base calls it when the script has started: resolveGigCallbacks. */
    void resolveOwnerCallbacks() override       { resolveGigCallbacks(); }

    /** The text that marks a keystroke callback for the "Actions" menu. */
    static constexpr const char* menuMarker = "$$$unem$$$";

    void clearOwnerCallbacks() override;
    void releaseEventSources() override;

    /** How often a compile was started. */
    int getNumCompiles() const noexcept   { return numCompiles; }

    CompileResult& compile (CompileResult& result, bool runInitialization) override;

    /** Compiles with initialisation, dropping the result; true when it compiled. */
    bool compile()
    {
        CompileResult result;
        return compile (result, true).succeeded();
    }

private:
    void clearMessageThreadBindings();

    int numCompiles = 0;
    std::atomic<int> bindingGeneration { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GigScript)
};
