/*
 * Runs the application's global object against injected MIDI ports and checks how its input and
 * output lists follow the devices, the exclusions stored in the options, and shut-down. A test
 * puts device names into midi and stored lists into options, calls start(), then drives the
 * returned object and compares three records: what the ports saw, what the object lists, and what
 * the options hold. Lists meant to shape start-up must be in place before start(). After
 * Globals::shutdown() the pointer from start() is no longer used; only midi and the trace are
 * read.
 */
#include "GlobalsOnJack.h"

#include "app/Globals.h"
#include "base/LifecycleTrace.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"

namespace
{
struct MidiPorts : public kvtest::GlobalsOnJack
{
    // Only the injected ports: the server's own JACK MIDI ports are tested elsewhere.
    MidiPorts()   { offerJackMidiPorts = false; }

    // Collects what the inputs deliver through the device manager.
    struct Listener : public KVMidiInputCallback
    {
        // One entry per message, the device name and the raw bytes in hex without spaces: note 60
        // at velocity 100 on channel 1 from Keys becomes "Keys:903c64".
        juce::StringArray heard;
        void handleIncomingMidiMessage (const juce::String& device, const juce::MidiMessage& m) override
        {
            heard.add (device + ":" + juce::String::toHexString (m.getRawData(), m.getRawDataSize(), 0));
        }
    };

    // Picks the output notes out of the lifecycle trace in the order they were recorded and drops
    // the leading "=", so that tests can compare the rest as plain text.
    static juce::StringArray availabilityNotes (const LifecycleTrace::Recorder& trace)
    {
        juce::StringArray notes;
        for (auto& line : trace.getLines())
            if (line.startsWith ("=MIDI output"))
                notes.add (line.substring (1));
        return notes;
    }

    juce::String excludedPortsXml()
    {
        auto xml = options.getXmlValue (OptionKeys::disabledMIDIDevices);
        return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String ("<none>");
    }

    // Every status message the main panel has shown or still holds, in order.
    static juce::StringArray statusMessages (MainPanel& panel)
    {
        // The displayed message comes before the waiting ones, so the result keeps its order
        // however far the panel has got through its queue.
        juce::StringArray all;
        if (panel.getDisplayedMessage().isNotEmpty())
            all.add (panel.getDisplayedMessage());
        all.addArray (panel.getWaitingMessages());
        return all;
    }
};
} // namespace

TEST_F (MidiPorts, StartUpOpensWhatIsNotExcluded)
{
    options.setValue (OptionKeys::disabledMIDIDevices,
                      "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Pads\"/><OUTPUTDEVICE name=\"Lights\"/></DISABLED_MIDI_PORTS>");
    midi->setInputDevices ({ "Keys", "Pads", "Pedals" });
    midi->setOutputDevices ({ "Synth", "Lights", "Drums" });
    // Drums is not excluded but refuses to open, which separates being listed from being open in
    // the checks below.
    midi->setOutputFails ("Drums", true);

    auto* g = start();
    ASSERT_NE (g, nullptr);

    EXPECT_EQ (g->getMidiInputNames(), juce::StringArray ({ "Keys", "Pedals", "Local KV Port" }));
    EXPECT_EQ (midi->getOpenInputs(), juce::StringArray ({ "Keys", "Pedals" }));
    EXPECT_TRUE (g->getDeviceManager().isMidiInputEnabled ("Local KV Port")) << "the system's own input opens with the rest";
    // The index counts places in the filtered list: Pedals is third among the devices, but with
    // Pads left out it stands at 1. An excluded or unlisted name gives -1.
    EXPECT_EQ (g->getMidiInputDeviceIndex ("Pedals"), 1);
    EXPECT_EQ (g->getMidiInputDeviceIndex ("Pads"), -1);

    EXPECT_EQ (g->getMidiOutputNames(), juce::StringArray ({ "Synth", "Drums" }));
    // Opening goes by the place in the device's own list, where Drums is 2, while
    // getMidiOutputDeviceIndex gives its place in the filtered list, 1. Mixing the two up would
    // open Lights in place of Drums.
    EXPECT_EQ (midi->getRequestedOutputIndexes(), (std::vector<int> { 0, 2 })) << "opened by their device index";
    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" }));
    EXPECT_NE (g->getMidiOutputDevice ("Synth"), nullptr);
    EXPECT_EQ (g->getMidiOutputDevice ("Drums"), nullptr) << "listed, but opening failed";
    EXPECT_EQ (g->getMidiOutputDeviceIndex ("Drums"), 1);
    EXPECT_EQ (g->getMidiOutputDevice ("Lights"), nullptr);
    EXPECT_EQ (g->getMidiOutputDeviceIndex ("Lights"), -1);
    EXPECT_EQ (g->getMidiOutputDevice (""), nullptr);

    // Enabled inputs deliver, under the MIDI lock, to the callbacks registered for them.
    Listener all, keysOnly;
    g->getDeviceManager().addMidiInputDeviceCallback ({}, &all);
    g->getDeviceManager().addMidiInputDeviceCallback ("Keys", &keysOnly);
    EXPECT_TRUE (midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
    EXPECT_TRUE (midi->sendFromInput ("Pedals", juce::MidiMessage::controllerEvent (1, 64, 127)));
    EXPECT_FALSE (midi->sendFromInput ("Pads", juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100))) << "excluded: never opened";
    EXPECT_EQ (all.heard, juce::StringArray ({ "Keys:903c64", "Pedals:b0407f" }));
    EXPECT_EQ (keysOnly.heard, juce::StringArray ({ "Keys:903c64" }));

    g->getDeviceManager().removeMidiInputDeviceCallback ({}, &all);
    g->getDeviceManager().removeMidiInputDeviceCallback ({}, &keysOnly);
    // The count below stays at 2 because the listener for all devices was removed before this
    // message was sent.
    midi->sendFromInput ("Keys", juce::MidiMessage::noteOff (1, 60));
    EXPECT_EQ (all.heard.size(), 2);

    // Shut-down closes every port.
    Globals::shutdown();
    EXPECT_TRUE (midi->getOpenInputs().isEmpty());
    EXPECT_TRUE (midi->getOpenOutputs().isEmpty());
}

