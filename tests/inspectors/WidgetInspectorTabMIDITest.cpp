// The inspector's MIDI page: learning a widget's controller from an injected MIDI input
// (on a thread of its own, as a device delivers it) with the assignment shown when the
// message thread hears of it, the controls that follow the learned message, Clear,
// INVERT, Sync with its output menu, Thru, the behaviour choice, and the gig marked
// changed by every click.

#include "../widgets/RecordingWidgetHost.h"
#include "InjectedMidiBackend.h"
#include "Screenshot.h"
#include "WidgetInspectorFixture.h"

#include "base/DialogService.h"
#include "inspectors/WidgetInspectorTabMIDI.h"
#include "midicontrol/MIDIControlListener.h"
#include "midicontrol/MidiControlHost.h"
#include "midicontrol/RigManager.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "widgets/VantorButton.h"

#include <thread>

using kvtest::InspectorFixture;

namespace
{
/** A MIDI device layer with injected ports, built before the inspector that uses it. */
struct InjectedMidiDevices
{
    std::shared_ptr<kvtest::InjectedMidiBackend> midi = std::make_shared<kvtest::InjectedMidiBackend>();
    KVAudioDeviceManager devices;

    /** The engine's device layer runs the manual device, so that its rackspaces switch
        (a learned widget's rackspace is then the active one). */
    InjectedMidiDevices()
    {
        devices.addAudioDeviceType (std::make_unique<kvtest::ManualAudioIODeviceType> (2, 2));
        devices.setCurrentAudioDeviceType (kvtest::ManualAudioIODeviceType::typeName, false);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = setup.inputDeviceName = kvtest::ManualAudioIODeviceType::deviceName;
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
        setup.inputChannels.setRange (0, 2, true);
        setup.outputChannels.setRange (0, 2, true);
        devices.setAudioDeviceSetup (setup, false);
    }
};

struct MidiPageFixture : public InjectedMidiDevices,
                         public InspectorFixture
{
    kvtest::RecordingWidgetHost host;   // what a learned widget reflects goes to it
    MIDIControlListener& listener = env.midiControlListener;
    juce::StringArray menuItems;
    int menuAnswer = 0;

    MidiPageFixture()
        : InspectorFixture (&devices)
    {
        midi->setInputDevices ({ "Keys" });
        midi->setOutputDevices ({ "Lights", "Keys Out" });
        devices.setMidiBackend (midi);
        devices.setMidiInputEnabled ("Keys", true);
        devices.addMidiInputDeviceCallback ({}, &listener);

        panel.getMidiPage().showMenu = [this] (juce::PopupMenu& menu, juce::Component&)
        {
            menuItems.clear();
            for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
                if (! i.getItem().isSeparator)
                    menuItems.add (i.getItem().text);
            return menuAnswer;
        };

        // The inspector shows while the panels are edited.
        knob->setEditMode (true);
        other->setEditMode (true);

        env.gig->setChangedFlag (false);
        panel.showPage (1);
    }

    ~MidiPageFixture() override
    {
        if (listener.isLearning())
            listener.stopLearning();
        devices.removeMidiInputDeviceCallback ({}, &listener);
    }

    juce::Button& button (const char* name) const { return *find<juce::Button> (name); }

    /** A click as the mouse makes it (delivered by the message loop). */
    void click (const char* name)
    {
        button (name).triggerClick();
        kvtest::pump (20);
    }
    bool enabled (const char* name) const         { return find (name)->isEnabled(); }
    juce::String assignment()                     { return panel.getMidiPage().getAssignmentShown(); }

    /** Sends from the injected input on a thread of its own, as a device does. */
    void play (const juce::MidiMessage& m)
    {
        std::thread device ([&] { EXPECT_TRUE (midi->sendFromInput ("Keys", m)); });
        device.join();
    }
};
} // namespace

