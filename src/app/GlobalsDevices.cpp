// Globals' management of the audio device and the MIDI ports.

#include "app/Globals.h"

#include "app/GlobalOperations.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "midicontrol/RigManager.h"
#include "midicontrol/RigManagerWindow.h"
#include "ui/MessageBoxes.h"

//==============================================================================
// MIDI ports

int Globals::getMidiInputDeviceIndex (const juce::String& name) const
{
    const juce::ScopedLock sl (midiInputLock);
    return midiInputNames.indexOf (name);
}

// The result is a position in the filtered name list, so it can differ from the service's device
// index once an earlier port is excluded.
int Globals::getMidiOutputDeviceIndex (const juce::String& name) const
{
    const juce::ScopedLock sl (midiOutputLock);
    return midiOutputNames.indexOf (name);
}

KVMidiOutput* Globals::getMidiOutputDevice (const juce::String& name) const
{
    // An empty name stands for no output and is answered before the lock is taken.
    if (name.isEmpty())
        return nullptr;

    const juce::ScopedLock sl (midiOutputLock);
    auto found = openMidiOutputs.find (name);
    return found != openMidiOutputs.end() ? found->second.get() : nullptr;
}

std::shared_ptr<KVMidiOutput> Globals::getSharedMidiOutputDevice (const juce::String& name) const
{
    if (name.isEmpty())
        return {};

    // The shared pointer is copied while the lock is held, so another thread cannot erase the
    // entry between finding it and taking a share of it.
    const juce::ScopedLock sl (midiOutputLock);
    auto found = openMidiOutputs.find (name);
    return found != openMidiOutputs.end() ? found->second : nullptr;
}

juce::StringArray Globals::getMidiInputNames() const
{
    // The returned copy is built before the lock is released, so a caller can go through it while
    // the list is being rebuilt.
    const juce::ScopedLock sl (midiInputLock);
    return midiInputNames;
}

juce::StringArray Globals::getMidiOutputNames() const
{
    const juce::ScopedLock sl (midiOutputLock);
    return midiOutputNames;
}

void Globals::updateMidiInputDeviceList (const juce::StringArray& serviceInputNames)
{
    // The lock spans clearing and refilling, so no reader meets a half-built list. It is still
    // held during the calls below; a juce::CriticalSection can be entered again by the thread that
    // holds it.
    const juce::ScopedLock sl (midiInputLock);

    midiInputNames.clearQuick();
    for (auto& name : serviceInputNames)
        if (! isMidiPortDisabled (name, true))
            midiInputNames.add (name);

    // The clock inputs are passed on after the names have been rebuilt; before the rig manager
    // exists this step is left out.
    if (rigManager != nullptr)
        deviceManager.setMidiInputsRespondingToClock (rigManager->getInputsRespondingToMidiClock());

    // The list may also be updated from another thread; the window is refreshed only when this
    // runs on the message thread.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        refreshRigManagerWindow();
}

void Globals::reportMidiOutputAvailability (const juce::String& name, bool available)
{
    // The raw pointer belongs to a temporary string that lives until this call returns.
    LifecycleTrace::note (("MIDI output " + juce::String (available ? "available: " : "unavailable: ") + name).toRawUTF8());

    if (auto* gig = getGigManager())
        gig->updateMidiOutBlocksForDevice (name, available);
}

