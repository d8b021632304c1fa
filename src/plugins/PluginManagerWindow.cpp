/*
 * Builds the window around the table, restores its stored place and header from the application's
 * properties file and writes them back. The order in the constructor matters: the content and
 * limits come first, then the stored state, then the on-screen correction, and lastPlace last, so
 * that the corrected place is the one later moves are compared with. While the window is used,
 * moved and resized both end in storePlace; the destructor writes place and header once more and
 * asks for the file to be saved.
 */
#include "plugins/PluginManagerWindow.h"
#include "base/ApplicationFrame.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "ui/WindowPlacement.h"

PluginManagerWindow::PluginManagerWindow (PluginManager& manager)
    : juce::DocumentWindow ("Plugin Manager", juce::Colours::darkgrey, juce::DocumentWindow::closeButton),
      content (new PluginManagerComponent (manager))
{
    setColour (backgroundColourId, getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setUsingNativeTitleBar (true);
    setContentOwned (content, true);
    setResizable (true, false);
    setResizeLimits (640, 400, 4096, 4096);
    setTopLeftPosition (60, 60);

    // Without a properties file the position 60, 60 and the content's own size stay.
    if (auto* options = getAppProperties().getPropertiesFile())
    {
        if (const auto place = options->getValue (OptionKeys::listWindowPos); place.isNotEmpty())
            restoreWindowStateFromString (place);
        if (const auto header = options->getValue (OptionKeys::PluginManagerHeaderState); header.isNotEmpty())
            content->restoreHeaderState (header);
    }

    keepWindowOnScreen (this, true);
    lastPlace = getWindowStateAsString();
}

PluginManagerWindow::~PluginManagerWindow()
{
    if (auto* options = getAppProperties().getPropertiesFile())
    {
        options->setValue (OptionKeys::listWindowPos, getWindowStateAsString());
        options->setValue (OptionKeys::PluginManagerHeaderState, content->getTable().getHeader().toString());
        options->saveIfNeeded();
    }
}

void PluginManagerWindow::storePlace()
{
    // The calls in the constructor already trigger moved and resized. The window is not visible
    // then, so this return keeps them from overwriting the stored place before it is read.
    if (! isVisible())
        return;

    const auto place = getWindowStateAsString();
    if (place == lastPlace)
        return;

    lastPlace = place;
    if (auto* options = getAppProperties().getPropertiesFile())
        options->setValue (OptionKeys::listWindowPos, place);
}

void PluginManagerWindow::moved()
{
    juce::DocumentWindow::moved();
    storePlace();
}

void PluginManagerWindow::resized()
{
    juce::DocumentWindow::resized();
    storePlace();
}

void PluginManagerWindow::closeButtonPressed()
{
    if (! PluginManager::isScanInProgress())
        setVisible (false);
}

void PluginManagerWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
