/*
 * Draws and drives the editor for one RigManager: a rig chooser, a list of device rows, a list of
 * control rows and the buttons that change them. The edits go into the setup handed to the
 * constructor, and the host receives that setup on Apply or Save. After a change of structure,
 * rebuild() throws the rows away and makes new ones from the current rig, so no row pointer may be
 * kept across it. A fast timer fetches queued MIDI, which handleIncomingMidi passes to the
 * matching rows and shows in the monitor label. The rows refer to items they do not own, which
 * fixes the order of clearing.
 */
#include "midicontrol/RigManagerComponent.h"

#include "ui/PathShapes.h"

#include "midicontrol/MidiControlHost.h"
#include "midicontrol/RigManagerEntry.h"
#include "midicontrol/RigManagerWindow.h"

#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/MidiEventIdentity.h"
#include "base/UserFolders.h"
#include "ui/DrawingHelpers.h"
#include "ui/MessageBoxes.h"
#include "ui/VantorLookAndFeel.h"

namespace
{
// The caller owns the returned drawable. Kind 1 is filled red, the others light grey; an unknown
// kind gives an empty icon of the same size.
std::unique_ptr<juce::Drawable> makeIcon (int kind)
{
    // 0: add (a plus), 1: remove (a minus), 2: rename (a pencil).
    // Every icon spans the same 32 x 32 square (the two empty sub-paths at its corners
    // draw nothing), so that the button scales a minus as it scales a plus: a flat bar,
    // not a bar stretched to fill the button.
    juce::Path p;
    p.startNewSubPath (0.0f, 0.0f);
    p.startNewSubPath (32.0f, 32.0f);
    // The bar is centred on (16, 16): 4 + 24 / 2 across and 13 + 6 / 2 down. The upright bar of
    // the plus has the same centre, and with the path's default non-zero winding their overlap
    // stays filled.
    if (kind == 0 || kind == 1)
        p.addRoundedRectangle (4.0f, 13.0f, 24.0f, 6.0f, 2.0f);
    if (kind == 0)
        p.addRoundedRectangle (13.0f, 4.0f, 6.0f, 24.0f, 2.0f);
    if (kind == 2)
    {
        PathShapes::addPolygon (p, { { 6.0f, 26.0f }, { 9.0f, 18.0f }, { 22.0f, 5.0f }, { 27.0f, 10.0f },
                                     { 14.0f, 23.0f } });
    }

    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (p);
    icon->setFill (kind == 1 ? juce::Colour (0xffe05050) : juce::Colour (0xffd8d8d8));
    return icon;
}

// Appends the extension instead of replacing one, and ignores case when looking for it:
// "Live.RIGSETUP" stays, "Live" becomes "Live.rigsetup" and "Live.bak" becomes
// "Live.bak.rigsetup". An empty File must not come here, since it would turn into a path made of
// the extension alone; chooseRigsFile tests for that first.
juce::File withRigExtension (const juce::File& file)
{
    if (file.getFullPathName().toLowerCase().endsWith (RigManager::fileExtension))
        return file;
    return juce::File (file.getFullPathName() + RigManager::fileExtension);
}

// Takes the title first, whereas showOkCancelBox is given the message first; keep the swap in mind
// when replacing one call by the other.
bool okCancel (const juce::String& title, const juce::String& message)
{
    return showOkCancelBox (message, title, "OK", "Cancel", false);
}

// The rigs file the performer picks in the rigs folder (with its extension); none when cancelled.
juce::File chooseRigsFile (FileChooserService::Mode mode, const char* title)
{
    const FileChooserService::Request request { mode, title, juce::File (getRigsFolder()), RigManager::filePattern, true, false };
    const auto chosen = FileChooserService::choose (request);
    // The extension is added when opening too, so a typed "Live" opens "Live.rigsetup".
    return chosen == juce::File() ? juce::File() : withRigExtension (chosen);
}

// Silent on success, so callers can pass the result of a load or save straight in.
void warnIfFailed (const juce::Result& result, const char* title)
{
    if (result.failed())
        DialogService::showMessage (DialogService::Icon::warning, title, result.getErrorMessage());
}
} // namespace

