// The gig document: unique rackspace names, and the gig file.

#include "engine/GigManager.h"

#include "base/DialogService.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCallbackHub.h"
#include "engine/EngineServices.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/ProcessorLayoutXml.h"
#include "engine/NewGigAndLoadErrors.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackspaceFileImport.h"
#include "scripthost/GigScript.h"
#include "base/OptionKeys.h"

namespace
{
    EngineServices& services()   { return EngineServices::getInstance(); }

    constexpr int maxInterRackspacePairs = 32;
    constexpr int maxRecentGigs = 10;
}

//==============================================================================
// The gig file
//==============================================================================
std::unique_ptr<juce::XmlElement> GigManager::createXml (bool uncompressedState)
{
    auto root = std::make_unique<juce::XmlElement> ("VANTOR");
    root->setAttribute ("activeRackSpace", currentRackspace.load());
    root->setAttribute ("gbpm", getCurrentTempo());
    root->setAttribute ("gtimeNum", getCurrentTimeSigNumerator());
    root->setAttribute ("gtimeDen", getCurrentTimeSigDenominator());
    root->setAttribute ("gTranspose", globalTranspose.load());
    root->setAttribute ("version", (double) RackSpace::documentVersion);

    auto* script = services().gigScript;
    root->createNewChildElement ("SCRIPT_CONTENT")->addTextElement (script != nullptr ? script->getSourceForDocument() : juce::String());

    if (auto* global = getGlobalRackspace())
    {
        root->setAttribute ("globalStereoCount", GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());
        root->setAttribute ("globalPanelVisible", globalPanelVisible ? 1 : 0);
        root->addChildElement (global->createXml (false).release());
    }

    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            root->addChildElement (r->createXml (uncompressedState).release());

    if (auto* setlists = services().setlists)
        if (auto e = setlists->createXml())
            root->addChildElement (e.release());

    return root;
}

juce::Result GigManager::saveDocument (const juce::File& file)
{
    const OSCSuspension quiet (*this);
    auto result = juce::Result::ok();

    try
    {
        auto root = createXml (false);
        root->setAttribute ("version", (double) RackSpace::documentVersion);

        // Written whole or not at all: a failed save leaves the old file as it was.
        result = SafeFileWriter::write (file, root->toString());
    }
    catch (const std::exception& e)
    {
        result = juce::Result::fail ("Could not write " + file.getFullPathName() + ": " + juce::String (e.what()));
    }
    catch (...)
    {
        result = juce::Result::fail ("Could not write " + file.getFullPathName());
    }

    lastSaveError = result.failed() ? result.getErrorMessage() : juce::String();

    if (result.failed())
        juce::Logger::writeToLog ("Gig file not saved: " + result.getErrorMessage());

    if (result.wasOk())
    {
        loadedFileVersion = RackSpace::documentVersion;
        services().broadcast (NotificationNames::gigNameChanged);
    }

    return result;
}

GigManager::OSCSuspension::OSCSuspension (GigManager& g) : gig (g)
{
    if (gig.oscSuspensionDepth++ == 0)
        if (auto& suspend = services().setOSCSuspended)
            suspend (true);
}

GigManager::OSCSuspension::~OSCSuspension()
{
    if (--gig.oscSuspensionDepth == 0)
        if (auto& suspend = services().setOSCSuspended)
            suspend (false);
}

GigManager::LoadScope::LoadScope (GigManager& g) : gig (g)
{
    ++gig.loadDepth;
}

GigManager::LoadScope::~LoadScope()
{
    if (--gig.loadDepth > 0 || gig.afterLoadActions.empty())
        return;

    auto actions = std::move (gig.afterLoadActions);
    gig.afterLoadActions.clear();

    juce::MessageManager::callAsync ([actions = std::move (actions)]
    {
        for (auto& action : actions)
            action();
    });
}

void GigManager::runWhenLoadFinished (std::function<void()> action)
{
    if (action == nullptr)
        return;

    if (loadDepth == 0)
        action();
    else
        afterLoadActions.push_back (std::move (action));
}

