#pragma once

#include <juce_core/juce_core.h>

class RackSpace;
class PanelWidget;

/**
    A variation: a stored set of widget values of one rackspace (element "PRESET").
    Applying it moves the widgets, and through their bindings the plug-in parameters,
    to the stored values. The same record serves as the snapshot of a song part.

    Threads: the thread that switches rackspaces and variations (the message thread,
    or a MIDI input thread during a program change); the gig manager's switch lock
    keeps two switches apart.
*/
class RackSpacePreset
{
public:
    struct Entry
    {
        PanelWidget* widget = nullptr;
        float value = 0.0f;         ///< as stored; clamped when applied
        float onLoadValue = 0.0f;   ///< for widgets updated on gig load or activation
    };

    /** Stores the owner and the name and captures the owner's widget values at once. */
    RackSpacePreset (RackSpace* owner, const juce::String& name);
    ~RackSpacePreset();

    /** Refreshes the entries from the owner's widgets, keeping the load values. */
    void captureWidgetValues();

    /** Moves the widgets to the stored values; rackspaceActivation is true when the
        variation is applied as part of a rackspace switch. */
    void apply (bool rackspaceActivation);

    /** Sets the load value of every entry of the widget (capturing first when asked). */
    void setWidgetValue (PanelWidget* widget, float value, bool captureFirst);

    /** The load value of the widget's first entry, 0 when it has none. */
    float getLoadValueForWidget (const PanelWidget* widget) const;

    /** Removes every entry of the widget. */
    void removeWidget (const PanelWidget* widget);

    /** The "PRESET" element. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** A new record for the owner read from a "PRESET" element; pcNumber receives the
        element's "pcNumber" (-1 when absent). */
    static std::unique_ptr<RackSpacePreset> restoreFromXml (const juce::XmlElement& element, RackSpace* owner, int& pcNumber);

    /** Rebuilds the entries from the element's PARAM children. */
    void restoreParamsFromXml (const juce::XmlElement& element);

    RackSpace* owner;
    juce::Array<Entry> entries;
    juce::String name;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackSpacePreset)
};
