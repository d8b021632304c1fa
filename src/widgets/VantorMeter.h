#pragma once

#include "ui/MeterComponent.h"
#include "widgets/VantorWidget.h"

/**
    The meter widget (kind 1): the level of the parameter it is bound to, vertical
    (style 0) or horizontal (style 1). It polls the parameter every 50 ms, and only
    while it is bound and can be seen. It takes no MIDI or mouse control.

    Threads: message thread.
*/
class VantorMeter : public VantorWidget,
                    private juce::Timer
{
public:
    explicit VantorMeter (RackSpace* owner, int style = 0);
    ~VantorMeter() override;

    static constexpr int refreshIntervalMs = 50;

    void setWidgetStyle (int newStyle) override;
    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override;
    void bindingChanged (BindingChange change) override;
    void setWidgetTooltip (const juce::String& text)   { meterComponent.setTooltip (text); }
    bool acceptsControlInput() const override   { return false; }

    void visibilityChanged() override;
    void parentHierarchyChanged() override   { visibilityChanged(); }
    void resized() override;
    void paint (juce::Graphics&) override   {}

    /** Shows or hides the caption. */
    void setCaptionVisible (bool shouldBeVisible);
    bool isCaptionVisible() const noexcept   { return look().isCaptionShown(); }

    /** True while the meter polls its parameter. */
    bool isPolling() const noexcept   { return isTimerRunning(); }

    /** Checks whether it can be seen and starts or stops polling (its panel view calls
        it when it is shown or hidden). */
    void refreshPolling();

private:
    MeterComponent meterComponent;
    int meterInset = 10;

    void timerCallback() override;
    bool canBeSeen() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantorMeter)
};
