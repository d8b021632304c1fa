#pragma once

#include "engine/GigLoadProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The main window's display of a gig load: a box with the title, a progress bar and
    the text of what is read now, always on top, shown from the start of the load to
    its end (nothing without a screen). Each report lets the message loop run for a
    moment so that the box is painted.

    Threads: message thread.
*/
class GigLoadProgressBox : public GigLoadProgress
{
public:
    GigLoadProgressBox() = default;
    ~GigLoadProgressBox() override;

    void gigLoadStarted (const juce::String& title) override;
    void gigLoadProgressed (double fraction, const juce::String& message) override;
    void gigLoadFinished() override;

    /** The box while a load shows it, null otherwise. */
    juce::AlertWindow* getWindow() const noexcept   { return window.get(); }

    /** How long each report lets the message loop run. */
    static constexpr int paintMilliseconds = 10;

private:
    std::unique_ptr<juce::AlertWindow> window;
    double value = 0.0;   // the progress bar's value

    JUCE_DECLARE_NON_COPYABLE (GigLoadProgressBox)
};
