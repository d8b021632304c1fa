#pragma once

#include "chordpro/PageHostProcess.h"

#include <juce_gui_extra/juce_gui_extra.h>

/**
    The "View" tab of the lyrics viewer: shows a page file in a web view of the page
    host program (kvpagehost, beside the application), a child process whose window
    is embedded here (XEmbed). The child is started the first time a page is to be
    shown on screen and ends with this component.

    The child is never waited for: its reports are read without blocking from a
    timer on the message thread, commands are sent without blocking, and taking the
    component down closes the child's input, signals it and kills it after a short
    fixed time (PageHostProcess::stop).

    Where the page host is missing, cannot start or gives no window within
    startTimeoutMs, the tab says so instead and the "Edit" tab still works.

    Every address the viewer is sent to (also a jump to an anchor, "#" + name) is
    written to the log as "Lyrics page: " + address; the page host's own reports as
    "Lyrics page about to load: " + address, "Lyrics page loaded: " + address and
    "Lyrics page refused: " + address.

    Threads: message thread.
*/
class KVChordProBrowser : public juce::Component,
                          private juce::Timer
{
public:
    KVChordProBrowser();
    ~KVChordProBrowser() override;

    /** Sends the page to the address ("file:///..." with an optional "#" anchor);
        while the tab is not on screen, as soon as it is shown. */
    void goToURL (const juce::String& url);

    /** Sends the page to the address last given if it has not gone there yet and the
        tab is on screen now (called when the tab or its window is shown). */
    void showPendingPage();

    /** The address last given. */
    const juce::String& getLastURL() const noexcept   { return lastURL; }

    /** True while the page host's window is embedded here. */
    bool hasBrowser() const noexcept   { return page != nullptr; }

    /** True when the page host could not be used (the tab shows the notice). */
    bool hasFailed() const noexcept   { return state == State::failed; }

    /** The page host's process id (-1 when none runs). */
    int getPageHostPid() const noexcept   { return (int) host.getPid(); }

    /** The page host program; tests may point it elsewhere. Default: "kvpagehost"
        beside the application. */
    static juce::File pageHostProgram;
    static int startTimeoutMs;

    void resized() override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override {}

private:
    enum class State { idle, starting, running, failed };

    State state = State::idle;
    PageHostProcess host;
    std::unique_ptr<juce::XEmbedComponent> page;
    juce::String lastURL;
    bool sentURL = false;
    juce::uint32 startedAt = 0;

    void startHost();
    void releasePage();
    void fail (const juce::String& reason);
    void handleReport (const juce::String& line);
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVChordProBrowser)
};
