/*
 * Display and input take separate paths here. The constructor wires the handlers and starts a
 * timer, whose callback pulls the current state into the labels, the follow toggle and the
 * visibility of the fields that need a track. Input goes straight to the owner of the state: zoom
 * and follow to the shared view range, a typed time to the processor and then the view range. The
 * two add buttons only send a request on the current track's broadcasters, and the waveform
 * overlay, which listens there, creates the marker.
 */
#include "internalplugins/streamingplayer/editor/ComponentWavFormHeader.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/StreamingButtonLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"
#include "ui/MessageBoxes.h"

ComponentWavFormHeader::ComponentWavFormHeader (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range)
    : processor (p), viewRange (range)
{
    // The components below store plain pointers to these two objects, so both must exist before
    // any setLookAndFeel call and must be detached again in the destructor.
    buttonLook = std::make_unique<StreamingButtonLookAndFeel> (StreamingButtonLookAndFeel::Style::small);
    timeLook = std::make_unique<StreamingLabelLookAndFeel> (StreamingLabelLookAndFeel::Style::bigTime);

    positionField.setComponentID ("position");
    positionField.setTooltip ("Playhead position");
    positionField.setColour (juce::Label::textColourId, juce::Colour (0xffffb420));
    positionField.setColour (juce::TextEditor::textColourId, juce::Colour (0xffffb420));
    positionField.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xffc8c8bc));
    positionField.setFont (StreamingLabelLookAndFeel::font (24.0f));
    positionField.setEditable (true, true, false);
    positionField.setLookAndFeel (timeLook.get());
    positionField.setMouseCursor (juce::MouseCursor::IBeamCursor);
    positionField.onValueEntered = [this] (juce::String text, double) { positionEntered (text); };

    lengthLabel.setComponentID ("total");
    lengthLabel.setTooltip ("Total track length");
    lengthLabel.setFont (StreamingLabelLookAndFeel::font (24.0f));
    lengthLabel.setColour (juce::Label::textColourId, juce::Colour (0xffbfbfbf));
    lengthLabel.setLookAndFeel (timeLook.get());

    fileNameLabel.setFont (StreamingLabelLookAndFeel::font (12.0f));
    fileNameLabel.setColour (juce::Label::textColourId, juce::Colour (0xffbfbfbf));

    StreamingButtonLookAndFeel::addButtons (*this, *buttonLook, {
        { &zoomInButton, "zoomIn", "", "Zoom In" },
        { &zoomOutButton, "zoomOut", "", "Zoom Out" },
        { &zoomFullButton, "zoomFull", "", "Zoom 100%" },
        { &followButton, "follow", "Follow Playing", "Follow playhead position" },
        { &addMarkerButton, "addMarker", "Add Trigger", "Add marker at playhead" },
        { &addLoopButton, "addLoop", "Add Loop point", "Add loop point at playhead" },
    });

    // Reads the length at the moment of a click, so zooming uses the track loaded then, not the
    // one present at construction. It is a local, so both zoom handlers capture their own copy.
    auto length = [this]
    {
        return (float) processor.getStreamer().getLengthSeconds();
    };

    zoomInButton.onClick = [this, length] { viewRange.zoomIn ((float) processor.getPositionSeconds(), length()); };
    zoomOutButton.onClick = [this, length] { viewRange.zoomOut ((float) processor.getPositionSeconds(), length()); };
    zoomFullButton.onClick = [this] { zoomToFull(); };
    followButton.onClick = [this] { toggleFollow(); };
    // JUCE delivers change messages later on the message thread and merges those still waiting, so
    // the marker does not exist yet when this handler returns. Without a current track the click
    // does nothing.
    addMarkerButton.onClick = [this]
    {
        if (auto* track = processor.getTrackList().getCurrentTrack())
            track->addMarkerRequest.sendChangeMessage();
    };
    addLoopButton.onClick = [this]
    {
        if (auto* track = processor.getTrackList().getCurrentTrack())
            track->addLoopPointRequest.sendChangeMessage();
    };

    addAndMakeVisible (positionField);
    addAndMakeVisible (lengthLabel);
    addAndMakeVisible (fileNameLabel);
    // Fills in the state at once instead of after the first 100 ms. It has to follow the
    // addAndMakeVisible calls, which would otherwise show the fields again that it hides when no
    // track is selected.
    timerCallback();
    startTimer (100);
}

