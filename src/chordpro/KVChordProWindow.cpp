/*
 * Shows the lyrics of the current song in a window that remembers its place. A song switch or the
 * window becoming visible leads to showCurrentSongLyrics(), which resolves the stored name and
 * then clears, scrolls or loads the viewer. Closing only hides the window; the saving hangs on
 * visibilityChanged().
 */
#include "chordpro/KVChordProWindow.h"
#include "base/ApplicationFrame.h"

#include "base/AppProperties.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "base/OptionKeys.h"
#include "chordpro/LyricsFiles.h"
#include "ui/WindowPlacement.h"

KVChordProWindow::KVChordProWindow (LyricsSongLink& link)
    : juce::DocumentWindow ("Song Lyrics/Chords Editor", juce::Colour (0xffd3d3d3), juce::DocumentWindow::closeButton),
      songLink (link)
{
    setName ("Song Lyrics/Chords Editor");
    viewer = new ChordProViewer (songLink);
    setContentOwned (viewer, true);
    setResizable (true, true);
    // A fallback place for when no state is stored. The window is not showing yet, so
    // storePosition() ignores this move and the saved state survives to be read below.
    setTopLeftPosition (10, 10);
    setResizeLimits (530, 120, 100000, 100000);
    setUsingNativeTitleBar (true);

    auto* options = getAppProperties().getPropertiesFile();
    const auto state = options->getValue (OptionKeys::chordProWindowPos);
    if (state.isNotEmpty())
        restoreWindowStateFromString (state);

    keepWindowOnScreen (this, true);
    setAlwaysOnTop (options->getBoolValue (OptionKeys::cpStayOnTop, false));

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        juce::Component::SafePointer<KVChordProWindow> self (this);
        // A hidden window skips the switch and catches up in visibilityChanged(). The SafePointer
        // turns null with the window's deletion, so a callback still held then does nothing.
        bus->subscribe (NotificationNames::songOrPartSwitched, this, [self]
        {
            if (self != nullptr && self->isVisible())
                self->showCurrentSongLyrics();
        });
    }
}

KVChordProWindow::~KVChordProWindow()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);
}

void KVChordProWindow::showCurrentSongLyrics()
{
    if (viewer == nullptr)
        return;

    const auto song = songLink.getCurrentSong();
    // Without a current song the page stays as it is; a song without a lyrics file clears it.
    if (! song.exists)
        return;

    if (song.lyricsFile.isEmpty())
    {
        viewer->clear();
        return;
    }

    // Only a file inside the lyrics folder is loaded (and later written back).
    const auto file = LyricsFiles::resolve (ChordProViewer::lyricsFolder(), song.lyricsFile);
    const auto path = file.getFullPathName();

    // An unresolved name has an empty path, which could equal an empty currentFile; the first test
    // keeps that from passing as a file already shown.
    if (file != juce::File() && path == viewer->currentFile)
    {
        viewer->scrollToAnchor (song.partKey, 0);
        return;
    }

    // A file the viewer refuses leaves its notice on the page.
    if (file == juce::File() || ! file.existsAsFile())
        viewer->clear();
    else
        viewer->loadFile (path);
}

void KVChordProWindow::scrollToPosition (double fraction)
{
    if (viewer == nullptr)
        return;

    // The product is cut to a whole row: 40 rows at 0.5 give 20, and at 0.01 they give 0, which is
    // raised to 1.
    const int n = juce::jmax (1, (int) (viewer->anchorCount * fraction));
    viewer->scrollToAnchor ("Abs", n);
}

void KVChordProWindow::closeButtonPressed()
{
    setVisible (false);
}

void KVChordProWindow::visibilityChanged()
{
    if (! isVisible() && viewer != nullptr)
    {
        viewer->renderAndAutoSave();
    }
    else
    {
        // Comes before showPendingPage(), so that a page produced by this update can be handed
        // over as well.
        showCurrentSongLyrics();
        // A page given while the window was hidden goes to the page viewer now.
        if (viewer != nullptr)
            viewer->browser->showPendingPage();
    }

    juce::DocumentWindow::visibilityChanged();
}

void KVChordProWindow::storePosition()
{
    // Full-screen, minimised and hidden states are not stored, so the saved placement stays that
    // of the normal window.
    if (isShowing() && ! isFullScreen() && ! isMinimised())
        getAppProperties().getPropertiesFile()->setValue (OptionKeys::chordProWindowPos, getWindowStateAsString());
}

void KVChordProWindow::moved()
{
    juce::DocumentWindow::moved();
    storePosition();
}

void KVChordProWindow::resized()
{
    storePosition();
    juce::DocumentWindow::resized();
}

void KVChordProWindow::activeWindowStatusChanged()
{
    juce::DocumentWindow::activeWindowStatusChanged();
    ApplicationFrame::windowActivationChanged (this);
}
