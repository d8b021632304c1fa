/*
 * Reads, edits and saves a setup of rigs, in which device and control aliases are shared by uid
 * and a rig's items say what an alias stands for there. The two alias tables belong to the setup;
 * syncWithAliases brings a rig's items in line with them, and a setup that was read first passes
 * through repairAfterRead. Other threads do not look at the edited setup but at a copy, reached
 * through SnapshotReader. Edits such as addRig set the modified flag without publishing, so
 * publish has to follow before readers see them.
 */
#include "midicontrol/RigManager.h"

#include "base/LifecycleTrace.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace
{
// One counter for both alias tables and for every setup in the process, so a new uid does not
// clash with one handed out for another table or setup.
std::atomic<juce::uint64> lastAliasUid { 0 };

juce::uint64 takeNextAliasUid() noexcept
{
    // The increment returns the new value, so the first uid is 1 and 0 stays free to mean "no
    // alias".
    return ++lastAliasUid;
}

/** Uids read above this do not raise the counter: a file holding the largest uid (or
    "-1" from a writer that wrote them signed) would otherwise leave no uid for the next
    alias. No process makes that many aliases, so uniqueness is not at stake. */
constexpr juce::uint64 largestCountedUid = (juce::uint64) 1 << 62;

void raiseAliasUidTo (juce::uint64 uid) noexcept
{
    if (uid > largestCountedUid)
        return;

    // A failed exchange loads the present count into seen, so the loop ends as soon as another
    // thread has raised it far enough. The count does not go down: at 7, reading uid 12 makes the
    // next alias 13, while reading uid 5 changes nothing.
    auto seen = lastAliasUid.load();
    while (uid > seen && ! lastAliasUid.compare_exchange_weak (seen, uid)) {}
}

/** Children of a tag, matched ignoring case (stored setups were written in either case). */
template <typename Function>
void forEachChildTagged (const juce::XmlElement& parent, const char* tag, Function&& f)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            f (*child);
}

// Decides by the first character after leading blanks: "1", "true" and "Yes" are true; "0",
// "false", "on" and an empty text are false.
bool readFlag (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    return trimmed.isNotEmpty() && juce::String ("1tTyY").containsChar (trimmed[0]);
}

juce::String aliasNameIn (const std::map<juce::uint64, juce::String>& table, juce::uint64 uid)
{
    auto found = table.find (uid);
    return found != table.end() ? found->second : juce::String();
}

bool tableHoldsName (const std::map<juce::uint64, juce::String>& table, const juce::String& name)
{
    for (auto& [uid, alias] : table)
        if (alias == name)
            return true;
    return false;
}

//==============================================================================
// The application's published setup: a pointer readers load after announcing
// themselves, and setups replaced earlier that wait until no reader is left.
std::atomic<const RigManager*> publishedSetup { nullptr };
// Counts the living SnapshotReaders. While it is not 0, no retired setup may be deleted, since a
// reader may still hold a pointer to it.
std::atomic<int> activeReaders { 0 };
std::vector<std::unique_ptr<const RigManager>> retiredSetups;   // message thread
std::unique_ptr<const RigManager> ownedPublishedSetup;           // message thread

// Does not wait for readers: if one is active, the retired setups stay in the list until a later
// publish finds the count at 0 or the application setup is destroyed.
void freeRetiredSetupsIfUnread()
{
    if (activeReaders.load() == 0)
        retiredSetups.clear();
}

void replacePublishedSetup (std::unique_ptr<const RigManager> next)
{
    // The new pointer has to be stored before the readers are counted. A reader that arrives after
    // a count of 0 then loads the new setup, not one that is being deleted.
    publishedSetup.store (next.get());

    if (ownedPublishedSetup != nullptr)
        retiredSetups.push_back (std::move (ownedPublishedSetup));

    ownedPublishedSetup = std::move (next);
    freeRetiredSetupsIfUnread();
}
} // namespace

