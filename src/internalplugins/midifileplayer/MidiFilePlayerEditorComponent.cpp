/*
 * Builds the player's controls, turns clicks, edits and dropped files into parameter writes or
 * calls on the processor, and shows the processor's state in return. The processor holds the songs
 * and parameters; the widgets only mirror them, and refreshFromProcessor() rebuilds that mirror
 * without notifying listeners, so a refresh is not taken for user input. Slot numbers double as
 * row numbers in the song list, and track numbers as row numbers in the track list. Position
 * changes and unloading take the processor's callback lock, because the audio callback runs under
 * it. Both lists must exist before the first setSize(), since resized() uses them.
 */
#include "internalplugins/midifileplayer/MidiFilePlayerEditorComponent.h"

#include "ui/PathShapes.h"

#include "internalplugins/midifileplayer/MidiFilePlayerAudioProcessor.h"
#include "base/RegularExpressionManager.h"
#include "ui/DrawingHelpers.h"
#include "ui/MessageBoxes.h"

namespace
{
    using P = MidiFilePlayerAudioProcessor;

    const juce::Colour orange (0xfff2b20d);
    const juce::Colour red (0xffff0000);

    /** A word drawn as a 50 x 19 picture: dark when off, green when on. */
    std::unique_ptr<juce::Drawable> wordPicture (const juce::String& word, juce::Colour fill, juce::Colour text)
    {
        auto d = std::make_unique<juce::DrawableComposite>();
        auto box = std::make_unique<juce::DrawableRectangle>();
        // The box has the same 50 x 19 size as the bounds given to btnLoop and
        // btnSyncStartStopToGlobalPlayhead, so the word is drawn at its natural scale.
        box->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 19.0f)));
        box->setCornerSize ({ 3.0f, 3.0f });
        box->setFill (fill);
        box->setStrokeFill (text.withAlpha (0.6f));
        box->setStrokeThickness (1.0f);
        // A DrawableComposite deletes its children, so release() hands the box over to it; keeping
        // the unique_ptr as well would delete the box twice.
        d->addAndMakeVisible (box.release());

        auto label = std::make_unique<juce::DrawableText>();
        label->setText (word);
        label->setColour (text);
        label->setFont (juce::Font (13.0f, juce::Font::bold), true);
        label->setJustification (juce::Justification::centred);
        label->setBoundingBox (juce::Parallelogram<float> (juce::Rectangle<float> (0.0f, 0.0f, 50.0f, 19.0f)));
        d->addAndMakeVisible (label.release());
        return d;
    }

    std::unique_ptr<juce::Drawable> playPicture (juce::Colour colour)
    {
        juce::Path p;
        // The triangle's tip is at y = 21.5, halfway between 8 and 35 and also half of the play
        // button's 43 pixel height, which centres it vertically.
        p.addTriangle (12.0f, 8.0f, 12.0f, 35.0f, 35.0f, 21.5f);
        auto d = std::make_unique<juce::DrawablePath>();
        d->setPath (p);
        d->setFill (colour);
        return d;
    }

    juce::Drawable* folderIcon()
    {
        juce::Path p;
        // One closed outline: the step from (12, 8) to (15, 11) forms the folder's tab.
        PathShapes::addPolygon (p, { { 3.0f, 8.0f }, { 12.0f, 8.0f }, { 15.0f, 11.0f }, { 29.0f, 11.0f },
                                     { 29.0f, 26.0f }, { 3.0f, 26.0f } });
        // A newly allocated drawable is returned as a raw pointer and nothing here keeps hold of
        // it.
        auto* d = new juce::DrawablePath();
        d->setPath (p);
        d->setFill (juce::Colours::white);
        return d;
    }

    juce::Drawable* trashIcon()
    {
        juce::Path p;
        // Three separate rectangles make the bin: a lid 20 wide, a small grip above it, and a body
        // 16 wide that starts 2 pixels below the lid, at y = 11 against 9.
        p.addRectangle (6.0f, 6.0f, 20.0f, 3.0f);
        p.addRectangle (13.0f, 3.0f, 6.0f, 3.0f);
        p.addRectangle (8.0f, 11.0f, 16.0f, 18.0f);
        auto* d = new juce::DrawablePath();
        d->setPath (p);
        d->setFill (juce::Colours::white);
        return d;
    }

    // Gives a button its off, hover and on pictures. The hover picture is a copy of the off
    // picture with a translucent rectangle on top. DrawableButton copies what it is given, so the
    // pictures passed in and the overlay built here may be destroyed once this returns. While the
    // button is on, hovering shows the plain on picture, as it is passed for both states.
    void setPictures (juce::DrawableButton& b, const juce::Drawable& off, const juce::Drawable& on, juce::Colour hoverOverlay)
    {
        auto over = off.createCopy();
        auto overlay = std::make_unique<juce::DrawableComposite>();
        overlay->addAndMakeVisible (over.release());
        auto tint = std::make_unique<juce::DrawableRectangle>();
        // The tint takes the off picture's own bounds, so it covers just the drawn shape: for the
        // play triangle that is a rectangle around the triangle, not the whole button.
        tint->setRectangle (juce::Parallelogram<float> (off.getDrawableBounds()));
        tint->setFill (hoverOverlay);
        overlay->addAndMakeVisible (tint.release());
        b.setImages (&off, overlay.get(), nullptr, nullptr, &on, &on, nullptr, nullptr);
    }
}

//==============================================================================
MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::MidiFilePlayerSongListPanel()
{
    // Without keyboard focus the panel would not receive the arrow keys that keyPressed() handles.
    setWantsKeyboardFocus (true);
}

// Appends the row for a slot and grows the panel to hold it. The row is added before the size is
// worked out, because the child count must include it. The height is this row's height times the
// count, which relies on all rows being equally high. Slots must be added in ascending order from
// 0, since getRow() takes the child index for the slot number.
void MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::addSongItem (int slot, MidiFilePlayerEditorComponent& owner)
{
    auto* row = new MidiFilePlayerSongItem (owner, slot);
    addAndMakeVisible (row);
    const int parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setSize (parentWidth, row->getHeight() * getNumChildComponents());
    // setSize() calls resized() only if the size really changed, so the explicit call places the
    // new row in either case.
    resized();
}

// Returns null for a row outside the list, negative numbers included, so callers can pass an unset
// or stale index and just test the result.
MidiFilePlayerSongItem* MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::getRow (int row) const
{
    return juce::isPositiveAndBelow (row, getNumChildComponents()) ? dynamic_cast<MidiFilePlayerSongItem*> (getChildComponent (row)) : nullptr;
}

void MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::resized()
{
    int y = 0;

    for (auto* c : getChildren())
    {
        // Rows keep their own height and are inset by one pixel left and right; only their width
        // follows the panel.
        c->setBounds (1, y, getWidth() - 2, c->getHeight());
        y += c->getHeight();
    }
}

// Moves the highlight to a row and scrolls the list if the row is out of view. This is display
// only: the processor's selection is changed by selectSong(), which calls this afterwards. A row
// outside the list clears the old highlight and sets no new one.
void MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::setSelectedRow (int row)
{
    // The old row is unmarked before the new one is marked, so selecting the same row again leaves
    // it highlighted.
    if (auto* previous = getRow (selectedRow))
    {
        previous->selected = false;
        previous->repaint();
    }

    selectedRow = row;

    if (auto* r = getRow (row))
    {
        r->selected = true;
        r->repaint();

        if (auto* viewport = findParentComponentOfClass<juce::Viewport>())
        {
            const int top = viewport->getViewPositionY();
            const int visible = viewport->getViewHeight();

            // A row that starts above the visible part is brought to the top edge. With the view
            // at 100 and the row at 72, the view moves to 72.
            if (r->getY() < top)
                viewport->setViewPosition (0, r->getY());
            else if (top + visible < r->getBottom())
                viewport->setViewPosition (0, top + r->getHeight());
        }
    }
}

// Moves the selection by one slot with the up and down arrows. Other keys, and arrows pressed with
// a modifier, return false so that parent components may use them.
bool MidiFilePlayerEditorComponent::MidiFilePlayerSongListPanel::keyPressed (const juce::KeyPress& key)
{
    const bool up = key.getKeyCode() == juce::KeyPress::upKey, down = key.getKeyCode() == juce::KeyPress::downKey;

    if ((! up && ! down) || key.getModifiers().isAnyModifierKeyDown())
        return false;

    auto* editor = findParentComponentOfClass<MidiFilePlayerEditorComponent>();

    if (editor == nullptr)
        return false;

    // Up on slot 0 asks for slot -1, and down on the last slot asks for numSlots; selectSong()
    // ignores both. The key still counts as handled, so the viewport around the list does not
    // scroll on it.
    editor->selectSong (editor->getProcessor().getSelectedSongIndex() + (up ? -1 : 1));
    return true;
}

//==============================================================================
void MidiFilePlayerEditorComponent::MidiFilePlayerTrackListPanel::addItem (MidiFilePlayerTrackItem* row)
{
    // The row joins the array before the panel is sized, as the new height is the first row's
    // height times the number of rows, this one included. Three rows 24 high would make the panel
    // 72 high.
    rows.add (row);
    addAndMakeVisible (row);
    const int parentWidth = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setSize (parentWidth, rows.getFirst()->getHeight() * rows.size());
    resized();
}

void MidiFilePlayerEditorComponent::MidiFilePlayerTrackListPanel::removeAllItems()
{
    // Going from the last index to the first keeps the remaining indexes valid while entries are
    // removed.
    for (int i = rows.size(); --i >= 0;)
        rows.remove (i);

    // With no rows left, the panel takes its height from the parent instead, so that paint() has
    // room for the empty message. The lower bound of 0 covers a parent less than 24 high.
    if (auto* parent = getParentComponent())
        setSize (parent->getWidth(), juce::jmax (0, parent->getHeight() - 24));

    resized();
    repaint();
}

MidiFilePlayerTrackItem* MidiFilePlayerEditorComponent::MidiFilePlayerTrackListPanel::getRow (int row) const
{
    return rows[row];
}

void MidiFilePlayerEditorComponent::MidiFilePlayerTrackListPanel::resized()
{
    int y = 0;

    for (auto* r : rows)
    {
        r->setBounds (1, y, getWidth() - 2, r->getHeight());
        y += r->getHeight();
    }
}

// Draws only while the list is empty; otherwise the row components supply the picture. The message
// goes away with the first addItem() and returns after removeAllItems(), which asks for the
// repaint.
void MidiFilePlayerEditorComponent::MidiFilePlayerTrackListPanel::paint (juce::Graphics& g)
{
    if (! rows.isEmpty())
        return;

    // The cast selects the withAlpha() overload that takes 0 to 255. As a float, 0x19 would be far
    // outside the 0 to 1 range; here it means 25 of 255, about a tenth opaque.
    g.setColour (orange.withAlpha ((juce::uint8) 0x19));
    g.fillRoundedRectangle (25.0f, 25.0f, (float) getWidth() - 50.0f, (float) getHeight() - 50.0f, 8.0f);
    g.setColour (orange);
    g.setFont (juce::Font (24.0f));
    g.drawFittedText ("EMPTY\n\nPlease load/select a MIDI file.", getLocalBounds(), juce::Justification::centred, 3);
}

//==============================================================================
juce::Label& MidiFilePlayerEditorComponent::addHeading (const juce::String& text, juce::Component& parent, juce::Justification j)
{
    // The headings array owns the label. Its position in the array matters too, because resized()
    // finds four of the headings by index, so the order of the addHeading() calls in the
    // constructor is fixed.
    auto* l = headings.add (new juce::Label ({}, text));
    l->setJustificationType (j);
    l->setColour (juce::Label::textColourId, orange);
    parent.addAndMakeVisible (l);
    return *l;
}

