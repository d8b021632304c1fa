#include "scriptsystem/SystemFunctionFamilies.h"
#include "script/vm/KVSDynamicArrayInstance.h"
#include "script/vm/OSCMessageContainer.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "base/RuntimeFlags.h"
#include "engine/EngineContext.h"
#include "scriptsystem/ScriptTargets.h"
#include "osc/OSCServer.h"
#include "osc/OSCTargetManager.h"
#include "osc/WidgetOSCConnection.h"
#include <cmath>
#include <sstream>

/*
    The OSC functions: the named targets, single-value sends, and the script's own
    OSCMessage values. Sends are handed to the OSC server's queue and never wait for
    the network; the server drops them while OSC is off or suspended and sends those
    with an empty host or a negative port to the remote client.

    An address the OSC library rejects raises its format error out of the function
    before anything is sent or changed; the interpreter reports it as an invalid OSC
    address and the script goes on.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    /** The message for an address text, or the library's format error. */
    juce::OSCMessage messageAt (const juce::String& address)
    {
        return juce::OSCMessage (juce::OSCAddressPattern (address));
    }

    void send (const juce::OSCMessage& message, const juce::String& host, int port)
    {
        if (auto* server = OSCServer::getInstanceIfExists())
            server->sendMessage (message, host, port, false);
    }

    const OSCTargetManager* targets()
    {
        return WidgetOSCConnection::getInstance().getTargets();
    }

    /** The host and port of a named target; empty and -1 for a name that is no target. */
    std::pair<juce::String, int> lookUpTarget (const juce::String& name)
    {
        juce::String address;
        int port = -1;

        if (targets() == nullptr || ! targets()->lookupTarget (name, address, port))
            return { {}, -1 };

        return { address, port };
    }

    /** Pops host and port of a specific send (the port first). */
    std::pair<juce::String, int> popDestination (RuntimeEngine& e)
    {
        const int port = e.popInt();
        const auto host = e.popString();
        return { host, port };
    }

    /** Registers name, which sends to the remote client, and name + "Specific", which pops a
        host and port first: each pops its value (popValue), then the address, and sends the
        address with the value added (addValue). */
    template <typename PopValue, typename AddValue>
    void addValueSends (Table& t, const juce::String& name, PopValue popValue, AddValue addValue)
    {
        for (const bool specific : { false, true })
        {
            t[{ G::osc, specific ? name + "Specific" : name }] = [specific, popValue, addValue] (RuntimeEngine& e)
            {
                const auto [host, port] = specific ? popDestination (e) : std::pair<juce::String, int> ({}, -1);
                const auto value = popValue (e);
                auto m = messageAt (e.popString());
                addValue (m, value);
                send (m, host, port);
            };
        }
    }
}

std::int32_t OSCArgumentReading::asInteger (const juce::OSCArgument& argument)
{
    if (argument.isInt32())
        return argument.getInt32();

    if (argument.isFloat32())
    {
        const auto rounded = std::round ((double) argument.getFloat32());
        return std::isfinite (rounded) ? (std::int32_t) juce::jlimit (-2147483648.0, 2147483647.0, rounded) : 0;
    }

    if (argument.isString())
        return StringFunctionHelpers::stringToInt (argument.getString());

    return -1;
}

double OSCArgumentReading::asDouble (const juce::OSCArgument& argument)
{
    if (argument.isInt32())
        return argument.getInt32();

    if (argument.isFloat32())
        return (double) argument.getFloat32();

    if (argument.isString())
        return argument.getString().getDoubleValue();

    return -1.0;
}

juce::String OSCArgumentReading::asString (const juce::OSCArgument& argument)
{
    if (argument.isInt32())
        return juce::String (argument.getInt32());

    if (argument.isFloat32())
    {
        std::ostringstream out;
        out << (double) argument.getFloat32();
        return juce::String (out.str());
    }

    if (argument.isString())
        return argument.getString();

    return {};
}

