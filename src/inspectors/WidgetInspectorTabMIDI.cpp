/*
 * Shows and edits the MIDI side of the selected widget. State flows in through updateFromWidgets,
 * which copies the widget and the current rig into the controls, and flows out through the click
 * and choice handlers, which write straight into the widget and then mark the gig changed.
 * refreshDependentControls sits between the two: it runs once an assignment may have changed,
 * derives again what depends on the message, and corrects the widget as well as the controls.
 * Showing a value uses dontSendNotification so that it does not count as an edit, with the
 * behaviour box as the exception. The Value page works on this page's follow-hardware switch too,
 * so a refresh here reaches across to it through the panel.
 */
#include "inspectors/WidgetInspectorTabMIDI.h"

#include "base/AppProperties.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "inspectors/InspectorPageControls.h"
#include "inspectors/WidgetInspectorPanel.h"
#include "inspectors/WidgetInspectorTabParameterControl.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/ManualMidiLearnItem.h"
#include "midicontrol/RigManager.h"
#include "ui/DontShowAgain.h"
#include "ui/MessageBoxes.h"
#include "widgets/VantorButton.h"
#include "widgets/VantorWidget.h"

// Blocks in a modal loop until the menu closes, which is why callers can use the result on their
// next line. JUCE returns 0 when the menu is dismissed without a choice, so no real item may carry
// the id 0.
int WidgetInspectorTabMIDI::runPopupMenu (juce::PopupMenu& menu, juce::Component& target)
{
    return menu.showMenu (juce::PopupMenu::Options().withTargetComponent (&target));
}

namespace
{
const juce::Colour ruleColour (0xffc5c3cf);

/** The assignment as one consistent copy (learning writes it on a MIDI thread). */
GlobalActionMidiAssignment assignmentOf (const VantorWidget& w)
{
    return w.getStoredAssignment();
}

// The size test comes first so that no status byte is read from a message too short to be a
// controller. The mask drops the channel: 0xb0 and 0xb5 both pass, while a note on such as 0x90
// does not.
bool isController (const juce::MidiMessage& m)
{
    return m.getRawDataSize() >= 2 && (m.getRawData()[0] & 0xf0) == 0xb0;
}

/** The application's current rig (edited in memory here; the next apply writes it). */
RigManager::Rig* currentRig (EngineContext& context)
{
    // Null when there is no rig manager and also when it has no current rig, so callers have one
    // pointer to test.
    auto* rigs = MIDIControlListener::hostOf (context).getApplicationRigManager();
    return rigs != nullptr ? rigs->getCurrentRig() : nullptr;
}

/** The current rig's item of a control alias, or null. */
const RigManager::Rig::RigItem* currentRigControl (EngineContext& context, juce::uint64 aliasUid)
{
    // A uid of 0 means that no alias is referred to, so it is turned away before the lookup.
    auto* rig = currentRig (context);
    return rig != nullptr && aliasUid != 0 ? rig->findControlItem (aliasUid) : nullptr;
}

/** The message a rig item stands for: its status byte in the low byte, the first data
    byte above it; nothing stored gives the empty message. */
juce::MidiMessage messageOfRigItem (int midiData)
{
    // Zero and negative values both count as nothing stored. The status 0xf0 of the message
    // returned is no control change, so isController answers false for it.
    if (midiData <= 0)
        return juce::MidiMessage (0xf0, 0xf7);

    // For example 0x40b0 gives status 0xb0 and data1 0x40, which is controller 64 on the first
    // channel. The 0x7f mask keeps the data byte within the seven bits MIDI allows.
    const auto status = (juce::uint8) (midiData & 0xff);
    const auto data1 = (juce::uint8) ((midiData >> 8) & 0x7f);
    const juce::uint8 bytes[] = { status, data1, 0 };
    // A program change is two bytes long and a control change three, so the trailing zero is used
    // only where the status calls for it. The limit keeps the length inside the three-byte array
    // whatever status was stored.
    const int length = juce::jlimit (1, 3, juce::MidiMessage::getMessageLengthFromFirstByte (status));
    return juce::MidiMessage (bytes, length);
}

juce::StringArray midiOutputNames (EngineContext& context)
{
    // With a device manager of another class the list stays empty, and the "Sync" menu then offers
    // nothing but "Cancel".
    if (auto* devices = dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager()))
        return devices->getMidiOutputDeviceNames();
    return {};
}
} // namespace

