/*
 * Shows songs as filtered text rows and either jumps to the chosen one or adds it to the current
 * setlist. Two index steps link a row to its song: visibleRows gives an entry, and the entry gives
 * the song's place in the list it was read from. Filling builds the entries, filtering rebuilds
 * only visibleRows, and confirming follows both steps back under the model lock. Fill before
 * filtering, and fill again if the source list changes, because the stored places are plain
 * indexes.
 */
#include "inspectors/QuickSongSelector.h"

#include "base/NotificationNames.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/KVModalDialogWindow.h"

// Leaves the list empty: show() calls fillList and then applyFilter before the window opens.
QuickSongSelector::QuickSongSelector (EngineContext& engineContext, bool adding)
    : context (engineContext), addToSetlist (adding)
{
    btnClose.setButtonText ("Close");
    btnClose.setExplicitFocusOrder (3);
    btnClose.addListener (this);
    addAndMakeVisible (btnClose);

    teFilter.setUpAsFilterField ("song name");
    teFilter.setExplicitFocusOrder (1);
    addAndMakeVisible (teFilter);

    for (auto* l : { &lblFilter, &lblHint })
    {
        l->setFont (juce::Font (15.0f, juce::Font::plain));
        l->setJustificationType (juce::Justification::centredLeft);
        l->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        l->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (l);
    }
    lblFilter.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    lblHint.setText (adding ? "Press Enter to add selected song. ESC to close." : "Press enter to jump to selected song. ESC to close.",
                     juce::dontSendNotification);

    list.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff000000));
    list.setOutlineThickness (1);
    addAndMakeVisible (list);

    setSize (600, 400);
    // The field needs both registrations: the editor listener reports text, Return and Escape,
    // while the key listener gets the navigation keys before the editor uses them.
    teFilter.addListener (this);
    teFilter.addKeyListener (this);
}

QuickSongSelector::~QuickSongSelector()
{
    teFilter.removeKeyListener (this);
    teFilter.removeListener (this);
    btnClose.removeListener (this);
}

void QuickSongSelector::fillList()
{
    // Cleared together, because visibleRows holds indexes into entries.
    entries.clear();
    visibleRows.clear();

    if (auto* c = SetlistCollection::of (context))
    {
        // Held while songs are read. The entries keep their own text, so drawing a row's text
        // later needs no lock.
        const SetlistCollection::ModelLock lock (*c);

        if (auto* listed = addToSetlist ? c->getAllSongsList() : c->getCurrentSetlist())
        {
            for (int k = 0; k < listed->getNumSongs(); ++k)
            {
                auto* song = listed->getSong (k);
                // auto makes a copy, so appending the artist below leaves the song's name alone.
                auto text = song->getName();
                if (song->artist.isNotEmpty())
                    text << " (" << song->artist << ")";
                entries.push_back ({ text, k });
                visibleRows.push_back ((int) entries.size() - 1);
            }
        }
    }

    list.updateContent();
}

// Example: with entries "Blue", "Red (Ann)" and "Bluebird", typing "blue" gives visibleRows {0,
// 2}, so row 1 stands for entry 2. Typing "ann" finds the second entry through its artist.
void QuickSongSelector::applyFilter (const juce::String& text)
{
    visibleRows.clear();

    for (int i = 0; i < (int) entries.size(); ++i)
        if (text.isEmpty() || entries[(size_t) i].text.toUpperCase().contains (text.toUpperCase()))
            visibleRows.push_back (i);

    list.updateContent();

    // Lets Return act on the best-placed match at once. With no match the shortened list has no
    // selected row, and confirmSelection then only returns the focus to the field.
    if (! visibleRows.empty())
        list.selectRow (0);

    // Row 0 may have been selected already while its text is now another song's, so the rows are
    // redrawn explicitly.
    list.repaint();
}

juce::StringArray QuickSongSelector::getVisibleTexts() const
{
    juce::StringArray texts;
    for (auto e : visibleRows)
        texts.add (entries[(size_t) e].text);
    return texts;
}

// Valid in adding mode only, because it looks the stored index up in the list of all songs. It
// takes the model lock on each call, and paintListBoxItem calls it for each row it draws.
bool QuickSongSelector::currentSetlistHolds (int entry) const
{
    auto* c = SetlistCollection::of (context);
    if (c == nullptr || ! juce::isPositiveAndBelow (entry, (int) entries.size()))
        return false;

    const SetlistCollection::ModelLock lock (*c);
    auto* current = c->getCurrentSetlist();
    auto* song = c->getAllSongsList()->getSong (entries[(size_t) entry].songIndex);
    return current != nullptr && song != nullptr && current->indexOfSong (song) >= 0;
}

// Return in the field, Return in the list and a double click all end here. The selected row is
// read from the list and checked against the filtered rows, so a stale or missing selection
// changes nothing.
void QuickSongSelector::confirmSelection()
{
    const int row = list.getSelectedRow();

    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
    {
        teFilter.grabKeyboardFocus();
        return;
    }

    const int e = visibleRows[(size_t) row];

    if (auto* c = SetlistCollection::of (context); c != nullptr && juce::isPositiveAndBelow (e, (int) entries.size()))
    {
        const SetlistCollection::ModelLock lock (*c);

        if (auto* current = c->getCurrentSetlist())
        {
            // The stored index counts in the list that fillList read: all songs when adding, the
            // current setlist when finding. Mixing the two would pick a different song.
            if (addToSetlist)
            {
                if (auto* song = c->getAllSongsList()->getSong (entries[(size_t) e].songIndex))
                    current->addSong (song, true);
            }
            else
            {
                current->selectSong (entries[(size_t) e].songIndex, 0);
            }
        }
    }

    if (addToSetlist)
    {
        // The song may now belong to the current setlist, so its row is redrawn and can turn grey.
        list.repaintRow (row);
        // With the old filter text selected, the next typed letter replaces it and the search for
        // another song starts afresh.
        teFilter.selectAll();
    }
    else
    {
        close();
    }
}

