/*
 * Draws one row of the alias lists and turns its menu, clicks and learned MIDI events into edits
 * of the rig item it refers to. The item's type steers nearly everything: 0 is a device without an
 * alias, 1 a device alias, and 2 a control alias. Learning runs from setLearning() through
 * handleIncomingMidi(), which collects events for a short time, to processPendingLearn(), which
 * writes one of them into the item. Edits that change what the lists show end by asking the window
 * for a deferred rebuild, which deletes this row. Code that continues after a menu, timer or modal
 * dialog therefore holds the row through a SafePointer and checks it first.
 */
#include "midicontrol/RigManagerEntry.h"

#include "midicontrol/RigManagerComponent.h"

#include "base/DialogService.h"
#include "ui/MessageBoxes.h"
#include "ui/MultiFieldQueryDialog.h"
#include "script/vm/KVTimers.h"

namespace
{
const juce::Colour green (0xff228b22);

// Menu result codes. Entries made from a list use base plus index, so 5003 is the fourth input and
// 2002 the third control mode. The ranges must not overlap, and no id may be 0, because PopupMenu
// reports 0 when it is dismissed.
enum MenuIds
{
    defineAlias = 1000,
    renameId = 1001,
    removeAliasId = 1002,
    learn = 1003,
    removeAssociation = 1004,
    controlModeBase = 2000,
    polarityBase = 3000,
    clockToggle = 4000,
    inputBase = 5000,
    outputBase = 10000,
    // Lies inside the output range on purpose: handleMenuResult() treats it as output index 1000,
    // which is past the end of any list of up to 1000 ports and so becomes an empty name.
    clearOutput = 11000
};

// The position in this array is the value stored in item.controlMode, so reordering the names
// would change what existing items mean. The count of five is repeated in buildMenu() and
// handleMenuResult().
const char* const controlModes[] = { "Absolute", "Relative Offset", "Signed 1 Bit", "Signed 2 Bit", "Two's Complement" };

std::unique_ptr<juce::Drawable> makeMenuIcon()
{
    juce::Path p;
    // Three bars 2 units high, with their tops at y = 3, 8 and 13.
    for (int i = 0; i < 3; ++i)
        p.addRoundedRectangle (2.0f, 3.0f + (float) i * 5.0f, 14.0f, 2.0f, 1.0f);
    auto icon = std::make_unique<juce::DrawablePath>();
    icon->setPath (p);
    icon->setFill (juce::Colours::white.withAlpha (0.85f));
    return icon;
}
} // namespace

// Keeps references to the item and the window, so both must outlive the row.
RigManagerEntry::RigManagerEntry (RigManager::Rig::RigItem& itemToShow, RigManagerComponent& owner)
    : item (itemToShow), component (owner),
      lamp (green, juce::Colour (0x00000000), juce::Colour (0x00000000))
{
    // The lamp and both labels cover most of the row. They let clicks through so that mouseDown()
    // of the row itself receives them.
    lamp.setInterceptsMouseClicks (false, false);
    lamp.setOpaque (false);
    addAndMakeVisible (lamp);

    nameLine.setFont (juce::Font (15.0f, juce::Font::plain));
    nameLine.setEditable (false, false, false);
    nameLine.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (nameLine);

    lblMIDIOut.setFont (juce::Font (14.0f, juce::Font::plain));
    lblMIDIOut.setJustificationType (juce::Justification::bottomRight);
    lblMIDIOut.setColour (juce::Label::textColourId, juce::Colour (0x80ffffff));
    lblMIDIOut.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (lblMIDIOut);

    btnMenu.setImage (makeMenuIcon().release());
    btnMenu.setTooltip ("Manage this entry");
    btnMenu.addListener (this);
    addAndMakeVisible (btnMenu);

    setSize (400, rowHeight);
    updateText();
}

RigManagerEntry::~RigManagerEntry()
{
    btnMenu.removeListener (this);
}

// A row without a uid counts as a device whatever its type, which matches defineOrRenameAlias(),
// where such a row gets a device alias.
juce::String RigManagerEntry::kindWord() const
{
    return (! hasUid() || item.type == 1) ? "device" : "control";
}

