#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The window shown while the system starts: the product image, the version, a line
    of progress text and, when plug-ins are scanned at start-up, a thin progress bar.

    Globals creates it first thing at start-up and keeps a safe pointer to it; the
    plug-in scan and the main window's start-up completion update it through
    updateSplashScreenProgress(), and the last update schedules its closing. It deletes
    itself (or JUCE deletes it at shut-down if it is still there).

    Threads: message thread only.
*/
class KVSplashScreen : public juce::SplashScreen
{
public:
    /** Shows the splash screen; the progress bar only when showProgressBar is true. */
    explicit KVSplashScreen (bool showProgressBar);
    ~KVSplashScreen() override;

    /** Shows the text and progress (0..1; the bar is visible below 1.0); with a positive
        close time the window closes that many seconds after it was created. */
    void updateProgress (const juce::String& message, double progress, double closeAfterSeconds);

    /** The 512 x 260 product image. */
    static juce::Image getProductImage();

    juce::Label& getVersionLabel() noexcept    { return *versionLabel; }
    juce::Label& getProgressLabel() noexcept   { return *progressLabel; }
    juce::Label& getBottomLabel() noexcept     { return *bottomLabel; }
    juce::ProgressBar& getProgressBar() noexcept   { return *progressBar; }
    double getProgressValue() const noexcept   { return progressValue; }
    bool isProgressBarShown() const noexcept   { return progressBarShown; }
    bool isClosingScheduled() const noexcept   { return closingScheduled; }

    void mouseDrag (const juce::MouseEvent&) override;

private:
    std::unique_ptr<juce::Label> versionLabel, bottomLabel, progressLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    double progressValue = 0.0;
    bool progressBarShown = false;
    bool closingScheduled = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVSplashScreen)
};

/** Updates the splash screen held by Globals; does nothing when there is none. */
void updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds);
