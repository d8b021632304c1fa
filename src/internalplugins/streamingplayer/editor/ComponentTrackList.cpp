/*
 * Feeds a list box from the player's track list and turns drops and row drags into changes of that
 * list. The track list holds the data; after a change the list box is told to update, which asks
 * getNumRows() and refreshComponentForRow() again. During a row drag a timer calls
 * swapDraggedTrack(), which uses the list box's selection to remember the track being moved.
 */
#include "internalplugins/streamingplayer/editor/ComponentTrackList.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/ComponentTrack.h"

ComponentTrackList::ComponentTrackList (StreamingAudioFilePlayerProcessor& p, WaveformViewRange&) : processor (p)
{
    listBox.setModel (this);
    listBox.setRowHeight (30);
    listBox.setColour (juce::ListBox::backgroundColourId, juce::Colour (0xff333333));
    listBox.getVerticalScrollBar().setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffbfbfbf));
    addAndMakeVisible (listBox);

    hintLabel.setText ("Drag and drop audio files here or click on the Add Audio Files button", juce::dontSendNotification);
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff9a9a9a));
    // The hint lies over the list box and must not catch its clicks.
    hintLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (hintLabel);
    processor.getTrackList().changeBroadcaster.addChangeListener (this);
    listBox.updateContent();
}

ComponentTrackList::~ComponentTrackList()
{
    processor.getTrackList().changeBroadcaster.removeChangeListener (this);
    stopTimer();
    // Unhooks the model, so the list box can't call back into this object while it is being
    // destroyed.
    listBox.setModel (nullptr);
}

void ComponentTrackList::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x7fff0000), -30.0f, 0.0f, juce::Colour (0x00ff0000), 55.0f, 150.0f, false));
    g.fillAll();
}

void ComponentTrackList::resized()
{
    listBox.setBounds (5, 5, getWidth() - 10, getHeight() - 10);
    hintLabel.setBounds (20, getHeight() / 2, getWidth() - 20, 20);
}

int ComponentTrackList::getNumRows()
{
    const int n = processor.getTrackList().getNumTracks();
    // The list box asks for the row count whenever it updates its content, so the hint follows the
    // list from here.
    hintLabel.setVisible (n == 0);
    return n;
}

void ComponentTrackList::paintListBoxItem (int, juce::Graphics& g, int, int, bool)
{
    g.fillAll (juce::Colour (0xff333333));
}

// The list box hands over ownership of existing: it must be returned for further use or deleted
// here. A null one fails the cast, and deleting it does nothing.
juce::Component* ComponentTrackList::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto& list = processor.getTrackList();

    if (row >= list.getNumTracks())
    {
        delete existing;
        return nullptr;
    }

    if (auto* trackRow = dynamic_cast<ComponentTrack*> (existing))
    {
        trackRow->update (list, listBox, row);
        return trackRow;
    }

    delete existing;
    return new ComponentTrack (list, listBox, row);
}

void ComponentTrackList::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    processor.getTrackList().selectTrack (row, false);
    listBox.updateContent();
}

juce::var ComponentTrackList::getDragSourceDescription (const juce::SparseSet<int>&)
{
    // A description that isn't empty is what lets the list box start a drag. The dragged row is
    // taken from the selection, not from this text.
    return "LisBox rows";
}

bool ComponentTrackList::isInterestedInFileDrag (const juce::StringArray& files)
{
    auto& formats = processor.getFormatManager();

    for (auto& path : files)
    {
        const auto dot = path.lastIndexOfChar ('.');

        // The last dot must belong to the file name: in "/my.music/take" it comes before the last
        // separator, so there is no extension. One unsuitable file turns down the whole drag.
        if (dot < 0 || dot < path.lastIndexOfChar (juce::File::getSeparatorChar()))
            return false;

        if (formats.findFormatForFileExtension (path.substring (dot)) == nullptr)
            return false;
    }

    return ! files.isEmpty();
}

void ComponentTrackList::filesDropped (const juce::StringArray& files, int, int)
{
    const int before = processor.getTrackList().getNumTracks();

    for (auto& path : files)
        processor.getTrackList().addTrack (path);

    // Counts as an edit only if the number of tracks changed, not when no file was added.
    if (processor.getTrackList().getNumTracks() != before)
        processor.getTrackList().noteEdited();

    listBox.updateContent();
    hintLabel.setVisible (processor.getTrackList().getNumTracks() == 0);
}

void ComponentTrackList::dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&)
{
    isDragging = true;
    // About 60 times a second, so rows change places while the mouse moves.
    startTimer (16);
}

void ComponentTrackList::dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&)
{
    isDragging = false;
    stopTimer();
    // One last swap for any movement since the last tick.
    swapDraggedTrack();
}

void ComponentTrackList::timerCallback()
{
    if (isDragging)
        swapDraggedTrack();

    if (processor.getTrackList().getNumTracks() == 0)
        hintLabel.setVisible (true);
}

void ComponentTrackList::swapDraggedTrack()
{
    auto& list = processor.getTrackList();
    const auto mouse = getMouseXYRelative();
    int target = -1;

    if (listBox.getWidth() > 20)
    {
        // Mouse position to row: scrolled by 60, with the mouse at y = 50 and the list at 5, (60 +
        // 50 - 5) / 30 gives row 3. Above the list or past the last track there is no target.
        target = (listBox.getViewport()->getViewPositionY() + mouse.y - listBox.getY()) / 30;

        if (target >= list.getNumTracks() || mouse.y < listBox.getY())
            target = -1;
    }

    const int dragged = listBox.getLastRowSelected();

    if (target >= 0 && juce::isPositiveAndBelow (dragged, list.getNumTracks()) && dragged != target)
    {
        // Only these two tracks change places: a jump from row 1 to row 4 leaves rows 2 and 3
        // where they are.
        list.swapTracks (dragged, target);
        list.noteEdited();
    }

    // The selection moves along with the track, so the next tick finds it again as the dragged
    // row. With nothing selected, the last selected row is -1 and the range test above prevents a
    // swap.
    if (target >= 0)
        listBox.selectRow (target);
    else
        listBox.deselectAllRows();

    listBox.updateContent();
}

void ComponentTrackList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Refreshes the existing rows too, so a new current track or changed volume shows even when
    // the number of rows is the same.
    listBox.updateContent();
    listBox.repaint();
}
