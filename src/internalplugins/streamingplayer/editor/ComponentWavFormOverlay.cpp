/*
 * Change messages from the track list, the current track and the view range drive this layer: the
 * first two rebuild the flags and labels, the last only repaints, because painting also positions
 * them. A timer moves the play cursor, pages the view during playback and picks up flags left by
 * the worker thread. Every way of adding a marker ends in addMarkerAtPlayhead(), which either adds
 * it directly or starts the worker. Marker data is shared with that worker, so it is read and
 * changed under the track list's model lock. Cursor and flag drags come in through the childDrag
 * methods in the order started, moved, ended.
 */
#include "internalplugins/streamingplayer/editor/ComponentWavFormOverlay.h"

#include "internalplugins/streamingplayer/AudioCacheFile.h"
#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/ComponentCursor.h"
#include "internalplugins/streamingplayer/editor/ComponentMarker.h"
#include "internalplugins/streamingplayer/editor/StreamingLabelLookAndFeel.h"
#include "internalplugins/streamingplayer/editor/StreamingPlayerText.h"
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"

namespace
{
    /** The marker names: bold and white while selected. */
    struct MarkerLabelLook : juce::LookAndFeel_V4
    {
        // Left empty so that a label shows only its text and the waveform stays visible behind it.
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}

        void drawButtonText (juce::Graphics& g, juce::TextButton& b, bool, bool) override
        {
            // The toggle state carries the marker's selection; rebuildMarkerComponents() sets it.
            const bool on = b.getToggleState();
            g.setFont (StreamingLabelLookAndFeel::font (15.0f, on));
            g.setColour (juce::Colour (on ? 0xffffffff : 0xffbfbfbf));
            g.drawFittedText (b.getButtonText(), b.getLocalBounds(), juce::Justification::centredLeft, 1, 1.0f);
        }
    };

    /** The right-click menu: dark, with orange items. */
    struct MenuLook : juce::LookAndFeel_V4
    {
        void drawPopupMenuBackground (juce::Graphics& g, int, int) override   { g.fillAll (juce::Colour (0xff080808)); }

        void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool, bool, bool highlighted, bool, bool,
                                const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*) override
        {
            if (highlighted)
            {
                g.setColour (juce::Colour (0xff4e4e4e));
                g.fillRect (area);
            }

            g.setColour (juce::Colour (0xffffb420));
            g.setFont (StreamingLabelLookAndFeel::font (15.0f));
            g.drawFittedText (text, area.withTrimmedLeft (10), juce::Justification::centredLeft, 1);
        }
    };

    // Picks the seconds between two labelled ruler marks from half the visible span, using the
    // first limit above it. A half span of 5 is not below 5, so the entry for 10 applies and gives
    // 2 seconds, about five labels over a 10 second view. From 1500 upwards the result is 600.
    float rulerSpacing (float h)
    {
        const std::pair<float, float> steps[] = { { 0.5f, 0.1f }, { 1, 0.2f }, { 3, 0.5f }, { 5, 1 }, { 10, 2 }, { 30, 5 }, { 50, 10 },
                                                  { 150, 30 }, { 300, 60 }, { 600, 120 }, { 1200, 240 }, { 1500, 300 } };
        for (auto [limit, spacing] : steps)
            if (h < limit)
                return spacing;

        return 600.0f;
    }
}

ComponentWavFormOverlay::ComponentWavFormOverlay (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range)
    : juce::Thread ("cache"), processor (p), viewRange (range)
{
    // Added as a hidden child: placeCursor() decides on its visibility, depending on whether there
    // is a current track.
    cursor = std::make_unique<ComponentCursor> (*this);
    addChildComponent (*cursor);
    labelLook = std::make_unique<MarkerLabelLook>();
    menuLook = std::make_unique<MenuLook>();
    addKeyListener (this);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    processor.getTrackList().changeBroadcaster.addChangeListener (this);
    followTrack();
    startTimer (100);
}

ComponentWavFormOverlay::~ComponentWavFormOverlay()
{
    stopTimer();
    stopThread (-1);    // an addition in progress finishes first: its track must not go meanwhile
    removeKeyListener (this);
    processor.getTrackList().changeBroadcaster.removeChangeListener (this);
    viewRange.rangeBroadcaster.removeChangeListener (this);

    // The broadcasters named here must be the same ones as in followTrack(), or this object would
    // stay registered with one of them after its destruction.
    processor.getTrackList().stopFollowing (listenedTrack, this,
                                            { &Track::changeBroadcaster, &Track::addMarkerRequest, &Track::addLoopPointRequest });

    // The label look is declared after the labels and so is destroyed before them; they must let
    // go of it first.
    for (auto* label : markerLabels)
        label->setLookAndFeel (nullptr);
}

