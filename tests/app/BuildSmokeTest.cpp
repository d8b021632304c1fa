/*
 * Asks JUCE's default plug-in format list for its names, so a build without VST or VST3 hosting
 * fails here.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

TEST (BuildSmoke, VstFormatsAreCompiledIn)
{
    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    juce::StringArray names;
    for (auto* f : formats.getFormats())
        names.add (f->getName());
    EXPECT_TRUE (names.contains ("VST"));
    EXPECT_TRUE (names.contains ("VST3"));
}
