#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The content of the "About" dialog: over the program's artwork, the version (with the
    customisation file's display name when it has one), a line naming the maker and a
    link to the web site, which opens in the default browser.

    Threads: message thread.
*/
class AboutBox : public juce::Component
{
public:
    /** The version shown: "4.7", or "4.7 (display name)". */
    explicit AboutBox (const juce::String& version);
    ~AboutBox() override;

    /** The version text for a display name (empty: the version alone). */
    static juce::String makeVersionText (const juce::String& version, const juce::String& displayName);

    juce::Label& getVersionLabel() noexcept   { return lblAppVersion; }

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Runs the dialog titled "About" (not while another modal box is open). */
    static void show (const juce::String& version);

private:
    juce::Label lblAppVersion { "lblAppVersion" };
    juce::Label lblMaker { "lblMaker" };
    juce::TextButton webLink { "www.korvane.com" };
    std::unique_ptr<juce::Drawable> artwork;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBox)
};