// Builds both labels from the item's present state. Call it after any change to the item or to the
// learning flag that does not lead to a rebuild.
void RigManagerEntry::updateText()
{
    auto& rig = *item.owner;
    const auto& inputs = component.getInputNames();
    juce::String text;

    if (item.type == 0)
    {
        text = "(no alias) --> " + item.midiDevice;
    }
    else if (item.type == 1)
    {
        text = item.getAliasName();
        if (learning)                        text << " --> Learning...click to cancel";
        else if (item.midiDevice.isNotEmpty()) text << " --> " + item.midiDevice;
        else                                 text << " --> (not associated with a MIDI device)";
    }
    else
    {
        text = item.getAliasName();
        if (learning)
        {
            text << " --> Learning...click to cancel";
        }
        else if (item.midiMessage.isNotEmpty())
        {
            auto identity = item.midiMessage;
            // Shows the device part of the identity under its alias. With the alias "Keys" for the
            // device "USB MIDI", each "USB MIDI" in the identity reads "Keys". Only the displayed
            // copy changes; item.midiMessage keeps the real name that matches() compares.
            const auto alias = item.midiDevice.isNotEmpty() ? rig.getAliasForMidiDevice (item.midiDevice) : juce::String();
            if (alias.isNotEmpty())
                identity = identity.replace (item.midiDevice, alias);
            text << " --> " + identity;
        }
        else
        {
            text << " --> (not associated with a MIDI control)";
        }
    }

    if (item.midiDevice.isNotEmpty() && ! inputs.contains (item.midiDevice))
        text << " (MISSING)";

    juce::String output;
    if ((item.type == 0 || (item.type == 1 && item.midiDevice.isNotEmpty() && ! learning)))
    {
        // The output line appears only when it tells something new: an output with the same name
        // as the input is left out.
        const auto o = rig.findAssociatedMidiOutput (item.midiDevice, {}, component.getOutputNames());
        if (o.isNotEmpty() && o != item.midiDevice)
            output = "out --> " + o;
    }

    nameLine.setText (text, juce::dontSendNotification);
    lblMIDIOut.setText (output, juce::dontSendNotification);
    nameLine.setJustificationType (output.isEmpty() ? juce::Justification::centredLeft : juce::Justification::topLeft);
    // The row's size has not changed, so the layout has to be requested by hand. It must follow
    // the setText() calls, because resized() picks the layout by whether the output text is empty.
    resized();
    repaint();
}

// Red means that no device is assigned, green that the assigned device is among the current
// inputs, and grey that it is assigned but absent. The empty test comes first so that an
// unassigned row is not shown as an absent device.
juce::Colour RigManagerEntry::getBackgroundColour() const
{
    if (item.type == 0)
        return juce::Colours::transparentBlack;
    if (item.midiDevice.isEmpty())
        return juce::Colour (0xffff0000).withAlpha ((juce::uint8) 127);
    if (component.getInputNames().contains (item.midiDevice))
        return green.withAlpha ((juce::uint8) 191);
    return juce::Colour (0xff808080).withAlpha ((juce::uint8) 191);
}

void RigManagerEntry::paint (juce::Graphics& g)
{
    g.fillAll (getBackgroundColour());
    g.setColour (juce::Colour (0xffa0a0a0));
    g.fillRect (0, getHeight() - 2, getWidth(), 2);
}

// With no output text the name fills the row height; otherwise it moves to the top and the output
// line shares the lower part. The two boxes overlap (y 2 to 26 and 15 to 31), which works because
// one text is left aligned and the other right aligned. The bottom 2 pixels stay free for the
// separator from paint().
void RigManagerEntry::resized()
{
    const int w = getWidth(), h = getHeight();
    lamp.setBounds (0, 0, w, h - 2);
    if (lblMIDIOut.getText().isEmpty())
        nameLine.setBounds (8, 0, w - 40, h - 2);
    else
        nameLine.setBounds (8, 2, w - 40, 24);
    btnMenu.setBounds (w - 24, 6, 18, 18);
    lblMIDIOut.setBounds (8, 15, w - 40, 16);
}

