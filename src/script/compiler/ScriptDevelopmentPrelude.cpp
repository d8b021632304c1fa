/*
 * Supplies script text that the compiler reads before the user's script, and the native code
 * behind the functions this text declares. The declarations and the function map are tied by name
 * alone, so a function added to one needs its entry in the other.
 */
#include "script/compiler/ScriptDevelopmentPrelude.h"
#include "script/compiler/SourceFileManager.h"
#include "script/vm/KVSDynamicArray.h"
#include "script/vm/RuntimeEngine.h"
#include "script/vm/ScriptRuntimeLog.h"

juce::String ScriptDevelopmentPrelude::getSystemFunctionDeclarations()
{
    return "function Print(s : String) Autotype system\n"
           "function Size(a : Array) Autotype returns Integer system\n"
           "function Length(s : String) Returns Int system\n";
}

void ScriptDevelopmentPrelude::registerSystemFunctions (RuntimeEngine& engine)
{
    auto& functions = engine.getSystemFunctionMap();

    // Print pops its argument and pushes nothing, as its declaration has no return type; Length
    // and Size have one.
    functions["Print"] = [] (RuntimeEngine& e)
    {
        const auto text = e.popString();
        ScriptRuntimeLog::postScriptLogLine (e.getLogPrefix() + text, false);
    };

    functions["Length"] = [] (RuntimeEngine& e)
    {
        e.pushInt (e.popStringLength());
    };

    functions["Size"] = &RuntimeEngine::pushArraySize;
}

// Every piece ends with a line end, so the user's script starts on a fresh line. That makes 1 + 3
// + 11 + 1 = 16 line ends, or 17 for a scriptlet; ParserErrorListener needs this count.
juce::String ScriptDevelopmentPrelude::build (ScriptOwnerKind kind)
{
    auto prelude = SourceFileManager::makePragmaLine ("Start System Scope")
                 + getSystemFunctionDeclarations();

    for (auto* type : { "AutoSustainer", "NoteTracker", "MultiChannelNoteTracker", "NoteMapper", "ChordRecognizer",
                        "ThresholdDetector", "CurveComponent", "MidiSequence", "ExternalApplication", "ExternalWidget",
                        "OSCMessage" })
        prelude << "Builtin " << type << "\n";

    prelude << SourceFileManager::makePragmaLine ("Start Global Scope");

    if (kind == ScriptOwnerKind::scriptlet)
        prelude << "var this : ScriptBlock\n";

    return prelude;
}