ComponentWavFormHeader::~ComponentWavFormHeader()
{
    // Members are destroyed in reverse order of declaration, so the look-and-feel objects,
    // declared last, go first. Detaching them here keeps the labels and buttons from pointing to
    // deleted objects.
    for (auto* c : getChildren())
        c->setLookAndFeel (nullptr);
}

void ComponentWavFormHeader::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff333333));
    g.setColour (juce::Colour (0xff707070));

    // The divider positions repeat the fixed layout in resized(): the edges of the two time fields
    // and the left edge of the file name. Change both together.
    for (int x : { 100, 200, 350 })
        g.fillRect (x, 0, 1, 30);
}

void ComponentWavFormHeader::resized()
{
    const int w = getWidth();
    positionField.setBounds (0, 0, 100, 30);
    lengthLabel.setBounds (100, 0, 100, 30);

    // The view buttons side by side after the times.
    int x = 205;

    // Four buttons of 35 pixels from 205 end at 345, which leaves 5 pixels before the divider at
    // 350.
    for (auto* button : { &zoomInButton, &zoomOutButton, &zoomFullButton, &followButton })
    {
        button->setBounds (x, 0, 35, 30);
        x += 35;
    }

    // The right-hand part hangs on the window width. At w = 1000 the name runs from 350 to 868 and
    // the buttons start at 912 and 956, the second ending flush at 1000.
    fileNameLabel.setBounds (350, 0, w - 482, 30);
    addMarkerButton.setBounds (w - 88, 0, 44, 30);
    addLoopButton.setBounds (w - 44, 0, 44, 30);
}

void ComponentWavFormHeader::timerCallback()
{
    auto* track = processor.getTrackList().getCurrentTrack();
    const bool hasTrack = track != nullptr;

    if (hasTrack)
    {
        // While the user is typing, the refresh must leave the field alone, or the text would be
        // overwritten within 100 ms.
        if (! positionField.isBeingEdited())
            positionField.setText (formatTimeText (processor.getPositionSeconds(), true), juce::dontSendNotification);

        lengthLabel.setText (formatTimeText (processor.getStreamer().getLengthSeconds(), true), juce::dontSendNotification);
        fileNameLabel.setText (track->getFileName(), juce::dontSendNotification);
    }

    // Follow can be switched off elsewhere, for instance by dragging the waveform, so the button
    // copies the view range on each tick. No notification is sent, as this is display only.
    followButton.setToggleState (viewRange.followPlayhead, juce::dontSendNotification);

    // The casts give the list one element type, which the range-for needs to deduce it. The zoom
    // and follow buttons are not in it and stay visible without a track.
    for (auto* c : { (juce::Component*) &positionField, (juce::Component*) &lengthLabel, (juce::Component*) &addMarkerButton,
                     (juce::Component*) &addLoopButton, (juce::Component*) &fileNameLabel })
        c->setVisible (hasTrack);
}

void ComponentWavFormHeader::positionEntered (const juce::String& text)
{
    // A negative result counts as outside the track. The upper bound is exclusive: with a length
    // of 60 seconds, 59.9 is accepted and 60 gets the warning.
    const double t = parseTimeTextToSeconds (text);
    auto* track = processor.getTrackList().getCurrentTrack();

    if (track == nullptr)
        showWarningBox ("Position", "No track selected.", false);
    else if (t >= 0.0 && t < (double) track->lengthSeconds)
    {
        processor.setPlayPosition ((float) t, false);
        // The view moves even when follow is off, so that the typed position comes into sight.
        viewRange.setCentre ((float) t, (float) processor.getStreamer().getLengthSeconds());
    }
    else
        showWarningBox ("Position", "Time outside track range.", false);
}

void ComponentWavFormHeader::zoomToFull()
{
    viewRange.zoomToFull ((float) processor.getPositionSeconds(), (float) processor.getStreamer().getLengthSeconds());
}

void ComponentWavFormHeader::toggleFollow()
{
    viewRange.followPlayhead = ! viewRange.followPlayhead;
    // Updates the button at once rather than on the next timer tick.
    followButton.setToggleState (viewRange.followPlayhead, juce::dontSendNotification);
}
