// The player's state block, its track list with the audio cache, and its markers:
// written and read back to the same bytes, and the faults of a careless model (lost
// markers of a missing file, a loop region that wakes up active, cache files deleted
// or named before they exist, a loop start linked to a deleted end).

#include "StreamingPlayerFixture.h"
#include "base/DialogService.h"

#include "PipeReleaser.h"

#include <gtest/gtest.h>

using P = StreamingAudioFilePlayerProcessor;

namespace
{
    /** The digest Debian's md5sum gives for a file. */
    juce::String md5sumOf (const juce::File& file)
    {
        // The tool prints the digest, then spaces and the file name, so the text up to the first
        // space is the digest. If the tool cannot start, the result is empty and the comparison
        // with a cache name fails.
        juce::ChildProcess md5sum;
        md5sum.start (juce::StringArray { "md5sum", file.getFullPathName() });
        return md5sum.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false).trim();
    }

    // Two blocks compare byte for byte with ==, which is how the tests below tell that a state has
    // come back unchanged.
    juce::MemoryBlock stateOf (P& player)
    {
        juce::MemoryBlock block;
        player.getStateInformation (block);
        return block;
    }

    // Gives null when the block is not in JUCE's binary XML form, so callers check before using
    // it.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& block)
    {
        return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    }

    /** Two tracks with markers of every kind, an active loop and actions. */
    void buildShow (kvtest::StreamRig& rig, juce::File& wav, juce::File& flac)
    {
        // The ASSERT macros work only in a function returning void, so the two files come back
        // through the reference parameters.
        wav = rig.cacheFolder / "Intro.wav";
        flac = rig.cacheFolder / "Verse.flac";
        juce::FlacAudioFormat flacFormat;
        ASSERT_TRUE (kvtest::writeWavFile (wav, 48000.0, 2, 48000, kvtest::constant ({ 0.1f, 0.2f })));
        // FLAC at another rate and channel count than the WAV, so the show holds one track that
        // plays directly and one that needs a cache copy.
        ASSERT_TRUE (kvtest::writeSoundFile (flacFormat, flac, 44100.0, 1, 44100, kvtest::sine (0.3f, 100.0, 44100.0)));

        auto& list = rig.player.getTrackList();
        ASSERT_TRUE (list.addTrack (wav.getFullPathName()));
        ASSERT_TRUE (list.addTrack (flac.getFullPathName()));
        auto* intro = list.getTrack (0);
        intro->volume = 0.75f;
        // The values are chosen to show loss: a time with six decimals, a colour whose digits all
        // differ in place, and a name with characters outside ASCII.
        auto* cue = intro->addMarker (0.123456f, Marker::cueMarker, 0xff123456, juce::String::fromUTF8 ("Cue \xc3\xa9t\xc3\xa9"));
        ASSERT_NE (cue, nullptr);
        cue->actions.addAction ("Display Message", { { "actionEnabled", true }, { "Display", juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f dich") } });
        // An empty value and a number, because both are easily lost or changed when values are
        // saved as text.
        cue->actions.addAction ("Send OSC Message", { { "actionEnabled", 1 }, { "edtOSCMessage", "" }, { "edtPort", 9000 } });
        // Two loop starts make one region: the second call supplies its end, so the loop runs from
        // 0.25 s to 0.5 s and is active at once.
        ASSERT_NE (intro->addMarker (0.25f, Marker::loopStart, 0xffff0000, "Loop 002"), nullptr);
        ASSERT_NE (intro->addMarker (0.5f, Marker::loopStart, 0xffff0000, "Loop 003"), nullptr);
        // Adding a marker to the FLAC track is what makes its cache copy.
        list.getTrack (1)->addMarker (0.3f, Marker::cueMarker, 0xff00ff00, "Verse cue");

        rig.set (P::loopParameter, 1.0f);
        rig.set (P::autoPlayNextParameter, 1.0f);
        rig.set (P::hostSyncParameter, 1.0f);
        // The parameter is set by its normalised value, so the 0.5 meant in the parameter's own
        // range is converted first.
        rig.set (P::volumeParameter, static_cast<juce::RangedAudioParameter*> (rig.player.getParameters()[P::volumeParameter])->convertTo0to1 (0.5f));
        // Selects the second track, so that a reader falling back to the first would be noticed.
        list.selectTrack (1, false);
    }
}

// Checks the written form first, then loads it into a second player and compares both the bytes
// and the model. Equal bytes alone would not show a value that is lost when writing.
TEST (StreamingPlayerState, ReadsBackWhatItWroteAndWritesTheSameBytesAgain)
{
    kvtest::StreamRig rig;
    juce::File wav, flac;
    buildShow (rig, wav, flac);
    const auto first = stateOf (rig.player);

    const auto xml = xmlOf (first);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "KVStreamingFilePlayer");
    auto* list = xml->getChildByName ("TrackList");
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->getStringAttribute ("selectedTrack"), "1");
    EXPECT_EQ (list->getStringAttribute ("playloop"), "1");
    EXPECT_EQ (list->getStringAttribute ("mute"), "0");
    // The first child of the track list is the WAV track, and the first child of its markers is
    // the cue.
    auto* marker = list->getChildElement (0)->getChildByName ("Markers")->getChildElement (0);
    EXPECT_EQ (marker->getStringAttribute ("markerColor"), "ff123456");
    EXPECT_FLOAT_EQ ((float) marker->getDoubleAttribute ("markerTime"), 0.123456f);
    // The element's name ends in the marker's number, here 0. Its second child is the OSC action,
    // as actions keep the order in which they were added.
    auto* states = marker->getChildByName ("SFPMarkerTimeline_0")->getChildElement (1)->getChildByName ("States");
    ASSERT_NE (states, nullptr);
    EXPECT_EQ (states->getStringAttribute ("edtOSCMessage"), "");
    // Values are saved in Base64, so the port set as 9000 appears encoded, while the empty message
    // above stays an empty attribute.
    EXPECT_EQ (states->getStringAttribute ("edtPort"), "OTAwMA==");

    // A second player with a cache folder of its own. The first rig has to stay in scope, since
    // the audio files lie in its folder.
    kvtest::StreamRig other;
    other.player.setStateInformation (first.getData(), (int) first.getSize());
    const auto second = stateOf (other.player);
    EXPECT_TRUE (first == second) << first.toString() << "\n---\n" << second.toString();

    auto& tracks = other.player.getTrackList();
    ASSERT_EQ (tracks.getNumTracks(), 2);
    EXPECT_EQ (tracks.getCurrentTrackIndex(), 1);
    auto* intro = tracks.getTrack (0);
    // An exact comparison works because 0.75 has an exact binary form.
    EXPECT_EQ (intro->volume, 0.75f);
    ASSERT_EQ (intro->markers.size(), 3);
    EXPECT_EQ (intro->markers[0]->name, juce::String::fromUTF8 ("Cue \xc3\xa9t\xc3\xa9"));
    EXPECT_EQ (intro->markers[0]->actions.actions[0]->values["Display"].toString(), juce::String::fromUTF8 ("Gr\xc3\xbc\xc3\x9f dich"));
    EXPECT_EQ (intro->markers[0]->actions.actions[1]->values["edtOSCMessage"].toString(), "");
    EXPECT_EQ (intro->markers[1]->colour, Marker::loopColour);
    EXPECT_TRUE (intro->markers[1]->isActiveLoop);
    // The link is a pointer and cannot be saved, so reading has to join the start to the new
    // player's own end marker.
    EXPECT_EQ (intro->markers[1]->loopEndMarker, intro->markers[2]);
    // Switches are read as floats, with 0.5 as the border between off and on.
    EXPECT_GE (other.get (P::loopParameter), 0.5f);
    EXPECT_GE (other.get (P::autoPlayNextParameter), 0.5f);
    EXPECT_GE (other.get (P::hostSyncParameter), 0.5f);
    EXPECT_LT (other.get (P::muteParameter), 0.5f);
    // Compared in the parameter's own range, with a small tolerance because the value went through
    // the normalised form and back.
    EXPECT_NEAR (static_cast<juce::AudioParameterFloat*> (other.player.getParameters()[P::volumeParameter])->get(), 0.5f, 1.0e-5f);

    // The compressed track plays its cache copy, made when its marker was added.
    EXPECT_TRUE (tracks.getTrack (1)->playFile.getFileName().startsWith ("cache_"));
}

