#pragma once

#include "ui/StringVLBGUI.h"
#include "ui/VirtualListBox.h"

/**
    The content of the script log window: the scrolling list of log lines with the
    Clear, Copy and Font buttons and the auto-scroll switch. It remembers its
    auto-scroll switch and font in the option "ScriptLoggerSettings".

    Threads: message thread, except addLine (any thread).
*/
class ScriptLogView : public juce::Component,
                      public juce::Button::Listener
{
public:
    ScriptLogView();
    ~ScriptLogView() override;

    /** Appends the text's lines. Any thread. */
    void addLine (const juce::String& text)         { lines->addLine (text); }

    /** Removes every line, as the Clear button does. */
    void clearLog()                                 { lines->clear(); }

    StringVLBGUI& getList() noexcept                { return *lines; }
    VirtualListBox& getListBox() noexcept           { return *logList; }

    /** Stores the auto-scroll switch and the font under "ScriptLoggerSettings". */
    void saveSettings();

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** The option key of the view's settings. */
    static const char* const settingsKey;

private:
    void showFontChooser();

    juce::Image backgroundImage;
    std::unique_ptr<juce::TextButton> btnClearLog;
    std::unique_ptr<juce::Label> lblMessages;
    std::unique_ptr<juce::TextButton> btnCopyToClipboard;
    std::unique_ptr<juce::ToggleButton> tglAutoScroll;
    std::unique_ptr<juce::Label> labelAutoScroll;
    std::unique_ptr<VirtualListBox> logList;
    StringVLBGUI* lines = nullptr;              ///< the list that logList owns
    std::unique_ptr<juce::TextButton> btnFont;

    class LabelClick;
    std::unique_ptr<LabelClick> labelClick;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScriptLogView)
};