//==============================================================================
RigManagerComponent::RigManagerLookAndFeel::RigManagerLookAndFeel()
{
    // Works out to a dark grey: 255 * 0.8888889 is about 226.67, the cast cuts it to 226, and 255
    // - 226 gives 29 for red, green and blue.
    const auto c = (juce::uint8) (255 - (int) ((255 - 0) * 0.8888889f));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (c, c, c));
    // Alpha 0 makes the outlines and the arrow button's background invisible, which leaves a flat
    // box.
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::focusedOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::ComboBox::buttonColourId, juce::Colour (0x00000000));
}

juce::Font RigManagerComponent::RigManagerLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (juce::Font (24.0f, juce::Font::bold));
}

//==============================================================================
RigManagerComponent::EntryHolderPanel::EntryHolderPanel (RigManagerComponent& owner) : component (owner) {}
RigManagerComponent::EntryHolderPanel::~EntryHolderPanel() = default;

// Appends one row per item and takes ownership of the rows, not of the items, which must outlive
// them. Rows already present stay, so rebuild() calls clear() first.
void RigManagerComponent::EntryHolderPanel::addEntries (juce::Array<RigManager::Rig::RigItem*> items)
{
    for (auto* item : items)
        addAndMakeVisible (entries.add (new RigManagerEntry (*item, component)));

    // Inside a viewport the parent is the viewport's content holder, so the panel fills the width
    // on show; without a parent it keeps its own width.
    const int width = getParentComponent() != nullptr ? getParentComponent()->getWidth() : getWidth();
    setSize (width, RigManagerEntry::rowHeight * entries.size());
    // setSize calls resized() only when the size really changes, so this call places the new rows
    // in any case.
    resized();
}

// Deletes the rows. The height of 0 also makes the viewport fall back to the top, which is why
// rebuild() notes the scroll position beforehand.
void RigManagerComponent::EntryHolderPanel::clear()
{
    entries.clear();
    setSize (getWidth(), 0);
}

void RigManagerComponent::EntryHolderPanel::resized()
{
    int y = 0;
    for (auto* entry : entries)
    {
        // One pixel is left free on each side. Rows are stacked by their own heights, while
        // addEntries sizes the panel as rowHeight times the number of rows, so a row of another
        // height would leave a gap or be cut off at the end.
        entry->setBounds (1, y, getWidth() - 2, entry->getHeight());
        y += entry->getHeight();
    }
}

// Every matching row receives the event, not just the first, because several rows can match the
// same input.
void RigManagerComponent::EntryHolderPanel::dispatchIncomingMidi (const juce::String& deviceName, const juce::String& identity, int key)
{
    auto* viewport = findParentComponentOfClass<juce::Viewport>();

    // A row may start a rebuild later, never now: the list stays as it is meanwhile.
    for (auto* entry : entries)
    {
        if (! entry->matches (deviceName, identity))
            continue;

        entry->handleIncomingMidi (deviceName, identity, key);

        if (viewport != nullptr)
        {
            const auto visible = viewport->getViewArea();
            // A row that is only partly in view counts as hidden and is scrolled to the top edge:
            // with 0 to 200 on show, a row at y 190 that is 30 high moves the view to 190, as far
            // as the content allows. When several hidden rows match, the last one decides the
            // position.
            if (! visible.contains (entry->getBounds()))
                viewport->setViewPosition (0, entry->getY());
        }
    }
}