//==============================================================================
juce::uint64 parseRigUid (const juce::String& text)
{
    auto t = text.trim();
    const bool negative = t.startsWithChar ('-');
    if (negative || t.startsWithChar ('+'))
        t = t.substring (1);

    if (t.isEmpty() || ! t.containsOnly ("0123456789"))
        return 0;

    juce::uint64 value = 0;
    for (auto c : t)
    {
        const auto digit = (juce::uint64) (c - '0');
        // Tests before multiplying, since the product itself could wrap round. The largest value
        // is 18446744073709551615: after 1844674407370955161 a digit 5 still fits, while a 6
        // returns 0.
        if (value > (std::numeric_limits<juce::uint64>::max() - digit) / 10)
            return 0;
        value = value * 10 + digit;
    }

    // The negation wraps round in unsigned arithmetic, which restores a uid that was written as a
    // signed number: "-1" becomes 18446744073709551615.
    return negative ? (juce::uint64) (0 - value) : value;
}

// Tells whether a rig name can serve as a single file name. Path separators, colons, control
// characters and ".." anywhere are refused: "Club.Small" passes, "Club/Small" and "Club..Small" do
// not.
bool isSafeRigScriptName (const juce::String& rigName)
{
    const auto name = rigName.trim();

    if (name.isEmpty() || name == "." || name.contains ("..") || name.containsAnyOf ("/\\:"))
        return false;

    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return false;

    return true;
}

// Trims the name as the check did, so the name that was tested is the one in the path. A refused
// name gives an empty File, which callers must tell from a real path.
juce::File getRigIncludeScriptPath (const juce::File& scriptsFolder, const juce::String& rigName)
{
    if (! isSafeRigScriptName (rigName))
        return {};

    return scriptsFolder.getChildFile ("AutoLoad").getChildFile ("Rigs").getChildFile (rigName.trim() + ".kvscript");
}

// Refills the list by insertion sort. Moving up only past greater names keeps aliases of equal
// name in the table's order, by ascending uid. The comparison is case-sensitive, so "Zoom" comes
// before "amp".
void collectRigAliasesSorted (juce::Array<RigAliasEntry>& list, const std::map<juce::uint64, juce::String>& table)
{
    list.clearQuick();

    for (auto& [uid, name] : table)
    {
        int at = list.size();
        while (at > 0 && name.compare (list.getReference (at - 1).name) < 0)
            --at;
        list.insert (at, RigAliasEntry { uid, name });
    }
}

// An index outside the list gives uid 0 and an empty name, so both outputs are set on either path.
void getRigAliasEntry (const juce::Array<RigAliasEntry>& list, int index, juce::uint64& uid, juce::String& name)
{
    if (juce::isPositiveAndBelow (index, list.size()))
    {
        uid = list.getReference (index).uid;
        name = list.getReference (index).name;
        return;
    }

    uid = 0;
    name = {};
}

//==============================================================================
RigManager::Rig::RigItem::RigItem (const RigItem& other, Rig* owningRig)
    : owner (owningRig), type (other.type), nameUid (other.nameUid), midiDevice (other.midiDevice),
      midiMessage (other.midiMessage), midiData (other.midiData), controlMode (other.controlMode),
      respondsToMidiClock (other.respondsToMidiClock), rigItemPolarityOption (other.rigItemPolarityOption)
{
}

std::unique_ptr<juce::XmlElement> RigManager::Rig::RigItem::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("RIG_ITEM");
    xml->setAttribute ("type", type);
    // Written as decimal text, because an integer attribute holds 32 bits and a uid has 64;
    // parseRigUid reads it back.
    xml->setAttribute ("nameUid", juce::String (nameUid));
    xml->setAttribute ("midiDevice", midiDevice);
    xml->setAttribute ("midiMessage", midiMessage);
    xml->setAttribute ("midiData", midiData);
    xml->setAttribute ("controlMode", controlMode);
    xml->setAttribute ("respondsToMidiClock", respondsToMidiClock ? "1" : "0");
    xml->setAttribute ("rigItemPolarityOption", rigItemPolarityOption);
    return xml;
}