// Starts or cancels learning. Clearing the queue also disarms a timer that is already running:
// processPendingLearn() then finds nothing and only refreshes the text.
void RigManagerEntry::setLearning (bool shouldLearn)
{
    if (shouldLearn)
        component.stopLearningExcept (this);

    learning = shouldLearn;
    pendingEvents.clear();
    chosenDevice = {};
    updateText();
}

// A learning row accepts every event. Otherwise device rows react to anything from their device,
// while control rows need the exact identity.
bool RigManagerEntry::matches (const juce::String& deviceName, const juce::String& identity) const
{
    if (learning)
        return true;
    if (item.type == 0 || item.type == 1)
        return item.midiDevice == deviceName;
    return item.midiMessage == identity;
}

void RigManagerEntry::handleIncomingMidi (const juce::String& deviceName, const juce::String& identity, int key)
{
    if (! lamp.isLit())
        lamp.trigger (false);

    if (! learning)
        return;

    // An event the current rig already knows as a control is not learned again.
    if (auto* rig = component.getSetup().getCurrentRig(); rig != nullptr && rig->getAliasForMidiMessage (identity).isNotEmpty())
        return;

    // Without a current rig there is nothing to compare with, so the event is queued.
    pendingEvents.add ({ key, identity, deviceName });

    // Only the first event starts the timer, so a burst gets one callback. Events at 0, 30 and 60
    // ms are all in the queue when it fires at about 100 ms, which lets the user choose when
    // several devices sent something.
    if (pendingEvents.size() == 1)
    {
        juce::Component::SafePointer<RigManagerEntry> row (this);
        KVTimers::callLater (100, [row] {
            if (row != nullptr)
                row->processPendingLearn();
        });
    }
}

// Ends the collecting phase and stores one queued event in the item.
void RigManagerEntry::processPendingLearn()
{
    // Events after this point are not queued.
    learning = false;

    if (pendingEvents.isEmpty())
    {
        updateText();
        return;
    }

    juce::StringArray devices;
    for (auto& e : pendingEvents)
        devices.addIfNotAlreadyThere (e.device);

    juce::String chosen;
    if (devices.size() > 1)
    {
        MultiFieldQueryDialog dialog ("Multiple devices detected", "Please select a device from which you want to learn this event.",
                                      MultiFieldQueryDialog::infoIcon);
        auto* field = new MultiFieldQueryDialog::ComboBoxField ("Devices");
        field->items = devices;
        juce::StringArray results;
        // The modal dialog keeps the message loop running, so a rebuild may delete this row before
        // runModal() returns. Until the check below, only locals may be touched.
        juce::Component::SafePointer<RigManagerEntry> row (this);
        const bool confirmed = dialog.runModal ({ field }, results, 0);

        if (row == nullptr)
            return;   // the window was rebuilt or closed meanwhile
        if (confirmed && results.size() > 0)
            chosen = results[0];
    }

    chosenDevice = chosen;
    // The first event is the default, also when the dialog was cancelled. With events from A, B, B
    // and the choice B, the loop stops at the second entry. The pointer refers into pendingEvents,
    // so the array must not change until its last use.
    auto* event = &pendingEvents.getReference (0);
    if (chosen.isNotEmpty())
        for (auto& e : pendingEvents)
            if (e.device == chosen)
            {
                event = &e;
                break;
            }

    item.setMidiDevice (event->device);

    // A device alias needs only the device; a control also records which message it answers to.
    if (item.type == 2)
    {
        item.midiMessage = event->identity;
        item.midiData = event->key;
    }

    component.getSetup().setModified (true);
    pendingEvents.clear();
    chosenDevice = {};
    rebuildWindowLater();
}

// The rebuild is posted rather than run here, so the row survives until its current handler has
// returned. Requests made before the message loop gets to it merge into one.
void RigManagerEntry::rebuildWindowLater()
{
    component.rebuildLater();
}

