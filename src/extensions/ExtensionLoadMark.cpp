/*
 * Keeps the paths of libraries whose code is running in a list file, using the reader and writer
 * of CrashedPluginsFile. A Scope adds its path when made and removes it when destroyed, so a run
 * that ends in between leaves the path for read() to find. With an empty file name nothing is read
 * or written.
 */
#include "extensions/ExtensionLoadMark.h"

#include "base/AppProperties.h"
#include "base/KVOptionsFile.h"
#include "plugins/CrashedPluginsFile.h"

ExtensionLoadMark::ExtensionLoadMark (const juce::File& f) : file (f) {}

juce::File ExtensionLoadMark::getDefaultFile()
{
    auto* store = AppProperties::getInstanceIfCreated();
    auto* options = store != nullptr ? store->getPropertiesFile() : nullptr;

    if (options == nullptr || options->getFile() == juce::File())
        return {};

    return options->getFile().getSiblingFile (options->getFile().getFileName() + ".LoadingExtensions");
}

juce::StringArray ExtensionLoadMark::read() const
{
    return file == juce::File() ? juce::StringArray() : CrashedPluginsFile::read (file);
}

void ExtensionLoadMark::clear() const
{
    if (file != juce::File())
        CrashedPluginsFile::write (file, {});
}

ExtensionLoadMark::Scope::Scope (const ExtensionLoadMark& m, const juce::String& libraryPath) : mark (m), path (libraryPath)
{
    if (mark.file == juce::File())
        return;

    const auto result = CrashedPluginsFile::add (mark.file, path);

    // A failed mark is logged and no more: the library is still loaded, just unmarked.
    if (result.failed())
        juce::Logger::writeToLog ("The extension being loaded could not be marked: " + result.getErrorMessage());
}

ExtensionLoadMark::Scope::~Scope()
{
    if (mark.file != juce::File())
        CrashedPluginsFile::remove (mark.file, path);
}
