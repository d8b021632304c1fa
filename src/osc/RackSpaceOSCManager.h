#pragma once

#include "engine/RackSpaceOSCCommands.h"
#include "scripthost/OSCAddressHandler.h"

#include <juce_osc/juce_osc.h>

#include <functional>

class EngineContext;
class OSCCommandArguments;

class RackSpace;

/**
    The OSC commands of one rackspace. When made (for every rackspace made after
    start-up) it asks the server to apply its settings again and registers the
    application, rackspace and variation commands in the rackspace's OSC resolution
    table (RackSpace::getOSCTable), each address behind the rackspace's OSC prefix
    ("/GlobalRackspace" for the global rackspace). Switching commands run on the OSC receive thread, the rest on the
    message thread; each reads its arguments with OSCCommandArguments.

    It also records which block handles have their commands registered, so the
    rackspace's handle and OSC switches can be followed, and registers the blocks' and
    widgets' per-handle commands in the same table: the block commands are the
    rackspace's own, apart from its script owner, which adds only its script's
    callbacks.

    Threads: construction, destruction and the handle calls on the message thread; the
    handlers on the thread of their table.
*/
class RackSpaceOSCManager : public RackSpaceOSCCommands
{
public:
    explicit RackSpaceOSCManager (RackSpace& owner);
    ~RackSpaceOSCManager() override;

    /** A rackspace's OSC commands (what the application's
        RackspaceAttachments::createOSCCommands builds). */
    static std::unique_ptr<RackSpaceOSCCommands> createFor (RackSpace& rackspace);

    /** Makes the widgets send their values through the OSC server (once at start-up). */
    static void attachToWidgets();

    /** Suspends the OSC server while a gig file is read or written (true) and resumes
        it (EngineHost::setOSCSuspended); nothing without a server. */
    static void setSuspended (bool suspended);

    /** Queues a block's parameter change for the OSC remote client (the engine
        context's ParameterFeedbackSender): no allocation, no lock. */
    static bool sendParameterFeedback (const char* handle, int parameterIndex, float value) noexcept;

    /** Registers the block commands under a handle: "/Bypass", "/SetParam" (receive
        thread), "/SetPreset", "/GetParamCount", "/GetParam" (message thread), each
        behind the rackspace's prefix. Each call finds the block by its handle, so a
        block removed or renamed is not reached; indices outside the block's parameters
        (programs) change nothing, and "/GetParam" answers 0 for them. A handle that an
        OSC address cannot carry (see isValidHandle) gets no commands and is logged. */
    void registerBlockHandle (const juce::String& handle) override;

    /** Registers the widget commands under the handle, behind the rackspace's prefix:
        "/SetValue", "/SetResetValue", "/Reset" (receive thread), "/GetResetValue",
        "/SetCaption", "/SetHideOnPresentation", "/GetValue", "/GetCaption" (message
        thread). The handlers hold the widget: it removes them (removeWidgetHandle) and
        waits for a running one (RackSpace::getOSCDispatchLock) before it goes. False,
        with nothing registered, for a handle an OSC address cannot carry. */
    bool registerWidgetHandle (PanelWidget& widget, const juce::String& handle) override;

    /** True when the handle can be one part of an OSC address: printable ASCII without
        blanks or any of " #*,/?[]{}". */
    static bool isValidHandle (const juce::String& handle);

    /** Removes every OSC address under the handle (nothing for an empty handle). */
    void removeWidgetHandle (const juce::String& handle) override;

    /** True while commands are registered under the handle. */
    bool isHandleRegistered (const juce::String& handle) const override   { return registeredHandles.contains (handle); }

    /** The handles with registered commands. */
    const juce::StringArray& getRegisteredHandles() const noexcept   { return registeredHandles; }

    RackSpace& getOwner() const noexcept   { return owner; }

    /** The rackspace list: "/RackspaceListStart", "/RackspaceCount", "/Rackspace" (index,
        name) per rackspace, "/RackspaceListEnd", as one bundle. */
    static juce::OSCBundle buildRackspaceList (const EngineContext& engine);

    /** The variation list of a rackspace as one bundle. */
    static juce::OSCBundle buildVariationList (const RackSpace& rackspace);

    /** The OSC-enabled blocks of a rackspace with a handle, as one bundle. */
    static juce::OSCBundle buildPluginList (const RackSpace& rackspace);

    /** The widget list of a rackspace: prefix + "/WidgetListStart", one "/Widget/<handle>"
        (with the type name) per OSC-enabled widget with a handle, followed with
        withStates by a bundle of the widget's state, prefix + "/WidgetListEnd", as one
        bundle. */
    static juce::OSCBundle buildWidgetList (const RackSpace& rackspace, bool withStates);

private:
    using Command = std::function<void (const OSCCommandArguments&)>;
    using Table = OSCAddressHandler::Table;

    /** Registers the command as the handler of the thread at the whole address. */
    void addAt (Table table, const juce::String& address, Command command);

    /** Registers the command behind the rackspace's prefix as the receive-thread
        (message-thread) handler of its address; its failures end in the parse-failure
        line. */
    void addRealtime (const char* address, Command command);
    void addMessageThread (const char* address, Command command);

    void registerApplicationCommands();
    void registerSongCommands();
    void registerWindowCommands();

    RackSpace& owner;
    juce::StringArray registeredHandles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpaceOSCManager)
};
