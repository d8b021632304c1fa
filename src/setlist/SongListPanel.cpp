/*
 * Shows a setlist chooser above a numbered song list and keeps both in step with the setlist
 * collection, which is looked up again on each call. Bus notifications refresh the chooser and
 * rows or move the selection; a user's choice goes back through selectSetlist or selectSong. The
 * two directions do not feed each other: the chooser is refreshed without notification, and
 * selecting the song that is already current does nothing.
 */
#include "setlist/SongListPanel.h"

#include "base/KorvaneNotificationSystem.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "setlist/SetlistCollection.h"

SongListPanel::SongListPanel (EngineContext& engineContext) : context (engineContext)
{
    setName ("SongListPanel");
    setlistChooser.setEditableText (false);
    setlistChooser.addListener (this);
    addAndMakeVisible (setlistChooser);

    songList.setColour (juce::ListBox::outlineColourId, juce::Colour (0xff000000));
    songList.setOutlineThickness (1);
    addAndMakeVisible (songList);

    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
    {
        // Becomes null when the panel is deleted, so a callback that still runs afterwards does
        // nothing.
        juce::Component::SafePointer<SongListPanel> self (this);
        bus->subscribe (NotificationNames::setlistChanged, this, [self]
        {
            // A hidden panel skips the work; visibilityChanged catches up when it is shown.
            if (self != nullptr && self->isVisible())
            {
                self->refreshSetlistChoices();
                self->songList.updateContent();
            }
        });
        for (auto* message : { NotificationNames::songOrPartSwitched, NotificationNames::songChanged })
            bus->subscribe (message, this, [self] { if (self != nullptr) self->selectCurrentSong(); });
    }

    refreshSetlistChoices();
}

SongListPanel::~SongListPanel()
{
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (this);

    setlistChooser.removeListener (this);
    // The list was given this object as its model and is destroyed after this body, so it must not
    // call back into a half-destroyed panel.
    songList.setModel (nullptr);
}

void SongListPanel::refreshSetlistChoices()
{
    // Silent, or comboBoxChanged would take the emptied chooser for a user's choice.
    setlistChooser.clear (juce::dontSendNotification);
    auto* c = SetlistCollection::of (context);
    if (c == nullptr)
        return;

    for (auto& [name, id] : c->getChooserEntries (true))
        setlistChooser.addItem (name, id);

    // A ComboBox uses id 0 for "nothing selected", so ids are the index plus one: setlist 2 has id
    // 3, and comboBoxChanged subtracts the one again.
    setlistChooser.setSelectedId (c->getCurrentSetlistIndex() + 1, juce::dontSendNotification);
}

void SongListPanel::selectCurrentSong()
{
    auto* c = SetlistCollection::of (context);
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;

    if (! isVisible() || setlist == nullptr)
        return;

    const int current = setlist->getCurrentSongIndex();
    // This leads to selectedRowsChanged, which finds the row already current and stops there.
    if (juce::isPositiveAndBelow (current, getNumRows()))
        songList.selectRow (current, false, true);
}

int SongListPanel::getNumRows()
{
    auto* c = SetlistCollection::of (context);
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;
    return setlist != nullptr ? setlist->getNumSongs() : 0;
}

void SongListPanel::paintListBoxItem (int row, juce::Graphics& g, int w, int h, bool selected)
{
    auto* c = SetlistCollection::of (context);
    auto* setlist = c != nullptr ? c->getCurrentSetlist() : nullptr;
    auto* song = setlist != nullptr ? setlist->getSong (row) : nullptr;
    if (song == nullptr)
        return;

    if (selected)
    {
        const auto highlight = findColour (juce::TextEditor::highlightColourId, false);
        // Alpha falls to 30 percent, for example 200 to 60; the cast picks the 0 to 255 overload
        // of withAlpha.
        g.setColour (highlight.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (highlight.getAlpha() * 0.3f))));
        g.fillRect (0, 0, w, h);
    }

    const auto text = findColour (juce::ListBox::textColourId, true);
    g.setColour (juce::Colour ((juce::uint8) (text.getRed() * 0.8f), (juce::uint8) (text.getGreen() * 0.8f),
                               (juce::uint8) (text.getBlue() * 0.8f), text.getAlpha()));
    // Row 999 shows "1000", so four-digit numbers get a smaller font for the 28-pixel column.
    g.setFont ((float) h * (row >= 999 ? 0.6f : 0.65f));
    g.drawText (juce::String (row + 1), 0, 0, 28, h, juce::Justification::centredRight, true);

    g.setColour (text.withMultipliedAlpha (selected ? 1.0f : 0.6f));
    g.setFont ((float) h * 0.75f);
    g.drawText (song->getName(), 32, 0, w - 30, h, juce::Justification::centredLeft, true);
}

void SongListPanel::selectedRowsChanged (int row)
{
    auto* c = SetlistCollection::of (context);
    if (c == nullptr)
        return;

    // Held from the lookup to the selection, so the range check still holds when selectSong runs.
    // A row of -1 (nothing selected) fails that check.
    const SetlistCollection::ModelLock lock (*c);
    auto* setlist = c->getCurrentSetlist();

    if (setlist != nullptr && juce::isPositiveAndBelow (row, setlist->getNumSongs()) && row != setlist->getCurrentSongIndex())
        setlist->selectSong (row, 0);
}

void SongListPanel::comboBoxChanged (juce::ComboBox*)
{
    if (auto* c = SetlistCollection::of (context))
        c->selectSetlist (setlistChooser.getSelectedId() - 1);
}

void SongListPanel::visibilityChanged()
{
    if (isVisible())
    {
        refreshSetlistChoices();
        songList.updateContent();
    }
}

void SongListPanel::resized()
{
    setlistChooser.setBounds (0, 0, getWidth(), 24);
    // The list starts 2 pixels below the chooser; a panel 20 pixels high gives it height 0, not
    // -6.
    songList.setBounds (0, 26, getWidth(), juce::jmax (0, getHeight() - 26));
}
