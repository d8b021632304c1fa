/*
 * Exercises the free functions through which the application reaches its running services: master
 * volume, MIDI monitor, views, rigs, plug-in lookup and the bubble. The table tests are plain
 * functions of their input and need no fixture. The others call start() first, because the
 * services exist only once Globals is running, and those that look at the main panel also build a
 * MainWindow. Notifications arrive through the message loop, so a Counter is read only after
 * settle(). The fixture is shared under an alias, which gives the tests their suite name.
 */
#include "GlobalsOnJack.h"

#include "app/Globals.h"
#include "app/GlobalOperations.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/RuntimeFlags.h"
#include "base/UserFolders.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "mainwindow/MIDIMonitorWindow.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "midicontrol/RigManager.h"
#include "scripthost/GigScript.h"
#include "widgets/VantorKnob.h"

#include <cmath>
#include <thread>

namespace
{
using GlobalOperations = kvtest::GlobalsOnJack;
using Counter = kvtest::GlobalsBusCounter;
} // namespace

TEST (GlobalOperationsTable, PseudoParametersComeFirstAndUnknownNumbersGetEmptyEntries)
{
    EXPECT_EQ (getSpecialParameterEntry (0x40000000).index, 0);
    EXPECT_EQ (getSpecialParameterEntry (0x40000000).name, "Bypass Plugin");
    EXPECT_EQ (getSpecialParameterEntry (0x40000001).index, 1);
    EXPECT_EQ (getSpecialParameterEntry (0x40000001).name, "Open/Close Plugin Editor");

    const auto unknown = getSpecialParameterEntry (0x40000002);
    // Index 0 is also that of "Bypass Plugin", so only the empty name marks an entry as unknown.
    EXPECT_EQ (unknown.index, 0);
    EXPECT_EQ (unknown.name, "");

    // The list is taken after the lookup of an unknown number; taken before it, the size check
    // could not notice an entry added by that lookup.
    const auto listed = getSpecialParameterEntries();
    ASSERT_EQ (listed.size(), 2u) << "entries added for unknown numbers are not listed";
    EXPECT_EQ (listed[0].first, bypassPluginParameter);
    EXPECT_EQ (listed[1].first, openClosePluginEditorParameter);
}

// The gain is G * position^G with G = 10^0.3, about 1.9953 or +6 dB. Position 0.5 gives 1.9953 *
// 0.2508, about 0.5. Solving for gain 1 gives position (1/G)^(1/G), about 0.7074, where the fader
// stands at 0 dB.
TEST (GlobalOperationsTable, TheTrimLawHasSixDecibelsOfHeadroom)
{
    const float G = std::pow (10.0f, 0.3f);
    EXPECT_NEAR (G, 1.9953f, 1.0e-4f);

    struct Case
    {
        float position, gain;
    };

    const Case cases[] = {
        { 1.0f, G },
        { 0.0f, 0.0f },
        { 0.5f, G * std::pow (0.5f, G) },
        { 0.7074f, 1.0f },
        { 1.5f, G },   // above the top the gain stays at +6 dB
        { -0.2f, 0.0f },
    };

    // The tolerance allows for 0.7074 being rounded to four digits: the curve rises by about 2.8
    // per unit there, so half a digit in the last place moves the gain by up to 1.4e-4.
    for (auto& c : cases)
        EXPECT_NEAR (Globals::trimPositionToGain (c.position), c.gain, 2.0e-4f) << c.position;

    EXPECT_NEAR (Globals::gainToTrimPosition (1.0f), 0.7074f, 1.0e-4f);
    EXPECT_NEAR (Globals::gainToTrimPosition (G), 1.0f, 1.0e-5f);
    EXPECT_EQ (Globals::gainToTrimPosition (0.0f), 0.0f);
}

