#pragma once

#include "scripthost/SystemFunctionInfo.h"
#include "script/vm/ScriptOwnerKind.h"
#include <map>
#include <utility>
#include <vector>

/**
    The catalogue of KVScript system functions: 549 entries in 28 groups, built once
    from a constant table on first use and never changed afterwards, and which groups
    each kind of script owner registers, in which order.

    Every entry has an implementation. A function whose subsystem cannot serve it yet
    gets one that raises a run-time error naming the function, so a script that calls
    it compiles, and stops with a clear message when the call is made.

    Any thread may read the catalogue; it is built under a lock on first use.
*/
class SystemFunctionCatalogue
{
public:
    /** The groups, in the order of their definition. */
    enum class Group
    {
        arrays,
        audioMixer,
        externalApplication,
        generators,
        math,
        midiMessages,
        midiInBlocks,
        midiOutBlocks,
        autoSustainer,
        noteMapping,
        osc,
        pluginBlocks,
        rackspaces,
        scriptletBlock,
        abletonLink,
        midiSequences,
        songs,
        streamingAudioPlayer,
        strings,
        sysex,
        windows,
        movesAndProgramChangeLookups,
        actionsAndWiring,
        system,
        externalWidgets,
        widgetBindingInScriptlet,
        widgetBindingInAnotherRackspace,
        widgetsAndGraphics
    };

    static constexpr int numGroups = 28;

    /** The entries of a group, in registration order. */
    static const std::vector<SystemFunctionInfo>& getGroup (Group group);

    /** A readable name of a group ("arrays", "MIDI In blocks" ...). */
    static juce::String getGroupName (Group group);

    /** The groups an owner kind registers, in its order. The global, background and
        tuner rackspaces register a rackspace's groups. */
    static const std::vector<Group>& getGroupsForOwner (ScriptOwnerKind kind);

    /** The total number of entries of all groups. */
    static int getNumEntries();

    /** Calls the function for every entry of every group, in group order. */
    static void forEachEntry (const std::function<void (Group, const SystemFunctionInfo&)>& function);

    /** The rows of the table that no family implements, by group and name, in table
        order: they are left out of the groups (none should be). */
    static std::vector<std::pair<Group, juce::String>> getUnimplementedEntries();

    /** Makes the catalogue the built-in source of the owners' preludes: every prelude
        build registers the groups of its owner kind (and reseeds the random functions),
        and the run-time object types of the system functions ("CurveComponent",
        "MidiSequence") join the script object factory. The application does it at
        start-up, before any script is compiled. Message thread. */
    static void installAsSystemFunctionSource();

    //==============================================================================
    /** Implementations by group and name, filled by the function families. */
    using ImplementationTable = std::map<std::pair<Group, juce::String>, RuntimeEngine::SystemFunction>;

    /** One line of the constant table. */
    struct TableEntry
    {
        Group group;
        const char* name;
        const char* declaration;
        const char* parameterHint;
        const char* description;
        const char* category;
    };

private:
    static const TableEntry table[];
    static const int tableSize;

    struct Groups;
    static const Groups& getGroups();
};
