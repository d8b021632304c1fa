/*
 * Turns the sample file names of an auto sampler run into a Decent Sampler preset. The work starts
 * in write, which passes the names through sampleLine, collects the lines, and then looks for a
 * base document: the existing preset first, the template second. Without a base, newPresetText
 * nests elementText calls into a full document; with one, the lines are parsed as a group and
 * appended to its groups element. Both ways end in save, which writes the text and reports a
 * failure.
 */
#include "internalplugins/autosampler/DecentSamplerPreset.h"

#include "base/FileHelpers.h"
#include "base/MusicalText.h"
#include "base/OptionKeys.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "internalplugins/autosampler/AutoSampleFileName.h"
#include "ui/MessageBoxes.h"

namespace DecentSamplerPreset
{
    namespace
    {
        juce::String attribute (const juce::String& name, const juce::String& value)
        {
            return name + "= \"" + value + "\" ";
        }

        /** The root of an existing regular file when it is a preset, else null. */
        std::unique_ptr<juce::XmlElement> readPreset (const juce::File& file)
        {
            juce::String text;

            // A file that is missing, does not load or has another root element gives null, which
            // write takes as the signal to try its next choice of base.
            if (! file.existsAsFile() || ! loadTextFileIfExists (file.getFullPathName(), text))
                return {};

            return parse (text);
        }

        juce::Result save (const juce::File& file, const juce::String& text)
        {
            auto result = SafeFileWriter::write (file, text);

            if (result.failed())
                showWarningBox ("Save failed", "Could not save the Decent Sampler XML file: " + file.getFullPathName(), false);

            return result;
        }
    }

    Settings Settings::fromOptions (const juce::PropertySet& options)
    {
        Settings s;
        s.generate = options.getBoolValue (OptionKeys::decentSamplerGenerateOutput, false);
        s.changeRoot = options.getBoolValue (OptionKeys::decentSamplerChangeRoot, false);
        s.rootKey = options.getIntValue (OptionKeys::decentSamplerRootKey, 60);
        s.mergeWithExisting = options.getBoolValue (OptionKeys::decentSamplerMergeWithExisting, false);
        s.useTemplate = options.getBoolValue (OptionKeys::decentSamplerUseTemplateForFiles, false);
        s.templateFile = options.getValue (OptionKeys::decentSamplerTemplateFilename, {});
        return s;
    }

    juce::File presetFile (const juce::String& folder, const juce::String& presetName)
    {
        return juce::File (withTrailingBackslash (folder) + presetName + ".dspreset");
    }

    juce::String sampleLine (const juce::String& fileName, int shift)
    {
        const auto fields = AutoSampleFileName::parse (fileName);

        if (! fields)
            return {};

        // Subtracting a negative shift raises a note: key 36 with shift -24 becomes 60. Root and
        // zone ends move by the same amount, so the sample keeps its place inside its zone.
        const int root = parseMidiNoteName (fields->root) - shift;
        const int low = parseMidiNoteName (fields->zoneLow) - shift;
        const int high = parseMidiNoteName (fields->zoneHigh) - shift;

        return "<sample "
                + attribute ("loNote", getMidiNoteName (low, true))
                + attribute ("hiNote", getMidiNoteName (high, true))
                + attribute ("loVel", fields->layerLow)
                + attribute ("hiVel", fields->velocity)
                + attribute ("rootNote", getMidiNoteName (root, true))
                + attribute ("path", fileName)
                + " />";
    }

    juce::String elementText (const juce::String& tag, const juce::StringArray& attributes, const juce::String& content)
    {
        // With no attributes the space after the tag name stays, which XML allows.
        juce::String text ("<" + tag + " " + attributes.joinIntoString ("  "));

        if (content.isEmpty())
            text << "/>";
        else
            text << ">\n   " << content << "\n</" << tag << ">";

        return text + "\n";
    }

    juce::String newPresetText (const juce::StringArray& sampleLines)
    {
        // Built from the inside out, since elementText needs the finished content of an element
        // before it can write the element around it.
        const auto group = elementText ("group", {}, sampleLines.joinIntoString ("\n"));
        const auto groups = elementText ("groups", {}, group);
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                + elementText ("DecentSampler", { "minVersion=\"1.0.0\"" }, groups);
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto root = parseXmlText (text);

        if (root == nullptr || root->getTagName() != "DecentSampler")
            return {};

        return root;
    }

    juce::Result write (const Settings& settings, const juce::String& folder, const juce::String& presetName,
                        const juce::StringArray& sampleFiles, int lowestNote)
    {
        if (! settings.generate)
            return juce::Result::ok();

        // With lowestNote 36 and rootKey 60 the shift is -24, and sampleLine writes the lowest key
        // as 36 + 24 = 60. Without changeRoot the notes keep the keys in the file names.
        const int shift = settings.changeRoot ? lowestNote - settings.rootKey : 0;
        juce::StringArray lines;

        for (const auto& name : sampleFiles)
        {
            const auto line = sampleLine (name, shift);

            // A name without the sample pattern is skipped and does not fail the export.
            if (line.isNotEmpty())
                lines.add (line);
        }

        const auto target = presetFile (folder, presetName);
        std::unique_ptr<juce::XmlElement> base;

        // The existing preset goes first: the template counts only when merging is off or found no
        // usable preset.
        if (settings.mergeWithExisting)
            base = readPreset (target);

        if (base == nullptr && settings.useTemplate && settings.templateFile.isNotEmpty())
            base = readPreset (juce::File (settings.templateFile));

        // No base was asked for or none could be read, so a new document takes the place of
        // whatever is at target.
        if (base == nullptr)
            return save (target, newPresetText (lines).replace ("\n", "\r\n"));

        if (auto* groups = base->getChildByName ("groups"))
        {
            const auto groupText = elementText ("group", {}, lines.joinIntoString ("\n"));

            // The group is copied because addChildElement takes ownership of the pointer it gets,
            // while the unique_ptr still owns the parsed original.
            if (auto group = parseXmlText (groupText))
                groups->addChildElement (new juce::XmlElement (*group));
        }

        return save (target, base->toString());
    }
}
