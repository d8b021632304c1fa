/*
 * Builds, links and takes apart what the running application shares: audio and MIDI devices, the
 * plug-in list, the engine context, the gig with its script, and the setlists. initialise() works
 * on the message thread in a fixed order: devices before the context, the context before the gig
 * and its rackspaces, the setlists after those. shutdown() goes the other way, so that users
 * disappear before what they use. Some services sit in atomic pointers read through free
 * functions, which give null while a service is absent; the rest belong to the single Globals
 * object. Master gain, setlist mode and virtual channels live in the context, and Globals passes
 * reads and writes on to it.
 */
#include "app/Globals.h"
#include "base/XmlFileReader.h"
#include "ui/WindowStacking.h"

#include "app/GlobalOperations.h"
#include "app/GlobalsMidiControlHost.h"
#include "app/GlobalsScriptHostServices.h"
#include "app/ApplicationGigScript.h"
#include "app/GlobalsScriptSystemServices.h"
#include "app/SetlistLyricsSongLink.h"
#include "app/KVSplashScreen.h"
#include "app/LayerWiring.h"
#include "app/TheVantorApplication.h"
#include "mainwindow/UIStateQueries.h"
#include "base/AppProperties.h"
#include "base/ApplicationFrame.h"
#include "base/DialogService.h"
#include "base/ProgramChangeKey.h"
#include "base/SafeFileWriter.h"
#include "base/KorvaneNotificationSystem.h"
#include "base/LifecycleTrace.h"
#include "base/NotificationNames.h"
#include "base/RuntimeFlags.h"
#include "chordpro/KVChordProWindow.h"
#include "engine/AudioCallbackHub.h"
#include "engine/BackgroundRackspace.h"
#include "engine/GigManager.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/InternalPluginFormat.h"
#include "internalplugins/streamingplayer/actions/MarkerActionRegistry.h"
#include "internalplugins/TunerView.h"
#include "mainwindow/MIDIMonitorWindow.h"
#include "midi/MIDIMessageSender.h"
#include "midicontrol/KVKeyboardMacroManager.h"
#include "midicontrol/MidiMonitorSink.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "midicontrol/RigManager.h"
#include "midicontrol/RigManagerWindow.h"
#include "osc/OSCServer.h"
#include "osc/OSCUtils.h"
#include "osc/WidgetOSCConnection.h"
#include "plugins/KnownPluginSettings.h"
#include "plugins/PluginManager.h"
#include "plugins/VantorPluginScanner.h"
#include "pluginwindows/PluginWindow.h"
#include "scripthost/GigScript.h"
#include "scriptsystem/SystemFunctionCatalogue.h"
#include "script/vm/KVTimers.h"
#include "script/vm/ScriptCallbackScheduler.h"
#include "script/vm/TapTempoDetector.h"
#include "setlist/SetlistCollection.h"
#include "ui/ActivityIndicatorComponent.h"
#include "ui/ApplicationUndoManager.h"
#include "ui/VantorLookAndFeel.h"
#include "widgets/VantorKnob.h"
#include "base/OptionReads.h"
#include "script/vm/RuntimeEngine.h"

#include <cmath>
#include <cstdlib>
#include <iostream>

std::atomic<bool> audioRestartInProgress { false };

namespace
{
// The owner under which the tap-tempo detector hears of rackspace switches.
int tapTempoSubscriber = 0;

// Set by getInstance() once the constructor has returned and cleared by shutdown() before the
// object is deleted, so a reader does not get the pointer while the constructor or destructor
// runs.
std::atomic<Globals*> globalsInstance { nullptr };
// Raised by shutdown() and kept up, so a late getInstance() answers null. Without it, a call made
// while the last objects go would build a second Globals.
std::atomic<bool> globalsShutDown { false };

// The process-wide services that Globals creates without owning them (the "Globals"
// bus is kept by KorvaneNotificationSystem).
std::atomic<GigScript*> gigScript { nullptr };
std::atomic<GlobalsScriptHostServices*> scriptHostServices { nullptr };
std::atomic<GlobalsScriptSystemServices*> scriptSystemServices { nullptr };
// A plain object rather than a pointer: it is there for the whole process, and only its link to
// the MIDI control listener is made in initialise() and undone in shutdown().
GlobalsMidiControlHost midiControlHost;
std::atomic<KVTimers*> kvTimers { nullptr };
std::atomic<ScriptCallbackScheduler*> scriptCallbackScheduler { nullptr };
std::atomic<MarkerActionRegistry*> markerActionRegistry { nullptr };
std::atomic<GigManager*> gigManager { nullptr };
std::atomic<SetlistCollection*> setlistCollection { nullptr };
std::atomic<TunerView*> tunerView { nullptr };
std::atomic<OSCUtils*> oscNotificationSender { nullptr };

// The pointer is emptied before the object is deleted, so code that runs from the destructor and
// asks the matching getter finds null instead of a half-destroyed object. An empty pointer may be
// passed, since deleting null does nothing.
template <typename T>
void deleteService (std::atomic<T*>& pointer)
{
    delete pointer.exchange (nullptr);
}

// +6 dB at the top of the trim range.
const float trimRange = std::pow (10.0f, 0.3f);

juce::Colour darkened (juce::Colour c)
{
    // Each colour channel multiplied by 1/1.4 and truncated.
    auto scale = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v / 1.4f); };
    return juce::Colour (scale (c.getRed()), scale (c.getGreen()), scale (c.getBlue()), c.getAlpha());
}
} // namespace

// The getters in this block only read a pointer and create nothing. They give null before
// initialise() has reached the service and again after shutdown() has deleted it, so callers have
// to test the result.
KorvaneNotificationSystem* getGlobalsNotificationSystem() noexcept { return KorvaneNotificationSystem::getGlobalsBus(); }
GigScript* getGigScript() noexcept                                 { return gigScript.load(); }
KVTimers* getKVTimers() noexcept                                   { return kvTimers.load(); }
ScriptCallbackScheduler* getScriptCallbackScheduler() noexcept     { return scriptCallbackScheduler.load(); }
MarkerActionRegistry* getMarkerActionRegistry() noexcept           { return markerActionRegistry.load(); }
GigManager* getGigManager() noexcept                               { return gigManager.load(); }
SetlistCollection* getSetlistCollection() noexcept                 { return setlistCollection.load(); }
TunerView* getTunerView() noexcept                                 { return tunerView.load(); }

// Builds the view on the first call and reuses it afterwards; in both cases tuner mode is off on
// return. The engine context must exist, as the view is constructed with it, which is why
// initialise() calls this after the context is complete.
TunerView* createTunerView()
{
    if (tunerView.load() == nullptr)
        tunerView = new TunerView (Globals::getInstance()->getEngineContext());
    tunerView.load()->setTunerMode (false);
    return tunerView.load();
}