std::unique_ptr<RigManager::Rig::RigItem> RigManager::Rig::RigItem::createFromXml (Rig& owningRig, const juce::XmlElement& xml)
{
    auto item = std::make_unique<RigItem> (&owningRig);
    item->type = xml.getIntAttribute ("type", 0);
    // An unreadable uid becomes 0. The item is kept for now and goes in repairAfterRead, when
    // syncWithAliases finds no alias name for it.
    item->nameUid = parseRigUid (xml.getStringAttribute ("nameUid"));
    item->midiDevice = xml.getStringAttribute ("midiDevice");
    item->midiMessage = xml.getStringAttribute ("midiMessage");
    item->midiData = xml.getIntAttribute ("midiData", 0);
    item->controlMode = xml.getIntAttribute ("controlMode", 0);
    item->respondsToMidiClock = readFlag (xml.getStringAttribute ("respondsToMidiClock"));
    item->rigItemPolarityOption = xml.getIntAttribute ("rigItemPolarityOption", 0);
    return item;
}

// An item stores the uid, not the name, so a renamed alias shows at once. Type 1 looks in the
// device table and type 2 in the control table; another type or a missing owner gives an empty
// name.
juce::String RigManager::Rig::RigItem::getAliasName() const
{
    if (owner == nullptr)
        return {};
    if (type == 1)
        return owner->getOwner().getDeviceAliasName (nameUid);
    if (type == 2)
        return owner->getOwner().getControlAliasName (nameUid);
    return {};
}

// The message text can contain the device name, so both change together: for device "Keys", the
// text "Keys 20" becomes "Stage 20" when the device becomes "Stage". With no old device there is
// nothing to look for and the text stays.
void RigManager::Rig::RigItem::replaceDevice (const juce::String& newDevice)
{
    if (midiDevice.isNotEmpty())
        midiMessage = midiMessage.replace (midiDevice, newDevice);

    midiDevice = newDevice;
}

// Assigns a device and keeps the rig's controls in step. For a device item, the controls that name
// its old device or its alias move to the new one; an empty new device leaves them as they are.
// For a control item, an empty device falls back to the alias of its old device, so the control
// still says which device it belongs to.
void RigManager::Rig::RigItem::setMidiDevice (const juce::String& newDevice)
{
    auto device = newDevice;

    if (owner != nullptr && type == 1 && device.isNotEmpty())
    {
        const auto alias = getAliasName();

        // Has to run before midiDevice is overwritten below, as controls are found by the old
        // name. Controls without a device are passed over, or an item that had none would match
        // them all.
        for (auto* control : owner->controls)
            if (control->midiDevice.isNotEmpty() && (control->midiDevice == midiDevice || control->midiDevice == alias))
                control->replaceDevice (device);
    }

    if (type == 2)
    {
        if (device.isEmpty() && owner != nullptr && midiDevice.isNotEmpty())
            device = owner->getAliasForMidiDevice (midiDevice);

        replaceDevice (device);
    }
    else
    {
        midiDevice = device;
    }

    if (owner != nullptr)
        owner->getOwner().modified = true;
}

//==============================================================================
RigManager::Rig::Rig (RigManager& owningSetup, const juce::String& rigName)
    : owner (&owningSetup), name (rigName)
{
}

// Writes the three lists even when they are empty. The items are released because the parent
// element takes ownership of the child elements.
std::unique_ptr<juce::XmlElement> RigManager::Rig::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("RIG");
    xml->setAttribute ("name", name);

    auto* deviceList = xml->createNewChildElement ("DEVICE");
    for (auto* item : devices)
        deviceList->addChildElement (item->createXml().release());

    auto* controlList = xml->createNewChildElement ("CONTROL");
    for (auto* item : controls)
        controlList->addChildElement (item->createXml().release());

    auto* outputs = xml->createNewChildElement ("MIDIOUTLIST");
    for (auto& [input, output] : midiOutList)
    {
        auto* entry = outputs->createNewChildElement ("MIDIOUT");
        entry->setAttribute ("in", input);
        entry->setAttribute ("out", output);
    }

    return xml;
}

