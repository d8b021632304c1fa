// The gig document: unique rackspace names, and the gig file.

#include "engine/GigManager.h"
#include "engine/ExtensionEvents.h"

#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/ProgramChangeKey.h"
#include "base/SafeFileWriter.h"
#include "base/StatusMessages.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCallbackHub.h"
#include "engine/ChameleonAudioProcessor.h"
#include "engine/EngineContext.h"
#include "engine/EngineHost.h"
#include "engine/MidiPortDirectory.h"
#include "engine/RackspaceAttachments.h"
#include "engine/GigLoader.h"
#include "engine/GigSetlists.h"
#include "engine/GlobalRackspace.h"
#include "engine/PanelWidget.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"
#include "engine/RackSpacePreset.h"
#include "engine/RackspaceFileImport.h"
#include "scripthost/GigScript.h"
#include "scripthost/KVScriptManager.h"
#include "base/OptionKeys.h"

#include <utility>

namespace
{

    // Turns the gig held in memory into an XML document and back, and runs the steps around that:
    // saving, opening, importing a rackspace, starting an empty gig and keeping the recent list.
    // Opening runs from openGigFile through JUCE's loadFrom to loadDocument, which checks the file
    // and hands its XML to a GigLoader; saving ends in saveDocument, which writes what createXml
    // builds. Two depth counters, raised and lowered by scope objects, let such operations nest:
    // one holds back OSC, the other holds back actions that must wait for a load to end. Failures
    // travel back as juce::Result or save results.
    constexpr int maxRecentGigs = 10;
}

//==============================================================================
// The gig file
//==============================================================================
std::unique_ptr<juce::XmlElement> GigManager::createXml (bool uncompressedState)
{
    // The children go in a fixed order: script, global rackspace, rackspaces by index, setlists.
    // uncompressedState reaches only the ordinary rackspaces; the global one is written with false
    // whatever the caller passes.
    auto root = std::make_unique<juce::XmlElement> (DocumentNames::gig);
    root->setAttribute ("activeRackSpace", currentRackspace.load());
    root->setAttribute ("gbpm", getCurrentTempo());
    root->setAttribute ("gtimeNum", getCurrentTimeSigNumerator());
    root->setAttribute ("gtimeDen", getCurrentTimeSigDenominator());
    root->setAttribute ("gTranspose", globalTranspose.load());
    root->setAttribute ("version", (double) RackSpace::documentVersion);

    // The script element is written even when there is no script, with empty text.
    auto* script = context.findGigScript();
    root->createNewChildElement (DocumentNames::scriptContent)->addTextElement (script != nullptr ? script->getSourceForDocument() : juce::String());

    if (auto* global = getGlobalRackspace())
    {
        root->setAttribute ("globalStereoCount", GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());
        // The front view's global panel strip as the performer left it (not the rackspace
        // pane's choice of the global rackspace for editing).
        root->setAttribute ("globalPanelVisible", context.getHost().isGlobalPanelShown() ? 1 : 0);
        // addChildElement takes ownership of the raw pointer, hence the release() here and on the
        // children below.
        root->addChildElement (global->createXml (false).release());
    }

    for (int i = 0; i < getNumRackspaces(); ++i)
        if (auto* r = getRackspace (i))
            root->addChildElement (r->createXml (uncompressedState).release());

    // Setlists may be absent, and createXml may return null; in both cases the gig simply has no
    // setlist element.
    if (auto* setlists = context.findSetlists())
        if (auto e = setlists->createXml())
            root->addChildElement (e.release());

    return root;
}

