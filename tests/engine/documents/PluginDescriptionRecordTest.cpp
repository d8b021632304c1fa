/*
 * Checks that a plug-in record survives two forms of storage: an XML element holding the whole
 * record, and a text file holding just the user keywords. The XML tests write a record out, parse
 * it back and compare, then feed in elements with missing or damaged settings. The keyword tests
 * go through a map from a record's key to its keywords, which is collected from a list for export
 * and applied to a list on import. Each test builds its own records, so none depends on another
 * having run.
 */
#include "plugins/KVPluginDescription.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

namespace
{
    // Sets the name, format and id that make up the keyword key, so record ("Alpha", 12, ...) gets
    // the key AlphaVST12. Both names start out equal and both id fields hold the same number.
    KVPluginDescription record (const juce::String& name, int uid, const juce::String& keywords)
    {
        KVPluginDescription d;
        d.name = d.descriptiveName = name;
        d.pluginFormatName = "VST";
        d.uniqueId = d.deprecatedUid = uid;
        d.fileOrIdentifier = "/usr/lib/vst/" + name + ".so";
        d.userKeywords = keywords;
        return d;
    }
}

TEST (PluginDescriptionRecord, TheElementKeepsItsAttributeOrderAndTheAddedSettings)
{
    // Accented and CJK characters plus a comma show that keywords come back intact from the
    // encoded attribute.
    auto d = record ("Kars", 0x4b617273, juce::CharPointer_UTF8 ("bass \xc3\xa9lectrique, \xe5\xa3\xb0"));
    d.descriptiveName = "Kars Bass";
    d.category = "Instrument";
    d.isEnabled = false;
    d.useDelayedLoading = true;
    d.numOutputChannels = 2;

    auto xml = d.createXml();
    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));

    // The whole joined list is compared, so an attribute that is added, dropped or moved fails
    // here. descriptiveName appears because it was made to differ from the name above.
    EXPECT_EQ (names.joinIntoString (","),
               "name,descriptiveName,format,category,manufacturer,version,file,uid,isInstrument,fileTime,"
               "infoUpdateTime,numInputs,numOutputs,isShell,isEnabled,useDelayedLoading,b64UserKeywords");
    EXPECT_EQ (xml->getStringAttribute ("uid"), "4b617273");
    EXPECT_EQ (xml->getStringAttribute ("isEnabled"), "0");
    EXPECT_EQ (xml->getStringAttribute ("useDelayedLoading"), "1");

    KVPluginDescription back;
    // Going through text rather than reusing the element also covers the XML escaping and parsing.
    ASSERT_TRUE (back.loadFromXml (*juce::XmlDocument::parse (xml->toString())));
    EXPECT_EQ (back.userKeywords, d.userKeywords);
    EXPECT_FALSE (back.isEnabled);
    EXPECT_TRUE (back.useDelayedLoading);
    EXPECT_EQ (back.uniqueId, d.uniqueId);
    EXPECT_EQ (back.descriptiveName, "Kars Bass");
    EXPECT_TRUE (back.isDuplicateOf (d));

    // Same name and descriptive name: no descriptiveName, read back as the name.
    d.descriptiveName = d.name;
    EXPECT_FALSE (d.createXml()->hasAttribute ("descriptiveName"));
}

TEST (PluginDescriptionRecord, MissingOrDamagedSettingsTakeTheirDefaults)
{
    struct Case { const char* text; bool accepted, enabled, delayed; const char* keywords; };

    // A refused element must leave the new record at its defaults, as the last row expects. The
    // second row shows that the tag name matches in lower case too.
    const Case cases[] = {
        { "<PLUGIN name=\"A\" format=\"VST\"/>", true, true, false, "" },
        { "<plugin name=\"A\" isEnabled=\"0\" useDelayedLoading=\"1\" b64UserKeywords=\"cGFk\"/>", true, false, true, "pad" },
        { "<PLUGIN name=\"A\" b64UserKeywords=\"!!not base64!!\"/>", true, true, false, "" },
        { "<PLUGIN name=\"A\" b64UserKeywords=\"/w==\"/>", true, true, false, "" },   // not UTF-8
        { "<PLUGINX name=\"A\"/>", false, true, false, "" },
    };

    for (auto& c : cases)
    {
        KVPluginDescription d;
        // The parse result is dereferenced unchecked, so every text in the table must be
        // well-formed XML, even the rows meant to be refused.
        const bool accepted = d.loadFromXml (*juce::XmlDocument::parse (c.text));
        EXPECT_EQ (accepted, c.accepted) << c.text;
        EXPECT_EQ (d.isEnabled, c.enabled) << c.text;
        EXPECT_EQ (d.useDelayedLoading, c.delayed) << c.text;
        EXPECT_EQ (d.userKeywords, juce::String (c.keywords)) << c.text;
    }
}