// Tuner mode is switched off while the view still exists, then the view is deleted. Without a view
// both steps do nothing.
void deleteTunerView()
{
    if (auto* view = tunerView.load())
        view->setTunerMode (false);
    deleteService (tunerView);
}
OSCUtils* getOSCNotificationSender() noexcept                      { return oscNotificationSender.load(); }

//==============================================================================
Globals* Globals::getInstance()
{
    if (auto* g = globalsInstance.load())
        return g;

    // Once shut down, nothing may build a new, empty Globals behind the system's back.
    if (globalsShutDown.load())
        return nullptr;

    // The first call comes from the message thread during start-up, before any other
    // thread exists, so there is no race to create the object.
    auto* g = new Globals();
    // The pointer is stored only after the constructor has finished. Code in the constructor must
    // therefore not call getInstance(): it would still find null and start building another
    // Globals.
    globalsInstance = g;
    KorvaneNotificationSystem::setGlobalsBroadcaster (&g->getBroadcaster());
    return g;
}

// Unlike getInstance(), this does not create the object, so callbacks that may run early or late
// can ask without side effects.
Globals* Globals::getInstanceIfExists() noexcept
{
    return globalsInstance.load();
}

juce::ActionBroadcaster* Globals::getActionBroadcasterIfExists() noexcept
{
    auto* g = globalsInstance.load();
    return g != nullptr ? &g->getBroadcaster() : nullptr;
}

// True from the last steps of shutdown() on. isShuttingDown() turns true earlier, as soon as
// shutdown() starts, provided the engine context was built.
bool Globals::hasShutDown() noexcept
{
    return globalsShutDown.load();
}

// Lowers the flag so that the next getInstance() builds a fresh object within the same process.
// shutdown() must have run first; the assertion checks that no instance is left.
void Globals::resetAfterShutdownForTesting() noexcept
{
    jassert (globalsInstance.load() == nullptr);
    globalsShutDown = false;
}

// Covers two stages: the context's flag while shutdown() is taking things apart, and the static
// flag once the object, and the context with it, is going. Before initialise() has built a context
// the answer is false.
bool Globals::isShuttingDown() noexcept
{
    if (globalsShutDown.load())
        return true;

    auto* g = globalsInstance.load();
    return g != nullptr && g->engineContext != nullptr && g->engineContext->state().shuttingDown.load();
}

// Does very little, because the object is not yet reachable through getInstance(); devices,
// windows and services wait for initialise().
Globals::Globals()
{
    LifecycleTrace::created ("Globals");
    bubble = std::make_unique<juce::BubbleMessageComponent> (150);
    getAppProperties().setEffects (this);
}

Globals::~Globals()
{
    // The first step takes back the pointer to this object given in the constructor, so that a
    // changed option no longer reaches members that are about to go.
    getAppProperties().setEffects (nullptr);
    midiInLamp.reset();
    midiOutLamp.reset();
    thirdLamp.reset();
    // The sink holds a plain pointer to the window, so it is cleared before the window is deleted.
    // The comparison leaves a monitor that someone else has installed in place.
    if (MidiMonitorSink::getGlobalMonitor() == midiMonitorWindow.get())
        MidiMonitorSink::setGlobalMonitor (nullptr);
    midiMonitorWindow.reset();
    pluginManager.reset();
    if (chordProWindow != nullptr)
        chordProWindow->setVisible (false);
    chordProWindow.reset();
    masterTrimKnob.reset();
    rigManager.reset();
    excludedMidiInputs.clear();
    excludedMidiOutputs.clear();
    instanceName = {};
    bubble.reset();

    LifecycleTrace::deleted ("Globals");
}

