/*
 * Fallback answers for a main window host, read afresh from the option store or the engine context
 * on every call. No result is cached here, so a polling window sees each change at its next call.
 */
#include "mainwindow/MainWindowHost.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineContext.h"
#include "mididevice/KVAudioDeviceManager.h"

void MainWindowHost::chooseStartupOptions (StartupChoices& choices)
{
    // Starting from defaults clears leftovers in a reused struct; without a store, loadLastGig and
    // scanPlugins stay true.
    choices = StartupChoices();

    if (auto* store = AppProperties::getInstanceIfCreated())
    {
        choices.loadLastGig = store->getAutoLoadLastGIG();
        choices.scanPlugins = store->getScanPluginsOnStart();
    }
}

void MainWindowHost::reportGigLoadError (const juce::String& fileName, const juce::String& error)
{
    // The match is exact and on untranslated text, so "user cancelled" would still be reported.
    if (error.isEmpty() || error == "User cancelled")
        return;

    // FLNM is filled in after translation, so every translation must keep that placeholder.
    auto message = fileName.isNotEmpty() ? juce::translate ("There was an error while trying to load the file: FLNM")
                                               .replace ("FLNM", "\n" + fileName)
                                         : juce::translate ("There was an error while trying to load the selected file");
    message << "\n\n" << error;

    // Shown once the message loop gets to it; the caller goes on.
    juce::MessageManager::callAsync ([message]
    {
        // The lambda owns a copy of the text because this function has returned by then.
        DialogService::showMessage (DialogService::Icon::warning, juce::translate ("Loading failed"), message);
    });
}

KVAudioDeviceManager* MainWindowHost::getDeviceManager()
{
    // Null when the context's manager is of another type.
    return dynamic_cast<KVAudioDeviceManager*> (&context.getDeviceManager());
}

void MainWindowHost::getChannelLevels (bool outputs, juce::Array<float>& levels)
{
    auto& hub = context.getCallbackHub();
    // With 2 active outputs, levels receives exactly indexes 0 and 1.
    const int channels = juce::jmin (AudioCallbackHub::maxChannels,
                                     outputs ? context.getNumActiveOutputChannels() : context.getNumActiveInputChannels());
    // The array keeps its storage from tick to tick.
    levels.clearQuick();
    for (int i = 0; i < channels; ++i)
        levels.add (outputs ? hub.getOutputLevel (i) : hub.getInputLevel (i));
}

double MainWindowHost::getCpuUsage() const
{
    return context.getDeviceManager().getCpuUsage();
}

bool MainWindowHost::isAudioDeviceOpen() const
{
    return context.getCurrentDevice() != nullptr;
}

float MainWindowHost::getMasterGain() const
{
    return context.state().masterGain.load();
}
