#pragma once

#include "engine/MidiAssignmentTables.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class PanelWidget;

/**
    A rackspace's panel view (its panels of widgets), as the engine reaches it: the
    rackspace builds its panels, writes them into its element and reads them back,
    visits the widgets for its variations, activation and block operations, and
    clears the selection and the current panel when it stops. The widgets layer
    implements it (RackView) and hands the engine a factory for it
    (RackspaceAttachments::createPanelView); a null view: the rackspace has no panels.

    Threads: message thread (the visits also run on the thread that switches
    rackspaces and variations).
*/
class RackPanelView
{
public:
    virtual ~RackPanelView() = default;

    /** Appends an empty panel with the size and style codes; it becomes the current
        panel and the rackspace is marked changed. */
    virtual void appendPanel (int sizeCode, int styleCode) = 0;

    /** Appends a panel read from its "RACKUNIT" element (its "size" and "style"),
        entering its widgets' MIDI assignments into the maps. */
    virtual void appendPanelFromXml (const juce::XmlElement& element, MidiAssignmentTable& assignments,
                                     ConsumedEventTable& consumedEvents) = 0;

    /** The number of panels. */
    virtual int getNumberOfPanels() const = 0;

    /** The "RACKUNIT" element of a panel. */
    virtual std::unique_ptr<juce::XmlElement> createPanelXml (int index) const = 0;

    /** Deletes every panel (the current panel becomes none). */
    virtual void removeAllPanels() = 0;

    /** Clears the widget selection and the current panel. */
    virtual void clearSelectionAndCurrentPanel() = 0;

    /** Leaves panel edit mode. */
    virtual void leaveEditMode() = 0;

    /** Calls the function for every widget of every panel, in order, until it returns true. */
    virtual void visitWidgets (const std::function<bool (PanelWidget*)>& function) const = 0;

    /** The same for the selected widgets. */
    virtual void visitSelectedWidgets (const std::function<bool (PanelWidget*)>& function) const = 0;

    /** Every widget bound to the block, with its parameter index. */
    virtual std::vector<std::pair<PanelWidget*, int>> findWidgetsMappedToNode (juce::uint32 nodeId) const = 0;

    /** Removes a widget that is about to be deleted from the selection. */
    virtual void forgetPanelWidget (PanelWidget* widget) = 0;
};
