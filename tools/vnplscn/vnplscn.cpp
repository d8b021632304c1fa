// The scan program. Command line: the access token, the format's name ("VST",
// "VST3" or "Internal"), a temporary file and the plug-in file or identifier.
// It loads the plug-in, writes one line "<?xml ...><DESCRIPTIONS>" with a PLUGIN
// element per plug-in type to its standard output and into the temporary file,
// then prints "vnplscn_true" when at least one type was described. "Internal"
// paths describe nothing. Exit code 0 when described, 1 when not, 2 on misuse.

#include "plugins/KVPluginDescription.h"
#include "plugins/VantorPluginScanner.h"

#include <iostream>

namespace
{
    std::unique_ptr<juce::AudioPluginFormat> createFormat (const juce::String& name)
    {
        if (name == "VST")
            return std::make_unique<juce::VSTPluginFormat>();
        if (name == "VST3")
            return std::make_unique<juce::VST3PluginFormat>();
        return {};
    }
}

int main (int argc, char* argv[])
{
    if (argc != 5 || juce::String (argv[1]) != VantorPluginScanner::accessToken)
    {
        std::cerr << "vnplscn is run by the application to describe plug-ins; it is not meant to be started by hand.\n";
        return 2;
    }

    const juce::String formatName (argv[2]);
    const juce::File temporaryFile (juce::String::fromUTF8 (argv[3]));
    const auto fileOrIdentifier = juce::String::fromUTF8 (argv[4]);

    juce::ScopedJuceInitialiser_GUI juce;

    auto format = createFormat (formatName);
    if (format == nullptr)
        return 1;

    juce::OwnedArray<juce::PluginDescription> types;
    format->findAllTypesForFile (types, fileOrIdentifier);

    juce::XmlElement descriptions ("DESCRIPTIONS");
    for (auto* type : types)
        descriptions.addChildElement (KVPluginDescription (*type).createXml().release());

    const auto line = descriptions.toString (juce::XmlElement::TextFormat().singleLine());
    std::cout << "\n" << line << std::endl;

    if (temporaryFile.getFileName().startsWith ("temp_") && temporaryFile.getFileExtension() == ".kvscn")
        temporaryFile.replaceWithText (line + "\r\n");

    if (types.isEmpty())
        return 1;

    std::cout << VantorPluginScanner::successMarker << std::endl;
    return 0;
}
