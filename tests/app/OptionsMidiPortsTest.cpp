/*
 * Drives the options window's MIDI Ports page over injected port names and checks that each tick
 * takes effect at once. The tests set the injected devices before start(), build an OptionsDialog
 * on the running engine context, and click or toggle rows in its input and output lists. The
 * outcome is then read from several sides: the page, the device manager, the ports actually open
 * and the stored options. One test also restarts the system, the other loads a rig to light the
 * clock column.
 */
#include "GlobalsOnJack.h"

#include "app/Globals.h"
#include "midicontrol/RigManager.h"
#include "options/OptionsDialog.h"
#include "options/OptionsMidiPortManager.h"

#include "Screenshot.h"

namespace
{
/** The options window's MIDI Ports page over injected MIDI ports. */
struct OptionsMidiPorts : public kvtest::GlobalsOnJack
{
    // The tests compare whole port lists, so JACK's own MIDI ports must not mix with the injected
    // names.
    OptionsMidiPorts()   { offerJackMidiPorts = false; }

    static OptionsMidiPortManager& portsPage (OptionsDialog& d)
    {
        // Page 6 has to be the MIDI Ports page; the clock test shows it by the same index.
        return *dynamic_cast<OptionsMidiPortManager*> (d.getPage (6));
    }

    static int rowOf (MidiSelectorListBox& list, const juce::String& name)
    {
        return list.getDeviceNames().indexOf (name);
    }

    juce::String excludedPortsXml()
    {
        auto xml = options.getXmlValue (OptionKeys::disabledMIDIDevices);
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("<none>");
    }
};
} // namespace

TEST_F (OptionsMidiPorts, TicksExcludeAndIncludeAtOnceAndTheExclusionOutlivesARestart)
{
    midi->setInputDevices ({ "Keys", "Pads" });
    midi->setOutputDevices ({ "Synth", "Lights" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    {
        // The dialog lives in a block of its own, so it is gone before the shutdown below takes
        // away the system it was built on.
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        auto& page = portsPage (d);
        auto& inputs = page.getInputList();
        auto& outputs = page.getOutputList();
        EXPECT_EQ (inputs.getDeviceNames(), juce::StringArray ({ "Keys", "Pads", "Local KV Port" }));
        EXPECT_EQ (outputs.getDeviceNames(), juce::StringArray ({ "Synth", "Lights" }));

        // A click on the name only selects; a click on the tick box excludes at once.
        inputs.clickRow (rowOf (inputs, "Keys"), 100);
        EXPECT_TRUE (g->getDeviceManager().isMidiInputEnabled ("Keys"));
        // The second argument is the x position: 5 falls on the tick box, 100 above on the name.
        inputs.clickRow (rowOf (inputs, "Keys"), 5);
        EXPECT_FALSE (g->getDeviceManager().isMidiInputEnabled ("Keys"));
        EXPECT_FALSE (midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
        EXPECT_FALSE (page.isMidiDeviceEnabled ("Keys", true));

        outputs.toggleRow (rowOf (outputs, "Lights"));
        EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" }));
        // Both directions share one element and differ by tag, so an input and an output of the
        // same name can be told apart.
        EXPECT_EQ (excludedPortsXml(),
                   "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Keys\"/><OUTPUTDEVICE name=\"Lights\"/></DISABLED_MIDI_PORTS>");

        // Ticking again includes at once.
        inputs.toggleRow (rowOf (inputs, "Keys"));
        EXPECT_TRUE (g->getDeviceManager().isMidiInputEnabled ("Keys"));
        EXPECT_TRUE (midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));

        // The local port is refused with a warning and stays open.
        juce::StringArray boxes;
        answer = [&] (const DialogService::Request& r) { boxes.add (r.title + ": " + r.message); return 0; };
        inputs.toggleRow (rowOf (inputs, "Local KV Port"));
        EXPECT_EQ (boxes, juce::StringArray ({ "MIDI Ports: The Local KV MIDI port cannot be disabled" }));
        EXPECT_TRUE (page.isMidiDeviceEnabled ("Local KV Port", true));
        EXPECT_TRUE (g->getDeviceManager().isMidiInputEnabled ("Local KV Port"));
        // Replaces the handler before the block ends, since the one above refers to the local
        // boxes.
        answer = [] (const DialogService::Request&) { return 0; };
    }

    // The exclusion of "Lights" is kept across a restart of the system.
    Globals::shutdown();
    Globals::resetAfterShutdownForTesting();
    g = start();
    ASSERT_NE (g, nullptr);
    EXPECT_TRUE (g->isMidiPortDisabled ("Lights", false));
    // The stored exclusion is applied as the ports are opened, not just shown on the page:
    // "Lights" is offered again but stays closed.
    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" }));
    {
        OptionsDialog d (Globals::getInstance()->getEngineContext());
        auto& page = portsPage (d);
        EXPECT_FALSE (page.isMidiDeviceEnabled ("Lights", false));
        EXPECT_TRUE (page.isMidiDeviceEnabled ("Keys", true));
    }
}

TEST_F (OptionsMidiPorts, TheClockColumnFollowsTheCurrentRigForEnabledInputsOnly)
{
    midi->setInputDevices ({ "Keys", "Clock Box" });
    midi->setOutputDevices ({});
    auto* g = start();
    ASSERT_NE (g, nullptr);
    ASSERT_NE (g->getRigManager(), nullptr);

    // Each RIG_ITEM ties a device uid to a port: uid 1 is on "Clock Box" and responds to the
    // clock, uid 2 is on "Keys" and does not. With currentRig 0 being "Stage", just "Clock Box"
    // should light up.
    auto rig = juce::parseXML ("<RIG_SETUP currentRig=\"0\"><DEVICE uid=\"1\" data=\"Clock\"/><DEVICE uid=\"2\" data=\"Keyboard\"/>"
                               "<RIG name=\"Stage\"><DEVICE>"
                               "<RIG_ITEM type=\"1\" nameUid=\"1\" midiDevice=\"Clock Box\" respondsToMidiClock=\"1\"/>"
                               "<RIG_ITEM type=\"1\" nameUid=\"2\" midiDevice=\"Keys\" respondsToMidiClock=\"0\"/>"
                               "</DEVICE></RIG></RIG_SETUP>");
    g->getRigManager()->restoreFromXml (*rig);

    OptionsDialog d (Globals::getInstance()->getEngineContext());
    d.setSize (680, OptionsDialog::openHeight);
    d.showPage (6);
    auto& page = portsPage (d);
    auto& inputs = page.getInputList();
    ASSERT_TRUE (inputs.hasClockColumn());
    EXPECT_FALSE (page.getOutputList().hasClockColumn());

    EXPECT_TRUE (inputs.isClockLit (rowOf (inputs, "Clock Box")));
    EXPECT_FALSE (inputs.isClockLit (rowOf (inputs, "Keys")));
    // No rig item names the local port, so it has no clock to show.
    EXPECT_FALSE (inputs.isClockLit (rowOf (inputs, "Local KV Port")));
    kvtest::saveScreenshot (d, "options-midiports-clock-lit");

    inputs.toggleRow (rowOf (inputs, "Clock Box"));
    // The rig still has respondsToMidiClock set for this port; excluding it is enough to put the
    // light out.
    EXPECT_FALSE (inputs.isClockLit (rowOf (inputs, "Clock Box"))) << "an excluded port's clock is unlit";
    kvtest::saveScreenshot (d, "options-midiports-clock-unlit");

    // No output ports: the output list says so.
    EXPECT_EQ (page.getOutputList().getNumRows(), 0);
    inputs.toggleRow (rowOf (inputs, "Clock Box"));
}
