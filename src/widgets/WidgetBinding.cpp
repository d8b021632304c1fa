/*
 * Ties a widget to the plug-in parameter it controls and sends its value out as OSC and reflected
 * MIDI. Value and text are read from the bound processor through the node and parameter numbers
 * kept by the widget. A handle with OSC enabled is registered with the rackspace, which yields the
 * addresses that sendOSCState later uses; oscLock guards those address strings. The directed OSC
 * message has its own address, target and argument rules and needs no handle. The last value sent
 * is remembered for OSC and for MIDI, and setting it to -1 makes the next value go out.
 */
#include "widgets/WidgetBinding.h"

#include "base/FileHelpers.h"
#include "base/RuntimeFlags.h"
#include "ui/TextValidators.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/InternalPlugin.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceOSCCommands.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/PluginParamListenerManager.h"
#include "midicontrol/RigManager.h"
#include "widgets/ParameterValueText.h"
#include "widgets/VantorWidget.h"
#include "widgets/WidgetHost.h"
#include "widgets/WidgetOSCOutput.h"
#include "widgets/WidgetXmlAttributes.h"

#include <optional>

using namespace WidgetXmlAttributes;

namespace
{
    /** A message at the address; none when the address is not a valid OSC address. */
    std::optional<juce::OSCMessage> makeMessage (const juce::String& address)
    {
        // The constructor of juce::OSCAddressPattern throws on malformed text. Catching that here
        // lets callers test an optional instead.
        try
        {
            return juce::OSCMessage (juce::OSCAddressPattern (address));
        }
        catch (const juce::OSCFormatError&)
        {
            return std::nullopt;
        }
    }

    /** The list of strings of the directed message: joined with line feeds, the UTF-8
        bytes in standard Base64. */
    juce::String encodeStringList (const juce::StringArray& strings)
    {
        return juce::Base64::toBase64 (strings.joinIntoString ("\n"));
    }

    juce::StringArray decodeStringList (const juce::String& base64)
    {
        juce::StringArray lines;
        const auto text = decodeBase64Text (base64);

        // Carriage returns are dropped so that they do not stay at the ends of the entries. Empty
        // lines count as entries: "a", an empty line and "b" give three strings, while an empty
        // text gives an empty list.
        if (text.isNotEmpty())
            lines.addTokens (text.replace ("\r\n", "\n"), "\n", {});

        return lines;
    }

    // Special parameter numbers share one integer with the processor's parameter indices. The code
    // below takes numbers from 0 up to, but not including, noParameter as indices, so a new
    // special number must not fall into that range.
    constexpr int bypassParameter = VantorWidget::bypassParameter;
    constexpr int editorParameter = VantorWidget::editorParameter;
    constexpr int noParameter = VantorWidget::noParameter;
}

//==============================================================================
// The parameter

float WidgetBinding::getParameterValue() const
{
    auto* processor = widget.getBoundProcessor();
    auto* rackspace = widget.owningRackSpace;
    const auto node = widget.getMappedNodeId();
    const auto parameter = widget.getMappedParameter();

    // A negative number means that no parameter is mapped.
    if (processor == nullptr || parameter < 0)
        return 0.0f;

    if (parameter == bypassParameter)
    {
        // The rackspace's two audio input and output nodes are reported as not bypassed without
        // asking for their state.
        if (rackspace == nullptr || node == 0
             || node == rackspace->getAudioNodeId (true) || node == rackspace->getAudioNodeId (false))
            return 0.0f;

        return rackspace->isPluginBypassed (node) ? 1.0f : 0.0f;
    }

    if (parameter == editorParameter)
        return rackspace != nullptr && WidgetHost::get().isBlockEditorShown (*rackspace, node) ? 1.0f : 0.0f;

    // juce::Array returns null for an index outside its bounds, so a number the processor does not
    // have falls through to 0.
    if (auto* param = processor->getParameters()[parameter])
        return param->getValue();

    return 0.0f;
}

