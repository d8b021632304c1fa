#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

/**
    A rig setup: two tables of aliases (MIDI input devices and hardware controls) and
    named rigs, each of which maps every alias to hardware. Exactly one rig is current.
    Widgets, MIDI In blocks, global actions and scripts name aliases only; switching the
    rig re-points all of them.

    Alias uids come from one process-wide counter: a new alias, in any setup, takes the
    counter plus one; reading a setup raises the counter to the largest uid read and
    never lowers it. So uids are unique across both tables and every setup of the
    process, and uid 0 never names an alias.

    The setup is stored as a "RIG_SETUP" element under the option "rig_setup" and in
    "*.rigsetup" files. Reading repairs a setup that breaks the invariants the rest of
    the system relies on (a "Default" rig when there is none, the current index clamped
    into the rig list, every rig holding exactly one item per alias and none for an
    unknown uid); a valid setup reads unchanged.

    Threads: an instance is edited on the message thread only. The application's
    instance (markAsApplicationSetup) publishes an immutable copy of itself after every
    change it makes; MIDI input, widget and script threads read that copy
    (getApplicationSnapshot) and never the instance being replaced.
*/
class RigManager
{
public:
    class Rig
    {
    public:
        /** One entry of a rig: a device alias item (type 1), a control alias item
            (type 2), or an unaliased physical input (type 0, only in the transient list
            of collectUnaliasedInputs). */
        class RigItem
        {
        public:
            explicit RigItem (Rig* owningRig = nullptr) noexcept : owner (owningRig) {}

            /** A copy of another item that belongs to the given rig. */
            RigItem (const RigItem& other, Rig* owningRig);

            std::unique_ptr<juce::XmlElement> createXml() const;
            static std::unique_ptr<RigItem> createFromXml (Rig& owningRig, const juce::XmlElement& xml);

            /** The device alias name for type 1, the control alias name for type 2,
                empty for type 0. */
            juce::String getAliasName() const;

            /** Points the item at another physical input. A device item takes the rig's
                controls learned on its old input (or holding its alias name) along; a
                control item given an empty name keeps the alias name of the device item
                of its old input as placeholder. The identity text follows the device. */
            void setMidiDevice (const juce::String& newDevice);

            bool isDevice() const noexcept    { return type == 1; }
            bool isControl() const noexcept   { return type == 2; }

            Rig* owner = nullptr;
            int type = 0;
            juce::uint64 nameUid = 0;
            juce::String midiDevice;
            juce::String midiMessage;
            int midiData = 0;
            int controlMode = 0;
            bool respondsToMidiClock = false;
            int rigItemPolarityOption = 0;

        private:
            void replaceDevice (const juce::String& newDevice);

            JUCE_LEAK_DETECTOR (RigItem)
        };

        explicit Rig (RigManager& owningSetup, const juce::String& rigName = {});

        std::unique_ptr<juce::XmlElement> createXml() const;
        void restoreFromXml (const juce::XmlElement& xml);

        /** Takes the other rig's name, items and output associations. */
        void copyFrom (const Rig& other);

        bool findDeviceAliasUid (const juce::String& aliasName, juce::uint64& uid) const;
        bool findControlAliasUid (const juce::String& aliasName, juce::uint64& uid) const;

        juce::String getAliasForMidiDevice (const juce::String& deviceName) const;
        juce::uint64 getAliasUidForMidiDevice (const juce::String& deviceName) const;
        juce::String getMidiDeviceForAlias (juce::uint64 uid) const;
        juce::String getAliasForMidiMessage (const juce::String& identity) const;

        /** The first control item of that alias, or null. */
        const RigItem* findControlItem (juce::uint64 uid) const;

        /** The output that belongs to the input: the association recorded for it, else
            the output of the same name when there is one, else the fallback. An input
            without an entry gets an empty one, which is written to files. Message thread. */
        juce::String getAssociatedMidiOutput (const juce::String& input, const juce::String& fallback,
                                              const juce::StringArray& outputNames);

        /** The same answer without recording anything: for the published snapshot. */
        juce::String findAssociatedMidiOutput (const juce::String& input, const juce::String& fallback,
                                               const juce::StringArray& outputNames) const;

        /** Records the output of an input (an output named like the input is stored as
            empty). Does not mark the setup modified. */
        void setAssociatedMidiOutput (const juce::String& input, const juce::String& output);

        /** Appends a type-0 item for every input (sorted ignoring case) that no device
            item of this rig names. */
        void collectUnaliasedInputs (juce::OwnedArray<RigItem>& items, const juce::StringArray& inputNames);

        /** Gives the rig exactly one item per alias, in the right list. */
        void syncWithAliases();

        /** Appends a type-1 copy of the item to the devices; marks the setup modified. */
        void addDeviceItem (const RigItem& item);

        /** Removes the first device item and the first control item of that alias. */
        void removeAliasItems (juce::uint64 uid);

        RigManager& getOwner() const noexcept   { return *owner; }

        /** Keeps the first item of each alias in the list (a repair of read setups). */
        void removeDuplicateItems (juce::OwnedArray<RigItem>& items);

