/*
 * Turns incoming OSC addresses into actions on one rackspace, its blocks and widgets, the gig, the
 * setlist and the main window, and answers queries with messages or bundles to the remote client.
 * The constructor registers the application commands, while the commands of blocks and widgets
 * come later, one handle at a time. Every registration ends in addAt, which files the handler in
 * the rackspace's realtime or message-thread table and has OSCCommandArguments::run unpack a
 * message when it arrives. Setlist mode, gig and index ranges are looked up when a command runs,
 * not when it is registered, so handlers stay valid across gig and setlist changes. The build
 * functions collect a whole list in one bundle between a start and an end message.
 */
#include "osc/RackSpaceOSCManager.h"

#include "base/OptionKeys.h"
#include "base/ProgramChangeKey.h"
#include "base/RuntimeFlags.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "osc/OSCCommandArguments.h"
#include "osc/OSCServer.h"
#include "osc/OSCUtils.h"
#include "script/vm/TapTempoDetector.h"
#include "osc/WidgetOSCConnection.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"
#include "base/NotificationNames.h"
#include "midicontrol/GlobalNavigation.h"
#include "midicontrol/MIDIControlListener.h"
#include "setlist/SetlistCollection.h"
#include "ui/MainWindowServices.h"
#include "ui/MainWindowShortcuts.h"

namespace
{
// The result can be null, so callers test it before use.
GigManager* gigManager (const EngineContext& engine)
{
    return engine.findGig();
}

bool inSetlistMode (const EngineContext& engine)
{
    return engine.isSetlistMode();
}

/** Setlist mode with a current setlist: the gate of the song commands. */
bool setlistModeWithSetlist (const EngineContext& engine)
{
    if (! inSetlistMode (engine))
        return false;
    // The cast gives null both when there are no setlists and when the object is of another type;
    // either way the song commands stay closed.
    auto* collection = dynamic_cast<SetlistCollection*> (engine.findSetlists());
    if (collection == nullptr)
        return false;
    const int index = collection->getCurrentSetlistIndex();
    // The range is tested before getSetlist, so an index of -1 or one equal to the number of
    // setlists never reaches the lookup.
    return index >= 0 && index < collection->getNumSetlists() && collection->getSetlist (index) != nullptr;
}

// With three songs the indices 0 to 2 count as a current song; with an empty list no index does.
bool hasCurrentSong (MidiControlHost& host)
{
    const int song = host.getCurrentSongIndex();
    return song >= 0 && song < host.getNumSongs();
}

/** A song and part of the current setlist by index; indices outside the lists change nothing. */
void selectSong (MidiControlHost& host, int song, int part)
{
    // Only the song index is checked here; the part goes to the host as it came.
    if (song >= 0 && song < host.getNumSongs())
        host.selectSong (song, part);
}

// Without a server the message is dropped, so handlers can reply without asking whether OSC is
// running.
void sendToRemoteClient (const juce::OSCMessage& message)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendMessage (message);
}

// The bundle counterpart of sendToRemoteClient, with the same silent drop when there is no server.
void sendBundle (const juce::OSCBundle& bundle)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->sendBundleToRemoteClient (bundle);
}

/** "/Korvane/SwitchToRack" and "/Korvane/SwitchToRackSpace". */
void switchToRack (const EngineContext& engine, const OSCCommandArguments& args)
{
    // In setlist mode a rackspace switch by OSC is ignored, as is a message without arguments.
    if (args.size() < 1 || inSetlistMode (engine))
        return;
    auto* gig = gigManager (engine);
    if (gig == nullptr)
        return;

    // A string is looked up as a rackspace name and anything else is read as an index. Both forms
    // end in one number, so a negative result stops the command whichever way it arose.
    const int index = args.isString (0) ? gig->getRackspaceIndexByName (args.getString (0)) : args.getInteger (0);
    if (index < 0)
        return;

    int variation = -1;
    if (args.size() >= 2)
    {
        // Every negative variation becomes -1, the same value as when none was given: -5 gives -1,
        // 2 stays 2, and a message with one argument leaves -1.
        const int wanted = args.getInteger (1);
        variation = wanted >= 0 ? wanted : -1;
    }
    gig->switchToRackspace (index, variation, true, nullptr);
}

// A message of one string: an item of a list.
juce::OSCMessage stringItem (const juce::String& address, const juce::String& text)
{
    // The OSCAddressPattern constructor throws on a malformed address, so text that becomes part
    // of the address must have been checked by the caller. The string argument has no such limit.
    juce::OSCMessage m { juce::OSCAddressPattern (address) };
    m.addString (text);
    return m;
}
} // namespace

// The rackspace must already be able to give its OSC prefix, its context and its handler table,
// because the registration below reads all three. The manager keeps a reference to it and must not
// outlive it.
RackSpaceOSCManager::RackSpaceOSCManager (RackSpace& r) : owner (r)
{
    if (auto* server = OSCServer::getInstanceIfExists())
        server->applySettings();
    registerApplicationCommands();
}

RackSpaceOSCManager::~RackSpaceOSCManager() = default;

// The manager is handed out as a RackSpaceOSCCommands, so its owner needs to know only that
// interface and not this class.
std::unique_ptr<RackSpaceOSCCommands> RackSpaceOSCManager::createFor (RackSpace& rackspace)
{
    return std::make_unique<RackSpaceOSCManager> (rackspace);
}

