/*
 * Answers the main window's questions and carries out its commands by handing them to Globals, the
 * application object and free functions. Most methods fetch Globals anew through a helper that may
 * return null, and each of these has a fallback for that case, such as an empty text, false or no
 * action. Recording goes through the gig's background rackspace instead. At start-up,
 * chooseStartupOptions fills a set of choices, of which applyStartupChoices turns two into engine
 * state flags.
 */
#include "app/ApplicationMainWindowHost.h"
#include "extensions/ExternalAPI.h"
#include "options/OptionsDialog.h"
#include "options/OptionsRecording.h"
#include "plugins/PluginManager.h"
#include "osc/OSCServer.h"
#include "engine/NewGigAndLoadErrors.h"
#include "ui/Hints.h"
#include "ui/WebLinks.h"

#include "inspectors/NewGigComponent.h"
#include "app/GlobalOperations.h"
#include "app/Globals.h"
#include "app/KVSplashScreen.h"
#include "app/NamedInstances.h"
#include "app/TheVantorApplication.h"
#include "mainwindow/UIStateQueries.h"
#include "base/AppProperties.h"
#include "base/ApplicationFrame.h"
#include "base/DialogService.h"
#include "base/KorvaneNotificationSystem.h"
#include "engine/BackgroundRackspace.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/IOAudioProcessor.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MIDIMonitorWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowMessages.h"
#include "chordpro/KVChordProWindow.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/TemporaryStartupOptions.h"
#include "widgets/VantorKnob.h"

namespace
{
// Does not create Globals, so the result can be null and callers test it before use.
Globals* globals()
{
    return Globals::getInstanceIfExists();
}

// Null without a gig or without its background rackspace; the recording methods then count as not
// recording and do nothing.
BackgroundRackspace* recordingBackground()
{
    auto* gig = getGigManager();
    return gig != nullptr ? gig->getBackgroundRackspace() : nullptr;
}

// Counts only the bits below channels, so a selection stored for more channels than are active is
// cut off: bits 0, 1 and 5 set with 4 channels give 2. A channel count of 0 gives 0.
int countSelected (const juce::BigInteger& selected, int channels)
{
    int n = 0;
    for (int i = 0; i < channels; ++i)
        if (selected[i])
            ++n;
    return n;
}
} // namespace

//==============================================================================
ApplicationMainWindowHost::ApplicationMainWindowHost (EngineContext& engineContext)
    : MainWindowHost (engineContext)
{
}

juce::String ApplicationMainWindowHost::getInstanceName() const
{
    auto* g = globals();
    return g != nullptr ? g->getInstanceName() : juce::String();
}

bool ApplicationMainWindowHost::isFirstStartOfInstance() const
{
    auto* g = globals();
    return g != nullptr && g->isFirstTime();
}

bool ApplicationMainWindowHost::isNoSave() const
{
    auto* g = globals();
    return g != nullptr && g->isNoSave();
}

bool ApplicationMainWindowHost::isShuttingDown() const
{
    // A static query, so it also answers when no Globals object exists.
    return Globals::isShuttingDown();
}

bool ApplicationMainWindowHost::isBlockingModalComponentActive() const
{
    return ::isBlockingModalComponentActive();
}

KorvaneNotificationSystem* ApplicationMainWindowHost::getGlobalsBus()
{
    return getGlobalsNotificationSystem();
}

juce::ApplicationCommandManager* ApplicationMainWindowHost::getCommandManager()
{
    auto* app = TheVantorApplication::getInstance();
    return app != nullptr ? &app->getCommandManager() : nullptr;
}

void ApplicationMainWindowHost::quitApplication()
{
    if (auto* app = TheVantorApplication::getInstance())
    {
        // Never while a gig loads: the application's own quit request waits for it.
        if (auto* gig = getGigManager(); gig != nullptr && gig->isLoadInProgress())
        {
            // The return keeps prepareForQuit and endMessageLoop from running while the gig is
            // still loading.
            app->systemRequestedQuit();
            return;
        }

        // The preparation comes first, while the message loop has not yet been told to end.
        app->prepareForQuit();
        app->endMessageLoop();
    }
}

void ApplicationMainWindowHost::clearWindowHook()
{
    // Null removes the hook, so later activation changes no longer reach whatever was registered.
    ApplicationFrame::setWindowActivationHook (nullptr);
}

void ApplicationMainWindowHost::windowActivationChanged (juce::Component* window)
{
    ApplicationFrame::windowActivationChanged (window);
}