        RigManager* owner;
        juce::String name;
        juce::OwnedArray<RigItem> devices;
        juce::OwnedArray<RigItem> controls;
        std::map<juce::String, juce::String> midiOutList;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Rig)
    };

    /** One rig "Default" without items, no aliases, not modified. */
    RigManager();
    ~RigManager();

    //==============================================================================
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Replaces the whole setup from a "RIG_SETUP" element (the tag is not checked),
        then repairs broken invariants. The modified flag is left as it was. */
    void restoreFromXml (const juce::XmlElement& rigSetup);

    /** A deep copy of the other setup; not modified afterwards. */
    void copyFrom (const RigManager& other);

    /** Reads a "*.rigsetup" file: "Not a valid Rig Manager file" when it is not XML
        with a "RIG_SETUP" root (nothing changes then). Does not touch modified. */
    juce::Result loadDocument (const juce::File& file);

    /** Writes the setup to a file (UTF-8, XML declaration), whole or not at all:
        "Couldn't write to the file" on failure. */
    juce::Result saveDocument (const juce::File& file) const;

    static constexpr const char* documentTitle = "Korvane Rig Setup";
    static constexpr const char* fileExtension = ".rigsetup";
    static constexpr const char* filePattern = "*.rigsetup";

    //==============================================================================
    /** Adds a rig (a copy of the source's items and associations when given) and makes
        it current; false when a rig of that name exists, ignoring case. */
    bool addRig (const juce::String& rigName, const Rig* source = nullptr);

    /** The new alias's uid, or 0 when the trimmed name already names a device alias. */
    juce::uint64 addDeviceAlias (const juce::String& aliasName, bool skipCurrentRig);

    /** The new alias's uid, or 0 when the trimmed name already names a control alias. */
    juce::uint64 addControlAlias (const juce::String& aliasName);

    /** Renames an alias of the table (devices or controls). The trimmed name must not be
        empty nor held already by that table (this alias's own name included). */
    bool renameAlias (juce::uint64 uid, bool isDeviceAlias, const juce::String& newName);

    /** Removes the alias from every rig and from its table. */
    void removeAlias (juce::uint64 uid, bool isDeviceAlias);

    /** Removes the rig at that index (never the last one left); the current index stays
        unless it would be past the end. */
    bool removeRig (int index);

    juce::String getDeviceAliasName (juce::uint64 uid) const;
    juce::String getControlAliasName (juce::uint64 uid) const;

    const std::map<juce::uint64, juce::String>& getDeviceAliases() const noexcept    { return deviceAliases; }
    const std::map<juce::uint64, juce::String>& getControlAliases() const noexcept   { return controlAliases; }

    int getNumRigs() const noexcept                  { return rigs.size(); }
    Rig* getRig (int index) const noexcept           { return rigs[index]; }
    int getCurrentRigIndex() const noexcept          { return currentRig; }
    Rig* getCurrentRig() const noexcept              { return rigs[currentRig]; }

    /** Makes the rig at that index current (ignored when out of range); marks modified. */
    void setCurrentRigIndex (int index);

    bool isModified() const noexcept                 { return modified; }
    void setModified (bool isNowModified) noexcept   { modified = isNowModified; }

    //==============================================================================
    /** The device items of the current rig that follow incoming MIDI clock: (input,
        flag) for every item with an input. */
    juce::StringArray getInputsRespondingToMidiClock() const;

    //==============================================================================
    /** This instance is the application's: every change it makes is published as the
        snapshot other threads read. */
    void markAsApplicationSetup();

    /** Publishes this instance's state again (after an edit of the application's rigs
        on the message thread, such as an output association). */
    void publish();

    /** A read of the application's setup as last published: valid while the handle
        lives (null before the application's setup exists). Any thread: no lock, no
        allocation. Keep it only for the lookups at hand. */
    class SnapshotReader
    {
    public:
        SnapshotReader() noexcept;
        ~SnapshotReader() noexcept;

        const RigManager* get() const noexcept          { return setup; }
        const RigManager* operator->() const noexcept   { return setup; }
        explicit operator bool() const noexcept         { return setup != nullptr; }

        /** The current rig of the snapshot, or null. */
        const Rig* currentRig() const noexcept          { return setup != nullptr ? setup->getCurrentRig() : nullptr; }

    private:
        const RigManager* setup = nullptr;
        JUCE_DECLARE_NON_COPYABLE (SnapshotReader)
    };

    /** The largest alias uid handed out or read in this process. */
    static juce::uint64 getLastAliasUid() noexcept;

private:
    juce::OwnedArray<Rig> rigs;
    int currentRig = 0;
    std::map<juce::uint64, juce::String> deviceAliases;
    std::map<juce::uint64, juce::String> controlAliases;
    bool modified = false;
    bool isApplicationSetup = false;

    void repairAfterRead();
    void publishIfApplication();

    friend class Rig;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RigManager)
};

//==============================================================================
/** One entry of a sorted alias list. */
struct RigAliasEntry
{
    juce::uint64 uid = 0;
    juce::String name;
};

/** Fills the list with every alias of the table, sorted by name (code points,
    case-sensitive; equal names keep the order in which they were met). */
void collectRigAliasesSorted (juce::Array<RigAliasEntry>& list, const std::map<juce::uint64, juce::String>& table);

/** The entry at that index, or 0 and an empty name when out of range. */
void getRigAliasEntry (const juce::Array<RigAliasEntry>& list, int index, juce::uint64& uid, juce::String& name);

/** True when a rig name can name an auto-load script: not empty after trimming, no
    folder separators, no ".." and no control characters. */
bool isSafeRigScriptName (const juce::String& rigName);

/** The auto-load script of a rig: <scripts folder>/AutoLoad/Rigs/<trimmed name>.kvscript;
    an empty file for a name that could leave that folder (isSafeRigScriptName). */
juce::File getRigIncludeScriptPath (const juce::File& scriptsFolder, const juce::String& rigName);

/** Parses a uid written as unsigned decimal (a leading minus sign, as older writers
    produced, is read as the two's complement); 0 for anything else. */
juce::uint64 parseRigUid (const juce::String& text);
