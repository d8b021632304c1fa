#pragma once

#include "../osc/OSCTestPeer.h"

#include "JackServer.h"
#include "KorvaneProcess.h"
#include "MessagePump.h"
#include "OscDump.h"
#include "TempFolder.h"
#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace kvtest
{

/**
    A test fixture for the application as its own process playing a gig on a private
    JACK server: a temporary home whose options turn OSC on (the program listens on a
    free port and answers to an oscdump client of the test), dialogs answered with their
    first button, and the gig file "<title>.gig" in a temporary folder. The program's
    main window is found by the gig's title.
*/
class KorvaneShowOnJack : public ::testing::Test
{
protected:
    /** extraSettings: more VALUE elements for the options file; outputs: the number of
        the JACK device's playback ports; scheduling: the JACK server's. */
    explicit KorvaneShowOnJack (const juce::String& gigTitle, const juce::String& extraSettings = {}, int outputs = 2,
                                JackServer::Scheduling scheduling = JackServer::Scheduling::ordinary)
        : title (gigTitle), jack (48000, 256, outputs, scheduling)
    {
        env.set ("KV_DIALOG_ANSWER", "0");
        home.getOptionsFolder().createDirectory();
        home.getOptionsFolder().getChildFile ("Korvane.settings")
            .replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>"
                              "<VALUE name=\"OSCEnabled\" val=\"1\"/>"
                              "<VALUE name=\"OSCRackspaceListeningPort\" val=\"" + juce::String (port) + "\"/>"
                              "<VALUE name=\"OSCRemoteClientIPAddress\" val=\"127.0.0.1\"/>"
                              "<VALUE name=\"OSCRemoteClientListeningPort\" val=\"" + juce::String (client.getPort()) + "\"/>"
                              + extraSettings + "</PROPERTIES>\n");
    }

    /** Starts the program on the gig and waits for its window; null (with a failure
        added) when the JACK server or the program did not come up. */
    std::unique_ptr<KorvaneProcess> start (const juce::StringArray& moreArguments = {})
    {
        if (! jack.isRunning())
        {
            ADD_FAILURE() << jack.getError();
            return nullptr;
        }

        juce::StringArray args { gig.getFullPathName() };
        args.addArray (moreArguments);
        auto app = std::make_unique<KorvaneProcess> (args, env);
        const auto started = waitForStartup (*app, logFile(), title);

        if (started.isNotEmpty())
        {
            ADD_FAILURE() << started << "\nwindows: " << windowTool ({ "title", "*", juce::String (app->getPid()) }).output
                          << "\nlog:\n" << logOfProcess (logFile(), *app);
            return nullptr;
        }

        client.skipWhatCame();   // what the program sent while starting
        return app;
    }

    /** Closes the main window and waits for the program to end. */
    void quit (KorvaneProcess& app)
    {
        EXPECT_EQ (windowTool ({ "close", title, juce::String (app.getPid()) }).exitCode, 0);
        EXPECT_TRUE (app.waitForExit (failureLimitMs));
    }

    /** A block's parameter as the program reports it over OSC ("/<handle>/GetParam"):
        waits for the answer (up to the one limit); -1, with a failure that says what
        came instead, when none came. */
    float parameter (const juce::String& handle, int index)
    {
        // The program binds its port before it logs "Start-up complete", and the question
        // goes over the loopback, which loses no datagram (see askForParameter for the
        // one case in which the program passes a question over).
        const auto answer = askForParameter (handle, index, failureLimitMs);
        if (! answer.has_value())
        {
            ADD_FAILURE() << "no answer to /" << handle << "/GetParam " << index << "; the last messages:\n" << client.recent();
            return -1.0f;
        }
        return *answer;
    }

    /** The parameter, for a block that may rightly not answer (a placeholder of a
        rackspace not loaded yet has no parameter): a bounded look of waitMs. */
    std::optional<float> askForParameter (const juce::String& handle, int index, int waitMs)
    {
        // While it reads or writes a gig file the program handles no OSC message (it walks
        // or rebuilds the rackspaces meanwhile), and a test sees a saved file changed a
        // moment before the program has finished saving: a question sent then is passed
        // over. So a question without an answer after a while is asked again.
        constexpr int askAgainAfterMs = 3000;
        const auto address = "/" + handle + "/GetParam";
        const juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), address, "i", juce::String (index) };
        const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) waitMs;

        for (;;)
        {
            client.skipWhatCame();   // what came before the question
            const auto result = ProcessLauncher::run (args, 10000);
            EXPECT_TRUE (result.started && result.exitCode == 0) << args.joinIntoString (" ") << ": " << result.output;

            const auto left = (int) juce::jmax ((juce::int64) 0, (juce::int64) until - (juce::int64) juce::Time::getMillisecondCounter());
            const auto answer = client.waitForAddress (address, juce::jmin (left, askAgainAfterMs));

            if (answer.isNotEmpty())
                return juce::StringArray::fromTokens (answer, " ", "\"").strings.getLast().getFloatValue();

            if (left <= askAgainAfterMs)
                return std::nullopt;
        }
    }

    /** Starts the program with real boxes on screen (no automatic answers) and answers
        the start-up notice of a home without known plug-ins with Return, as a performer
        would; null (with a failure added) when either did not happen. */
    std::unique_ptr<KorvaneProcess> startAnsweringTheNotice (const juce::StringArray& moreArguments = {})
    {
        env.remove ("KV_DIALOG_ANSWER");
        auto app = start (moreArguments);
        if (app == nullptr)
            return nullptr;

        // The program posts its start-up boxes after start-up completes, so the notice
        // may not be there yet when the start returns: it is waited for first. Then Return
        // again while it stays: the key goes to the window with the focus, and the notice
        // may not have it yet when the first one comes.
        const auto pid = juce::String (app->getPid());
        const bool answered = waitForWindow (*app, "No plugins found")
                                && retryUntil ([&] { return countWindows (*app, "No plugins found") == 0; },
                                               [&] { windowTool ({ "key", "No plugins found", "Return", pid }); }, 1000);

        if (! answered)
        {
            ADD_FAILURE() << "the start-up notice \"No plugins found\" never showed or stayed open";
            return nullptr;
        }

        return app;
    }

    /** Ctrl+S until the gig file changes (see saveGigWithKeys). */
    bool save (const KorvaneProcess& app, int attemptMs = 4000)
    {
        return saveGigWithKeys (gig, title, app, attemptMs);
    }

    /** Saves (Ctrl+S, see save) until the saved gig shows what the last step should have
        left, up to the one limit: the program may still be carrying the step out (a
        menu's entry, a box's choice, runs on a later turn of its message loop than the
        key or click that chose it). False when a save failed; when the gig never showed
        it, the caller's own checks of the file say what it holds. */
    bool saveWhen (const KorvaneProcess& app, const std::function<bool()>& edited)
    {
        bool saved = false;
        waitUntil ([&] { saved = save (app); return ! saved || edited(); });
        return saved;
    }

    /** Asks the program whether it records ("/GetRecordStatus", answered with
        "/RecordStatus i 0" or "i 1") until it answers as wanted, up to the one limit;
        true when it did. */
    bool waitForRecordStatus (bool recording)
    {
        return waitUntil ([&]
        {
            client.skipWhatCame();
            const juce::StringArray args { "oscsend", "127.0.0.1", juce::String (port), "/GetRecordStatus" };
            ProcessLauncher::run (args, 10000);
            // One question, one answer (over the loopback, which loses no datagram).
            return client.waitForAddress ("/RecordStatus").endsWith (recording ? " 1" : " 0");
        });
    }

    /** How many menus of the program are on the screen (a menu's window is named "menu"). */
    static int shownMenus (const KorvaneProcess& app)
    {
        return windowTool ({ "shown", "menu", juce::String (app.getPid()) }).output.trim().getIntValue();
    }

    /** Waits (up to the one limit) until the program shows a menu, takes its picture
        (when a name is given and the run asks for screenshots), types the keys into it
        (they go to the window with the focus, and a menu takes them from there) and waits
        until every menu has closed; false when no menu showed or one stayed open. */
    bool chooseInMenu (const KorvaneProcess& app, const juce::StringArray& keys, const juce::String& picture = {})
    {
        if (! waitUntil ([&] { return shownMenus (app) > 0; }))
        {
            ADD_FAILURE() << "no menu showed";
            return false;
        }
        if (picture.isNotEmpty())
            rootScreenshot (picture);
        for (auto& k : keys)
            windowTool ({ "type", k });
        if (! waitUntil ([&] { return countWindows (app, "menu") == 0; }))
        {
            ADD_FAILURE() << "the menu stayed open after the keys " << keys.joinIntoString (" ");
            return false;
        }
        return true;
    }

    /** A failing test says what it heard over OSC last (the program's own windows,
        standard error and log are told by KorvaneProcess). */
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "--- the last OSC messages to the test's client (port " << client.getPort() << "):\n"
                      << client.recent() << "\n---" << std::endl;
    }

    juce::File logFile() const   { return home.getLogFolder().getChildFile ("Korvane.log"); }
    juce::String log() const     { return logFile().loadFileAsString(); }

    const juce::String title;
    JackServer jack;
    TemporaryHome home { false };
    TempFolder folder;
    juce::StringPairArray env = home.getEnvironment();
    OscDump client;
    int port = OSCTestPeer().getPort();
    juce::File gig = folder.get().getChildFile (title + ".gig");
};

} // namespace kvtest
