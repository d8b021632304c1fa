// A gig that holds the Audio File Player: saved, reopened and saved again through the
// gig manager, with real sound files, one of which has gone missing meanwhile.

#include "../../engine/EngineTestEnvironment.h"
#include "engine/RackSpaceState.h"
#include "AudioFilePlayerFixture.h"
#include "engine/GlobalRackspace.h"
#include "scripthost/GigScript.h"
#include "setlist/SetlistCollection.h"

#include <gtest/gtest.h>

namespace
{
    struct PlayerGig
    {
        // The gig needs its setlists and script attached before a global rackspace is created in
        // it.
        PlayerGig() : env (48000.0, 512, 2, 2)
        {
            env.attachGigParts (&setlists, &script);
            env.gig->recreateGlobalRackspace (2);
        }

        ~PlayerGig()
        {
            // Rackspaces go first, then the global one, and the parts are detached last.
            // `setlists` and `script` are destroyed before `env`, so the gig must have let go of
            // them by the time this body ends.
            env.gig->deleteAllRackspaces (true);
            env.gig->deleteGlobalRackspace();
            env.attachGigParts (nullptr, nullptr);
        }

        /** The first Audio File Player of a rackspace. */
        AudioFilePlayerAudioProcessor* player (int rackspace)
        {
            // Stays null if the rackspace does not exist or holds no such block, so callers check
            // it before use.
            AudioFilePlayerAudioProcessor* found = nullptr;

            if (auto* r = env.gig->getRackspace (rackspace))
                r->forEachPlugin ([&] (juce::AudioProcessor* p, juce::uint32)
                {
                    // The visit goes on after a match, so this test keeps the first one from being
                    // replaced.
                    if (found == nullptr)
                        found = dynamic_cast<AudioFilePlayerAudioProcessor*> (p);
                });

            return found;
        }

        // Must stay first: `setlists` is built from its context.
        kvtest::EngineTestEnvironment env;
        GigScript script;
        SetlistCollection setlists { env.context(), "Song", "Setlist" };
    };

    juce::String bytesOf (const juce::File& f)
    {
        // The block stays empty if the file cannot be read, and the result is then an empty text.
        juce::MemoryBlock m;
        f.loadFileAsData (m);
        return m.toString();
    }

    /** The first lines in which two texts differ, for a failure message. */
    juce::String firstDifference (const juce::String& a, const juce::String& b)
    {
        const auto x = juce::StringArray::fromLines (a), y = juce::StringArray::fromLines (b);

        // Runs to the longer text. A StringArray gives an empty string beyond its end, so extra
        // lines show up as a difference unless they are empty. Lines are cut to 400 characters to
        // keep the message readable.
        for (int i = 0; i < juce::jmax (x.size(), y.size()); ++i)
            if (x[i] != y[i])
                return "line " + juce::String (i + 1) + ":\n" + x[i].substring (0, 400) + "\n" + y[i].substring (0, 400);

        return {};
    }
}

