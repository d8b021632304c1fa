#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <stdexcept>

class AudioCallbackHub;
class BlockWindows;
class EngineHost;
class ExtensionEvents;
class GigManager;
class GigScript;
class GigSetlists;
class MidiAssignmentTables;
class MidiPortDirectory;
class RackspaceAttachments;

/**
    Everything the gig and rackspace engine reaches of the rest of the application, as one
    typed object: the audio device manager with the callback hub, the plug-in format
    manager, the broadcaster behind the named-message bus, MIDI learn's tables, the options,
    the block editor windows, and the narrow interfaces the layers above implement
    (EngineHost, MidiPortDirectory, RackspaceAttachments), plus the process-wide state the
    engine shares with them (EngineContext::State).

    The application builds it once while it starts (app/LayerWiring) and hands it by
    constructor to the GigManager, to every RackSpace and to whatever else needs it; tests
    build their own. There is no global instance. Every piece is required: the constructor
    throws EngineContext::MissingPiece naming the first one missing, and the application
    stops start-up with that message. The gig's own parts (GigManager, setlists, gig
    script) are built with the context and attached to it once (attachGig); start-up checks
    them with checkComplete().

    Threads: the pieces are set on the message thread before the engine runs and are not
    changed while rackspaces exist (the options file may be replaced by an options import,
    on the message thread). The State's atomics and the parameter feedback sender may be
    read on any thread, the audio thread included.
*/
class EngineContext
{
public:
    /** Thrown when a required piece is missing; what() names it. */
    struct MissingPiece : std::logic_error
    {
        using std::logic_error::logic_error;
    };

    /** Sends a block's parameter change to the OSC remote client ("/" + handle +
        "/SetParam", index, value); false when it was not queued. Called on the thread that
        reports the change (mostly the audio thread): it must neither allocate nor lock. */
    using ParameterFeedbackSender = bool (*) (const char* handle, int parameterIndex, float value) noexcept;

    /** The pieces the application hands over; all are required. */
    struct Pieces
    {
        juce::AudioDeviceManager* deviceManager = nullptr;
        AudioCallbackHub* callbackHub = nullptr;
        juce::AudioPluginFormatManager* formatManager = nullptr;
        juce::ActionBroadcaster* broadcaster = nullptr;
        MidiAssignmentTables* midiControl = nullptr;
        juce::PropertySet* options = nullptr;
        BlockWindows* blockWindows = nullptr;
        EngineHost* host = nullptr;
        MidiPortDirectory* midiPorts = nullptr;
        RackspaceAttachments* attachments = nullptr;
        ParameterFeedbackSender parameterFeedback = nullptr;
    };

    /** The name of the first missing piece ("deviceManager", ...), empty when none is. */
    static juce::String findMissingPiece (const Pieces&);

    /** Throws MissingPiece when a piece is missing. */
    explicit EngineContext (const Pieces&);
    ~EngineContext();

    //==============================================================================
    /** Process-wide values the engine shares with the layers above it (any thread). */
    struct State
    {
        std::atomic<float> masterGain { 1.0f };               ///< 1.0 = unity; store with EngineContext::setMasterGain
        std::atomic<int> lastProgramChangeNumber { -1 };      ///< from a MIDI input; -1: none yet
        std::atomic<bool> initialising { false };             ///< the application is still starting
        std::atomic<bool> shuttingDown { false };             ///< the application is shutting down
        std::atomic<bool> mainWindowExists { false };         ///< the main window has been created
        std::atomic<bool> scriptingDisabled { false };        ///< scripting switched off for this run
        std::atomic<bool> systemActionsDisabled { false };    ///< the system-actions blocks do nothing for this run
        std::atomic<ExtensionEvents*> extensionEvents { nullptr }; ///< the native extensions, while loaded
        std::atomic<bool> extensionsListenToWidgets { false };     ///< an extension listens to a widget's handle: widget values are told
        int virtualInputChannels = 0;                         ///< audio channels beyond the device's own
        int virtualOutputChannels = 0;
        bool routeVirtualOutputs = false;                     ///< virtual outputs are mixed into the physical ones
        double fallbackSampleRate = 44100.0;                  ///< used for new plug-ins while no device is open
        int fallbackBlockSize = 512;
    };

    State& state() noexcept                                   { return engineState; }
    const State& state() const noexcept                       { return engineState; }

