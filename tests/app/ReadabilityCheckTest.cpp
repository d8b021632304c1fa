// Every window the main menu opens, and the editor of every internal block, read as a
// performer reads them: the application runs in the test process on a private JACK
// server and display (1920x1080, and 1280x800 in the ctest entry that asks for it);
// each window is opened by its command, walked by the readability check (text cut,
// contrast under 3:1, controls outside their window), pictured and closed again.

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/DialogService.h"
#include "base/PlatformFolders.h"
#include "base/UserFolders.h"
#include "engine/GigManager.h"
#include "engine/InternalPluginFormat.h"
#include "engine/InternalPluginRegistry.h"
#include "engine/RackSpace.h"
#include "internalplugins/MIDIMonitorProcessorEditor.h"
#include "mainwindow/MIDIMonitorWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowCommandTargets.h"
#include "mainwindow/MainWindowCommands.h"
#include "pluginwindows/PluginWindow.h"
#include "pluginwindows/PluginWindowComponent.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManager.h"
#include "plugins/PluginManagerWindow.h"
#include "plugins/PluginScanProgressWindow.h"

#include "JackServer.h"
#include "MessagePump.h"
#include "ReadabilityCheck.h"
#include "Screenshot.h"
#include "TempFolder.h"
#include "VstDescription.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using C = MainWindowCommands;

struct ReadabilityCheck : public ::testing::Test
{
    kvtest::JackServer jack;
    kvtest::TempFolder temp;
    std::unique_ptr<TheVantorApplication> app;
    juce::StringArray boxes;
    DialogService::ScopedHandler dialogs { [this] (const DialogService::Request& r)
    {
        boxes.add (r.title + ": " + r.message);
        return 0;
    } };
    std::vector<kvtest::ReadabilityFinding> findings;
    juce::String size;

    ReadabilityCheck()
    {
        PlatformFolders::getOptionsFolder().deleteRecursively();

        // Our example extension in the extensions folder, so that the Extensions page
        // has a library's name to read (the install question is answered Yes).
        const juce::File extensions (getExtensionsFolder());
        extensions.deleteRecursively();
        extensions.createDirectory();
        juce::File (juce::String (KV_TEST_EXTENSIONS_DIR) + "/KVExampleExtension/KVExampleExtension.so")
            .copyFileTo (extensions.getChildFile ("KVExampleExtension.so"));
        const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (false);
        size = juce::String (screen.getWidth()) + "x" + juce::String (screen.getHeight());
    }

    ~ReadabilityCheck() override
    {
        if (app != nullptr)
        {
            app->prepareForQuit();
            app->shutdown();
            app.reset();
        }
        Globals::resetAfterShutdownForTesting();
    }

    bool start()
    {
        if (! jack.isRunning())
            return false;
        app = std::make_unique<TheVantorApplication>();
        app->initialise ("");
        return kvtest::pumpUntil ([this] { return app->getMainWindow() != nullptr && app->getMainWindow()->isStartupComplete(); }, 15000);
    }

    /** The windows on the desktop that are showing (a window made once and hidden
        between uses counts as new when it shows again). */
    static std::set<juce::Component*> windowsOnDesktop()
    {
        std::set<juce::Component*> result;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (desktop.getComponent (i)->isShowing())
                result.insert (desktop.getComponent (i));
        return result;
    }

    void check (juce::Component& window, const juce::String& name)
    {
        const auto file = "readability-" + size + "-" + name.toLowerCase().replaceCharacters (" ./", "---").removeCharacters ("\"'()");
        kvtest::saveScreenshot (window, file);
        // The MIDI monitors' lists are read by column: the time, the source, the message.
        for (auto& f : kvtest::checkReadability (window, name, name.contains ("MIDI Monitor")))
            findings.push_back (f);
    }