//==============================================================================
void Globals::initialise()
{
    // Later steps rely on earlier ones: the bus exists before anything subscribes, the disabled
    // ports are known before ports are opened, and the context is assembled from members made
    // above it. Before moving a step, check which pointers it takes.
    JUCE_ASSERT_MESSAGE_THREAD
    wireLayers();

    auto& options = getAppProperties();
    auto* file = options.getPropertiesFile();

    // Not owned by a member: the pointer goes to KorvaneNotificationSystem, and shutdown() fetches
    // it back from there to delete it. As a listener of the broadcaster, the bus receives the
    // action messages sent through it.
    auto* bus = new KorvaneNotificationSystem ("Globals");
    KorvaneNotificationSystem::setGlobalsBus (bus);
    actionBroadcaster.addActionListener (bus);

    splashScreen = new KVSplashScreen (options.getScanPluginsOnStart());

    noSave = false;
    firstTime = false;
    instanceName = {};
    setVirtualChannels (0, 0, false);

    midiMonitorWindow = std::make_unique<MIDIMonitorWindow>();
    MidiMonitorSink::setGlobalMonitor (midiMonitorWindow.get());

    // May show dialogs and may end the process. Once it returns, an audio device is open, and the
    // callback hub can be built on the device manager.
    openAudioDevice();
    callbackHub = std::make_unique<AudioCallbackHub> (deviceManager);

    lastDeviceSetup = deviceManager.getAudioDeviceSetup();
    deviceConnected = true;
    // The device's meters are the callback hub's. The device manager meters only while
    // someone holds its level getters (its device selector does while it shows them).

    loadDisabledMidiPorts();
    portListChanged = false;
    deviceManager.updateJackMidiPorts();

    {
        const juce::ScopedLock sl (midiInputLock);
        for (auto& name : deviceManager.getMidiInputDeviceNames())
        {
            // Relies on loadDisabledMidiPorts() having run above; with empty exclusion lists the
            // ports the user has switched off would be opened too.
            if (isMidiPortDisabled (name, true))
                continue;
            midiInputNames.add (name);
            deviceManager.setMidiInputEnabled (name, true);
        }
    }
    {
        const juce::ScopedLock sl (midiOutputLock);
        const auto names = deviceManager.getMidiOutputDeviceNames();
        // Counts by index because openMidiOutput() takes the position in the full device list,
        // skipped ports included. With ports A, B and C and B disabled, C must still be opened as
        // index 2, not 1.
        for (int index = 0; index < names.size(); ++index)
        {
            if (isMidiPortDisabled (names[index], false))
                continue;
            midiOutputNames.add (names[index]);
            // The map is keyed by name, so a second port of the same name finds the entry of the
            // first and is not opened.
            if (openMidiOutputs.find (names[index]) == openMidiOutputs.end())
                openMidiOutputs[names[index]] = deviceManager.openMidiOutput (index);
        }
    }
    LifecycleTrace::note ("MIDI ports opened");

    rigManager = std::make_unique<RigManager>();
    rigManager->markAsApplicationSetup();
    if (auto rigs = parseXmlOption (*file, OptionKeys::rig_setup))
        rigManager->restoreFromXml (*rigs);
    // Comes after the stored rigs are restored, because the list of clock inputs is taken from
    // them.
    deviceManager.setMidiInputsRespondingToClock (rigManager->getInputsRespondingToMidiClock());

    if (auto targets = parseXmlOption (*file, OptionKeys::OSC_TARGET_DEFINITION_LIST))
        oscTargets.restoreFromXml (*targets);

    // The format manager takes ownership of the formats, so they are not deleted here. They are
    // registered before the plug-in manager and the engine context receive the format manager.
    formatManager.addFormat (new juce::VSTPluginFormat());
    formatManager.addFormat (new juce::VST3PluginFormat());
    formatManager.addFormat (new InternalPluginFormat());

    // The list is stored with the performer's settings of each plug-in (enabled,
    // delayed loading, user keywords); a list JUCE wrote reads with the defaults.
    // A damaged list is kept in a file of its own before anything can save over it.
    const auto listText = file->getValue (OptionKeys::pluginList);

    if (const auto read = KnownPluginSettings::getInstance().recreateListFromText (knownPluginList, listText); read.failed())
    {
        const auto kept = file->getFile().getSiblingFile ("DamagedPluginList.xml");
        // The sentence that names the file is added only when the write succeeded, so the message
        // does not point the user to a copy that is not there.
        const auto message = read.getErrorMessage()
                             + (SafeFileWriter::write (kept, listText).wasOk() ? "\nIts text was kept in " + kept.getFullPathName() : juce::String())
                             + "\nScan for plug-ins to list them again.";
        juce::Logger::writeToLog (message);
        // The dialog is posted to the message loop, so start-up goes on without waiting for an
        // answer. The text is captured by value because this block has ended by the time the
        // dialog appears.
        juce::MessageManager::callAsync ([message]
        {
            DialogService::showMessage (DialogService::Icon::warning, "Plugin list not read", message);
        });
    }
    pluginSortMethod = OptionKeys::readInt (*file, OptionKeys::pluginSortMethod);
    pluginTree = juce::KnownPluginList::createTree (knownPluginList.getTypes(), juce::KnownPluginList::sortByManufacturer);
    // Added after the stored list has been read. Registered earlier, this object would be told of
    // the reading as a change and would write the list straight back.
    knownPluginList.addChangeListener (this);
    knownPluginList.setCustomScanner (std::make_unique<VantorPluginScanner>());

    midiInLamp = std::make_unique<ActivityIndicatorComponent> (juce::Colour (0xff228b22), juce::Colour (0xff555555), juce::Colour (0xff555555));
    midiOutLamp = std::make_unique<ActivityIndicatorComponent> (darkened (juce::Colour (0xffffa500)), juce::Colour (0xff555555), juce::Colour (0xff555555));
    thirdLamp = std::make_unique<ActivityIndicatorComponent> (darkened (juce::Colour (0xffffff00)), juce::Colour (0xff333333), juce::Colour (0xff555555));

    masterTrimKnob = std::make_unique<VantorKnob> (nullptr, 13);
    masterTrimKnob->setWidgetTooltip (juce::String ("Trim global output levels.\nDouble click to reset to 0dB") + "`" + "Vavod Ivo Verid");
    masterTrimKnob->setAuxiliaryLabelsVisible (false);
    masterTrimKnob->setLookValues (0.76f, juce::Colour (0xffff0000), juce::Colour (0xff4682b4), 7.0f, 0.6f);
    // Unity gain lies at about 0.707 of the knob's travel, not at the top: (1 / 1.995) to the
    // power (1 / 1.995). The same position is the starting value and the double-click target, and
    // it agrees with the master gain of 1.0 set in the context further down.
    const float zeroDbPosition = gainToTrimPosition (1.0f);
    masterTrimKnob->setWidgetValue (zeroDbPosition, false);
    masterTrimKnob->setResetValue (zeroDbPosition);
    masterTrimKnob->setValueChangedCallback ([] (float position) { setMasterVolume (position, false); });

    actionBroadcaster.addActionListener (&midiControlListener);

    pluginManager = std::make_unique<PluginManager> (formatManager, knownPluginList,
                                                     file->getFile().getSiblingFile ("RecentlyCrashedPluginsList"),
                                                     file);
    // The panel is looked up for each message instead of being captured, since the plug-in manager
    // exists before the main panel does.
    pluginManager->onStatusMessage = [] (const juce::String& text)
    {
        if (auto* panel = getMainPanel())
            panel->addLogMessage (text, true);
    };
    // A double click in the plug-in manager inserts into the rackspace being edited.
    pluginManager->onInsertPlugin = [] (const KVPluginDescription& description)
    {
        auto* panel = getMainPanel();
        auto* gig = getGigManager();
        if (panel == nullptr || gig == nullptr)
            return;

        // The double click follows what is being edited: the global rackspace while it is
        // selected, otherwise the current one. Either may be missing, in which case nothing is
        // inserted.
        RackSpace* rackspace = isGlobalRackspaceSelected() ? gig->getGlobalRackspace() : gig->getCurrentRackspace (false);
        if (rackspace == nullptr)
            return;

        rackspace->addPlugin (description);
        panel->showRightPaneTab (1);
        if (auto* top = panel->getTopLevelComponent())
            top->toFront (true);
    };

    // The built-in system functions and object types, and what the script hosts reach
    // of the application, before the first script compiles.
    SystemFunctionCatalogue::installAsSystemFunctionSource();
    scriptHostServices = new GlobalsScriptHostServices();
    scriptSystemServices = new GlobalsScriptSystemServices();

    auto* script = new ApplicationGigScript();
    gigScript = script;
    script->onSourceEdited = []
    {
        if (auto* gig = getGigManager())
            gig->markDocumentChanged();
    };
    // From here on incoming MIDI can reach the script object. shutdown() removes the interceptor
    // before it deletes the script.
    deviceManager.setMidiInputInterceptor (script);
    KVAudioDeviceManager::setOutgoingMidiMonitor (logOutgoingMidiToMonitor);
    // This lookup and the next one capture this object, so shutdown() has to replace both with
    // null before the object is deleted.
    MIDIMessageSender::setOutputLookup ([this] (const juce::String& name) { return getSharedMidiOutputDevice (name); });
    MIDIMessageSender::setOSCTargetLookup ([this] (const juce::String& name, juce::String& address, int& port)
                                           { return oscTargets.lookupTarget (name, address, port); });
    WidgetOSCConnection::getInstance().setTargets (&oscTargets);
    bus->subscribe (NotificationNames::midiDeviceListChanged, script, [script]
                    {
                        // Ports that come or go while the main window is still starting do not
                        // trigger a compile; after that, a changed port list compiles the gig
                        // script again.
                        if (auto* mainWindow = getMainWindow())
                            if (mainWindow->isStartupComplete())
                            {
                                KVScriptManager::CompileResult result;
                                script->compile (result, true);
                            }
                    });
    bus->subscribe (NotificationNames::undoUnsupported, script, [] { clearApplicationUndoHistory(); });

    kvTimers = new KVTimers();
    KVTimers::setInstance (kvTimers.load());
    scriptCallbackScheduler = new ScriptCallbackScheduler();
    markerActionRegistry = new MarkerActionRegistry();

    KnownPluginSettings::getInstance().setScannedList (&knownPluginList);
    midiControlListener.attachHost (midiControlHost);

    {
        // The engine context: built once, here, from the pieces above; a piece left out
        // stops start-up with a message naming it.
        EngineContext::Pieces pieces;
        // The pieces are plain pointers, several of them to members of this object, so the context
        // must not be used once Globals is gone.
        pieces.deviceManager = &deviceManager;
        pieces.callbackHub = callbackHub.get();
        pieces.formatManager = &formatManager;
        pieces.broadcaster = &actionBroadcaster;
        pieces.midiControl = &midiControlListener;
        pieces.options = file;
        pieces.blockWindows = &PluginWindow::getBlockWindows();
        pieces.host = &engineHost;
        pieces.midiPorts = &midiPortDirectory;
        pieces.attachments = &rackspaceAttachments;
        pieces.parameterFeedback = &SubsystemRackspaceAttachments::sendParameterFeedback;

        engineContext = assembleEngineContext (pieces);
        // endProcess() does not return, and the lines below depend on that: they dereference the
        // context without testing it again.
        if (engineContext == nullptr)
            endProcess (1);

        engineHost.attach (*engineContext);
        script->attachContext (*engineContext);
        midiControlListener.attachContext (*engineContext);
        KVKeyboardMacroManager::getInstance().attachContext (*engineContext);
        // Stays true while the rackspaces and setlists are created and is lowered once the context
        // has been found complete, so code that reads it can tell start-up from normal running.
        engineContext->state().initialising = true;
        // Matches the knob, which was placed at its 0 dB position above without going through
        // setMasterVolume().
        engineContext->state().masterGain = 1.0f;

        // The internal blocks' menu, with the MIDI ports the context lists.
        InternalPluginFormat temporaryFormat;
        temporaryFormat.getAllTypes (internalPluginTypes, *engineContext);
    }

    // The gig and its script are attached to the context before the first rackspace
    // exists; the setlists follow in their place of the start-up order below.
    auto* gig = new GigManager (*engineContext);
    // Stored before the rackspaces are created, so that code run by their creation already gets
    // the gig from getGigManager().
    gigManager = gig;
    engineContext->attachGig (*gig, *script);

    gig->recreateBackgroundRackspace();
    gig->setMetronomeActive (options.getMetronomeActive());

    gig->recreateGlobalRackspace (-1);

    if (! options.customisationLoaded)
    {
        gig->addNewRackspace ("First Rack Space", true);
        // Adding the first rackspace counts as an edit; clearing the flag keeps an untouched new
        // gig from looking changed.
        gig->setChangedFlag (false);
    }

    // Taps set the gig's tempo, stored; a switch to another rackspace starts a new series.
    TapTempoDetector::getTempoAccess().get = [gig] { return gig->getCurrentTempo(); };
    // This lambda and the one above hold a plain pointer to the gig. shutdown() empties both
    // before it deletes the gig manager.
    TapTempoDetector::getTempoAccess().set = [gig] (double bpm) { gig->setTempo ((float) bpm, false); };
    setTapTempoAlgorithm (OptionKeys::readInt (*file, OptionKeys::tapTempoAlgorithm));

    if (auto* detector = getTapTempoDetector())
        detector->setSensitivity (OptionKeys::readReal (*file, OptionKeys::tapTempoResetSensitivity));

    bus->subscribe (NotificationNames::rackSpaceSwitched, &tapTempoSubscriber, [] { resetTapTempo(); });

    {
        int channel = OptionKeys::readInt (*file, OptionKeys::songSelectToProgramChangeMidiChannel);
        // A stored value outside the MIDI channels 1 to 16 becomes channel 1: 0 and 17 both give
        // 1, while 16 is kept.
        if (channel < 1 || channel > 16)
            channel = 1;
        deviceManager.setSongSelectToProgramChange (OptionKeys::readBool (*file, OptionKeys::songSelectToProgramChange), channel);
    }

    for (int action : AppProperties::getGlobalActionOrder())
        midiControlListener.restoreGlobalActionAssignment (options, action);

    loadRuntimeFlags();

    {
        auto allowed = parseXmlOption (*file, OptionKeys::acceptPCFrom);
        // The XML is parsed before the lock is taken, so the MIDI callback is held up only while
        // the names are copied. The lock covers the device list and the accept-any switch
        // together, so a callback does not see one updated without the other.
        const juce::ScopedLock sl (deviceManager.getMidiCallbackLock());

        if (allowed != nullptr && allowed->hasTagName ("ALLOWED_MIDI_PC_DEV"))
            for (auto* device : allowed->getChildWithTagNameIterator ("DEVICE"))
                deviceManager.allowedProgramChangeDevices.addIfNotAlreadyThere (device->getStringAttribute ("name"));

        deviceManager.acceptAnyProgramChange = OptionKeys::readBool (*file, OptionKeys::acceptAnyPCMessages);
    }

    setlistCollection = new SetlistCollection (*engineContext, "Song", "Setlist");
    engineContext->attachSetlists (*setlistCollection.load());
    // The gig and the setlists are attached after the context was assembled, so
    // assembleEngineContext() could not vouch for them. This second check runs when both should be
    // in place.
    if (! checkEngineContextComplete (*engineContext))
        endProcess (1);

    createTunerView();

    engineContext->state().initialising = false;

    OSCServer::getInstance (*engineContext);
    if (oscNotificationSender.load() == nullptr)
        oscNotificationSender = new OSCUtils();

    RuntimeFlags::tooltipsDisabled = options.getDisableAllTooltips();

    // What scripts of this run may use and how their log lines read.
    if (auto* file = options.getPropertiesFile())
    {
        RuntimeEngine::setTemporaryMemoryLimitMB (OptionKeys::readInt (*file, OptionKeys::KVScript_TemporaryMemoryLimitMB));
        RuntimeEngine::setPrefixLogEntriesWithOwnerName (OptionKeys::readBool (*file, OptionKeys::KVScript_PrefixLogEntriesWithRackspaceName));
    }

    inForeground = true;
    // The hook asks for the instance at each call instead of capturing this object, so an
    // activation that arrives when there is no Globals does nothing.
    ApplicationFrame::setWindowActivationHook ([] (juce::Component* window)
    {
        if (auto* g = Globals::getInstanceIfExists())
            g->windowActivationChanged (window);
    });

    // Registered at the very end, so that a device change is not followed while the objects it
    // affects are still being built.
    deviceManager.addChangeListener (this);
}

