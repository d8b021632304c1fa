#include "widgets/KVPanelWidget.h"

#include "ui/DefaultLookAndFeel.h"

KVPanelWidget::KVPanelWidget (RackSpace* owner, int groupStyle)
    : VantorWidget (owner, group, (unsigned) groupStyle <= 1u ? groupStyle : 0)
{
    value = 1.0f;
    backPlate = 10;
    backPlateVisible = true;
    usesFrameColours = true;
    bckgColor = 0x3f4682b4;
    outlineColor = 0xfff5f5f5;
    outlineThick = 2;
    outlineRound = 5;
    captionVisible = false;
    captionLabel.setVisible (false);
    overrideName = true;
    setSize (80, 80);
    setCaption ({}, true, false);
    updateOSCNameAddress();
}

KVPanelWidget::~KVPanelWidget() = default;

void KVPanelWidget::setWidgetStyle (int newStyle)
{
    if ((unsigned) newStyle > 1u)
        return;

    style = newStyle;
    backPlate = 10;
    repaint();
}

void KVPanelWidget::setWidgetValue (float newValue, bool displayOnly)
{
    value = juce::jlimit (0.0f, 1.0f, newValue);

    if (mappedParameter >= 0 && ! displayOnly)
    {
        getValueModel().markSelfSet();
        writeParameterFromValue (value);
    }

    setAlpha (opacityForValue (value));
    repaint();
}

void KVPanelWidget::paint (juce::Graphics& g)
{
    if (auto* lf = dynamic_cast<DefaultLookAndFeel*> (&getLookAndFeel()))
    {
        auto look = getWidgetLook();
        look.height = getHeight();
        lf->drawWidgetFrame (g, look);
    }
}
