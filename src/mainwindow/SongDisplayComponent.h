#pragma once

#include "mainwindow/SongPartDisplayComponent.h"
#include "ui/KVClickableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class EngineContext;
class KorvaneNotificationSystem;
class Song;

/**
    The setlist view: the current song's name, the previous and next songs of the
    current setlist as buttons, the song's transpose, and a grid of part buttons with
    the current part lit. It shows while setlist mode is on (the main panel shows and
    hides it as it switches the mode; the flag itself is the engine context's). It
    follows the setlist collection's current song through the named messages of the Globals bus.

    The grid's shape comes from the options "songPartsPerRow" (3..8, else 5),
    "songPartRows" (0 none, 1..3, else 1) and "songPartsInverted" (the first parts in
    the bottom row), read when the grid is built.

    Threads: message thread.
*/
class SongDisplayComponent : public juce::Component,
                             public juce::Button::Listener
{
public:
    /** findSong runs when the song name is clicked (the "Find Song..." command). */
    SongDisplayComponent (EngineContext& context, KorvaneNotificationSystem* globalsBus, std::function<void()> findSong);
    ~SongDisplayComponent() override;

    /** Shows a song (its parts, current part, neighbours in the current setlist), or
        "---" everywhere without one. */
    void showSong (Song* songToShow);

    /** Shows the current song of the current setlist. */
    void showCurrentSong();

    /** Rebuilds the grid from the options. */
    void rebuildPartButtons();

    /** Lights the button of that part index and no other (none outside the grid). */
    void highlightPart (int index);

    /** Shows the current song's transpose (setlist mode only; hidden for 0). */
    void updateTransposeLabel();

    const juce::OwnedArray<SongPartDisplayComponent>& getPartButtons() const noexcept   { return partButtons; }
    int getPartsPerRow() const noexcept   { return partsPerRow; }
    int getNumRows() const noexcept       { return partRows.size(); }

    /** The height the view needs to show all its rows. */
    int getNeededHeight() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Runs after a rebuild of the grid changed the height the view needs. */
    std::function<void()> onLayoutChanged;

private:
    EngineContext& context;
    KorvaneNotificationSystem* bus = nullptr;
    std::function<void()> findSongCommand;

    KVClickableLabel lblSongName { "lblSongName", "---" };
    juce::Component pnlParts;
    juce::TextButton btnNextSong { "btnNextSong" }, btnPrevSong { "btnPrevSong" };
    juce::Label lblPrev { "lblPrev", "PREVIOUS SONG" }, lblNext { "lblNext", "NEXT SONG" };
    KVClickableLabel lblSongTranspose { "lblSongTranspose", "0" };

    juce::OwnedArray<SongPartDisplayComponent> partButtons;
    juce::OwnedArray<juce::Component> partRows;
    int partsPerRow = 5;
    static constexpr int rowGap = 2;
    juce::Image backgroundImage;
    Song* song = nullptr;

    static void setButtonText (juce::Button& button, const juce::String& name);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongDisplayComponent)
};
