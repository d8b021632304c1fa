/*
 * Puts the latency tester's page in a window that cannot be resized and saves the window's
 * position to the options on destruction. Closing is left to the callback given to the
 * constructor, and activation changes are passed on to the application frame.
 */
#include "pluginwindows/LatencyTesterWindow.h"
#include "base/ApplicationFrame.h"

#include "base/AppProperties.h"
#include "base/OptionKeys.h"
#include "ui/WindowPlacement.h"

LatencyTesterWindow::LatencyTesterWindow (EngineContext& context, juce::KeyListener* keys,
                                          std::function<void()> closeHandler)
    : juce::DocumentWindow ("Latency Tool",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton),
      tester (new LatencyTesterComponent (context)),
      onClose (std::move (closeHandler))
{
    setUsingNativeTitleBar (true);
    // The window owns the page from here and takes its size from it, so this must come before
    // centreWithSize reads the width and height.
    setContentOwned (tester, true);
    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    keepWindowOnScreen (this, true);
    setVisible (true);

    if (keys != nullptr)
        addKeyListener (keys);
}

LatencyTesterWindow::~LatencyTesterWindow()
{
    const auto place = getWindowStateAsString();

    // Written only when the place differs from the stored one.
    if (auto* options = getAppProperties().getPropertiesFile())
        if (place.isNotEmpty() && place != options->getValue (OptionKeys::latencyTesterWindowPos))
            options->setValue (OptionKeys::latencyTesterWindowPos, place);
}

void LatencyTesterWindow::closeButtonPressed()
{
    // The callback may delete this window, so nothing may follow it.
    if (onClose != nullptr)
        onClose();
}

void LatencyTesterWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
