#include "chordpro/KVChordProBrowser.h"

#include <dlfcn.h>

namespace
{
#if JUCE_WEB_BROWSER
/** The browser library is loaded by name at run time: without it no browser is made. */
bool browserLibraryPresent()
{
    for (auto* name : { "libwebkit2gtk-4.0.so", "libgtk-3.so" })
    {
        auto* handle = ::dlopen (name, RTLD_LAZY | RTLD_NOLOAD);
        if (handle == nullptr)
            handle = ::dlopen (name, RTLD_LAZY);
        if (handle == nullptr)
            return false;
    }
    return true;
}

class LoggingBrowser : public juce::WebBrowserComponent
{
public:
    LoggingBrowser() : juce::WebBrowserComponent (juce::WebBrowserComponent::Options{}) {}

    bool pageAboutToLoad (const juce::String& url) override
    {
        juce::Logger::writeToLog ("Lyrics page about to load: " + url);
        return true;
    }

    void pageFinishedLoading (const juce::String& url) override
    {
        juce::Logger::writeToLog ("Lyrics page loaded: " + url);
    }
};
#endif
} // namespace

KVChordProBrowser::KVChordProBrowser()
{
    setName ("KVChordProBrowser");
    setInterceptsMouseClicks (true, true);

   #if JUCE_WEB_BROWSER
    if (browserLibraryPresent())
    {
        // The browser starts its child process here and embeds the child's window as
        // a component of its own; without that window (the child could not start, e.g.
        // without a display) the tab shows the notice instead of an empty page.
        auto web = std::make_unique<LoggingBrowser>();
        if (web->getNumChildComponents() > 0)
        {
            browser = std::move (web);
            addAndMakeVisible (*browser);
        }
        else
        {
            juce::Logger::writeToLog ("Lyrics page: the web browser could not start");
        }
    }
   #endif
}

KVChordProBrowser::~KVChordProBrowser() = default;

void KVChordProBrowser::goToURL (const juce::String& url)
{
    lastURL = url;
    juce::Logger::writeToLog ("Lyrics page: " + url);

    sentURL = false;
    showPendingPage();
    repaint();
}

void KVChordProBrowser::showPendingPage()
{
   #if JUCE_WEB_BROWSER
    // A hidden browser is not sent anywhere: the browser's child asks whether it may
    // load each address and JUCE waits for the answer on the message thread, which
    // can no longer come once the window is being taken down (closing the program
    // would hang). The address goes to the browser when it is shown again.
    if (auto* web = dynamic_cast<juce::WebBrowserComponent*> (browser.get()))
    {
        if (! sentURL && lastURL.isNotEmpty() && isShowing())
        {
            sentURL = true;
            web->goToURL (lastURL);
        }
    }
   #endif
}

void KVChordProBrowser::visibilityChanged()
{
    showPendingPage();
}

void KVChordProBrowser::resized()
{
    if (browser != nullptr)
        browser->setBounds (getLocalBounds());
}

void KVChordProBrowser::paint (juce::Graphics& g)
{
    if (browser != nullptr)
        return;

    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    g.setFont (15.0f);
    g.drawFittedText ("The lyrics page cannot be shown here: this system has no web browser component "
                      "(WebKitGTK). The \"Edit\" tab works as usual.\n\n" + lastURL.fromFirstOccurrenceOf ("file://", false, false),
                      getLocalBounds().reduced (16), juce::Justification::centredTop, 8);
}
