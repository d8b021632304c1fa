#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The "View" tab of the lyrics viewer: shows a page file in an embedded web browser
    (WebKitGTK in a child process of the application). Where the application was built
    without the web browser, or the browser library is missing at run time, the tab
    says so instead and the "Edit" tab still works.

    Every address the browser is sent to (also a jump to an anchor, "#" + name) is
    written to the log as "Lyrics page: " + address.

    Threads: message thread.
*/
class KVChordProBrowser : public juce::Component
{
public:
    KVChordProBrowser();
    ~KVChordProBrowser() override;

    /** Sends the browser to the address ("file:///..." with an optional "#" anchor). */
    void goToURL (const juce::String& url);

    /** The address last sent. */
    const juce::String& getLastURL() const noexcept   { return lastURL; }

    /** True when pages are shown in a web browser. */
    bool hasBrowser() const noexcept   { return browser != nullptr; }

    void resized() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override {}

private:
    std::unique_ptr<juce::Component> browser;
    juce::String lastURL;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChordProBrowser)
};
