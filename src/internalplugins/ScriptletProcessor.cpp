/*
 * Turns a script into a MIDI block: incoming messages are offered to the script's callbacks
 * through the router, and what passes is merged with the MIDI the script sent. That outgoing MIDI
 * waits in one of two places, the collector for short delays and the locked scheduled queue for
 * longer ones, and processBlock empties both into the block's output. Parameter changes from the
 * host, the editor or the script meet in changeParameter, which stores the value and posts the
 * script's change callback. Restoring a state has a fixed order: source and user variables,
 * compile, stored values and placeholder names, then initialization. The routingEnabled flag gates
 * the router, so it goes off before the router is reset and on only after it is rebuilt.
 */
#include "internalplugins/ScriptletProcessor.h"
#include "base/DocumentNames.h"
#include "base/XmlFileReader.h"
#include "internalplugins/ScriptletProcessorEditor.h"
#include "midi/MyMidiMessageCollector.h"
#include "engine/EngineContext.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"
#include "base/DialogService.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "script/vm/FunctionGeneratorManager.h"
#include "script/vm/KVSRTObjectRegistry.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

namespace
{
    using ParamKind = ScriptletProcessorParameter::Kind;

    KVScriptletBlock::ParameterKind toBlockKind (ParamKind kind) noexcept
    {
        // There is no default case, so a kind without a line of its own ends at the return below
        // and reads as none to the script.
        switch (kind)
        {
            case ParamKind::direct:      return KVScriptletBlock::ParameterKind::direct;
            case ParamKind::subRange:    return KVScriptletBlock::ParameterKind::subRange;
            case ParamKind::discrete:    return KVScriptletBlock::ParameterKind::discrete;
            case ParamKind::nameOnly:    break;
        }

        // A placeholder is no declaration the script can use.
        return KVScriptletBlock::ParameterKind::none;
    }
}

ScriptletProcessor::ScriptletProcessor()
    : InternalPlugin (BusesProperties().withOutput ("Output", juce::AudioChannelSet::mono(), true)),
      KVScriptManager ("Scriptlet")
{
    // These functions lead from a parameter object back to the block by index. The setter goes
    // through applyHostValue and not setParameter, which would tell the listeners a second time.
    parameterAccess.get = [this] (int i) { return getParameter (i); };
    parameterAccess.set = [this] (int i, float v) { applyHostValue (i, v); };
    parameterAccess.name = [this] (int i) { return parameters.getParameterName (i); };
    parameterAccess.text = [this] (int i) { return parameters.getParameterText (i); };

    // Made once: the list is never resized while other threads read it.
    for (int i = 0; i < ScriptletProcessorParameterManager::maxSlots; ++i)
        addHostedParameter (std::make_unique<IndexedBlockParameter> (parameterAccess, i));

    router.runtimeEngine = &getRuntimeEngine();
    // The memory is taken here because processBlock fills this buffer on the audio thread, where
    // an allocation could stall the sound.
    staging.ensureSize ((size_t) ScriptletOutputCollector::capacityBytes);
    // With several base classes the KVScriptletBlock part may have another address than the block
    // itself, so adding and removing must use the same cast to name the same entry.
    KVSRTObjectRegistry::add (static_cast<KVScriptletBlock*> (this), KVSRTObjectRegistry::Kind::scriptlet);
}

ScriptletProcessor::~ScriptletProcessor()
{
    // Leaving the registry comes first, so that the block can no longer be looked up there while
    // it is being taken apart.
    KVSRTObjectRegistry::remove (static_cast<KVScriptletBlock*> (this));

    // No run of the script may reach the block's parts while they go.
    detachLifeline();
    // The request alone returns while a callback may still be running. The wait after it keeps the
    // members alive until that run has ended.
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();
    routingEnabled = false;
}

void ScriptletProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    describe (d, getName(), "Scriptlet", "MIDI Utility", "424272", 424252,
              getTotalNumInputChannels(), getTotalNumOutputChannels());
}

//==============================================================================
void ScriptletProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // Zero inputs: the block takes no audio, and its output channels only ever carry silence.
    setPlayConfigDetails (0, getTotalNumOutputChannels(), newSampleRate, maximumBlockSize);
    // Both values are atomic because scheduleMidiMessage reads them on other threads. Until they
    // are set here they hold -1 and 0.0, which sends each message to the scheduled queue.
    blockSize = maximumBlockSize;
    sampleRate = newSampleRate;
    collector.reset (newSampleRate);

    // Another thread may be pushing at this moment, so the queue is emptied under its lock.
    // Messages still waiting are dropped, those queued before the first prepare included.
    const juce::SpinLock::ScopedLockType l (scheduledLock);
    scheduled.clear();
}

void ScriptletProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // The block makes no sound of its own, and the host's buffer may arrive with old samples in
    // it.
    buffer.clear();

    if (! routingEnabled.load())
    {
        // With no script bound, no message can be taken, so all count as unhandled: blocking
        // empties the buffer, otherwise it goes through untouched.
        if (blockUnhandledEvents.load())
            midi.clear();

        return;
    }

    // Read once, so that a switch flipped during the block cannot treat its messages in two ways.
    const auto blocking = blockUnhandledEvents.load();
    // One time serves the whole block, both as the stamp of dispatched messages and as the limit
    // for what is due.
    const auto nowMs = MyMidiMessageCollector::nowMs();
    staging.clear();

    // Taken messages go to the script (as copies on the callback thread); the rest
    // pass where they were in the block, unless blocking drops them.
    for (const auto metadata : midi)
    {
        bool taken = false;

        // Sysex goes to the router as raw bytes, because a MidiMessage of that length would
        // allocate memory on the audio thread.
        if (metadata.numBytes > 0 && metadata.data[0] == 0xf0)
        {
            taken = router.dispatchSysex (metadata.data, metadata.numBytes);
        }
        else if (metadata.numBytes > 0)
        {
            // The clock counts milliseconds and a MidiMessage is stamped in seconds: 1500 ms
            // becomes 1.5.
            const juce::MidiMessage message (metadata.data, metadata.numBytes, nowMs * 0.001);
            taken = MidiEventScriptCallbackSystem::dispatch (&router, message);
        }

        // What passes is gathered in staging, because midi is still being iterated and must not
        // change under the loop.
        if (! taken && ! blocking)
            ScriptletOutputCollector::addWithinCapacity (staging, metadata.data, metadata.numBytes, metadata.samplePosition);
    }

    // Scheduled messages that fall due leave in this block; a queue being filled right
    // now is looked at again in the next block.
    for (;;)
    {
        // The lock is tried anew for each entry and held for one pass only, so the audio thread
        // never waits and a thread that wants to push gets its chance between entries.
        const juce::SpinLock::ScopedTryLockType l (scheduledLock);

        if (! l.isLocked() || ! scheduled.hasDueEntry (nowMs))
            break;

        const auto& entry = scheduled.pop();
        // Due messages go to sample 0, the start of the block, however long before it they fell
        // due.
        ScriptletOutputCollector::addWithinCapacity (staging, entry.message.getRawData(), entry.message.getRawDataSize(), 0);
    }

    // This comes after the loops, so the script's immediate output joins the passed and due
    // messages already in staging.
    collector.removeNextBlockOfMessages (staging, buffer.getNumSamples());

    // The loop over midi has ended, so its contents can now be replaced. The -1 stands for no end
    // limit, so the whole of staging is copied at its own positions.
    midi.clear();
    midi.addEvents (staging, 0, -1, 0);

    // The script's answers to this block's messages leave in a later block.
    router.wakePump();
}

//==============================================================================
bool ScriptletProcessor::scheduleMidiMessage (const juce::MidiMessage& message, double delayMs)
{
    const auto nowMs = MyMidiMessageCollector::nowMs();
    // The queue sorts out what is due in milliseconds, while the stamp is in seconds: at 5000 ms
    // with a delay of 250, dueMs is 5250 and the stamp 5.25.
    const auto dueMs = nowMs + delayMs;
    auto stamped = message;
    stamped.setTimeStamp (dueMs * 0.001);

    const auto size = blockSize.load();
    const auto rate = sampleRate.load();

    // A block of 512 samples at 48000 Hz lasts about 10.67 ms, so a delay of 10 goes to the
    // collector and one of 20 to the queue. The two checks in front guard the division and hold
    // messages back for the queue until prepareToPlay has run.
    if (size > 0 && rate > 0.0 && delayMs <= (double) size / rate * 1000.0)
        return collector.add (stamped);

    bool pushed = false;

    {
        // The scope ends before the log line is built, since processBlock gives up on the queue
        // for a whole block when it finds the lock taken.
        const juce::SpinLock::ScopedLockType l (scheduledLock);
        pushed = scheduled.push (stamped, dueMs, false);
    }

    // The exchange lets only the first drop write a line, so a script that floods the queue does
    // not flood the log as well. clearMidiQueues arms it again.
    if (! pushed && ! scheduledFullLogged.exchange (true))
        ScriptRuntimeLog::postScriptLogLine (getMessagePrefix() + "The scheduled MIDI queue is full ("
                                               + juce::String (scheduledCapacity) + " messages): messages are dropped", true);

    return pushed;
}

