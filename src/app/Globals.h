#pragma once

#include "app/ApplicationEngineHost.h"
#include "app/ApplicationMidiPortDirectory.h"
#include "engine/EngineContext.h"
#include "internalplugins/SubsystemRackspaceAttachments.h"
#include "base/FileChooserService.h"   // fileChooserShowing
#include "base/OptionEffects.h"
#include "midicontrol/MIDIControlListener.h"
#include "mididevice/KVAudioDeviceManager.h"
#include "osc/OSCTargetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <atomic>
#include <map>

class ActivityIndicatorComponent;
class AudioCallbackHub;
class GigManager;
class KVChordProWindow;
class GigScript;
class KVSplashScreen;
class KVTimers;
class KorvaneNotificationSystem;
class MIDIMonitorWindow;
class MarkerActionRegistry;
class OSCUtils;
class PluginManager;
class RigManager;
class ScriptCallbackScheduler;
class SetlistCollection;
class SetlistLyricsSongLink;
class TunerView;
class VantorKnob;
class VantorLookAndFeel;

/**
    The one process-wide object that owns the shared services: the audio device
    manager, the plug-in formats and the known plug-in list, the MIDI control
    listener, the action broadcaster behind every named notification, the MIDI port
    lists and a few shared windows and controls.

    initialise() builds every shared service of the system in a fixed order, and
    shutdown() takes them down in a fixed order and deletes Globals. Several services
    are not members but process-wide objects of their own (the "Globals" bus, the gig
    script, the script timers and callback thread, the marker-action registry, the
    GigManager, the setlist collection, the tuner view, the OSC notification sender);
    they are reached through the free accessors below, which return null outside
    start-up and shut-down.

    getInstance() creates Globals on first use (on the message thread during the
    application's start-up); once shutdown() has run it never creates another and
    returns null, and so do the accessors.

    The audio device and MIDI port management lives in GlobalsDevices.cpp.

    Threads: initialise and shutdown run on the message thread. getInstance and the
    accessors may be called from any thread once Globals exists. The device manager's
    audio-callback lock is the "Globals audio lock", its MIDI-callback lock the
    "Globals MIDI lock"; the MIDI input names and the MIDI output names (with the open
    outputs) have locks of their own.
*/
class Globals : public juce::ChangeListener,
                private OptionEffects
{
public:
    /** The process-wide object, created on first use; null after shutdown(). */
    static Globals* getInstance();

    /** The object when it exists, without creating it. */
    static Globals* getInstanceIfExists() noexcept;

    /** The action broadcaster when Globals exists, without creating anything. */
    static juce::ActionBroadcaster* getActionBroadcasterIfExists() noexcept;

    /** True once shutdown() has deleted Globals. */
    static bool hasShutDown() noexcept;

    /** True once shut-down has begun (posted work that would touch windows is dropped):
        the engine context's State::shuttingDown while Globals exists, which shut-down
        sets first; after Globals is deleted, hasShutDown(). */
    static bool isShuttingDown() noexcept;

    /** Builds every shared service in order. Message thread, once. Without any audio
        device the process ends (exit code 1) after an error box. */
    void initialise();

    /** Takes the services down in order and deletes Globals. Message thread, once. */
    static void shutdown();

    /** Copies the runtime options into the process-wide RuntimeFlags. */
    static void loadRuntimeFlags();

    /** Writes the known plug-in list, with the performer's settings of each plug-in
        (enabled, delayed loading, user keywords), to the option "pluginList" and
        saves. Called when the list changes; call it after changing only settings. */
    void saveKnownPluginList();

    /** Reads the excluded MIDI ports from "disabledMIDIDevices". */
    void loadDisabledMidiPorts();

    /** Writes the excluded MIDI ports to "disabledMIDIDevices" and saves. */
    void saveDisabledMidiPorts();

    /** True when the name is an excluded input (isInput) or output. */
    bool isMidiPortDisabled (const juce::String& name, bool isInput) const;

    //==============================================================================
    // MIDI ports. The queries may be called from any thread; they take the input or
    // the output lock. Everything else runs on the message thread.

    /** The index of the name in the MIDI input names, -1 when absent. */
    int getMidiInputDeviceIndex (const juce::String& name) const;

    /** The index of the name in the MIDI output names, -1 when absent. */
    int getMidiOutputDeviceIndex (const juce::String& name) const;

    /** The open output of that name, or null (empty name, not open, or opening failed).
        The output stays valid until the GigManager is told that the device is
        unavailable; callers that keep it drop it then. */
    KVMidiOutput* getMidiOutputDevice (const juce::String& name) const;

    /** The open output of that name, shared: a holder may keep sending through it after
        the device is gone from the table (it then goes nowhere). Null when none. */
    std::shared_ptr<KVMidiOutput> getSharedMidiOutputDevice (const juce::String& name) const;

    /** Copies of the MIDI input and output names in use. */
    juce::StringArray getMidiInputNames() const;
    juce::StringArray getMidiOutputNames() const;

    /** Rebuilds the MIDI input names from the service's current input names, without
        the excluded ones, and binds the rig's aliases to the inputs again. */
    void updateMidiInputDeviceList (const juce::StringArray& serviceInputNames);

    /** Follows the service's current output names (index = device index): open outputs
        that vanished or are excluded are closed, names not open yet are opened by their
        index. The GigManager hears of each change after the output lock is released
        (outputs about to close are reported before they are deleted). */
    void updateMidiOutputDevices (const juce::StringArray& serviceOutputNames);

    /** Closes every open output (the GigManager hears of each, unless shutting down). */
    void closeAllMidiOutputs();

    /** Takes the program out of the JACK graph (audio device and JACK MIDI ports closed)
        without following the change: the first step of ending the program, so that the
        server never waits on a client that is being taken apart. */
    void leaveAudioServer();

    /** Takes a port out of use, stores the excluded lists and says "Excluded: <name>". */
    void excludeMidiPort (const juce::String& name, bool isInput);

    /** Puts an excluded port back into use and says "Included: <name>". */
    void includeMidiPort (const juce::String& name, bool isInput);

    //==============================================================================
    // Audio device (message thread)

    /** Active input channels of the open device (of the last set-up without one), plus
        the virtual input channels. */
    int getNumActiveInputChannels() const;

    /** Active output channels of the open device (of the last set-up without one), plus
        the virtual output channels. */
    int getNumActiveOutputChannels() const;

    /** Checks whether the chosen device (the last device set-up's output device) is
        there and delivers audio, and reconnects it when it has come back: the
        rackspaces play again and the MIDI ports are opened afresh. Sends
        "MSG_AUDIO_DEVICE_CONNECTION_CHANGED" unless the device was connected and still
        is. Blocks for 600 ms (1200 ms for a device marked missing) per matching name. */
    void followAudioDevice();

    /** Takes a new device set-up from the audio options (a "DEVICESETUP" element; null
        or another element: the default device) and rebuilds the gig around it: the
        gig is kept as XML, its rackspaces are deleted, the device is opened (falling
        back to the previous one), the MIDI ports are reopened and the gig is restored
        with its current rackspace. When the gig cannot be restored, a copy is written
        to a file and the performer is told where. */
    void applyAudioSettings (const juce::XmlElement* deviceSetupXml);

    /** Closes and reopens the audio device, with a second device manager opening it in
        between to shake the driver loose; the rackspaces stop and play again. Nothing
        happens while a restart runs or without an open device. */
    void restartAudioSystem();

    /** Writes a gig that could not be restored to a file in the documents folder and
        tells the performer; the file, or a non-existent file when writing failed. */
    static juce::File keepGigThatCouldNotBeRestored (const juce::XmlElement& gig);

    //==============================================================================
    /** Called by the system's windows when their active state changes. */
    void windowActivationChanged (juce::Component* window);

    /** Handles change messages of the known plug-in list and the device manager. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The linear gain for a trim position 0..1, and back (+6 dB at the top). */
    static float trimPositionToGain (float position) noexcept;
    static float gainToTrimPosition (float gain) noexcept;

    /** The master output gain, for the audio output blocks: a lock-free read that any
        thread, the audio thread included, may make; 1.0 while Globals does not exist. */
    static float getMasterGain() noexcept;

    //==============================================================================
    // Engine-facing state. The engine context holds it; these read and write it there.

    /** Setlist mode: program changes and the engine follow the current setlist. */
    bool isSetlistMode() const noexcept;
    void setSetlistMode (bool on) noexcept;

    /** Audio channels beyond the device's own, and whether the virtual outputs are
        mixed into the physical ones (a gig may bring them; a new device clears them). */
    int getVirtualInputChannels() const noexcept;
    int getVirtualOutputChannels() const noexcept;
    bool isRoutingVirtualOutputs() const noexcept;
    void setVirtualChannels (int inputs, int outputs, bool routeOutputs) noexcept;

    /** Lets a test process run another start-up after a complete shut-down. */
    static void resetAfterShutdownForTesting() noexcept;

    //==============================================================================
    // The services and state Globals owns
    KVAudioDeviceManager& getDeviceManager() noexcept                       { return deviceManager; }
    AudioCallbackHub* getCallbackHub() const noexcept                       { return callbackHub.get(); }
    /** The engine context, built while Globals starts (initialise) and kept until it is
        deleted; the engine's parts and the layers above reach it from here or from the
        GigManager and rackspaces it is handed to. */
    EngineContext& getEngineContext() const noexcept                        { jassert (engineContext != nullptr); return *engineContext; }
    EngineContext* getEngineContextIfBuilt() const noexcept                 { return engineContext.get(); }
    juce::AudioPluginFormatManager& getFormatManager() noexcept            { return formatManager; }
    /** The last device set-up chosen explicitly (tests may change it). */
    juce::AudioDeviceManager::AudioDeviceSetup& getLastDeviceSetup() noexcept { return lastDeviceSetup; }
    bool isDeviceConnected() const noexcept                                 { return deviceConnected; }
    MIDIControlListener& getMidiControlListener() noexcept                  { return midiControlListener; }
    juce::OwnedArray<juce::PluginDescription>& getInternalPluginTypeList() noexcept { return internalPluginTypes; }
    juce::KnownPluginList& getKnownPlugins() noexcept                       { return knownPluginList; }
    juce::KnownPluginList::PluginTree* getPluginTree() const noexcept       { return pluginTree.get(); }
    int getPluginSortMethod() const noexcept                                { return pluginSortMethod; }
    juce::ActionBroadcaster& getBroadcaster() noexcept                      { return actionBroadcaster; }
    OSCTargetManager& getOSCTargets() noexcept                              { return oscTargets; }
    float getPanelDrawingFactor() const noexcept                            { return panelDrawingFactor; }
    void setPanelDrawingFactor (float factor) noexcept                      { panelDrawingFactor = factor; }
    float getMasterTrimPosition() const noexcept                            { return masterTrimPosition; }
    void setMasterTrimPosition (float position) noexcept                    { masterTrimPosition = position; }
    ActivityIndicatorComponent* getMidiInLamp() const noexcept              { return midiInLamp.get(); }
    ActivityIndicatorComponent* getMidiOutLamp() const noexcept             { return midiOutLamp.get(); }
    ActivityIndicatorComponent* getThirdLamp() const noexcept               { return thirdLamp.get(); }
    VantorKnob* getTrimKnob() const noexcept                                { return masterTrimKnob.get(); }
    MIDIMonitorWindow* getMidiMonitorWindow() const noexcept                { return midiMonitorWindow.get(); }
    RigManager* getRigManager() const noexcept                              { return rigManager.get(); }
    /** The lyrics window; with create, made on first use. */
    KVChordProWindow* findChordProWindow (bool create);
    PluginManager* getPluginManager() const noexcept                        { return pluginManager.get(); }
    KVSplashScreen* getSplashScreen() const noexcept;
    juce::BubbleMessageComponent* getBubble() const noexcept                { return bubble.get(); }
    juce::LookAndFeel_V1& getOldStyleLookAndFeel() noexcept                 { return oldStyleLookAndFeel; }
    const juce::String& getInstanceName() const noexcept                    { return instanceName; }
    void setInstanceName (const juce::String& name)                         { instanceName = name; }
    bool isFirstTime() const noexcept                                       { return firstTime; }
    void setFirstTime (bool first) noexcept                                 { firstTime = first; }
    bool isNoSave() const noexcept                                          { return noSave; }
    void setNoSave (bool dontSave) noexcept                                 { noSave = dontSave; }
    bool isInForeground() const noexcept                                    { return inForeground; }
    /** The MIDI port lists changed since this was last cleared (message thread). */
    bool hasPortListChanged() const noexcept                                { return portListChanged; }
    void setPortListChanged (bool changed) noexcept                         { portListChanged = changed; }

private:
    // The main window's host reads the device and MIDI port state it shows.
    friend class ApplicationMainWindowHost;

    KVAudioDeviceManager deviceManager;
    std::unique_ptr<AudioCallbackHub> callbackHub;   ///< the one device callback, which plays the rackspaces
    juce::AudioPluginFormatManager formatManager;
    juce::AudioDeviceManager::AudioDeviceSetup lastDeviceSetup;
    bool deviceConnected = false;
    MIDIControlListener midiControlListener;
    ApplicationEngineHost engineHost;
    ApplicationMidiPortDirectory midiPortDirectory;
    SubsystemRackspaceAttachments rackspaceAttachments;
    std::unique_ptr<EngineContext> engineContext;
    juce::OwnedArray<juce::PluginDescription> internalPluginTypes;
    juce::KnownPluginList knownPluginList;
    std::unique_ptr<juce::KnownPluginList::PluginTree> pluginTree;
    int pluginSortMethod = 3;
    juce::ActionBroadcaster actionBroadcaster;
    OSCTargetManager oscTargets;
    juce::StringArray midiInputNames;
    mutable juce::CriticalSection midiInputLock;
    std::map<juce::String, std::shared_ptr<KVMidiOutput>> openMidiOutputs;
    juce::StringArray midiOutputNames;
    mutable juce::CriticalSection midiOutputLock;
    float panelDrawingFactor = 1.0f;
    float masterTrimPosition = -1.0f;
    std::unique_ptr<ActivityIndicatorComponent> midiInLamp, midiOutLamp, thirdLamp;
    std::unique_ptr<VantorKnob> masterTrimKnob;
    std::unique_ptr<MIDIMonitorWindow> midiMonitorWindow;
    std::unique_ptr<RigManager> rigManager;
    std::unique_ptr<SetlistLyricsSongLink> lyricsSongLink;   ///< what the lyrics window follows; outlives it
    std::unique_ptr<KVChordProWindow> chordProWindow;   ///< created on first use
    std::unique_ptr<PluginManager> pluginManager;
    juce::Component::SafePointer<KVSplashScreen> splashScreen;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    juce::LookAndFeel_V1 oldStyleLookAndFeel;
    juce::String instanceName;
    bool firstTime = false, noSave = false;
    bool inForeground = false;
    juce::StringArray excludedMidiInputs, excludedMidiOutputs;
    mutable juce::CriticalSection excludedPortsLock;
    bool portListChanged = false;                  ///< message thread


    Globals();
    ~Globals() override;

    // What option changes do to the running services (the options store calls these).
    void programBankChanged (int bank) override;
    void acceptAnyProgramChangeChanged (bool accept) override;
    void songSelectToProgramChangeChanged (bool enabled, int channel) override;
    void allowedProgramChangeDeviceRemoved (const juce::String& deviceName) override;
    juce::StringArray getAllowedProgramChangeDevices() override;
    std::unique_ptr<juce::XmlElement> createAudioDeviceState() override;

    void openAudioDevice();
    void reportMidiOutputAvailability (const juce::String& name, bool available);
    bool hasActiveOutput() const;
    [[noreturn]] static void endProcess (int exitCode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Globals)
};

