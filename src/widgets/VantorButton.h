#pragma once

#include "widgets/ImageButtonWithMouseControl.h"
#include "widgets/VantorWidget.h"

/**
    The button widget (kind 3): on (1) or off (0), shown by its style's picture pair
    (styles 0..20). It latches (each click toggles), acts like a pad (on while held) or
    turns a momentary controller into a latching one, and may join one of its
    rackspace's radio groups (1..99), in which at most one member is on.

    Radio groups: a button is in the member array of group g exactly when radioGroup is
    g and g lies in 1..99, and never twice; it leaves the array before it is deleted.

    Threads: message thread (learned MIDI arrives on MIDI input threads and is queued).
*/
class VantorButton : public VantorWidget,
                     private juce::Button::Listener
{
public:
    VantorButton (RackSpace* owner, int style = 0);
    ~VantorButton() override;

    static constexpr int numStyles = 21;

    void setWidgetStyle (int newStyle) override;
    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override;
    void setIgnoresMouse (bool ignore) override   { ignoresMouse = ignore; repaint(); }
    bool getIgnoresMouse() const override         { return ignoresMouse; }
    void setRespondsToButtonOff (bool b);
    bool respondsToButtonOff() const override     { return respondsToOff; }
    bool usesMomentaryToLatching() const override { return momentaryToLatch; }
    int getRadioGroup() const override            { return radioGroup; }
    bool isPressedValue (float v) const override  { return ! respondsToOff && v >= 0.5f; }
    bool hasCurveActions() const override         { return true; }
    void setWidgetTooltip (const juce::String& text)   { imageButton.setTooltip (text); }
    void forwardMouse (MousePhase, const juce::MouseEvent&) override;
    void updateRadioGroup() override;
    int countLinkedRadioGroupMembers() const;
    void setRadioGroupIgnoresVariations (bool b);
    void writeKindAttributes (juce::XmlElement&) const override;
    void readKindAttributes (const juce::XmlElement&) override;
    void handleMidiControlValue (float newValue) override;

    WidgetLook getWidgetLook() const override;
    void paint (juce::Graphics&) override   {}
    void resized() override;

    /** The current image fitted into the widget less its caption (0, 0 without one). */
    juce::Point<int> computeImageOffset() const override;

    /** Joins a radio group: 0 done, -3 no rackspace, -2 group below 1 or the current
        one, -1 the button is in a link group (it then ignores variations all the same). */
    int setRadioGroupIndex (int group);

    /** Leaves the current radio group (nothing without a rackspace or a group). */
    void leaveRadioGroup();

    /** A momentary controller latches the button (each press toggles it). */
    void setMomentaryToLatching (bool b) noexcept   { momentaryToLatch = b; }

    /** On while held, as a pad. */
    bool isPadLike() const noexcept                 { return padLike; }
    void setPadLike (bool b) noexcept               { padLike = b; }

    /** The picture shown in the current state (invalid: none). */
    juce::Image getCurrentImage() const;

    /** Shows one picture in every state (in place of the style's pair). */
    void setCurrentImage (const juce::Image& image);

    juce::ImageButton& getImageButton() noexcept   { return imageButton; }

private:
    bool momentaryToLatch = false;
    bool padLike = false;
    juce::uint32 highlightColour = 0xff228b22;

    ImageButtonWithMouseControl imageButton;
    bool ignoresMouse = false;
    bool respondsToOff = true;
    int radioGroup = 0;

    void installImages();
    void joinMemberArray();
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void changeFromUser();
    bool isOnFor (float v) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorButton)
};
