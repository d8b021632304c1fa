/*
 * Shows one marker as a row of labels, editors and buttons, and writes edits back to the track.
 * The list box reuses rows, so update() may point a row at another marker or track at any time,
 * and the handlers check both pointers before they use them. Edits to the name and times change
 * the marker under the model lock, then mark the track list as edited and lead to a change
 * notification, through which the list reloads its rows. Selection is not handled here: clicks are
 * passed up to the list box, and the row reads the result from the marker.
 */
#include "internalplugins/streamingplayer/editor/ComponentMarkerInList.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "ui/MessageBoxes.h"
#include "ui/TextValidators.h"

namespace
{
    /** The actions button: "Actions" in orange on a dark rounded box. */
    struct ActionsLook : juce::LookAndFeel_V4
    {
        void drawButtonBackground (juce::Graphics& g, juce::Button& b, const juce::Colour&, bool highlighted, bool) override
        {
            g.setColour (juce::Colour (highlighted ? 0xff2c2c2c : 0xff202020));
            // The button is laid out 50 by 50 pixels, so the visible box is 46 by 26 and the area
            // that takes clicks is larger than what is drawn.
            g.fillRoundedRectangle (b.getLocalBounds().toFloat().reduced (2.0f, 12.0f), 4.0f);
        }

        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool) override
        {
            g.setColour (juce::Colour (0xffffb420));
            g.setFont (StreamingLabelLookAndFeel::font (13.0f, true));
            g.drawFittedText ("Actions", b.getLocalBounds(), juce::Justification::centred, 1);
        }
    };
}

// Creates the looks first, since the children are given bare pointers to them, then wires the
// callbacks, and calls update() last, when the children it fills are ready.
ComponentMarkerInList::ComponentMarkerInList (StreamingAudioFilePlayerProcessor& p, Track& t, juce::ListBox& box, int index, int row)
    : processor (p)
{
    using Style = StreamingLabelLookAndFeel::Style;
    numberLook = std::make_unique<StreamingLabelLookAndFeel> (Style::number);
    nameLook = std::make_unique<StreamingLabelLookAndFeel> (Style::markerFileName);
    typeLook = std::make_unique<StreamingLabelLookAndFeel> (Style::markerType);
    timeLook = std::make_unique<StreamingLabelLookAndFeel> (Style::markerTime);
    removeLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::remove);
    actionsLook = std::make_unique<ActionsLook>();

    const auto font = StreamingLabelLookAndFeel::font (15.0f);
    numberLabel.setLookAndFeel (numberLook.get());
    nameLabel.setComponentID ("markerName");
    nameLabel.setLookAndFeel (nameLook.get());
    nameLabel.setFont (font);
    typeLabel.setLookAndFeel (typeLook.get());
    durationLabel.setComponentID ("markerDuration");
    durationLabel.setLookAndFeel (timeLook.get());
    durationLabel.setFont (font);
    durationLabel.setColour (juce::Label::textColourId, juce::Colour (0xffbfbfbf));
    startEditor.setComponentID ("markerStartTime");
    endEditor.setComponentID ("markerEndTime");

    for (auto* editor : { &startEditor, &endEditor })
    {
        editor->setLookAndFeel (timeLook.get());
        editor->setFont (font);
        editor->setColour (juce::Label::textColourId, juce::Colour (0xffbfbfbf));
        editor->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffb420));
        editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffc8c8bc));
        editor->setMouseCursor (juce::MouseCursor::IBeamCursor);
    }

    nameLabel.setMouseCursor (juce::MouseCursor::IBeamCursor);
    // The number that comes with the text is ignored; timeEntered() checks and parses the text
    // itself.
    startEditor.onValueEntered = [this] (juce::String text, double) { timeEntered (text, false); };
    endEditor.onValueEntered = [this] (juce::String text, double) { timeEntered (text, true); };
    nameLabel.onTextChange = [this]
    {
        if (marker != nullptr && track != nullptr)
        {
            {
                // The lock covers the write alone and is released before anyone is notified.
                const juce::ScopedLock lock (processor.getTrackList().getModelLock());
                marker->name = nameLabel.getText();
            }

            processor.getTrackList().noteEdited();

            track->changeBroadcaster.sendChangeMessage();
        }
    };

    removeButton.setComponentID ("remove");
    removeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    removeButton.setLookAndFeel (removeLook.get());
    removeButton.setTooltip ("Remove this marker");
    removeButton.onClick = [this] { confirmAndRemoveMarker(); };

    actionsButton.setComponentID ("actions");
    actionsButton.setLookAndFeel (actionsLook.get());
    actionsButton.setTooltip ("Click to create or edit actions for this marker");
    actionsButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    actionsButton.onClick = [this]
    {
        if (marker != nullptr && track != nullptr)
        {
            // The count is read again once the call returns, as the number of actions may have
            // changed.
            TimelineActionToolEditorComponent::EditActions (marker, track);
            updateActionCount();
        }
    };

    actionCountLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffb420));
    actionCountLabel.setFont (font);
    actionCountLabel.setInterceptsMouseClicks (false, false);

    for (auto* c : { (juce::Component*) &numberLabel, (juce::Component*) &nameLabel, (juce::Component*) &typeLabel,
                     (juce::Component*) &startEditor, (juce::Component*) &endEditor, (juce::Component*) &durationLabel,
                     (juce::Component*) &removeButton, (juce::Component*) &actionsButton, (juce::Component*) &actionCountLabel })
        addAndMakeVisible (c);

    // Labels that cannot be edited let clicks fall through to the row, whose mouseDown() passes
    // them on, so a click on the number or length selects the marker too.
    numberLabel.setInterceptsMouseClicks (false, false);
    typeLabel.setInterceptsMouseClicks (false, false);
    durationLabel.setInterceptsMouseClicks (false, false);
    update (t, box, index, row);
}