TEST_F (MidiPorts, ExcludingAnOutputClosesItAndIncludingReopensItByIndex)
{
    midi->setOutputDevices ({ "Synth", "Lights" });
    auto* g = start();
    ASSERT_NE (g, nullptr);
    // The main panel belongs to a main window, so the window has to exist before getMainPanel() is
    // dereferenced, and it must outlive panel.
    MainWindow window (Globals::getInstance()->getEngineContext());
    auto& panel = *getMainPanel();

    // Recording begins after start(), so the notes from opening the ports at start-up are not
    // among those compared.
    LifecycleTrace::Recorder trace;
    // The second argument tells the direction: false means an output, true an input. The same name
    // can therefore be excluded on one side only.
    g->excludeMidiPort ("Lights", false);

    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Synth" }));
    EXPECT_EQ (g->getMidiOutputDevice ("Lights"), nullptr);
    EXPECT_EQ (g->getMidiOutputNames(), juce::StringArray ({ "Synth" }));
    EXPECT_TRUE (g->isMidiPortDisabled ("Lights", false));
    EXPECT_FALSE (g->isMidiPortDisabled ("lights", false)) << "names compare case-sensitively";
    EXPECT_TRUE (g->hasPortListChanged());
    EXPECT_EQ (excludedPortsXml(), "<DISABLED_MIDI_PORTS><OUTPUTDEVICE name=\"Lights\"/></DISABLED_MIDI_PORTS>");
    // The exclusion has already been written out by the time the call returns; nothing is left
    // pending in the options.
    EXPECT_FALSE (options.needsToBeSaved());

    // Every output was closed and the others opened again; the excluded one is marked
    // unavailable at the end.
    EXPECT_EQ (availabilityNotes (trace), juce::StringArray ({ "MIDI output unavailable: Lights", "MIDI output unavailable: Synth",
                                                               "MIDI output available: Synth", "MIDI output unavailable: Lights" }));

    // Trace and change flag are both reset, so what follows can come only from including the port
    // again.
    trace.clear();
    g->setPortListChanged (false);
    g->includeMidiPort ("Lights", false);

    EXPECT_NE (g->getMidiOutputDevice ("Lights"), nullptr);
    EXPECT_EQ (midi->getRequestedOutputIndexes().back(), 1) << "reopened by its index";
    // Once at start-up and once now. The reopening of the other outputs during the exclusion
    // passed Lights over, or this would be 3.
    EXPECT_EQ (midi->getNumTimesOpened ("Lights"), 2);
    EXPECT_EQ (g->getMidiOutputNames(), juce::StringArray ({ "Synth", "Lights" }));
    EXPECT_TRUE (g->hasPortListChanged());
    EXPECT_EQ (excludedPortsXml(), "<DISABLED_MIDI_PORTS/>");
    // Lights is noted twice: once as it opens along with the others, and once more when the
    // included port itself is marked available.
    EXPECT_EQ (availabilityNotes (trace).joinIntoString ("|"),
               "MIDI output unavailable: Synth|MIDI output available: Synth|MIDI output available: Lights|MIDI output available: Lights");

    settle();
    EXPECT_EQ (statusMessages (panel), juce::StringArray ({ "Excluded: Lights", "Included: Lights" })) << "queued, not shown at once";
}

