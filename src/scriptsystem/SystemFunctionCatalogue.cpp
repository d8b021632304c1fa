/*
 * Joins the rows of the function table, which hold names, declarations and help texts, to the
 * implementations that the families supply, and sorts the result by group. The joined data is
 * built on first use and only read afterwards, so the accessors can hand out references to it. A
 * separate choice of groups for each kind of script owner decides which functions a script is
 * offered. Installing the catalogue registers a callback that combines the two: it takes the
 * owner's groups and appends their entries to the caller's list.
 */
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "scriptsystem/SystemFunctionFamilies.h"
#include "scriptsystem/CurveComponentManager.h"
#include "scriptsystem/MidiSequence.h"
#include "scripthost/SystemFunctionSources.h"
#include "script/vm/KVScriptSystemFunctionRuntimeException.h"
#include "script/vm/ScriptObjectFactory.h"
#include <mutex>

// The array is indexed by the numeric value of Group, so those values have to run from 0 to
// numGroups - 1. A new group beyond that range would be written outside the array.
struct SystemFunctionCatalogue::Groups
{
    std::vector<SystemFunctionInfo> groups[numGroups];
    std::vector<std::pair<Group, juce::String>> unimplemented;
    // Counts only the rows that have an implementation; the others are listed in unimplemented
    // instead.
    int numEntries = 0;
};

// The language lets one thread run the initialiser while others wait for it. The family functions
// must not call back into the catalogue's accessors, because entering this initialisation again
// from within itself is undefined.
const SystemFunctionCatalogue::Groups& SystemFunctionCatalogue::getGroups()
{
    // Built once, on first use, so that no static initialisation order matters.
    static const Groups built = []
    {
        // Needed only during the build: the implementations are copied into the entries, and the
        // table goes away at the end of the lambda.
        ImplementationTable implementations;
        // The order of these calls matters only if two families used the same group and name,
        // because an assignment through the table's index operator replaces the earlier one.
        SystemFunctionFamilies::addArrayFunctions (implementations);
        SystemFunctionFamilies::addMathFunctions (implementations);
        SystemFunctionFamilies::addStringFunctions (implementations);
        SystemFunctionFamilies::addLogAndUtilityFunctions (implementations);
        SystemFunctionFamilies::addMidiMessageFunctions (implementations);
        SystemFunctionFamilies::addScriptletFunctions (implementations);
        SystemFunctionFamilies::addNoteTrackingFunctions (implementations);
        SystemFunctionFamilies::addGeneratorFunctions (implementations);
        SystemFunctionFamilies::addSysexFunctions (implementations);
        SystemFunctionFamilies::addMidiBlockFunctions (implementations);
        SystemFunctionFamilies::addMidiDeviceFunctions (implementations);
        SystemFunctionFamilies::addMidiSequenceFunctions (implementations);
        SystemFunctionFamilies::addOSCFunctions (implementations);
        SystemFunctionFamilies::addWidgetFunctions (implementations);
        SystemFunctionFamilies::addExternalWidgetFunctions (implementations);
        SystemFunctionFamilies::addRackspaceFunctions (implementations);
        SystemFunctionFamilies::addTransportFunctions (implementations);
        SystemFunctionFamilies::addPluginBlockFunctions (implementations);
        SystemFunctionFamilies::addAudioMixerFunctions (implementations);
        SystemFunctionFamilies::addStreamingPlayerFunctions (implementations);
        SystemFunctionFamilies::addExternalApplicationFunctions (implementations);
        SystemFunctionFamilies::addSongFunctions (implementations);
        SystemFunctionFamilies::addWindowFunctions (implementations);
        SystemFunctionFamilies::addEditorWindowFunctions (implementations);
        SystemFunctionFamilies::addMoveAndLookupFunctions (implementations);
        SystemFunctionFamilies::addViewFunctions (implementations);
        SystemFunctionFamilies::addChordProFunctions (implementations);
        SystemFunctionFamilies::addWiringOperationFunctions (implementations);

        Groups g;

        for (int i = 0; i < tableSize; ++i)
        {
            const auto& row = table[i];
            SystemFunctionInfo info;
            info.name = row.name;
            info.declaration = row.declaration;
            info.parameterHint = row.parameterHint;
            info.description = row.description;
            info.category = row.category;

            // Both parts of the key have to match, so a function registered under the right name
            // but in another group counts as not implemented.
            auto found = implementations.find ({ row.group, info.name });

            // A row that no family implements is not offered to scripts (a script that
            // calls it does not compile); the catalogue's test lists such rows.
            if (found == implementations.end())
            {
                g.unimplemented.emplace_back (row.group, info.name);
                continue;
            }

            info.implementation = found->second;
            // The entry is moved, so it must not be read after this line. Appending keeps the
            // table's row order within each group, and the lists for scripts follow it.
            g.groups[(int) row.group].push_back (std::move (info));
            ++g.numEntries;
        }

        return g;
    }();

    return built;
}