int ScriptletProcessor::getNumScheduledMessages() const
{
    const juce::SpinLock::ScopedLockType l (scheduledLock);
    return scheduled.size();
}

void ScriptletProcessor::clearMidiQueues()
{
    {
        const juce::SpinLock::ScopedLockType l (scheduledLock);
        scheduled.clear();
    }

    // What the script sent for now still leaves: the notes an ending script
    // releases as its objects go (an auto sustainer's) must not be lost.
    scheduledFullLogged = false;
}

//==============================================================================
// Parameters.

int ScriptletProcessor::getNumParameters()
{
    return parameters.getNumSlots();
}

float ScriptletProcessor::getParameter (int index)
{
    return (float) parameters.getValue (index);
}

const juce::String ScriptletProcessor::getParameterName (int index)
{
    return parameters.getParameterName (index);
}

const juce::String ScriptletProcessor::getParameterText (int index)
{
    return parameters.getParameterText (index);
}

bool ScriptletProcessor::changeParameter (int index, float newValue)
{
    // The same value (as a float; NaN is never the same) changes nothing at all.
    if (newValue == getParameter (index))
        return false;

    // The callback is posted only when the manager reports a change, and an address of -1 means
    // the script has no callback for this slot.
    if (parameters.changeValue (index, (double) newValue))
    {
        const auto address = parameters.getCallbackAddress (index);

        if (address != -1)
            router.postParameterCallback (address, index, parameters.getCallbackIndex (index));
    }

    return true;
}

void ScriptletProcessor::applyHostValue (int index, float value)
{
    // The parameter object tells its listeners itself.
    changeParameter (index, value);
}

void ScriptletProcessor::setParameter (int index, float newValue)
{
    if (! changeParameter (index, newValue))
        return;

    // The list of parameter objects always has maxSlots entries, so the index is held against the
    // declared slots instead. One outside them tells nobody.
    if (juce::isPositiveAndBelow (index, parameters.getNumSlots()))
        if (auto* parameter = getParameters()[index])
            parameter->sendValueChangedMessageToListeners (newValue);
}

void ScriptletProcessor::replaceDeclaration (int index, const std::function<std::unique_ptr<ScriptletProcessorParameter> (const ScriptletProcessorParameter&)>& make)
{
    // The replacement is built inside read, while the old declaration can be looked at, and put in
    // place only once read has returned. An empty slot gives null and stays empty.
    auto replacement = parameters.read (index, [&make] (const ScriptletProcessorParameter* p)
    {
        return p != nullptr ? make (*p) : std::unique_ptr<ScriptletProcessorParameter>();
    });

    if (replacement == nullptr)
        return;

    parameters.replaceDeclaration (index, std::move (replacement));
}

void ScriptletProcessor::clearParameterSlot (int index)
{
    parameters.clearParameterSlot (index);
}

void ScriptletProcessor::createParameter (int index, ParameterKind kind, const juce::String& name,
                                          int minimum, int maximum, const juce::StringArray& texts)
{
    auto declarationKind = ParamKind::direct;

    // Kind none leaves the slot as it was. Clearing a slot is the work of clearParameterSlot.
    if (kind == ParameterKind::subRange)
        declarationKind = ParamKind::subRange;
    else if (kind == ParameterKind::discrete)
        declarationKind = ParamKind::discrete;
    else if (kind != ParameterKind::direct)
        return;

    parameters.setDeclaration (index, std::make_unique<ScriptletProcessorParameter> (declarationKind, name, juce::String(),
                                                                                     minimum, maximum, texts));
}

KVScriptletBlock::ParameterKind ScriptletProcessor::getParameterKind (int index) const
{
    // Left unset on purpose of the call below: it is read only when getKind returns true. A
    // placeholder slot is found but still answers none.
    ParamKind kind;
    return parameters.getKind (index, kind) ? toBlockKind (kind) : ParameterKind::none;
}