// Replaces the rig's content and takes the items as they stand; duplicates and items without an
// alias are dealt with by repairAfterRead once the rigs are read. If an input occurs twice in the
// output list, the later entry wins.
void RigManager::Rig::restoreFromXml (const juce::XmlElement& xml)
{
    devices.clear();
    controls.clear();
    midiOutList.clear();

    name = xml.getStringAttribute ("name");

    forEachChildTagged (xml, "DEVICE", [this] (const juce::XmlElement& list) {
        forEachChildTagged (list, "RIG_ITEM", [this] (const juce::XmlElement& item) {
            devices.add (RigItem::createFromXml (*this, item).release());
        });
    });

    forEachChildTagged (xml, "CONTROL", [this] (const juce::XmlElement& list) {
        forEachChildTagged (list, "RIG_ITEM", [this] (const juce::XmlElement& item) {
            controls.add (RigItem::createFromXml (*this, item).release());
        });
    });

    forEachChildTagged (xml, "MIDIOUTLIST", [this] (const juce::XmlElement& list) {
        forEachChildTagged (list, "MIDIOUT", [this] (const juce::XmlElement& entry) {
            midiOutList[entry.getStringAttribute ("in")] = entry.getStringAttribute ("out");
        });
    });
}

// The items are made anew with this rig as owner, since a copied owner pointer would look up
// aliases in the other setup. The other rig must not be this one: its items are deleted before the
// copying starts.
void RigManager::Rig::copyFrom (const Rig& other)
{
    name = other.name;
    devices.clear();
    controls.clear();

    for (auto* item : other.devices)
        devices.add (new RigItem (*item, this));
    for (auto* item : other.controls)
        controls.add (new RigItem (*item, this));

    midiOutList = other.midiOutList;
}

// The uid of the first alias of that name in a table of aliases.
static bool findAliasUid (const std::map<juce::uint64, juce::String>& aliases, const juce::String& aliasName,
                          juce::uint64& uid)
{
    // The map is ordered by uid, so among equal names the lowest uid is found. Without a match,
    // uid keeps the value the caller gave it.
    for (auto& [key, alias] : aliases)
    {
        if (alias == aliasName)
        {
            uid = key;
            return true;
        }
    }
    return false;
}

bool RigManager::Rig::findDeviceAliasUid (const juce::String& aliasName, juce::uint64& uid) const
{
    return findAliasUid (owner->deviceAliases, aliasName, uid);
}

bool RigManager::Rig::findControlAliasUid (const juce::String& aliasName, juce::uint64& uid) const
{
    return findAliasUid (owner->controlAliases, aliasName, uid);
}

// The first item with this device decides. The result is empty when no item has the device.
juce::String RigManager::Rig::getAliasForMidiDevice (const juce::String& deviceName) const
{
    for (auto* item : devices)
        if (item->midiDevice == deviceName)
            return owner->getDeviceAliasName (item->nameUid);
    return {};
}

juce::uint64 RigManager::Rig::getAliasUidForMidiDevice (const juce::String& deviceName) const
{
    for (auto* item : devices)
        if (item->midiDevice == deviceName)
            return item->nameUid;
    return 0;
}

juce::String RigManager::Rig::getMidiDeviceForAlias (juce::uint64 uid) const
{
    for (auto* item : devices)
        if (item->nameUid == uid)
            return item->midiDevice;
    return {};
}

// Compares the whole message text, including a device name in it, which is why replaceDevice must
// keep that text up to date.
juce::String RigManager::Rig::getAliasForMidiMessage (const juce::String& identity) const
{
    for (auto* item : controls)
        if (item->midiMessage == identity)
            return owner->getControlAliasName (item->nameUid);
    return {};
}

