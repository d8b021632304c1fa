/*
 * Joins the layout, wiring and log pages with a top strip that holds the rackspace name, the
 * snapshot controls and passing status messages. Pages and controls are members, and the tabs
 * merely refer to them. The snapshot controls find the current song part anew on each use and then
 * bring their own state up to date. Status messages wait in a queue driven by the pane's timer:
 * while the timer runs, a message is on show and hides the rackspace name.
 */
#include "mainwindow/panes/RightPane.h"
#include "base/DialogService.h"

#include "engine/EngineContext.h"
#include "engine/ExtensionEvents.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/panes/SlideInMessageComponent.h"
#include "setlist/Setlist.h"
#include "setlist/SetlistCollection.h"
#include "setlist/Song.h"
#include "setlist/SongPart.h"
#include "ui/ApplicationUndoManager.h"

namespace
{
// The override lamp, unlit and lit, drawn at 160 x 160.
juce::Image makeLamp (bool lit)
{
    juce::Image image (juce::Image::ARGB, 160, 160, true);
    juce::Graphics g (image);
    const auto area = juce::Rectangle<float> (16.0f, 16.0f, 128.0f, 128.0f);

    g.setColour (juce::Colour (0xff1c1c1c));
    // The dark rim reaches 8 pixels beyond the lamp on each side, so it is 144 across and stays
    // inside the 160 pixel image.
    g.fillEllipse (area.expanded (8.0f));

    const auto core = lit ? juce::Colour (0xffff2a1a) : juce::Colour (0xff4a4a4a);
    // A radial gradient whose bright centre lies up and left of the lamp's middle, which makes the
    // disc look round.
    g.setGradientFill (juce::ColourGradient (core.brighter (0.6f), 64.0f, 52.0f, core.darker (0.5f), 80.0f, 150.0f, true));
    g.fillEllipse (area);

    g.setColour (juce::Colours::white.withAlpha (lit ? 0.45f : 0.15f));
    g.fillEllipse (48.0f, 34.0f, 50.0f, 30.0f);
    return image;
}

// White 32 x 32 icons: a floppy disk (capture) and a trash can (revert).
std::unique_ptr<juce::Drawable> makeIcon (bool floppy)
{
    juce::Path p;
    if (floppy)
    {
        p.addRoundedRectangle (4.0f, 4.0f, 24.0f, 24.0f, 2.0f);
        // With the even-odd rule the two rectangles added next, which lie inside the outline,
        // become holes. With non-zero winding they could be filled in like the rest.
        p.setUsingNonZeroWinding (false);
        p.addRectangle (9.0f, 4.0f, 13.0f, 8.0f);
        p.addRectangle (9.0f, 17.0f, 14.0f, 11.0f);
    }
    else
    {
        p.addRectangle (6.0f, 6.0f, 20.0f, 3.0f);
        p.addRectangle (13.0f, 3.0f, 6.0f, 3.0f);
        p.addRoundedRectangle (8.0f, 10.0f, 16.0f, 19.0f, 2.0f);
    }

    auto drawable = std::make_unique<juce::DrawablePath>();
    drawable->setPath (p);
    drawable->setFill (juce::Colours::white);
    return drawable;
}

} // namespace