//==============================================================================
bool Globals::hasActiveOutput() const
{
    // An open device is not enough: one that offers inputs only, or has its outputs switched off,
    // counts as having no output.
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

// Tries in turn the saved setup or JUCE's default, then a plain default setup, then the outputs of
// every device type in up to three passes. Each stage is entered only if the one before left no
// active output. On return a device is open; otherwise the process has ended.
void Globals::openAudioDevice()
{
    auto saved = parseXmlOption (*getAppProperties().getPropertiesFile(), OptionKeys::audioDeviceState);
    const bool haveSaved = saved != nullptr && saved->hasTagName ("DEVICESETUP");

    // With a saved setup JUCE is told not to fall back to another device, so that a missing
    // interface is noticed and the user can be asked about it. Without one, the fallback is
    // wanted.
    const auto error = haveSaved ? deviceManager.initialise (256, 256, saved.get(), false)
                                 : deviceManager.initialise (256, 256, nullptr, true);
    // The error text is only logged. Whether the attempt counts as a success is decided by
    // hasActiveOutput() below.
    if (error.isNotEmpty())
        juce::Logger::writeToLog ("Audio device: " + error);

    if (! hasActiveOutput())
    {
        if (haveSaved)
        {
            // A saved state may carry one name for the whole device or separate names for input
            // and output, so the output name is the second choice. If both are empty there is
            // nothing to name in a question, and the defaults are tried at once.
            auto name = saved->getStringAttribute ("audioDeviceName");
            if (name.isEmpty())
                name = saved->getStringAttribute ("audioOutputDeviceName");

            if (name.isNotEmpty())
            {
                const int answer = DialogService::show ({ DialogService::Icon::question,
                                                          "Audio Interface not found",
                                                          "The audio interface (" + name + ") could not be found or has no output channels.\n"
                                                          "You can quit and reconnect the device or continue and select a different device in the audio options dialog.",
                                                          { "Quit", "Continue" } });
                // Answer 0 is the first button, Quit. This is the user's choice and not a failure,
                // hence exit code 0, where the other endings in start-up use 1.
                if (answer == 0)
                    endProcess (0);
            }
        }

        // Empty names and zeros leave the devices, sample rate and buffer size to JUCE, so nothing
        // from the saved setup that failed is carried over.
        juce::AudioDeviceManager::AudioDeviceSetup defaults;
        defaults.inputDeviceName = {};
        defaults.outputDeviceName = {};
        defaults.sampleRate = 0;
        defaults.bufferSize = 0;
        defaults.useDefaultInputChannels = true;
        defaults.useDefaultOutputChannels = true;
        deviceManager.initialise (256, 256, nullptr, false, {}, &defaults);
    }

    // The device lists were read once; a device that was busy or slow to answer then
    // (a sound server that has just started can refuse a client for a moment) gets two
    // more looks, half a second apart, before the search gives up.
    for (int pass = 0; pass < 3 && ! hasActiveOutput(); ++pass)
    {
        if (pass > 0)
            juce::Thread::sleep (500);

        for (auto* type : deviceManager.getAvailableDeviceTypes())
        {
            // The first pass uses the lists already read. Later passes scan again, since a device
            // that has appeared in the meantime would not be in the old list.
            if (pass > 0)
                type->scanForDevices();

            // Device names belong to a type, so the type is made current before one of its outputs
            // is asked for by name.
            deviceManager.setCurrentAudioDeviceType (type->getTypeName(), true);

            for (auto& outputName : type->getDeviceNames (false))
            {
                juce::AudioDeviceManager::AudioDeviceSetup setup;
                setup.outputDeviceName = outputName;
                setup.useDefaultInputChannels = true;
                setup.useDefaultOutputChannels = true;
                // Zero input channels are requested, so an interface without inputs can be
                // accepted as well.
                deviceManager.initialise (0, 256, nullptr, false, {}, &setup);

                // The first output that opens wins. The same test is repeated after the inner loop
                // and in the outer loop's condition, because a break leaves just one level. If
                // nothing opens, the waiting adds up to two sleeps of 500 ms, one second in all.
                if (hasActiveOutput())
                    break;
            }

            if (hasActiveOutput())
                break;
        }
    }

    // Tests for having no device at all, which is narrower than hasActiveOutput(): a device that
    // is open without an active output still lets start-up continue.
    if (deviceManager.getCurrentAudioDevice() == nullptr)
    {
        juce::StringArray seen;
        // The log line lists each type with its output names, which shows whether no device was
        // found or the ones found refused to open.
        for (auto* type : deviceManager.getAvailableDeviceTypes())
            seen.add (type->getTypeName() + ": " + type->getDeviceNames (false).joinIntoString (", "));
        juce::Logger::writeToLog ("No audio device could be opened (" + seen.joinIntoString ("; ") + ")");

        DialogService::show ({ DialogService::Icon::warning, "Error",
                               "Korvane cannot run without an audio interface. Please install/connect/power up an audio interface and try again.\n\n"
                               " Please EXIT all other audio applications. Your driver may support only ONE at a time!",
                               { "OK" } });
        endProcess (1);
    }

    LifecycleTrace::note ("audio device opened");
}

// Does not return, and callers are written with that in mind. It may be called halfway through
// initialise(), when the usual shutdown() would meet objects that are not there yet.
void Globals::endProcess (int exitCode)
{
    juce::Logger::writeToLog ("Korvane ends during start-up with exit code " + juce::String (exitCode));
    std::cout.flush();
    std::cerr.flush();
    // _Exit() runs no destructors and no exit handlers, so half-built objects are left alone. It
    // need not flush the streams either, which is why that is done by hand above.
    std::_Exit (exitCode);
}

//==============================================================================
void Globals::shutdown()
{
    // Callbacks and plain pointers to a service are cleared before the service itself is deleted.
    // Moving a deletion further up can leave something holding a pointer to freed memory, so check
    // the users of an object first.
    JUCE_ASSERT_MESSAGE_THREAD
    auto* g = globalsInstance.load();
    // Makes a second call harmless: after the first one the instance is null.
    if (g == nullptr)
        return;

    // Raised before anything is taken down, so code that runs from the steps below can see it
    // through isShuttingDown().
    if (g->engineContext != nullptr)
        g->engineContext->state().shuttingDown = true;

    // With the bus off the broadcaster, action messages sent by objects on their way out no longer
    // reach its subscribers, some of which are about to be deleted. The bus itself stays until
    // near the end, since subscriptions still have to be removed from it.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        g->getBroadcaster().removeActionListener (bus);

    // No OSC handler may run while the scripts and rackspaces go.
    if (auto* server = OSCServer::getInstanceIfExists())
        server->disconnect();

    // A recording still running is finished first, while everything it records from
    // and its MIDI recorder still exist: every file of it is complete.
    if (auto* gig = gigManager.load())
        if (auto* background = gig->getBackgroundRackspace(); background != nullptr && background->isRecording())
            background->stopRecording();

    // Then the program leaves the JACK graph, before anything that plays is taken apart:
    // the server must not wait on a client whose blocks are going.
    g->leaveAudioServer();

    KVTimers::setInstance (nullptr);
    deleteService (kvTimers);
    g->getDeviceManager().setMidiInputInterceptor (nullptr);   // waits for a message being dispatched
    KVAudioDeviceManager::setOutgoingMidiMonitor (nullptr);
    MIDIMessageSender::setOutputLookup (nullptr);
    MIDIMessageSender::setOSCTargetLookup (nullptr);
    WidgetOSCConnection::getInstance().setTargets (nullptr);
    // The script goes before the two service objects below, because it reaches the application
    // through them.
    deleteService (gigScript);
    deleteService (scriptHostServices);
    deleteService (scriptSystemServices);
    deleteApplicationUndoManager();
    // The subscription's callback resets the tap tempo, so it is removed before the detector is
    // deleted. The address of tapTempoSubscriber is the key it was registered under.
    if (auto* bus = KorvaneNotificationSystem::getGlobalsBus())
        bus->unsubscribeAll (&tapTempoSubscriber);
    deleteTapTempoDetector();
    // Drops the lambdas that hold the gig's pointer while the gig still exists.
    TapTempoDetector::getTempoAccess() = {};
    g->getDeviceManager().removeChangeListener (g);

    if (auto* server = OSCServer::getInstanceIfExists())
        server->disconnect();

    ApplicationFrame::setWindowActivationHook (nullptr);

    // Stops the flow of MIDI input before the rackspaces that would play it are deleted.
    for (auto& name : g->getDeviceManager().getMidiInputDeviceNames())
        g->getDeviceManager().setMidiInputEnabled (name, false);

    g->getBroadcaster().removeAllActionListeners();

    g->getDeviceManager().removeChangeListener (g);
    g->getKnownPlugins().removeChangeListener (g);

    g->getDeviceManager().removeMidiInputDeviceCallback ({}, &g->getMidiControlListener());
    KVKeyboardMacroManager::getInstance().detachContext();

    // Only the rackspaces go here. The manager lives on until the setlists and the background and
    // global rackspaces have gone, as those two are deleted through it.
    if (auto* gig = gigManager.load())
        gig->deleteAllRackspaces (true);

    createTunerView();
    deleteTunerView();

    // What outlives the setlists in shut-down (the OSC utilities) finds none through
    // the context once they are deleted.
    if (g->engineContext != nullptr)
        g->engineContext->detachSetlists();
    deleteService (setlistCollection);

    // These two rackspaces are handled apart from deleteAllRackspaces() above, with a deletion
    // call each, and must be gone before the gig manager is.
    if (auto* gig = gigManager.load())
    {
        gig->deleteBackgroundRackspace();
        gig->deleteGlobalRackspace();
    }

    deleteService (gigManager);

    {
        // KnownPluginSettings is a singleton that outlives this object, while the list is a member
        // here, so its pointer has to be taken back.
        KnownPluginSettings::getInstance().setScannedList (nullptr);
        g->getMidiControlListener().detachContext();
        g->getMidiControlListener().detachHost();
        // The next application object starts as this one did: out of setlist mode,
        // without virtual channels (a new context).
        g->callbackHub.reset();
    }
    deleteService (markerActionRegistry);
    deleteService (scriptCallbackScheduler);
    deleteService (oscNotificationSender);
    OSCServer::deleteInstance();
    closeRigManagerWindow();

    g->closeAllMidiOutputs();

    {
        // The global pointer is emptied before the bus is deleted, so whatever the destructor sets
        // off cannot find the bus again.
        auto* bus = KorvaneNotificationSystem::getGlobalsBus();
        KorvaneNotificationSystem::setGlobalsBus (nullptr);
        delete bus;
    }

    // The order of these lines matters. With the flag raised first, a getInstance() that already
    // finds the pointer empty returns null instead of building a new object. The deletion comes
    // last, so the destructor of Globals runs when the object can no longer be looked up.
    globalsShutDown = true;
    globalsInstance = nullptr;
    KorvaneNotificationSystem::setGlobalsBroadcaster (nullptr);
    delete g;
}

//==============================================================================
void Globals::loadRuntimeFlags()
{
    // The properties file must be open by now. The flags are copies, so storing a new value in the
    // file does not by itself change the flag.
    auto* f = getAppProperties().getPropertiesFile();
    RuntimeFlags::oscEnabled = OptionKeys::readBool (*f, OptionKeys::OSCEnabled);
    RuntimeFlags::oscEnableTxRackspacesAndSongs = OptionKeys::readBool (*f, OptionKeys::OSCEnableTxRackspacesAndSongs);
    RuntimeFlags::oscEnableRxRackspacesAndSongs = OptionKeys::readBool (*f, OptionKeys::OSCEnableRxRackspacesAndSongs);
    RuntimeFlags::programBankNumber = OptionKeys::readInt (*f, OptionKeys::ProgramBankNumber);
    RuntimeFlags::ignoreBankSwitchMessages = OptionKeys::readBool (*f, OptionKeys::IgnoreBankSwitchMessages);
    RuntimeFlags::kvscriptRuntimeChecking = OptionKeys::readBool (*f, OptionKeys::kvscriptruntimechecking);
    RuntimeFlags::kvscriptWarnDoubleUninitialized = OptionKeys::readBool (*f, OptionKeys::kvscriptwarndoubleUninitialized);
    RuntimeFlags::kvscriptKeepLineInfoAtRuntime = OptionKeys::readBool (*f, OptionKeys::kvscriptkeeplineinfoatruntime);
    RuntimeFlags::kvscriptAutoloadWarningsDisabled = OptionKeys::readBool (*f, OptionKeys::disableautoloadwarnings);
    RuntimeFlags::useSpecificMidiChannelForPCMessages = OptionKeys::readBool (*f, OptionKeys::UseSpecficMIDIChannelForPCMessages);
    RuntimeFlags::specificPCMidiChannelNumber = OptionKeys::readInt (*f, OptionKeys::SpecificPCMIDIChannelNumber);
    RuntimeFlags::setlistAlwaysMidi = OptionKeys::readBool (*f, OptionKeys::setlistAlwaysMidi);
    RuntimeFlags::widgetDirectOSCAllowed = OptionKeys::readBool (*f, OptionKeys::WidgetDirectOSCAllowed);
    RuntimeFlags::includeMidiOutMessagesInGlobalMidiMonitor = OptionKeys::readBool (*f, OptionKeys::includeMidiOutMessagesInGlobalMidiMonitor);
}

// Replaces both lists. They are emptied before the option is read, so with no stored value, or
// with an element of another name, no port counts as disabled.
void Globals::loadDisabledMidiPorts()
{
    const juce::ScopedLock sl (excludedPortsLock);
    excludedMidiInputs.clear();
    excludedMidiOutputs.clear();

    auto xml = parseXmlOption (*getAppProperties().getPropertiesFile(), OptionKeys::disabledMIDIDevices);
    if (xml == nullptr || ! xml->hasTagName ("DISABLED_MIDI_PORTS"))
        return;

    for (auto* e : xml->getChildWithTagNameIterator ("INPUTDEVICE"))
        excludedMidiInputs.addIfNotAlreadyThere (e->getStringAttribute ("name"));
    for (auto* e : xml->getChildWithTagNameIterator ("OUTPUTDEVICE"))
        excludedMidiOutputs.addIfNotAlreadyThere (e->getStringAttribute ("name"));
}

// Writes what loadDisabledMidiPorts() reads: a DISABLED_MIDI_PORTS element with one INPUTDEVICE or
// OUTPUTDEVICE child per port, the port's name in its name attribute. Both methods must change
// together.
void Globals::saveDisabledMidiPorts()
{
    juce::XmlElement xml ("DISABLED_MIDI_PORTS");
    {
        const juce::ScopedLock sl (excludedPortsLock);
        for (auto& name : excludedMidiInputs)
            xml.createNewChildElement ("INPUTDEVICE")->setAttribute ("name", name);
        for (auto& name : excludedMidiOutputs)
            xml.createNewChildElement ("OUTPUTDEVICE")->setAttribute ("name", name);
    }
    // Done outside the lock, so a thread asking isMidiPortDisabled() does not wait for the
    // settings to be written.
    getAppProperties().getPropertiesFile()->setValue (OptionKeys::disabledMIDIDevices, &xml);
    saveSettingsIfNeeded();
}

// Inputs and outputs are kept apart, so a port that appears under one name in both directions can
// be off as an input and still be used as an output.
bool Globals::isMidiPortDisabled (const juce::String& name, bool isInput) const
{
    const juce::ScopedLock sl (excludedPortsLock);
    return (isInput ? excludedMidiInputs : excludedMidiOutputs).contains (name);
}

// Compares the present foreground state with the one stored at the last call. That tells a return
// from another application (stored false, now true) from a switch between two windows of this
// process (true both times), which leaves the stacking alone.
void Globals::windowActivationChanged (juce::Component* window)
{
    const bool inFront = juce::Process::isForegroundProcess();

    if (inFront)
    {
        // Runs at every activation while the process is in front, including a switch between its
        // own windows, so the undo history does not survive such a switch.
        clearApplicationUndoHistory();

        // Coming back from another application: the window that became active leads,
        // every other window of the process goes behind it. toFront has the window
        // manager activate it (nothing happens without one); the raise puts it above the
        // others in any case (JUCE's toBehind of one top-level window behind another
        // restacks them the other way round on X11).
        if (! inForeground && window != nullptr)
        {
            juce::Logger::writeToLog ("Back in front through the window " + window->getName().quoted());
            window->toFront (true);

            // Restacking needs a native window, which a component that is not on the desktop does
            // not have.
            if (window->isOnDesktop())
                WindowStacking::raiseWithoutFocus (*window);
        }
    }

    // Updated only after the comparison above; set any earlier, a return from another application
    // could not be recognised.
    inForeground = inFront;

    if (auto* mainWindow = getMainWindow())
        mainWindow->triggerAsyncUpdate();
}

// Serves two broadcasters, told apart by address: the device manager and the list of known
// plug-ins, both registered in initialise().
void Globals::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &deviceManager)
    {
        // While the options dialog is open, device changes are left unfollowed, and this callback
        // does not catch up on them later.
        if (! isOptionsDialogShowing())
            followAudioDevice();
        return;
    }

    if (source == &knownPluginList)
    {
        saveKnownPluginList();
        pluginTree = juce::KnownPluginList::createTree (knownPluginList.getTypes(), juce::KnownPluginList::sortByManufacturer);
    }
}

