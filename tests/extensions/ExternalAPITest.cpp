// The extension manager with our example extension (tests/extensions/fixtures): the
// question asked once and before a library is opened, the version and registration
// checks, hooks, MIDI consumed by a library, subscriptions, panels and menus, script
// functions that survive a reload, unloading while other threads call in, and the
// stored lists.
#include "extensions/ExternalAPI.h"
#include "extensions/HostFunctionTable.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/KVApplicationProperties.h"
#include "base/KVOptionsFile.h"
#include "base/OptionKeys.h"
#include "extensions/ExtensionLibraryCatalogue.h"
#include "extensions/ExtensionLoadMark.h"
#include "plugins/CrashedPluginsFile.h"
#include "script/vm/KVScriptAssembler.h"
#include "script/vm/RuntimeEngine.h"

#include "../scriptsystem/ScriptOwnerHarness.h"
#include "MessagePump.h"
#include "TempFolder.h"
#include "TestEngineContext.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

namespace
{
juce::PropertySet& options()   { return *getAppProperties().getPropertiesFile(); }

juce::File builtLibrary (const juce::String& variant)
{
    return juce::File (KV_TEST_EXTENSIONS_DIR).getChildFile (variant).getChildFile (variant + ".so");
}

/** A fresh options store, an extensions folder holding the variants asked for, the
    example's log, and a manager made on a test engine. */
struct ExtensionsFixture : ::testing::Test
{
    juce::TemporaryFile folderHolder, logHolder;
    juce::File folder, log;
    kvtest::TestEngineContext engine;

    void SetUp() override
    {
        options().clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        folder = folderHolder.getFile();
        folder.createDirectory();
        log = logHolder.getFile();
        setenv ("KV_EXAMPLE_LOG", log.getFullPathName().toRawUTF8(), 1);
        unsetenv ("KV_EXAMPLE_MIDI_INPUT");
        unsetenv ("KV_EXAMPLE_CONSUME_NOTE");
    }

    void TearDown() override
    {
        ExternalAPI::shutdown();
        kvtest::pump (20);
        folder.deleteRecursively();
        options().clear();
        ExtensionLibraryCatalogue::getDefaultFile().deleteFile();
        unsetenv ("KV_EXAMPLE_LOG");
    }

    void install (const juce::String& variant)
    {
        ASSERT_TRUE (builtLibrary (variant).existsAsFile()) << builtLibrary (variant).getFullPathName();
        ASSERT_TRUE (builtLibrary (variant).copyFileTo (folder.getChildFile (variant + ".so")));
    }

    juce::StringArray logLines() const
    {
        juce::StringArray lines;
        lines.addLines (log.loadFileAsString());
        lines.removeEmptyStrings();
        return lines;
    }

    int countLines (const juce::String& start) const
    {
        int n = 0;
        for (auto& line : logLines())
            n += line.startsWith (start) ? 1 : 0;
        return n;
    }

    /** Starts the manager as start-up does and runs the posted first load. */
    ExternalAPI& start (bool loadLibraries = true)
    {
        auto& api = ExternalAPI::initialise (engine.context(), loadLibraries, folder.getFullPathName());
        kvtest::pump (30);
        return api;
    }

    /** A host function of the table, by name. */
    template <typename Function>
    static Function host (const char* name)   { return reinterpret_cast<Function> (HostFunctionTable::lookup (nullptr, name)); }

    static APILibraryItem* firstLibrary (ExternalAPI& api)
    {
        APILibraryItem* first = nullptr;
        api.forEachLibraryUntil ([&] (APILibraryItem& item) { first = &item; return true; });
        return first;
    }
};
} // namespace

