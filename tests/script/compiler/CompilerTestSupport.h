// Compiling scripts in tests: a stand-in owner of each kind, the compile result, the
// compiled document taken apart (code, callbacks, string pool, system functions), a
// disassembly of the code and the warnings that the compile logged.
#pragma once

#include "../vm/ScriptTestHarness.h"
#include "script/compiler/DevelopmentScriptRunner.h"
#include "script/vm/KVOpcodes.h"
#include "script/vm/ScriptRuntimeLog.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kvtest
{

using Kind = ScriptOwnerKind;

/** A development owner of the script core alone, of one kind: a recording owner named
    as the development host names its kinds ("Gig" for the gig script, else the kind's
    word), with a runner that compiles with the development prelude and runs callbacks
    on the calling thread. */
struct CoreScriptHost
{
    explicit CoreScriptHost (ScriptOwnerKind kind)
        : owner (kind, kind == ScriptOwnerKind::gigScript ? juce::String ("Gig") : juce::String (ScriptOwnerKinds::getKindWord (kind))),
          runner (kind, owner.getRuntimeEngine(), owner.getMessagePrefix())
    {
        owner.fullStop = true;
    }

    /** A request for a source, as the development owner makes it. */
    KVScriptCompiler::Request makeRequest (const juce::String& source)
    {
        KVScriptCompiler::Request request;
        request.ownerKind = owner.getScriptOwnerKind();
        request.messagePrefix = owner.getMessagePrefix();
        request.prelude = runner.getPrelude();
        request.source = source;
        request.sourceFiles = &runner.getSourceFileManager();
        return request;
    }

    /** Compiles and, on success, loads. */
    KVScriptCompiler::Result compileAndLoad (const juce::String& source)
    {
        auto result = runner.compile (source);
        runner.load (result);
        return result;
    }

    RecordingScriptOwner owner;
    DevelopmentScriptRunner runner;
};

/** Collects script log lines and standard output while it exists. */
class LogCapture : public ScriptRuntimeLog::Listener
{
public:
    LogCapture()            { ScriptRuntimeLog::addListener (this); }
    ~LogCapture() override  { ScriptRuntimeLog::removeListener (this); }

    void scriptLogLinePosted (const juce::String& text, bool) override  { const juce::ScopedLock sl (lock); posted.add (text); }
    void scriptLogLineWritten (const juce::String& text) override        { const juce::ScopedLock sl (lock); written.add (text); }
    void standardOutputWritten (const juce::String& text) override       { const juce::ScopedLock sl (lock); standardOutput.add (text); }

    juce::StringArray getPosted() const     { const juce::ScopedLock sl (lock); return posted; }

    juce::CriticalSection lock;
    juce::StringArray posted, written, standardOutput;
};

/** One compile of a script and what came out of it. */
struct Compiled
{
    KVScriptCompiler::Result result;
    std::shared_ptr<const juce::XmlElement> document;

    std::vector<std::int32_t> code;                         // the code words
    std::map<juce::String, std::pair<int, int>> callbacks;  // name -> address, extra data
    juce::StringArray pool;                                 // string constants
    std::map<juce::String, int> functions;                  // system function -> index
    std::map<juce::String, juce::String> keystrokes;        // key -> description
    juce::StringArray warnings;                             // warning texts written to the script log

    bool ok() const noexcept        { return result.succeeded(); }

    /** The address of a callback (fails the test when there is none). */
    int address (const juce::String& callback) const;

    /** The instructions from an address up to and including the first Stop, Return or
        the end, one per string ("PushInt 5", "PushString \"x\"", "PushDouble 2.5" ...). */
    std::vector<std::string> listing (int fromAddress) const;

    /** The listing of a callback. */
    std::vector<std::string> listing (const juce::String& callback) const   { return listing (address (callback)); }

    /** The instructions between two addresses. */
    std::vector<std::string> disassemble (int fromAddress, int toAddress) const;

    /** The whole code, one instruction per string. */
    std::vector<std::string> all() const    { return disassemble (0, (int) code.size() * 4); }
};

/** The message prefix of the stand-in owner of a kind. */
juce::String prefixOf (ScriptOwnerKind kind);

/** Compiles a script as an owner of the kind, without loading it. */
Compiled compileScript (ScriptOwnerKind kind, const juce::String& source, SourceFileManager* sourceFiles = nullptr);

/** Compiles a request (a CoreScriptHost's, with options changed), without loading it. */
Compiled compileRequest (const KVScriptCompiler::Request& request);

/** An expected compile error: its message after the owner's prefix, line and column. */
struct ErrorCase
{
    ScriptOwnerKind kind;
    const char* script;
    const char* message;   // the text after "Semantic error in "Main": Line l, Col c: "
    int line, column;
};

/** Checks that each script fails with exactly the semantic error given. */
void expectSemanticErrors (const std::vector<ErrorCase>& cases);

/** Checks that each script compiles for the kind. */
void expectCompiles (ScriptOwnerKind kind, const std::vector<const char*>& scripts);

/** What a script printed (its script log lines) when it was compiled, started and the
    named callbacks (without arguments) were run, on the calling thread. */
struct Run
{
    KVScriptCompiler::Result result;
    juce::StringArray log;          // every posted log line, in order
    juce::StringArray errorLog;     // entries for the error log file

    /** The log as one text with "|" between lines. */
    juce::String text() const       { return log.joinIntoString ("|"); }
};

Run runScript (ScriptOwnerKind kind, const juce::String& source, const juce::StringArray& callbacks = {});

/** Runs "Initialization <body> End" in a gig script with the declarations before it and
    returns the printed lines joined with "|". */
juce::String printed (const juce::String& body, const juce::String& declarations = {});

/** True when the listing contains the instructions as one run. */
bool containsRun (const std::vector<std::string>& listing, const std::vector<std::string>& run);

/** The listing joined with "; ", for messages. */
std::string join (const std::vector<std::string>& listing);

} // namespace kvtest