// Creates and wires all controls, then the two lists, and last copies in the processor's state.
// Starting values are set without notification, so that opening the editor does not write
// parameters. Controls inside a panel get fixed bounds here, relative to that panel; the panels
// and the other direct children are placed by resized().
MidiFilePlayerEditorComponent::MidiFilePlayerEditorComponent (MidiFilePlayerAudioProcessor& p)
    : processor (p)
{
    listFrame.setName ("new component");
    pnlTransport.setName ("pnlTransport");
    pnlMisc.setName ("pnlMisc");
    pnlTime.setName ("pnlTime");
    pnlStartStop.setName ("pnlStartStop");
    pnlDisplay.setName ("pnlDisplay");

    for (auto* c : { &listFrame, &pnlTransport, &pnlMisc, &pnlTime, &pnlStartStop, &pnlDisplay })
    {
        // The panels let clicks pass through themselves but not past their children, so the
        // controls on them still work while their empty areas don't catch the mouse.
        c->setInterceptsMouseClicks (false, true);
        addAndMakeVisible (*c);
    }

    vpTracks.setName ("vpTracks");
    vpSongList.setName ("vpSongList");

    for (auto* v : { &vpTracks, &vpSongList })
    {
        v->setScrollBarsShown (true, false);
        addAndMakeVisible (*v);
    }

    lblFilename.setName ("lblFilename");
    lblFilename.setText ("(file)", juce::dontSendNotification);
    lblFilename.setJustificationType (juce::Justification::centredLeft);
    addAndMakeVisible (lblFilename);

    optionsQuantize.setName ("optionsQuantize");
    optionsQuantize.setTooltip ("Select desired quantization amount");
    optionTempoSync.setName ("optionTempoSync");
    optionTempoSync.setTooltip ("Select the tempo sync option");

    for (int i = 0; i < 6; ++i)
        optionsQuantize.addItem (P::getQuantizationName (i), i + 1);

    for (int i = 0; i < 5; ++i)
        optionTempoSync.addItem (P::getTempoModeName (i), i + 1);

    for (auto* box : { &optionsQuantize, &optionTempoSync })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNoChoicesAvailable ("(no choices)");
        box->setSelectedId (1, juce::dontSendNotification);
        box->addListener (this);
        pnlTime.addAndMakeVisible (*box);
    }

    // These two take indexes 0 and 1 in the headings array, which makes the four list headings
    // below 2 to 5, the indexes resized() relies on.
    addHeading ("Quantization", pnlTime, juce::Justification::centredLeft).setBounds (8, 4, 160, 15);
    addHeading ("Tempo options", pnlTime, juce::Justification::centredLeft).setBounds (176, 4, 160, 15);
    optionsQuantize.setBounds (8, 22, 160, 24);
    optionTempoSync.setBounds (176, 22, 160, 24);

    addHeading ("Songs", listFrame, juce::Justification::centredLeft);
    addHeading ("Track name", listFrame, juce::Justification::centredLeft);
    addHeading ("Channel mapping", listFrame, juce::Justification::centredRight);
    addHeading ("#", listFrame, juce::Justification::centred);

    btnEnableAllTracks.setName ("btnEnableAllTracks");
    btnEnableAllTracks.setTooltip ("Enable all tracks to play");
    btnEnableAllTracks.setConnectedEdges (juce::Button::ConnectedOnRight);
    btnDisableAllTracks.setName ("btnDisableAllTracks");
    btnDisableAllTracks.setTooltip ("Disable all tracks from playing");
    btnDisableAllTracks.setConnectedEdges (juce::Button::ConnectedOnLeft);

    for (auto* b : { &btnEnableAllTracks, &btnDisableAllTracks })
    {
        b->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff906a07));
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    const auto loopOff = wordPicture ("LOOP", juce::Colour (0xff202020), juce::Colour (0xffa0a0a0));
    const auto loopOn = wordPicture ("LOOP", juce::Colour (0xff1d6b1d), juce::Colours::white);
    setPictures (btnLoop, *loopOff, *loopOn, juce::Colour (0x80ffffff));
    btnLoop.setTooltip ("The MIDI file will loop continuously when enabled");
    // This button flips its own state before buttonClicked() runs. The sync and play buttons don't
    // have this set, so their handlers flip the state themselves.
    btnLoop.setClickingTogglesState (true);

    const auto syncOff = wordPicture ("SYNC", juce::Colour (0xff202020), juce::Colour (0xffa0a0a0));
    const auto syncOn = wordPicture ("SYNC", juce::Colour (0xff1d6b1d), juce::Colours::white);
    setPictures (btnSyncStartStopToGlobalPlayhead, *syncOff, *syncOn, juce::Colour (0x80ffffff));
    btnSyncStartStopToGlobalPlayhead.setTooltip ("Sync Start/Stop with global playhead");

    const auto playOff = playPicture (juce::Colour (0x3a78c378));
    const auto playOn = playPicture (juce::Colour (0xff4cff4c));
    setPictures (btnPlay, *playOff, *playOn, juce::Colour (0x8d75db11));
    btnPlay.setTooltip ("Play MIDI file");

    for (auto* b : { &btnLoop, &btnSyncStartStopToGlobalPlayhead, &btnPlay })
    {
        b->setEdgeIndent (0);
        b->addListener (this);
        pnlTransport.addAndMakeVisible (*b);
    }

    btnPlay.setBounds (4, 2, 43, 43);
    btnLoop.setBounds (72, 3, 50, 19);
    btnSyncStartStopToGlobalPlayhead.setBounds (72, 26, 50, 19);

    // The position display: seven columns of a heading over a value.
    const char* const columnHeadings[] = { "Bars", "Beats", "Length", "TRACKS", "RESOLUTION", "TIME", "BPM" };
    juce::Component* values[] = { &labelCurrentBar, &labelCurrentBeat, &labelTotalLength, &laMessages,
                                  &labelMidiFileResolution, &labelTimeSignature, &midifileBPM };
    const char* const initial[] = { "1", "1", "1", "---", "---", "4/4", "120.0" };
    // Integer division: with a width of 800 this is 648 / 7 = 92, so the seven columns take 644 of
    // the panel's 648 pixels and the remaining 4 stay blank at the right.
    const int columnWidth = (width - 152) / 7;

    for (int i = 0; i < 7; ++i)
    {
        auto& h = addHeading (columnHeadings[i], pnlDisplay, juce::Justification::centred);
        h.setFont (juce::Font (12.0f));
        h.setBounds (i * columnWidth, 2, columnWidth, 14);

        // A value component that is not a juce::Label skips this block and keeps its own text,
        // font and colour.
        if (auto* label = dynamic_cast<juce::Label*> (values[i]))
        {
            label->setText (initial[i], juce::dontSendNotification);
            label->setFont (juce::Font (24.0f));
            label->setJustificationType (juce::Justification::centred);
            label->setColour (juce::Label::textColourId, orange);
        }

        values[i]->setBounds (i * columnWidth, 16, columnWidth, 30);
        pnlDisplay.addAndMakeVisible (values[i]);
    }

    labelCurrentBar.setName ("labelCurrentBar");
    labelCurrentBeat.setName ("labelCurrentBeat");
    labelTotalLength.setName ("labelTotalLength");
    labelTotalLength.setTooltip ("Total length of the song");
    laMessages.setName ("laMessages");
    labelMidiFileResolution.setName ("labelMidiFileResolution");
    labelMidiFileResolution.setTooltip ("Resolution in ticks of the loaded MIDI file");
    labelTimeSignature.setName ("labelTimeSignature");
    midifileBPM.setTooltip ("Initial BPM of the MIDI file\n");
    midifileBPM.setRange (20.0, 640.0, "-1234567890.:");
    // The entered value is limited to the same 20 to 640 range that setRange() is given, so a
    // typed 1000 reaches the processor as 640.
    midifileBPM.onValueEntered = [this] (juce::String, double value) { applyManualTempo (juce::jlimit (20.0, 640.0, value)); };

    cbBlockPCMessages.setTooltip ("When checked, program change events in the MIDI file will be blocked");
    cbUseGMNames.setTooltip ("Assume GM file so use GM Instrument names based on program changes");
    cbBlockPCMessages.setName ("cbBlockPCMessages");
    cbUseGMNames.setName ("cbUseGMNames");

    for (auto* cb : { &cbBlockPCMessages, &cbUseGMNames })
    {
        cb->tickColour = orange;
        cb->setColour (juce::ToggleButton::textColourId, orange);
        cb->addListener (this);
        pnlMisc.addAndMakeVisible (*cb);
    }

    cbBlockPCMessages.setBounds (8, 4, 184, 22);
    cbUseGMNames.setBounds (8, 28, 184, 22);

    btnRemoveSelectedFile.setTooltip ("Unload selected file");
    btnRemoveSelectedFile.setImage (trashIcon());
    btnLoadMIDIFile.setTooltip ("Load a new MIDI file into the selected slot");
    btnLoadMIDIFile.setImage (folderIcon());

    for (auto* b : { &btnRemoveSelectedFile, &btnLoadMIDIFile })
    {
        b->setButtonText ({});
        b->addListener (this);
        addAndMakeVisible (*b);
    }

    lblStartBar.setTooltip ("Click to edit the start position");
    lblStopBar.setTooltip ("Click to edit the end position");

    for (auto* l : { &lblStartBar, &lblStopBar })
    {
        l->setJustificationType (juce::Justification::centred);
        l->setFont (juce::Font (22.0f));
        l->addListener (this);
        pnlStartStop.addAndMakeVisible (*l);
    }

    lblStartBar.setColour (juce::Label::textColourId, orange);
    lblStopBar.setColour (juce::Label::textColourId, red);
    lblStartBar.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff008000));
    lblStopBar.setColour (juce::Label::outlineWhenEditingColourId, red);

    btnPlayFromStartPosition.setName ("btnPlayFromStartPosition");
    btnPlayFromStartPosition.setTooltip ("If checked, start from here");
    // The first two hex digits are the alpha, so the same green is faint while the button is off
    // and solid while it is on. The stop button does the same in red.
    btnPlayFromStartPosition.setColour (juce::TextButton::buttonColourId, juce::Colour (0x20008000));
    btnPlayFromStartPosition.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
    btnPlayToEndPosition.setName ("btnPlayToEndPosition");
    btnPlayToEndPosition.setTooltip ("If checked, stop here");
    btnPlayToEndPosition.setColour (juce::TextButton::buttonColourId, juce::Colour (0x20ff0000));
    btnPlayToEndPosition.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));

    for (auto* b : { &btnPlayFromStartPosition, &btnPlayToEndPosition })
    {
        b->setClickingTogglesState (true);
        // The value 15 combines all four connected-edge flags (1 + 2 + 4 + 8), which gives the
        // button square corners on every side.
        b->setConnectedEdges (15);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        b->addListener (this);
        pnlStartStop.addAndMakeVisible (*b);
    }

    btnPlayFromStartPosition.setBounds (8, 4, 100, 20);
    btnPlayToEndPosition.setBounds (116, 4, 100, 20);
    lblStartBar.setBounds (8, 28, 100, 22);
    lblStopBar.setBounds (116, 28, 100, 22);

    songList = new MidiFilePlayerSongListPanel();
    trackList = new MidiFilePlayerTrackListPanel();
    // Passing true makes the viewport own and delete the list, so songList and trackList are plain
    // pointers that must not be deleted here.
    vpSongList.setViewedComponent (songList, true);
    vpTracks.setViewedComponent (trackList, true);

    // This triggers resized(), which dereferences both lists, so it must come after their
    // creation. It also has to come before the rows are added, because addSongItem() takes its
    // width from the viewport.
    setSize (width, height);

    for (int slot = 0; slot < MidiFilePlayerAudioProcessor::numSlots; ++slot)
        songList->addSongItem (slot, *this);

    // Last, because it needs the song rows to exist: it fills in their file names and highlights
    // the selected one.
    refreshFromProcessor();
    updateControlsEnabled();
}