// One saved block serves both halves: it is read once while the WAV exists and once after it has
// been deleted.
TEST (StreamingPlayerState, AMissingFileKeepsItsMarkersAndVolumeAndAnInactiveLoopStaysInactive)
{
    kvtest::StreamRig rig;
    juce::File wav, flac;
    buildShow (rig, wav, flac);
    auto* intro = rig.player.getTrackList().getTrack (0);
    // Switches the loop off but leaves its start and end markers in place, so the state describes
    // a complete region that is not active.
    intro->setActiveLoop (nullptr);
    const auto saved = stateOf (rig.player);

    // Read with the loop inactive: it stays so.
    kvtest::StreamRig again;
    // A complete region becomes active when it is built by adding markers, so the reader must take
    // the saved flag and not that default.
    again.player.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (again.player.getTrackList().getTrack (0)->getActiveLoopStart(), nullptr);
    EXPECT_TRUE (stateOf (again.player) == saved);

    // The file is gone: the track stays, missing, with its volume and markers, and saves as before.
    ASSERT_TRUE (wav.deleteFile());
    // A new player, so nothing from the earlier reads can stand in for the file that is gone.
    kvtest::StreamRig missing;
    missing.player.setStateInformation (saved.getData(), (int) saved.getSize());
    auto* gone = missing.player.getTrackList().getTrack (0);
    ASSERT_NE (gone, nullptr);
    EXPECT_TRUE (gone->isMissing);
    EXPECT_EQ (gone->volume, 0.75f);
    EXPECT_EQ (gone->markers.size(), 3);
    // Equal bytes mean that a gig opened without its audio files and then saved keeps everything
    // needed for when they return.
    EXPECT_TRUE (stateOf (missing.player) == saved);
}

