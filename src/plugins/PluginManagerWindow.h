#pragma once

#include "plugins/PluginManagerComponent.h"

/**
    The "Plugin Manager" tool window (native title bar): shows the plug-in manager's
    table. Closing it hides it, except while a scan runs, when the close button is
    ignored. Owned by the PluginManager.

    Threads: message thread.
*/
class PluginManagerWindow : public juce::DocumentWindow
{
public:
    explicit PluginManagerWindow (PluginManager& manager);

    PluginManagerComponent& getContent()   { return *content; }

    void closeButtonPressed() override;

private:
    PluginManagerComponent* content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginManagerWindow)
};