MidiFilePlayerEditorComponent::~MidiFilePlayerEditorComponent()
{
    for (auto* box : { &optionsQuantize, &optionTempoSync })
        box->removeListener (this);
}

//==============================================================================
void MidiFilePlayerEditorComponent::paint (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2d31), 0.0f, 0.0f, juce::Colour (0xff17191b), 0.0f, (float) getHeight(), false));
    g.fillAll();

    // A parent paints before its children, so the boxes end up behind the panels and the file
    // name. They follow the current bounds, so no coordinates are repeated here.
    for (auto* c : std::initializer_list<juce::Component*> { &listFrame, &lblFilename, &pnlDisplay, &pnlStartStop, &pnlTime, &pnlMisc, &pnlTransport })
        drawRoundedBoxWithShadow (g, c->getX(), c->getY(), c->getWidth(), c->getHeight(), 4);

    g.setColour (juce::Colour (0x32f0f8ff));
    // The divider between the lists stands at x = 338, in the gap between the song list's right
    // edge at 336 and the track list's left edge at 344. Its height is kept from going negative in
    // a very low window.
    g.fillRect (338, 184, 1, juce::jmax (0, getHeight() - 218));
}

// Places the panels, lists and bottom buttons. Horizontal positions derive from the constant
// width, and only the height is read from the component, so extra height goes to the list frame
// and the two viewports. At a height of 640 the viewports are 640 - 40 - 184 = 416 high and end at
// 600, inside the frame's bottom edge at 608; the buttons below start at 614.
void MidiFilePlayerEditorComponent::resized()
{
    const int h = getHeight();
    pnlDisplay.setBounds (8, 8, width - 152, 48);
    pnlTransport.setBounds (width - 136, 8, 128, 48);
    pnlStartStop.setBounds (8, 64, 224, 56);
    pnlTime.setBounds (240, 64, 344, 56);
    pnlMisc.setBounds (592, 64, 200, 56);
    btnLoadMIDIFile.setBounds (8, 128, 32, 24);
    lblFilename.setBounds (48, 128, width - 104, 24);
    btnRemoveSelectedFile.setBounds (width - 40, 128, 32, 24);
    listFrame.setBounds (8, 160, width - 16, h - 192);

    // The headings across the list frame's top.
    if (headings.size() >= 6)
    {
        headings[2]->setBounds (8, 4, 120, 15);                        // Songs
        headings[3]->setBounds (376, 4, 160, 15);                      // Track name
        headings[4]->setBounds (width - 176, 4, 150, 15);              // Channel mapping
        headings[5]->setBounds (336, 4, 36, 15);                       // #
    }

    vpSongList.setBounds (16, 184, 320, h - 40 - 184);
    vpTracks.setBounds (344, 184, width - 16 - 344, h - 40 - 184);
    // The lists take the viewport's visible width, which leaves room for the vertical scroll bar,
    // and the song list keeps the height that its rows gave it.
    songList->setSize (vpSongList.getMaximumVisibleWidth(), songList->getHeight());
    // An empty track list fills the viewport's height so that its message is centred in the
    // visible area; with rows, the height set by addItem() stays.
    trackList->setSize (vpTracks.getMaximumVisibleWidth(), trackList->getNumRows() > 0 ? trackList->getHeight() : vpTracks.getHeight());

    btnEnableAllTracks.setBounds (width - 296, h - 26, 80, 20);
    btnDisableAllTracks.setBounds (width - 216, h - 26, 80, 20);
}