void RackSpaceOSCManager::attachToWidgets()
{
    // The output is set by a static call with one shared connection, so this is not a setting of a
    // single rackspace.
    WidgetOSCOutput::set (&WidgetOSCConnection::getInstance());
}

void RackSpaceOSCManager::setSuspended (bool suspended)
{
    // The state is held by the server alone; without one the request is not remembered here.
    if (auto* server = OSCServer::getInstanceIfExists())
        server->setSuspended (suspended);
}

// False means either that there is no server or that pushParameterFeedback returned false. The
// handle is passed on as a plain character pointer, so no string is built here.
bool RackSpaceOSCManager::sendParameterFeedback (const char* handle, int parameterIndex, float value) noexcept
{
    auto* server = OSCServer::getInstanceIfExists();
    return server != nullptr && server->pushParameterFeedback (handle, parameterIndex, value);
}

bool RackSpaceOSCManager::isValidHandle (const juce::String& handle)
{
    if (handle.isEmpty())
        return false;

    // The comparisons refuse control characters, the space, DEL and everything beyond ASCII; the
    // list adds the characters that separate or match parts of an OSC address. "Synth_1" passes,
    // "Synth 1" fails on its space, and "a/b" fails because it would add a level to the address.
    for (auto c : handle)
        if (c <= ' ' || c >= 0x7f || juce::String (" #*,/?[]{}").containsChar (c))
            return false;

    return true;
}

void RackSpaceOSCManager::registerBlockHandle (const juce::String& handle)
{
    if (! isValidHandle (handle))
    {
        juce::Logger::writeToLog ("OSC: the block handle " + handle.quoted()
                                  + " has characters an OSC address cannot carry; it gets no OSC commands");
        return;
    }

    // A handle that is registered again is still recorded once.
    registeredHandles.addIfNotAlreadyThere (handle);

    // The handlers hold the handle, never the block: each call finds the block through
    // the rackspace's handle cache and acts under the cache's read lock, which every
    // removal and rename of a block waits for. A block that is gone is not found.
    RackSpace* rackspace = &owner;
    // With the prefix "/GlobalRackspace" the handle "Synth" answers at
    // "/GlobalRackspace/Synth/Bypass"; with an empty prefix it answers at "/Synth/Bypass".
    const auto base = owner.getOSCPrefix() + "/" + handle;

    // The handlers below copy this helper, so it captures by value and stays usable after
    // registration has returned. The inner lambda holds the action by reference, which relies on
    // withNodeForHandle calling it before returning.
    auto withProcessor = [rackspace, handle] (const std::function<void (juce::uint32 nodeId, juce::AudioProcessor&)>& action)
    {
        rackspace->blockNames().withNodeForHandle (handle, [&action] (juce::AudioProcessorGraph::Node* node)
        {
            // A node without a processor is treated like a block that is gone, so an action can
            // take its processor by reference without testing it.
            if (node != nullptr && node->getProcessor() != nullptr)
                action (node->nodeID.uid, *node->getProcessor());
        });
    };

    // These two helpers are used during registration only. The stored commands capture the
    // rackspace or withProcessor, not the manager.
    auto addRealtimeAt = [this] (const juce::String& address, Command command) { addAt (Table::realtime, address, std::move (command)); };
    auto addMessageThreadAt = [this] (const juce::String& address, Command command) { addAt (Table::messageThread, address, std::move (command)); };

    addRealtimeAt (base + "/Bypass", [rackspace, withProcessor] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        // Any value above zero bypasses the block: 1 and 0.2 switch the bypass on, 0 and -1 switch
        // it off.
        const bool bypass = args.getReal (0) > 0.0f;
        withProcessor ([rackspace, bypass] (juce::uint32 nodeId, juce::AudioProcessor&) { rackspace->setPluginBypassed (nodeId, bypass); });
    });

    addRealtimeAt (base + "/SetParam", [withProcessor] (const OSCCommandArguments& args)
    {
        if (args.size() != 2)
            return;
        // Both arguments are read before the block is looked up, so the cache's read lock covers
        // just the parameter change.
        const int index = args.getInt32 (0);
        const float value = args.getFloat32 (1);
        withProcessor ([index, value] (juce::uint32, juce::AudioProcessor& processor)
        {
            // Only the block's own parameters: another index would reach past its tables.
            const auto& parameters = processor.getParameters();
            // With eight parameters the indices 0 to 7 pass. This test is what allows
            // getUnchecked, and setValueNotifyingHost is used so that the parameter's listeners
            // hear of the change.
            if (juce::isPositiveAndBelow (index, parameters.size()))
                parameters.getUnchecked (index)->setValueNotifyingHost (value);
        });
    });

    addMessageThreadAt (base + "/SetPreset", [withProcessor] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const int index = args.getInt32 (0);
        withProcessor ([index] (juce::uint32, juce::AudioProcessor& processor)
        {
            // An index outside the processor's own program count is ignored; a processor with one
            // program accepts only 0.
            if (juce::isPositiveAndBelow (index, processor.getNumPrograms()))
                processor.setCurrentProgram (index);
        });
    });

    // The reply goes out at the address of the request. The address is copied into the handler
    // because base is a local of this function.
    addMessageThreadAt (base + "/GetParamCount", [withProcessor, address = base + "/GetParamCount"] (const OSCCommandArguments&)
    {
        withProcessor ([&address] (juce::uint32, juce::AudioProcessor& processor)
        {
            // The reply is built inside the action, so a request for a block that is gone gets no
            // answer rather than a count of 0.
            juce::OSCMessage reply (address);
            reply.addInt32 (processor.getParameters().size());
            sendToRemoteClient (reply);
        });
    });

    addMessageThreadAt (base + "/GetParam", [withProcessor, address = base + "/GetParam"] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const int index = args.getInt32 (0);
        withProcessor ([&address, index] (juce::uint32, juce::AudioProcessor& processor)
        {
            const auto& parameters = processor.getParameters();
            juce::OSCMessage reply (address);
            reply.addInt32 (index);
            // An index outside the range is still answered, with the value 0.0, and the index
            // comes first so the client can match reply and request. Asking a block of ten
            // parameters for index 40 returns 40 and 0.0.
            reply.addFloat32 (juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index)->getValue() : 0.0f);
            sendToRemoteClient (reply);
        });
    });
}

