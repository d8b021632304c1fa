/*
 * Lays out the three buttons and connects them to whichever track is current at the moment of the
 * click. Adding is only requested, by a change message on the track, while removing is done here
 * directly.
 */
#include "internalplugins/streamingplayer/editor/ComponentMarkerListHeader.h"

#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "ui/MessageBoxes.h"

ComponentMarkerListHeader::ComponentMarkerListHeader (StreamingTrackList& list, juce::ListBox&) : trackList (list)
{
    smallLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::small);

    StreamingButtonLookAndFeel::addButtons (*this, *smallLook, {
        { &addLoopButton, "MLaddLoop", "Add Loop point", "Add loop point at playhead" },
        { &addMarkerButton, "MLaddMarker", "Add Trigger", "Add marker at playhead" },
        { &deleteButton, "MLdeleteTrack", "Delete Marker", "Remove all markers" },
    });

    addLoopButton.onClick = [this]
    {
        // With no current track the click does nothing.
        if (auto* track = trackList.getCurrentTrack())
            track->addLoopPointRequest.sendChangeMessage();
    };
    addMarkerButton.onClick = [this]
    {
        if (auto* track = trackList.getCurrentTrack())
            track->addMarkerRequest.sendChangeMessage();
    };
    deleteButton.onClick = [this] { removeAllMarkers(); };
}

ComponentMarkerListHeader::~ComponentMarkerListHeader()
{
    // The look is declared after the buttons and destroyed before them, so they have to let go of
    // it first.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void ComponentMarkerListHeader::resized()
{
    const int w = getWidth();
    // Placed from the right edge inwards, 35 pixels each, so the group needs a width of 105.
    deleteButton.setBounds (w - 35, 0, 35, 30);
    addLoopButton.setBounds (w - 70, 0, 35, 30);
    addMarkerButton.setBounds (w - 105, 0, 35, 30);
}

void ComponentMarkerListHeader::removeAllMarkers()
{
    auto* track = trackList.getCurrentTrack();

    // Nothing to remove, so no question is asked.
    if (track == nullptr || track->markers.isEmpty())
        return;

    if (! showOkCancelBox ("Are you sure you want to remove all the markers in the current track? ", "Remove all markers", "OK", "Cancel", false))
        return;

    {
        // Taken after the answer, so the model is not locked while the box is open.
        const juce::ScopedLock lock (trackList.getModelLock());
        track->markers.clear();
    }

    trackList.noteEdited();
    track->changeBroadcaster.sendChangeMessage();
}