TEST (UserKeywordsFile, ExportsSortedCrLfLinesAndImportsByNameFormatAndId)
{
    kvtest::TempFolder folder;
    const auto file = folder / "mine.userkeywords";

    juce::Array<KVPluginDescription> list { record ("Zeta", 7, "  lead  "), record ("Alpha", 12, "pad"), record ("Mid", 3, "") };
    ASSERT_TRUE (writeUserKeywordsFile (file, list).wasOk());

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    // Mid has no keywords and gets no line, the spaces around lead are trimmed, and the id is
    // written in decimal, unlike the hexadecimal uid of the XML.
    EXPECT_EQ (bytes.toString(), "AlphaVST12=pad\r\nZetaVST7=lead\r\n");

    // Zeta now has id 8, so its key ZetaVST8 does not match the file's ZetaVST7.
    juce::Array<KVPluginDescription> other { record ("Alpha", 12, "old"), record ("Zeta", 8, "keep"), record ("Mid", 3, "mine") };
    ASSERT_TRUE (readUserKeywordsFile (file, other));
    EXPECT_EQ (other[0].userKeywords, "pad");
    EXPECT_EQ (other[1].userKeywords, "keep");   // another id: another key
    EXPECT_EQ (other[2].userKeywords, "mine");   // no line: unchanged

    EXPECT_FALSE (readUserKeywordsFile (folder / "missing.userkeywords", other));

    // Imported into a list without keywords and exported again: the same bytes.
    juce::Array<KVPluginDescription> fresh { record ("Zeta", 7, ""), record ("Alpha", 12, ""), record ("Mid", 3, "") };
    ASSERT_TRUE (readUserKeywordsFile (file, fresh));
    const auto again = folder / "again.userkeywords";
    ASSERT_TRUE (writeUserKeywordsFile (again, fresh).wasOk());
    juce::MemoryBlock againBytes;
    again.loadFileAsData (againBytes);
    EXPECT_EQ (againBytes, bytes);
}

TEST (UserKeywordsFile, LinesWithoutExactlyOneEqualsSignAreIgnored)
{
    PluginKeywordMap map;
    // Just k1 and k2 remain: a=b=c has two equals signs, and the others have none. The indented k1
    // must lose its leading spaces, or it would count as a third key.
    parseKeyValueLines ("a=b=c\nnoequals\n\n   \n  k1=v1  \r\nk2=\nk1=later\n", map);

    EXPECT_EQ (map.size(), 2u);
    EXPECT_EQ (map["k1"], "later");            // a later line wins
    EXPECT_EQ (map.count ("k2"), 1u);          // an empty value counts ...
    EXPECT_EQ (map["k2"], "");

    juce::Array<KVPluginDescription> list { record ("K", 2, "something") };
    PluginKeywordMap clear { { list[0].getKeywordKey(), "" } };
    applyPluginUserKeywords (list, clear);
    EXPECT_EQ (list[0].userKeywords, "");      // ... and clears the keywords

    // Two records with one key: both receive the import; the export keeps the later one.
    juce::Array<KVPluginDescription> twins { record ("T", 1, "first"), record ("T", 1, "second") };
    PluginKeywordMap collected;
    collectPluginUserKeywords (twins, collected);
    // Lines end in a bare \n here, whereas the exported file has \r\n.
    EXPECT_EQ (formatKeyValueLines (collected), "TVST1=second\n");
    applyPluginUserKeywords (twins, { { "TVST1", "both" } });
    EXPECT_EQ (twins[0].userKeywords, "both");
    EXPECT_EQ (twins[1].userKeywords, "both");

    clearPluginUserKeywords (twins);
    EXPECT_TRUE (twins[0].userKeywords.isEmpty() && twins[1].userKeywords.isEmpty());
}