// Unlike the block handlers, these keep the raw widget pointer and do not look the widget up
// again. They must therefore be removed with removeWidgetHandle before the widget is destroyed or
// its handle changes. False means that nothing was registered.
bool RackSpaceOSCManager::registerWidgetHandle (PanelWidget& panelWidget, const juce::String& handle)
{
    auto* widget = dynamic_cast<VantorWidget*> (&panelWidget);

    if (widget == nullptr || ! isValidHandle (handle))
        return false;

    const auto base = owner.getOSCPrefix() + "/" + handle;

    auto addRealtimeAt = [this, &base] (const char* command, Command c) { addAt (Table::realtime, base + command, std::move (c)); };
    auto addMessageThreadAt = [this, &base] (const char* command, Command c) { addAt (Table::messageThread, base + command, std::move (c)); };

    // A value outside 0..1 (NaN included) is ignored.
    auto unitValue = [] (const OSCCommandArguments& args, float& v)
    {
        v = args.getReal (0);
        // Both comparisons are false for NaN, so one test covers it along with -0.1 and 1.5. The
        // output v is written even when the value is refused, so callers use it only after a true
        // result.
        return v >= 0.0f && v <= 1.0f;
    };

    addRealtimeAt ("/SetValue", [widget, unitValue] (const OSCCommandArguments& args)
    {
        float v = 0.0f;
        // The argument count is tested first, so unitValue never reads an argument that is not
        // there. On an inverted widget a received 0.2 is set as 0.8.
        if (args.size() == 1 && unitValue (args, v))
            widget->setValue (widget->getValueModel().isOSCInverted() ? 1.0f - v : v);
    });

    addRealtimeAt ("/SetResetValue", [widget, unitValue] (const OSCCommandArguments& args)
    {
        float v = 0.0f;
        // The reset value is stored as received, without the inversion that "/SetValue" applies.
        if (args.size() == 1 && unitValue (args, v))
            widget->setResetValue ((double) v);
    });

    addMessageThreadAt ("/GetResetValue", [widget, address = base + "/GetResetValue"] (const OSCCommandArguments&)
    {
        juce::OSCMessage reply (address);
        reply.addFloat32 ((float) widget->getResetValue());
        sendToRemoteClient (reply);
    });

    addRealtimeAt ("/Reset", [widget] (const OSCCommandArguments& args)
    {
        // The stored reset value is set directly, again without inversion, so 0.2 sent to
        // "/SetResetValue" comes back as 0.2 on any widget.
        if (args.size() == 0)
            widget->setValue ((float) widget->getResetValue());
    });

    addMessageThreadAt ("/SetCaption", [widget] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        widget->setCaption (args.getString (0), true, false);
        // Called after setCaption, so that it works with the new caption.
        widget->updateOSCNameAddress();
    });

    addMessageThreadAt ("/SetHideOnPresentation", [widget] (const OSCCommandArguments& args)
    {
        if (args.size() != 1 || ! args.isNumber (0))
            return;
        // Integers are taken as they are and floats are rounded first, so 0.5 becomes 1 and hides
        // the widget, while 0.4 becomes 0 and shows it. Negative numbers show it too.
        const auto n = args.isInt32 (0) ? (double) args.getInt32 (0)
                                        : (double) OSCCommandArguments::roundHalfAwayFromZero (args.getFloat32 (0));
        widget->setHiddenInPresentation (n >= 0.5);
    });

    addMessageThreadAt ("/GetValue", [widget, address = base + "/GetValue"] (const OSCCommandArguments&)
    {
        juce::OSCMessage reply (address);
        reply.addFloat32 (widget->currentValue());
        sendToRemoteClient (reply);
    });

    addMessageThreadAt ("/GetCaption", [widget, address = base + "/GetCaption"] (const OSCCommandArguments&)
    {
        juce::OSCMessage reply (address);
        reply.addString (widget->getShownCaption());
        sendToRemoteClient (reply);
    });

    return true;
}

void RackSpaceOSCManager::removeWidgetHandle (const juce::String& handle)
{
    // With an empty handle only the rackspace's own prefix would be left to match, and the removal
    // below would reach past a single widget.
    if (handle.isEmpty())
        return;
    // Handles enter this list in registerBlockHandle; for a handle that is not in it the call
    // changes nothing.
    registeredHandles.removeString (handle);

    // Everything under the handle behind this rackspace's own prefix
    // ("/GlobalRackspace/<handle>/..." in the global rackspace).
    const auto prefix = owner.getOSCPrefix().trimCharactersAtStart ("/");
    // The prefix is given to the table without its leading slash: "/GlobalRackspace" and "Knob1"
    // give "GlobalRackspace/Knob1", and an empty prefix gives "Knob1" alone.
    owner.getOSCTable().removeHandlersUnderPrefix (prefix.isEmpty() ? handle : prefix + "/" + handle);
}

