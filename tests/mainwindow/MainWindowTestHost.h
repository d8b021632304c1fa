/*
 * Answers the main window's questions to the application from plain public fields: a test sets the
 * ones the window reads and looks at the counters and lists that its requests fill. Construction
 * builds the engine first, then the members, and last joins them by listening to the engine's
 * broadcaster with the bus and giving the injected MIDI ports to the device layer. The destructor
 * body undoes the listening while both ends still exist. Several getters return raw pointers to
 * objects the host owns, so a window built on it has to be destroyed before it.
 */
#pragma once

#include "../engine/EngineTestEnvironment.h"
#include "InjectedMidiBackend.h"
#include "base/KorvaneNotificationSystem.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MainWindowHost.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "ui/ActivityIndicatorComponent.h"

namespace kvtest
{

/**
    The application above the main window, as a test sets it up: the engine of an
    EngineTestEnvironment with its "Globals" bus, a MIDI device layer with injected
    ports, the excluded-port lists and the refresh flag Globals would hold, the shared
    lamps and tuner view, and a record of what the window asked of the application.
*/
/** The engine of a MainWindowTestHost, built before the host that hands its context on. */
struct MainWindowTestEngine
{
    MainWindowTestEngine (int numInputs, int numOutputs) : env (48000.0, 256, numInputs, numOutputs) {}

    EngineTestEnvironment env;
};

// MainWindowTestEngine must stay the first base: bases are constructed in the order listed, and
// MainWindowHost's constructor is given env.context(). Destruction runs in reverse, so env also
// outlives every member declared below.
class MainWindowTestHost : public MainWindowTestEngine,
                           public MainWindowHost
{
public:
    explicit MainWindowTestHost (int numInputs = 2, int numOutputs = 2)
        : MainWindowTestEngine (numInputs, numOutputs),
          MainWindowHost (env.context())
    {
        env.broadcaster.addActionListener (&bus);
        devices.setMidiBackend (midi);
    }

    ~MainWindowTestHost() override
    {
        // Empty actions replace any that were installed, before the members they could refer to
        // are destroyed.
        devices.setMidiClockActions ({}, {}, {});
        // The broadcaster lives in the base class and outlasts bus, so it would be left holding a
        // pointer to a destroyed listener.
        env.broadcaster.removeActionListener (&bus);
    }

    /** The gig's setlists (null: none) and setlist mode. */
    void useSetlists (GigSetlists* setlists, bool setlistMode)
    {
        env.attachGigParts (setlists, nullptr);
        env.context().setSetlistMode (setlistMode);
    }

    // The application
    juce::String getInstanceName() const override        { return instanceName; }
    bool isFirstStartOfInstance() const override         { return firstTime; }
    bool isNoSave() const override                       { return noSave; }
    bool isShuttingDown() const override                 { return shuttingDown; }
    KorvaneNotificationSystem* getGlobalsBus() override  { return &bus; }
    juce::ApplicationCommandManager* getCommandManager() override   { return &commands; }
    // Only counted, so the test runs on after the window has asked to quit.
    void quitApplication() override                      { ++quitRequests; }

    // Devices
    KVAudioDeviceManager* getDeviceManager() override    { return &devices; }
    juce::StringArray getExcludedMidiPorts (bool inputs) const override   { return inputs ? excludedInputs : excludedOutputs; }
    bool isMidiPortListRefreshNeeded() const override    { return refreshNeeded; }
    void clearMidiPortListRefreshNeeded() override       { refreshNeeded = false; }
    // Each call adds one entry, with the names joined: ports A and B are recorded as "A|B". An
    // empty list still adds an entry, so the size is the number of calls.
    void updateMidiInputDeviceList (const juce::StringArray& names) override   { inputListUpdates.add (names.joinIntoString ("|")); }
    void updateMidiOutputDevices (const juce::StringArray& names) override     { outputListUpdates.add (names.joinIntoString ("|")); }
    void refreshInternalPluginTypes() override           { ++internalTypeRefreshes; }
    double getCpuUsage() const override                  { return cpu; }
    float getMasterGain() const override                 { return masterGain; }
    bool isAudioDeviceConnected() const override         { return connected; }
    bool isAudioDeviceOpen() const override              { return true; }

    // The index must be 0, 1 or 2, for the yellow, green and orange lamp. The host keeps
    // ownership.
    ActivityIndicatorComponent* getActivityLamp (int index) override   { return lamps[index].get(); }
    TunerView* getTunerView (bool create) override
    {
        // Without create the result stays null until someone has asked for the view; afterwards
        // the same view is returned whatever create says.
        if (tuner == nullptr && create)
            tuner = std::make_unique<TunerView> (env.context());
        return tuner.get();
    }

    bool isRecording() const override   { return recording; }
    // The flag changes before the message is sent, so a listener that then calls isRecording()
    // gets the new state.
    void startRecording() override      { recording = true; ++recordingStarts; env.broadcaster.sendActionMessage ("MSG_REC"); }
    void stopRecording() override       { recording = false; env.broadcaster.sendActionMessage ("MSG_REC"); }
    int getNumRecordedChannels() const override   { return 4; }

    KorvaneNotificationSystem bus { "Globals" };
    juce::ApplicationCommandManager commands;
    KVAudioDeviceManager devices;
    std::shared_ptr<InjectedMidiBackend> midi = std::make_shared<InjectedMidiBackend>();
    std::unique_ptr<ActivityIndicatorComponent> lamps[3] {
        std::make_unique<ActivityIndicatorComponent> (juce::Colours::yellow, juce::Colour (0xff555555), juce::Colour (0xff555555)),
        std::make_unique<ActivityIndicatorComponent> (juce::Colours::green, juce::Colour (0xff555555), juce::Colour (0xff555555)),
        std::make_unique<ActivityIndicatorComponent> (juce::Colours::orange, juce::Colour (0xff555555), juce::Colour (0xff555555))
    };
    std::unique_ptr<TunerView> tuner;

    juce::String instanceName;
    bool firstTime = false, noSave = false, shuttingDown = false, refreshNeeded = false, connected = true, recording = false;
    juce::StringArray excludedInputs, excludedOutputs, inputListUpdates, outputListUpdates;
    int internalTypeRefreshes = 0, quitRequests = 0, recordingStarts = 0;
    double cpu = 0.0;
    float masterGain = 1.0f;
};

} // namespace kvtest
