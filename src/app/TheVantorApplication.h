#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The process's JUCE application object.
*/
class TheVantorApplication : public juce::JUCEApplication
{
public:
    TheVantorApplication() = default;

    const juce::String getApplicationName() override    { return "Korvane4"; }
    const juce::String getApplicationVersion() override { return "4.7"; }
    bool moreThanOneInstanceAllowed() override           { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

private:
    std::unique_ptr<juce::DocumentWindow> mainWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TheVantorApplication)
};
