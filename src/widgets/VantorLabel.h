#pragma once

#include "widgets/VantorWidget.h"

/**
    The label widget (kind 4): a line of text (the caption, tokens expanded) in a framed
    box (style 0) or handwritten on tape, across (1) or turned down the side (2). An
    unbound label uses its value as its opacity; a bound one shows its parameter through
    the caption tokens. Its own caption label stays hidden. A new label ignores the
    mouse.

    Threads: message thread.
*/
class VantorLabel : public VantorWidget
{
public:
    explicit VantorLabel (RackSpace* owner, int style = 0);
    ~VantorLabel() override;

    static constexpr int numStyles = 3;

    bool refusesStoredValue() const override         { return getIgnoresMouse(); }
    void setWidgetStyle (int newStyle) override;
    void setLabelText (const juce::String& text) override;
    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override            { return currentValue(); }
    void setIgnoresMouse (bool ignore) override      { VantorWidget::setIgnoresMouse (ignore); repaint(); }
    void bindingChanged (BindingChange change) override;

    /** Expands the caption's tokens again ("[rackspace]", "[variation]" after a rename
        or a switch) and redraws when the text shown changes. */
    void refreshCaptionTokens() override;
    void resendCurrentValue() override;
    void writeKindAttributes (juce::XmlElement&) const override;
    void readKindAttributes (const juce::XmlElement&) override;
    juce::Font getWidgetFont() const override        { return textFont; }
    void setWidgetFont (const juce::Font& font) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Outside edit mode a click on a label of a rackspace opens the value entry of a
        bound label, or warns that an unbound one has nothing to change; in edit mode
        the widget's own handling. */
    void mouseDown (const juce::MouseEvent&) override;

    /** A small numeric entry (0..100, the parameter's value in percent) in a call-out
        box at the label; an entered number is written to the parameter through the
        value scale. Nothing for a locked label or one bound to no parameter. */
    void showValueEntry();

    /** A font of that height (the toolkit's limits apply). */
    void setFontSize (int size);

    /** 0 top, 2 bottom, any other code up to 3 centred; above 3 JUCE justification flags. */
    void setTextPosition (int position);

    int getTextPosition() const noexcept       { return textPosition; }
    const juce::String& getLabelText() const noexcept   { return text; }
    float getFontHeight() const noexcept       { return textFont.getHeight(); }

    juce::uint32 getLabelTextColour() const noexcept     { return labelTextColour; }
    void setLabelTextColour (juce::uint32 argb) noexcept { labelTextColour = argb; }

private:
    juce::uint32 labelTextColour = 0xffffffff;
    juce::uint32 tapeColour = 0xaffff0c6;
    int captionFontHeight = 15;

    juce::String text;
    juce::Font textFont;
    int textPosition = 36;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorLabel)
};
