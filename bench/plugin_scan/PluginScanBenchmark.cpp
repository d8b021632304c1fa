// Scans a VST2 folder (default /usr/lib/vst, searched recursively) as the application
// does: every file through the scan program beside this executable, then the same
// folder again with nothing new. Prints the time per file (median, slowest) and in
// total for the first scan, and the total of the rescan with the number of scan
// programs it started (0 expected: every file is up to date).
//
// Options: --folder <path>

#include "plugins/PluginListScanner.h"

#include <algorithm>
#include <cstdio>

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;

    juce::String folder ("/usr/lib/vst");
    for (int i = 1; i + 1 < argc; ++i)
        if (juce::String (argv[i]) == "--folder")
            folder = argv[i + 1];

    const auto crashFile = juce::File::createTempFile ("kvbench-crashed");
    juce::KnownPluginList list;
    VantorPluginScanner client;
    juce::VSTPluginFormat format;
    PluginListScanner scanner (list, client, crashFile);

    const auto queue = scanner.prepareQueue (format, juce::FileSearchPath (folder));
    std::vector<double> perFile;
    int failed = 0;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (auto& file : queue)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes();
        if (scanner.examineFile (format, file) == PluginListScanner::FileResult::failed)
            ++failed;
        perFile.push_back (juce::Time::getMillisecondCounterHiRes() - before);
    }
    const auto firstTotal = juce::Time::getMillisecondCounterHiRes() - start;

    const int programsBefore = client.getProgramsStarted();
    const auto rescanStart = juce::Time::getMillisecondCounterHiRes();
    for (auto& file : scanner.prepareQueue (format, juce::FileSearchPath (folder)))
        scanner.examineFile (format, file);
    const auto rescanTotal = juce::Time::getMillisecondCounterHiRes() - rescanStart;

    std::sort (perFile.begin(), perFile.end());
    const auto median = perFile.empty() ? 0.0 : perFile[perFile.size() / 2];
    const auto slowest = perFile.empty() ? 0.0 : perFile.back();

    std::printf ("folder %s: %d files, %d plug-ins described, %d failed\n",
                 folder.toRawUTF8(), queue.size(), list.getNumTypes(), failed);
    std::printf ("first scan: %.1f s total, per file median %.0f ms, slowest %.0f ms\n",
                 firstTotal / 1000.0, median, slowest);
    std::printf ("rescan with nothing new: %.1f ms, %d scan programs started\n",
                 rescanTotal, client.getProgramsStarted() - programsBefore);

    crashFile.deleteFile();
    return 0;
}