// The item still belongs to the rig; the pointer is good until the item is removed or the rig is
// refilled.
const RigManager::Rig::RigItem* RigManager::Rig::findControlItem (juce::uint64 uid) const
{
    for (auto* item : controls)
        if (item->nameUid == uid)
            return item;
    return nullptr;
}

juce::String RigManager::Rig::getAssociatedMidiOutput (const juce::String& input, const juce::String& fallback,
                                                       const juce::StringArray& outputNames)
{
    // Leaves an entry with an empty output for an input seen for the first time, so that it is
    // listed and saved; an existing entry is untouched. This is the difference from the const
    // lookup below.
    midiOutList.try_emplace (input);
    return findAssociatedMidiOutput (input, fallback, outputNames);
}

// Tries the stored output, then an output with the input's own name, then the fallback. With
// nothing stored for "Keys", the result is "Keys" if there is such an output and the fallback
// otherwise.
juce::String RigManager::Rig::findAssociatedMidiOutput (const juce::String& input, const juce::String& fallback,
                                                        const juce::StringArray& outputNames) const
{
    auto found = midiOutList.find (input);
    auto output = found != midiOutList.end() ? found->second : juce::String();

    if (output.isEmpty() && outputNames.contains (input))
        output = input;

    return output.isNotEmpty() ? output : fallback;
}

void RigManager::Rig::setAssociatedMidiOutput (const juce::String& input, const juce::String& output)
{
    // An output named like the input is stored as empty, the form for "same name". The lookup then
    // uses it while that port is present and takes the fallback when it is not.
    midiOutList[input] = output == input ? juce::String() : output;
}

// Adds an item for each input that no device item of this rig uses. The new items go to the
// caller's array, not into the rig, but have this rig as owner, so they must not be used after it
// is gone.
void RigManager::Rig::collectUnaliasedInputs (juce::OwnedArray<RigItem>& items, const juce::StringArray& inputNames)
{
    auto names = inputNames;
    names.sort (true);

    for (auto* item : devices)
    {
        // Removes one occurrence per item: with two inputs named "Keys" and one item for "Keys",
        // one input is still listed.
        const int at = names.indexOf (item->midiDevice);
        if (at >= 0)
            names.remove (at);
    }

    for (auto& name : names)
    {
        auto* item = items.add (new RigItem (this));
        item->midiDevice = name;
    }
}

// Brings the item lists in line with the setup's alias tables: aliases without an item get an
// empty one, and items whose alias is gone are removed. The setup is marked as modified only if
// something changed, so a second run in a row does nothing.
void RigManager::Rig::syncWithAliases()
{
    auto hasItemFor = [] (const juce::OwnedArray<RigItem>& items, juce::uint64 uid) {
        for (auto* item : items)
            if (item->nameUid == uid)
                return true;
        return false;
    };

    for (auto& [uid, alias] : owner->deviceAliases)
    {
        if (! hasItemFor (devices, uid))
        {
            auto* item = devices.add (new RigItem (this));
            item->type = 1;
            item->nameUid = uid;
            owner->modified = true;
        }
    }

    for (auto& [uid, alias] : owner->controlAliases)
    {
        if (! hasItemFor (controls, uid))
        {
            auto* item = controls.add (new RigItem (this));
            item->type = 2;
            item->nameUid = uid;
            owner->modified = true;
        }
    }

    // Counts down because a removal moves the later items forward; counting up would skip the one
    // after it.
    for (int i = devices.size(); --i >= 0;)
    {
        if (owner->getDeviceAliasName (devices[i]->nameUid).isEmpty())
        {
            devices.remove (i);
            owner->modified = true;
        }
    }

    for (int i = controls.size(); --i >= 0;)
    {
        if (owner->getControlAliasName (controls[i]->nameUid).isEmpty())
        {
            controls.remove (i);
            owner->modified = true;
        }
    }
}