// The looks are declared after the child components and so are destroyed before them. Detaching
// the children first keeps them from referring to a look that is gone.
ComponentMarkerInList::~ComponentMarkerInList()
{
    // The marker may already be gone (the list refreshes after a removal), so its row
    // pointer is left alone here; update() sets it again for the marker that is shown.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void ComponentMarkerInList::update (Track& t, juce::ListBox& box, int index, int row)
{
    track = &t;
    listBox = &box;

    // An index outside the array leaves the row without a marker; the texts stay as they were and
    // the handlers do nothing until a later update() finds one.
    marker = juce::isPositiveAndBelow (index, t.markers.size()) ? t.markers[index] : nullptr;
    rowNumber = row + 1;

    if (marker == nullptr)
        return;

    marker->row = this;
    const bool selected = marker->isSelected;
    const auto colour = juce::Colour (selected ? 0xffffffff : 0xffbfbfbf);

    // Sets the plain colours first; the kind label of an active loop is recoloured orange below,
    // so this loop has to run before that.
    for (auto* label : { (juce::Label*) &startEditor, &numberLabel, &typeLabel, &durationLabel })
        label->setColour (juce::Label::textColourId, colour);

    const bool isLoop = marker->kind == Marker::loopStart;
    // Null for a trigger, and for a loop start that has no end marker. The end editor and the
    // length are shown only when it is set.
    auto* end = isLoop ? marker->loopEndMarker : nullptr;
    typeLabel.setText (isLoop ? "loop" : "trigger", juce::dontSendNotification);

    if (isLoop && marker->isActiveLoop)
        typeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffb420));

    // A change message can reload the row while someone is typing, so a field that is being edited
    // keeps its text.
    if (! startEditor.isBeingEdited())
        startEditor.setText (formatTimeText (marker->time, true), juce::dontSendNotification);

    if (end != nullptr && ! endEditor.isBeingEdited())
        endEditor.setText (formatTimeText (end->time, true), juce::dontSendNotification);

    // A single click edits a field, but only in a selected row. In other rows the fields ignore
    // the mouse, so the first click selects the marker and the next one opens the editor.
    startEditor.setEditable (selected, false, false);
    nameLabel.setEditable (selected, false, false);
    endEditor.setEditable (selected && end != nullptr, false, false);
    startEditor.setInterceptsMouseClicks (selected, selected);
    nameLabel.setInterceptsMouseClicks (selected, selected);
    endEditor.setInterceptsMouseClicks (selected && end != nullptr, selected && end != nullptr);

    numberLabel.setText (juce::String (rowNumber), juce::dontSendNotification);

    if (! nameLabel.isBeingEdited())
        nameLabel.setText (marker->name, juce::dontSendNotification);

    updateActionCount();
    endEditor.setVisible (end != nullptr);
    durationLabel.setVisible (end != nullptr);
    durationLabel.setText (end != nullptr ? formatTimeText (end->time - marker->time, true) : juce::String(), juce::dontSendNotification);
    repaint();
}

void ComponentMarkerInList::updateActionCount()
{
    const int n = marker != nullptr ? marker->actions.actions.size() : 0;
    actionCountLabel.setText (juce::String (n), juce::dontSendNotification);
    actionCountLabel.setTooltip (n > 999 ? juce::String (n) + " actions" : juce::String());
}