TEST_F (MidiPageFixture, LearningFromAnInputShowsTheAssignmentAndItsControls)
{
    select ({ other });
    EXPECT_EQ (assignment(), WidgetInspectorTabMIDI::noAssignmentText);
    EXPECT_FALSE (enabled ("cbThru"));
    EXPECT_FALSE (enabled ("cbFollowHardware"));
    EXPECT_FALSE (enabled ("cbCCControlMode"));

    click ("btnLearnMidi");
    EXPECT_TRUE (listener.isLearning());
    EXPECT_TRUE (button ("btnLearnMidi").getToggleState());

    // The assignment is made on the input's thread; the page shows it once the message
    // thread has heard of it.
    play (juce::MidiMessage::controllerEvent (3, 21, 100));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return assignment() != WidgetInspectorTabMIDI::noAssignmentText; }));
    EXPECT_TRUE (assignment().contains ("Keys")) << assignment();
    EXPECT_TRUE (enabled ("cbThru"));
    EXPECT_TRUE (enabled ("cbFollowHardware"));
    EXPECT_TRUE (enabled ("cbCCControlMode"));

    // Learn again ends learning; the controller then drives the widget.
    click ("btnLearnMidi");
    EXPECT_FALSE (listener.isLearning());
    EXPECT_FALSE (button ("btnLearnMidi").getToggleState());
    play (juce::MidiMessage::controllerEvent (3, 21, 0));
    play (juce::MidiMessage::controllerEvent (3, 21, 127));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return other->currentValue() > 0.99f; }));

    // Learning moves with the selection to another single widget, and stops with none.
    click ("btnLearnMidi");
    select ({ knob });
    EXPECT_EQ (listener.getLearnTarget(), knob);
    select ({});
    EXPECT_FALSE (listener.isLearning());
    EXPECT_FALSE (button ("btnLearnMidi").getToggleState());
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());

    // A note: no control mode, no following, relative mode back to absolute.
    knob->valueState().getModel().setRelativeMode (3);
    select ({ knob });
    click ("btnLearnMidi");
    play (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return assignment() != WidgetInspectorTabMIDI::noAssignmentText; }));
    click ("btnLearnMidi");
    EXPECT_FALSE (enabled ("cbCCControlMode"));
    EXPECT_FALSE (enabled ("cbFollowHardware"));
    EXPECT_EQ (knob->valueState().getModel().getRelativeMode(), 0);

    // Clear: the assignment, reflection and following go.
    select ({ other });
    other->followHardware = true;
    click ("btnClearMIDI");
    EXPECT_FALSE (other->isAssigned());
    EXPECT_FALSE (other->followHardware);
    EXPECT_EQ (assignment(), WidgetInspectorTabMIDI::noAssignmentText);
    EXPECT_FALSE (enabled ("cbThru"));
}

TEST_F (MidiPageFixture, SyncInvertThruAndTheChoices)
{
    select ({ other });
    click ("btnLearnMidi");
    play (juce::MidiMessage::controllerEvent (1, 7, 64));
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return other->isAssigned(); }));
    click ("btnLearnMidi");
    select ({ knob });
    select ({ other });

    // Sync without an output for the input: the outputs menu; Cancel changes nothing.
    menuAnswer = -1;
    click ("btnReflect");
    EXPECT_EQ (menuItems, juce::StringArray ({ "Lights", "Keys Out", "Cancel" }));
    EXPECT_FALSE (other->binding().isReflectingMidi());
    EXPECT_FALSE (button ("btnReflect").getToggleState());

    // The second output: stored, with the Info box.
    menuAnswer = 2;
    juce::StringArray boxes;
    {
        DialogService::ScopedHandler answers (0);
        click ("btnReflect");
        for (auto& r : answers.getRequests())
            boxes.add (r.title + ": " + r.message);
    }
    EXPECT_TRUE (other->binding().isReflectingMidi());
    EXPECT_EQ (other->binding().getReflectedMidiOutput(), "Keys Out");
    EXPECT_TRUE (button ("btnReflect").getToggleState());
    ASSERT_EQ (boxes.size(), 1);
    EXPECT_EQ (boxes[0], "Info: Keys is now associated with Keys Out for its output. This can be changed in the Rig Manager.");

    // Clicked while on: reflection off and the output forgotten.
    click ("btnReflect");
    EXPECT_FALSE (other->binding().isReflectingMidi());
    EXPECT_TRUE (other->binding().getReflectedMidiOutput().isEmpty());

    click ("btnInvert");
    EXPECT_TRUE (other->valueState().getModel().isMidiInverted());
    EXPECT_TRUE (button ("btnInvert").getToggleState());

    click ("cbThru");
    EXPECT_TRUE (other->midiThru);

    auto& behaviour = *find<juce::ComboBox> ("cbBehavior");
    behaviour.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (other->valueState().getModel().getMoveBehaviour(), 1);
    auto& mode = *find<juce::ComboBox> ("cbCCControlMode");
    mode.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (other->valueState().getModel().getRelativeMode(), 2);

    // A stored behaviour outside the choices shows "None" and is stored back as -1.
    other->valueState().getModel().setMoveBehaviour (5);
    select ({ knob });
    select ({ other });
    kvtest::pump (50);
    EXPECT_EQ (behaviour.getSelectedId(), 0) << "shows \"None\"";
    EXPECT_EQ (other->valueState().getModel().getMoveBehaviour(), -1);

    // Buttons may turn a momentary control into a latching one; knobs may not.
    EXPECT_FALSE (enabled ("tglMomentaryToLatching"));
    auto* pad = dynamic_cast<VantorButton*> (addWidget (VantorWidget::button));
    select ({ pad });
    ASSERT_TRUE (enabled ("tglMomentaryToLatching"));
    click ("tglMomentaryToLatching");
    EXPECT_TRUE (pad->usesMomentaryToLatching());

    // With no widget selected a click changes nothing but still marks the gig.
    select ({});
    env.gig->setChangedFlag (false);
    click ("btnInvert");
    EXPECT_TRUE (env.gig->hasChangedSinceSaved());
    EXPECT_TRUE (other->valueState().getModel().isMidiInverted());
}

namespace
{
/** The application's rig setup as the page reaches it. */
struct RigApplication : MidiControlHost
{
    RigManager rigs;
    RigManager* getApplicationRigManager() override   { return &rigs; }
};
} // namespace

