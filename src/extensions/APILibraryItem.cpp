/*
 * Keeps one open library together with a table of entry addresses, hooks first and optional
 * exports after them. Construction looks up the optional exports alone; a hook stays null until
 * registerCallback() finds it by name, and unregisterCallback() nulls it again. The two text
 * readers take an address from that table, lend the library a zeroed buffer and turn what it wrote
 * into a string.
 */
#include "extensions/APILibraryItem.h"
#include "extensions/ExtensionText.h"

// The order must match Hook and then Export, since both enums index this table and entries alike.
const char* const APILibraryItem::entryNames[numEntries] =
{
    "OnStatusChanged", "OnMidiIn", "OnMidiDeviceListChanged", "OnEditStateChanged", "OnModeChanged",
    "OnSwitchToPanelView", "OnSwitchToWiringView", "OnTempoChanged", "OnTunerModeChanged",
    "OnGlobalPlayStateChanged", "OnWidgetStateChanged", "OnWidgetValueChanged", "OnWidgetCaptionChanged",
    "OnSetlistChanged", "OnSongChanged", "OnSongPartChanged", "OnRackspaceActivated", "OnVariationChanged",
    "OnOpen", "OnClose",
    "GetPanelCount", "GetPanelName", "GetPanelXML", "GetMenuCount", "GetMenuName", "InvokeMenu",
    "RequestKVScriptFunctionSignatureList"
};

APILibraryItem::APILibraryItem (const juce::String& path, std::unique_ptr<juce::DynamicLibrary> openLibrary,
                                const ExtensionLibraryInfo& libraryInfo)
    : libraryPath (path), info (libraryInfo), library (std::move (openLibrary))
{
    // Before C++20 a default-constructed atomic holds no defined value, so each slot is nulled
    // before anything can read it.
    for (auto& entry : entries)
        entry = nullptr;

    for (int i = numHooks; i < numEntries; ++i)
        entries[i] = findExport (entryNames[i]);
}

APILibraryItem::~APILibraryItem()
{
    // Null once releaseLibrary() has handed the library over, and then nothing is closed here.
    if (library != nullptr)
        library->close();
}

juce::String APILibraryItem::getLibraryFolder() const
{
    // "/ext/a.so" gives slash 4 and the folder "/ext/"; without a separator both searches give -1
    // and the folder is empty.
    const int slash = juce::jmax (libraryPath.lastIndexOfChar ('/'), libraryPath.lastIndexOfChar ('\\'));
    return libraryPath.substring (0, slash + 1);
}

void* APILibraryItem::findExport (const char* name) const
{
    return library != nullptr ? library->getFunction (name) : nullptr;
}

int APILibraryItem::findEntry (const juce::String& name)
{
    for (int i = 0; i < numEntries; ++i)
        if (name == entryNames[i])
            return i;
    return -1;
}

bool APILibraryItem::registerCallback (const juce::String& name)
{
    const int index = findEntry (name);
    if (index < 0)
        return false;

    entries[index] = findExport (entryNames[index]);
    return true;
}

bool APILibraryItem::unregisterCallback (const juce::String& name)
{
    const int index = findEntry (name);
    if (index < 0)
        return false;

    entries[index] = nullptr;
    return true;
}

juce::String APILibraryItem::getIndexedName (int exportIndex, int index) const
{
    auto function = getEntryAs<KVGetName> (exportIndex);
    if (function == nullptr)
        return {};

    constexpr int size = 1000;
    std::vector<char> buffer ((size_t) size + 1, 0);
    function (index, buffer.data(), size);
    return ExtensionText::fromBuffer (buffer.data(), size);
}

juce::String APILibraryItem::getPanelXML (int panelIndex) const
{
    auto function = getEntryAs<KVGetPanelXML> (entryGetPanelXML);
    if (function == nullptr)
        return {};

    constexpr int firstSize = 200000;
    std::vector<char> buffer ((size_t) firstSize + 1, 0);
    const int needed = function (panelIndex, buffer.data(), firstSize);

    if (needed <= firstSize)
        return ExtensionText::fromBuffer (buffer.data(), firstSize);

    // A longer text is asked for once more with a buffer of its size; the size is the
    // library's word, so it is capped, and the buffer keeps room for a missing NUL.
    if (needed > maxPanelTextBytes)
        return {};

    std::vector<char> larger ((size_t) needed + 100, 0);
    // An answer above the size just offered means the text no longer fits, and a cut-off panel
    // would not parse, so nothing is returned.
    if (function (panelIndex, larger.data(), needed) > needed)
        return {};

    return ExtensionText::fromBuffer (larger.data(), needed);
}
