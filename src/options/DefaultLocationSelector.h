#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One folder row of the Locations page: a title, the folder path (read only), a
    "..." button that picks another folder and a "Reset" button that returns to the
    row's default folder. Both buttons ask first (one shared "don't show again" key for
    every row). The row writes nothing: its folder field holds the choice until the
    page stores it.

    Threads: message thread.
*/
class DefaultLocationSelector : public juce::Component,
                                public juce::Button::Listener
{
public:
    DefaultLocationSelector();
    ~DefaultLocationSelector() override;

    void setTitle (const juce::String& title);
    void setFolder (const juce::String& folder);
    juce::String getFolder() const;
    void setTitleTooltip (const juce::String& tooltip);

    void setDefaultFolderAndWarning (const juce::String& defaultFolder, const juce::String& warningText);

    /** Asks "Are you sure you want to change the location" unless silenced; true on OK. */
    bool confirmLocationChange();

    void buttonClicked (juce::Button*) override;
    void resized() override;

    /** The key under which the confirmation may be silenced (shared by all rows). */
    static constexpr const char* confirmationKey = "changeDefaultLocationOption";

    /** Chooses a folder starting at the given one; returns the chosen folder, or a
        default File when cancelled. Replaceable for tests. */
    std::function<juce::File (const juce::String& title, const juce::File& start)> chooseFolder;

    juce::Button& getSelectButton() noexcept   { return btnSelectLocation; }
    juce::Button& getResetButton() noexcept    { return btnResetLocation; }

private:
    juce::Label labelTitle;
    juce::TextEditor teLocation;
    juce::TextButton btnSelectLocation { "..." }, btnResetLocation { "Reset" };
    juce::String title, defaultFolder, warningText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DefaultLocationSelector)
};