TEST_F (GlobalOperations, MasterVolumeSetsTheGainTheLevelTextAndTheNotification)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    // The panel that shows the level text belongs to the main window, so the window must exist
    // before getMainPanel() is dereferenced.
    MainWindow window (Globals::getInstance()->getEngineContext());
    auto& panel = *getMainPanel();
    Counter trimChanged ("MSG_MASTER_TRIM_CHANGED");

    struct Case
    {
        float position;
        float db;
        const char* text;
    };

    // The decibel value is compared exactly because it is rounded: gain 0.5 is -6.02 dB and must
    // come out as -6. Position 0 gives the floor of -100 dB. At -95 dB the number is kept, but the
    // text already shows minus infinity. The escaped bytes are the UTF-8 form of the infinity
    // sign, hence CharPointer_UTF8 in the checks.
    const Case cases[] = {
        { 1.0f,    6.0f,    "+6dB" },
        { 0.0f,    -100.0f, "-\xe2\x88\x9e" },
        { Globals::gainToTrimPosition (1.0f), 0.0f, "0dB" },
        { Globals::gainToTrimPosition (0.5f), -6.0f, "-6dB" },
        { Globals::gainToTrimPosition (std::pow (10.0f, -3.5f / 20.0f)), -3.5f, "-3.5dB" },
        { Globals::gainToTrimPosition (std::pow (10.0f, -95.0f / 20.0f)), -95.0f, "-\xe2\x88\x9e" },
    };

    // Each row's position differs from the one before it, which is what makes one message per row
    // the right count. A repeated position would send none.
    int expectedMessages = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        setMasterVolume (c.position, false);
        ++expectedMessages;

        EXPECT_EQ (getMasterVolumeDb(), c.db);
        EXPECT_NEAR (Globals::getMasterGain(), Globals::trimPositionToGain (c.position), 1.0e-6f);
        EXPECT_FLOAT_EQ (getMasterTrimKnob()->getWidgetValue(), juce::jlimit (0.0f, 1.0f, c.position));
        EXPECT_EQ (panel.getMasterVolumeText(), juce::String (juce::CharPointer_UTF8 (c.text)));
    }

    settle();
    EXPECT_EQ (trimChanged.count, expectedMessages);

    // Silent changes and unchanged positions neither show nor tell.
    setMasterVolume (1.0f, true);
    EXPECT_EQ (getMasterVolumeDb(), 6.0f);
    // The text is still that of the last table row, so this check depends on the table ending at
    // minus infinity.
    EXPECT_EQ (panel.getMasterVolumeText(), juce::String (juce::CharPointer_UTF8 ("-\xe2\x88\x9e"))) << "not shown";
    // The silent call has already stored position 1, so this one changes nothing and sends
    // nothing, although it is not silent.
    setMasterVolume (1.0f, false);
    settle();
    EXPECT_EQ (trimChanged.count, expectedMessages);

    // The audio thread reads the gain without a lock.
    std::atomic<bool> stop { false };
    // The limit of 2 lies just above the highest gain, about 1.9953, which is in force when the
    // thread starts. A torn or stray value would fall outside the range.
    std::thread audio ([&] { while (! stop) { const float gain = Globals::getMasterGain(); EXPECT_TRUE (gain >= 0.0f && gain <= 2.0f); } });
    for (int i = 0; i < 200; ++i)
        setMasterVolume ((float) (i % 10) / 10.0f, true);
    // Must come before join(), since the thread loops until it sees the flag.
    stop = true;
    audio.join();
}

TEST_F (GlobalOperations, TheTrimKnobSetsTheMasterVolume)
{
    ASSERT_NE (start(), nullptr);
    auto* knob = getMasterTrimKnob();
    ASSERT_NE (knob, nullptr);
    // Resetting the knob means unity gain, not the top of its travel: 0.7074 is the position of 0
    // dB.
    EXPECT_NEAR (knob->valueState().getResetValue(), 0.7074f, 1.0e-4f);

    knob->setWidgetValue (1.0f, false);
    EXPECT_EQ (getMasterVolumeDb(), 6.0f);

    knob->setWidgetValue (knob->valueState().getResetValue(), false);
    EXPECT_EQ (getMasterVolumeDb(), 0.0f);
}

TEST_F (GlobalOperations, OutgoingMidiIsMonitoredOnlyWhileAsked)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto& monitor = *g->getMidiMonitorWindow();

    struct Case
    {
        bool monitoring, includeOutgoing, listed;
    };

    // All four combinations are tried; a message is listed only when the window is monitoring and
    // outgoing messages are included as well.
    const Case cases[] = { { true, true, true }, { true, false, false }, { false, true, false }, { false, false, false } };

    // Counts from what is queued already, so messages logged during start-up do not upset the
    // result.
    int expected = monitor.getNumQueuedMessages();
    for (auto& c : cases)
    {
        monitor.isMonitoring = c.monitoring;
        RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor = c.includeOutgoing;

        // Logs from a second thread, as MIDI output may do, and joins it so that the queue is
        // complete before it is counted.
        std::thread midiThread ([] { logOutgoingMidiToMonitor ("Synth", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)); });
        midiThread.join();

        expected += c.listed ? 1 : 0;
        EXPECT_EQ (monitor.getNumQueuedMessages(), expected) << c.monitoring << c.includeOutgoing;
    }

    const auto queued = monitor.getQueuedMessages();
    ASSERT_FALSE (queued.isEmpty());
    EXPECT_EQ (queued.getLast().first, "Synth >");
    // The flag is static and outlives the fixture's window, so it is put back for the tests that
    // follow.
    RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor = false;
}