juce::Result GigManager::saveDocument (const juce::File& file)
{
    // Lives until the function returns, so OSC stays suspended while the state is collected and
    // written.
    const OSCSuspension quiet (*this);
    auto result = juce::Result::ok();

    // Building the XML calls into every rackspace and may throw. An exception becomes a failed
    // Result here, so the caller has one kind of failure to handle.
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

    // Holds the outcome of the latest save only: a successful save empties it.
    lastSaveError = result.failed() ? result.getErrorMessage() : juce::String();

    if (result.failed())
        juce::Logger::writeToLog ("Gig file not saved: " + result.getErrorMessage());

    if (result.wasOk())
    {
        // The file on disk is now in the current format, so saveIfNeededAndUserAgrees has no
        // reason to ask about overwriting another version. After a failed save the old value must
        // stay, because the old file does.
        loadedFileVersion = RackSpace::documentVersion;
        context.broadcast (NotificationNames::gigNameChanged);
    }

    return result;
}

// Only the outermost scope talks to the host. With two nested scopes the depth goes 0, 1, 2, 1, 0:
// OSC is suspended on the first step and resumed on the last, so an inner scope that ends early
// can't resume it under the outer one. The scope keeps a reference, so the gig manager must
// outlive it.
GigManager::OSCSuspension::OSCSuspension (GigManager& g) : gig (g)
{
    if (gig.oscSuspensionDepth++ == 0)
        gig.context.getHost().setOSCSuspended (true);
}

GigManager::OSCSuspension::~OSCSuspension()
{
    if (--gig.oscSuspensionDepth == 0)
        gig.context.getHost().setOSCSuspended (false);
}

GigManager::LoadScope::LoadScope (GigManager& g) : gig (g)
{
    ++gig.loadDepth;
}

GigManager::LoadScope::~LoadScope()
{
    // An inner scope ending (say 2 to 1) leaves the queue alone; only the outermost one releases
    // it.
    if (--gig.loadDepth > 0 || gig.afterLoadActions.empty())
        return;

    // The queue is emptied before the actions are posted, so whatever a later load queues goes
    // into a fresh list and nothing runs twice.
    auto actions = std::move (gig.afterLoadActions);
    gig.afterLoadActions.clear();

    // Posted rather than called, so the actions run from the message loop after the loading
    // function has returned, not inside a destructor. The lambda holds only the actions: each must
    // guard for itself the objects it uses.
    juce::MessageManager::callAsync ([actions = std::move (actions)]
    {
        for (auto& action : actions)
            action();
    });
}

void GigManager::runWhenLoadFinished (std::function<void()> action)
{
    // A null action is dropped here, since calling an empty std::function later would throw.
    if (action == nullptr)
        return;

    // With no load running the action runs at once, before this returns; otherwise it waits its
    // turn in the order queued. Callers must cope with both timings.
    if (loadDepth == 0)
        action();
    else
        afterLoadActions.push_back (std::move (action));
}

