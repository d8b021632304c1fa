/*
 * Shows a MIDI message list in a window of its own that is hidden rather than deleted when closed.
 * visibilityChanged drives the life cycle: showing raises the monitoring flag, empties the list,
 * puts the window on the desktop and restores the stored place, while hiding lowers the flag,
 * saves and takes it off the desktop. Moves and resizes in between write the place as they happen.
 * Settings go through options(), and without a properties file saving and restoring do nothing.
 */
#include "mainwindow/MIDIMonitorWindow.h"
#include "base/ApplicationFrame.h"
#include "ui/WindowStateClamp.h"

#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "base/OptionKeys.h"
#include "base/OptionReads.h"
#include "ui/WindowPlacement.h"

namespace
{
juce::PropertiesFile* options()
{
    // Null means no store or no file; each caller tests for it and skips its reading or writing.
    auto* store = AppProperties::getInstanceIfCreated();
    return store != nullptr ? store->getPropertiesFile() : nullptr;
}
} // namespace

MIDIMonitorWindow::MIDIMonitorWindow()
    : juce::DocumentWindow ("Global MIDI Monitor",
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, true)
{
    LifecycleTrace::created ("MIDIMonitorWindow");

    panel = new MIDIMonitorPanel();
    // The window takes ownership of the panel and sizes itself to fit it; the raw pointer is only
    // for calls.
    setContentOwned (panel, true);
    setResizable (true, false);

    const auto maximum = getMaximumSizeFor (getScreenAreaInsideFrame (this));
    setResizeLimits (minimumWidth, minimumHeight, maximum.getWidth(), maximum.getHeight());

    // The window is not visible yet, so the moved() this causes leaves the stored place alone.
    setTopLeftPosition (60, 60);
    setUsingNativeTitleBar (true);
    keepWindowOnScreen (this, true);
    withdrawIfHidden (*this);
    isMonitoring = false;
}

MIDIMonitorWindow::~MIDIMonitorWindow()
{
    // Saved first, because the SysEx switch is read from the panel, which clearContentComponent()
    // deletes.
    saveState();
    clearContentComponent();
    panel = nullptr;
    LifecycleTrace::deleted ("MIDIMonitorWindow");
}

juce::Rectangle<int> MIDIMonitorWindow::getMaximumSizeFor (juce::Rectangle<int> area)
{
    // A 1920 x 1080 area gives 1856 x 1016; a 320 wide one gives 256, which the minimum raises to
    // 300.
    const int w = area.getWidth() > 64 ? area.getWidth() - 64 : 0;
    const int h = area.getHeight() > 64 ? area.getHeight() - 64 : 0;
    return { 0, 0, juce::jmax (minimumWidth, w), juce::jmax (minimumHeight, h) };
}

void MIDIMonitorWindow::addMidiMessage (const juce::String& source, const juce::MidiMessage& message, bool outgoing)
{
    if (panel != nullptr)
        panel->addMidiMessage (source, message, outgoing);
}

int MIDIMonitorWindow::getNumQueuedMessages() const
{
    return panel != nullptr ? panel->getNumItems() : 0;
}

juce::Array<std::pair<juce::String, juce::MidiMessage>> MIDIMonitorWindow::getQueuedMessages() const
{
    juce::Array<std::pair<juce::String, juce::MidiMessage>> result;

    if (panel != nullptr)
        for (auto& item : panel->getItems())
            result.add ({ item.source, item.message });

    return result;
}

void MIDIMonitorWindow::saveState()
{
    if (auto* file = options())
    {
        file->setValue (OptionKeys::midiWindowPos, getWindowStateAsString());

        if (panel != nullptr)
            file->setValue (OptionKeys::midiDisplaySysexIndices, panel->getSysexIndicesToggle().getToggleState());
    }
}

void MIDIMonitorWindow::restoreState()
{
    auto* file = options();
    if (file == nullptr)
        return;

    const auto state = file->getValue (OptionKeys::midiWindowPos);
    if (state.isNotEmpty())
        restoreWindowStateFromString (WindowStateClamp::clampToScreens (state));

    if (panel != nullptr)
        panel->getSysexIndicesToggle().setToggleState (OptionKeys::readBool (*file, OptionKeys::midiDisplaySysexIndices),
                                                       juce::sendNotificationSync);
}

void MIDIMonitorWindow::visibilityChanged()
{
    juce::DocumentWindow::visibilityChanged();

    const bool visible = isVisible();
    isMonitoring = visible;

    if (! visible)
    {
        saveState();
        removeFromDesktop();
    }
    else
    {
        if (panel != nullptr)
            panel->clear();

        if (! isOnDesktop())
            addToDesktop (getDesktopWindowStyleFlags());

        restoreState();
    }
}

void MIDIMonitorWindow::rememberPlace()
{
    // A full-screen or minimised place is not stored from here, so moving through those states
    // keeps the last normal one.
    if (! isVisible() || isFullScreen() || isMinimised() || ! isOnDesktop())
        return;

    if (juce::Desktop::getInstance().getKioskModeComponent() == this)
        return;

    if (auto* file = options())
        file->setValue (OptionKeys::midiWindowPos, getWindowStateAsString());
}

void MIDIMonitorWindow::resized()
{
    juce::DocumentWindow::resized();
    rememberPlace();
}

void MIDIMonitorWindow::moved()
{
    juce::DocumentWindow::moved();
    rememberPlace();
}

void MIDIMonitorWindow::closeButtonPressed()
{
    auto& desktop = juce::Desktop::getInstance();
    // Kiosk mode is left before hiding, so that the desktop does not keep a hidden window as its
    // kiosk component.
    if (desktop.getKioskModeComponent() == this)
        desktop.setKioskModeComponent (nullptr);

    if (panel != nullptr)
        panel->clear();

    setVisible (false);
}

void MIDIMonitorWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
