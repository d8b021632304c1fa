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
        browser = std::make_unique<LoggingBrowser>();
        addAndMakeVisible (*browser);
    }
   #endif
}

KVChordProBrowser::~KVChordProBrowser() = default;

void KVChordProBrowser::goToURL (const juce::String& url)
{
    lastURL = url;
    juce::Logger::writeToLog ("Lyrics page: " + url);

   #if JUCE_WEB_BROWSER
    if (auto* web = dynamic_cast<juce::WebBrowserComponent*> (browser.get()))
        web->goToURL (url);
   #endif

    repaint();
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