float ScriptletProcessor::getParameterValue (int index) const
{
    return (float) parameters.getValue (index);
}

bool ScriptletProcessor::getSubRange (int index, int& minimum, int& maximum) const
{
    return parameters.read (index, [&] (const ScriptletProcessorParameter* p)
    {
        // On false, the caller's minimum and maximum are not written, so they keep what they held
        // before.
        if (p == nullptr || p->kind != ParamKind::subRange)
            return false;

        minimum = p->low;
        maximum = p->high;
        return true;
    });
}

juce::StringArray ScriptletProcessor::getDiscreteTexts (int index) const
{
    return parameters.read (index, [] (const ScriptletProcessorParameter* p)
    {
        return p != nullptr && p->kind == ParamKind::discrete ? p->choices : juce::StringArray();
    });
}

bool ScriptletProcessor::setSubRangeParameterValue (int index, int value)
{
    int low = 0, high = 0;

    if (! getSubRange (index, low, high))
        return false;

    // With a range of 10 to 20, the value 15 gives 0.5 and 25 is limited to 1.0. A range of one
    // value gives 0.0, which avoids dividing by zero.
    const auto normalised = low == high ? 0.0 : juce::jlimit (0.0, 1.0, (double) (value - low) / (double) (high - low));
    setParameter (index, (float) normalised);
    return true;
}

bool ScriptletProcessor::getDiscreteParameterValue (int index, const juce::String& choice, double& normalisedValue) const
{
    return parameters.getDiscreteParameterValue (index, choice, normalisedValue);
}

void ScriptletProcessor::setParameterFirstIndex (int index, int firstIndex)
{
    parameters.setFirstIndex (index, firstIndex);
}

void ScriptletProcessor::setParameterSecondText (int index, const juce::String& text)
{
    replaceDeclaration (index, [&text] (const ScriptletProcessorParameter& p)
    {
        // A declaration is replaced as a whole, so the kind, name, range and choices are carried
        // over and only the second text differs.
        return std::make_unique<ScriptletProcessorParameter> (p.kind, p.name, text, p.low, p.high, p.choices);
    });
}

void ScriptletProcessor::setParameterCallbackIndex (int index, int callbackIndex)
{
    parameters.setCallbackIndex (index, callbackIndex);
}

