#pragma once

#include "engine/PanelWidget.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/PluginParamListenerCallback.h"
#include "ui/WidgetLookSource.h"
#include "widgets/BoundsConstrainerWithGrid.h"
#include "widgets/UndoableResizableBorderComponent.h"
#include "widgets/WidgetAppearance.h"
#include "widgets/WidgetBinding.h"
#include "widgets/WidgetPlacement.h"
#include "widgets/WidgetValue.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class RackSpace;

/**
    The base of every widget (knob, meter, slider, button, label, group): a value 0..1
    that can be bound to a parameter of a block, learned from MIDI, stored in
    variations, joined to a link group and driven by scripts and OSC. What the engine
    reads and writes of a widget (value, binding, id, handle, variation flags) is its
    PanelWidget base.

    The widget is a Component that paints, lays out and takes the mouse; what it is
    made of are its parts, each owning its data and acting on it, which callers reach
    directly:
    - binding(): what the widget is bound to and how the value travels out (the
      parameter's value and text, a processor bound directly, the handle and its OSC
      commands, the remote client, the directed message, the reflected MIDI output);
    - valueState(): the scale curve, the value road's state that threads touch, the
      double-click value, the link group, the value's place in the variations;
    - look(): the caption's settings, the back plate, the frame, the value range;
    - placement(): the stored geometry, the selection, where the style image goes.

    The value road:
    - setValue (mouse, OSC, scripts, variations, link groups) and handleMidiControlValue
      (a learned controller) write the bound parameter through the widget's scale curve
      (writeParameterFromValue); an unbound widget keeps the value itself.
    - pluginParameterChanged brings the plug-in's value back through the inverse curve;
      a report within throttleInterval (150 ms) of the widget's own write is the
      plug-in's echo and is dropped.
    - What is shown follows on the message thread: queueValue keeps only the latest
      value (v < 442: set the value and write the parameter; v >= 442: only show
      v - 442) and asks for one update of the widget.
    - A link group passes a new value to its other members (see WidgetValue).

    Threads. The MIDI input threads (handleMidiControlValue) and the OSC receiver
    (setValue) reach a widget besides the message thread. Off the message thread a
    widget takes no lock and allocates nothing: the value, the catch state and the
    queued value are atomics, and the work that touches shared structures (walking the
    link group, telling the script, the extensions and the reflected MIDI output) is
    handed to the message thread by putting the widget's id into a fixed-record
    lock-free queue, which a message-thread timer empties; the widget is found again by
    its id, so a widget destroyed meanwhile is simply not found.

    Destruction order: the MIDI assignment goes first (under the MIDI-callback lock, so
    no dispatch is inside the widget), then the OSC commands (the receive thread's
    handlers hold the widget, so the destructor waits for a running one), the link
    group, the handle, the id and the parameter listener.
*/
class VantorWidget : public juce::Component,
                     public PanelWidget,
                     public PluginParamListenerCallback,
                     public MIDIControlListenerCallback,
                     public WidgetLookSource
{
public:
    /** Kinds of widget. */
    enum Type { knob = 0, meter = 1, slider = 2, button = 3, label = 4, group = 5 };

    /** The two pseudo-parameters a widget can be bound to besides the block's own. */
    static constexpr int bypassParameter = 0x40000000;
    static constexpr int editorParameter = 0x40000001;

    /** Given to setMappedParameter, means "no parameter". */
    static constexpr int noParameter = 0x3fffffff;

    /** A queued value at or above this only asks for the display to follow. */
    static constexpr double displayOnlyOffset = 442.0;

    /** The panel margins: the usable area of a panel starts this far in. */
    static constexpr int panelMarginX = WidgetPlacement::panelMarginX;
    static constexpr int panelMarginY = WidgetPlacement::panelMarginY;

    /** A widget of a rackspace (or of none, such as the faders of a block editor). */
    explicit VantorWidget (RackSpace* owner, int type = knob, int style = 0);

    ~VantorWidget() override;

    //==============================================================================
    // The kinds' operations; the base behaviour is the generic widget.
    virtual bool refusesStoredValue() const                    { return false; }
    virtual bool respondsToButtonOff() const                   { return true; }
    virtual void setWidgetStyle (int newStyle)                 { style = newStyle; repaint(); }
    virtual void setLabelText (const juce::String&)            {}
    virtual void setResetValue (double newResetValue)          { valuePart.getModel().setResetValue (newResetValue); }
    virtual bool supportsResetValue() const                    { return false; }
    virtual void setIgnoresMouse (bool ignore)                 { setEnabled (! ignore); }
    virtual bool getIgnoresMouse() const                       { return ! isEnabled(); }
    /** After setMappedNode (node) or setMappedParameter (parameter) bound the widget anew. */
    enum class BindingChange { node, parameter };
    virtual void bindingChanged (BindingChange)                {}
    /** Puts the value on the control; unless displayOnly, also writes the parameter. */
    void setWidgetValue (float newValue, bool displayOnly) override;
    virtual float getWidgetValue() const                       { return currentValue(); }
    /** Sends the value over OSC again, even when it was sent before. */
    virtual void resendCurrentValue();
    virtual bool usesMomentaryToLatching() const               { return false; }
    virtual bool acceptsControlInput() const                   { return true; }
    virtual void writeKindAttributes (juce::XmlElement&) const {}
    virtual void readKindAttributes (const juce::XmlElement&)  {}
    /** With Alt held in panel edit mode the kind's control takes the mouse. */
    enum class MousePhase { down, drag, up };
    virtual void forwardMouse (MousePhase, const juce::MouseEvent&)   {}
    virtual bool hasValueRangeActions() const                  { return false; }
    virtual bool hasCurveActions() const                       { return false; }
    virtual void updateRadioGroup()                            {}
    virtual int getRadioGroup() const                          { return 0; }
    virtual bool isPressedValue (float) const                  { return false; }
    virtual void refreshCaptionTokens()                        {}

    //==============================================================================
    // The parts
    WidgetBinding& binding() noexcept                   { return bindingPart; }
    const WidgetBinding& binding() const noexcept       { return bindingPart; }
    WidgetValue& valueState() noexcept                  { return valuePart; }
    const WidgetValue& valueState() const noexcept      { return valuePart; }
    WidgetAppearance& look() noexcept                   { return lookPart; }
    const WidgetAppearance& look() const noexcept       { return lookPart; }
    WidgetPlacement& placement() noexcept               { return placementPart; }
    const WidgetPlacement& placement() const noexcept   { return placementPart; }

    //==============================================================================
    // What the rackspace's OSC handlers ask of a widget by these names
    void updateOSCNameAddress()                          { bindingPart.updateOSCNameAddress(); }
    bool isOSCEnabled() const noexcept                   { return bindingPart.isOSCEnabled(); }
    void getOSCStatePacket (juce::OSCBundle& bundle)     { bindingPart.getOSCStatePacket (bundle); }
    double getResetValue() const noexcept                { return valuePart.getResetValue(); }
    WidgetValueModel& getValueModel() noexcept           { return valuePart.getModel(); }

    //==============================================================================
    // The WIDGET element
    /** The widget's "WIDGET" element (owned by the caller). A copy (forCopy: the
        clipboard, panel files) leaves out the id and the binding, and writes the value
        only for an unbound widget. Message thread. */
    std::unique_ptr<juce::XmlElement> createXml (bool forCopy) const;

    /** A new widget made from a "WIDGET" element for the rackspace (null for none),
        its learned MIDI entered into the two tables; null when the element's type is
        not 0..5. Missing or damaged attributes take their defaults. The caller adds the
        widget to a panel and places it. Message thread. */
    static std::unique_ptr<VantorWidget> restoreFromXml (RackSpace* owner, const juce::XmlElement& element,
                                                         MidiAssignmentTable* assignments,
                                                         ConsumedEventTable* consumedEvents);

    /** A new widget of the kind (0 knob, 1 meter, 2 slider, 3 button, 4 label, 5 group)
        and style, in edit mode or not; null for any other type. */
    static std::unique_ptr<VantorWidget> createWidget (RackSpace* owner, int type, int style, bool editMode);

    /** What the look-and-feel draws: kind, size, style, back plate, marks, colours. */
    WidgetLook getWidgetLook() const override;

    /** A change the performer made on the widget's control: the parameter is written
        with the value (its echo ignored), the value shown for a moment. */
    void sendUserChange (float newValue);

    /** The caption font, which the base's FONTPROPERTIES child stores. */
    virtual juce::Font getWidgetFont() const                   { return captionLabel.getFont(); }
    virtual void setWidgetFont (const juce::Font& font)        { captionLabel.setFont (font); }

    /** "Knob", "Meter", "Slider", "Button", "Label", "Group", else "Unknown". */
    static juce::String getTypeName (int type);
    juce::String getTypeName() const   { return getTypeName (type); }

    int getType() const noexcept    { return type; }
    int getStyle() const noexcept   { return style; }

    /** The live widget with that id, or null. */
    static VantorWidget* findWidgetById (int widgetId);

    //==============================================================================
    // Binding
    void setMappedNode (juce::uint32 nodeId) override;
    void setMappedParameter (int parameterIndex) override;
    juce::String getMappedParameterName() const override;
    juce::AudioProcessor* getBoundProcessor() const override;
    void refreshDirectedOSCTarget() override   { bindingPart.refreshDirectedOSCTarget(); }

    //==============================================================================
    // Value
    float currentValue() const noexcept   { return value.load (std::memory_order_relaxed); }

    /** The general setter; an empty source means the value comes from outside the
        link group. Message thread or the OSC receiver. */
    void setValue (float newValue, const juce::String& sourceGroup = {}) override;

    /** A value from a variation or another stored state. */
    void applyStoredValue (float storedValue) override;

    /** Tells the extensions, OSC, the rackspace script and the reflected MIDI output. */
    void notifyValueChanged (double newValue) override;

    /** Re-reads a pseudo-parameter's state into the widget. Message thread. */
    void refreshPseudoParameterValue();

    void refreshDisplay() override   { repaint(); }

    VantorWidget* asScriptWidget() noexcept override   { return this; }

    /** From the bound parameter's listener, on the message thread. */
    void pluginParameterChanged (float newValue) override;

    /** From the MIDI control listener, on a MIDI input thread. */
    void handleMidiControlValue (float newValue) override;

    juce::String getControlName() const override;
    void assignMidiMessage (const juce::MidiMessage&, const juce::String& identity, const juce::String& device,
                            juce::uint64 aliasUid, MidiAssignmentTable*, ConsumedEventTable*, bool momentaryFlag) override;
    bool isInGlobalRackspace() const override;
    ConsumedEventTable* getOwnConsumedTable() const override;

    /** Takes the mode (0..4, others clamped) and, for a polarity of 0 or 1, the
        polarity of the rig control the widget's alias resolved to; the inspector
        follows on the message thread. */
    void applyRigControlSettings (int controlMode, int polarity) override;

    /** See WidgetBinding::refreshReflectOutputFromRig. */
    void refreshReflectOutputFromRig() override   { bindingPart.refreshReflectOutputFromRig(); }

    /** Takes the queued value and the work handed over by other threads. Message thread. */
    void handleAsyncUpdate();

    /** Runs the pending update of every widget now (a timer does it otherwise). Message
        thread. */
    static void deliverPendingUpdates();

    //==============================================================================
    // Layout
    /** Shows or hides the widget for panel editing and routes the mouse accordingly. */
    void setEditMode (bool editing);
    bool isInEditMode() const noexcept   { return editMode; }

    /** Shows the resize frames of a selected widget (the caption's only while the
        caption is shown), or hides them. */
    void showResizeFrames (bool shouldShow);
    bool areResizeFramesShown() const noexcept   { return widgetResizer->isVisible(); }

    /** Keeps the widget inside its panel's usable area. */
    void constrainToPanel();

    /** The image offset for the widget as it is now (what the next layout stores). */
    virtual juce::Point<int> computeImageOffset() const     { return { -1, -1 }; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    /** In panel edit mode: a click selects the widget in its panel view (Shift adds it
        to the selection) and a drag moves the selection; with Alt the control takes
        the mouse instead. */
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    //==============================================================================
    // The caption
    /** Shows the caption: the text, with "[value]", "[rackspace]" and "[variation]"
        replaced when expandTokens is set. The text is kept as the caption's template. */
    void setCaption (const juce::String& text, bool expandTokens = false, bool quiet = false);
    const juce::String& getCaption() const noexcept override   { return lookPart.getCaptionText(); }

    /** With b false the caption follows the bound parameter's name again. */
    void setCaptionOverride (bool b);

    /** The template with its tokens replaced; true when the result depends on the value
        or the rackspace's name. */
    bool expandCaptionTokens (const juce::String& captionTemplate, juce::String& out) const;

    /** Shows the parameter's value text in the caption for a second; a plug-in
        parameter's text with the plug-in's unit (ParameterValueText). */
    void showParameterValueTemporarily();

    /** Hides the widget outside panel edit mode (shown faded while editing). */
    void setHiddenInPresentation (bool hidden);

    /** The caption as a child component, and the caption as it is shown. */
    juce::Label& getCaptionLabel() noexcept        { return captionLabel; }
    juce::String getShownCaption() const           { return captionLabel.getText(); }

protected:
    const int type;
    int style = 0;
    bool suppressTemporaryValue = false;
    bool editMode = false;

    /** Writes v through the plain curve (never the scale editor) to the bound parameter
        (v outside 0..1 is ignored). Any thread. */
    void writeParameterFromValue (float v);

    void propagateToLinkGroup (float v);
    void queueValue (double q);
    void applyMidiControlValue (float x);

    /** Asks the message thread for one update of this widget. Any thread, lock-free. */
    void requestUpdate();

    juce::Label captionLabel;

    // The resize frames shown while the widget is selected (constrainers first: the
    // frames refer to them).
    static constexpr int resizeBorderThickness = 5, captionMinimumHeight = 10;
    // How far a caption may be squeezed to fit its widget before it is cut.
    static constexpr float captionMinimumHorizontalScale = 0.6f;
    std::unique_ptr<juce::ComponentBoundsConstrainer> captionConstrainer;
    std::unique_ptr<BoundsConstrainerWithGrid> widgetConstrainer;
    std::unique_ptr<UndoableResizableBorderComponent> captionResizer, widgetResizer;
    std::unique_ptr<juce::Timer> temporaryValueTimer;

private:
    static constexpr float nothingQueued = WidgetValueModel::HandOff::nothingQueued;

    WidgetBinding bindingPart { *this };
    WidgetValue valuePart { *this };
    WidgetAppearance lookPart;
    WidgetPlacement placementPart { *this };

    void notifyOnMessageThread (float v);
    void switchEditor (bool open);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorWidget)
};
