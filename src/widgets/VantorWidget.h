#pragma once

#include "base/DirectOscRules.h"
#include "engine/PanelWidget.h"
#include "midicontrol/MIDIControlListenerCallback.h"
#include "midicontrol/PluginParamListenerCallback.h"
#include "ui/WidgetLookSource.h"
#include "widgets/BoundsConstrainerWithGrid.h"
#include "widgets/KVVisualScaleEditor.h"
#include "widgets/UndoableResizableBorderComponent.h"
#include "widgets/WidgetValueModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_osc/juce_osc.h>

#include <atomic>
#include <memory>
#include <mutex>

class RackSpace;

/**
    The base of every widget (knob, meter, slider, button, label, group): a value 0..1
    that can be bound to a parameter of a block, learned from MIDI, stored in
    variations, joined to a link group and driven by scripts and OSC. What the engine
    reads and writes of a widget (value, binding, id, handle, variation flags) is its
    PanelWidget base.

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
    - A link group passes a new value to its other members on the message thread; each
      member then writes it once. Every member owes at most one echo per waiting group
      value (linkSuppressCount), which its write of that value takes back, so the
      counts return to 0 whatever the order of the updates.

    Threads. The MIDI input threads (handleMidiControlValue) and the OSC receiver
    (setValue) reach a widget besides the message thread. Off the message thread a
    widget takes no lock and allocates nothing: the value, the catch state and the
    queued value are atomics, and the work that touches shared structures (walking the
    link group, telling the script, the extensions and the reflected MIDI output) is
    handed to the message thread by putting the widget's id into a fixed-record
    lock-free queue, which a message-thread timer empties; the widget is found again by
    its id, so a widget destroyed meanwhile is simply not found. Link groups are
    therefore walked and edited on the message thread only.

    OSC. A widget with a handle and OSC switched on answers "/SetValue" and its other
    commands under prefix + "/" + handle, and sends each new value with its caption to
    the remote client as one bundle (prefix/handle/SetValue, then prefix/handle + "Name"),
    never the same value twice unless it is a pressed button value. A directed widget
    also sends its value to an address of its own, only while "WidgetDirectOSCAllowed"
    is on (off by default: a loaded file must not send UDP anywhere by itself). All of
    it is sent from the message thread, where the value arrives with the notification.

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
    static constexpr int panelMarginX = 45;
    static constexpr int panelMarginY = 4;

    /** A widget of a rackspace (or of none, such as the faders of a block editor). */
    explicit VantorWidget (RackSpace* owner, int type = knob, int style = 0);

    ~VantorWidget() override;

    //==============================================================================
    // The kinds' operations, in slot order. The base behaviour is the generic widget.
    virtual bool isLabelKind() const                           { return false; }
    virtual bool refusesStoredValue() const                    { return false; }
    virtual void setRespondsToButtonOff (bool)                 {}
    virtual bool respondsToButtonOff() const                   { return true; }
    virtual void setWidgetStyle (int newStyle)                 { style = newStyle; repaint(); }
    virtual void setLabelText (const juce::String&)            {}
    virtual bool usesFullImageStyle() const                    { return false; }
    virtual bool usesColourFillStyle() const                   { return false; }
    virtual void setResetValue (double newResetValue)          { model.setResetValue (newResetValue); }
    virtual bool supportsResetValue() const                    { return false; }
    virtual void setIgnoresMouse (bool ignore)                 { setEnabled (! ignore); }
    virtual bool getIgnoresMouse() const                       { return ! isEnabled(); }
    virtual void setWidgetTooltip (const juce::String&)        {}
    virtual void parameterBindingChanged()                     {}
    /** Puts the value on the control; unless displayOnly, also writes the parameter. */
    void setWidgetValue (float newValue, bool displayOnly) override;
    virtual float getWidgetValue() const                       { return currentValue(); }
    virtual void mappedNodeChanged()                           {}
    /** Sends the value over OSC again, even when it was sent before. */
    virtual void resendCurrentValue();
    virtual bool usesMomentaryToLatching() const               { return false; }
    virtual void writeFontXml (juce::XmlElement&) const;
    virtual void readFontXml (const juce::XmlElement&);
    virtual bool acceptsControlInput() const                   { return true; }
    virtual void writeKindAttributes (juce::XmlElement&) const {}
    virtual void readKindAttributes (const juce::XmlElement&)  {}
    virtual void forwardMouseDrag (const juce::MouseEvent&)    {}
    virtual void forwardMouseDown (const juce::MouseEvent&)    {}
    virtual void forwardMouseUp (const juce::MouseEvent&)      {}
    virtual void forwardMouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) {}
    virtual bool handlePlayModeMouseDown();
    virtual bool hasValueRangeActions() const                  { return false; }
    virtual bool hasCurveActions() const                       { return false; }
    virtual void updateRadioGroup()                            {}
    virtual int countLinkedRadioGroupMembers() const           { return 0; }
    virtual int getRadioGroup() const                          { return 0; }
    virtual void setRadioGroupIgnoresVariations (bool)         {}
    virtual bool isPressedValue (float) const                  { return false; }
    virtual void refreshCaptionTokens()                        {}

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

    /** The parameter of a processor bound directly (block editors), for change gestures;
        null otherwise. */
    juce::AudioProcessorParameter* getDirectParameter() const;

    /** The caption font, which the base's FONTPROPERTIES child stores. */
    virtual juce::Font getWidgetFont() const                   { return captionLabel.getFont(); }
    virtual void setWidgetFont (const juce::Font& font)        { captionLabel.setFont (font); }

    /** "Knob", "Meter", "Slider", "Button", "Label", "Group", else "Unknown". */
    static juce::String getTypeName (int type);
    juce::String getTypeName() const   { return getTypeName (type); }

    //==============================================================================
    // Binding
    void setMappedNode (juce::uint32 nodeId) override;
    void setMappedParameter (int parameterIndex) override;
    juce::String getMappedParameterName() const override;
    juce::AudioProcessor* getBoundProcessor() const override;

    /** The bound parameter's value (bypass and editor state for the pseudo-parameters);
        0 without one. */
    float getMappedParameterValue() const;

    /** Binds the widget to a processor directly (the editors of internal blocks, the
        channel strips). With an owner, the binding holds only while the owner has the
        processor as that node: once the rackspace is deleted or the block replaced, the
        widget is unbound, never left pointing at a processor that is gone (a queued
        update may run before whoever bound it has heard of the deletion). */
    void setDirectProcessor (juce::AudioProcessor* processor, RackSpace* owner = nullptr, juce::uint32 ownerNodeId = 0);

    /** Binds a widget outside any rackspace to a processor (a block's own panel, the
        faders of an audio block's editor); unlike setDirectProcessor it gives no change
        gestures. */
    void bindProcessor (juce::AudioProcessor* processor)   { model.setBoundProcessor (processor); }

    //==============================================================================
    // Value
    float currentValue() const noexcept   { return value.load (std::memory_order_relaxed); }
    float getPreviousValue() const noexcept   { return model.getPreviousValue(); }

    /** The value road's state that threads touch: the plain scale curve, the controller
        settings, the echo window, the direct binding, the work handed to the message
        thread. */
    WidgetValueModel& getValueModel() noexcept               { return model; }
    const WidgetValueModel& getValueModel() const noexcept   { return model; }

    /** The general setter; an empty source means the value comes from outside the
        link group. Message thread or the OSC receiver. */
    void setValue (float newValue, const juce::String& sourceGroup = {}) override;

    /** A value from a variation or another stored state. */
    void applyStoredValue (float storedValue) override;

    /** Stores the value in the current variation (and in all of them when the widget
        ignores variations). Message thread. */
    void storeValueInVariations (float newValue);

    void setUpdateOnLoadGig (bool shouldUpdate);

    /** Tells the extensions, OSC, the rackspace script and the reflected MIDI output. */
    void notifyValueChanged (double newValue) override;

    /** Sends the value to the reflected MIDI output (see the MIDI section). */
    void sendReflectedMidi (float newValue, bool force);

    /** Re-reads a pseudo-parameter's state into the widget. Message thread. */
    void refreshPseudoParameterValue();

    void refreshDisplay() override   { repaint(); }

    /** Puts the value scale back to a straight line over the whole range. */
    void resetValueScale();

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

    /** With mirroring on, the mirror goes to the output the current rig associates
        with the widget's input (the present output when it names none; no output
        without an input). */
    void refreshReflectOutputFromRig() override;

    /** Takes the queued value and the work handed over by other threads. Message thread. */
    void handleAsyncUpdate();

    /** Runs the pending update of every widget now (a timer does it otherwise). Message
        thread. */
    static void deliverPendingUpdates();

    //==============================================================================
    // Link groups
    /** Joins a link group: 0 done, -1 a member is bound to the same parameter, -2 refused
        (no rackspace, an empty name, the current group, a button of a radio group). */
    int setLinkGroup (const juce::String& name);
    void leaveLinkGroup();
    const juce::String& getLinkGroup() const noexcept   { return groupName; }
    int getLinkSuppressCount() const noexcept           { return model.handOff().linkSuppressCount.load(); }

    //==============================================================================
    // Layout
    /** Shows or hides the widget for panel editing and routes the mouse accordingly. */
    void setEditMode (bool editing);
    bool isInEditMode() const noexcept   { return editMode; }

    void setBackPlateVisible (bool shouldBeVisible);

    /** Shows the resize frames of a selected widget (the caption's only while the
        caption is shown), or hides them. */
    void showResizeFrames (bool shouldShow);
    bool areResizeFramesShown() const noexcept   { return widgetResizer->isVisible(); }

    /** Keeps the widget inside its panel's usable area. */
    void constrainToPanel();
    void storeRelativePosition();
    void storeRelativeSize();

    /** Limits a move of the selection so that the widget stays inside the usable area
        (from lastPosition, the position at the start of the move). */
    juce::Point<int> limitMoveDelta (juce::Point<int> delta) const;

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
    // Handle and OSC
    /** Gives the widget a handle, made unique among the rackspace's blocks and widgets
        (trimmed, "_1", "_2" ... appended); the OSC commands move to the new handle. An
        empty text removes the handle. False when nothing changed (the same handle, or no
        rackspace). Message thread. */
    bool setWidgetHandle (const juce::String& newHandle);
    const juce::String& getWidgetHandle() const noexcept   { return handle; }

    /** Switches the widget's OSC commands on or off. Without a handle or OSC commands in
        the rackspace nothing changes (true). False, and OSC stays off, when a script or
        block already answers under the handle or the handle cannot be part of an OSC
        address. Message thread. */
    bool setOSCEnabled (bool shouldBeEnabled);
    bool isOSCEnabled() const noexcept   { return enableOSC.load(); }

    /** Rebuilds the address of the caption message: prefix + "/" + handle + "Name". */
    void updateOSCNameAddress();

    /** prefix + "/" + handle + "/SetValue"; empty without a handle or OSC. */
    juce::String getOSCValueAddress() const;

    /** The address of the caption message ("/Undefined" before a handle). */
    juce::String getOSCNameAddress() const;

    /** Appends the value (not inverted) and the caption message, when the widget has an
        OSC value address. */
    void getOSCStatePacket (juce::OSCBundle& bundle);

    /** Sends the value (inverted with invertOSC) and the caption to the remote client,
        then as directed OSC; only while OSC is on, and only a value other than the last
        one sent unless forced or a pressed button value. Message thread. */
    void sendOSCState (float newValue, bool force);

    /** Sends the directed message for the value, only with enableDirectedOSC and the
        option "WidgetDirectOSCAllowed" on. */
    void sendDirectedOSC (float newValue);

    /** Taken when a valid OSC address or blank; anything else is ignored. */
    void setDirectedOSCAddressPattern (const juce::String& address);

    /** Taken when a numeric IPv4 address or blank; anything else switches directed OSC
        off and is not kept. */
    void setDirectedOSCIPAddress (const juce::String& address);

    /** The OSC target whose address and port the directed message goes to. */
    void setDirectedOSCTargetName (const juce::String& name);

    /** Takes the named target's address and port again (a port outside 1024..65535
        switches directed OSC off). */
    void refreshDirectedOSCTarget() override;

    //==============================================================================
    // The caption
    /** Shows the caption: the text, with "[value]", "[rackspace]" and "[variation]"
        replaced when expandTokens is set. The text is kept as the caption's template. */
    void setCaption (const juce::String& text, bool expandTokens = false, bool quiet = false);
    const juce::String& getCaption() const noexcept override   { return captionText; }

    /** The caption as it is shown. */
    juce::String getShownCaption() const   { return captionLabel.getText(); }

    /** With b false the caption follows the bound parameter's name again. */
    void setCaptionOverride (bool b);

    /** The template with its tokens replaced; true when the result depends on the value
        or the rackspace's name. */
    bool expandCaptionTokens (const juce::String& captionTemplate, juce::String& out) const;

    /** The bound parameter's value as text ("Bypassed"/"Processing", "Open"/"Closed" for
        the pseudo-parameters; "%.1f" of the value x 100 without a text of its own);
        empty when unbound. */
    juce::String getParameterValueText() const;

    /** Shows the parameter's value text in the caption for a second; a plug-in
        parameter's text with the plug-in's unit (ParameterValueText). */
    void showParameterValueTemporarily();
    void showTemporaryCaption (const juce::String& text);

    /** Hides the widget outside panel edit mode (shown faded while editing). */
    void setHiddenInPresentation (bool hidden);

    void setCaptionArea (bool shown, int height)   { captionVisible = shown; captionPixels = height; }
    bool isCaptionShown() const noexcept           { return captionVisible; }
    int getCaptionHeight() const noexcept          { return captionPixels; }
    juce::Label& getCaptionLabel() noexcept        { return captionLabel; }

    double getResetValue() const noexcept       { return model.getResetValue(); }

    /** The live widget with that id, or null. */
    static VantorWidget* findWidgetById (int widgetId);

    KVVisualScaleEditor& getScaleEditor() noexcept   { return *scaleEditor; }

    //==============================================================================
    //==============================================================================
    // Kind, look and layout (message thread)
    int getType() const noexcept                            { return type; }
    int getStyle() const noexcept                           { return style; }

    /** The processor bound directly, unless its owner no longer holds it. */
    juce::AudioProcessor* getDirectProcessor() const   { return model.getDirectProcessor(); }

    /** True for a widget bound to a processor directly (block editors). */
    bool isDirectlyBound() const noexcept               { return model.isDirectlyBound(); }

    /** The caption's share of the widget's height (stored as "captionHeight"). */
    double getCaptionProportion() const noexcept            { return captionHeight; }
    void setCaptionProportion (double proportion) noexcept  { captionHeight = proportion; }

    /** The caption's height is taken from the proportion at the next layout. */
    bool isCaptionHeightPending() const noexcept            { return captionHeightPending; }
    void setCaptionHeightPending (bool pending) noexcept    { captionHeightPending = pending; }

    void setCaptionShown (bool shown) noexcept              { captionVisible = shown; }

    /** The caption shows the parameter's value text alone. */
    bool getCaptionIncludesAttribute() const noexcept       { return captionIncludesAttribute; }
    void setCaptionIncludesAttribute (bool b) noexcept      { captionIncludesAttribute = b; }

    bool isTemporaryValueDisplayHidden() const noexcept     { return hideTemporaryValueDisplay; }
    void setTemporaryValueDisplayHidden (bool b) noexcept   { hideTemporaryValueDisplay = b; }

    /** The caption was entered by the performer (it no longer follows the parameter). */
    bool isCaptionOverridden() const noexcept               { return overrideName; }

    /** Marks the caption as entered or not, without taking the parameter's name again
        (setCaptionOverride does that). */
    void markCaptionOverridden (bool b) noexcept            { overrideName = b; }

    bool isHiddenInPresentation() const noexcept            { return hideInPresentationView; }

    /** Marks the widget hidden outside panel edit mode; setHiddenInPresentation also
        shows it so (message thread). */
    void markHiddenInPresentation (bool hidden) noexcept    { hideInPresentationView = hidden; }

    int getBackPlate() const noexcept                       { return backPlate; }
    void setBackPlate (int plate) noexcept                  { backPlate = plate; }
    bool isBackPlateVisible() const noexcept                { return backPlateVisible; }

    /** 0 the value, 1 and 2 the kinds' own ranges (stored as "displayRange"). */
    int getDisplayRange() const noexcept                    { return displayRange; }
    void setDisplayRange (int range) noexcept               { displayRange = range; }

    juce::uint32 getTextColour() const noexcept             { return textColour; }
    void setTextColour (juce::uint32 argb) noexcept         { textColour = argb; }
    juce::uint32 getBackgroundColour() const noexcept       { return bckgColor; }
    void setBackgroundColour (juce::uint32 argb) noexcept   { bckgColor = argb; }
    juce::uint32 getOutlineColour() const noexcept          { return outlineColor; }
    void setOutlineColour (juce::uint32 argb) noexcept      { outlineColor = argb; }
    int getOutlineThickness() const noexcept                { return outlineThick; }
    void setOutlineThickness (int pixels) noexcept          { outlineThick = pixels; }
    int getOutlineRoundness() const noexcept                { return outlineRound; }
    void setOutlineRoundness (int pixels) noexcept          { outlineRound = pixels; }

    bool isSelected() const noexcept                        { return selected; }
    void setSelected (bool b) noexcept                      { selected = b; }

    /** The position at the start of a move. */
    juce::Point<int> getLastPosition() const noexcept       { return lastPosition; }
    void setLastPosition (juce::Point<int> p) noexcept      { lastPosition = p; }

    /** The centre and size relative to the panel's usable area (the stored geometry). */
    double getRelativeX() const noexcept                    { return relativeX; }
    double getRelativeY() const noexcept                    { return relativeY; }
    double getRelativeWidth() const noexcept                { return relativeWidth; }
    double getRelativeHeight() const noexcept               { return relativeHeight; }
    void setRelativeX (double v) noexcept                   { relativeX = v; }
    void setRelativeY (double v) noexcept                   { relativeY = v; }
    void setRelativeWidth (double v) noexcept               { relativeWidth = v; }
    void setRelativeHeight (double v) noexcept              { relativeHeight = v; }

    /** Where the widget's style image is drawn, stored at each layout: the offset of
        its top-left corner inside the widget when it is scaled to fit the widget less
        its caption and centred; (-1, -1) for a kind without a style image. The group,
        radio-group and lock marks are drawn from it. */
    juce::Point<int> getImageOffset() const noexcept        { return imageOffset; }
    void setImageOffset (juce::Point<int> p) noexcept       { imageOffset = p; }

    /** The image offset for the widget as it is now (what the next layout stores). */
    virtual juce::Point<int> computeImageOffset() const     { return { -1, -1 }; }

    /** The height the style image is fitted into: the widget's less its caption's
        height (getCaptionHeight) when the caption is shown. */
    int getImageAreaHeight() const noexcept
    {
        return getHeight() - (captionVisible ? captionPixels : 0);
    }

    /** The offset of an image of imageWidth x imageHeight scaled to fit an area of
        width x height and centred: the full width when the image is relatively wider,
        else the full height; (0, 0) without an image. */
    static juce::Point<int> getFittedImageOffset (int width, int height, int imageWidth, int imageHeight);

    /** How many times notifyValueChanged reached the script and extensions. */
    int getNotificationCount() const noexcept               { return notificationCount; }

    //==============================================================================
    // Directed OSC and reflected MIDI (message thread)
    bool isDirectedOSCEnabled() const noexcept              { return enableDirectedOSC; }
    void setDirectedOSCEnabled (bool b) noexcept            { enableDirectedOSC = b; }
    const juce::String& getDirectedOSCAddressPattern() const noexcept   { return directedOSCAddressPattern; }
    const juce::String& getDirectedOSCIPAddress() const noexcept        { return directedOSCIPAddress; }
    const juce::String& getDirectedOSCTargetName() const noexcept       { return directedOSCTargetName; }
    int getDirectedOSCPort() const noexcept                 { return directedOSCPort; }
    void setDirectedOSCPort (int port) noexcept             { directedOSCPort = port; }

    /** What the directed message carries: the type and bounds, and what it sent last. */
    DirectOscRules::Sender& getDirectedOSC() noexcept               { return directedOSC; }
    const DirectOscRules::Sender& getDirectedOSC() const noexcept   { return directedOSC; }

    /** The MIDI output that mirrors the value, and whether it does. */
    const juce::String& getReflectedMidiOutput() const noexcept   { return reflectMIDI; }
    void setReflectedMidiOutput (const juce::String& name)        { reflectMIDI = name; }
    bool isReflectingMidi() const noexcept                  { return reflectMIDIOn; }
    void setReflectingMidi (bool b) noexcept                { reflectMIDIOn = b; }

    /** The value last mirrored (-1: none); forgetting it makes the next one go out. */
    float getLastReflectedValue() const noexcept            { return lastReflectedValue; }
    void forgetLastReflectedValue() noexcept                { lastReflectedValue = -1.0f; }

