/*
 * Draws the song and song-part rows of the setlist tree and turns clicks on them into actions on
 * the current setlist. Painting goes from the view's current setlist to the song (and part), then
 * draws background, program-change number, bank and name, using the shared colour and font helpers
 * at the top. Selecting a row changes the model under the collection's lock, while a double-click
 * only queues a message that opens a properties dialog later. A row keeps indexes, not pointers,
 * so lookups are repeated and tested for null before use.
 */
#include "setlist/BaseSetlistTreeItem.h"

#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SetlistTreeView.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "setlist/SongPartPropertiesDialog.h"
#include "setlist/SongPropertiesDialog.h"
#include "ui/MarkedRowLook.h"

namespace
{
const juce::Colour currentColour (0xff7e4319);

bool zeroBased (const SetlistTreeView& view)
{
    return view.getContext().getBoolOption (OptionKeys::zeroBasedPC);
}

// Scales the alpha the colour already has, so a translucent theme colour stays translucent in
// proportion: alpha 255 times 0.6 gives 153. The cap at 255 keeps a factor above 1 from wrapping
// round in the 8-bit value.
juce::Colour withAlphaTimes (juce::Colour c, float factor)
{
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (c.getAlpha() * factor)));
}

juce::Colour listTextColour (const juce::TreeViewItem& item)
{
    // A row that is not attached to a tree view has no theme to ask, hence the white fallback. The
    // true lets the lookup go on to parent components.
    if (auto* view = item.getOwnerView())
        return view->findColour (juce::ListBox::textColourId, true);
    return juce::Colours::white;
}

// Draws in whatever colour the caller has set. The small font would otherwise stay active for the
// name, which both callers draw afterwards, so the row's own font is put back at the end.
void drawBank (juce::Graphics& g, int bank, int width, int height, int bankColumnWidth, const juce::Font& rowFont)
{
    g.setFont (12.0f);
    g.drawText (formatBankProgramNumber (bank), width - bankColumnWidth - 2, 2, bankColumnWidth, height,
                juce::Justification::topRight, true);
    g.setFont (rowFont);
}
} // namespace

//==============================================================================
Song* BaseSetlistTreeItem::getSong() const
{
    auto* setlist = view.currentSetlist();
    return setlist != nullptr ? setlist->getSong (songIndex) : nullptr;
}

void BaseSetlistTreeItem::itemClicked (const juce::MouseEvent& e)
{
    // Only the popup-menu click is handled here; selection and double-clicks arrive through their
    // own callbacks. The local view hides the member of the same name and is null if the owner is
    // some other kind of tree.
    if (e.mods.isPopupMenu())
        if (auto* view = dynamic_cast<SetlistTreeView*> (getOwnerView()))
            view->requestMenu();
}

//==============================================================================
int SongTreeViewItem::getItemHeight() const
{
    return view.getContext().getIntOption (OptionKeys::songTreeHeight);
}

void SongTreeViewItem::paintItem (juce::Graphics& g, int w, int h)
{
    auto* setlist = view.currentSetlist();
    auto* song = setlist != nullptr ? setlist->getSong (songIndex) : nullptr;
    if (song == nullptr)
        return;

    const bool current = setlist->getCurrentSongIndex() == songIndex;
    float fontHeight = (float) h * 0.64f;

    if (current)
    {
        MarkedRowLook::draw (g, currentColour, w, h);
        fontHeight = (float) h * 0.75f;
    }

    // Drawn after the marked background, so the two-pixel line separates rows whether or not the
    // song is current.
    g.setColour (juce::Colour ((juce::uint8) 0x3c, (juce::uint8) 0x3c, (juce::uint8) 0x3c, (juce::uint8) 0xff));
    g.fillRect (0, 0, w, 2);

    const auto text = withAlphaTimes (listTextColour (*this), current ? 1.0f : 0.6f);
    const juce::Font rowFont (fontHeight);
    g.setFont (rowFont);

    // The bank comes back through the last argument; 0 means that no bank is drawn.
    int bank = 0;
    const auto number = SetlistTreeView::songNumberText (*setlist, songIndex, zeroBased (view), bank);

    if (bank != 0)
    {
        g.setColour (text);
        drawBank (g, bank, w, h, bankColumnWidth, rowFont);
    }

    // The number column grows with the row height: at height 24 it is exactly numberColumnWidth,
    // while height 40 with a width of 50 gives 66, and the name then starts at 74.
    const int n = numberColumnWidth + h - 24;
    // Sets a fixed alpha of 0x33 rather than scaling it, so while program changes are not accepted
    // the number looks equally faint on current and other rows. The name goes back to the normal
    // text colour.
    g.setColour (view.programChangesAccepted() ? text : text.withAlpha ((juce::uint8) 0x33));
    g.drawText (number, 0, 0, n, h, juce::Justification::centredRight, true);
    g.setColour (text);
    g.drawText (song->getName(), n + 8, 0, w - n, h, juce::Justification::centredLeft, true);
}

void SongTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    // After the click has returned: the dialog's modal loop may rebuild the tree.
    const int index = songIndex;
    // Captures the index and a SafePointer, not this: the row may be deleted before the message
    // runs, and the pointer turns null if the view itself goes.
    juce::MessageManager::callAsync ([index, tree = juce::Component::SafePointer<SetlistTreeView> (&view)]
    {
        auto* setlist = tree != nullptr ? tree->currentSetlist() : nullptr;
        if (auto* song = setlist != nullptr ? setlist->getSong (index) : nullptr)
            showSongPropertiesDialog (song, false);
    });
}

void SongTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    // Being deselected is no reason to switch songs, and with Shift held a range can be selected
    // without each newly selected row becoming the current song.
    if (! isNowSelected || juce::ModifierKeys::getCurrentModifiers().isShiftDown())
        return;

    auto* c = view.collection();
    if (c == nullptr)
        return;

    // Held from the lookup to the end of the selection, so the song that was tested is the one
    // that gets selected.
    const SetlistCollection::ModelLock lock (*c);
    auto* setlist = c->getCurrentSetlist();

    // The last test matters: selectSong with part 0 on the song already playing would throw it
    // back to its first part and send its MIDI again.
    if (setlist != nullptr && setlist->getSong (songIndex) != nullptr && setlist->getCurrentSongIndex() != songIndex)
        setlist->selectSong (songIndex, 0);
}

//==============================================================================
SongPart* SongPartTreeViewItem::getPart() const
{
    auto* song = getSong();
    return song != nullptr ? song->getPart (partIndex) : nullptr;
}

int SongPartTreeViewItem::getItemHeight() const
{
    return view.getContext().getIntOption (OptionKeys::songPartTreeHeight);
}

void SongPartTreeViewItem::paintItem (juce::Graphics& g, int w, int h)
{
    auto* setlist = view.currentSetlist();
    auto* song = setlist != nullptr ? setlist->getSong (songIndex) : nullptr;
    auto* part = song != nullptr ? song->getPart (partIndex) : nullptr;
    if (part == nullptr)
        return;

    // The song must be current too, because each song remembers its own current part; without the
    // first test one row in every song would be marked.
    const bool current = setlist->getCurrentSongIndex() == songIndex && song->getCurrentPartIndex() == partIndex;

    if (current)
    {
        g.setColour (currentColour.withAlpha ((juce::uint8) 0xbf));
        g.fillRect (0, 0, w, h);
        g.setColour (juce::Colour (0xff808080).withAlpha ((juce::uint8) 0x59));
        g.fillRect (0, 0, 4, h);
        g.fillRect (w - 4, 0, 4, h);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x19));
        g.fillRect (0, 0, w, h);
    }

    const juce::Font rowFont ((float) h * 0.7f);
    g.setFont (rowFont);

    auto base = listTextColour (*this);
    // Moves each channel two sevenths of the way to white, so part names look lighter than song
    // names: 0 becomes 73, 185 becomes 205 and 255 stays 255.
    auto lift = [] (juce::uint8 c) { return (juce::uint8) (255 - (255 - c) * 5 / 7); };
    base = juce::Colour (lift (base.getRed()), lift (base.getGreen()), lift (base.getBlue()), base.getAlpha());
    const auto text = withAlphaTimes (base, current ? 1.0f : 0.6f);

    // The name starts here and the number ends 10 pixels earlier, which keeps a gap between them.
    const int a = h + numberColumnWidth - 24;

    // A negative program means the part has no assignment, so both number and bank are left out.
    // Otherwise the stored value counts from 0: program 0 shows as "0" with the zero-based option
    // and as "1" without it.
    if (programNumber >= 0)
    {
        g.setColour (view.programChangesAccepted() ? text : text.withAlpha ((juce::uint8) 0x33));
        g.drawText (juce::String (programNumber + (zeroBased (view) ? 0 : 1)), 0, 0, a - 10, h, juce::Justification::centredRight, true);

        if (bankNumber > 0)
            drawBank (g, bankNumber, w, h, bankColumnWidth, rowFont);
    }

    g.setColour (text);
    g.drawText (part->getName(), a, 0, w - a, h, juce::Justification::centredLeft, true);
}

void SongPartTreeViewItem::itemDoubleClicked (const juce::MouseEvent&)
{
    const int index = songIndex;
    juce::MessageManager::callAsync ([index, tree = juce::Component::SafePointer<SetlistTreeView> (&view)]
    {
        auto* setlist = tree != nullptr ? tree->currentSetlist() : nullptr;
        if (auto* song = setlist != nullptr ? setlist->getSong (index) : nullptr)
            showSongPartPropertiesDialog (song->getCurrentSongPart());
    });
}

void SongPartTreeViewItem::itemSelectionChanged (bool isNowSelected)
{
    if (! isNowSelected)
        return;

    auto* c = view.collection();
    if (c == nullptr)
        return;

    // Taken before getSong so that the lookup, the tests and selectPart all see the same model. A
    // part that is already current is not selected again.
    const SetlistCollection::ModelLock lock (*c);
    auto* song = getSong();

    if (song != nullptr && song->getPart (partIndex) != nullptr && song->getCurrentPartIndex() != partIndex)
        song->selectPart (partIndex);
}
