/*
 * Converts plug-in records to PLUGIN elements and back, and carries the performer's keywords
 * between records and keyword files. createXml and loadFromXml mirror each other attribute by
 * attribute, with the keywords passing through encodeKeywords and decodeKeywords. For a file, the
 * keywords are collected into a map under getKeywordKey and written as text lines; on the way back
 * the lines are parsed into a map and matched to records by the same key. The functions share no
 * state, so a change to an attribute, the key or the line form must be made on both the writing
 * and the reading side.
 */
#include "plugins/KVPluginDescription.h"
#include "base/DocumentNames.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

#include <cstring>

std::unique_ptr<juce::XmlElement> KVPluginDescription::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> (DocumentNames::plugin);

    e->setAttribute ("name", name);

    // Left out when equal to the name, because loadFromXml falls back to the name when the
    // attribute is missing.
    if (descriptiveName != name)
        e->setAttribute ("descriptiveName", descriptiveName);

    e->setAttribute ("format", pluginFormatName);
    e->setAttribute ("category", category);
    e->setAttribute ("manufacturer", manufacturerName);
    e->setAttribute ("version", version);
    e->setAttribute ("file", fileOrIdentifier);
    // Hex of the 32 bits, so a negative id survives: -1 is written as "ffffffff" and getHexValue32
    // gives -1 again. deprecatedUid is not written; loadFromXml sets it equal to this id.
    e->setAttribute ("uid", juce::String::toHexString (uniqueId));
    e->setAttribute ("isInstrument", isInstrument ? 1 : 0);
    // Both times are stored as hex milliseconds: 1000 ms becomes "3e8".
    e->setAttribute ("fileTime", juce::String::toHexString (lastFileModTime.toMilliseconds()));
    e->setAttribute ("infoUpdateTime", juce::String::toHexString (lastInfoUpdateTime.toMilliseconds()));
    e->setAttribute ("numInputs", numInputChannels);
    e->setAttribute ("numOutputs", numOutputChannels);
    e->setAttribute ("isShell", hasSharedContainer ? 1 : 0);
    e->setAttribute ("isEnabled", isEnabled ? 1 : 0);
    e->setAttribute ("useDelayedLoading", useDelayedLoading ? 1 : 0);
    e->setAttribute ("b64UserKeywords", encodeKeywords (userKeywords));

    return e;
}

bool KVPluginDescription::loadFromXml (const juce::XmlElement& xml)
{
    // Tested before a field is assigned, so a refused element leaves the record as it was.
    if (! xml.hasTagName (DocumentNames::plugin))
        return false;

    name               = xml.getStringAttribute ("name");
    // The default is the name read on the line before, so these two must stay in this order.
    descriptiveName    = xml.getStringAttribute ("descriptiveName", name);
    pluginFormatName   = xml.getStringAttribute ("format");
    category           = xml.getStringAttribute ("category");
    manufacturerName   = xml.getStringAttribute ("manufacturer");
    version            = xml.getStringAttribute ("version");
    fileOrIdentifier   = xml.getStringAttribute ("file");
    uniqueId           = xml.getStringAttribute ("uid").getHexValue32();
    // With uid="1a" alone both ids become 26. If uniqueId="2b" is there too, uniqueId becomes 43
    // and deprecatedUid stays 26.
    deprecatedUid      = uniqueId;

    // JUCE's own writer keeps the unique id in "uniqueId" ("uid" is its older id).
    if (xml.hasAttribute ("uniqueId"))
        uniqueId = xml.getStringAttribute ("uniqueId").getHexValue32();
    isInstrument       = xml.getBoolAttribute ("isInstrument", false);
    lastFileModTime    = juce::Time (xml.getStringAttribute ("fileTime").getHexValue64());
    lastInfoUpdateTime = juce::Time (xml.getStringAttribute ("infoUpdateTime").getHexValue64());
    numInputChannels   = xml.getIntAttribute ("numInputs");
    numOutputChannels  = xml.getIntAttribute ("numOutputs");
    hasSharedContainer = xml.getBoolAttribute ("isShell", false);
    // A missing attribute means enabled, so elements from JUCE's own writer do not switch their
    // plug-ins off.
    isEnabled          = xml.getBoolAttribute ("isEnabled", true);
    useDelayedLoading  = xml.getBoolAttribute ("useDelayedLoading", false);
    userKeywords       = decodeKeywords (xml.getStringAttribute ("b64UserKeywords"));

    return true;
}

juce::String KVPluginDescription::getKeywordKey() const
{
    // The id is a signed decimal: "Echo", "VST3" and 1234 give "EchoVST31234", and an id of -1
    // gives "EchoVST3-1". Existing keyword files match only while this form stays the same.
    return name + pluginFormatName + juce::String (uniqueId);
}

