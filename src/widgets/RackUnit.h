#pragma once

#include "midicontrol/MIDIControlListenerCallback.h"
#include "widgets/VantorWidget.h"

class RackView;

/**
    A panel of widgets (one to four units high) in a rackspace's panel view.

    This is the minimal form that the widgets subsystem will replace: an ordered list
    of owned widgets with the panel's size and style codes.

    Threads: message thread.
*/
class RackUnit : public juce::Component
{
public:
    RackUnit (RackView& owner, int sizeCode, int styleCode);
    ~RackUnit() override;

    /** Appends a widget, which the panel owns from now on; returns it. */
    VantorWidget* addWidget (std::unique_ptr<VantorWidget> widget);

    /** Deletes a widget of this panel. */
    void deleteWidget (VantorWidget* widget);

    int getNumWidgets() const noexcept               { return widgets.size(); }
    VantorWidget* getWidget (int index) const noexcept   { return widgets[index]; }

    int getSizeCode() const noexcept    { return sizeCode; }
    int getStyleCode() const noexcept   { return styleCode; }

    RackView& getRackView() const noexcept   { return rackView; }

    /** The "RACKUNIT" element of the panel. Until the widgets can write themselves,
        the element read last is written back as it was, with the panel's size and
        style codes, so that nothing of a loaded panel is lost. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Restores the panel's attributes (and, for now, keeps the element for writing it
        back); MIDI assignments would be entered into the given maps. */
    void restoreFromXml (const juce::XmlElement& element, MidiAssignmentTable& assignments,
                         ConsumedEventTable& consumedEvents);

private:
    RackView& rackView;
    int sizeCode, styleCode;
    juce::OwnedArray<VantorWidget> widgets;
    std::unique_ptr<juce::XmlElement> storedElement;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RackUnit)
};