// Two kinds of bad input: data that is no state at all, and a well formed state with parts
// missing, unknown or damaged.
TEST (StreamingPlayerState, ForeignDataLeavesAnEmptyListAndUnknownActionsAreDropped)
{
    kvtest::StreamRig rig;
    // Twelve bytes with the closing zero, long enough for a header but not starting with the right
    // one, so no XML comes out of it.
    const char junk[] = "not a state";
    rig.player.setStateInformation (junk, (int) sizeof (junk));
    EXPECT_EQ (rig.player.getTrackList().getNumTracks(), 0);

    const auto file = rig.cacheFolder / "a.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 4800, kvtest::constant ({ 0.1f })));
    // Built by hand with few attributes. Selected track, volume, marker name and colour are left
    // out, so the reader has to fill them in.
    juce::XmlElement root ("KVStreamingFilePlayer");
    auto* track = root.createNewChildElement ("TrackList")->createNewChildElement ("Track");
    track->setAttribute ("pathToTrack", file.getFullPathName());
    auto* marker = track->createNewChildElement ("Markers")->createNewChildElement ("Marker");
    marker->setAttribute ("markerNumber", 7);
    marker->setAttribute ("markerTime", 0.05);
    marker->setAttribute ("markerType", 2);
    // The suffix repeats the markerNumber 7 set above, the same pairing as number 0 in the written
    // state.
    auto* timeline = marker->createNewChildElement ("SFPMarkerTimeline_7");
    // The unknown action comes first, so the test also shows that dropping it does not end the
    // reading of those behind it.
    timeline->createNewChildElement ("XML_Marker_Action")->setAttribute ("ActionName", "Launch Rockets");
    auto* kept = timeline->createNewChildElement ("XML_Marker_Action");
    kept->setAttribute ("ActionName", "Display Message");
    // Text that cannot be decoded, to show that a damaged value costs only itself and not its
    // action.
    kept->createNewChildElement ("States")->setAttribute ("Display", "!!not base64!!");
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);

    rig.player.setStateInformation (block.getData(), (int) block.getSize());
    auto& list = rig.player.getTrackList();
    ASSERT_EQ (list.getNumTracks(), 1);
    EXPECT_EQ (list.getCurrentTrackIndex(), 0);   // no "selectedTrack": the first
    auto* m = list.getTrack (0)->markers[0];
    ASSERT_NE (m, nullptr);
    // The state gives no colour, so it follows from the marker's type.
    EXPECT_EQ (m->colour, Marker::loopColour);
    EXPECT_EQ (m->name, "marker");
    // Of the two actions only the known one is left, and its damaged value reads as empty text.
    ASSERT_EQ (m->actions.actions.size(), 1);
    EXPECT_EQ (m->actions.actions[0]->values["Display"].toString(), "");
}