juce::String WidgetBinding::getParameterValueText() const
{
    auto* rackspace = widget.owningRackSpace;
    const auto node = widget.getMappedNodeId();
    const auto parameter = widget.getMappedParameter();

    if (parameter < 0)
        return {};

    auto* processor = widget.getBoundProcessor();

    // Without usable text the value is shown as a percentage with one decimal: 0.256 becomes
    // "25.6". With no processor getParameterValue returns 0, so the text is "0.0".
    if (! parameterHasText || processor == nullptr)
        return juce::String::formatted ("%.1f", (double) juce::jlimit (0.0f, 1.0f, getParameterValue()) * 100.0);

    if (parameter == bypassParameter)
    {
        if (rackspace == nullptr || node == 0)
            return {};

        // An audio input or output node reads "Processing", in step with the 0 that
        // getParameterValue gives for it.
        const bool ioBlock = node == rackspace->getAudioNodeId (true) || node == rackspace->getAudioNodeId (false);
        return ! ioBlock && rackspace->isPluginBypassed (node) ? "Bypassed" : "Processing";
    }

    if (parameter == editorParameter)
    {
        if (node == 0)
            return "No Plugin";

        return rackspace != nullptr && WidgetHost::get().isBlockEditorShown (*rackspace, node) ? "Open" : "Closed";
    }

    if (auto* param = processor->getParameters()[parameter])
        return param->getCurrentValueAsText();

    return {};
}

// The unit and the rounding are applied to a processor parameter with text of its own; the
// percentage fallback and words such as "Bypassed" or "Open" come back unchanged.
juce::String WidgetBinding::getTemporaryValueText() const
{
    auto text = getParameterValueText();
    const auto parameter = widget.getMappedParameter();

    // While it is turned: the plug-in's own text with the plug-in's unit, a long bare
    // number rounded for reading ("4.4 s", not "4.366899").
    if (auto* processor = widget.getBoundProcessor(); processor != nullptr && parameterHasText && parameter >= 0 && parameter < noParameter)
        if (auto* param = processor->getParameters()[parameter])
            text = ParameterValueText::format (text, param->getLabel());

    return text;
}

// Decides whether getParameterValueText may use the processor's own text or has to fall back on a
// percentage. The answer is stored, so it must be worked out again when the processor or the
// parameter changes.
void WidgetBinding::refreshParameterText (juce::AudioProcessor* processor, int parameter)
{
    if (parameter < 0 || processor == nullptr || dynamic_cast<ChameleonAudioProcessor*> (processor) != nullptr)
    {
        parameterHasText = false;
    }
    else if (parameter < noParameter)
    {
        auto* param = processor->getParameters()[parameter];
        // An InternalPlugin is taken to have text without being asked. Another processor is tried
        // with its present value, and a blank answer counts as no text.
        parameterHasText = dynamic_cast<InternalPlugin*> (processor) != nullptr
                            || (param != nullptr && param->getText (param->getValue(), 64).trim().isNotEmpty());
    }
    else
    {
        parameterHasText = true;
    }
}

void WidgetBinding::listenToParameter (juce::uint32 node, int parameterIndex, bool shouldListen)
{
    auto* rackspace = widget.owningRackSpace;

    // The same test guards adding and removing. A listener must therefore be removed while the old
    // node and rackspace are still set and before the widget is bound directly, or the removal is
    // skipped.
    if (isDirectlyBound() || rackspace == nullptr || node == 0)
        return;

    // The rackspace may hold no listener manager of this type; the call then does nothing.
    if (auto* manager = dynamic_cast<PluginParamListenerManager*> (rackspace->getParameterListeners()))
    {
        if (shouldListen)
            manager->addListener (&widget, (int) node, parameterIndex);
        else
            manager->removeListener (&widget, (int) node, parameterIndex);
    }
}

//==============================================================================
// A processor bound directly

void WidgetBinding::setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner, juce::uint32 ownerNodeId)
{
    // The binding itself is kept in the widget's value model; the methods of this group pass
    // through to it.
    widget.valueState().getModel().setDirectProcessor (processor, owner, ownerNodeId);
}

void WidgetBinding::bindProcessor (juce::AudioProcessor* processor)
{
    widget.valueState().getModel().setBoundProcessor (processor);
}

juce::AudioProcessor* WidgetBinding::getDirectProcessor() const
{
    return widget.valueState().getModel().getDirectProcessor();
}

bool WidgetBinding::isDirectlyBound() const noexcept
{
    return widget.valueState().getModel().isDirectlyBound();
}

juce::AudioProcessorParameter* WidgetBinding::getDirectParameter() const
{
    const auto parameter = widget.getMappedParameter();

    // The special numbers from noParameter upwards have no parameter object, so they give null
    // like an unmapped widget.
    if (! isDirectlyBound() || parameter < 0 || parameter >= noParameter)
        return nullptr;

    auto* processor = getDirectProcessor();
    return processor != nullptr ? processor->getParameters()[parameter] : nullptr;
}