RightPane::RightPane (EngineContext& engineContext)
    : context (engineContext)
{
    setName ("rightPane");

    pnlTop.setName ("pnlTop");
    // The strip itself lets clicks through, while child components of it could still receive them.
    pnlTop.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (pnlTop);

    // The lit lamp is the image for the pressed state, which an ImageButton also shows while its
    // toggle state is on. updateOverrideControls() switches the lamp that way.
    btnOverriden.setImages (false, true, true, makeLamp (false), 1.0f, {}, {}, 1.0f, {}, makeLamp (true), 1.0f, {});
    btnOverriden.setClickingTogglesState (false);
    // The lamp is an indicator and takes no clicks.
    btnOverriden.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (btnOverriden);

    // Forwards to the pane's own callback at the time of the call, so that callback can be set
    // after construction; until then the answer is false.
    frontView.getFrontViewport().isGlobalRackspaceSelected = [this] { return isGlobalRackspaceSelected && isGlobalRackspaceSelected(); };

    tabs.setName ("tabs");
    const juce::Colour tabColour (0xffd3d3d3);
    // The last argument keeps ownership with this pane: the three views are members and must not
    // be deleted by the tabs.
    tabs.addTab ("Layout", tabColour, &frontView, false);
    tabs.addTab ("Diagram", tabColour, &wiringView, false);
    tabs.addTab ("Log", tabColour, &logView, false);
    tabs.setCurrentTabIndex (0);
    tabs.setTabBarDepth (0);

    // The wiring view shows the current rackspace from the start; a new gig waits for it
    // and fits each rackspace's blocks to it.
    if (auto* g = context.findGig())
        wiringView.getGraphPanel()->setRackSpace (g->getCurrentRackspace (false));

    tabs.setColour (juce::TabbedComponent::outlineColourId, juce::Colour (0xff3c3c3c));
    addAndMakeVisible (tabs);

    btnCaptureNow.setButtonText ({});
    btnCaptureNow.setImage (makeIcon (true).release());
    btnCaptureNow.setTooltip ("Capture variation into this part");
    btnCaptureNow.addListener (this);
    addAndMakeVisible (btnCaptureNow);

    btnClearOverride.setButtonText ({});
    btnClearOverride.setImage (makeIcon (false).release());
    btnClearOverride.setTooltip ("Revert to original variation");
    btnClearOverride.addListener (this);
    addAndMakeVisible (btnClearOverride);

    lblCompare.setTooltip ("Click and hold to display original");
    lblCompare.setFont (juce::Font (15.0f, juce::Font::plain));
    lblCompare.setJustificationType (juce::Justification::centredLeft);
    lblCompare.setEditable (false, false, false);
    lblCompare.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    lblCompare.setColour (juce::Label::textColourId, juce::Colour (0xffa0a0a0));
    // Press and release belong together: the first shows the underlying variation and the second
    // brings the captured values back.
    lblCompare.onMouseDown = [this] (const juce::MouseEvent&) { comparePressed (true); };
    lblCompare.onMouseUp = [this] (const juce::MouseEvent&) { comparePressed (false); };
    addAndMakeVisible (lblCompare);

    lblRackspaceName.setTooltip ("Current Rackspace Name");
    lblRackspaceName.setFont (juce::Font (22.0f, juce::Font::bold));
    lblRackspaceName.setJustificationType (juce::Justification::centredLeft);
    lblRackspaceName.setEditable (false, false, false);
    addAndMakeVisible (lblRackspaceName);

    setOverrideControlsVisible (false);
    setSize (600, 400);
}

// Compares identity, not content. A null argument matches when the wiring view has no rackspace.
bool RightPane::wiringViewShows (const RackSpace* rackspace) const
{
    return wiringView.getGraphPanel()->getRackSpace() == rackspace;
}

RightPane::~RightPane()
{
    stopTimer();
    // The views are members: take them out of the tabs before they go.
    tabs.clearTabs();
}

//==============================================================================
void RightPane::toggleEditMode()
{
    // The undo history is dropped and the message is sent even if there turns out to be no
    // rackspace to edit.
    clearUndoHistoryNow();
    context.broadcast (undoUnsupportedMessage);

    RackSpace* target = nullptr;
    if (auto* g = context.findGig())
    {
        if (isGlobalRackspaceSelected && isGlobalRackspaceSelected())
            target = g->getGlobalRackspace();
        else
            target = g->getCurrentRackspace (false);
    }

    // Leaves before the flag is flipped, so without a rackspace the mode stays as it was and no
    // listener is told.
    if (target == nullptr)
        return;

    editMode = ! editMode;
    closeSlideInMessages();
    // Brings the right view on display before the mode is set, so edit mode reaches the wanted
    // rackspace's view and not one left from before the last timer check.
    frontView.getFrontViewport().refreshShownView();
    frontView.setEditMode (editMode);

    if (onEditModeChanged)
        onEditModeChanged (editMode);

    // The pointer is read once into a local, so the test and the call use the same object.
    if (auto* extensions = context.state().extensionEvents.load())
        extensions->editStateChanged (editMode);

    resized();
    repaint();
}

//==============================================================================
void RightPane::setOverrideControlsVisible (bool visible)
{
    // The casts give the differing control classes one common pointer type for the list.
    for (juce::Component* c : { (juce::Component*) &btnOverriden, (juce::Component*) &btnCaptureNow,
                                (juce::Component*) &btnClearOverride, (juce::Component*) &lblCompare })
        c->setVisible (visible);

    // Showing is done in two steps: the loop makes all four visible, then this hides revert and
    // compare again where they don't apply.
    if (visible)
        updateOverrideControls();
}