// Follows one cache file from the first marker that needs it to the removal of the last track that
// plays it.
TEST (StreamingPlayerCache, ACompressedTrackPlaysAWavCopyMadeOnceAndSharedByEqualFiles)
{
    kvtest::StreamRig rig;
    juce::FlacAudioFormat flacFormat;
    // The music lies in a subfolder because the count of files further down looks only at the
    // cache folder itself, so it sees cache files and not these sources.
    const auto flac = (rig.cacheFolder / "music").getChildFile ("song.flac"), copy = (rig.cacheFolder / "music").getChildFile ("copy.flac");
    ASSERT_TRUE (flac.getParentDirectory().createDirectory());
    ASSERT_TRUE (kvtest::writeSoundFile (flacFormat, flac, 44100.0, 2, 22050, kvtest::sine (0.4f, 300.0, 44100.0)));
    // A byte for byte copy has the same digest, and the cache file is named by digest, so both
    // tracks lead to one name.
    ASSERT_TRUE (flac.copyFileTo (copy));

    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (flac.getFullPathName()));
    ASSERT_TRUE (list.addTrack (copy.getFullPathName()));
    auto* first = list.getTrack (0);
    // Adding a track does not convert it: until it gets a marker it plays the original file.
    EXPECT_EQ (first->playFile, flac);

    ASSERT_NE (first->addMarker (0.1f, Marker::cueMarker, 0xff00ff00, "A"), nullptr);
    const auto cache = first->playFile;
    // The name is "cache_", the MD5 digest of the source file and ".wav". An outside tool computes
    // the digest here, so the player's own hashing is checked too.
    EXPECT_EQ (cache, rig.cacheFolder.get().getChildFile ("cache_" + md5sumOf (flac) + ".wav"));
    ASSERT_TRUE (cache.existsAsFile());
    // Kept so that a second writing of the file can be noticed once the equal track shares it.
    const auto written = cache.getLastModificationTime();

    {
        // The reader lives only in this block, so the test no longer holds the cache file open
        // when the player is to delete it.
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (cache));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->sampleRate, 44100.0);
        EXPECT_EQ (reader->numChannels, 2u);
        // The copy keeps the source's rate, channels and length: 22,050 frames at 44.1 kHz, half a
        // second.
        EXPECT_EQ (reader->lengthInSamples, 22050);
        EXPECT_EQ (reader->bitsPerSample, 16u);
    }

    // The equal file shares the copy without writing it again; nothing half written is left.
    juce::Thread::sleep (20);
    ASSERT_NE (list.getTrack (1)->addMarker (0.2f, Marker::cueMarker, 0xff00ff00, "B"), nullptr);
    EXPECT_EQ (list.getTrack (1)->playFile, cache);
    EXPECT_EQ (cache.getLastModificationTime(), written);
    // Exactly one file rules out both a second copy for the equal track and a leftover temporary
    // file.
    EXPECT_EQ (rig.cacheFolder.get().getNumberOfChildFiles (juce::File::findFiles), 1);

    // Removing one track keeps the copy the other still plays; removing the last deletes it.
    list.removeTrack (0);
    EXPECT_TRUE (cache.existsAsFile());
    // The remaining track has moved up to index 0, so the same call now removes the last user of
    // the copy.
    list.removeTrack (0);
    EXPECT_FALSE (cache.existsAsFile());
    // Only the copy goes; the source belongs to the user.
    EXPECT_TRUE (flac.existsAsFile());
}