void SystemFunctionFamilies::addOSCFunctions (Table& t)
{
    t[{ G::osc, "OSC_GetTargetNames" }] = [] (RuntimeEngine& e)
    {
        const auto names = targets() != nullptr ? targets()->getTargetNames() : juce::StringArray();
        std::unique_ptr<KVSDynamicArrayInstance<juce::String>> array (e.makeStringArray());
        array->setLength (juce::jmin (names.size(), (int) KVSDynamicArray::capacity));

        for (int i = 0; i < array->getLength(); ++i)
            array->elements[i] = names[i];

        e.pushNewObject (array.release());
    };

    t[{ G::osc, "OSC_TargetNameExists" }] = [] (RuntimeEngine& e)
    {
        const auto name = e.popString();
        e.pushInt (targets() != nullptr && targets()->targetExists (name) ? 1 : 0);
    };

    t[{ G::osc, "OSC_GetIPAddressFromTargetName" }] = [] (RuntimeEngine& e)
    {
        e.pushString (lookUpTarget (e.popString()).first);
    };

    t[{ G::osc, "OSC_GetPortNumberFromTargetName" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (lookUpTarget (e.popString()).second);
    };

    addValueSends (t, "OSC_SendDouble", [] (RuntimeEngine& e) { return e.popDouble(); },
                   [] (juce::OSCMessage& m, double value) { m.addFloat32 ((float) value); });
    addValueSends (t, "OSC_SendInteger", [] (RuntimeEngine& e) { return e.popInt(); },
                   [] (juce::OSCMessage& m, std::int32_t value) { m.addInt32 (value); });
    addValueSends (t, "OSC_SendString", [] (RuntimeEngine& e) { return e.popString(); },
                   [] (juce::OSCMessage& m, const juce::String& value) { m.addString (value); });

    t[{ G::osc, "OSC_SendCommandSpecific" }] = [] (RuntimeEngine& e)
    {
        const auto [host, port] = popDestination (e);
        send (messageAt (e.popString()), host, port);
    };

    t[{ G::osc, "OSC_GetKVListeningPort" }] = [] (RuntimeEngine& e)
    {
        auto* context = ScriptTargets::contextOf (e);
        e.pushInt (context != nullptr ? context->getIntOption (OptionKeys::OSCRackspaceListeningPort)
                                      : OptionKeys::getDefaultText (OptionKeys::OSCRackspaceListeningPort).getIntValue());
    };

    t[{ G::osc, "OSC_Enabled" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (RuntimeFlags::oscEnabled.load() ? 1 : 0);
    };

    t[{ G::osc, "OSC_SendSpecific" }] = [] (RuntimeEngine& e)
    {
        const auto [host, port] = popDestination (e);
        send (e.popObject<OSCMessageContainer>()->message, host, port);
    };

    t[{ G::osc, "OSC_SendCommand" }] = [] (RuntimeEngine& e)
    {
        send (messageAt (e.popString()), {}, -1);
    };

    t[{ G::osc, "OSC_Send" }] = [] (RuntimeEngine& e)
    {
        send (e.popObject<OSCMessageContainer>()->message, {}, -1);
    };

    t[{ G::osc, "OSC_AppendStringArg" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popString();
        e.popObject<OSCMessageContainer>()->message.addString (value);
    };

    t[{ G::osc, "OSC_AppendDoubleArg" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popDouble();
        e.popObject<OSCMessageContainer>()->message.addFloat32 ((float) value);
    };

    t[{ G::osc, "OSC_AppendIntArg" }] = [] (RuntimeEngine& e)
    {
        const auto value = e.popInt();
        e.popObject<OSCMessageContainer>()->message.addInt32 (value);
    };

    t[{ G::osc, "OSC_SetAddress" }] = [] (RuntimeEngine& e)
    {
        const auto address = e.popString();
        auto* container = e.popObject<OSCMessageContainer>();
        const juce::OSCAddressPattern pattern (address);   // a rejected address changes nothing
        container->message.setAddressPattern (pattern);
    };

    t[{ G::osc, "OSC_ClearArgs" }] = [] (RuntimeEngine& e)
    {
        e.popObject<OSCMessageContainer>()->message.clear();
    };

    t[{ G::osc, "OSC_ArgCount" }] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popObject<OSCMessageContainer>()->message.size());
    };

    t[{ G::osc, "OSC_GetArgAsInteger" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        const auto& m = e.popObject<OSCMessageContainer>()->message;
        e.pushInt (juce::isPositiveAndBelow (index, m.size()) ? OSCArgumentReading::asInteger (m[index]) : -1);
    };

    t[{ G::osc, "OSC_GetArgAsDouble" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        const auto& m = e.popObject<OSCMessageContainer>()->message;
        e.pushDouble (juce::isPositiveAndBelow (index, m.size()) ? OSCArgumentReading::asDouble (m[index]) : -1.0);
    };

    t[{ G::osc, "OSC_GetArgAsString" }] = [] (RuntimeEngine& e)
    {
        const auto index = e.popInt();
        const auto& m = e.popObject<OSCMessageContainer>()->message;
        e.pushString (juce::isPositiveAndBelow (index, m.size()) ? OSCArgumentReading::asString (m[index]) : juce::String());
    };
}