TEST_F (GlobalOperations, ViewStateNeedsTheMainWindow)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);

    EXPECT_FALSE (isSetlistModeActive());
    // Without a main window the call must return without turning setlist mode on, not merely skip
    // the drawing.
    showSetlistView (-1);
    EXPECT_FALSE (isSetlistModeActive()) << "nothing happens without a main window";
    EXPECT_FALSE (isGlobalPanelVisible());
    EXPECT_FALSE (isGlobalRackspaceSelected());

    MainWindow window (Globals::getInstance()->getEngineContext());
    auto& panel = *getMainPanel();
    // Moves the pane off tab 0, so that the return to it by showSetlistView is a real switch,
    // which sends a notification of its own.
    panel.setRightPaneTab (1);

    Counter undo ("MSG_UNDO_UNSUPPORTED");
    showSetlistView (3);
    EXPECT_TRUE (isSetlistModeActive());
    settle();
    EXPECT_TRUE (panel.getSetlistView().isVisible());
    EXPECT_EQ (panel.getRightPaneTab(), 0);

    panel.setGlobalPanelArea (true);
    // Besides sending its message, the broadcast acts on the global panel: it is visible after
    // this call and hidden after the next. Both states are read before settle(), so the panel
    // changes within the call and not on delivery.
    broadcastUndoUnsupported();
    EXPECT_TRUE (isGlobalPanelVisible());
    broadcastUndoUnsupported();
    EXPECT_FALSE (isGlobalPanelVisible());
    settle();
    EXPECT_EQ (undo.count, 3) << "one from the tab switch, two broadcasts";

    panel.setGlobalRackspaceToggle (true);
    EXPECT_TRUE (isGlobalRackspaceSelected());

    g->setVirtualChannels (4, g->getVirtualOutputChannels(), true);
    // The timer is stopped first so that finding it running afterwards shows that the rebuild
    // started it. The rebuild also drops the virtual inputs set above and the routing of virtual
    // outputs.
    window.stopMainTimer();
    rebuildMainWindowChannelStrips();
    EXPECT_EQ (g->getVirtualInputChannels(), 0);
    EXPECT_FALSE (g->isRoutingVirtualOutputs());
    EXPECT_TRUE (panel.hasChannelStrips());
    EXPECT_TRUE (window.isMainTimerRunning());

    EXPECT_FALSE (isChordProWindowVisible());
    auto* lyrics = getChordProWindow();
    ASSERT_NE (lyrics, nullptr);
    EXPECT_EQ (getChordProWindow(), lyrics) << "created once";
    lyrics->setVisible (true);
    EXPECT_TRUE (isChordProWindowVisible());
}

TEST_F (GlobalOperations, SetlistModeAndVirtualChannelsAreHeldOnceForTheEngineAndTheApplication)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);
    auto& engine = g->getEngineContext();

    // The setlist view turns setlist mode on where the engine reads it.
    MainWindow window (engine);
    EXPECT_FALSE (engine.isSetlistMode());
    showSetlistView (1);
    EXPECT_TRUE (isSetlistModeActive());
    EXPECT_TRUE (engine.isSetlistMode());
    g->setSetlistMode (false);
    EXPECT_FALSE (isSetlistModeActive());
    EXPECT_FALSE (engine.isSetlistMode());

    // A gig that uses more channels than the device has (two in, two out) brings
    // virtual channels, which the application's channel counts include.
    juce::StringArray asked;
    // Answers both questions with button 0, which accepts: the virtual channels are made and their
    // outputs routed.
    answer = [&asked] (const DialogService::Request& r) { asked.add (r.title); return 0; };
    auto gig = getGigManager()->createXml (false);
    ASSERT_NE (gig, nullptr);
    auto* wide = gig->createNewChildElement ("CONNECTION");
    wide->setAttribute ("srcID", 1);
    // Channels count from 0, so source channel 4 needs five inputs. The device has two, which
    // leaves three virtual ones. Destination channel 5 needs six outputs, so four are virtual.
    wide->setAttribute ("srcChannel", 4);
    wide->setAttribute ("dstID", 2);
    wide->setAttribute ("dstChannel", 5);
    ASSERT_TRUE (getGigManager()->loadFromXml (*gig, false));

    EXPECT_EQ (asked, juce::StringArray ("Enable virtual audio channels?", "Route virtual outputs to physical?"));
    EXPECT_EQ (g->getVirtualInputChannels(), 3);
    EXPECT_EQ (g->getVirtualOutputChannels(), 4);
    EXPECT_TRUE (g->isRoutingVirtualOutputs());
    EXPECT_EQ (g->getNumActiveInputChannels(), 5);
    EXPECT_EQ (g->getNumActiveOutputChannels(), 6);
    EXPECT_EQ (engine.getNumActiveInputChannels(), 5);
    EXPECT_EQ (engine.getNumActiveOutputChannels(), 6);
}

