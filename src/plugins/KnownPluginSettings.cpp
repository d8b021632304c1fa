/*
 * Keeps the performer's settings and the scan's failure reasons beside JUCE's plug-in list, and
 * joins the two whenever full records or the XML form are needed. setSettings stores under the
 * identifier string, and describe looks the same string up to complete a plain description.
 * createListXml writes list, settings and reasons together, and recreateListFromXml replaces all
 * three. Settings, insertion order and reasons share one lock, while the held-back check rests on
 * two atomics and the list's failed files.
 */
#include "plugins/KnownPluginSettings.h"

#include "base/XmlFileReader.h"

KnownPluginSettings& KnownPluginSettings::getInstance()
{
    // C++ initialises a local static once, even when several threads arrive here together.
    static KnownPluginSettings instance;
    return instance;
}

void KnownPluginSettings::setSettings (const KVPluginDescription& d)
{
    const juce::ScopedLock sl (lock);
    // Built from fields of JUCE's base class alone, so a plain description of the same plug-in
    // finds the entry.
    const auto id = d.createIdentifierString();

    // Must come before the assignment below, which creates the entry; after it the id would be
    // found and not be added to the order.
    if (settings.find (id) == settings.end())
        insertionOrder.add (id);

    // The values follow the member order of Settings. Swapping the two flags would still compile.
    settings[id] = { d.isEnabled, d.useDelayedLoading, d.userKeywords, d.fileOrIdentifier };
}

KVPluginDescription KnownPluginSettings::describe (const juce::PluginDescription& description) const
{
    // Starts with the default settings, which stand when the plug-in has no entry.
    KVPluginDescription result (description);
    const juce::ScopedLock sl (lock);

    if (auto it = settings.find (description.createIdentifierString()); it != settings.end())
    {
        result.isEnabled = it->second.isEnabled;
        result.useDelayedLoading = it->second.useDelayedLoading;
        result.userKeywords = it->second.userKeywords;
    }

    return result;
}

bool KnownPluginSettings::findByFileOrIdentifier (const juce::String& fileOrIdentifier, KVPluginDescription& result) const
{
    const juce::ScopedLock sl (lock);

    // Follows insertionOrder because the map is sorted by identifier. Several plug-ins can share
    // one file; the first one stored decides.
    for (auto& id : insertionOrder)
    {
        auto it = settings.find (id);

        if (it != settings.end() && it->second.fileOrIdentifier == fileOrIdentifier)
        {
            // Only these four fields are filled in; the others keep what the caller had in them.
            result.fileOrIdentifier = fileOrIdentifier;
            result.isEnabled = it->second.isEnabled;
            result.useDelayedLoading = it->second.useDelayedLoading;
            result.userKeywords = it->second.userKeywords;
            return true;
        }
    }

    return false;
}

bool KnownPluginSettings::isDisabled (const juce::PluginDescription& description) const
{
    const juce::ScopedLock sl (lock);
    auto it = settings.find (description.createIdentifierString());
    // A plug-in without an entry counts as enabled.
    return it != settings.end() && ! it->second.isEnabled;
}

bool KnownPluginSettings::isHeldBack (const juce::PluginDescription& description) const
{
    // Loaded once, so that the null test and the call below use the same pointer.
    const auto* list = scannedList.load();
    return list != nullptr && loadOnPurposeDepth.load() == 0 && description.pluginFormatName != "Internal"
            && list->getBlacklistedFiles().contains (description.fileOrIdentifier);
}

void KnownPluginSettings::setFailureReason (const juce::String& fileOrIdentifier, const juce::String& reason)
{
    const juce::ScopedLock sl (lock);
    if (reason.isEmpty())
        failureReasons.erase (fileOrIdentifier);
    else
        failureReasons[fileOrIdentifier] = reason;
}

juce::String KnownPluginSettings::getFailureReason (const juce::String& fileOrIdentifier) const
{
    const juce::ScopedLock sl (lock);
    const auto it = failureReasons.find (fileOrIdentifier);
    return it != failureReasons.end() ? it->second : juce::String();
}