//==============================================================================
TEST_F (ExtensionsFixture, ANewLibraryIsAskedAboutOnceAndNotOpenedUntilThePerformerAgrees)
{
    install ("KVExampleExtension");

    {
        // While the box is up, MIDI input (another thread taking the MIDI-callback
        // lock) is not held up.
        bool midiCouldRun = false;
        DialogService::ScopedHandler no ([&] (DialogService::Request&)
        {
            auto& lock = engine.context().getMidiCallbackLock();
            std::thread midi ([&] { midiCouldRun = lock.tryEnter(); if (midiCouldRun) lock.exit(); });
            midi.join();
            return 1;
        });
        start();
        EXPECT_TRUE (midiCouldRun) << "the question was asked under the MIDI-callback lock";
        ASSERT_EQ (no.getRequests().size(), 1u);
        EXPECT_EQ (no.getRequests()[0].title, "New Extension");
        EXPECT_EQ (no.getRequests()[0].message, "Do you want to install the library 'KVExampleExtension.so'?");
    }

    EXPECT_EQ (countLines ("mapped"), 0) << "a declined library is never opened: its code never runs";
    EXPECT_EQ (ExternalAPI::getInstanceIfExists()->getNumLoadedLibraries(), 0);
    juce::StringArray known;
    getAppProperties().getKnownExtensionLibraries (known);
    EXPECT_EQ (known, juce::StringArray ("KVExampleExtension.so"));

    // The next start does not ask again, and still opens nothing.
    ExternalAPI::shutdown();
    {
        DialogService::ScopedHandler yes (0);
        auto& api = start();
        EXPECT_TRUE (yes.getRequests().empty());
        ASSERT_EQ (api.getScannedLibraries().size(), 1u);
        EXPECT_FALSE (api.getScannedLibraries()[0].enabled);
        EXPECT_EQ (countLines ("mapped"), 0);

        // Enabled on the options page: the reload opens it and learns its name.
        api.setLibraryEnabled (0, true);
        api.reloadLibraries (false);
        EXPECT_EQ (api.getNumLoadedLibraries(), 1);
        EXPECT_EQ (countLines ("mapped"), 1);
        EXPECT_EQ (api.getScannedLibraries()[0].name, "Example Extension");
        EXPECT_EQ (options().getValue (juce::String (OptionKeys::thirdPartyEnabledLibraryindex_) + "0"), "Example Extension");
    }

    // Known and enabled by its own name from now on, without asking and without being
    // opened before it loads.
    ExternalAPI::shutdown();
    log.deleteFile();
    {
        DialogService::ScopedHandler never (1);
        auto& api = ExternalAPI::initialise (engine.context(), true, folder.getFullPathName());
        EXPECT_TRUE (never.getRequests().empty());
        EXPECT_EQ (countLines ("mapped"), 1) << "opened once, to load it: the scan opens nothing";
        ASSERT_EQ (api.getScannedLibraries().size(), 1u);
        EXPECT_TRUE (api.getScannedLibraries()[0].enabled);
        kvtest::pump (30);
        EXPECT_EQ (api.getNumLoadedLibraries(), 1);
        EXPECT_EQ (countLines ("mapped"), 1);
    }
}

TEST_F (ExtensionsFixture, YesLoadsTheLibraryWhichRegistersEveryHookAndHearsOnOpen)
{
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    auto& api = start();

    ASSERT_EQ (api.getNumLoadedLibraries(), 1);
    EXPECT_EQ (api.getLastReport(), juce::StringArray ("Example Extension (OK)"));
    EXPECT_TRUE (logLines().contains ("register 20")) << logLines().joinIntoString ("|");
    EXPECT_EQ (countLines ("open 1"), 1);

    auto* item = firstLibrary (api);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->info.description, "An example extension that logs what it hears");
    EXPECT_EQ (item->getLibraryFolder(), folder.getFullPathName() + "/");

    // A reload calls OnClose before the library goes, then OnOpen again.
    api.reloadLibraries (false);
    const auto lines = logLines();
    EXPECT_EQ (countLines ("close"), 1);
    EXPECT_GT (lines.indexOf ("register 20", false, lines.indexOf ("close")), lines.indexOf ("close"));
    // Mapped to read its information after Yes, to load, and again after the reload
    // closed it.
    EXPECT_EQ (countLines ("mapped"), 3) << "the library was closed and mapped again";
    EXPECT_EQ (countLines ("open 1"), 2) << "the reloaded library starts afresh";
    EXPECT_EQ (countLines ("open 2"), 0);
}

