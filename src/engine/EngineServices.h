#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class AudioCallbackHub;
class BlockWindows;
class ExtensionEvents;
class GigSetlists;
class IOAudioProcessor;
class RackPanelView;
class RackSpace;
class RackSpaceOSCCommands;
class RackSpaceParameterListeners;
class GigManager;
class GigScript;
class KVScriptManager;
class MidiAssignmentTables;

/**
    What the gig and rackspace engine reaches of the rest of the application: the
    audio device manager with the callback hub, the plug-in format manager, the
    broadcaster behind the named-message bus, the MIDI control listener, the setlists,
    the options and a few process-wide flags and values.

    There is one instance per process (getInstance). The application object fills it
    while it starts and empties it while it shuts down; tests fill it with objects of
    their own. Every pointer may be null: the engine then skips what needs it (no
    device: the fallback sample rate and block size are used, no broadcaster: named
    messages are dropped, and so on).

    Threads: the pointers are set on the message thread before the engine runs and are
    not changed while rackspaces exist. The atomics and the master gain may be read on
    any thread, the audio thread included.
*/
class EngineServices
{
public:
    /** The process's instance. */
    static EngineServices& getInstance();

    //==============================================================================
    juce::AudioDeviceManager* deviceManager = nullptr;       ///< the audio and MIDI devices
    AudioCallbackHub* callbackHub = nullptr;                 ///< the one device callback
    juce::AudioPluginFormatManager* formatManager = nullptr; ///< every block is created through it
    juce::ActionBroadcaster* broadcaster = nullptr;          ///< behind the "Globals" bus
    MidiAssignmentTables* midiControlListener = nullptr;     ///< MIDI learn's rackspace tables
    GigManager* gigManager = nullptr;                        ///< the gig document
    GigSetlists* setlists = nullptr;                         ///< the setlists of the gig
    GigScript* gigScript = nullptr;                          ///< the gig-wide script
    juce::PropertySet* options = nullptr;                    ///< the options file
    BlockWindows* blockWindows = nullptr;                    ///< the windows of block editors
    std::atomic<ExtensionEvents*> extensionEvents { nullptr };///< the native extensions, while loaded

    //==============================================================================
    // What the layers above the engine attach to every rackspace they build; a null
    // factory leaves the rackspace without it.

    /** Builds a rackspace's panel view (set by the widgets). */
    std::function<std::unique_ptr<RackPanelView> (RackSpace&)> createPanelView;

    /** Builds a rackspace's OSC commands (set by OSC). */
    std::function<std::unique_ptr<RackSpaceOSCCommands> (RackSpace&)> createOSCCommands;

    /** Builds what carries a rackspace's parameter changes to its widgets (set by MIDI control). */
    std::function<std::unique_ptr<RackSpaceParameterListeners> (RackSpace&)> createParameterListeners;

    /** Builds the editor of an audio input or output block (set by the widgets). */
    std::function<juce::AudioProcessorEditor* (IOAudioProcessor&)> createAudioBlockEditor;

    //==============================================================================
    /** The current song's script in setlist mode, or null; null function: no songs. */
    std::function<KVScriptManager* ()> getCurrentSongScript;

    /** Empties the main window's area that shows a block editor (null: no main window). */
    std::function<void()> emptyMainWindowEditorArea;

    /** Shows a text on the main window's status line (a "###" colour prefix colours it);
        message thread. Null: no status line. */
    std::function<void (const juce::String&)> showStatusMessage;

    /** Closes and reopens the audio device with the same set-up; message thread. */
    std::function<void()> restartAudioSystem;

    /** Sets the master volume control's position (0..1) and the gain it gives. Null:
        the engine sets the master gain itself. */
    std::function<void (float position)> setMasterVolume;

    /** Empties the script log window. */
    std::function<void()> clearScriptLog;

    /** Suspends OSC while a gig file is read or written (true) and resumes it (false);
        message thread. Null: no OSC. */
    std::function<void (bool suspended)> setOSCSuspended;