// A value outside the enumeration is limited to the first or last group instead of indexing past
// the array. The reference stays valid for the rest of the run.
const std::vector<SystemFunctionInfo>& SystemFunctionCatalogue::getGroup (Group group)
{
    return getGroups().groups[juce::jlimit (0, numGroups - 1, (int) group)];
}

// Returns a copy, so the caller may sort or change the list without touching the shared data.
std::vector<std::pair<SystemFunctionCatalogue::Group, juce::String>> SystemFunctionCatalogue::getUnimplementedEntries()
{
    return getGroups().unimplemented;
}

int SystemFunctionCatalogue::getNumEntries()
{
    return getGroups().numEntries;
}

// Visits the groups in the order of the enumeration and the entries in table order; rows without
// an implementation are not visited.
void SystemFunctionCatalogue::forEachEntry (const std::function<void (Group, const SystemFunctionInfo&)>& function)
{
    const auto& g = getGroups();

    for (int i = 0; i < numGroups; ++i)
        for (auto& info : g.groups[i])
            function ((Group) i, info);
}

juce::String SystemFunctionCatalogue::getGroupName (Group group)
{
    // Without a default case the compiler can warn when a new group has no name here; a value
    // outside the enumeration gets an empty string.
    switch (group)
    {
        case Group::arrays:                             return "arrays";
        case Group::audioMixer:                         return "audio mixer";
        case Group::externalApplication:                return "external application";
        case Group::generators:                         return "generators";
        case Group::math:                               return "math";
        case Group::midiMessages:                       return "MIDI messages";
        case Group::midiInBlocks:                       return "MIDI In blocks";
        case Group::midiOutBlocks:                      return "MIDI Out blocks";
        case Group::autoSustainer:                      return "auto sustainer";
        case Group::noteMapping:                        return "note mapping and note trackers";
        case Group::osc:                                return "OSC";
        case Group::pluginBlocks:                       return "plug-in blocks";
        case Group::rackspaces:                         return "rackspaces";
        case Group::scriptletBlock:                     return "scriptlet block";
        case Group::abletonLink:                        return "Ableton Link";
        case Group::midiSequences:                      return "MIDI sequences";
        case Group::songs:                              return "songs";
        case Group::streamingAudioPlayer:               return "streaming audio player";
        case Group::strings:                            return "strings";
        case Group::sysex:                              return "sysex";
        case Group::windows:                            return "windows";
        case Group::movesAndProgramChangeLookups:       return "moves and program-change lookups";
        case Group::actionsAndWiring:                   return "actions and wiring operations";
        case Group::system:                             return "system";
        case Group::externalWidgets:                    return "external widgets";
        case Group::widgetBindingInScriptlet:           return "widget binding in a scriptlet";
        case Group::widgetBindingInAnotherRackspace:    return "widget binding in another rackspace";
        case Group::widgetsAndGraphics:                 return "widgets and graphics";
    }

    return {};
}

