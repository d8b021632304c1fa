#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The right pane's "Log" page: a read-only text area "txtLog" with a "Clear" button.
    Short status texts go to the status line, script output to the script log window;
    the log text is for the performer's own notes and stays as it is until cleared.

    Threads: message thread.
*/
class LogView : public juce::Component,
                private juce::Button::Listener
{
public:
    LogView();
    ~LogView() override;

    juce::TextEditor& getLogText() noexcept   { return txtLog; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;

    juce::TextEditor txtLog { "txtLog" };
    juce::TextButton btnClearLog { "Clear" };
    juce::Label title { "new label", "Log" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogView)
};