juce::Result GigManager::loadDocument (const juce::File& file)
{
    // A load's progress display runs the message loop between its rackspaces; another
    // load (or a new gig) started from there would delete the rackspaces the first is
    // still building.
    if (isLoadInProgress())
        return juce::Result::fail ("Another gig is still being loaded");

    // Scopes end in reverse order: OSC resumes first, then the waiting actions are posted.
    const LoadScope scope (*this);
    const OSCSuspension quiet (*this);
    // Cleared at the start so that openGigFile sees only this load's outcome.
    loadStopped = false;

    auto* extensions = context.state().extensionEvents.load();
    if (extensions != nullptr)
        extensions->gigStatusChanged (1);

    // The file is read and checked before anything of the current gig is touched.
    juce::String problem;
    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr)
        return juce::Result::fail ("Not a valid Gig file: " + problem);

    if (! root->hasTagName (DocumentNames::gig))
        return juce::Result::fail ("Not a valid Gig file");

    auto result = juce::Result::ok();
    auto* script = context.findGigScript();

    try
    {
        if (script != nullptr)
            script->clearScript();

        // A file without the attribute reads as version 0. The value stands in readingVersion
        // while the rackspaces are being built, and a newer version only brings a warning: the
        // load goes on.
        readingVersion = (float) root->getDoubleAttribute ("version", 0.0);

        if (readingVersion > RackSpace::documentVersion)
            DialogService::showMessage (DialogService::Icon::warning, "Information", RackSpace::newerVersionMessage);

        // False is taken as the performer stopping the load. loadStopped carries that to
        // openGigFile, which can't tell it from other failures by the Result alone.
        if (loadFromXml (*root, false))
        {
            context.broadcast (NotificationNames::gigNameChanged);

            if (script != nullptr)
                script->fireGigLoaded();

            loadedFileVersion = readingVersion;
            reportMissingPlugins();
        }
        else
        {
            result = juce::Result::fail ("Gigfile loading was canceled by the user");
            loadStopped = true;
        }
    }
    catch (...)
    {
        result = juce::Result::fail ("Unknown error.");
    }

    // Reached after success, a stopped load and an exception alike, so outside a load the reading
    // version is the current one.
    readingVersion = RackSpace::documentVersion;

    // The pointer is fetched again instead of reusing the one from the start, because the message
    // loop may have run in between. Extensions get 1 at the start, then 0 for success or 2 for a
    // failed or stopped load.
    if (auto* current = context.state().extensionEvents.load())
        current->gigStatusChanged (result.wasOk() ? 0 : 2);

    // Loading sent change messages: the changed flag is cleared after them (not after a
    // stopped load, whose part of a gig is no file's).
    if (! loadStopped)
    {
        // The manager may be gone by the time the message arrives; the weak reference then yields
        // null and nothing happens.
        juce::WeakReference<GigManager> weak (this);
        juce::MessageManager::callAsync ([weak]
        {
            if (auto* g = weak.get())
                g->setChangedFlag (false);
        });
    }

    return result;
}

juce::StringArray GigManager::describeMissingPlugins()
{
    juce::StringArray lines;

    forEachRackspace ([&lines] (RackSpace* rackspace)
    {
        rackspace->forEachGraphNode ([&] (RackSpace::Node* node)
        {
            auto* placeholder = dynamic_cast<ChameleonAudioProcessor*> (node->getProcessor());
            if (placeholder == nullptr || placeholder->loading != 0)
                return;

            const auto& d = placeholder->getStoodForDescription();
            const auto where = rackspace->isGlobalRackspace() ? juce::String ("the global rackspace")
                                                              : "rackspace \"" + rackspace->getName() + "\"";
            // Gives lines such as: Reverb (Reverb.vst3) in rackspace "Lead".
            lines.add (d.name + " (" + d.fileOrIdentifier + ") in " + where);
        });
        return false;
    });

    return lines;
}

void GigManager::reportMissingPlugins()
{
    // A gig that opened without some of its plug-ins did not fully load: the log and
    // the status line say which, and where, so the performer need not find the blocks
    // marked " (MISSING)" one rackspace at a time.
    const auto missing = describeMissingPlugins();
    if (missing.isEmpty())
        return;

    for (auto& line : missing)
        juce::Logger::writeToLog ("Missing plug-in: " + line);

    // The log gets one line per plug-in, the status line a single text: three entries give "3
    // missing plug-ins: a; b; c".
    showStatusError (missing.size() == 1 ? "Missing plug-in: " + missing[0]
                                         : juce::String (missing.size()) + " missing plug-ins: " + missing.joinIntoString ("; "));
}

juce::Result GigManager::openGigFile (const juce::File& gigFile)
{
    // loadFrom keeps the document's file name right whatever way the load ends.
    auto result = loadFrom (gigFile, false, false);

    // A load the performer stopped left part of the new gig in place of the old one:
    // it is neither file's gig, so a save asks for a name and overwrites neither.
    if (std::exchange (loadStopped, false))
    {
        setFile ({});
        setChangedFlag (true);
        context.broadcast (NotificationNames::gigNameChanged);
    }

    return result;
}

