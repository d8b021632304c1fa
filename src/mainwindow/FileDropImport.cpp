/*
 * Sorts dropped paths by their endings and turns a drop into one kind of import. The static
 * functions judge the path strings alone, without looking at the disk; the instance methods add
 * the state of the panel, the host and the engine. A drag runs from isInterestedInFileDrag through
 * fileDragEnter to fileDragExit or filesDropped, and filesDropped leads to dropFiles, which picks
 * a single importer. Refusal is tested anew at each of these steps, since a load or a command can
 * begin during a drag.
 */
#include "mainwindow/FileDropImport.h"

#include "base/DialogService.h"
#include "base/FileChooserService.h"
#include "engine/EngineContext.h"
#include "engine/GigManager.h"
#include "mainwindow/MainPanel.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/MainWindowHost.h"
#include "setlist/SetlistCollection.h"
#include "setlist/SetlistProgressWindow.h"
#include "setlist/SongFile.h"
#include "ui/FileDropIndicator.h"

namespace
{
// The order is free: a path ending in ".kvp_VST3" does not end in ".kvp_VST", so at most one entry
// matches a path.
const char* const presetEndings[] = { ".kvp_AUDIOUNIT", ".kvp_VST3", ".kvp_VST", ".kvp_INTERNAL" };

bool isRackspaceFile (const juce::String& path)   { return path.endsWith (".rackspace"); }

/** The dropped paths a file can be made of (the system hands over absolute paths). */
juce::Array<juce::File> toFiles (const juce::StringArray& paths)
{
    // juce::File expects an absolute path, so relative ones are left out and the result may be
    // shorter than the input, or empty.
    juce::Array<juce::File> files;
    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path))
            files.add (juce::File (path));
    return files;
}
} // namespace

//==============================================================================
FileDropImport::Counts FileDropImport::classifyDroppedFiles (const juce::StringArray& files)
{
    Counts counts;

    // Unknown endings count nowhere: "a.rackspace", "b.kvsong", "c.KVFAV" and "d.txt" give 1, 1, 1
    // and 0 presets, while "A.RACKSPACE" adds nothing because that ending is compared by case.
    for (auto& path : files)
    {
        if (isRackspaceFile (path))
            ++counts.rackspaces;
        else if (path.endsWith (".kvsong"))
            ++counts.songs;
        else if (path.endsWithIgnoreCase (".kvfav"))
            ++counts.favorites;
        else
            for (auto* ending : presetEndings)
                if (path.endsWithIgnoreCase (ending))
                {
                    ++counts.presets;
                    break;
                }
    }

    return counts;
}

bool FileDropImport::isSingleGigFile (const juce::StringArray& files)
{
    return files.size() == 1 && files[0].endsWith (".gig");
}

bool FileDropImport::accepts (const juce::StringArray& files, bool globalRackspaceSelected)
{
    if (isSingleGigFile (files))
        return true;

    const auto c = classifyDroppedFiles (files);

    // One rackspace or song file spoils the whole drag here: a preset together with a rackspace
    // file is refused, though the same pair is taken when the global rackspace is not selected.
    if (globalRackspaceSelected)
        return c.rackspaces == 0 && c.songs == 0 && c.favorites + c.presets > 0;

    return c.rackspaces + c.songs + c.favorites + c.presets > 0;
}

juce::String FileDropImport::getIndicatorText (const juce::StringArray& files)
{
    if (isSingleGigFile (files))
        return "Drop gig file here.";

    const auto c = classifyDroppedFiles (files);

    // The tests follow the same order as those in dropFiles, so that the overlay names the import
    // which a mixed drop will run. Change both together.
    if (c.rackspaces > 0)
        return "Drop rackspace files here.";
    if (c.songs > 0)
        return "Drop song files here.";
    if (c.favorites + c.presets > 0)
        return "Drop favorites and plugin presets here.";

    return {};
}

juce::Colour FileDropImport::getIndicatorColour()
{
    return MainPanel::darkenedBy (juce::Colour (0xff555555), 0.4f).withAlpha ((juce::uint8) 0xbf);
}

//==============================================================================
FileDropImport::FileDropImport (MainPanel& p, MainWindowHost& h, MainWindow* w)
    : panel (p), host (h), context (h.getContext()), window (w)
{
}

FileDropImport::~FileDropImport() = default;

bool FileDropImport::isRefused() const
{
    if (fileChooserShowing.load() || host.isBlockingModalComponentActive())
        return true;

    // An import of ours, a command or a gig load runs the message loop: a drop then
    // would change the gig under it.
    if (context.isLoadingGig() || (window != nullptr && window->isCommandRunning()))
        return true;

    // Having no gig is no ground for refusal, so code that needs one must check for null itself,
    // as importRackspaces does.
    auto* g = context.findGig();
    return g != nullptr && g->isLoadInProgress();
}

bool FileDropImport::isInterestedInFileDrag (const juce::StringArray& files)
{
    return ! isRefused() && accepts (files, panel.isGlobalRackspaceToggleOn());
}