//==============================================================================
RigManagerComponent::RigManagerComponent (RigManager& setupToEdit, MidiControlHost& hostToUse)
    : setup (setupToEdit), host (hostToUse)
{
    addAndMakeVisible (pnlBottom);
    // The panel is a mere area for paint() to draw a box behind the bottom buttons; it lets mouse
    // clicks through.
    pnlBottom.setInterceptsMouseClicks (false, false);

    cbRigs.setTooltip ("Select your current rig configuration");
    cbRigs.setTextWhenNoChoicesAvailable ("(no choices)");
    cbRigs.setJustificationType (juce::Justification::centred);
    // The box keeps a plain pointer to rigsLook, so the destructor has to detach it again.
    cbRigs.setLookAndFeel (&rigsLook);
    cbRigs.addListener (this);
    addAndMakeVisible (cbRigs);

    for (auto* label : { &lblDevicesTitle, &lblControlsTitle, &lblMIDIData, &lblInstructions, &lblInstructions2 })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setEditable (false, false, false);
        label->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (label);
    }
    lblMIDIData.setColour (juce::Label::textColourId, juce::Colour (0xff228b22));
    // Must follow the loop, which centres every label; the two multi-line hints start at the top
    // of their area instead.
    lblInstructions.setJustificationType (juce::Justification::centredTop);
    lblInstructions2.setJustificationType (juce::Justification::centredTop);
    lblInstructions.setText ("Click the (+) button above to add a new MIDI control alias \n(E.g. Knob 1, Knob 2, Slider 1 ...) .\n\n"
                             "Then learn a new MIDI assignment for it.", juce::dontSendNotification);
    lblInstructions2.setText ("Click the (+) button above to add a new MIDI device alias \n(E.g. Keyboard 1, Pedal 2, Pads 1 ...) .\n\n"
                              "Right click on the name or use the (...) button\nto assign a  midi device for it", juce::dontSendNotification);

    // Passing false leaves the ownership of the panels with this component; the viewports would
    // otherwise delete members.
    viewDevices.setViewedComponent (&devicePanel, false);
    viewControls.setViewedComponent (&controlPanel, false);
    // Vertical scrolling only: resized() fits the panels to the visible width, so there is nothing
    // to scroll sideways.
    viewDevices.setScrollBarsShown (true, false);
    viewControls.setScrollBarsShown (true, false);
    addAndMakeVisible (viewDevices);
    addAndMakeVisible (viewControls);

    struct ImageButton { KVButton* button; int icon; const char* tooltip; };
    for (auto& b : { ImageButton { &btnAddRig, 0, "Add a new Rig" }, ImageButton { &btnRemoveRig, 1, "Remove this Rig" },
                     ImageButton { &btnRenameRig, 2, "Rename this Rig" },
                     ImageButton { &btnAddDeviceName, 0, "Define a new MIDI device alias" },
                     ImageButton { &addControlName, 0, "Define a new MIDI control alias" } })
    {
        b.button->setImage (makeIcon (b.icon).release());
        b.button->setTooltip (b.tooltip);
        b.button->addListener (this);
        addAndMakeVisible (b.button);
    }

    struct Text { juce::TextButton* button; const char* name; const char* tooltip; };
    for (auto& b : { Text { &btnApply, "btnApply", "Apply all changes" }, Text { &btnClose, "btnClose", "Closes this window" },
                     Text { &btnSave, "btnSave", "Save changes and close this window" },
                     Text { &btnExport, "btnExport", "Save entire setup to file" },
                     Text { &btnImport, "btnImport", "Load entire setup from file" } })
    {
        // This sets the component name, not the caption, which a TextButton keeps separately.
        b.button->setName (b.name);
        b.button->setTooltip (b.tooltip);
        b.button->addListener (this);
        addAndMakeVisible (b.button);
    }

    // The size has to be set before the first rebuild(): it runs resized(), which gives the
    // viewports the width that addEntries reads for the rows.
    setSize (600, 400);
    rebuild();
    startTimer (queueTimer, 10);
}

RigManagerComponent::~RigManagerComponent()
{
    cbRigs.setLookAndFeel (nullptr);
    // The rows were built from this component and from items in unaliasedInputs, so they are
    // deleted while both still exist.
    devicePanel.clear();
    controlPanel.clear();
}