// Places the controls, gives them their starting state and only then attaches the listeners, so
// the set-up itself reaches no handler. setSize comes last because it triggers resized(), which
// overrides some of the positions from the table.
WidgetInspectorTabMIDI::WidgetInspectorTabMIDI (WidgetInspectorPanel& p)
    : panel (p)
{
    setName ("MIDI");

    InspectorPageControls::place (*this, {
        { &btnLearnMidi, 0, 6, 48, 18, "Assign a MIDI message automatically by moving a knob, slider or button on your MIDI controller" },
        { &lblMIDIAssignment, 52, 6, 423, 18, "" },
        { &pnlSelectControl, 484, 10, 18, 10, "" },
        { &btnSelectMIDIControl, 484, 10, 18, 10, "Select a predefined MIDI Control Alias from the Rig Manager" },
        { &btnEditMidi, 512, 6, 38, 18, "Edit the assigned MIDI message manually" },
        { &btnClearMIDI, 554, 6, 38, 18, "Remove the assigned MIDI message" },
        { &btnInvert, 8, 40, 48, 18, "Inverts the incoming MIDI value if checked. Useful for some drawbar controllers, reversed polarity sustain pedals and so forth" },
        { &btnReflect, 64, 40, 48, 18, "Send widget value back to MIDI device (bi-directional MIDI control)" },
        { &btnPolarity, 122, 40, 40, 18, "Indicates the polarity of the physical controller" },
        { &labelMomentaryToLatching, 168, 36, 151, 24, "" },
        { &tglMomentaryToLatching, 320, 40, 28, 16, "A momentary MIDI control can be used as latching if this option is checked (note on/off for example)" },
        { &labelBehavior, 0, 71, 72, 26, "" },
        { &cbBehavior, 72, 72, 80, 24, "Defines how widget responds to physical MIDI control change" },
        { &labelFollowHardware, 200, 72, 119, 24, "Sets widget to the current hardware value on Rackspace activation.\nA MIDI CC message must be defined to use this option." },
        { &cbFollowHardware, 320, 76, 28, 16, "Sets widget to the current hardware value on Rackspace activation.\nA MIDI CC message must be defined to use this option." },
        { &labelRelativeMode, 0, 111, 72, 26, "MIDI Mapping Mode" },
        { &cbCCControlMode, 72, 112, 144, 24, "MIDI Mapping Mode" },
        { &lblThru, 280, 112, 39, 24, "If enabled the assigned MIDI message will not be stopped at this widget" },
        { &cbThru, 320, 116, 28, 16, "If enabled the assigned MIDI message will not be stopped at this widget" },
    }, juce::Justification::centredRight);

    lblMIDIAssignment.setJustificationType (juce::Justification::topLeft);
    labelMomentaryToLatching.setJustificationType (juce::Justification::centredLeft);

    // In JUCE, sibling buttons with the same radio group id exclude each other, so lighting
    // "Learn" puts out "Edit" and the reverse.
    for (auto* b : { &btnLearnMidi, &btnEditMidi })
    {
        b->setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffff0000));
        b->setRadioGroupId (1);
    }
    btnLearnMidi.setName ("btnLearnMidi");
    btnEditMidi.setName ("btnEditMidi");
    btnClearMIDI.setName ("btnClearMIDI");
    btnInvert.setName ("btnInvert");
    btnReflect.setName ("btnReflect");
    btnInvert.setColour (juce::TextButton::buttonColourId, juce::Colour (0x40ffffff));
    btnInvert.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff0047c8));
    btnInvert.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));
    btnReflect.setColour (juce::TextButton::buttonColourId, juce::Colour (0x40ffffff));
    btnReflect.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff008000));
    btnReflect.setColour (juce::TextButton::textColourOnId, juce::Colour (0xffffffff));

    cbBehavior.setJustificationType (juce::Justification::centred);
    cbBehavior.setTextWhenNothingSelected ("None");
    cbBehavior.setTextWhenNoChoicesAvailable ("(no choices)");
    // The item ids are the stored number plus one, because JUCE keeps the id 0 for "nothing
    // selected". The widget's model holds the index: 0 for "Jump", 1 for "Catch".
    cbBehavior.addItem ("Jump", 1);
    cbBehavior.addItem ("Catch", 2);

    cbCCControlMode.setJustificationType (juce::Justification::centred);
    cbCCControlMode.setTextWhenNothingSelected ("Absolute");
    cbCCControlMode.setTextWhenNoChoicesAvailable ("(no choices)");
    // The order of these names is data: comboBoxChanged writes the selected index into the model
    // as the relative mode, and the refreshes select by that same number. "Absolute" is 0 and
    // "Two's Complement" is 4, so a new mode belongs at the end, or existing numbers change their
    // meaning.
    int id = 1;
    for (auto* mode : { "Absolute", "Relative Offset", "Signed 1 Bit", "Signed 2 Bit", "Two's Complement" })
        cbCCControlMode.addItem (mode, id++);

    btnLearnMidi.setToggleState (false, juce::dontSendNotification);
    cbBehavior.setSelectedId (1, juce::dontSendNotification);
    // These depend on the kind of widget or on its assignment, so they stay disabled until a
    // refresh finds a widget that can use them.
    for (juce::Component* c : { (juce::Component*) &tglMomentaryToLatching, (juce::Component*) &labelMomentaryToLatching,
                                (juce::Component*) &cbThru, (juce::Component*) &lblThru })
        c->setEnabled (false);

    linkLabelToToggle (cbFollowHardware, labelFollowHardware);
    linkLabelToToggle (cbThru, lblThru);

    for (juce::Button* b : std::initializer_list<juce::Button*> { &btnLearnMidi, &btnSelectMIDIControl, &btnEditMidi, &btnClearMIDI,
                                                                  &btnInvert, &btnReflect, &btnPolarity, &tglMomentaryToLatching,
                                                                  &cbFollowHardware, &cbThru })
        b->addListener (this);
    cbBehavior.addListener (this);
    cbCCControlMode.addListener (this);
    // Mouse events go to the label under the pointer and not to this page, so the page has to
    // listen to it for mouseDoubleClick to see them. The false leaves out events of the label's
    // own children.
    lblMIDIAssignment.addMouseListener (this, false);

    setSize (600, 400);
}

