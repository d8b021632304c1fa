// The main window's MIDI device poll: devices that come and go while the program runs.

#include "mainwindow/MainWindow.h"

#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpace.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindowMessages.h"
#include "midi/MIDIMessageReceiver.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "scripthost/GigScript.h"

namespace
{
// Removes the first occurrence of the name; true when there was one.
bool removeOnce (juce::StringArray& names, const juce::String& name)
{
    // Taking out a single occurrence matches devices of the same name one for one: with two known
    // and three present, the third counts as new.
    const int index = names.indexOf (name);
    if (index < 0)
        return false;
    names.remove (index);
    return true;
}

// The MIDI In blocks of the rackspace that listen to the device take it again.
void reattachMidiInBlocks (RackSpace* rackspace, const juce::String& deviceName)
{
    if (rackspace == nullptr)
        return;

    rackspace->forEachPlugin ([&deviceName] (juce::AudioProcessor* processor, juce::uint32)
    {
        // Plug-ins that are not MIDI receivers give a null pointer here and are passed over, as
        // are blocks set to another device.
        if (auto* block = dynamic_cast<MIDIMessageReceiver*> (processor))
            if (block->getMidiInputDevice() == deviceName)
                block->setMidiInputDevice (deviceName);
    });
}
} // namespace

// Compares the present device names with those of the last poll, inputs first and then outputs.
// Known names are struck off as they are found again: with A and B known and B and C present, B is
// struck off, C is new and A is left as vanished. With announce false the devices are still
// switched and the lists updated, but neither the log nor the script is told.
void MainWindow::refreshMidiDevices (bool announce)
{
    auto* devices = host->getDeviceManager();
    auto* gig = context.findGig();

    auto status = [this] (const juce::String& text)
    {
        if (mainPanel != nullptr)
            mainPanel->addLogMessage (text, false);
    };

    // 1. A name is announced at most once per poll.
    juce::StringArray announced { "<error>" };
    // Without a device manager the list is empty, so every input known so far is treated as
    // vanished.
    const auto inputs = devices != nullptr ? devices->getMidiInputDeviceNames() : juce::StringArray();

    // 2.
    bool inputsChanged = host->isMidiPortListRefreshNeeded() || inputs != knownMidiInputs;

    // The lists are compared in order, so a mere reordering also gets here, but it yields no new
    // or vanished names.
    if (inputsChanged)
    {
        // 3.
        host->clearMidiPortListRefreshNeeded();
        const auto excluded = host->getExcludedMidiPorts (true);
        juce::StringArray newInputs;

        for (auto& name : inputs)
        {
            // Skipped before it can be struck off, so an excluded port that was known stays in the
            // list and is disabled in the next loop, without an announcement.
            if (excluded.contains (name))
                continue;

            if (! removeOnce (knownMidiInputs, name))
            {
                if (devices != nullptr)
                    devices->setMidiInputEnabled (name, true);
                newInputs.add (name);

                if (announce && ! announced.contains (name))
                {
                    status ("Connected: " + name);
                    if (auto* script = context.findGigScript())
                        script->fireDeviceStatusChanged (name, 1);
                    announced.add (name);
                }
            }
        }

        // 4. What is left vanished.
        for (auto& name : knownMidiInputs)
        {
            if (devices != nullptr)
                devices->setMidiInputEnabled (name, false);

            if (announce && ! announced.contains (name) && ! excluded.contains (name))
            {
                status ("Disconnected: " + name);
                if (auto* script = context.findGigScript())
                    script->fireDeviceStatusChanged (name, 0);
                announced.add (name);
            }
        }

        // 5.
        knownMidiInputs = inputs;
        // The comparison has used up knownMidiInputs, so it had to be refilled from the full list
        // above. Otherwise the next poll would see a change where there is none.
        host->updateMidiInputDeviceList (inputs);

        if (gig != nullptr)
        {
            // Blocks are reattached only after the device has been enabled and the host has the
            // new list.
            for (auto& name : newInputs)
            {
                reattachMidiInBlocks (gig->getCurrentRackspace (false), name);
                reattachMidiInBlocks (gig->getGlobalRackspace(), name);
            }
        }
    }

    // 6.
    const auto outputs = devices != nullptr ? devices->getMidiOutputDeviceNames() : juce::StringArray();
    const bool outputsChanged = host->isMidiPortListRefreshNeeded() || outputs != knownMidiOutputs;

    if (outputsChanged)
    {
        // 7.
        host->clearMidiPortListRefreshNeeded();
        const auto excluded = host->getExcludedMidiPorts (false);
        juce::StringArray newOutputs;

        for (auto& name : outputs)
        {
            if (excluded.contains (name))
                continue;

            if (! removeOnce (knownMidiOutputs, name))
            {
                // A device whose input was announced in this poll is not logged again for its
                // output.
                newOutputs.add (name);
                if (announce && ! announced.contains (name))
                    status ("Connected: " + name);
            }
        }

        // Blocks let go of vanished outputs before the host gets the new list, and take up the new
        // outputs after it.
        for (auto& name : knownMidiOutputs)
        {
            if (gig != nullptr)
                gig->updateMidiOutBlocksForDevice (name, false);

            if (announce && ! announced.contains (name) && ! excluded.contains (name))
                status ("Disconnected: " + name);
        }

        // 8.
        knownMidiOutputs = outputs;
        host->updateMidiOutputDevices (outputs);

        if (gig != nullptr)
            for (auto& name : newOutputs)
                gig->updateMidiOutBlocksForDevice (name, true);
    }
    else if (! inputsChanged)
    {
        // The usual end of a poll: with both lists unchanged, nothing is broadcast and the plug-in
        // types are not refreshed.
        return;
    }

    // 9. The MIDI blocks are offered per device.
    context.broadcast (MainWindowMessages::midiDeviceListChanged);
    host->refreshInternalPluginTypes();
}