//==============================================================================
// Handle and OSC

const juce::String& WidgetBinding::getHandle() const noexcept
{
    return widget.handle;
}

// Gives the widget a new handle and moves its OSC registration and the extensions' notifications
// over to it. The handle stored may differ from the one passed in, because it is made unique in
// the rackspace; a blank one leaves the widget without a handle. False means that nothing was
// changed.
bool WidgetBinding::setHandle (const juce::String& newHandle)
{
    auto* rackspace = widget.owningRackSpace;
    auto& handle = widget.handle;

    if (newHandle == handle || rackspace == nullptr)
        return false;

    // Values lie between 0 and 1, so -1 differs from whatever comes next and the first value under
    // the new handle is sent.
    widget.lastSentScriptValue = -1.0f;
    widget.lastSentOSCValue = -1.0f;

    // The widget's own handle does not count against the new one.
    const auto old = handle;
    handle.clear();
    const auto unique = newHandle.trim().isNotEmpty() ? rackspace->blockNames().makeUniqueHandleName (newHandle) : juce::String();
    auto* commands = rackspace->getOSCCommands();

    // Uses the saved copy, because the member has been cleared by now. The old registration goes
    // before the new one is made.
    if (old.trim().isNotEmpty() && enableOSC.load() && commands != nullptr)
        commands->removeWidgetHandle (old);

    handle = unique;

    if (unique.isEmpty())
    {
        // An empty value address is what makes appendStateMessages send nothing.
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress.clear();
    }
    else if (enableOSC.load() && commands != nullptr)
    {
        registerOSCCommands();
    }

    // The extensions listening to either handle: the old one has no widget now, the
    // new one has this one.
    if (auto* extensions = rackspace->getContext().state().extensionEvents.load())
    {
        // The notice about the old handle is held back while the application shuts down, a gig
        // loads or the rackspace is being destroyed. The one for the new handle does not depend on
        // this.
        auto& context = rackspace->getContext();
        if (old.trim().isNotEmpty() && ! context.state().shuttingDown.load() && ! context.isLoadingGig()
            && ! rackspace->isBeingDestroyed())
            extensions->notifyWidgetStateChanged (old, 1);
        if (unique.isNotEmpty())
            extensions->notifyWidgetStateChanged (unique, 0);
    }

    return true;
}

// Callers must have checked that the rackspace and its OSC commands exist, as neither is tested
// here. The widget's handle must already be the new one.
void WidgetBinding::registerOSCCommands()
{
    auto* rackspace = widget.owningRackSpace;
    const bool registered = rackspace->getOSCCommands()->registerWidgetHandle (widget, widget.handle);

    {
        // The lock covers just the assignment; the registration has finished by then. With prefix
        // P and handle Gain the address is P/Gain/SetValue, and a refused registration leaves it
        // empty, which setOSCEnabled reads as failure.
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress = registered ? rackspace->getOSCPrefix() + "/" + widget.handle + "/SetValue" : juce::String();
    }

    updateOSCNameAddress();
}

// Returns false when enabling fails, either because the handle is already in use or because no
// valid address comes of it; OSC is then off. Asking for the present state succeeds without doing
// anything.
bool WidgetBinding::setOSCEnabled (bool shouldBeEnabled)
{
    if (shouldBeEnabled == enableOSC.load())
        return true;

    auto* rackspace = widget.owningRackSpace;
    const auto& handle = widget.handle;
    widget.lastSentOSCValue = -1.0f;
    auto* commands = rackspace != nullptr ? rackspace->getOSCCommands() : nullptr;

    if (handle.trim().isEmpty() || commands == nullptr)
        return true;

    if (! shouldBeEnabled)
    {
        // The handle is unregistered before the address is cleared, so incoming commands stop
        // finding the widget first.
        commands->removeWidgetHandle (handle);
        const std::lock_guard<std::mutex> sl (oscLock);
        oscValueAddress.clear();
        enableOSC = false;
        return true;
    }

    // A handle in use elsewhere would make two widgets answer to one address, so enabling is
    // refused.
    if (rackspace->getScriptOwner().isHandleInUse (handle))
    {
        enableOSC = false;
        return false;
    }

    registerOSCCommands();

    if (getOSCValueAddress().isEmpty())
        return false;   // the handle cannot be part of an OSC address

    // Set after the registration has produced an address, so a failed attempt leaves the flag
    // false.
    enableOSC = true;
    return true;
}

