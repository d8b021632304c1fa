/*
 * Builds the modal editor for one marker's actions and moves them between the marker and the rows.
 * The constructor loads the marker's sequence into the list panel, which calls back to refill the
 * jump list on each change. Save reads the rows into a new sequence and swaps it in under the
 * model lock; Cancel compares the rows with the stored actions before it lets the window close.
 * Both end in onClose, which the dialog in EditActions uses to leave its modal loop. Because the
 * track can disappear while the window is open, saving and comparing go through a weak reference
 * and look the marker up by address before using it.
 */
#include "internalplugins/streamingplayer/editor/TimelineActionToolEditorComponent.h"

#include "internalplugins/streamingplayer/StreamingTrackList.h"
#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "internalplugins/streamingplayer/editor/MarkerActionRows.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "engine/EngineContext.h"
#include "ui/EmbeddedFonts.h"
#include "ui/ToolWindowArtwork.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowStateClamp.h"

namespace
{
    /** The tool's banner (837 x 72): a round mark and the title in light script. */
    juce::Image makeHeaderImage()
    {
        // Cleared to transparent, so the window's background texture shows between the mark and
        // the letters.
        juce::Image image (juce::Image::ARGB, 837, 72, true);
        juce::Graphics g (image);
        const juce::Rectangle<float> mark (10.0f, 14.0f, 44.0f, 44.0f);
        g.setColour (juce::Colour (0xffffb420));
        g.drawEllipse (mark, 3.0f);
        g.fillEllipse (mark.reduced (14.0f));
        g.setFont (EmbeddedFonts::handwriting (46.0f));
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff2f2f4), 0.0f, 10.0f, juce::Colour (0xff9a9aa4), 0.0f, 64.0f, false));
        g.drawText ("Timeline Actions Tool", 70, 0, 760, 72, juce::Justification::centredLeft, true);
        return image;
    }

    /** The options the tool reads and writes: the player's engine's, else the process's. */
    juce::PropertySet* optionsOf (EngineContext* context)
    {
        if (context != nullptr)
            return &context->getOptions();

        // Asks for the store without creating one. The result can therefore be null, and the
        // dialog tests for that before each use.
        if (auto* store = AppProperties::getInstanceIfCreated())
            return store->getPropertiesFile();

        return nullptr;
    }

    /** Two stored values alike: the same text, or the same number written two ways. */
    bool sameValue (const juce::var& a, const juce::var& b)
    {
        // Text is compared first, numbers second: "0.50" and "0.5" differ as text but match as
        // 0.5, while "abc" and "abd" stay different. This keeps a control that formats its number
        // differently from counting as an edit.
        const auto x = a.toString(), y = b.toString();

        if (x == y)
            return true;

        // Empty text does not count as a number; it would otherwise read as 0 and match a stored
        // "0".
        const auto numeric = [] (const juce::String& t) { return t.isNotEmpty() && t.trim().containsOnly ("-+.0123456789eE"); };
        return numeric (x) && numeric (y) && x.getDoubleValue() == y.getDoubleValue();
    }

    bool sameValues (const std::map<juce::String, juce::var>& a, const std::map<juce::String, juce::var>& b)
    {
        // With equal sizes, finding each key of a in b proves that the key sets are the same, so b
        // needs no walk of its own.
        if (a.size() != b.size())
            return false;

        for (const auto& [key, value] : a)
        {
            const auto other = b.find (key);

            if (other == b.end() || ! sameValue (value, other->second))
                return false;
        }

        return true;
    }
}

