#pragma once

#include "midi/KVAudioDeviceManager.h"
#include "midicontrol/MIDIControlListener.h"
#include "osc/OSCTargetManager.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>

class ActivityIndicatorComponent;
class AudioCallbackHub;
class GigManager;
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

    Threads: initialise and shutdown run on the message thread. getInstance and the
    accessors may be called from any thread once Globals exists. The device manager's
    audio-callback lock is the "Globals audio lock", its MIDI-callback lock the
    "Globals MIDI lock"; the MIDI input names and the MIDI output names (with the open
    outputs) have locks of their own.
*/
class Globals : public juce::ChangeListener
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

    /** Builds every shared service in order. Message thread, once. Without any audio
        device the process ends (exit code 1) after an error box. */
    void initialise();

    /** Takes the services down in order and deletes Globals. Message thread, once. */
    static void shutdown();

    /** Copies the runtime options into the process-wide RuntimeFlags. */
    static void loadRuntimeFlags();

    /** Reads the excluded MIDI ports from "disabledMIDIDevices". */
    void loadDisabledMidiPorts();

    /** Writes the excluded MIDI ports to "disabledMIDIDevices" and saves. */
    void saveDisabledMidiPorts();

    /** True when the name is an excluded input (isInput) or output. */
    bool isMidiPortDisabled (const juce::String& name, bool isInput) const;

    /** Called by the system's windows when their active state changes. */
    void windowActivationChanged (juce::Component* window);

    /** Handles change messages of the known plug-in list and the device manager. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** The linear gain for a trim position 0..1, and back (+6 dB at the top). */
    static float trimPositionToGain (float position) noexcept;
    static float gainToTrimPosition (float gain) noexcept;

    /** Lets a test process run another start-up after a complete shut-down. */
    static void resetAfterShutdownForTesting() noexcept;

    //==============================================================================
    KVAudioDeviceManager deviceManager;
    std::unique_ptr<AudioCallbackHub> callbackHub;   ///< the one device callback, which plays the rackspaces
    juce::AudioPluginFormatManager formatManager;
    juce::AudioDeviceManager::AudioDeviceSetup lastDeviceSetup;
    bool deviceConnected = false;
    MIDIControlListener midiControlListener;
    juce::AudioDeviceManager::LevelMeter::Ptr outputLevelMeter, inputLevelMeter;
    juce::OwnedArray<juce::PluginDescription> internalPluginTypes;
    juce::KnownPluginList knownPluginList;
    std::unique_ptr<juce::KnownPluginList::PluginTree> pluginTree;
    int pluginSortMethod = 3;
    juce::ActionBroadcaster actionBroadcaster;
    OSCTargetManager oscTargets;
    juce::StringArray midiInputNames;
    mutable juce::CriticalSection midiInputLock;
    std::map<juce::String, std::unique_ptr<juce::MidiOutput>> openMidiOutputs;
    juce::StringArray midiOutputNames;
    mutable juce::CriticalSection midiOutputLock;
    float panelDrawingFactor = 1.0f;
    float masterGain = 1.0f;                       ///< written under the audio lock
    float masterTrimPosition = -1.0f;
    int virtualInputChannels = 0, virtualOutputChannels = 0;
    bool routeVirtualOutputs = false;
    std::unique_ptr<ActivityIndicatorComponent> midiInLamp, midiOutLamp, thirdLamp;
    std::unique_ptr<VantorKnob> masterTrimKnob;
    std::unique_ptr<MIDIMonitorWindow> midiMonitorWindow;
    std::unique_ptr<RigManager> rigManager;
    bool setlistMode = false;
    std::unique_ptr<PluginManager> pluginManager;
    juce::Component::SafePointer<KVSplashScreen> splashScreen;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    juce::LookAndFeel_V1 oldStyleLookAndFeel;
    juce::String instanceName;
    bool firstTime = false, noSave = false;
    bool inForeground = false;
    juce::StringArray excludedMidiInputs, excludedMidiOutputs;
    mutable juce::CriticalSection excludedPortsLock;
    bool portListChanged = false;

private:
    Globals();
    ~Globals() override;

    void openAudioDevice();
    bool hasActiveOutput() const;
    [[noreturn]] static void endProcess (int exitCode);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Globals)
};

//==============================================================================
/** True while Globals::initialise runs (rackspaces built meanwhile skip their OSC set-up). */
extern std::atomic<bool> globalsInitialising;

/** True once shut-down has begun; posted work that would touch windows is dropped. */
extern std::atomic<bool> shuttingDown;

/** True while an open-file chooser is showing. */
extern std::atomic<bool> fileChooserShowing;

/** The window-activation hook that the system's windows call when their active state
    changes (set by Globals::initialise, cleared by shut-down). */
extern std::function<void (juce::Component*)> windowActivationHook;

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

/** Sets the master trim position (0..1) and the master gain it gives. */
void setMasterVolume (float position, bool silent);