juce::PopupMenu RigManagerEntry::buildMenu() const
{
    const auto k = kindWord();
    const bool uid = hasUid();
    juce::PopupMenu menu;

    if (item.type == 0)
        menu.addItem (defineAlias, "Define alias for this MIDI " + k + "...");
    menu.addItem (renameId, "Rename...", uid);
    menu.addItem (removeAliasId, "Remove this MIDI " + k + " alias...", uid);

    if (uid && item.type != 1)
    {
        juce::PopupMenu modes;
        // Modes can be chosen only if all bits of 0xb0 are set in the data: 0xb3 passes, while
        // 0x90 masks to 0x90 and leaves the entries greyed out.
        const bool controller = (item.midiData & 0xb0) == 0xb0;
        for (int i = 0; i < 5; ++i)
            modes.addItem (controlModeBase + i, controlModes[i], controller, item.controlMode == i);
        menu.addSubMenu ("Control Mode", modes);

        juce::PopupMenu polarity;
        polarity.addItem (polarityBase + 0, "Normal", true, item.rigItemPolarityOption == 0);
        polarity.addItem (polarityBase + 1, "Reversed", true, item.rigItemPolarityOption == 1);
        menu.addSubMenu ("Polarity", polarity);
    }

    menu.addSeparator();

    if (item.type == 1)
    {
        juce::PopupMenu inputs;
        const auto& names = component.getInputNames();
        for (int i = 0; i < names.size(); ++i)
            inputs.addItem (inputBase + i, names[i], names[i] != item.midiDevice);
        menu.addSubMenu ("Associate MIDI Device", inputs);
    }

    menu.addItem (learn, "Learn MIDI " + k, uid);
    menu.addItem (removeAssociation, "Remove MIDI " + k + " association", uid && item.midiDevice.isNotEmpty());

    if (item.type == 1 && uid && item.midiDevice != "Local KV Port")
        menu.addItem (clockToggle, "Responds to MIDI Clock", true, item.respondsToMidiClock);

    if ((item.type == 0 || item.type == 1) && item.midiDevice.isNotEmpty())
    {
        menu.addSeparator();
        juce::PopupMenu outputs;
        const auto& names = component.getOutputNames();
        const auto current = item.owner->findAssociatedMidiOutput (item.midiDevice, {}, names);
        bool associated = false;
        for (int i = 0; i < names.size(); ++i)
        {
            outputs.addItem (outputBase + i, names[i], names[i] != current);
            // True only if the current association is one of the listed ports, so "Clear
            // Association" is not offered for an output that is absent.
            associated = associated || names[i] == current;
        }
        if (associated)
        {
            outputs.addSeparator();
            outputs.addItem (clearOutput, "Clear Association");
        }
        menu.addSubMenu ("Associate MIDI output device", outputs);
    }

    return menu;
}

void RigManagerEntry::showMenu (juce::Component* button)
{
    auto options = juce::PopupMenu::Options();
    if (button != nullptr)
        options = options.withTargetComponent (button);
    else
        options = options.withMousePosition();

    // The menu returns at once and answers later, when a rebuild may already have deleted the row.
    juce::Component::SafePointer<RigManagerEntry> row (this);
    buildMenu().showMenuAsync (options, [row] (int result) {
        if (row != nullptr && result != 0)
            row->handleMenuResult (result);
    });
}

