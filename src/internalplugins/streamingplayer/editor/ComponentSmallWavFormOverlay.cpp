/*
 * Draws the marks over the small waveform and turns mouse input into changes of the view range it
 * shares with the big waveform. State flows one way: mouse handlers write to the view range, and
 * timerCallback() reads it back to place the zone and its ears. Resizing, an ear's drag and change
 * messages call timerCallback() directly, so they needn't wait for the next tick. Pixels and
 * seconds are converted by the ratio of track length to width, so each conversion first needs a
 * length above zero.
 */
#include "internalplugins/streamingplayer/editor/ComponentSmallWavFormOverlay.h"

#include "internalplugins/streamingplayer/StreamingAudioFilePlayerProcessor.h"
#include "internalplugins/streamingplayer/editor/WaveformViewRange.h"

namespace
{
    // Shared by the zone and its ears, so both have the same fill and outline.
    void paintZone (juce::Graphics& g, juce::Rectangle<float> area)
    {
        g.setColour (juce::Colour (0xffffb420).withAlpha (0.12f));
        g.fillRect (area);
        g.setColour (juce::Colour (0xffffb420));
        g.drawRect (area, 1.0f);
    }
}

// Holds no position of its own: a drag goes to the overlay, which changes the view range and then
// moves both ears from it.
class ComponentSmallWavFormOverlay::Ear : public juce::Component
{
public:
    Ear (ComponentSmallWavFormOverlay& o, bool left) : overlay (o), isLeftEar (left)
    {
        setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
    }

    void paint (juce::Graphics& g) override   { paintZone (g, getLocalBounds().toFloat()); }

    void mouseDrag (const juce::MouseEvent& e) override
    {
        // Measured against the overlay, because the ear moves under the mouse during the drag and
        // an x relative to itself would shift with it.
        overlay.dragEar (isLeftEar, (int) e.getEventRelativeTo (&overlay).position.x);
    }

private:
    ComponentSmallWavFormOverlay& overlay;
    bool isLeftEar;
};

ComponentSmallWavFormOverlay::ComponentSmallWavFormOverlay (StreamingAudioFilePlayerProcessor& p, WaveformViewRange& range)
    : processor (p), viewRange (range)
{
    // Clicks on these two must fall through to the overlay, whose mouse handlers do the centring.
    zone.setInterceptsMouseClicks (false, false);
    cursorLine.setInterceptsMouseClicks (false, false);
    leftEar = std::make_unique<Ear> (*this, true);
    rightEar = std::make_unique<Ear> (*this, false);

    // The zone and the cursor line are placeholders the overlay paints over.
    addChildComponent (zone);
    addChildComponent (cursorLine);
    // Added after the zone, so the ears lie in front of it. All four children start hidden;
    // timerCallback() shows them once there is a current track.
    addChildComponent (*leftEar);
    addChildComponent (*rightEar);
    setMouseCursor (juce::MouseCursor::IBeamCursor);
    processor.getTrackList().changeBroadcaster.addChangeListener (this);
    // The returned track is kept, as followCurrentTrack() and stopFollowing() need to be told
    // which one was listened to before.
    listenedTrack = processor.getTrackList().followCurrentTrack (nullptr, this, { &Track::changeBroadcaster });

    startTimer (100);
}

ComponentSmallWavFormOverlay::~ComponentSmallWavFormOverlay()
{
    processor.getTrackList().changeBroadcaster.removeChangeListener (this);
    viewRange.rangeBroadcaster.removeChangeListener (this);
    processor.getTrackList().stopFollowing (listenedTrack, this, { &Track::changeBroadcaster });
}

// Can be zero, so callers test it before they divide by it.
float ComponentSmallWavFormOverlay::length() const
{
    return (float) processor.getStreamer().getLengthSeconds();
}

void ComponentSmallWavFormOverlay::resized()
{
    // Runs at each resize; a JUCE broadcaster keeps a listener only once, so adding it again does
    // no harm.
    viewRange.rangeBroadcaster.addChangeListener (this);
    timerCallback();
}

