/*
 * Compiles a script for a chosen kind of owner, loads it into the engine and runs it, either
 * directly on the calling thread or through the script callback queue. Its own prelude text
 * declares the system functions whose implementations the constructor enters into the engine's
 * map, so the names in both places have to agree. compile() must have succeeded once before
 * runInitialization() or start() does anything, since both give up while document is null. start()
 * also brings up the OSC callbacks and the generator timer, and stop() takes the OSC handlers down
 * before it runs the script's cleanup entry.
 */
#include "script/host/DevelopmentScriptHost.h"
#include "script/vm/KVSDynamicArray.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"
#include "script/vm/KVScriptRuntimeException.h"
#include "script/vm/ScriptCallbackScheduler.h"

namespace
{
    using Kind = BSCodeGenerator::EntityKind;
}

// The base class is built from the static getKindWord() and the parameter alone, because
// entityKind is not initialised yet at that point. Without a name, a gig script is displayed as
// "Gig" but has the kind word "GigScript", while a song gets "Song" for both.
DevelopmentScriptHost::DevelopmentScriptHost (std::uint32_t kind, const juce::String& name)
    : KVScriptManager (name.isNotEmpty() ? name : (kind == BSCodeGenerator::entityGigScript ? juce::String ("Gig") : getKindWord (kind)),
                       getKindWord (kind)),
      entityKind (kind)
{
    registerSystemFunctions (getRuntimeEngine());
}

DevelopmentScriptHost::~DevelopmentScriptHost()
{
    // A job or a callback run still under way may call this owner's overrides.
    detachLifeline();
    // The stop request has to come before the wait, which would otherwise last as long as the
    // script goes on running. The wait belongs in this body because sourceFiles and document are
    // destroyed right after it.
    getRuntimeEngine().requestStop();
    getRuntimeEngine().waitForRunToEnd();
    unregisterOSCHandlers();
}

juce::String DevelopmentScriptHost::getKindWord (std::uint32_t kind)
{
    switch (kind)
    {
        case BSCodeGenerator::entityRackspace:          return "Rackspace";
        case BSCodeGenerator::entityGlobalRackspace:    return "GlobalRackspace";
        case BSCodeGenerator::entitySong:               return "Song";
        case BSCodeGenerator::entityScriptlet:          return "Scriptlet";
        case BSCodeGenerator::entityGigScript:          return "GigScript";
        default:                                        return "Script";
    }
}

// Ignores case, but is not the inverse of getKindWord(): "GlobalRackspace" finds its kind again,
// while "GigScript" becomes "gigscript", matches nothing and gives entityOther. Only "gig" names
// the gig script.
std::uint32_t DevelopmentScriptHost::parseEntityKind (const juce::String& name)
{
    const auto n = name.toLowerCase();

    if (n == "gig")              return BSCodeGenerator::entityGigScript;
    if (n == "rackspace")        return BSCodeGenerator::entityRackspace;
    if (n == "globalrackspace")  return BSCodeGenerator::entityGlobalRackspace;
    if (n == "song")             return BSCodeGenerator::entitySong;
    if (n == "scriptlet")        return BSCodeGenerator::entityScriptlet;
    return BSCodeGenerator::entityOther;
}

juce::String DevelopmentScriptHost::getSystemFunctionDeclarations()
{
    return "function Print(s : String) Autotype system\n"
           "function Size(a : Array) Autotype returns Integer system\n"
           "function Length(s : String) Returns Int system\n";
}

void DevelopmentScriptHost::registerSystemFunctions (RuntimeEngine& engine)
{
    auto& functions = engine.getSystemFunctionMap();

    // Each key must equal a name in getSystemFunctionDeclarations(). The functions capture nothing
    // and work on the engine they are passed: they pop their argument from it and push any result
    // back.
    functions["Print"] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + text, false);
    };

    functions["Length"] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popString().length());
    };

    functions["Size"] = [] (RuntimeEngine& e)
    {
        auto* array = e.popObject<KVSDynamicArray>();
        e.pushInt (array->getLength());
    };
}

juce::String DevelopmentScriptHost::getScriptPrelude() const
{
    auto prelude = SourceFileManager::makePragmaLine ("Start System Scope")
                 + getSystemFunctionDeclarations();

    for (auto* type : { "AutoSustainer", "NoteTracker", "MultiChannelNoteTracker", "NoteMapper", "ChordRecognizer",
                        "ThresholdDetector", "CurveComponent", "MidiSequence", "ExternalApplication", "ExternalWidget",
                        "OSCMessage" })
        prelude << "Builtin " << type << "\n";

    prelude << SourceFileManager::makePragmaLine ("Start Global Scope");

    if (entityKind == BSCodeGenerator::entityScriptlet)
        prelude << "var this : ScriptBlock\n";

    return prelude;
}

