/*
 * Writes rackspaces to files that the performer chooses, one at a time or the whole gig in a loop.
 * Both ways build the suggested or final name with fileNameFor, start from the folder kept in the
 * options and hand the writing to the rackspace's saveDocument. Failures are posted as message
 * boxes, while the overwrite question is asked in place because the loop needs its answer before
 * it can go on.
 */
#include "engine/RackspaceFileExport.h"

#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "engine/GigManager.h"
#include "engine/RackSpace.h"

namespace
{
juce::File exportFolder()
{
    if (auto* options = AppProperties::getInstanceIfCreated())
        return juce::File (options->getRackspaceExportFolder());

    // Without an options object there is no stored folder; the empty File says so, and the options
    // are not created just for this.
    return {};
}

void rememberExportFolder (const juce::File& folder)
{
    if (auto* options = AppProperties::getInstanceIfCreated())
        options->setRackspaceExportFolder (folder.getFullPathName());
}

/** The box of a rackspace that could not be written; it does not hold up the others. */
void reportNotSaved (const juce::String& rackspaceName, const juce::String& reason)
{
    // Posted to the message loop instead of shown here, so exportAll carries on with the next
    // rackspace at once. The strings are captured by value because the box appears after this
    // function has returned.
    juce::MessageManager::callAsync ([rackspaceName, reason]
    {
        DialogService::showMessage (DialogService::Icon::warning, "Rackspace not saved",
                                    "The rackspace " + rackspaceName + " was not saved"
                                        + (reason.isNotEmpty() ? "\n\n" + reason : juce::String()));
    });
}

enum class Overwrite { yes, yesToAll, cancel };

Overwrite askToOverwrite (const juce::String& legalName)
{
    DialogService::Request question (DialogService::Icon::question, "File exists",
                                     "The file '" + legalName + ".rackspace' already exists.\nDo you want to overwrite it?",
                                     { "OK", "Cancel" });
    question.fields.push_back (DialogService::Field::makeCheckbox ("Overwrite all", false));

    // The result is the index of the button: 0 is "OK", and whatever else comes back counts as
    // Cancel.
    if (DialogService::showAndEdit (question) != 0)
        return Overwrite::cancel;

    const auto* all = question.findField (DialogService::Field::Kind::checkbox);
    return all != nullptr && all->state ? Overwrite::yesToAll : Overwrite::yes;
}
} // namespace

juce::String RackspaceFileExport::fileNameFor (const RackSpace& rackspace)
{
    // Characters a file name cannot hold are dropped, so "Lead/Pad" becomes "LeadPad.rackspace".
    // Different rackspace names can therefore give the same file name.
    return juce::File::createLegalFileName (rackspace.getName()) + ".rackspace";
}

int RackspaceFileExport::exportAll (GigManager& gig)
{
    const FileChooserService::Request request { FileChooserService::Mode::openFolder, "Please select a folder to save all rackspaces.",
                                                exportFolder(), "*", true, false };

    const auto folder = FileChooserService::choose (request);

    if (folder == juce::File())
        return 0;

    // Stored before the first write, so the choice is kept even when a later question is
    // cancelled.
    rememberExportFolder (folder);

    bool overwriteAll = false;
    int written = 0;

    // The count is read again before each rackspace: a box may have run the message loop.
    for (int i = 0; i < gig.getNumRackspaces(); ++i)
    {
        auto* rackspace = gig.getRackspace (i);

        if (rackspace == nullptr)
            continue;

        const auto target = folder.getChildFile (fileNameFor (*rackspace));

        // A file written earlier in this run counts as existing too: the second of two rackspaces
        // with the same file name brings up the question unless "Overwrite all" was ticked.
        if (target.exists() && ! overwriteAll)
        {
            const auto answer = askToOverwrite (juce::File::createLegalFileName (rackspace->getName()));

            // Files written so far stay and are counted in the result.
            if (answer == Overwrite::cancel)
                break;

            overwriteAll = answer == Overwrite::yesToAll;

            // The question ran the message loop: the rackspace may have gone meanwhile.
            if (gig.getRackspace (i) != rackspace)
                continue;
        }

        const auto result = rackspace->saveDocument (target);

        if (result.wasOk())
            ++written;
        else
            reportNotSaved (rackspace->getName(), result.getErrorMessage());
    }

    return written;
}

bool RackspaceFileExport::exportOne (RackSpace* rackspace)
{
    if (rackspace == nullptr)
        return false;

    const FileChooserService::Request request { FileChooserService::Mode::saveFile, "Please specify a file name for this rackspace",
                                                exportFolder().getChildFile (fileNameFor (*rackspace)), "*.rackspace", true, false };

    const auto file = FileChooserService::choose (request);

    if (file == juce::File())
        return false;

    const auto result = rackspace->saveDocument (file);
    // The folder is remembered whether or not the write succeeded, unlike the rackspace's file,
    // which changes only on success.
    rememberExportFolder (file.getParentDirectory());

    // Only a file that was written becomes the rackspace's file.
    if (result.wasOk())
        rackspace->setFile (file);
    else
        reportNotSaved (rackspace->getName(), result.getErrorMessage());

    return result.wasOk();
}