float ComponentWavFormOverlay::lengthSeconds() const
{
    return (float) processor.getStreamer().getLengthSeconds();
}

float ComponentWavFormOverlay::timeAt (float x) const
{
    // Before the first layout the width is zero and no pixel can be mapped to a time, so the
    // result is 0.
    return getWidth() > 0 ? viewRange.xToTime (x, (float) getWidth()) : 0.0f;
}

void ComponentWavFormOverlay::resized()
{
    // This runs on each resize, but JUCE ignores a listener that is already registered, so the
    // callback is not doubled.
    viewRange.rangeBroadcaster.addChangeListener (this);
    placeCursor (true);
}

// Draws the band, then the labelled marks with nine small ticks between each pair. The band
// appears even when the view range is empty; the return after it avoids dividing by a zero span.
void ComponentWavFormOverlay::drawTimeRuler (juce::Graphics& g, float start, float end)
{
    const int w = getWidth();
    const float h2 = 2.0f * viewRange.halfWidth;
    g.setColour (juce::Colour (0xff333333));
    g.fillRect (0, 0, w, 26);

    if (h2 <= 0.0f)
        return;

    const float s = rulerSpacing (viewRange.halfWidth);
    const float pixels = s / h2 * (float) w;
    g.setFont (StreamingLabelLookAndFeel::font (15.0f));

    // Starts at the multiple of the spacing at or before the left edge, so a label partly scrolled
    // out is still drawn. With start 12.5 and spacing 2, 6.25 is cut to 6 and t begins at 12; in a
    // view of 10 seconds and 1000 pixels that mark lies at x = -50.
    for (float t = (float) (int) (start / s) * s; t < end; t += s)
    {
        const int x = juce::roundToInt ((t - start) / h2 * (float) w);
        g.setColour (juce::Colour (0xffbfbfbf));
        // The text gets the width of one interval less 3 pixels, so it cannot run into the next
        // label.
        g.drawText (formatTimeText (juce::jmax (0.0f, t), true), x + 3, 1, (int) (pixels - 3.0f), 13, juce::Justification::topLeft, true);
        g.setColour (juce::Colour (0xff707070));
        g.fillRect (x, 0, 1, 26);

        // Ticks divide the interval into tenths, and the fifth, at the middle, is drawn taller.
        for (int i = 1; i < 10; ++i)
        {
            const int mx = juce::roundToInt ((t + s * (float) i / 10.0f - start) / h2 * (float) w);

            if (i == 5)
                g.fillRect (mx, 15, 1, 11);
            else
                g.fillRect (mx, 20, 1, 6);
        }
    }
}

void ComponentWavFormOverlay::paint (juce::Graphics& g)
{
    const float length = lengthSeconds();
    auto* track = processor.getTrackList().getCurrentTrack();
    const int w = getWidth(), h = getHeight();

    if (length > 0.0f && track != nullptr)
    {
        drawTimeRuler (g, viewRange.getStart(), viewRange.getEnd());
        // The worker adds markers under the same lock, so their times and loop links stay stable
        // while they are read here.
        const juce::ScopedLock lock (processor.getTrackList().getModelLock());

        // Flags and labels get their bounds here, not in resized(), so a repaint is enough to move
        // them after a zoom or pan. The two arrays run in parallel: index i is the same marker in
        // both.
        for (int i = 0; i < markerComponents.size(); ++i)
        {
            auto& m = markerComponents[i]->marker;
            const float x = viewRange.timeToX (m.time, (float) w);
            markerComponents[i]->setBounds ((int) x - 7, 26, 14, h - 26);

            // A loop end has no name, so its label shrinks to a 2 pixel strip. Other labels start
            // 14 pixels right of the marker's time, clear of the flag, which reaches only 7 pixels
            // to that side.
            if (auto* label = markerLabels[i])
                label->setBounds (m.kind == Marker::loopEnd ? juce::Rectangle<int> ((int) x, h - 2, 14, 2)
                                                             : juce::Rectangle<int> ((int) x + 14, h - 20, 70, 20));

            // The band is drawn from the loop start only, so each loop is filled once. The end may
            // lie left of the start while a flag is dragged past the other: with x = 300 and xe =
            // 200 the band runs from 200 with width 100.
            if (m.kind == Marker::loopStart && m.loopEndMarker != nullptr)
            {
                const float xe = viewRange.timeToX (m.loopEndMarker->time, (float) w);
                g.setColour (m.isActiveLoop ? juce::Colour (0xff0071bc).withAlpha (0.3f) : juce::Colour (0xff00395f).withAlpha (0.15f));
                g.fillRect (juce::Rectangle<float> (juce::jmin (x, xe), 26.0f, std::abs (xe - x), (float) h - 26.0f));
            }
        }
    }

    if (buildingCache.load())
    {
        g.setColour (juce::Colour (0x7dffffff));
        g.fillRect (g.getClipBounds());
        g.setColour (juce::Colours::black);
        g.setFont (StreamingLabelLookAndFeel::font (18.0f));
        g.drawFittedText ("Building cache ...", getLocalBounds(), juce::Justification::centred, 1);
    }
}