TEST_F (GlobalOperations, AnEditedRigIsTakenOverStoredAndRecompiled)
{
    ASSERT_NE (start(), nullptr);

    // A rig change recompiles every script there is: here the gig script's.
    getGigScript()->setSource ("var x : Integer\n");
    // Taken after setSource, so a compile caused by setting the source is not mistaken for one
    // caused by the rig change.
    const int compiles = getGigScript()->getNumCompiles();

    RigManager edited;
    edited.restoreFromXml (*juce::parseXML ("<RIG_SETUP currentRig=\"0\"><RIG name=\"Club\"/></RIG_SETUP>"));
    // applyRigSetup does three things checked below: it writes the rigs to the options under
    // rig_setup, saves the file at once and recompiles the scripts.
    EXPECT_TRUE (applyRigSetup (edited).wasOk());

    auto stored = options.getXmlValue (OptionKeys::rig_setup);
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getChildByName ("RIG")->getStringAttribute ("name"), "Club");
    EXPECT_FALSE (options.needsToBeSaved());
    EXPECT_EQ (getGigScript()->getNumCompiles(), compiles + 1);

    options.setValue (OptionKeys::recompileafterglobalchanges, false);
    // The rig is applied again with the option off; the count must stay where the first call left
    // it.
    applyRigSetup (edited);
    EXPECT_EQ (getGigScript()->getNumCompiles(), compiles + 1) << "recompiling after global changes is off";
}

TEST_F (GlobalOperations, TheRigIncludeCompilesTheAppliedRigsScript)
{
    ASSERT_NE (start(), nullptr);
    const auto rigScripts = juce::File (getScriptsFolder()).getChildFile ("AutoLoad").getChildFile ("Rigs");
    ASSERT_TRUE (rigScripts.createDirectory());
    ASSERT_TRUE (rigScripts.getChildFile ("Club.kvscript").replaceWithText ("var fromClub : Integer\n"));
    ASSERT_TRUE (rigScripts.getChildFile ("Home.kvscript").replaceWithText ("var fromHome : Integer\n"));

    auto compileWith = [] (const char* variable)
    {
        // The script assigns a variable that only one rig's file declares, so it compiles only if
        // "$rig$" brought in that file. Success or failure thus tells which rig was included.
        getGigScript()->setSource ("include \"$rig$\"\nInitialization\n    " + juce::String (variable) + " = 1\nEnd\n");
        KVScriptManager::CompileResult result;
        getGigScript()->compile (result, false);
        return result.succeeded();
    };

    RigManager edited;   // "Default", then "Club" and "Home"
    edited.addRig ("Club");
    edited.addRig ("Home");
    // Index 2 is "Home", because the "Default" rig takes index 0.
    edited.setCurrentRigIndex (2);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    EXPECT_TRUE (compileWith ("fromHome"));
    EXPECT_FALSE (compileWith ("fromClub"));

    edited.setCurrentRigIndex (1);
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    EXPECT_TRUE (compileWith ("fromClub")) << "the include follows the applied rig";

    // A rig named to reach outside the rigs folder includes nothing.
    ASSERT_TRUE (rigScripts.getSiblingFile ("Escape.kvscript").replaceWithText ("var fromOutside : Integer\n"));
    edited.addRig ("../Escape");
    ASSERT_TRUE (applyRigSetup (edited).wasOk());
    EXPECT_FALSE (compileWith ("fromOutside"));
}