//==============================================================================
float MidiFilePlayerEditorComponent::parameter (int index) const
{
    return processor.getParameter (index);
}

void MidiFilePlayerEditorComponent::setParameter (int index, float value)
{
    processor.setParameter (index, value);
}

void MidiFilePlayerEditorComponent::showBox (const juce::String& title, const juce::String& message)
{
    // When onMessageBox is set it replaces the dialog entirely, so a host of this component can
    // receive the texts itself.
    if (onMessageBox)
        onMessageBox (title, message);
    else
        showWarningBox (title, message, true);
}

void MidiFilePlayerEditorComponent::applyManualTempo (double bpm)
{
    processor.applyManualTempo (bpm);
}

// Handles the buttons and check boxes by comparing addresses. For those that toggle themselves,
// the state read here is already the new one. Parameters are written as 1.0 or 0.0, and states set
// from here use dontSendNotification so that they don't cause another click callback.
void MidiFilePlayerEditorComponent::buttonClicked (juce::Button* b)
{
    if (b == &btnLoadMIDIFile)
    {
        chooseAndLoadMidiFile();
    }
    else if (b == &btnRemoveSelectedFile)
    {
        // A song is not unloaded while the play parameter is on; the user has to stop first.
        if (parameter (P::playParameter) >= 0.5f)
        {
            showBox ("MIDI File Player", "Please stop playback before removing a song.");
        }
        else
        {
            // The rows go first, so none of them is left showing a track of a song that is no
            // longer loaded.
            trackList->removeAllItems();
            removeSong (processor.getSelectedSongIndex());
        }

        updateControlsEnabled();
    }
    else if (b == &btnPlay)
    {
        // The button does not toggle by itself, so the new state is set here and then sent as the
        // parameter's value.
        btnPlay.setToggleState (! btnPlay.getToggleState(), juce::dontSendNotification);
        setParameter (P::playParameter, btnPlay.getToggleState() ? 1.0f : 0.0f);
    }
    else if (b == &btnLoop)
    {
        // Looping needs an end position in force. If the end parameter is 0, the click is undone
        // on the button and the early return leaves the loop parameter as it was. Switching the
        // loop off is not subject to the test.
        if (btnLoop.getToggleState() && parameter (P::loopEndParameter) == 0.0f)
        {
            showBox ("Loop length not defined", "Please specify and enable the STOP position");
            btnLoop.setToggleState (false, juce::dontSendNotification);
            return;
        }

        setParameter (P::loopParameter, btnLoop.getToggleState() ? 1.0f : 0.0f);
    }
    else if (b == &btnSyncStartStopToGlobalPlayhead)
    {
        const bool on = ! btnSyncStartStopToGlobalPlayhead.getToggleState();
        btnSyncStartStopToGlobalPlayhead.setToggleState (on, juce::dontSendNotification);
        setParameter (P::startStopSyncParameter, on ? 1.0f : 0.0f);
        // While start and stop follow the global playhead, the play button is disabled, as
        // playback is then not started by hand.
        btnPlay.setEnabled (! on);
    }
    else if (b == &cbBlockPCMessages || b == &cbUseGMNames)
    {
        setParameter (b == &cbBlockPCMessages ? P::blockProgramChangesParameter : P::generalMidiModeParameter,
                      b->getToggleState() ? 1.0f : 0.0f);
    }
    else if (b == &btnPlayFromStartPosition || b == &btnPlayToEndPosition)
    {
        const bool start = b == &btnPlayFromStartPosition;
        // The parameter is switched on only if every test below passes. Switching the button off,
        // having no song, a start that isn't before the end, or text that can't be parsed all
        // write 0.
        float value = 0.0f;
        int bar = 1, beat = 1;
        auto* song = processor.getCurrentSong();

        if (b->getToggleState() && song != nullptr && isStartBeforeEnd()
            && parseBarBeat ((start ? lblStartBar : lblStopBar).getText(), bar, beat))
        {
            // The audio callback runs under this lock, so it cannot see a position with a new bar
            // and an old beat.
            const juce::ScopedLock lock (processor.getCallbackLock());

            if (start)
                song->manager.setStartPosition (bar, beat);
            else
                song->manager.setEndPosition (bar, beat);

            value = 1.0f;
        }

        setParameter (start ? P::loopStartParameter : P::loopEndParameter, value);
    }
    else if (b == &btnEnableAllTracks || b == &btnDisableAllTracks)
    {
        if (auto* song = processor.getCurrentSong())
            for (int t = 0; t < juce::jmin (song->manager.getNumTracks(), P::numTrackParameters); ++t)
                setParameter (P::firstTrackParameter + 4 * t + P::trackEnable, b == &btnEnableAllTracks ? 1.0f : 0.0f);
    }
}

void MidiFilePlayerEditorComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &optionsQuantize)
    {
        // Maps IDs 1 to 6 evenly onto 0 to 1: ID 1 gives 0.0, ID 4 gives 3 / 5 = 0.6 and ID 6
        // gives 1.0.
        setParameter (P::quantizationParameter, (float) (optionsQuantize.getSelectedId() - 1) / 5.0f);
    }
    else if (box == &optionTempoSync)
    {
        const int id = optionTempoSync.getSelectedId();
        // Five choices in steps of 0.25: ID 1 gives 0.0, ID 3 gives 0.5 and ID 5 gives 1.0.
        setParameter (P::midiTempoParameter, (float) (id - 1) * 0.25f);

        // For every choice except ID 3, the number in the BPM box, limited to 20 to 640, is handed
        // to the processor as the tempo.
        if (id != 3)
            applyManualTempo (juce::jlimit (20.0, 640.0, getLabelDoubleValue (&midifileBPM)));

        // The BPM box can be edited only in tempo modes 3 and 4, which are the list's last two
        // choices. The mode is read back from the processor, so the parameter has to be written
        // first.
        midifileBPM.setEnabled (processor.getTempoMode() >= 3);
    }
}

// Stores an edited start or end position. The label already shows the new text when this runs, so
// isStartBeforeEnd() compares the edit with the other label. An edit that fails a test is not
// stored.
void MidiFilePlayerEditorComponent::labelTextChanged (juce::Label* label)
{
    auto* song = processor.getCurrentSong();
    int bar = 1, beat = 1;

    if (song != nullptr && isStartBeforeEnd() && parseBarBeat (label->getText(), bar, beat))
    {
        const juce::ScopedLock lock (processor.getCallbackLock());

        if (label == &lblStartBar)
            song->manager.setStartPosition (bar, beat);
        else if (label == &lblStopBar)
            song->manager.setEndPosition (bar, beat);
    }

    // Runs in either case and rewrites both labels from the stored positions. A rejected entry
    // therefore changes back, and an accepted one is shown in the bar:beat form.
    updateStartEndDisplay();
}

//==============================================================================
bool MidiFilePlayerEditorComponent::qualifiesAsMidiFile (const juce::String& path)
{
    // A dot counts as the start of an extension only if it comes after the last path separator. In
    // "my.songs/take" the dot belongs to the folder, so that file has no extension and is
    // accepted.
    const int dot = path.lastIndexOfChar ('.');
    const int separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    const auto extension = dot > separator ? path.substring (dot) : juce::String();

    if (extension.isEmpty())
        return true;

    // The semicolon closes the match, so a shortened extension is not accepted: ".mid;" occurs in
    // the list, but ".mi;" does not.
    return juce::String ("*.midi;*.mid;").contains (extension + ";");
}

bool MidiFilePlayerEditorComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    // One suitable file is enough to accept the drag; filesDropped() skips the others.
    for (auto& f : files)
        if (qualifiesAsMidiFile (f))
            return true;

    return false;
}

void MidiFilePlayerEditorComponent::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty())
    {
        showBox ("Warning", "No valid MIDI files found");
        return;
    }

    if (parameter (P::playParameter) >= 0.5f)
    {
        showBox ("MIDI File Player", "Please stop playback before adding or removing songs.");
        return;
    }

    // Stays at -1 if no file qualifies, in which case nothing is refreshed or selected.
    int result = -1;

    for (auto& f : files)
    {
        if (! qualifiesAsMidiFile (f))
            continue;

        // A negative return value means failure. Each load overwrites result, so after dropping
        // several files it is the slot of the last one that is selected.
        result = processor.loadMidiFileIntoSlot (f, nullptr, -1);

        if (result < 0)
            showBox ("Warning", "The file " + f + " could not be loaded"
                                + (processor.getLastLoadError().isNotEmpty() ? ": " + processor.getLastLoadError() : juce::String()));
    }

    if (result >= 0)
    {
        updateSongItem (result);
        refreshFromProcessor();
        selectSong (result);
    }
}

// Makes a slot current and brings the buttons and the highlight into line. Numbers out of range
// are ignored, which the arrow keys rely on at both ends of the list.
void MidiFilePlayerEditorComponent::selectSong (int slot)
{
    if (slot < 0 || slot >= MidiFilePlayerAudioProcessor::numSlots)
        return;

    // Changes only the button's picture; the play parameter is not written here.
    btnPlay.setToggleState (false, juce::dontSendNotification);
    processor.selectSong (slot);
    auto* song = processor.getCurrentSong();

    // An empty slot has nothing to play, so the processor is asked for a panic.
    if (song == nullptr || ! song->isLoaded())
        processor.requestPanic();

    setControlsEnabled (song != nullptr && song->isLoaded());
    // The row is read back from the processor instead of using slot, so the highlight shows what
    // was really selected.
    songList->setSelectedRow (processor.getSelectedSongIndex());
}

// Opens the file dialog and returns at once; the loading happens later in the callback. The
// playback test is made before the dialog opens.
void MidiFilePlayerEditorComponent::chooseAndLoadMidiFile()
{
    if (parameter (P::playParameter) >= 0.5f)
    {
        showBox ("MIDI File Player", "Please stop playback before adding or removing songs.");
        return;
    }

    // The chooser is a member because it must outlive this method while the dialog is open;
    // destroying it would close the dialog.
    chooser = std::make_unique<juce::FileChooser> ("Select MIDI file", juce::File(), "*.mid;*.midi");
    juce::Component::SafePointer<MidiFilePlayerEditorComponent> safe (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
    {
        // The editor may have been closed while the dialog was open, which the safe pointer
        // reports as null, so that is tested before anything else is touched. An empty result
        // means the user cancelled.
        if (safe == nullptr || fc.getResult() == juce::File())
            return;

        const auto path = fc.getResult().getFullPathName();

        if (safe->processor.loadMidiFileIntoSlot (path, nullptr, -1) < 0)
        {
            safe->lblFilename.setText ("No file loaded", juce::dontSendNotification);
            safe->showBox ("Warning", "The file " + path + " could not be loaded"
                                        + (safe->processor.getLastLoadError().isNotEmpty() ? ": " + safe->processor.getLastLoadError() : juce::String()));
        }
        else
            safe->refreshFromProcessor();
    });
}

