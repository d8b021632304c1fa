#include "plugins/PluginManagerWindow.h"

PluginManagerWindow::PluginManagerWindow (PluginManager& manager)
    : juce::DocumentWindow ("Plugin Manager", juce::Colours::darkgrey, juce::DocumentWindow::allButtons),
      content (new PluginManagerComponent (manager))
{
    setUsingNativeTitleBar (true);
    setResizable (true, false);
    setContentOwned (content, true);
    centreWithSize (getWidth(), getHeight());
}

void PluginManagerWindow::closeButtonPressed()
{
    if (! PluginManager::isScanInProgress())
        setVisible (false);
}