// The XML comes from KnownPluginSettings and not from the list's own writer, because it must also
// carry the performer's settings of each plug-in. The file stores the XML as text, so the element
// can be released here.
void Globals::saveKnownPluginList()
{
    if (auto* file = getAppProperties().getPropertiesFile())
    {
        const auto xml = KnownPluginSettings::getInstance().createListXml (knownPluginList);
        file->setValue (OptionKeys::pluginList, xml.get());
    }

    saveSettingsIfNeeded();
}

//==============================================================================
float Globals::trimPositionToGain (float position) noexcept
{
    // The curve is gain = R * position^R with R = 10^0.3, about 1.995, used both as the greatest
    // gain and as the exponent. Position 0 gives 0, 0.5 gives about 0.50 (-6 dB), 0.707 gives 1.0,
    // and 1 or more gives 1.995 (+6 dB).
    if (position >= 1.0f)
        return trimRange;
    // A negative position is raised to 0 before the power is taken, since a negative base with a
    // fractional exponent would give NaN.
    return juce::jmax (0.0f, trimRange * std::pow (juce::jmax (0.0f, position), trimRange));
}

float Globals::gainToTrimPosition (float gain) noexcept
{
    // The inverse of the curve above: gain 1.0 gives 0.501^0.501, about 0.707. Gains below 0 count
    // as 0. A gain beyond 1.995 gives a position above 1, which trimPositionToGain() maps back to
    // the maximum.
    return std::pow (juce::jmax (0.0f, gain) / trimRange, 1.0f / trimRange);
}

