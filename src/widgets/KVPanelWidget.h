#pragma once

#include "widgets/VantorWidget.h"

/**
    The group widget (kind 5, "Group"): a translucent framed rectangle that groups other
    widgets visually. Its value is its opacity (0.1 at 0, opaque at 1); bound to a
    parameter it also writes it. It takes no MIDI or mouse control.

    Threads: message thread.
*/
class KVPanelWidget : public VantorWidget
{
public:
    explicit KVPanelWidget (RackSpace* owner, int style = 0);
    ~KVPanelWidget() override;

    void setWidgetStyle (int newStyle) override;
    void setWidgetValue (float newValue, bool displayOnly) override;
    float getWidgetValue() const override       { return currentValue(); }
    bool acceptsControlInput() const override   { return false; }

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVPanelWidget)
};