//==============================================================================
// Handlers capture the rackspace itself: the server runs a rackspace's handlers only
// while it is the current or the global one and not being destroyed.
void RackSpaceOSCManager::addAt (Table table, const juce::String& address, Command command)
{
    // Both kinds of command are wrapped in the same way; the table alone decides how the handler
    // is run. The command is moved into the wrapper, which then owns it along with everything it
    // captured.
    auto handler = [command = std::move (command)] (const juce::OSCMessage& m) { OSCCommandArguments::run (m, command); };

    if (table == Table::realtime)
        owner.getOSCTable().addRealtimeHandler (address, std::move (handler));
    else
        owner.getOSCTable().addMessageThreadHandler (address, std::move (handler));
}

// Puts the rackspace's prefix in front, so "/Tap" becomes "/GlobalRackspace/Tap" where the prefix
// is "/GlobalRackspace". The address given here must start with a slash.
void RackSpaceOSCManager::addRealtime (const char* address, Command command)
{
    addAt (Table::realtime, owner.getOSCPrefix() + address, std::move (command));
}

void RackSpaceOSCManager::addMessageThread (const char* address, Command command)
{
    addAt (Table::messageThread, owner.getOSCPrefix() + address, std::move (command));
}

void RackSpaceOSCManager::registerApplicationCommands()
{
    registerSongCommands();
    registerWindowCommands();

    // The handlers run long after this function has returned, so they capture these two pointers
    // by value instead of referring to its locals.
    RackSpace* rackspace = &owner;
    EngineContext* engine = &owner.getContext();
    auto realtime = [this] (const char* address, Command command) { addRealtime (address, std::move (command)); };
    auto messageThread = [this] (const char* address, Command command) { addMessageThread (address, std::move (command)); };

    realtime ("/RackSpace/SetVariation", [rackspace, engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1 || inSetlistMode (*engine))
            return;
        const int index = args.getInteger (0);
        // The variation belongs to the rackspace that owns this command, not to whichever is
        // current. With four variations the indices 0 to 3 are accepted and others are ignored.
        if (index >= 0 && index < rackspace->variations().getNumVariations())
            rackspace->variations().switchToVariation (index, true, false, nullptr);
    });

    realtime ("/Korvane/SwitchToRack", [engine] (const OSCCommandArguments& args) { switchToRack (*engine, args); });

    realtime ("/Korvane/SwitchToRackSpace", [engine] (const OSCCommandArguments& args)
    {
        // The flag is read for every message, so turning it on or off takes effect without
        // registering again. "/Korvane/SwitchToRack" does the same work without this gate.
        if (! RuntimeFlags::oscEnableRxRackspacesAndSongs.load())
            return;
        switchToRack (*engine, args);
    });

    messageThread ("/Korvane/SwitchToProgramNumber", [engine] (const OSCCommandArguments& args)
    {
        if (inSetlistMode (*engine))
            return;
        auto* gig = gigManager (*engine);
        if (gig == nullptr)
            return;
        // All arguments are checked before any is used, so a message with a wrong type in second
        // place cannot set a bank and then stop halfway. An empty message passes the loop and ends
        // in the default case.
        for (int i = 0; i < args.size(); ++i)
            if (! args.isInt32 (i))
                return;

        // One number is a program, two are a bank and a program, and three are the bank's MSB, its
        // LSB and the program. Longer messages are ignored.
        switch (args.size())
        {
            case 1:
                gig->handleProgramChange (args.getInt32 (0));
                break;
            case 2:
            {
                const int bank = args.getInt32 (0);
                // Both halves of the bank are set before the program change because, as in MIDI, a
                // bank select takes effect with the program change that follows it.
                gig->setBankSelectMSB (ProgramChangeKey::msbOfBank (bank));
                gig->setBankSelectLSB (ProgramChangeKey::lsbOfBank (bank));
                gig->handleProgramChange (args.getInt32 (1));
                break;
            }
            case 3:
                gig->setBankSelectMSB (args.getInt32 (0));
                gig->setBankSelectLSB (args.getInt32 (1));
                gig->handleProgramChange (args.getInt32 (2));
                break;
            default:
                break;
        }
    });

    realtime ("/Korvane/MoveDown", [engine] (const OSCCommandArguments&)
    {
        // The step is made by the gig, not by the rackspace that owns the command, and does
        // nothing in setlist mode.
        if (auto* gig = gigManager (*engine); gig != nullptr && ! inSetlistMode (*engine))
            gig->moveToNextVariation (false);
    });

    realtime ("/Korvane/MoveUp", [engine] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager (*engine); gig != nullptr && ! inSetlistMode (*engine))
            gig->moveToPreviousVariation (false);
    });

    realtime ("/Korvane/NextRackSpace", [engine] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager (*engine); gig != nullptr && ! inSetlistMode (*engine))
        {
            const int next = gig->getCurrentRackspaceIndex() + 1;
            // There is no wrap from the last rackspace to the first: with five rackspaces and
            // index 4 current, next is 5 and nothing happens. A switch always lands on variation
            // 0.
            if (next < gig->getNumRackspaces())
                gig->switchToRackspace (next, 0, true, nullptr);
        }
    });

    realtime ("/Korvane/PrevRackSpace", [engine] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager (*engine); gig != nullptr && ! inSetlistMode (*engine))
        {
            const int previous = gig->getCurrentRackspaceIndex() - 1;
            // From rackspace 0 the previous index is -1, so the command has no effect there.
            if (previous >= 0)
                gig->switchToRackspace (previous, 0, true, nullptr);
        }
    });

    realtime ("/RackSpace/NextVariation", [rackspace, engine] (const OSCCommandArguments&)
    {
        if (inSetlistMode (*engine))
            return;
        const int next = rackspace->variations().getCurrentVariationIndex() + 1;
        // Stops at the last variation: with three variations and index 2 current, next is 3 and
        // the command does nothing.
        if (next < rackspace->variations().getNumVariations())
            rackspace->variations().switchToVariation (next, true, false, nullptr);
    });

    realtime ("/RackSpace/PrevVariation", [rackspace, engine] (const OSCCommandArguments&)
    {
        const int previous = rackspace->variations().getCurrentVariationIndex() - 1;
        if (previous >= 0)
            rackspace->variations().switchToVariation (previous, true, false, nullptr);
    });

    messageThread ("/Tap", [engine] (const OSCCommandArguments&) { tapTempo(); });

    messageThread ("/SetMasterFader", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float value = args.getFloat32 (0);
        // A fader at 1.0 sets the master volume to 0.706, and one at 0.5 sets it to 0.353.
        engine->getHost().setMasterVolume (value * 0.706f);
    });

    messageThread ("/SetGlobalTranspose", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const int value = args.getInt32 (0);
        // A value equal to the current one is skipped, which spares updateTranspose. When it
        // differs, the new value is stored before the update so that the update can use it.
        if (auto* gig = gigManager (*engine); gig != nullptr && value != gig->globalTranspose.load())
        {
            gig->globalTranspose = value;
            gig->updateTranspose();
        }
    });

    messageThread ("/GetGlobalTranspose", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() == 0)
        {
            juce::OSCMessage m ("/GlobalTranspose");
            // The reply carries GigManager's static effectiveTranspose, not the gig's
            // globalTranspose that "/SetGlobalTranspose" writes, so the two numbers need not
            // match. It also works without a gig.
            m.addInt32 (GigManager::effectiveTranspose.load());
            sendToRemoteClient (m);
        }
    });

    messageThread ("/RecordInputs", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() == 1 && args.isInt32 (0))
            if (auto* gig = gigManager (*engine))
                if (auto* background = gig->getBackgroundRackspace())
                {
                    // A recording that did not start completely is logged with its reasons.
                    if (args.getInt32 (0) > 0)
                    {
                        // A start request during a running recording leaves it alone, because
                        // isRecording is tested before startRecording is called. Zero and negative
                        // numbers take the other branch and stop.
                        if (! background->isRecording() && ! background->startRecording())
                            juce::Logger::writeToLog ("Recording did not start completely: "
                                                      + background->getRecordingProblems().joinIntoString ("\n"));
                    }
                    else
                        background->stopRecording();
                }
    });

    messageThread ("/GetRecordStatus", [engine] (const OSCCommandArguments&)
    {
        auto* gig = gigManager (*engine);
        auto* background = gig != nullptr ? gig->getBackgroundRackspace() : nullptr;
        // A missing gig or background rackspace is reported as 0, so the client gets a reply in
        // every case.
        sendToRemoteClient (OSCUtils::makeIntMessage ("/RecordStatus", background != nullptr && background->isRecording() ? 1 : 0));
    });

    messageThread ("/GetAbletonLinkStatus", [engine] (const OSCCommandArguments&)
    {
        // Without a gig no reply is sent, unlike "/GetRecordStatus", which then answers 0.
        if (auto* gig = gigManager (*engine))
        {
            juce::OSCMessage m ("/AbletonLinkStatus");
            m.addInt32 (gig->isLinkEnabled() ? 1 : 0);
            sendToRemoteClient (m);
        }
    });

    messageThread ("/SetAbletonLinkStatus", [engine] (const OSCCommandArguments& args)
    {
        // Only an int32 is accepted; a float 1.0 changes nothing. Numbers above zero enable Link,
        // zero and below disable it.
        if (args.size() == 1 && args.isInt32 (0))
            if (auto* gig = gigManager (*engine))
                gig->setLinkEnabled (args.getInt32 (0) > 0);
    });

    messageThread ("/SetBPM", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float bpm = args.getReal (0);
        if (auto* gig = gigManager (*engine))
            gig->setTempo (bpm, false);
    });

    messageThread ("/AdjustBPM", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float change = args.getReal (0);
        // The argument is a difference, not a tempo: at 120 BPM, -2.5 gives 117.5.
        if (auto* gig = gigManager (*engine))
            gig->setTempo ((float) gig->getCurrentTempo() + change, false);
    });

    messageThread ("/GetCurrentBPM", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 0)
            return;
        if (auto* gig = gigManager (*engine))
        {
            juce::OSCMessage m ("/CurrentBPM");
            m.addFloat32 ((float) gig->getCurrentTempo());
            sendToRemoteClient (m);
        }
    });

    messageThread ("/Play", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        const float value = args.getReal (0);
        // The threshold is inclusive: 0.5 and above starts playback, anything below stops it.
        if (auto* gig = gigManager (*engine))
            gig->setPlaying (value >= 0.5f, false);
    });

    messageThread ("/Panic", [engine] (const OSCCommandArguments&)
    {
        if (auto* gig = gigManager (*engine))
            gig->panic();
    });

    messageThread ("/RackSpace/ListOSCPlugins", [rackspace, engine] (const OSCCommandArguments&)
    {
        sendBundle (buildPluginList (*rackspace));
    });

    messageThread ("/RackSpace/ListOSCWidgets", [rackspace, engine] (const OSCCommandArguments&)
    {
        // Without states, the list holds just one handle and type name per widget; "/Refresh" asks
        // for the fuller form.
        sendBundle (buildWidgetList (*rackspace, false));
    });

    messageThread ("/Korvane/ListAllRackspaces", [engine] (const OSCCommandArguments&)
    {
        sendBundle (buildRackspaceList (*engine));
    });

    messageThread ("/Korvane/ListAllVariations", [engine] (const OSCCommandArguments& args)
    {
        auto* gig = gigManager (*engine);
        if (gig == nullptr)
            return;

        RackSpace* target = nullptr;
        // One argument names a rackspace, and an unknown name ends the command without a reply.
        // Any other number of arguments, including none, means the current rackspace.
        if (args.size() == 1)
        {
            const int index = gig->getRackspaceIndexByName (args.getString (0));
            if (index < 0)
                return;
            target = gig->getRackspace (index);
        }
        else
        {
            target = gig->getCurrentRackspace (false);
        }

        if (target != nullptr)
            sendBundle (buildVariationList (*target));
    });

    messageThread ("/Refresh", [rackspace, engine] (const OSCCommandArguments& args)
    {
        // A value of zero or less is ignored, so a button that sends 1 when pressed and 0 when
        // released refreshes once. A message without arguments also refreshes.
        if (args.size() >= 1 && args.getReal (0) <= 0.0f)
            return;
        auto* gig = gigManager (*engine);
        if (gig == nullptr)
            return;

        // In setlist mode the current song's information and its neighbours, then the
        // widget lists with their states, then the panel state of the rackspace whose
        // command this is.
        if (inSetlistMode (*engine))
            OSCUtils::sendCurrentSongAndNeighbours();
        // The current and the global rackspace are tested separately, so a missing one does not
        // hold back the list of the other.
        if (auto* current = gig->getCurrentRackspace (false))
            sendBundle (buildWidgetList (*current, true));
        if (auto* global = gig->getGlobalRackspace())
            sendBundle (buildWidgetList (*global, true));
        if (auto* view = dynamic_cast<RackView*> (rackspace->getPanelView()))
            view->sendOSCPanelState (false);
    });

    messageThread ("/TunerView/SetValue", [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1)
            return;
        // The mode asked for, not a toggle: a surface that sends its value again before
        // the first has been handled (the notice is handled later) must not turn the
        // tuner back off.
        engine->broadcast (args.getReal (0) >= 0.5f ? NotificationNames::tunerViewOn : NotificationNames::tunerViewOff);
    });

    messageThread ("/SongPart/TakeSnapshot", [engine] (const OSCCommandArguments&) { takeSongPartSnapshot (*engine); });
    messageThread ("/SongPart/ClearSnapshot", [engine] (const OSCCommandArguments&) { cancelSongPartSnapshot (*engine); });
}