// Reads the instance pointer directly, so it creates nothing and can be called at any stage;
// without an object or context the answer is unity gain.
float Globals::getMasterGain() noexcept
{
    auto* g = globalsInstance.load();
    // Relaxed order is enough because the gain stands alone: no other data is handed over together
    // with it.
    return g != nullptr && g->engineContext != nullptr ? g->engineContext->state().masterGain.load (std::memory_order_relaxed) : 1.0f;
}

// The mode is kept in the engine context. Until initialise() has built one, this answers false and
// setSetlistMode() has no effect; the virtual channel getters below follow the same pattern with 0
// and false.
bool Globals::isSetlistMode() const noexcept
{
    return engineContext != nullptr && engineContext->isSetlistMode();
}

void Globals::setSetlistMode (bool on) noexcept
{
    if (engineContext != nullptr)
        engineContext->setSetlistMode (on);

}

int Globals::getVirtualInputChannels() const noexcept
{
    return engineContext != nullptr ? engineContext->state().virtualInputChannels : 0;
}

int Globals::getVirtualOutputChannels() const noexcept
{
    return engineContext != nullptr ? engineContext->state().virtualOutputChannels : 0;
}

bool Globals::isRoutingVirtualOutputs() const noexcept
{
    return engineContext != nullptr && engineContext->state().routeVirtualOutputs;
}

