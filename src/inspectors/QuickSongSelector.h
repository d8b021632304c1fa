#pragma once

#include "ui/KVTextEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A small finder of songs by typing. Finding mode lists the songs of the current
    setlist: Return jumps to the chosen song's first part and closes. Adding mode
    lists every song of the gig: Return adds the chosen song to the current setlist
    and stays open for the next one. The filter keeps the songs whose name (with the
    artist in brackets) contains the typed text, ignoring case; the first match is
    chosen after each change.

    Threads: message thread.
*/
class EngineContext;

class QuickSongSelector : public juce::Component,
                          public juce::KeyListener,   // the filter field's Up, Down, Page Up, Page Down
                          private juce::TextEditor::Listener,
                          private juce::ListBoxModel,
                          private juce::Button::Listener
{
public:
    /** A finder over the setlists of the engine context's gig. */
    QuickSongSelector (EngineContext& context, bool addToSetlist);
    ~QuickSongSelector() override;

    /** Lists the songs again ("All Songs" when adding, else the current setlist). */
    void fillList();

    /** Keeps the entries whose text contains the text, ignoring case (all for empty). */
    void applyFilter (const juce::String& text);

    /** Jumps to or adds the chosen song (see the class comment). */
    void confirmSelection();

    /** The texts of the rows shown, in order. */
    juce::StringArray getVisibleTexts() const;

    juce::ListBox& getList() noexcept          { return list; }
    KVTextEditor& getFilterField() noexcept    { return teFilter; }

    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Runs the finder in a modal window ("Quick song finder" or "Add songs to setlist");
        adding does nothing while the current setlist is "All Songs". */
    static void show (EngineContext& context, bool addToSetlist);

private:
    struct Entry { juce::String text; int songIndex = 0; };

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int lastRowSelected) override;

    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

    void close();
    bool currentSetlistHolds (int entry) const;

    EngineContext& context;
    const bool addToSetlist;
    std::vector<Entry> entries;
    std::vector<int> visibleRows;

    juce::TextButton btnClose { "btnClose" };
    KVTextEditor teFilter { "teFilter" };
    juce::Label lblFilter { "new label", "Filter" };
    juce::ListBox list { {}, this };
    juce::Label lblHint { "lblHint", {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuickSongSelector)
};
