#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

/**
    The description record of a plug-in as this system keeps it: JUCE's description
    plus three settings of the performer's (whether the plug-in may be used, whether
    its loading is delayed, and free keywords).

    Its PLUGIN element is this system's own: JUCE's attributes in a fixed order, the
    plug-in's unique id as "uid", then "isEnabled", "useDelayedLoading" and
    "b64UserKeywords" (the keywords' UTF-8 bytes in standard base-64). Gig and
    rackspace files, the known plug-in list and the scanner's output all carry it.

    A plain value type; any thread.
*/
class KVPluginDescription : public juce::PluginDescription
{
public:
    KVPluginDescription() = default;

    /** JUCE's description with the default settings (enabled, normal loading, no keywords). */
    explicit KVPluginDescription (const juce::PluginDescription& description)
        : juce::PluginDescription (description) {}

    /** The plug-in may be used in a rackspace. */
    bool isEnabled = true;

    /** The plug-in's loading is slightly delayed to give it more time to initialise. */
    bool useDelayedLoading = false;

    /** The performer's own keywords. */
    juce::String userKeywords;

    /** The PLUGIN element. */
    std::unique_ptr<juce::XmlElement> createXml() const;

    /** Reads a PLUGIN element (tag compared without regard to case); false, and nothing
        changed, for any other element. Missing attributes take their defaults. */
    bool loadFromXml (const juce::XmlElement& element);

    /** The key under which keywords travel between lists and files: the name, the
        format name and the unique id in decimal, without separators. */
    juce::String getKeywordKey() const;

    /** Standard base-64 (RFC 4648, "=" padding) of the keywords' UTF-8 bytes, and back;
        text that does not decode gives empty keywords. */
    static juce::String encodeKeywords (const juce::String& keywords);
    static juce::String decodeKeywords (const juce::String& base64);
};

//==============================================================================
/*
    User keywords of many plug-ins, as the "*.userkeywords" file holds them: one line
    per plug-in with keywords, "key=keywords", in ascending order of the key.
*/
using PluginKeywordMap = std::map<juce::String, juce::String>;

/** Fills the map with the key and trimmed keywords of every description that has
    keywords (a later description with the same key wins). */
void collectPluginUserKeywords (const juce::Array<KVPluginDescription>& descriptions, PluginKeywordMap& map);

/** Gives every description whose key is in the map the map's keywords; the others
    keep theirs. */
void applyPluginUserKeywords (juce::Array<KVPluginDescription>& descriptions, const PluginKeywordMap& map);

/** The lines "key=value", each ending in "\n", in ascending order of the key. */
juce::String formatKeyValueLines (const PluginKeywordMap& map);

/** Reads lines of "key=value": lines are trimmed, empty ones skipped, and a line is
    taken only when splitting it at every "=" gives exactly two parts (which are not
    trimmed; an empty value counts). A later line with the same key wins. */
void parseKeyValueLines (const juce::String& text, PluginKeywordMap& map);

/** Writes the keywords of the descriptions as a user keywords file (CR LF line ends,
    UTF-8 without byte-order mark), whole or not at all. */
juce::Result writeUserKeywordsFile (const juce::File& file, const juce::Array<KVPluginDescription>& descriptions);

/** Reads a user keywords file into the map. Fails, with a message for the performer
    and the map unchanged, when the file is missing, not a plain file, too large to be
    one, not UTF-8 text, or holds no line "key=keywords". */
juce::Result loadUserKeywordsFile (const juce::File& file, PluginKeywordMap& map);

/** Reads a user keywords file and applies it to the descriptions; false, and nothing
    changed, when loadUserKeywordsFile fails. */
bool readUserKeywordsFile (const juce::File& file, juce::Array<KVPluginDescription>& descriptions);

/** Sets every description's keywords to empty. */
void clearPluginUserKeywords (juce::Array<KVPluginDescription>& descriptions);