// Shows or hides the cursor and puts it at the play position. The timer passes false so that it
// does not pull the cursor away from the mouse during a drag; calls that follow a real change pass
// true.
void ComponentWavFormOverlay::placeCursor (bool evenWhileDragging)
{
    const bool hasTrack = processor.getTrackList().getCurrentTrack() != nullptr;
    cursor->setVisible (hasTrack);

    if (getWidth() <= 0 || viewRange.halfWidth <= 0.0f || (cursorDragActive && ! evenWhileDragging))
        return;

    const int x = (int) viewRange.timeToX ((float) processor.getPositionSeconds(), (float) getWidth());

    // The cursor is 13 pixels wide and starts at x - 6, so its middle pixel lies on the play
    // position. It starts 13 pixels down, halfway into the ruler.
    if (x - 6 != cursor->getX() || cursor->getHeight() != getHeight() - 13)
        cursor->setBounds (x - 6, 13, 13, getHeight() - 13);
}

void ComponentWavFormOverlay::timerCallback()
{
    const float length = lengthSeconds();

    if (processor.isPlaying() && ! viewRange.userDragging && viewRange.followPlayhead)
    {
        const float p = (float) processor.getPositionSeconds();

        // Pages the view instead of scrolling it, once the playhead is more than 80% of a half
        // span from the centre. With centre 50 and half span 10, a playhead at 58.1 asks for
        // centre 64.1, which puts it a fifth of the way in from the left edge.
        if (p > viewRange.centre + 0.8f * viewRange.halfWidth || p < viewRange.centre - 0.8f * viewRange.halfWidth)
            viewRange.setCentre (p + 0.6f * viewRange.halfWidth, length);
    }

    // The exchange reads and clears the flag in one step, so an addition that finishes in between
    // is not lost. The edit is reported here because the worker leaves that call to the message
    // thread.
    if (workerAddedMarker.exchange (false))
        processor.getTrackList().noteEdited();

    // Repaints on each tick while the cache is being built, and once more after it is done. That
    // last repaint removes the veil.
    if (repaintPending.load())
    {
        if (! buildingCache.load())
            repaintPending = false;

        repaint();
    }

    placeCursor (false);
}

void ComponentWavFormOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
    {
        juce::PopupMenu menu;
        menu.setLookAndFeel (menuLook.get());
        menu.addItem (1, "Add Marker");
        menu.addItem (2, "Add Loop Point");
        // The menu is asynchronous, so this component may be deleted before the user chooses. The
        // safe pointer then reads as null. A dismissed menu returns 0 and adds nothing.
        juce::Component::SafePointer<ComponentWavFormOverlay> safe (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetScreenArea ({ e.getScreenX(), e.getScreenY(), 1, 1 })
                                                      .withMinimumWidth (100).withMaximumNumColumns (3),
                            [safe] (int result)
                            {
                                if (safe == nullptr)
                                    return;

                                if (result == 1)
                                    safe->addMarkerAtPlayhead (Marker::cueMarker, 0xfff5d50b);
                                else if (result == 2)
                                    safe->addMarkerAtPlayhead (Marker::loopStart, 0xffa8a8a8);
                            });
        return;
    }

    viewRange.userDragging = false;
    // The drag is measured from this centre and this x, so mouseDrag() computes each position
    // afresh and rounding errors do not add up.
    dragStartCentre = viewRange.centre;
    dragStartX = e.position.x;
}

void ComponentWavFormOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // Movement under 5 pixels still counts as a click; mouseUp() uses the same limit for seeking.
    if (e.getDistanceFromDragStart() < 5)
        return;

    viewRange.followPlayhead = false;
    // While this is set the timer does not page the view, and mouseUp() does not treat the release
    // as a click.
    viewRange.userDragging = e.mouseWasDraggedSinceMouseDown();
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    const float length = lengthSeconds();

    // The picture follows the mouse, so dragging right shows earlier audio. At 1000 pixels and a
    // half span of 5, a drag of 100 pixels to the right moves the centre back by 1 second.
    if (length > 0.0f && getWidth() > 0)
        viewRange.setCentre (dragStartCentre + (dragStartX - e.position.x) / (float) getWidth() * 2.0f * viewRange.halfWidth, length);
}

void ComponentWavFormOverlay::mouseUp (const juce::MouseEvent& e)
{
    const float t = timeAt (e.position.x), length = lengthSeconds();

    if (e.mods.isCtrlDown())
    {
        // Zooming is anchored at the time under the mouse, unlike the control bar's buttons, which
        // pass the play position.
        if (e.mods.isShiftDown())
            viewRange.zoomOut (t, length);
        else
            viewRange.zoomIn (t, length);
    }
    else if (! viewRange.userDragging && ! processor.isPlaying() && e.getDistanceFromDragStart() < 5)
    {
        // Reached only for a plain click while stopped. A pan that returns to where it began has
        // userDragging still set and does not seek. The time is limited to the track because the
        // view can show more than its length.
        processor.setPlayPosition (juce::jlimit (0.0f, length, t), false);
        placeCursor (true);
    }

    setMouseCursor (juce::MouseCursor::IBeamCursor);
    // Cleared last, since the click test above depends on it.
    viewRange.userDragging = false;
}

bool ComponentWavFormOverlay::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto c = key.getTextCharacter();

    if (c == 'M' || c == 'm')
        addMarkerAtPlayhead (Marker::cueMarker, 0xffa8a8a8);
    else if (c == 'L' || c == 'l')
        addMarkerAtPlayhead (Marker::loopStart, 0xffa8a8a8);

    // Reports each key as handled, including those without a function here, so JUCE does not pass
    // them on to parent components.
    return true;
}

void ComponentWavFormOverlay::addMarkerAtPlayhead (int kind, juce::uint32 colour)
{
    auto* track = processor.getTrackList().getCurrentTrack();

    if (track == nullptr)
        return;

    const auto path = track->playFile.getFullPathName();
    const auto dot = path.lastIndexOfChar ('.');
    // A dot counts only after the last separator. "/sets.old/intro" therefore has no extension and
    // takes the worker path, while "/sets/INTRO.WAV" gives ".wav" and is handled directly.
    const auto extension = dot > path.lastIndexOfChar (juce::File::getSeparatorChar()) ? path.substring (dot).toLowerCase() : juce::String();

    if (extension != ".wav")
    {
        // A request made during a build is dropped, not queued. This also keeps the pending values
        // below unchanged while the worker still needs them.
        if (isThreadRunning())
            return;

        // The worker reads these values, so they must be set before startThread(). Setting
        // buildingCache here as well lets the veil appear without waiting for the thread to start.
        pendingIsCueMarker = kind == Marker::cueMarker;
        pendingColour = colour;
        buildingCache = true;
        repaintPending = true;
        repaint();
        startThread();
        return;
    }

    // A null result means that no marker was added, so there is no edit to report.
    if (track->addMarkerWithDefaultName ((float) processor.getPositionSeconds(), kind, colour) != nullptr)
        processor.getTrackList().noteEdited();
}