// Separates files the player made from files it only found: a WAV lying beside the source is
// played like a cache copy but must survive the track.
TEST (StreamingPlayerCache, TheFilesOfThePerformerAreNeverDeletedAndAnUnreadableFileMakesNoCache)
{
    kvtest::StreamRig rig;
    juce::OggVorbisAudioFormat oggFormat;
    // The companion has the full name of the source with ".wav" added, so song.ogg pairs with
    // song.ogg.wav and not with song.wav.
    const auto ogg = (rig.cacheFolder / "music").getChildFile ("song.ogg"), beside = (rig.cacheFolder / "music").getChildFile ("song.ogg.wav");
    ASSERT_TRUE (ogg.getParentDirectory().createDirectory());
    ASSERT_TRUE (kvtest::writeSoundFile (oggFormat, ogg, 44100.0, 2, 44100, kvtest::sine (0.4f, 300.0, 44100.0)));
    ASSERT_TRUE (kvtest::writeWavFile (beside, 44100.0, 2, 44100, kvtest::constant ({ 0.1f, 0.1f })));

    auto& list = rig.player.getTrackList();
    ASSERT_TRUE (list.addTrack (ogg.getFullPathName()));
    // The companion is chosen as soon as the track is added, with no marker needed.
    EXPECT_EQ (list.getTrack (0)->playFile, beside);
    list.removeTrack (0);
    // Removing the last track that plays a cache copy deletes that copy, so this shows that the
    // companion is not taken for one.
    EXPECT_TRUE (beside.existsAsFile());
    EXPECT_TRUE (ogg.existsAsFile());

    // A cache file is never a track.
    const auto cacheLike = (rig.cacheFolder / "music").getChildFile ("cache_0123.wav");
    // Real audio, so the refusal below can only come from the file's name.
    ASSERT_TRUE (kvtest::writeWavFile (cacheLike, 44100.0, 1, 100, kvtest::constant ({ 0.1f })));
    EXPECT_FALSE (list.addTrack (cacheLike.getFullPathName()));
    EXPECT_EQ (list.getNumTracks(), 0);

    // The file turns unreadable after it was added: no cache is named or written.
    ASSERT_TRUE (beside.deleteFile());
    // With the companion gone the same source is accepted again, this time to play itself.
    ASSERT_TRUE (list.addTrack (ogg.getFullPathName()));
    // Spoiled only after it was accepted, so the trouble comes up when the marker asks for a cache
    // copy and not when the track is added.
    ASSERT_TRUE (ogg.replaceWithText ("no longer an Ogg file"));
    auto* track = list.getTrack (0);
    // The marker is added even though no copy can be made.
    ASSERT_NE (track->addMarker (0.1f, Marker::cueMarker, 0xff00ff00, "A"), nullptr);
    // The track must not point at a cache file that was never written, so it stays with its
    // source.
    EXPECT_EQ (track->playFile, ogg);
    EXPECT_EQ (rig.cacheFolder.get().getNumberOfChildFiles (juce::File::findFiles), 0);
}

