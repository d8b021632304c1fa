#include "engine/GigManager.h"
#include "base/DialogService.h"
#include "base/DocumentNames.h"
#include "base/NotificationNames.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "engine/RackSpace.h"
#include "engine/RackSpaceState.h"

// One rackspace against the saved gig file: reverting it to its saved version and
// writing it alone into the file. Both work on this gig's own file: after a new gig
// there is none, and another gig's file is never read or written in its place.

namespace
{

/** The rackspace a RACKSPACE element of the file stands for when the performer wants
    the rackspace (name, uid): the element's uid when the gig holds a rackspace with it,
    else its name when the gig holds a rackspace of that name; null otherwise. */
RackSpace* correspondingRackspace (const GigManager& gig, const juce::XmlElement& element,
                                   const juce::String& name, const juce::String& uid)
{
    if (element.getStringAttribute ("uid") == uid)
        if (auto* r = gig.getRackspaceByUid (uid))
            return r;

    if (element.getStringAttribute ("name") == name)
        return gig.getRackspace (gig.getRackspaceIndexByName (name));

    return nullptr;
}

/** This gig's saved file parsed, or null with the reason. */
std::unique_ptr<juce::XmlElement> parseOwnGigFile (const juce::File& file, juce::String& problem)
{
    if (file == juce::File() || ! file.existsAsFile())
    {
        problem = "Not a valid Gig file";
        return nullptr;
    }

    auto root = parseXmlFile (file, XmlReadLimits::maxDocumentBytes, &problem);

    if (root == nullptr || ! root->hasTagName (DocumentNames::gig))
    {
        problem = "Not a valid Gig file";
        return nullptr;
    }

    return root;
}
} // namespace

void GigManager::restoreRackspaceFromGigFile()
{
    auto* r = getCurrentRackspace (false);

    if (r == nullptr)
        return;

    if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                               "Are you sure you want to restore this rackspace to last saved version?",
                               { "OK", "Cancel" } }) != 0)
        return;

    // The question ran the message loop: the rackspace asked about may have gone.
    const auto uid = r->getUid();
    const auto name = r->getName();

    if (getRackspaceByUid (uid) == nullptr)
        return;

    if (loadRackspaceFromGigFile (name, uid).failed())
        DialogService::showMessage (DialogService::Icon::warning, "Error while restoring rackspace",
                                    "Rackspace could not be restored from your gig file. Make sure your gig file is "
                                    "still available and was not moved or renamed.");
}

juce::Result GigManager::loadRackspaceFromGigFile (const juce::String& name, const juce::String& uid)
{
    juce::String problem;
    auto root = parseOwnGigFile (getFile(), problem);

    if (root == nullptr)
        return juce::Result::fail (problem);

    const LoadScope scope (*this);
    const OSCSuspension quiet (*this);
    auto result = juce::Result::ok();

    struct EndOfRestore
    {
        GigManager& gig;
        ~EndOfRestore()
        {
            gig.readingVersion = RackSpace::documentVersion;
            gig.loadingGig = false;
        }
    } end { *this };

    try
    {
        loadingGig = true;
        readingVersion = (float) root->getDoubleAttribute ("version", 0.0);

        for (auto* child : root->getChildWithTagNameIterator (DocumentNames::rackspace))
        {
            auto* r = correspondingRackspace (*this, *child, name, uid);

            if (r == nullptr)
                continue;

            // A rackspace that plays is silenced and stopped before its blocks are
            // replaced under it.
            if (r == getCurrentRackspace (false))
                r->deactivate (true, false);

            // A fresh name first, so that the saved name, made unique against the
            // others, can be taken back by the restore.
            r->setName (makeUniqueRackspaceName ({}, nullptr));

            int ins = 0, outs = 0;
            r->restoreFromXml (*child, ins, outs, false, false, nullptr);
            r->getState().getCachedObjects().rebuild();
            runMessageLoopFor (50);
        }

        readingVersion = RackSpace::documentVersion;
        loadingGig = false;

        if (auto* current = getCurrentRackspace (false))
            current->activate (true);

        context.broadcast (NotificationNames::rackspaceLoadStateChanged);
        context.broadcast (NotificationNames::rackSpaceSwitched);
        context.broadcast (NotificationNames::rackSpaceModified);
    }
    catch (...)
    {
        result = juce::Result::fail ("Unknown error.");
    }

    return result;
}

void GigManager::saveRackspaceIntoGigFile()
{
    auto* r = getCurrentRackspace (false);

    if (r == nullptr)
        return;

    if (saveRackspaceToGigFile (r->getName(), r->getUid()).failed())
        DialogService::showMessage (DialogService::Icon::warning, "Error while saving rackspace",
                                    "Rackspace could not be saved to your gig file. Make sure your gig file is still "
                                    "available and was not moved or renamed.");
}

juce::Result GigManager::saveRackspaceToGigFile (const juce::String& name, const juce::String& uid)
{
    const auto file = getFile();

    if (file == juce::File() || ! file.existsAsFile())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Gig not saved yet",
                                    "This gig has not been saved yet. This function updates the rackspace within an "
                                    "existing gig file.");
        return juce::Result::ok();
    }

    // A file that no longer parses is left exactly as it is.
    juce::String problem;
    auto root = parseOwnGigFile (file, problem);

    if (root == nullptr)
        return juce::Result::fail (problem);

    const OSCSuspension quiet (*this);

    for (auto* child : root->getChildWithTagNameIterator (DocumentNames::rackspace))
    {
        if (auto* r = correspondingRackspace (*this, *child, name, uid))
        {
            root->replaceChildElement (child, r->createXml (false).release());
            break;
        }
    }

    // Written whole or not at all, over the same file.
    if (SafeFileWriter::write (file, root->toString()).failed())
        return juce::Result::fail ("Couldn't write to the file");

    return juce::Result::ok();
}