    /** Closes a window as the performer would dismiss it: its close button, else Escape. */
    static void close (juce::Component* window)
    {
        juce::Component::SafePointer<juce::Component> safe (window);
        if (auto* document = dynamic_cast<juce::DocumentWindow*> (window))
            document->closeButtonPressed();
        else
            window->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));

        if (safe != nullptr && safe->isCurrentlyModal (false))
            safe->exitModalState (0);
        else if (safe != nullptr && dynamic_cast<juce::DocumentWindow*> (safe.getComponent()) == nullptr)
            safe->setVisible (false);
    }

    /** Runs `open`, and checks and closes every window that appears meanwhile and
        after it (a window that runs its own modal loop is read and closed from inside
        that loop). */
    void visit (const juce::String& name, const std::function<void()>& open)
    {
        SCOPED_TRACE (name.toStdString());
        const auto before = windowsOnDesktop();
        std::set<juce::Component*> done;
        int seen = 0;

        auto handleNew = [&]
        {
            for (auto* w : windowsOnDesktop())
                if (before.count (w) == 0 && done.count (w) == 0 && w->isShowing() && w->getWidth() > 0)
                {
                    // Let it lay itself out and paint once.
                    done.insert (w);
                    kvtest::pump (80);
                    kvtest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 1500);
                    if (windowsOnDesktop().count (w) == 0)
                        continue;
                    check (*w, name + (seen > 0 ? " " + juce::String (seen + 1) : juce::String()));
                    ++seen;
                    close (w);
                }
        };

        // A window closed from here may put up a box of its own, whose modal loop runs
        // this timer again: the inner call reads and closes the box.
        struct Watcher : juce::Timer
        {
            std::function<void()> tick;
            int depth = 0;
            void timerCallback() override
            {
                if (depth > 4)
                    return;
                ++depth;
                tick();
                --depth;
            }
        } watcher;
        watcher.tick = handleNew;
        watcher.startTimer (50);

        open();
        kvtest::pumpUntil ([&] { return seen > 0; }, 3000);
        watcher.stopTimer();
        kvtest::pump (100);

        EXPECT_GT (seen, 0) << name << ": no window opened (boxes: " << boxes.joinIntoString (" / ") << ")";
        boxes.clear();
        for (auto* w : windowsOnDesktop())
            if (before.count (w) == 0 && w->isShowing())
                close (w);
        kvtest::pump (50);
    }

    bool invoke (int id)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (id);
        return app->getMainWindow()->perform (info);
    }
};
} // namespace