    //==============================================================================
    juce::AudioDeviceManager& getDeviceManager() const noexcept        { return *pieces.deviceManager; }
    AudioCallbackHub& getCallbackHub() const noexcept                   { return *pieces.callbackHub; }
    juce::AudioPluginFormatManager& getFormatManager() const noexcept   { return *pieces.formatManager; }
    juce::ActionBroadcaster& getBroadcaster() const noexcept            { return *pieces.broadcaster; }
    MidiAssignmentTables& getMidiControl() const noexcept               { return *pieces.midiControl; }
    BlockWindows& getBlockWindows() const noexcept                      { return *pieces.blockWindows; }
    EngineHost& getHost() const noexcept                                { return *pieces.host; }
    MidiPortDirectory& getMidiPorts() const noexcept                    { return *pieces.midiPorts; }
    RackspaceAttachments& getAttachments() const noexcept               { return *pieces.attachments; }
    ParameterFeedbackSender getParameterFeedback() const noexcept       { return pieces.parameterFeedback; }

    /** The options file, and replacing it (options import; message thread). */
    juce::PropertySet& getOptions() const noexcept                      { return *pieces.options; }
    void setOptions (juce::PropertySet&);

    //==============================================================================
    /** Attaches the gig's parts, built with this context, once at start-up. */
    void attachGig (GigManager&, GigSetlists&, GigScript&);
    /** The same in two steps, as the application's start-up builds them: the gig and its
        script first, the setlists later. The context is complete once both are done. */
    void attachGig (GigManager&, GigScript&);
    void attachSetlists (GigSetlists&);

    /** Lets go of the setlists before they are deleted (shut-down): from then on
        findSetlists() answers null and getSetlists() throws. */
    void detachSetlists() noexcept;

    /** The gig's parts; throw MissingPiece before attachGig. */
    GigManager& getGig() const;
    GigSetlists& getSetlists() const;
    GigScript& getGigScript() const;

    /** The gig's parts, or null before attachGig (a rackspace built outside a gig, as
        tests do; the application attaches them before it builds the first rackspace). */
    GigManager* findGig() const noexcept                { return gig; }
    GigSetlists* findSetlists() const noexcept          { return setlists; }
    GigScript* findGigScript() const noexcept           { return gigScript; }

    /** Throws MissingPiece naming what start-up has not attached yet. */
    void checkComplete() const;

    //==============================================================================
    /** Setlist mode has one owner: this flag. Only the setlist switching code sets it. */
    bool isSetlistMode() const noexcept                 { return setlistMode.load(); }
    void setSetlistMode (bool on) noexcept              { setlistMode.store (on); }

    //==============================================================================
    /** The open audio device, or null. */
    juce::AudioIODevice* getCurrentDevice() const;

    /** The open device's sample rate (block size), else the fallback. */
    double getSampleRate() const;
    int getBlockSize() const;

    /** Active input (output) channels of the open device, plus the virtual channels. */
    int getNumActiveInputChannels() const;
    int getNumActiveOutputChannels() const;

    /** The names of the device's active input (output) channels, in channel order. */
    juce::StringArray getActiveChannelNames (bool inputs) const;

    /** The lock held around every audio device callback (the device manager's). */
    juce::CriticalSection& getAudioCallbackLock() const;

    /** The lock held around MIDI input dispatch (the device manager's). */
    juce::CriticalSection& getMidiCallbackLock() const;

    /** Stores the master gain after taking and releasing the audio-callback lock, so the
        new value never lands inside a device callback that was already running. */
    void setMasterGain (float gain);

    /** Sends a named message to every bus (any thread). */
    void broadcast (const juce::String& messageName) const;

    /** Option reads (OptionKeys) with the catalogue's default. */
    bool getBoolOption (const char* key) const;
    int getIntOption (const char* key) const;
    juce::String getStringOption (const char* key) const;

    /** The same for a key whose default is computed by the caller (the catalogue has none). */
    juce::String getStringOption (const char* key, const juce::String& computedDefault) const;

    /** True while the attached gig manager reads a gig or rackspace file. */
    bool isLoadingGig() const noexcept   { return gig != nullptr && gigLoading.load(); }

    /** The flag behind isLoadingGig: the gig manager built on this context sets it
        (GigManager::loadingGig) while it reads a file. */
    std::atomic<bool>& gigLoadingFlag() noexcept   { return gigLoading; }

private:
    Pieces pieces;
    State engineState;
    std::atomic<bool> setlistMode { false };
    GigManager* gig = nullptr;
    std::atomic<bool> gigLoading { false };   ///< the gig's flag, read on every widget value
    GigSetlists* setlists = nullptr;
    GigScript* gigScript = nullptr;

    JUCE_DECLARE_NON_COPYABLE (EngineContext)
};