void ScriptletProcessor::setParameterTextOverride (int index, const juce::String& text)
{
    if (parameters.read (index, [] (const ScriptletProcessorParameter* p) { return p != nullptr; }))
        parameters.setOverrideText (index, text);

    // The value has not changed, but sending it again makes listeners ask for the text anew.
    if (juce::isPositiveAndBelow (index, parameters.getNumSlots()))
        if (auto* parameter = getParameters()[index])
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void ScriptletProcessor::broadcastParameters()
{
    for (int i = 0; i < parameters.getNumSlots(); ++i)
    {
        // The callback is posted directly, because going through setParameter with the current
        // value would stop at the equality check and do nothing.
        const auto address = parameters.getCallbackAddress (i);

        if (address != -1)
            router.postParameterCallback (address, i, parameters.getCallbackIndex (i));

        if (auto* parameter = getParameters()[i])
            parameter->sendValueChangedMessageToListeners (getParameter (i));
    }
}

void ScriptletProcessor::resolveOwnerCallbacks()
{
    auto& engine = getRuntimeEngine();

    for (int i = 0; i < parameters.getNumSlots(); ++i)
    {
        int address = -1, extra = 0;

        // Slot 3 looks for "$Param_3_pluginParameterChange". Empty slots are skipped, and a slot
        // whose function is not found keeps the address it had.
        if (parameters.read (i, [] (const ScriptletProcessorParameter* p) { return p != nullptr; })
             && engine.findCallbackFunction ("$Param_" + juce::String (i) + "_pluginParameterChange", address, extra))
            parameters.setCallbackAddress (i, address);
    }
}

void ScriptletProcessor::applyStoredParameterValues()
{
    // Addresses come first, since setParameter below posts a callback only for a slot that already
    // has one.
    resolveOwnerCallbacks();

    std::map<int, double> stored;
    // Swapping empties the member, so the restored values are applied once and a later call cannot
    // bring them back over newer ones.
    std::swap (stored, storedParameterValues);

    for (auto& [index, value] : stored)
        if (index < getNumParameters())
            setParameter (index, (float) value);

    notifyParameterListChanged();
}

//==============================================================================
// Texts and user variables.

juce::String ScriptletProcessor::getDisplayMessage() const
{
    const juce::ScopedLock sl (textLock);
    return displayMessage;
}

void ScriptletProcessor::setDisplayMessage (const juce::String& text)
{
    {
        // The lock covers the assignment alone, so it is not held while the editor is updated
        // below.
        const juce::ScopedLock sl (textLock);
        displayMessage = text;
    }

    notifyDisplayMessageChanged();
}

juce::String ScriptletProcessor::getInfoMessage() const
{
    const juce::ScopedLock sl (textLock);
    return infoMessage;
}

void ScriptletProcessor::setInfoMessage (const juce::String& text)
{
    const juce::ScopedLock sl (textLock);
    infoMessage = text;
}

juce::String ScriptletProcessor::getUserVariableValue (const juce::String& name) const
{
    const juce::ScopedLock sl (variablesLock);
    auto found = userVariables.find (name);
    return found != userVariables.end() ? found->second : juce::String();
}

std::map<juce::String, juce::String> ScriptletProcessor::getUserVariables() const
{
    const juce::ScopedLock sl (variablesLock);
    // The caller gets a copy and can iterate over it without the lock while another thread
    // replaces the map.
    return userVariables;
}

void ScriptletProcessor::setUserVariables (const std::map<juce::String, juce::String>& variables)
{
    const juce::ScopedLock sl (variablesLock);
    // The whole map is replaced, so a variable missing from the new one is gone.
    userVariables = variables;
}

//==============================================================================
// The script owner.

KVScriptRackspace* ScriptletProcessor::getOwningRackSpace()
{
    return owningRackSpace;
}

void ScriptletProcessor::prepareForCompile()
{
    KVScriptManager::prepareForCompile();
    // Off before the reset, so a block of audio that starts from here on passes its MIDI without
    // asking the router.
    routingEnabled = false;
    router.reset();
    clearMidiQueues();
}

void ScriptletProcessor::bindEventSources()
{
    router.runtimeEngine = &getRuntimeEngine();
    router.rebuild ("this");
    // Set last, so the audio thread does not dispatch into tables that are still being rebuilt.
    routingEnabled = true;
}

void ScriptletProcessor::releaseEventSources()
{
    KVScriptManager::releaseEventSources();
    routingEnabled = false;

    // A run-time error releases on the script thread: the tables are rebuilt on the
    // message thread only, and routing is off meanwhile.
    if (juce::MessageManager::existsAndIsCurrentThread())
        router.reset();

    parameters.deleteAllParameters();
    clearMidiQueues();
    // This posts to the message thread, which matters because a release can also come from the
    // script thread, where the editor must not be touched.
    notifyParameterListChanged();
}

void ScriptletProcessor::markOwnerChanged()
{
    // A block outside a gig has no document to mark, so nothing happens.
    if (auto* context = findContext())
        if (auto* g = context->findGig())
            g->markDocumentChanged();
}

void ScriptletProcessor::rackspaceActivated()
{
    queueCallback (activateCallback, "$activate");
}

void ScriptletProcessor::rackspaceDeactivated()
{
    // The timer stops before the callback is queued.
    stopGeneratorTimer();
    queueCallback (deactivateCallback, "$deactivate");
}

void ScriptletProcessor::blockDuplicated()
{
    CompileResult result;
    // Passing true also starts the script, unlike compileOnLoad, where setStateInformation starts
    // it later through runInitialization.
    compile (result, true);
}

bool ScriptletProcessor::compileOnLoad()
{
    // A block outside any rackspace (not loaded as part of a gig) goes by the options'
    // defaults.
    auto* context = findContext();

    if (context != nullptr && context->state().scriptingDisabled.load())
        return false;

    CompileResult result;
    compile (result, false);

    const bool ignoreErrors = context != nullptr ? context->getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading)
                                                 : OptionKeys::readBool (juce::PropertySet(), OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading);

    if (result.status == CompileStatus::failed && ! ignoreErrors)
    {
        const auto title = "Script error in plugin: " + blockName;
        const auto text = "The script associated with this Scriptlet has errors and cannot be compiled.\n\n"
                          "After the gigfile has finished loading, please review the script for this Scriptlet.\n\n"
                          + result.message;

        // The box is posted and not shown at once, so it does not hold up the loading. Only the
        // two texts are captured, so the block may be gone by the time it appears.
        juce::MessageManager::callAsync ([title, text] { DialogService::showMessage (DialogService::Icon::warning, title, text); });
    }

    // Ignoring errors silences the box and nothing more: a script that failed still returns false,
    // and the restore stops there.
    return result.status == CompileStatus::succeeded;
}

