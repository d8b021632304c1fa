#pragma once

#include "scripthost/KVScriptManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

class RackSpace;
class VantorWidget;

/**
    A widget on a rackspace's panels, as the engine reaches it. Variations capture and
    apply its value, activation refreshes it, block operations rebind it and the
    documents name it by its id. The widgets layer derives every widget from it
    (VantorWidget); the engine never creates one.

    It holds what the engine reads and writes of a widget: the value and the block
    parameter it is bound to, the process-wide id, the handle, the variation flags, the
    learned MIDI event with the device's last controller values, the three last-sent
    values and the value-catch state. What a widget does with a value (moving its
    parameter, telling the script and the extensions, drawing itself) is the widget's.

    Ids: every widget of a rackspace takes the next free id of one process-wide counter,
    which a new or a loaded gig sets back; a widget of no rackspace takes one below zero,
    which no gig stores; findWidgetById looks a live widget up by its id.

    Threads: the message thread, or the thread that switches rackspaces and
    variations. The id table has a lock of its own, taken only inside these calls.
*/
class PanelWidget
{
public:
    /** A widget of a rackspace (or of none, such as the faders of a block editor);
        takes the next free id. */
    explicit PanelWidget (RackSpace* owner);

    /** Frees the id; the widget's class tells the rackspace that the widget goes. */
    virtual ~PanelWidget();

    //==============================================================================
    /** The current value, 0..1. */
    float getValue() const noexcept   { return value.load (std::memory_order_relaxed); }

    /** Sets the value and the bound parameter; the value-catch state starts over. */
    virtual void setValue (float newValue, const juce::String& sourceGroup = {}) = 0;

    /** Sets the value as coming from a variation. */
    virtual void applyStoredValue (float storedValue) = 0;

    /** Sets the value; with displayOnly the bound parameter is not changed. */
    virtual void setWidgetValue (float newValue, bool displayOnly) = 0;

    /** Tells the extensions and the script about the value (not while a gig loads). */
    virtual void notifyValueChanged (double newValue) = 0;

    /** Forgets the three values last sent (MIDI feedback, script, OSC). */
    void forgetLastSentValues() noexcept;

    /** Draws the widget again. */
    virtual void refreshDisplay() = 0;

    //==============================================================================
    /** Binds the widget to a block of its rackspace (0 unmaps it). */
    virtual void setMappedNode (juce::uint32 nodeId) = 0;

    /** Binds the widget to a parameter of its block (or of its plug-in). */
    virtual void setMappedParameter (int parameterIndex) = 0;

    juce::uint32 getMappedNodeId() const noexcept   { return mappedNodeId; }
    int getMappedParameter() const noexcept        { return mappedParameter; }
    bool isMapped() const noexcept                 { return mapped; }

    /** The name of the bound parameter, empty without one. */
    virtual juce::String getMappedParameterName() const = 0;

    /** The processor the widget is bound to, or null. */
    virtual juce::AudioProcessor* getBoundProcessor() const = 0;

    /** The caption as entered. */
    virtual const juce::String& getCaption() const noexcept = 0;

    /** The widget as scripts hold it (the reference a script's widget variable and its
        widget callbacks carry); null for a widget scripts cannot reach. */
    virtual VantorWidget* asScriptWidget() noexcept     { return nullptr; }

    /** Takes its directed OSC target's address and port again (the target list
        changed). */
    virtual void refreshDirectedOSCTarget() {}

    //==============================================================================
    /** The live widget with that id, or null. */
    static PanelWidget* findWidgetById (int widgetId);

    /** Sets the process-wide id counter (a new or loaded gig starts at 0). */
    static void resetIdCounter (int nextIdMinusOne = 0);

    /** Gives the widget another id (as when a loaded widget collides with one in use);
        the id it had is kept in idFromFile. */
    void setId (int newId);

    //==============================================================================
    RackSpace* owningRackSpace = nullptr;      ///< null for widgets outside rackspaces
    int id = 0;                 ///< process-wide unique
    int idFromFile = 0;         ///< the id read from the file, when the widget was renumbered
    juce::String handle;        ///< the widget's script and OSC handle

    /** The rackspace script's "<handle>_widgetChange" callback (-1: none), parked while
        it is being queued, and the widget's tag: its place in the script's declaration,
        handed to the callback. */
    KVScriptManager::CallbackSlot scriptCallback;
    int scriptTag = 0;

    bool ignoresVariations = false;
    bool followHardware = false;
    bool updateOnLoadGig = false;
    bool updateOnActivateRackspace = false;

    /** The learned MIDI event: status byte with channel (0: none) and first data byte. */
    int learnedStatus = 0;
    int learnedData1 = -1;

    /** The input device's last controller values (controller x 16 + channel, 255 for
        none); null when the device is unknown. */
    const juce::uint8* lastControllerValues = nullptr;

    /** The values last sent as MIDI feedback, to the script and over OSC (-1: none). */
    float lastSentMidiValue = -1.0f, lastSentScriptValue = -1.0f, lastSentOSCValue = -1.0f;

    /** The value was set by the system, so a MIDI control has to catch it again. */
    bool valueSetBySystem = false;

    /** Called with each new value (one callback per widget). */
    std::function<void (PanelWidget*, float)> valueCallback;

protected:
    std::atomic<float> value { 0.0f };   ///< written by MIDI input and OSC threads too
    juce::uint32 mappedNodeId = 0;
    int mappedParameter = -1;
    bool mapped = false;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (PanelWidget)
    JUCE_DECLARE_NON_COPYABLE (PanelWidget)
};