// Takes back the mouse listener set in the constructor while the label still exists; as a member
// it is destroyed only after this body.
WidgetInspectorTabMIDI::~WidgetInspectorTabMIDI()
{
    lblMIDIAssignment.removeMouseListener (this);
}

//==============================================================================
void WidgetInspectorTabMIDI::updateFromWidgets (const juce::Array<VantorWidget*>* selection, bool valueOnly)
{
    // An empty selection puts the page into a neutral state and returns before any widget is
    // touched. Only controls are changed here, all without notification.
    if (selection == nullptr || selection->isEmpty())
    {
        lblMIDIAssignment.setText ({}, juce::dontSendNotification);
        btnInvert.setToggleState (false, juce::dontSendNotification);
        btnReflect.setToggleState (false, juce::dontSendNotification);
        for (juce::Component* c : { (juce::Component*) &tglMomentaryToLatching, (juce::Component*) &labelMomentaryToLatching,
                                    (juce::Component*) &cbThru, (juce::Component*) &lblThru, (juce::Component*) &cbBehavior })
            c->setEnabled (false);
        cbFollowHardware.setToggleState (false, juce::dontSendNotification);
        cbCCControlMode.setSelectedItemIndex (0, juce::dontSendNotification);
        return;
    }

    // With several widgets the page keeps showing what it showed before.
    if (selection->size() > 1)
        return;

    auto& w = *selection->getFirst();
    // One copy serves the whole refresh, so the message and the device read from it belong
    // together even if learning stores a new assignment in the meantime.
    const auto assignment = assignmentOf (w);

    // The light refresh covers the text and what hangs on the assignment. Inversion, "Sync", the
    // behaviour and the latching switch do not follow from the message and keep what they show.
    if (valueOnly)
    {
        juce::String text = w.getAssignmentText();

        if (text.isNotEmpty())
        {
            cbThru.setEnabled (true);
            cbFollowHardware.setEnabled (isController (assignment.message));
        }
        else
        {
            text = noAssignmentText;
            cbThru.setEnabled (false);
            cbFollowHardware.setEnabled (false);
        }

        lblMIDIAssignment.setText (text, juce::dontSendNotification);
        // Has to come after the lines above, because it settles the enabled states of Thru and
        // follow-hardware again from the assignment. It asks the panel for the single widget and
        // does not use the selection passed in.
        refreshDependentControls();
        return;
    }

    const auto shown = w.getAssignmentText();
    lblMIDIAssignment.setText (shown.isNotEmpty() ? shown : juce::String (noAssignmentText), juce::dontSendNotification);
    btnInvert.setToggleState (w.valueState().getModel().isMidiInverted(), juce::dontSendNotification);
    btnReflect.setToggleState (w.binding().isReflectingMidi(), juce::dontSendNotification);

    // A stored behaviour outside the choices shows "None" and is stored back as -1
    // when the asynchronous change arrives.
    cbBehavior.setEnabled (true);
    // With two choices, 0 and 1 are selected as they are, while -1 or 2 falls to the id 0 and
    // shows the "None" text. If the selection really changes, comboBoxChanged runs after this
    // refresh has ended, writes the index into the model and marks the gig changed.
    const int behaviour = w.valueState().getModel().getMoveBehaviour();
    if (behaviour >= 0 && behaviour < cbBehavior.getNumItems())
        cbBehavior.setSelectedItemIndex (behaviour, juce::sendNotificationAsync);
    else
        cbBehavior.setSelectedId (0, juce::sendNotificationAsync);

    cbCCControlMode.setSelectedItemIndex (w.valueState().getModel().getRelativeMode(), juce::dontSendNotification);

    // Without a device name the switch is shown off whatever w.midiThru holds; the widget's flag
    // itself is not altered at this point.
    const bool hasDevice = assignment.device.isNotEmpty();
    cbThru.setEnabled (hasDevice);
    lblThru.setEnabled (hasDevice);
    cbThru.setToggleState (hasDevice && w.midiThru, juce::dontSendNotification);

    // The cast is null for widgets that are not buttons. They get a disabled switch that keeps its
    // last position, since there is no state to read.
    auto* button = dynamic_cast<VantorButton*> (&w);
    tglMomentaryToLatching.setEnabled (button != nullptr);
    labelMomentaryToLatching.setEnabled (button != nullptr);
    if (button != nullptr)
        tglMomentaryToLatching.setToggleState (button->usesMomentaryToLatching(), juce::dontSendNotification);
}

