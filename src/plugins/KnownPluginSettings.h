#pragma once

#include "plugins/KVPluginDescription.h"

#include <atomic>

/**
    The performer's settings of the known plug-ins (enabled, delayed loading, user
    keywords), which JUCE's known plug-in list cannot hold: they are kept here, keyed
    by the plug-in's identifier string, and travel with the list in its XML form,
    which this class writes and reads with the system's own PLUGIN elements.

    One instance per process. Threads: any; every member takes the settings lock
    (rackspace loads read it on the message thread while a scan may write it).
*/
class KnownPluginSettings
{
public:
    static KnownPluginSettings& getInstance();

    /** Stores the settings of one plug-in (from a full record). */
    void setSettings (const KVPluginDescription& description);

    /** The full record of a description: its stored settings, or the defaults. */
    KVPluginDescription describe (const juce::PluginDescription& description) const;

    /** Finds the settings of the first known plug-in whose file or identifier equals
        the text; false when there is none. */
    bool findByFileOrIdentifier (const juce::String& fileOrIdentifier, KVPluginDescription& result) const;

    /** True when the plug-in is known and switched off by the performer. */
    bool isDisabled (const juce::PluginDescription& description) const;

    /** The list whose failed files (plug-ins that crashed or hung while the scan
        examined them) are held back; null for none. Set by the application at
        start-up, cleared before the list goes. */
    void setScannedList (const juce::KnownPluginList* list) noexcept   { scannedList = list; }

    /** True when the scan listed the plug-in's file as failed and the performer has not
        asked for it on purpose (ScopedLoadOnPurpose): a gig then leaves its block a
        placeholder instead of loading it into the application. */
    bool isHeldBack (const juce::PluginDescription& description) const;

    /** While one exists, isHeldBack is false: the performer chose to load a plug-in
        the scan listed as failed. Message thread. */
    struct ScopedLoadOnPurpose
    {
        ScopedLoadOnPurpose()    { ++getInstance().loadOnPurposeDepth; }
        ~ScopedLoadOnPurpose()   { --getInstance().loadOnPurposeDepth; }
        JUCE_DECLARE_NON_COPYABLE (ScopedLoadOnPurpose)
    };

    /** Why a file is on the failed list, as the scan found it out (written with the
        list). An empty reason forgets it. */
    void setFailureReason (const juce::String& fileOrIdentifier, const juce::String& reason);

    /** The reason stored for a failed file; empty when none is known. */
    juce::String getFailureReason (const juce::String& fileOrIdentifier) const;

    /** Forgets every setting and every failure reason. */
    void clear();

    /** The list as a KNOWNPLUGINS element of PLUGIN elements (with the settings) and
        BLACKLISTED elements (with the failure reason, when one is known, as "reason"). */
    std::unique_ptr<juce::XmlElement> createListXml (const juce::KnownPluginList& list) const;

    /** Replaces the list's types and the settings with those of a KNOWNPLUGINS element
        (also one written by JUCE's own list writer: its settings take the defaults). */
    void recreateListFromXml (juce::KnownPluginList& list, const juce::XmlElement& element);

    /** Reads the list from the text of the "pluginList" option. Text that is not a
        KNOWNPLUGINS document fails with the reason and leaves the list and the
        settings as they were; empty text gives an empty list. */
    juce::Result recreateListFromText (juce::KnownPluginList& list, const juce::String& text);

    /** Every type of the list as a full record, in list order. */
    juce::Array<KVPluginDescription> getDescriptions (const juce::KnownPluginList& list) const;

    /** Stores the settings of every record (after keywords were imported or cleared). */
    void applyDescriptions (const juce::Array<KVPluginDescription>& descriptions);

private:
    KnownPluginSettings() = default;

    struct Settings
    {
        bool isEnabled = true;
        bool useDelayedLoading = false;
        juce::String userKeywords;
        juce::String fileOrIdentifier;
    };

    std::atomic<const juce::KnownPluginList*> scannedList { nullptr };   // read without the lock: the list locks itself
    std::atomic<int> loadOnPurposeDepth { 0 };
    mutable juce::CriticalSection lock;
    std::map<juce::String, Settings> settings;   // by identifier string, in insertion-independent order
    std::map<juce::String, juce::String> failureReasons;   // by file or identifier
    juce::StringArray insertionOrder;

    JUCE_DECLARE_NON_COPYABLE (KnownPluginSettings)
};