void ComponentWavFormOverlay::run()
{
    buildingCache = true;
    repaintPending = true;
    // Taken before the build, so the marker lands where the playhead was when the worker started,
    // however long the build takes during playback.
    const auto position = (float) processor.getPositionSeconds();
    auto& list = processor.getTrackList();

    // The track may be removed (or the list cleared) while its cache copy is built:
    // only a weak reference is kept across the build, and the marker is added under
    // the model lock, which removal takes too.
    juce::WeakReference<Track> target;
    juce::File source;

    {
        const juce::ScopedLock lock (list.getModelLock());
        if (auto* track = list.getCurrentTrack())
        {
            target = track;
            source = juce::File (track->path);
        }
    }

    // With no current track the source stays empty and the worker goes straight to clearing
    // buildingCache.
    if (source != juce::File())
    {
        bool built = false;
        // Runs without the model lock. Holding it would block paint() and the other users of the
        // lock for the whole build.
        const auto cache = AudioCacheFile::findOrBuild (source, list.getCacheFolder(), built);

        const juce::ScopedLock lock (list.getModelLock());

        // Null when the track was deleted during the build; the cache result is then left unused
        // by this run.
        if (auto* track = target.get())
        {
            if (cache != juce::File() && cache != track->playFile)
            {
                // Later additions check this path, so with a WAV cache file they no longer need
                // the worker. The transport is reloaded only for a newly built file, and only if
                // the user has not moved to another track meanwhile.
                track->playFile = cache;
                if (built && list.getCurrentTrack() == track)
                    track->loadIntoTransport();
            }

            if (track->addMarkerWithDefaultName (position, pendingIsCueMarker.load() ? Marker::cueMarker : Marker::loopStart, pendingColour.load()) != nullptr)
                workerAddedMarker = true;
        }
    }

    // Cleared after the marker is in place: the timer keeps repainting until it sees this, so its
    // final repaint comes after the addition.
    buildingCache = false;
}

void ComponentWavFormOverlay::rebuildMarkerComponents()
{
    // A rebuild deletes all flags, including the one under the mouse, whose drag calls still refer
    // to it.
    if (markerDragActive)
        return;

    for (auto* label : markerLabels)
        label->setLookAndFeel (nullptr);

    markerComponents.clear();
    markerLabels.clear();
    auto* track = processor.getTrackList().getCurrentTrack();

    if (track == nullptr)
        return;

    const juce::ScopedLock lock (processor.getTrackList().getModelLock());

    for (auto* m : track->markers)
    {
        auto* flag = markerComponents.add (new ComponentMarker (*this, *m, *track));
        auto* label = markerLabels.add (new juce::TextButton (m->kind == Marker::loopEnd ? juce::String() : m->name));
        label->setButtonText (m->kind == Marker::loopEnd ? juce::String() : m->name);
        label->setLookAndFeel (labelLook.get());
        label->setToggleState (m->isSelected, juce::dontSendNotification);
        // The handler keeps plain pointers to the marker and the track, so a label must not
        // outlive either of them. Clicking selects this marker and deselects the others.
        label->onClick = [this, m, track]
        {
            {
                const juce::ScopedLock l (processor.getTrackList().getModelLock());

                for (auto* other : track->markers)
                    other->isSelected = other == m;
            }

            // Sent after the lock is released. Delivery is asynchronous, so the rebuild it causes,
            // which deletes this very button, does not happen inside the button's own click
            // handler.
            track->changeBroadcaster.sendChangeMessage();
        };

        addAndMakeVisible (flag);
        addAndMakeVisible (label);
        flag->toFront (false);
    }

    // Comes after the loop so that the cursor ends up above the flags and stays reachable where
    // they overlap. Passing false leaves the keyboard focus alone.
    cursor->toFront (false);
}

void ComponentWavFormOverlay::followTrack()
{
    // The returned track is kept because the next call and the destructor need it to know where
    // this object is registered.
    listenedTrack = processor.getTrackList().followCurrentTrack (listenedTrack, this,
                                                                 { &Track::changeBroadcaster, &Track::addMarkerRequest, &Track::addLoopPointRequest });

    // Asks for a view of the first 10 seconds, also giving the track length. It applies on each
    // list change that leaves a track to follow, so an earlier zoom or pan is not kept.
    if (listenedTrack != nullptr)
        viewRange.setRange (0.0f, 10.0f, listenedTrack->lengthSeconds);
}

void ComponentWavFormOverlay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Done for each source, so the cursor also follows zooming and panning without waiting for the
    // timer.
    placeCursor (true);
    auto& list = processor.getTrackList();
    auto* track = list.getCurrentTrack();

    // Requests are compared with the current track's broadcasters, so a late message from a track
    // that is no longer current adds nothing.
    if (track != nullptr && source == &track->addMarkerRequest)
        addMarkerAtPlayhead (Marker::cueMarker, 0xffa8a8a8);
    else if (track != nullptr && source == &track->addLoopPointRequest)
        addMarkerAtPlayhead (Marker::loopStart, 0xffa8a8a8);

    if (source == &list.changeBroadcaster)
    {
        followTrack();

        // When the last track goes while the play parameter is still on, it is set back to 0 so
        // that the parameter does not claim playback without a track.
        if (track == nullptr && processor.getParameterValue (StreamingAudioFilePlayerProcessor::playParameter) >= 0.5f)
            processor.setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 0.0f);

        rebuildMarkerComponents();
        repaint();
    }
    else if (track != nullptr && source == &track->changeBroadcaster)
    {
        rebuildMarkerComponents();
        repaint();
    }
    else if (source == &viewRange.rangeBroadcaster)
    {
        // The flags need no rebuild here, since paint() gives them their new bounds.
        repaint();
    }
}