// Does more than redraw. For a widget whose message is no controller, the Value page clears
// followHardware, and refreshControlMode sets the relative mode to 0 unless an alias decides it.
// For a widget without an assignment, Thru is switched off. Call it after every step that may
// change the assignment, or the widget keeps settings that its message cannot support.
void WidgetInspectorTabMIDI::refreshDependentControls()
{
    refreshControlMode();
    panel.getValuePage().refreshHardwareDependentControls();
    refreshPolarity();

    auto* w = panel.getSingleWidget();
    if (w == nullptr)
        return;

    if (assignmentOf (*w).identity.isNotEmpty())
    {
        cbThru.setEnabled (true);
        lblThru.setEnabled (true);
        cbThru.setToggleState (w->midiThru, juce::dontSendNotification);
    }
    else
    {
        // Thru must not outlast the assignment, so it is cleared in the widget and not only in the
        // switch; otherwise the next assignment would inherit it.
        w->setThru (false, false);
        cbThru.setToggleState (false, juce::dontSendNotification);
        cbThru.setEnabled (false);
        lblThru.setEnabled (false);
    }
}

// Three cases are told apart: a controller assigned directly lets the user choose the mode, an
// alias takes the mode from the rig and disables the box, and anything else is "Absolute".
void WidgetInspectorTabMIDI::refreshControlMode()
{
    auto* w = panel.getSingleWidget();
    if (w == nullptr)
        return;

    const bool cc = isController (assignmentOf (*w).message);
    const bool alias = w->rigId != 0;
    const bool enabled = cc && ! alias;

    cbCCControlMode.setEnabled (enabled);
    labelRelativeMode.setEnabled (enabled);

    if (enabled)
    {
        cbCCControlMode.setSelectedItemIndex (w->valueState().getModel().getRelativeMode(), juce::dontSendNotification);
    }
    else if (alias)
    {
        // The rig's item decides the mode; an alias the rig leaves unmapped changes nothing.
        if (auto* item = currentRigControl (panel.getContext(), w->rigId))
        {
            // The rig's mode is written into the widget as well, so that the model agrees with
            // what the disabled box shows.
            w->valueState().getModel().setRelativeMode (item->controlMode);
            cbCCControlMode.setSelectedItemIndex (item->controlMode, juce::dontSendNotification);
        }
    }
    else
    {
        // Only a controller can be relative.
        cbCCControlMode.setSelectedItemIndex (0, juce::dontSendNotification);
        w->valueState().getModel().setRelativeMode (0);
    }
}