TimelineActionToolEditorComponent::TimelineActionToolEditorComponent (Marker& m, Track& t)
    : marker (m), track (t), context (t.getOwner().findContext()), trackAlive (&t)
{
    backgroundTexture = getToolWindowTexture();
    headerImage = makeHeaderImage();
    // Set before loadActions below, so that rows built there already find the engine.
    listPanel.context = context;
    // The false leaves ownership here: listPanel is a member, and a viewport that owned it would
    // delete it a second time.
    vpActions.setViewedComponent (&listPanel, false);
    vpActions.setScrollBarsShown (true, false);
    btnClose.setButtonText (TRANS ("Save"));
    btnClose.setTooltip (TRANS ("Save actions"));
    btnCancel.setButtonText (TRANS ("Cancel"));
    cbActionList.setTooltip (TRANS ("The list of available actions that can be triggered from timeline markers"));
    cbActionList.setEditableText (false);
    cbActionList.setJustificationType (juce::Justification::centredLeft);
    cbActionList.setTextWhenNothingSelected (TRANS ("(Insert a new action)"));
    cbActionList.setTextWhenNoChoicesAvailable ({});
    // A turn of the wheel over the box would change its selection, and comboBoxChanged inserts a
    // row for each new selection.
    cbActionList.setScrollWheelEnabled (false);
    cbViewActions.setTooltip (TRANS ("Jump to an existing action"));
    cbViewActions.setEditableText (false);
    cbViewActions.setJustificationType (juce::Justification::centredLeft);
    cbViewActions.setTextWhenNothingSelected (TRANS ("(Jump to action)"));
    cbViewActions.setTextWhenNoChoicesAvailable ({});

    for (auto* label : { &labelMarkerName, &markerCaption, &trackCaption, &labelTrackName })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
    }

    labelMarkerName.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);

    for (auto* c : { (juce::Component*) &vpActions, (juce::Component*) &pnlHeader, (juce::Component*) &btnClose,
                     (juce::Component*) &cbActionList, (juce::Component*) &labelMarkerName, (juce::Component*) &trackCaption,
                     (juce::Component*) &labelTrackName, (juce::Component*) &markerCaption, (juce::Component*) &btnCancel,
                     (juce::Component*) &cbViewActions })
        addAndMakeVisible (c);

    btnClose.addListener (this);
    btnCancel.addListener (this);
    cbActionList.addListener (this);
    cbViewActions.addListener (this);
    // Runs resized() at once, so the viewport has its bounds before any row is loaded and measured
    // against it.
    setSize (696, 400);

    if (auto* registry = MarkerActionRegistry::findInstance())
    {
        // Ids start at 1 because a combo box uses 0 for "nothing selected". An empty name still
        // uses up an id, which does no harm: the row is inserted by the item's text.
        int id = 1;

        for (auto& [name, layout] : registry->layouts)
        {
            if (name.isNotEmpty())
                cbActionList.addItem (name, id);

            ++id;
        }
    }

    labelMarkerName.setText (marker.name, juce::dontSendNotification);
    labelMarkerName.setTooltip (marker.name);
    // A path with backslashes is cut after the last one on any platform, so "C:\Songs\intro.wav"
    // shows as "intro.wav". Other paths are left to the track.
    const auto path = track.path;
    const auto fileName = path.containsChar ('\\') ? path.fromLastOccurrenceOf ("\\", false, false) : track.getFileName();
    labelTrackName.setText (fileName, juce::dontSendNotification);
    labelTrackName.setTooltip (fileName);

    // Loading goes through insertAction, which scrolls to each new row and sets hasChanges. The
    // view is therefore moved back to the first row and the flag cleared afterwards; without that,
    // Cancel would ask about edits straight after opening.
    listPanel.loadActions (marker.actions);

    if (! listPanel.containers.isEmpty())
        vpActions.setViewPosition (listPanel.containers[0]->getPosition());

    listPanel.hasChanges = false;
}

// Drops the rows while the rest of the editor still exists. The panel's own destructor clears
// again and then finds an empty list.
TimelineActionToolEditorComponent::~TimelineActionToolEditorComponent()
{
    listPanel.clearActions();
}

void TimelineActionToolEditorComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();

    if (backgroundTexture.isValid())
    {
        g.setTiledImageFill (backgroundTexture, 0, 0, 1.0f);
        g.fillAll();
    }

    g.setColour (juce::Colour (0xffc5c3cf));
    g.fillRect (0, 46, w, 2);
    g.fillRect (2, 128, w, 1);
    // Scaled to fit with its proportions kept: in a header 696 wide and 40 high the height decides
    // (40 / 72), which gives about 465 x 40 at the left edge.
    g.drawImageWithin (headerImage, pnlHeader.getX(), pnlHeader.getY(), pnlHeader.getWidth(), pnlHeader.getHeight(),
                       juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yMid, false);
}