// Unloads the song in a slot and resets the displays to their empty state. The displays are reset
// even if the slot is out of range or has no song. The caller must check that playback is stopped,
// as buttonClicked() does.
void MidiFilePlayerEditorComponent::removeSong (int slot)
{
    if (auto* song = processor.getSlot (slot); juce::isPositiveAndBelow (slot, processor.getNumSlots()) && song != nullptr)
    {
        // Announced before the unloading, and outside the lock, so that the callback lock is held
        // only for the unloading itself.
        processor.announceTrackParametersCleared();

        {
            // The inner scope releases the lock before the widgets are updated, so the audio
            // callback isn't held up by interface work.
            const juce::ScopedLock lock (processor.getCallbackLock());
            song->manager.unloadMidiFile();
        }

        updateSongItem (slot);
    }

    // The values of an empty player: position 1:1 in 4/4, start 1:1 and end 5:1. The empty file
    // name shows as "No file loaded", and the resolution 0 shows as "---".
    setPositionDisplay (1, 1, 4, 4);
    labelTotalLength.setText ("0:0", juce::dontSendNotification);
    midifileBPM.setText ("120.0", juce::dontSendNotification);
    setStartText (1, 1);
    setEndText (5, 1);
    setFileNameDisplay ({});
    setTrackCountDisplay (0);
    setResolutionDisplay (0);
    setControlsEnabled (false);
}

// Reads "bar", "bar:beat" or "bar.beat" and checks it against the current song. With a last bar of
// 16 in 4/4, "12.3" gives 12 and 3, "12:9" gives 12 and 4, "17:3" gives 17 and 1, and "18" fails.
// Without a song it always fails. On failure bar and beat may already hold part of the input, so
// callers must go by the return value.
bool MidiFilePlayerEditorComponent::parseBarBeat (const juce::String& text, int& bar, int& beat) const
{
    bar = 1;
    beat = 1;
    auto* song = processor.getCurrentSong();

    if (song == nullptr)
        return false;

    // A bar, optionally followed by ":" or "." and a beat; blanks around them.
    static const RegularExpressionManager barBeatForm ("^\\s*(\\d+)\\s*([:\\.]\\s*(\\d+)\\s*)?$");
    const auto groups = barBeatForm.getMatchGroups (text);

    // Group 1 is the bar and group 3 the beat. Nine digits at most keeps both within an int, as
    // 999999999 is below 2147483647.
    if (groups.size() < 2 || groups[1].length() > 9 || groups[3].length() > 9)
        return false;

    const auto barText = groups[1], beatText = groups[3];
    const auto& m = song->manager;
    bar = barText.getIntValue();
    beat = beatText.isNotEmpty() ? beatText.getIntValue() : 1;

    // The bar after the last one is allowed as the position where the song ends, and only its
    // first beat makes sense.
    if (bar == m.lastBar + 1)
        beat = 1;

    if (bar < 1 || beat < 1 || beat > 127 || bar > m.lastBar + 1)
        return false;

    int n = 4;

    // The end position has no bar of its own to look up, so it borrows the last bar's time
    // signature. A bar not found in the map counts as having 4 beats.
    if (auto found = m.barMap.find (bar == m.lastBar + 1 ? m.lastBar : bar); found != m.barMap.end())
        n = found->second.numerator;

    // A beat too high for the bar is lowered to the bar's last beat instead of being rejected. The
    // inner jmax keeps the upper limit from falling below the lower one if the numerator is 0.
    beat = juce::jlimit (1, juce::jmax (1, n), beat);
    return true;
}

// Compares the two labels' texts, not the stored positions, so an edit can be tested before it is
// stored. Equal positions don't count: 4:3 comes before 5:1, but not before 4:3. It is also false
// if either text can't be parsed or there is no song.
bool MidiFilePlayerEditorComponent::isStartBeforeEnd() const
{
    int startBar = 1, startBeat = 1, endBar = 1, endBeat = 1;

    if (! parseBarBeat (getLabelText (&lblStartBar), startBar, startBeat) || ! parseBarBeat (getLabelText (&lblStopBar), endBar, endBeat))
        return false;

    return startBar < endBar || (startBar == endBar && startBeat < endBeat);
}

