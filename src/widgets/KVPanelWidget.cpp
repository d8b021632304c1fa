/*
 * Sets up a framed rectangle with its caption hidden and maps its value to the component's
 * opacity.
 */
#include "widgets/KVPanelWidget.h"

#include "ui/DefaultLookAndFeel.h"

// The unsigned comparison also catches negative styles: -1 becomes a huge number, so everything
// but 0 and 1 ends up as style 0.
KVPanelWidget::KVPanelWidget (RackSpace* owner, int groupStyle)
    : VantorWidget (owner, group, (unsigned) groupStyle <= 1u ? groupStyle : 0)
{
    value = 1.0f;
    look().setBackPlate (10);
    look().setBackPlateVisible (true);
    look().setUsesFrameColours (true);
    look().setBackgroundColour (0x3f4682b4);
    look().setOutlineColour (0xfff5f5f5);
    look().setOutlineThickness (2);
    look().setOutlineRoundness (5);
    look().setCaptionShown (false);
    captionLabel.setVisible (false);
    look().markCaptionOverridden (true);
    setSize (80, 80);
    setCaption ({}, true, false);
    binding().updateOSCNameAddress();
}

KVPanelWidget::~KVPanelWidget() = default;

void KVPanelWidget::setWidgetStyle (int newStyle)
{
    if ((unsigned) newStyle > 1u)
        return;

    style = newStyle;
    look().setBackPlate (10);
    repaint();
}

void KVPanelWidget::setWidgetValue (float newValue, bool displayOnly)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);

    // A display-only change, or a widget without a parameter, alters just the opacity and writes
    // nothing.
    if (mappedParameter >= 0 && ! displayOnly)
    {
        valueState().getModel().markSelfSet();
        writeParameterFromValue (value);
    }

    setAlpha (WidgetAppearance::opacityForValue (value));
    repaint();
}

void KVPanelWidget::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&getLookAndFeel()))
    {
        auto look = getWidgetLook();
        // The frame is drawn at the component's current height, set on a local look before
        // drawing.
        look.height = getHeight();
        lf->drawWidgetFrame (g, look);
    }
}