// Polarity is a property of the rig's item and not of the widget. A widget without an alias, or
// with one that the current rig does not map, therefore shows as normal.
void WidgetInspectorTabMIDI::refreshPolarity()
{
    auto* w = panel.getSingleWidget();
    if (w == nullptr)
        return;

    auto* item = currentRigControl (panel.getContext(), w->rigId);
    const bool reversed = item != nullptr && item->rigItemPolarityOption == 1;
    btnPolarity.setToggleState (reversed, juce::dontSendNotification);
    btnPolarity.setTooltip (juce::String ("Controller polarity is ") + (reversed ? "reversed" : "normal"));
}

//==============================================================================
void WidgetInspectorTabMIDI::clickReflect (VantorWidget* w)
{
    // A click has three outcomes. It switches the feedback off, it takes the output which the rig
    // already associates with the input device, or it asks with a menu and lets the rig remember
    // the answer.
    if (w == nullptr)
        return;

    const auto device = assignmentOf (*w).device;
    // Keeps the output, the remembered value, the reflecting flag and the button in step. The
    // output is in place before reflecting is switched on. "Clear" goes through the same steps by
    // hand.
    auto setReflect = [&] (const juce::String& output, bool on)
    {
        w->binding().setReflectedMidiOutput (output);
        w->binding().forgetLastReflectedValue();
        w->binding().setReflectingMidi (on);
        btnReflect.setToggleState (on, juce::dontSendNotification);
    };

    // The toggle state is read as it was before the click, so "on" means that this click switches
    // the feedback off. Without an input device there is nothing to find an output for, and the
    // result is also "off".
    if (btnReflect.getToggleState() || device.isEmpty())
    {
        setReflect ({}, false);
        return;
    }

    const auto outputs = midiOutputNames (panel.getContext());
    auto* rig = currentRig (panel.getContext());

    if (rig != nullptr)
    {
        const auto associated = rig->getAssociatedMidiOutput (device, {}, outputs);
        if (associated.isNotEmpty())
        {
            setReflect (associated, true);
            return;
        }
    }

    // The rig keeps no output for this input yet: the performer picks one.
    juce::PopupMenu menu;
    // Ids are the index plus one, because 0 is the answer of a dismissed menu. With two outputs
    // the ids are 1 and 2, and choosing 2 gives outputs[1]. The range test after the menu turns
    // away both 0 and the -1 of "Cancel".
    for (int i = 0; i < outputs.size(); ++i)
        menu.addItem (i + 1, outputs[i]);
    if (! outputs.isEmpty())
        menu.addSeparator();
    menu.addItem (-1, "Cancel");

    const int chosen = showMenu (menu, btnReflect);

    if (chosen >= 1 && chosen <= outputs.size())
    {
        const auto output = outputs[chosen - 1];
        setReflect (output, true);

        // The choice is kept in the rig and published, so that the lookup above can answer for
        // this device the next time. Without a rig it applies to this widget alone.
        if (rig != nullptr)
        {
            rig->setAssociatedMidiOutput (device, output);
            rig->getOwner().publish();
        }

        showWarningBox ("Info", device + " is now associated with " + output
                                    + " for its output. This can be changed in the Rig Manager.", false);
    }
}