// Takes one track through the life of a loop region: made back to front, kept to a single one,
// then broken by removing its end.
TEST (StreamingPlayerMarkers, LoopPointsLinkNormaliseAndUnlinkAndDefaultNamesCount)
{
    kvtest::StreamRig rig;
    const auto file = rig.cacheFolder / "a.wav";
    ASSERT_TRUE (kvtest::writeWavFile (file, 48000.0, 1, 48000, kvtest::constant ({ 0.1f })));
    ASSERT_TRUE (rig.player.getTrackList().addTrack (file.getFullPathName()));
    auto* track = rig.player.getTrackList().getCurrentTrack();

    // The number is one more than the markers the track already has, padded to three digits. Cues
    // and loop points share the count, so the first loop point below is 003.
    EXPECT_EQ (track->addMarkerWithDefaultName (0.1f, Marker::cueMarker, 0xff00ff00)->name, "Marker 001");
    EXPECT_EQ (track->addMarkerWithDefaultName (0.2f, Marker::cueMarker, 0xff00ff00)->name, "Marker 002");
    // Placed later than its end on purpose: 0.8 s for the first point and 0.4 s for the second.
    auto* start = track->addMarkerWithDefaultName (0.8f, Marker::loopStart, 0xffff0000);
    auto* end = track->addMarkerWithDefaultName (0.4f, Marker::loopStart, 0xffff0000);
    EXPECT_EQ (start->name, "Loop 003");
    EXPECT_EQ (end->name, "Loop 004");
    // Both calls asked for a loop start. The second becomes the end because a start without an end
    // was already there.
    EXPECT_EQ (end->kind, Marker::loopEnd);
    // The marker objects keep their roles and only their times are exchanged, so pointers taken
    // before stay right.
    EXPECT_EQ (start->loopEndMarker, end);
    EXPECT_FLOAT_EQ (start->time, 0.4f);   // normalised: the start is never after its end
    EXPECT_FLOAT_EQ (end->time, 0.8f);
    EXPECT_TRUE (start->isActiveLoop);
    EXPECT_EQ (track->findLoopStart(), start);

    {
        DialogService::ScopedHandler boxes (0);
        // A track holds one region, so a third loop point yields null and a message. The handler
        // lives only in this block and keeps the request for the checks.
        EXPECT_EQ (track->addMarker (0.9f, Marker::loopStart, 0, "third"), nullptr);
        ASSERT_EQ (boxes.getRequests().size(), 1u);
        EXPECT_EQ (boxes.getRequests()[0].title, "Loop region already defined");
    }

    // The end removed alone: the start no longer points at it.
    track->removeMarker (end);
    // The link has to be cleared along with the end, or the start would point at a removed marker.
    // Without an end there is no region, so it also stops being active.
    EXPECT_EQ (start->loopEndMarker, nullptr);
    EXPECT_FALSE (start->isActiveLoop);
    EXPECT_EQ (track->getActiveLoopStart(), nullptr);
    // Four were added and one removed: the two cues and the start remain.
    EXPECT_EQ (track->markers.size(), 3);
}

// Sends the same two bad files in by both ways, a direct add and a saved state, and expects the
// same messages from each.
TEST (StreamingPlayerState, ATrackThatCannotBePlayedIsRefusedWithTheReasonOnScreen)
{
    kvtest::StreamRig rig;
    kvtest::PipeReleaser pipes;
    // Opening a named pipe for reading waits until someone opens it for writing, so the player has
    // to refuse it by its file type, without opening it.
    const auto pipe = rig.cacheFolder / "pipe.wav";
    ASSERT_TRUE (pipes.make (pipe));
    // The name says WAV but the content is plain text, so the refusal has to come from trying to
    // read it.
    const auto text = rig.cacheFolder / "notes.wav";
    ASSERT_TRUE (text.replaceWithText ("not audio"));

    struct Case { juce::File file; const char* reason; };
    const Case cases[] = {
        { pipe, "This is not a regular file (a pipe, device or socket)" },
        { text, "This is not an audio file the program can read" },
    };

    auto& list = rig.player.getTrackList();
    // Collects the requests from both ways in order, so it has to be in place before the first
    // file is added.
    DialogService::ScopedHandler boxes (0);

    // Dropped or chosen in the editor.
    for (auto& c : cases)
        EXPECT_FALSE (list.addTrack (c.file.getFullPathName()));

    // Named by a gig.
    juce::XmlElement root ("KVStreamingFilePlayer");
    // The files are named in the same order as in the loop above, which the check by index below
    // relies on.
    auto* tracks = root.createNewChildElement ("TrackList");
    for (auto& c : cases)
        tracks->createNewChildElement ("Track")->setAttribute ("pathToTrack", c.file.getFullPathName());
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (root, block);
    rig.player.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (list.getNumTracks(), 0);
    // Messages may arrive only once the message loop runs, so the test pumps until two from the
    // adds and two from the state are there.
    ASSERT_TRUE (kvtest::pumpUntil ([&] { return boxes.getRequests().size() >= 4; }));
    // Exactly four, so no file is reported twice.
    ASSERT_EQ (boxes.getRequests().size(), 4u);

    for (size_t i = 0; i < 4; ++i)
    {
        // The order is pipe, text, pipe, text, so requests 0 and 2 belong to the first case and 1
        // and 3 to the second.
        const auto& c = cases[i % 2];
        EXPECT_EQ (boxes.getRequests()[i].message, "Could not load file: " + c.file.getFullPathName() + "\n" + c.reason);
    }

    EXPECT_EQ (pipes.getReleases(), 0) << "the pipe was opened";
}
