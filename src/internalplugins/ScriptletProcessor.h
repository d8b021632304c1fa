#pragma once

#include "engine/InternalPlugin.h"
#include "internalplugins/ScriptletCallbackRouter.h"
#include "internalplugins/ScriptletOutputCollector.h"
#include "internalplugins/ScriptletProcessorParameterManager.h"
#include "midi/IndexedBlockParameter.h"
#include "midi/MidiMessagePriorityQueue.h"
#include "scripthost/KVScriptManager.h"
#include "script/vm/KVScriptletBlock.h"

#include <atomic>
#include <map>

/**
    The Scriptlet block: a MIDI block whose behaviour is a script of its own.

    Every MIDI message reaching the block is offered to the script's MIDI callbacks by
    its status byte; a message a callback takes goes no further (the callback runs on
    the script callback thread with a copy), the rest passes to the output, or is
    dropped while "block unhandled" is on. The script sends MIDI out of the block now
    or later (the output collector and the scheduled queue), declares parameters that
    widgets, OSC and the host see as the block's plug-in parameters, and reads the
    user variables the performer edits.

    The block is a script owner of kind "Scriptlet": its script is compiled when its
    state is restored (without the box when "KVScript_IgnoreScriptErrorsWhenLoading"
    is on), when it is duplicated, and from its script editor.

    The plug-in parameter objects have a fixed number (the slot capacity), made once:
    no thread ever reads a parameter list being resized. getNumParameters answers the
    number of slots the script declared.

    Threads: processBlock on the audio thread (no allocation, no lock it may wait for:
    the collector and the scheduled queue are only tried); parameters are set on any
    thread; the script's output arrives on "KVScriptRT"; state, compiles and the
    editor on the message thread.
*/
class ScriptletProcessor : public InternalPlugin,
                           public KVScriptManager,
                           public KVScriptletBlock
{
public:
    ScriptletProcessor();
    ~ScriptletProcessor() override;

    //==============================================================================
    // The plug-in.
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    const juce::String getName() const override                 { return "Scriptlet"; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using InternalPlugin::processBlock;
    double getTailLengthSeconds() const override                { return 0.0; }
    bool acceptsMidi() const override                           { return true; }
    bool producesMidi() const override                          { return true; }
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    void fillInPluginDescription (juce::PluginDescription& description) const override;
    bool isBusesLayoutSupported (const BusesLayout&) const override   { return true; }

    int getNumParameters() override;
    float getParameter (int index) override;
    void setParameter (int index, float newValue) override;
    const juce::String getParameterName (int index) override;
    const juce::String getParameterText (int index) override;

    //==============================================================================
    // What the rackspace asks of an internal block.
    void releaseScriptBindings() override                       { clearOwnerCallbacks(); }
    bool wantsUnthrottledParameterUpdates (int) override        { return true; }
    bool supportsSoundDesigner() override                       { return true; }
    void rackspaceActivated() override;
    void rackspaceDeactivated() override;
    void blockDuplicated() override;

    //==============================================================================
    // The script owner.
    ScriptOwnerKind getScriptOwnerKind() const override         { return ScriptOwnerKind::scriptlet; }
    juce::String getScriptOwnerName() const override            { return blockName; }
    KVScriptRackspace* getOwningRackSpace() override;
    KVScriptletBlock* getScriptletBlock() override              { return this; }
    void prepareForCompile() override;
    void bindEventSources() override;
    void applyStoredParameterValues() override;
    void releaseEventSources() override;
    void markOwnerChanged() override;
    void resolveOwnerCallbacks() override;

    /** Compiles the restored script without starting it; shows "Script error in
        plugin: " unless the option says to ignore script errors when loading. False
        without compiling while scripting is disabled for this run. Message thread. */
    bool compileOnLoad();

    //==============================================================================
    // The script's parameters (KVScriptletBlock).
    void clearParameterSlot (int index) override;
    void createParameter (int index, ParameterKind kind, const juce::String& name,
                          int minimum, int maximum, const juce::StringArray& texts) override;
    ParameterKind getParameterKind (int index) const override;
    float getParameterValue (int index) const override;
    void setParameterValue (int index, float value) override    { setParameter (index, value); }
    bool getSubRange (int index, int& minimum, int& maximum) const override;
    juce::StringArray getDiscreteTexts (int index) const override;
    bool setSubRangeParameterValue (int index, int value) override;
    bool getDiscreteParameterValue (int index, const juce::String& choice, double& normalisedValue) const override;
    void setParameterFirstIndex (int index, int firstIndex) override;
    void setParameterSecondText (int index, const juce::String& text) override;
    void setParameterCallbackIndex (int index, int callbackIndex) override;

    ScriptletProcessorParameterManager& getParameterManager() noexcept     { return parameters; }

    /** The override text of a slot, then every widget bound to the block refreshes
        its caption. Message thread. */
    void setParameterTextOverride (int index, const juce::String& text);

    /** Runs each parameter's change callback and tells the listeners its value, as a
        change would. Any thread but the audio thread. */
    void broadcastParameters();

    //==============================================================================
    // Texts, user variables and the switch.
    juce::String getDisplayMessage() const;
    void setDisplayMessage (const juce::String& text);    ///< message thread
    juce::String getInfoMessage() const;
    void setInfoMessage (const juce::String& text);       ///< any thread

    /** The value of the user variable of that exact name; empty when there is none. */
    juce::String getUserVariableValue (const juce::String& name) const;
    std::map<juce::String, juce::String> getUserVariables() const;
    void setUserVariables (const std::map<juce::String, juce::String>& variables);

    std::atomic<bool> blockUnhandledEvents { false };

    //==============================================================================
    // MIDI out of the block.

    /** Stamps the message now + delay: a delay not longer than one block goes into the
        output collector, a longer one (or any before the first prepare) into the
        scheduled queue. False when the message was dropped (full). Any thread but the
        audio thread. */
    bool scheduleMidiMessage (const juce::MidiMessage& message, double delayMs) override;

    /** Messages waiting in the scheduled queue (tests). */
    int getNumScheduledMessages() const;

    /** Whether a loaded script is bound to the block's MIDI. */
    bool isRoutingEnabled() const noexcept                      { return routingEnabled.load(); }

    /** The router of the script's callbacks (tests deliver its jobs at once). */
    ScriptletCallbackRouter& getCallbackRouter() noexcept       { return router; }

    static constexpr int scheduledCapacity = 1024;

private:
    void applyHostValue (int index, float value);
    bool changeParameter (int index, float newValue);
    void clearMidiQueues();
    void notifyParameterListChanged();
    void notifyDisplayMessageChanged();
    void replaceDeclaration (int index, const std::function<std::unique_ptr<ScriptletProcessorParameter> (const ScriptletProcessorParameter&)>& make);

    const juce::String blockName { "Scriptlet" };

    mutable juce::CriticalSection textLock;
    juce::String displayMessage { "Use SetDisplayMessage() to change this message" };
    juce::String infoMessage { "This is an empty Scriptlet plugin.\nUse SetInfoMessage() to replace this message with information about your scriptlet." };

    ScriptletCallbackRouter router;
    ScriptletOutputCollector collector;

    mutable juce::SpinLock scheduledLock;
    MidiMessagePriorityQueue scheduled { scheduledCapacity };
    std::atomic<bool> scheduledFullLogged { false };

    std::atomic<int> blockSize { -1 };
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<bool> routingEnabled { false };

    ScriptletProcessorParameterManager parameters;
    IndexedBlockParameter::Access parameterAccess;

    mutable juce::CriticalSection variablesLock;
    std::map<juce::String, juce::String> userVariables;
    std::map<int, double> storedParameterValues;

    juce::MidiBuffer staging;   // the audio thread's own

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptletProcessor)
};