// Shows the current state of the setup from scratch. It deletes every row, so it must not run from
// inside a row's own callback; such callers ask for a later rebuild, which arrives through
// handleAsyncUpdate.
void RigManagerComponent::rebuild()
{
    // Asked for again on each rebuild, so that the rows reflect the devices the host reports now.
    inputNames = host.getMidiInputNames();
    outputNames = host.getMidiOutputNames();

    const auto devicePosition = viewDevices.getViewPosition();
    // The rows go before unaliasedInputs is emptied below, because some of them show items that
    // this list owns.
    devicePanel.clear();

    // Filled without notification: comboBoxChanged would otherwise mark the setup modified and
    // request yet another rebuild, without end.
    cbRigs.clear (juce::dontSendNotification);
    // Item ids start at 1, since a ComboBox reserves id 0 for "nothing selected". Selection
    // elsewhere goes by item index, which equals the rig index.
    for (int i = 0; i < setup.getNumRigs(); ++i)
        cbRigs.addItem (setup.getRig (i)->name, i + 1);
    cbRigs.setSelectedItemIndex (setup.getCurrentRigIndex(), juce::dontSendNotification);

    // collectUnaliasedInputs appends, so leftovers of the previous rebuild would show up twice.
    unaliasedInputs.clear();
    auto* rig = setup.getCurrentRig();
    rig->collectUnaliasedInputs (unaliasedInputs, inputNames);

    // Inputs without an alias come first, then the device aliases. With inputs A and B and one
    // alias pointing at B, the rows are A followed by that alias.
    juce::Array<RigManager::Rig::RigItem*> deviceRows;
    for (auto* item : unaliasedInputs)
        deviceRows.add (item);
    for (auto* item : rig->devices)
        deviceRows.add (item);
    devicePanel.addEntries (deviceRows);
    // The hint lies behind the viewport and would show through between or below rows; a single
    // unaliased input is enough to hide it.
    lblInstructions2.setVisible (deviceRows.isEmpty());
    // Restored after the rows are in, when the panel has its height again; the viewport limits the
    // position if the list has become shorter.
    viewDevices.setViewPosition (devicePosition);

    const auto controlPosition = viewControls.getViewPosition();
    controlPanel.clear();
    juce::Array<RigManager::Rig::RigItem*> controlRows;
    for (auto* item : rig->controls)
        controlRows.add (item);
    controlPanel.addEntries (controlRows);
    lblInstructions.setVisible (controlRows.isEmpty());
    viewControls.setViewPosition (controlPosition);
}

// Runs on the message thread once the callback that asked for it has returned. Several requests
// made before that lead to one rebuild.
void RigManagerComponent::handleAsyncUpdate()
{
    rebuild();
}

// Leaves at most the given row learning, across both lists. Passing null stops them all.
void RigManagerComponent::stopLearningExcept (RigManagerEntry* keep)
{
    for (auto* panel : { &devicePanel, &controlPanel })
        for (int i = 0; i < panel->getNumEntries(); ++i)
            if (auto* entry = panel->getEntry (i); entry != keep && entry->isLearning())
                entry->setLearning (false);
}

// Identity and key are worked out once and shared by all rows. Device rows see the event before
// control rows do.
void RigManagerComponent::handleIncomingMidi (const juce::String& deviceName, const juce::MidiMessage& message)
{
    const auto identity = getMidiEventIdentity (deviceName, message);
    const int key = getMidiMessageKey (message);

    devicePanel.dispatchIncomingMidi (deviceName, identity, key);
    controlPanel.dispatchIncomingMidi (deviceName, identity, key);

    // Each message starts the delay anew, so the text disappears monitorClearDelayMs after the
    // last message, not after the first.
    stopTimer (clearTimer);
    lblMIDIData.setText (deviceName + " --> " + getMidiMessageText (message), juce::dontSendNotification);
    startTimer (clearTimer, monitorClearDelayMs);
}