// Takes the widget out of OSC dispatch. The flag and the stored addresses stay as they are.
void WidgetBinding::unregisterOSC()
{
    auto* rackspace = widget.owningRackSpace;

    if (rackspace != nullptr && enableOSC.load() && widget.handle.trim().isNotEmpty()
         && rackspace->getOSCCommands() != nullptr && ! rackspace->isBeingDestroyed())
    {
        // The order matters: once the handle is removed no new lookup finds the widget, and taking
        // the write lock then waits until handlers holding the read lock have finished. Waiting
        // first would let another handler start in between.
        rackspace->getOSCCommands()->removeWidgetHandle (widget.handle);
        const juce::ScopedWriteLock waitForHandlers (RackSpace::getOSCDispatchLock());
    }
}

void WidgetBinding::updateOSCNameAddress()
{
    auto* rackspace = widget.owningRackSpace;

    if (widget.handle.trim().isEmpty() || rackspace == nullptr || rackspace->getOSCCommands() == nullptr)
        return;

    const auto address = rackspace->getOSCPrefix() + "/" + widget.handle + "Name";

    // The address is tried out before it is stored; if it is malformed, the previous one stays.
    // With prefix P and handle Gain it is P/GainName.
    if (makeMessage (address).has_value())
    {
        const std::lock_guard<std::mutex> sl (oscLock);
        oscNameAddress = address;
    }
}

juce::String WidgetBinding::getOSCValueAddress() const
{
    // Returns a copy, since a reference could be read after the lock is released.
    const std::lock_guard<std::mutex> sl (oscLock);
    return oscValueAddress;
}

juce::String WidgetBinding::getOSCNameAddress() const
{
    const std::lock_guard<std::mutex> sl (oscLock);
    return oscNameAddress;
}

void WidgetBinding::getOSCStatePacket (juce::OSCBundle& bundle)
{
    // The result is not needed: without usable addresses the bundle is left as it was.
    appendStateMessages (widget.currentValue(), bundle);
}

// Adds the value message and the caption message to the bundle. False means that nothing was
// added.
bool WidgetBinding::appendStateMessages (float v, juce::OSCBundle& bundle)
{
    // The caption is expanded before oscLock is taken. std::mutex is not recursive, so code
    // reached from the expansion could otherwise block on getOSCValueAddress or getOSCNameAddress.
    juce::String caption;
    widget.expandCaptionTokens (widget.look().getCaptionText(), caption);

    const std::lock_guard<std::mutex> sl (oscLock);

    if (oscValueAddress.trim().isEmpty())
        return false;

    auto valueMessage = makeMessage (oscValueAddress);
    auto nameMessage = makeMessage (oscNameAddress);

    // Both addresses must be valid before either message is added, so a receiver does not get a
    // value without its caption.
    if (! valueMessage.has_value() || ! nameMessage.has_value())
        return false;

    valueMessage->addFloat32 (v);
    nameMessage->addString (caption);
    bundle.addElement (*valueMessage);
    bundle.addElement (*nameMessage);
    return true;
}

void WidgetBinding::sendOSCState (float v, bool force)
{
    // A pressed value is sent even when it equals the last one, so pressing a button repeatedly
    // gives a message each time.
    const bool pressed = force || widget.isPressedValue (v);

    // Leaves before the value is remembered, so a change made while OSC is off still counts as new
    // when OSC comes back on.
    if (! RuntimeFlags::oscEnabled.load() || (v == widget.lastSentOSCValue && ! pressed))
        return;

    // Remembers the value before inversion, because the comparison above uses that form too.
    // Inverted, 0.25 goes out as 0.75.
    widget.lastSentOSCValue = v;
    const auto w = widget.valueState().getModel().isOSCInverted() ? 1.0f - v : v;

    if (auto* output = WidgetOSCOutput::get())
    {
        juce::OSCBundle bundle;

        if (appendStateMessages (w, bundle))
            output->sendBundleToRemoteClient (bundle);
    }

    // Does not depend on the bundle, so a widget without a handle can still send its directed
    // message.
    sendDirectedOSC (w);
}

//==============================================================================
// The directed message