// Copies the current rig's mapping of the chosen alias into the widget, together with the alias
// uid. Dismissing the menu leaves the widget as it was.
void WidgetInspectorTabMIDI::chooseControlAlias (VantorWidget& w)
{
    auto* rigs = MIDIControlListener::hostOf (panel.getContext()).getApplicationRigManager();
    juce::Array<RigAliasEntry> aliases;
    if (rigs != nullptr)
        collectRigAliasesSorted (aliases, rigs->getControlAliases());

    juce::PopupMenu menu;

    // An entry explains why there is nothing to choose. Its result is ignored, so clicking it does
    // the same as dismissing the menu.
    if (aliases.isEmpty())
    {
        menu.addItem (1, "No controls defined in the Rig Manager");
        showMenu (menu, btnSelectMIDIControl);
        return;
    }

    // Items are numbered by their place: a uid read from a file may not fit a menu id.
    for (int i = 0; i < aliases.size(); ++i)
    {
        juce::uint64 uid = 0;
        juce::String name;
        getRigAliasEntry (aliases, i, uid, name);
        menu.addItem (i + 1, name);
    }

    const int chosen = showMenu (menu, btnSelectMIDIControl);
    if (chosen < 1 || chosen > aliases.size())
        return;

    juce::uint64 uid = 0;
    juce::String name;
    getRigAliasEntry (aliases, chosen - 1, uid, name);
    // The list of aliases belongs to the rig manager but the mapping to the current rig, so an
    // alias offered in the menu may have no item here. The widget then keeps its assignment.
    auto* item = currentRigControl (panel.getContext(), uid);
    if (item == nullptr)
        return;

    w.assignMidiMessage (messageOfRigItem (item->midiData), item->midiMessage, item->midiDevice, uid,
                         nullptr, nullptr, false);
    // A full refresh, because the text, the control mode, the polarity and Thru can all differ
    // under the new assignment.
    panel.refreshFromSelection (false);
}

// w is null unless the panel has a single widget, so the branches that edit test it first. "Learn"
// is the one that goes by the panel's whole selection.
void WidgetInspectorTabMIDI::buttonClicked (juce::Button* button)
{
    auto* w = panel.getSingleWidget();

    if (button == &btnLearnMidi)
    {
        panel.stopParameterLearn();

        auto* listener = panel.getMidiControlListener();
        // Learning that is already running can be stopped even after the selection has gone. With
        // neither a selection nor learning there is nothing to toggle, and the button is put back
        // to "off".
        if (panel.getSelectedWidgets() != nullptr || (listener != nullptr && listener->isLearning()))
            panel.toggleMidiLearn();
        else
            setLearnShown (false);

        refreshDependentControls();
    }
    else if (button == &btnClearMIDI)
    {
        if (w != nullptr)
        {
            // The feedback is taken down along with the assignment, since its output was chosen
            // for that assignment's device. The refresh must come last: it reads the assignment
            // now cleared and switches Thru and the relative mode accordingly.
            w->binding().setReflectedMidiOutput ({});
            w->binding().forgetLastReflectedValue();
            w->binding().setReflectingMidi (false);
            btnReflect.setToggleState (false, juce::dontSendNotification);
            MIDIControlListenerCallback::clearAssignment (*w);
            w->followHardware = false;
            refreshDependentControls();
        }
    }
    else if (button == &tglMomentaryToLatching)
    {
        // Casting a null w gives null too, so this one test covers both a missing widget and one
        // that is not a button.
        if (auto* b = dynamic_cast<VantorButton*> (w))
            b->setMomentaryToLatching (tglMomentaryToLatching.getToggleState());
    }
    else if (button == &btnReflect)
    {
        clickReflect (w);
    }
    else if (button == &btnInvert)
    {
        // The button is flipped by hand first, and the new state is then stored: from "off", the
        // model receives true.
        btnInvert.setToggleState (! btnInvert.getToggleState(), juce::dontSendNotification);
        if (w != nullptr)
            w->valueState().getModel().setMidiInverted (btnInvert.getToggleState());
    }
    else if (button == &btnEditMidi)
    {
        panel.stopParameterLearn();

        // Learning writes the assignment from a MIDI thread, so it is ended before the manual
        // editor starts to work on the same assignment.
        if (auto* listener = panel.getMidiControlListener(); listener != nullptr && listener->isLearning())
            listener->stopLearning();

        // The listener is asked again after the stop, so "Learn" shows its actual state and not an
        // assumed one.
        auto* listener = panel.getMidiControlListener();
        setLearnShown (listener != nullptr && listener->isLearning());
        btnEditMidi.setToggleState (false, juce::dontSendNotification);

        if (w != nullptr)
        {
            editMidiAssignmentManually (w, MIDIControlListener::hostOf (panel.getContext()));
            refreshDependentControls();
        }
    }
    else if (button == &cbFollowHardware)
    {
        if (w != nullptr)
        {
            w->followHardware = cbFollowHardware.getToggleState();
            // The Value page must hear of this at once: following the hardware disables its
            // ignore-variations and reset-on-activation switches and renames the behaviour label
            // here.
            panel.getValuePage().setFollowHardwareMode (w->followHardware);
        }
    }
    else if (button == &cbThru)
    {
        if (w != nullptr)
            w->setThru (cbThru.getToggleState(), false);
    }
    else if (button == &btnPolarity)
    {
        // The widget has no polarity of its own to change, so the click only explains where it is
        // set.
        warnWithDontShowAgain ("ControllerPolarity", "Controller Polarity",
                               "You can reverse the polarity of a MIDI controller such as a sustain pedal by adding that control "
                               "to the Rig Manager and referring to it by its alias name.");
    }
    else if (button == &btnSelectMIDIControl)
    {
        if (w != nullptr)
            chooseControlAlias (*w);
    }

    InspectorPageControls::markGigChanged (panel.getContext());
}