TEST_F (MidiPorts, ExcludedInputsAreClosedAndStayOutOfTheList)
{
    midi->setInputDevices ({ "Keys", "Pads" });
    midi->setOutputDevices ({ "Synth" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    // The output is excluded before the input, and Keys twice, so that the stored text can show
    // that neither the order of the calls nor a repeated call matters.
    g->excludeMidiPort ("Synth", false);
    g->excludeMidiPort ("Keys", true);
    g->excludeMidiPort ("Keys", true);

    EXPECT_FALSE (g->getDeviceManager().isMidiInputEnabled ("Keys"));
    EXPECT_FALSE (midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1)));
    EXPECT_EQ (excludedPortsXml(),
               "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Keys\"/><OUTPUTDEVICE name=\"Synth\"/></DISABLED_MIDI_PORTS>")
        << "inputs first, each name once";

    // The device poll rebuilds the list from what the service lists now.
    midi->setInputDevices ({ "Pads", "Keys", "Drum Pad" });
    // The update filters the names it is given: Keys is back among the devices but still excluded,
    // so it is left out. "Local KV Port", listed at start-up, is not in the names passed and not
    // in the result.
    g->updateMidiInputDeviceList (midi->getInputDeviceNames());
    EXPECT_EQ (g->getMidiInputNames(), juce::StringArray ({ "Pads", "Drum Pad" }));

    g->includeMidiPort ("Keys", true);
    // Including an input opens it at once, before the next list update puts its name back.
    EXPECT_TRUE (g->getDeviceManager().isMidiInputEnabled ("Keys"));
    g->updateMidiInputDeviceList (midi->getInputDeviceNames());
    EXPECT_EQ (g->getMidiInputNames(), juce::StringArray ({ "Pads", "Keys", "Drum Pad" }));

    // The lists read back from the options as stored.
    g->loadDisabledMidiPorts();
    EXPECT_TRUE (g->isMidiPortDisabled ("Synth", false));
    EXPECT_FALSE (g->isMidiPortDisabled ("Keys", true));
}

// Text that is not XML, or has another root element, excludes nothing. Under the right root the
// usable entries still count: a repeated name does no harm, and an unknown element or an entry
// without a name is passed over.
TEST_F (MidiPorts, UnreadableExcludedPortListsLeaveBothListsEmpty)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);

    struct Case
    {
        const char* stored;
        bool keysExcluded, synthExcluded;
    };

    const Case cases[] = {
        { "not xml at all", false, false },
        { "<OTHER_ELEMENT><INPUTDEVICE name=\"Keys\"/></OTHER_ELEMENT>", false, false },
        { "<DISABLED_MIDI_PORTS><INPUTDEVICE name=\"Keys\"/><INPUTDEVICE name=\"Keys\"/><UNKNOWN name=\"Synth\"/></DISABLED_MIDI_PORTS>", true, false },
        { "<DISABLED_MIDI_PORTS><OUTPUTDEVICE name=\"Synth\"/><INPUTDEVICE/></DISABLED_MIDI_PORTS>", false, true },
    };

    // The cases share one running object, so their order matters: the third excludes Keys and the
    // fourth expects it free again, which shows that loading replaces the earlier lists instead of
    // adding to them.
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        options.setValue (OptionKeys::disabledMIDIDevices, c.stored);
        g->loadDisabledMidiPorts();
        EXPECT_EQ (g->isMidiPortDisabled ("Keys", true), c.keysExcluded);
        EXPECT_EQ (g->isMidiPortDisabled ("Synth", false), c.synthExcluded);
    }
}

