/*
 * Copies the running instance's options file out to a chosen file, or replaces it with one. The
 * two menu functions handle choosers, questions and messages, while exportOptionsFile and
 * importOptionsFile do the work and report through juce::Result. An import follows a fixed order:
 * check the source, snapshot the plug-in list, detach the store and close the file, write, reopen,
 * then reapply plug-ins, rigs and OSC targets. Reopening happens after a failed write too, so the
 * store has its options file again either way.
 */
#include "app/OptionsExportImport.h"

#include "app/Globals.h"
#include "app/TheVantorApplication.h"
#include "base/AppProperties.h"
#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "base/KVApplicationProperties.h"
#include "base/SafeFileWriter.h"
#include "base/UserFolders.h"
#include "base/XmlFileReader.h"
#include "engine/EngineContext.h"
#include "midicontrol/RigManager.h"
#include "osc/OSCTargetManager.h"
#include "plugins/KnownPluginSettings.h"

namespace
{
/** Options files are a few hundred kilobytes (the plug-in list is the largest part). */
constexpr juce::int64 maxOptionsFileBytes = (juce::int64) 64 << 20;

bool samePath (const juce::File& a, const juce::File& b)
{
    return a.getFullPathName().equalsIgnoreCase (b.getFullPathName());
}

juce::File getBackupFile (const juce::File& optionsFile)
{
    // The suffix is added to the full name, so "Korvane.settings" gives "Korvane.settings.backup".
    // The extra dot makes "settings.backup" an invalid instance name, which keeps backups out of
    // listNamedInstances.
    return optionsFile.getSiblingFile (optionsFile.getFileName() + ".backup");
}

/** Opens the options file again and points the store and the engine at it. */
KVOptionsFile* reopen (const OptionsImportTargets& t)
{
    // Closing the files ended the old object, so both users must get the new pointer before they
    // read or write an option again.
    auto* file = t.files.getUserSettings();
    t.store.setPropertiesFile (file);

    if (t.engine != nullptr && file != nullptr)
        t.engine->setOptions (*file);
    return file;
}
} // namespace

juce::Result exportOptionsFile (KVApplicationProperties& files, const juce::File& target)
{
    auto* options = files.getUserSettings();
    const auto optionsFile = files.getSettingsFile();

    if (options == nullptr || optionsFile == juce::File())
        return juce::Result::fail ("There is no options file.");

    // The export is what the program uses now, pending changes included.
    if (! options->saveIfNeeded())
        return juce::Result::fail ("The options could not be saved first: " + options->getLastSaveError());

    // When the target is the options file itself, the save above has already done the job and
    // there is nothing to copy.
    if (samePath (target, optionsFile))
        return juce::Result::ok();

    juce::MemoryBlock bytes;

    if (! optionsFile.loadFileAsData (bytes))
        return juce::Result::fail ("The options file " + optionsFile.getFullPathName() + " could not be read.");

    const auto written = SafeFileWriter::write (target, bytes);

    if (written.failed())
        return written;

    // Reading the copy back and comparing size and content means success is reported only for a
    // file that really holds the same bytes.
    juce::MemoryBlock check;

    if (! target.loadFileAsData (check) || check != bytes)
        return juce::Result::fail ("The copy " + target.getFullPathName() + " does not match the options file.");

    return juce::Result::ok();
}

namespace
{
/** Reads an options file to import: its bytes, when it is a properties document. */
juce::Result readOptionsImportFile (const juce::File& source, juce::MemoryBlock& bytes)
{
    // The checks run from cheap to costly, each with its own message. The caller may use the bytes
    // only when the result is ok, since they are already filled when the document check fails.
    const auto path = source.getFullPathName();

    if (! source.existsAsFile())
        return juce::Result::fail ("There is no file " + path + ".");

    if (source.getSize() == 0)
        return juce::Result::fail (path + " is empty.");

    // The size is tested before loading, so an oversized file is never read into memory. The limit
    // is 64 << 20 = 67,108,864 bytes, and a file of exactly that size is still accepted.
    if (source.getSize() > maxOptionsFileBytes || ! source.loadFileAsData (bytes))
        return juce::Result::fail (path + " could not be read.");

    const auto root = parseXmlBytes (bytes.getData(), bytes.getSize());

    if (root == nullptr || ! root->hasTagName ("PROPERTIES"))
        return juce::Result::fail (path + " is not a Korvane options file.");

    return juce::Result::ok();
}
} // namespace

juce::Result checkOptionsImportFile (const juce::File& source)
{
    // The bytes are dropped here. importOptionsFile reads and checks the file again, so a change
    // made while the confirmation is open cannot slip through unchecked.
    juce::MemoryBlock bytes;
    return readOptionsImportFile (source, bytes);
}

