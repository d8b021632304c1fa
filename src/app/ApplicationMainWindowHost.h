/*
 * Connects the main window to the running application through the MainWindowHost interface, so the
 * window can be built against that interface alone. Calls run from the window into this class:
 * state queries are const, while actions, and the getters that hand out objects for direct use,
 * are not. Results come back as return values or through reference parameters that the call may
 * fill in.
 */
#pragma once

#include "mainwindow/MainWindowHost.h"

/**
    The running application as the main window sees it: the application object,
    Globals and the services they own behind the main window's seam.

    Threads: message thread (as MainWindowHost).
*/
class ApplicationMainWindowHost : public MainWindowHost
{
public:
    /** The main window's side of the application, on the engine context it is given. */
    explicit ApplicationMainWindowHost (EngineContext& context);

    /* Each method carries override, so a signature changed in MainWindowHost stops this class
       compiling until both agree. */
    juce::String getInstanceName() const override;
    bool isFirstStartOfInstance() const override;
    bool isNoSave() const override;
    bool isShuttingDown() const override;
    bool isBlockingModalComponentActive() const override;
    KorvaneNotificationSystem* getGlobalsBus() override;
    juce::ApplicationCommandManager* getCommandManager() override;
    void quitApplication() override;
    void clearWindowHook() override;
    void windowActivationChanged (juce::Component* window) override;
    void updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds) override;

    juce::StringArray listNamedInstances() override;
    bool isValidInstanceName (const juce::String& name) override;
    bool launchInstance (const juce::String& name, bool firstTime) override;
    bool deleteInstance (const juce::String& name) override;

    /* Objects are handed out as raw pointers, here and in the getters below, so ownership stays on
       the application's side and the type allows null. */
    KVAudioDeviceManager* getDeviceManager() override;
    juce::StringArray getExcludedMidiPorts (bool inputs) const override;
    /* Asking is const and resetting is a separate call, so a query alone does not use up a pending
       refresh. */
    bool isMidiPortListRefreshNeeded() const override;
    void clearMidiPortListRefreshNeeded() override;
    void updateMidiInputDeviceList (const juce::StringArray& names) override;
    void updateMidiOutputDevices (const juce::StringArray& names) override;
    void refreshInternalPluginTypes() override;
    bool isAudioDeviceConnected() const override;
    float getMasterGain() const override;
    void setlistModeChanged (bool enabled) override;
    KVMidiInputCallback* getMidiControlListener() override;

    ActivityIndicatorComponent* getActivityLamp (int index) override;
    juce::Component* getMasterTrimKnob() override;
    juce::DocumentWindow* getMidiMonitorWindow() override;
    juce::DocumentWindow* getLyricsWindow (bool create) override;
    void reportGigLoadError (const juce::String& fileName, const juce::String& error) override;
    void openWebLink (const juce::StringArray& items) override;
    void showRandomHint (bool force) override;
    void checkOscServer() override;
    TunerView* getTunerView (bool create) override;

    bool isRecording() const override;
    void startRecording() override;
    void stopRecording() override;
    int getNumRecordedChannels() const override;
    /* Both arguments are non-const references, so the caller's hour and minute may be changed by
       the call. */
    int runRecordingOptions (int& hour, int& minute) override;
    void showOptionsDialog() override;

    bool noVstPluginsKnown() const override;
    /* The callback is taken by value, so the scan can hold its own copy; whatever it captures has
       to live as long as that copy. */
    bool startPluginScan (std::function<void (const juce::String&, double)> progress) override;
    bool isPluginScanInProgress() const override;
    /* Takes the choices by non-const reference for editing; applyStartupChoices later takes them
       as const. */
    void chooseStartupOptions (StartupChoices& choices) override;
    void initialiseExtensions (bool allowed) override;
    void applyStartupChoices (const StartupChoices& choices) override;
    /* Has the result type and the gigXml parameter of GigTemplateChooser::run, which fills gigXml
       just for templateGig. */
    TemplateChoice chooseGigTemplate (std::unique_ptr<juce::XmlElement>& gigXml) override;
    bool dismissTemplateChooser() override;
    void rebuildChannelStrips() override;
};
