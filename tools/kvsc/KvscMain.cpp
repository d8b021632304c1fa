// kvsc [--owner gig|rackspace|globalrackspace|song|scriptlet] [--run-ms N] [--scripts-folder DIR]
//      [--osc-port PORT] FILE
//
// Compiles FILE as the script of an owner of the given kind (the gig script by
// default) with that owner's prelude and prints the compile result:
//     status: <0 nothing compiled, 1 error, 2 success>
//     message: <the compile message>
//     line: <line>
//     column: <column>
// When the script compiled, it is loaded and started on the script callback thread
// ("KVScriptRT"): its initialisation runs, then the tool keeps running while the
// script's callbacks run, N milliseconds from the start in all (default 0: until the
// initialisation has run, 10 seconds at most), and stops the script. A callback still
// running then (an endless loop) is halted, and the log says so.
// Every line the script writes to the script log is printed as it comes.
// Includes resolve in the Scripts folder given, by default the folder holding FILE.
// The script reaches the application's own system services with the performer's
// options (those of the default instance, only read): its OSC messages leave through
// the application's OSC server while OSC is on there, and rig aliases and rackspaces
// are looked up as in an application without a gig.
// With --osc-port the tool receives OSC datagrams on that UDP port of the loopback
// interface (0: any free port) while it runs, and hands each message to the script's
// OSC callbacks (a malformed datagram is dropped whole, as in the application); it
// prints "osc port: <port>" once it listens.
//
// A compile that runs out of memory is reported as a compile error with the message
// "Not enough memory to compile the script"; running out later ends the tool with
// "kvsc: not enough memory" on standard error.
//
// Exit status: 0 when the script compiled (or was empty), 1 on a compile error or
// when memory ran out, 2 on a usage error or an unreadable file.
#include "app/GlobalsScriptSystemServices.h"
#include "base/KVApplicationProperties.h"
#include "base/KVOptionsFile.h"
#include "KvscEngineContext.h"
#include "osc/OSCPacketDecoder.h"
#include "osc/OSCServer.h"
#include "scripthost/DevelopmentScriptHost.h"
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <iostream>
#include <mutex>
#include <vector>

namespace
{
    // Prints every script log line to standard output as it is reported.
    struct LogPrinter : public ScriptRuntimeLog::Listener
    {
        void scriptLogLinePosted (const juce::String& text, bool) override     { print (text); }
        void scriptLogLineWritten (const juce::String& text) override           { print (text); }

        void print (const juce::String& text)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            std::cout << text << std::endl;
        }

        std::mutex mutex;
    };

    // Receives OSC datagrams on the socket on a thread of its own and hands every message
    // to the script's OSC handler table. The datagrams go through the application's own
    // decoder, which checks every string before use and drops a malformed datagram.
    class OSCForwarder : public juce::Thread
    {
    public:
        OSCForwarder (juce::DatagramSocket& s, DevelopmentScriptHost& h) : juce::Thread ("kvsc OSC"), socket (s), host (h) {}

        ~OSCForwarder() override   { stopThread (2000); }

        void run() override
        {
            std::vector<char> buffer (65536);
            std::vector<juce::OSCMessage> messages;

            while (! threadShouldExit())
            {
                if (socket.waitUntilReady (true, 100) <= 0)
                    continue;

                const int n = socket.read (buffer.data(), (int) buffer.size(), false);
                if (n <= 0)
                    continue;

                messages.clear();
                OSCPacketDecoder::decode (buffer.data(), (size_t) n, messages);
                for (auto& m : messages)
                    host.handleOSCMessage (m);
            }
        }

    private:
        juce::DatagramSocket& socket;
        DevelopmentScriptHost& host;
    };

    // The compile of a script too large for the memory left ends in a compile error,
    // not in an abort.
    KVScriptCompiler::Result compileOrReportMemory (DevelopmentScriptHost& host, const juce::File& file)
    {
        try
        {
            return host.compile (file.loadFileAsString());
        }
        catch (const std::bad_alloc&)
        {
            KVScriptCompiler::Result result;
            result.status = CompileStatus::failed;
            result.message = "Not enough memory to compile the script";
            return result;
        }
    }

    int usage (const juce::String& problem)
    {
        std::cerr << problem << "\n"
                  << "usage: kvsc [--owner gig|rackspace|globalrackspace|song|scriptlet] [--run-ms N] [--scripts-folder DIR]"
                     " [--osc-port PORT] FILE\n";
        return 2;
    }
}