juce::Result importOptionsFile (const OptionsImportTargets& t, const juce::File& source)
{
    // The bytes checked are the bytes put in place.
    juce::MemoryBlock incoming;
    const auto checked = readOptionsImportFile (source, incoming);

    if (checked.failed())
        return checked;

    const auto optionsFile = t.files.getSettingsFile();

    if (optionsFile == juce::File())
        return juce::Result::fail ("There is no options file.");

    // Choosing the options file itself skips the backup and the write, but the file is still
    // closed, reopened and reapplied.
    const bool copy = ! samePath (source, optionsFile);

    // The running instance keeps its plug-in list; the imported one is replaced.
    std::unique_ptr<juce::XmlElement> pluginSnapshot;

    if (t.knownPlugins != nullptr)
    {
        // The list is cleared right after this, so the XML snapshot is its only copy until
        // recreateListFromXml runs. From here on the function must not return early, or the
        // plug-in list would be lost and the store left detached.
        pluginSnapshot = KnownPluginSettings::getInstance().createListXml (*t.knownPlugins);
        t.knownPlugins->clear();
    }

    // Closing writes unsaved changes; nothing may use the file while it is replaced.
    if (auto* open = t.files.getUserSettings())
        t.store.detachFrom (open);

    t.files.closeFiles();

    auto result = juce::Result::ok();

    if (copy)
    {
        juce::MemoryBlock previous;
        // This is read after closeFiles, so the backup includes changes that were still unsaved
        // when the import began. On a first run there may be no file, and then no backup is
        // written.
        const bool hadPrevious = optionsFile.existsAsFile() && optionsFile.loadFileAsData (previous);

        if (hadPrevious)
            SafeFileWriter::write (getBackupFile (optionsFile), previous);

        // Written whole or not at all: after a failure the previous options are still in place.
        result = SafeFileWriter::write (optionsFile, incoming);
    }

    // After a successful write this opens the imported options; after a failed one it opens the
    // previous options again.
    auto* file = reopen (t);

    if (t.knownPlugins != nullptr && pluginSnapshot != nullptr)
    {
        KnownPluginSettings::getInstance().recreateListFromXml (*t.knownPlugins, *pluginSnapshot);

        // After a failed copy the previous file is back as it was, its own list included.
        if (file != nullptr && result.wasOk())
            file->setValue (OptionKeys::pluginList, KnownPluginSettings::getInstance().createListXml (*t.knownPlugins).get());
    }

    // Rigs and OSC targets are reapplied only from a file that was put in place. An option that is
    // absent or a manager that is null is skipped, which leaves the current rigs or targets as
    // they are.
    if (file != nullptr && result.wasOk())
    {
        if (auto rigSetup = parseXmlOption (*file, OptionKeys::rig_setup); rigSetup != nullptr && t.rigs != nullptr)
            t.rigs->restoreFromXml (*rigSetup);

        if (auto targets = parseXmlOption (*file, OptionKeys::OSC_TARGET_DEFINITION_LIST); targets != nullptr && t.oscTargets != nullptr)
            t.oscTargets->restoreFromXml (*targets);

        // Saving now puts the plug-in list set above on disk instead of leaving it as a pending
        // change.
        if (! file->saveIfNeeded() && result.wasOk())
            result = juce::Result::fail ("The options could not be saved: " + file->getLastSaveError());
    }

    return result;
}

//==============================================================================
namespace
{
juce::File chooseOptionsFile (FileChooserService::Mode mode, const juce::String& title)
{
    // Both choosers start in the same folder with the same pattern, so an export saved at the
    // default place is offered again on import.
    return FileChooserService::choose ({ mode, title, juce::File (getGlobalOptionsFolder()), optionsExportPattern, true, true });
}
} // namespace

void exportOptions()
{
    auto* app = TheVantorApplication::getInstance();

    if (app == nullptr)
        return;

    const auto chosen = chooseOptionsFile (FileChooserService::Mode::saveFile, "Export options");

    // An empty File means nothing was chosen, so the function ends without a message.
    if (chosen == juce::File())
        return;

    const auto result = exportOptionsFile (app->getApplicationProperties(), chosen);

    if (result.wasOk())
        DialogService::showMessage (DialogService::Icon::info, "Saved", "Your options have been exported to: " + chosen.getFullPathName());
    else
        DialogService::showMessage (DialogService::Icon::warning, "Options not exported", result.getErrorMessage());
}

void importOptions (AppProperties& store)
{
    auto* app = TheVantorApplication::getInstance();

    if (app == nullptr)
        return;

    const auto chosen = chooseOptionsFile (FileChooserService::Mode::openFile, "Import options");

    if (chosen == juce::File())
        return;

    // Checking before the question spares the performer from confirming an overwrite with a file
    // that cannot be used.
    const auto checked = checkOptionsImportFile (chosen);

    if (checked.failed())
    {
        DialogService::showMessage (DialogService::Icon::warning, "Options not imported", checked.getErrorMessage());
        return;
    }

    // The result is the index of the button pressed: 0 is "OK", and any other value leaves the
    // options untouched.
    if (DialogService::show ({ DialogService::Icon::question, "Are you sure?",
                               "Are you sure you want to import these Korvane options?\nWARNING: ALL CURRENT OPTIONS WILL BE OVERWRITTEN!",
                               { "OK", "Cancel" } }) != 0)
        return;

    auto* globals = Globals::getInstanceIfExists();
    // The values must follow the member order of OptionsImportTargets. Without Globals the four
    // pointers are null, and the import then replaces the file without touching live objects.
    const OptionsImportTargets targets { app->getApplicationProperties(), store,
                                         globals != nullptr ? &globals->getKnownPlugins() : nullptr,
                                         globals != nullptr ? globals->getRigManager() : nullptr,
                                         globals != nullptr ? &globals->getOSCTargets() : nullptr,
                                         globals != nullptr ? globals->getEngineContextIfBuilt() : nullptr };

    const auto result = importOptionsFile (targets, chosen);

    if (result.wasOk())
        DialogService::showMessage (DialogService::Icon::info, "Options imported!", "Please restart Korvane for changes to take effect!");
    else
        DialogService::showMessage (DialogService::Icon::warning, "Options not imported", result.getErrorMessage());
}