// Fixed offsets for a top bar and a caption line; what depends on w follows the right edge. The
// viewport starts at 130, just below the line that paint() draws at 128, and ends 6 pixels above
// the bottom, so it is 264 high in a window of 400.
void TimelineActionToolEditorComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    vpActions.setBounds (0, 130, w, h - 136);
    pnlHeader.setBounds (0, 4, w, 40);
    btnClose.setBounds (w - 80, 56, 70, 24);
    cbActionList.setBounds (4, 56, 172, 24);
    labelMarkerName.setBounds (64, 88, 200, 24);
    trackCaption.setBounds (304, 88, 88, 24);
    labelTrackName.setBounds (392, 88, w - 408, 24);
    markerCaption.setBounds (8, 88, 56, 24);
    btnCancel.setBounds (w - 159, 56, 70, 24);
    cbViewActions.setBounds (209, 56, 172, 24);
    // Resizing a viewport does not resize its content, so the rows have to be given the new
    // visible width here.
    listPanel.updateSize();
}

// Items follow the order of the rows, which lets comboBoxChanged use the item index as the row
// index. It has to run after each change to the rows. The number in front tells rows of the same
// kind apart, as in "1: Play" and "2: Play".
void TimelineActionToolEditorComponent::updateJumpList()
{
    cbViewActions.clear (juce::dontSendNotification);

    for (int i = 0; i < listPanel.containers.size(); ++i)
        cbViewActions.addItem (juce::String (i + 1) + ": " + listPanel.containers[i]->actionName, i + 1);
}

// The rows are read into a separate sequence before the lock is taken, so the lock is held just
// for the check and the swap. The former actions end up in fresh, which outlives the lock's scope.
void TimelineActionToolEditorComponent::saveToMarker()
{
    MarkerActionSequence fresh;

    for (auto* row : listPanel.containers)
    {
        std::map<juce::String, juce::var> values;

        try
        {
            TimelineActionToolListPanel::readActionValues (row, values);
        }
        catch (const std::out_of_range&)
        {
            // A row whose kind has no save entry is left out; the remaining rows are still saved.
            continue;
        }

        fresh.addAction (row->actionName, values);
    }

    // The track (and with it the marker) may have gone while the tool was open: the
    // player's state can be replaced meanwhile.
    auto* owner = trackAlive.get();

    if (owner == nullptr)
        return;

    {
        const juce::ScopedLock lock (owner->getOwner().getModelLock());

        // Compares the address alone, so the marker is not touched until the track is known to
        // hold it. Check and swap share one lock, which keeps the answer valid for the swap.
        if (! owner->markers.contains (&marker))
            return;

        marker.actions.actions.swapWith (fresh.actions);
    }

    // Reached after a completed swap; the early returns above leave the flag as it was. The
    // notifications follow once the lock is released.
    listPanel.hasChanges = false;
    owner->getOwner().noteEdited();
    owner->changeBroadcaster.sendChangeMessage();
}

// The flag covers inserted, removed and moved rows. Values typed into a row's controls do not set
// it, so they are read back and compared with the stored action at the same index.
bool TimelineActionToolEditorComponent::hasUnsavedEdits() const
{
    if (listPanel.hasChanges)
        return true;

    auto* owner = trackAlive.get();

    // With the track or marker gone there is nothing left to compare with, so Cancel does not ask.
    if (owner == nullptr || ! owner->markers.contains (&marker))
        return false;

    const auto& stored = marker.actions.actions;

    // The counts can differ with the flag clear when an action got no row on loading. Equal counts
    // also keep the index pairing below in range.
    if (stored.size() != listPanel.containers.size())
        return true;

    // Held during the whole comparison, because readActionValues runs the same save functions here
    // as a real Save does.
    const MarkerActionRows::QuietSaves quiet;

    for (int i = 0; i < stored.size(); ++i)
    {
        auto* row = listPanel.containers[i];

        if (row->actionName != stored[i]->actionName)
            return true;

        std::map<juce::String, juce::var> values;

        try
        {
            TimelineActionToolListPanel::readActionValues (row, values);
        }
        catch (const std::out_of_range&)
        {
            // A row that cannot be read cannot be shown to be unchanged, so it counts as an edit.
            return true;
        }

        if (! sameValues (values, stored[i]->values))
            return true;
    }

    return false;
}

