#pragma once

#include "script/compiler/KVScriptCompiler.h"
#include "script/compiler/SourceFileManager.h"

class RuntimeEngine;

/*
    Compiles scripts for one engine and runs their callbacks on the calling thread, with
    nothing but the script core: the development owners (the developer tool's host and
    the tests of the compiler and the run time) use it.

    The prelude is the development prelude of the owner's kind (ScriptDevelopmentPrelude)
    unless another one is given; the engine gets the development system functions when
    the runner is made.

    Use it on one thread (normally the message thread); the engine's own rules for runs.
*/
class DevelopmentScriptRunner
{
public:
    DevelopmentScriptRunner (ScriptOwnerKind kind, RuntimeEngine& engine, const juce::String& messagePrefix);

    /** The owner's include resolution. */
    SourceFileManager& getSourceFileManager() noexcept          { return sourceFiles; }

    /** Replaces the prelude (an empty text goes back to the development prelude). */
    void setPrelude (const juce::String& text)                  { prelude = text; }
    juce::String getPrelude() const;

    /** Compiles the source with the prelude, keeping source lines when the option
        "kvscriptkeeplineinfoatruntime" is on; loads nothing. */
    KVScriptCompiler::Result compile (const juce::String& source);

    /** Loads a successful result into the engine (replacing the previous script) and
        keeps its document; a load failure (a system function that does not exist)
        turns the result into an error. */
    void load (KVScriptCompiler::Result& result);

    /** The compiled-script document of the last program loaded, or nullptr. */
    const juce::XmlElement* getCompiledDocument() const noexcept    { return document.get(); }

    /** Runs one callback of the table to its end on the calling thread; false when the
        table has no such callback. */
    bool runCallback (const juce::String& name);

    /** Runs "$sysinit" and "$timelineInit", then every "$initialization" entry in order,
        each to its end on the calling thread. False when nothing is loaded. */
    bool runInitialization();

    /** Runs "$sysclean". */
    void runCleanup();

private:
    const ScriptOwnerKind kind;
    RuntimeEngine& engine;
    const juce::String messagePrefix;
    juce::String prelude;
    SourceFileManager sourceFiles;
    std::shared_ptr<const juce::XmlElement> document;

    JUCE_DECLARE_NON_COPYABLE (DevelopmentScriptRunner)
};