TEST_F (ExtensionsFixture, ALibraryIsMarkedWhileItLoadsAndOneARunEndedInsideIsLeftOutAndTheReasonShown)
{
    // The mark lies beside the options file: this test's options are a file of their own.
    kvtest::TempFolder optionsFolder;
    KVOptionsFile optionsFile (optionsFolder / "Korvane.settings", KVApplicationProperties::createStorageParameters ("settings"));
    getAppProperties().setPropertiesFile (&optionsFile);
    struct Detach { ~Detach() { ExternalAPI::shutdown(); getAppProperties().setPropertiesFile (nullptr); } } detach;

    install ("KVExampleExtension");
    const auto mark = ExtensionLoadMark::getDefaultFile();
    ASSERT_EQ (mark, optionsFolder / "Korvane.settings.LoadingExtensions");
    const auto path = folder.getChildFile ("KVExampleExtension.so").getFullPathName();

    // While it registers, the library is marked on disk; once it is loaded, it is not.
    setenv ("KV_EXAMPLE_WATCH_FILE", mark.getFullPathName().toRawUTF8(), 1);
    {
        DialogService::ScopedHandler yes (0);
        auto& api = start();
        ASSERT_EQ (api.getNumLoadedLibraries(), 1);
        EXPECT_EQ (countLines ("watched file present"), 1) << logLines().joinIntoString ("|");
        EXPECT_FALSE (mark.exists());
        ExternalAPI::shutdown();
    }
    unsetenv ("KV_EXAMPLE_WATCH_FILE");
    ASSERT_TRUE (getAppProperties().isExtensionLibraryEnabled ("Example Extension"));

    // A run that ended inside it leaves the mark: the next start loads nothing of it,
    // disables it, and says why, once.
    ASSERT_TRUE (CrashedPluginsFile::write (mark, { path }).wasOk());
    const int mappedBefore = countLines ("mapped");
    {
        DialogService::ScopedHandler boxes (0);
        auto& api = start();
        EXPECT_EQ (api.getNumLoadedLibraries(), 0);
        EXPECT_EQ (countLines ("mapped"), mappedBefore) << "the library was opened";
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Extension not loaded");
        EXPECT_EQ (boxes.getRequests()[0].message,
                   "Korvane ended while it was loading the extension 'Example Extension' (" + path + ") the last time it ran, "
                   "so it was not loaded this time.\n\nEnable it on the Extensions page of the options to try it again.");
        EXPECT_TRUE (engine.host.statusMessages.joinIntoString ("|").contains (path)) << engine.host.statusMessages.joinIntoString ("|");
        ASSERT_EQ (api.getScannedLibraries().size(), 1u);
        EXPECT_FALSE (api.getScannedLibraries()[0].enabled);
        EXPECT_FALSE (getAppProperties().isExtensionLibraryEnabled ("Example Extension"));
        EXPECT_FALSE (mark.exists());
        ExternalAPI::shutdown();
    }

    // The start after that neither asks nor tells again; enabled once more, it loads.
    {
        DialogService::ScopedHandler boxes (0);
        auto& api = start();
        EXPECT_TRUE (boxes.getRequests().empty());
        api.setLibraryEnabled (0, true);
        api.reloadLibraries (false);
        EXPECT_EQ (api.getNumLoadedLibraries(), 1);
        ExternalAPI::shutdown();
    }

    // A new library the last run ended inside (after the performer agreed to install it)
    // is known by its file name, disabled, and not asked about.
    install ("KVExampleTooOld");
    const auto newPath = folder.getChildFile ("KVExampleTooOld.so").getFullPathName();
    ASSERT_TRUE (CrashedPluginsFile::write (mark, { newPath }).wasOk());
    {
        DialogService::ScopedHandler boxes (0);
        auto& api = start();
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_TRUE (boxes.getRequests()[0].message.contains ("'KVExampleTooOld.so'")) << boxes.getRequests()[0].message;
        EXPECT_EQ (api.getScannedLibraries().size(), 2u);
        for (auto& info : api.getScannedLibraries())
            if (info.path == newPath)
                EXPECT_FALSE (info.enabled);
    }
}