// The index of the choice is the model's own number. An index of -1 means that nothing is selected
// and is stored like the others. Besides the user's choices, the asynchronous selection made in
// updateFromWidgets arrives here.
void WidgetInspectorTabMIDI::comboBoxChanged (juce::ComboBox* box)
{
    if (auto* w = panel.getSingleWidget())
    {
        const int index = box->getSelectedItemIndex();

        if (box == &cbBehavior)
            w->valueState().getModel().setMoveBehaviour (index);
        else if (box == &cbCCControlMode)
            w->valueState().getModel().setRelativeMode (index);
    }

    InspectorPageControls::markGigChanged (panel.getContext());
}

// Shift and double-click on the assignment text acts as a click on "Edit". The component is
// compared because double-clicks on the page itself end up here as well.
void WidgetInspectorTabMIDI::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (e.eventComponent == &lblMIDIAssignment && e.mods.isShiftDown())
        buttonClicked (&btnEditMidi);
}

//==============================================================================
void WidgetInspectorTabMIDI::PolarityButton::paintButton (juce::Graphics& g, bool, bool down)
{
    // Holding the button down shows the reversed look as feedback, without touching the toggle
    // state.
    const bool reversed = getToggleState() || down;
    const auto bright = juce::Colour (0xfff5f5f5), dark = juce::Colour (0xff4a4a4a);
    // For a button of 40 by 18 the reduced area is 36 by 14, so half is 18, bar about 2.3 and size
    // 12. Taking the smaller side keeps the signs square, and the minimum of 2 keeps the bars
    // visible on a very low button.
    auto area = getLocalBounds().toFloat().reduced (2.0f);
    const float half = area.getWidth() / 2.0f;
    const float bar = juce::jmax (2.0f, area.getHeight() / 6.0f);
    const float size = juce::jmin (half, area.getHeight()) - 2.0f;

    // removeFromLeft also shrinks area to the right half, which is what the minus is then centred
    // in, so these two lines cannot change places.
    auto plus = area.removeFromLeft (half).withSizeKeepingCentre (size, size);
    auto minus = area.withSizeKeepingCentre (size, size);

    g.setColour (reversed ? dark : bright);
    g.fillRect (plus.withSizeKeepingCentre (size, bar));
    g.fillRect (plus.withSizeKeepingCentre (bar, size));

    g.setColour (reversed ? bright : dark);
    g.fillRect (minus.withSizeKeepingCentre (size, bar));
}

void WidgetInspectorTabMIDI::paint (juce::Graphics& g)
{
    g.setColour (ruleColour);
    // The line lies between the assignment row, which ends at 24, and the settings, which begin at
    // 36.
    g.fillRect (0, 28, getWidth(), 1);
}

// Only the first row follows the width: the text takes up the slack and the buttons keep their
// distance from the right edge. At a width of 600 this gives the constructor's own numbers, such
// as 423 for the text and 554 for "Clear", so a change there has to be made here too.
void WidgetInspectorTabMIDI::resized()
{
    const int w = getWidth();
    lblMIDIAssignment.setBounds (52, 6, w - 177, 18);
    pnlSelectControl.setBounds (w - 116, 10, 18, 10);
    btnSelectMIDIControl.setBounds (pnlSelectControl.getBounds());
    btnEditMidi.setBounds (w - 88, 6, 38, 18);
    btnClearMIDI.setBounds (w - 46, 6, 38, 18);
}