void Globals::updateMidiOutputDevices (const juce::StringArray& serviceOutputNames)
{
    // Outputs taken out of the table are kept alive here until they have been reported, which
    // happens after the lock is released.
    std::vector<std::pair<juce::String, std::shared_ptr<KVMidiOutput>>> closing;
    juce::StringArray opened;

    {
        const juce::ScopedLock sl (midiOutputLock);

        for (auto it = openMidiOutputs.begin(); it != openMidiOutputs.end();)
        {
            // An open output goes when its name has left the service's list or has become
            // excluded. The others stay open untouched, even when their device index has changed,
            // because the table is keyed by name.
            if (! serviceOutputNames.contains (it->first) || isMidiPortDisabled (it->first, false))
            {
                closing.emplace_back (it->first, std::move (it->second));
                // erase returns the next valid iterator, which is why the loop header does not
                // advance; only the branch that keeps the entry does.
                it = openMidiOutputs.erase (it);
            }
            else
            {
                ++it;
            }
        }

        midiOutputNames.clearQuick();
        for (int index = 0; index < serviceOutputNames.size(); ++index)
        {
            // The index counts the service's whole list, excluded ports included. With "Synth"
            // (excluded) and "Pads", "Pads" is opened with index 1 although it sits at 0 in
            // midiOutputNames.
            const auto& name = serviceOutputNames[index];
            if (isMidiPortDisabled (name, false))
                continue;

            midiOutputNames.add (name);

            // The name alone decides whether a port counts as open. Two ports with the same name
            // are both listed, but only the first is opened.
            if (openMidiOutputs.find (name) == openMidiOutputs.end())
            {
                openMidiOutputs[name] = deviceManager.openMidiOutput (index);
                opened.add (name);
            }
        }
    }

    // The GigManager is told outside the output lock: it takes locks of its own and
    // its MIDI Out blocks ask for outputs. Outputs that close are reported before they
    // are deleted, so that nothing still holds them then.
    for (auto& c : closing)
        reportMidiOutputAvailability (c.first, false);
    // This drops the table's former share of each output; one that is still held through
    // getSharedMidiOutputDevice lives on until its holder lets go.
    closing.clear();

    for (auto& name : opened)
        reportMidiOutputAvailability (name, true);
}

void Globals::leaveAudioServer()
{
    // Listening ends before the device closes, so that the closing is not handled as a device
    // change. Nothing here starts listening again.
    deviceManager.removeChangeListener (this);
    deviceManager.leaveAudioServer();
}

void Globals::closeAllMidiOutputs()
{
    // The outputs are moved out under the lock and reported after it, as in
    // updateMidiOutputDevices. midiOutputNames stays as it is until the next update, so a name can
    // be listed without being open.
    std::vector<std::pair<juce::String, std::shared_ptr<KVMidiOutput>>> closing;
    {
        const juce::ScopedLock sl (midiOutputLock);
        for (auto& entry : openMidiOutputs)
            closing.emplace_back (entry.first, std::move (entry.second));
        openMidiOutputs.clear();
    }

    if (! isShuttingDown())
        for (auto& c : closing)
            reportMidiOutputAvailability (c.first, false);
}

void Globals::excludeMidiPort (const juce::String& name, bool isInput)
{
    setMidiPortExcluded (name, isInput, true);
}

void Globals::includeMidiPort (const juce::String& name, bool isInput)
{
    setMidiPortExcluded (name, isInput, false);
}

void Globals::setMidiPortExcluded (const juce::String& name, bool isInput, bool excluded)
{
    {
        // The lock covers only the list change. It is released before the device manager and the
        // GigManager are called.
        const juce::ScopedLock sl (excludedPortsLock);
        auto& ports = isInput ? excludedMidiInputs : excludedMidiOutputs;

        if (excluded)
            ports.addIfNotAlreadyThere (name);
        else
            ports.removeString (name);
    }

    if (isInput)
    {
        deviceManager.setMidiInputEnabled (name, ! excluded);
    }
    else
    {
        // All outputs are closed and the remaining ones opened again. Excluding "Synth" beside
        // "Pads" reports both as unavailable, then opens "Pads" alone and reports it as available.
        closeAllMidiOutputs();
        updateMidiOutputDevices (deviceManager.getMidiOutputDeviceNames());
        reportMidiOutputAvailability (name, ! excluded);
    }

    saveDisabledMidiPorts();
    portListChanged = true;
    showStatusMessage ((excluded ? "Excluded: " : "Included: ") + name, false);
}

//==============================================================================
// Audio device