void ComponentSmallWavFormOverlay::paint (juce::Graphics& g)
{
    auto* track = processor.getTrackList().getCurrentTrack();
    const float L = length(), w = (float) getWidth(), h = (float) getHeight();

    if (L <= 0.0f || track == nullptr)
        return;

    const float dashes[] = { 3.0f, 3.0f };
    // Seconds to pixels: in a 200 s track on a strip 800 pixels wide, 50 s lies at x = 200.
    auto xOf = [&] (float t) { return t / L * w; };
    // Held for the whole walk, since the markers and their loop ends are read from the shared
    // model.
    const juce::ScopedLock lock (processor.getTrackList().getModelLock());

    for (auto* m : track->markers)
    {
        if (m->kind == Marker::cueMarker)
        {
            g.setColour (juce::Colour (0xffa8a8a8));
            g.drawDashedLine ({ xOf (m->time), 0.0f, xOf (m->time), h }, dashes, 2, 1.0f);
        }
        else if (m->kind == Marker::loopStart && m->loopEndMarker != nullptr)
        {
            // The start marker draws the whole loop, both lines and the band; a start without an
            // end marker draws nothing.
            const float a = xOf (m->time), b = xOf (m->loopEndMarker->time);
            g.setColour (juce::Colour (0xffa8a8a8));
            g.drawDashedLine ({ a, 0.0f, a, h }, dashes, 2, 1.0f);
            g.drawDashedLine ({ b, 0.0f, b, h }, dashes, 2, 1.0f);
            g.setColour (m->isActiveLoop ? juce::Colour (0xff0071bc).withAlpha (0.3f) : juce::Colour (0xff00395f).withAlpha (0.15f));
            // jmin and abs keep the rectangle valid when the end marker lies before the start.
            g.fillRect (juce::Rectangle<float> (juce::jmin (a, b), 0.0f, std::abs (b - a), h));
        }
    }
}

// Runs after the children are painted, so the zone lies over the ears, and the cursor, drawn last,
// stays visible on top. The two components serve only as stores of bounds and visibility.
void ComponentSmallWavFormOverlay::paintOverChildren (juce::Graphics& g)
{
    if (zone.isVisible())
        paintZone (g, zone.getBounds().toFloat());

    if (cursorLine.isVisible())
    {
        g.setColour (juce::Colour (0xffff0000));
        g.fillRect (cursorLine.getX(), 0, 1, getHeight());
    }
}

void ComponentSmallWavFormOverlay::placeCursor()
{
    const float L = length();

    if (L > 0.0f)
    {
        const int x = (int) ((float) processor.getPositionSeconds() / L * (float) getWidth());

        // Only the columns the line leaves and enters are painted again.
        if (x != cursorLine.getX() || cursorLine.getHeight() != getHeight())
        {
            // The old bounds must be read before setBounds() replaces them, or the line would stay
            // painted in the column it left.
            const auto before = cursorLine.getBounds();
            cursorLine.setBounds (x, 0, 2, getHeight());
            repaint (before);
            repaint (cursorLine.getBounds());
        }
    }
}

void ComponentSmallWavFormOverlay::timerCallback()
{
    // The test comes before the addition: after a press sets pendingMs to 0, successive calls see
    // 0, 100 and 200, so the third one moves the view. Until then a second click can still cancel
    // it.
    if (clickPending && pendingMs > 150.0f)
    {
        clickPending = false;
        centreViewAt (pendingX);
    }

    pendingMs += 100.0f;
    placeCursor();
    const bool hasTrack = processor.getTrackList().getCurrentTrack() != nullptr;

    for (auto* c : { &zone, &cursorLine, (juce::Component*) leftEar.get(), (juce::Component*) rightEar.get() })
        c->setVisible (hasTrack);

    const float L = length();

    // Without a length the zone keeps its last bounds.
    if (L <= 0.0f)
        return;

    const float w = (float) getWidth();
    const int left = (int) (viewRange.getStart() / L * w), right = (int) (viewRange.getEnd() / L * w);
    const juce::Rectangle<int> bounds (left, 0, right - left, getHeight());

    // Skips the full repaint on ticks where neither the view nor the size changed.
    if (bounds != zone.getBounds())
    {
        zone.setBounds (bounds);
        // Each ear is 7 pixels wide and centred on an outer column of the zone: for a zone from
        // 200 to 400 they cover 197 to 203 and 396 to 402, around columns 200 and 399.
        leftEar->setBounds (left - 3, 17, 7, 16);
        rightEar->setBounds (right - 4, 17, 7, 16);
        repaint();
    }
}