// Keeps the first item of each uid. With uids 5, 7, 5 the last item is compared with the first and
// removed, leaving 5, 7.
void RigManager::Rig::removeDuplicateItems (juce::OwnedArray<RigItem>& items)
{
    for (int i = items.size(); --i > 0;)
        for (int j = 0; j < i; ++j)
            if (items[j]->nameUid == items[i]->nameUid)
            {
                items.remove (i);
                break;
            }
}

// The item is copied with this rig as owner, so the caller keeps its own. No check is made here
// for an item of the same uid.
void RigManager::Rig::addDeviceItem (const RigItem& item)
{
    auto* copy = devices.add (new RigItem (item, this));
    copy->type = 1;
    owner->modified = true;
}

// Removes at most one item per list, which is enough after removeDuplicateItems. The modified flag
// is left to the caller.
void RigManager::Rig::removeAliasItems (juce::uint64 uid)
{
    for (int i = 0; i < devices.size(); ++i)
        if (devices[i]->nameUid == uid)
        {
            devices.remove (i);
            break;
        }

    for (int i = 0; i < controls.size(); ++i)
        if (controls[i]->nameUid == uid)
        {
            controls.remove (i);
            break;
        }
}

//==============================================================================
RigManager::RigManager()
{
    LifecycleTrace::created ("RigManager");
    // A setup has a rig from the start, so that currentRig has something to refer to.
    rigs.add (new Rig (*this, "Default"));
}

// Only the application's setup takes down the published copy; temporary setups and the copies
// themselves skip this. The thread that deletes the application setup must not hold a
// SnapshotReader, as the wait below would then not end.
RigManager::~RigManager()
{
    if (isApplicationSetup)
    {
        // Readers that start from here on find a null setup.
        publishedSetup.store (nullptr);

        // A reader that loaded the pointer before it was cleared finishes its lookup.
        while (activeReaders.load() != 0)
            std::this_thread::yield();

        retiredSetups.clear();
        ownedPublishedSetup.reset();
    }

    LifecycleTrace::deleted ("RigManager");
}

// Writes the alias tables before the rigs. DEVICE and CONTROL are single aliases at this level but
// lists of items inside a RIG; reading keeps them apart by visiting direct children only.
std::unique_ptr<juce::XmlElement> RigManager::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("RIG_SETUP");
    xml->setAttribute ("rigmanagerversion", 2);
    xml->setAttribute ("currentRig", currentRig);

    for (auto& [uid, alias] : deviceAliases)
    {
        auto* e = xml->createNewChildElement ("DEVICE");
        e->setAttribute ("uid", juce::String (uid));
        e->setAttribute ("data", alias);
    }

    for (auto& [uid, alias] : controlAliases)
    {
        auto* e = xml->createNewChildElement ("CONTROL");
        e->setAttribute ("uid", juce::String (uid));
        e->setAttribute ("data", alias);
    }

    for (auto* rig : rigs)
        xml->addChildElement (rig->createXml().release());

    return xml;
}

// Replaces the whole setup with the stored one. The content may be inconsistent until
// repairAfterRead has run, so publishing comes last and readers do not see the state in between.
void RigManager::restoreFromXml (const juce::XmlElement& rigSetup)
{
    rigs.clear();
    deviceAliases.clear();
    controlAliases.clear();

    auto readAliases = [&] (const char* tag, std::map<juce::uint64, juce::String>& table) {
        forEachChildTagged (rigSetup, tag, [&] (const juce::XmlElement& alias) {
            const auto uid = parseRigUid (alias.getStringAttribute ("uid"));
            // A malformed uid reads as 0 and lands in entry 0, which repairAfterRead erases. If a
            // uid occurs twice in a table, the later name wins.
            table[uid] = alias.getStringAttribute ("data");
            // Without this, a later new alias could be given a uid that the file already uses.
            raiseAliasUidTo (uid);
        });
    };

    readAliases ("DEVICE", deviceAliases);
    readAliases ("CONTROL", controlAliases);

    forEachChildTagged (rigSetup, "RIG", [this] (const juce::XmlElement& xml) {
        auto* rig = rigs.add (new Rig (*this));
        rig->restoreFromXml (xml);
    });

    currentRig = rigSetup.getIntAttribute ("currentRig", 0);

    repairAfterRead();
    publishIfApplication();
}

