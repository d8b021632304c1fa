// Program changes on a MIDI thread while the message thread edits songs and
// assignments: both go through the setlist lock, so neither sees the other's half-made
// edit. Also built with ThreadSanitizer (tests/setlist/sanitized).
#include "../engine/EngineTestEnvironment.h"

#include "setlist/SetlistCollection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

// The MIDI thread sends random program changes while this thread runs 400 edits, each under its
// own lock. Both generators have fixed seeds, so the draws repeat from run to run although the
// interleaving does not.
TEST (SetlistRace, ProgramChangesWhileSongsAreEdited)
{
    kvtest::EngineTestEnvironment env (48000.0, 64);
    env.options.setValue ("defaultParts", "A,B");

    for (int r = 0; r < 4; ++r)
    {
        auto* rack = env.gig->getRackspace (env.gig->addNewRackspace ("R" + juce::String (r), true));
        rack->variations().addVariation ("V");
    }

    env.gig->switchToRackspace (0, 0, false, nullptr);

    SetlistCollection setlists (env.context(), "Song", "Setlist");
    env.attachGigParts (&setlists, nullptr);
    auto* all = setlists.getAllSongsList();

    {
        const SetlistCollection::ModelLock lock (setlists);
        for (int s = 0; s < 20; ++s)
        {
            auto* song = all->addNewSong ("S" + juce::String (s));
            // Songs go round the four rackspaces, so song 6 uses rackspace 2. Variation 1 is the
            // "V" added above.
            song->getPart (1)->rackspaceIndex = s % 4;
            song->getPart (1)->variationIndex = 1;
        }
        all->numberEveryPart (0, 0);
    }

    // Set before the thread starts and reset after it has ended, so the mode does not change under
    // it.
    env.context().setSetlistMode (true);
    std::atomic<bool> stop { false };
    std::atomic<int> used { 0 };

    // The thread uses setlists, stop and used by reference, so it must be joined before they go
    // out of scope.
    std::thread midi ([&]
    {
        std::mt19937 random (1);
        // The draws cover 0 to 47 while 40 parts were numbered, so a change need not find a part;
        // only handled ones are counted.
        while (! stop.load())
            if (setlists.handleProgramChange ((int) (random() % 48)))
                ++used;
    });

    std::mt19937 random (2);

    for (int step = 0; step < 400; ++step)
    {
        if (step % 20 == 0)
            std::this_thread::yield();

        const SetlistCollection::ModelLock lock (setlists);
        // Read under the lock, so the indices drawn below stay valid for the step. Every removal
        // follows an addition, which keeps the count near 20 and the modulo away from zero.
        const int n = all->getNumSongs();

        switch (step % 5)
        {
            case 0:  all->addNewSong ("New " + juce::String (step)); break;
            case 1:  if (n > 10) all->removeSongAt ((int) (random() % n)); break;
            case 2:  all->moveSong ((int) (random() % n), (int) (random() % n), true); break;
            case 3:  all->setProgramChange ((int) (random() % n), (int) (random() % 2), (int) (random() % 48), 0, true); break;
            default: all->sortSongsByName(); break;
        }
    }

    // Let the program changes have their turn too, however the threads were scheduled.
    for (int wait = 0; wait < 5000 && used.load() < 20; ++wait)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    stop = true;
    midi.join();
    env.deliverMessages();

    EXPECT_GT (used.load(), 0);
    const SetlistCollection::ModelLock lock (setlists);
    // Edits must leave both directions in agreement: the part found under a value has to report
    // that same value.
    for (auto& [value, songAndPart] : all->getProgramChangeMap())
        EXPECT_EQ (all->getProgramChangeForSongPart (songAndPart.first, songAndPart.second), value);

    env.context().setSetlistMode (false);
    env.attachGigParts (nullptr, nullptr);
}