TEST_F (ExtensionsFixture, VersionAndRegistrationFailuresAreReportedAndTheLibraryIsNotKept)
{
    for (auto* variant : { "KVExampleExtension", "KVExampleTooOld", "KVExampleTooNew", "KVExampleNoRegister" })
        install (variant);

    DialogService::ScopedHandler yes (0);
    auto& api = start();

    EXPECT_EQ (api.getNumLoadedLibraries(), 1);

    juce::StringArray titles;
    for (auto& request : yes.getRequests())
        if (request.title != "New Extension")
            titles.add (request.title);
    titles.sort (true);
    EXPECT_EQ (titles, juce::StringArray ({ "Broken extension", "Extension too old", "Incompatible extension" }));

    auto report = api.getLastReport();
    report.sort (true);
    EXPECT_EQ (report, juce::StringArray ({ "Example Extension (OK)", "No Register (FAILED)", "Too New (FAILED)", "Too Old (FAILED)" }));

    bool statusSaid = false;
    for (auto& line : engine.host.statusMessages)
        statusSaid = statusSaid || line.startsWith ("Older version of extension not loaded: ");
    EXPECT_TRUE (statusSaid);

    // The report box of a reload from the menu.
    api.reloadLibraries (true);
    kvtest::pumpUntil ([&] { return yes.getRequests().back().title == "External libraries"; }, 3000);
    EXPECT_TRUE (yes.getRequests().back().message.startsWith ("Reloaded 4 libraries:\n\n"));
}

TEST_F (ExtensionsFixture, TextFromALibraryIsReadWithinTheBufferItWasLent)
{
    // KVQueryLibrary fills all 8096 bytes and writes no NUL; the text is still read,
    // within the buffer.
    ExtensionLibraryInfo info;
    ASSERT_TRUE (ExternalAPI::readLibraryInfo (builtLibrary ("KVExampleUnterminated").getFullPathName(), info));
    EXPECT_EQ (info.name, "Unterminated");

    // GetPanelXML claims almost 2 GB: no buffer of n + 100 is made, the panel is empty.
    install ("KVExampleHugePanel");
    DialogService::ScopedHandler yes (0);
    auto& api = start();
    auto* item = firstLibrary (api);
    ASSERT_NE (item, nullptr);
    EXPECT_TRUE (item->getPanelXML (0).isEmpty());

    // Parsing the information.
    const struct { const char* text; bool ok; const char* name; } cases[] =
    {
        { "<Library><Product Name=\"A\" Version=\"1\" BuildDate=\"x\"/></Library>", true, "A" },
        { "<Library><Product Version=\"1\"/></Library>", true, "(Unnamed)" },
        { "<Library/>", false, "" },
        { "<library><Product Name=\"A\"/></library>", false, "" },
        { "not xml", false, "" },
    };
    for (auto& c : cases)
    {
        ExtensionLibraryInfo parsed;
        EXPECT_EQ (ExternalAPI::parseLibraryInfo (c.text, parsed), c.ok) << c.text;
        if (c.ok)
        {
            EXPECT_EQ (parsed.name, c.name);
        }
    }
}

TEST_F (ExtensionsFixture, WithExtensionsOffTheStoredEnabledListIsKept)
{
    getAppProperties().setEnabledExtensionLibraries ({ "Example Extension", "Other" });
    install ("KVExampleExtension");

    DialogService::ScopedHandler never (0);
    auto& api = start (false);
    EXPECT_TRUE (never.getRequests().empty());
    EXPECT_TRUE (api.getScannedLibraries().empty());
    api.reloadLibraries (false);
    ExternalAPI::shutdown();

    EXPECT_EQ (getAppProperties().getNumberedValues (OptionKeys::thirdPartyEnabledLibraryindex_),
               juce::StringArray ({ "Example Extension", "Other" }));
    EXPECT_EQ (countLines ("mapped"), 0);
}

//==============================================================================
TEST_F (ExtensionsFixture, HooksReachTheLibraryAndAConsumedNoteGoesNoFurther)
{
    setenv ("KV_EXAMPLE_MIDI_INPUT", "Keys", 1);
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    auto& api = start();
    ASSERT_EQ (api.getNumLoadedLibraries(), 1);

    api.songChanged (0, 2);
    api.songPartChanged (1, 0);
    api.notifyStatusChanged (5);
    EXPECT_TRUE (logLines().contains ("song 0 2"));
    EXPECT_TRUE (logLines().contains ("songpart 1 0"));
    EXPECT_TRUE (logLines().contains ("status 5"));

    MidiInputProxy keys ("Keys"), other ("Other");
    {
        const juce::ScopedLock sl (engine.context().getMidiCallbackLock());
        EXPECT_TRUE (api.interceptIncomingMidi (keys, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100)));
        EXPECT_FALSE (api.interceptIncomingMidi (keys, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
        EXPECT_FALSE (api.interceptIncomingMidi (other, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100)))
            << "nobody listens to that input";
    }
    EXPECT_TRUE (logLines().contains ("midi Keys 90 3d 64 consumed"));
    EXPECT_TRUE (logLines().contains ("midi Keys 90 3c 64"));

    // A widget event goes to the subscribers of its handle, on the message thread.
    api.notifyWidgetValueChanged ("exampleKnob", 0.25);
    api.notifyWidgetValueChanged ("someoneElse", 0.5);
    kvtest::pumpUntil ([&] { return countLines ("widgetvalue") > 0; }, 2000);
    kvtest::pump (20);
    EXPECT_EQ (logLines().indexOf ("widgetvalue exampleKnob 0.250") >= 0, true);
    EXPECT_EQ (countLines ("widgetvalue"), 1);
}