protected:
    // The widget's settings; the kinds read and write them directly.
    const int type;
    int style = 0;
    juce::String captionText;                  ///< stored as "caption"
    double captionHeight = 0.2;
    bool captionVisible = true;
    bool captionIncludesAttribute = false;
    bool hideTemporaryValueDisplay = false;
    bool overrideName = false;
    bool hideInPresentationView = false;
    int backPlate = 7;
    bool backPlateVisible = true;
    int displayRange = 0;
    juce::uint32 highlightColour = 0;
    juce::uint32 textColour = 0xffffffff;
    juce::uint32 bckgColor = 0xff3c3c3c;
    juce::uint32 outlineColor = 0xff808080;
    int outlineThick = 2;
    int outlineRound = 4;
    bool usesFrameColours = false;
    bool parameterHasText = false;
    bool mappedToGlobalBlock = false;

    /** The widget's OSC commands are registered under its handle. */
    std::atomic<bool> enableOSC { false };

    /** The directed message: on/off, where it goes and what it carries (the type and
        bounds, and what it sent last). */
    bool enableDirectedOSC = false;
    juce::String directedOSCAddressPattern, directedOSCIPAddress, directedOSCTargetName;
    int directedOSCPort = 9001;
    DirectOscRules::Sender directedOSC;

    bool suppressTemporaryValue = false;

    /** The MIDI output that mirrors the value. */
    juce::String reflectMIDI;
    bool reflectMIDIOn = false;
    float lastReflectedValue = -1.0f;

    bool editMode = false, selected = false;
    bool captionHeightPending = false;
    juce::Point<int> lastPosition;
    double relativeX = 0, relativeY = 0, relativeWidth = 0, relativeHeight = 0;

    /** How many times notifyValueChanged reached the script and extensions. */
    int notificationCount = 0;

    /** Where the widget's style image is drawn, stored at each layout. */
    juce::Point<int> imageOffset;

    /** Writes v through the plain curve (never the scale editor) to the bound parameter
        (v outside 0..1 is ignored). Any thread. */
    void writeParameterFromValue (float v);

    void propagateToLinkGroup (float v);
    void queueValue (double q);
    void applyMidiControlValue (float x);
    bool hasLinkedWidgetOnParameter (const juce::String& name, juce::uint32 node, int parameter) const;

    /** Asks the message thread for one update of this widget. Any thread, lock-free. */
    void requestUpdate();

    /** The middle of the curve's output range (percent): pseudo-parameters above it are on. */
    double getCurveMiddle() const;

    bool isOnMessageThread() const noexcept;

    /** The opacity that dims a label or group with its value: 0.1 at 0, opaque at 1,
        in steps of a byte. */
    static float opacityForValue (float v) noexcept;

    juce::String groupName;

    /** Marks this thread's write of the widget's parameter while it runs; nested when the
        thread is already writing it. */
    class ParameterWriteScope
    {
    public:
        explicit ParameterWriteScope (const VantorWidget& w) noexcept;
        ~ParameterWriteScope();
        bool isNested() const noexcept   { return nested; }

    private:
        bool nested = false;
        JUCE_DECLARE_NON_COPYABLE (ParameterWriteScope)
    };
    int captionPixels = 0;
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
    std::unique_ptr<KVVisualScaleEditor> scaleEditor;

