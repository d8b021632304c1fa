// The scan program's output is read like any document from outside: a description
// line nested deeper than the reader's limit is passed over without the parser ever
// recursing into it, and the lines after it are still read.

#include "plugins/VantorPluginScanner.h"

#include <gtest/gtest.h>

TEST (ScannerOutput, ADeepLineIsPassedOverAndTheNextOneRead)
{
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    const auto deep = declaration + "<DESCRIPTIONS>" + juce::String::repeatedString ("<PLUGIN>", 100000);
    const auto good = declaration + "<DESCRIPTIONS><PLUGIN name=\"One\" format=\"VST\" category=\"Effect\" manufacturer=\"Kv\""
                                    " version=\"1.0\" file=\"/plugins/One.so\" uid=\"1\" numInputs=\"2\" numOutputs=\"2\"/></DESCRIPTIONS>";

    juce::Array<KVPluginDescription> found;
    EXPECT_FALSE (VantorPluginScanner::parseOutputLines ({ deep }, found));
    EXPECT_TRUE (found.isEmpty());

    EXPECT_TRUE (VantorPluginScanner::parseOutputLines ({ deep, good }, found));
    ASSERT_EQ (found.size(), 1);
    EXPECT_EQ (found[0].name, "One");
}
