#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ActivityIndicatorComponent;
class EngineContext;
class KorvaneNotificationSystem;
class KVAudioDeviceManager;
class KVMidiInputCallback;
class TunerView;

/**
    What the main window reaches of the application above it: the application object,
    Globals and the services they own (the window layer sits below the application, so
    it owns this interface and the application implements it; see
    app/ApplicationMainWindowHost).

    Every operation has a harmless default, so a window made without an application
    (tests, tools) works with a plain MainWindowHost: no instance name, no lamps,
    nothing to scan; the devices, levels and master gain are read from the engine
    context the host is built with.

    Threads: message thread, except where an operation says otherwise.
*/
class MainWindowHost
{
public:
    explicit MainWindowHost (EngineContext& engineContext) : context (engineContext) {}
    virtual ~MainWindowHost() = default;

    /** The engine context the window and its panels work with. */
    EngineContext& getContext() const noexcept                  { return context; }

    //==============================================================================
    // The application

    /** The named instance this process runs as; empty (or "settings") for the default one. */
    virtual juce::String getInstanceName() const                { return {}; }

    /** True when this is the first start of a named instance ("-firstTime"). */
    virtual bool isFirstStartOfInstance() const                 { return false; }

    /** True when "-nosave" turned the save questions off. */
    virtual bool isNoSave() const                               { return false; }

    /** True once the application's shut-down has begun. */
    virtual bool isShuttingDown() const                         { return false; }