TEST_F (ExtensionsFixture, SubscriptionHostFunctionsFollowTheirRules)
{
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    auto& api = start();
    auto* handle = firstLibrary (api);
    ASSERT_NE (handle, nullptr);

    auto listen = host<bool (*) (void*, const char*, bool)> ("KV_ListenForWidget");
    auto listening = host<bool (*) (void*, const char*)> ("KV_ListeningForWidget");
    auto listenMidi = host<bool (*) (void*, const char*, bool)> ("KV_ListenForMidi");
    auto reg = host<bool (*) (void*, const char*)> ("KV_RegisterCallback");
    auto unreg = host<bool (*) (void*, const char*)> ("KV_UnregisterCallback");
    ASSERT_TRUE (listen && listening && listenMidi && reg && unreg);

    EXPECT_TRUE (listen (handle, "w", true));
    EXPECT_FALSE (listen (handle, "w", true));
    EXPECT_TRUE (listen (handle, "w", false));
    EXPECT_FALSE (listening (handle, "w"));
    EXPECT_FALSE (listen (handle, "never", false));
    EXPECT_FALSE (listen ((void*) 0x1234, "w", true)) << "a handle of no loaded library";
    EXPECT_TRUE (listenMidi (handle, "Pads", true));

    EXPECT_FALSE (reg (handle, "OnSomethingElse"));
    EXPECT_TRUE (unreg (handle, "GetMenuCount"));
    EXPECT_TRUE (api.getMenuEntries().empty()) << "the export is off";
    EXPECT_TRUE (reg (handle, "GetMenuCount"));
    ASSERT_EQ (api.getMenuEntries().size(), 1u);
    EXPECT_EQ (api.getMenuEntries()[0].text, "Say Hello");
    EXPECT_EQ (api.getMenuEntries()[0].library, "Example Extension");
    api.getMenuEntries()[0].action();
    EXPECT_TRUE (logLines().contains ("menu 0"));

    // A reload empties the maps: the library subscribes again itself in KVRegister.
    api.reloadLibraries (false);
    auto* reloaded = firstLibrary (api);
    EXPECT_FALSE (listening (reloaded, "w"));
    EXPECT_TRUE (host<bool (*) (void*, const char*)> ("KV_ListeningForWidget") (reloaded, "exampleKnob"));
}

TEST_F (ExtensionsFixture, TheTableHoldsTheHundredAndTwoNamesAndEveryFamilyFailsCleanlyWithoutAManager)
{
    HostFunctionTable::build();
    const auto names = HostFunctionTable::getNames();
    EXPECT_EQ (names.size(), 102);
    for (auto& name : names)
        EXPECT_TRUE (name.startsWith ("KV_")) << name;

    EXPECT_NE (HostFunctionTable::lookup (nullptr, "KV_Panic"), nullptr);
    EXPECT_EQ (HostFunctionTable::lookup (nullptr, "kv_panic"), nullptr);
    EXPECT_EQ (HostFunctionTable::lookup (nullptr, ""), nullptr);
    EXPECT_EQ (HostFunctionTable::lookup (nullptr, nullptr), nullptr);

    // Without a manager every function answers with its family's failure result.
    char buffer[16] = "untouched";
    EXPECT_EQ (host<int (*) (void*, int, char*, int)> ("KV_GetRackspaceName") (nullptr, 0, buffer, 16), -1);
    EXPECT_EQ (host<int (*) (void*, char*, int)> ("KV_GetPathToMe") (nullptr, buffer, 16), 0);
    EXPECT_STREQ (buffer, "untouched");
    EXPECT_EQ (host<int (*) (void*)> ("KV_GetSongCount") (nullptr), -1);
    EXPECT_FALSE (host<bool (*) (void*, const char*)> ("KV_WidgetExists") (nullptr, "x"));
    EXPECT_FALSE (host<bool (*) (void*, const char*, bool)> ("KV_ListenForMidi") (nullptr, "x", true));
}