// Walks from the collection to the current setlist, song and part, and returns null as soon as one
// is missing. The flag is true just when there is a part and it has a snapshot, so callers can
// test the flag alone.
SongPart* RightPane::getCurrentSongPart (bool& hasSnapshot) const
{
    hasSnapshot = false;
    auto* collection = dynamic_cast<SetlistCollection*> (context.findSetlists());
    if (collection == nullptr)
        return nullptr;

    // Taken once for the whole walk, so the part and its snapshot flag come from the same state of
    // the model.
    const SetlistCollection::ModelLock lock (*collection);
    auto* setlist = collection->getCurrentSetlist();
    auto* song = setlist != nullptr ? setlist->getCurrentSong() : nullptr;
    auto* part = song != nullptr ? song->getCurrentSongPart() : nullptr;
    hasSnapshot = part != nullptr && part->getSnapshot() != nullptr;
    return part;
}

bool RightPane::currentPartHasSnapshot() const
{
    bool snapshot = false;
    getCurrentSongPart (snapshot);
    return snapshot;
}

void RightPane::updateOverrideControls()
{
    const bool snapshot = currentPartHasSnapshot();
    btnOverriden.setToggleState (snapshot, juce::dontSendNotification);

    // The lamp follows the snapshot in any mode, but reverting and comparing are offered in
    // setlist mode alone.
    const bool revert = context.isSetlistMode() && snapshot;
    btnClearOverride.setVisible (revert);
    lblCompare.setVisible (revert);
}

void RightPane::buttonClicked (juce::Button* button)
{
    // Capture and revert act on the current song part; without one they do nothing.
    bool snapshot = false;
    auto* part = getCurrentSongPart (snapshot);
    if (part == nullptr)
        return;

    if (button == &btnCaptureNow)
    {
        part->takeSnapshot();
    }
    else if (button == &btnClearOverride && snapshot)
    {
        const DialogService::Request question (DialogService::Icon::question, "Are you sure?",
                                               "Removing the captured snapshot reverts this song part to the underlying Rackspace/Variation.",
                                               { "OK", "Cancel" });
        // Any answer other than 0, the first button in the list, leaves the snapshot in place.
        if (DialogService::show (question) != 0)
            return;

        // The box ran the message loop: the part must still be the current one.
        bool stillSnapshot = false;
        if (getCurrentSongPart (stillSnapshot) == part && stillSnapshot)
            part->clearSnapshot (false);
    }

    // Reached after a capture too, where it lights the lamp and, in setlist mode, brings up revert
    // and compare.
    updateOverrideControls();
}

void RightPane::comparePressed (bool down)
{
    bool snapshot = false;
    auto* part = getCurrentSongPart (snapshot);
    // Without a snapshot there is nothing to compare, so neither press nor release changes the
    // sound.
    if (part == nullptr || ! snapshot)
        return;

    // Held down: the underlying variation; let go: the part's captured values again.
    if (down)
    {
        if (auto* g = context.findGig())
            if (auto* r = g->getCurrentRackspace (false))
                r->variations().switchToVariation (r->variations().getCurrentVariationIndex(), false, false, nullptr);
    }
    else
    {
        part->activate();
    }
}

//==============================================================================
juce::String RightPane::describeRackspace (const RackSpace* rackspace, bool isGlobal)
{
    if (rackspace == nullptr)
        return {};

    const auto name = rackspace->getName();
    if (isGlobal)
        return name;

    juce::String text = name + " : ";
    if (juce::isPositiveAndBelow (rackspace->variations().getCurrentVariationIndex(), rackspace->variations().getNumVariations()))
        if (auto* variation = rackspace->variations().getVariation (rackspace->variations().getCurrentVariationIndex()))
            text << variation->name;

    return text;
}

void RightPane::updateRackspaceName (bool showGlobal)
{
    const RackSpace* rackspace = nullptr;
    // The cast gives both branches of the conditional the same type, as the global rackspace has a
    // class of its own.
    if (auto* g = context.findGig())
        rackspace = showGlobal ? static_cast<const RackSpace*> (g->getGlobalRackspace()) : g->getCurrentRackspace (false);

    setRackspaceNameText (describeRackspace (rackspace, showGlobal));
}