static int runTool (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String ownerName ("gig"), fileName, scriptsFolder;
    int runMs = 0, oscPort = -1;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if ((arg == "--owner" || arg == "--run-ms" || arg == "--scripts-folder" || arg == "--osc-port") && i + 1 >= argc)
            return usage (arg + " needs a value");

        if (arg == "--owner")
            ownerName = argv[++i];
        else if (arg == "--run-ms")
            runMs = juce::jmax (0, juce::String (argv[++i]).getIntValue());
        else if (arg == "--osc-port")
            oscPort = juce::jlimit (0, 65535, juce::String (argv[++i]).getIntValue());
        else if (arg == "--scripts-folder")
            scriptsFolder = argv[++i];
        else if (arg.startsWith ("--"))
            return usage ("unknown option " + arg);
        else if (fileName.isEmpty())
            fileName = arg;
        else
            return usage ("only one script file");
    }

    if (fileName.isEmpty())
        return usage ("no script file");

    const auto kind = ScriptOwnerKinds::parse (ownerName);

    if (kind == ScriptOwnerKind::none)
        return usage ("unknown owner " + ownerName);

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (fileName);

    if (! file.existsAsFile())
    {
        std::cerr << "cannot read " << file.getFullPathName() << "\n";
        return 2;
    }

    // The owner's prelude offers the built-in system functions, as in the application.
    SystemFunctionCatalogue::installAsSystemFunctionSource();

    LogPrinter printer;
    ScriptRuntimeLog::addListener (&printer);

    int exitCode = 0;
    const auto storage = KVApplicationProperties::createStorageParameters ("settings");
    KVOptionsFile options (KVApplicationProperties::getFileFor (storage), storage);
    KvscEngineContext engine (options);
    GlobalsScriptSystemServices services;
    OSCServer::getInstance (engine.context());

    {
        ScriptCallbackScheduler scheduler;
        DevelopmentScriptHost host (kind);
        host.setUseOwnerPrelude (true);
        host.getSourceFileManager().setScriptsFolder (scriptsFolder.isNotEmpty()
                                                        ? juce::File::getCurrentWorkingDirectory().getChildFile (scriptsFolder)
                                                        : file.getParentDirectory());

        const auto result = compileOrReportMemory (host, file);
        printer.print ("status: " + juce::String ((int) result.status) + "\n"
                       "message: " + result.message + "\n"
                       "line: " + juce::String (result.line) + "\n"
                       "column: " + juce::String (result.column));

        if (result.succeeded())
        {
            const auto started = juce::Time::getMillisecondCounter();
            host.start (runMs > 0 ? runMs : 10000);

            juce::DatagramSocket socket (false);
            OSCForwarder forwarder (socket, host);

            if (oscPort >= 0)
            {
                if (! socket.bindToPort (oscPort, "127.0.0.1"))
                {
                    std::cerr << "cannot listen on OSC port " << oscPort << "\n";
                    exitCode = 2;
                }
                else
                {
                    printer.print ("osc port: " + juce::String (socket.getBoundPort()));
                    forwarder.startThread();
                }
            }

            const int remainingMs = runMs - (int) (juce::Time::getMillisecondCounter() - started);

            if (remainingMs > 0 && exitCode == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (remainingMs);

            forwarder.stopThread (2000);
            host.stop();
        }
        else if (result.status == CompileStatus::failed)
        {
            exitCode = 1;
        }
    }

    OSCServer::deleteInstance();
    ScriptRuntimeLog::removeListener (&printer);
    return exitCode;
}

int main (int argc, char* argv[])
{
    try
    {
        return runTool (argc, argv);
    }
    catch (const std::bad_alloc&)
    {
        std::cerr << "kvsc: not enough memory" << std::endl;
        return 1;
    }
}