// Updating compares by name: an output that vanished is closed, a new one is opened by its index,
// and one present before and after is left alone even if its index moved, as Lights does from 1 to
// 0.
TEST_F (MidiPorts, OutputsFollowTheDeviceListAndAnnounceEachChangeOnce)
{
    midi->setOutputDevices ({ "Synth", "Lights" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    LifecycleTrace::Recorder trace;

    // Synth is unplugged, Drums plugged in; Lights moves to index 0.
    midi->setOutputDevices ({ "Lights", "Drums" });
    g->updateMidiOutputDevices (midi->getOutputDeviceNames());

    EXPECT_EQ (availabilityNotes (trace), juce::StringArray ({ "MIDI output unavailable: Synth", "MIDI output available: Drums" }));
    EXPECT_EQ (midi->getOpenOutputs(), juce::StringArray ({ "Lights", "Drums" }));
    EXPECT_EQ (midi->getNumTimesOpened ("Lights"), 1) << "an open output stays open";
    EXPECT_EQ (midi->getRequestedOutputIndexes().back(), 1);
    EXPECT_EQ (g->getMidiOutputNames(), juce::StringArray ({ "Lights", "Drums" }));
    EXPECT_EQ (g->getMidiOutputDevice ("Synth"), nullptr);

    trace.clear();
    g->updateMidiOutputDevices (midi->getOutputDeviceNames());
    EXPECT_TRUE (availabilityNotes (trace).isEmpty()) << "an unchanged list announces nothing";

    // What is sent reaches the device.
    auto* drums = g->getMidiOutputDevice ("Drums");
    ASSERT_NE (drums, nullptr);
    EXPECT_EQ (drums->getName(), "Drums");
    drums->sendMessageNow (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 90));
    ASSERT_EQ (midi->getSentMessages ("Drums").size(), 1u);
    EXPECT_EQ (midi->getSentMessages ("Drums")[0].getNoteNumber(), 36);

    // Closing all reports each output once; the list of names stays.
    trace.clear();
    g->closeAllMidiOutputs();
    EXPECT_EQ (availabilityNotes (trace), juce::StringArray ({ "MIDI output unavailable: Drums", "MIDI output unavailable: Lights" }));
    EXPECT_TRUE (midi->getOpenOutputs().isEmpty());
    EXPECT_EQ (g->getMidiOutputDevice ("Drums"), nullptr);

    // During shut-down nothing is reported.
    g->updateMidiOutputDevices (midi->getOutputDeviceNames());
    // The update above opened the outputs again, so shut-down has ports to close. Clearing here
    // drops the notes of that opening, and an empty trace afterwards means the closing itself was
    // silent.
    trace.clear();
    Globals::shutdown();
    EXPECT_TRUE (availabilityNotes (trace).isEmpty());
    EXPECT_TRUE (midi->getOpenOutputs().isEmpty());
}

TEST_F (MidiPorts, PortQueriesAreSafeWhileTheListsChange)
{
    midi->setOutputDevices ({ "A", "B", "C" });
    midi->setInputDevices ({ "In" });
    auto* g = start();
    ASSERT_NE (g, nullptr);

    std::atomic<bool> stop { false };
    // Nothing between here and join() may leave the test early, as a failing ASSERT would:
    // destroying a std::thread that is still joinable ends the whole process.
    std::thread reader ([&]
                        {
                            while (! stop)
                            {
                                g->getMidiOutputDeviceIndex ("B");
                                g->getMidiInputDeviceIndex ("In");
                                g->isMidiPortDisabled ("B", false);
                                // The pointer is tested but never followed. Excluding B closes
                                // every output and opens the others again, so the device behind C
                                // may be gone a moment later.
                                if (auto* out = g->getMidiOutputDevice ("C"))
                                    juce::ignoreUnused (out);
                            }
                        });

    for (int i = 0; i < 50; ++i)
    {
        g->excludeMidiPort ("B", false);
        g->includeMidiPort ("B", false);
        g->updateMidiInputDeviceList ({ "In", "Other" });
    }

    stop = true;
    reader.join();
    // Each round ends by including B, so the list must finish complete and in device order.
    EXPECT_EQ (g->getMidiOutputNames(), juce::StringArray ({ "A", "B", "C" }));
}

TEST_F (MidiPorts, RemovingAnAllowedProgramChangeDeviceRewritesTheRest)
{
    options.setValue (OptionKeys::acceptPCFrom,
                      "<ALLOWED_MIDI_PC_DEV><DEVICE name=\"A\"/><DEVICE name=\"B\"/><DEVICE name=\"C\"/></ALLOWED_MIDI_PC_DEV>");
    auto* g = start();
    ASSERT_NE (g, nullptr);

    getAppProperties().removeAllowedPCDevice ("B");
    {
        // The list is read under the MIDI callback lock, and the block releases it before the
        // options are examined.
        const juce::ScopedLock sl (g->getDeviceManager().getMidiCallbackLock());
        EXPECT_EQ (g->getDeviceManager().allowedProgramChangeDevices, juce::StringArray ({ "A", "C" }));
    }

    auto xml = options.getXmlValue (OptionKeys::acceptPCFrom);
    ASSERT_NE (xml, nullptr);
    // The removal reaches the stored option as well as the list in memory, and the remaining
    // devices keep their order.
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<ALLOWED_MIDI_PC_DEV><DEVICE name=\"A\"/><DEVICE name=\"C\"/></ALLOWED_MIDI_PC_DEV>");
}
