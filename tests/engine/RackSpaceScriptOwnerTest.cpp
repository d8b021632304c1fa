// Every rackspace of a gig, the global one too, owns its script: after the gig is
// opened each script hears its widgets, its blocks' parameters and its MIDI In
// blocks (MIDI from the device layer), recompiling all scripts binds them again, and
// the rackspace's own recompile reports a script that does not compile.
#include "EngineTestEnvironment.h"
#include "RackSpaceScriptFixture.h"
#include "InjectedMidiBackend.h"
#include "ManualAudioDevice.h"
#include "TempFolder.h"
#include "base/DialogService.h"
#include "base/StatusMessages.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "midi/MIDIMessageReceiver.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/GigScript.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "setlist/SetlistCollection.h"
#include "widgets/RackUnit.h"
#include "widgets/RackView.h"
#include "widgets/VantorWidget.h"

#include "VstDescription.h"

#include <gtest/gtest.h>

#include <mutex>

namespace
{
    /** What the scripts print, and every line reported as an error. */
    struct ScriptLines : ScriptRuntimeLog::Listener
    {
        ScriptLines()             { ScriptRuntimeLog::addListener (this); }
        ~ScriptLines() override   { ScriptRuntimeLog::removeListener (this); }

        void scriptLogLinePosted (const juce::String& text, bool isError) override
        {
            const std::lock_guard<std::mutex> l (lock);
            (isError ? errors : lines).add (text);
        }

        void scriptLogLineWritten (const juce::String& text) override
        {
            const std::lock_guard<std::mutex> l (lock);
            lines.add (text);
        }

        /** The printed lines that start with one of the scripts' own prefixes, sorted:
            each rackspace's callbacks run in their order, the rackspaces' in any. */
        juce::String takePrinted()
        {
            kvtest::drainScriptCallbacks();
            const std::lock_guard<std::mutex> l (lock);
            juce::StringArray printed;
            for (auto& line : lines)
                if (line.startsWith ("A:") || line.startsWith ("B:") || line.startsWith ("G:"))
                    printed.add (line);
            lines.clear();
            printed.sort (false);
            return printed.joinIntoString ("|");
        }

        juce::StringArray getErrors()
        {
            const std::lock_guard<std::mutex> l (lock);
            return errors;
        }

        std::mutex lock;
        juce::StringArray lines, errors;
    };

    /** A script that reports each kind of callback of its rackspace with its prefix. */
    juce::String scriptFor (const juce::String& prefix)
    {
        return "var level : Widget\n"
               "var eq : PluginBlock\n"
               "var kb : MidiInBlock\n"
               "On WidgetValueChanged(v : Double) From level\n"
               "  Print(\"" + prefix + ": level \" + DoubleToString(v, 2))\n"
               "End\n"
               "On ParameterValueChanged(n : Integer, v : Double) From eq\n"
               "  Print(\"" + prefix + ": eq \" + IntToString(n) + \" \" + DoubleToString(v, 2))\n"
               "End\n"
               "On NoteOnEvent(n : NoteMessage) From kb\n"
               "  Print(\"" + prefix + ": note \" + IntToString(GetNoteNumber(n)))\n"
               "End\n";
    }

    /** Gives the rackspace what its script names: an EQ "eq" for scripting, a widget
        "level" mapped to the EQ's first parameter, a MIDI In block "kb". */
    void furnish (RackSpace& r, juce::uint32 midiIn, const juce::String& prefix)
    {
        const auto eq = (juce::uint32) r.addPlugin (kvtest::vstDescription ("/usr/lib/vst/3BandEQ-vst.so"));
        ASSERT_GT (eq, 0u);
        ASSERT_TRUE (r.blockNames().setNodeHandleName (eq, "eq"));
        r.blockNames().setNodeKVScriptEnabled (eq, true);
        ASSERT_TRUE (r.blockNames().setNodeHandleName (midiIn, "kb"));
        r.blockNames().setNodeKVScriptEnabled (midiIn, true);

        auto* knob = kvtest::panelsOf (r).getPanel (0)->addWidget (std::make_unique<VantorWidget> (&r));
        knob->handle = "level";
        knob->setMappedNode (eq);
        knob->setMappedParameter (0);

        r.getScriptOwner().setSource (scriptFor (prefix));
    }

