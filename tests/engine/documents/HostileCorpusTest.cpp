// The reader loop over the hostile corpus (tests/support/make-hostile-corpus.py), in
// process: every file is refused with a reason, leaving the open gig as it was, or
// loads, and the corpus's pipes (a plug-in path, an audio file player lane, a streaming
// player track) are never opened. The same loop runs again with the readers built under
// AddressSanitizer.

#include "../GigFileBuilder.h"
#include "HostileCorpus.h"
#include "PipeReleaser.h"
#include "TempFolder.h"
#include "engine/RackSpace.h"

#include <gtest/gtest.h>

TEST (HostileCorpus, EveryFileIsRefusedWithAReasonOrLoads)
{
    kvtest::HostileCorpus corpus;
    ASSERT_TRUE (corpus.getError().isEmpty()) << corpus.getError();
    ASSERT_GE (corpus.getEntries().size(), 15u);

    // A reader stuck on a pipe is let go (so a fault fails here rather than hanging) and counted.
    kvtest::PipeReleaser pipes;
    for (auto* name : { "pipe.so", "pipe.wav" })
        pipes.watch (corpus.getFolder() / name);

    kvtest::GigFileBuilder builder;
    auto& gig = builder.gig();
    DialogService::ScopedHandler boxes (1);   // "No" to every question

    const auto previous = corpus.getFolder() / "previous.gig";
    builder.addRackspace ("Previous");
    juce::String problem;
    ASSERT_TRUE (builder.save (previous, problem)) << problem;

    bool previousOpen = true;

    for (auto& entry : corpus.getEntries())
    {
        const auto name = entry.file.getFileName();
        SCOPED_TRACE (name.toStdString());

        if (! previousOpen)
        {
            ASSERT_TRUE (gig.openGigFile (previous).wasOk());
            previousOpen = true;
        }

        juce::Result result = juce::Result::ok();

        if (entry.file.hasFileExtension ("rackspace"))
        {
            RackSpace target (gig.getContext(), "Target");
            result = target.loadDocument (entry.file);
        }
        else
        {
            result = gig.openGigFile (entry.file);
            previousOpen = result.failed();
        }

        if (entry.mustRefuse)
        {
            EXPECT_TRUE (result.failed());
            EXPECT_TRUE (result.getErrorMessage().startsWith ("Not a valid")) << result.getErrorMessage();
            ASSERT_EQ (gig.getNumRackspaces(), 1) << "the open gig was touched";
            EXPECT_EQ (gig.getRackspace (0)->getName(), "Previous");
        }
        else
        {
            EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        }

        EXPECT_FALSE (gig.isLoadInProgress());
        EXPECT_FALSE (gig.loadingGig.load());
        EXPECT_EQ (pipes.getReleases(), 0) << "a pipe of the corpus was opened";
    }
}