//==============================================================================
KVScriptCompiler::Result DevelopmentScriptHost::compile (const juce::String& source)
{
    KVScriptCompiler::Request request;
    request.owner = this;
    request.entityKind = entityKind;
    // The qualified call picks the base class's prelude; the unqualified one picks the text built
    // in this class.
    request.prelude = useOwnerPrelude ? KVScriptManager::getScriptPrelude() : getScriptPrelude();
    request.source = source;
    request.sourceFiles = &sourceFiles;

    clearSourceLineInfo();
    std::unique_ptr<juce::XmlElement> compiled;
    auto result = KVScriptCompiler::compile (request, compiled);

    // Without a document there is nothing to load. The compiler's result goes back as it is,
    // before the OSC handlers or the engine's current script are touched.
    if (compiled == nullptr)
        return result;

    try
    {
        unregisterOSCHandlers();
        scriptingEnabled = true;

        // A load can fail by returning false or by throwing KVScriptRuntimeException; both end as
        // status 1 with a message, and the new document is kept only when neither happens.
        if (! getRuntimeEngine().loadCompiledScript (compiled->toString (juce::XmlElement::TextFormat().singleLine())))
        {
            result.message = "The compiled script could not be loaded";
            result.status = 1;
            return result;
        }

        document = std::move (compiled);
    }
    catch (const KVScriptRuntimeException& e)
    {
        result.message = juce::String::fromUTF8 (e.what());
        result.status = 1;
    }

    return result;
}

bool DevelopmentScriptHost::runCallback (const juce::String& name)
{
    int address = -1, extraData = 0;

    if (! getRuntimeEngine().findCallbackFunction (name, address, extraData))
        return false;

    getRuntimeEngine().execute (address);
    return true;
}

bool DevelopmentScriptHost::runInitialization()
{
    if (document == nullptr)
        return false;

    runCallback ("$sysinit");
    runCallback ("$timelineInit");

    // The entries are numbered from 0 and the first missing number ends the loop: with entries 0,
    // 1 and 3, the lookup of 2 fails and 3 does not run.
    for (int i = 0; runCallback ("$initialization" + juce::String (i)); ++i)
    {}

    return true;
}

void DevelopmentScriptHost::runCleanup()
{
    runCallback ("$sysclean");
}

//==============================================================================
bool DevelopmentScriptHost::start (int initializationWaitMs)
{
    if (document == nullptr)
        return false;

    auto& engine = getRuntimeEngine();
    int address = -1, extraData = 0;

    // These two run to their end on the calling thread before any numbered entry is queued, so the
    // entries can rely on what they set up.
    for (auto* name : { "$sysinit", "$timelineInit" })
        if (engine.findCallbackFunction (name, address, extraData))
            engine.execute (address);

    // Shared with the queued job, because the wait below can time out and the job would then
    // signal the event after this method has returned.
    auto initialized = std::make_shared<juce::WaitableEvent>();
    int numQueued = 0;

    for (int i = 0; engine.findCallbackFunction ("$initialization" + juce::String (i), address, extraData); ++i)
    {
        engine.executeAsync (address);
        ++numQueued;
    }

    registerOSCCallbacks();
    engine.startGeneratorTimer();

    if (numQueued > 0 && ScriptCallbackScheduler::getInstance() != nullptr)
    {
        // The thread runs jobs in order: once this one has run, so have the entries.
        scheduleScriptCallback ([initialized] { initialized->signal(); });
        // The outcome of the wait is not part of the result: true means that the script was
        // started, and after a timeout its entries may still be queued or running.
        initialized->wait ((double) initializationWaitMs);
    }

    return true;
}

void DevelopmentScriptHost::stop()
{
    unregisterOSCHandlers();

    // The cleanup entry needs an engine that can still run, so it comes before stopScript() and is
    // skipped when the engine is no longer runnable.
    if (document != nullptr && getRuntimeEngine().isRunnable())
        runCleanup();

    stopScript (true);
}

bool DevelopmentScriptHost::handleOSCMessage (const juce::OSCMessage& message)
{
    auto handler = handleRealtimeMessage (message.getAddressPattern().toString());

    if (handler == nullptr)
        return false;

    handler (message);
    return true;
}

juce::StringArray DevelopmentScriptHost::getOSCAddresses() const
{
    return getAddresses (Table::realtime);
}
