#pragma once

#include "engine/PanelWidget.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class RackSpace;

/**
    The base of every widget (knob, slider, button, meter, label): a value 0..1 that
    can be bound to a parameter of a block, learned from MIDI, stored in variations and
    driven by scripts and OSC.

    This is the minimal form that the widgets subsystem will replace. What the rackspace
    engine reads and writes of a widget (the value and its binding to a block parameter,
    the process-wide id, the handle, the variation flags, the learned MIDI event, the
    last-sent values and the value-catch state) is its PanelWidget base.

    Threads: message thread, or the thread that switches rackspaces and variations.
*/
class VantorWidget : public juce::Component,
                     public PanelWidget
{
public:
    /** A widget of a rackspace (or of none, such as the faders of a block editor). */
    explicit VantorWidget (RackSpace* owner);

    /** Tells the owning rackspace that the widget goes (its variations forget it). */
    ~VantorWidget() override;

    //==============================================================================
    /** Sets the value and the bound parameter; the value-catch state starts over. */
    void setValue (float newValue, const juce::String& sourceGroup = {}) override;

    /** Sets the value as coming from a variation. */
    void applyStoredValue (float storedValue) override;

    /** Sets the value; with displayOnly the bound parameter is not changed. */
    void setWidgetValue (float newValue, bool displayOnly) override;

    /** Tells the extensions and the script about the value (not while a gig loads):
        queues the rackspace script's callback for the widget when the value is not
        the one it heard last. */
    void notifyValueChanged (double newValue) override;

    void refreshDisplay() override   { repaint(); }

    VantorWidget* asScriptWidget() noexcept override   { return this; }

    //==============================================================================
    /** Binds the widget to a block of its rackspace (0 unmaps it). A change of block
        unbinds the parameter. */
    void setMappedNode (juce::uint32 nodeId) override;

    /** Binds the widget to a parameter of its block (or of its plug-in). */
    void setMappedParameter (int parameterIndex) override;

    /** The name of the bound parameter, empty without one. */
    juce::String getMappedParameterName() const override;

    /** The processor the widget is bound to: its plug-in, else its rackspace's block. */
    juce::AudioProcessor* getBoundProcessor() const override;

    //==============================================================================
    /** The caption; expandTokens and quiet are accepted for the full widget's sake. */
    void setCaption (const juce::String& text, bool expandTokens = false, bool quiet = false);
    const juce::String& getCaption() const noexcept override   { return caption; }

    /** Whether the caption label is shown below the widget, and its height. */
    void setCaptionArea (bool shown, int height)   { captionShown = shown; captionHeight = height; }
    bool isCaptionShown() const noexcept           { return captionShown; }
    int getCaptionHeight() const noexcept          { return captionHeight; }

    /** Where the widget's style image is drawn, stored at each layout. */
    juce::Point<int> imageOffset;

    /** The value a double click sets. */
    void setResetValue (double newResetValue)   { resetValue = newResetValue; }
    double getResetValue() const noexcept       { return resetValue; }

    /** The live widget with that id, or null. */
    static VantorWidget* findWidgetById (int widgetId);

    void paint (juce::Graphics&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;

    //==============================================================================
    juce::AudioProcessor* plugin = nullptr;    ///< a processor bound directly (block editors)

    /** How many times notifyValueChanged reached the script and extensions. */
    int notificationCount = 0;

protected:
    void applyToParameter();

    juce::String caption;
    double resetValue = 0.0;
    bool captionShown = false;
    int captionHeight = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorWidget)
};