void ComponentWavFormOverlay::childDragStarted (juce::Component*, const juce::MouseEvent&, const juce::String& kind)
{
    childDragMoving = false;

    // The play position moves by itself during playback, so a cursor drag counts only while
    // stopped.
    if (kind == "cursor")
        cursorDragActive = ! processor.isPlaying();
    else
        markerDragActive = true;
}

void ComponentWavFormOverlay::childDragMoved (juce::Component* child, const juce::MouseEvent& e, const juce::String& kind)
{
    // Also catches playback starting in the middle of a drag: clearing childDragMoving makes
    // childDragEnded() leave the position alone.
    if (kind == "cursor" && processor.isPlaying())
    {
        childDragMoving = false;
        return;
    }

    if (! childDragMoving)
    {
        // The first 5 pixels are ignored so that a press does not shift anything. Once past them
        // the drag stays active, even if the mouse returns to its start.
        if (e.getDistanceFromDragStart() <= 5)
            return;

        childDragMoving = true;
    }

    // The event position is used as an x in this overlay, so callers must pass the event relative
    // to it and not to the child. Times beyond either end stick to 0 or the track length.
    const float t = juce::jlimit (0.0f, lengthSeconds(), timeAt (e.position.x));
    const int x = (int) viewRange.timeToX (t, (float) getWidth());

    if (kind == "cursor")
    {
        child->setTopLeftPosition (x - 6, child->getY());
        processor.setPlayPosition (t, false);
    }
    else if (auto* flag = dynamic_cast<ComponentMarker*> (child))
    {
        child->setTopLeftPosition (x - 7, child->getY());
        const juce::ScopedLock lock (processor.getTrackList().getModelLock());
        // Only the time changes during the drag. Putting the loop in order and reporting the edit
        // wait until the release.
        flag->marker.time = t;
    }
}

void ComponentWavFormOverlay::childDragEnded (juce::Component* child, const juce::MouseEvent& e, const juce::String& kind)
{
    // Saved before the flags are reset. They must be cleared even for a press without movement, or
    // rebuilds and cursor updates would stay blocked.
    const bool moved = childDragMoving;
    markerDragActive = false;
    cursorDragActive = false;
    childDragMoving = false;

    if (! moved)
        return;

    const float t = juce::jlimit (0.0f, lengthSeconds(), timeAt (e.position.x));
    const float x = viewRange.timeToX (t, (float) getWidth());

    if (auto* flag = dynamic_cast<ComponentMarker*> (child); flag != nullptr && kind == "marker")
    {
        {
            const juce::ScopedLock lock (processor.getTrackList().getModelLock());
            flag->marker.time = t;
        }

        flag->setBounds ((int) x - 7, 26, 14, getHeight() - 26);
        // Called outside the locked block, after the final time is stored, because only then is it
        // settled which end of a loop comes first.
        flag->track.normaliseLoop();
        processor.getTrackList().noteEdited();
    }
    else if (kind == "cursor")
    {
        child->setBounds ((int) x - 6, 13, 13, getHeight() - 13);
        processor.setPlayPosition (t, false);
    }
}

void ComponentWavFormOverlay::markerPressed()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onMarkerPressed)
        onMarkerPressed();
}

void ComponentWavFormOverlay::markerDoubleClicked (Marker& marker, Track& track, bool shift)
{
    if (! shift)
    {
        TimelineActionToolEditorComponent::EditActions (&marker, &track);
        return;
    }

    // Checked before the question, so the user is not asked to confirm running an empty list.
    if (marker.actions.actions.isEmpty())
    {
        showWarningBox ("Actions", "This marker has no actions", false);
        return;
    }

    if (askWithDontShowAgain ("runactionsmanually", "Actions", "Are you sure you want to trigger actions manually?"))
        marker.actions.triggerAll (processor.findContext());
}