// The alias button offers the rig's control aliases by name; choosing one that the
// current rig maps assigns the widget to that control, which then decides the shown
// name, the control mode and the polarity. Sync uses the output the rig associates
// with the input, and records one picked from the menu.
TEST_F (MidiPageFixture, ControlAliasesOfTheCurrentRig)
{
    RigApplication app;
    listener.attachHost (app);
    struct Restore { MIDIControlListener& l; ~Restore() { l.detachHost(); } } restore { listener };
    select ({ knob });

    menuAnswer = 1;
    click ("btnSelectMIDIControl");
    EXPECT_EQ (menuItems, juce::StringArray ({ "No controls defined in the Rig Manager" }));
    EXPECT_FALSE (knob->isAssigned());

    // Sustain: CC 64 on channel 1 of "Keys" (status in the low byte), signed-bit mode,
    // reversed polarity. Expression has no control in the current rig.
    auto xml = juce::parseXML ("<RIG_SETUP currentRig=\"1\"><CONTROL uid=\"9001\" data=\"Sustain\"/>"
                               "<CONTROL uid=\"9002\" data=\"Expression\"/><RIG name=\"Other\"/><RIG name=\"Stage\"><CONTROL>"
                               "<RIG_ITEM type=\"2\" nameUid=\"9001\" midiDevice=\"Keys\" midiMessage=\"Keys: Ch 1 CC 64\" "
                               "midiData=\"16560\" controlMode=\"2\" rigItemPolarityOption=\"1\"/></CONTROL></RIG></RIG_SETUP>");
    ASSERT_NE (xml, nullptr);
    app.rigs.restoreFromXml (*xml);
    app.rigs.markAsApplicationSetup();

    menuAnswer = 0;
    click ("btnSelectMIDIControl");
    EXPECT_EQ (menuItems, juce::StringArray ({ "Expression", "Sustain" })) << "sorted by name";
    EXPECT_FALSE (knob->isAssigned()) << "a dismissed menu changes nothing";

    menuAnswer = 2;
    click ("btnSelectMIDIControl");
    EXPECT_EQ (knob->rigId, 9001u);
    const auto stored = knob->getStoredAssignment();
    EXPECT_EQ (stored.device, "Keys");
    EXPECT_EQ (stored.identity, "Keys: Ch 1 CC 64");
    ASSERT_EQ (stored.message.getRawDataSize(), 3);
    EXPECT_TRUE (stored.message.isControllerOfType (64));
    EXPECT_EQ (assignment(), "Sustain") << "an alias shows its name";
    EXPECT_FALSE (enabled ("cbCCControlMode")) << "the rig's control decides the mode";
    EXPECT_EQ (find<juce::ComboBox> ("cbCCControlMode")->getSelectedItemIndex(), 2);
    EXPECT_EQ (knob->valueState().getModel().getRelativeMode(), 2);
    EXPECT_TRUE (button ("btnPolarity").getToggleState());
    EXPECT_EQ (button ("btnPolarity").getTooltip(), "Controller polarity is reversed");

    // Sync: the menu's choice is recorded in the current rig; the next time Sync is
    // turned on the rig's output is taken at once.
    menuAnswer = 1;
    {
        DialogService::ScopedHandler answers (0);
        click ("btnReflect");
    }
    EXPECT_EQ (knob->binding().getReflectedMidiOutput(), "Lights");
    EXPECT_EQ (app.rigs.getCurrentRig()->findAssociatedMidiOutput ("Keys", {}, { "Lights", "Keys Out" }), "Lights");
    click ("btnReflect");
    EXPECT_FALSE (knob->binding().isReflectingMidi());
    menuItems.clear();
    click ("btnReflect");
    EXPECT_TRUE (menuItems.isEmpty()) << "no menu when the rig knows the output";
    EXPECT_TRUE (knob->binding().isReflectingMidi());
    EXPECT_EQ (knob->binding().getReflectedMidiOutput(), "Lights");
}

TEST_F (MidiPageFixture, Screenshots)
{
    auto* pad = addWidget (VantorWidget::button);
    auto* label = addWidget (VantorWidget::label);
    panel.setSize (1000, 250);

    select ({ knob });
    click ("btnLearnMidi");
    play (juce::MidiMessage::controllerEvent (1, 74, 64));
    EXPECT_TRUE (kvtest::pumpUntil ([&] { return knob->isAssigned(); })) << "the knob learnt the controller";
    kvtest::pump (30);
    EXPECT_TRUE (kvtest::showsDetail (kvtest::snapshotOf (panel)));
    kvtest::saveScreenshot (panel, "widget-inspector-midi-knob-learning");
    click ("btnLearnMidi");

    for (auto [w, name] : { std::pair { knob, "knob" }, { pad, "button" }, { label, "label" } })
    {
        select ({ w });
        kvtest::pump (30);
        const auto picture = kvtest::snapshotOf (panel);
        EXPECT_TRUE (kvtest::showsDetail (picture)) << name;
        EXPECT_TRUE (kvtest::saveScreenshot (picture, juce::String ("widget-inspector-midi-") + name).existsAsFile());
    }
}