// Makes a setup that was read consistent. The order matters: bad aliases go first, so that
// syncWithAliases also drops their items, and a missing rig is added before currentRig is limited,
// as the range would otherwise end at -1.
void RigManager::repairAfterRead()
{
    // syncWithAliases sets the flag when it adds or removes items; restoring it keeps these
    // repairs from counting as a user's edit.
    const bool wasModified = modified;

    // Uid 0 never names an alias, and an alias needs a name to be found.
    for (auto* table : { &deviceAliases, &controlAliases })
        for (auto it = table->begin(); it != table->end();)
            it = (it->first == 0 || it->second.isEmpty()) ? table->erase (it) : std::next (it);

    if (rigs.isEmpty())
        rigs.add (new Rig (*this, "Default"));

    // With 3 rigs, a stored index of 7 becomes 2 and -1 becomes 0.
    currentRig = juce::jlimit (0, rigs.size() - 1, currentRig);

    for (auto* rig : rigs)
    {
        rig->removeDuplicateItems (rig->devices);
        rig->removeDuplicateItems (rig->controls);
        rig->syncWithAliases();
    }

    modified = wasModified;
}

void RigManager::copyFrom (const RigManager& other)
{
    // Copying from itself would delete the rigs before they are read.
    if (&other == this)
        return;

    deviceAliases = other.deviceAliases;
    controlAliases = other.controlAliases;
    rigs.clear();

    for (auto* rig : other.rigs)
        rigs.add (new Rig (*this))->copyFrom (*rig);

    currentRig = other.currentRig;
    // The copy starts out unmodified, whatever the other setup's flag says.
    modified = false;
    publishIfApplication();
}

// The file is checked before anything is replaced, so on failure the present setup stays as it
// was.
juce::Result RigManager::loadDocument (const juce::File& file)
{
    auto xml = parseXmlFile (file);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("RIG_SETUP"))
        return juce::Result::fail ("Not a valid Rig Manager file");

    restoreFromXml (*xml);
    return juce::Result::ok();
}

// Does not clear the modified flag; that is left to the caller.
juce::Result RigManager::saveDocument (const juce::File& file) const
{
    const auto text = createXml()->toString();

    if (SafeFileWriter::write (file, text).failed())
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}

// Adds a rig, empty or as a copy of source, and makes it the current one. Names are compared
// ignoring case, so "club" is refused beside "Club".
bool RigManager::addRig (const juce::String& rigName, const Rig* source)
{
    for (auto* rig : rigs)
        if (rig->name.equalsIgnoreCase (rigName))
            return false;

    auto rig = std::make_unique<Rig> (*this);

    if (source != nullptr)
        rig->copyFrom (*source);

    rig->name = rigName;
    // Gives an empty rig its items, and drops copied items whose uid this setup does not know, as
    // can happen when source belongs to another setup.
    rig->syncWithAliases();

    rigs.add (rig.release());
    currentRig = rigs.size() - 1;
    modified = true;
    return true;
}

// Returns the new alias's uid, or 0 when a device alias of exactly that name exists. Device and
// control aliases are checked separately, so the same name may occur once in both tables.
juce::uint64 RigManager::addDeviceAlias (const juce::String& aliasName, bool skipCurrentRig)
{
    const auto name = aliasName.trim();

    if (tableHoldsName (deviceAliases, name))
        return 0;

    const auto uid = takeNextAliasUid();
    deviceAliases[uid] = name;

    // A skipped current rig has no item for the new alias until one is added with addDeviceItem or
    // the rig is synchronised again.
    for (int i = 0; i < rigs.size(); ++i)
        if (! (skipCurrentRig && i == currentRig))
            rigs[i]->syncWithAliases();

    modified = true;
    return uid;
}