    /** The engine with a device layer whose MIDI inputs ("Keys") the test plays. */
    struct ScriptedGig
    {
        ScriptedGig()
        {
            midi->setInputDevices ({ "Keys" });
            devices.setMidiBackend (midi);
            devices.setMidiInputEnabled ("Keys", true);

            // The device layer runs the manual device too, so every engine service
            // that asks it about audio finds what the application would.
            devices.addAudioDeviceType (std::make_unique<kvtest::ManualAudioIODeviceType> (2, 2));
            devices.setCurrentAudioDeviceType (kvtest::ManualAudioIODeviceType::typeName, false);
            juce::AudioDeviceManager::AudioDeviceSetup setup;
            setup.outputDeviceName = setup.inputDeviceName = kvtest::ManualAudioIODeviceType::deviceName;
            setup.sampleRate = 48000.0;
            setup.bufferSize = 512;
            setup.useDefaultInputChannels = setup.useDefaultOutputChannels = false;
            setup.inputChannels.setRange (0, 2, true);
            setup.outputChannels.setRange (0, 2, true);
            opened = devices.setAudioDeviceSetup (setup, false);

            env.attachGigParts (&setlists, &gigScript);
            env.gig->recreateGlobalRackspace (2);
        }

        ~ScriptedGig()
        {
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.attachGigParts (nullptr, nullptr);
            devices.closeAudioDevice();
        }

        GigManager& gig()   { return *env.gig; }

        /** A note from the "Keys" input, as its MIDI thread would deliver it. */
        bool play (int note)   { return midi->sendFromInput ("Keys", juce::MidiMessage::noteOn (1, note, (juce::uint8) 100)); }

        static VantorWidget* knobOf (RackSpace& r)   { return dynamic_cast<VantorWidget*> (r.findWidgetByHandle ("level")); }

        std::shared_ptr<kvtest::InjectedMidiBackend> midi = std::make_shared<kvtest::InjectedMidiBackend>();
        KVAudioDeviceManager devices;
        kvtest::EngineTestEnvironment env { 48000.0, 512, 2, 2, &devices };   // the engine's device layer
        juce::String opened;
        GigScript gigScript;
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
        DialogService::ScopedHandler boxes;
    };
}