//==============================================================================
void MidiFilePlayerEditorComponent::setPositionDisplay (int bar, int beat, int numerator, int denominator)
{
    labelCurrentBar.setText (juce::String (bar), juce::dontSendNotification);
    labelCurrentBeat.setText (juce::String (beat), juce::dontSendNotification);
    labelTimeSignature.setText (juce::String (numerator) + "/" + juce::String (denominator), juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setBpmDisplay (double bpm)
{
    // Four significant digits: 120 shows as "120.0".
    const int integerDigits = bpm >= 1.0 ? (int) std::floor (std::log10 (bpm)) + 1 : 1;
    midifileBPM.setText (juce::String (bpm, juce::jmax (1, 4 - integerDigits)), juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setTrackCountDisplay (int n)
{
    laMessages.setText (juce::String (n), juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setFileNameDisplay (const juce::String& text)
{
    lblFilename.setText (text.isEmpty() ? juce::String ("No file loaded") : text, juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setResolutionDisplay (int ticks)
{
    // Zero or less stands for no file and shows dashes, which refreshFromProcessor() uses for an
    // unloaded song.
    labelMidiFileResolution.setText (ticks <= 0 ? juce::String ("---") : juce::String (ticks), juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::resetLengthDisplay()
{
    labelTotalLength.setText ("0:0", juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setStartText (int bar, int beat)
{
    lblStartBar.setText (juce::String (bar) + ":" + juce::String (beat), juce::dontSendNotification);
}

void MidiFilePlayerEditorComponent::setEndText (int bar, int beat)
{
    lblStopBar.setText (juce::String (bar) + ":" + juce::String (beat), juce::dontSendNotification);
}

// Copies the stored positions into both labels without notification, since a notification would
// call labelTextChanged(), which itself ends here. Without a song both show 1:1.
void MidiFilePlayerEditorComponent::updateStartEndDisplay()
{
    if (auto* song = processor.getCurrentSong())
    {
        setStartText (song->manager.startBar, song->manager.startBeat);
        setEndText (song->manager.endBar, song->manager.endBeat);
    }
    else
    {
        setStartText (1, 1);
        setEndText (1, 1);
    }
}

void MidiFilePlayerEditorComponent::updateSongItem (int slot)
{
    if (auto* song = processor.getSlot (slot); juce::isPositiveAndBelow (slot, processor.getNumSlots()) && song != nullptr)
        if (auto* row = songList->getRow (slot))
            row->setSongFile (song->manager.path);
}

void MidiFilePlayerEditorComponent::updateAllSongItems()
{
    // The smaller of the two counts keeps both lookups in range. Slots without a loaded song get
    // an empty path, which clears what the row showed before.
    for (int i = 0; i < juce::jmin (songList->getNumRows(), processor.getNumSlots()); ++i)
    {
        auto* song = processor.getSlot (i);
        songList->getRow (i)->setSongFile (song != nullptr && song->isLoaded() ? song->manager.path : juce::String());
    }

    updateControlsEnabled();
}

void MidiFilePlayerEditorComponent::setControlsEnabled (bool on)
{
    // These controls act on a loaded song. The load button is left out, because it has to work on
    // an empty slot, and the BPM box is left out because its state depends on the tempo mode.
    for (auto* c : std::initializer_list<juce::Component*> { &btnPlayFromStartPosition, &lblStartBar, &btnPlayToEndPosition, &lblStopBar,
                                                             &optionsQuantize, &optionTempoSync, &cbBlockPCMessages, &cbUseGMNames,
                                                             &btnPlay, &btnLoop, &btnEnableAllTracks, &btnDisableAllTracks,
                                                             &btnRemoveSelectedFile })
        c->setEnabled (on);
}

void MidiFilePlayerEditorComponent::updateControlsEnabled()
{
    auto* song = processor.getCurrentSong();
    setControlsEnabled (song != nullptr && song->isLoaded());
}

// Copies one track's state into its row. It does nothing if there is no song, no such track, or no
// row yet, so refreshFromProcessor() has to add the row before calling it.
void MidiFilePlayerEditorComponent::updateTrackItem (int t)
{
    auto* song = processor.getCurrentSong();

    if (song == nullptr || t < 0 || t >= song->manager.getNumTracks() || t >= (int) song->manager.tracks.size())
        return;

    auto* row = trackList->getRow (t);

    if (row == nullptr)
        return;

    const auto& track = *song->manager.tracks[(size_t) t];
    // Instrument names are shown only while the General MIDI parameter is on; otherwise the label
    // is emptied.
    row->lblInstrumentName.setText (parameter (P::generalMidiModeParameter) >= 0.5f ? track.instrumentName : juce::String(),
                                    juce::dontSendNotification);
    row->tglTrackName.setToggleState (track.enabled, juce::dontSendNotification);
    const bool mapped = parameter (P::firstTrackParameter + 4 * t + P::mappingEnable) > 0.5f;
    row->cbMap.setToggleState (mapped, juce::dontSendNotification);
    row->fMidiChannelComponent2.setVisible (mapped);
    // Turns the parameter's 0 to 1 into channels 1 to 16: 0.0 gives 1, 0.6 gives 0.6 * 15 + 1 = 10
    // and 1.0 gives 16. Rounding absorbs small float errors that truncation would turn into the
    // channel below.
    row->fMidiChannelComponent2.setValue (juce::roundToInt (parameter (P::firstTrackParameter + 4 * t + P::mapChannelNumber) * 15.0f + 1.0f),
                                          juce::dontSendNotification);
    row->setChannelInfo (track.channel);
}

// Brings all the widgets into line with the processor, and is the method to call after a load or
// any other change made outside this component. It discards the track rows and creates new ones,
// so pointers to old rows must not be kept across it.
void MidiFilePlayerEditorComponent::refreshFromProcessor()
{
    updateAllSongItems();
    auto* song = processor.getCurrentSong();
    setFileNameDisplay (song != nullptr ? song->manager.path : juce::String());
    // The rows are limited to the tracks that have parameters, so the track count shown is limited
    // in the same way.
    const int n = song != nullptr ? juce::jmin (song->manager.getNumTracks(), P::numTrackParameters) : 0;
    setTrackCountDisplay (n);
    trackList->removeAllItems();
    labelTotalLength.setText (processor.getTotalLengthText(), juce::dontSendNotification);

    for (int t = 0; t < n; ++t)
    {
        auto* row = new MidiFilePlayerTrackItem (*this, t, song->manager.getTrackName (t));
        trackList->addItem (row);
        updateTrackItem (t);
    }

    // In modes 3 and 4 the BPM box holds the user's own tempo, so it is left alone there.
    if (processor.getTempoMode() < 3)
        setBpmDisplay (processor.getCurrentTempo());

    btnLoop.setToggleState (parameter (P::loopParameter) >= 0.5f, juce::dontSendNotification);
    btnPlay.setToggleState (parameter (P::playParameter) > 0.0f, juce::dontSendNotification);
    btnSyncStartStopToGlobalPlayhead.setToggleState (parameter (P::startStopSyncParameter) >= 0.5f, juce::dontSendNotification);
    optionsQuantize.setSelectedItemIndex (song != nullptr ? P::quantizationToChoiceIndex (song->manager.quantDivisions) : 0,
                                          juce::dontSendNotification);
    // The tempo mode counts from 0, as item indexes do, so no offset is needed here, unlike with
    // the item IDs in comboBoxChanged().
    optionTempoSync.setSelectedItemIndex (processor.getTempoMode(), juce::dontSendNotification);
    setResolutionDisplay (song != nullptr && song->isLoaded() ? song->manager.ticksPerQuarter : 0);

    const bool useStart = parameter (P::loopStartParameter) >= 0.5f, useEnd = parameter (P::loopEndParameter) >= 0.5f;
    btnPlayFromStartPosition.setToggleState (useStart, juce::dontSendNotification);
    // A position that is not in force stays readable but is dimmed to about half opacity (0x7f of
    // 255). The end label below is treated alike.
    lblStartBar.setColour (juce::Label::textColourId, useStart ? orange : orange.withAlpha ((juce::uint8) 0x7f));
    btnPlayToEndPosition.setToggleState (useEnd, juce::dontSendNotification);
    lblStopBar.setColour (juce::Label::textColourId, useEnd ? red : red.withAlpha ((juce::uint8) 0x7f));
    updateStartEndDisplay();

    cbBlockPCMessages.setToggleState (parameter (P::blockProgramChangesParameter) >= 0.5f, juce::dontSendNotification);
    cbUseGMNames.setToggleState (parameter (P::generalMidiModeParameter) >= 0.5f, juce::dontSendNotification);
    songList->setSelectedRow (processor.getSelectedSongIndex());
    updateControlsEnabled();
    // Repeats the rule from comboBoxChanged(), because the mode may have changed without the box
    // being used.
    midifileBPM.setEnabled (processor.getTempoMode() >= 3);
}