// Moves the list's selection while the focus stays in the filter field. False passes the key on to
// the field, as happens with a modifier held or with Up and Down at either end of the list.
bool QuickSongSelector::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto mods = key.getModifiers();
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const int code = key.getKeyCode();
    const int selected = list.getSelectedRow();
    const int last = getNumRows() - 1;
    // Whole rows that fit in the view: 319 pixels with rows of 22 give a page of 14. From row 10
    // of 20, Page Down asks for 24 and stops at 19, and Page Up asks for -4 and stops at 0.
    const int page = list.getRowHeight() > 0 ? list.getViewport()->getViewHeight() / list.getRowHeight() : 1;

    if (code == juce::KeyPress::upKey)
    {
        if (selected > 0)
        {
            list.selectRow (selected - 1);
            return true;
        }
        return false;
    }

    if (code == juce::KeyPress::downKey)
    {
        // With nothing selected the index is -1, so Down picks row 0.
        if (selected < last)
        {
            list.selectRow (selected + 1);
            return true;
        }
        return false;
    }

    if (code == juce::KeyPress::pageUpKey)
    {
        list.selectRow (juce::jmax (selected - page, 0));
        return true;
    }

    if (code == juce::KeyPress::pageDownKey)
    {
        list.selectRow (juce::jmin (selected + page, last));
        return true;
    }

    return false;
}

void QuickSongSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff373737));
}

void QuickSongSelector::resized()
{
    const int w = getWidth(), h = getHeight();
    btnClose.setBounds (w - 70, h - 31, 64, 23);
    teFilter.setBounds (56, h - 63, w - 56, 24);
    lblFilter.setBounds (8, h - 63, 45, 24);
    list.setBounds (0, 0, w, h - 79);
    lblHint.setBounds (8, h - 31, w - 94, 24);
}

int QuickSongSelector::getNumRows()
{
    return (int) visibleRows.size();
}

void QuickSongSelector::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    // A ListBox may ask for rows past the end of the model, so the index is checked before use.
    if (! juce::isPositiveAndBelow (row, (int) visibleRows.size()))
        return;

    const int e = visibleRows[(size_t) row];

    if (selected)
    {
        const auto highlight = getLookAndFeel().findColour (juce::TextEditor::highlightColourId);
        // The cast picks the withAlpha overload that takes 0 to 255; the float one expects 0 to 1.
        // An alpha of 200 becomes 60 here.
        g.fillAll (highlight.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (highlight.getAlpha() * 0.3))));
    }

    // The mode is tested first, so finding mode neither takes the lock nor looks its setlist index
    // up among all songs. Grey marks songs already in the current setlist.
    auto colour = addToSetlist && currentSetlistHolds (e) ? juce::Colour (0xff555555)
                                                          : getLookAndFeel().findColour (juce::ListBox::textColourId);
    colour = colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * (selected ? 1.0 : 0.6))));

    g.setFont ((float) height * 0.75f);
    g.setColour (colour);
    g.drawText (entries[(size_t) e].text, 2, 0, width - 4, height, juce::Justification::centredLeft, true);
}

// The row argument is ignored because confirmSelection reads the list's selection, which the first
// click of a double click has already set.
void QuickSongSelector::listBoxItemDoubleClicked (int, const juce::MouseEvent&)   { confirmSelection(); }
void QuickSongSelector::returnKeyPressed (int)                                   { confirmSelection(); }

void QuickSongSelector::textEditorTextChanged (juce::TextEditor&)       { applyFilter (teFilter.getText().trim()); }
void QuickSongSelector::textEditorReturnKeyPressed (juce::TextEditor&)  { confirmSelection(); }
void QuickSongSelector::textEditorEscapeKeyPressed (juce::TextEditor&)  { close(); }
void QuickSongSelector::buttonClicked (juce::Button*)                   { close(); }

// Ends with 0 in both modes; show() doesn't read the result, since confirmSelection has already
// done the work.
void QuickSongSelector::close()
{
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (0);
}

void QuickSongSelector::show (EngineContext& context, bool addToSetlist)
{
    auto* c = SetlistCollection::of (context);
    if (c == nullptr)
        return;

    // Index 0 is the "All Songs" list, which adding must not target.
    if (addToSetlist && c->getCurrentSetlistIndex() == 0)
        return;

    QuickSongSelector selector (context, addToSetlist);
    // The filter works on the entries, so they come first. The empty filter keeps all rows and
    // selects the first.
    selector.fillList();
    selector.applyFilter ({});
    KVModalDialogWindow::runModally (selector, addToSetlist ? "Add songs to setlist" : "Quick song finder", nullptr, 0, true,
                                     &selector.getFilterField());

    if (! addToSetlist)
        return;

    {
        // The inner block releases the lock before the broadcast below, so listeners don't run
        // under it.
        const SetlistCollection::ModelLock lock (*c);
        if (auto* current = c->getCurrentSetlist())
        {
            // Falls back to the first song and then to its first part when none is current. An
            // empty setlist gives no part and activates nothing.
            auto* song = current->getCurrentSong() != nullptr ? current->getCurrentSong() : current->getSong (0);
            auto* part = song == nullptr ? nullptr
                       : song->getCurrentSongPart() != nullptr ? song->getCurrentSongPart() : song->getPart (0);
            if (part != nullptr)
                part->activate();
        }
    }

    c->broadcast (NotificationNames::setlistChanged);
}