//==============================================================================
void RackSpaceOSCManager::registerSongCommands()
{
    EngineContext* engine = &owner.getContext();
    auto realtime = [this] (const char* address, Command command) { addRealtime (address, std::move (command)); };
    auto messageThread = [this] (const char* address, Command command) { addMessageThread (address, std::move (command)); };

    realtime ("/SelectSongByIndex", [engine] (const OSCCommandArguments& args)
    {
        if ((args.size() != 1 && args.size() != 2) || ! setlistModeWithSetlist (*engine))
            return;
        // The part defaults to 0 when only the song is given. The song index is checked in
        // selectSong, so an index outside the setlist has no effect.
        const int part = args.size() == 2 ? args.getInteger (1) : 0;
        const int song = args.getInteger (0);
        selectSong (MIDIControlListener::hostOf (*engine), song, part);
    });

    realtime ("/Korvane/SwitchToSong", [engine] (const OSCCommandArguments& args)
    {
        if (! RuntimeFlags::oscEnableRxRackspacesAndSongs.load())
            return;
        if ((args.size() != 1 && args.size() != 2) || ! setlistModeWithSetlist (*engine))
            return;
        auto* collection = SetlistCollection::of (*engine);
        if (collection == nullptr)
            return;
        // Taken before the current setlist is fetched and held until the selection is done, so the
        // pointer is used under the same lock that covered the lookup.
        const SetlistCollection::ModelLock lock (*collection);
        auto* setlist = collection->getCurrentSetlist();
        if (setlist == nullptr)
            return;
        // The song is always given by name, the part by name or by index: "Intro" with "Verse"
        // uses both names, "Intro" with 2 selects part 2, and "Intro" alone selects part 0.
        if (args.size() == 2 && args.isString (1))
            setlist->selectSongAndPartByName (args.getString (0), args.getString (1));
        else
            setlist->selectSongByName (args.getString (0), args.size() == 2 ? args.getInteger (1) : 0);
    });

    // Shared by two addresses. Besides a current setlist it needs a current song, since both a
    // part name and a part index refer to that song.
    auto selectPart = [engine] (const OSCCommandArguments& args)
    {
        if (args.size() != 1 || ! setlistModeWithSetlist (*engine) || ! hasCurrentSong (MIDIControlListener::hostOf (*engine)))
            return;
        auto& host = MIDIControlListener::hostOf (*engine);
        if (args.isString (0))
        {
            if (auto* collection = SetlistCollection::of (*engine))
            {
                // The lock spans the lookup of the song, the search for the part and the
                // selection, all of which use the same song pointer.
                const SetlistCollection::ModelLock lock (*collection);
                if (auto* song = collection->getCurrentSong())
                {
                    const int byName = song->getPartIndexByName (args.getString (0));
                    if (byName >= 0)
                        song->selectPart (byName);
                }
            }
            // A string ends here even when no part has that name, so it is never read as an index
            // afterwards.
            return;
        }
        const int index = args.getInteger (0);
        if (index >= 0 && index < host.getNumSongParts())
            host.selectSongPart (index);
    };
    // This address obeys the receive flag, while "/Song/SwitchToPart" runs the same command
    // without it.
    realtime ("/SelectSongPart", [selectPart] (const OSCCommandArguments& args)
    {
        if (RuntimeFlags::oscEnableRxRackspacesAndSongs.load())
            selectPart (args);
    });
    realtime ("/Song/SwitchToPart", selectPart);

    // Each of these two commands is registered under two addresses, "/Song/MoveDown" with
    // "/Song/NextPart" and "/Song/MoveUp" with "/Song/PrevPart", so a change here affects both.
    auto nextPart = [engine] (const OSCCommandArguments&)
    {
        if (setlistModeWithSetlist (*engine))
            selectNextSongPart (*engine);
    };
    auto previousPart = [engine] (const OSCCommandArguments&)
    {
        if (setlistModeWithSetlist (*engine))
            selectPreviousSongPart (*engine);
    };
    realtime ("/Song/MoveDown", nextPart);
    realtime ("/Song/MoveUp", previousPart);

    realtime ("/Korvane/NextSong", [engine] (const OSCCommandArguments&)
    {
        if (! setlistModeWithSetlist (*engine))
            return;
        auto& host = MIDIControlListener::hostOf (*engine);
        const int song = host.getCurrentSongIndex(), count = host.getNumSongs();
        // The last song is the end: with four songs and index 3 current nothing happens. A
        // negative index, meaning no current song, does not jump to the first one either.
        if (count >= 2 && song >= 0 && song < count - 1)
            host.selectSong (song + 1, 0);
    });

    realtime ("/Korvane/PrevSong", [engine] (const OSCCommandArguments&)
    {
        if (! setlistModeWithSetlist (*engine))
            return;
        auto& host = MIDIControlListener::hostOf (*engine);
        const int song = host.getCurrentSongIndex();
        // The first song is the start, so index 0 does nothing. The second test covers an index
        // beyond the list: 5 with four songs would give 4, which is not below 4.
        if (song >= 1 && song - 1 < host.getNumSongs())
            host.selectSong (song - 1, 0);
    });

    realtime ("/Song/NextPart", nextPart);
    realtime ("/Song/PrevPart", previousPart);

    // The whole message is passed on because sendSetlistNames takes the requested range from its
    // arguments.
    messageThread ("/Korvane/GetSetLists", [engine] (const OSCCommandArguments& args) { OSCUtils::sendSetlistNames (args.getMessage()); });

    messageThread ("/Korvane/SelectSetList", [engine] (const OSCCommandArguments& args)
    {
        // Only setlist mode is required here, not a current setlist as in the song commands, so a
        // client can choose a setlist while none is current.
        if (args.size() != 1 || ! args.isInt32 (0) || ! inSetlistMode (*engine))
            return;
        const int index = args.getInt32 (0);
        if (index >= 0)
            if (auto* collection = dynamic_cast<SetlistCollection*> (engine->findSetlists()))
                collection->selectSetlist (index);
    });

    messageThread ("/SetList/GetSongList", [engine] (const OSCCommandArguments& args) { OSCUtils::sendSongList (args.getMessage()); });
    messageThread ("/SetList/GetSongParts", [engine] (const OSCCommandArguments&) { OSCUtils::sendSongParts(); });
    messageThread ("/Song/GetSongParts", [engine] (const OSCCommandArguments&) { OSCUtils::sendSongParts(); });
}

