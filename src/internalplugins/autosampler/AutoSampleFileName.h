#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The names of the auto sampler's sample files, and how they are read back.

    A name is [prefix_]root_layerLow_velocity_zoneLow_zoneHigh_group.wav, the notes
    written as names with the octave (60 is "C3"), e.g. D3_1_32_C3_D3_Sample.wav or
    Piano_D3_1_32_C3_D3_Sample.wav. Reading counts the underscores: five mean no
    prefix, six a prefix. A prefix or group holding "_" would shift the fields, so
    names with one are refused before a run (isValidNamePart).

    Every function is pure and may be called from any thread.
*/
namespace AutoSampleFileName
{
    /** The file name of one sample: the trimmed prefix (with "_" when not empty), the
        root, the layer's lowest velocity, the velocity played, the lower and the higher
        of playedNote and otherEnd, the group name, ".wav". */
    juce::String build (const juce::String& sampleName, const juce::String& samplePrefix,
                        int root, int playedNote, int otherEnd, int layerLow, int velocity);

    /** The fields of a sample file name, as text, the way the preset export reads them. */
    struct Fields
    {
        juce::String prefix, root, layerLow, velocity, zoneLow, zoneHigh, groupWithExtension;
    };

    /** The fields of a name, or nothing when it does not have the pattern. */
    std::optional<Fields> parse (const juce::String& fileName);

    /** True when the text may be a group name (not empty) or a prefix (may be empty
        when emptyAllowed) of a sample file: no "_", and only characters that are legal
        in a file name. */
    bool isValidNamePart (const juce::String& text, bool emptyAllowed);
}
