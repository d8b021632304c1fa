#pragma once

#include "ui/ActivityIndicatorComponent.h"
#include "ui/KVButton.h"
#include "ui/KVColoredCheckbox.h"
#include "widgets/KVVisualScaleEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ParameterRandomizerEditorComponent;

/**
    One parameter in the sound designer's list: its name, a knob that follows and sets
    the parameter, the probability curve its random values are drawn through, Hold
    (exempt from randomising) and a remove button. 48 pixels high.

    Threads: message thread.
*/
class ParameterRandomizerItem : public juce::Component,
                                public juce::Button::Listener
{
public:
    static constexpr int itemHeight = 48;

    ParameterRandomizerItem (ParameterRandomizerEditorComponent& editor, int parameterIndex, bool hold);
    ~ParameterRandomizerItem() override;

    int getParameterIndex() const noexcept            { return parameterIndex; }
    const juce::String& getParameterName() const      { return parameterName; }
    bool isHeld() const                               { return holdButton.getToggleState(); }
    void setHeld (bool held, juce::NotificationType notification)   { holdButton.setToggleState (held, notification); }

    KVVisualScaleEditor& getCurve() noexcept          { return curve; }
    const KVVisualScaleEditor& getCurve() const noexcept   { return curve; }

    /** The knob's value (0..1). */
    float getKnobValue() const;

    /** Sets the knob and the plug-in's parameter. */
    void setKnobValue (float value);

    /** Takes the parameter's present value into the knob; when it moved and the sound
        designer is not randomising, the lamp flashes and the list scrolls to the item. */
    void followParameter();

    /** The item as a PARAMETERITEM element: "ParameterIndex", "Hold", then the curve. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** The curve's shape menu (the probability button). */
    void showCurveMenu();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    /** The probability button: draws the item's curve. */
    class CurveButton : public juce::Button
    {
    public:
        explicit CurveButton (const KVVisualScaleEditor& curve);
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        const KVVisualScaleEditor& curve;
    };

private:
    juce::AudioProcessorParameter* getParameter() const;

    ParameterRandomizerEditorComponent& editor;
    const int parameterIndex;
    juce::String parameterName;
    KVVisualScaleEditor curve { 0.0, 100.0, 0.0, {} };

    juce::Component valuePanel;
    juce::Slider knob;
    ActivityIndicatorComponent lamp;
    juce::Label nameLabel;
    CurveButton probabilityButton { curve };
    KVColoredCheckbox holdButton { "btnHold" };
    KVButton removeButton { "btnRemove" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterRandomizerItem)
};