juce::uint64 RigManager::addControlAlias (const juce::String& aliasName)
{
    const auto name = aliasName.trim();

    if (tableHoldsName (controlAliases, name))
        return 0;

    const auto uid = takeNextAliasUid();
    controlAliases[uid] = name;

    for (auto* rig : rigs)
        rig->syncWithAliases();

    modified = true;
    return uid;
}

// The rigs need no change, since their items refer to the uid. A name already in the table is
// refused, which includes the alias's own present name.
bool RigManager::renameAlias (juce::uint64 uid, bool isDeviceAlias, const juce::String& newName)
{
    auto& table = isDeviceAlias ? deviceAliases : controlAliases;
    const auto name = newName.trim();

    if (name.isEmpty() || tableHoldsName (table, name) || table.find (uid) == table.end())
        return false;

    table[uid] = name;
    modified = true;
    return true;
}

// Takes the alias's items out of the rigs as well, so no item is left pointing at a uid without a
// name.
void RigManager::removeAlias (juce::uint64 uid, bool isDeviceAlias)
{
    for (auto* rig : rigs)
        rig->removeAliasItems (uid);

    (isDeviceAlias ? deviceAliases : controlAliases).erase (uid);
    modified = true;
}

// Refuses to remove the last rig, which keeps the rule that a setup has at least one.
bool RigManager::removeRig (int index)
{
    if (rigs.size() < 2 || ! juce::isPositiveAndBelow (index, rigs.size()))
        return false;

    rigs.remove (index);

    // With 3 rigs and rig 2 current, removing rig 2 would leave the index past the end; it becomes
    // 1.
    if (currentRig >= rigs.size())
        currentRig = rigs.size() - 1;

    modified = true;
    return true;
}

// An index out of range is ignored. The choice is saved with the setup, hence the modified flag.
void RigManager::setCurrentRigIndex (int index)
{
    if (juce::isPositiveAndBelow (index, rigs.size()))
    {
        currentRig = index;
        modified = true;
    }
}

juce::String RigManager::getDeviceAliasName (juce::uint64 uid) const
{
    return aliasNameIn (deviceAliases, uid);
}

juce::String RigManager::getControlAliasName (juce::uint64 uid) const
{
    return aliasNameIn (controlAliases, uid);
}

// Looks at the current rig only. Device items without an assigned input are left out, and an input
// used by two items is listed once.
juce::StringArray RigManager::getInputsRespondingToMidiClock() const
{
    juce::StringArray inputs;

    if (auto* rig = getCurrentRig())
        for (auto* item : rig->devices)
            if (item->isDevice() && item->respondsToMidiClock && item->midiDevice.isNotEmpty())
                inputs.addIfNotAlreadyThere (item->midiDevice);

    return inputs;
}

//==============================================================================
void RigManager::markAsApplicationSetup()
{
    isApplicationSetup = true;
    publish();
}

void RigManager::publish()
{
    if (! isApplicationSetup)
        return;

    // Readers get a full copy, so edits here do not change data they are looking at. The copy is
    // not the application setup itself, so its copyFrom does not publish in turn.
    auto copy = std::make_unique<RigManager>();
    copy->copyFrom (*this);
    replacePublishedSetup (std::move (copy));
}

void RigManager::publishIfApplication()
{
    if (isApplicationSetup)
        publish();
}

juce::uint64 RigManager::getLastAliasUid() noexcept
{
    return lastAliasUid.load();
}

RigManager::SnapshotReader::SnapshotReader() noexcept
{
    // Counted before the pointer is loaded. The other way round, a publish between the two steps
    // could see no reader and delete the setup just loaded.
    ++activeReaders;
    setup = publishedSetup.load();
}

RigManager::SnapshotReader::~SnapshotReader() noexcept
{
    // Frees nothing, so a reading thread does not pay for deleting old setups; the next publish
    // does that. Pointers taken from the setup must not be used after this.
    --activeReaders;
}