int GigManager::importRackspaceFiles (const juce::String& path)
{
    // The absolute-path test must come first: juce::File is not meant to be built from a relative
    // path.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
        return -1;

    const juce::File file (path);
    const LoadScope scope (*this);

    int index = -1;

    {
        const RackspaceFileImport::Scope importing (*this);
        index = addNewRackspace ({}, false);
        // The program change given to the new rackspace's first variation is noted before the file
        // is loaded, as loading may replace it, and is assigned again afterwards. A negative value
        // means there is none to restore.
        const int program = getProgramChangeForVariation (index, 0);
        auto* rackspace = getRackspace (index);

        if (rackspace == nullptr)
            return -1;

        if (! RackspaceFileImport::loadOrReport (*rackspace, file))
        {
            // The rackspace was added before its file was read, so a failed import must take it
            // out again. The code below still runs, and listeners hear of the list changing either
            // way.
            deleteRackspace (index);
            index = -1;
        }
        else
        {
            if (program >= 0)
            {
                const auto pc = ProgramChangeKey::fromPacked (program);
                assignProgramChange (index, 0, pc.getProgram(), pc.getBank(), false);
            }

            if (getCurrentRackspace (false) != nullptr)
                makeCurrentAgain (getCurrentRackspaceIndex());
        }
    }

    if (auto* current = getCurrentRackspace (false))
    {
        current->getState().getCachedObjects().rebuild();
        current->changed();
    }

    context.broadcast (NotificationNames::timePropertiesChanged);
    context.broadcast (NotificationNames::rackSpaceSwitched);
    context.broadcast (NotificationNames::rackSpaceModified);
    context.broadcast (NotificationNames::songChanged);
    return index;
}

void GigManager::runMessageLoopFor (int milliseconds)
{
    // Off the message thread this returns at once, without waiting.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool GigManager::loadFromXml (const juce::XmlElement& root, bool applyingChanges)
{
    return GigLoader (*this, loadProgress).load (root, applyingChanges);
}

//==============================================================================
// Document operations
//==============================================================================
juce::FileBasedDocument::SaveResult GigManager::save (bool askUserForFileIfNotSpecified, bool showMessageOnFailure)
{
    context.broadcast (NotificationNames::saveRequest);
    // The first false turns off JUCE's overwrite warning, as the target is the gig's own file.
    return saveAs (getFile(), false, askUserForFileIfNotSpecified, showMessageOnFailure);
}

juce::FileBasedDocument::SaveResult GigManager::saveIfNeededAndUserAgrees()
{
    // savedOk means "carry on", not that a file was written: it is also the answer for an
    // unchanged gig, for prompts switched off and for "No".
    if (! hasChangedSinceSaved() || context.getBoolOption (OptionKeys::noPrompts))
        return savedOk;

    const int answer = DialogService::show ({ DialogService::Icon::question, juce::translate ("Closing..."),
                                              juce::translate ("Save changes to \"DCNM\"?").replace ("DCNM", getDocumentTitle()),
                                              { juce::translate ("Yes"), juce::translate ("No"), juce::translate ("Cancel") } });
    if (answer == 1)
        return savedOk;

    // Answers are button positions: 0 is Yes, 1 is No, and anything else counts as Cancel.
    if (answer != 0)
        return userCancelledSave;

    // Saving writes the current format, so a file read in another version, older or newer, would
    // be converted in place. A gig without a file has nothing to overwrite and skips the question.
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
    // 0 lets the caller go on; 1 covers both a cancelled and a failed save.
    return saveIfNeededAndUserAgrees() == savedOk ? 0 : 1;
}

juce::String GigManager::getDocumentTitle()
{
    // A gig whose file has since been moved or deleted is also called "Untitled".
    if (getFile() != juce::File() && getFile().existsAsFile())
        return getFile().getFileNameWithoutExtension();

    return "Untitled";
}

namespace
{
template <typename Services>
void readRecentGigs (juce::RecentlyOpenedFilesList& recent, const Services& context)
{
    // The limit is set before restoring, so a longer stored list is cut to ten entries.
    recent.setMaxNumberOfItems (maxRecentGigs);
    recent.restoreFromString (context.getStringOption (OptionKeys::recentVantorFiles));
}
} // namespace

juce::StringArray getRecentGigFiles (const EngineContext& context)
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent, context);

    juce::StringArray files;
    for (int i = 0; i < recent.getNumFiles(); ++i)
        files.add (recent.getFile (i).getFullPathName());
    return files;
}