//==============================================================================
void RackSpaceOSCManager::registerWindowCommands()
{
    auto messageThread = [this] (const char* address, Command command) { addMessageThread (address, std::move (command)); };

    // Window work is posted, so commands of one burst take effect in their order, after
    // the handler has returned; the main window is looked up again when it runs.
    auto post = [] (std::function<void (MainWindowServices&)> work)
    {
        juce::MessageManager::callAsync ([work = std::move (work)]
        {
            // If the window has gone by the time the call runs, the work is dropped.
            if (auto* window = MainWindowServices::getCurrent())
                work (*window);
        });
    };

    messageThread ("/Action/ScrollFrontPanel", [] (const OSCCommandArguments& args)
    {
        // Only a float32 is accepted; an integer 1 does not scroll.
        if (args.size() == 1 && args.isFloat32 (0))
            scrollFrontPanelAsync ((double) args.getFloat32 (0));
    });

    messageThread ("/Window/ToFront", [] (const OSCCommandArguments&)
    {
        bringMainWindowToFrontAsync();
    });

    messageThread ("/Window/ToBack", [post] (const OSCCommandArguments&)
    {
        if (MainWindowServices::getCurrent() != nullptr)
            post ([] (MainWindowServices& window) { window.sendToBack(); });
    });

    messageThread ("/Window/FullScreen", [post] (const OSCCommandArguments& args)
    {
        if (args.size() != 1 || ! args.isNumber (0) || MainWindowServices::getCurrent() == nullptr)
            return;
        // The value is read out now because args belongs to this call and the posted work runs
        // after it has ended.
        const bool full = args.getInteger (0) > 0;
        post ([full] (MainWindowServices& window) { window.setFullScreen (full); });
    });

    messageThread ("/Actions/PanelView", [post] (const OSCCommandArguments&)
    {
        // This test merely saves a pointless post when there is no window; post looks the window
        // up again before using it.
        if (MainWindowServices::getCurrent() != nullptr)
            post ([] (MainWindowServices& window) { window.switchToRightPaneTab (0); });
    });

    messageThread ("/Actions/WiringView", [post] (const OSCCommandArguments&)
    {
        if (MainWindowServices::getCurrent() != nullptr)
            post ([] (MainWindowServices& window) { window.switchToRightPaneTab (1); });
    });

    messageThread ("/Actions/SetlistView", [post] (const OSCCommandArguments&)
    {
        if (MainWindowServices::getCurrent() != nullptr)
            post ([] (MainWindowServices& window)
            {
                // Both steps are in one posted function, so the panel tab is selected before the
                // setlist view is shown and no other posted work comes between them.
                window.switchToRightPaneTab (0);
                window.showSetlistView();
            });
    });
}

