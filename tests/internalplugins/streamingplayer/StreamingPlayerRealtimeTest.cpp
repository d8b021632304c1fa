// The player on a thread of its own, as the device runs it, while another thread edits
// its tracks and markers and the end of each short track moves on to the next (Auto
// Play Next Track): the playing thread allocates nothing, locks and waits on nothing
// and opens no file. The allocation, lock and file functions of this test binary count
// what the playing thread does.

#include "StreamingPlayerFixture.h"
#include "base/AudioThreadMark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <thread>

#include "CountingAllocator.h"
#include "CountingLocks.h"

namespace kvtest
{
    // Thread-local, so an open counts only when the thread making it has switched this on. The
    // total below is one atomic for the whole process, which lets the main thread read it once the
    // playing thread has ended.
    inline thread_local bool countOpensOnThisThread = false;
    inline std::atomic<int> countedOpens { 0 };
}

// The C library's file openers, counted on the thread that asks for it.
extern "C"
{
// Defines a function with the C library's own name in the test binary, so calls bind to it first,
// and finds the next definition of that name once with dlsym. The mode is read only when O_CREAT
// is set, because a caller without that flag may pass no third argument and reading one is then
// undefined.
#define KV_FORWARD_OPEN(name)                                                                  \
    int name (const char* path, int flags, ...)                                               \
    {                                                                                          \
        using Fn = int (*) (const char*, int, ...);                                            \
        static const auto real = (Fn) dlsym (RTLD_NEXT, #name);                               \
        mode_t mode = 0;                                                                       \
        if ((flags & O_CREAT) != 0)                                                            \
        {                                                                                      \
            va_list args;                                                                      \
            va_start (args, flags);                                                            \
            mode = (mode_t) va_arg (args, int);                                                \
            va_end (args);                                                                     \
        }                                                                                      \
        if (kvtest::countOpensOnThisThread)                                                    \
            kvtest::countedOpens.fetch_add (1);                                                \
        return real (path, flags, mode);                                                       \
    }

KV_FORWARD_OPEN (open)
KV_FORWARD_OPEN (open64)

FILE* fopen (const char* path, const char* mode)
{
    using Fn = FILE* (*) (const char*, const char*);
    // Wrapped separately because the C library's fopen does not go through the exported open, so
    // the wrappers above would miss it.
    static const auto real = (Fn) dlsym (RTLD_NEXT, "fopen");
    if (kvtest::countOpensOnThisThread)
        kvtest::countedOpens.fetch_add (1);
    return real (path, mode);
}
}

// The main thread sets up, starts the playing thread and edits the list beside it. The counters
// are judged only after the join, when nothing can add to them.
TEST (StreamingPlayerRealtime, ThePlayingThreadNeitherAllocatesLocksNorOpensFilesAlsoWhenTracksChange)
{
    if (! kvtest::allocationsCanBeCounted || ! kvtest::locksCanBeCounted)
        GTEST_SKIP() << "not counted under a sanitizer";

    // Declared ahead of the player, as is the folder, so both outlive it: the registered kind
    // captures this object, and the cache folder callback captures the folder by reference.
    kvtest::RecordingActions actions;
    kvtest::TempFolder folder;
    StreamingAudioFilePlayerProcessor player;
    player.getTrackList().cacheFolderSource = [&folder] { return folder.get(); };
    juce::FlacAudioFormat flac;
    const auto a = folder / "a.wav", b = folder / "b.flac", c = folder / "c.wav";
    // The first two tracks last 0.1 s each (4410 / 44100 and 4800 / 48000), which is 75 blocks of
    // 64 samples at 48 kHz, so their ends come up during the run. The third lasts a full second
    // and is used only for adding and removing.
    ASSERT_TRUE (kvtest::writeWavFile (a, 44100.0, 2, 4410, kvtest::constant ({ 0.3f, 0.3f })));
    ASSERT_TRUE (kvtest::writeSoundFile (flac, b, 48000.0, 1, 4800, kvtest::constant ({ 0.3f })));
    ASSERT_TRUE (kvtest::writeWavFile (c, 48000.0, 1, 48000, kvtest::constant ({ 0.3f })));

    player.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (player.getTrackList().addTrack (a.getFullPathName()));
    ASSERT_TRUE (player.getTrackList().addTrack (b.getFullPathName()));
    auto* first = player.getTrackList().getTrack (0);
    // At 0.01 s the marker lies 480 samples in, so the eighth block of 64 reaches it and its
    // action comes due early in the run.
    first->addMarker (0.01f, Marker::cueMarker, 0xff00ff00, "go")->actions.addAction ("Display Message", { { "Display", "go" } });
    player.setParameterByIndex (StreamingAudioFilePlayerProcessor::autoPlayNextParameter, 1.0f);
    player.setParameterByIndex (StreamingAudioFilePlayerProcessor::notifyPositionParameter, 1.0f);
    player.setParameterByIndex (StreamingAudioFilePlayerProcessor::playParameter, 1.0f);
    // Lets the reader get ahead before the thread starts, so the first blocks have samples to
    // play.
    player.waitForReadAhead (4096);

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        const AudioThreadMark::Scope mark;
        // The buffers are made before counting starts, since sizing an AudioBuffer allocates.
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;
        kvtest::lockCounts.reset();
        kvtest::countAllocationsOnThisThread = true;
        kvtest::countLocksOnThisThread = true;
        kvtest::countOpensOnThisThread = true;

        while (running.load())
        {
            player.processBlock (buffer, midi);
            blocks.fetch_add (1);
            // A block of 64 samples lasts about 1333 microseconds at 48 kHz, so with this pause
            // the thread may run ahead of real time, which puts more track ends into a short test.
            std::this_thread::sleep_for (std::chrono::microseconds (400));
        }

        // Counting stops before the lambda returns, so freeing the buffers and ending the thread
        // stay out of the result.
        kvtest::countOpensOnThisThread = false;
        kvtest::countLocksOnThisThread = false;
        kvtest::countAllocationsOnThisThread = false;
    });

    // Meanwhile: tracks added and removed, markers added, triggers pressed, every few blocks.
    for (int round = 0; round < 20; ++round)
    {
        // Lands at index 2 behind the two short tracks, and removeTrack (2) below takes the same
        // one away, so every round starts from the same list.
        player.getTrackList().addTrack (c.getFullPathName());
        player.getTrackList().getTrack (0)->addMarker (0.05f + 0.001f * (float) round, Marker::cueMarker, 0xff0000ff, "m");
        player.setParameterByIndex (StreamingAudioFilePlayerProcessor::nextMarkerParameter, 1.0f);
        player.deliverDeferredReports();
        player.getTrackList().removeTrack (2);
        // Waiting for ten more blocks makes each round's edits overlap with playing. Twenty rounds
        // of ten give the 200 blocks expected at the end.
        const int until = blocks.load() + 10;

        while (blocks.load() < until)
            std::this_thread::yield();
    }

    // The thread uses locals of this test by reference, so it has to be joined before they go out
    // of scope.
    running = false;
    audio.join();

    EXPECT_EQ (kvtest::countedAllocations.load(), 0);
    EXPECT_EQ (kvtest::lockCounts.locks.load(), 0) << "mutexes locked on the audio thread: " << kvtest::shownLockAddresses();
    EXPECT_EQ (kvtest::lockCounts.waits.load(), 0);
    EXPECT_EQ (kvtest::countedOpens.load(), 0);
    EXPECT_GE (blocks.load(), 200);
    // Keeps the zero counts from passing emptily: the marker's action must really have been
    // carried out during the run.
    EXPECT_FALSE (actions.taken().empty());
}