void ApplicationMainWindowHost::updateSplashScreenProgress (const juce::String& message, double progress, double closeAfterSeconds)
{
    ::updateSplashScreenProgress (message, progress, closeAfterSeconds);
}

//==============================================================================
juce::StringArray ApplicationMainWindowHost::listNamedInstances()
{
    return ::listNamedInstances();
}

bool ApplicationMainWindowHost::isValidInstanceName (const juce::String& name)
{
    return ::isValidInstanceName (name);
}

bool ApplicationMainWindowHost::launchInstance (const juce::String& name, bool firstTime)
{
    // The name is checked first and && stops there, so an invalid name never reaches the launch.
    // False therefore means either a rejected name or a launch that failed.
    return ::isValidInstanceName (name) && launchNewInstance (name, firstTime);
}

bool ApplicationMainWindowHost::deleteInstance (const juce::String& name)
{
    // The same check guards the deletion: an invalid name gives false and nothing is deleted.
    return ::isValidInstanceName (name) && deleteNamedInstance (name);
}

//==============================================================================
KVAudioDeviceManager* ApplicationMainWindowHost::getDeviceManager()
{
    auto* g = globals();
    return g != nullptr ? &g->deviceManager : nullptr;
}

juce::StringArray ApplicationMainWindowHost::getExcludedMidiPorts (bool inputs) const
{
    auto* g = globals();
    if (g == nullptr)
        return {};

    // The returned array is copied before the lock is released, so the caller works on its own
    // list. Returning a reference instead would let the caller read Globals' list without the
    // lock.
    const juce::ScopedLock sl (g->excludedPortsLock);
    return inputs ? g->excludedMidiInputs : g->excludedMidiOutputs;
}

bool ApplicationMainWindowHost::isMidiPortListRefreshNeeded() const
{
    auto* g = globals();
    // Reading leaves the flag set. The caller turns it off with clearMidiPortListRefreshNeeded, so
    // a refresh that is put off is not forgotten.
    return g != nullptr && g->portListChanged;
}

void ApplicationMainWindowHost::clearMidiPortListRefreshNeeded()
{
    if (auto* g = globals())
        g->portListChanged = false;
}

void ApplicationMainWindowHost::updateMidiInputDeviceList (const juce::StringArray& names)
{
    if (auto* g = globals())
        g->updateMidiInputDeviceList (names);
}

void ApplicationMainWindowHost::updateMidiOutputDevices (const juce::StringArray& names)
{
    if (auto* g = globals())
        g->updateMidiOutputDevices (names);
}

void ApplicationMainWindowHost::refreshInternalPluginTypes()
{
    ::refreshInternalPluginTypes();
}

bool ApplicationMainWindowHost::isAudioDeviceConnected() const
{
    auto* g = globals();
    // Without Globals the answer is true, unlike the other queries' false, so that its absence is
    // not taken for a lost audio device.
    return g == nullptr || g->deviceConnected;
}

float ApplicationMainWindowHost::getMasterGain() const
{
    return Globals::getMasterGain();
}

void ApplicationMainWindowHost::setlistModeChanged (bool enabled)
{
    if (auto* g = globals())
        g->setSetlistMode (enabled);
}

KVMidiInputCallback* ApplicationMainWindowHost::getMidiControlListener()
{
    auto* g = globals();
    return g != nullptr ? &g->midiControlListener : nullptr;
}

//==============================================================================
ActivityIndicatorComponent* ApplicationMainWindowHost::getActivityLamp (int index)
{
    auto* g = globals();
    if (g == nullptr)
        return nullptr;

    // The window's lamp numbers map to Globals' members here: 0 is thirdLamp, 1 MIDI in, 2 MIDI
    // out. Another index, such as -1 or 3, gives null, as does a lamp that has not been built.
    switch (index)
    {
        case 0:  return g->thirdLamp.get();
        case 1:  return g->midiInLamp.get();
        case 2:  return g->midiOutLamp.get();
        default: return nullptr;
    }
}

juce::Component* ApplicationMainWindowHost::getMasterTrimKnob()
{
    auto* g = globals();
    return g != nullptr ? g->masterTrimKnob.get() : nullptr;
}

juce::DocumentWindow* ApplicationMainWindowHost::getMidiMonitorWindow()
{
    auto* g = globals();
    return g != nullptr ? g->midiMonitorWindow.get() : nullptr;
}