void RigManagerComponent::timerCallback (int timerID)
{
    if (timerID == queueTimer)
        RigManagerWindow::takeQueuedMidi (*this);
    else if (timerID == clearTimer)
    {
        // Timers repeat until stopped; the monitor needs clearing once per message, whereas
        // queueTimer keeps running.
        stopTimer (clearTimer);
        lblMIDIData.setText ({}, juce::dontSendNotification);
    }
}

//==============================================================================
void RigManagerComponent::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &cbRigs)
        return;

    // The index is -1 when nothing is selected, which the range test turns away.
    const int index = cbRigs.getSelectedItemIndex();
    if (juce::isPositiveAndBelow (index, setup.getNumRigs()))
        setup.setCurrentRigIndex (index);

    // Deferred because rebuild() empties and refills this very box, which is still in the middle
    // of its own callback.
    rebuildLater();
}

void RigManagerComponent::buttonClicked (juce::Button* button)
{
    if (button == &btnAddRig)
    {
        juce::PopupMenu menu;
        menu.addItem (1000, "Add new Rig...");
        menu.addItem (1001, "Duplicate current Rig...");
        // The menu answers after this method has returned, and the window may be closed by then;
        // the SafePointer turns null in that case. A dismissed menu gives result 0, which matches
        // neither item.
        juce::Component::SafePointer<RigManagerComponent> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&btnAddRig), [self] (int result) {
            if (self != nullptr && (result == 1000 || result == 1001))
                self->addRigInteractively (result == 1001);
        });
    }
    else if (button == &btnRemoveRig)       removeRigInteractively();
    else if (button == &btnRenameRig)       renameRigInteractively();
    else if (button == &btnAddDeviceName)   addAliasInteractively (true);
    else if (button == &addControlName)     addAliasInteractively (false);
    else if (button == &btnExport)          exportSetup();
    else if (button == &btnImport)          importSetup();
    else if (button == &btnClose)           closeRequested();
    else if (button == &btnApply || button == &btnSave)
    {
        const auto result = host.applyRigSetup (setup);
        if (result.failed())
            showWarningBox ("Rig Manager", result.getErrorMessage(), false);

        if (button == &btnSave)
        {
            closeRigManagerWindow();   // deletes this component
            // Nothing may touch a member after the window has closed, hence the return before the
            // flag is changed below.
            return;
        }

        setup.setModified (false);
    }
}

// The string is both the suggestion shown and the place the answer comes back in. When
// duplicating, the current rig is the source of the items and output associations.
void RigManagerComponent::addRigInteractively (bool duplicate)
{
    juce::String name ("<new Rig>");
    if (! askForText ("Rig name", "Please enter a name for a new Rig", name, true))
        return;

    name = name.trim();
    if (name.isEmpty())
    {
        showWarningBox ("Error", "Rig name cannot be empty.", false);
        return;
    }

    // Refused when the name differs from an existing one in case alone: with a rig "Live", "live"
    // is a duplicate. On success the new rig is current, and rebuild() selects it in the box.
    if (setup.addRig (name, duplicate ? setup.getCurrentRig() : nullptr))
        rebuild();
    else
        showWarningBox ("Error", "Rig with a name '" + name + "' already exists. Rig names must be unique.", false);
}

void RigManagerComponent::removeRigInteractively()
{
    // Tested before the question so that the performer gets the reason; removeRig refuses the last
    // rig as well.
    if (setup.getNumRigs() < 2)
    {
        DialogService::showMessage (DialogService::Icon::info, "Remove Rig",
                                    "Korvane requires at least one Rig to be present in the system. You cannot remove this last Rig.\n\n"
                                    "You can create a new, empty Rig and then delete this one.");
        return;
    }

    if (! okCancel ("Are you sure?", "Are you sure you want to remove this Rig?\n\nAll MIDI associations with global names within this Rig will be removed."))
        return;

    // The current index normally stays: removing B from A, B, C keeps index 1, so C becomes
    // current, and rebuild() shows its rows.
    if (setup.removeRig (cbRigs.getSelectedItemIndex()))
        rebuild();
    else
        DialogService::showMessage (DialogService::Icon::info, "Remove Rig", "Could not remove this Rig.");
}