void FileDropImport::fileDragEnter (const juce::StringArray& files)
{
    if (isRefused())
        return;

    const auto text = getIndicatorText (files);
    if (text.isEmpty())
        return;

    // The old overlay is destroyed before the new one is made; assigning alone would build the
    // second while the first still sat in the panel.
    indicator.reset();
    indicator = std::make_unique<FileDropIndicator>();
    indicator->messageLabel.setText (text, juce::dontSendNotification);
    indicator->backgroundColour = getIndicatorColour();
    indicator->setBounds (panel.getLocalBounds());
    panel.addAndMakeVisible (*indicator);
    indicator->toFront (false);
    indicator->startTimer (500);
}

void FileDropImport::fileDragExit()
{
    if (! isRefused())
        indicator.reset();
}

void FileDropImport::filesDropped (const juce::StringArray& files, int x, int y)
{
    if (isRefused())
        return;

    // The overlay goes first, so that it does not cover the panel while the import runs.
    indicator.reset();

    // The lambda holds its own copy of the paths but only a plain pointer to this object, which
    // must therefore live until the command has run.
    if (window != nullptr)
        window->runAsCommand ([this, files, x, y] { dropFiles (files, x, y); });
    else
        dropFiles (files, x, y);
}

//==============================================================================
void FileDropImport::dropFiles (const juce::StringArray& files, int x, int y)
{
    // A gig file has to be caught before the counts are used, because classifyDroppedFiles has no
    // count for it.
    if (isSingleGigFile (files))
    {
        if (juce::File::isAbsolutePath (files[0]))
            openGig (juce::File (files[0]));
        return;
    }

    const auto c = classifyDroppedFiles (files);

    // A drag the panel would refuse never gets here from the system, but a drop is
    // checked once more: with the global rackspace selected rackspace and song files
    // are not taken.
    if (! accepts (files, panel.isGlobalRackspaceToggleOn()))
        return;

    // Only one branch runs: two rackspace files dropped with three song files import the two
    // rackspaces and leave the songs alone.
    if (c.rackspaces > 0)
        importRackspaces (files);
    else if (c.songs > 0)
        importSongs (files);
    else if (c.favorites + c.presets > 0)
        insertBlocks (files, x, y);
}

void FileDropImport::openGig (const juce::File& file)
{
    if (window != nullptr)
        window->openGigFile (file);
}

void FileDropImport::importRackspaces (const juce::StringArray& files)
{
    auto* g = context.findGig();
    if (g == nullptr)
        return;

    // This comes after the gig check, so a drop without a gig leaves the setlist mode as it was.
    if (panel.isSetlistModeOn())
    {
        panel.setSetlistMode (false);
        panel.showRightPaneTab (0);
    }

    // Each dropped file, rackspace or not, takes its share of the bar.
    SetlistProgressWindow progress ("Importing...");
    // The list cannot be empty here, as dropFiles counted at least one rackspace file; four files
    // give steps of 0.25.
    const double step = 1.0 / files.size();

    for (auto& path : files)
    {
        // The order matters: the path must be known to be absolute before a juce::File is made
        // from it. A folder named like a rackspace file fails existsAsFile and is passed over.
        if (! isRackspaceFile (path) || ! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
            continue;

        progress.advance ("Importing " + juce::File (path).getFileNameWithoutExtension(), step, 100);

        // A negative index means that nothing was imported; it is only logged, and the loop goes
        // on with the next file.
        const int index = g->importRackspaceFiles (path);
        juce::Logger::writeToLog ("Rackspace file " + juce::String (index >= 0 ? "imported: " : "not imported: ") + path);
    }
}

void FileDropImport::importSongs (const juce::StringArray& files)
{
    // The cast gives null both for missing setlists and for another type, and the drop then ends
    // before the panel's mode is touched.
    auto* collection = dynamic_cast<SetlistCollection*> (context.findSetlists());
    if (collection == nullptr)
        return;

    if (! panel.isSetlistModeOn())
    {
        panel.showRightPaneTab (0);
        panel.setSetlistMode (true);
    }

    SongFile::importSongFilesAndReport (*collection, toFiles (files));
}

void FileDropImport::insertBlocks (const juce::StringArray& files, int x, int y)
{
    panel.showRightPaneTab (1);

    // The blocks land where the files were let go, whatever the zoom and scroll.
    auto& view = panel.getWiringView();
    auto* canvas = view.getGraphPanel();
    if (canvas == nullptr)
        return;

    // Only the favourites and presets among the files are read.
    juce::StringArray blockFiles;
    for (auto& path : files)
    {
        // Classifying a list of one path reuses the rules of the whole drop: from "a.kvfav" and
        // "b.txt" only the first is kept.
        const auto kind = classifyDroppedFiles ({ path });
        if (kind.favorites + kind.presets > 0)
            blockFiles.add (path);
    }

    // With an unscaled canvas whose origin lies at (200, 50) in the panel, a drop at (260, 90)
    // becomes (60, 40).
    const auto point = canvas->getLocalPoint (&panel, juce::Point<int> (x, y));
    const auto problems = view.insertFilesAt (blockFiles, point.x, point.y);

    if (! problems.isEmpty())
        DialogService::showMessage (DialogService::Icon::info, "Import issues", problems.joinIntoString ("\n"));
}