namespace
{
// Only bits below numChannels count: with bits 0, 1 and 5 set and 4 channels the result is 2.
int countActive (const juce::BigInteger& active, int numChannels)
{
    int count = 0;
    for (int i = 0; i < numChannels; ++i)
        if (active[i])
            ++count;
    return count;
}

/** The device's active inputs or outputs; without a device, those of the last setup. */
int countActiveChannels (juce::AudioIODevice* device, const juce::AudioDeviceManager::AudioDeviceSetup& lastSetup, bool inputs)
{
    // Without a device there are no channel names to set a limit, so every bit set in the last
    // set-up counts.
    if (device == nullptr)
        return (inputs ? lastSetup.inputChannels : lastSetup.outputChannels).countNumberOfSetBits();

    return inputs ? countActive (device->getActiveInputChannels(), device->getInputChannelNames().size())
                  : countActive (device->getActiveOutputChannels(), device->getOutputChannelNames().size());
}
} // namespace

int Globals::getNumActiveInputChannels() const
{
    return countActiveChannels (deviceManager.getCurrentAudioDevice(), lastDeviceSetup, true) + getVirtualInputChannels();
}

int Globals::getNumActiveOutputChannels() const
{
    return countActiveChannels (deviceManager.getCurrentAudioDevice(), lastDeviceSetup, false) + getVirtualOutputChannels();
}

namespace
{
// Audio activity: the global play head moves on with every block the background
// rackspace processes.
juce::int64 readAudioActivity()
{
    // Without a GigManager the count stays 0, so audioActivityWithin then reports no activity.
    auto* gig = getGigManager();
    return gig != nullptr ? (juce::int64) gig->playHead.getAdvanceCount() : 0;
}

bool audioActivityWithin (int milliseconds)
{
    // Any difference counts as activity, however small. The calling thread sleeps for the full
    // time, even when audio starts at once.
    const auto before = readAudioActivity();
    juce::Thread::sleep (milliseconds);
    return readAudioActivity() != before;
}

void forEachPlayingRackspace (const std::function<void (RackSpace&)>& fn)
{
    if (auto* gig = getGigManager())
        gig->forEachPlayingRackspace (fn);
}

bool isTuning()
{
    auto* tuner = getTunerView();
    return tuner != nullptr && tuner->isTunerMode();
}

// While the tuner listens, the current and the global rackspace stay off the air (the
// tuner's end brings them back): only the background rackspace is brought back here.
void activatePlayingRackspaces()
{
    // Tuner mode is read once, so that every rackspace in this pass is treated alike.
    const bool tuning = isTuning();
    auto* gig = getGigManager();

    forEachPlayingRackspace ([tuning, gig] (RackSpace& r)
    {
        if (tuning && (gig == nullptr || &r != gig->getBackgroundRackspace()))
            return;

        // A rackspace that is already active is left alone, so calling this repeatedly does not
        // activate it twice.
        if (! r.isActive())
            r.activate (true);
    });
}

void deactivatePlayingRackspaces()   { forEachPlayingRackspace ([] (RackSpace& r) { if (r.isActive()) r.deactivate (true, false); }); }

bool isDeviceSetupElement (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->hasTagName ("DEVICESETUP");
}

/** Opens the MIDI ports afresh: the JACK ports follow the device, every input not
    disabled is enabled, and the outputs are closed and opened again by name. */
void reopenMidiPorts (Globals& globals)
{
    auto& devices = globals.getDeviceManager();
    devices.updateJackMidiPorts();

    for (auto& name : devices.getMidiInputDeviceNames())
        if (! globals.isMidiPortDisabled (name, true))
            devices.setMidiInputEnabled (name, true);

    // updateMidiOutputDevices leaves names that are already open untouched, so only closing
    // everything first gives each output a fresh connection.
    globals.closeAllMidiOutputs();
    globals.updateMidiOutputDevices (devices.getMidiOutputDeviceNames());
}
} // namespace