//==============================================================================
/** True while Globals::restartAudioSystem runs. */
extern std::atomic<bool> audioRestartInProgress;

//==============================================================================
// The process-wide services that Globals creates but does not own (null outside
// start-up and shut-down).
KorvaneNotificationSystem* getGlobalsNotificationSystem() noexcept;
GigScript* getGigScript() noexcept;
KVTimers* getKVTimers() noexcept;
ScriptCallbackScheduler* getScriptCallbackScheduler() noexcept;
MarkerActionRegistry* getMarkerActionRegistry() noexcept;
GigManager* getGigManager() noexcept;
SetlistCollection* getSetlistCollection() noexcept;
TunerView* getTunerView() noexcept;
/** Creates the tuner view when there is none and switches its tuner mode off. */
TunerView* createTunerView();
/** Switches the tuner view off and deletes it. */
void deleteTunerView();
OSCUtils* getOSCNotificationSender() noexcept;

//==============================================================================
// Accessors of the Globals members (each creates Globals on first use, and returns
// null once Globals has shut down).
juce::AudioDeviceManager* getAudioDeviceManager();
juce::KnownPluginList* getKnownPluginList();
juce::OwnedArray<juce::PluginDescription>* getInternalPluginTypes();
juce::ActionBroadcaster* getActionBroadcaster();
ActivityIndicatorComponent* getMidiInActivityIndicator();
ActivityIndicatorComponent* getMidiOutActivityIndicator();
ActivityIndicatorComponent* getThirdActivityIndicator();
VantorKnob* getMasterTrimKnob();
/** The default look-and-feel as the system's own, or null when it is another class. */
VantorLookAndFeel* getVantorLookAndFeel();
/** True for the default instance (instance name empty or "settings"). */
bool isDefaultInstance();

/** Sets the master trim position (0..1) and the master gain it gives: the trim knob
    shows the position; unless silent, the main window shows the level and
    "MSG_MASTER_TRIM_CHANGED" is sent. An unchanged position changes nothing. */
void setMasterVolume (float position, bool silent);

/** The master gain in dB rounded to 0.1 dB; -100 for silence and below. */
float getMasterVolumeDb();