TEST (RackSpaceScriptOwner, AnOpenedGigsScriptsHearTheirWidgetsBlocksAndMidiAndKeepHearingThemAfterRecompilingAll)
{
    ScriptedGig g;
    ASSERT_TRUE (g.opened.isEmpty()) << g.opened;
    ScriptLines log;
    kvtest::TempFolder folder;
    const auto file = folder / "Scripts.gig";

    {
        auto* a = g.gig().getRackspace (g.gig().addNewRackspace ("A", true));
        furnish (*a, a->getState().getOmniMidiInNodeId(), "A");
        auto* b = g.gig().getRackspace (g.gig().addNewRackspace ("B", true));
        furnish (*b, b->getState().getOmniMidiInNodeId(), "B");

        // The global rackspace has no MIDI In block of its own: the performer adds one.
        auto* global = g.gig().getGlobalRackspace();
        auto omni = kvtest::internalDescription ("MIDI In");
        omni.descriptiveName = "OMNI";
        omni.name << " (OMNI)";
        const auto keys = (juce::uint32) global->addPlugin (omni);
        ASSERT_GT (keys, 0u);
        furnish (*global, keys, "G");

        g.gig().switchToRackspace (0, -1, true, nullptr);
        ASSERT_EQ (g.gig().saveAs (file, false, false, false), juce::FileBasedDocument::savedOk);
    }

    ASSERT_TRUE (g.gig().openGigFile (file).wasOk());
    ASSERT_EQ (g.gig().getNumRackspaces(), 2);
    auto& a = *g.gig().getRackspace (0);
    auto& b = *g.gig().getRackspace (1);
    auto& global = *g.gig().getGlobalRackspace();
    g.env.deliverMessages();

    for (auto* r : { &a, &b, static_cast<RackSpace*> (&global) })
    {
        ASSERT_NE (ScriptedGig::knobOf (*r), nullptr) << r->getName();
        EXPECT_TRUE (r->getScriptOwner().hasScript()) << r->getName();
    }

    // Only the active rackspace and the global one hear the keys; the widget moves its
    // parameter, so both its own callback and the block's run.
    const auto exercise = [&g, &log] (RackSpace& r, float value)
    {
        auto* knob = ScriptedGig::knobOf (r);
        knob->setValue (value);
        log.takePrinted();   // the order of widget and parameter reports is the listener's
        knob->setValue (value + 0.25f);
        return log.takePrinted();
    };

    const auto hears = [&exercise] (RackSpace& r, float value, const juce::StringArray& expected)
    {
        const auto printed = exercise (r, value);
        for (auto& line : expected)
            EXPECT_TRUE (printed.contains (line)) << r.getName() << " lacks " << line << ": " << printed;
    };

    log.takePrinted();
    EXPECT_TRUE (g.play (60));
    EXPECT_EQ (log.takePrinted(), "A: note 60|G: note 60");
    hears (a, 0.25f, { "A: level 0.50", "A: eq 0 0.50" });
    hears (global, 0.5f, { "G: level 0.75", "G: eq 0 0.75" });

    g.gig().switchToRackspace (1, -1, true, nullptr);
    g.env.deliverMessages();
    log.takePrinted();
    EXPECT_TRUE (g.play (62));
    EXPECT_EQ (log.takePrinted(), "B: note 62|G: note 62");
    hears (b, 0.1f, { "B: level 0.35", "B: eq 0 0.35" });

    // "Recompile All Scripts" from the message thread: it returns when every script is
    // compiled again, other messages are delivered meanwhile, and the status line
    // says so last.
    juce::StringArray status;
    setStatusLine ([&status] (const juce::String& text, bool) { status.add (text); });
    std::atomic<bool> otherMessageDelivered { false };
    juce::MessageManager::callAsync ([&otherMessageDelivered] { otherMessageDelivered = true; });
    GigManager::recompileAllScripts();
    setStatusLine (nullptr);
    EXPECT_TRUE (otherMessageDelivered.load());
    ASSERT_FALSE (status.isEmpty());
    EXPECT_EQ (status[status.size() - 1], juce::String (statusInfoPrefix) + "All scripts recompiled");

    log.takePrinted();
    EXPECT_TRUE (g.play (64));
    EXPECT_EQ (log.takePrinted(), "B: note 64|G: note 64");
    hears (b, 0.2f, { "B: level 0.45", "B: eq 0 0.45" });
    hears (global, 0.2f, { "G: level 0.45", "G: eq 0 0.45" });

    EXPECT_TRUE (log.getErrors().isEmpty()) << log.getErrors().joinIntoString ("\n");
}

TEST (RackSpaceScriptOwner, ItsOwnRecompileReportsAScriptThatDoesNotCompileInOneBox)
{
    kvtest::EngineTestEnvironment env;
    auto& r = *env.gig->getRackspace (env.gig->addNewRackspace ("R", false));

    r.getScriptOwner().setSource ("var x : Integer\n");
    ASSERT_TRUE (r.getScriptOwner().compileScript (true));

    struct Case { const char* source; bool showErrors; bool compiles; int boxes; };
    const Case cases[] = {
        { "var x : Integer\nx = = 1\n",                              true,  false, 1 },
        { "var x : Integer\nx = = 1\n",                              false, false, 0 },
        { "",                                                        true,  true,  0 },
    };

    for (auto& c : cases)
    {
        DialogService::ScopedHandler boxes;
        r.getScriptOwner().setSource (c.source);
        EXPECT_EQ (r.getScriptOwner().compileScript (c.showErrors), c.compiles) << c.source;
        ASSERT_EQ ((int) boxes.getRequests().size(), c.boxes) << c.source;

        if (! c.compiles)
            EXPECT_TRUE (r.getScriptOwner().getCompiledScript().isEmpty()) << "the program before the failed one is gone";

        if (c.boxes > 0)
        {
            EXPECT_EQ (boxes.getRequests()[0].title, "Check script");
            EXPECT_EQ (boxes.getRequests()[0].message, "Compilation failed. Please check your script for errors");
        }
    }
}
