#pragma once

#include "base/KVOptionsFile.h"

/**
    Owns the options file of the running instance (the application's user settings).

    The application sets the storage parameters once in its start-up (application
    name "Korvane", suffix "settings" or the instance name, saved 3000 ms after a
    change, XML); the file is opened on the first request.

    On Linux the file lies in the options folder of PlatformFolders, named after the
    application name, a full stop and the suffix: ~/.config/Korvane/Korvane.settings
    for the default instance, ~/.config/Korvane/Korvane.Stage for an instance named
    Stage. There is no settings file shared by all users.

    Threads: open, close and re-configure on the message thread; the file itself may
    be read and written from any thread.
*/
class KVApplicationProperties
{
public:
    KVApplicationProperties() = default;

    /** Closes the file, saving unsaved changes. */
    ~KVApplicationProperties();

    /** Sets how and where the file is stored; closes a file opened with other parameters. */
    void setStorageParameters (const juce::PropertiesFile::Options& options);

    /** The parameters last given. */
    const juce::PropertiesFile::Options& getStorageParameters() const noexcept   { return options; }

    /** The file the parameters name, whether or not it exists. */
    juce::File getSettingsFile() const;

    /** The options file, opened on first use; null before the storage parameters are set. */
    KVOptionsFile* getUserSettings();

    /** Saves the options file when it has unsaved changes; false when that save failed. */
    bool saveIfNeeded();

    /** Saves and closes the options file; the next getUserSettings() opens it again. */
    void closeFiles();

    /** The Linux file name rule: the options folder, application name + "." + suffix. */
    static juce::File getFileFor (const juce::PropertiesFile::Options& options);

    /** The storage parameters of an instance ("settings" for the default one). */
    static juce::PropertiesFile::Options createStorageParameters (const juce::String& instanceSuffix);

private:
    juce::PropertiesFile::Options options;
    bool configured = false;
    std::unique_ptr<KVOptionsFile> userSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVApplicationProperties)
};