void RigManagerComponent::renameRigInteractively()
{
    // Null when the box has no selection, and nothing is renamed then.
    auto* rig = setup.getRig (cbRigs.getSelectedItemIndex());
    juce::String answer = setup.getCurrentRig()->name;

    if (! askForText ("Rename this Rig", "Please enter a new name for this Rig.", answer, true))
        return;

    if (answer.trim().isEmpty())
    {
        showWarningBox ("Error", "Rig name cannot be empty.", false);
    }
    else if (rig != nullptr)
    {
        bool taken = false;
        // The rig itself is left out of the comparison, so a change of case alone, such as "live"
        // to "Live", is accepted.
        for (int i = 0; i < setup.getNumRigs(); ++i)
            taken = taken || (setup.getRig (i) != rig && setup.getRig (i)->name.equalsIgnoreCase (answer));

        if (taken)
        {
            showWarningBox ("Duplicate name", "You already have a Rig named " + answer + "\n\n Rig names must be unique.", false);
        }
        else
        {
            // The name is written directly to the rig, past the methods of the setup, so the
            // modified flag has to be set by hand.
            rig->name = answer;
            setup.setModified (true);
        }
    }

    rebuild();
}

// Device and control aliases live in separate tables, so one name can be used once in each.
// Cancelling still refreshes the rows, while a refused name leaves them as they are.
void RigManagerComponent::addAliasInteractively (bool device)
{
    juce::String answer (device ? "<Device Alias>" : "<Control Alias>");

    if (! askForText (device ? "Define device alias" : "Define control alias",
                      device ? "Please define a name that can refer to a MIDI Input device"
                             : "Please define a name that can refer to a hardware control",
                      answer, true))
    {
        rebuild();
        return;
    }

    // Checked here because the result of 0 below is reported to the performer as a duplicate name.
    if (answer.trim().isEmpty())
    {
        showWarningBox ("Empty alias", "Aliases cannot be empty.", false);
        return;
    }

    const auto uid = device ? setup.addDeviceAlias (answer, false) : setup.addControlAlias (answer);
    // Uid 0 never names an alias, so it can serve as the sign of refusal.
    if (uid == 0)
    {
        showWarningBox ("Duplicate name", "'" + answer + "' already exists as a name. "
                                              + (device ? "Global names must be unique." : "Alias names must be unique."), false);
        return;
    }

    rebuild();
}

// Writes the setup as edited so far, including changes not yet applied, and leaves the modified
// flag alone.
void RigManagerComponent::exportSetup()
{
    const auto file = chooseRigsFile (FileChooserService::Mode::saveFile, "Export Rig Manager settings");
    if (file != juce::File())
        warnIfFailed (setup.saveDocument (file), "Export Rigs");
}

void RigManagerComponent::importSetup()
{
    if (! okCancel ("Are you sure?", "Are you sure you want to replace your current Rig Manager setup?\n"
                                     "NOTE: Your changes will not be permanent until you click 'Apply' or 'Save' afterwards."))
        return;

    const auto file = chooseRigsFile (FileChooserService::Mode::openFile, "Import Rig Manager settings");
    if (file == juce::File())
        return;

    // A file without a valid rig setup changes nothing, and the rebuild then shows the same setup
    // again.
    warnIfFailed (setup.loadDocument (file), "Import Rigs");

    rebuild();
}

