#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Plugin Scan" window of the start-up scan: what is being examined, a progress
    bar and, once the scan has ended, what it found ("4 new plug-ins, 1 failed").

    It stands in front of the window it is shown over (kept above it, also where no
    window manager runs) without taking the keyboard or holding the performer back:
    the main window stays usable. After the scan it closes itself a few seconds later,
    or at once with "OK" or Escape. Owned by the PluginManager.

    Threads: message thread.
*/
class PluginScanProgressWindow : public juce::DocumentWindow,
                                 private juce::Timer
{
public:
    /** Shows the window centred on `over` (the main window), or on the screen. */
    explicit PluginScanProgressWindow (juce::Component* over);
    ~PluginScanProgressWindow() override;

    /** The text and the fraction (0 to 1) of the scan running. */
    void setProgress (const juce::String& text, double fraction);

    /** The scan has ended: shows its result and closes after closeAfterMs. */
    void showResult (const juce::String& result, int closeAfterMs = 8000);

    juce::String getText() const;
    bool hasFinished() const noexcept   { return finished; }

    /** Called when the window is to go (OK, Escape, its close button or the time up). */
    std::function<void()> onDismiss;

    void closeButtonPressed() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    class Content;
    void timerCallback() override;

    Content* content;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginScanProgressWindow)
};