void ComponentSmallWavFormOverlay::centreViewAt (float x)
{
    const float L = length();

    if (L > 0.0f && getWidth() > 0)
        viewRange.setCentre (x / (float) getWidth() * L, L);
}

void ComponentSmallWavFormOverlay::dragEar (bool isLeft, int x)
{
    const float L = length(), W = (float) getWidth();

    if (L <= 0.0f || W <= 0.0f)
        return;

    // The edges are compared in pixels, because the smallest width is a pixel distance.
    float left = viewRange.getStart() / L * W, right = viewRange.getEnd() / L * W;

    // The dragged edge stops 30 pixels from the other one: with right at 300, a left ear dragged
    // to 290 gives 270.
    if (isLeft)
        left = right > (float) x + 30.0f ? (float) x : right - 30.0f;
    else
        right = (float) x - 30.0f > left ? (float) x : left + 30.0f;

    left = juce::jmax (0.0f, left);
    right = juce::jmin (W, right);
    // Half the width in seconds, as the range is set by centre and half width. Edges at 200 and
    // 400 on 800 pixels of a 200 s track give h = 25 and a centre of 75 s.
    const float h = (right - left) * 0.5f * L / W;

    // A half width under 0.1 s leaves the range as it was, and the call below puts the ear back in
    // line with it.
    if (h >= 0.1f)
        viewRange.setRange (left * L / W + h, h, L);

    timerCallback();
}

void ComponentSmallWavFormOverlay::mouseDown (const juce::MouseEvent& e)
{
    auto* track = processor.getTrackList().getCurrentTrack();
    const float L = length();

    if (track == nullptr)
        return;

    bool hitLoop = false;

    if (L > 0.0f)
    {
        const float w = (float) getWidth();
        Marker* hit = nullptr;

        {
            const juce::ScopedLock lock (processor.getTrackList().getModelLock());

            // There is no break, so where loops overlap the last match in the list wins. Both
            // edges count as inside.
            for (auto* m : track->markers)
                if (m->kind == Marker::loopStart && m->loopEndMarker != nullptr
                    && m->time / L * w <= e.position.x && e.position.x <= m->loopEndMarker->time / L * w)
                    hit = m;
        }

        if (hit != nullptr)
        {
            hitLoop = true;

            // A double click arrives as a press with count 1, then one with count 2. The first
            // only notes its place, so the view doesn't jump before the second makes the loop
            // active.
            if (e.getNumberOfClicks() >= 2)
            {
                track->setActiveLoop (hit);
                clickPending = false;
            }
            else
            {
                clickPending = true;
                pendingMs = 0.0f;
                pendingX = e.position.x;
            }
        }
    }

    if (! hitLoop)
        centreViewAt (e.position.x);
}

void ComponentSmallWavFormOverlay::mouseDrag (const juce::MouseEvent& e)
{
    // Drops a click still waiting, which would otherwise pull the view back to where the press
    // began.
    clickPending = false;
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    centreViewAt (e.position.x);
    viewRange.userDragging = true;
}

void ComponentSmallWavFormOverlay::mouseUp (const juce::MouseEvent&)
{
    viewRange.userDragging = false;
    setMouseCursor (juce::MouseCursor::IBeamCursor);
}

void ComponentSmallWavFormOverlay::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    placeCursor();
    auto& list = processor.getTrackList();

    // Only the list's own message can mean another current track; messages from the followed track
    // or the view range leave the listening as it is.
    if (source == &list.changeBroadcaster)
        listenedTrack = list.followCurrentTrack (listenedTrack, this, { &Track::changeBroadcaster });

    timerCallback();
    // Needed for marker changes, since timerCallback() repaints everything only when the zone
    // moved.
    repaint();
}
