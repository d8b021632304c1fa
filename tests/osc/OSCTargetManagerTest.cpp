/*
 * Pins down how an OSCTargetManager keeps its numbered slots, writes and restores them as XML, and
 * finds them by name. The slots helper flattens a whole manager into one string, so a single
 * comparison also catches a change in a slot the test did not mean to touch. Each test builds its
 * own managers, so nothing is shared between them.
 */
#include "osc/OSCTargetManager.h"

#include <gtest/gtest.h>

namespace
{
// An unused slot reads "@:0", which keeps empty slots visible and in their place.
juce::String slots (const OSCTargetManager& m)
{
    juce::StringArray s;
    for (int i = 0; i < OSCTargetManager::numTargets; ++i)
        s.add (m.getTarget (i).name + "@" + m.getTarget (i).address + ":" + juce::String (m.getTarget (i).port));
    return s.joinIntoString ("|");
}
} // namespace

TEST (OSCTargetManager, WrittenAndReadToTheSameBytes)
{
    OSCTargetManager fresh;
    EXPECT_EQ (slots (fresh), "@:0|@:0|@:0|@:0|@:0");
    EXPECT_TRUE (fresh.getTargetNames().isEmpty());

    const juce::String empty = fresh.createXml()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    EXPECT_EQ (empty, "<OSC_TARGET_DEFINITION_LIST>"
                      "<OSC_TARGET_DEFINITION index=\"0\" target=\"\" address=\"\" port=\"0\"/>"
                      "<OSC_TARGET_DEFINITION index=\"1\" target=\"\" address=\"\" port=\"0\"/>"
                      "<OSC_TARGET_DEFINITION index=\"2\" target=\"\" address=\"\" port=\"0\"/>"
                      "<OSC_TARGET_DEFINITION index=\"3\" target=\"\" address=\"\" port=\"0\"/>"
                      "<OSC_TARGET_DEFINITION index=\"4\" target=\"\" address=\"\" port=\"0\"/>"
                      "</OSC_TARGET_DEFINITION_LIST>");

    OSCTargetManager m;
    m.setTarget (0, { "Tablet", "192.168.1.20", 9001 });
    m.setTarget (3, { "Lights & \"Video\"", "10.0.0.7", 7000 });
    const auto written = m.createXml()->toString();

    OSCTargetManager read;
    read.restoreFromXml (*juce::parseXML (written));
    // Writing the restored manager again covers every attribute at once, including the ampersand
    // and quotes of slot 3, which have to be escaped and read back.
    EXPECT_EQ (read.createXml()->toString(), written);
    // Names come in slot order without the empty ones, so a position here is not a slot number:
    // the second name belongs to slot 3.
    EXPECT_EQ (read.getTargetNames(), juce::StringArray ({ "Tablet", "Lights & \"Video\"" }));
}

TEST (OSCTargetManager, MalformedChildrenAreSkipped)
{
    OSCTargetManager m;
    // Filled beforehand to show that a restore empties the slots the XML does not mention.
    m.setTarget (2, { "Old", "1.2.3.4", 1 });
    m.restoreFromXml (*juce::parseXML ("<ANY>"
                                       "<OSC_TARGET_DEFINITION index=\"3\" target=\"Three\" address=\"10.0.0.3\" port=\"9003\"/>"
                                       "<OSC_TARGET_DEFINITION target=\"NoIndex\" address=\"1.1.1.1\" port=\"1\"/>"
                                       "<OSC_TARGET_DEFINITION index=\"5\" target=\"Five\"/>"
                                       "<OSC_TARGET_DEFINITION index=\"-1\" target=\"Minus\"/>"
                                       "<SOMETHING index=\"1\" target=\"Other\"/>"
                                       "<OSC_TARGET_DEFINITION index=\"0\" target=\"First\" address=\"10.0.0.1\"/>"
                                       "<OSC_TARGET_DEFINITION index=\"3\" target=\"Later\" address=\"10.0.0.9\" port=\"9009\"/>"
                                       "<OSC_TARGET_DEFINITION index=\"4\" target=\"\" address=\"10.0.0.4\" port=\"9004\"/>"
                                       "</ANY>"));
    // A missing port reads as -1, not 0. Index 3 comes twice and the later child wins. Slot 4
    // keeps its address and port without a name, yet gives no entry in the names below.
    EXPECT_EQ (slots (m), "First@10.0.0.1:-1|@:0|@:0|Later@10.0.0.9:9009|@10.0.0.4:9004");
    EXPECT_EQ (m.getTargetNames(), juce::StringArray ({ "First", "Later" }));
}

TEST (OSCTargetManager, LookupsTrimTheNameAndTakeTheFirstSlot)
{
    OSCTargetManager m;
    m.setTarget (1, { "Tablet", "10.0.0.1", 9001 });
    m.setTarget (4, { "Tablet", "10.0.0.2", 9002 });

    struct Case { const char* name; bool found; const char* address; int port; };
    const Case cases[] = {
        { "Tablet", true, "10.0.0.1", 9001 },
        { "  Tablet\t", true, "10.0.0.1", 9001 },
        { "tablet", false, "unchanged", -7 },
        { "   ", false, "unchanged", -7 },
        { "", false, "unchanged", -7 },
    };
    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Start values that no slot holds: a failed lookup must leave both untouched.
        juce::String address ("unchanged");
        int port = -7;
        EXPECT_EQ (m.lookupTarget (c.name, address, port), c.found);
        EXPECT_EQ (address, c.address);
        EXPECT_EQ (port, c.port);
        EXPECT_EQ (m.targetExists (c.name), c.found);
    }
    // Past the last slot, an empty target comes back.
    EXPECT_EQ (m.getTarget (7).name, "");
}
