#pragma once

#include "TempFolder.h"
#include "base/ProcessLauncher.h"
#include "TestPaths.h"

#include <juce_core/juce_core.h>

namespace kvtest
{

/**
    The corpus of hostile gig and rackspace files that tests/support/make-hostile-corpus.py
    writes, made in a temporary folder for one test. Each entry says whether the
    program must refuse the file or may load it (a block then keeps its default state
    or becomes a placeholder).
*/
class HostileCorpus
{
public:
    struct Entry
    {
        juce::File file;
        bool mustRefuse;
    };

    HostileCorpus()
    {
        const auto script = juce::File (kvtest::sourceDir()).getChildFile ("tests/support/make-hostile-corpus.py");
        const auto result = ProcessLauncher::run ({ "python3", script.getFullPathName(), folder.get().getFullPathName() }, 120000);

        if (result.exitCode != 0)
        {
            error = "the corpus generator failed: " + result.output;
            return;
        }

        for (auto& line : juce::StringArray::fromLines (result.output))
            if (line.trim().isNotEmpty())
                entries.push_back ({ folder / line.upToFirstOccurrenceOf (" ", false, false),
                                     line.fromFirstOccurrenceOf (" ", false, false).trim() == "refuse" });
    }

    const std::vector<Entry>& getEntries() const noexcept   { return entries; }
    const juce::String& getError() const noexcept           { return error; }
    const TempFolder& getFolder() const noexcept            { return folder; }

private:
    TempFolder folder;
    std::vector<Entry> entries;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE (HostileCorpus)
};

} // namespace kvtest
