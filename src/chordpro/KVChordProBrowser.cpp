#include "chordpro/KVChordProBrowser.h"

#include "base/PlatformFolders.h"

juce::File KVChordProBrowser::pageHostProgram;
int KVChordProBrowser::startTimeoutMs = 8000;

namespace
{
constexpr int pollIntervalMs = 100;

juce::File programToRun()
{
    if (KVChordProBrowser::pageHostProgram != juce::File())
        return KVChordProBrowser::pageHostProgram;
    return PlatformFolders::getExecutableFolder().getChildFile ("kvpagehost");
}

/** The folder of a "file://" address's file (File() for anything else). */
juce::File folderOf (const juce::String& url)
{
    if (! url.startsWith ("file://"))
        return {};
    const auto path = juce::URL::removeEscapeChars (url.fromFirstOccurrenceOf ("file://", false, false).upToFirstOccurrenceOf ("#", false, false));
    return juce::File::isAbsolutePath (path) ? juce::File (path).getParentDirectory() : juce::File();
}
} // namespace

KVChordProBrowser::KVChordProBrowser()
{
    setName ("KVChordProBrowser");
    setInterceptsMouseClicks (true, true);
}

KVChordProBrowser::~KVChordProBrowser()
{
    stopTimer();
    // The window goes first (back to the page host), then the page host itself.
    releasePage();
    host.stop();
}

void KVChordProBrowser::releasePage()
{
    if (page == nullptr)
        return;

    // The embedding component answers the page window's resizes with messages that
    // point at itself: it lets the window go (no new ones come) and is deleted only
    // after the messages already queued, so none of them finds it gone.
    page->removeClient();
    removeChildComponent (page.get());
    juce::MessageManager::callAsync ([embedded = std::shared_ptr<juce::XEmbedComponent> (std::move (page))] {});
}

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
    if (sentURL || lastURL.isEmpty() || ! isShowing())
        return;

    // Only a page file starts the page host (it loads that file's folder only); an
    // anchor alone waits for a page.
    if (state == State::idle && folderOf (lastURL) != juce::File())
        startHost();

    if (state == State::running)
    {
        sentURL = true;
        if (! host.send ("load " + lastURL))
            fail ("the page viewer stopped");
    }
}

void KVChordProBrowser::startHost()
{
    // The page host loads pages of this folder only: the page files' own.
    juce::String error;
    if (! host.start (programToRun(), { folderOf (lastURL).getFullPathName() }, error))
    {
        fail (error);
        return;
    }

    juce::Logger::writeToLog ("Lyrics page: the page viewer runs as process " + juce::String ((int) host.getPid()));
    state = State::starting;
    startedAt = juce::Time::getMillisecondCounter();
    startTimer (pollIntervalMs);
}

void KVChordProBrowser::fail (const juce::String& reason)
{
    stopTimer();
    releasePage();
    host.stop();
    state = State::failed;
    juce::Logger::writeToLog ("Lyrics page: the page viewer could not be used (" + reason + ")");
    repaint();
}

void KVChordProBrowser::handleReport (const juce::String& line)
{
    if (line.startsWith ("plug ") && state == State::starting)
    {
        const auto id = (unsigned long) line.substring (5).trim().getLargeIntValue();
        if (id == 0)
        {
            fail ("no window");
            return;
        }

        state = State::running;
        page = std::make_unique<juce::XEmbedComponent> (id, true, false);
        page->setName ("lyricsPage");
        addAndMakeVisible (*page);
        resized();
        showPendingPage();
    }
    else if (line.startsWith ("about to load "))
    {
        juce::Logger::writeToLog ("Lyrics page about to load: " + line.substring (14));
    }
    else if (line.startsWith ("loaded "))
    {
        juce::Logger::writeToLog ("Lyrics page loaded: " + line.substring (7));
    }
    else if (line.startsWith ("refused "))
    {
        juce::Logger::writeToLog ("Lyrics page refused: " + line.substring (8));
    }
    else if (line.startsWith ("error "))
    {
        fail (line.substring (6));
    }
}

void KVChordProBrowser::timerCallback()
{
    juce::StringArray lines;
    const bool open = host.readLines (lines);

    for (auto& line : lines)
    {
        handleReport (line);
        if (state == State::failed)
            return;
    }

    if (! open)
        fail ("the page viewer ended");
    else if (state == State::starting && juce::Time::getMillisecondCounter() - startedAt > (juce::uint32) startTimeoutMs)
        fail ("no window after " + juce::String (startTimeoutMs) + " ms");
}

void KVChordProBrowser::resized()
{
    if (page != nullptr)
        page->setBounds (getLocalBounds());
}

void KVChordProBrowser::visibilityChanged()
{
    showPendingPage();
}

void KVChordProBrowser::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    if (state != State::failed)
        return;

    g.setColour (juce::Colours::black);
    g.setFont (15.0f);
    g.drawFittedText ("The lyrics page cannot be shown here: the page viewer (kvpagehost with WebKitGTK) could not start. "
                      "The \"Edit\" tab works as usual.\n\n" + lastURL.fromFirstOccurrenceOf ("file://", false, false),
                      getLocalBounds().reduced (16), juce::Justification::centredTop, 8);
}
