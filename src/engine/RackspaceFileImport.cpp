/*
 * Brings a rackspace file into the gig, either as a new rackspace through GigManager or in place
 * of the global one. The global way swaps in a fresh object, loads into it, and on failure swaps
 * again and restores from XML taken beforehand. A Scope marks the gig as loading during that swap;
 * the rebuild and the notifications come after it has ended.
 */
#include "engine/RackspaceFileImport.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/NotificationNames.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "engine/GlobalRackspace.h"
#include "engine/RackSpaceDocument.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

namespace
{
juce::File chooseRackspaceFile (const juce::String& title)
{
    FileChooserService::Request request;
    request.mode = FileChooserService::Mode::openFile;
    request.title = title;
    request.patterns = "*.rackspace";
    request.setsChooserShowingFlag = true;

    if (auto* options = AppProperties::getInstanceIfCreated())
        request.initialLocation = juce::File (options->getRackspaceExportFolder());

    return FileChooserService::choose (request);
}

// A new global rackspace, active, in place of the one there is; restored from the
// element when one is given.
GlobalRackspace& replaceGlobalRackspace (GigManager& gig, const juce::XmlElement* restoredFrom)
{
    // The new object takes the place of the old one, so pointers and references to the previous
    // global rackspace must not be used after this call.
    gig.setGlobalRackspace (std::make_unique<GlobalRackspace> (gig.getContext(), -1));
    auto& global = *gig.getGlobalRackspace();
    global.activate (true);

    if (restoredFrom != nullptr)
    {
        // restoreFromXml needs these two as arguments; their values are not used afterwards.
        int ins = 0, outs = 0;
        global.restoreFromXml (*restoredFrom, ins, outs, false, false, {});
    }

    return global;
}

int importIntoGlobalRackspace (GigManager& gig)
{
    const auto file = chooseRackspaceFile ("Please select a rackspace file to import.");
    if (file == juce::File())
        return 0;

    {
        const RackspaceFileImport::Scope importing (gig);
        // Must be taken before the replacement below, which gives up the only object holding the
        // old content.
        const auto backup = gig.getGlobalRackspace()->createXml (false);

        auto* global = &replaceGlobalRackspace (gig, nullptr);
        const bool loaded = RackspaceFileImport::loadOrReport (*global, file);
        // Set after the load, because the file may bring its own name. After a failed load this
        // object is replaced anyway, and the restored one is not renamed here.
        global->setName ("GLOBAL RACKSPACE");

        if (! loaded)
            global = &replaceGlobalRackspace (gig, backup.get());

        global->activate (true);
    }

    // Outside the block on purpose: the Scope has ended, so the gig no longer counts as loading
    // when the cached objects are rebuilt and the listeners are told.
    if (auto* current = gig.getCurrentRackspace (false))
        current->getState().getCachedObjects().rebuild();

    // Fetched again from the gig, since the local pointer ended with the block and the Scope ran
    // the message loop in between.
    gig.getGlobalRackspace()->changed();
    gig.getContext().broadcast (NotificationNames::showGlobalRackSpace);
    return 0;
}
} // namespace

RackspaceFileImport::Scope::Scope (GigManager& g)
    : gig (g)
{
    // A plain flag, not a counter: the end of an inner Scope would also end the loading state of
    // an outer one.
    gig.loadingGig = true;
    RackSpaceDocument::setImportRunning (true);
}

RackspaceFileImport::Scope::~Scope()
{
    RackSpaceDocument::setImportRunning (false);
    // Messages posted during the import are delivered here while loadingGig is still true. On
    // another thread, or without a message manager, the wait is left out.
    if (juce::MessageManager::existsAndIsCurrentThread())
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    gig.loadingGig = false;
}

bool RackspaceFileImport::loadOrReport (RackSpace& rackspace, const juce::File& file)
{
    const auto result = rackspace.loadFrom (file, false, false);

    if (result.failed())
        DialogService::showMessage (DialogService::Icon::warning, "Failed to open file...",
                                    "There was an error while trying to load the file: " + file.getFullPathName()
                                        + "\n\n" + result.getErrorMessage());
    return result.wasOk();
}

int RackspaceFileImport::importChosenFile (GigManager& gig, bool intoGlobalRackspace)
{
    // Without a global rackspace to replace, the request falls through to the ordinary import.
    if (intoGlobalRackspace && gig.getGlobalRackspace() != nullptr)
        return importIntoGlobalRackspace (gig);

    const auto file = chooseRackspaceFile ("Select rackspace file to import");

    if (file != juce::File())
        return gig.importRackspaceFiles (file.getFullPathName());

    // Cancelled: the new rackspace the import made first stays, empty.
    const int index = gig.addNewRackspace ({}, false);
    auto& services = gig.getContext();
    services.broadcast (NotificationNames::rackSpaceSwitched);
    services.broadcast (NotificationNames::rackSpaceModified);
    services.broadcast (NotificationNames::songChanged);
    return index;
}
