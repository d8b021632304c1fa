#pragma once

#include "plugins/PluginManagerComponent.h"

/**
    The "Plugin Manager" tool window (native title bar, close button only, resizable
    from 640 x 400): shows the plug-in manager's table. It opens where it was last
    ("listWindowPos") with the table's columns as they were ("PluginManagerHeaderState"),
    kept on screen, and stores its place on every move or resize and both when it is
    deleted. Closing it hides it, except while a scan runs, when the close button is
    ignored. Owned by the PluginManager.

    Threads: message thread.
*/
class PluginManagerWindow : public juce::DocumentWindow
{
public:
    explicit PluginManagerWindow (PluginManager& manager);
    ~PluginManagerWindow() override;

    PluginManagerComponent& getContent()   { return *content; }

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;
    void moved() override;
    void resized() override;

private:
    void storePlace();

    PluginManagerComponent* content;
    juce::String lastPlace;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerWindow)
};
