#include "mainwindow/MainWindowHost.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineServices.h"
#include "mididevice/KVAudioDeviceManager.h"

void MainWindowHost::chooseStartupOptions (StartupChoices& choices)
{
    choices = StartupChoices();

    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        choices.loadLastGig = store->getAutoLoadLastGIG();
        choices.scanPlugins = store->getScanPluginsOnStart();
    }
}

void MainWindowHost::reportGigLoadError (const juce::String& fileName, const juce::String& error)
{
    if (error.isEmpty() || error == "User cancelled")
        return;

    auto message = fileName.isNotEmpty() ? juce::translate ("There was an error while trying to load the file: FLNM")
                                               .replace ("FLNM", "\n" + fileName)
                                         : juce::translate ("There was an error while trying to load the selected file");
    message << "\n\n" << error;

    // Shown once the message loop gets to it; the caller goes on.
    juce::MessageManager::callAsync ([message]
    {
        DialogService::showMessage (DialogService::Icon::warning, juce::translate ("Loading failed"), message);
    });
}

KVAudioDeviceManager* MainWindowHost::getDeviceManager()
{
    return dynamic_cast<KVAudioDeviceManager*> (EngineServices::getInstance().deviceManager);
}

void MainWindowHost::getChannelLevels (bool outputs, juce::Array<float>& levels)
{
    auto& services = EngineServices::getInstance();
    auto* hub = services.callbackHub;
    const int channels = hub == nullptr ? 0 : juce::jmin (AudioCallbackHub::maxChannels,
                                                           outputs ? services.getNumActiveOutputChannels()
                                                                   : services.getNumActiveInputChannels());
    // The array keeps its storage from tick to tick.
    levels.clearQuick();
    for (int i = 0; i < channels; ++i)
        levels.add (outputs ? hub->getOutputLevel (i) : hub->getInputLevel (i));
}

double MainWindowHost::getCpuUsage() const
{
    auto* devices = EngineServices::getInstance().deviceManager;
    return devices != nullptr ? devices->getCpuUsage() : 0.0;
}

bool MainWindowHost::isAudioDeviceOpen() const
{
    return EngineServices::getInstance().getCurrentDevice() != nullptr;
}

float MainWindowHost::getMasterGain() const
{
    return EngineServices::getInstance().masterGain.load();
}