juce::String KVPluginDescription::encodeKeywords (const juce::String& keywords)
{
    if (keywords.isEmpty())
        return {};

    // The size passed on is in bytes, not characters: "é" is two bytes in UTF-8 and becomes
    // "w6k=".
    const auto utf8 = keywords.toStdString();
    return juce::Base64::toBase64 (utf8.data(), utf8.size());
}

juce::String KVPluginDescription::decodeKeywords (const juce::String& base64)
{
    if (base64.isEmpty())
        return {};

    juce::MemoryOutputStream bytes;

    // The stream may already hold some bytes when decoding fails; they are dropped with it.
    if (! juce::Base64::convertFromBase64 (bytes, base64))
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());

    // Base-64 can decode cleanly to bytes that are not UTF-8, so they are checked before a string
    // is made of them.
    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getDataSize()))
        return {};

    return juce::String::fromUTF8 (data, (int) bytes.getDataSize());
}

//==============================================================================
void collectPluginUserKeywords (const juce::Array<KVPluginDescription>& descriptions, PluginKeywordMap& map)
{
    for (auto& d : descriptions)
    {
        // Keywords of blanks alone count as none and get no entry.
        const auto keywords = d.userKeywords.trim();

        if (keywords.isNotEmpty())
            map[d.getKeywordKey()] = keywords;
    }
}

void applyPluginUserKeywords (juce::Array<KVPluginDescription>& descriptions, const PluginKeywordMap& map)
{
    for (auto& d : descriptions)
        if (auto it = map.find (d.getKeywordKey()); it != map.end())
            d.userKeywords = it->second;
}

juce::String formatKeyValueLines (const PluginKeywordMap& map)
{
    // std::map keeps its keys in ascending order, compared as plain strings.
    juce::String text;

    for (auto& [key, value] : map)
        text << key << "=" << value << "\n";

    return text;
}

void parseKeyValueLines (const juce::String& text, PluginKeywordMap& map)
{
    juce::StringArray lines;
    lines.addTokens (text, "\n", {});

    for (auto& rawLine : lines)
    {
        // Also strips the CR that writeUserKeywordsFile puts before each line feed.
        const auto line = rawLine.trim();

        if (line.isEmpty())
            continue;

        juce::StringArray parts;
        parts.addTokens (line, "=", {});

        // "key=lead" and "key=" give two parts and are taken; "key" gives one and "key=a=b" three,
        // and both are skipped.
        if (parts.size() == 2)
            map[parts[0]] = parts[1];
    }
}

juce::Result writeUserKeywordsFile (const juce::File& file, const juce::Array<KVPluginDescription>& descriptions)
{
    PluginKeywordMap map;
    collectPluginUserKeywords (descriptions, map);
    return SafeFileWriter::write (file, formatKeyValueLines (map).replace ("\n", "\r\n"));
}

juce::Result loadUserKeywordsFile (const juce::File& file, PluginKeywordMap& map)
{
    // A keywords file has a line of a few dozen bytes per plug-in.
    constexpr juce::int64 maxBytes = 16 * 1024 * 1024;
    const auto path = file.getFullPathName();

    // Checked ahead of the read, which has the same limit, to give the performer a clearer
    // message.
    if (file.existsAsFile() && file.getSize() > maxBytes)
        return juce::Result::fail ("The file is too large to be a user keywords file: " + path);

    juce::MemoryBlock bytes;
    juce::String problem;

    if (! readRegularFile (file, maxBytes, bytes, &problem))
        return juce::Result::fail (problem + ": " + path);

    juce::String text;

    // A zero byte is valid UTF-8 but has no place in a text file; UTF-16 text in Latin letters is
    // full of them.
    if (std::memchr (bytes.getData(), 0, bytes.getSize()) != nullptr
        || ! textFromUtf8Bytes (bytes.getData(), bytes.getSize(), text))
        return juce::Result::fail ("The file is not a user keywords file (its text is not UTF-8): " + path);

    // Parsed into a map of its own, so that a file without a usable line leaves the caller's map
    // alone.
    PluginKeywordMap read;
    parseKeyValueLines (text, read);

    if (read.empty())
        return juce::Result::fail ("The file holds no user keywords (no line of the form name=keywords): " + path);

    // Merges: a key from the file overwrites the caller's entry, and entries the file does not
    // mention stay.
    for (auto& [key, words] : read)
        map[key] = words;

    return juce::Result::ok();
}

bool readUserKeywordsFile (const juce::File& file, juce::Array<KVPluginDescription>& descriptions)
{
    PluginKeywordMap map;

    if (loadUserKeywordsFile (file, map).failed())
        return false;

    applyPluginUserKeywords (descriptions, map);
    return true;
}

void clearPluginUserKeywords (juce::Array<KVPluginDescription>& descriptions)
{
    // Changes only the records passed in; KnownPluginSettings keeps its own copy until
    // applyDescriptions stores them.
    for (auto& d : descriptions)
        d.userKeywords = {};
}