void Globals::setVirtualChannels (int inputs, int outputs, bool routeOutputs) noexcept
{
    // The context holds them; before it is built (the start of initialise) there is
    // nothing to clear: a new context starts without virtual channels.
    if (engineContext != nullptr)
    {
        auto& state = engineContext->state();
        state.virtualInputChannels = inputs;
        state.virtualOutputChannels = outputs;
        state.routeVirtualOutputs = routeOutputs;
    }
}

// The common path for volume changes, from the knob as well as from other callers. It keeps the
// stored position, the knob and the engine's gain in step; silent leaves out the display and the
// notification, not the change itself.
void setMasterVolume (float position, bool silent)
{
    auto* g = Globals::getInstance();
    if (g == nullptr || position == g->getMasterTrimPosition())
        return;

    // Stored before the knob is moved. If moving it calls this function again through the knob's
    // callback, the nested call finds the same position and returns, so the two cannot chase each
    // other.
    g->setMasterTrimPosition (position);
    const float gain = Globals::trimPositionToGain (position);

    if (g->getTrimKnob() != nullptr)
        g->getTrimKnob()->setWidgetValue (position, true);

    // Stored between two audio callbacks; the output blocks read it without a lock.
    g->getEngineContext().setMasterGain (gain);

    if (! silent)
    {
        if (auto* panel = getMainPanel())
            panel->updateMasterVolumeDisplay (getMasterVolumeDb());

        g->getBroadcaster().sendActionMessage (NotificationNames::masterTrimChanged);
    }
}