// The check itself, on a list and a table that draw their rows: a row that fits, one
// cut with an ellipsis, one cut by its row, one too faint, and a cut table cell.
TEST (ReadabilityCheckOfRows, FindsRowsAndCellsThatAreCutOrFaint)
{
    struct Rows : juce::ListBoxModel
    {
        int getNumRows() override   { return 4; }
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool) override
        {
            g.fillAll (juce::Colour (0xff202020));
            g.setFont (15.0f);
            g.setColour (row == 3 ? juce::Colour (0xff383838) : juce::Colours::white);
            const juce::String texts[] = { "Fits", "A name far too long for this narrow list", "Cut by the row's edge, no ellipsis", "Faint" };
            if (row == 2)
                g.drawSingleLineText (texts[row], 4, height - 6);
            else
                g.drawText (texts[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
        }
    } rows;

    struct Cells : juce::TableListBoxModel
    {
        int getNumRows() override   { return 1; }
        void paintRowBackground (juce::Graphics& g, int, int, int, bool) override   { g.fillAll (juce::Colour (0xff202020)); }
        void paintCell (juce::Graphics& g, int, int column, int width, int height, bool) override
        {
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawFittedText (column == 1 ? "Short" : "Martin Eastwood, falkTX and friends", 4, 0, width - 6, height,
                              juce::Justification::centredLeft, 1, 0.9f);
        }
    } cells;

    juce::Component window;
    window.setSize (400, 300);
    window.setVisible (true);
    juce::ListBox list ("lstRows", &rows);
    list.setRowHeight (24);
    list.setBounds (0, 0, 160, 120);
    juce::TableListBox table ("tblCells", &cells);
    table.getHeader().addColumn ("Name", 1, 80);
    table.getHeader().addColumn ("Maker", 2, 90);
    table.setBounds (0, 130, 400, 100);
    window.addAndMakeVisible (list);
    window.addAndMakeVisible (table);
    list.updateContent();
    table.updateContent();

    juce::StringArray found, all;
    for (auto& f : kvtest::checkReadability (window, "Rows"))
    {
        all.add (f.toString());
        if (! f.component.contains (" row "))
            continue;
        const auto kind = f.fault.contains ("ellipsis") ? "ellipsis" : f.fault.contains ("contrast") ? "faint" : "cut";
        found.add ((f.component.contains ("lstRows") ? "list " : "table ")
                   + f.component.fromFirstOccurrenceOf (" row ", false, false).upToFirstOccurrenceOf (" ", false, false) + " " + kind);
    }
    found.sort (false);
    EXPECT_EQ (found.joinIntoString (" / "), "list 2 ellipsis / list 3 cut / list 4 faint / table 1 ellipsis") << all.joinIntoString ("\n");
}

// Where asked, a list whose rows draw texts side by side needs headings over them.
TEST (ReadabilityCheckOfRows, FindsColumnsWithoutHeadingsWhereAsked)
{
    struct Rows : juce::ListBoxModel
    {
        int getNumRows() override   { return 2; }
        void paintListBoxItem (int, juce::Graphics& g, int width, int height, bool) override
        {
            g.fillAll (juce::Colour (0xff202020));
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawText ("12", 2, 0, 60, height, juce::Justification::centredLeft, true);
            g.drawText ("Note on C3", 80, 0, width - 80, height, juce::Justification::centredLeft, true);
        }
    } rows;

    juce::Component window;
    window.setSize (300, 200);
    window.setVisible (true);
    juce::ListBox list ("lstColumns", &rows);
    list.setBounds (0, 0, 300, 200);
    window.addAndMakeVisible (list);
    list.updateContent();

    const auto headingFindings = [&] (bool asked)
    {
        juce::StringArray found;
        for (auto& f : kvtest::checkReadability (window, "Columns", asked))
            found.add (f.toString());
        return found.joinIntoString ("\n");
    };
    EXPECT_EQ (headingFindings (true), "Columns | ListBox \"lstColumns\" | columns without headings: row 1 draws 2 texts side by side");
    EXPECT_EQ (headingFindings (false), "");

    auto headings = std::make_unique<juce::TableHeaderComponent>();
    headings->addColumn ("Time", 1, 78);
    headings->addColumn ("Message", 2, 200);
    headings->setSize (300, 24);
    list.setHeaderComponent (std::move (headings));
    EXPECT_EQ (headingFindings (true), "");
}

TEST_F (ReadabilityCheck, EveryWindowOfTheMainMenuAndEveryBlockEditorIsReadable)
{
    ASSERT_TRUE (jack.isRunning()) << jack.getError();
    ASSERT_TRUE (start());

    // Lists with rows to read: Debian's plug-ins known (one file failed) and in the
    // rackspace, as after a performer's first scan.
    {
        auto& known = Globals::getInstance()->getKnownPlugins();
        for (auto* file : { "/usr/lib/lxvst/DragonflyEarlyReflections-vst.so", "/usr/lib/lxvst/DragonflyHallReverb-vst.so",
                            "/usr/lib/vst/3BandEQ-vst.so", "/usr/lib/vst/MVerb-vst.so", "/usr/lib/vst/Kars-vst.so",
                            "/usr/lib/vst/lsp-plugins/compressor-stereo.so" })
        {
            if (! juce::File (file).existsAsFile())
                continue;
            const auto description = kvtest::vstDescription (file);
            if (description.name.isEmpty())
                continue;
            KnownPluginSettings::getInstance().setSettings (KVPluginDescription (description));
            known.addType (description);
            if (auto* rackspace = getGigManager()->getCurrentRackspace (true))
                rackspace->addPlugin (description);
        }
        KnownPluginSettings::getInstance().setFailureReason ("/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so",
                                                             "The file holds no plug-in that could be loaded.");
        known.addToBlacklist ("/usr/lib/vst/lsp-plugins/lsp-plugins-vst2-1.2.5.so");
        kvtest::pump (200);
        // Nothing to save: "Open" shows its file chooser, not the save question.
        getGigManager()->setChangedFlag (false);
    }

    // The Extensions page lists the example extension (its rows are read below).
    ASSERT_TRUE (juce::File (getExtensionsFolder()).getChildFile ("KVExampleExtension.so").existsAsFile())
        << "the example extension was not built";

    auto* main = app->getMainWindow();
    const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
    main->setBounds (screen);
    kvtest::pump (200);
    kvtest::pumpUntil ([] { return ! juce::Desktop::getInstance().getAnimator().isAnimating(); }, 1500);
    check (*main, "Main Window");

    // The tuner fills the main window: its exit hint and reference frequency are read
    // across the stage.
    invoke (C::tunerView);
    kvtest::pump (300);
    check (*main, "Tuner");
    // (The rackspace list's heading lies under the tuner, which covers it.)
    findings.erase (std::remove_if (findings.begin(), findings.end(), [] (const kvtest::ReadabilityFinding& f)
    {
        return f.window == "Tuner" && f.component.startsWith ("Label \"lblRackspaces\"");
    }), findings.end());
    invoke (C::tunerView);
    kvtest::pump (200);

    const std::pair<int, const char*> commands[] = {
        { C::generalOptions, "Options General" },     { C::displayOptions, "Options Display" },
        { C::audioSetup, "Options Audio" },           { C::globalMidiOptions, "Options Global MIDI" },
        { C::setlistOptions, "Options Setlist" },     { C::recordingOptions, "Options Recording" },
        { C::midiPortsOptions, "Options MIDI Ports" }, { C::oscSetup, "Options OSC" },
        { C::scriptingOptions, "Options Scripting" }, { C::extensionsOptions, "Options Extensions" },
        { C::locationsOptions, "Options Locations" }, { C::tapTempoOptions, "Options Tap Tempo" },
        { C::pluginManager, "Plugin Manager" },       { C::rigManager, "Rig Manager" },
        { C::globalMidiMonitor, "MIDI Monitor" },     { C::midiAssignments, "MIDI Assignments" },
        { C::pluginsInUse, "Plugins in Use" },        { C::measureDeviceLatency, "Latency Tool" },
        { C::rackspaceScriptEditor, "Rackspace Script Editor" },
        { C::gigScriptEditor, "Gig Script Editor" },  { C::logWindow, "Script Log" },
        { C::newGigFromTemplate, "New Gig" },         { C::rackspaceProperties, "Rackspace Properties" },
        { C::variationProperties, "Variation Properties" }, { C::openGig, "File Chooser" },
    };

    // The gig chooser lists a gig of a performer's, with its size and date.
    {
        const auto gigs = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Korvane");
        gigs.createDirectory();
        juce::MemoryBlock bytes (123456, true);
        gigs.getChildFile ("Friday Night Show.gig").replaceWithData (bytes.getData(), bytes.getSize());
    }

    // From here the boxes show on screen as the performer sees them (the New Gig
    // dialog and the properties dialogs are boxes too), to be read and dismissed.
    const auto handler = DialogService::setHandler (nullptr);

    // The MIDI monitors list a few messages, as while a performer plays: their
    // columns are read under their headings.
    const auto listMessages = [] (MIDIMonitorPanel& panel, const juce::String& source)
    {
        panel.addMidiMessage (source, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100));
        panel.addMidiMessage (source, juce::MidiMessage::controllerEvent (1, 64, 127));
        panel.addMidiMessage (source, juce::MidiMessage::programChange (1, 4));
    };

    for (auto& [id, name] : commands)
        visit (name, [this, id = id, &listMessages]
        {
            invoke (id);
            if (id == C::globalMidiMonitor)
                if (auto* monitor = Globals::getInstance()->getMidiMonitorWindow())
                    listMessages (monitor->getPanel(), "Keys");
        });

    visit ("About", [] { MainWindowCommandTargets::run (MainWindowCommandTargets::aboutBox); });

    // The plug-in manager's failed files ("| 1 failed"), and the first scan's window
    // as it ends.
    visit ("Failed Plugins", []
    {
        auto* plugins = Globals::getInstance()->getPluginManager();
        plugins->showWindow();
        plugins->getWindow()->getContent().showFailedList();
    });
    std::unique_ptr<PluginScanProgressWindow> scanWindow;
    visit ("Plugin Scan", [&]
    {
        scanWindow = std::make_unique<PluginScanProgressWindow> (main);
        scanWindow->showResult (PluginManager::describeScanResult (9, 1));
    });
    scanWindow.reset();

    // The editor of every internal block that has one, in the current rackspace.
    auto* rackspace = getGigManager()->getCurrentRackspace (true);
    ASSERT_NE (rackspace, nullptr);
    for (int kind = InternalPluginRegistry::midiIn; kind < InternalPluginRegistry::numKinds; ++kind)
    {
        auto block = InternalPluginFormat::createBlockOfKind (kind);
        if (block == nullptr || ! block->hasEditor())
            continue;
        const auto name = block->getName();
        // The mixers' faders show their widest value text, as a performer's settings
        // may: a fader at "-85.8dB" must still read whole.
        for (auto* parameter : block->getParameters())
        {
            if (! name.startsWith ("Audio Mixer"))
                break;
            // (A block's parameters say the text of the value they hold.)
            float widest = parameter->getValue();
            int widestLength = parameter->getCurrentValueAsText().length();
            for (int step = 0; step <= 200; ++step)
            {
                const float v = (float) step / 200.0f;
                parameter->setValue (v);
                if (const int length = parameter->getCurrentValueAsText().length(); length > widestLength)
                {
                    widest = v;
                    widestLength = length;
                }
            }
            parameter->setValueNotifyingHost (widest);
        }
        auto* node = rackspace->addProcessorNode (std::move (block));
        ASSERT_NE (node, nullptr) << name;
        visit ("Block " + name, [rackspace, node, &listMessages]
        {
            auto* window = PluginWindow::openPluginWindow (rackspace, node);
            if (auto* content = window != nullptr ? window->getWindowComponent() : nullptr)
                if (auto* monitor = dynamic_cast<MIDIMonitorProcessorEditor*> (content->getEditor()))
                    listMessages (monitor->getPanel(), "MIDI Monitor");
        });
        rackspace->removePlugin (node->nodeID.uid, true);
        kvtest::pump (50);
    }

    DialogService::setHandler (handler);

    // The plug-in manager's cells are cut with an ellipsis by design: squeezed to 0.9,
    // then cut, at the widths its header gives each column (the performer widens them
    // or double-clicks a column's edge to fit it).
    findings.erase (std::remove_if (findings.begin(), findings.end(), [] (const kvtest::ReadabilityFinding& f)
    {
        return f.component.startsWith ("TableListBox \"tblPlugins\" row ")
               && f.fault.contains ("ends in an ellipsis");
    }), findings.end());

    juce::StringArray lines;
    for (auto& f : findings)
        lines.add (f.toString());
    (kvtest::getScreenshotFolder().getChildFile ("readability-" + size + ".txt")).replaceWithText (lines.joinIntoString ("\n") + "\n");
    EXPECT_TRUE (findings.empty()) << findings.size() << " findings at " << size << ":\n" << lines.joinIntoString ("\n");
}
