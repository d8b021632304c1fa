#pragma once

#include "widgets/KVVisualScaleEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class ExpressionDesignerToolListPanel;
class KVButton;
class KVEditableLabel;
class VantorKnob;
class PanelWidget;

/** The value printed with that many significant digits in fixed notation ("50.0",
    "7.50", "0.500" for three); 0 prints as "0.0" followed by digits - 2 zeros. */
juce::String doubleToStringWithSignificantDigits (double value, int digits);

/**
    One point of the curve designer's list: its X and Y (knobs and dial-pad labels in
    percent, with the MIDI equivalent beside them), the optional expression of the
    segment that ends at this point with its three parameter knobs a, b and c and the
    preset buttons, and the buttons that remove the row and move it up or down.

    The knobs hold the values (0..1); every change asks the owning list to compute the
    curve again. While the expression is not empty the Y controls are hidden (the Y
    value stays and is still passed on).

    Threads: message thread.
*/
class ExpressionDesignerToolItem : public juce::Component,
                                   private juce::Button::Listener
{
public:
    explicit ExpressionDesignerToolItem (ExpressionDesignerToolListPanel& owner);
    ~ExpressionDesignerToolItem() override;

    static constexpr int rowWidth = 650, rowHeight = 120;

    enum KnobIndex { knobX, knobY, knobA, knobB, knobC, numKnobs };

    /** Sets the knobs (values 0..1, clamped by the knobs) and the expression, without
        computing the curve. */
    void setValues (double x, double y, const juce::String& expression, double a, double b, double c);

    /** The point of this row (X and Y in percent) and its texts refreshed. */
    void fillPoint (KVVisualScaleEditor::DesignerPoint& point);

    /** The "UserCurveElement" of this row. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Shows the Y controls while the expression is empty, hides them otherwise. */
    void updateExpressionState();

    /** A knob of the row changed: with Shift held, X and Y run up to the row above;
        then the list computes the curve. */
    void knobValueChanged (PanelWidget* knob, float value);

    VantorKnob& getKnob (int index) const   { return *knobs[(size_t) index]; }
    float getKnobValue (int index) const;

    /** The expression as typed (not trimmed). */
    juce::String getExpressionText() const;

    /** Sets the expression; with notification the row is refreshed and the curve computed. */
    void setExpressionText (const juce::String& text, juce::NotificationType notification);

    /** A child by its component name ("btnSin", "labelX", "edtNonLinear", ...), or null. */
    juce::Component* findControl (const juce::String& name) const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void setKnob (int index, float value);
    void valueTyped (int index, double value);
    void expressionEdited();

    ExpressionDesignerToolListPanel& owner;
    std::array<std::unique_ptr<VantorKnob>, numKnobs> knobs;
    std::array<std::unique_ptr<juce::Component>, numKnobs> knobAreas;
    std::array<std::unique_ptr<juce::Label>, numKnobs> captions;
    std::unique_ptr<juce::Label> positionLabel, labelXMidi, labelYMidi;
    std::unique_ptr<juce::Label> valueLabels[numKnobs];
    std::unique_ptr<KVEditableLabel> expression;
    std::unique_ptr<KVButton> removeButton;
    std::unique_ptr<juce::ArrowButton> upButton, downButton;
    std::unique_ptr<juce::TextButton> sinButton, logButton, sqrtButton, clearButton;
    bool settingValues = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionDesignerToolItem)
};
