/*
 * Opens one options file on demand from a stored set of parameters, and saves and closes it.
 * setStorageParameters must come first; until then getUserSettings returns null and
 * getSettingsFile an empty file. getFileFor is the one rule that turns parameters into a path,
 * used both to report the path and to open the file.
 */
#include "base/KVApplicationProperties.h"

#include "base/AppProperties.h"
#include "base/PlatformFolders.h"

KVApplicationProperties::~KVApplicationProperties()
{
    closeFiles();
}

void KVApplicationProperties::setStorageParameters (const juce::PropertiesFile::Options& newOptions)
{
    // The open file has to go first: getUserSettings opens one only when the pointer is null, so
    // it would otherwise go on returning the file of the old parameters.
    closeFiles();
    options = newOptions;
    configured = true;
}

juce::File KVApplicationProperties::getFileFor (const juce::PropertiesFile::Options& o)
{
    // The folder name is a full path on Linux (PlatformFolders); an empty one means
    // the options folder, named after the application.
    const auto folder = o.folderName.startsWithChar ('/') ? juce::File (o.folderName)
                                                          : PlatformFolders::getOptionsFolder();

    // A suffix with a leading full stop replaces an extension already in the application name, any
    // other is appended: "A.b" gives "A.c" with ".c" but "A.b.c" with "c".
    return o.filenameSuffix.startsWithChar ('.') ? folder.getChildFile (o.applicationName).withFileExtension (o.filenameSuffix)
                                                 : folder.getChildFile (o.applicationName + "." + o.filenameSuffix);
}

juce::PropertiesFile::Options KVApplicationProperties::createStorageParameters (const juce::String& instanceSuffix)
{
    juce::PropertiesFile::Options o;
    o.applicationName = "Korvane";
    o.filenameSuffix = instanceSuffix;
    o.folderName = {};
    o.osxLibrarySubFolder = "Application Support/Korvane";
    o.commonToAllUsers = false;
    o.ignoreCaseOfKeyNames = false;
    o.doNotSave = false;
    o.millisecondsBeforeSaving = 3000;
    o.storageFormat = juce::PropertiesFile::storeAsXML;
    o.processLock = nullptr;
    return o;
}

juce::File KVApplicationProperties::getSettingsFile() const
{
    return configured ? getFileFor (options) : juce::File();
}

KVOptionsFile* KVApplicationProperties::getUserSettings()
{
    if (userSettings == nullptr && configured)
        userSettings = std::make_unique<KVOptionsFile> (getFileFor (options), options);

    return userSettings.get();
}

bool KVApplicationProperties::saveIfNeeded()
{
    return userSettings == nullptr || userSettings->saveIfNeeded();
}

void KVApplicationProperties::closeFiles()
{
    if (userSettings != nullptr)
    {
        // The options store must not keep a pointer to a closed file.
        if (auto* store = AppProperties::getInstanceIfCreated())
            store->detachFrom (userSettings.get());

        // Destroying the KVOptionsFile also writes its unsaved changes.
        userSettings.reset();
    }
}