void Globals::followAudioDevice()
{
    // Stays false when the chosen device is not listed under the current device type, which then
    // counts as a lost device without any waiting.
    bool alive = false;

    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        if (type->getTypeName() != deviceManager.getCurrentAudioDeviceType())
            continue;

        for (auto& name : type->getDeviceNames (false))
        {
            if (name != lastDeviceSetup.outputDeviceName)
                continue;

            if (! deviceConnected)
            {
                // Open the device again and let the background rackspace run on it.
                deviceManager.removeChangeListener (this);

                // An open but silent device is closed and restarted; with none open, the last
                // chosen set-up is applied anew.
                if (deviceManager.getCurrentAudioDevice() != nullptr)
                {
                    deviceManager.closeAudioDevice();
                    deviceManager.restartLastAudioDevice();
                }
                else
                {
                    deviceManager.setAudioDeviceSetup (lastDeviceSetup, true);
                }

                // The play head advances only with blocks the background rackspace processes, so
                // that rackspace has to run for the test below to detect audio.
                auto* background = getGigManager() != nullptr ? getGigManager()->getBackgroundRackspace() : nullptr;
                if (background != nullptr)
                    background->activate (true);

                alive = audioActivityWithin (600);

                // The trial run ends here whatever its result; when the device is back,
                // activatePlayingRackspaces starts the rackspace again further down.
                if (background != nullptr)
                    background->deactivate (true, false);

                // Registered again before the break, so that Globals is listening whichever way
                // the test went.
                deviceManager.addChangeListener (this);

                if (alive)
                    break;
            }

            if ((alive = audioActivityWithin (600)))
                break;
        }
        break;
    }

    if (! alive)
    {
        // The message is sent on every check that finds no audio, also when the device was already
        // marked missing.
        deviceConnected = false;
        actionBroadcaster.sendActionMessage (NotificationNames::audioDeviceConnectionChanged);
        return;
    }

    if (deviceConnected)
        return;

    // The device is back: play on it again, with the MIDI ports opened afresh.
    deviceManager.removeChangeListener (this);
    // The device is closed and opened once more after the trial, so that the rackspaces and MIDI
    // ports start on a fresh connection. During shut-down it stays closed.
    deviceManager.closeAudioDevice();

    if (! isShuttingDown())
    {
        deviceManager.restartLastAudioDevice();
        activatePlayingRackspaces();
        reopenMidiPorts (*this);
    }

    deviceConnected = true;
    deviceManager.addChangeListener (this);
    actionBroadcaster.sendActionMessage (NotificationNames::audioDeviceConnectionChanged);
}

void Globals::applyAudioSettings (const juce::XmlElement* deviceSetupXml)
{
    JUCE_ASSERT_MESSAGE_THREAD
    auto* gig = getGigManager();
    if (gig == nullptr)
        return;

    // 1. What to come back to.
    const int rememberedRackspace = gig->getCurrentRackspaceIndex();
    // The device state and the gig are both captured before anything is deleted, because the steps
    // below destroy what they describe. The state is null when no device was ever chosen
    // explicitly.
    const auto previousState = deviceManager.createStateXml();
    const auto gigXml = gig->createXml (false);

    // 2. Nothing may play while the device changes.
    gig->deleteAllRackspaces (true);
    gig->deleteBackgroundRackspace();
    gig->deleteGlobalRackspace();
    deleteTunerView();

    // 3.
    auto* window = getMainWindow();
    if (window != nullptr)
    {
        // The timer stops before the channel strips are deleted, so that it cannot fire while they
        // are missing; step 9 starts it again after they are rebuilt.
        window->stopMainTimer();
        if (auto* panel = window->getMainPanel())
            panel->deleteChannelStrips();
    }

    // 4. The new device, else the previous one.
    if (isDeviceSetupElement (deviceSetupXml))
        deviceManager.initialise (256, 256, deviceSetupXml, true);
    else
        deviceManager.initialise (256, 256, nullptr, true);

    // Reached only when the first attempt left no device open. Without a usable previous state,
    // the default device is tried.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
        deviceManager.initialise (256, 256, isDeviceSetupElement (previousState.get()) ? previousState.get() : nullptr, true);

    // Noted now but reported at the end, so that the gig is rebuilt even without a device.
    const bool deviceOpen = deviceManager.getCurrentAudioDevice() != nullptr;

    // 5.
    lastDeviceSetup = deviceManager.getAudioDeviceSetup();
    // Cleared before the gig is loaded, because the gig may bring virtual channels of its own.
    setVirtualChannels (0, 0, false);

    // 6.
    reopenMidiPorts (*this);

    // 7.
    gig->recreateBackgroundRackspace();
    // A global rackspace present at this point is deactivated before it is deleted, and a new one
    // takes its place before the gig is loaded.
    if (auto* oldGlobal = gig->getGlobalRackspace())
    {
        oldGlobal->deactivate (true, false);
        gig->deleteGlobalRackspace();
    }
    gig->setGlobalRackspace (std::make_unique<GlobalRackspace> (gig->getContext(), -1));
    gig->getGlobalRackspace()->activate (true);

    // 8. The gig itself. Should it not come back, it must not be lost.
    gig->readingVersion = 4.2f;
    const bool restored = gigXml != nullptr && gig->loadFromXml (*gigXml, true);
    // When no XML could be made there is nothing to keep, so no file is written.
    if (! restored && gigXml != nullptr)
        keepGigThatCouldNotBeRestored (*gigXml);

    // 9.
    if (window != nullptr)
    {
        if (auto* panel = window->getMainPanel())
        {
            createTunerView();
            panel->rebuildChannelStrips();
            panel->bringOverlaysToFront();
        }
        window->restartMainTimer();
    }

    // 10.
    gig->switchToRackspace (rememberedRackspace, -1, true, nullptr);

    if (! deviceOpen)
        showWarningBox ("Audio Interface not found",
                        "No audio interface could be opened with these settings or the previous ones. "
                        "Please choose another device in the audio options.", true);
}

