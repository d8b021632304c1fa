#pragma once

#include "extensions/ExtensionLibraryInfo.h"
#include "extensions/KVExtensionInterface.h"

#include <juce_core/juce_core.h>
#include <atomic>
#include <memory>

/**
    One loaded extension library: the open library, a copy of its information, the
    addresses of its event hooks (null until the library registers them) and of its
    optional panel, menu and script-function exports (looked up when it loads).

    The item's address is the library's ExtensionHandle; it is valid from KVRegister
    until the item is deleted. Deleting the item closes the library; the manager makes
    sure no thread is inside the library by then.

    Threads: made and deleted on the message thread; the addresses are atomics because
    the library's own threads register and unregister hooks while other threads call
    them.
*/
class APILibraryItem
{
public:
    /** The hooks, in their fixed order. */
    enum Hook
    {
        onStatusChanged, onMidiIn, onMidiDeviceListChanged, onEditStateChanged, onModeChanged,
        onSwitchToPanelView, onSwitchToWiringView, onTempoChanged, onTunerModeChanged,
        onGlobalPlayStateChanged, onWidgetStateChanged, onWidgetValueChanged, onWidgetCaptionChanged,
        onSetlistChanged, onSongChanged, onSongPartChanged, onRackspaceActivated, onVariationChanged,
        onOpen, onClose,
        numHooks
    };

    /** The optional exports, after the hooks in the same table. */
    enum Export
    {
        entryGetPanelCount = numHooks, entryGetPanelName, entryGetPanelXML, entryGetMenuCount,
        entryGetMenuName, entryInvokeMenu, entryRequestScriptFunctions,
        numEntries
    };

    /** The export names of the 20 hooks and the 7 optional exports, in order. */
    static const char* const entryNames[numEntries];

    /** Takes over an open library; every hook is null, the optional exports are looked
        up now. */
    APILibraryItem (const juce::String& path, std::unique_ptr<juce::DynamicLibrary> library, const ExtensionLibraryInfo& info);
    virtual ~APILibraryItem();

    const juce::String libraryPath;
    ExtensionLibraryInfo info;

    /** The folder of the library file, with its trailing separator. */
    juce::String getLibraryFolder() const;

    /** The address of an entry (a hook or an optional export), null when off. */
    void* getEntry (int index) const noexcept
    {
        return juce::isPositiveAndBelow (index, (int) numEntries) ? entries[index].load() : nullptr;
    }

    template <typename Function>
    Function getEntryAs (int index) const noexcept   { return reinterpret_cast<Function> (getEntry (index)); }

    /** When the name is one of the 27 entry names, stores the library's export of that
        name (null when it has none) and returns true; otherwise false. */
    bool registerCallback (const juce::String& name);

    /** When the name is one of the 27 entry names, turns that entry off and returns
        true; otherwise false. */
    bool unregisterCallback (const juce::String& name);

    /** A function the library exports, or null. */
    void* findExport (const char* name) const;

    /** The text of the panel: GetPanelXML with a 200000-byte buffer, asked again with
        a larger one (up to a cap) when the text is longer; empty without one. */
    juce::String getPanelXML (int panelIndex) const;

    /** The name an indexed export writes into a 1000-byte buffer (GetPanelName,
        GetMenuName); empty without the export. */
    juce::String getIndexedName (int exportIndex, int index) const;

    /** The longest panel text taken from a library. */
    static constexpr int maxPanelTextBytes = 16 * 1024 * 1024;

    /** Hands the open library over (to be kept open for good: a library a thread would
        not leave). */
    std::unique_ptr<juce::DynamicLibrary> releaseLibrary() noexcept   { return std::move (library); }

private:
    static int findEntry (const juce::String& name);

    std::unique_ptr<juce::DynamicLibrary> library;
    std::atomic<void*> entries[numEntries];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (APILibraryItem)
};