private:
    static constexpr float nothingQueued = WidgetValueModel::HandOff::nothingQueued;

    WidgetValueModel model;

    /** The engine's state as the widget needs it (through its rackspace; a widget
        without one sees no gig loading and announces nothing). */
    bool isGigLoading() const;
    bool isLoadingGigOlderThan (float version) const;
    void announcePropertiesChanged() const;

    void registerParameterListener (int parameterIndex);
    void unregisterParameterListener (juce::uint32 node, int parameterIndex);
    void notifyOnMessageThread (float v);
    void switchEditor (bool open);
    void registerOSCCommands();

    /** Appends the value message (with v) and the caption message; false without an
        OSC value address. */
    bool appendStateMessages (float v, juce::OSCBundle& bundle);
    void showExpandedCaption();

    /** Guards the OSC addresses while they are read for sending and rebuilt. */
    mutable std::mutex oscLock;
    juce::String oscValueAddress;
    juce::String oscNameAddress { "/Undefined" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorWidget)
};

/** Where a widget's style image goes when it is scaled to fit the widget less its
    caption and centred: the offset of its top-left corner inside the widget; (-1, -1)
    for a component that is no widget with a style image. A widget takes it at each
    layout (VantorWidget::getImageOffset). */
juce::Point<int> getWidgetImageOffset (const juce::Component& widget);
