#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class RackView;

/**
    What the add-panel strip asks of the extension libraries, which live above the
    widgets: the panels they offer, as one sub-menu per library. The extension manager
    installs itself here while it exists.

    Threads: message thread.
*/
class ExtensionPanelSource
{
public:
    virtual ~ExtensionPanelSource() = default;

    /** Called with the panel text (a "RACKUNIT" element) that a library supplies, empty
        when it supplies none; returns whether the panel was made. */
    using PanelAction = std::function<bool (const juce::String& panelXml)>;

    /** Adds one sub-menu per library that offers panels, each listing them; choosing an
        entry runs the action with that panel's text. True when a sub-menu was added. */
    virtual bool addPanelMenuItems (juce::PopupMenu& menu, PanelAction action) = 0;

    /** Adds the separator and the "Extensions" sub-menu to the add-panel menu of the
        view, when the installed source offers panels. A chosen panel is read into a new
        1U panel (see loadPanelText). */
    static void addExtensionsMenu (juce::PopupMenu& menu, RackView& view);

    /** Reads a panel's text into a new 1U panel of the view, which then enters edit
        mode and takes its stored size; on failure (no text, not a panel) the new panel
        goes again. */
    static juce::Result loadPanelText (RackView& view, const juce::String& text);

    /** The installed source, or null. */
    static ExtensionPanelSource* get() noexcept;

    /** Installs a source (null: none); uninstall only removes that one. */
    static void install (ExtensionPanelSource* source) noexcept;
    static void uninstall (ExtensionPanelSource* source) noexcept;
};
