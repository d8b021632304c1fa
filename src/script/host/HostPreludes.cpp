/*
 * Builds the text put before a user's script and, in the same pass, fills the engine's function
 * map, so that what the compiler sees declared is what the engine can call. build() also keeps the
 * function entries in a process-wide table for the owner kind, which the getters read later. One
 * mutex guards all the tables, and the getters return copies, so callers hold no reference into a
 * table that the next build() clears.
 */
#include "script/host/HostPreludes.h"
#include "script/system/SystemFunctionFamilies.h"
#include "extensions/ExternalAPI.h"
#include <mutex>

namespace
{
    // The values count from 0, so numTables is the array size as long as it stays last.
    enum TableIndex { rackspaceTable, gigTable, songTable, scriptletTable, numTables };

    struct DeclarationTables
    {
        std::mutex lock;
        std::vector<SystemFunctionInfo> tables[numTables];
    };

    DeclarationTables& getTables()
    {
        // A function-local static is created on first use, and the language makes that
        // initialisation thread-safe.
        static DeclarationTables t;
        return t;
    }

    // Both rackspace kinds share one table, so a build for either replaces what the getters return
    // for both.
    TableIndex tableFor (HostPreludes::Kind kind) noexcept
    {
        switch (kind)
        {
            case HostPreludes::Kind::rackspace:
            case HostPreludes::Kind::globalRackspace:   return rackspaceTable;
            case HostPreludes::Kind::gigScript:         return gigTable;
            case HostPreludes::Kind::song:              return songTable;
            case HostPreludes::Kind::scriptlet:         return scriptletTable;
        }

        return rackspaceTable;
    }
}

juce::String HostPreludes::makePragmaLine (const juce::String& text)
{
    return "Pragma! \"" + text + "\"\n";
}

SystemFunctionCatalogue::OwnerKind HostPreludes::toOwnerKind (Kind kind) noexcept
{
    using O = SystemFunctionCatalogue::OwnerKind;

    // The catalogue does not tell the two rackspace kinds apart, so both get the same groups of
    // system functions.
    switch (kind)
    {
        case Kind::rackspace:
        case Kind::globalRackspace:     return O::rackspace;
        case Kind::gigScript:           return O::gigScript;
        case Kind::song:                return O::song;
        case Kind::scriptlet:           return O::scriptlet;
    }

    return O::rackspace;
}

// The number handed to extension libraries to say which kind of script is asking. Unlike the table
// index, it keeps the global rackspace (1) apart from the rackspace (0).
int HostPreludes::getExtensionScopeCode (Kind kind) noexcept
{
    switch (kind)
    {
        case Kind::rackspace:           return 0;
        case Kind::globalRackspace:     return 1;
        case Kind::gigScript:           return 2;
        case Kind::song:                return 3;
        case Kind::scriptlet:           return 4;
    }

    return 0;
}

juce::StringArray HostPreludes::getBuiltinTypeLines (Kind kind)
{
    const juce::String constantLine ("const LocalKVPort : String = \"Local KV Port\"");
    juce::StringArray types;

    // The lists differ by owner: ExternalWidget is only for the rackspace kinds, a scriptlet has
    // no ExternalApplication either, and a song gets just four types.
    switch (kind)
    {
        case Kind::rackspace:
        case Kind::globalRackspace:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "ExternalWidget", "ExternalApplication", "OSCMessage", "MidiSequence", "ThresholdDetector",
                      "CurveComponent" };
            break;

        case Kind::gigScript:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "ExternalApplication", "OSCMessage", "MidiSequence", "CurveComponent", "ThresholdDetector" };
            break;

        case Kind::scriptlet:
            types = { "NoteTracker", "MultiChannelNoteTracker", "AutoSustainer", "ChordRecognizer", "NoteMapper",
                      "OSCMessage", "MidiSequence", "ThresholdDetector", "CurveComponent" };
            break;

        case Kind::song:
            types = { "ExternalApplication", "OSCMessage", "ThresholdDetector", "CurveComponent" };
            break;
    }

    juce::StringArray lines;

    for (auto& t : types)
        lines.add ("Builtin " + t);

    lines.add (constantLine);
    return lines;
}

juce::String HostPreludes::build (Kind kind, RuntimeEngine& engine)
{
    auto& tables = getTables();
    // Held for the whole build, so a getter sees a finished table. The mutex is not recursive:
    // nothing called from here, including an extension's scriptFunctions, may call back into
    // build() or the getters on this thread.
    const std::lock_guard<std::mutex> l (tables.lock);
    auto& declarations = tables.tables[tableFor (kind)];
    declarations.clear();

    juce::String text = makePragmaLine ("Start System Scope");

    for (auto& line : getBuiltinTypeLines (kind))
        text << line << "\n";

    auto& functions = engine.getSystemFunctionMap();
    // Whatever the map held before is dropped, so functions entered by other code have to be added
    // after build().
    functions.clear();

    auto registerGroup = [&] (const std::vector<SystemFunctionInfo>& group)
    {
        for (auto& entry : group)
        {
            // Each entry goes to three places in the same order. With two entries of one name, the
            // map keeps the later implementation, while the table and the text keep both
            // declarations.
            functions[entry.name] = entry.implementation;
            declarations.push_back (entry);
            text << entry.declaration << "\n";
        }
    };

    // The catalogue's groups come before the extensions' functions, so catalogue entries have the
    // lower indices in getDeclaration().
    for (auto group : SystemFunctionCatalogue::getGroupsForOwner (toOwnerKind (kind)))
        registerGroup (SystemFunctionCatalogue::getGroup (group));

    if (auto* extensions = ExternalAPI::getInstanceIfExists())
    {
        std::vector<SystemFunctionInfo> added;
        const int scope = getExtensionScopeCode (kind);

        extensions->forEachLibraryUntil ([&] (ExternalAPI::Library& library)
        {
            if (library.scriptFunctions != nullptr)
                for (auto& entry : library.scriptFunctions (scope))
                    added.push_back (entry);

            return false;
        });

        if (! added.empty())
            registerGroup (added);
    }

    // Runs on every build, whatever the kind.
    SystemFunctionRandom::reseed();

    text << makePragmaLine ("Start Global Scope");

    if (kind == Kind::scriptlet)
        text << "var this : ScriptBlock\n";

    return text;
}

// Returns a copy made under the lock. It is empty until a prelude has been built for a kind that
// uses this table.
std::vector<SystemFunctionInfo> HostPreludes::getDeclarations (Kind kind)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    return tables.tables[tableFor (kind)];
}

int HostPreludes::getNumDeclarations (Kind kind)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    return (int) tables.tables[tableFor (kind)].size();
}

SystemFunctionInfo HostPreludes::getDeclaration (Kind kind, int index)
{
    auto& tables = getTables();
    const std::lock_guard<std::mutex> l (tables.lock);
    const auto& table = tables.tables[tableFor (kind)];
    // The range is checked here because a build may have changed the table since the caller asked
    // for its size. A negative index, or one equal to the size, gives a default-constructed entry.
    return juce::isPositiveAndBelow (index, (int) table.size()) ? table[(size_t) index] : SystemFunctionInfo();
}