void RigManagerComponent::closeRequested()
{
    // The question is asked only when there are unsaved changes; an unmodified setup closes at
    // once.
    if (setup.isModified()
        && ! okCancel ("Are you sure?", "You made changes to your Rig setup.\n\nAre you sure you want to close without saving changes?"))
        return;

    // Deletes this component, so it has to stay the last statement.
    closeRigManagerWindow();
}

//==============================================================================
void RigManagerComponent::paint (juce::Graphics& g)
{
    VantorLookAndFeel::fillWithBackgroundTile (g, *this, juce::Colour (0xff2a2a2a));

    // The boxes take their place from the label and the bottom panel, so moving those in resized()
    // moves the boxes too. Children are painted afterwards and lie on top.
    const auto m = lblMIDIData.getBounds();
    drawRoundedBoxWithShadow (g, m.getX(), m.getY(), m.getWidth(), m.getHeight(), 4);
    const auto b = pnlBottom.getBounds();
    drawRoundedBoxWithShadow (g, b.getX(), b.getY(), b.getWidth(), b.getHeight(), 4);

    const int w = getWidth(), h = getHeight();
    g.setColour (juce::Colour (0xffa0a0a0));
    g.fillRect (0, 108, w, 2);
    // The divider runs from y 108 to the top of the bottom panel: 108 + (h - 154) = h - 46.
    // Changing the panel's position means changing this height as well.
    g.fillRect (w / 2 - 1, 108, 2, h - 154);

    // The title: our own lettering in the 150 x 39 area.
    const juce::Rectangle<float> title (12.0f, 4.0f, 150.0f, 39.0f);
    g.setColour (juce::Colour (0xff228b22));
    g.fillRoundedRectangle (title.withWidth (6.0f).reduced (0.0f, 4.0f), 2.0f);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (22.0f, juce::Font::bold));
    g.drawText ("Rig Manager", title.withTrimmedLeft (12.0f), juce::Justification::centredLeft, false);
}

void RigManagerComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // Slightly more than half the width: 600 * 0.501 = 300.6, rounded to 301. The right list
    // starts at 300 and so reaches 601, one pixel past the edge.
    const int H = juce::roundToInt (w * 0.501);

    // Two pixels taller than the space left, so the lower edge of its box falls outside the
    // window.
    pnlBottom.setBounds (0, h - 46, w, 48);
    cbRigs.setBounds (168, 8, w - 297, 32);
    lblDevicesTitle.setBounds (H / 2 - 74, 80, 150, 24);
    lblControlsTitle.setBounds (H / 2 + w / 2 - 75, 80, 150, 24);
    // Both lists start below the horizontal line and end where the bottom panel begins: at a
    // height of 400 they span 112 to 354.
    viewDevices.setBounds (0, 112, H, h - 158);
    viewControls.setBounds (w / 2, 112, H, h - 158);
    btnAddRig.setBounds (w - 81, 8, 32, 32);
    btnRemoveRig.setBounds (w - 49, 8, 32, 32);
    btnRenameRig.setBounds (w - 121, 8, 32, 32);
    lblMIDIData.setBounds (16, 48, w - 33, 24);
    btnApply.setBounds (w - 251, h - 36, 64, 24);
    btnClose.setBounds (w - 161, h - 36, 64, 24);
    btnSave.setBounds (w - 89, h - 36, 64, 24);
    btnAddDeviceName.setBounds (H / 2 + 79, 80, 24, 24);
    addControlName.setBounds (H / 2 + w / 2 + 80, 80, 24, 24);
    lblInstructions.setBounds (w / 2 + 28, 136, H - 53, 152);
    lblInstructions2.setBounds (24, 136, H - 53, 152);
    btnExport.setBounds (24, h - 36, 64, 24);
    btnImport.setBounds (96, h - 36, 64, 24);

    // The panels keep their height and take the width their viewport shows.
    for (auto* view : { &viewDevices, &viewControls })
        if (auto* panel = view->getViewedComponent())
            panel->setSize (view->getMaximumVisibleWidth(), panel->getHeight());
}