juce::Result GigManager::loadDocument (const juce::File& file)
{
    // A load runs the message loop between its rackspaces; another load (or a new gig)
    // started from there would delete the rackspaces the first is still building.
    if (isLoadInProgress())
        return juce::Result::fail ("Another gig is still being loaded");

    const LoadScope scope (*this);
    const OSCSuspension quiet (*this);

    // The file is read and checked before anything of the current gig is touched.
    juce::String problem;
    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr)
        return juce::Result::fail ("Not a valid Gig file: " + problem);

    if (! root->hasTagName ("VANTOR"))
        return juce::Result::fail ("Not a valid Gig file");

    auto result = juce::Result::ok();
    auto* script = services().gigScript;

    try
    {
        if (script != nullptr)
            script->clearScript();

        readingVersion = (float) root->getDoubleAttribute ("version", 0.0);

        if (readingVersion > RackSpace::documentVersion)
            DialogService::showMessage (DialogService::Icon::warning, "Information", RackSpace::newerVersionMessage);

        if (loadFromXml (*root, false))
        {
            services().broadcast (NotificationNames::gigNameChanged);

            if (script != nullptr)
                script->fireGigLoaded();

            loadedFileVersion = readingVersion;
        }
        else
        {
            result = juce::Result::fail ("Gigfile loading was canceled by the user");
        }
    }
    catch (...)
    {
        result = juce::Result::fail ("Unknown error.");
    }

    readingVersion = RackSpace::documentVersion;

    // Loading sent change messages: the changed flag is cleared after them.
    juce::WeakReference<GigManager> weak (this);
    juce::MessageManager::callAsync ([weak]
    {
        if (auto* g = weak.get())
            g->setChangedFlag (false);
    });

    return result;
}

juce::Result GigManager::openGigFile (const juce::File& gigFile)
{
    return loadFrom (gigFile, false, false);
}

int GigManager::importRackspaceFiles (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return -1;

    const juce::File file (path);
    const LoadScope scope (*this);

    int index = -1;

    {
        const RackspaceFileImport::Scope importing (*this);
        index = addNewRackspace ({}, false);
        const int program = getProgramChangeForVariation (index, 0);
        auto* rackspace = getRackspace (index);

        if (rackspace == nullptr)
            return -1;

        if (! RackspaceFileImport::loadOrReport (*rackspace, file))
        {
            deleteRackspace (index);
            index = -1;
        }
        else
        {
            if (program >= 0)
                assignProgramChange (index, 0, program & 255, program >> 8, false);

            if (getCurrentRackspace (false) != nullptr)
                makeCurrentAgain (getCurrentRackspaceIndex());
        }
    }

    if (auto* current = getCurrentRackspace (false))
    {
        current->getState().getCachedObjects().rebuild();
        current->changed();
    }

    services().broadcast (NotificationNames::timePropertiesChanged);
    services().broadcast (NotificationNames::rackSpaceSwitched);
    services().broadcast (NotificationNames::rackSpaceModified);
    services().broadcast (NotificationNames::songChanged);
    return index;
}

void GigManager::runMessageLoopFor (int milliseconds)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

void GigManager::showProgressWindow (const juce::String& title)
{
    progressValue = 0.0;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return;

    progressWindow.reset (juce::LookAndFeel::getDefaultLookAndFeel().createAlertWindow (
        title, {}, {}, {}, {}, juce::MessageBoxIconType::NoIcon, 0, nullptr));

    if (progressWindow == nullptr)
        return;

    progressWindow->setAlwaysOnTop (true);
    progressWindow->setEscapeKeyCancels (false);
    progressWindow->addProgressBarComponent (progressValue);
    progressWindow->setVisible (true);
}

void GigManager::reportProgress (const juce::String& message)
{
    if (progressWindow != nullptr)
        progressWindow->setMessage (message);

    runMessageLoopFor (10);
}