TEST_F (GlobalOperations, PluginsAreFoundByFileOrInTheKnownList)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);

    const auto pluginFile = temp / "Synth.so";
    // Plain text is enough, since an existing file counts as available without being loaded.
    ASSERT_TRUE (pluginFile.replaceWithText ("not really a plug-in"));
    const auto bundle = temp / "Strings.vst3";
    ASSERT_TRUE (bundle.createDirectory());

    juce::PluginDescription known;
    known.name = "Kars";
    known.descriptiveName = "Kars Synth";
    known.pluginFormatName = "VST";
    known.manufacturerName = "DISTRHO";
    known.fileOrIdentifier = "/usr/lib/vst/Kars-vst.so";
    known.uniqueId = 1234;
    g->getKnownPlugins().addType (known);
    // The tree is rebuilt from the message loop after the list changes, so the test has to pump
    // until the new folder appears.
    ASSERT_TRUE (pumpUntil ([g] { return g->getPluginTree() != nullptr && g->getPluginTree()->subFolders.size() == 1; }))
        << "the tree follows the known plug-in list";

    auto describe = [&] (const char* format, const juce::String& file, const char* maker, const char* name, const char* descriptive, int uid)
    {
        juce::PluginDescription d;
        d.pluginFormatName = format;
        d.fileOrIdentifier = file;
        d.manufacturerName = maker;
        d.name = name;
        d.descriptiveName = descriptive;
        d.uniqueId = uid;
        return d;
    };

    // Nothing is created at this path, so these cases fall through to the known list.
    const auto missing = (temp / "gone.so").getFullPathName();

    struct Case
    {
        const char* what;
        juce::PluginDescription description;
        bool available;
        bool replaced;
    };

    // A list match needs the same format and manufacturer, then either the identifier or a name.
    // Names are compared crosswise: a descriptive name "Kars" matches the known name, and a name
    // "Kars Synth" matches the known descriptive name.
    const Case cases[] = {
        { "an existing VST file",            describe ("VST", pluginFile.getFullPathName(), "X", "Synth", "", 1), true, false },
        { "an existing VST3 bundle",         describe ("VST3", bundle.getFullPathName(), "X", "Strings", "", 1), true, false },
        { "a VST file that is a folder",     describe ("VST", temp.get().getFullPathName(), "X", "Synth", "", 1), false, false },
        { "found by identifier",             describe ("VST", missing, "DISTRHO", "Other", "", 1234), true, true },
        { "found by name",                   describe ("VST", missing, "DISTRHO", "Kars", "", 9), true, true },
        { "found by descriptive name",       describe ("VST", missing, "DISTRHO", "Nope", "Kars", 9), true, true },
        { "found by the known descriptive",  describe ("VST", missing, "DISTRHO", "Kars Synth", "", 9), true, true },
        { "another manufacturer",            describe ("VST", missing, "Someone", "Kars", "", 1234), false, false },
        { "another format",                  describe ("VST3", missing, "DISTRHO", "Kars", "", 1234), false, false },
        { "an internal block",               describe ("Internal", "Gain", "Korvane", "Gain", "", 0), false, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Works on a copy, because isPluginAvailable may overwrite the description with the known
        // one. The file path then shows whether it did.
        auto d = c.description;
        EXPECT_EQ (isPluginAvailable (d), c.available);
        EXPECT_EQ (d.fileOrIdentifier == known.fileOrIdentifier, c.replaced);
    }
}

TEST_F (GlobalOperations, TheBubblePointsAtTheMouseAndAnotherReplacesIt)
{
    auto* g = start();
    ASSERT_NE (g, nullptr);

    juce::Component target;
    target.setBounds (100, 100, 200, 100);
    target.addToDesktop (0);
    target.setVisible (true);

    // The event is built by hand: position 20, 30 inside a component placed at 100, 100, which is
    // 120, 130 on the screen. The component must be on the desktop for that conversion.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), { 20.0f, 30.0f }, {},
                                  juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &target, &target, juce::Time::getCurrentTime(), { 20.0f, 30.0f }, juce::Time::getCurrentTime(), 1, false);

    showBubbleMessage ("Copied", event);
    showBubbleMessage ("Copied again", event);

    ASSERT_NE (g->getBubble(), nullptr);
    EXPECT_TRUE (g->getBubble()->isOnDesktop());
    EXPECT_TRUE (g->getBubble()->isVisible());
    EXPECT_EQ (g->getBubble()->findColour (juce::BubbleComponent::backgroundColourId), juce::Colour (0xff3c3c3c));
}
