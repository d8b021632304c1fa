#pragma once

#include <juce_core/juce_core.h>

/**
    Writes the ".dspreset" preset of an outside sampler for the samples of an auto
    sampler run: one <sample> line per sample file, with its key zone, velocity layer
    and root read back from the file name (AutoSampleFileName).

    The preset is new, or starts from a template preset, or adds the samples as one
    more group to the preset of that name already in the folder (merge). A new preset
    is written line by line as the sampler's own examples are, with CR LF line ends; a
    merged or template preset in the XML library's layout. The template is never
    changed. Every write is whole or nothing (SafeFileWriter); a failed write shows
    "Save failed" with the preset's path.

    Threads: message thread (a failed save shows a box).
*/
namespace DecentSamplerPreset
{
    /** The export settings, as stored in the options. */
    struct Settings
    {
        bool generate = false;          ///< false: the export does nothing
        bool changeRoot = false;        ///< shift the notes so the lowest lands on rootKey
        int rootKey = 60;
        bool mergeWithExisting = false;
        bool useTemplate = false;
        juce::String templateFile;

        /** The settings in the options store (defaults when missing). */
        static Settings fromOptions (const juce::PropertySet& options);
    };

    /** The preset file: the folder (with a trailing separator), the name, ".dspreset". */
    juce::File presetFile (const juce::String& folder, const juce::String& presetName);

    /** One sample line for a file name (shifted down by shift semitones), or "" when
        the name does not have the sample pattern. */
    juce::String sampleLine (const juce::String& fileName, int shift);

    /** The text of an element: "<tag attributes" then "/>" or ">\n   content\n</tag>", "\n". */
    juce::String elementText (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content);

    /** The whole text of a new preset with these sample lines (line feeds only). */
    juce::String newPresetText (const juce::StringArray& sampleLines);

    /** The root element when the text is XML with the root tag "DecentSampler", else null. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** Writes the preset for the samples (see above); does nothing when the settings do
        not ask for it. lowestNote is the lowest key of the run. The result is the
        write's (ok when nothing was asked); a failure has also been shown. */
    juce::Result write (const Settings& settings, const juce::String& folder, const juce::String& presetName,
                        const juce::StringArray& sampleFiles, int lowestNote);
}
