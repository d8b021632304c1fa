#pragma once

#include <juce_core/juce_core.h>
#include <functional>

class KVSRTBaseObject;
class ScriptOwner;

/*
    The object factory through which scripts create run-time objects by type name (the
    opcode CreateAndAssociateDynamicObjectAddress). Every load of an engine fills its
    table of creators from here: the types of the script core ("NoteMapper",
    "ThresholdDetector", "MultiChannelNoteTracker", "NoteTracker", "ChordRecognizer",
    "ExternalApplication", "ExternalWidget", "OSCMessage" and "AutoSustainer", which
    depends on the owner), then the types that higher layers register ("CurveComponent"
    and "MidiSequence" come from the system functions).

    Registering is process-wide and lasts; any thread.
*/
class ScriptObjectFactory
{
public:
    /** Makes a new object for a script of the owner (nullptr: none for this owner). */
    using Creator = std::function<KVSRTBaseObject* (ScriptOwner* owner)>;

    /** An engine's table: type name -> creator bound to the engine's owner. */
    using CreatorTable = juce::HashMap<juce::String, std::function<KVSRTBaseObject*()>>;

    /** Empties the table and enters the built-in types, then the registered ones. */
    static void fill (CreatorTable& table, ScriptOwner* owner);

    /** Adds a type for every engine loaded from now on; a later registration of the same
        name replaces the earlier one. */
    static void registerType (const juce::String& typeName, Creator creator);
};
