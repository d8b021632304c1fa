/*
 * Feeds the list box from the current track's markers and applies clicks to them. Rows and marker
 * indices differ, because loop ends sit in the array but get no row, so each row number goes
 * through markerIndexForRow() first. The selection lives in the markers' isSelected flags, not in
 * the list box. Changes to the track list or the followed track arrive as change messages and
 * reload the rows.
 */
#include "internalplugins/streamingplayer/editor/ComponentMarkerList.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/ComponentMarkerInList.h"

ComponentMarkerList::ComponentMarkerList (StreamingAudioFilePlayerProcessor& p) : processor (p)
{
    listBox.setModel (this);
    listBox.setRowHeight (30);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff333333));
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffbfbfbf));
    addAndMakeVisible (listBox);
    emptyLabel.setText ("No defined markers and loop points", juce::dontSendNotification);
    emptyLabel.setColour (juce::Label::textColourId, juce::Colour (0xff6d6d6d));
    emptyLabel.setJustificationType (juce::Justification::centred);
    emptyLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (emptyLabel);
    processor.getTrackList().changeBroadcaster.addChangeListener (this);
    listBox.updateContent();
    // Called for its side effect: it shows or hides the label for an empty list.
    getNumRows();
}

// Stops both kinds of listening, to the track list and to the followed track, before this object
// goes, so no change message reaches a dead listener.
ComponentMarkerList::~ComponentMarkerList()
{
    processor.getTrackList().changeBroadcaster.removeChangeListener (this);
    processor.getTrackList().stopFollowing (listenedTrack, this, { &Track::changeBroadcaster });
    listBox.setModel (nullptr);
}

void ComponentMarkerList::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x7f0071bc), 120.0f, 0.0f, juce::Colour (0x000071bc), 205.0f, 150.0f, false));
    g.fillAll();
}

void ComponentMarkerList::resized()
{
    listBox.setBounds (5, 5, getWidth() - 10, getHeight() - 10);
    emptyLabel.setBounds (20, getHeight() / 2, getWidth() - 20, 20);
}

// Counts the markers that are not loop ends. With trigger, loop start, loop end, trigger, the rows
// 0, 1 and 2 give the indices 0, 1 and 3, and row 3 gives -1.
int ComponentMarkerList::markerIndexForRow (const Track& track, int row)
{
    int listed = 0;

    for (int i = 0; i < track.markers.size(); ++i)
    {
        if (track.markers[i]->kind == Marker::loopEnd)
            continue;

        if (listed++ == row)
            return i;
    }

    return -1;
}

int ComponentMarkerList::getNumRows()
{
    int n = 0;

    if (auto* track = processor.getTrackList().getCurrentTrack())
        for (auto* m : track->markers)
            if (m->kind != Marker::loopEnd)
                ++n;

    emptyLabel.setVisible (n == 0);
    return n;
}

// The selected argument is ignored; the row component on top paints the highlight from the
// marker's own flag.
void ComponentMarkerList::paintListBoxItem (int, juce::Graphics& g, int, int, bool)
{
    g.fillAll (juce::Colour (0xff333333));
}

// The list box hands over ownership of the existing component, so it must be either returned or
// deleted here. A row past the last marker gets none.
juce::Component* ComponentMarkerList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* track = processor.getTrackList().getCurrentTrack();
    const int index = track != nullptr ? markerIndexForRow (*track, row) : -1;

    if (index < 0)
    {
        delete existing;
        return nullptr;
    }

    if (auto* markerRow = dynamic_cast<ComponentMarkerInList*> (existing))
    {
        markerRow->update (*track, listBox, index, row);
        return markerRow;
    }

    delete existing;
    return new ComponentMarkerInList (processor, *track, listBox, index, row);
}

// Leaves exactly one marker selected, or none when the row has no marker, since the index -1
// matches nothing.
void ComponentMarkerList::selectRow (Track& track, int row)
{
    const int index = markerIndexForRow (track, row);

    {
        const juce::ScopedLock lock (processor.getTrackList().getModelLock());

        for (int i = 0; i < track.markers.size(); ++i)
            track.markers[i]->isSelected = i == index;
    }

    // Reloads the visible rows, which makes the fields of the newly selected marker editable and
    // locks the others.
    listBox.updateContent();
    listBox.repaint();
    track.changeBroadcaster.sendChangeMessage();
}

void ComponentMarkerList::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    if (auto* track = processor.getTrackList().getCurrentTrack())
        selectRow (*track, row);
}

void ComponentMarkerList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    auto* track = processor.getTrackList().getCurrentTrack();
    const int index = track != nullptr ? markerIndexForRow (*track, row) : -1;

    if (index < 0)
        return;

    auto* marker = track->markers[index];

    if (marker->kind == Marker::loopStart)
        track->setActiveLoop (marker);

    processor.setPlayPosition (marker->time, true);
    // Comes last so that the rows are reloaded after the active loop has been set.
    selectRow (*track, row);
}

void ComponentMarkerList::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto& list = processor.getTrackList();

    // Only a message from the track list can mean another current track, so only then is the
    // listening moved over. A message from the track itself just reloads the rows.
    if (source == &list.changeBroadcaster)
        listenedTrack = list.followCurrentTrack (listenedTrack, this, { &Track::changeBroadcaster });

    listBox.updateContent();
    listBox.repaint();
}