juce::File Globals::keepGigThatCouldNotBeRestored (const juce::XmlElement& gig)
{
    const juce::File folder (getDocumentsFolder());
    // The time is written with hyphens because Windows file names cannot contain colons. If the
    // name is taken, a number in brackets is added, so an earlier copy is not overwritten.
    const auto file = folder.getNonexistentChildFile ("Gig kept after audio change "
                                                          + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S"),
                                                      ".gig", true);

    const auto written = SafeFileWriter::write (file, gig.toString());
    if (written.failed())
    {
        juce::Logger::writeToLog ("The gig could not be kept: " + written.getErrorMessage());
        showWarningBox ("Gig not restored",
                        "Your gig could not be rebuilt after the audio settings changed, and a copy could not be written either ("
                            + written.getErrorMessage() + "). Save the gig under a new name before you close Korvane.",
                        true);
        // An empty File does not exist on disk, which is how the caller can tell that no copy was
        // made.
        return {};
    }

    showWarningBox ("Gig not restored",
                    "Your gig could not be rebuilt after the audio settings changed. A copy of it as it was has been saved to\n"
                        + file.getFullPathName() + "\nOpen that file to get it back.",
                    true);
    return file;
}

void Globals::restartAudioSystem()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (audioRestartInProgress.load() || deviceManager.getCurrentAudioDevice() == nullptr)
        return;

    // Set before the message loop runs below, where a second restart request could be delivered;
    // the check above then turns it away.
    audioRestartInProgress = true;
    auto temporary = std::make_unique<juce::AudioDeviceManager>();
    const auto state = deviceManager.createStateXml();

    deactivatePlayingRackspaces();
    // The device is released before the temporary manager opens it, since some drivers admit only
    // one client at a time.
    deviceManager.closeAudioDevice();

    // Opening the device once from another manager shakes a stuck driver loose.
    temporary->initialise (256, 256, isDeviceSetupElement (state.get()) ? state.get() : nullptr, true);
    // Messages are dispatched for 100 ms while the main device is closed, so other handlers can
    // run in the middle of this method.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    temporary->closeAudioDevice();

    deviceManager.restartLastAudioDevice();
    // While the tuner listens, this brings back only the background rackspace.
    activatePlayingRackspaces();

    audioRestartInProgress = false;
    juce::Logger::writeToLog ("Audio system restarted");
    // Sent although the current rackspace is the same, and only after the restart flag is cleared.
    // The global rackspace, when selected, gets its own message afterwards.
    actionBroadcaster.sendActionMessage (NotificationNames::rackSpaceSwitched);
    if (isGlobalRackspaceSelected())
        actionBroadcaster.sendActionMessage (NotificationNames::showGlobalRackSpace);
}
