#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    The base of every widget (knob, slider, button, meter, label): a value 0..1 that
    can be bound to a parameter of a block, learned from MIDI, stored in variations and
    driven by scripts and OSC.

    This is the minimal form that the widgets subsystem will replace. It holds what the
    rackspace engine needs of a widget: the value and its binding to a block parameter,
    the process-wide id, the handle, the variation flags ("ignoresVariations",
    "followHardware", "updateOnLoadGig", "updateOnActivateRackspace"), the learned MIDI
    event with the device's table of last controller values, the three last-sent values
    and the value-catch state.

    Threads: message thread, or the thread that switches rackspaces and variations.
*/
class VantorWidget : public juce::Component
{
public:
    /** A widget of a rackspace (or of none, such as the faders of a block editor). */
    explicit VantorWidget (RackSpace* owner);

    /** Tells the owning rackspace that the widget goes (its variations forget it). */
    ~VantorWidget() override;

    //==============================================================================
    /** The current value, 0..1. */
    float getValue() const noexcept   { return value; }

    /** Sets the value and the bound parameter; the value-catch state starts over. */
    virtual void setValue (float newValue, const juce::String& sourceGroup = {});

    /** Sets the value as coming from a variation. */
    void applyStoredValue (float storedValue);

    /** Sets the value; with displayOnly the bound parameter is not changed. */
    void setWidgetValue (float newValue, bool displayOnly);

    /** Tells the extensions and the script about the value (not while a gig loads). */
    void notifyValueChanged (double newValue);

    /** Forgets the three values last sent (MIDI feedback, script, OSC). */
    void forgetLastSentValues() noexcept;

    //==============================================================================
    /** Binds the widget to a block of its rackspace (0 unmaps it). A change of block
        unbinds the parameter. */
    void setMappedNode (juce::uint32 nodeId);

    /** Binds the widget to a parameter of its block (or of its plug-in). */
    void setMappedParameter (int parameterIndex);

    juce::uint32 getMappedNodeId() const noexcept   { return mappedNodeId; }
    int getMappedParameter() const noexcept        { return mappedParameter; }
    bool isMapped() const noexcept                 { return mapped; }

    /** The name of the bound parameter, empty without one. */
    juce::String getMappedParameterName() const;

    /** The processor the widget is bound to: its plug-in, else its rackspace's block. */
    juce::AudioProcessor* getBoundProcessor() const;

    //==============================================================================
    /** The caption; expandTokens and quiet are accepted for the full widget's sake. */
    void setCaption (const juce::String& text, bool expandTokens = false, bool quiet = false);
    const juce::String& getCaption() const noexcept   { return caption; }

    /** Whether the caption label is shown below the widget, and its height. */
    void setCaptionArea (bool shown, int height)   { captionShown = shown; captionHeight = height; }
    bool isCaptionShown() const noexcept           { return captionShown; }
    int getCaptionHeight() const noexcept          { return captionHeight; }

    /** Where the widget's style image is drawn, stored at each layout. */
    juce::Point<int> imageOffset;

    /** The value a double click sets. */
    void setResetValue (double newResetValue)   { resetValue = newResetValue; }
    double getResetValue() const noexcept       { return resetValue; }

    /** The process-wide map from widget id to widget. */
    static VantorWidget* findWidgetById (int widgetId);

    /** Sets the process-wide id counter (a new or loaded gig starts at 0). */
    static void resetIdCounter (int nextIdMinusOne = 0);

    /** Gives the widget another id (as when a loaded widget collides with one in use);
        the id from the file is kept in idFromFile. */
    void setId (int newId);

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    //==============================================================================
    RackSpace* owningRackSpace = nullptr;      ///< null for widgets outside rackspaces
    juce::AudioProcessor* plugin = nullptr;    ///< a processor bound directly (block editors)

    int id = 0;                 ///< process-wide unique
    int idFromFile = 0;         ///< the id read from the file, when the widget was renumbered
    juce::String handle;        ///< the widget's script and OSC handle
    int scriptCallbackIndex = -1;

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
    std::function<void (VantorWidget*, float)> valueCallback;

    /** How many times notifyValueChanged reached the script and extensions. */
    int notificationCount = 0;

protected:
    void applyToParameter();

    float value = 0.0f;
    juce::String caption;
    double resetValue = 0.0;
    bool captionShown = false;
    int captionHeight = 0;
    juce::uint32 mappedNodeId = 0;
    int mappedParameter = -1;
    bool mapped = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorWidget)
};
