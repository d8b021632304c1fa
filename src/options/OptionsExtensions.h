#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Extensions" page of the options window: every extension library the extension
    manager knows, each with a tick that enables or disables it (stored at once in the
    enabled list, "thirdPartyEnabledLibraryindex_" 0, 1, ...), and a button that opens
    the extensions folder.

    The list is the manager's: while no manager exists (start-up has not reached it, or
    a window built without the application) the list is empty and says so.

    Threads: message thread.
*/
class OptionsExtensions : public juce::Component,
                          public juce::Button::Listener
{
public:
    OptionsExtensions();
    ~OptionsExtensions() override;

    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** True once a tick was changed while the page was open. */
    bool haveLibrariesChanged() const noexcept   { return librariesChanged; }

    /** A list of the libraries with their ticks, its own model. */
    class ExtensionsSelectorListBox : public juce::ListBox,
                                      private juce::ListBoxModel
    {
    public:
        explicit ExtensionsSelectorListBox (OptionsExtensions& page);

        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent&) override;
        void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
        void returnKeyPressed (int lastRowSelected) override;
        void paint (juce::Graphics&) override;

        /** Enables or disables the library of the row (stored at once). */
        void toggleLibrary (int row);

        /** The names of the libraries, in the manager's order (none without it). */
        static juce::StringArray getLibraryNames();

        /** The text of an empty list. */
        static juce::String getEmptyText();

    private:
        OptionsExtensions& page;
    };

    ExtensionsSelectorListBox& getList() noexcept   { return list; }

private:
    juce::Label heading { "new label", "Available extensions" };
    ExtensionsSelectorListBox list { *this };
    juce::TextButton openFolder { "Open Extensions Folder" };
    bool librariesChanged = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsExtensions)
};