//==============================================================================
juce::OSCBundle RackSpaceOSCManager::buildWidgetList (const RackSpace& rackspace, bool withStates)
{
    juce::OSCBundle bundle;
    // The start and end messages are added even without a panel view, so the client receives an
    // empty list instead of silence.
    bundle.addElement (juce::OSCMessage (juce::OSCAddressPattern (rackspace.getOSCPrefix() + "/WidgetListStart")));

    if (auto* view = dynamic_cast<RackView*> (rackspace.getPanelView()))
        view->forEachWidget ([&] (VantorWidget* w)
        {
            // The handle becomes part of an address below, and OSCAddressPattern throws on text
            // such as "Knob 1", so widgets with an unusable handle are left out.
            if (! w->isOSCEnabled() || ! isValidHandle (w->handle))
                return false;

            // The handle "Knob1" gives "/Widget/Knob1" with the type name as its string. The item
            // has no rackspace prefix; the client learns the rackspace from the start and end
            // messages around it.
            bundle.addElement (stringItem ("/Widget/" + w->handle, w->getTypeName()));

            if (withStates)
            {
                // The state is a nested bundle placed directly after its widget's item, which
                // keeps the two together.
                juce::OSCBundle state;
                w->getOSCStatePacket (state);
                bundle.addElement (state);
            }
            return false;
        });

    bundle.addElement (juce::OSCMessage (juce::OSCAddressPattern (rackspace.getOSCPrefix() + "/WidgetListEnd")));
    return bundle;
}

