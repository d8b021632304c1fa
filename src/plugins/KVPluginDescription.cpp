#include "plugins/KVPluginDescription.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"

std::unique_ptr<juce::XmlElement> KVPluginDescription::createXml() const
{
    auto e = std::make_unique<juce::XmlElement> ("PLUGIN");

    e->setAttribute ("name", name);

    if (descriptiveName != name)
        e->setAttribute ("descriptiveName", descriptiveName);

    e->setAttribute ("format", pluginFormatName);
    e->setAttribute ("category", category);
    e->setAttribute ("manufacturer", manufacturerName);
    e->setAttribute ("version", version);
    e->setAttribute ("file", fileOrIdentifier);
    e->setAttribute ("uid", juce::String::toHexString (uniqueId));
    e->setAttribute ("isInstrument", isInstrument ? 1 : 0);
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
    if (! xml.hasTagName ("PLUGIN"))
        return false;

    name               = xml.getStringAttribute ("name");
    descriptiveName    = xml.getStringAttribute ("descriptiveName", name);
    pluginFormatName   = xml.getStringAttribute ("format");
    category           = xml.getStringAttribute ("category");
    manufacturerName   = xml.getStringAttribute ("manufacturer");
    version            = xml.getStringAttribute ("version");
    fileOrIdentifier   = xml.getStringAttribute ("file");
    uniqueId           = xml.getStringAttribute ("uid").getHexValue32();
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
    isEnabled          = xml.getBoolAttribute ("isEnabled", true);
    useDelayedLoading  = xml.getBoolAttribute ("useDelayedLoading", false);
    userKeywords       = decodeKeywords (xml.getStringAttribute ("b64UserKeywords"));

    return true;
}

juce::String KVPluginDescription::getKeywordKey() const
{
    return name + pluginFormatName + juce::String (uniqueId);
}

juce::String KVPluginDescription::encodeKeywords (const juce::String& keywords)
{
    if (keywords.isEmpty())
        return {};

    const auto utf8 = keywords.toStdString();
    return juce::Base64::toBase64 (utf8.data(), utf8.size());
}

juce::String KVPluginDescription::decodeKeywords (const juce::String& base64)
{
    if (base64.isEmpty())
        return {};

    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, base64))
        return {};

    const auto* data = static_cast<const char*> (bytes.getData());

    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getDataSize()))
        return {};

    return juce::String::fromUTF8 (data, (int) bytes.getDataSize());
}

//==============================================================================
void collectPluginUserKeywords (const juce::Array<KVPluginDescription>& descriptions, PluginKeywordMap& map)
{
    for (auto& d : descriptions)
    {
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
        const auto line = rawLine.trim();

        if (line.isEmpty())
            continue;

        juce::StringArray parts;
        parts.addTokens (line, "=", {});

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

bool readUserKeywordsFile (const juce::File& file, juce::Array<KVPluginDescription>& descriptions)
{
    if (! file.existsAsFile())
        return false;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    juce::String text;

    if (! textFromUtf8Bytes (bytes.getData(), bytes.getSize(), text))
        return false;

    PluginKeywordMap map;
    parseKeyValueLines (text, map);
    applyPluginUserKeywords (descriptions, map);
    return true;
}

void clearPluginUserKeywords (juce::Array<KVPluginDescription>& descriptions)
{
    for (auto& d : descriptions)
        d.userKeywords = {};
}