void KnownPluginSettings::clear()
{
    const juce::ScopedLock sl (lock);
    // Settings and order must be emptied together: setSettings adds an id to the order only when
    // the map lacks it, so leftover ids would be entered twice.
    settings.clear();
    insertionOrder.clear();
    failureReasons.clear();
}

std::unique_ptr<juce::XmlElement> KnownPluginSettings::createListXml (const juce::KnownPluginList& list) const
{
    auto e = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");

    // describe and getFailureReason each take the lock for their own lookup; it is not held across
    // the whole walk. addChildElement takes ownership of the released element.
    for (auto& type : list.getTypes())
        e->addChildElement (describe (type).createXml().release());

    for (auto& blacklisted : list.getBlacklistedFiles())
    {
        auto* failed = e->createNewChildElement ("BLACKLISTED");
        failed->setAttribute ("id", blacklisted);
        if (const auto reason = getFailureReason (blacklisted); reason.isNotEmpty())
            failed->setAttribute ("reason", reason);
    }

    return e;
}

void KnownPluginSettings::recreateListFromXml (juce::KnownPluginList& list, const juce::XmlElement& element)
{
    // Everything is emptied before the tag is tested, so a wrong element leaves an empty list. A
    // caller that wants to keep the old list must test the tag first, as recreateListFromText
    // does.
    list.clear();
    list.clearBlacklistedFiles();
    clear();

    if (! element.hasTagName ("KNOWNPLUGINS"))
        return;

    // The list puts each type it is given at the top: the types go in last first, so
    // that the list keeps the order it was saved in.
    juce::Array<KVPluginDescription> types;

    for (auto* child : element.getChildIterator())
    {
        KVPluginDescription d;

        if (child->hasTagName ("PLUGIN"))
        {
            if (d.loadFromXml (*child))
                types.add (d);
        }
        else if (child->hasTagName ("BLACKLISTED"))
        {
            if (const auto id = child->getStringAttribute ("id"); id.isNotEmpty())
            {
                list.addToBlacklist (id);
                // Keeps at most 500 characters of the reason. A missing attribute reads as empty,
                // which setFailureReason takes as no reason.
                setFailureReason (id, child->getStringAttribute ("reason").substring (0, 500));
            }
        }
    }

    // For a saved A, B, C the index runs 2, 1, 0: C goes in, then B above it, then A on top.
    for (int i = types.size(); --i >= 0;)
    {
        list.addType (types.getReference (i));
        setSettings (types.getReference (i));
    }
}

juce::Result KnownPluginSettings::recreateListFromText (juce::KnownPluginList& list, const juce::String& text)
{
    // Blank text counts as a list with nothing in it, not as damage.
    if (text.trim().isEmpty())
    {
        list.clear();
        list.clearBlacklistedFiles();
        clear();
        return juce::Result::ok();
    }

    juce::String problem;
    const auto xml = parseXmlText (text, &problem);

    if (xml == nullptr)
        return juce::Result::fail ("The list of known plug-ins is damaged: " + problem);

    // Tested here, before recreateListFromXml can empty the list.
    if (! xml->hasTagName ("KNOWNPLUGINS"))
        return juce::Result::fail ("The list of known plug-ins is damaged: its root element is <" + xml->getTagName()
                                   + ">, not <KNOWNPLUGINS>");

    recreateListFromXml (list, *xml);
    return juce::Result::ok();
}

juce::Array<KVPluginDescription> KnownPluginSettings::getDescriptions (const juce::KnownPluginList& list) const
{
    juce::Array<KVPluginDescription> result;

    // These are copies; edits to them reach the stored settings only through applyDescriptions.
    for (auto& type : list.getTypes())
        result.add (describe (type));

    return result;
}

void KnownPluginSettings::applyDescriptions (const juce::Array<KVPluginDescription>& descriptions)
{
    for (auto& d : descriptions)
        setSettings (d);
}
