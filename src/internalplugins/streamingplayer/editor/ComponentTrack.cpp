/*
 * Shows one track as a row and writes edits back to the track list. The row is bound to an index
 * by update(), which fetches the track again and refreshes the texts; the list box reuses rows, so
 * the same object may show different tracks over time. Volume edits and removal change the model
 * and then report it with noteEdited(). Mouse events on the background go up to the parent, so
 * that the list box can select and drag.
 */
#include "internalplugins/streamingplayer/editor/ComponentTrack.h"

#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"
#include "ui/MessageBoxes.h"

ComponentTrack::ComponentTrack (StreamingTrackList& list, juce::ListBox& box, int index)
{
    // The row owns these looks, and its controls only point to them, so they must stay alive until
    // the destructor detaches them.
    numberLook = std::make_unique<StreamingLabelLookAndFeel> (StreamingLabelLookAndFeel::Style::number);
    fileNameLook = std::make_unique<StreamingLabelLookAndFeel> (StreamingLabelLookAndFeel::Style::trackFileName);
    volumeLook = std::make_unique<StreamingLabelLookAndFeel> (StreamingLabelLookAndFeel::Style::dbVolume);
    removeLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::remove);

    numberLabel.setLookAndFeel (numberLook.get());
    fileNameLabel.setLookAndFeel (fileNameLook.get());
    // Labels that ignore the mouse let events land on the row itself, which passes them on to the
    // list.
    numberLabel.setInterceptsMouseClicks (false, false);
    fileNameLabel.setInterceptsMouseClicks (false, false);

    lengthLabel.setFont (StreamingLabelLookAndFeel::font (15.0f));
    lengthLabel.setJustificationType (juce::Justification::centred);
    lengthLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    lengthLabel.setInterceptsMouseClicks (false, false);

    volumeLabel.setComponentID ("volume");
    volumeLabel.setFont (StreamingLabelLookAndFeel::font (15.0f));
    volumeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffb420));
    volumeLabel.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffb420));
    volumeLabel.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffc8c8bc));
    volumeLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    volumeLabel.setLookAndFeel (volumeLook.get());
    // Stores the typed decibels as a gain, then lets update() write the text again from that gain,
    // so the label shows what was really stored. update() sets it without notification, so this
    // handler isn't called again. The index is number - 1, as number counts from 1.
    volumeLabel.onTextChange = [this]
    {
        if (track != nullptr && trackList != nullptr && listBox != nullptr)
        {
            track->volume = (float) decibelTextToGain (volumeLabel.getText());
            trackList->noteEdited();
            update (*trackList, *listBox, number - 1);
        }
    };

    removeButton.setComponentID ("remove");
    removeButton.setTooltip ("Remove this track");
    removeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    removeButton.setLookAndFeel (removeLook.get());
    removeButton.onClick = [this] { confirmAndRemoveTrack(); };

    for (auto* c : { (juce::Component*) &numberLabel, (juce::Component*) &fileNameLabel, (juce::Component*) &lengthLabel,
                     (juce::Component*) &volumeLabel, (juce::Component*) &removeButton })
        addAndMakeVisible (c);

    update (list, box, index);
}