void RightPane::setRackspaceNameText (const juce::String& text)
{
    lblRackspaceName.setText (text, juce::dontSendNotification);
}

//==============================================================================
juce::Colour RightPane::getMessageBackground (const juce::String& text)
{
    if (! text.startsWith ("###"))
        return juce::Colour (plainMessageArgb);

    // Characters that are no hex digits are skipped; a short text reads what is there.
    return juce::Colour ((juce::uint32) text.substring (3, 11).getHexValue64());
}

juce::String RightPane::getMessageText (const juce::String& text)
{
    // Skips the 3 + 8 characters of the prefix; a prefixed text no longer than that gives an empty
    // message.
    return text.startsWith ("###") ? text.substring (11) : text;
}

// An ordinary message goes to the end and waits its turn. An urgent one goes to the front and
// stops the timer, so the test at the end finds it idle and shows the message at once; those
// already waiting follow afterwards.
void RightPane::queueStatusMessage (const juce::String& text, bool showNow)
{
    if (showNow)
    {
        stopTimer();
        queue.insert (0, text);

        // A message that is still fading goes at once.
        auto& animator = juce::Desktop::getInstance().getAnimator();
        // The animator is shared by the whole desktop, so other animations in progress are brought
        // to their end as well.
        if (animator.isAnimating())
            animator.cancelAllAnimations (true);
    }
    else
    {
        queue.add (text);
    }

    // A running timer means a message is on show, and its callback will fetch the next one.
    if (! isTimerRunning())
        showNextMessage();
}

void RightPane::showNextMessage()
{
    // The end of a run of messages: the timer stays off, so the next queued message starts at
    // once, and the rackspace name returns.
    if (queue.isEmpty())
    {
        stopTimer();
        displayed = {};
        displayedBackground = juce::Colour (plainMessageArgb);
        lblRackspaceName.setVisible (true);
        return;
    }

    // Copied out before the entry is removed, since the text is still needed below.
    const auto text = queue[0];
    queue.remove (0);
    queue.minimiseStorageOverheads();

    displayed = getMessageText (text);
    displayedBackground = getMessageBackground (text);

    auto* message = new juce::Label ("lblMessage", displayed);
    message->setFont (juce::Font (18.0f));
    message->setJustificationType (juce::Justification::centred);
    message->setEditable (false, false, false);
    message->setColour (juce::Label::textColourId, juce::Colour (0xfff5f5f5));
    message->setColour (juce::Label::backgroundColourId, displayedBackground);
    // As wide as the whole pane, not just the name label, so the text is centred across the top
    // strip.
    message->setBounds (lblRackspaceName.getX(), lblRackspaceName.getY(), getWidth(), lblRackspaceName.getHeight());

    lblRackspaceName.setVisible (false);
    // The label has to be in the pane and visible before the fade starts, because the animator
    // takes its picture and its place from it.
    addAndMakeVisible (message);
    message->toFront (false);

    // The animator fades an image of the label; the label itself goes at once.
    juce::Desktop::getInstance().getAnimator().fadeOut (message, messageTimeMs);
    delete message;

    // The same time as the fade, so the next message appears when this one has gone.
    startTimer (messageTimeMs);
}

void RightPane::timerCallback()
{
    // Makes each start of the timer count once; showNextMessage() starts it again if there is
    // another message.
    stopTimer();
    showNextMessage();
}

//==============================================================================
juce::Component* RightPane::findControl (const juce::String& name)
{
    for (auto* child : getChildren())
        if (child->getName() == name)
            return child;

    return nullptr;
}

void RightPane::resized()
{
    // The controls are set from the right edge. At a width of 600 the lamp starts at x 576,
    // capture at 553, revert at 530 and compare at 456, while the name ends at 445. The tabs begin
    // 4 pixels below the 24 pixel strip.
    const int w = getWidth(), h = getHeight();
    pnlTop.setBounds (0, 0, w, 24);
    btnOverriden.setBounds (w - 24, 0, 24, 24);
    tabs.setBounds (0, 28, w, h - 28);
    btnCaptureNow.setBounds (w - 47, 2, 20, 20);
    btnClearOverride.setBounds (w - 70, 2, 20, 20);
    lblCompare.setBounds (w - 144, 6, 68, 14);
    lblRackspaceName.setBounds (0, 0, w - 155, 24);
}