    /** True while a modal component other than a label's editor or a call-out box runs. */
    virtual bool isBlockingModalComponentActive() const
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0;
    }

    /** The "Globals" notification bus (null: none). */
    virtual KorvaneNotificationSystem* getGlobalsBus()          { return nullptr; }

    /** The command manager of the application's commands (null: none). */
    virtual juce::ApplicationCommandManager* getCommandManager()  { return nullptr; }

    /** The application's quit preparation (windows hidden, the main window's state
        saved, extensions unloaded, Globals shut down), followed by the end of the
        message loop. */
    virtual void quitApplication()                              {}

    /** Clears the window hook Globals installs at initialisation. */
    virtual void clearWindowHook()                              {}

    /** Tells the application that a window's active state changed. */
    virtual void windowActivationChanged (juce::Component*)     {}

    /** Shows a start-up step on the splash screen (progress 0..1; the last closes it
        after the given seconds). */
    virtual void updateSplashScreenProgress (const juce::String&, double, double) {}

    //==============================================================================
    // Named instances (names are checked before they reach a path or a command line)

    virtual juce::StringArray listNamedInstances()              { return {}; }
    virtual bool isValidInstanceName (const juce::String&)      { return false; }
    virtual bool launchInstance (const juce::String& /*name*/, bool /*firstTime*/) { return false; }
    virtual bool deleteInstance (const juce::String&)           { return false; }

    //==============================================================================
    // Devices

    /** The audio device manager with the MIDI device layer (null: none). */
    virtual KVAudioDeviceManager* getDeviceManager();

    /** The user's excluded MIDI inputs (inputs true) or outputs. */
    virtual juce::StringArray getExcludedMidiPorts (bool /*inputs*/) const { return {}; }

    /** The flag that forces the next device poll to compare the lists (set when a port
        is excluded or included), and clearing it. */
    virtual bool isMidiPortListRefreshNeeded() const            { return false; }
    virtual void clearMidiPortListRefreshNeeded()               {}

    /** Rebuilds Globals' MIDI input names from the service's names without the
        excluded ones. */
    virtual void updateMidiInputDeviceList (const juce::StringArray&) {}

    /** Opens the listed outputs that are not excluded and closes the others. */
    virtual void updateMidiOutputDevices (const juce::StringArray&)   {}

    /** Fills the list of internal plug-in descriptions again (MIDI blocks per device). */
    virtual void refreshInternalPluginTypes()                   {}

    /** The per-channel peak levels the audio side publishes: output levels (outputs
        true) or input levels. An array shorter than the channel count means 0 for the
        missing channels. */
    virtual void getChannelLevels (bool outputs, juce::Array<float>& levels);

    /** The audio device's CPU load as a fraction (0 without a device). */
    virtual double getCpuUsage() const;

    /** True while the audio interface is connected. */
    virtual bool isAudioDeviceConnected() const                 { return true; }

    /** True while an audio device is open. */
    virtual bool isAudioDeviceOpen() const;

    /** The setlist view was shown (true) or hidden: the application's setlist-mode
        flag follows it. */
    virtual void setlistModeChanged (bool /*enabled*/)          {}

    /** The master gain (linear). */
    virtual float getMasterGain() const;

    /** The master gain in dB rounded to 0.1 dB (-100 for silence). */

    /** The MIDI control listener, registered for every MIDI input at start-up. */
    virtual KVMidiInputCallback* getMidiControlListener()       { return nullptr; }

    //==============================================================================
    // Shared controls and windows owned by Globals

    /** The activity lamps: 0 the MIDI clock lamp, 1 MIDI in, 2 MIDI out (null: none). */
    virtual ActivityIndicatorComponent* getActivityLamp (int)   { return nullptr; }

    /** The master trim knob (null: none). */
    virtual juce::Component* getMasterTrimKnob()                { return nullptr; }

    /** The global MIDI monitor window (null: none). */
    virtual juce::DocumentWindow* getMidiMonitorWindow()        { return nullptr; }

    /** The lyrics and chords window: the one that exists (create false) or a new one. */
    virtual juce::DocumentWindow* getLyricsWindow (bool /*create*/) { return nullptr; }

    /** The process-wide tuner view: the one that exists, or (create) a new hidden one. */
    virtual TunerView* getTunerView (bool /*create*/)           { return nullptr; }

    //==============================================================================
    // Recording

    /** True while a recording runs (the background rackspace has active input recorders). */
    virtual bool isRecording() const                            { return false; }

    /** Starts recording the selected inputs and outputs ("MSG_REC" follows). */
    virtual void startRecording()                               {}

    /** Stops a running recording ("MSG_REC" follows). */
    virtual void stopRecording()                                {}

    /** The number of channels a recording takes: the active inputs and outputs that
        are selected for recording. */
    virtual int getNumRecordedChannels() const                  { return 0; }

    /** Runs the "Recording Options" dialog: 2 starts recording now, 3 schedules a start
        at hour:minute (the page's fields), anything else does nothing. */
    virtual int runRecordingOptions (int& /*hour*/, int& /*minute*/) { return 0; }

    /** Opens the options dialog on its first page (Shift+click on the metronome). */
    virtual void showOptionsDialog()                            {}

    //==============================================================================
    // Plug-ins

    /** True when the plug-in manager exists and no known plug-in's format name holds "VST". */
    virtual bool noVstPluginsKnown() const                      { return false; }

    /** Starts the start-up scan for new or updated plug-ins, which sends
        "MSG_PLUGIN_SCAN_FINISHED" when it is done; false when no scan can run (the
        caller then sends the message itself). progress receives each message and
        fraction. */
    virtual bool startPluginScan (std::function<void (const juce::String&, double)> /*progress*/) { return false; }

    /** True while plug-ins are being scanned. */
    virtual bool isPluginScanInProgress() const                 { return false; }

    //==============================================================================
    // The application frame's services

    /** The one-shot choices of a start-up. */
    struct StartupChoices
    {
        bool loadLastGig = true;
        bool runScripts = true;
        bool loadExtensions = true;
        bool scanPlugins = true;
        bool disableSystemActions = false;
    };

    /** Fills the choices from the options and, with Shift held, lets the performer
        change them for this start (the temporary start-up options). The default
        fills them from the options only. */
    virtual void chooseStartupOptions (StartupChoices& choices);

    /** Applies the choices that outlive the start-up step: the flag that keeps scripts
        from running at start-up and the one that disables the system actions. */
    virtual void applyStartupChoices (const StartupChoices&)    {}

    /** Tells the performer that a gig did not load (nothing for an empty error or a
        cancel by the user). */
    virtual void reportGigLoadError (const juce::String& fileName, const juce::String& error);

    /** Opens a help page of the web redirector with the query items ("cmd=goto",
        "location=<key>"). */
    virtual void openWebLink (const juce::StringArray& /*items*/) {}

    /** Shows a random hint (force: even when the performer turned hints off). */
    virtual void showRandomHint (bool /*force*/)                {}

    /** Loads the native extensions (allowed: the libraries may be loaded). */
    virtual void initialiseExtensions (bool /*allowed*/)        {}

    /** Checks that the OSC server listens when OSC is enabled, reporting a failure. */
    virtual void checkOscServer()                               {}

    /** What the new-gig template chooser decided. */
    enum class TemplateChoice
    {
        templateGig,    ///< a template's gig (in gigXml)
        openExisting,   ///< open an existing gig file instead
        emptyGig,       ///< an empty gig (also when closed without a choice)
        nothing         ///< do nothing
    };

    /** Runs the new-gig template chooser; a template's gig lands in gigXml. Without a
        chooser: an empty gig. */
    virtual TemplateChoice chooseGigTemplate (std::unique_ptr<juce::XmlElement>& /*gigXml*/) { return TemplateChoice::emptyGig; }

    /** Dismisses the template chooser when it is open (result 0); true when it was. */
    virtual bool dismissTemplateChooser()                       { return false; }

    /** Rebuilds the main window's channel strips after a template or gig load. */
    virtual void rebuildChannelStrips()                         {}

protected:
    EngineContext& context;
};
