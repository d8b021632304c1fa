#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/ScriptWindowAccess.h"
#include "chordpro/ChordProAST.h"
#include "chordpro/KVChordProWindow.h"

/*
    The lyrics window from a script: shown or hidden, and moved to a marker, a song
    part, a line or a fraction of the page. The arguments are checked and the anchor
    built on the script's thread; the window is moved later on the message thread,
    where it is looked up again. While the window is hidden (or was never made) the
    navigation does nothing and never shows it.
*/
namespace
{
    using Table = SystemFunctionCatalogue::ImplementationTable;
    using G = SystemFunctionCatalogue::Group;

    KVChordProWindow* lyricsWindow (bool create)
    {
        auto* access = ScriptWindowAccess::getInstance();
        return access != nullptr ? dynamic_cast<KVChordProWindow*> (access->getScriptLyricsWindow (create)) : nullptr;
    }

    bool lyricsWindowShows()
    {
        auto* window = lyricsWindow (false);
        return window != nullptr && window->isVisible();
    }

    void postToLyricsWindow (std::function<void (KVChordProWindow&)> job)
    {
        juce::MessageManager::callAsync ([job = std::move (job)]
        {
            if (auto* window = lyricsWindow (false))
                job (*window);
        });
    }

    void goToAnchor (const juce::String& anchor)
    {
        postToLyricsWindow ([anchor] (KVChordProWindow& w) { w.getViewer().scrollToAnchor (anchor, 0); });
    }
}

void SystemFunctionFamilies::addChordProFunctions (Table& t)
{
    t[{ G::system, "ChordPro_GotoMarker" }] = [] (RuntimeEngine& e)
    {
        const auto marker = e.popString();

        if (marker.isNotEmpty() && lyricsWindowShows())
            goToAnchor ("Marker_" + ChordProAST::makeKey (marker));
    };

    t[{ G::system, "ChordPro_GotoSongPart" }] = [] (RuntimeEngine& e)
    {
        const auto part = e.popString();

        if (part.isNotEmpty() && lyricsWindowShows())
            goToAnchor (ChordProAST::makeKey (part));
    };

    t[{ G::system, "ChordPro_GotoLine" }] = [] (RuntimeEngine& e)
    {
        const auto line = e.popInt();

        if (line > 0 && lyricsWindowShows())
            goToAnchor ("Abs_" + juce::String (line));
    };

    t[{ G::system, "ChordPro_GoToFractionOfPage" }] = [] (RuntimeEngine& e)
    {
        const auto fraction = e.popDouble();

        if (fraction >= 0.0 && fraction <= 1.0 && lyricsWindowShows())
            postToLyricsWindow ([fraction] (KVChordProWindow& w) { w.scrollToPosition (fraction); });
    };

    t[{ G::system, "ShowChordProWindow" }] = [] (RuntimeEngine& e)
    {
        const bool show = e.popInt() > 0;

        juce::MessageManager::callAsync ([show]
        {
            if (auto* window = lyricsWindow (true))
            {
                window->setVisible (show);
                window->toFront (show);
            }
        });
    };
}