TEST_F (ExtensionsFixture, ScriptFunctionsArePrefixedAndReachTheLibraryLoadedNow)
{
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    auto& api = start();

    auto functions = api.collectScriptFunctions (ScriptOwnerKind::gigScript);
    ASSERT_EQ (functions.size(), 4u);
    EXPECT_EQ (functions[0].name, "ExampleExtension_Add");
    EXPECT_EQ (functions[0].declaration, "function ExampleExtension_Add(a : integer, b : integer) returns integer system");
    EXPECT_EQ (functions[0].parameterHint, "(<a : integer>,<b : integer>)");

    auto add = functions[0].implementation;
    RuntimeEngine vm;
    KVScriptAssembler program;
    program.finish();
    vm.loadProgram (program, {});
    auto call = [&] (int a, int b)
    {
        vm.pushInt (a);
        vm.pushInt (b);
        add (vm);
        return vm.popInt();
    };
    EXPECT_EQ (call (2, 3), 5);

    // Compiled before a reload, it calls the library loaded now.
    api.reloadLibraries (false);
    EXPECT_EQ (call (40, 2), 42);

    // With the library gone the call is a script error, not a jump into a closed library.
    api.setLibraryEnabled (0, false);
    api.reloadLibraries (false);
    vm.pushInt (1);
    vm.pushInt (1);
    EXPECT_THROW (add (vm), KVScriptSystemFunctionRuntimeException);

    // Prefixes.
    EXPECT_EQ (ExternalAPI::getScriptPrefix ("(Unnamed)"), "Unnamed_");
    EXPECT_EQ (ExternalAPI::getScriptPrefix ("9 Lives"), "");
    EXPECT_EQ (ExternalAPI::getScriptPrefix ("Pedal-Board 2"), "PedalBoard2_");
}

//==============================================================================
TEST_F (ExtensionsFixture, ReloadWaitsForCallsUnderWayAndStopsNewOnesBeforeClosing)
{
    setenv ("KV_EXAMPLE_MIDI_INPUT", "Keys", 1);
    install ("KVExampleSlowHook");
    DialogService::ScopedHandler yes (0);
    auto& api = start();
    ASSERT_EQ (api.getNumLoadedLibraries(), 1);

    // A MIDI thread inside a slow OnMidiIn while the message thread reloads: the
    // library is closed only after the call has returned.
    MidiInputProxy keys ("Keys");
    std::atomic<bool> started { false };
    std::thread hookThread ([&]
    {
        const juce::ScopedLock sl (engine.context().getMidiCallbackLock());
        started = true;
        api.interceptIncomingMidi (keys, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 1));
    });
    while (! started)
        std::this_thread::yield();
    juce::Thread::sleep (50);
    api.reloadLibraries (false);
    hookThread.join();

    const auto lines = logLines();
    const int hookLine = lines.indexOf ("midi Keys 90 3e 01");
    ASSERT_GE (hookLine, 0) << lines.joinIntoString ("|");
    EXPECT_LT (hookLine, lines.indexOf ("close")) << "OnClose comes after the call under way";

    // MIDI keeps arriving on another thread through reloads.
    std::atomic<bool> stop { false }, running { false };
    std::atomic<int> delivered { 0 };
    std::thread midiThread ([&]
    {
        running = true;
        while (! stop)
        {
            const juce::ScopedLock sl (engine.context().getMidiCallbackLock());
            if (auto* current = ExternalAPI::getInstanceIfExists())
                current->interceptIncomingMidi (keys, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
            ++delivered;
        }
    });

    // The reloads begin once MIDI is flowing (the thread may start late).
    while (delivered.load() == 0)
        std::this_thread::yield();

    const int before = delivered.load();
    for (int i = 0; i < 3; ++i)
        api.reloadLibraries (false);

    stop = true;
    midiThread.join();
    EXPECT_GT (delivered.load(), before);
    EXPECT_EQ (api.getNumLoadedLibraries(), 1);
    EXPECT_EQ (countLines ("close"), 4);
}