bool GigManager::loadFromXml (const juce::XmlElement& root, bool applyingChanges)
{
    const LoadScope scope (*this);
    const OSCSuspension quiet (*this);
    auto& s = services();

    // Whatever way the load ends (finished, cancelled, or an exception), the master
    // volume, the loading flag and the progress window are put back.
    struct RestoreOnExit
    {
        GigManager& gig;
        float volume;
        ~RestoreOnExit()
        {
            gig.loadingGig = false;
            gig.progressWindow.reset();
            EngineServices::getInstance().setMasterGain (volume);
        }
    };

    if (! applyingChanges)
        resetTimeAndTransport();

    RestoreOnExit restore { *this, s.masterGain.load() };
    s.setMasterGain (0.0f);

    if (globalRackspaceSelected)
        s.broadcast (NotificationNames::hideGlobalRackSpace);

    loadingGig = true;

    auto* script = s.gigScript;

    if (script != nullptr)
    {
        script->compileEnabled = false;
        script->setSource ({});
        script->resetVirtualMachine();
    }

    showProgressWindow (applyingChanges ? "Applying changes..." : "Opening Gig...");

    deleteAllRackspaces (true);
    s.broadcast (NotificationNames::rackSpaceSwitched);
    s.broadcast (NotificationNames::rackSpaceModified);
    s.broadcast (NotificationNames::setlistChanged);
    runMessageLoopFor (100);

    PanelWidget::resetIdCounter();

    setTempo ((float) root.getDoubleAttribute ("gbpm", 120.0), false);
    setTimeSignatureNumerator (root.getIntAttribute ("gtimeNum", 4), false);
    setTimeSignatureDenominator (root.getIntAttribute ("gtimeDen", 4), false);
    setPlaying (false, false);

    // Audio channels the gig uses beyond the device's: virtual channels, if wanted.
    {
        int inputs = 0, outputs = 0;
        findUsedAudioChannels (root.toString(), inputs, outputs);
        inputs = juce::jlimit (0, AudioCallbackHub::maxChannels, inputs);
        outputs = juce::jlimit (0, AudioCallbackHub::maxChannels, outputs);

        const int activeInputs = s.getNumActiveInputChannels();
        const int activeOutputs = s.getNumActiveOutputChannels();

        if (outputs > activeOutputs || inputs > activeInputs)
        {
            const auto text = "Your current audio device does not have enough I/O channels.\n"
                              "This gig was created using an audio interface with " + juce::String (inputs) + " input and "
                              + juce::String (outputs) + " output channel(s) while your current audio interface has "
                              + juce::String (activeInputs) + " input and " + juce::String (activeOutputs) + " output channel(s).\n\n"
                              "Korvane can create additional virtual audio channels so that you don't lose any connections to audio channels that are not available.\n\n"
                              "This will allow you to edit and save your gig and reload it later when your original audio interface is available.\n\n"
                              "If you do not enable virtual audio channels and you save your changes, you will lose your connections to audio channels that do not currently exist.\n\n"
                              "Do you want to enable virtual audio channels?";

            if (DialogService::show ({ DialogService::Icon::question, "Enable virtual audio channels?", text, { "Yes", "No" } }) == 0)
            {
                const bool route = DialogService::show ({ DialogService::Icon::question, "Route virtual outputs to physical?",
                                                          "Korvane can internally route the virtual outputs to your first real outputs. "
                                                          "This will allow you to hear sound routed to virtual output channels.\n\n"
                                                          "Do you want to route virtual outputs to physical ones?", { "Yes", "No" } }) == 0;

                s.virtualInputChannels = juce::jmax (0, inputs - activeInputs) + s.virtualInputChannels;
                s.virtualOutputChannels = juce::jmax (0, outputs - activeOutputs) + s.virtualOutputChannels;
                s.routeVirtualOutputs = route;
            }
        }
    }

    const int transpose = root.getIntAttribute ("gTranspose", 0);

    if (transpose != globalTranspose)
    {
        globalTranspose = juce::jlimit (-48, 48, transpose);
        updateTranspose();
    }

    const double step = 1.0 / juce::jmax (1, root.getNumChildElements());
    int ins = 0, outs = 0;

    auto progress = [this, applyingChanges] (const juce::String& message)
    {
        if (! applyingChanges)
            reportProgress (message);
    };

    recreateGlobalRackspace (juce::jlimit (1, maxInterRackspacePairs, root.getIntAttribute ("globalStereoCount", 2)));

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasTagName ("GLOBALRACKSPACE"))
            continue;

        getGlobalRackspace()->restoreFromXml (*child, ins, outs, false, false, progress);
        getGlobalRackspace()->activate (true);
        progressValue += step;
        runMessageLoopFor (50);
    }

    const int storedActive = root.getIntAttribute ("activeRackSpace", 0);
    int active = s.getBoolOption (OptionKeys::switchToLastRackspace) ? storedActive : 0;
    bool cancelled = false;

    for (auto* child : root.getChildIterator())
    {
        if (! child->hasTagName ("RACKSPACE"))
            continue;

        if (juce::ModifierKeys::getCurrentModifiersRealtime().isShiftDown()
             && DialogService::show ({ DialogService::Icon::question, "Cancel Gig File Loading?",
                                       "Are you sure you want to stop loading the current gig file?",
                                       { "Yes, cancel", "No, continue" } }) == 0)
        {
            cancelled = true;
            break;
        }

        if (auto* previous = getRackspace (currentRackspace.load()))
            previous->deactivate (true, false);

        const int i = addNewRackspace ({}, false);

        bool placeholders = false;

        if (s.getBoolOption (OptionKeys::dynamicLoading))
            placeholders = s.setlistMode.load() ? true
                                                : std::abs (active - i) > s.getIntOption (OptionKeys::dynamicMaxRackspaces) / 2;

        if (auto* r = getRackspace (i))
            r->restoreFromXml (*child, ins, outs, false, placeholders, progress);

        progressValue += step;
        runMessageLoopFor (50);
    }

    if (auto* current = getRackspace (currentRackspace.load()))
        current->deactivate (true, false);

    currentRackspace = -1;
    loadingGig = false;

    // No handle is cached while the gig loads: every rackspace's blocks, the global
    // rackspace's too, are found by their handles from here on.
    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            r->getState().getCachedObjects().rebuild();

    if (auto* global = getGlobalRackspace())
    {
        global->getState().getCachedObjects().rebuild();
        global->switchToVariation (0, false, false, nullptr);
    }

    active = juce::jlimit (0, juce::jmax (0, getNumRackspaces() - 1), active);

    if (! s.setlistMode.load())
        switchToRackspace (active, -1, true, nullptr);

    if (cancelled)
        return false;

    if (auto* setlistsXml = root.getChildByName ("SETLISTS"))
    {
        if (progressWindow != nullptr && ! applyingChanges)
            progressWindow->setMessage ("Loading songs and setlists...");

        runMessageLoopFor (50);

        if (auto* setlists = s.setlists)
            setlists->restoreFromXml (*setlistsXml);
    }

    if (getCurrentRackspaceIndex() < 0)
        switchToRackspace (active, -1, true, nullptr);

    if (script != nullptr)
    {
        script->compileEnabled = true;

        if (auto* scriptXml = root.getChildByName ("SCRIPT_CONTENT"))
        {
            script->setSource (scriptXml->getAllSubText());

            if (! s.scriptingDisabled.load())
                script->compileAfterGigLoad (s.getBoolOption (OptionKeys::KVScript_IgnoreScriptErrorsWhenLoading));
        }
    }

    for (auto* message : { NotificationNames::presetChanged, NotificationNames::channelMutingChanged, NotificationNames::pluginBypassChanged,
                           NotificationNames::timePropertiesChanged, NotificationNames::setlistChanged, NotificationNames::rackSpaceSwitched })
        s.broadcast (message);

    globalPanelVisible = root.getBoolAttribute ("globalPanelVisible", false);
    setChangedFlag (applyingChanges);
    return true;
}