// Returns a reference to one of four fixed lists. The order within a list is also the order in
// which its functions reach the script's function list, and a group left out of a list is not
// offered to that owner by this source.
const std::vector<SystemFunctionCatalogue::Group>& SystemFunctionCatalogue::getGroupsForOwner (ScriptOwnerKind kind)
{
    using G = Group;

    // The only list with the moves and program-change lookups; it has no groups for plug-in or
    // MIDI blocks or for widgets.
    static const std::vector<Group> gigScript
    {
        G::arrays, G::externalApplication, G::generators, G::math, G::midiMessages, G::noteMapping, G::osc,
        G::rackspaces, G::midiSequences, G::songs, G::strings, G::sysex, G::system, G::windows,
        G::actionsAndWiring, G::abletonLink, G::movesAndProgramChangeLookups
    };

    // The longest list, and the only one with the MIDI In and Out blocks, plug-in blocks, audio
    // mixer, streaming player and external widgets.
    static const std::vector<Group> rackspace
    {
        G::arrays, G::externalApplication, G::generators, G::math, G::midiMessages, G::midiInBlocks,
        G::audioMixer, G::streamingAudioPlayer, G::midiOutBlocks, G::noteMapping, G::autoSustainer, G::osc,
        G::pluginBlocks, G::rackspaces, G::midiSequences, G::songs, G::strings, G::sysex, G::system,
        G::windows, G::widgetsAndGraphics, G::abletonLink, G::actionsAndWiring,
        G::widgetBindingInAnotherRackspace, G::externalWidgets
    };

    // The shortest list: it leaves out generators, note mapping, MIDI sequences and rackspaces,
    // which the gig script's list has.
    static const std::vector<Group> song
    {
        G::arrays, G::externalApplication, G::math, G::midiMessages, G::osc, G::songs, G::strings, G::sysex,
        G::system, G::windows, G::abletonLink
    };

    // The only list with the scriptlet block group. External application, rackspaces, songs and
    // windows, which reach outside the scriptlet, are not in it.
    static const std::vector<Group> scriptlet
    {
        G::arrays, G::generators, G::math, G::midiMessages, G::noteMapping, G::autoSustainer, G::osc,
        G::midiSequences, G::strings, G::sysex, G::system, G::scriptletBlock, G::widgetsAndGraphics,
        G::abletonLink
    };

    // The global rackspace (and an owner without a kind) registers a rackspace's groups.
    switch (kind)
    {
        case ScriptOwnerKind::gigScript:        return gigScript;
        case ScriptOwnerKind::song:             return song;
        case ScriptOwnerKind::scriptlet:        return scriptlet;
        case ScriptOwnerKind::none:
        case ScriptOwnerKind::rackspace:
        case ScriptOwnerKind::globalRackspace:  break;
    }

    // Standing after the switch, this also covers a value that none of the cases name, so a valid
    // reference is returned on every path.
    return rackspace;
}


// Registers this catalogue under the built-in slot and adds two object types to the factory. The
// callback captures nothing, and the catalogue is built when something first asks for its entries,
// not by this registration.
void SystemFunctionCatalogue::installAsSystemFunctionSource()
{
    SystemFunctionSources::install (SystemFunctionSources::Slot::builtIn, [] (ScriptOwnerKind kind, std::vector<SystemFunctionInfo>& functions)
    {
        for (auto group : getGroupsForOwner (kind))
        {
            const auto& entries = getGroup (group);
            // Appends copies, so whatever the caller's list already holds stays in front and the
            // shared entries remain unchanged.
            functions.insert (functions.end(), entries.begin(), entries.end());
        }

        // Belongs to the callback, so the random source is seeded anew each time a function list
        // is requested, not once at installation.
        SystemFunctionRandom::reseed();
    });

    // The stated return type converts the new object to the common base pointer. The owner
    // argument is not used, and the plain pointer leaves the object's lifetime to the code that
    // asked for it.
    ScriptObjectFactory::registerType ("CurveComponent", [] (ScriptOwner*) -> KVSRTBaseObject* { return new CurveComponentManager(); });
    ScriptObjectFactory::registerType ("MidiSequence",   [] (ScriptOwner*) -> KVSRTBaseObject* { return new MidiSequence(); });
}
