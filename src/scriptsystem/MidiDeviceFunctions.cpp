/*
 * Registers the script functions that deal with program numbers and physical MIDI devices. Each
 * lambda pops its arguments last to first and hands over to a helper or service, which looks up
 * the engine context, gig, setlists or device list anew on every call, so no pointer is kept
 * between calls. Program changes store the bank first and are then dispatched by mode, while
 * messages are stamped with the time before they go to a device. A missing target ends in a
 * neutral result, a log line or no action.
 */
#include "scriptsystem/SystemFunctionFamilies.h"
#include "base/ProgramChangeKey.h"
#include "scriptsystem/ScriptMidiDevices.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "script/vm/KVScriptSystemServices.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/SysexMessageManager.h"

/*
    The MIDI device functions of scripts: program changes as if received, the program
    and bank numbers of the current variation or song part, MIDI injected into the input
    road of a physical input, the physical device lists, the rig's device aliases and
    sending straight out of a physical output. None of them raises a script error.

    They run on the script's thread. An injected message runs the whole input road on
    it, under the MIDI-callback lock, as a device's own thread would.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The physical inputs (outputs) in use; empty, and reported, without the application's devices. */
    juce::StringArray namesOf (bool inputs)
    {
        // The list is fetched for each call, so the answer follows devices that come and go
        // between two script calls.
        auto* devices = ScriptMidiDevices::getOrReportMissing();

        if (devices == nullptr)
            return {};

        return inputs ? devices->getInputNames() : devices->getOutputNames();
    }

    /** A program change from a script: to the setlists in setlist mode, else to the
        rackspaces. */
    void dispatchProgramChange (EngineContext* context, int program)
    {
        // Without an engine context the program change is dropped silently.
        if (context == nullptr)
            return;

        if (context->isSetlistMode())
        {
            // In setlist mode a missing collection drops the change; it does not fall back to the
            // rackspaces.
            if (auto* setlists = SetlistCollection::of (*context))
                setlists->handleProgramChange (program);
        }
        else if (auto* gig = context->findGig())
        {
            gig->handleProgramChange (program);
        }
    }

    /** The program-change key of the current song part (setlist mode) or variation; -1 when none. */
    int currentProgramChangeKey (EngineContext* context)
    {
        if (context == nullptr)
            return -1;

        if (context->isSetlistMode())
        {
            auto* setlists = SetlistCollection::of (*context);

            if (setlists == nullptr)
                return -1;

            // Held until the return, so that the setlist, its song and both indices are read from
            // one consistent state. It has to be taken before the current setlist is fetched.
            const SetlistCollection::ModelLock lock (*setlists);
            auto* setlist = setlists->getCurrentSetlist();

            // The song is checked before its index is used; a setlist without a current song has
            // no key to report.
            if (setlist == nullptr || setlist->getCurrentSong() == nullptr)
                return -1;

            return setlist->getProgramChangeForSongPart (setlist->getCurrentSongIndex(), setlist->getCurrentSongPartIndex());
        }

        auto* gig = context->findGig();

        // The index is tested along with the pointer because it is passed on below, where a
        // negative value would name no rackspace.
        if (gig == nullptr || gig->getCurrentRackspace (false) == nullptr || gig->getCurrentRackspaceIndex() < 0)
            return -1;

        return gig->getProgramChangeForVariation (gig->getCurrentRackspaceIndex(), gig->getCurrentVariationIndex ());
    }

    /** The message into the input road as the named open input's; logged when there is none. */
    void inject (EngineContext* context, const juce::String& deviceName, juce::MidiMessage message, double nowMs)
    {
        // The cast gives null for a device manager of another class, which then ends in the same
        // log line as an unknown device name.
        auto* devices = context != nullptr ? dynamic_cast<KVAudioDeviceManager*> (&context->getDeviceManager()) : nullptr;
        // The stamp is in seconds: a clock reading of 1500 ms becomes 1.5.
        message.setTimeStamp (nowMs * 0.001);

        if (devices == nullptr || ! devices->injectMidiMessage (deviceName, message, true))
            ScriptRuntimeLog::postScriptLogLine ("Physical MidiIn Device not found: " + deviceName, false);
    }

    // Sends to a physical output by name. The message is taken by value, so stamping it leaves the
    // caller's copy, and a script's sysex object, as they were.
    void sendToOutput (RuntimeEngine& e, const juce::String& deviceName, juce::MidiMessage message)
    {
        // This stamp stays in milliseconds, unlike the one set in inject.
        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes());

        auto* devices = ScriptMidiDevices::getOrReportMissing();

        // Missing devices have been reported by the call above, so only a send that fails with
        // devices present goes on to the log line.
        if (devices == nullptr || devices->sendNow (deviceName, message))
            return;

        // The prefix comes from the script's owner; without one the message is logged bare.
        auto* owner = e.getOwner();
        const auto prefix = owner != nullptr ? owner->getMessagePrefix() : juce::String();
        ScriptRuntimeLog::postScriptLogLine (prefix + "MidiOut device does not exist: " + deviceName, true);
    }

    void addProgramChangeFunctions (Table& t)
    {
        t[{ G::system, "SwitchToProgramNumber" }] = [] (RuntimeEngine& e)
        {
            // The bank is the last argument and so comes off first.
            const auto bank = e.popInt();
            const auto program = e.popInt();
            auto* context = ScriptTargets::contextOf (e);

            // A negative bank leaves the stored bank select untouched, and only the program number
            // is sent on.
            if (bank >= 0)
                if (auto* gig = context != nullptr ? context->findGig() : nullptr)
                {
                    // The bank goes to the gig in setlist mode too, and before the dispatch, so
                    // that it is already in place when the program change is handled.
                    gig->setBankSelectMSB (ProgramChangeKey::msbOfBank (bank));
                    gig->setBankSelectLSB (ProgramChangeKey::lsbOfBank (bank));
                }

            dispatchProgramChange (context, program);
        };

        t[{ G::system, "SwitchToProgramNumberEx" }] = [] (RuntimeEngine& e)
        {
            const auto lsb = e.popInt();
            const auto msb = e.popInt();
            const auto program = e.popInt();

            auto* context = ScriptTargets::contextOf (e);

            if (auto* gig = context != nullptr ? context->findGig() : nullptr)
            {
                // Each half is set on its own: an LSB of 3 with an MSB of -1 changes the LSB and
                // keeps the stored MSB.
                if (lsb >= 0)
                    gig->setBankSelectLSB (lsb);

                if (msb >= 0)
                    gig->setBankSelectMSB (msb);
            }

            dispatchProgramChange (context, program);
        };

        t[{ G::system, "GetCurrentProgramChangeOrBankNumber" }] = [] (RuntimeEngine& e)
        {
            // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295, which
            // is above 2 and so selects item 0, the program number.
            const auto requested = (std::uint32_t) e.popInt();
            const auto item = requested > 2 ? 0u : requested;
            const auto key = currentProgramChangeKey (ScriptTargets::contextOf (e));

            // A negative key means there is no current part or variation, and it must not be
            // unpacked as if it were one.
            if (key < 0)
            {
                e.pushInt (-1);
                return;
            }

            const auto pc = ProgramChangeKey::fromPacked (key);
            // Item 0 is the program, 1 the bank's MSB and 2 its LSB.
            e.pushInt (item == 0 ? pc.getProgram() : item == 1 ? pc.getBankMsb() : pc.getBankLsb());
        };
    }

    void addInjectionFunctions (Table& t)
    {
        // The alias forms read their first argument as the input's name, as these do.
        auto injectMessage = [] (RuntimeEngine& e)
        {
            // The time is read before anything else, so the stamp marks the moment of the call and
            // not the end of the lookups.
            const auto now = juce::Time::getMillisecondCounterHiRes();
            const auto message = e.popMidiMessage();
            const auto deviceName = e.popString();
            inject (ScriptTargets::contextOf (e), deviceName, message, now);
        };
        t[{ G::system, "InjectMidiEvent" }] = injectMessage;
        t[{ G::system, "InjectMidiEventViaRigManager" }] = injectMessage;

        auto injectSysex = [] (RuntimeEngine& e)
        {
            const auto now = juce::Time::getMillisecondCounterHiRes();
            // This is a copy, so the script's sysex object keeps its own time stamp when inject
            // sets a new one.
            const auto message = e.popObject<SysexMessageManager>()->message;
            const auto deviceName = e.popString();
            inject (ScriptTargets::contextOf (e), deviceName, message, now);
        };
        t[{ G::system, "InjectSysexEvent" }] = injectSysex;
        t[{ G::system, "InjectSysexEventViaRigManager" }] = injectSysex;
    }

    void addDeviceFunctions (Table& t)
    {
        t[{ G::system, "GetMidiInDeviceFromRigManager" }] = [] (RuntimeEngine& e)
        {
            const auto alias = e.popString();
            juce::String device;
            auto* services = KVScriptSystemServices::getInstance();

            // Clearing makes the result an empty string for an unknown alias, whatever the lookup
            // may have left in the variable.
            if (services == nullptr || ! services->findMidiInputDeviceForAlias (alias, device))
                device.clear();

            e.pushString (device);
        };

        // This and the next two helpers build a function for one direction, so that inputs and
        // outputs share a single body.
        auto count = [] (bool inputs)
        {
            return [inputs] (RuntimeEngine& e) { e.pushInt (namesOf (inputs).size()); };
        };

        auto nameAt = [] (bool inputs)
        {
            return [inputs] (RuntimeEngine& e)
            {
                const auto index = e.popInt();
                const auto names = namesOf (inputs);
                // Indices start at 0: with three devices 0 to 2 are valid, and -1 or 3 gives an
                // empty string. The range is checked against the same list the name is read from,
                // since the count a script asked for earlier may be out of date.
                e.pushString (index >= 0 && index < names.size() ? names[index] : juce::String());
            };
        };

        auto exists = [] (bool inputs)
        {
            return [inputs] (RuntimeEngine& e)
            {
                const auto name = e.popString();
                // The false asks for a match that respects case, so "Keys" does not find a device
                // called "keys".
                e.pushInt (namesOf (inputs).contains (name, false) ? 1 : 0);
            };
        };

        t[{ G::system, "GetMidiInDeviceCount" }] = count (true);
        t[{ G::system, "GetMidiInDeviceName" }] = nameAt (true);
        t[{ G::system, "MidiInDeviceExists" }] = exists (true);
        t[{ G::system, "GetMidiOutDeviceCount" }] = count (false);
        t[{ G::system, "GetMidiOutDeviceName" }] = nameAt (false);
        t[{ G::system, "MidiOutDeviceExists" }] = exists (false);

        t[{ G::system, "SendNowToMidiOutDevice" }] = [] (RuntimeEngine& e)
        {
            // Popped in a statement of its own because C++ does not fix the order in which the
            // arguments of a call are evaluated, and the message has to come off before the name.
            const auto message = e.popMidiMessage();
            sendToOutput (e, e.popString(), message);
        };

        t[{ G::system, "SendSysexNowToMidiOutDevice" }] = [] (RuntimeEngine& e)
        {
            // The object's message is copied here, and the device name below it is popped
            // afterwards.
            const auto message = e.popObject<SysexMessageManager>()->message;
            sendToOutput (e, e.popString(), message);
        };
    }
}

// The three groups register different names, so the order of these calls does not matter.
void SystemFunctionFamilies::addMidiDeviceFunctions (Table& t)
{
    addProgramChangeFunctions (t);
    addInjectionFunctions (t);
    addDeviceFunctions (t);
}