void WidgetBinding::sendDirectedOSC (float v)
{
    if (! enableDirectedOSC || ! RuntimeFlags::widgetDirectOSCAllowed.load() || directedOSCAddressPattern.isEmpty())
        return;

    auto* output = WidgetOSCOutput::get();
    auto message = makeMessage (directedOSCAddressPattern);
    DirectOscRules::Argument argument;

    // makeArgument can also decline the value, in which case no message goes out.
    if (output == nullptr || ! message.has_value() || ! directedOSC.makeArgument ((double) v, argument))
        return;

    // A type other than integer or string is sent as a float.
    switch (argument.type)
    {
        case DirectOscRules::Type::integerType: message->addInt32 (argument.intValue); break;
        case DirectOscRules::Type::stringType:  message->addString (argument.stringValue); break;
        default:                                message->addFloat32 (argument.floatValue); break;
    }

    output->sendMessage (*message, directedOSCIPAddress, directedOSCPort);
}

// An invalid pattern is ignored and the old one stays. An empty one is accepted and stops the
// directed message in sendDirectedOSC.
void WidgetBinding::setDirectedOSCAddressPattern (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty() || validateOscAddress (trimmed, false))
        directedOSCAddressPattern = trimmed;
}

// Unlike an invalid pattern, an invalid IP address also switches the directed message off, while
// the old address stays stored.
void WidgetBinding::setDirectedOSCIPAddress (const juce::String& address)
{
    const auto trimmed = address.trim();

    if (trimmed.isEmpty() || isValidIpAddress (trimmed))
        directedOSCIPAddress = trimmed;
    else
        enableDirectedOSC = false;
}

void WidgetBinding::setDirectedOSCTargetName (const juce::String& name)
{
    // A blank name is stored as empty; another is kept as entered, spaces included. The lookup
    // follows at once, so a known target's address and port take effect here.
    directedOSCTargetName = name.trim().isNotEmpty() ? name : juce::String();
    refreshDirectedOSCTarget();
}

void WidgetBinding::refreshDirectedOSCTarget()
{
    auto* output = WidgetOSCOutput::get();
    juce::String address;
    int port = 0;

    // With no name, no output or an unknown target, the present address and port stay in use.
    if (directedOSCTargetName.trim().isEmpty() || output == nullptr || ! output->lookUpTarget (directedOSCTargetName, address, port))
        return;

    setDirectedOSCIPAddress (address);

    // Port 8000 is taken over; port 80 lies below the accepted range, so the old port stays and
    // the message is switched off.
    if (port >= 1024 && port <= 65535)
        directedOSCPort = port;
    else
        enableDirectedOSC = false;
}

void WidgetBinding::writeDirectedOSCXml (juce::XmlElement& e) const
{
    e.setAttribute ("enableDirectedOSC", enableDirectedOSC ? "1" : "0");
    e.setAttribute ("directedOSCAddressPattern", directedOSCAddressPattern);
    e.setAttribute ("directedOSCIPAddress", directedOSCIPAddress);
    e.setAttribute ("directedOSCPort", directedOSCPort);
    e.setAttribute ("directedOSCTargetName", directedOSCTargetName);
    // The type is stored as a number, so the enumerators of DirectOscRules::Type must keep their
    // values for saved documents to read back the same.
    e.setAttribute ("widgetDirectedOSCType", (int) directedOSC.type);
    e.setAttribute ("widgetDirectedMinIntValue", directedOSC.minInt);
    e.setAttribute ("widgetDirectedMaxIntValue", directedOSC.maxInt);
    e.setAttribute ("widgetDirectedMinDoubleValue", directedOSC.minDouble);
    e.setAttribute ("widgetDirectedMaxDoubleValue", directedOSC.maxDouble);
    // Encoding lets one attribute hold the whole list with its line feeds; decodeStringList
    // reverses it.
    e.setAttribute ("widgetDirectedStringListValue", encodeStringList (directedOSC.strings));
}