// Gives the gain in decibels, rounded to one decimal. Gain 0.5 is -6.0206 dB: times 10 plus 0.5 is
// -59.706, floor gives -60, and the result is -6.0.
float getMasterVolumeDb()
{
    const float gain = Globals::getMasterGain();

    // The logarithm of 0 is minus infinity, so silence is reported as -100 dB. Very small gains
    // are held at the same floor below.
    if (gain <= 0.0f)
        return -100.0f;

    const float db = juce::jmax (-100.0f, 20.0f * std::log10 (gain));
    return std::floor (db * 10.0f + 0.5f) / 10.0f;
}

//==============================================================================
// What the application object holds; null before it is made and once it is gone.
template <typename Get>
static auto fromGlobals (Get get) -> decltype (get (std::declval<Globals&>()))
{
    // getInstance() builds the object if there is none yet, so the null branch is taken once it
    // has shut down. The lamp and knob getters can also give null before initialise() has made
    // those components.
    auto* g = Globals::getInstance();
    return g != nullptr ? get (*g) : nullptr;
}

juce::AudioDeviceManager* getAudioDeviceManager()   { return fromGlobals ([] (Globals& g) { return &g.getDeviceManager(); }); }
juce::KnownPluginList* getKnownPluginList()   { return fromGlobals ([] (Globals& g) { return &g.getKnownPlugins(); }); }
juce::OwnedArray<juce::PluginDescription>* getInternalPluginTypes()   { return fromGlobals ([] (Globals& g) { return &g.getInternalPluginTypeList(); }); }
juce::ActionBroadcaster* getActionBroadcaster()   { return fromGlobals ([] (Globals& g) { return &g.getBroadcaster(); }); }
ActivityIndicatorComponent* getMidiInActivityIndicator()   { return fromGlobals ([] (Globals& g) { return g.getMidiInLamp(); }); }
ActivityIndicatorComponent* getMidiOutActivityIndicator()   { return fromGlobals ([] (Globals& g) { return g.getMidiOutLamp(); }); }
ActivityIndicatorComponent* getThirdActivityIndicator()   { return fromGlobals ([] (Globals& g) { return g.getThirdLamp(); }); }
VantorKnob* getMasterTrimKnob()   { return fromGlobals ([] (Globals& g) { return g.getTrimKnob(); }); }

VantorLookAndFeel* getVantorLookAndFeel()
{
    // The cast gives null when the default look and feel is of another class, for instance before
    // the application has installed its own.
    return dynamic_cast<VantorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel());
}

// An empty name and the name "settings" both mean the default instance. Once Globals has shut down
// there is no name to ask for, and the answer is true.
bool isDefaultInstance()
{
    auto* g = Globals::getInstance();
    return g == nullptr || g->getInstanceName().isEmpty() || g->getInstanceName() == "settings";
}

//==============================================================================
void Globals::programBankChanged (int bank)
{
    if (auto* gig = getGigManager())
    {
        gig->setBankSelectMSB (ProgramChangeKey::msbOfBank (bank));
        gig->setBankSelectLSB (ProgramChangeKey::lsbOfBank (bank));
    }
}

// The lock is the one the MIDI callback runs under, so the switch does not change in the middle of
// a message.
void Globals::acceptAnyProgramChangeChanged (bool accept)
{
    const juce::ScopedLock sl (deviceManager.getMidiCallbackLock());
    deviceManager.acceptAnyProgramChange = accept;
}

void Globals::songSelectToProgramChangeChanged (bool enabled, int channel)
{
    deviceManager.setSongSelectToProgramChange (enabled, channel);
}

// The MIDI callback may be searching this list, and removing a string moves the others, so the
// callback is kept out meanwhile.
void Globals::allowedProgramChangeDeviceRemoved (const juce::String& deviceName)
{
    const juce::ScopedLock sl (deviceManager.getMidiCallbackLock());
    deviceManager.allowedProgramChangeDevices.removeString (deviceName);
}

juce::StringArray Globals::getAllowedProgramChangeDevices()
{
    // Only the message thread changes the list, and this runs there.
    return deviceManager.allowedProgramChangeDevices;
}

std::unique_ptr<juce::XmlElement> Globals::createAudioDeviceState()
{
    return deviceManager.createStateXml();
}

// With create false this only looks and may return null. With create true the window is built on
// the first such call and then kept, so later calls get the same one; the engine context must
// exist by then.
KVChordProWindow* Globals::findChordProWindow (bool create)
{
    if (chordProWindow == nullptr && create)
    {
        // The window takes the link by reference, so the link is made first and has to outlive it.
        // The destructor of Globals deletes the window explicitly, while the link still exists.
        if (lyricsSongLink == nullptr)
            lyricsSongLink = std::make_unique<SetlistLyricsSongLink> (getEngineContext());

        chordProWindow = std::make_unique<KVChordProWindow> (*lyricsSongLink);
    }

    return chordProWindow.get();
}

KVSplashScreen* Globals::getSplashScreen() const noexcept
{
    // Null before initialise() has created the splash screen, and possibly later as well, so
    // callers have to test it.
    return splashScreen.getComponent();
}
