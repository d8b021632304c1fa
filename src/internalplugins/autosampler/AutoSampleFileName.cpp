/*
 * Builds sample file names from fields joined by underscores and splits them again, which works
 * only while no field holds an underscore itself.
 */
#include "internalplugins/autosampler/AutoSampleFileName.h"

#include "base/MusicalText.h"
#include "base/RegularExpressionManager.h"

namespace AutoSampleFileName
{
    juce::String build (const juce::String& sampleName, const juce::String& samplePrefix,
                        int root, int playedNote, int otherEnd, int layerLow, int velocity)
    {
        auto prefix = samplePrefix.trim();

        if (prefix.isNotEmpty())
            prefix << "_";

        // Ordering the two notes makes the zone read low to high in either sampling direction: 62
        // and 60 give C3_D3.
        return prefix + getMidiNoteName (root, true)
                + "_" + juce::String (layerLow)
                + "_" + juce::String (velocity)
                + "_" + getMidiNoteName (juce::jmin (playedNote, otherEnd), true)
                + "_" + getMidiNoteName (juce::jmax (playedNote, otherEnd), true)
                + "_" + sampleName + ".wav";
    }

    std::optional<Fields> parse (const juce::String& fileName)
    {
        // Group 1 is the prefix with its underscore, so the fields start at group 2. With five
        // underscores the optional prefix cannot match and stays empty; beyond six, the extra ones
        // end up in the last group.
        static const RegularExpressionManager pattern ("^((.*?)_)?(.*?)_(.*?)_(.*?)_(.*?)_(.*?)_(.*?)$");
        const auto groups = pattern.getMatchGroups (fileName);

        if (groups.isEmpty())
            return std::nullopt;

        auto group = [&groups] (int index) { return index < groups.size() ? groups[index] : juce::String(); };

        Fields f;
        f.prefix = group (2);
        f.root = group (3);
        f.layerLow = group (4);
        f.velocity = group (5);
        f.zoneLow = group (6);
        f.zoneHigh = group (7);
        f.groupWithExtension = group (8);
        return f;
    }

    bool isValidNamePart (const juce::String& text, bool emptyAllowed)
    {
        if (text.isEmpty())
            return emptyAllowed;

        return ! text.containsChar ('_')
                && ! text.containsAnyOf ("/\\:*?\"<>|")
                && juce::File::createLegalFileName (text) == text;
    }
}
