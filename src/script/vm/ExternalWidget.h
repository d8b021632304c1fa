#pragma once

#include "script/vm/KVSRTBaseObject.h"

class VantorWidget;

/*
    The run-time object behind the script type "ExternalWidget": a reference to a
    widget of some rackspace of the gig (or of the global rackspace), found by the
    rackspace's and the widget's names. It does not own the widget; the run time checks
    the reference before every use, so a widget deleted since is an error, not a crash.
    Used by the thread that runs the script.
*/
class ExternalWidget : public KVSRTBaseObject
{
public:
    ExternalWidget() = default;

    /** Stores both names and looks the widget up: in the global rackspace when the
        rackspace name is exactly "GLOBAL RACKSPACE", else in the first rackspace of the
        gig with that name. When a rackspace is found, the widget becomes its first
        widget with that handle (or none) and the result tells whether one was found;
        when none is found the result is false and the widget stays as it was. */
    bool bind (const juce::String& rackspaceName, const juce::String& widgetName);

    juce::String describe() const override      { return "Widget: " + widgetName + " in Rackspace: " + rackspaceName; }

    juce::String rackspaceName, widgetName;
    VantorWidget* widget = nullptr;

    /** The bound widget's id, which the application functions look the widget up by
        before they use it (0 while unbound). */
    int widgetId = 0;

    KV_DECLARE_POOLED_ALLOCATION (ExternalWidget)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExternalWidget)
};
