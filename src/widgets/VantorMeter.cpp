/*
 * Polls the bound parameter and hands its level to a child component that does the drawing.
 * Changes of parameter, visibility or parent lead to refreshPolling, which starts the timer only
 * for a bound meter that can be seen. Each tick ends in setWidgetValue, which updates the display
 * and writes nothing to the parameter.
 */
#include "widgets/VantorMeter.h"

#include "widgets/RackView.h"

#include <cmath>

namespace
{
    const float meterCoefficient = (float) std::pow (10.0, -0.15 / juce::MathConstants<double>::euler);
}

VantorMeter::VantorMeter (RackSpace* owner, int meterStyle)
    : VantorWidget (owner, meter, meterStyle == 1 ? 1 : 0),
      meterComponent (meterStyle == 1 ? 1 : 0, juce::Colour (0xff008000), juce::Colour (0xffffff00),
                      juce::Colour (0xffff4500), juce::Colour (0xff3c3c3c), meterCoefficient)
{
    addAndMakeVisible (meterComponent);
    meterComponent.setInterceptsMouseClicks (false, false);

    if (style == 1)
        setSize (80, 36);
    else
        setSize (20, 90);

    // Needs the size set above: 14 / 90 or 14 / 36. The pending flag makes the next resized() turn
    // it back into a caption about 14 pixels high.
    look().setCaptionProportion (14.0 / getHeight());
    look().setCaptionHeightPending (true);
}

VantorMeter::~VantorMeter()
{
    stopTimer();
}

void VantorMeter::setWidgetStyle (int newStyle)
{
    // Leaving early on an unchanged style matters, as the code below always turns the box.
    if ((unsigned) newStyle > 1u || newStyle == style)
        return;

    const auto centre = getBounds().getCentre();
    setBounds (juce::Rectangle<int> (getHeight(), getWidth()).withCentre (centre));
    style = newStyle;
    resized();
    repaint();
}

void VantorMeter::setWidgetValue (float newValue, bool)
{
    // The component receives the raw level; only the stored value is limited, so 1.2 is kept as 1.
    meterComponent.setLevel (newValue);
    value = juce::jlimit (0.0f, 1.0f, newValue);
}

float VantorMeter::getWidgetValue() const
{
    return currentValue();
}

void VantorMeter::bindingChanged (BindingChange change)
{
    if (change == BindingChange::parameter)
        refreshPolling();
}

void VantorMeter::refreshPolling()
{
    stopTimer();

    if (mappedParameter >= 0 && canBeSeen())
        startTimer (refreshIntervalMs);
}

bool VantorMeter::canBeSeen() const
{
    if (! isVisible())
        return false;

    // Inside a rack view, the view two levels up decides, not the panel between.
    if (auto* grandParent = getParentComponent() != nullptr ? getParentComponent()->getParentComponent() : nullptr)
        if (dynamic_cast<RackView*> (grandParent) != nullptr)
            return grandParent->isShowing();

    if (getParentComponent() != nullptr)
        return getParentComponent()->isShowing();

    auto* peer = getPeer();
    return peer != nullptr && ! peer->isMinimised();
}

void VantorMeter::visibilityChanged()
{
    refreshPolling();
}

void VantorMeter::timerCallback()
{
    setWidgetValue (binding().getParameterValue(), false);
}

void VantorMeter::setCaptionVisible (bool shouldBeVisible)
{
    look().setCaptionShown (shouldBeVisible);
    captionLabel.setVisible (shouldBeVisible);
    resized();
}

void VantorMeter::resized()
{
    VantorWidget::resized();
    // Follows the base call, which sets the caption's height. At 20 x 90 with a 14-pixel caption
    // the body is 76 and the meter 10 x 66.
    const int body = getHeight() - (look().isCaptionShown() ? captionLabel.getHeight() : 0);
    meterComponent.setBounds (meterInset / 2, meterInset / 2, juce::jmax (0, getWidth() - meterInset),
                              juce::jmax (0, body - meterInset));
    meterComponent.rebuildImages();
}