juce::OSCBundle RackSpaceOSCManager::buildRackspaceList (const EngineContext& engine)
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/RackspaceListStart"));

    auto* gig = gigManager (engine);
    // Without a gig the count is 0 and still sent. That also keeps the loop below from using the
    // null pointer.
    const int count = gig != nullptr ? gig->getNumRackspaces() : 0;
    juce::OSCMessage countMessage ("/RackspaceCount");
    countMessage.addInt32 (count);
    bundle.addElement (countMessage);

    // A rackspace that cannot be fetched is skipped but the others keep their index: if number 1
    // of three is missing, the count says 3 and the entries are 0 and 2.
    for (int i = 0; i < count; ++i)
        if (auto* r = gig->getRackspace (i))
        {
            juce::OSCMessage m ("/Rackspace");
            m.addInt32 (i);
            m.addString (r->getName());
            bundle.addElement (m);
        }

    bundle.addElement (juce::OSCMessage ("/RackspaceListEnd"));
    return bundle;
}

juce::OSCBundle RackSpaceOSCManager::buildVariationList (const RackSpace& rackspace)
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/VariationListStart"));
    // The names go out in index order without a number, so the client has to count: the third
    // "/Variation" is index 2, the number "/RackSpace/SetVariation" takes.
    for (int i = 0; i < rackspace.variations().getNumVariations(); ++i)
        bundle.addElement (stringItem ("/Variation", rackspace.variations().getVariationName (i)));
    bundle.addElement (juce::OSCMessage ("/VariationListEnd"));
    return bundle;
}

juce::OSCBundle RackSpaceOSCManager::buildPluginList (const RackSpace& rackspace)
{
    juce::OSCBundle bundle;
    bundle.addElement (juce::OSCMessage ("/PluginListStart"));
    // A rackspace without a graph gives the start and end messages with nothing between them.
    if (rackspace.getGraph() != nullptr)
        for (auto* node : rackspace.getGraph()->getNodes())
        {
            const auto id = node->nodeID.uid;
            const auto handle = rackspace.blockNames().getNodeHandleName (id);
            // Blocks with a blank handle, spaces included, or with OSC turned off are left out.
            // The handle travels as a string argument and not as an address, so its characters
            // need no check here.
            if (handle.trim().isNotEmpty() && rackspace.blockNames().isNodeOSCEnabled (id))
                bundle.addElement (stringItem ("/PluginName", handle));
        }
    bundle.addElement (juce::OSCMessage ("/PluginListEnd"));
    return bundle;
}