// Carries out the chosen menu entry. Changes visible in the row's text or colour ask for a
// rebuild; control mode, polarity and clock show only in the menu, which is built afresh each
// time.
void RigManagerEntry::handleMenuResult (int result)
{
    auto& setup = component.getSetup();

    if (result == defineAlias || result == renameId)
    {
        defineOrRenameAlias();
    }
    else if (result == removeAliasId)
    {
        removeAlias();
    }
    else if (result == learn)
    {
        setLearning (true);
    }
    else if (result == removeAssociation)
    {
        item.setMidiDevice ({});
        item.midiDevice = {};
        item.midiMessage = {};
        item.midiData = 0;
        setup.setModified (true);
        rebuildWindowLater();
    }
    else if (result >= controlModeBase && result < controlModeBase + 5)
    {
        // Marked as an edit, unlike the file format's origin: otherwise Close would
        // discard the change without asking.
        item.controlMode = result - controlModeBase;
        setup.setModified (true);
    }
    else if (result >= polarityBase && result < polarityBase + 2)
    {
        item.rigItemPolarityOption = result - polarityBase;
        setup.setModified (true);
    }
    else if (result == clockToggle)
    {
        item.respondsToMidiClock = ! item.respondsToMidiClock;
        setup.setModified (true);
    }
    else if (result >= inputBase && result < outputBase)
    {
        const auto& names = component.getInputNames();
        // The index is checked again because it was computed when the menu opened, and the list is
        // read anew here.
        if (juce::isPositiveAndBelow (result - inputBase, names.size()))
        {
            item.setMidiDevice (names[result - inputBase]);
            rebuildWindowLater();
        }
    }
    else if (result >= outputBase && result <= clearOutput)
    {
        const auto& names = component.getOutputNames();
        const int index = result - outputBase;
        // 10003 gives the fourth output name, and clearOutput gives an empty one, which stands for
        // no association.
        item.owner->setAssociatedMidiOutput (item.midiDevice, juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String());
        setup.setModified (true);
        rebuildWindowLater();
    }
}

// Serves both "Define alias" and "Rename": a uid means the alias exists and is renamed, no uid
// means a new device alias is created.
void RigManagerEntry::defineOrRenameAlias()
{
    auto& setup = component.getSetup();
    const bool control = hasUid() && item.type != 1;
    juce::String answer = item.getAliasName();

    if (! askForText (control ? "Define MIDI control alias" : "Define MIDI device alias",
                      control ? "Please enter a new alias for this MIDI control" : "Please enter a new alias for this MIDI device",
                      answer, true))
    {
        rebuildWindowLater();
        return;
    }

    answer = answer.trim();
    if (answer.isEmpty())
    {
        showWarningBox ("Empty alias", "Aliases cannot be empty.", false);
        rebuildWindowLater();
        return;
    }

    // Captures the answer by reference, so the message shows the trimmed name that was actually
    // tried.
    auto duplicate = [&answer] {
        showWarningBox ("Duplicate alias name", "'" + answer + "' already exists as a name. Alias names must be unique.", false);
    };

    if (hasUid())
    {
        if (! setup.renameAlias (item.nameUid, item.type == 1, answer))
        {
            duplicate();
            return;
        }
        rebuildWindowLater();
        return;
    }

    // A uid of 0 means that the name was refused; the item is then left unchanged.
    const auto uid = setup.addDeviceAlias (answer, true);
    if (uid == 0)
    {
        duplicate();
        return;
    }

    // The uid is set before the item is passed to addDeviceItem(), so the rig receives it with its
    // alias already attached.
    item.nameUid = uid;
    setup.setModified (true);
    item.owner->addDeviceItem (item);
    rebuildWindowLater();
}

void RigManagerEntry::removeAlias()
{
    if (! showOkCancelBox ("Are you sure you want to remove '" + item.getAliasName() + "' from your configuration?",
                           "Are you sure?", "OK", "Cancel", false))
        return;

    // The second argument says whether the uid belongs to a device alias or a control alias.
    component.getSetup().removeAlias (item.nameUid, item.type == 1);
    rebuildWindowLater();
}

// Any press cancels learning first, then may do more: a right click still opens the menu. In a
// double click the first press arrives with a count of 1 and the second with 2, so on a learning
// row the first cancels and the second starts afresh.
void RigManagerEntry::mouseDown (const juce::MouseEvent& e)
{
    if (learning)
        setLearning (false);

    if (e.mods.isPopupMenu())
        showMenu (nullptr);
    else if (e.getNumberOfClicks() == 2)
        setLearning (true);
}

void RigManagerEntry::buttonClicked (juce::Button* button)
{
    if (button == &btnMenu)
        showMenu (&btnMenu);
}