// Checks a typed time against the track, stores it, and lets the track restore the order of its
// markers. In a 60 second track, 0 is accepted as a start but refused as an end, 59.5 is accepted
// for both, and 60 is refused for both. A refused time changes nothing in the model.
bool ComponentMarkerInList::timeEntered (const juce::String& text, bool isEnd)
{
    if (marker == nullptr || track == nullptr || ! isValidTimeText (text))
        return false;

    const double t = parseTimeTextToSeconds (text);

    if ((isEnd ? t <= 0.0 : t < 0.0) || t >= (double) track->lengthSeconds)
        return false;

    auto* target = isEnd ? marker->loopEndMarker : marker;

    // An end time needs a loop end marker to go to.
    if (target == nullptr)
        return false;

    {
        // Released before normaliseLoop(), which works on the markers after the new time is in
        // place.
        const juce::ScopedLock lock (processor.getTrackList().getModelLock());
        target->time = (float) t;
    }

    track->normaliseLoop();   // sorts by time, puts a reversed loop right and notifies
    processor.getTrackList().noteEdited();
    return true;
}

void ComponentMarkerInList::confirmAndRemoveMarker()
{
    if (marker == nullptr || track == nullptr)
        return;

    if (showOkCancelBox ("Are you sure you want to delete this marker?", "Are you sure?", "OK", "Cancel", false))
    {
        // Copied because the refresh below can delete this row: when fewer markers are left,
        // refreshComponentForRow() deletes the component of a row that no longer has one. After
        // updateContent() no member may be used.
        auto* box = listBox;
        auto* m = marker;
        // Both links between row and marker are cut before the removal, so the row does not keep a
        // pointer to a marker that is gone.
        marker = nullptr;
        m->row = nullptr;
        track->removeMarker (m);
        processor.getTrackList().noteEdited();
        box->updateContent();
        box->repaint();
    }
}

void ComponentMarkerInList::paint (juce::Graphics& g)
{
    const bool selected = marker != nullptr && marker->isSelected;
    // The hover colour is partly transparent and blends with the grey that paintListBoxItem() puts
    // behind the row.
    g.fillAll (juce::Colour (selected ? 0xff0e5d92 : (hovered ? 0x4c0e5d92 : 0xff333333)));

    if (marker != nullptr && marker->kind == Marker::loopStart)
    {
        g.setColour (juce::Colour (selected ? 0xffffb420 : 0xffbfbfbf));
        g.fillRect (getWidth() - 254, getHeight() / 2, 3, 1);
    }

    g.setColour (juce::Colour (0xff202020));
    // The dividing line sits on the last pixel row, which relies on the row height of 30 set by
    // the list.
    g.fillRect (0, 29, getWidth(), 1);
}

void ComponentMarkerInList::resized()
{
    const int w = getWidth();
    numberLabel.setBounds (0, 0, 28, 30);
    // The 376 pixels are the 28 of the number plus 348 for everything to the right of the name, so
    // the name takes up any change in width. In a row 600 wide the name spans 28 to 252, the start
    // time begins at 364, the end time at 432, and the remove button ends at 598.
    nameLabel.setBounds (28, 3, w - 376, 24);

    // From the name on, each child follows the one before it.
    actionsButton.setBounds (nameLabel.getRight() + 4, nameLabel.getY() - 14, 50, 50);
    actionCountLabel.setBounds (actionsButton.getRight() - 2, actionsButton.getY(), 32, 50);
    typeLabel.setBounds (actionCountLabel.getRight() - 2, actionCountLabel.getY() + 10, 38, 30);
    startEditor.setBounds (typeLabel.getRight() - 8, typeLabel.getY(), 60, 30);
    endEditor.setBounds (startEditor.getRight() + 8, startEditor.getY(), 60, 30);
    durationLabel.setBounds (endEditor.getRight() + 8, endEditor.getY(), 60, 30);
    removeButton.setBounds (durationLabel.getRight() + 8, durationLabel.getY(), 30, 30);
}

void ComponentMarkerInList::mouseEnter (const juce::MouseEvent&)   { hovered = true; repaint(); }
// Moving onto a child also counts as leaving the row, so the children are included in the test and
// the highlight stays while the mouse is over a button or editor.
void ComponentMarkerInList::mouseExit (const juce::MouseEvent&)    { hovered = isMouseOver (true); repaint(); }

void ComponentMarkerInList::mouseDown (const juce::MouseEvent& e)
{
    // This component covers the list box's own row, which would otherwise not see the click and
    // could not report it to listBoxItemClicked().
    if (auto* p = getParentComponent())
        p->mouseDown (e.getEventRelativeTo (p));
}

void ComponentMarkerInList::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (auto* p = getParentComponent())
        p->mouseDoubleClick (e.getEventRelativeTo (p));
}

void ComponentMarkerInList::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (auto* p = getParentComponent())
        p->mouseWheelMove (e.getEventRelativeTo (p), wheel);
}
