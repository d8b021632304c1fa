#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A page of the options window whose settings are not offered yet: it shows the
    page's name and a short line saying so, and stores nothing.

    Threads: message thread.
*/
class OptionsPlaceholderPage : public juce::Component
{
public:
    explicit OptionsPlaceholderPage (const juce::String& pageName);
    ~OptionsPlaceholderPage() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Adds a button under the note that runs the action (one per page). */
    void addButton (const juce::String& text, const juce::String& tooltip, std::function<void()> action);

private:
    juce::Label heading, note;
    std::unique_ptr<juce::TextButton> button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsPlaceholderPage)
};