//==============================================================================
// State.

void ScriptletProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement state (DocumentNames::internalBlockState);
    state.setAttribute ("BlockUnhandledEvents", blockUnhandledEvents.load() ? 1 : 0);

    for (int i = 0; i < parameters.getNumSlots(); ++i)
    {
        // Numbering runs from 0 without gaps, which the restore relies on, as it stops at the
        // first number missing.
        state.setAttribute ("ParamNum" + juce::String (i), (double) getParameter (i));
        state.setAttribute ("ParamName" + juce::String (i), parameters.getParameterName (i));
    }

    state.createNewChildElement (DocumentNames::scriptContent)->addTextElement (getSourceForDocument());

    auto* variables = state.createNewChildElement (DocumentNames::scriptUserVariables);

    for (auto& [name, value] : getUserVariables())
        if (juce::XmlElement::isValidXmlName (name))
            variables->setAttribute (name, value);

    copyXmlToBinary (state, destData);
}

void ScriptletProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A negative size would turn into a huge one when cast to size_t, so it is raised to 0 first.
    const auto xml = parseXmlStateBlock (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr)
        return;

    if (xml->hasTagName (DocumentNames::internalBlockState))
        blockUnhandledEvents = xml->getBoolAttribute ("BlockUnhandledEvents", false);

    // A state without this element leaves the present source in place.
    if (auto* content = xml->getChildByName (DocumentNames::scriptContent))
        setSource (content->getAllSubText());

    std::map<juce::String, juce::String> variables;

    if (auto* element = xml->getChildByName (DocumentNames::scriptUserVariables))
        for (int i = 0; i < element->getNumAttributes(); ++i)
            variables[element->getAttributeName (i)] = element->getAttributeValue (i);

    setUserVariables (variables);
    // Emptied before the compile, so that a script which fails to compile does not leave values
    // from an earlier state waiting.
    storedParameterValues.clear();

    if (! compileOnLoad())
        return;

    // Kept aside and not set now, because the script has yet to declare its parameters.
    // applyStoredParameterValues takes them up.
    for (int d = 0; xml->hasAttribute ("ParamNum" + juce::String (d)); ++d)
        storedParameterValues[d] = xml->getDoubleAttribute ("ParamNum" + juce::String (d), 0.0);

    for (int i = 0; xml->hasAttribute ("ParamName" + juce::String (i)); ++i)
    {
        if (i >= ScriptletProcessorParameterManager::maxSlots)
            break;

        // Placeholders keep the saved names in their slots until the script declares its own, and
        // have to be there before initialization runs.
        parameters.setDeclaration (i, std::make_unique<ScriptletProcessorParameter> (ParamKind::nameOnly, xml->getStringAttribute ("ParamName" + juce::String (i)), juce::String()));
    }

    runInitialization();
}

//==============================================================================
// The editor.

bool ScriptletProcessor::hasEditor() const
{
    return true;
}

juce::AudioProcessorEditor* ScriptletProcessor::createEditor()
{
    return new ScriptletProcessorEditor (*this);
}

void ScriptletProcessor::notifyParameterListChanged()
{
    // The lifeline is captured in place of a plain pointer, because the block may be deleted
    // before the message is delivered.
    juce::MessageManager::callAsync ([weak = getLifeline()]
    {
        weak->callAs<ScriptletProcessor> ([] (ScriptletProcessor& block)
        {
            if (auto* editor = dynamic_cast<ScriptletProcessorEditor*> (block.getActiveEditor()))
                editor->rebuildParameterRows();
        });
    });
}

void ScriptletProcessor::notifyDisplayMessageChanged()
{
    // With no editor open the cast gives null and nothing is shown. An editor takes the text from
    // the block through the same getter.
    if (auto* editor = dynamic_cast<ScriptletProcessorEditor*> (getActiveEditor()))
        editor->setDisplayMessage (getDisplayMessage());
}