juce::DocumentWindow* ApplicationMainWindowHost::getLyricsWindow (bool create)
{
    // Only a caller that passes true goes through getChordProWindow. With false, the pointer
    // Globals holds is returned as it is, so merely asking builds no window.
    if (create)
        return getChordProWindow();

    auto* g = globals();
    return g != nullptr ? g->chordProWindow.get() : nullptr;
}

TunerView* ApplicationMainWindowHost::getTunerView (bool create)
{
    // Tested even when create is false: without Globals no view is returned or built.
    if (globals() == nullptr)
        return nullptr;

    // An existing view is preferred, so createTunerView runs only when there is none and the
    // caller asked for one. The :: reaches the free function, which this member's name would
    // otherwise hide.
    if (auto* view = ::getTunerView())
        return view;
    return create ? createTunerView() : nullptr;
}

//==============================================================================
bool ApplicationMainWindowHost::isRecording() const
{
    auto* background = recordingBackground();
    return background != nullptr && background->isRecording();
}

void ApplicationMainWindowHost::startRecording()
{
    auto* background = recordingBackground();
    // A start during a running recording is ignored without a message, so the recording goes on
    // undisturbed.
    if (background == nullptr || background->isRecording())
        return;

    if (background->startRecording())
    {
        juce::Logger::writeToLog ("Recording started in " + background->getRecordingFolder().getFullPathName());
        return;
    }

    // Either side failing is told, not only the inputs.
    const auto problems = background->getRecordingProblems().joinIntoString ("\n");
    // This branch only reports; it stops nothing. After a partial start, isRecording tells whether
    // a recording is running.
    juce::Logger::writeToLog ("Recording did not start completely: " + problems);
    DialogService::showMessage (DialogService::Icon::warning, "Recording", problems);
}

void ApplicationMainWindowHost::stopRecording()
{
    auto* background = recordingBackground();
    // Tested first so that "Recording stopped" is logged only when a recording was running.
    if (background == nullptr || ! background->isRecording())
        return;

    background->stopRecording();
    juce::Logger::writeToLog ("Recording stopped");
}

int ApplicationMainWindowHost::getNumRecordedChannels() const
{
    // Asks for the store without building it; 0 is the answer while there is none.
    auto* store = AppProperties::getInstanceIfCreated();
    if (store == nullptr)
        return 0;

    auto* g = globals();
    if (g == nullptr)
        return 0;

    auto& services = g->getEngineContext();
    // False selects the input channels and true the outputs. Each selection is limited to the
    // channels active now: with all bits set, 2 active inputs and 2 active outputs give 4.
    return countSelected (store->getRecordChannels (false), services.getNumActiveInputChannels())
         + countSelected (store->getRecordChannels (true), services.getNumActiveOutputChannels());
}

void ApplicationMainWindowHost::showOptionsDialog()
{
    // Shift-click on the metronome: the General page, where the metronome is set up.
    ::showOptionsDialog (context, juce::TopLevelWindow::getActiveTopLevelWindow(), 0);
}

int ApplicationMainWindowHost::runRecordingOptions (int& hour, int& minute)
{
    return OptionsRecording::runDialog (context, juce::TopLevelWindow::getActiveTopLevelWindow(), hour, minute);
}

//==============================================================================
bool ApplicationMainWindowHost::noVstPluginsKnown() const
{
    auto* g = globals();
    // Without a plug-in manager nothing is known about the plug-ins, so the method does not claim
    // that VSTs are missing.
    if (g == nullptr || g->getPluginManager() == nullptr)
        return false;

    // The match is case-sensitive and also covers "VST3". One such type is enough for false; an
    // empty list, or one with only AudioUnit types, gives true.
    for (auto& type : g->getKnownPlugins().getTypes())
        if (type.pluginFormatName.contains ("VST"))
            return false;
    return true;
}

bool ApplicationMainWindowHost::startPluginScan (std::function<void (const juce::String&, double)> progress)
{
    auto* g = globals();
    if (g == nullptr || g->getPluginManager() == nullptr)
        return false;

    // The scan's progress stands in front of the main window once a file is examined.
    g->getPluginManager()->setStartupScanWindowOver (getMainWindow());
    // The lambda holds its own copy of progress, so the callback does not depend on this method's
    // parameter. It also adapts the arguments: the manager reports fraction then message, the
    // window expects message then fraction as a double.
    g->getPluginManager()->scanForNewPlugins ([progress] (float fraction, const juce::String& message)
    {
        // An empty std::function throws when called, so a caller that wants no progress may pass
        // one.
        if (progress)
            progress (message, (double) fraction);
    });
    // True says that the scan was handed to the manager, not that it found anything.
    return true;
}

