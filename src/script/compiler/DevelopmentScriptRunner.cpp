/*
 * Connects the compiler to one engine: compile builds a request from the current settings, load
 * passes the program to the engine, and the run methods find callbacks by name and execute them.
 * The expected order is compile, load, runInitialization, then callbacks and finally runCleanup.
 */
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/compiler/ScriptDevelopmentPrelude.h"
#include "script/vm/KVScriptRuntimeException.h"
#include "script/vm/RuntimeEngine.h"
#include "base/RuntimeFlags.h"

DevelopmentScriptRunner::DevelopmentScriptRunner (ScriptOwnerKind kindToUse, RuntimeEngine& engineToUse, const juce::String& prefix)
    : kind (kindToUse), engine (engineToUse), messagePrefix (prefix)
{
    ScriptDevelopmentPrelude::registerSystemFunctions (engine);
}

juce::String DevelopmentScriptRunner::getPrelude() const
{
    return prelude.isNotEmpty() ? prelude : ScriptDevelopmentPrelude::build (kind);
}

KVScriptCompiler::Result DevelopmentScriptRunner::compile (const juce::String& source)
{
    KVScriptCompiler::Request request;
    request.ownerKind = kind;
    request.messagePrefix = messagePrefix;
    request.prelude = getPrelude();
    request.source = source;
    request.sourceFiles = &sourceFiles;
    request.keepSourceLines = RuntimeFlags::kvscriptKeepLineInfoAtRuntime;
    return KVScriptCompiler::compile (request);
}

void DevelopmentScriptRunner::load (KVScriptCompiler::Result& result)
{
    // A failed compile has no program, so the engine keeps the script it had.
    if (result.program == nullptr)
        return;

    try
    {
        engine.loadProgram (*result.program);
        // Comes after loadProgram so that a throw leaves the previous document in place.
        document = result.document;
    }
    catch (const KVScriptRuntimeException& e)
    {
        result.message = juce::String::fromUTF8 (e.what());
        result.status = CompileStatus::failed;
    }
}

bool DevelopmentScriptRunner::runCallback (const juce::String& name)
{
    int address = -1, extraData = 0;

    if (! engine.findCallbackFunction (name, address, extraData))
        return false;

    engine.execute (address);
    return true;
}

bool DevelopmentScriptRunner::runInitialization()
{
    if (document == nullptr)
        return false;

    // The results are ignored because a script may lack either callback.
    runCallback ("$sysinit");
    runCallback ("$timelineInit");

    // Stops at the first missing number: with entries 0, 1 and 3, the last one doesn't run.
    for (int i = 0; runCallback ("$initialization" + juce::String (i)); ++i)
    {}

    return true;
}

void DevelopmentScriptRunner::runCleanup()
{
    runCallback ("$sysclean");
}