TEST_F (ExtensionsFixture, AScriptCompiledWithTheLibraryLoadedCallsItsFunction)
{
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    start();

    const auto run = kvtest::runInScriptlet ("x = ExampleExtension_Add (2, 3)", "Var x : integer");
    EXPECT_EQ (run.result.status, CompileStatus::succeeded) << run.result.message;
    EXPECT_TRUE (logLines().contains ("script add 2 3")) << logLines().joinIntoString ("|");

    const auto missing = kvtest::runInScriptlet ("x = ExampleExtension_Subtract (2, 3)", "Var x : integer");
    EXPECT_NE (missing.result.status, CompileStatus::succeeded) << "only what the library declares";
}

TEST_F (ExtensionsFixture, SubscriptionsChangedByTheLibrarysThreadWhileMidiArrivesAreSafe)
{
    install ("KVExampleExtension");
    unsetenv ("KV_EXAMPLE_LOG");   // thousands of messages: no log lines
    DialogService::ScopedHandler yes (0);
    auto& api = start();
    auto* handle = firstLibrary (api);
    ASSERT_NE (handle, nullptr);
    auto listen = host<bool (*) (void*, const char*, bool)> ("KV_ListenForMidi");

    // The library's own thread subscribes and unsubscribes inputs (new keys come and
    // go in the map) while a MIDI thread looks its input up.
    std::atomic<bool> stop { false };
    std::thread library ([&]
    {
        for (int i = 0; ! stop; ++i)
        {
            const auto name = "Input " + juce::String (i % 50);
            listen (handle, name.toRawUTF8(), true);
            listen (handle, name.toRawUTF8(), false);
        }
    });

    MidiInputProxy input ("Input 7");
    int consumed = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const juce::ScopedLock sl (engine.context().getMidiCallbackLock());
        consumed += api.interceptIncomingMidi (input, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 1)) ? 1 : 0;
    }

    stop = true;
    library.join();
    EXPECT_LT (consumed, 20000) << "the input was subscribed only part of the time";
}

//==============================================================================
// The example's script functions move every kind across the script engine's stack with
// the eight KV_VM_ functions; one that pops more than it was given gets the failure
// values and the call ends in the script's run-time error, not in memory below the stack.
TEST_F (ExtensionsFixture, ScriptFunctionsTakeAndGiveEveryKindThroughTheStack)
{
    install ("KVExampleExtension");
    DialogService::ScopedHandler yes (0);
    auto& api = start();

    std::map<juce::String, std::function<void (RuntimeEngine&)>> byName;
    for (auto& f : api.collectScriptFunctions (ScriptOwnerKind::gigScript))
        byName[f.name] = f.implementation;
    ASSERT_EQ (byName.size(), 4u);

    RuntimeEngine vm;
    KVScriptAssembler program;
    program.finish();
    vm.loadProgram (program, {});

    vm.pushInt (-7);
    vm.pushDouble (2.5);
    vm.pushString (juce::String (juce::CharPointer_UTF8 ("na\xc3\xafve and long text")));
    vm.pushInt (1);   // a boolean
    byName["ExampleExtension_Describe"] (vm);
    // Text goes out as UTF-8 (cut to the 16-byte buffer, its whole length told) and
    // comes in byte by byte: the two bytes of the "i" come back as two characters, and
    // the extension's own byte E9 as one.
    EXPECT_EQ (vm.popString(), juce::String (juce::CharPointer_UTF8 ("-7 2.50 na\xc3\x83\xc2\xafve and long(20) true \xc3\xa9")));

    vm.pushDouble (5.0);
    byName["ExampleExtension_Half"] (vm);
    EXPECT_EQ (vm.popDouble(), 2.5);

    vm.pushInt (0);
    byName["ExampleExtension_Invert"] (vm);
    EXPECT_EQ (vm.popInt(), 1);

    // Nothing on the stack for the four pops of Describe.
    EXPECT_THROW (byName["ExampleExtension_Describe"] (vm), KVScriptSystemFunctionRuntimeException);
}