bool ApplicationMainWindowHost::isPluginScanInProgress() const
{
    // The start-up scan runs beside the window and does not hold its commands back.
    auto* g = globals();
    // This test must come before the general one, which on its own could report the start-up scan
    // as in progress and so block the window's commands.
    if (g != nullptr && g->getPluginManager() != nullptr && g->getPluginManager()->isStartupScan())
        return false;
    return PluginManager::isScanInProgress();
}

void ApplicationMainWindowHost::chooseStartupOptions (StartupChoices& choices)
{
    // Shift held as the start-up work begins lets the performer change the choices
    // for this start; the options file is not touched.
    TemporaryStartupOptions record;
    TemporaryStartupOptions::choose (record);

    // All five fields are overwritten, whatever the caller had put in them. Note the change of
    // name: loadExternalLibraries becomes loadExtensions.
    choices.loadLastGig = record.loadLastGig;
    choices.runScripts = record.runScripts;
    choices.loadExtensions = record.loadExternalLibraries;
    choices.scanPlugins = record.scanForNewPlugins;
    choices.disableSystemActions = record.disableSystemActions;
}

void ApplicationMainWindowHost::initialiseExtensions (bool allowed)
{
    // The menus come and go with the libraries.
    if (ExternalAPI::getInstanceIfExists() == nullptr)
        ExternalAPI::initialise (context, allowed, {}, []
        {
            // The window is looked up when the callback runs, not captured, because it may be gone
            // by then. The asynchronous update moves the work to the message loop and merges
            // several triggers into one.
            if (auto* window = getMainWindow())
                window->triggerAsyncUpdate();
        });
}

void ApplicationMainWindowHost::applyStartupChoices (const StartupChoices& choices)
{
    // Neither flag is cleared again during this run. Scripts that load are not
    // compiled automatically; the system-actions blocks do nothing.
    auto* g = globals();

    // The choice and the flag have opposite senses: runScripts false sets scriptingDisabled to
    // true, while runScripts true leaves the flag as it was. The choices about the last gig,
    // extensions and scanning are not handled here.
    if (! choices.runScripts)
        if (g != nullptr)
            g->getEngineContext().state().scriptingDisabled = true;

    if (choices.disableSystemActions)
        if (g != nullptr)
            g->getEngineContext().state().systemActionsDisabled = true;
}

MainWindowHost::TemplateChoice ApplicationMainWindowHost::chooseGigTemplate (std::unique_ptr<juce::XmlElement>& gigXml)
{
    bool openFile = false, emptyGig = false;
    // Replaces whatever gigXml held, so it is null afterwards unless the chooser returned a gig.
    gigXml = ::chooseGigTemplate (context, getMainWindow(), openFile, emptyGig);

    // The results are tested in order of precedence: a returned gig wins over openFile, and
    // openFile over emptyGig. With none of them the chooser gave no choice and the answer is
    // nothing.
    if (gigXml != nullptr)
        return TemplateChoice::templateGig;

    if (openFile)
        return TemplateChoice::openExisting;

    return emptyGig ? TemplateChoice::emptyGig : TemplateChoice::nothing;
}

bool ApplicationMainWindowHost::dismissTemplateChooser()
{
    return NewGigComponent::dismissOpenDialog();
}

void ApplicationMainWindowHost::rebuildChannelStrips()
{
    rebuildMainWindowChannelStrips();
}

void ApplicationMainWindowHost::reportGigLoadError (const juce::String& fileName, const juce::String& error)
{
    // Uses the engine context from Globals rather than the host's own, so without Globals the
    // error is not reported.
    if (auto* g = globals())
        ::reportGigLoadError (g->getEngineContext(), fileName, error);
}

void ApplicationMainWindowHost::openWebLink (const juce::StringArray& items)
{
    ::openWebLink (items);
}

void ApplicationMainWindowHost::checkOscServer()
{
    // Checks a server that already exists; this call never creates one.
    if (auto* server = OSCServer::getInstanceIfExists())
        server->checkListening();
}

void ApplicationMainWindowHost::showRandomHint (bool force)
{
    ::showRandomHint (force);
}