// The order of the steps counts. The saved IP address and port are read first, then the target
// name, whose lookup replaces them if the target is known.
void WidgetBinding::readDirectedOSCXml (const juce::XmlElement& e)
{
    setDirectedOSCAddressPattern (e.getStringAttribute ("directedOSCAddressPattern"));
    setDirectedOSCIPAddress (e.getStringAttribute ("directedOSCIPAddress"));

    // A missing port reads as 8020; one outside the range leaves the present port.
    if (const int port = readInt (e, "directedOSCPort", 8020); port >= 1024 && port <= 65535)
        directedOSCPort = port;

    setDirectedOSCTargetName (e.getStringAttribute ("directedOSCTargetName"));
    // Worked out after the setters, so it tests the pattern and IP address they have settled on,
    // including an address that came from the named target.
    enableDirectedOSC = e.getBoolAttribute ("enableDirectedOSC", false)
                         && validateOscAddress (directedOSCAddressPattern, false)
                         && isValidIpAddress (directedOSCIPAddress);

    // What the directed message carries.
    directedOSC.type = (DirectOscRules::Type) juce::jlimit (0, 3, readInt (e, "widgetDirectedOSCType", 0));
    // Without these attributes integers run from 0 to 127 and doubles from 0.0 to 1.0.
    directedOSC.minInt = readInt (e, "widgetDirectedMinIntValue", 0);
    directedOSC.maxInt = readInt (e, "widgetDirectedMaxIntValue", 127);
    directedOSC.minDouble = readDouble (e, "widgetDirectedMinDoubleValue", 0.0);
    directedOSC.maxDouble = readDouble (e, "widgetDirectedMaxDoubleValue", 1.0);
    directedOSC.strings = decodeStringList (e.getStringAttribute ("widgetDirectedStringListValue"));
}

//==============================================================================
// Reflected MIDI

void WidgetBinding::sendReflectedMidi (float v, bool force)
{
    if (! reflectMIDIOn || reflectMIDI.isEmpty())
        return;

    // An unchanged value is sent again when forced or when it counts as pressed, as for OSC.
    if (v == lastReflectedValue && ! force && ! widget.isPressedValue (v))
        return;

    lastReflectedValue = v;
    const auto u = widget.valueState().getModel().turnsMidiOver() ? 1.0f - v : v;

    const auto& learnedMessage = widget.learnedMessage;
    const auto* learned = learnedMessage.getRawData();
    const auto learnedSize = learnedMessage.getRawDataSize();
    // The learned message serves as the template: its status byte gives the message type and
    // channel, its first data byte the note or controller number. With nothing learned the status
    // is 0 and the last branch below returns without sending.
    auto status = learnedSize > 0 ? (int) learned[0] : 0;
    const auto data1 = learnedSize > 1 ? (int) learned[1] : 0;

    if (learnedMessage.isNoteOn (false))
        status = 0x90 | (status & 0x0f);

    juce::MidiMessage message;

    if ((status & 0xf0) == 0xe0)
    {
        // Pitch bend carries 14 bits, low seven first. A value of 0.5 gives 8191, which is sent as
        // 127 and 63; a value of 1 gives 127 and 127.
        const auto bend = (int) (u * 16383.0f);
        message = juce::MidiMessage (status, bend & 0x7f, (bend >> 7) & 0x7f);
    }
    else if (status >= 0x80 && status < 0xf0)
    {
        // The value goes into the second data byte. A learned controller 7 on channel 1 (B0 07) at
        // 0.5 becomes B0 07 3F, as 63.5 is cut to 63.
        message = juce::MidiMessage (status, data1 & 0x7f, juce::jlimit (0, 127, (int) (u * 127.0f)));
    }
    else
    {
        return;
    }

    WidgetHost::get().sendReflectedMidi (reflectMIDI, message);
}

// Works out again which MIDI output receives the reflected messages, from the widget's input
// device and the current rig. With reflection off the stored output is left alone.
void WidgetBinding::refreshReflectOutputFromRig()
{
    if (reflectMIDIOn)
    {
        // Without an input device there is nothing to look up, and the empty name makes
        // sendReflectedMidi return early.
        if (widget.midiDevice.isEmpty())
        {
            reflectMIDI.clear();
        }
        else
        {
            // The published snapshot: read without recording an association, so that a
            // learn on a MIDI input thread never writes the rig setup.
            const RigManager::SnapshotReader rigs;

            // With no current rig the output chosen earlier stays.
            if (const auto* rig = rigs.currentRig())
            {
                auto* rackspace = widget.owningRackSpace;
                // Without a listener the lookup gets an empty list of output names.
                auto* listener = rackspace != nullptr ? MIDIControlListener::find (rackspace->getContext()) : nullptr;
                reflectMIDI = rig->findAssociatedMidiOutput (widget.midiDevice, reflectMIDI,
                                                             listener != nullptr ? listener->getHost().getMidiOutputNames() : juce::StringArray());
            }
        }
    }

    // Reset even when reflection is off, so the next value passes the comparison in
    // sendReflectedMidi and reaches the newly chosen output.
    lastReflectedValue = -1.0f;
}