juce::File GigManager::getLastDocumentOpened()
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent, context);

    // The list runs from newest to oldest, so entry 0 is the last gig opened.
    if (recent.getNumFiles() > 0)
        return recent.getFile (0);

    // Before any gig was opened, the save and open dialogs start in Korvane's own
    // documents folder, where its recordings, scripts and favourites live too.
    const auto documents = getDocumentsFolder();
    const auto folder = documents.isNotEmpty() ? juce::File (documents)
                                               : juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    return folder.getChildFile ("New Gig.gig");
}

void GigManager::setLastDocumentOpened (const juce::File& file)
{
    juce::RecentlyOpenedFilesList recent;
    readRecentGigs (recent, context);
    // JUCE moves a file already listed to the front instead of adding it twice, and drops the
    // oldest entry beyond the limit.
    recent.addFile (file);

    const auto text = recent.toString();

    if (auto* options = (&context.getOptions()))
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

    auto& s = context;

    // No script of the old gig runs on while its owners go.
    KVScriptManager::stopAllScripts();

    if (auto* extensions = s.state().extensionEvents.load())
        extensions->gigStatusChanged (1);

    resetTimeAndTransport();

    if (auto* script = s.findGigScript())
        script->stopScript (true);

    if (auto* setlists = s.findSetlists())
        setlists->reset();

    // The old rackspaces go before the global one is rebuilt, which keeps the stereo pair count in
    // force. The widget ids restart only after that, ahead of the new gig's first rackspace.
    deleteAllRackspaces (false);
    recreateGlobalRackspace (GlobalRackspace::LocalGlobalInterAudioMIDIProcessor::getPairCountInForce());
    PanelWidget::resetIdCounter();
    s.broadcast (NotificationNames::rackSpaceModified);
    // Lets pending messages run for half a second between removing the old gig and adding the new
    // rackspace.
    runMessageLoopFor (500);

    const int index = addNewRackspace ({}, true);
    switchToRackspace (index, -1, false, nullptr);

    setFile ({});
    // Must follow setFile, which in JUCE marks the document as changed when the file differs.
    setChangedFlag (false);

    s.broadcast (NotificationNames::rackSpaceAboutToChange);
    s.broadcast (NotificationNames::rackSpaceModified);
    s.broadcast (NotificationNames::gigNameChanged);

    if (auto* script = s.findGigScript())
        script->fireGigLoaded();

    if (auto* extensions = s.state().extensionEvents.load())
        extensions->gigStatusChanged (0);

    // A new gig ends whatever suspension a failed load might have left behind.
    if (oscSuspensionDepth == 0)
        s.getHost().setOSCSuspended (false);
}

bool GigManager::loadGigFileByIndex (int index)
{
    // "AutoLoad" in the performer's documents folder, made when it is missing.
    const auto path = getAutoLoadFolder();

    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File folder (path);
    folder.createDirectory();
    const auto prefix = juce::String (index);

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.gig", juce::File::findFiles))
    {
        const auto fileName = entry.getFile().getFileName();

        // The first file whose name starts with the index is opened, and its result is final: if
        // it fails to load, no other file is tried. Index 3 picks "3 Ballad.gig", for instance.
        if (fileName.substring (0, prefix.length()) == prefix)
            return openGigFile (entry.getFile()).wasOk();
    }

    return false;
}
