#pragma once

#include "ui/KVColorButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

class RackUnit;

/**
    "Panel Properties": the side panel the panel view shows in edit mode for the chosen
    panel while no widget is selected. Twelve buttons show the panel textures; a click
    gives the panel that style, "Custom Color" the plain fill (style 1024) in the colour
    its picker sets (always opaque). A frame marks the panel's style. Every change
    marks the panel's rackspace changed, so the gig asks to be saved.

    The panel is held weakly: one deleted meanwhile is simply no longer shown.

    Threads: message thread.
*/
class RackUnitInspectorPanel : public juce::Component,
                               public juce::ChangeListener,
                               public juce::Button::Listener
{
public:
    RackUnitInspectorPanel();
    ~RackUnitInspectorPanel() override;

    /** Shows a panel (null for none): the frame goes to its style, the colour button
        takes its colour. */
    void setPanel (RackUnit* panel);
    RackUnit* getPanel() const noexcept   { return panel.getComponent(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The button of a style: 0..11 the textures, 1024 the custom colour, any other the
        first texture. */
    juce::Button& getStyleButton (int style);

    /** Where the frame stands for a style: the style's button's bounds moved 5 pixels
        left and up, 8 pixels wider and higher. */
    juce::Rectangle<int> getIndicatorBounds (int style);

    juce::Component& getStyleIndicator() noexcept   { return styleIndicator; }
    KVColorButton& getColourButton() noexcept       { return btnFillColor; }

    static constexpr int customColourStyle = 1024;

private:
    /** The frame around the chosen style. */
    struct StyleSelectionIndicator : public juce::Component
    {
        void paint (juce::Graphics&) override;
    };

    void setStyle (int style);

    /** Draws the texture pictures with the look-and-feel (again once it is the
        system's own, when it was not at construction). */
    void makePreviews();
    bool previewsFromLook = false;
    int styleOf (const juce::Button* button) const;

    juce::Label lblProperties { "lblProperties", "Panel Properties" };
    juce::Label lblStyle { {}, "Style:" };
    std::array<std::unique_ptr<juce::ImageButton>, 12> styleButtons;
    KVColorButton btnFillColor { "btnFillColor" };
    StyleSelectionIndicator styleIndicator;
    juce::Component::SafePointer<RackUnit> panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnitInspectorPanel)
};
