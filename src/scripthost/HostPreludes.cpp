/*
 * Assembles the declaration text placed before a script and, from the same list of system
 * functions, fills the engine's implementation map and a per-class declaration table. The build
 * method does all three in one pass, so what the compiler accepts, what the engine can call and
 * what the tables list agree. The remaining methods read the tables, which are shared across
 * threads and guarded by a single mutex.
 */
#include "scripthost/HostPreludes.h"
#include "scripthost/SystemFunctionSources.h"
#include "script/vm/RuntimeEngine.h"
#include <mutex>

namespace
{
    // numTables must stay last: it is the number of tables and sizes the array below.
    enum TableIndex { rackspaceTable, gigTable, songTable, scriptletTable, numTables };

    struct DeclarationTables
    {
        std::mutex lock;
        std::vector<SystemFunctionInfo> tables[numTables];
    };

    DeclarationTables& getTables()
    {
        // Created on the first call, which the language makes thread-safe, so no static
        // initialisation order matters.
        static DeclarationTables t;
        return t;
    }

    TableIndex tableFor (ScriptOwnerKind kind) noexcept
    {
        switch (kind)
        {
            case ScriptOwnerKind::none:
            case ScriptOwnerKind::rackspace:
            case ScriptOwnerKind::globalRackspace:   return rackspaceTable;
            case ScriptOwnerKind::gigScript:         return gigTable;
            case ScriptOwnerKind::song:              return songTable;
            case ScriptOwnerKind::scriptlet:         return scriptletTable;
        }

        // Reached only by a value that matches none of the cases.
        return rackspaceTable;
    }
}

juce::String HostPreludes::makePragmaLine (const juce::String& text)
{
    return "Pragma! \"" + text + "\"\n";
}

juce::StringArray HostPreludes::getBuiltinTypeLines (ScriptOwnerKind kind)
{
    const juce::String constantLine ("const LocalKVPort : String = \"Local KV Port\"");
    juce::StringArray types;

    // The lists differ by owner: only rackspaces get ExternalWidget, scriptlets also lack
    // ExternalApplication, and songs have just four types.
    switch (kind)
    {
        case ScriptOwnerKind::none:
        case ScriptOwnerKind::rackspace:
        case ScriptOwnerKind::globalRackspace:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "ExternalWidget", "ExternalApplication", "OSCMessage", "MidiSequence", "ThresholdDetector",
                      "CurveComponent" };
            break;

        case ScriptOwnerKind::gigScript:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "ExternalApplication", "OSCMessage", "MidiSequence", "CurveComponent", "ThresholdDetector" };
            break;

        case ScriptOwnerKind::scriptlet:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "OSCMessage", "MidiSequence", "ThresholdDetector", "CurveComponent" };
            break;

        case ScriptOwnerKind::song:
            types = { "ExternalApplication", "OSCMessage", "ThresholdDetector", "CurveComponent" };
            break;
    }

    juce::StringArray lines;

    for (auto& t : types)
        lines.add ("Builtin " + t);

    lines.add (constantLine);
    return lines;
}

juce::String HostPreludes::build (ScriptOwnerKind kind, RuntimeEngine& engine)
{
    auto& tables = getTables();
    // Held for the whole build, so a reader on another thread waits and never sees a half-filled
    // table.
    const std::lock_guard<std::mutex> l (tables.lock);
    auto& declarations = tables.tables[tableFor (kind)];
    declarations.clear();

    juce::String text = makePragmaLine ("Start System Scope");

    for (auto& line : getBuiltinTypeLines (kind))
        text << line << "\n";

    auto& functions = engine.getSystemFunctionMap();
    // Emptied so that no function from an earlier build stays callable without being declared.
    functions.clear();

    for (auto& entry : SystemFunctionSources::collect (kind))
    {
        // Should a name occur twice, the later implementation replaces the earlier in the map,
        // while the table and the text keep both entries.
        functions[entry.name] = entry.implementation;
        declarations.push_back (entry);
        text << entry.declaration << "\n";
    }

    // The order of the text sets the scopes: all declarations above fall in the system scope,
    // while "this" and the user's script that follows belong to the global one.
    text << makePragmaLine ("Start Global Scope");

    if (kind == ScriptOwnerKind::scriptlet)
        text << "var this : ScriptBlock\n";

    return text;
}

std::vector<SystemFunctionInfo> HostPreludes::getDeclarations (ScriptOwnerKind kind)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    // The copy is made before the lock is released, so the caller can use it freely during later
    // builds.
    return tables.tables[tableFor (kind)];
}

int HostPreludes::getNumDeclarations (ScriptOwnerKind kind)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    return (int) tables.tables[tableFor (kind)].size();
}

SystemFunctionInfo HostPreludes::getDeclaration (ScriptOwnerKind kind, int index)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    const auto& table = tables.tables[tableFor (kind)];
    // A build may shrink the table between getNumDeclarations and this call, so the index is
    // checked again under the lock. With 3 entries, 0 to 2 are valid; -1 and 3 give an empty
    // entry.
    return juce::isPositiveAndBelow (index, (int) table.size()) ? table[(size_t) index] : SystemFunctionInfo();
}