//==============================================================================
// Document operations
//==============================================================================
juce::FileBasedDocument::SaveResult GigManager::save (bool askUserForFileIfNotSpecified, bool showMessageOnFailure)
{
    services().broadcast (NotificationNames::saveRequest);
    return saveAs (getFile(), false, askUserForFileIfNotSpecified, showMessageOnFailure);
}

juce::FileBasedDocument::SaveResult GigManager::saveIfNeededAndUserAgrees()
{
    if (! hasChangedSinceSaved() || services().getBoolOption (OptionKeys::noPrompts))
        return savedOk;

    const int answer = DialogService::show ({ DialogService::Icon::question, juce::translate ("Closing..."),
                                              juce::translate ("Save changes to \"DCNM\"?").replace ("DCNM", getDocumentTitle()),
                                              { juce::translate ("Yes"), juce::translate ("No"), juce::translate ("Cancel") } });
    if (answer == 1)
        return savedOk;

    if (answer != 0)
        return userCancelledSave;

    if (getFile() != juce::File() && loadedFileVersion != RackSpace::documentVersion)
    {
        if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                                   "You are about to overwrite a file that has been created with a different version of Korvane.\n\n Are you sure?",
                                   { "OK", "Cancel" } }) != 0)
            return userCancelledSave;
    }

    return save (true, true);
}

