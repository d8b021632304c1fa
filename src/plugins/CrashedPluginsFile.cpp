#include "plugins/CrashedPluginsFile.h"

#include "base/SafeFileWriter.h"

juce::StringArray CrashedPluginsFile::read (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return {};

    // Text decoding follows the byte-order mark (UTF-8 without one).
    const auto text = juce::String::createStringFromData (data.getData(), (int) data.getSize());
    auto lines = juce::StringArray::fromLines (text);
    lines.trim();
    lines.removeEmptyStrings();
    return lines;
}

juce::Result CrashedPluginsFile::write (const juce::File& file, const juce::StringArray& paths)
{
    if (paths.isEmpty())
    {
        if (file.existsAsFile() && ! file.deleteFile())
            return juce::Result::fail ("Could not remove " + file.getFullPathName());
        return juce::Result::ok();
    }

    juce::MemoryOutputStream out;
    out.writeByte ((char) 0xff);
    out.writeByte ((char) 0xfe);
    for (int i = 0; i < paths.size(); ++i)
    {
        const auto line = paths[i] + (i + 1 < paths.size() ? "\r\n" : "");
        for (auto* p = line.toUTF16().getAddress(); *p != 0; ++p)
            out.writeShort ((short) *p);
    }
    return SafeFileWriter::write (file, out.getData(), out.getDataSize());
}

juce::Result CrashedPluginsFile::add (const juce::File& file, const juce::String& path)
{
    auto paths = read (file);
    paths.add (path);
    return write (file, paths);
}

juce::Result CrashedPluginsFile::remove (const juce::File& file, const juce::String& path)
{
    auto paths = read (file);
    paths.removeString (path);
    return write (file, paths);
}
