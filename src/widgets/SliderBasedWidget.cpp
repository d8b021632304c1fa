/*
 * Keeps a slider and a widget value in step, with the slider's 0..100 position as the source that
 * getWidgetValue() divides by 100. Slider moves arrive through sliderValueChanged() and changes
 * made by code through setWidgetValue(); both end in the virtual changeFromUser(). A displayOnly
 * change returns before that point.
 */
#include "widgets/SliderBasedWidget.h"

SliderBasedWidget::SliderBasedWidget (RackSpace* owner, int widgetType, juce::Slider::SliderStyle sliderStyle)
    : VantorWidget (owner, widgetType, 0),
      slider (*this, sliderStyle)
{
    addAndMakeVisible (slider);
    slider.addListener (this);
    look().setDisplayRange (2);
}

SliderBasedWidget::~SliderBasedWidget()
{
    slider.removeListener (this);
}

void SliderBasedWidget::setWidgetValue (float newValue, bool displayOnly)
{
    // Without a notification sliderValueChanged() does not run, so the change is sent once, below.
    // An input of 1.3 is held at 100 and sent as 1.0.
    slider.setValue (juce::jlimit (0.0, 100.0, (double) newValue * 100.0), juce::dontSendNotification);

    if (displayOnly)
    {
        value = juce::jlimit (0.0f, 1.0f, newValue);
        showParameterValueTemporarily();
        return;
    }

    changeFromUser (getWidgetValue());
}

float SliderBasedWidget::getWidgetValue() const
{
    return (float) (slider.getValue() / 100.0);
}

void SliderBasedWidget::setResetValue (double newResetValue)
{
    VantorWidget::setResetValue (newResetValue);
    // Reads the reset value back from the model and scales it to the slider: 0.5 becomes 50.
    slider.setDoubleClickReturnValue (true, valueState().getModel().getResetValue() * 100.0);
}

void SliderBasedWidget::resized()
{
    VantorWidget::resized();
    const int body = getHeight() - (look().isCaptionShown() ? captionLabel.getHeight() : 0);
    slider.setBounds (0, 0, getWidth(), juce::jmax (0, body));
}

void SliderBasedWidget::changeFromUser (float newValue)
{
    sendUserChange (newValue);
}

void SliderBasedWidget::sliderValueChanged (juce::Slider*)
{
    valueState().getModel().restartCatch();
    changeFromUser (getWidgetValue());
}

void SliderBasedWidget::sliderDragStarted (juce::Slider*)
{
    if (auto* parameter = binding().getDirectParameter())
        parameter->beginChangeGesture();
}

void SliderBasedWidget::sliderDragEnded (juce::Slider*)
{
    if (auto* parameter = binding().getDirectParameter())
        parameter->endChangeGesture();
}
