/*
 * Fills a table that maps script type names to functions creating the matching runtime objects.
 * Built-in types are entered first, followed by those that registerType has put in a process-wide
 * list guarded by a mutex. Creators that depend on the script's owner carry its pointer with them,
 * so the owner must still exist when they are called.
 */
#include "script/vm/ScriptObjectFactory.h"
#include "script/vm/ScriptOwner.h"
#include "script/vm/ChordRecognizer.h"
#include "script/vm/ExternalApplicationManager.h"
#include "script/vm/ExternalWidget.h"
#include "script/vm/MultiChannelNoteTracker.h"
#include "script/vm/NoteMapper.h"
#include "script/vm/NoteTracker.h"
#include "script/vm/OSCMessageContainer.h"
#include "script/vm/RackspaceAutoSustainer.h"
#include "script/vm/ScriptletAutoSustainer.h"
#include "script/vm/ThresholdDetector.h"

#include <mutex>
#include <vector>

namespace
{
    struct RegisteredTypes
    {
        std::mutex lock;
        std::vector<std::pair<juce::String, ScriptObjectFactory::Creator>> types;
    };

    RegisteredTypes& registered()
    {
        // Built on first use, so types can be registered even while other static objects are being
        // initialised.
        static RegisteredTypes r;
        return r;
    }

    KVSRTBaseObject* makeAutoSustainer (ScriptOwner* owner)
    {
        if (owner == nullptr)
            return nullptr;

        switch (owner->getScriptOwnerKind())
        {
            case ScriptOwnerKind::rackspace:
            case ScriptOwnerKind::globalRackspace:
                return new RackspaceAutoSustainer();

            case ScriptOwnerKind::scriptlet:
                return new ScriptletAutoSustainer (owner->getScriptletBlock());

            // The remaining kinds are listed without a default, so the compiler can warn when a
            // new kind is not handled. They end in nullptr.
            case ScriptOwnerKind::none:
            case ScriptOwnerKind::song:
            case ScriptOwnerKind::gigScript:
                break;
        }

        return nullptr;
    }
}

void ScriptObjectFactory::fill (CreatorTable& table, ScriptOwner* owner)
{
    table.clear();

    table.set ("NoteMapper",              [] () -> KVSRTBaseObject* { return new NoteMapper(); });
    table.set ("ThresholdDetector",       [] () -> KVSRTBaseObject* { return new ThresholdDetector(); });
    table.set ("MultiChannelNoteTracker", [] () -> KVSRTBaseObject* { return new MultiChannelNoteTracker(); });
    table.set ("NoteTracker",             [] () -> KVSRTBaseObject* { return new NoteTracker(); });
    table.set ("ChordRecognizer",         [] () -> KVSRTBaseObject* { return new ChordRecognizer(); });
    table.set ("ExternalApplication",     [] () -> KVSRTBaseObject* { return new ExternalApplicationManager(); });
    table.set ("ExternalWidget",          [] () -> KVSRTBaseObject* { return new ExternalWidget(); });
    table.set ("OSCMessage",              [] () -> KVSRTBaseObject* { return new OSCMessageContainer(); });
    // The owner's kind is looked up at each creation, not when the table is filled.
    table.set ("AutoSustainer",           [owner] { return makeAutoSustainer (owner); });

    auto& r = registered();
    const std::lock_guard<std::mutex> l (r.lock);

    // The creator is copied into the lambda, so it runs without the mutex, and a later
    // registerType does not affect tables already filled.
    for (auto& [name, creator] : r.types)
        table.set (name, [owner, creator] { return creator (owner); });
}

void ScriptObjectFactory::registerType (const juce::String& typeName, Creator creator)
{
    auto& r = registered();
    const std::lock_guard<std::mutex> l (r.lock);

    for (auto& entry : r.types)
    {
        if (entry.first == typeName)
        {
            // A repeated name replaces the earlier creator in place, so the list holds one entry
            // per name.
            entry.second = std::move (creator);
            return;
        }
    }

    r.types.emplace_back (typeName, std::move (creator));
}
