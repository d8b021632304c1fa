/*
 * Builds a window around a parameter editor, places it at the mouse and keeps it alive when
 * closed. The window owns the editor through setContentOwned(); the editor pointer is only a
 * shortcut to it, valid until the destructor clears the content.
 */
#include "pluginwindows/RandomizerWindow.h"
#include "base/ApplicationFrame.h"

#include "pluginwindows/WiringHost.h"
#include "ui/WindowPlacement.h"

RandomizerWindow::RandomizerWindow (RackSpace* rackspace, juce::AudioProcessorGraph::Node* node)
    : juce::DocumentWindow ("Probabilistic Sound Designer",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton),
      editor (new ParameterRandomizerEditorComponent (rackspace, node))
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    setResizeLimits (640, 400, 1024, 3000);
    setContentOwned (editor, true);

    setTopLeftPosition (juce::Desktop::getMousePosition());
    setVisible (true);
    toFront (true);
    setSize (editor->getWidth(), 480);
    // Comes after the placing and sizing steps, so it works on the final position and the height
    // of 480.
    keepWindowOnScreen (this, true);

    if (auto& host = WiringHost::get(); host.commandKeys != nullptr)
        if (auto* keys = host.commandKeys())
            addKeyListener (keys);
}

RandomizerWindow::~RandomizerWindow()
{
    clearContentComponent();
}

void RandomizerWindow::closeButtonPressed()
{
    setVisible (false);
    removeFromDesktop();
}

void RandomizerWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