    /** Sample rate and block size used for new plug-ins while no device is open. */
    double fallbackSampleRate = 44100.0;
    int fallbackBlockSize = 512;

    /** True for a MIDI port the user excluded (input or output); null: none excluded. */
    std::function<bool (const juce::String& deviceName, bool isInput)> isMidiPortDisabled;

    /** The current rig's alias of a MIDI input device, empty when none; null: no rig. */
    std::function<juce::String (const juce::String& deviceName)> getRigAliasForMidiDevice;

    /** True for a MIDI output that is listed now (not excluded); null: no device list,
        every name counts as available. */
    std::function<bool (const juce::String& deviceName)> isMidiOutputAvailable;

    /** Sends a block's parameter change to the OSC remote client ("/" + handle +
        "/SetParam", index, value); false when it was not queued. Called on the thread
        that reports the change (mostly the audio thread): the function must neither
        allocate nor lock. Set by the OSC layer at start-up; null: nothing is echoed. */
    using ParameterFeedbackSender = bool (*) (const char* handle, int parameterIndex, float value) noexcept;
    std::atomic<ParameterFeedbackSender> sendParameterFeedback { nullptr };

    /** Audio channels beyond the device's own (virtual channels). */
    int virtualInputChannels = 0;
    int virtualOutputChannels = 0;
    /** Virtual outputs are mixed into the physical ones. */
    bool routeVirtualOutputs = false;

    /** The master output gain (1.0 = unity), read by the audio output blocks in every
        audio block. Store it with setMasterGain. */
    std::atomic<float> masterGain { 1.0f };

    /** The program number of the last program change from a MIDI input (-1: none yet). */
    std::atomic<int> lastProgramChangeNumber { -1 };

    std::atomic<bool> initialising { false };    ///< the application is still starting
    std::atomic<bool> shuttingDown { false };    ///< the application is shutting down
    std::atomic<bool> setlistMode { false };     ///< setlist mode is on
    std::atomic<bool> mainWindowExists { false };///< the main window has been created
    std::atomic<bool> scriptingDisabled { false };///< scripting switched off for this run
    std::atomic<bool> systemActionsDisabled { false }; ///< the system-actions blocks do nothing for this run

    //==============================================================================
    /** The open audio device, or null. */
    juce::AudioIODevice* getCurrentDevice() const;

    /** The open device's sample rate, else the fallback. */
    double getSampleRate() const;

    /** The open device's buffer size, else the fallback. */
    int getBlockSize() const;

    /** Active input (output) channels of the open device, plus the virtual channels. */
    int getNumActiveInputChannels() const;
    int getNumActiveOutputChannels() const;

    /** The names of the device's active input (output) channels, in channel order. */
    juce::StringArray getActiveChannelNames (bool inputs) const;

    /** The lock held around every audio device callback (the device manager's audio
        callback lock); a private lock while there is no device manager. */
    juce::CriticalSection& getAudioCallbackLock() const;

    /** The lock held around MIDI input dispatch. */
    juce::CriticalSection& getMidiCallbackLock() const;

    /** Stores the master gain after taking and releasing the audio-callback lock, so
        the new value never lands inside a device callback that was already running. */
    void setMasterGain (float gain);

    /** Sends a named message to every bus (any thread); dropped without a broadcaster. */
    void broadcast (const juce::String& messageName) const;

    /** Option reads (OptionKeys) with the catalogue's default; without an options file
        the default itself. */
    bool getBoolOption (const char* key) const;
    int getIntOption (const char* key) const;
    juce::String getStringOption (const char* key) const;

    /** The same for a key whose default is computed by the caller (the catalogue has none). */
    juce::String getStringOption (const char* key, const juce::String& computedDefault) const;

    /** True while the gig manager reads a gig or rackspace file. */
    bool isLoadingGig() const;

private:
    EngineServices() = default;

    mutable juce::CriticalSection fallbackAudioLock, midiCallbackLock;

    JUCE_DECLARE_NON_COPYABLE (EngineServices)
};