// Compares whole files, so a value that is lost, reordered or formatted differently on the way
// through a load shows up without a check of its own. The few values read in between prove that
// the state really reached the player and was not merely carried along.
TEST (AudioFilePlayerGig, AGigHoldingThePlayerReopensAndSavesToTheSameBytes)
{
    kvtest::TempFolder folder;
    const auto loop = folder / "loop.wav", pad = folder / "pad.flac", hit = folder / "hit.wav";
    ASSERT_TRUE (kvtest::writeWav (loop, 48000.0, 2, 96000, kvtest::constant ({ 0.5f, -0.5f })));
    juce::FlacAudioFormat flac;
    // FLAC is written at the default 16 bits, and at another rate than the engine's, so the gig
    // holds mixed formats, rates and channel counts.
    ASSERT_TRUE (kvtest::writeSound (flac, pad, 44100.0, 1, 44100, kvtest::constant ({ 0.25f })));
    ASSERT_TRUE (kvtest::writeWav (hit, 48000.0, 1, 4800, kvtest::constant ({ 0.75f })));

    DialogService::ScopedHandler boxes (0);
    PlayerGig e;
    auto& gig = *e.env.gig;
    const int index = gig.addNewRackspace ("Loops", true);
    auto* r = gig.getRackspace (index);
    const auto block = (juce::uint32) r->addPlugin (kvtest::internalDescription ("Audio File Player"));
    r->addConnection (block, 0, r->getState().getAudioOutputNodeId(), 0);
    r->addConnection (block, 1, r->getState().getAudioOutputNodeId(), 1);

    auto* p = e.player (index);
    ASSERT_NE (p, nullptr);
    // The settings from here on differ from the defaults on purpose: a default that was not saved
    // would come back by itself and hide the loss.
    p->setParameter (AudioFilePlayerAudioProcessor::playModeParameter, 0.0f);
    ASSERT_TRUE (p->loadLaneFile (0, loop.getFullPathName(), loop));
    ASSERT_TRUE (p->loadLaneFile (2, pad.getFullPathName(), pad));
    ASSERT_TRUE (p->loadLaneFile (5, hit.getFullPathName(), hit));
    // Three beats and two bars make six beats in the 2 s file, so 6 / 2 * 60 = 180 bpm after
    // reopening.
    p->setLaneBeatsAndBars (0, 3, 2);
    p->setParameter (AudioFilePlayerAudioProcessor::laneVolumeParameter + 2, 0.4f);
    p->setParameter (AudioFilePlayerAudioProcessor::laneOutputParameter + 5, 7.0f / 13.0f);
    p->setParameter (AudioFilePlayerAudioProcessor::laneOneShotParameter + 5, 1.0f);
    p->setParameter (AudioFilePlayerAudioProcessor::clickParameter, 1.0f);
    p->setClickNote (true, { 9, 76, 110, 3 });
    // Lets pending updates from the settings above run before the gig is saved.
    e.env.deliverMessages();

    gig.switchToRackspace (index, -1, true, nullptr);
    const auto first = folder / "loops.gig";
    ASSERT_EQ (gig.saveAs (first, false, false, false), juce::FileBasedDocument::savedOk);

    // Saved and reopened as it stands: the same bytes again.
    ASSERT_TRUE (gig.openGigFile (first).wasOk());
    e.env.deliverMessages();
    // Opening a gig rebuilds its rackspaces, so the old pointer must not be used any more. The gig
    // has a single rackspace, found at index 0.
    p = e.player (0);
    ASSERT_NE (p, nullptr);
    EXPECT_TRUE (p->getLanes().lane (2).hasFile);
    EXPECT_EQ (p->getMasterLane(), 0);
    EXPECT_EQ (p->getLanes().slot (0).numBeats.load(), 3);
    EXPECT_NEAR (p->getBpm(), 180.0f, 0.01f);   // a 2 s master of 2 bars of 3 beats
    EXPECT_EQ (p->getClickNote (true).channel, 9);
    EXPECT_EQ (p->getParameterText (AudioFilePlayerAudioProcessor::laneOutputParameter + 5), "Output 3");

    const auto second = folder / "again.gig";
    ASSERT_EQ (gig.saveAs (second, false, false, false), juce::FileBasedDocument::savedOk);
    // EXPECT_TRUE with its own message, because EXPECT_EQ would print both gigs in full on
    // failure.
    EXPECT_TRUE (bytesOf (first) == bytesOf (second)) << firstDifference (bytesOf (first), bytesOf (second));
    EXPECT_TRUE (boxes.getRequests().empty());

    // A file gone between two shows: the lane shows it missing and the gig still saves
    // its path, so putting the file back restores the show.
    ASSERT_TRUE (hit.deleteFile());
    // Opens the second file, already shown to match the first, now with one of its sounds gone.
    ASSERT_TRUE (gig.openGigFile (second).wasOk());
    e.env.deliverMessages();
    p = e.player (0);
    ASSERT_NE (p, nullptr);
    EXPECT_FALSE (p->getLanes().lane (5).hasFile);
    EXPECT_EQ (p->getLanes().lane (5).displayName, "hit.wav (MISSING)");
    // The parameter text keeps the plain name, without the extension and without the "(MISSING)"
    // that the lane displays.
    EXPECT_EQ (p->getParameterText (AudioFilePlayerAudioProcessor::laneFilenameParameter + 5), "hit");

    const auto third = folder / "missing.gig";
    ASSERT_EQ (gig.saveAs (third, false, false, false), juce::FileBasedDocument::savedOk);
    // Compared with the very first save, which was made while the file existed: neither the
    // missing mark nor a cleared lane may find its way into the gig.
    EXPECT_TRUE (bytesOf (first) == bytesOf (third)) << firstDifference (bytesOf (first), bytesOf (third));

    // The report comes through the message loop after the gig has opened. Exactly one is expected,
    // for the deleted file; the two other sounds load without a box.
    kvtest::pumpUntil ([&] { return ! boxes.getRequests().empty(); }, 2000);
    ASSERT_EQ (boxes.getRequests().size(), 1u);
    EXPECT_EQ (boxes.getRequests()[0].title, "Error");
    EXPECT_EQ (boxes.getRequests()[0].message, "Could not load file: " + hit.getFullPathName() + "\nNo such file or directory");
}