ComponentTrack::~ComponentTrack()
{
    // The looks are declared after the controls and so are destroyed before them; each control
    // must drop its pointer first.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void ComponentTrack::update (StreamingTrackList& list, juce::ListBox& box, int index)
{
    trackList = &list;
    listBox = &box;
    // An index outside the list gives a null track. The row then shows only the new number, and
    // editing and removal do nothing.
    track = juce::isPositiveAndBelow (index, list.getNumTracks()) ? list.getTrack (index) : nullptr;
    number = index + 1;
    currentTrack = list.getCurrentTrack();
    // The null test matters: without it, a row with no track would count as current when the list
    // has no current track.
    const bool isCurrent = track != nullptr && track == currentTrack;
    const auto colour = juce::Colour (isCurrent ? 0xffffffff : 0xffbfbfbf);
    lengthLabel.setColour (juce::Label::textColourId, colour);
    numberLabel.setColour (juce::Label::textColourId, colour);
    // One click opens the editor, on the current track's row only. The last argument keeps the
    // typed text when the focus is lost.
    volumeLabel.setEditable (isCurrent, false, false);
    volumeLabel.setWantsKeyboardFocus (isCurrent);
    lengthLabel.setEditable (false, false, false);
    numberLabel.setText (juce::String (number), juce::dontSendNotification);

    if (track != nullptr)
    {
        // A refresh may come while the user is typing, and must not overwrite the text.
        if (! volumeLabel.isBeingEdited())
            volumeLabel.setText (gainToDecibelText (track->volume), juce::dontSendNotification);

        fileNameLabel.setText (track->getFileName() + (track->isMissing ? "    (MISSING)" : ""), juce::dontSendNotification);
        fileNameLabel.setColour (juce::Label::textColourId, track->isMissing ? juce::Colour (0xffff0000).brighter (0.4f).brighter (0.4f)
                                                                             : juce::Colours::white);
        lengthLabel.setText (formatTimeText (track->lengthSeconds, false), juce::dontSendNotification);
    }

    repaint();
}

void ComponentTrack::confirmAndRemoveTrack()
{
    if (trackList == nullptr || listBox == nullptr || track == nullptr)
        return;

    if (showOkCancelBox ("Are you sure you want to delete this track?", "Are you sure?", "OK", "Cancel", false))
    {
        // Copied to locals because the members can't be relied on once the track is removed. The
        // argument number - 1 is still read before the call; after it only the locals are used.
        auto* box = listBox;
        auto* list = trackList;
        list->removeTrack (number - 1);   // the list box may delete this row when it updates
        list->noteEdited();
        box->updateContent();
    }
}

void ComponentTrack::paint (juce::Graphics& g)
{
    // Compares with the current track as it was at the last update(), so the highlight moves when
    // the rows are refreshed.
    const bool isCurrent = track != nullptr && track == currentTrack;
    g.fillAll (juce::Colour (isCurrent ? 0xff0e5d92 : (isHovered ? 0x4c0e5d92 : 0xff333333)));
    g.setColour (juce::Colour (0xff202020));
    // A dark line in the last pixel of the 30-pixel row separates it from the next.
    g.fillRect (0, 29, getWidth(), 1);
}

void ComponentTrack::resized()
{
    const int w = getWidth();
    numberLabel.setBounds (0, 0, 28, 30);
    // The name takes what the fixed columns leave: 174 = 28 + 58 + 58 + 30. In a row 400 wide it
    // runs from 28 to 254, followed by the length to 312, the volume to 370 and the cross to 400.
    fileNameLabel.setBounds (28, 3, w - 174, 24);
    lengthLabel.setBounds (w - 146, 0, 58, 30);
    volumeLabel.setBounds (w - 88, 0, 58, 30);
    removeButton.setBounds (w - 30, 0, 30, 30);
}

void ComponentTrack::mouseEnter (const juce::MouseEvent&)   { isHovered = true; repaint(); }
// Moving onto the volume label or the cross also counts as leaving the row, so the children are
// included in the test and the highlight stays.
void ComponentTrack::mouseExit (const juce::MouseEvent&)    { isHovered = isMouseOver (true); repaint(); }

namespace
{
    /** Hands an event on the row itself (not on one of its controls) to its parent, the
        list box, in the parent's coordinates. */
    void passToParent (juce::Component& row, const juce::MouseEvent& e, void (juce::Component::*handle) (const juce::MouseEvent&))
    {
        // Events of the row's controls are left out, so editing the volume or pressing the cross
        // doesn't also select or drag the row. The call through the member pointer is virtual and
        // reaches the parent's override.
        if (e.eventComponent == &row)
            if (auto* p = row.getParentComponent())
                (p->*handle) (e.getEventRelativeTo (p));
    }
}

void ComponentTrack::mouseMove (const juce::MouseEvent& e)        { passToParent (*this, e, &juce::Component::mouseMove); }
void ComponentTrack::mouseDown (const juce::MouseEvent& e)        { passToParent (*this, e, &juce::Component::mouseDown); }
void ComponentTrack::mouseDrag (const juce::MouseEvent& e)        { passToParent (*this, e, &juce::Component::mouseDrag); }
void ComponentTrack::mouseUp (const juce::MouseEvent& e)          { passToParent (*this, e, &juce::Component::mouseUp); }
void ComponentTrack::mouseDoubleClick (const juce::MouseEvent& e) { passToParent (*this, e, &juce::Component::mouseDoubleClick); }

// Done apart from the other events, as the extra wheel argument doesn't fit passToParent().
// Without it the list wouldn't scroll while the mouse is over a row.
void ComponentTrack::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent == this)
        if (auto* p = getParentComponent()) p->mouseWheelMove (e.getEventRelativeTo (p), wheel);
}