int GigManager::askToSaveChanges()
{
    return saveIfNeededAndUserAgrees() == savedOk ? 0 : 1;
}

juce::String GigManager::getDocumentTitle()
{
    if (getFile() != juce::File() && getFile().existsAsFile())
        return getFile().getFileNameWithoutExtension();

    return "Untitled";
}

namespace
{
void readRecentGigs (juce::RecentlyOpenedFilesList& recent)
{
    recent.setMaxNumberOfItems (maxRecentGigs);
    recent.restoreFromString (services().getStringOption (OptionKeys::recentVantorFiles));
}
} // namespace

juce::StringArray getRecentGigFiles()
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent);

    juce::StringArray files;
    for (int i = 0; i < recent.getNumFiles(); ++i)
        files.add (recent.getFile (i).getFullPathName());
    return files;
}

juce::File GigManager::getLastDocumentOpened()
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent);

    if (recent.getNumFiles() > 0)
        return recent.getFile (0);

    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("New Gig.gig");
}

void GigManager::setLastDocumentOpened (const juce::File& file)
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent);
    recent.addFile (file);

    const auto text = recent.toString();

    if (auto* options = services().options)
        if (options->getValue (OptionKeys::recentVantorFiles) != text)
            options->setValue (OptionKeys::recentVantorFiles, text);
}

void GigManager::newEmptyGig()
{
    if (isLoadInProgress())
    {
        juce::Logger::writeToLog ("No new gig while a gig is still being loaded");
        return;
    }

    auto& s = services();
    resetTimeAndTransport();

    if (auto* script = s.gigScript)
        script->stopScript (true);

    if (auto* setlists = s.setlists)
        setlists->reset();

    deleteAllRackspaces (false);
    recreateGlobalRackspace (GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());
    PanelWidget::resetIdCounter();
    s.broadcast (NotificationNames::rackSpaceModified);
    runMessageLoopFor (500);

    const int index = addNewRackspace ({}, true);
    switchToRackspace (index, -1, false, nullptr);

    setFile ({});
    setChangedFlag (false);

    s.broadcast (NotificationNames::rackSpaceAboutToChange);
    s.broadcast (NotificationNames::rackSpaceModified);
    s.broadcast (NotificationNames::gigNameChanged);

    if (auto* script = s.gigScript)
        script->fireGigLoaded();

    // A new gig ends whatever suspension a failed load might have left behind.
    if (oscSuspensionDepth == 0 && s.setOSCSuspended != nullptr)
        s.setOSCSuspended (false);
}

bool GigManager::loadGigFileByIndex (int index)
{
    auto folder = autoLoadFolder;

    if (folder == juce::File())
        return false;

    folder.createDirectory();
    const auto prefix = juce::String (index);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.gig", juce::File::findFiles))
    {
        const auto fileName = entry.getFile().getFileName();

        if (fileName.substring (0, prefix.length()) == prefix)
            return loadFrom (entry.getFile(), false, false).wasOk();
    }

    return false;
}