// Save closes the tool even when saveToMarker returned early. Cancel asks just when there are
// edits, and any answer other than 0 keeps the tool open.
void TimelineActionToolEditorComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnClose)
    {
        saveToMarker();

        if (onClose)
            onClose (true);

        return;
    }

    if (button == &btnCancel)
    {
        if (hasUnsavedEdits()
            && DialogService::show ({ DialogService::Icon::question, "Are you sure?", "All changes will be lost.", { "OK", "Cancel" } }) != 0)
            return;

        if (onClose)
            onClose (false);
    }
}

void TimelineActionToolEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &cbActionList)
    {
        const auto name = cbActionList.getText();

        // insertAction returns null for a kind without a layout; the view then stays where it is.
        if (cbActionList.getSelectedId() != 0 && name.isNotEmpty())
            if (auto* row = listPanel.insertAction (name))
                vpActions.setViewPosition (row->getPosition());
    }
    else if (box == &cbViewActions)
    {
        // The index is -1 when nothing is selected, which the range check rejects.
        const int index = cbViewActions.getSelectedItemIndex();

        if (juce::isPositiveAndBelow (index, listPanel.containers.size()))
            vpActions.setViewPosition (listPanel.containers[index]->getPosition());
    }
}

void TimelineActionToolEditorComponent::EditActions (Marker* marker, Track* track)
{
    if (marker == nullptr || track == nullptr)
        return;

    class MyDialog : public juce::DialogWindow
    {
    public:
        MyDialog (const juce::String& title, TimelineActionToolEditorComponent* content)
            : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                                  false, true),
              editor (content), options (optionsOf (content->context))
        {
            setUsingNativeTitleBar (true);
            setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);

            if (options != nullptr && options->getBoolValue (OptionKeys::keepPluginWinOnTop, false))
                setAlwaysOnTop (true);

            // The window takes ownership of the editor and sizes itself around it. The centring
            // and the limits below read getWidth() and getHeight(), so they have to come after
            // this.
            setContentOwned (content, true);
            centreWithSize (getWidth(), getHeight());
            setResizable (true, true);
            // The opening size is also the smallest one; the height may grow far more than the
            // width, to make room for many rows.
            setResizeLimits (getWidth(), getHeight(), getWidth() * 3, getHeight() * 50);

            // Comes after the centring, so a stored position replaces it. The state is clamped
            // first, as the screens may have changed since it was stored.
            if (options != nullptr)
                if (const auto state = options->getValue (OptionKeys::timelineActionsWindowState); state.isNotEmpty())
                    restoreWindowStateFromString (WindowStateClamp::clampToScreens (state));

            // Ends the modal loop and deletes nothing: the dialog is a local variable of
            // EditActions and goes when that returns. Saved or not makes no difference here.
            content->onClose = [this] (bool) { exitModalState (0); };
        }

        ~MyDialog() override
        {
            // Written just when it differs, so opening and closing without moving the window
            // leaves the options unchanged.
            if (options != nullptr)
                if (const auto state = getWindowStateAsString(); options->getValue (OptionKeys::timelineActionsWindowState) != state)
                    options->setValue (OptionKeys::timelineActionsWindowState, state);
        }

        // The close button is the Cancel button (which may ask first).
        void closeButtonPressed() override   { editor->btnCancel.triggerClick(); }

        // Owned by the window through setContentOwned; this pointer serves the close button.
        TimelineActionToolEditorComponent* editor;
        juce::PropertySet* options;
    };

    MyDialog dialog ("Timeline Actions Tool - Marker " + marker->name, new TimelineActionToolEditorComponent (*marker, *track));
    keepWindowOnScreen (&dialog, true);
   #if JUCE_MODAL_LOOPS_PERMITTED
    // Blocks until onClose calls exitModalState. The dialog's destructor then stores the placement
    // and the editor is deleted with the window.
    dialog.runModalLoop();
   #endif
}
