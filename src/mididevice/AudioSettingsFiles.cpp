#include "mididevice/AudioSettingsFiles.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"

namespace
{
/** An audio set-up is a few kilobytes; anything far larger is not one. */
constexpr juce::int64 maxAudioSettingsBytes = 4 << 20;

void showLater (DialogService::Icon icon, const juce::String& title, const juce::String& message)
{
    juce::MessageManager::callAsync ([icon, title, message] { DialogService::showMessage (icon, title, message); });
}

juce::File choose (FileChooserService::Mode mode, const juce::String& title)
{
    return FileChooserService::choose ({ mode, title, juce::File (getAudioSettingsFolder()), audioSettingsPattern, true,
                                         mode == FileChooserService::Mode::openFile });
}
} // namespace

juce::Result writeAudioSettingsFile (juce::AudioDeviceManager& deviceManager, const juce::File& file)
{
    const auto state = deviceManager.createStateXml();

    if (state == nullptr)
        return juce::Result::fail ("There is no audio device set-up to save yet.");

    return SafeFileWriter::write (file, state->toString());
}

AudioSettingsRead readAudioSettingsFile (juce::AudioDeviceManager& deviceManager, const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() == 0)
        return AudioSettingsRead::nothingToRead;

    const auto root = parseXmlFile (file, maxAudioSettingsBytes);

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("DEVICESETUP"))
        return AudioSettingsRead::notAudioSettings;

    // JUCE's reader looks for the exact tag name.
    root->setTagName ("DEVICESETUP");

    // Interfaces plugged in since start-up become known.
    for (auto* type : deviceManager.getAvailableDeviceTypes())
        type->scanForDevices();

    const auto error = deviceManager.initialise (256, 256, root.get(), false, {}, nullptr);

    if (error.isNotEmpty())
    {
        juce::Logger::writeToLog ("Audio settings file " + file.getFullPathName() + ": " + error);
        const auto state = deviceManager.createStateXml();
        getAppProperties().setAudioDeviceState (state.get());
        return AudioSettingsRead::loaded;
    }

    // The set-up the file holds is kept once the device opened with it. The device's own
    // view can lag behind: a JACK device learns of the connections it has just made from
    // the server a moment later, so right after opening a channel may not show yet.
    getAppProperties().setAudioDeviceState (root.get());
    return AudioSettingsRead::loaded;
}

void saveAudioSettingsFile (juce::AudioDeviceManager* deviceManager)
{
    if (deviceManager == nullptr)
        return;

    const auto chosen = choose (FileChooserService::Mode::saveFile, "Save Audio Settings");

    if (chosen == juce::File())
        return;

    const auto written = writeAudioSettingsFile (*deviceManager, chosen);

    if (written.wasOk())
        showLater (DialogService::Icon::info, "Audio Settings", "Current configuration saved to file: " + chosen.getFullPathName());
    else
        showLater (DialogService::Icon::warning, "Audio Settings", written.getErrorMessage());
}

bool loadAudioSettingsFile (juce::AudioDeviceManager* deviceManager)
{
    if (deviceManager == nullptr)
        return false;

    const auto chosen = choose (FileChooserService::Mode::openFile, "Load Audio Settings");

    if (chosen == juce::File())
        return false;

    switch (readAudioSettingsFile (*deviceManager, chosen))
    {
        case AudioSettingsRead::loaded:
            showLater (DialogService::Icon::info, "Audio Settings Loaded",
                       "Please use the apply button to apply these changes or press ESC to cancel.");
            return true;

        case AudioSettingsRead::notAudioSettings:
            showLater (DialogService::Icon::warning, "Error", "This file does not contain audio settings information.");
            return false;

        case AudioSettingsRead::nothingToRead:
            break;
    }

    return false;
}
